#include "main/split_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skivora {
namespace {

using Args = std::vector<std::string>;

struct Case {
  const char* name;
  std::string line;
  Args expected;
};

// Each case is split as bytes, and as UTF-16 units that carry the same values
// one for one: the two splitters must agree on every line.
void ExpectSplit(const Case& c) {
  EXPECT_EQ(SplitCommandLine(std::string_view(c.line)), c.expected) << c.name;
  std::wstring units;
  for (const char byte : c.line) units += static_cast<wchar_t>(static_cast<unsigned char>(byte));
  Args wide;
  for (const std::wstring& argument : SplitCommandLine(std::wstring_view(units))) {
    std::string bytes;
    for (const wchar_t unit : argument) bytes += static_cast<char>(unit);
    wide.push_back(bytes);
  }
  EXPECT_EQ(wide, c.expected) << c.name << " (UTF-16)";
}

TEST(SplitCommandLine, Rules) {
  const std::string nul_line("prog a\0b c", 10);
  const Case cases[] = {
      {"empty line", "", {}},
      {"program only", "skivora.exe", {}},
      {"quoted program with spaces", "\"C:\\Program Files\\skivora.exe\" a.jpg", {"a.jpg"}},
      {"bytes 1 to 32 separate",
       "p\x01"
       "a\tb\r\nc\x1f"
       "d e",
       {"a", "b", "c", "d", "e"}},
      {"byte 33 and above are ordinary", "p !x \x7f\x80\xff", {"!x", "\x7f\x80\xff"}},
      {"quoted path with spaces",
       "p \"C:\\my pics\\a.jpg\" b.jpg",
       {"C:\\my pics\\a.jpg", "b.jpg"}},
      {"quotes in the middle of a word", "p a\"b c\"d", {"ab cd"}},
      {"empty quoted run inside a word", "p a\"\"b", {"ab"}},
      {"\"\" where an argument begins is skipped", "p \"\" a \"\"\"\" \"\"b", {"a", "b"}},
      {"\"\" at the end makes no argument", "p a \"\"", {"a"}},
      {"a lone quote opens a run to the end", "p \"a b", {"a b"}},
      {"three quotes: skipped pair, then a run", "p \"\"\"x y\"", {"x y"}},
      {"backslash is an ordinary byte", "p \"a\\\" b\\\\\"c\"", {"a\\", "b\\\\c"}},
      {"second byte 0x5C of a double-byte name",
       "p C:\\\x95\x5C\\\x83\x5C.jpg",
       {"C:\\\x95\x5C\\\x83\x5C.jpg"}},
      {"NUL ends the line", nul_line, {"a"}},
      {"program name itself quoted in the middle", "C:\\a\" \"b.exe x", {"x"}},
  };
  for (const Case& c : cases) ExpectSplit(c);
}

TEST(SplitCommandLine, LongArgumentsAreCutOutsideQuotesOnly) {
  const std::string limit(kMaxArgumentBytes, 'x');
  const std::string run(5000, 'q');
  const Case cases[] = {
      {"exactly 4096 bytes", "p " + limit + " b", {limit, "b"}},
      {"4097 bytes: the rest of the word begins the next argument",
       "p " + limit + "yz",
       {limit, "yz"}},
      {"three times the limit", "p " + limit + limit + limit, {limit, limit, limit}},
      {"a quote right after the limit opens the next argument",
       "p " + limit + "\"a b\"c",
       {limit, "a bc"}},
      {"a quoted run is never cut", "p \"" + run + "\"", {run}},
      {"a run that ends past the limit keeps the rest of its word",
       "p a\"" + run + "\"\\b.jpg c",
       {"a" + run + "\\b.jpg", "c"}},
      {"a run that ends below the limit does not lift it",
       "p \"ab\"" + limit.substr(2) + "cd",
       {"ab" + limit.substr(2), "cd"}},
      {"the program name is cut too", limit + "p a", {"p", "a"}},
  };
  for (const Case& c : cases) ExpectSplit(c);
}

}  // namespace
}  // namespace skivora
