// Folders and their regular files on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/errors.h"
#include "platform/descriptor-posix.h"
#include "platform/platform.h"

namespace skivora {

void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return;
  const int reason = errno;
  struct stat st;
  if (reason == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw EFCreateError(path, reason);
}

std::vector<FolderFile> RegularFiles(const std::string& folder, bool times) {
  std::vector<FolderFile> files;
  const FolderReader reader(opendir(folder.empty() ? "." : folder.c_str()));
  if (!reader) return files;
  const int fd = dirfd(reader.get());
  while (const dirent* entry = readdir(reader.get())) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    struct stat st;
    if (!times && entry->d_type == DT_REG) {
      files.push_back({entry->d_name, 0});
    } else if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      files.push_back({entry->d_name,
                       times ? FileTime{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec : 0});
    }
  }
  return files;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

void FlushCopies(const std::string& folder) {
  const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) syncfs(fd.Get());
}

}  // namespace skivora
