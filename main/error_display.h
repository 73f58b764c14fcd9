// The application's error display: the one place where failures are
// reported.  Each shell passes the way it shows an error (a message box,
// standard error, or both).
#ifndef SKIVORA_MAIN_ERROR_DISPLAY_H_
#define SKIVORA_MAIN_ERROR_DISPLAY_H_

#include <functional>
#include <string>
#include <string_view>

#include "slideshow/bytes.h"
#include "slideshow/errors.h"

namespace skivora {

// The text an error box shows for `message`: a "." is appended when the
// message is not empty and the first byte of its last character is above
// "." in byte order.
std::string DisplayText(std::string_view message, const LeadBytes& lead);

using ShowError = std::function<void(const Exception&)>;

// Runs `work`; an error that escapes it is handed to `show`.  Returns false
// when an error was shown.
bool RunReportingErrors(const std::function<void()>& work, const ShowError& show);

// The standard-error line of command-line mode: "skivora: " + text + newline.
std::string ErrorLine(std::string_view display_text);

}  // namespace skivora

#endif  // SKIVORA_MAIN_ERROR_DISPLAY_H_
