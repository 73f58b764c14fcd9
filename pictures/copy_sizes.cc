/*
 * Reads a text of size lines in one pass and keeps the last valid number for each of two keywords.
 * Each line is cut off the front of the view before it is judged, so a rejected one can simply be
 * skipped.
 */
#include "pictures/copy_sizes.h"

#include <charconv>

namespace skivora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

CopySizes ParseCopySizes(std::string_view text) {
  CopySizes sizes;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // For a last line without a newline, npos + 1 would wrap to 0, nothing would be removed and
    // the loop would never end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    size_t blank = 0;
    while (blank < line.size() && !IsBlank(line[blank])) ++blank;
    const std::string_view keyword = line.substr(0, blank);
    const std::string_view number = Trimmed(line.substr(blank));
    int value = 0;
    const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The number must be used up whole: "400px" leaves rest at "px", and 99999999999 sets error
    // because it overflows an int.
    if (blank == line.size() || error != std::errc() || rest != number.data() + number.size() ||
        value < kSmallestCopy || value > kLargestCopy) {
      continue;
    }
    if (keyword == "tile") {
      sizes.tile = value;
    } else if (keyword == "screen") {
      sizes.screen = value;
    }
  }
  return sizes;
}

}  // namespace skivora
