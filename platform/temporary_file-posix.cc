#include "platform/temporary_file-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"

namespace skivora {
namespace {

constexpr int kTemporarySlots = 8;

bool g_named_at_once = false;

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

// Takes the lock that tells a live run's temporary `fd` from a leftover.
// False when its name was taken from it meanwhile (another run found it
// unlocked and removed it), and the file is to be let go.  A file system
// without locks (EOPNOTSUPP, ENOLCK) leaves every temporary unlocked: no
// run removes another's there, since RemoveIfLeftOver cannot lock it either.
bool LockTemporary(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat st;
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

}  // namespace

TemporaryName TemporaryNameOf(std::string_view output_name, int slot) {
  TemporaryName name;
  std::snprintf(name.data(), name.size(), ".skivora-%08x-%d.tmp", Fnv1a(output_name), slot);
  return name;
}

void NameTemporariesAtOnce(bool at_once) { g_named_at_once = at_once; }

TemporaryFile::TemporaryFile(int folder, std::string output_name)
    : folder_(folder), output_name_(std::move(output_name)) {}

TemporaryFile::~TemporaryFile() {
  undo_.Withdraw();
  file_.Close();
  Remove();
}

void TemporaryFile::Remove() {
  if (Named()) unlinkat(folder_, name_.data(), 0);
  name_[0] = '\0';
}

bool TemporaryFile::Create(mode_t mode) {
#ifdef O_TMPFILE
  if (!g_named_at_once) {
    file_.Reset(openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file_.Valid()) {
      RemoveLeftOvers(folder_, output_name_, false);
      return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
#endif
  // File systems without unnamed files are the ones whose lookups are slow.
  RemoveLeftOvers(folder_, output_name_, true);
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    const TemporaryName name = TemporaryNameOf(output_name_, slot);
    StopSignalsHeld held_off;  // named and entered for a stop at once
    file_.Reset(openat(folder_, name.data(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (!file_.Valid()) {
      if (errno == EEXIST) continue;  // another run's, alive
      return false;
    }
    name_ = name;
    undo_.Remove(folder_, name_.data());
    if (LockTemporary(file_.Get())) return true;
    undo_.Withdraw();
    name_[0] = '\0';  // another run's now, which removes it
    file_.Close();
  }
  errno = EEXIST;
  return false;
}

bool TemporaryFile::Name() {
  if (Named()) return true;
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", file_.Get());
  // Locked before it has a name, so no other run takes it for a leftover.
  // Nobody else can hold the lock of a file that has no name yet: a failure
  // here is a file system without locks, where no run locks a leftover to
  // remove it either.
  (void)flock(file_.Get(), LOCK_EX | LOCK_NB);
  for (int slot = 0; slot < kTemporarySlots; ++slot) {
    const TemporaryName name = TemporaryNameOf(output_name_, slot);
    if (linkat(AT_FDCWD, proc_path, folder_, name.data(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(file_.Get(), "", folder_, name.data(), AT_EMPTY_PATH) == 0)) {
      name_ = name;
      undo_.Remove(folder_, name_.data());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool TemporaryFile::Replace() {
  if (renameat(folder_, name_.data(), folder_, output_name_.c_str()) != 0) return false;
  undo_.Withdraw();
  name_[0] = '\0';
  return true;
}

}  // namespace skivora
