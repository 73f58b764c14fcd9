// The tests' probe: reads the Windows program's windows back through the
// Win32 API and works them as a user would.  Prints key=value lines (UTF-8).
//
//   probe window             the main window's geometry, styles and stacking
//   probe minimize           minimises it, then restores the program's button
//   probe close              closes the main window
//   probe box [keep]         reads the error box, then presses OK (unless keep)
//   probe launch SHOW FILE COMMAND-LINE
//                            starts a program (CreateProcessW: the command
//                            line in Unicode) with the show command SHOW; for
//                            7 (minimised, not activated) reports whether FILE
//                            exists while it waits, then restores it; else
//                            reports whether the window is maximised and
//                            closes it; then prints the exit code
//   probe long-names FOLDER NAME...
//                            the long name of each entry NAME of FOLDER (a
//                            short name names the same entry)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 20000;

void Print(const std::string& key, const std::wstring& value) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value.c_str(), -1, bytes.data(), n, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);
  const std::string line = key + "=" + bytes + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}
void Print(const std::string& key, long long value) { Print(key, std::to_wstring(value)); }

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}
std::wstring TextOf(HWND window) {
  wchar_t text[2048] = {};
  GetWindowTextW(window, text, 2048);
  return text;
}

// The first top-level window of class `class_name` (of process `pid`, when
// not 0) that is visible, or any when `visible_only` is false.
HWND FindTopLevel(const wchar_t* class_name, DWORD pid, bool visible_only) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, class_name, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (pid != 0 && owner != pid) continue;
    if (!visible_only || IsWindowVisible(window)) return window;
  }
  return nullptr;
}

template <typename Found>
HWND WaitFor(Found found, HANDLE process = nullptr) {
  for (int waited = 0; waited < kTimeoutMs; waited += 20) {
    if (HWND window = found()) return window;
    if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return nullptr;
    Sleep(20);
  }
  return nullptr;
}

bool Has(LONG_PTR bits, LONG_PTR flag) { return (bits & flag) == flag; }

void PrintRect(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  Print("rect", std::to_wstring(rect.right - rect.left) + L"x" +
                    std::to_wstring(rect.bottom - rect.top) + L"+" + std::to_wstring(rect.left) +
                    L"+" + std::to_wstring(rect.top));
}

void ReportWindow(HWND main) {
  RECT frame;
  GetWindowRect(main, &frame);
  RECT client;
  GetClientRect(main, &client);
  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(main, GWL_EXSTYLE);
  const HWND owner = GetWindow(main, GW_OWNER);
  Print("class", ClassOf(main));
  Print("caption", TextOf(main));
  Print("left", frame.left);
  Print("top", frame.top);
  Print("client_width", client.right - client.left);
  Print("client_height", client.bottom - client.top);
  Print("title_bar", Has(style, WS_CAPTION));
  Print("system_menu", Has(style, WS_SYSMENU));
  Print("minimize_box", Has(style, WS_MINIMIZEBOX));
  Print("maximize_box", Has(style, WS_MAXIMIZEBOX));
  Print("sizing_border", Has(style, WS_THICKFRAME));
  Print("topmost", Has(ex_style, WS_EX_TOPMOST));
  Print("own_taskbar_button", Has(ex_style, WS_EX_APPWINDOW));
  Print("children", GetWindow(main, GW_CHILD) != nullptr);
  Print("zoomed", IsZoomed(main) != FALSE);
  Print("owner_class", ClassOf(owner));
  Print("owner_title", TextOf(owner));
  Print("owner_tool_window", Has(GetWindowLongPtrW(owner, GWL_EXSTYLE), WS_EX_TOOLWINDOW));
  Print("owner_visible", IsWindowVisible(owner) != FALSE);
  PrintRect(main);
}

int Window() {
  const HWND main = WaitFor([] { return FindTopLevel(L"TMainForm", 0, true); });
  if (!main) return Print("error", L"no main window"), 2;
  ReportWindow(main);
  return 0;
}

int Minimize() {
  const HWND main = WaitFor([] { return FindTopLevel(L"TMainForm", 0, true); });
  if (!main) return Print("error", L"no main window"), 2;
  const HWND application = GetWindow(main, GW_OWNER);
  SendMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Print("minimized_main_visible", IsWindowVisible(main) != FALSE);
  Print("minimized_application_iconic", IsIconic(application) != FALSE);
  SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
  Print("restored_main_visible", IsWindowVisible(main) != FALSE);
  Print("restored_main_iconic", IsIconic(main) != FALSE);
  Print("restored_application_iconic", IsIconic(application) != FALSE);
  return 0;
}

