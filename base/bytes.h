// Byte strings, lead bytes and the directory/name split of paths.
//
// All text in the program is bytes in the system's ANSI code page (code page
// 932 on the Japanese systems it is built for).  Nothing here converts an
// encoding; a lead byte only tells that the byte after it belongs to the same
// character, whatever that byte's value (0x5C included).
#ifndef SKIVORA_BASE_BYTES_H_
#define SKIVORA_BASE_BYTES_H_

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The byte values that begin a double-byte character.  Empty on a system
// without double-byte characters.
class LeadBytes {
 public:
  LeadBytes() = default;
  // Marks every byte from `first` to `last` inclusive as a lead byte.
  LeadBytes& AddRange(unsigned char first, unsigned char last);
  bool Contains(unsigned char byte) const { return set_.test(byte); }
  bool Empty() const { return set_.none(); }

  // Lead bytes of code page 932 (Shift-JIS): 0x81-0x9F and 0xE0-0xFC.
  static LeadBytes CodePage932();

 private:
  std::bitset<256> set_;
};

// How a system reads its byte strings: where a path splits into its
// directory part and name part, and what makes one character of a name.
struct PathRules {
  LeadBytes lead_bytes;
  std::string separators;  // bytes that end a directory part: "\\:" on Windows, "/" on Linux
  char separator = '\\';   // the byte that joins a folder and a name
  // The slideshow's pages may be read as UTF-8 (on Linux, where the default
  // templates declare it whatever the locale), not only in the system's code
  // page (the Windows program's pages declare shift_jis).  Decides how a
  // name is written into a script string: without lead bytes names are then
  // taken as UTF-8, and a character ending in 0x5C is not left last.
  bool utf8_pages = false;
};

// Digits by value, upper-case beyond 9.
inline constexpr char kDigits[] = "0123456789ABCDEF";

// Appends `byte` as two upper-case hexadecimal digits.
inline void AppendHexByte(std::string& out, unsigned char byte) {
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

// Writes the digits of `value` in `base` (10 or 16) backwards from `end`;
// returns where they begin.
inline char* WriteDigits(uint32_t value, unsigned base, char* end) {
  do {
    *--end = kDigits[value % base];
    value /= base;
  } while (value != 0);
  return end;
}

// `c` with an ASCII upper-case letter made lower case.
inline char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The 32-bit FNV-1a hash of `bytes`; with `fold_ascii`, of the bytes with
// their ASCII letters folded, so that names differing only in the letter case
// of those hash alike.  Temporary files' names hold it: it must not change.
inline uint32_t Fnv1a(std::string_view bytes, bool fold_ascii = false) {
  uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(fold_ascii ? FoldAscii(c) : c)) * 16777619u;
  }
  return hash;
}

// Index of the byte just after the last separator that is not the second byte
// of a double-byte character (0 when there is none).  The directory part is
// the bytes before it, the name part the bytes from it on.
size_t NameStart(std::string_view path, const PathRules& rules);
std::string_view DirectoryPart(std::string_view path, const PathRules& rules);
std::string_view NamePart(std::string_view path, const PathRules& rules);

// Length of the valid UTF-8 sequence at text[i]; 0 when none begins there
// (a stray or missing continuation byte, an overlong form, a surrogate or a
// code point above U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t i);

// Index of the first byte of the last character of `text`, read from its
// start with `lead` (text.size() for an empty text).
size_t LastCharStart(std::string_view text, const LeadBytes& lead);

// The file list: the ordered paths of one generation, duplicates allowed.
using TStringList = std::vector<std::string>;

}  // namespace skivora

#endif  // SKIVORA_BASE_BYTES_H_
