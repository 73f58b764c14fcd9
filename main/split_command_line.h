// Splitting a Windows command line (the bytes GetCommandLineA gives) into the
// program's arguments.
#ifndef SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_
#define SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skivora {

// The longest run of unquoted bytes that one argument takes.
inline constexpr size_t kMaxArgumentBytes = 4096;

// The arguments of `command_line`, the program's own name left out:
//  - bytes 1 to 32 separate arguments; a NUL ends the line;
//  - "" where an argument would begin is skipped like white space;
//  - inside an argument a double quote opens a quoted run that takes every
//    byte up to the next double quote or the end of the line; both quotes are
//    dropped and the argument goes on after the closing one (a"b c"d is the
//    one argument "ab cd");  a backslash is an ordinary byte;
//  - outside quotes an argument ends after 4096 bytes, and the rest of the
//    word begins the next argument.  A quoted run is never cut: once a quoted
//    run has carried an argument past 4096 bytes, the argument runs on to the
//    end of its word, so no path is split in two.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace skivora

#endif  // SKIVORA_MAIN_SPLIT_COMMAND_LINE_H_
