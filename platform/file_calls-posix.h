// Small pieces shared by the POSIX file services: errors with the system's
// reason, calls repeated when a signal interrupts them, and flushes.
#ifndef SKIVORA_PLATFORM_FILE_CALLS_POSIX_H_
#define SKIVORA_PLATFORM_FILE_CALLS_POSIX_H_

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace skivora {

// Raises a stream error naming `path` with the system's reason, errno as the
// failed call left it.
template <typename Error>
[[noreturn]] void Fail(const std::string& path) {
  const int reason = errno;
  throw Error(path, reason);
}

// The reason to give for a file that is there but no regular file.
inline int NotRegularReason(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : 0; }

// One read or write, repeated when a signal interrupts it; on an error
// `failed` raises the stream's error with the system's reason.
template <typename Call, typename Failed>
size_t Retrying(Call call, Failed failed) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) failed();
  }
}

// Flushes the data of `fd` to its disk; a file system that has nothing to
// flush it with counts as flushed.  False with errno set.
inline bool Flush(int fd) { return fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS; }

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_FILE_CALLS_POSIX_H_
