/* The reference way of making small copies (turbojpeg_reference.c). */
#ifndef SKIVORA_BENCH_TURBOJPEG_REFERENCE_H_
#define SKIVORA_BENCH_TURBOJPEG_REFERENCE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Makes one copy of the JPEG `jpeg` for each of the `count` long sides in
 * `sides`; returns the copies' bytes together, -1 on a failure. */
long ReferenceSmallCopies(const unsigned char* jpeg, unsigned long size, const int* sides,
                          int count);

#ifdef __cplusplus
}
#endif

#endif /* SKIVORA_BENCH_TURBOJPEG_REFERENCE_H_ */
