// Pixels in memory, made smaller by averaging areas, and turned upright.
#ifndef SKIVORA_PICTURES_AREA_SHRINK_H_
#define SKIVORA_PICTURES_AREA_SHRINK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skivora {

// Rows of `width` pixels of `channels` bytes each (1 grey, 3 RGB), top down.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;

  size_t RowBytes() const { return static_cast<size_t>(width) * channels; }
  const uint8_t* Row(int y) const { return pixels.data() + RowBytes() * y; }
};

// Makes an image of `out_width` x `out_height` from one of `in_width` x
// `in_height` (no smaller), taking its rows one at a time: each new pixel is
// the mean of the area of old pixels it covers, parts of pixels weighed by
// the part covered.  Holds two rows of sums besides the new image.
class AreaShrinker {
 public:
  AreaShrinker(int in_width, int in_height, int channels, int out_width, int out_height);

  // Memory the shrinker takes besides the new image.
  static size_t WorkBytes(int in_width, int out_width, int channels);

  // Takes the next row of `in_width` pixels.
  void AddRow(const uint8_t* row);
  // The new image, once every row was added.
  Image Take() { return std::move(out_); }

 private:
  template <int kChannels>
  void SpreadRow(const uint8_t* row);
  void EmitRow();

  int in_width_, in_height_, channels_;
  Image out_;
  // For each old column: the first new column it falls in, and the share of
  // it that falls there (the rest falls in the next column).
  std::vector<uint32_t> column_;
  std::vector<float> share_;
  std::vector<float> spread_;  // the current old row, shrunk to the new width
  std::vector<float> sums_;    // the weighed sums of the new row being made
  int in_row_ = 0;
  int out_row_ = 0;
};

// The image `stored` turned as the Exif orientation (1-8) says, so that it
// shows upright.
Image Orient(Image stored, int orientation);

// The size of a copy whose long side is `long_side` (never larger than the
// image's own) of an image of `width` x `height`; the short side is in
// proportion, at least 1.
void ShrunkSize(int width, int height, int long_side, int* out_width, int* out_height);

}  // namespace skivora

#endif  // SKIVORA_PICTURES_AREA_SHRINK_H_
