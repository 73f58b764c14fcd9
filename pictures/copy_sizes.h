// Which small copies a template folder asks for: its file "sizes.txt".
#ifndef SKIVORA_PICTURES_COPY_SIZES_H_
#define SKIVORA_PICTURES_COPY_SIZES_H_

#include <string_view>

namespace skivora {

// The long side, in pixels, of each kind of small copy; 0 where none is made.
struct CopySizes {
  int tile = 0;
  int screen = 0;

  bool Any() const { return tile > 0 || screen > 0; }
};

// The sizes a template folder's "sizes.txt" names: lines "tile 400" and
// "screen 2048" (a keyword, blanks, a number).  Blank lines and lines
// starting with "#" are comments.  The file is the user's, so it is read
// leniently: a line with another keyword, no number, trailing words or a
// size outside 16..16384 is passed over, and the last line for a kind wins.
CopySizes ParseCopySizes(std::string_view text);

inline constexpr int kSmallestCopy = 16;
inline constexpr int kLargestCopy = 16384;

}  // namespace skivora

#endif  // SKIVORA_PICTURES_COPY_SIZES_H_
