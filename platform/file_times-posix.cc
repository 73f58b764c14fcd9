// Modification times on POSIX systems, to the nanosecond the file system keeps.
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/platform.h"

namespace skivora {

std::optional<FileTime> ModificationTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileTime{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

bool SetModificationTime(const std::string& path, FileTime time) {
  FileTime seconds = time / 1000000000, nanoseconds = time % 1000000000;
  if (nanoseconds < 0) {
    nanoseconds += 1000000000;
    --seconds;
  }
  const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace skivora
