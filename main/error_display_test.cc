#include "main/error_display.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace skivora {
namespace {

TEST(DisplayText, AppendsAStopAfterCharactersAboveDot) {
  const LeadBytes cp932 = LeadBytes::CodePage932();
  const struct {
    std::string_view message, want;
  } cases[] = {
      {"", ""},
      {"abc", "abc."},
      {"9", "9."},
      {"a:", "a:."},
      {"end.", "end."},
      {"end ", "end "},
      {"hi!", "hi!"},
      {"(x)", "(x)"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"\x82\xA0", "\x82\xA0."},
      {"メモリが足りません", "メモリが足りません."},
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayText(c.message, cp932), c.want) << c.message;
}

TEST(RunReportingErrors, EveryErrorReachesTheDisplayOnce) {
  std::vector<std::string> shown;
  const ShowError show = [&](const Exception& e) { shown.push_back(e.Message()); };
  EXPECT_TRUE(RunReportingErrors([] {}, show));
  EXPECT_FALSE(RunReportingErrors([] { throw EFOpenError("/t/ss.js"); }, show));
  EXPECT_FALSE(RunReportingErrors([] { throw std::bad_alloc(); }, show));
  EXPECT_FALSE(RunReportingErrors([] { throw std::runtime_error("other"); }, show));
  EXPECT_EQ(shown, (std::vector<std::string>{"cannot open /t/ss.js", "out of memory", "other"}));
}

// One error is one line, and no byte of a path or template reaches the
// terminal as a control byte.
TEST(ErrorLine, ControlBytesAreWrittenAsHex) {
  EXPECT_EQ(ErrorLine("x."), "skivora: x.\n");
  EXPECT_EQ(ErrorLine("'ok %\n' \x1B[2J\x7F\t\r\\x \x95\x5C 日本."),
            "skivora: 'ok %\\x0A' \\x1B[2J\\x7F\\x09\\x0D\\x \x95\x5C 日本.\n");
}

}  // namespace
}  // namespace skivora
