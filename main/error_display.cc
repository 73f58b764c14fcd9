#include "main/error_display.h"

#include <cstdio>
#include <new>

#include "platform/platform.h"

namespace skivora {

bool TakesFullStop(std::string_view message, const LeadBytes& lead) {
  const size_t last = LastCharStart(message, lead);
  return last < message.size() && static_cast<unsigned char>(message[last]) > '.';
}

std::string DisplayText(std::string_view message, const LeadBytes& lead) {
  std::string text(message);
  if (TakesFullStop(message, lead)) text += '.';
  return text;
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

std::string LocalMessage(const Exception& error) {
  const auto same = [](std::string_view part) { return std::string(part); };
  std::string message =
      ComposeMessage<std::string>(LocalText(error.Text().c_str()), error.Detail(), same, same);
  if (error.Reason() != 0) {
    // TRANSLATORS: an error message (the first %s), then the system's
    // reason for it (the second), such as "No space left on device".
    std::string format = LocalText("%s: %s");
    size_t hole = format.find("%s");
    if (hole == std::string::npos) {
      format = "%s: %s";
      hole = 0;
    }
    message = format.substr(0, hole) + message +
              ComposeMessage<std::string>(std::string_view(format).substr(hole + 2),
                                          ReasonText(error.Reason()), same, same);
  }
  // TRANSLATORS: "yes" where a message whose last character is a letter, a
  // digit, ":" or any character beyond ASCII ends with a full stop "." (as
  // Japanese ones do); anything else adds none (as English ones do).
  if (LocalText("full stop", "no") == "yes") {
    return DisplayText(message, SystemPathRules().lead_bytes);
  }
  return message;
}

void PrintErrorLine(const Exception& error) {
  const std::string line = ErrorLine(LocalMessage(error));
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace skivora
