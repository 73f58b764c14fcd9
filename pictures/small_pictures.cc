#include "pictures/small_pictures.h"

// The decoder's C interface wants <cstdio> first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "base/errors.h"
#include "base/message_texts.h"
#include "pictures/area_shrink.h"
#include "pictures/exif_orientation.h"

namespace skivora {
namespace {

// The decoder reports a failure by calling error_exit, which must not return:
// it jumps back to the Checked call that was running, which raises the
// picture's error with the decoder's words.  Only the decoder's own (C)
// frames lie between, and no object of ours is on them.
struct ErrorManager {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char words[JMSG_LENGTH_MAX];
};

extern "C" void StopOnError(j_common_ptr info) {
  auto* const errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->words);
  std::longjmp(errors->jump, 1);
}

// Warnings about damaged data fail the picture: the decoder would fill what
// is missing with grey.  Those about what the copies do not need pass.
extern "C" void StopOnDamage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:  // bytes between markers, common in cameras' files
    case JWRN_BOGUS_ICC:        // the profile is then left out
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
      return;
    default:
      StopOnError(info);
  }
}

void UseErrorManager(jpeg_common_struct& info, ErrorManager& errors) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = StopOnError;
  errors.manager.emit_message = StopOnDamage;
}

// Runs `call`, which calls the decoder or the encoder and holds nothing of its
// own; a failure it reports raises EPictureError naming `name`.
template <typename Call>
void Checked(ErrorManager& errors, const std::string& name, Call call) {
  if (setjmp(errors.jump) != 0) throw EPictureError(name, errors.words);
  call();
}

struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager errors{};

  explicit Decompressor(const std::string& name) {
    UseErrorManager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    Checked(errors, name, [&] { jpeg_create_decompress(&info); });
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

struct Compressor {
  jpeg_compress_struct info{};
  ErrorManager errors{};

  explicit Compressor(const std::string& name) {
    UseErrorManager(*reinterpret_cast<jpeg_common_struct*>(&info), errors);
    Checked(errors, name, [&] { jpeg_create_compress(&info); });
  }
  ~Compressor() { jpeg_destroy_compress(&info); }
};

struct FreeBytes {
  void operator()(void* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<JOCTET, FreeBytes>;

constexpr int kQuality = 85;

// `image` as a baseline JPEG with the ICC profile `icc` (none when empty).
std::string Encode(const Image& image, std::string_view icc, const std::string& name) {
  Compressor compressor(name);
  jpeg_compress_struct& info = compressor.info;
  // The encoder writes into a buffer of ours, large enough for any copy at
  // this quality; it would make a larger one of its own, kept apart.
  unsigned long size = static_cast<unsigned long>(image.pixels.size() / 2 + icc.size() + 65536);
  const MallocBytes buffer(static_cast<JOCTET*>(std::malloc(size)));
  if (!buffer) throw std::bad_alloc();
  unsigned char* written = buffer.get();
  MallocBytes grown;
  Checked(compressor.errors, name, [&] { jpeg_mem_dest(&info, &written, &size); });
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = image.channels;
  info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  Checked(compressor.errors, name, [&] {
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
  });
  if (!icc.empty()) {
    Checked(compressor.errors, name, [&] {
      jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.data()),
                             static_cast<unsigned>(icc.size()));
    });
  }
  constexpr int kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (info.next_scanline < info.image_height) {
    const int first = static_cast<int>(info.next_scanline);
    const int count = std::min(kRowsAtOnce, image.height - first);
    for (int i = 0; i < count; ++i) rows[i] = const_cast<JSAMPROW>(image.Row(first + i));
    Checked(compressor.errors, name,
            [&] { jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(count)); });
  }
  Checked(compressor.errors, name, [&] { jpeg_finish_compress(&info); });
  if (written != buffer.get()) grown.reset(written);
  return std::string(reinterpret_cast<const char*>(written), size);
}

// Turns a row of CMYK into RGB.  Adobe's files store the inks inverted.
void CmykToRgb(const uint8_t* cmyk, uint8_t* rgb, size_t pixels, bool inverted) {
  for (size_t i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
      rgb[c] = static_cast<uint8_t>((ink * k + 127) / 255);
    }
  }
}

// The smallest scale M/8 at which the decoder's long side is at least
// `long_side`.
int ScaleNumerator(JDIMENSION picture_long, int long_side) {
  for (int m = 1; m < 8; ++m) {
    if ((uint64_t{picture_long} * m + 7) / 8 >= static_cast<uint64_t>(long_side)) return m;
  }
  return 8;
}

