#include "main/win32/win_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

#include "main/error_display.h"
#include "platform/platform.h"

namespace skivora {

std::wstring Widen(std::string_view bytes, unsigned code_page) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), n);
  return text;
}

std::string Narrow(std::wstring_view text, unsigned code_page) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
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
  std::wstring text = ComposeMessage<std::wstring>(
      error, [](std::string_view part) { return Widen(part, CP_UTF8); },
      [](std::string_view detail) { return Widen(detail, CP_ACP); });
  if (TakesFullStop(AnsiMessage(error), SystemPathRules().lead_bytes)) text += L'.';
  return text;
}

std::string AnsiErrorText(const Exception& error) {
  return DisplayText(AnsiMessage(error), SystemPathRules().lead_bytes);
}

}  // namespace skivora
