// Helpers of the tests that run under Wine: a temporary folder and whole-file
// access through the ANSI file API, Shift-JIS names, and errors by class.
#ifndef SKIVORA_TESTS_WINE_WIN_TEST_UTIL_H_
#define SKIVORA_TESTS_WINE_WIN_TEST_UTIL_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <set>
#include <string>
#include <string_view>

namespace skivora::testing {

// Removes a folder with everything in it.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// A fresh folder under the system's temporary folder, removed at the end.
class WinTempDir {
 public:
  WinTempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    for (;;) {
      wide_ = std::wstring(base) + L"skivora-test-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(++counter);
      if (CreateDirectoryW(wide_.c_str(), nullptr)) break;
    }
    char ansi[MAX_PATH * 2];
    const int n =
        WideCharToMultiByte(CP_ACP, 0, wide_.c_str(), -1, ansi, sizeof ansi, nullptr, nullptr);
    path_.assign(ansi, n > 0 ? static_cast<size_t>(n - 1) : 0);
  }
  ~WinTempDir() { RemoveTree(wide_); }
  WinTempDir(const WinTempDir&) = delete;
  WinTempDir& operator=(const WinTempDir&) = delete;

  // The folder's path in ANSI bytes, with a trailing "\".
  std::string Path() const { return path_ + "\\"; }
  std::string operator/(std::string_view name) const { return Path() + std::string(name); }
  // The same in UTF-16.
  std::wstring WidePath() const { return wide_ + L"\\"; }
  std::wstring operator/(std::wstring_view name) const { return WidePath() + std::wstring(name); }

 private:
  std::wstring wide_;
  std::string path_;
};

// Writes `bytes` to a file just created, and closes it.
inline bool WriteAndClose(HANDLE file, std::string_view bytes) {
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()),
                                             &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

inline bool WriteBytes(const std::string& path, std::string_view bytes) {
  return WriteAndClose(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr),
                       bytes);
}

inline bool WriteBytes(const std::wstring& path, std::string_view bytes) {
  return WriteAndClose(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr),
                       bytes);
}

// The file's bytes; "<missing>" when it cannot be read.
inline std::string ReadBytes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

// The names in a folder (ANSI), "." and ".." left out.
inline std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

// Shift-JIS names whose second byte is 0x5C, the byte of "\".
constexpr char kHyo[] = "\x95\x5C";  // 表
constexpr char kSo[] = "\x83\x5C";   // ソ
constexpr char kNo[] = "\x94\x5C";   // 能

// Runs `work` and returns the detail of the error it raised, by class.
template <typename Error, typename Work>
std::string DetailOf(Work work) {
  try {
    work();
  } catch (const Error& error) {
    return error.Detail();
  }
  return "<no error>";
}

}  // namespace skivora::testing

#endif  // SKIVORA_TESTS_WINE_WIN_TEST_UTIL_H_
