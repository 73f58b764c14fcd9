// The application object of the Windows program: a hidden top-level window
// that carries the taskbar button and owns the main window and every error
// box, the message loop, and the error display.
#ifndef SKIVORA_MAIN_WIN32_APPLICATION_H_
#define SKIVORA_MAIN_WIN32_APPLICATION_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "main/background_copies.h"

namespace skivora {

class TMainForm;

// The title: the taskbar button's text and every error box's caption.
inline constexpr wchar_t kApplicationTitle[] = L"Skivora";
// The resource number of the application icon.
inline constexpr int kApplicationIcon = 1;

// Owns a window class registration.
class WindowClass {
 public:
  WindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HBRUSH background);
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  const wchar_t* Name() const { return name_; }

 private:
  HINSTANCE instance_;
  const wchar_t* name_;
};

// Owns a window; destroys it on destruction.
class WindowHandle {
 public:
  WindowHandle() = default;
  explicit WindowHandle(HWND window) : window_(window) {}
  ~WindowHandle() {
    if (window_) DestroyWindow(window_);
  }
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;
  HWND Get() const { return window_; }
  void Reset(HWND window) {
    if (window_) DestroyWindow(window_);
    window_ = window;
  }

 private:
  HWND window_ = nullptr;
};

class TApplication {
 public:
  explicit TApplication(HINSTANCE instance);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return window_.Get(); }
  void SetTitle(const std::wstring& title);

  // In command-line mode each error is also written to standard error.
  void SetCommandLineMode(bool on) { command_line_mode_ = on; }
  // The main window: the one the error box disables, and whose closing ends
  // the program.
  void SetMainForm(TMainForm* form) { main_form_ = form; }

  // Runs `work`; an error that escapes it is shown by the error display.
  // Returns false when an error was shown.
  bool HandleErrors(const std::function<void()>& work);
  // The error display: a modal box owned by the application window (and, in
  // command-line mode, a line on standard error).
  void ShowException(const Exception& error);
  // Shows the failures of a run of small copies in one box (the errors
  // SummarizeFailures names, and how many more pictures failed); in
  // command-line mode each is also a line on standard error.
  void ShowFailures(const std::vector<CopyFailure>& failures);

  // Shows the main window as `show_command` (the start-up show command)
  // asks, then takes and dispatches messages until the application is
  // terminated.  Returns the wParam of the quit message.
  int Run(int show_command);
  // Takes and dispatches the messages waiting now; false once a quit request
  // was taken.
  bool ProcessMessages();
  // Posts the quit request that ends Run().
  void Terminate();

  // Minimises the whole application to its taskbar button, and back.
  void Minimize();
  void Restore();

  // Every show and hide of the program's windows goes through these two.
  // Windows gives a process's first ShowWindow call of its main window the
  // start-up show command in place of its own; ShowWithoutCommand shows a
  // window by SetWindowPos, which leaves that call to the main window.
  void Show(HWND window, int command);
  void ShowWithoutCommand(HWND window);
  // The calls in the order they were made, for a test.
  struct ShowCall {
    HWND window;
    int command;  // kShownWithoutCommand for ShowWithoutCommand
    bool operator==(const ShowCall&) const = default;
  };
  static constexpr int kShownWithoutCommand = -1;
  void RecordShows(std::vector<ShowCall>* record) { show_record_ = record; }

 private:
  template <typename Window>
  friend LRESULT CALLBACK RouteToWindow(HWND, UINT, WPARAM, LPARAM);
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  void ShowMainForm(int show_command);
  void WriteErrorLine(const Exception& error) const;
  void ShowBox(const std::wstring& text);

  HINSTANCE instance_;
  WindowClass class_;
  WindowHandle window_;
  TMainForm* main_form_ = nullptr;
  bool command_line_mode_ = false;
  bool show_pending_ = false;  // started minimised: the main window waits for a restore
  std::vector<ShowCall>* show_record_ = nullptr;
};

// The show command the program was started with.
int StartupShowCommand();

}  // namespace skivora

#endif  // SKIVORA_MAIN_WIN32_APPLICATION_H_
