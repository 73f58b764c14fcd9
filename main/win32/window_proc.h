// Routes a window's messages to the C++ object that made the window: the
// object passes itself as the creation parameter, and its Dispatch answers.
#ifndef SKIVORA_MAIN_WIN32_WINDOW_PROC_H_
#define SKIVORA_MAIN_WIN32_WINDOW_PROC_H_

#include <windows.h>

namespace skivora {

template <typename Window>
LRESULT CALLBACK RouteToWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->Handle() == window) {
    try {
      return self->Dispatch(message, wparam, lparam);
    } catch (...) {
      return 0;  // nothing may unwind through the system's frames
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace skivora

#endif  // SKIVORA_MAIN_WIN32_WINDOW_PROC_H_
