// The small copies of one picture: its tile and its screen copy, made from
// one decode of a JPEG.
#ifndef SKIVORA_PICTURES_SMALL_PICTURES_H_
#define SKIVORA_PICTURES_SMALL_PICTURES_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "pictures/copy_sizes.h"
#include "pictures/memory_budget.h"

namespace skivora {

// Where a JPEG comes from: an open file, read as it is decoded (a large
// picture is never held whole), or bytes in memory.
struct JpegInput {
  std::FILE* file = nullptr;
  std::string_view bytes;
};

// True when `head` (the first bytes of a file, at least 3) starts as a JPEG.
bool LooksLikeJpeg(std::string_view head);

// The copies as JPEG files: baseline, quality 85, 4:2:0, no metadata but an
// ICC profile where the picture has one for RGB or grey.  Empty where the
// size is 0.
struct SmallPictures {
  std::string tile;
  std::string screen;
};

// Makes the copies of the JPEG `input` that `sizes` asks for: each with the
// long side its size names, or the picture's own where that is smaller, in
// the picture's Exif orientation, in RGB (CMYK and YCCK are converted) or
// grey.  The picture is decoded once, at the smallest scale the decoder
// offers that is still no smaller than the larger copy.  The memory it needs
// is taken from `budget` first, waiting while other pictures hold it.
// Raises EPictureError naming `name` when the picture is damaged or needs
// more than the whole budget.
SmallPictures MakeSmallPictures(const JpegInput& input, const CopySizes& sizes,
                                MemoryBudget& budget, const std::string& name);

}  // namespace skivora

#endif  // SKIVORA_PICTURES_SMALL_PICTURES_H_
