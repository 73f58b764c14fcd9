// The locale command-line mode reads: only its character set, and only when
// that may have double-byte characters, whose lead bytes split paths and
// names.
#ifndef SKIVORA_MAIN_CHARACTER_LOCALE_H_
#define SKIVORA_MAIN_CHARACTER_LOCALE_H_

#include <string_view>

namespace skivora {

// The name of the locale the environment chooses for character types, as the
// C library reads it: LC_ALL, else LC_CTYPE, else LANG, the first that is set
// and not empty; "" when none is.
std::string_view CharacterLocaleName();

// False when the locale named `name` has no double-byte characters for sure:
// the C locale ("", "C" or "POSIX") and a locale whose name gives UTF-8 as
// its character set ("ja_JP.UTF-8", "C.utf8"): the C library takes no locale
// whose data has another character set than its name gives.  True for every
// other name, whose data alone can tell.
bool MayHaveDoubleByteCharacters(std::string_view name);

}  // namespace skivora

#endif  // SKIVORA_MAIN_CHARACTER_LOCALE_H_
