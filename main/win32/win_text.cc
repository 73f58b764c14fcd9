#include "main/win32/win_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "main/error_display.h"
#include "platform/platform-win32.h"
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

std::wstring ErrorBoxText(const Exception& error) {
  std::wstring text = Widen(error.Text(), CP_UTF8);
  if (const size_t hole = text.find(L"%s"); hole != std::wstring::npos) {
    const auto* unicode = dynamic_cast<const EFOpenErrorW*>(&error);
    text.replace(hole, 2, unicode ? unicode->Name() : Widen(error.Detail(), CP_ACP));
  }
  // Every character beyond ASCII begins with a byte above "." in any ANSI
  // code page, so the rule reads the same on the UTF-16 text.
  if (!text.empty() && text.back() > L'.') text += L'.';
  return text;
}

std::string AnsiErrorText(const Exception& error) {
  const std::string& text = error.Text();
  std::string message;
  const size_t hole = text.find("%s");
  if (hole == std::string::npos) {
    message = Narrow(Widen(text, CP_UTF8), CP_ACP);
  } else {
    message = Narrow(Widen(std::string_view(text).substr(0, hole), CP_UTF8), CP_ACP) +
              error.Detail() +
              Narrow(Widen(std::string_view(text).substr(hole + 2), CP_UTF8), CP_ACP);
  }
  return DisplayText(message, SystemPathRules().lead_bytes);
}

}  // namespace skivora
