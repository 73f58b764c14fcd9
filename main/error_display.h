// The application's error display: the one place where failures are
// reported.  Each shell passes the way it shows an error (a message box,
// standard error, or both).
#ifndef SKIVORA_MAIN_ERROR_DISPLAY_H_
#define SKIVORA_MAIN_ERROR_DISPLAY_H_

#include <functional>
#include <optional>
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

// The bytes of a part of a message as they are.
struct SameBytes {
  std::string operator()(std::string_view bytes) const { return std::string(bytes); }
};

// An error's message as the error display says it, formed by FormMessage
// alone for every place that shows it.  Its parts stay apart, for each shell
// to write in the form its box or its standard error takes: the program's
// own words (what LocalText and ReasonText give) before the error's detail,
// the detail (bytes in the system's character set, as the error holds it)
// when the error's text has a "%s" for it, and the words after it.
struct ErrorMessage {
  std::string before;
  std::optional<std::string> detail;
  std::string after;

  // The message with the words written by `words` and the detail by
  // `detail_form`.
  template <typename Result, typename WriteWords, typename WriteDetail = SameBytes>
  Result Write(WriteWords words, WriteDetail detail_form = {}) const {
    Result text = words(before);
    if (detail) text += detail_form(*detail);
    text += words(after);
    return text;
  }
  // The message in the bytes its parts hold.
  std::string Bytes() const { return Write<std::string>(SameBytes{}); }
};

// The program's words in the system's character set; nullptr where LocalText
// gives them so already (Linux).
using WordsToSystem = std::string (*)(std::string_view words);

// The message of `error` in the user's language: its text (LocalText) with
// the detail in place of its "%s", then the system's words for its reason,
// if it has one ("cannot create /x/frame.html: No space left on device"),
// and a "." where TakesFullStop, reading the message in the system's
// character set (`to_system`), says so, when the language's messages end in
// one (message::kFullStop: Japanese ones do, English ones do not).
ErrorMessage FormMessage(const Exception& error, WordsToSystem to_system = nullptr);

// The message of `error` as the Linux program's error box says it, a
// sentence: FormMessage's, its first character a capital when that is one of
// the program's words and a lower-case letter ("Cannot create /x/frame.html:
// No such file or directory").  The character is read in the locale's
// character set (LC_CTYPE), the one LocalText gives; a character without case
// (Japanese) stays as it is, and so does a detail that starts the message.
ErrorMessage BoxMessage(const Exception& error);

using ShowError = std::function<void(const Exception&)>;

// Runs `work`; an error that escapes it is handed to `show`.  Returns false
// when an error was shown.
bool RunReportingErrors(const std::function<void()>& work, const ShowError& show);

// The standard-error line of command-line mode: "skivora: " + text + newline,
// always one line: bytes of the text below 0x20 and 0x7F, which a path or a
// template may hold, are written \xHH.
std::string ErrorLine(std::string_view display_text);

// Writes the standard-error line of `error`'s message (FormMessage).
void PrintErrorLine(const Exception& error);

}  // namespace skivora

#endif  // SKIVORA_MAIN_ERROR_DISPLAY_H_
