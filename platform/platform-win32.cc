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
#include "platform/platform-win32.h"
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

// Owns a search handle from FindFirstFileW.
struct FindHandle {
  HANDLE handle;
  ~FindHandle() {
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
  }
};

// ANSI bytes as UTF-16, as the ANSI API itself reads them.
std::wstring WidenAnsi(std::string_view bytes) { return Widen(bytes, CP_ACP); }

// The name a directory entry goes by in the ANSI code page: its long name
// when the code page holds it, else its short name when it has one.
std::optional<std::string> AnsiEntryName(const WIN32_FIND_DATAW& entry) {
  if (std::optional<std::string> name = ExactAnsi(entry.cFileName)) return name;
  if (entry.cAlternateFileName[0] == L'\0') return std::nullopt;
  return ExactAnsi(entry.cAlternateFileName);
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

// The system's search needs no cache: each argument is one FindFirstFileW.
// The object keeps the name found last.
struct TDirectorySearch::Cache {
  std::string found;
};

TDirectorySearch::TDirectorySearch() : cache_(std::make_unique<Cache>()) {}
TDirectorySearch::~TDirectorySearch() = default;

std::optional<std::string_view> TDirectorySearch::FindFirst(std::string_view directory,
                                                            std::string_view pattern) {
  // Searched in UTF-16, so that an entry whose name the code page cannot hold
  // comes back by its short name, never as a look-alike or "?" of another.
  const std::wstring wide_directory = WidenAnsi(directory);
  WIN32_FIND_DATAW entry;
  const FindHandle search{FindFirstFileW((wide_directory + WidenAnsi(pattern)).c_str(), &entry)};
  if (search.handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> name = AnsiEntryName(entry);
  if (!name) throw EFOpenErrorW(wide_directory + entry.cFileName);
  cache_->found = *std::move(name);
  return cache_->found;
}

// ---- Names outside the code page ---------------------------------------------

std::wstring Widen(std::string_view bytes, unsigned code_page) {
  if (bytes.empty() || bytes.size() > INT_MAX) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), n);
  return text;
}

std::string Narrow(std::wstring_view text, unsigned code_page) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::optional<std::string> ExactAnsi(std::wstring_view text) {
  if (text.empty()) return std::string();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  // A UTF-8 code page holds every character; it takes no default character.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const used = utf8 ? nullptr : &used_default;
  const int n = WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, used);
  if (n <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, flags, text.data(), size, bytes.data(), n, nullptr, used);
  if (used_default || WidenAnsi(bytes) != text) return std::nullopt;
  return bytes;
}

std::string AnsiPath(std::wstring_view path) {
  if (std::optional<std::string> bytes = ExactAnsi(path)) return *std::move(bytes);
  // Component by component: only what the code page cannot hold is replaced,
  // so a name it holds keeps its long form beside a folder that must not.
  std::string result;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find_first_of(L"\\/:", start);
    const std::wstring_view component =
        path.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
    if (std::optional<std::string> bytes = ExactAnsi(component)) {
      result += *bytes;
    } else {
      WIN32_FIND_DATAW entry;
      const std::wstring wanted(path.substr(0, start + component.size()));
      const FindHandle search{FindFirstFileW(wanted.c_str(), &entry)};
      std::optional<std::string> name;
      if (search.handle != INVALID_HANDLE_VALUE) name = AnsiEntryName(entry);
      if (!name) throw EFOpenErrorW(std::wstring(path));
      result += *name;
    }
    if (end == std::wstring_view::npos) return result;
    result += static_cast<char>(path[end]);
    start = end + 1;
  }
}

namespace {

// `name` in the code page, with each character the code page lacks written
// as <U+XXXX>.
std::string AnsiWithCodePoints(std::wstring_view name) {
  std::string bytes;
  for (size_t i = 0; i < name.size();) {
    // One character: a surrogate pair, or one unit.
    const bool pair =
        i + 1 < name.size() && IS_HIGH_SURROGATE(name[i]) && IS_LOW_SURROGATE(name[i + 1]);
    const std::wstring_view character = name.substr(i, pair ? 2 : 1);
    i += character.size();
    if (std::optional<std::string> held = ExactAnsi(character)) {
      bytes += *held;
      continue;
    }
    const unsigned long code_point =
        pair ? 0x10000 + ((character[0] - 0xD800ul) << 10) + (character[1] - 0xDC00ul)
             : character[0];
    char text[16];
    std::snprintf(text, sizeof text, "<U+%04lX>", code_point);
    bytes += text;
  }
  return bytes;
}

}  // namespace

EFOpenErrorW::EFOpenErrorW(std::wstring name)
    : EFOpenError(AnsiWithCodePoints(name)), name_(std::move(name)) {}

}  // namespace skivora
