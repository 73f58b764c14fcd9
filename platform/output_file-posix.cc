// Outputs on POSIX systems: which way each is written, and their commit.
#include "platform/output_file-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "platform/file_calls-posix.h"
#include "platform/kernel_paths-posix.h"
#include "platform/system_files.h"

namespace skivora {
namespace {

// How many symbolic links an output may lead through, as the system allows.
constexpr int kMaxLinks = 40;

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
    target = link[0] == '/' ? link : KernelFolderOf(target) + link;
  }
  errno = ELOOP;
  return std::nullopt;
}

// False when a rename in the folder of `target` could not put a new file in
// place of the existing one, `st`: in a sticky folder (such as a shared
// /tmp) only the owner of a file or of the folder may replace it.
bool MayReplace(const std::string& target, const struct stat& st) {
  const std::string folder = KernelFolderOf(target);
  struct stat folder_st;
  if (stat(folder.empty() ? "." : folder.c_str(), &folder_st) != 0) return false;
  const uid_t user = geteuid();
  return !(folder_st.st_mode & S_ISVTX) || user == 0 || st.st_uid == user ||
         folder_st.st_uid == user;
}

// Opens the folder of `target` for the calls made relative to it; a folder
// that may not be read is still searched and written.
Descriptor OpenFolder(const std::string& target) {
  const std::string folder = KernelFolderOf(target);
  const char* const name = folder.empty() ? "." : folder.c_str();
  const int fd = open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return Descriptor(fd);
  return Descriptor(open(name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const std::string& path, bool flush) {
  struct stat st;
  bool exists = false;
  const auto target = FollowLinks(path, &st, &exists);
  if (!target) Fail<EFCreateError>(path);
  std::string name = target->substr(KernelFolderOf(*target).size());

  if (!exists) {
    Descriptor folder = OpenFolder(*target);
    if (!folder.Valid()) Fail<EFCreateError>(path);
    auto output = ReplacingOutput::Create(path, std::move(folder), std::move(name), nullptr);
    if (!output) Fail<EFCreateError>(path);
    output->SetFlush(flush);
    return output;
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
    Descriptor folder = OpenFolder(*target);
    if (!folder.Valid()) Fail<EFCreateError>(path);
    if (auto output = ReplacingOutput::Create(path, std::move(folder), std::move(name), &st)) {
      output->SetFlush(flush);
      return output;
    }
    if (errno != EACCES && errno != EPERM) Fail<EFCreateError>(path);
  }
  return std::make_unique<InPlaceOutput>(path, std::move(in_place), st.st_size);
}

void CommitOutputFiles(std::span<OutputFile* const> all) {
  // Every output of the system's disk is one of these.
  std::vector<PosixOutput*> outputs;
  outputs.reserve(all.size());
  for (OutputFile* output : all) outputs.push_back(static_cast<PosixOutput*>(output));

  // A failure leaves no temporary file of these outputs behind.
  struct AbandonOnFailure {
    std::vector<PosixOutput*>& outputs;
    ~AbandonOnFailure() {
      for (PosixOutput* output : outputs) output->Abandon();
    }
  } abandon_on_failure{outputs};
  // Whatever can fail before an output is replaced, for all of them.
  for (PosixOutput* output : outputs) output->Finish();
  {
    // A stop signal waits until every output is in place: the outputs are
    // replaced all or none, but for a kill that cannot be held off or a
    // failure of the system's own in the middle.
    StopSignalsHeld held_off;
    for (PosixOutput* output : outputs) output->Prepare();
    for (PosixOutput* output : outputs) output->PutInPlace();
  }
  // The new names reach the disk too, each folder flushed once.  Only an
  // input/output error is reported: the outputs are in place by now, and a
  // folder that cannot be flushed at all (a file system without the call,
  // or one opened only to be searched) holds them as the system keeps any
  // other change.
  std::vector<std::pair<dev_t, ino_t>> flushed;
  for (PosixOutput* output : outputs) {
    const int folder = output->ChangedFolder();
    struct stat st;
    if (folder >= 0 && output->Flushes() && fstat(folder, &st) == 0 &&
        std::find(flushed.begin(), flushed.end(), std::pair(st.st_dev, st.st_ino)) ==
            flushed.end()) {
      flushed.emplace_back(st.st_dev, st.st_ino);
      if (fsync(folder) != 0 && errno == EIO) throw EWriteError(output->Path(), EIO);
    }
    output->Close();
  }
}

}  // namespace skivora
