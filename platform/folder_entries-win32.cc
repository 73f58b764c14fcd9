// Folders and their regular files on Windows, by their ANSI names.
#include "base/errors.h"
#include "platform/file_handle-win32.h"
#include "platform/platform.h"

namespace skivora {

void MakeFolder(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return;
  const DWORD reason = GetLastError();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (reason == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return;
  }
  throw EFCreateError(path);
}

std::vector<std::string> RegularFileNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const FindHandle search{FindFirstFileA((folder + "*").c_str(), &found)};
  if (search.handle == INVALID_HANDLE_VALUE) return names;
  do {
    // Names the ANSI code page cannot hold come back with "?" in them, and
    // name no file; they are left alone.
    const std::string name = found.cFileName;
    if (!(found.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        name.find('?') == std::string::npos) {
      names.push_back(name);
    }
  } while (FindNextFileA(search.handle, &found));
  return names;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

// NTFS and FAT keep a renamed file's data with its name as the system
// writes them back; nothing more is asked for the copies.
void FlushCopies(const std::string& /*folder*/) {}

}  // namespace skivora
