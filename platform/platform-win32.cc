// The system services on Windows, through the ANSI forms of the Win32 API:
// every path is bytes in the system's ANSI code page, as the rest of the
// program holds it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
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

// Whether the output `path` may be replaced: missing, or one this program
// could create anew with no sharing: not read-only, not a folder, not open in
// another program, and neither hidden nor system, which a create-always open
// with normal attributes refuses.  The rename alone would replace any of
// them, and an administrator's open would succeed on a read-only one.
bool Replaceable(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                    FILE_ATTRIBUTE_SYSTEM)) {
    return false;
  }
  const FileHandle probe(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return probe.Valid();
}

// The temporary files of an output are named "~", two hex digits of a hash of
// the output's name and one hex digit for a slot: four ASCII bytes, so that
// any output path the ANSI API takes ("ss.js" is the shortest output name)
// has room for a temporary beside it, and no byte of the name can be taken
// for half of a double-byte character.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr size_t kTemporarySlots = 16;
constexpr size_t kTemporaryNameSize = 4;

// "~" and the hash digits of the temporaries of the output named `name`.
std::string TemporaryPrefix(std::string_view name) {
  // FNV-1a with ASCII letters folded, as the system compares names: "SS.JS"
  // gets the temporaries of "ss.js".  A trail byte folded as well only lets
  // another name share the slots.
  uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(FoldAscii(c));
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash ^= hash >> 8;
  return {'~', kHexDigits[(hash >> 4) & 0xF], kHexDigits[hash & 0xF]};
}

// Whether `name` is a temporary name starting with `prefix`, in any letter
// case, as the system finds names.
bool IsTemporaryName(std::wstring_view name, std::string_view prefix) {
  if (name.size() != kTemporaryNameSize) return false;
  const auto upper = [](wchar_t c) -> wchar_t {
    return c >= L'a' && c <= L'f' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  };
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (upper(name[i]) != static_cast<wchar_t>(prefix[i])) return false;
  }
  const wchar_t slot = upper(name.back());
  return (slot >= L'0' && slot <= L'9') || (slot >= L'A' && slot <= L'F');
}

// Removes the temporaries with `prefix` in `folder` that a killed program
// left: hidden regular files of the temporaries' shape.  A temporary that a
// live stream holds is open with no sharing, and stays.  One whose stream
// had made it visible just before the rename stays too: it takes a slot, not
// more.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAW entry;
  const FindHandle search{
      FindFirstFileW((WidenAnsi(folder) + WidenAnsi(prefix) + L"?").c_str(), &entry)};
  if (search.handle == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD attributes = entry.dwFileAttributes;
    if (!(attributes & FILE_ATTRIBUTE_HIDDEN) ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !IsTemporaryName(entry.cFileName, prefix)) {
      continue;
    }
    // The name is ASCII: its bytes are the same in every code page.
    std::string name;
    for (const wchar_t c : std::wstring_view(entry.cFileName)) name += static_cast<char>(c);
    DeleteFileA((folder + name).c_str());
  } while (FindNextFileW(search.handle, &entry));
}

}  // namespace

// ---- File streams ----------------------------------------------------------

struct TFileStream::Handle {
  FileHandle file;
  std::string path;  // the file as named (for a replacing stream, the output)
  std::string temp;  // the temporary file that becomes the output; empty once it has
  bool finished = false;
  bool ready = false;  // visible and closed: only the rename is left

  ~Handle() {
    file.Close();
    if (!temp.empty()) DeleteFileA(temp.c_str());
  }

  // The new content on the disk; the temporary has all its room there.
  void Finish() {
    if (finished) return;
    if (!FlushFileBuffers(file.Get())) throw EWriteError(path);
    finished = true;
  }

  // Does for the temporary what can fail before it replaces the output.
  void Ready() {
    if (ready) return;
    Finish();
    // The hidden attribute goes, the others stay (the archive bit tells
    // backups that the output changed); zero times are left as they are.
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic)) {
      throw EFCreateError(path);
    }
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    if (!SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof basic)) {
      throw EFCreateError(path);
    }
    if (!file.Close()) throw EWriteError(path);
    ready = true;
  }

  // The rename returns once it is on the disk (write-through).
  void Replace() {
    if (temp.empty()) return;  // in place already
    if (!MoveFileExA(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw EFCreateError(path);
    }
    temp.clear();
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
  handle->path = path;
  return TFileStream(std::move(handle));
}

TFileStream TFileStream::CreateReplacing(const std::string& path) {
  if (!Replaceable(path)) throw EFCreateError(path);

  const size_t name_start = NameStart(path, SystemPathRules());
  const std::string folder = path.substr(0, name_start);
  const std::string prefix = TemporaryPrefix(std::string_view(path).substr(name_start));
  RemoveStaleTemporaries(folder, prefix);

  // Hidden while it exists, and open with no sharing, so that nobody deletes
  // it (another run's clean-up included) while it is written.
  auto handle = std::make_unique<Handle>();
  for (size_t slot = 0;; ++slot) {
    if (slot == kTemporarySlots) throw EFCreateError(path);
    std::string temp = folder + prefix + kHexDigits[slot];
    HANDLE file = CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle->file.Reset(file);
      handle->temp = std::move(temp);
      break;
    }
    // Taken, or still being deleted (which the system reports as access
    // denied): the next slot.  In a folder the user may not write, every
    // slot is denied.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED) {
      throw EFCreateError(path);
    }
  }
  handle->path = path;
  return TFileStream(std::move(handle));
}

const std::string& TFileStream::Path() const { return handle_->path; }

int64_t TFileStream::Size() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle_->file.Get(), &size)) throw EReadError(handle_->path);
  return size.QuadPart;
}

int64_t TFileStream::Position() const {
  LARGE_INTEGER zero{};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_->file.Get(), zero, &position, FILE_CURRENT)) {
    throw EReadError(handle_->path);
  }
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

void TFileStream::Finish() { handle_->Finish(); }

void TFileStream::Commit() {
  TFileStream* const self = this;
  CommitAll({&self, 1});
}

void TFileStream::CommitAll(std::span<TFileStream* const> outputs) {
  for (TFileStream* output : outputs) output->handle_->Ready();
  // The outputs are checked again last, just before the renames: one opened
  // in another program since its stream started fails here, before any output
  // is replaced, rather than at its own rename.
  for (TFileStream* output : outputs) {
    const Handle& h = *output->handle_;
    if (!h.temp.empty() && !Replaceable(h.path)) throw EFCreateError(h.path);
  }
  for (TFileStream* output : outputs) output->handle_->Replace();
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
