#include "main/win32/win_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "base/message_texts.h"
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

// The program's words (UTF-8) in the ANSI code page.
std::string AnsiWords(std::string_view words) { return Narrow(Widen(words, CP_UTF8), CP_ACP); }

}  // namespace

std::wstring ErrorBoxText(const Exception& error) {
  // The box takes the message as standard error has it: the program's texts
  // are Japanese, which has no capitals.  A name the code page cannot hold
  // is shown as it is, in UTF-16.
  const auto* unicode = dynamic_cast<const EFOpenErrorW*>(&error);
  return FormMessage(error, AnsiWords)
      .Write<std::wstring>([](std::string_view words) { return Widen(words, CP_UTF8); },
                           [unicode](std::string_view detail) {
                             return unicode ? unicode->Name() : Widen(detail, CP_ACP);
                           });
}

std::wstring FailureSummaryText(const FailureSummary& summary) {
  std::wstring text;
  for (const Exception& error : summary.named) {
    if (!text.empty()) text += L"\n\n";
    text += ErrorBoxText(error);
  }
  if (summary.others > 0) {
    text += L"\n\n";
    text +=
        Widen(FillDetail(message::kOtherPicturesFailed, std::to_string(summary.others)), CP_UTF8);
  }
  return text;
}

std::string AnsiErrorText(const Exception& error) {
  return FormMessage(error, AnsiWords).Write<std::string>(AnsiWords);
}

}  // namespace skivora
