// The window shell is a module loaded at run time (skivora-qt.so beside the
// program file), so that command-line mode without a display never loads the
// GUI libraries.  This is the one entry the program looks up in it.
#ifndef SKIVORA_MAIN_SHELL_MODULE_H_
#define SKIVORA_MAIN_SHELL_MODULE_H_

namespace skivora {

// The module's file name, beside the program file.
inline constexpr char kShellModuleName[] = "skivora-qt.so";
// The name of the entry, of type ShellMain.
inline constexpr char kShellMainName[] = "SkivoraShellMain";

// Which kind of display answered before the module was loaded.
enum class DisplayKind : int { kX11 = 1, kWayland = 2, kOffscreen = 3 };

// Returned by the entry when no window system can be used after all (a
// Wayland display without Qt's Wayland support): the program goes on as if
// there were no display.
inline constexpr int kNoWindowSystem = -1;

// Runs the program with its window: `argv` as main() received it, whose
// items after the first are the file arguments (command-line mode when there
// is any).  Returns the exit code.
using ShellMain = int(int argc, char** argv, DisplayKind display);

}  // namespace skivora

#endif  // SKIVORA_MAIN_SHELL_MODULE_H_
