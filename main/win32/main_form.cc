#include "main/win32/main_form.h"

#include "main/command_line.h"
#include "main/win32/window_proc.h"
#include "platform/ansi_names-win32.h"
#include "platform/platform.h"
#include "slideshow/slideshow.h"

namespace skivora {

namespace {

// Releases a drop with DragFinish when it goes out of scope.
class DropRelease {
 public:
  explicit DropRelease(HDROP drop) : drop_(drop) {}
  ~DropRelease() { DragFinish(drop_); }
  DropRelease(const DropRelease&) = delete;
  DropRelease& operator=(const DropRelease&) = delete;

 private:
  HDROP drop_;
};

// Sent to a window of a per-monitor aware program when its screen's
// resolution changes; lParam points to the suggested new frame.
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

HFONT CreateFormFont() {
  return CreateFontW(FormLayout::kFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, kMainFormFont);
}

}  // namespace

TMainForm::Generator TMainForm::DefaultGenerator() {
  return [](const TStringList& files) { GenerateFromFiles(files); };
}

TMainForm::TMainForm(TApplication& application, std::vector<std::wstring> arguments,
                     Generator generate)
    : application_(application),
      arguments_(std::move(arguments)),
      generate_(std::move(generate)),
      font_{CreateFormFont()},
      class_(application.Instance(), kMainFormClass, RouteToWindow<TMainForm>,
             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))),
      // The copies' threads post their notes; one posted to a window that is
      // gone is dropped by the system.
      copies_([this](int run) {
        PostMessageW(window_.Get(), kCopiesNote, static_cast<WPARAM>(run), 0);
      }) {
  // The stored position is the outer frame's; the outer size follows from
  // the client size and the frame.  Sizes are pixels: no scaling for the
  // screen's resolution.
  RECT frame{0, 0, FormLayout::kClientWidth, FormLayout::kClientHeight};
  AdjustWindowRectEx(&frame, FormLayout::kStyle, FALSE, 0);
  window_.Reset(CreateWindowExW(0, kMainFormClass, kApplicationTitle, FormLayout::kStyle,
                                FormLayout::kLeft, FormLayout::kTop, frame.right - frame.left,
                                frame.bottom - frame.top, application.Handle(), nullptr,
                                application.Instance(), this));
  FitClientArea();
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (HMENU menu = GetSystemMenu(Handle(), FALSE)) {
    EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
  }
  application_.SetMainForm(this);
  TStringList files;
  generation_failed_ = !application_.HandleErrors([&] { files = FormCreate(); });
  if (!generation_failed_) StartCopies(files);
}

TMainForm::~TMainForm() {
  copies_.Stop();
  application_.SetMainForm(nullptr);
}

TStringList TMainForm::FormCreate() {
  DragAcceptFiles(Handle(), TRUE);
  if (arguments_.empty()) return {};
  TStringList arguments;
  arguments.reserve(arguments_.size());
  for (const std::wstring& argument : arguments_) arguments.push_back(AnsiPath(argument));
  return GenerateFromArguments(std::move(arguments));
}

void TMainForm::FormShow() {
  shown_ = true;
  // With copies to make, the window closes when they are made.
  if (!arguments_.empty() && !copies_.Active()) Close();
}

void TMainForm::StartCopies(const TStringList& files) {
  if (files.empty()) return;
  application_.HandleErrors([&] { copies_.Start(files, ProgramTemplateFolder()); });
  InvalidateBar(false);
}

void TMainForm::CopiesNote(int run) {
  if (run != copies_.Run()) return;  // of a run that was stopped
  InvalidateBar(false);
  if (!copies_.TakeEnd()) return;
  InvalidateBar(true);
  const std::vector<CopyFailure> failures = copies_.Failures();
  if (!failures.empty()) application_.ShowFailures(failures);
  // A program started minimised closes when it is restored, as without copies.
  if (!arguments_.empty() && shown_) Close();
}

void TMainForm::InvalidateBar(bool erase) {
  RECT bar{0, FormLayout::kClientHeight - kBarHeight, FormLayout::kClientWidth,
           FormLayout::kClientHeight};
  InvalidateRect(Handle(), &bar, erase ? TRUE : FALSE);
}

void TMainForm::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(Handle(), &paint);
  if (copies_.Active()) {
    RECT client;
    GetClientRect(Handle(), &client);
    // The track, then the part done.
    RECT bar{0, client.bottom - kBarHeight, client.right, client.bottom};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNSHADOW));
    const BackgroundCopies::Count count = copies_.Progress();
    if (count.total > 0) {
      bar.right = static_cast<LONG>(static_cast<int64_t>(client.right) * count.done / count.total);
      FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
  }
  EndPaint(Handle(), &paint);
}

void TMainForm::Show(int show_command) {
  application_.HandleErrors([this] { FormShow(); });
  const bool maximized = show_command == SW_SHOWMAXIMIZED;
  application_.Show(Handle(), maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void TMainForm::Close() {
  // Only whole copies are left: the pictures being made are finished first.
  copies_.Stop();
  application_.Terminate();
}

void TMainForm::WMDropFiles(HDROP drop) {
  TStringList files;
  const DropRelease release(drop);  // released before the list, also on an error
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  files.reserve(count);
  for (UINT i = 0; i < count; ++i) {
    // Each path gets the room it needs: a path longer than 259 characters
    // is taken whole.
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size()));
    path.resize(path.find(L'\0'));
    files.push_back(AnsiPath(path));
  }
  // A new drop ends the copies of the last one.
  copies_.Stop();
  InvalidateBar(true);
  generate_(files);
  StartCopies(files);
}

void TMainForm::FitClientArea() {
  RECT frame;
  RECT client;
  if (!GetWindowRect(Handle(), &frame) || !GetClientRect(Handle(), &client)) return;
  const int width = FormLayout::kClientWidth - (client.right - client.left);
  const int height = FormLayout::kClientHeight - (client.bottom - client.top);
  if (width == 0 && height == 0) return;
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left + width,
               frame.bottom - frame.top + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TMainForm::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DROPFILES:
      application_.HandleErrors([this, wparam] { WMDropFiles(reinterpret_cast<HDROP>(wparam)); });
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_MINIMIZE) {
        application_.Minimize();
        return 0;
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case kCopiesNote:
      CopiesNote(static_cast<int>(wparam));
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.handle);
    case kDpiChanged: {
      // Moved to a screen of another resolution: the frame follows the
      // system's new metrics, the client area keeps its pixels, and the
      // window goes where the system places it.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      FitClientArea();
      return 0;
    }
  }
  return DefWindowProcW(Handle(), message, wparam, lparam);
}

}  // namespace skivora
