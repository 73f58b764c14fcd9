// Small JPEG files made and read in the tests themselves, with the codec the
// program uses (libjpeg): pictures of a known content, in every colour space
// and orientation the copies meet.
#ifndef SKIVORA_TESTS_JPEG_FIXTURE_H_
#define SKIVORA_TESTS_JPEG_FIXTURE_H_

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace skivora::testing {

struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> bytes;
  const unsigned char* At(int x, int y) const {
    return bytes.data() + (static_cast<size_t>(y) * width + x) * channels;
  }
};

struct JpegOptions {
  J_COLOR_SPACE space = JCS_RGB;       // of the pixels given; JCS_CMYK takes 4 channels
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's own, when not the default
  bool adobe_marker = true;            // for CMYK and YCCK files
  bool progressive = false;
  int quality = 95;
  int orientation = 0;  // an Exif block with this orientation, unless 0
  std::string icc;      // an ICC profile, unless empty
  std::string comment;  // a COM marker, unless empty
};

// A JPEG of `width` x `height` whose row y is `row(y, pixels)`.
inline std::string MakeJpeg(int width, int height, const JpegOptions& options,
                            const std::function<void(int, unsigned char*)>& row) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.in_color_space = options.space;
  info.input_components = options.space == JCS_CMYK ? 4 : options.space == JCS_GRAYSCALE ? 1 : 3;
  jpeg_set_defaults(&info);
  if (options.stored != JCS_UNKNOWN) jpeg_set_colorspace(&info, options.stored);
  info.write_Adobe_marker = options.adobe_marker && info.write_Adobe_marker;
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (options.orientation) {
    // "Exif\0\0", a big-endian TIFF header, one directory with one entry.
    std::string exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
    exif += static_cast<char>(0);
    exif += static_cast<char>(options.orientation);
    exif += std::string("\0\0\0\0\0\0", 6);
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  if (!options.icc.empty()) {
    jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(options.icc.data()),
                           static_cast<unsigned>(options.icc.size()));
  }
  if (!options.comment.empty()) {
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET*>(options.comment.data()),
                      static_cast<unsigned>(options.comment.size()));
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * info.input_components);
  while (info.next_scanline < info.image_height) {
    row(static_cast<int>(info.next_scanline), pixels.data());
    JSAMPROW rows[1] = {pixels.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string file(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return file;
}

struct TestErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The pixels of `jpeg` as the decoder gives them (RGB, or grey for a grey
// file), and in `*components` the number of components the file stores;
// no pixels (width 0) when it is no whole JPEG.
inline Pixels ReadJpeg(const std::string& jpeg, int* components = nullptr) {
  jpeg_decompress_struct info{};
  TestErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = [](j_common_ptr common) {
    std::longjmp(reinterpret_cast<TestErrors*>(common->err)->jump, 1);
  };
  errors.manager.emit_message = [](j_common_ptr common, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<TestErrors*>(common->err)->jump, 1);
  };
  jpeg_create_decompress(&info);
  Pixels* const pixels = new Pixels;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    delete pixels;
    return {};
  }
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  if (components) *components = info.num_components;
  jpeg_start_decompress(&info);
  pixels->width = static_cast<int>(info.output_width);
  pixels->height = static_cast<int>(info.output_height);
  pixels->channels = info.output_components;
  pixels->bytes.resize(static_cast<size_t>(pixels->width) * pixels->height * pixels->channels);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {pixels->bytes.data() + static_cast<size_t>(info.output_scanline) *
                                                   pixels->width * pixels->channels};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  Pixels result = std::move(*pixels);
  delete pixels;
  return result;
}

// The markers of `jpeg` up to its first scan: each marker's second byte.
inline std::vector<int> MarkersOf(const std::string& jpeg) {
  std::vector<int> markers;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const int marker = static_cast<unsigned char>(jpeg[at + 1]);
    markers.push_back(marker);
    if (marker == 0xDA) break;
    at += 2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 |
               static_cast<unsigned char>(jpeg[at + 3]));
  }
  return markers;
}

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_JPEG_FIXTURE_H_
