// The system services on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "platform/descriptor-posix.h"
#include "platform/platform.h"
#include "platform/transfer_all.h"
#include "platform/wildcard.h"

namespace skivora {

// ---- File streams ----------------------------------------------------------

namespace {

// How many symbolic links an output may lead through, as the system allows.
constexpr int kMaxLinks = 40;

// Stream errors with the system's reason, errno as the failed call left it.
template <typename Error>
[[noreturn]] void Fail(const std::string& path) {
  const int reason = errno;
  throw Error(path, reason);
}

// The reason to give for a file that is there but no regular file.
int NotRegularReason(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : 0; }

// Owns a reader of a folder's entries: closes it when it goes.
struct FolderReaderCloser {
  void operator()(DIR* reader) const { closedir(reader); }
};
using FolderReader = std::unique_ptr<DIR, FolderReaderCloser>;

// The folder part of a POSIX path, with its "/" ("" for a bare name).
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The file that writing `path` changes: `path` itself, or the file at the end
// of its chain of symbolic links, which need not exist.  `*st` gets the
// file's status and `*exists` whether there is one.  Nothing when a link
// cannot be read or the chain is too long, with errno set.
std::optional<std::string> FollowLinks(const std::string& path, struct stat* st, bool* exists) {
  std::string target = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (lstat(target.c_str(), st) != 0) {
      *exists = false;
      if (errno == ENOENT) return target;
      return std::nullopt;
    }
    *exists = true;
    if (!S_ISLNK(st->st_mode)) return target;
    std::string link(static_cast<size_t>(st->st_size) + 1, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return std::nullopt;
    if (n == 0 || static_cast<size_t>(n) >= link.size()) {
      errno = EAGAIN;  // the link changed while it was read
      return std::nullopt;
    }
    link.resize(static_cast<size_t>(n));
    target = link[0] == '/' ? link : FolderOf(target) + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// ---- Stop signals ----

// What a stop signal (hang-up, interrupt, terminate) undoes before the
// program ends as killed by it: the temporary files that have names, and
// outputs lengthened to make room for a new content.  The handler may run on
// any thread, so each entry is published whole, by its state, and withdrawn
// before what it names is let go.
constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGTERM};

struct Undo {
  enum State : int { kFree, kFilling, kRemove, kCutBack };
  std::atomic<int> state{kFree};
  int folder = -1;     // kRemove: the folder of the file `name`
  char name[32] = {};  // kRemove: a temporary file's name
  int file = -1;       // kCutBack: the output
  off_t size = 0;      // kCutBack: its size before
};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kUndoSlots = 64;
Undo g_undo[kUndoSlots];

extern "C" void UndoAndStop(int signal_number) {
  for (Undo& undo : g_undo) {
    switch (undo.state.load(std::memory_order_acquire)) {
      case Undo::kRemove:
        unlinkat(undo.folder, undo.name, 0);
        break;
      case Undo::kCutBack:
        (void)!ftruncate(undo.file, undo.size);
        break;
    }
  }
  // The handler was reset to the default on entry, and the signal is not
  // held while it runs: raised again, it ends the program.
  raise(signal_number);
}

// Takes the stop signals where they would end the program anyway; those a
// caller set to be ignored or handled stay so.
void CatchStopSignals() {
  static const bool caught = [] {
    for (const int signal_number : kStopSignals) {
      struct sigaction old {};
      if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = UndoAndStop;
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      sigemptyset(&action.sa_mask);
      for (const int other : kStopSignals) {
        if (other != signal_number) sigaddset(&action.sa_mask, other);
      }
      sigaction(signal_number, &action, nullptr);
    }
    return true;
  }();
  (void)caught;
}

// Holds the stop signals off this thread for its lifetime.
class StopSignalsHeld {
 public:
  StopSignalsHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    for (const int signal_number : kStopSignals) sigaddset(&stop, signal_number);
    pthread_sigmask(SIG_BLOCK, &stop, &old_);
  }
  ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// One entry of what a stop signal undoes, withdrawn when destroyed.  With no
// free entry left nothing is undone for it: a temporary file that a later
// run removes, or an output the stop leaves longer.
class UndoEntry {
 public:
  UndoEntry() = default;
  ~UndoEntry() { Withdraw(); }
  UndoEntry(const UndoEntry&) = delete;
  UndoEntry& operator=(const UndoEntry&) = delete;

  void Remove(int folder, const char* name) {
    Publish(
        [&](Undo& undo) {
          undo.folder = folder;
          std::snprintf(undo.name, sizeof undo.name, "%s", name);
        },
        Undo::kRemove);
  }
  void CutBack(int file, off_t size) {
    Publish(
        [&](Undo& undo) {
          undo.file = file;
          undo.size = size;
        },
        Undo::kCutBack);
  }
  void Withdraw() {
    if (undo_) undo_->state.store(Undo::kFree, std::memory_order_release);
    undo_ = nullptr;
  }

 private:
  template <typename Fill>
  void Publish(Fill fill, Undo::State state) {
    Withdraw();
    CatchStopSignals();
    for (Undo& undo : g_undo) {
      // Taken while it is filled in, in a state the handler passes over.
      int expected = Undo::kFree;
      if (!undo.state.compare_exchange_strong(expected, Undo::kFilling,
                                              std::memory_order_acquire)) {
        continue;
      }
      fill(undo);
      undo.state.store(state, std::memory_order_release);
      undo_ = &undo;
      return;
    }
  }

  Undo* undo_ = nullptr;
};

// ---- Temporary files ----

// A temporary file's name: hidden, of one shape and length whatever the
// output's name (ASCII, so it never splits a character and any file system
// takes it), and telling which output and which of a few slots it is for:
// ".skivora-HHHHHHHH-S.tmp", H the hash of the output's name.
constexpr int kTemporarySlots = 8;
using TemporaryName = std::array<char, 24>;

TemporaryName TemporaryNameOf(std::string_view output_name, int slot) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : output_name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  TemporaryName name;
  std::snprintf(name.data(), name.size(), ".skivora-%08x-%d.tmp", hash, slot);
  return name;
}

// A live run holds a lock on each of its temporary files from the moment the
// file has a name; one nobody holds was left by a killed run.  Removes the
// temporary `name` in `folder` when it is such a leftover: a regular file
// of one link that this user could have made.
void RemoveIfLeftOver(int folder, const char* name) {
  Descriptor file(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid() && errno == EACCES) {
    file.Reset(openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  struct stat st, named;
  const uid_t user = geteuid();
  if (!file.Valid() || fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      (user != 0 && st.st_uid != user) || flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    return;
  }
  // Removed only while it is still the file that was locked.
  if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
      named.st_ino == st.st_ino) {
    unlinkat(folder, name, 0);
  }
}

// Removes the temporaries that killed runs left beside the output named
// `output_name` in `folder`: looked up slot by slot, or, with `read_folder`,
// found in one reading of the folder, for file systems where every lookup
// reads the whole folder (FAT through FUSE: eight lookups in a folder of
// 20,000 pictures took seconds).
void RemoveLeftOvers(int folder, std::string_view output_name, bool read_folder) {
  if (!read_folder) {
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
      RemoveIfLeftOver(folder, TemporaryNameOf(output_name, slot).data());
    }
    return;
  }
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // a folder that may not be read keeps them
  const FolderReader entries(fdopendir(fd));
  if (!entries) {
    close(fd);
    return;
  }
  std::vector<TemporaryName> found;
  const TemporaryName first = TemporaryNameOf(output_name, 0);
  const std::string_view stem(first.data(), std::strlen(first.data()) - 5);  // up to the slot
  while (const dirent* entry = readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() == stem.size() + 5 && name.starts_with(stem) && name.ends_with(".tmp") &&
        name[stem.size()] >= '0' && name[stem.size()] < '0' + kTemporarySlots) {
      found.push_back(TemporaryNameOf(output_name, name[stem.size()] - '0'));
    }
  }
  for (const TemporaryName& name : found) RemoveIfLeftOver(folder, name.data());
}

// Takes a lock on the new, named temporary `fd`; false when its name was
// taken from it meanwhile (another run found it unlocked and removed it), and
// the file is to be let go.
bool LockTemporary(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;  // no locks: go on
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// False when a rename in the folder of `target` could not put a new file in
// place of the existing one, `st`: in a sticky folder (such as a shared
// /tmp) only the owner of a file or of the folder may replace it.
bool MayReplace(const std::string& target, const struct stat& st) {
  const std::string folder = FolderOf(target);
  struct stat folder_st;
  if (stat(folder.empty() ? "." : folder.c_str(), &folder_st) != 0) return false;
  const uid_t user = geteuid();
  return !(folder_st.st_mode & S_ISVTX) || user == 0 || st.st_uid == user ||
         folder_st.st_uid == user;
}

// Opens the folder of `target` for the calls made relative to it; a folder
// that may not be read is still searched and written.
int OpenFolder(const std::string& target) {
  const std::string folder = FolderOf(target);
  const char* const name = folder.empty() ? "." : folder.c_str();
  const int fd = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// True where a failed fchmod means the file system keeps no modes of its
// own (FAT through FUSE says ENOSYS; a mount that fixes the modes, EPERM).
bool ModesFixed(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

// One read or write, repeated when a signal interrupts it; on an error
// `failed` raises the stream's error with the system's reason.
template <typename Call, typename Failed>
size_t Retrying(Call call, Failed failed) {
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) failed();
  }
}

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

// Flushes the data of `fd` to its disk; a file system that has nothing to
// flush it with counts as flushed.  False with errno set.
bool Flush(int fd) { return fdatasync(fd) == 0 || errno == EINVAL || errno == EROFS; }

}  // namespace

struct TFileStream::Handle {
  Descriptor file;          // the temporary file, or the output written in place
  Descriptor folder;        // the folder of the file replaced
  std::string path;         // the output as named, for its messages
  std::string target_name;  // the name of the file replaced in `folder`
  TemporaryName temp{};     // the temporary file's name, once it has one
  UndoEntry undo;           // what a stop signal undoes
  bool replacing = false;   // the content goes to a temporary file
  bool finished = false;
  std::string held;         // in place: the new content, written at the commit
  off_t old_size = 0;       // in place: the size of the output before
  bool lengthened = false;  // in place: the output was made longer to make room

