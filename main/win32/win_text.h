// Text at the edge of the wide Win32 API: the program's bytes are in the ANSI
// code page, the fixed message texts in UTF-8; windows show UTF-16.
#ifndef SKIVORA_MAIN_WIN32_WIN_TEXT_H_
#define SKIVORA_MAIN_WIN32_WIN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "main/background_copies.h"
#include "platform/ansi_names-win32.h"  // Widen, Narrow

namespace skivora {

// How many bytes of the ANSI code page the UTF-16 unit `unit` stands for, as
// the command-line splitter counts them: 1 or 2 for a character of the code
// page, 1 for a character it lacks, 0 for the second unit of a surrogate pair.
size_t AnsiWidth(wchar_t unit);

// The text of the error box for `error`: its message (FormMessage) in
// UTF-16, the fixed text from UTF-8, the detail from the ANSI code page, or
// the UTF-16 name of a file the code page cannot name.
std::wstring ErrorBoxText(const Exception& error);

// The text of the box that tells the failures of a run of small copies: each
// error it names, and the line that counts the others.
std::wstring FailureSummaryText(const FailureSummary& summary);

// The same message in the ANSI code page, for standard error: the fixed text
// converted, the detail's bytes as they are.
std::string AnsiErrorText(const Exception& error);

}  // namespace skivora

#endif  // SKIVORA_MAIN_WIN32_WIN_TEXT_H_
