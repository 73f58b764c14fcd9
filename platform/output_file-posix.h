// The two ways an output is written on POSIX systems, behind one interface:
// a new file renamed into place, or, where a rename cannot keep the file what
// it was, the file itself written in place.  output_file-posix.cc chooses and
// commits them.
#ifndef SKIVORA_PLATFORM_OUTPUT_FILE_POSIX_H_
#define SKIVORA_PLATFORM_OUTPUT_FILE_POSIX_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/disk.h"
#include "platform/descriptor-posix.h"
#include "platform/stop_signals-posix.h"
#include "platform/temporary_file-posix.h"

namespace skivora {

class PosixOutput : public OutputFile {
 public:
  explicit PosixOutput(std::string path) : path_(std::move(path)) {}

  // The output as it was named, for its messages.
  const std::string& Path() const { return path_; }
  // Whether the new content and the folder are flushed to the disk (the
  // outputs) or left to the system (the small copies, flushed together).
  void SetFlush(bool flush) { flush_ = flush; }
  bool Flushes() const { return flush_; }

  // The steps of a commit, each taken for every output of the commit before
  // the next: what can still fail before an output is replaced, then the
  // replacement (both with the stop signals held), then closing.
  virtual void Prepare() {}
  virtual void PutInPlace() = 0;
  // The folder whose entries PutInPlace changed, to be flushed; -1 for none.
  virtual int ChangedFolder() const { return -1; }
  // Raises EWriteError when the system reports a failure.
  virtual void Close() = 0;
  // Lets go at once of what a commit that failed leaves.
  virtual void Abandon() {}

 protected:
  std::string path_;
  bool finished_ = false;
  bool flush_ = true;
};

// A new file beside the output, renamed over it at the commit.
class ReplacingOutput final : public PosixOutput {
 public:
  // For the output named `name` in `folder`; `old` is the output's status
  // when there is one, whose owner and mode the new file takes.  Nothing,
  // with errno set, when the temporary file cannot be made; raises
  // EFCreateError naming `path` when it cannot take the old file's mode.
  static std::unique_ptr<ReplacingOutput> Create(const std::string& path, Descriptor folder,
                                                 std::string name, const struct stat* old);

  void Write(std::string_view bytes) override;
  void Finish() override;
  void Prepare() override;
  void PutInPlace() override;
  int ChangedFolder() const override { return folder_.Get(); }
  void Close() override;
  void Abandon() override { temporary_.Remove(); }

 private:
  ReplacingOutput(const std::string& path, Descriptor folder, std::string name);

  Descriptor folder_;
  TemporaryFile temporary_;
};

// The output itself, written in place at the commit: its new content is held
// until then, and Finish makes sure the disk has room for it.
class InPlaceOutput final : public PosixOutput {
 public:
  // `file` is the output open for writing, `old_size` its size.
  InPlaceOutput(const std::string& path, Descriptor file, off_t old_size);
  ~InPlaceOutput() override;

  void Write(std::string_view bytes) override { held_ += bytes; }
  void Finish() override;
  void PutInPlace() override;
  void Close() override;

 private:
  Descriptor file_;
  std::string held_;         // the new content
  off_t old_size_;           // the output's size before
  bool lengthened_ = false;  // the output was made longer to make room
  UndoEntry undo_;           // cuts a lengthened output back on a stop
};

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_OUTPUT_FILE_POSIX_H_
