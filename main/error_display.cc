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

void PrintErrorLine(std::string_view message) {
  const std::string line = ErrorLine(DisplayText(message, SystemPathRules().lead_bytes));
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace skivora
