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

// Creates, lists, deletes and flushes through direct system calls. Only creating a folder raises
// an error; a folder that cannot be opened lists as empty, and a failed flush goes unreported.
void MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return;
  // Saved before stat, which may overwrite errno.
  const int reason = errno;
  struct stat st;
  // A file of that name gives EEXIST too, so the kind decides.
  if (reason == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw EFCreateError(path, reason);
}

std::vector<std::string> RegularFileNames(const std::string& folder) {
  std::vector<std::string> names;
  const FolderReader reader(opendir(folder.empty() ? "." : folder.c_str()));
  if (!reader) return names;
  const int fd = dirfd(reader.get());
  // Symbolic links are left out, even those to regular files.
  while (const dirent* entry = readdir(reader.get())) {
    struct stat st;
    // Most file systems tell the kind with the name; the others are asked.
    if (entry->d_type == DT_REG ||
        (entry->d_type == DT_UNKNOWN && fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode))) {
      names.emplace_back(entry->d_name);
    }
  }
  return names;
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

void FlushCopies(const std::string& folder) {
  const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Flushes the whole file system holding the folder, not just its entries.
  if (fd.Valid()) syncfs(fd.Get());
}

}  // namespace skivora
