#include "main/character_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace skivora {
namespace {

TEST(CharacterLocale, OnlyTheCLocaleAndUtf8NamesAreSurelySingleCharacterSets) {
  const struct {
    std::string_view name;
    bool may;
  } cases[] = {
      {"", false},
      {"C", false},
      {"POSIX", false},
      {"C.UTF-8", false},
      {"en_US.UTF-8", false},
      {"ja_JP.utf8", false},
      {"de_DE.Utf-8@euro", false},
      {"ja_JP.SJIS", true},
      {"ja_JP.eucJP", true},
      {"zh_TW.Big5", true},
      {"ja_JP", true},          // the data tells its character set
      {"ja_JP@x.UTF-8", true},  // a modifier, no character set
      {"ja_JP.UTF-16", true},
      {"/opt/locales/x.UTF-8", true},  // a folder
      {"C.UTF-8x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MayHaveDoubleByteCharacters(c.name), c.may) << c.name;
}

TEST(CharacterLocale, NameFromLcAllThenLcCtypeThenLang) {
  const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = getenv(variables[i]);
    had[i] = value != nullptr;
    if (value) saved[i] = value;
  }
  setenv("LC_ALL", "", 1);
  setenv("LC_CTYPE", "ja_JP.SJIS", 1);
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(CharacterLocaleName(), "ja_JP.SJIS");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(CharacterLocaleName(), "C");
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  EXPECT_EQ(CharacterLocaleName(), "C.UTF-8");
  unsetenv("LANG");
  EXPECT_EQ(CharacterLocaleName(), "");
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(variables[i], saved[i].c_str(), 1);
  }
}

}  // namespace
}  // namespace skivora
