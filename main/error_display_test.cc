#include "main/error_display.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace skivora {
namespace {

TEST(TakesFullStop, AfterCharactersAboveDot) {
  const LeadBytes cp932 = LeadBytes::CodePage932();
  const struct {
    std::string_view message;
    bool takes;
  } cases[] = {
      {"", false},     {"abc", true},   {"9", true},        {"a:", true},
      {"end.", false}, {"end ", false}, {"hi!", false},     {"(x)", false},
      {"a,", false},   {"a-", false},   {"\x82\xA0", true}, {"メモリが足りません", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TakesFullStop(c.message, cp932), c.takes) << c.message;
}

// The shells write the program's words and the detail each their own way:
// the parts keep them apart, the reason after the text.
TEST(FormMessage, KeepsTheDetailApartFromTheWords) {
  const ErrorMessage message = FormMessage(Exception("no %s here.", "a\x95\x5C"));
  EXPECT_EQ(message.before, "no ");
  ASSERT_TRUE(message.detail.has_value());
  EXPECT_EQ(*message.detail, "a\x95\x5C");
  EXPECT_EQ(message.after, " here.");
  const auto words = [](std::string_view part) { return "<" + std::string(part) + ">"; };
  EXPECT_EQ(message.Write<std::string>(words), "<no >a\x95\x5C< here.>");

  const ErrorMessage plain = FormMessage(Exception("plain text.", "unused"));
  EXPECT_EQ(plain.before, "plain text.");
  EXPECT_FALSE(plain.detail.has_value());
  EXPECT_EQ(plain.Bytes(), "plain text.");

  const ErrorMessage refused = FormMessage(Exception("no %s", "d", ENOENT));
  EXPECT_EQ(refused.before, "no ");
  EXPECT_TRUE(refused.after.starts_with(": " + ReasonText(ENOENT))) << refused.after;
}

// A box's sentence starts with a capital, read in the locale's character
// set; a detail that starts the message, and a character without case, stay
// as they are.  Standard error keeps the message as it is.
TEST(BoxMessage, CapitalOfTheFirstWordInTheLocalesCharacterSet) {
  SetUpMessages();  // takes the user's locale now, not inside a case below
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const std::string katakana_sjis =
      "\x83t\x83@\x83"
      "C\x83\x8B ";  // "ファイル " in Shift-JIS
  const struct {
    const char* locale;
    std::string text, box_before;
  } cases[] = {
      {"C.UTF-8", "cannot create %s.", "Cannot create "},
      {"en_US.UTF-8", "émoi de %s.", "Émoi de "},
      {"ja_JP.SJIS", "cannot create %s.", "Cannot create "},
      {"ja_JP.SJIS", katakana_sjis + "%s.", katakana_sjis},
      {"ja_JP.UTF-8", "ファイル %s.", "ファイル "},
      {"C.UTF-8", "%s is missing.", ""},
  };
  for (const auto& c : cases) {
    ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr) << c.locale;
    const Exception error(c.text, "pics/a.jpg");
    const ErrorMessage box = BoxMessage(error);
    EXPECT_EQ(box.before, c.box_before) << c.locale << " " << c.text;
    EXPECT_EQ(box.detail, std::optional<std::string>("pics/a.jpg"));
    EXPECT_EQ(FormMessage(error).before, c.text.substr(0, c.text.find("%s")));
  }
  std::setlocale(LC_ALL, before.c_str());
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