  ~Handle() {
    undo.Withdraw();
    if (lengthened) (void)!ftruncate(file.Get(), old_size);
    file.Close();
    RemoveTemporary();
  }
  bool Named() const { return temp[0] != '\0'; }
  void RemoveTemporary() {
    if (Named()) unlinkat(folder.Get(), temp.data(), 0);
    temp[0] = '\0';
  }

  // Makes a temporary file with `mode` (which the umask and a default ACL
  // narrow, as for any new file).  On Linux it has no name until the commit
  // names it, so a killed program leaves nothing behind; elsewhere, or where
  // the file system cannot, it has a name at once.  False with errno set.
  bool CreateTemporary(mode_t mode) {
#ifdef O_TMPFILE
    file.Reset(openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.Valid()) {
      RemoveLeftOvers(folder.Get(), target_name, false);
      return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
    // File systems without unnamed files are the ones whose lookups are slow.
    RemoveLeftOvers(folder.Get(), target_name, true);
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
      const TemporaryName name = TemporaryNameOf(target_name, slot);
      StopSignalsHeld held_off;  // named and entered for a stop at once
      file.Reset(openat(folder.Get(), name.data(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
      if (!file.Valid()) {
        if (errno == EEXIST) continue;  // another run's, alive
        return false;
      }
      temp = name;
      undo.Remove(folder.Get(), temp.data());
      if (LockTemporary(file.Get())) return true;
      undo.Withdraw();
      temp[0] = '\0';  // another run's now, which removes it
      file.Close();
    }
    errno = EEXIST;
    return false;
  }

  // Gives an unnamed temporary file a name.  False with errno set.
  bool NameTemporary() {
    if (Named()) return true;
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", file.Get());
    // Locked before it has a name, so no other run takes it for a leftover.
    flock(file.Get(), LOCK_EX | LOCK_NB);
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
      const TemporaryName name = TemporaryNameOf(target_name, slot);
      if (linkat(AT_FDCWD, proc_path, folder.Get(), name.data(), AT_SYMLINK_FOLLOW) == 0 ||
          (errno == ENOENT &&
           linkat(file.Get(), "", folder.Get(), name.data(), AT_EMPTY_PATH) == 0)) {
        temp = name;
        undo.Remove(folder.Get(), temp.data());
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }
};

TFileStream::TFileStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
TFileStream::TFileStream(TFileStream&&) noexcept = default;
TFileStream::~TFileStream() = default;

TFileStream TFileStream::OpenRead(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  // A FIFO, a device or a socket is refused before it is opened, and again
  // after (the name may have changed in between); O_NONBLOCK keeps the open
  // from waiting for a FIFO's writer.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) Fail<EFOpenError>(path);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(path, NotRegularReason(st));
  handle->file.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!handle->file.Valid() || fstat(handle->file.Get(), &st) != 0) Fail<EFOpenError>(path);
  if (!S_ISREG(st.st_mode)) throw EFOpenError(path, NotRegularReason(st));
  handle->path = path;
  return TFileStream(std::move(handle));
}

TFileStream TFileStream::CreateReplacing(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  Handle& h = *handle;
  h.path = path;
  struct stat st;
  bool exists = false;
  const auto target = FollowLinks(path, &st, &exists);
  if (!target) Fail<EFCreateError>(path);
  h.target_name = target->substr(FolderOf(*target).size());

  if (!exists) {
    // A new file: the system gives it 0666 less the umask.
    h.folder.Reset(OpenFolder(*target));
    if (!h.folder.Valid()) Fail<EFCreateError>(path);
    if (!h.CreateTemporary(0666)) Fail<EFCreateError>(path);
    h.replacing = true;
    return TFileStream(std::move(handle));
  }

  // An existing output must be a regular file the user may write.
  if (!S_ISREG(st.st_mode)) throw EFCreateError(path, NotRegularReason(st));
  Descriptor in_place(
      open(target->c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  if (!in_place.Valid()) Fail<EFCreateError>(path);

  // A rename would part a hard link from the others, and cannot work where
  // the user may not create or replace files: there the file is written in
  // place, as a plain save does.
  if (st.st_nlink == 1 && MayReplace(*target, st)) {
    h.folder.Reset(OpenFolder(*target));
    if (!h.folder.Valid()) Fail<EFCreateError>(path);
    // Private until it has the output's mode.
    if (h.CreateTemporary(0600)) {
      const int fd = h.file.Get();
      // The owner where the program may set it, else at least the group.
      if (fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      if (fchmod(fd, st.st_mode & 07777) != 0) {
        // Where the file system keeps no modes, the new file may still take
        // the old one's place when it is open to nobody the old one was not.
        const int refused = errno;
        struct stat now;
        if (!ModesFixed(refused) || fstat(fd, &now) != 0 ||
            (now.st_mode & 07777 & ~(st.st_mode & 07777)) != 0) {
          throw EFCreateError(path, refused);
        }
      }
      h.replacing = true;
      return TFileStream(std::move(handle));
    }
    if (errno != EACCES && errno != EPERM) Fail<EFCreateError>(path);
  }
  h.file.Reset(in_place.Release());
  h.old_size = st.st_size;
  return TFileStream(std::move(handle));
}

const std::string& TFileStream::Path() const { return handle_->path; }

int64_t TFileStream::Size() const {
  struct stat st;
  if (fstat(handle_->file.Get(), &st) != 0) Fail<EReadError>(handle_->path);
  return st.st_size;
}

int64_t TFileStream::Position() const {
  const off_t position = lseek(handle_->file.Get(), 0, SEEK_CUR);
  if (position < 0) Fail<EReadError>(handle_->path);
  return position;
}

size_t TFileStream::Read(char* buffer, size_t count) {
  const Handle& h = *handle_;
  return TransferAll(count, [&](size_t done, size_t n) {
    return Retrying([&] { return read(h.file.Get(), buffer + done, n); },
                    [&] { Fail<EReadError>(h.path); });
  });
}

size_t TFileStream::Write(const char* buffer, size_t count) {
  Handle& h = *handle_;
  if (!h.replacing) {
    // Written in place at the commit, once the disk is known to have room.
    h.held.append(buffer, count);
    return count;
  }
  const int fd = h.file.Get();
  return TransferAll(count, [&](size_t done, size_t n) {
    return Retrying([&] { return write(fd, buffer + done, n); },
                    [&] { Fail<EWriteError>(h.path); });
  });
}

void TFileStream::Finish() {
  Handle& h = *handle_;
  if (h.finished) return;
  const int fd = h.file.Get();
  if (h.replacing) {
    if (!Flush(fd)) Fail<EWriteError>(h.path);
  } else if (static_cast<off_t>(h.held.size()) > h.old_size) {
    // Room for the longer content, taken before the old one is touched: the
    // blocks are reserved past the end, or else the output grows by the new
    // content's tail, which a failure or a stop cuts off again.
    const off_t size = static_cast<off_t>(h.held.size());
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur) {
      throw EWriteError(h.path, EFBIG);  // the system would stop the copy part of the way
    }
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
      if (errno != EOPNOTSUPP && errno != ENOSYS) Fail<EWriteError>(h.path);
      {
        StopSignalsHeld held_off;
        h.undo.CutBack(fd, h.old_size);
        h.lengthened = true;
      }
      const std::string_view tail = std::string_view(h.held).substr(h.old_size);
      WriteAllAt(fd, tail, h.old_size, h.path);
      if (!Flush(fd)) Fail<EWriteError>(h.path);
    }
  }
  h.finished = true;
}

void TFileStream::Commit() {
  TFileStream* const self[] = {this};
  CommitAll(self);
}

void TFileStream::CommitAll(std::span<TFileStream* const> outputs) {
  // A failure leaves no temporary file of these outputs behind.
  struct RemoveOnFailure {
    std::span<TFileStream* const> outputs;
    ~RemoveOnFailure() {
      for (TFileStream* output : outputs) output->handle_->RemoveTemporary();
    }
  } remove_on_failure{outputs};
  // Whatever can fail before an output is replaced, for all of them.
  for (TFileStream* output : outputs) output->Finish();
  {
    // A stop signal waits until every output is in place: the outputs are
    // replaced all or none, but for a kill that cannot be held off or a
    // failure of the system's own in the middle.
    StopSignalsHeld held_off;
    for (TFileStream* output : outputs) {
      Handle& h = *output->handle_;
      if (h.replacing && !h.NameTemporary()) Fail<EFCreateError>(h.path);
    }
    for (TFileStream* output : outputs) {
      Handle& h = *output->handle_;
      if (h.replacing) {
        if (renameat(h.folder.Get(), h.temp.data(), h.folder.Get(), h.target_name.c_str()) != 0) {
          Fail<EFCreateError>(h.path);
        }
        h.undo.Withdraw();
        h.temp[0] = '\0';
      } else {
        // In place: a stop cannot tear it, a kill still can.
        const off_t size = static_cast<off_t>(h.held.size());
        WriteAllAt(h.file.Get(), h.held, 0, h.path);
        if (ftruncate(h.file.Get(), size) != 0 || !Flush(h.file.Get())) {
          Fail<EWriteError>(h.path);
        }
        h.undo.Withdraw();
        h.lengthened = false;
      }
    }
  }
  // The new names reach the disk too, each folder flushed once.
  std::vector<std::pair<dev_t, ino_t>> flushed;
  for (TFileStream* output : outputs) {
    Handle& h = *output->handle_;
    struct stat st;
    if (h.replacing && fstat(h.folder.Get(), &st) == 0 &&
        std::find(flushed.begin(), flushed.end(), std::pair(st.st_dev, st.st_ino)) ==
            flushed.end()) {
      flushed.emplace_back(st.st_dev, st.st_ino);
      if (fsync(h.folder.Get()) != 0 && errno == EIO) throw EWriteError(h.path, EIO);
    }
    if (!h.file.Close()) Fail<EWriteError>(h.path);
  }
}

// ---- Program and system ------------------------------------------------------

std::string ProgramFilePath() {
  static constexpr char kSelf[] = "/proc/self/exe";
  // The buffer grows until the whole path fits: a path is never cut.
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink(kSelf, path.data(), path.size());
    if (n < 0) Fail<EFOpenError>(kSelf);
    if (n == 0) throw EFOpenError(kSelf);
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      return path;
    }
    if (path.size() >= (size_t{1} << 20)) throw EFOpenError(kSelf);
    path.resize(path.size() * 2);
  }
}

namespace {

// The lead bytes of the current locale when it is a double-byte one.
LeadBytes LocaleLeadBytes() {
  LeadBytes lead;
  if (MB_CUR_MAX != 2) return lead;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const char c = static_cast<char>(b);
    std::mbstate_t state{};
    if (std::mbrlen(&c, 1, &state) == static_cast<size_t>(-2)) lead.AddRange(c, c);
  }
  return lead;
}

}  // namespace

const PathRules& SystemPathRules() {
  static const PathRules rules{LocaleLeadBytes(), "/", '/', true};
  return rules;
}

// ---- Directory search ----------------------------------------------------------

namespace {

// FNV-1a of `name` with its ASCII letters folded; its high half, since the
// low bits of a product see only the low bits of what is multiplied.
uint32_t FoldedHash(std::string_view name) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(FoldAscii(c))) * 0x100000001B3u;
  }
  return static_cast<uint32_t>(hash >> 32);
}

