#include "main/split_command_line.h"

#include <type_traits>

namespace skivora {
namespace {

template <typename Char>
bool IsSeparator(Char c) {
  // Units 1 to 32, whatever the unit's signedness.
  const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
  return unit >= 1 && unit <= 32;
}

}  // namespace

template <typename Char>
std::vector<std::basic_string<Char>> SplitCommandLine(std::basic_string_view<Char> command_line,
                                                      UnitWidth<Char> width) {
  using View = std::basic_string_view<Char>;
  constexpr Char kQuote = '"';
  if (const size_t nul = command_line.find(Char{0}); nul != View::npos) {
    command_line = command_line.substr(0, nul);
  }
  const View line = command_line;
  const auto bytes_of = [width](Char unit) -> size_t { return width ? width(unit) : 1; };
  std::vector<std::basic_string<Char>> arguments;
  size_t i = 0;
  bool program = true;  // the first argument names the program and is skipped
  for (;;) {
    // Between arguments: separators and "" pairs.
    while (i < line.size()) {
      if (IsSeparator(line[i])) {
        ++i;
      } else if (line[i] == kQuote && i + 1 < line.size() && line[i + 1] == kQuote) {
        i += 2;
      } else {
        break;
      }
    }
    if (i >= line.size()) break;

    std::basic_string<Char> argument;
    size_t bytes = 0;
    bool unlimited = false;  // a quoted run took the argument past the limit
    while (i < line.size() && !IsSeparator(line[i])) {
      const size_t unit_bytes = bytes_of(line[i]);
      if (bytes >= kMaxArgumentBytes && !unlimited && unit_bytes > 0) break;
      if (line[i] == kQuote) {
        const size_t close = line.find(kQuote, i + 1);
        const size_t end = close == View::npos ? line.size() : close;
        const View run = line.substr(i + 1, end - i - 1);
        argument.append(run);
        for (const Char unit : run) bytes += bytes_of(unit);
        if (bytes > kMaxArgumentBytes) unlimited = true;
        i = close == View::npos ? line.size() : close + 1;
      } else {
        argument += line[i++];
        bytes += unit_bytes;
      }
    }
    if (!program) arguments.push_back(std::move(argument));
    program = false;
  }
  return arguments;
}

template std::vector<std::string> SplitCommandLine(std::string_view, UnitWidth<char>);
template std::vector<std::wstring> SplitCommandLine(std::wstring_view, UnitWidth<wchar_t>);

}  // namespace skivora
