#include "main/split_command_line.h"

namespace skivora {
namespace {

bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  if (const size_t nul = command_line.find('\0'); nul != std::string_view::npos) {
    command_line = command_line.substr(0, nul);
  }
  const std::string_view line = command_line;
  std::vector<std::string> arguments;
  size_t i = 0;
  bool program = true;  // the first argument names the program and is skipped
  for (;;) {
    // Between arguments: separators and "" pairs.
    while (i < line.size()) {
      if (IsSeparator(line[i])) {
        ++i;
      } else if (line.compare(i, 2, "\"\"") == 0) {
        i += 2;
      } else {
        break;
      }
    }
    if (i >= line.size()) break;

    std::string argument;
    bool unlimited = false;  // a quoted run took the argument past the limit
    while (i < line.size() && !IsSeparator(line[i])) {
      if (argument.size() >= kMaxArgumentBytes && !unlimited) break;
      if (line[i] == '"') {
        const size_t close = line.find('"', i + 1);
        const size_t end = close == std::string_view::npos ? line.size() : close;
        argument.append(line.substr(i + 1, end - i - 1));
        if (argument.size() > kMaxArgumentBytes) unlimited = true;
        i = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        argument += line[i++];
      }
    }
    if (!program) arguments.push_back(std::move(argument));
    program = false;
  }
  return arguments;
}

}  // namespace skivora
