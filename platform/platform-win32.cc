// The system services on Windows, through the ANSI forms of the Win32 API:
// every path is bytes in the system's ANSI code page, as the rest of the
// program holds it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/transfer_all.h"

namespace skivora {

namespace {

// Owns a handle from CreateFileA.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  // Closes the handle now; false when the system reports a failure.
  bool Close() {
    if (!Valid()) return true;
    const BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A name for a temporary file in the folder of `path`, no longer than the
// shortest output name, so that any output path the ANSI API takes has a
// temporary beside it; the caller creates it with CREATE_NEW and asks again
// while the name is taken.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  char name[16];
  std::snprintf(name, sizeof name, "~%x", counter.fetch_add(1) & 0xFFFF);
  return path.substr(0, NameStart(path, SystemPathRules())) + name;
}

}  // namespace

// ---- File streams ----------------------------------------------------------

struct TFileStream::Handle {
  FileHandle file;
  std::string path;  // the output, for a replacing stream
  std::string temp;  // the temporary file that becomes the output

  ~Handle() {
    file.Close();
    if (!temp.empty()) DeleteFileA(temp.c_str());
  }
};

TFileStream::TFileStream(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
TFileStream::TFileStream(TFileStream&&) noexcept = default;
TFileStream::~TFileStream() = default;

TFileStream TFileStream::OpenRead(const std::string& path) {
  // Others may read the template while it is open, but nobody may write it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw EFOpenError(path);
  auto handle = std::make_unique<Handle>();
  handle->file.Reset(file);
  return TFileStream(std::move(handle));
}

TFileStream TFileStream::CreateReplacing(const std::string& path) {
  // An existing output must be one this program could create anew with no
  // sharing: not read-only, not a folder, not open in another program, and
  // neither hidden nor system, which a create-always open with normal
  // attributes refuses.  The rename alone would replace any of them, and an
  // administrator's open would succeed on a read-only one.
  if (const DWORD attributes = GetFileAttributesA(path.c_str());
      attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                      FILE_ATTRIBUTE_SYSTEM)) {
      throw EFCreateError(path);
    }
    FileHandle probe(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid()) throw EFCreateError(path);
  }

  auto handle = std::make_unique<Handle>();
  for (int attempt = 0;; ++attempt) {
    std::string temp = TemporaryName(path);
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle->file.Reset(file);
      handle->temp = std::move(temp);
      break;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt > 0x10000) {
      throw EFCreateError(path);
    }
  }
  handle->path = path;
  return TFileStream(std::move(handle));
}

int64_t TFileStream::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_->file.Get(), &size)) throw EReadError();
  return size.QuadPart;
}

int64_t TFileStream::Position() const {
  LARGE_INTEGER zero{};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_->file.Get(), zero, &position, FILE_CURRENT)) throw EReadError();
  return position.QuadPart;
}

size_t TFileStream::Read(char* buffer, size_t count) {
  const HANDLE file = handle_->file.Get();
  return TransferAll(count, [&](size_t done, size_t n) -> size_t {
    DWORD moved = 0;
    return ReadFile(file, buffer + done, static_cast<DWORD>(n), &moved, nullptr) ? moved : 0;
  });
}

size_t TFileStream::Write(const char* buffer, size_t count) {
  const HANDLE file = handle_->file.Get();
  return TransferAll(count, [&](size_t done, size_t n) -> size_t {
    DWORD moved = 0;
    return WriteFile(file, buffer + done, static_cast<DWORD>(n), &moved, nullptr) ? moved : 0;
  });
}

void TFileStream::Commit() {
  if (!handle_->file.Close()) throw EWriteError();
  if (!MoveFileExA(handle_->temp.c_str(), handle_->path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw EFCreateError(handle_->path);
  }
  handle_->temp.clear();
}

// ---- Program and system ------------------------------------------------------

std::string ProgramFilePath() {
  // The buffer grows until the whole path fits: a path is never cut.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 0x10000) return {};  // longer than any path the system allows
    path.resize(path.size() * 2);
  }
}

namespace {

// The ANSI code page's lead bytes, when it has double-byte characters.
LeadBytes SystemLeadBytes() {
  LeadBytes lead;
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 2) return lead;
  for (size_t i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    lead.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
  }
  return lead;
}

}  // namespace

const PathRules& SystemPathRules() {
  static const PathRules rules{SystemLeadBytes(), "\\:", '\\'};
  return rules;
}

// ---- Directory search ----------------------------------------------------------

// The system's search needs no cache: each argument is one FindFirstFileA.
// The object keeps the name found last.
struct TDirectorySearch::Cache {
  std::string found;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string_view> TDirectorySearch::FindFirst(std::string_view directory,
                                                            std::string_view pattern) {
  struct Search {
    HANDLE handle;
    ~Search() {
      if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
  };
  WIN32_FIND_DATAA entry;
  const std::string path = std::string(directory) + std::string(pattern);
  const Search search{FindFirstFileA(path.c_str(), &entry)};
  if (search.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  cache_->found = entry.cFileName;
  return cache_->found;
}

}  // namespace skivora
