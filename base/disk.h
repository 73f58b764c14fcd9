// The file services the generator uses, as an interface: the platform layer
// implements it on the real file system, tests may hold files in memory.
#ifndef SKIVORA_BASE_DISK_H_
#define SKIVORA_BASE_DISK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace skivora {

// A file opened for whole-file transfer, closed when the stream is destroyed.
class TStream {
 public:
  virtual ~TStream() = default;

  // The file as it was named when the stream was opened, for messages.
  virtual const std::string& Path() const = 0;
  // Raise EReadError naming the file when the system cannot tell.
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  // Transfer up to `count` bytes, repeating requests until all have gone;
  // return the count transferred, which is less than `count` only on an
  // error or at the end of the file.  A stream that knows the system's
  // reason for an error may raise EReadError or EWriteError naming the file
  // with it instead.
  virtual size_t Read(char* buffer, size_t count) = 0;
  virtual size_t Write(const char* buffer, size_t count) = 0;
  // Ends the new content of an output: it is on the disk, and putting it in
  // place needs no more room there.  Raises EWriteError naming the output
  // when it cannot be.  Until the commit the output is as it was.
  virtual void Finish() = 0;
  // Puts what was written in place of the output, finishing it first when
  // that was not done.  Raises EWriteError when the data cannot be flushed
  // and EFCreateError when the output cannot be replaced, each naming it.
  // Destroyed without a commit, a stream leaves the output as it was.
  virtual void Commit() = 0;
};

class DiskInterface {
 public:
  virtual ~DiskInterface() = default;

  // Opens an existing file for reading; others may read it but not write it
  // while it is open.  Raises EFOpenError naming `path`.
  virtual std::unique_ptr<TStream> OpenRead(const std::string& path) = 0;
  // Starts a new content for `path`, which Commit() puts in place.  Raises
  // EFCreateError naming `path` when the output cannot be created.
  virtual std::unique_ptr<TStream> CreateReplacing(const std::string& path) = 0;
  // Puts finished outputs in place together, in order: whatever can fail
  // before an output is replaced is done for all of them first, so a failure
  // there replaces none.  The system's files keep the moments between the
  // first and the last replacement as few as they can.
  virtual void CommitAll(std::span<TStream* const> outputs) {
    for (TStream* output : outputs) output->Commit();
  }
};

}  // namespace skivora

#endif  // SKIVORA_BASE_DISK_H_
