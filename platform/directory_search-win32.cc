// The argument resolution's search on Windows: the system's own.
#include "platform/ansi_names-win32.h"
#include "platform/file_handle-win32.h"
#include "platform/platform.h"

namespace skivora {

// The system's search needs no cache: each argument is one FindFirstFileW.
// The object keeps the name found last.
struct TDirectorySearch::Cache {
  std::string found;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string_view> TDirectorySearch::FindFirst(std::string_view directory,
                                                            std::string_view pattern) {
  // Searched in UTF-16, so that an entry whose name the code page cannot hold
  // comes back by its short name, never as a look-alike or "?" of another.
  const std::wstring wide_directory = Widen(directory, CP_ACP);
  WIN32_FIND_DATAW entry;
  const FindHandle search{
      FindFirstFileW((wide_directory + Widen(pattern, CP_ACP)).c_str(), &entry)};
  if (search.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> name = AnsiEntryName(entry);
  if (!name) throw EFOpenErrorW(wide_directory + entry.cFileName);
  cache_->found = *std::move(name);
  return cache_->found;
}

}  // namespace skivora
