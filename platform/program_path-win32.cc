// The running program's file on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "base/errors.h"
#include "platform/platform.h"

namespace skivora {

std::string ProgramFilePath() {
  // Without the program's path there is no template folder to read: the
  // error names the folder, as it would be found beside a program in the
  // current folder, rather than reading a template folder that happens to be
  // there.
  const EFOpenError unknown("template\\");
  // The buffer grows until the whole path fits: a path is never cut.
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw unknown;
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    if (path.size() >= 0x10000) throw unknown;  // longer than any path the system allows
    path.resize(path.size() * 2);
  }
}

}  // namespace skivora
