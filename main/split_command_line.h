// Splitting a Windows command line into the program's arguments: the bytes
// GetCommandLineA gives, or the UTF-16 units of GetCommandLineW, by one set
// of rules.
#ifndef SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_
#define SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The longest run of unquoted bytes that one argument takes.
inline constexpr size_t kMaxArgumentBytes = 4096;

// How many bytes of the ANSI command line a unit stands for.  0 marks a unit
// that continues the character before it (the second half of a UTF-16
// surrogate pair).
template <typename Char>
using UnitWidth = size_t (*)(Char unit);

// The arguments of `command_line`, the program's own name left out:
//  - units 1 to 32 separate arguments; a NUL ends the line;
//  - "" where an argument would begin is skipped like white space;
//  - inside an argument a double quote opens a quoted run that takes every
//    unit up to the next double quote or the end of the line; both quotes
//    are dropped and the argument goes on after the closing one (a"b c"d is
//    the one argument "ab cd");  a backslash is an ordinary unit;
//  - outside quotes an argument ends once it holds 4096 bytes, and the rest
//    of the word begins the next argument.  A quoted run is never cut: once a
//    quoted run has carried an argument past 4096 bytes, the argument runs on
//    to the end of its word, so no path is split in two.
// Bytes are counted by `width` (each unit one byte when it is null).  On
// bytes the cut may fall inside a double-byte character; on UTF-16 units a
// character is never cut, so one that straddles the limit stays whole.
template <typename Char>
std::vector<std::basic_string<Char>> SplitCommandLine(std::basic_string_view<Char> command_line,
                                                      UnitWidth<Char> width = nullptr);

extern template std::vector<std::string> SplitCommandLine(std::string_view, UnitWidth<char>);
extern template std::vector<std::wstring> SplitCommandLine(std::wstring_view, UnitWidth<wchar_t>);

}  // namespace skivora

#endif  // SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_
