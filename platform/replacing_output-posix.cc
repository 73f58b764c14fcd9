// An output written as a new file and renamed over the old one.
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "platform/file_calls-posix.h"
#include "platform/output_file-posix.h"
#include "platform/transfer_all.h"

namespace skivora {
namespace {

// True where a failed fchmod means the file system keeps no modes of its
// own (FAT through FUSE says ENOSYS; a mount that fixes the modes, EPERM).
bool ModesFixed(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

}  // namespace

ReplacingOutput::ReplacingOutput(const std::string& path, Descriptor folder, std::string name)
    : PosixOutput(path), folder_(std::move(folder)), temporary_(folder_.Get(), std::move(name)) {}

std::unique_ptr<ReplacingOutput> ReplacingOutput::Create(const std::string& path, Descriptor folder,
                                                         std::string name, const struct stat* old) {
  std::unique_ptr<ReplacingOutput> output(
      new ReplacingOutput(path, std::move(folder), std::move(name)));
  // A new file gets 0666 less the umask, as the system gives any; one that
  // replaces another is private until it has the old one's mode.
  if (!output->temporary_.Create(old ? 0600 : 0666)) return nullptr;
  if (!old) return output;
  const int fd = output->temporary_.Get();
  // The owner where the program may set it, else at least the group.
  if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  if (fchmod(fd, old->st_mode & 07777) != 0) {
    // Where the file system keeps no modes, the new file may still take the
    // old one's place when it is open to nobody the old one was not.
    const int refused = errno;
    struct stat now;
    if (!ModesFixed(refused) || fstat(fd, &now) != 0 ||
        (now.st_mode & 07777 & ~(old->st_mode & 07777)) != 0) {
      throw EFCreateError(path, refused);
    }
  }
  return output;
}

void ReplacingOutput::Write(std::string_view bytes) {
  const int fd = temporary_.Get();
  const size_t written = TransferAll(bytes.size(), [&](size_t done, size_t n) {
    return Retrying([&] { return write(fd, bytes.data() + done, n); },
                    [&] { Fail<EWriteError>(path_); });
  });
  if (written != bytes.size()) throw EWriteError(path_);  // nothing taken, and no reason given
}

void ReplacingOutput::Finish() {
  if (finished_) return;
  if (flush_ && !Flush(temporary_.Get())) Fail<EWriteError>(path_);
  finished_ = true;
}

void ReplacingOutput::Prepare() {
  if (!temporary_.Name()) Fail<EFCreateError>(path_);
}

void ReplacingOutput::PutInPlace() {
  if (!temporary_.Replace()) Fail<EFCreateError>(path_);
}

void ReplacingOutput::Close() {
  if (!temporary_.Close()) Fail<EWriteError>(path_);
}

}  // namespace skivora
