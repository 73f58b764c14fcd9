// The error box's text under Wine with the ANSI code page 932.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "base/errors.h"
#include "main/win32/win_text.h"
#include "platform/ansi_names-win32.h"

namespace skivora {
namespace {

TEST(ErrorBoxText, FixedTextsAndDetailBytesInCodePage932) {
  ASSERT_EQ(GetACP(), 932u);
  const std::string path = "Z:\\\x95\x5C\\frame.html";  // Z:\表\frame.html
  const struct {
    Exception error;
    std::string want;  // the box's text in code page 932
  } cases[] = {
      {EFOpenError(path),
       "\x83t\x83@\x83"
       "C\x83\x8B Z:\\\x95\x5C\\frame.html \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9"
       "\x82\xF1."},
      {Exception("%s", "Z:\\\x95\x5C"), "Z:\\\x95\x5C."},  // ends in a double-byte character
      {Exception("%s", "dir\\"), "dir\\."},
      {Exception("%s", "a.jpg"), "a.jpg."},
      {Exception("%s", "a:"), "a:."},
      {Exception("%s", "a."), "a."},
      {Exception("%s", "a "), "a "},
      {Exception("%s", "a!"), "a!"},
      {Exception("%s", "a)"), "a)"},
      {Exception("%s", "a-"), "a-"},
      {Exception("'%s'", "x"), "'x'"},
      {Exception(""), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(ErrorBoxText(c.error), 932), c.want) << c.error.Detail();
    EXPECT_EQ(AnsiErrorText(c.error), c.want) << c.error.Detail();
  }
  // Standard error gets the detail's very bytes, even those no character
  // stands for (a lone lead byte at the end).
  EXPECT_EQ(AnsiErrorText(Exception("%s", "a\\x\x81")), "a\\x\x81.");
}

// The box at the end of the small copies: the first failed picture with its
// reason (a Shift-JIS name read in code page 932), then the count of others.
TEST(FailureSummaryText, NamesThePictureAndCountsTheOthers) {
  const EPictureError picture("Z:\\\x95\x5C\\a.jpg", "broken");  // Z:\表\a.jpg
  EXPECT_EQ(FailureSummaryText({{picture}, 0}),
            L"Z:\\表\\a.jpg の縮小画像を作成できません: broken.");
  EXPECT_EQ(FailureSummaryText({{picture}, 3}),
            L"Z:\\表\\a.jpg の縮小画像を作成できません: broken.\n\n他に作れなかった画像: 3 枚");
}

}  // namespace
}  // namespace skivora