// What the decoder's coefficients take where it must keep them for the whole
// picture (progressive files, and files whose components come in separate
// scans).
size_t CoefficientBytes(const jpeg_decompress_struct& info) {
  if (!info.progressive_mode && info.comps_in_scan >= info.num_components) return 0;
  size_t bytes = 0;
  for (int i = 0; i < info.num_components; ++i) {
    const jpeg_component_info& component = info.comp_info[i];
    const size_t h = static_cast<size_t>(component.h_samp_factor);
    const size_t v = static_cast<size_t>(component.v_samp_factor);
    const size_t columns = (component.width_in_blocks + h - 1) / h * h;
    const size_t rows = (component.height_in_blocks + v - 1) / v * v;
    bytes += columns * rows * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

}  // namespace

bool LooksLikeJpeg(std::string_view head) { return head.starts_with("\xFF\xD8\xFF"); }

SmallPictures MakeSmallPictures(const JpegInput& input, const CopySizes& sizes,
                                MemoryBudget& budget, const std::string& name) {
  SmallPictures made;
  if (!sizes.Any()) return made;
  Decompressor decompressor(name);
  jpeg_decompress_struct& info = decompressor.info;
  ErrorManager& errors = decompressor.errors;
  Checked(errors, name, [&] {
    if (input.file) {
      jpeg_stdio_src(&info, input.file);
    } else {
      jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(input.bytes.data()),
                   static_cast<unsigned long>(input.bytes.size()));
    }
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&info, TRUE);
  });

  int orientation = 1;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    orientation = ExifOrientation(
        std::string_view(reinterpret_cast<const char*>(marker->data), marker->data_length));
    if (orientation != 1) break;
  }

  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  const int channels = grey ? 1 : 3;
  std::string icc;
  if (!cmyk) {
    JOCTET* profile = nullptr;
    unsigned profile_size = 0;
    Checked(errors, name, [&] { jpeg_read_icc_profile(&info, &profile, &profile_size); });
    const MallocBytes owner(profile);
    if (profile) icc.assign(reinterpret_cast<const char*>(profile), profile_size);
  }
  info.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;

  // The larger copy is made from the decoded rows, the smaller one from the
  // larger copy.
  const int width = static_cast<int>(info.image_width),
            height = static_cast<int>(info.image_height);
  const int larger = std::max(sizes.tile, sizes.screen);
  const int smaller = std::min(sizes.tile, sizes.screen);
  const JDIMENSION picture_long = std::max(info.image_width, info.image_height);
  info.scale_num = static_cast<unsigned>(ScaleNumerator(picture_long, larger));
  info.scale_denom = 8;
  Checked(errors, name, [&] { jpeg_calc_output_dimensions(&info); });
  const int decoded_width = static_cast<int>(info.output_width);
  const int decoded_height = static_cast<int>(info.output_height);
  int big_width, big_height, small_width = 0, small_height = 0;
  ShrunkSize(width, height, larger, &big_width, &big_height);
  big_width = std::min(big_width, decoded_width);
  big_height = std::min(big_height, decoded_height);
  if (smaller > 0) {
    ShrunkSize(width, height, smaller, &small_width, &small_height);
    small_width = std::min(small_width, big_width);
    small_height = std::min(small_height, big_height);
  }

  // What this picture takes at most, all told: the decoder's coefficients
  // and rows, a decoded row, the copies (twice when they are turned), the
  // shrinkers' sums and the encoded files.
  const size_t decoder_bytes = CoefficientBytes(info) +
                               static_cast<size_t>(decoded_width) * info.num_components * 64 +
                               (size_t{1} << 20);
  const size_t big_bytes = static_cast<size_t>(big_width) * big_height * channels;
  const size_t small_bytes = static_cast<size_t>(small_width) * small_height * channels;
  const size_t total = decoder_bytes + static_cast<size_t>(decoded_width) * 7 +
                       AreaShrinker::WorkBytes(decoded_width, big_width, channels) +
                       (big_bytes + small_bytes) * (orientation == 1 ? 1 : 2) + big_bytes / 2 +
                       big_bytes / 4;
  if (!budget.Take(total)) throw EPictureError(name, message::kPictureTooLarge);
  const MemoryShare share(budget, total);
  info.mem->max_memory_to_use = static_cast<long>(decoder_bytes);

  Checked(errors, name, [&] { jpeg_start_decompress(&info); });
  std::vector<uint8_t> row(static_cast<size_t>(decoded_width) * info.output_components);
  std::vector<uint8_t> rgb(cmyk ? static_cast<size_t>(decoded_width) * 3 : 0);
  JSAMPROW rows[1] = {row.data()};
  AreaShrinker big_shrinker(decoded_width, decoded_height, channels, big_width, big_height);
  while (info.output_scanline < info.output_height) {
    Checked(errors, name, [&] { jpeg_read_scanlines(&info, rows, 1); });
    if (cmyk) {
      CmykToRgb(row.data(), rgb.data(), static_cast<size_t>(decoded_width), info.saw_Adobe_marker);
      big_shrinker.AddRow(rgb.data());
    } else {
      big_shrinker.AddRow(row.data());
    }
  }
  Image big = big_shrinker.Take();
  Image small;
  if (smaller > 0) {
    AreaShrinker small_shrinker(big.width, big.height, channels, small_width, small_height);
    for (int y = 0; y < big.height; ++y) small_shrinker.AddRow(big.Row(y));
    small = small_shrinker.Take();
  }
  std::string big_file = Encode(Orient(std::move(big), orientation), icc, name);
  std::string small_file =
      smaller > 0 ? Encode(Orient(std::move(small), orientation), icc, name) : std::string();
  const bool tile_is_big = sizes.tile >= sizes.screen;
  (tile_is_big ? made.tile : made.screen) = std::move(big_file);
  (tile_is_big ? made.screen : made.tile) = std::move(small_file);
  return made;
}

}  // namespace skivora
