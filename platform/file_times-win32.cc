// Modification times on Windows, in the 100-nanosecond ticks of a FILETIME.
#include "platform/file_handle-win32.h"
#include "platform/platform.h"

namespace skivora {
namespace {

// Times stay 64-bit counts of FILETIME ticks throughout: the two 32-bit halves are joined on
// reading and split again on writing, with no rounding in between. A folder's batch look-up is the
// single look-up repeated for each name.
FileTime FromFiletime(const FILETIME& time) {
  return static_cast<FileTime>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime);
}

}  // namespace

std::optional<FileTime> ModificationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
    return std::nullopt;
  }
  return FromFiletime(data.ftLastWriteTime);
}

std::vector<std::optional<FileTime>> ModificationTimes(const std::string& folder,
                                                       std::span<const std::string_view> names) {
  std::vector<std::optional<FileTime>> times(names.size());
  std::string path = folder;
  for (size_t i = 0; i < names.size(); ++i) {
    // Cuts the path back to the folder, keeping its buffer. No separator is added, so `folder`
    // must end in one or be empty.
    path.resize(folder.size());
    path += names[i];
    times[i] = ModificationTime(path);
  }
  return times;
}

bool SetModificationTime(const std::string& path, FileTime time) {
  // OPEN_EXISTING makes a missing file fail here instead of being created.
  const FileHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) & 0xFFFFFFFFu);
  written.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) >> 32);
  // The null pointers leave the creation and access times as they are.
  return SetFileTime(file.Get(), nullptr, nullptr, &written) != FALSE;
}

}  // namespace skivora
