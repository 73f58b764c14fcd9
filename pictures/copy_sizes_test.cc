/*
 * Runs a table of size lists through ParseCopySizes and compares both fields of each result, with
 * 0 expected for a kind that has no valid line.
 */
#include "pictures/copy_sizes.h"

#include <gtest/gtest.h>

namespace skivora {
namespace {

TEST(CopySizesTest, ReadsTheSizesLenientlyAndPassesOverTheRest) {
  const struct {
    const char* text;
    int tile, screen;
  } cases[] = {
      {"tile 400\nscreen 2048\n", 400, 2048},
      {"# comment\r\n\r\n  tile\t320  \r\nscreen 1920", 320, 1920},
      {"", 0, 0},
      {"screen 2048", 0, 2048},
      {"tile 15\nscreen 16385", 0, 0},  // outside 16..16384
      {"tile 16\nscreen 16384", 16, 16384},
      {"tile 400px\nscreen\nsize 100\nTILE 300", 0, 0},  // not a size line
      {"tile 400 500\nscreen 2048 # big", 0, 0},
      {"tile 100\ntile 200", 200, 0},  // the last wins
      {"tile -400\nscreen 99999999999", 0, 0},
  };
  for (const auto& c : cases) {
    const CopySizes sizes = ParseCopySizes(c.text);
    // EXPECT lets the later cases run after a mismatch, and the streamed text tells which one
    // failed.
    EXPECT_EQ(sizes.tile, c.tile) << c.text;
    EXPECT_EQ(sizes.screen, c.screen) << c.text;
  }
}

}  // namespace
}  // namespace skivora
