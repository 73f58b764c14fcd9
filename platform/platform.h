// The few system services the program needs, behind one small interface.
// platform-posix.cc and platform-win32.cc implement it; the build picks one.
#ifndef SKIVORA_PLATFORM_PLATFORM_H_
#define SKIVORA_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/disk.h"

namespace skivora {

// A file of the system opened for whole-file transfer.
class TFileStream final : public TStream {
 public:
  // Opens an existing regular file for reading only; others may read it but
  // not write it while it is open.  Raises EFOpenError naming `path`, also
  // at once for a folder, a FIFO, a device or a socket.
  static TFileStream OpenRead(const std::string& path);
  // Starts a new content for `path`, which Commit() puts in place.  The bytes
  // go to a temporary file beside the output (beside the file a symbolic
  // link points to), renamed over it on the commit; a replaced file keeps
  // its mode, and its owner where the program may set it.  Where a rename
  // cannot keep the file what it was (more hard links than one, or a folder
  // in which the user may not create or replace files), the new content is
  // held until the commit and then written in place, once Finish() has made
  // sure the disk has room for it.  Raises EFCreateError naming `path` when
  // the output cannot be created (folder missing, existing output read-only,
  // in use or no regular file).  Destroyed uncommitted, the stream removes
  // its temporary file and leaves `path` as it was.  Temporary files have
  // short hidden names of one fixed shape; one that a killed program left
  // beside the same output is removed here.
  static TFileStream CreateReplacing(const std::string& path);

  TFileStream(TFileStream&&) noexcept;
  TFileStream& operator=(TFileStream&&) = delete;
  ~TFileStream() override;

  const std::string& Path() const override;
  int64_t Size() const override;
  int64_t Position() const override;
  size_t Read(char* buffer, size_t count) override;
  size_t Write(const char* buffer, size_t count) override;
  void Finish() override;
  void Commit() override;

  // Puts streams from CreateReplacing in place together, as
  // DiskInterface::CommitAll says.
  static void CommitAll(std::span<TFileStream* const> outputs);

 private:
  struct Handle;
  explicit TFileStream(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

// The system's files, as the generator takes them.
DiskInterface& SystemDisk();

// The full path of the running program file, as the system reports it,
// never cut.  On Linux, raises EFOpenError naming /proc/self/exe when the
// system cannot tell.
std::string ProgramFilePath();

// This system's path split: its separators and its lead bytes (from the
// system's code page or locale, empty without double-byte characters).
const PathRules& SystemPathRules();

// ---- Messages in the user's language ----
//
// On Linux the C library's gettext gives the texts of base/messages.h and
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
// hold comes back by its short name; see platform-win32.h.)  One search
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

}  // namespace skivora

#endif  // SKIVORA_PLATFORM_PLATFORM_H_
