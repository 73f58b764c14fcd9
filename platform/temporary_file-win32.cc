#include "platform/temporary_file-win32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "base/errors.h"
#include "platform/ansi_names-win32.h"
#include "platform/platform.h"

namespace skivora {
namespace {

// The temporary files of an output are named "~", two hex digits of a hash of
// the output's name and one hex digit for a slot: four ASCII bytes, so that
// any output path the ANSI API takes ("ss.js" is the shortest output name)
// has room for a temporary beside it, and no byte of the name can be taken
// for half of a double-byte character.  While it is written it is hidden;
// ready to replace the output, it is renamed with a "~" more (five bytes
// still fit) and then shown, so that one a killed program left in either
// state is known for one of this program's own by its name.
constexpr size_t kTemporarySlots = 16;
constexpr size_t kTemporaryNameSize = 4;
constexpr wchar_t kReadyMark = L'~';

// Whether `name` is a temporary name starting with `prefix`, in any letter
// case, as the system finds names: a hidden one being written, or (`ready`)
// one with the mark of a temporary about to replace its output.
bool IsTemporaryName(std::wstring_view name, std::string_view prefix, bool* ready) {
  *ready = name.size() == kTemporaryNameSize + 1 && name.back() == kReadyMark;
  if (*ready) name.remove_suffix(1);
  if (name.size() != kTemporaryNameSize) return false;
  const auto upper = [](wchar_t c) -> wchar_t {
    return c >= L'a' && c <= L'f' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  };
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(name[i]) != static_cast<wchar_t>(prefix[i])) return false;
  }
  const wchar_t slot = upper(name.back());
  return (slot >= L'0' && slot <= L'9') || (slot >= L'A' && slot <= L'F');
}

// Removes the temporaries with `prefix` in `folder` that a killed program
// left: regular files of the temporaries' shape, hidden ones being written
// and marked ones about to replace their output (shown by then).  A
// temporary that a live output holds is open with no sharing, and stays.
// Read-only and system files are none of this program's.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAW entry;
  const FindHandle search{
      FindFirstFileW((Widen(folder, CP_ACP) + Widen(prefix, CP_ACP) + L"*").c_str(), &entry)};
  if (search.handle == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD attributes = entry.dwFileAttributes;
    bool ready = false;
    if (!IsTemporaryName(entry.cFileName, prefix, &ready) ||
        (!ready && !(attributes & FILE_ATTRIBUTE_HIDDEN)) ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM))) {
      continue;
    }
    // The name is ASCII: its bytes are the same in every code page.
    std::string name;
    for (const wchar_t c : std::wstring_view(entry.cFileName)) name += static_cast<char>(c);
    DeleteFileA((folder + name).c_str());
  } while (FindNextFileW(search.handle, &entry));
}

}  // namespace

std::string TemporaryPrefix(std::string_view name) {
  // FNV-1a with ASCII letters folded, as the system compares names: "SS.JS"
  // gets the temporaries of "ss.js".  A trail byte folded as well only lets
  // another name share the slots.
  uint32_t hash = Fnv1a(name, true);
  hash ^= hash >> 16;
  hash ^= hash >> 8;
  return {'~', kDigits[(hash >> 4) & 0xF], kDigits[hash & 0xF]};
}

TemporaryFile::TemporaryFile(const std::string& output) {
  const std::string folder(DirectoryPart(output, SystemPathRules()));
  const std::string prefix = TemporaryPrefix(std::string_view(output).substr(folder.size()));
  RemoveStaleTemporaries(folder, prefix);

  for (size_t slot = 0;; ++slot) {
    if (slot == kTemporarySlots) throw EFCreateError(output);
    std::string path = folder + prefix + kDigits[slot];
    file_.Reset(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (file_.Valid()) {
      path_ = std::move(path);
      return;
    }
    // Taken, or still being deleted (which the system reports as access
    // denied): the next slot.  In a folder the user may not write, every
    // slot is denied.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      throw EFCreateError(output);
    }
  }
}

TemporaryFile::~TemporaryFile() {
  file_.Close();
  if (!path_.empty()) DeleteFileA(path_.c_str());
}

bool TemporaryFile::MarkReady() {
  // Renamed through the open handle, which keeps it from other programs.  The
  // new name is a path, as the file was opened (a bare name would be taken
  // from the current folder).
  const std::string ready = path_ + static_cast<char>(kReadyMark);
  const std::wstring name = Widen(ready, CP_ACP);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* const info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  if (!SetFileInformationByHandle(file_.Get(), FileRenameInfo, info,
                                  static_cast<DWORD>(buffer.size()))) {
    return false;
  }
  path_ = ready;
  return true;
}

bool TemporaryFile::Replace(const std::string& output) {
  if (!MoveFileExA(path_.c_str(), output.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return false;
  }
  path_.clear();
  return true;
}

}  // namespace skivora
