#include "main/win32/application.h"

#include "main/error_display.h"
#include "main/win32/main_form.h"
#include "main/win32/win_text.h"
#include "main/win32/window_proc.h"

namespace skivora {

namespace {

constexpr wchar_t kApplicationClass[] = L"SkivoraApplication";

// While an error box is up, the main window is disabled and not topmost;
// both come back when the box closes.
class MainWindowLowered {
 public:
  explicit MainWindowLowered(HWND window) : window_(window) {
    if (!window_) return;
    enabled_ = EnableWindow(window_, FALSE) == FALSE;
    topmost_ = (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (topmost_) SetStacking(HWND_NOTOPMOST);
  }
  ~MainWindowLowered() {
    if (!window_) return;
    if (topmost_) SetStacking(HWND_TOPMOST);
    EnableWindow(window_, enabled_);
  }
  MainWindowLowered(const MainWindowLowered&) = delete;
  MainWindowLowered& operator=(const MainWindowLowered&) = delete;

 private:
  void SetStacking(HWND after) const {
    constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(window_, after, 0, 0, 0, 0, kFlags);
    if (after == HWND_NOTOPMOST && (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
      // Some systems (Wine) keep an owned window topmost here: take it out
      // of its owner's group for the call, then give it back its owner.
      const LONG_PTR owner = GetWindowLongPtrW(window_, GWLP_HWNDPARENT);
      SetWindowLongPtrW(window_, GWLP_HWNDPARENT, 0);
      SetWindowPos(window_, after, 0, 0, 0, 0, kFlags);
      SetWindowLongPtrW(window_, GWLP_HWNDPARENT, owner);
    }
  }
  HWND window_;
  BOOL enabled_ = TRUE;
  bool topmost_ = false;
};

}  // namespace

// ---- Window classes ------------------------------------------------------------

WindowClass::WindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                         HBRUSH background)
    : instance_(instance), name_(name) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = procedure;
  description.hInstance = instance;
  // Shared icons belong to the system, which frees them with the program.
  description.hIcon = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIcon), IMAGE_ICON, 32, 32, LR_SHARED));
  description.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIcon), IMAGE_ICON, 16, 16, LR_SHARED));
  description.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  description.hbrBackground = background;
  description.lpszClassName = name;
  RegisterClassExW(&description);
}

WindowClass::~WindowClass() { UnregisterClassW(name_, instance_); }

// ---- The application ------------------------------------------------------------

TApplication::TApplication(HINSTANCE instance)
    : instance_(instance),
      class_(instance, kApplicationClass, RouteToWindow<TApplication>, nullptr) {
  // A zero-sized captioned popup: never seen, but visible to the shell, so
  // it carries the taskbar button of the whole program.
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
  window_.Reset(
      CreateWindowExW(0, kApplicationClass, kApplicationTitle,
                      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, left,
                      top, 0, 0, nullptr, nullptr, instance, this));
  if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
  }
}

TApplication::~TApplication() = default;

void TApplication::SetTitle(const std::wstring& title) { SetWindowTextW(Handle(), title.c_str()); }

bool TApplication::HandleErrors(const std::function<void()>& work) {
  return RunReportingErrors(work, [this](const Exception& error) { ShowException(error); });
}

void TApplication::ShowException(const Exception& error) {
  if (command_line_mode_) WriteErrorLine(error);
  ShowBox(ErrorBoxText(error));
}

void TApplication::ShowFailures(const std::vector<CopyFailure>& failures) {
  if (command_line_mode_) {
    for (const CopyFailure& failure : failures) WriteErrorLine(failure.error);
  }
  ShowBox(FailureSummaryText(SummarizeFailures(failures)));
}

void TApplication::ShowBox(const std::wstring& text) {
  const MainWindowLowered lowered(main_form_ ? main_form_->Handle() : nullptr);
  MessageBoxW(Handle(), text.c_str(), kApplicationTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::WriteErrorLine(const Exception& error) const {
  // Only when the program was given a standard error handle (a script that
  // runs it); started from the shell's window, it has none.
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::string line = ErrorLine(AnsiErrorText(error));
  DWORD written = 0;
  WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

int TApplication::Run(int show_command) {
  if (show_command == SW_SHOWMINNOACTIVE) {
    // Only the taskbar button appears; the main window is shown, and its
    // show handler runs, when the user restores the program.
    Show(Handle(), SW_SHOWMINNOACTIVE);
    show_pending_ = true;
  } else {
    // The taskbar button first, without spending the first ShowWindow call:
    // the main window's show takes the start-up show command.
    ShowWithoutCommand(Handle());
    ShowMainForm(show_command);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

bool TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ShowMainForm(int show_command) {
  show_pending_ = false;
  if (main_form_) main_form_->Show(show_command);
}

void TApplication::Minimize() {
  if (main_form_) Show(main_form_->Handle(), SW_HIDE);
  Show(Handle(), SW_MINIMIZE);
}

void TApplication::Restore() {
  Show(Handle(), SW_RESTORE);
  if (!main_form_) return;
  if (show_pending_) {
    ShowMainForm(SW_SHOWNORMAL);
  } else {
    Show(main_form_->Handle(), SW_SHOW);
  }
  if (IsWindowVisible(main_form_->Handle())) SetForegroundWindow(main_form_->Handle());
}

void TApplication::Show(HWND window, int command) {
  if (show_record_) show_record_->push_back({window, command});
  ShowWindow(window, command);
}

void TApplication::ShowWithoutCommand(HWND window) {
  if (show_record_) show_record_->push_back({window, kShownWithoutCommand});
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TApplication::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          return 0;
        case SC_RESTORE:
          Restore();
          return 0;
        case SC_CLOSE:
          if (main_form_) main_form_->Close();
          return 0;
      }
      break;
    case WM_CLOSE:
      if (main_form_) main_form_->Close();
      return 0;
    case WM_SETFOCUS:
      // The taskbar button activates the application window: pass the focus
      // on to the main window when it can take it.
      if (main_form_ && IsWindowVisible(main_form_->Handle()) &&
          IsWindowEnabled(main_form_->Handle())) {
        SetFocus(main_form_->Handle());
        return 0;
      }
      break;
  }
  return DefWindowProcW(Handle(), message, wparam, lparam);
}

int StartupShowCommand() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
}

}  // namespace skivora
