// The running program's file on Linux.
#include <unistd.h>

#include "base/errors.h"
#include "platform/file_calls-posix.h"
#include "platform/platform.h"

namespace skivora {

std::string ProgramFilePath() {
  static constexpr char kSelf[] = "/proc/self/exe";
  // The buffer grows until the whole path fits: a path is never cut.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink(kSelf, path.data(), path.size());
    if (n < 0) Fail<EFOpenError>(kSelf);
    if (n == 0) throw EFOpenError(kSelf);
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    if (path.size() >= (size_t{1} << 20)) throw EFOpenError(kSelf);
    path.resize(path.size() * 2);
  }
}

}  // namespace skivora
