// The application object in this process: how its windows are first shown,
// and what the system made of the program's manifest.
#include <gtest/gtest.h>

#include <vector>

#include "main/win32/application.h"
#include "main/win32/main_form.h"

namespace skivora {
namespace {

// Windows gives the first ShowWindow call of a process started with a show
// command that command in place of its own.  Wine does not, so the calls are
// recorded: the application window is shown without one, and the main
// window's show is the first and takes the start-up command.
TEST(FirstShow, TheMainWindowsShowIsTheFirstAndTakesTheStartupCommand) {
  using Call = TApplication::ShowCall;
  constexpr int kWithout = TApplication::kShownWithoutCommand;
  const struct {
    int start;
    int main_command;
  } cases[] = {
      {SW_SHOWNORMAL, SW_SHOWNORMAL},
      {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
      {SW_SHOWMINIMIZED, SW_SHOWNORMAL},  // every other command shows it normally
      {SW_SHOWDEFAULT, SW_SHOWNORMAL},
  };
  for (const auto& c : cases) {
    TApplication application(GetModuleHandleW(nullptr));
    std::vector<Call> shows;
    application.RecordShows(&shows);
    TMainForm form(application, {});
    PostQuitMessage(0);
    application.Run(c.start);
    EXPECT_EQ(shows, (std::vector<Call>{{application.Handle(), kWithout},
                                        {form.Handle(), c.main_command}}))
        << c.start;
    EXPECT_TRUE(IsWindowVisible(application.Handle()));
  }
  // Started minimised without activation: the first call minimises the
  // application window, as the start-up command would; the main window is
  // shown when the program is restored.
  TApplication application(GetModuleHandleW(nullptr));
  std::vector<Call> shows;
  application.RecordShows(&shows);
  TMainForm form(application, {});
  PostQuitMessage(0);
  application.Run(SW_SHOWMINNOACTIVE);
  application.Restore();
  EXPECT_EQ(shows, (std::vector<Call>{{application.Handle(), SW_SHOWMINNOACTIVE},
                                      {application.Handle(), SW_RESTORE},
                                      {form.Handle(), SW_SHOWNORMAL}}));
}

// The test program carries the program's resources, manifest included: what
// the system made of it is read back from this process.
TEST(Manifest, PerMonitorDpiAwareWithTheCommonControlsOfVisualStyles) {
  // Functions of Windows 10, looked up: the program's own headers stop at
  // its oldest Windows.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto lookup = [user32](const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(user32, name));
  };
  const auto get_context =
      reinterpret_cast<HANDLE(WINAPI*)()>(lookup("GetThreadDpiAwarenessContext"));
  const auto get_awareness =
      reinterpret_cast<int(WINAPI*)(HANDLE)>(lookup("GetAwarenessFromDpiAwarenessContext"));
  ASSERT_TRUE(get_context && get_awareness);
  EXPECT_EQ(get_awareness(get_context()), 2) << "DPI_AWARENESS_PER_MONITOR_AWARE";

  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof data;
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &data))
      << "no common controls 6 in the activation context";
}

}  // namespace
}  // namespace skivora