int Close() {
  const HWND main = WaitFor([] { return FindTopLevel(L"TMainForm", 0, true); });
  if (!main) return Print("error", L"no main window"), 2;
  PostMessageW(main, WM_CLOSE, 0, 0);
  return 0;
}

HWND ErrorBox() {
  HWND found = FindTopLevel(L"#32770", 0, true);
  return found && TextOf(found) == L"Skivora" ? found : nullptr;
}

int Box(bool keep) {
  const HWND box = WaitFor(ErrorBox);
  if (!box) return Print("error", L"no error box"), 2;
  DWORD pid = 0;
  GetWindowThreadProcessId(box, &pid);
  Print("caption", TextOf(box));
  Print("text", TextOf(GetDlgItem(box, 0xFFFF)));
  Print("owner_class", ClassOf(GetWindow(box, GW_OWNER)));
  Print("ok_button", GetDlgItem(box, IDOK) != nullptr);
  Print("cancel_button", GetDlgItem(box, IDCANCEL) != nullptr);
  bool icon = false;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (SendMessageW(child, STM_GETICON, 0, 0) != 0) icon = true;
  }
  Print("icon", icon);
  if (const HWND main = FindTopLevel(L"TMainForm", pid, false)) {
    Print("main_visible", IsWindowVisible(main) != FALSE);
    Print("main_enabled", IsWindowEnabled(main) != FALSE);
    Print("main_topmost", Has(GetWindowLongPtrW(main, GWL_EXSTYLE), WS_EX_TOPMOST));
  }
  PrintRect(box);
  if (!keep) PostMessageW(box, WM_COMMAND, IDOK, 0);
  return 0;
}

int Launch(int show, const std::wstring& file, const std::wstring& command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  std::wstring line = command_line;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return Print("error", L"cannot start the program"), 2;
  }
  CloseHandle(process.hThread);
  const DWORD pid = process.dwProcessId;
  if (show == SW_SHOWMINNOACTIVE) {
    const HWND application = WaitFor(
        [pid] {
          HWND found = FindTopLevel(L"SkivoraApplication", pid, false);
          return found && IsIconic(found) ? found : nullptr;
        },
        process.hProcess);
    if (!application) return Print("error", L"the program was not minimised"), 2;
    Sleep(300);  // time for anything that should not happen
    Print("application_iconic", IsIconic(application) != FALSE);
    const HWND main = FindTopLevel(L"TMainForm", pid, false);
    Print("main_visible", main && IsWindowVisible(main));
    Print("outputs_written", GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES);
    Print("running", WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT);
    PostMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
  } else {
    // In command-line mode the program may have ended before it is seen.
    const HWND main =
        WaitFor([pid] { return FindTopLevel(L"TMainForm", pid, true); }, process.hProcess);
    if (main) {
      Print("zoomed", IsZoomed(main) != FALSE);
      PostMessageW(main, WM_CLOSE, 0, 0);
    }
  }
  DWORD code = 259;
  if (WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hProcess);
  Print("exit_code", code);
  return 0;
}

int LongNames(const std::wstring& folder, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) {
    const std::wstring path = folder + L"\\" + name;
    wchar_t full[2048] = {};
    const DWORD n = GetLongPathNameW(path.c_str(), full, 2048);
    const std::wstring found = n > 0 && n < 2048 ? full : L"<none>";
    Print("long_name", found.substr(found.find_last_of(L'\\') + 1));
  }
  return 0;
}

}  // namespace

int main() {
  // The arguments in Unicode, as Wine takes them from the Unix command line.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::vector<std::wstring> args(argv, argv + argc);
  LocalFree(argv);
  const std::wstring command = argc > 1 ? args[1] : L"";
  if (command == L"window") return Window();
  if (command == L"minimize") return Minimize();
  if (command == L"close") return Close();
  if (command == L"box") return Box(argc > 2 && args[2] == L"keep");
  if (command == L"launch" && argc == 5) return Launch(std::stoi(args[2]), args[3], args[4]);
  if (command == L"long-names" && argc >= 3)
    return LongNames(args[2], {args.begin() + 3, args.end()});
  std::fputs(
      "usage: probe window|minimize|close|box [keep]|launch SHOW FILE COMMAND-LINE|"
      "long-names FOLDER NAME...\n",
      stderr);
  return 2;
}
