// The application's error display: the one place where failures are
// reported.  Each shell passes the way it shows an error (a message box,
// standard error, or both).
#ifndef SKIVORA_MAIN_ERROR_DISPLAY_H_
#define SKIVORA_MAIN_ERROR_DISPLAY_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/errors.h"

namespace skivora {

// Whether the error display appends a "." to `message`: when the message is
// not empty and the first byte of its last character, read with `lead`, is
// above "." in byte order (letters, digits, ":" and every character beyond
// ASCII get one; ".", a space, "!", ")", "," or "-" at the end get none).
bool TakesFullStop(std::string_view message, const LeadBytes& lead);

// The text an error box shows for `message`: the message, and a "." when it
// takes one.
std::string DisplayText(std::string_view message, const LeadBytes& lead);

using ShowError = std::function<void(const Exception&)>;

// Runs `work`; an error that escapes it is handed to `show`.  Returns false
// when an error was shown.
bool RunReportingErrors(const std::function<void()>& work, const ShowError& show);

// The standard-error line of command-line mode: "skivora: " + text + newline,
// always one line: bytes of the text below 0x20 and 0x7F, which a path or a
// template may hold, are written \xHH.
std::string ErrorLine(std::string_view display_text);

// The message of `error` as the Linux program says it, in the user's
// language (LocalText): its text with the detail in place, then the system's
// words for its reason, if any ("cannot create /x/frame.html: No space left
// on device"), and a "." where TakesFullStop says so, when the language's
// messages end in one (Japanese ones do, English ones do not).  The bytes
// are those of the locale's character set.
std::string LocalMessage(const Exception& error);

// Writes the standard-error line of `error`'s LocalMessage.
void PrintErrorLine(const Exception& error);

}  // namespace skivora

#endif  // SKIVORA_MAIN_ERROR_DISPLAY_H_
