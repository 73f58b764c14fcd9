// The few system services the program needs, behind one small interface.
// Each concern has a file for POSIX systems and one for Windows
// (directory_search-posix.cc, directory_search-win32.cc, ...); the build
// picks one of each pair.
#ifndef SKIVORA_PLATFORM_PLATFORM_H_
#define SKIVORA_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/disk.h"

namespace skivora {

// The system's files, as the generator takes them (system_files.h tells how
// outputs are written).
DiskInterface& SystemDisk();

// The full path of the running program file, as the system reports it,
// never cut.  Raises EFOpenError when the system cannot tell: on Linux
// naming /proc/self/exe, on Windows naming the template folder, relative,
// as it would have been found.
std::string ProgramFilePath();

// This system's path split: its separators and its lead bytes (from the
// system's code page or locale, empty without double-byte characters).
const PathRules& SystemPathRules();

// ---- Messages in the user's language ----
//
// On Linux the C library's gettext gives the texts of base/message_texts.h and
// the shells' own texts from the program's message catalogues, in the
// language that LANGUAGE, LC_ALL, LC_MESSAGES and LANG choose, and in the
// locale's character set; the C locale, and a language without a catalogue,
// keep the English texts.  The Windows program shows its texts as they are.

// The domain of the program's message catalogues (skivora.mo).
inline constexpr char kMessageDomain[] = "skivora";

// Takes the user's locale for messages and finds the catalogues: those
// beside the program in its build (locale/ there), else those of its
// installation (share/locale two folders above the program file).  Done
// once, by the first call or by the first look-up below; the window shell
// calls it before its threads start.
void SetUpMessages();

// `text`, one of the program's texts (UTF-8), in the user's language.
std::string LocalText(const char* text);
// The same for a text that `context` tells apart from another of the same
// words ("msgctxt" in the catalogue).
std::string LocalText(const char* context, const char* text);

// The system's own words for its error number `reason`, in the user's
// language ("" for 0, and on Windows, whose messages give none).
std::string ReasonText(int reason);

// Searches `directory` (a directory part as the path split gives it, "" for
// the current directory) for the first entry whose name matches `pattern`,
// whose "*" and "?" are wildcards.  Entries of every kind match, "." and ".."
// included.  Returns the entry's name as stored, valid until the next search
// with the same object; nothing when no entry matches or the directory
// cannot be read.  (On Windows an entry whose name the ANSI code page cannot
// hold comes back by its short name; see ansi_names-win32.h.)  One search
// object may keep what it read for the arguments of one command line.
class TDirectorySearch {
 public:
  TDirectorySearch();
  ~TDirectorySearch();
  TDirectorySearch(const TDirectorySearch&) = delete;
  TDirectorySearch& operator=(const TDirectorySearch&) = delete;

  std::optional<std::string_view> FindFirst(std::string_view directory, std::string_view pattern);

 private:
  class Listing;
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// ---- The small copies' files (file_times-*.cc, folder_entries-*.cc) ----

// A file's last modification time as the system keeps it, only to be compared
// and copied: nanoseconds since 1970 on POSIX systems, 100-nanosecond ticks
// since 1601 on Windows.
using FileTime = int64_t;

// The modification time of the regular file `path` (a symbolic link is
// followed); nothing when there is none, or it is no regular file.
std::optional<FileTime> ModificationTime(const std::string& path);
// The modification times of the regular files `names` (bare names) in the
// folder `folder` (a path ending in its separator, or empty for the current
// folder), in their order: ModificationTime of each, at the cost of one
// look-up of the folder.
std::vector<std::optional<FileTime>> ModificationTimes(const std::string& folder,
                                                       std::span<const std::string_view> names);
// Gives the file `path` the modification time `time`; false when the
// system refuses.
bool SetModificationTime(const std::string& path, FileTime time);

// Makes the folder `path` (no separator at its end) unless it is there.
// Raises EFCreateError naming it when it cannot be made.
void MakeFolder(const std::string& path);
// The names of the regular files in the folder `folder` (a path ending in its
// separator), in no order; none when it cannot be read.  Symbolic links are
// not followed: a link is no regular file here.
std::vector<std::string> RegularFileNames(const std::string& folder);
// Removes the file `path`; false when the system refuses.
bool RemoveFile(const std::string& path);

// A small copy's new content: written as an output is (a new file renamed
// into place by SystemDisk().CommitAll, whole or not at all whatever stops
// the program) but not flushed to the disk on its own.
std::unique_ptr<OutputFile> CreateCopyFile(const std::string& path);
// Flushes what was written on the disk of the folder `folder` to it (the
// copies of one run, together).
void FlushCopies(const std::string& folder);

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_PLATFORM_H_
