// What each system's file services give the system disk (system_disk.cc):
// the -posix and -win32 files implement these.
#ifndef SKIVORA_PLATFORM_SYSTEM_FILES_H_
#define SKIVORA_PLATFORM_SYSTEM_FILES_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "base/disk.h"

namespace skivora {

// DiskInterface::ReadFile on the system's files.  Only regular files are
// read: a folder, a FIFO, a device or a socket raises EFOpenError at once.
std::string ReadWholeFile(const std::string& path, size_t limit);

// DiskInterface::CreateOutput on the system's files.  The bytes go to a
// temporary file beside the output (beside the file a symbolic link points
// to), renamed over it on the commit; a replaced file keeps its mode, and
// its owner where the program may set it.  Where a rename cannot keep the
// file what it was (POSIX: more hard links than one, or a folder in which
// the user may not create or replace files), the new content is held until
// the commit and then written in place, once Finish() has made sure the disk
// has room for it.  Raises EFCreateError naming `path` when the output cannot
// be created (folder missing, existing output read-only, in use or no
// regular file).  Temporary files have short names of one fixed shape; one
// that a killed program left beside the same output is removed here.
// With `flush` false the new content is not flushed to the disk on its own,
// nor is the folder after the rename (the small copies, flushed together).
std::unique_ptr<OutputFile> CreateOutputFile(const std::string& path, bool flush = true);

// DiskInterface::CommitAll for outputs from CreateOutputFile.
void CommitOutputFiles(std::span<OutputFile* const> outputs);

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_SYSTEM_FILES_H_
