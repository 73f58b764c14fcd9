#include "main/win32/win_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "main/error_display.h"
#include "platform/ansi_names-win32.h"
#include "platform/platform.h"

namespace skivora {

size_t AnsiWidth(wchar_t unit) {
  if (unit < 0x80) return 1;
  if (IS_LOW_SURROGATE(unit)) return 0;
  if (IS_HIGH_SURROGATE(unit)) return 1;
  char bytes[4];
  const int n = WideCharToMultiByte(CP_ACP, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
  return n > 0 ? static_cast<size_t>(n) : 1;
}

namespace {

// The message in the ANSI code page: the fixed text converted, the detail's
// bytes as they are.
std::string AnsiMessage(const Exception& error) {
  return ComposeMessage<std::string>(
      error, [](std::string_view part) { return Narrow(Widen(part, CP_UTF8), CP_ACP); },
      [](std::string_view detail) { return std::string(detail); });
}

}  // namespace

std::wstring ErrorBoxText(const Exception& error) {
  // A name the code page cannot hold is shown as it is, in UTF-16.
  const auto* unicode = dynamic_cast<const EFOpenErrorW*>(&error);
  std::wstring text = ComposeMessage<std::wstring>(
      error, [](std::string_view part) { return Widen(part, CP_UTF8); },
      [unicode](std::string_view detail) {
        return unicode ? unicode->Name() : Widen(detail, CP_ACP);
      });
  if (TakesFullStop(AnsiMessage(error), SystemPathRules().lead_bytes)) text += L'.';
  return text;
}

std::string AnsiErrorText(const Exception& error) {
  return DisplayText(AnsiMessage(error), SystemPathRules().lead_bytes);
}

}  // namespace skivora