bool SameFolded(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

}  // namespace

// One folder's entries, read once: their names one after another in one
// string, each after its length in one byte, and one hash table of their
// offsets by letter-case-folded name.  A name and its length share a cache
// line, where a table of lengths apart would cost a second miss per probe
// (resolving 10,000 arguments took 1.07 times as long).  Their search order
// (".", "..", then the names in byte order) is made and sorted only when a
// wildcard asks.
class TDirectorySearch::Listing {
 public:
  explicit Listing(std::string_view directory) {
    const std::string path(directory.empty() ? "." : directory);
    const FolderReader folder(opendir(path.c_str()));
    if (!folder) return;  // nothing matches in a folder that cannot be read
    // A folder's size is about what its names take or more, so the names
    // are read without their string growing (and copied) on the way.
    struct stat st;
    if (fstat(dirfd(folder.get()), &st) == 0 && st.st_size > 0) {
      names_.reserve(std::min(static_cast<size_t>(st.st_size), size_t{64} << 20));
    }
    Add(".");
    Add("..");
    while (const dirent* entry = readdir(folder.get())) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") Add(name);
    }
    // Half as many slots again as names keeps the runs of taken slots short.
    table_.assign(std::bit_ceil(count_ + count_ / 2), 0);
    const size_t mask = table_.size() - 1;
    for (size_t at = 0; at < names_.size(); at += 1 + Name(at).size()) {
      size_t slot = FoldedHash(Name(at)) & mask;
      while (table_[slot] != 0) slot = (slot + 1) & mask;
      table_[slot] = static_cast<uint32_t>(at) + 1;
    }
  }

  // The entry named `pattern`, else the first in byte order whose name
  // differs from it in the letter case of ASCII letters only.
  std::optional<std::string_view> Find(std::string_view pattern) const {
    if (table_.empty()) return std::nullopt;
    const size_t mask = table_.size() - 1;
    std::optional<std::string_view> best;
    for (size_t slot = FoldedHash(pattern) & mask; table_[slot] != 0; slot = (slot + 1) & mask) {
      const std::string_view name = Name(table_[slot] - 1);
      if (name == pattern) return name;
      if (!SameFolded(name, pattern)) continue;
      if (!best || name < *best) best = name;
    }
    return best;
  }

  // The first entry in search order that `pattern` matches in the letter
  // case as written, else the first that it matches ignoring ASCII case.
  std::optional<std::string_view> FindFirstMatch(std::string_view pattern, const LeadBytes& lead) {
    if (count_ == 0) return std::nullopt;
    if (order_.empty()) {
      order_.reserve(count_);
      for (size_t at = 0; at < names_.size(); at += 1 + Name(at).size()) {
        order_.push_back(static_cast<uint32_t>(at));
      }
      // "." and ".." are the first two entries and stay first.
      std::sort(order_.begin() + 2, order_.end(),
                [this](uint32_t a, uint32_t b) { return Name(a) < Name(b); });
    }
    for (const bool fold_case : {false, true}) {
      for (const uint32_t at : order_) {
        if (MatchWildcard(pattern, Name(at), lead, fold_case)) return Name(at);
      }
    }
    return std::nullopt;
  }

 private:
  static_assert(sizeof(dirent::d_name) <= 256, "a name's length fits in one byte");

  void Add(std::string_view name) {
    if (names_.size() + 1 + name.size() > UINT32_MAX) return;  // beyond what an offset holds
    names_ += static_cast<char>(name.size());
    names_ += name;
    ++count_;
  }

  std::string_view Name(size_t at) const {
    return std::string_view(names_).substr(at + 1, static_cast<unsigned char>(names_[at]));
  }

  std::string names_;            // every name after its length, one after another
  size_t count_ = 0;             // names
  std::vector<uint32_t> table_;  // offset + 1 by folded hash, 0 for a free slot
  std::vector<uint32_t> order_;  // offsets in search order, once a wildcard asked
};

struct TDirectorySearch::Cache {
  std::unordered_map<std::string, std::unique_ptr<Listing>> listings;
  std::string last_directory;
  Listing* last = nullptr;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string_view> TDirectorySearch::FindFirst(std::string_view directory,
                                                            std::string_view pattern) {
  Cache& cache = *cache_;
  if (!cache.last || cache.last_directory != directory) {
    cache.last_directory = directory;
    auto& slot = cache.listings[cache.last_directory];
    if (!slot) slot = std::make_unique<Listing>(directory);
    cache.last = slot.get();
  }
  return HasWildcards(pattern) ? cache.last->FindFirstMatch(pattern, SystemPathRules().lead_bytes)
                               : cache.last->Find(pattern);
}

}  // namespace skivora
