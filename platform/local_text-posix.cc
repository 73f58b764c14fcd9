// Messages in the user's language on Linux: the C library's gettext, with
// the program's catalogues found beside the program in its build or in the
// installation's share/locale.
#include <libintl.h>
#include <sys/stat.h>

#include <clocale>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "platform/kernel_paths-posix.h"
#include "platform/platform.h"

namespace skivora {
namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the program's catalogues: locale/ beside the program file in
// the build; <prefix>/share/locale for a program installed as
// <prefix>/lib/skivora/skivora.  "" when the program's path is not known
// (the C library's own folder is used then).
std::string CatalogueFolder() {
  std::string folder;
  try {
    folder = ProgramFilePath();
  } catch (const Exception&) {
    return "";
  }
  folder = KernelFolderOf(folder);  // "<prefix>/lib/skivora/"
  if (IsFolder(folder + "locale")) return folder + "locale";
  for (int up = 0; up < 2; ++up) {
    if (folder.size() < 2) return "";
    folder = KernelFolderOf(std::string_view(folder).substr(0, folder.size() - 1));
  }
  return folder + "share/locale";
}

}  // namespace

void SetUpMessages() {
  static const bool done = [] {
    std::setlocale(LC_ALL, "");
    const std::string folder = CatalogueFolder();
    if (!folder.empty()) bindtextdomain(kMessageDomain, folder.c_str());
    textdomain(kMessageDomain);
    return true;
  }();
  (void)done;
}

std::string LocalText(const char* text) {
  if (!*text) return "";  // the key of the catalogue's header
  SetUpMessages();
  return dgettext(kMessageDomain, text);
}

std::string LocalText(const char* context, const char* text) {
  SetUpMessages();
  // The catalogue's key of a text with a context: the context, EOT, the text.
  const std::string key = std::string(context) + '\4' + text;
  const char* const found = dgettext(kMessageDomain, key.c_str());
  return found == key.c_str() ? text : found;
}

std::string ReasonText(int reason) {
  if (reason == 0) return "";
  SetUpMessages();
  return std::strerror(reason);
}

}  // namespace skivora
