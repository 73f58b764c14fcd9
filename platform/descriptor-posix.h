// Owners of POSIX file descriptors and folder readers, for the system layer
// and the Linux entry alike.
#ifndef SKIVORA_PLATFORM_DESCRIPTOR_POSIX_H_
#define SKIVORA_PLATFORM_DESCRIPTOR_POSIX_H_

#include <dirent.h>
#include <unistd.h>

#include <memory>

namespace skivora {

// Owns a file descriptor: closes it when it goes, or when told to.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the system reports a failure.
  bool Close() {
    if (fd_ < 0) return true;
    const int result = close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_ = -1;
};

// Owns a reader of a folder's entries: closes it when it goes.
struct FolderReaderCloser {
  void operator()(DIR* reader) const { closedir(reader); }
};
using FolderReader = std::unique_ptr<DIR, FolderReaderCloser>;

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_DESCRIPTOR_POSIX_H_
