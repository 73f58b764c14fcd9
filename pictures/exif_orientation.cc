/*
 * Walks the first directory of a TIFF block in memory to find one tag. TiffReader builds integers
 * in the byte order the header names but leaves bounds to its caller, so ExifOrientation calls Has
 * before reading past the 8 header bytes.
 */
#include "pictures/exif_orientation.h"

#include <cstddef>
#include <cstdint>

namespace skivora {
namespace {

class TiffReader {
 public:
  TiffReader(std::string_view tiff, bool big_endian) : tiff_(tiff), big_endian_(big_endian) {}

  // Subtracting after the first test avoids at + size, which could wrap for a huge offset.
  bool Has(size_t at, size_t size) const { return at <= tiff_.size() && size <= tiff_.size() - at; }
  uint32_t Get(size_t at, size_t size) const {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
      const auto byte = static_cast<unsigned char>(tiff_[at + (big_endian_ ? i : size - 1 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

 private:
  std::string_view tiff_;
  bool big_endian_;
};

// The explicit length keeps the two zero bytes, where a plain C string would end.
constexpr std::string_view kExifHeader("Exif\0\0", 6);
constexpr uint32_t kOrientationTag = 0x0112;
constexpr uint32_t kShortType = 3;

}  // namespace

int ExifOrientation(std::string_view app1) {
  if (!app1.starts_with(kExifHeader)) return 1;
  const std::string_view tiff = app1.substr(kExifHeader.size());
  if (tiff.size() < 8) return 1;
  bool big_endian;
  if (tiff.starts_with("MM")) {
    big_endian = true;
  } else if (tiff.starts_with("II")) {
    big_endian = false;
  } else {
    return 1;
  }
  const TiffReader reader(tiff, big_endian);
  if (reader.Get(2, 2) != 42) return 1;
  const size_t directory = reader.Get(4, 4);
  if (!reader.Has(directory, 2)) return 1;
  const size_t count = reader.Get(directory, 2);
  for (size_t i = 0; i < count; ++i) {
    // Entries follow the 2-byte count: with the directory at 8, entry 1 starts at 22.
    const size_t entry = directory + 2 + 12 * i;
    if (!reader.Has(entry, 12)) return 1;
    if (reader.Get(entry, 2) != kOrientationTag) continue;
    if (reader.Get(entry + 2, 2) != kShortType || reader.Get(entry + 4, 4) != 1) return 1;
    // A SHORT fills the first two bytes of the value field. Reading four would turn a big-endian 6
    // into 0x00060000.
    const uint32_t value = reader.Get(entry + 8, 2);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

}  // namespace skivora
