// An output written in place, where a rename cannot keep the file what it
// was: its new content is held until the commit, and the disk's room for it
// is made sure of first.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/errors.h"
#include "platform/file_calls-posix.h"
#include "platform/output_file-posix.h"
#include "platform/transfer_all.h"

namespace skivora {
namespace {

// Writes all of `bytes` at `offset` of the file `path`; raises EWriteError
// naming it.
void WriteAllAt(int fd, std::string_view bytes, off_t offset, const std::string& path) {
  const size_t written = TransferAll(bytes.size(), [&](size_t done, size_t n) {
    return Retrying(
        [&] { return pwrite(fd, bytes.data() + done, n, offset + static_cast<off_t>(done)); },
        [&] { Fail<EWriteError>(path); });
  });
  if (written != bytes.size()) throw EWriteError(path);  // nothing taken, and no reason given
}

// Whether overwriting the file `fd` takes new room on its disk: on a
// copy-on-write file system every block written goes to a new place, and the
// old ones are let go only later.
bool CopiesOnWrite(int fd) {
  constexpr long kBtrfs = 0x9123683E, kZfs = 0x2FC12FC1, kBcachefs = 0xCA451A4E;
  struct statfs st;
  return fstatfs(fd, &st) == 0 &&
         (st.f_type == kBtrfs || st.f_type == kZfs || st.f_type == kBcachefs);
}

// The room a copy-on-write disk must have free to take `size` bytes written
// over a file: measured on btrfs, an overwrite of 90 KB failed part of the way
// with 150 KB free and one of 460 KB with 500 KB free, both with no error
// until then; twice the bytes and half a megabyte more was always enough.
uint64_t RoomToOverwrite(uint64_t size) { return 2 * size + 512 * 1024; }

}  // namespace

InPlaceOutput::InPlaceOutput(const std::string& path, Descriptor file, off_t old_size)
    : PosixOutput(path), file_(std::move(file)), old_size_(old_size) {}

InPlaceOutput::~InPlaceOutput() {
  undo_.Withdraw();
  if (lengthened_) (void)!ftruncate(file_.Get(), old_size_);
}

void InPlaceOutput::Finish() {
  if (finished_) return;
  const int fd = file_.Get();
  if (CopiesOnWrite(fd)) {
    // Refused before a byte is overwritten where the disk may not have the
    // room: a full disk found on the way would leave the output torn.  The
    // free room is what the disk tells now; another program filling it
    // meanwhile can still take it.
    struct statvfs st;
    if (fstatvfs(fd, &st) == 0 &&
        static_cast<uint64_t>(st.f_bavail) * st.f_frsize < RoomToOverwrite(held_.size())) {
      throw EWriteError(path_, ENOSPC);
    }
  }
  if (static_cast<off_t>(held_.size()) > old_size_) {
    // Room for the longer content, taken before the old one is touched: the
    // blocks are reserved past the end, or else the output grows by the new
    // content's tail, which a failure or a stop cuts off again.
    const off_t size = static_cast<off_t>(held_.size());
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
      throw EWriteError(path_, EFBIG);  // the system would stop the copy part of the way
    }
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
      if (errno != EOPNOTSUPP && errno != ENOSYS) Fail<EWriteError>(path_);
      {
        StopSignalsHeld held_off;
        undo_.CutBack(fd, old_size_);
        lengthened_ = true;
      }
      WriteAllAt(fd, std::string_view(held_).substr(static_cast<size_t>(old_size_)), old_size_,
                 path_);
      if (!Flush(fd)) Fail<EWriteError>(path_);
    }
  }
  finished_ = true;
}

void InPlaceOutput::PutInPlace() {
  // A stop cannot tear it, a kill still can.
  const int fd = file_.Get();
  WriteAllAt(fd, held_, 0, path_);
  if (ftruncate(fd, static_cast<off_t>(held_.size())) != 0 || !Flush(fd)) {
    Fail<EWriteError>(path_);
  }
  undo_.Withdraw();
  lengthened_ = false;
}

void InPlaceOutput::Close() {
  if (!file_.Close()) Fail<EWriteError>(path_);
}

}  // namespace skivora
