#include "main/character_locale.h"

#include <cstdlib>
#include <string>

namespace skivora {

std::string_view CharacterLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

bool MayHaveDoubleByteCharacters(std::string_view name) {
  if (name.empty() || name == "C" || name == "POSIX") return false;
  // A path names the locale's folder, not its character set.
  if (name.find('/') != std::string_view::npos) return true;
  // language[_territory][.charset][@modifier]; the character set's name is
  // compared as the C library does, by its letters (either case) and digits.
  const std::string_view before_modifier = name.substr(0, name.find('@'));
  const size_t dot = before_modifier.find('.');
  if (dot == std::string_view::npos) return true;
  const std::string_view charset = before_modifier.substr(dot + 1);
  std::string letters;
  for (const char c : charset) {
    if (c >= 'A' && c <= 'Z') {
      letters += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      letters += c;
    }
  }
  return letters != "utf8";
}

}  // namespace skivora
