// Names outside the ANSI code page (932 here), taken in UTF-16 at the edge:
// the exact conversion, short names in their place, the error that names a
// file in Unicode, and the command-line split of a UTF-16 line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "main/command_line.h"
#include "main/split_command_line.h"
#include "main/win32/win_text.h"
#include "platform/ansi_names-win32.h"
#include "platform/platform.h"
#include "tests/wine/win_test_util.h"

namespace skivora {
namespace {

using testing::ReadBytes;
using testing::WinTempDir;
using testing::WriteBytes;

std::string Utf8(std::wstring_view text) { return Narrow(text, CP_UTF8); }

// True when `bytes` are plain ASCII without "?": a short name.
bool IsPlainAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '?') return false;
  }
  return true;
}

TEST(UnicodeNames, ExactAnsiTakesOnlyWhatTheCodePageHolds) {
  ASSERT_EQ(GetACP(), 932u);
  const struct {
    std::wstring text;
    std::optional<std::string> want;
  } cases[] = {
      {L"", ""},
      {L"a.jpg", "a.jpg"},
      {L"表示.jpg", "\x95\x5C\x8E\xA6.jpg"},
      {L"\uFF5E", "\x81\x60"},      // FULLWIDTH TILDE, the code page's own 81 60
      {L"Café.jpg", std::nullopt},  // not "Cafe.jpg", another file
      {L"\u00A5", std::nullopt},    // YEN SIGN: not 5C, the path separator
      {L"\u301C", std::nullopt},    // WAVE DASH: 81 60 reads back as U+FF5E
      {L"😀.jpg", std::nullopt},
      {L"한국.jpg", std::nullopt},
      {L"𠮷野家.jpg", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExactAnsi(c.text), c.want) << Utf8(c.text);
}

TEST(UnicodeNames, NamesOutsideTheCodePageGoByTheirShortNamesToTheSameFile) {
  WinTempDir dir;
  // Each file holds its own name, so that reading it back shows which file
  // a path reached.  Cafe.jpg is what the ANSI API would make of Café.jpg.
  const std::wstring folder = dir / L"😀 写真";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring held = folder + L"\\表示.jpg";
  const std::vector<std::wstring> outside = {dir / L"😀.jpg", dir / L"한국.jpg", dir / L"Café.jpg",
                                             dir / L"𠮷野家.jpg"};
  for (const std::wstring& path : outside) ASSERT_TRUE(WriteBytes(path, Utf8(path)));
  ASSERT_TRUE(WriteBytes(dir / L"Cafe.jpg", "the other picture"));
  ASSERT_TRUE(WriteBytes(dir / L"表示.jpg", Utf8(dir / L"表示.jpg")));
  ASSERT_TRUE(WriteBytes(held, Utf8(held)));

  // A name the code page holds goes on as it is.
  EXPECT_EQ(AnsiPath(dir / L"表示.jpg"), dir / "\x95\x5C\x8E\xA6.jpg");
  for (const std::wstring& path : outside) {
    const std::string ansi = AnsiPath(path);
    EXPECT_EQ(ansi.substr(0, dir.Path().size()), dir.Path()) << Utf8(path);
    EXPECT_TRUE(IsPlainAscii(NamePart(ansi, SystemPathRules()))) << ansi;
    EXPECT_EQ(ReadBytes(ansi), Utf8(path)) << ansi;
  }
  // Only the component the code page cannot hold is replaced: the name in
  // the folder keeps its long form, as the slideshow shows it.
  const std::string in_folder = AnsiPath(held);
  EXPECT_EQ(NamePart(in_folder, SystemPathRules()), "\x95\x5C\x8E\xA6.jpg");
  EXPECT_EQ(ReadBytes(in_folder), Utf8(held));
  // A last component with wildcards: the first entry it matches.
  EXPECT_EQ(ReadBytes(AnsiPath(dir / L"😀.j*")), Utf8(dir / L"😀.jpg"));

  // The directory search names such an entry by its short name too: reached
  // by its short name in other letters (not by the look-alike Cafe.jpg beside
  // it), or as the first match of a wildcard.
  TDirectorySearch search;
  const std::string cafe = AnsiPath(dir / L"Café.jpg");
  std::string lower(NamePart(cafe, SystemPathRules()));
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  EXPECT_EQ(ResolveFileName(dir.Path() + lower, search), cafe);
  const std::wstring alone = dir / L"alone";
  ASSERT_TRUE(CreateDirectoryW(alone.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(alone + L"\\Café.jpg", "Café"));
  EXPECT_EQ(ReadBytes(ResolveFileName(dir / "alone\\*.jpg", search)), "Café");
}

TEST(UnicodeNames, AFileNoAnsiNameReachesStopsWithAnErrorNamingItInUnicode) {
  WinTempDir dir;
  const std::wstring path = dir / L"😀𠮷é表-missing.jpg";
  try {
    AnsiPath(path);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenErrorW& error) {
    EXPECT_EQ(error.Name(), path);
    EXPECT_EQ(ErrorBoxText(error), L"ファイル " + path + L" は開けません.");
    // Standard error has only the code page: what it lacks is written as
    // the character's number.
    EXPECT_EQ(error.Detail(), dir.Path() + "<U+1F600><U+20BB7><U+00E9>\x95\x5C-missing.jpg");
    EXPECT_EQ(AnsiErrorText(error),
              "\x83t\x83@\x83"
              "C\x83\x8B " +
                  error.Detail() + " \x82\xCD\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1.");
  }
}

TEST(UnicodeNames, TheUtf16CommandLineIsSplitByTheByteRulesCountingAnsiBytes) {
  const auto split = [](const std::wstring& line) {
    return SplitCommandLine(std::wstring_view(line), AnsiWidth);
  };
  using Args = std::vector<std::wstring>;
  EXPECT_EQ(split(L"p 😀.jpg \"한 국\"\\Café.jpg"), (Args{L"😀.jpg", L"한 국\\Café.jpg"}));

  // 2048 double-byte characters are the 4096 bytes of one argument.
  const std::wstring hyo(2048, L'表');
  EXPECT_EQ(split(L"p " + hyo + L"x"), (Args{hyo, L"x"}));
  // A character that straddles the limit is never cut in two.
  EXPECT_EQ(split(L"p a" + hyo + L"x"), (Args{L"a" + hyo, L"x"}));
  const std::wstring ascii(4095, L'a');
  EXPECT_EQ(split(L"p " + ascii + L"😀b"), (Args{ascii + L"😀", L"b"}));
}

}  // namespace
}  // namespace skivora
