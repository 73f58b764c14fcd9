/*
 * Builds JPEGs in memory, passes them through MakeSmallPictures and decodes the copies again to
 * check their size, colour and markers. Colours are sampled inside flat areas, away from edges
 * that shrinking and JPEG loss would blur. Broken or oversized input must end in an EPictureError
 * that names the picture.
 */
#include "pictures/small_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/errors.h"
#include "tests/jpeg_fixture.h"

namespace skivora {
namespace {

using testing::JpegOptions;
using testing::MakeJpeg;
using testing::MarkersOf;
using testing::Pixels;
using testing::ReadJpeg;

// The null file makes the decoder read from memory. Each call has a budget of its own, so Take
// never waits here: it succeeds or refuses at once.
SmallPictures Make(const std::string& jpeg, CopySizes sizes) {
  MemoryBudget budget(kPictureMemory);
  return MakeSmallPictures(JpegInput{nullptr, jpeg}, sizes, budget, "p.jpg");
}

// Within the error of the codec.
void ExpectColour(const Pixels& pixels, int x, int y, int r, int g, int b, const char* where) {
  // Reads three bytes for the pixel, so it suits RGB copies; the grey test compares a single byte
  // instead.
  const unsigned char* p = pixels.At(x, y);
  EXPECT_NEAR(p[0], r, 12) << where;
  EXPECT_NEAR(p[1], g, 12) << where;
  EXPECT_NEAR(p[2], b, 12) << where;
}

enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };

// A stored picture 96 x 64, grey, with a red block at its stored top left
// corner and a green one at its top right: the copy shows them where the
// orientation turns them.
TEST(SmallPicturesTest, EveryExifOrientationShowsUpright) {
  // Each case says where the stored top left (red) and top right (green) corners must appear. Both
  // are needed to tell the eight apart: 1 and 5 each leave red at the top left, and green alone
  // shows that 5 swaps rows and columns.
  const struct {
    int orientation;
    Corner red, green;
  } cases[] = {
      {1, kTopLeft, kTopRight},       {2, kTopRight, kTopLeft},   {3, kBottomRight, kBottomLeft},
      {4, kBottomLeft, kBottomRight}, {5, kTopLeft, kBottomLeft}, {6, kTopRight, kBottomRight},
      {7, kBottomRight, kTopRight},   {8, kBottomLeft, kTopLeft},
  };
  for (const auto& c : cases) {
    JpegOptions options;
    options.orientation = c.orientation;
    const std::string jpeg = MakeJpeg(96, 64, options, [](int y, unsigned char* row) {
      for (int x = 0; x < 96; ++x) {
        // The blocks are 24 pixels wide and high, so in the screen copy, at half size, each still
        // covers 12 x 12 pixels.
        const bool red = y < 24 && x < 24, green = y < 24 && x >= 72;
        row[3 * x] = red ? 255 : green ? 0 : 128;
        row[3 * x + 1] = green ? 255 : red ? 0 : 128;
        row[3 * x + 2] = red || green ? 0 : 128;
      }
    });
    // The screen copy is the larger, so it is made from the decoded rows and the tile from it: 48
    // x 32 and 24 x 16 before turning.
    const SmallPictures copies = Make(jpeg, {.tile = 24, .screen = 48});
    const Pixels screen = ReadJpeg(copies.screen), tile = ReadJpeg(copies.tile);
    // Orientations 5 to 8 swap the sides, so 48 x 32 shows as 32 x 48.
    const bool turned = c.orientation >= 5;
    EXPECT_EQ(screen.width, turned ? 32 : 48) << c.orientation;
    EXPECT_EQ(screen.height, turned ? 48 : 32) << c.orientation;
    EXPECT_EQ(tile.width, turned ? 16 : 24) << c.orientation;
    // Samples a few pixels in from the corner, well inside a 12 pixel block.
    const auto at = [&](Corner corner, int* x, int* y) {
      *x = corner == kTopLeft || corner == kBottomLeft ? 3 : screen.width - 4;
      *y = corner == kTopLeft || corner == kTopRight ? 3 : screen.height - 4;
    };
    int x, y;
    const std::string where = "orientation " + std::to_string(c.orientation);
    at(c.red, &x, &y);
    ExpectColour(screen, x, y, 255, 0, 0, where.c_str());
    at(c.green, &x, &y);
    ExpectColour(screen, x, y, 0, 255, 0, where.c_str());
    ExpectColour(screen, screen.width / 2, screen.height / 2, 128, 128, 128, where.c_str());
  }
}

// CMYK with Adobe's inverted inks (the marker tells), CMYK stored as it is,
// and YCCK: each pure red shows red.
TEST(SmallPicturesTest, CmykAndYcckBecomeRgb) {
  // With the marker, 255 means no ink: {255, 0, 0, 255} gives k = 255, red (255 * 255 + 127) / 255
  // = 255, and 0 for green and blue. Without it, 0 means no ink, and {0, 255, 255, 0} is inverted
  // to the same figures first.
  const struct {
    const char* name;
    J_COLOR_SPACE stored;
    bool adobe;
    unsigned char ink[4];
  } cases[] = {
      {"Adobe CMYK", JCS_CMYK, true, {255, 0, 0, 255}},
      {"plain CMYK", JCS_CMYK, false, {0, 255, 255, 0}},
      {"Adobe YCCK", JCS_YCCK, true, {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    JpegOptions options;
    // The callback writes four ink bytes a pixel in each case; what varies is the stored space and
    // the marker.
    options.space = JCS_CMYK;
    options.stored = c.stored;
    options.adobe_marker = c.adobe;
    options.icc = std::string(200, 'c');  // a CMYK profile, which the RGB copy cannot keep
    const std::string jpeg = MakeJpeg(40, 30, options, [&](int, unsigned char* row) {
      for (int x = 0; x < 40; ++x) std::copy(c.ink, c.ink + 4, row + 4 * x);
    });
    // With a screen size of 0 the tile counts as the larger copy and is made straight from the
    // decoded rows, while screen stays an empty string.
    const SmallPictures copies = Make(jpeg, {.tile = 20, .screen = 0});
    EXPECT_TRUE(copies.screen.empty());
    const Pixels tile = ReadJpeg(copies.tile);
    ASSERT_EQ(tile.channels, 3) << c.name;
    EXPECT_EQ(tile.width, 20);
    ExpectColour(tile, 10, 7, 255, 0, 0, c.name);
    const std::vector<int> markers = MarkersOf(copies.tile);
    // 0xE2 is APP2, the segment that carries an ICC profile.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE2), 0) << c.name;
  }
}

TEST(SmallPicturesTest, GreyStaysGreyAndKeepsItsProfile) {
  JpegOptions options;
  options.space = JCS_GRAYSCALE;
  options.icc = std::string(300, 'g');
  const std::string jpeg = MakeJpeg(64, 64, options, [](int, unsigned char* row) {
    for (int x = 0; x < 64; ++x) row[x] = 90;
  });
  const SmallPictures copies = Make(jpeg, {.tile = 16, .screen = 32});
  int components = 0;
  const Pixels screen = ReadJpeg(copies.screen, &components);
  EXPECT_EQ(components, 1);
  EXPECT_EQ(screen.width, 32);
  EXPECT_NEAR(screen.At(16, 16)[0], 90, 3);
  const std::vector<int> markers = MarkersOf(copies.screen);
  // 300 bytes fit in one APP2 segment; a profile too large for one would be split over several and
  // raise this count.
  EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE2), 1);
}

// No Exif, XMP, Photoshop block or comment reaches a copy; an RGB profile
// does.  A copy is never larger than its picture.
TEST(SmallPicturesTest, CopiesCarryNoMetadataAndAreNeverEnlarged) {
  JpegOptions options;
  options.orientation = 1;
  options.comment = "camera serial 12345";
  options.icc = std::string(500, 'r');
  const std::string jpeg = MakeJpeg(300, 200, options, [](int y, unsigned char* row) {
    // Counts bytes, not pixels: 300 pixels of three channels.
    for (int x = 0; x < 900; ++x) row[x] = static_cast<unsigned char>(x + y);
  });
  // Both sizes exceed the picture's long side of 300, so both copies must keep 300 x 200.
  const SmallPictures copies = Make(jpeg, {.tile = 400, .screen = 2048});
  for (const std::string* copy : {&copies.tile, &copies.screen}) {
    const std::vector<int> markers = MarkersOf(*copy);
    // APP1 holds Exif and XMP, APP13 the Photoshop block, and COM a comment.
    for (const int marker : {0xE1, 0xED, 0xFE}) {
      EXPECT_EQ(std::count(markers.begin(), markers.end(), marker), 0) << marker;
    }
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xE2), 1);
    // 0xC0 is SOF0, the baseline frame header; a progressive file has 0xC2 in its place.
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xC0), 1) << "baseline";
    const Pixels pixels = ReadJpeg(*copy);
    EXPECT_EQ(pixels.width, 300);
    EXPECT_EQ(pixels.height, 200);
  }
}

