// The few system services the program needs, behind one small interface.
// platform-posix.cc and platform-win32.cc implement it; the build picks one.
#ifndef SKIVORA_PLATFORM_PLATFORM_H_
#define SKIVORA_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "slideshow/bytes.h"

namespace skivora {

// A file opened for whole-file transfer.  The file is closed when the stream
// is destroyed, on every path.
class TFileStream {
 public:
  // Opens an existing file for reading only; others may read it but not
  // write it while it is open.  Raises EFOpenError naming `path`.
  static TFileStream OpenRead(const std::string& path);
  // Starts a new content for `path`: the bytes go to a temporary file beside
  // it, which Commit() puts in place of `path`.  Raises EFCreateError naming
  // `path` when the output cannot be created (folder missing, existing output
  // read-only or in use).  Destroyed uncommitted, the stream removes its
  // temporary file and leaves `path` untouched.
  static TFileStream CreateReplacing(const std::string& path);

  TFileStream(TFileStream&&) noexcept;
  TFileStream& operator=(TFileStream&&) = delete;
  ~TFileStream();

  int64_t Size() const;
  int64_t Position() const;
  // One read or write request; returns the count of bytes transferred, which
  // is less than `count` only on an error or at the end of the file.
  size_t Read(char* buffer, size_t count);
  size_t Write(const char* buffer, size_t count);
  // Closes the temporary file and renames it over the output.  Raises
  // EWriteError when the data cannot be flushed and EFCreateError naming the
  // output when it cannot be replaced.
  void Commit();

 private:
  struct Handle;
  explicit TFileStream(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// The full path of the running program file, as the system reports it.
std::string ProgramFilePath();

// This system's path split: its separators and its lead bytes (from the
// system's code page or locale, empty without double-byte characters).
const PathRules& SystemPathRules();

// Searches `directory` (a directory part as the path split gives it, "" for
// the current directory) for the first entry whose name matches `pattern`,
// whose "*" and "?" are wildcards.  Entries of every kind match, "." and ".."
// included.  Returns the entry's name as stored; nothing when no entry
// matches or the directory cannot be read.  (On Windows an entry whose name
// the ANSI code page cannot hold comes back by its short name; see
// platform-win32.h.)  One search object may cache what it read for the
// arguments of one command line.
class TDirectorySearch {
 public:
  TDirectorySearch();
  ~TDirectorySearch();
  TDirectorySearch(const TDirectorySearch&) = delete;
  TDirectorySearch& operator=(const TDirectorySearch&) = delete;

  std::optional<std::string> FindFirst(const std::string& directory, const std::string& pattern);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_PLATFORM_H_
