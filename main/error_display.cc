#include "main/error_display.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <new>
#include <utility>

#include "base/message_texts.h"
#include "platform/platform.h"

namespace skivora {

bool TakesFullStop(std::string_view message, const LeadBytes& lead) {
  const size_t last = LastCharStart(message, lead);
  return last < message.size() && static_cast<unsigned char>(message[last]) > '.';
}

bool RunReportingErrors(const std::function<void()>& work, const ShowError& show) {
  try {
    work();
    return true;
  } catch (const Exception& error) {
    show(error);
  } catch (const std::bad_alloc&) {
    show(EOutOfMemory());
  } catch (const std::exception& error) {
    show(Exception(error.what()));
  }
  return false;
}

std::string ErrorLine(std::string_view display_text) {
  std::string line = "skivora: ";
  for (const char c : display_text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      line += "\\x";
      AppendHexByte(line, byte);
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

namespace {

// The words of `error`'s reason around its message: what comes before the
// message and what comes after it.  Both are empty when the error has no
// reason, or the system has no words for it.
std::pair<std::string, std::string> ReasonAround(const Exception& error) {
  const std::string reason = error.ReasonWords().empty() ? ReasonText(error.Reason())
                                                         : LocalText(error.ReasonWords().c_str());
  if (reason.empty()) return {};
  // TRANSLATORS: an error message (the first %s), then the system's
  // reason for it (the second), such as "No space left on device".
  std::string format = LocalText("%s: %s");
  if (!SplitAtDetail(format).after) format = "%s: %s";
  const DetailHole around = SplitAtDetail(format);
  return {std::string(around.before), FillDetail(*around.after, reason)};
}

// `words` with its first character a capital when it is a lower-case letter
// of the locale's character set.
std::string WithCapital(std::string words) {
  std::mbstate_t state{};
  wchar_t first = 0;
  const size_t size = std::mbrtowc(&first, words.data(), words.size(), &state);
  if (size == 0 || size > words.size() || !std::iswlower(static_cast<wint_t>(first))) {
    return words;
  }
  char capital[MB_LEN_MAX];
  state = {};
  const size_t capital_size = std::wcrtomb(
      capital, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(first))), &state);
  if (capital_size == static_cast<size_t>(-1)) return words;
  return words.replace(0, size, capital, capital_size);
}

}  // namespace

ErrorMessage FormMessage(const Exception& error, WordsToSystem to_system) {
  auto [lead, trail] = ReasonAround(error);
  const std::string text = LocalText(error.Text().c_str());
  const DetailHole parts = SplitAtDetail(text);
  ErrorMessage message;
  message.before = lead.append(parts.before);
  if (parts.after) {
    message.detail = error.Detail();
    message.after = *parts.after;
  }
  message.after += trail;
  if (LocalText("full stop", message::kFullStop) == "yes") {
    const std::string system = to_system ? message.Write<std::string>(to_system) : message.Bytes();
    if (TakesFullStop(system, SystemPathRules().lead_bytes)) message.after += '.';
  }
  return message;
}

ErrorMessage BoxMessage(const Exception& error) {
  ErrorMessage message = FormMessage(error);
  message.before = WithCapital(std::move(message.before));
  return message;
}

void PrintErrorLine(const Exception& error) {
  const std::string line = ErrorLine(FormMessage(error).Bytes());
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace skivora
