/* The reference way of making a picture's small copies, which the pictures
 * bench (pictures_bench.cc) holds the program's engine against: TurboJPEG,
 * as a small program would use it.  For each size on its own: a decode at the
 * smallest of TurboJPEG's scaling factors that still covers the size, a
 * resize that averages the block of pixels behind each new pixel, and an
 * encode at quality 85, 4:2:0. */
#include "bench/turbojpeg_reference.h"

#include <stdlib.h>
#include <turbojpeg.h>

/* Averages the block of `in` behind each pixel of `out` (3 bytes a pixel). */
static void Resize(const unsigned char* in, int in_w, int in_h, unsigned char* out, int out_w,
                   int out_h) {
  for (int y = 0; y < out_h; ++y) {
    const int y0 = (int)((long long)y * in_h / out_h),
              y1 = (int)((long long)(y + 1) * in_h / out_h);
    for (int x = 0; x < out_w; ++x) {
      const int x0 = (int)((long long)x * in_w / out_w);
      const int x1 = (int)((long long)(x + 1) * in_w / out_w);
      unsigned sum[3] = {0, 0, 0};
      for (int yy = y0; yy < y1; ++yy) {
        const unsigned char* p = in + ((size_t)yy * in_w + x0) * 3;
        for (int xx = x0; xx < x1; ++xx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const unsigned n = (unsigned)((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        out[((size_t)y * out_w + x) * 3 + c] = (unsigned char)((sum[c] + n / 2) / n);
    }
  }
}

long ReferenceSmallCopies(const unsigned char* jpeg, unsigned long size, const int* sides,
                          int count) {
  tjhandle decoder = tjInitDecompress(), encoder = tjInitCompress();
  long total = -1;
  int width, height, subsampling, colorspace, factors_count;
  tjscalingfactor* factors = tjGetScalingFactors(&factors_count);
  if (!decoder || !encoder || !factors ||
      tjDecompressHeader3(decoder, jpeg, size, &width, &height, &subsampling, &colorspace) != 0) {
    goto done;
  }
  total = 0;
  for (int i = 0; i < count; ++i) {
    const int picture_long = width > height ? width : height;
    const int side = sides[i] < picture_long ? sides[i] : picture_long;
    /* The factors come largest first: the last one still covering the side. */
    tjscalingfactor chosen = {1, 1};
    for (int f = 0; f < factors_count; ++f) {
      if (TJSCALED(picture_long, factors[f]) >= side) chosen = factors[f];
    }
    const int w = TJSCALED(width, chosen), h = TJSCALED(height, chosen);
    const int out_w = width >= height ? side : (int)((long long)width * side / height);
    const int out_h = width >= height ? (int)((long long)height * side / width) : side;
    unsigned char* decoded = malloc((size_t)w * h * 3);
    unsigned char* resized = malloc((size_t)out_w * out_h * 3);
    unsigned char* encoded = NULL;
    unsigned long encoded_size = 0;
    if (decoded && resized &&
        tjDecompress2(decoder, jpeg, size, decoded, w, 0, h, TJPF_RGB, 0) == 0) {
      Resize(decoded, w, h, resized, out_w, out_h);
      if (tjCompress2(encoder, resized, out_w, 0, out_h, TJPF_RGB, &encoded, &encoded_size,
                      TJSAMP_420, 85, 0) == 0) {
        total += (long)encoded_size;
      } else {
        total = -1;
      }
    } else {
      total = -1;
    }
    tjFree(encoded);
    free(resized);
    free(decoded);
    if (total < 0) break;
  }
done:
  if (decoder) tjDestroy(decoder);
  if (encoder) tjDestroy(encoder);
  return total;
}
