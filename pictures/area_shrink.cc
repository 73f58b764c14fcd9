/*
 * Shrinks an image by averaging areas, one row at a time, and has two separate helpers that turn
 * an image and work out its new size. The AreaShrinker constructor settles which new columns each
 * old column feeds. AddRow then has SpreadRow shrink a row in width, adds the result to running
 * sums, and calls EmitRow once a new row is full. Rows must come top down, since only the two row
 * counters place them.
 */
#include "pictures/area_shrink.h"

#include <algorithm>
#include <utility>

namespace skivora {

// Positions are counted in parts of a pixel that both sizes divide: old
// column x spans [x * out, (x + 1) * out), new column i spans [i * in,
// (i + 1) * in), so every share is exact until it is divided.
AreaShrinker::AreaShrinker(int in_width, int in_height, int channels, int out_width, int out_height)
    : in_width_(in_width), in_height_(in_height), channels_(channels) {
  out_.width = out_width;
  out_.height = out_height;
  out_.channels = channels;
  out_.pixels.resize(out_.RowBytes() * out_height);
  column_.resize(in_width);
  share_.resize(in_width);
  for (int x = 0; x < in_width; ++x) {
    const int64_t start = int64_t{x} * out_width;
    const int64_t first = start / in_width;
    const int64_t boundary = (first + 1) * in_width;
    // With 5 old columns and 3 new ones, old column 1 spans 3 to 6 and the boundary is at 5: new
    // column 0 gets a share of 2/5, and the other 1/5 goes to new column 1. As the new width is no
    // larger than the old, a span crosses at most one boundary.
    const int64_t inside = std::min<int64_t>(start + out_width, boundary) - start;
    column_[x] = static_cast<uint32_t>(first);
    share_[x] = static_cast<float>(static_cast<double>(inside) / in_width);
  }
  // One column more than the image, for the rest of the last old column
  // (always nothing).
  spread_.assign((static_cast<size_t>(out_width) + 1) * channels, 0.0f);
  sums_.assign(static_cast<size_t>(out_width) * channels, 0.0f);
}

size_t AreaShrinker::WorkBytes(int in_width, int out_width, int channels) {
  return static_cast<size_t>(in_width) * (sizeof(uint32_t) + sizeof(float)) +
         (static_cast<size_t>(out_width) + 1) * channels * sizeof(float) * 2;
}

template <int kChannels>
void AreaShrinker::SpreadRow(const uint8_t* row) {
  // What an old column weighs in all, so the part past the boundary is this less its first share.
  const float whole = static_cast<float>(static_cast<double>(out_.width) / in_width_);
  float* const spread = spread_.data();
  for (int x = 0; x < in_width_; ++x) {
    float* const at = spread + static_cast<size_t>(column_[x]) * kChannels;
    const float first = share_[x], rest = whole - share_[x];
    for (int c = 0; c < kChannels; ++c) {
      const float value = row[c];
      at[c] += first * value;
      at[c + kChannels] += rest * value;
    }
    row += kChannels;
  }
}

void AreaShrinker::AddRow(const uint8_t* row) {
  if (out_row_ >= out_.height) return;
  std::fill(spread_.begin(), spread_.end(), 0.0f);
  switch (channels_) {
    case 1:
      SpreadRow<1>(row);
      break;
    case 3:
      SpreadRow<3>(row);
      break;
    default:
      SpreadRow<4>(row);
      break;
  }
  const int64_t start = int64_t{in_row_} * out_.height;
  const int64_t end = start + out_.height;
  const int64_t boundary = int64_t{out_row_ + 1} * in_height_;
  // The sums have no spare column, so this count leaves out the one at the end of the spread row.
  const size_t count = sums_.size();
  const float* const spread = spread_.data();
  float* const sums = sums_.data();
  const float first =
      static_cast<float>(static_cast<double>(std::min(end, boundary) - start) / in_height_);
  for (size_t i = 0; i < count; ++i) sums[i] += first * spread[i];
  if (end >= boundary) {
    EmitRow();
    // A row that straddles the boundary starts the next sum with its rest. The last old row ends
    // exactly on the boundary, so no rest is left over.
    if (end > boundary) {
      const float rest = static_cast<float>(static_cast<double>(end - boundary) / in_height_);
      for (size_t i = 0; i < count; ++i) sums[i] = rest * spread[i];
    }
  }
  ++in_row_;
}

void AreaShrinker::EmitRow() {
  uint8_t* const out = out_.pixels.data() + out_.RowBytes() * out_row_;
  for (size_t i = 0; i < sums_.size(); ++i) {
    // Adding a half before the cut rounds to nearest, as 99.6 gives 100; the cap holds a sum that
    // float error pushed too high within a byte.
    out[i] = static_cast<uint8_t>(std::min(255.0f, sums_[i] + 0.5f));
    sums_[i] = 0.0f;
  }
  ++out_row_;
}

Image Orient(Image stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.width, h = stored.height, channels = stored.channels;
  const bool turned = orientation >= 5;
  Image upright;
  upright.width = turned ? h : w;
  upright.height = turned ? w : h;
  upright.channels = channels;
  upright.pixels.resize(stored.pixels.size());
  uint8_t* out = upright.pixels.data();
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      // The stored pixel that shows at (x, y).
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          // For a stored image 3 wide and 2 high, the upright one is 2 by 3, and its top left
          // pixel comes from (0, 1), the stored bottom left.
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      const uint8_t* in = stored.pixels.data() + (static_cast<size_t>(sy) * w + sx) * channels;
      for (int c = 0; c < channels; ++c) *out++ = in[c];
    }
  }
  return upright;
}

void ShrunkSize(int width, int height, int long_side, int* out_width, int* out_height) {
  const int old_long = std::max(width, height);
  const int new_long = std::min(long_side, old_long);
  const auto scaled = [&](int side) {
    // Half the divisor is added to round to nearest: 1000 x 333 with a long side of 100 gives
    // 33800 / 1000 = 33. A height of 3 would give 0, hence the least of 1.
    return std::max(1, static_cast<int>((int64_t{side} * new_long + old_long / 2) / old_long));
  };
  *out_width = width >= height ? new_long : scaled(width);
  *out_height = width >= height ? scaled(height) : new_long;
}

}  // namespace skivora
