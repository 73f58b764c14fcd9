// The temporary file that holds an output's new content until it replaces
// the output, on POSIX systems.
#ifndef SKIVORA_PLATFORM_TEMPORARY_FILE_POSIX_H_
#define SKIVORA_PLATFORM_TEMPORARY_FILE_POSIX_H_

#include <sys/types.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/descriptor-posix.h"
#include "platform/stop_signals-posix.h"

namespace skivora {

// A temporary file's name: hidden, of one shape and length whatever the
// output's name (ASCII, so it never splits a character and any file system
// takes it), and telling which output and which of a few slots it is for:
// ".skivora-HHHHHHHH-S.tmp", H the hash of the output's name.
using TemporaryName = std::array<char, 24>;
TemporaryName TemporaryNameOf(std::string_view output_name, int slot);

// A temporary file in the folder `folder` for the output named `output_name`
// there.  It is removed when destroyed, unless it replaced the output.
class TemporaryFile {
 public:
  // `folder` is a descriptor that outlives the object.
  TemporaryFile(int folder, std::string output_name);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file with `mode` (which the umask and a default ACL narrow, as
  // for any new file), removing first what killed runs left beside the same
  // output.  On Linux it has no name until Name() gives it one, so a killed
  // program leaves nothing behind; elsewhere, or where the file system
  // cannot, it has a name at once, which a stop signal removes.  False with
  // errno set.
  bool Create(mode_t mode);
  int Get() const { return file_.Get(); }
  // Gives the file a name, if it has none yet.  False with errno set.
  bool Name();
  // Renames the (named) file over the output; it is the output from then on.
  // False with errno set.
  bool Replace();
  // Closes the file now; false when the system reports a failure.
  bool Close() { return file_.Close(); }
  // Removes the file's name now, if it has one.
  void Remove();

 private:
  bool Named() const { return name_[0] != '\0'; }

  Descriptor file_;
  int folder_;
  std::string output_name_;
  TemporaryName name_{};
  UndoEntry undo_;  // removes the name on a stop
};

// Makes every temporary file get a name at once, as on file systems without
// unnamed files, so that tests reach that path on any disk.
void NameTemporariesAtOnce(bool at_once);

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_TEMPORARY_FILE_POSIX_H_
