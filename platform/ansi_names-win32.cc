// Names between UTF-16 and the ANSI code page on Windows.
#include "platform/ansi_names-win32.h"

#include <climits>
#include <cstdio>

#include "platform/file_handle-win32.h"

namespace skivora {

// Falls back on the entry's short (8.3) name, and gives nothing when there is none or the code
// page cannot hold it either.
std::optional<std::string> AnsiEntryName(const WIN32_FIND_DATAW& entry) {
  if (std::optional<std::string> name = ExactAnsi(entry.cFileName)) return name;
  if (entry.cAlternateFileName[0] == L'\0') return std::nullopt;
  return ExactAnsi(entry.cAlternateFileName);
}

// The first call, without a buffer, gives the length and the second fills the text. As the size is
// passed explicitly, no terminating zero is counted or written. Empty input returns early because
// the API treats a size of 0 as an error.
std::wstring Widen(std::string_view bytes, unsigned code_page) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), n);
  return text;
}

// This may lose characters: with no flags set, one the code page lacks is replaced without notice.
// ExactAnsi is the variant that refuses.
std::string Narrow(std::wstring_view text, unsigned code_page) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::optional<std::string> ExactAnsi(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  // A UTF-8 code page holds every character; it takes no default character.
  const bool utf8 = GetACP() == CP_UTF8;
  // The UTF-8 flag makes a lone surrogate fail; the other stops a character from being swapped for
  // a similar one.
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const used = utf8 ? nullptr : &used_default;
  const int n = WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, used);
  if (n <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), size, bytes.data(), n, nullptr, used);
  // Converting back catches a mapping that changed the text without reporting a default character.
  if (used_default || Widen(bytes, CP_ACP) != text) return std::nullopt;
  return bytes;
}

std::string AnsiPath(std::wstring_view path) {
  if (std::optional<std::string> bytes = ExactAnsi(path)) return *std::move(bytes);
  // Component by component: only what the code page cannot hold is replaced,
  // so a name it holds keeps its long form beside a folder that must not.
  std::string result;
  size_t start = 0;
  for (;;) {
    // "C:\x" splits into "C", an empty component and "x"; ExactAnsi gives an empty string for the
    // empty one, so the separators stay in place.
    const size_t end = path.find_first_of(L"\\/:", start);
    const std::wstring_view component =
        path.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    if (std::optional<std::string> bytes = ExactAnsi(component)) {
      result += *bytes;
    } else {
      WIN32_FIND_DATAW entry;
      // The search needs the original wide path up to this component, and returns the entry of its
      // last part.
      const std::wstring wanted(path.substr(0, start + component.size()));
      const FindHandle search{FindFirstFileW(wanted.c_str(), &entry)};
      std::optional<std::string> name;
      if (search.handle != INVALID_HANDLE_VALUE) name = AnsiEntryName(entry);
      // A component that does not exist, or has no usable short name, fails the whole path.
      if (!name) throw EFOpenErrorW(std::wstring(path));
      result += *name;
    }
    if (end == std::wstring_view::npos) return result;
    // The three separators are ASCII, so the cast loses nothing.
    result += static_cast<char>(path[end]);
    start = end + 1;
  }
}

namespace {

// `name` in the code page, with each character the code page lacks written
// as <U+XXXX>.
std::string AnsiWithCodePoints(std::wstring_view name) {
  std::string bytes;
  for (size_t i = 0; i < name.size();) {
    // One character: a surrogate pair, or one unit.
    const bool pair =
        i + 1 < name.size() && IS_HIGH_SURROGATE(name[i]) && IS_LOW_SURROGATE(name[i + 1]);
    const std::wstring_view character = name.substr(i, pair ? 2 : 1);
    i += character.size();
    if (std::optional<std::string> held = ExactAnsi(character)) {
      bytes += *held;
      continue;
    }
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is written as its
    // own value.
    const unsigned long code_point =
        pair ? 0x10000 + ((character[0] - 0xD800ul) << 10) + (character[1] - 0xDC00ul)
             : character[0];
    // The longest text, "<U+10FFFF>", takes 11 bytes with its zero.
    char text[16];
    std::snprintf(text, sizeof text, "<U+%04lX>", code_point);
    bytes += text;
  }
  return bytes;
}

}  // namespace

// The base is initialized before name_, so the message is built while name still holds its text;
// the move comes after.
EFOpenErrorW::EFOpenErrorW(std::wstring name)
    : EFOpenError(AnsiWithCodePoints(name)), name_(std::move(name)) {}

}  // namespace skivora
