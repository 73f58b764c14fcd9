#include "main/error_display.h"

#include <new>

namespace skivora {

std::string DisplayText(std::string_view message, const LeadBytes& lead) {
  std::string text(message);
  const size_t last = LastCharStart(message, lead);
  if (last < message.size() && static_cast<unsigned char>(message[last]) > '.') text += '.';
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
  line += display_text;
  line += '\n';
  return line;
}

}  // namespace skivora
