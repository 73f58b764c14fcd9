// The orientation tag of a JPEG's Exif block, read without a library.
#ifndef SKIVORA_PICTURES_EXIF_ORIENTATION_H_
#define SKIVORA_PICTURES_EXIF_ORIENTATION_H_

#include <string_view>

namespace skivora {

// The Exif orientation (1-8) in `app1`, the content of one APP1 segment (the
// bytes after its length field): "Exif\0\0", a TIFF header and the first
// image directory, whose tag 0x0112 tells how the stored pixels are turned.
// 1 (upright) for anything else, and for anything that does not hold
// together: every offset is checked against the segment's end.
int ExifOrientation(std::string_view app1);

}  // namespace skivora

#endif  // SKIVORA_PICTURES_EXIF_ORIENTATION_H_
