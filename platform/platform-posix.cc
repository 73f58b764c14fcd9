// The system services on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/wildcard.h"
#include "slideshow/errors.h"

namespace skivora {

// ---- File streams ----------------------------------------------------------

struct TFileStream::Handle {
  int fd = -1;
  std::string path;  // the output, for a replacing stream
  std::string temp;  // the temporary file that becomes the output
  ~Handle() {
    if (fd >= 0) close(fd);
    if (!temp.empty()) unlink(temp.c_str());
  }
};

TFileStream::TFileStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
TFileStream::TFileStream(TFileStream&&) noexcept = default;
TFileStream::~TFileStream() = default;

TFileStream TFileStream::OpenRead(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  handle->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat st;
  if (handle->fd < 0 || fstat(handle->fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    throw EFOpenError(path);
  }
  return TFileStream(std::move(handle));
}

TFileStream TFileStream::CreateReplacing(const std::string& path) {
  // The output must be one we could overwrite: not a folder, and writable
  // when it exists (a rename alone would replace a read-only file).
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists) {
    const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0 || S_ISDIR(st.st_mode)) throw EFCreateError(path);
    close(probe);
  }

  auto handle = std::make_unique<Handle>();
  const size_t name = NameStart(path, SystemPathRules());
  std::string temp = path.substr(0, name) + "." + path.substr(name) + ".XXXXXX";
  handle->fd = mkostemp(temp.data(), O_CLOEXEC);
  if (handle->fd < 0) throw EFCreateError(path);
  handle->temp = std::move(temp);
  handle->path = path;

  mode_t mode = exists ? st.st_mode & 07777 : 0;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(handle->fd, mode);
  return TFileStream(std::move(handle));
}

int64_t TFileStream::Size() const {
  struct stat st;
  return fstat(handle_->fd, &st) == 0 ? st.st_size : 0;
}

int64_t TFileStream::Position() const {
  const off_t pos = lseek(handle_->fd, 0, SEEK_CUR);
  return pos < 0 ? 0 : pos;
}

namespace {

// Repeats `transfer` (read or write) until `count` bytes have gone, an error
// occurs or nothing more moves; returns the count that went.
template <typename Transfer>
size_t TransferAll(size_t count, Transfer transfer) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done, std::min<size_t>(count - done, INT_MAX));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

size_t TFileStream::Read(char* buffer, size_t count) {
  return TransferAll(count,
                     [&](size_t done, size_t n) { return read(handle_->fd, buffer + done, n); });
}

size_t TFileStream::Write(const char* buffer, size_t count) {
  return TransferAll(count,
                     [&](size_t done, size_t n) { return write(handle_->fd, buffer + done, n); });
}

void TFileStream::Commit() {
  const int fd = handle_->fd;
  handle_->fd = -1;
  if (close(fd) != 0) throw EWriteError();
  if (rename(handle_->temp.c_str(), handle_->path.c_str()) != 0) {
    throw EFCreateError(handle_->path);
  }
  handle_->temp.clear();
}

// ---- Program and system ------------------------------------------------------

std::string ProgramFilePath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return path;
}

namespace {

// Lead bytes of the current locale when it is a double-byte one.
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
  static const PathRules rules{LocaleLeadBytes(), "/", '/'};
  return rules;
}

// ---- Directory search ----------------------------------------------------------

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
  return folded;
}

// One directory's entries, in the order a search returns them: "." and ".."
// first, then the names in byte order.
struct Listing {
  std::vector<std::string> names;
  std::unordered_map<std::string_view, size_t> exact;
  std::unordered_map<std::string, size_t> folded;  // first entry of each folded name

  explicit Listing(const std::string& directory) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {".", ".."});
    exact.reserve(names.size());
    folded.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      exact.emplace(names[i], i);
      folded.emplace(FoldName(names[i]), i);
    }
  }
};

}  // namespace

struct TDirectorySearch::Cache {
  std::unordered_map<std::string, std::unique_ptr<Listing>> listings;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string> TDirectorySearch::FindFirst(const std::string& directory,
                                                       const std::string& pattern) {
  auto& slot = cache_->listings[directory];
  if (!slot) slot = std::make_unique<Listing>(directory);
  const Listing& listing = *slot;
  if (listing.names.empty()) return std::nullopt;

  if (!HasWildcards(pattern)) {
    if (listing.exact.count(pattern)) return pattern;
    const auto it = listing.folded.find(FoldName(pattern));
    if (it != listing.folded.end()) return listing.names[it->second];
    return std::nullopt;
  }
  const LeadBytes& lead = SystemPathRules().lead_bytes;
  for (const bool fold_case : {false, true}) {
    for (const std::string& name : listing.names) {
      if (MatchWildcard(pattern, name, lead, fold_case)) return name;
    }
  }
  return std::nullopt;
}

}  // namespace skivora
