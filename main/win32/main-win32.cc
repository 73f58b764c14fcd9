// The program's entry on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "main/split_command_line.h"
#include "main/win32/application.h"
#include "main/win32/main_form.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace skivora;
  TApplication application(instance);
  application.SetTitle(kApplicationTitle);
  std::vector<std::string> arguments = SplitCommandLine(GetCommandLineA());
  application.SetCommandLineMode(!arguments.empty());
  TMainForm form(application, std::move(arguments));
  application.Run(StartupShowCommand());
  // 1 tells a script that the command-line generation failed.
  return form.GenerationFailed() ? 1 : 0;
}
