// The program's entry on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "main/split_command_line.h"
#include "main/win32/application.h"
#include "main/win32/main_form.h"
#include "main/win32/win_text.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace skivora;
  TApplication application(instance);
  application.SetTitle(kApplicationTitle);
  // The command line in UTF-16: a name outside the ANSI code page is taken
  // as typed, not as the ANSI command line's stand-in for it.
  std::vector<std::wstring> arguments =
      SplitCommandLine(std::wstring_view(GetCommandLineW()), AnsiWidth);
  application.SetCommandLineMode(!arguments.empty());
  TMainForm form(application, std::move(arguments));
  application.Run(StartupShowCommand());
  // 1 tells a script that the command-line generation failed.
  return form.GenerationFailed() ? 1 : 0;
}
