// The temporary file that holds an output's new content until it replaces
// the output, on Windows.
#ifndef SKIVORA_PLATFORM_TEMPORARY_FILE_WIN32_H_
#define SKIVORA_PLATFORM_TEMPORARY_FILE_WIN32_H_

#include <string>
#include <string_view>

#include "platform/file_handle-win32.h"

namespace skivora {

// "~" and the two hash digits that begin the names of the temporary files of
// the output named `name`; a slot digit ends them.
std::string TemporaryPrefix(std::string_view name);

// A hidden temporary file beside an output, open with no sharing, so that
// nobody deletes it (another run's clean-up included) while it is written.
// It is deleted when destroyed, unless it replaced the output.
class TemporaryFile {
 public:
  // Makes it beside `output`, removing first the stale temporaries that
  // killed runs left there.  Raises EFCreateError naming `output` when no
  // slot is free or the folder refuses it.
  explicit TemporaryFile(const std::string& output);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  HANDLE Get() const { return file_.Get(); }
  // Closes the file now; false when the system reports a failure.
  bool Close() { return file_.Close(); }
  // Gives the open file the name that marks it ready to replace its output,
  // before it is shown.  False when the system refuses.
  bool MarkReady();
  // Renames the closed file over `output`, returning once that is on the
  // disk; it is the output from then on.  False when the system refuses.
  bool Replace(const std::string& output);

 private:
  FileHandle file_;
  std::string path_;  // empty once it replaced the output
};

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_TEMPORARY_FILE_WIN32_H_