TEST(SmallPicturesTest, DamagedPicturesRaiseAPictureErrorWithTheDecodersWords) {
  const std::string whole = MakeJpeg(256, 256, {}, [](int y, unsigned char* row) {
    for (int x = 0; x < 768; ++x) row[x] = static_cast<unsigned char>(x * y);
  });
  // Empty words mean that any non-empty reason will do. For the truncated file the decoder merely
  // warns and would go on with filler; StopOnDamage turns that warning into the failure expected
  // here.
  const struct {
    const char* name;
    std::string bytes;
    const char* words;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), "Premature end of JPEG file"},
      {"header only", whole.substr(0, 3), ""},
      {"garbage after the start", "\xFF\xD8\xFF" + std::string(100, 'x'), ""},
  };
  for (const auto& c : cases) {
    try {
      Make(c.bytes, {.tile = 100, .screen = 200});
      ADD_FAILURE() << c.name;
    } catch (const EPictureError& error) {
      EXPECT_EQ(error.Detail(), "p.jpg") << c.name;
      EXPECT_FALSE(error.ReasonWords().empty()) << c.name;
      if (*c.words) {
        EXPECT_EQ(error.ReasonWords(), c.words) << c.name;
      }
    }
  }
}

// A progressive picture keeps all its coefficients while it is decoded: a
// large one needs more than the budget and is refused before they are
// taken; the same picture stored baseline streams within it.
TEST(SmallPicturesTest, APictureBeyondTheMemoryBudgetIsRefused) {
  const auto row = [](int y, unsigned char* pixels) {
    for (int x = 0; x < 3 * 3000; ++x) pixels[x] = static_cast<unsigned char>(x ^ y);
  };
  JpegOptions progressive;
  progressive.progressive = true;
  progressive.quality = 50;
  const std::string large = MakeJpeg(3000, 3000, progressive, row);
  // At 4:2:0, CoefficientBytes gives (376 * 376 + 2 * 188 * 188) * 64 * 2 = 27,144,192 bytes for
  // the progressive picture, already above the 25,165,824 of this budget. Chroma at full size
  // would take more still.
  MemoryBudget budget(size_t{24} << 20);
  try {
    MakeSmallPictures(JpegInput{nullptr, large}, {.tile = 400, .screen = 2048}, budget, "big.jpg");
    ADD_FAILURE();
  } catch (const EPictureError& error) {
    EXPECT_EQ(error.Detail(), "big.jpg");
  }
  // The same budget serves again: a refused Take adds nothing to what is taken, so nothing has to
  // be given back first.
  JpegOptions baseline;
  baseline.quality = 50;
  // With all components in one scan no coefficients are kept. The larger copy then weighs most:
  // 2048 * 2048 * 3 = 12,582,912 bytes, and three quarters of that again for encoding.
  const SmallPictures copies =
      MakeSmallPictures(JpegInput{nullptr, MakeJpeg(3000, 3000, baseline, row)},
                        {.tile = 400, .screen = 2048}, budget, "big.jpg");
  EXPECT_EQ(ReadJpeg(copies.screen).width, 2048);
}

}  // namespace
}  // namespace skivora
