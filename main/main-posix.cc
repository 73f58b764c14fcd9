// The program's entry on Linux.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "main/command_line.h"
#include "main/error_display.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace skivora;
  std::setlocale(LC_ALL, "");
  // Arguments are taken from argv as bytes, whatever their encoding.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return 0;

  const bool ok = RunReportingErrors([&] { GenerateFromArguments(arguments); },
                                     [](const Exception& error) {
                                       const std::string line = ErrorLine(DisplayText(
                                           error.Message(), SystemPathRules().lead_bytes));
                                       std::fwrite(line.data(), 1, line.size(), stderr);
                                     });
  return ok ? 0 : 1;
}
