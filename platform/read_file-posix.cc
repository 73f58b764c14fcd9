// Templates read whole on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "platform/descriptor-posix.h"
#include "platform/file_calls-posix.h"
#include "platform/system_files.h"
#include "platform/transfer_all.h"

namespace skivora {

std::string ReadWholeFile(const std::string& path, size_t limit) {
  // A FIFO, a device or a socket is refused before it is opened, and again
  // after (the name may have changed in between); O_NONBLOCK keeps the open
  // from waiting for a FIFO's writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) Fail<EFOpenError>(path);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(path, NotRegularReason(st));
  const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.Valid() || fstat(file.Get(), &st) != 0) Fail<EFOpenError>(path);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(path, NotRegularReason(st));

  if (st.st_size <= 0) return {};
  if (static_cast<uint64_t>(st.st_size) > limit) throw EOutOfMemory();
  std::string text(static_cast<size_t>(st.st_size), '\0');
  const size_t read_count = TransferAll(text.size(), [&](size_t done, size_t n) {
    return Retrying([&] { return read(file.Get(), text.data() + done, n); },
                    [&] { Fail<EReadError>(path); });
  });
  if (read_count != text.size()) throw EReadError(path);
  return text;
}

}  // namespace skivora
