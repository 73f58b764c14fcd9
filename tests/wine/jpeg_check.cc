// The JPEG library's check, built for Linux and Windows alike: decodes a
// JPEG at 1/8 of its size and encodes the result again (baseline, quality
// 85, 4:2:0), as the small copies of pictures are made.  The Windows suite
// runs it under Wine; the JPEG bench times it with a repeat count.
//
//   skivora_jpeg_check IN.jpg OUT.jpg [REPEAT]
//
// Prints "WxH -> wxh"; a JPEG the library refuses ends the program with the
// library's message and exit code 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

struct Decompressor {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  Decompressor() {
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

struct Compressor {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  Compressor() {
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
  }
  ~Compressor() {
    jpeg_destroy_compress(&info);
    std::free(out);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

struct Picture {
  JDIMENSION width = 0, height = 0, source_width = 0, source_height = 0;
  int components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  std::vector<unsigned char> pixels;
};

// The picture at 1/8 of its size, in RGB or grey.
Picture DecodeEighth(const std::string& jpeg) {
  Decompressor d;
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d.info, TRUE);
  d.info.scale_num = 1;
  d.info.scale_denom = 8;
  d.info.out_color_space = d.info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d.info);
  Picture p;
  p.source_width = d.info.image_width;
  p.source_height = d.info.image_height;
  p.width = d.info.output_width;
  p.height = d.info.output_height;
  p.components = d.info.output_components;
  p.space = d.info.out_color_space;
  const size_t stride = size_t{p.width} * static_cast<size_t>(p.components);
  p.pixels.resize(stride * p.height);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = p.pixels.data() + stride * d.info.output_scanline;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  return p;
}

std::string Encode(Picture& p) {
  Compressor c;
  jpeg_mem_dest(&c.info, &c.out, &c.out_size);
  c.info.image_width = p.width;
  c.info.image_height = p.height;
  c.info.input_components = p.components;
  c.info.in_color_space = p.space;
  jpeg_set_defaults(&c.info);  // baseline, 4:2:0 for colour
  jpeg_set_quality(&c.info, 85, TRUE);
  jpeg_start_compress(&c.info, TRUE);
  const size_t stride = size_t{p.width} * static_cast<size_t>(p.components);
  while (c.info.next_scanline < c.info.image_height) {
    JSAMPROW row = p.pixels.data() + stride * c.info.next_scanline;
    jpeg_write_scanlines(&c.info, &row, 1);
  }
  jpeg_finish_compress(&c.info);
  return std::string(reinterpret_cast<const char*>(c.out), c.out_size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: skivora_jpeg_check IN.jpg OUT.jpg [REPEAT]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int repeat = argc == 4 ? std::stoi(argv[3]) : 1;
  std::string small;
  Picture p;
  for (int i = 0; i < repeat; ++i) {
    p = DecodeEighth(jpeg);
    small = Encode(p);
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << small;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%ux%u -> %ux%u\n", p.source_width, p.source_height, p.width, p.height);
  return 0;
}
