// Text at the edge of the wide Win32 API: the program's bytes are in the ANSI
// code page, the fixed message texts in UTF-8; windows show UTF-16.
#ifndef SKIVORA_MAIN_WIN32_WIN_TEXT_H_
#define SKIVORA_MAIN_WIN32_WIN_TEXT_H_

#include <string>
#include <string_view>

#include "base/errors.h"

namespace skivora {

// `bytes` in code page `code_page` as UTF-16.
std::wstring Widen(std::string_view bytes, unsigned code_page);
// `text` in code page `code_page`.
std::string Narrow(std::wstring_view text, unsigned code_page);

// The text of the error box for `error`: its fixed text with the detail
// (ANSI bytes) in place of "%s", and a "." appended when the last character
// is above "." (letters, digits, ":" and every character beyond ASCII).
std::wstring ErrorBoxText(const Exception& error);

// The same text in the ANSI code page, for standard error: the fixed text
// converted, the detail's bytes as they are.
std::string AnsiErrorText(const Exception& error);

}  // namespace skivora

#endif  // SKIVORA_MAIN_WIN32_WIN_TEXT_H_
