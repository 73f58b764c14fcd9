// What only the Windows program asks of its platform layer: text between code
// pages and UTF-16, and names taken in UTF-16 at the edge of the wide API and
// carried on as bytes in the ANSI code page, the form every path has inside
// the program.
#ifndef SKIVORA_PLATFORM_ANSI_NAMES_WIN32_H_
#define SKIVORA_PLATFORM_ANSI_NAMES_WIN32_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"

struct _WIN32_FIND_DATAW;

namespace skivora {

// `bytes` in code page `code_page` as UTF-16.
std::wstring Widen(std::string_view bytes, unsigned code_page);
// `text` in code page `code_page`, with the code page's stand-ins for what it
// lacks (for display only).
std::string Narrow(std::wstring_view text, unsigned code_page);

// `text` in the ANSI code page when the code page holds every character of
// it: each one has bytes of its own that convert back to it (no best-fit
// stand-in such as "e" for "é", no default character).  Nothing otherwise.
std::optional<std::string> ExactAnsi(std::wstring_view text);

// `path` as the ANSI path the program works with.  A path the code page holds
// is taken as it is.  Otherwise each component the code page cannot hold is
// replaced by the short (8.3) name of the entry it names, which most volumes
// keep beside the long name and the ANSI API opens as well; in a last
// component holding * or ?, that is the first matching entry.  Raises
// EFOpenErrorW naming `path` when such a component has no short name the code
// page holds, or names no entry.
std::string AnsiPath(std::wstring_view path);

// The name a directory entry goes by in the ANSI code page: its long name
// when the code page holds it, else its short name when it has one.
std::optional<std::string> AnsiEntryName(const _WIN32_FIND_DATAW& entry);

// EFOpenError for a file whose name the ANSI code page cannot hold.  Its
// detail, the bytes of standard error, writes each character the code page
// lacks as <U+XXXX>, which no file name holds; the error box shows Name().
class EFOpenErrorW : public EFOpenError {
 public:
  explicit EFOpenErrorW(std::wstring name);
  const std::wstring& Name() const { return name_; }

 private:
  std::wstring name_;
};

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_ANSI_NAMES_WIN32_H_
