// The file services the generator uses, in whole files: the platform layer
// implements them on the system's files, tests may hold files in memory.
#ifndef SKIVORA_BASE_DISK_H_
#define SKIVORA_BASE_DISK_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace skivora {

// The new content of one output, written as it comes and put in place by
// DiskInterface::CommitAll.  Destroyed without a commit, it leaves the output
// as it was.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Appends `bytes` to the new content.  Raises EWriteError naming the
  // output when they cannot all be written.
  virtual void Write(std::string_view bytes) = 0;
  // Ends the new content: it is on the disk, and putting it in place needs
  // no more room there.  Raises EWriteError naming the output.
  virtual void Finish() = 0;
};

class DiskInterface {
 public:
  virtual ~DiskInterface() = default;

  // The whole content of the existing file `path`, read while others may read
  // it but not write it.  Raises EFOpenError naming `path` when it cannot be
  // opened, EReadError when it cannot be read whole, and EOutOfMemory, before
  // a byte is read, when it holds more than `limit` bytes.
  virtual std::string ReadFile(const std::string& path, size_t limit) = 0;
  // Starts the new content of `path`.  Raises EFCreateError naming `path`
  // when the output cannot be created.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path) = 0;
  // Puts outputs of this disk in place together, in order, finishing each
  // first: whatever can fail before an output is replaced is done for all of
  // them first, so a failure there replaces none.  The system's files keep
  // the moments between the first and the last replacement as few as they
  // can.
  virtual void CommitAll(std::span<OutputFile* const> outputs) = 0;
};

}  // namespace skivora

#endif  // SKIVORA_BASE_DISK_H_
