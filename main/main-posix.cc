// The program's entry on Linux.  When a display answers, the window shell
// (a module beside the program file) runs the program; without one,
// command-line mode generates headless and never loads the GUI libraries.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/message_texts.h"
#include "main/character_locale.h"
#include "main/command_line.h"
#include "main/copy_progress_line.h"
#include "main/error_display.h"
#include "main/shell_module.h"
#include "main/usage.h"
#include "platform/descriptor-posix.h"
#include "platform/platform.h"

namespace skivora {
namespace {

struct LibraryCloser {
  void operator()(void* library) const { dlclose(library); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

// True when an X server answers at $DISPLAY.  libxcb is loaded only to ask.
bool XServerAnswers() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const Library xcb(dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL));
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb.get(), "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb.get(), "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb.get(), "xcb_disconnect"));
  if (!connect || !has_error || !disconnect) return false;
  // xcb_connect never returns null; a failed connection reports its error
  // and still has to be disconnected.
  const std::unique_ptr<void, Disconnect> connection(connect(nullptr, nullptr), disconnect);
  return has_error(connection.get()) == 0;
}

// True when a Wayland compositor accepts a connection at $WAYLAND_DISPLAY.
bool WaylandAnswers() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return false;
  std::string path = name;
  if (path[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    path = std::string(runtime) + "/" + path;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const Descriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!connection.Valid()) return false;
  const auto* const target = reinterpret_cast<const sockaddr*>(&address);
  return connect(connection.Get(), target, sizeof address) == 0;
}

// The display the window can go to, if any.  A platform named in
// QT_QPA_PLATFORM is honoured: its entries ("xcb", "wayland...", "offscreen",
// separated by ";", each perhaps with ":options") are tried in order, and no
// other display is.  Qt's offscreen platform counts as a display (it draws
// into memory).  Otherwise X comes first, XWayland included: there the window
// keeps its place and stays on top, which a Wayland compositor decides itself.
std::optional<DisplayKind> AnsweringDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || !*platform) {
    if (XServerAnswers()) return DisplayKind::kX11;
    if (WaylandAnswers()) return DisplayKind::kWayland;
    return std::nullopt;
  }
  std::string_view entries = platform;
  while (!entries.empty()) {
    const std::string_view entry = entries.substr(0, entries.find(';'));
    entries.remove_prefix(std::min(entries.size(), entry.size() + 1));
    const std::string_view name = entry.substr(0, entry.find(':'));
    if (name == "offscreen") {
      // Qt is to take this entry alone, not the ones before it.
      setenv("QT_QPA_PLATFORM", std::string(entry).c_str(), 1);
      return DisplayKind::kOffscreen;
    }
    if (name == "xcb" && XServerAnswers()) return DisplayKind::kX11;
    if (name.starts_with("wayland") && WaylandAnswers()) return DisplayKind::kWayland;
  }
  return std::nullopt;
}

// Runs the program in the window shell.  Returns nothing when the shell
// cannot run, after saying why in `why`.
std::optional<int> RunWindowShell(int argc, char** argv, DisplayKind display, std::string& why) {
  const std::string program = ProgramFilePath();
  const std::string module =
      std::string(DirectoryPart(program, SystemPathRules())) + kShellModuleName;
  // The module stays loaded until the process ends: Qt registers exit
  // handlers that point into it.
  void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  const Library owner(library);
  if (!library) {
    why = dlerror();
    return std::nullopt;
  }
  const auto shell_main = reinterpret_cast<ShellMain*>(dlsym(library, kShellMainName));
  if (!shell_main) {
    why = dlerror();
    return std::nullopt;
  }
  const int code = shell_main(argc, argv, display);
  if (code == kNoWindowSystem) {
    why = "Wayland";
    return std::nullopt;
  }
  return code;
}

// Command-line mode without a window: each error goes to standard error.
// The small copies come after the outputs; a failure among them leaves the
// slideshow made, and the exit code 0.
int RunHeadless(std::span<const char* const> arguments) {
  TStringList files;
  const auto print = [](const Exception& error) { PrintErrorLine(error); };
  if (!RunReportingErrors(
          [&] { files = GenerateFromArguments(TStringList(arguments.begin(), arguments.end())); },
          print)) {
    return 1;
  }
  CopyProgressLine progress(isatty(STDERR_FILENO) == 1);
  RunReportingErrors([&] { MakeSmallCopies(files, progress); }, print);
  return 0;
}

}  // namespace
}  // namespace skivora

int main(int argc, char** argv) {
  using namespace skivora;
  // Command-line mode reads only the locale's character set, for its lead
  // bytes, and none at all when it surely has none; the whole locale and the
  // message catalogues are taken when a message is to be said (an error, the
  // usage), and by the window before it starts.
  if (MayHaveDoubleByteCharacters(CharacterLocaleName())) std::setlocale(LC_CTYPE, "");
  // Arguments are taken from argv as bytes, whatever their encoding.
  const std::span<const char* const> arguments(argv + (argc > 0), argc > 1 ? argc - 1 : 0);
  if (const auto code = AnswerInformationRequest(arguments)) return *code;

  std::string why;
  if (const auto display = AnsweringDisplay()) {
    SetUpMessages();
    if (const auto code = RunWindowShell(argc, argv, *display, why)) return *code;
  }
  if (!arguments.empty()) return RunHeadless(arguments);
  // Interactive mode needs the window.
  PrintErrorLine(why.empty()
                     ? Exception(MessageText("cannot open the window: no display to connect to"))
                     // TRANSLATORS: %s is why the window's module could not start.
                     : Exception(MessageText("cannot open the window (%s)"), why));
  return 1;
}
