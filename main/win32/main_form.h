// The program's one window: a small topmost drop target.
#ifndef SKIVORA_MAIN_WIN32_MAIN_FORM_H_
#define SKIVORA_MAIN_WIN32_MAIN_FORM_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "main/background_copies.h"
#include "main/win32/application.h"

namespace skivora {

// The window's stored settings.
struct FormLayout {
  static constexpr int kLeft = 498;
  static constexpr int kTop = 257;
  static constexpr int kClientWidth = 240;
  static constexpr int kClientHeight = 180;
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  static constexpr int kFontHeight = -15;
};
inline constexpr wchar_t kMainFormClass[] = L"TMainForm";
// Posted to the main window by the small copies' threads: wParam is the run.
inline constexpr UINT kCopiesNote = WM_APP + 1;
// The progress bar along the bottom edge while copies are made.
inline constexpr int kBarHeight = 4;
inline constexpr wchar_t kMainFormFont[] = L"ＭＳ Ｐゴシック";

class TMainForm {
 public:
  // Makes a slideshow from a file list.
  using Generator = std::function<void(const TStringList&)>;

  // Creates the window, hidden and topmost, owned by the application window,
  // then runs FormCreate.  `arguments` are the command-line arguments as
  // typed, in UTF-16 (none in interactive mode); `generate` makes the
  // slideshow of a drop.
  TMainForm(TApplication& application, std::vector<std::wstring> arguments,
            Generator generate = DefaultGenerator());
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  HWND Handle() const { return window_.Get(); }
  // True when the command-line generation raised an error.
  bool GenerationFailed() const { return generation_failed_; }
  // True while the small copies of the last slideshow are being made.
  bool MakingCopies() const { return copies_.Active(); }

  // Runs FormShow, then shows the window as `show_command` asks.
  void Show(int show_command);
  // Closing the main window ends the application, once the copies being
  // made are whole.
  void Close();

  static Generator DefaultGenerator();

 private:
  template <typename Window>
  friend LRESULT CALLBACK RouteToWindow(HWND, UINT, WPARAM, LPARAM);
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);

  // Returns the file list of the command-line slideshow, if one was made.
  TStringList FormCreate();
  void FormShow();
  // Starts the small copies of the slideshow just made from `files`, in the
  // background; a run still going was stopped before the slideshow.
  void StartCopies(const TStringList& files);
  // A note from the copies' threads, on the window's thread.
  void CopiesNote(int run);
  void InvalidateBar(bool erase);
  void Paint();
  void WMDropFiles(HDROP drop);
  // Gives the window its client size again after the frame has changed (a
  // screen of another resolution): sizes hold in pixels.
  void FitClientArea();

  // Owns the window's font.
  struct Font {
    HFONT handle;
    ~Font() {
      if (handle) DeleteObject(handle);
    }
  };

  TApplication& application_;
  std::vector<std::wstring> arguments_;
  Generator generate_;
  Font font_;
  WindowClass class_;
  WindowHandle window_;
  bool generation_failed_ = false;
  bool shown_ = false;  // FormShow ran
  BackgroundCopies copies_;
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_WIN32_MAIN_FORM_H_
