// The application's error display in the window shell: a modal message box,
// and in command-line mode also a line on standard error.
#ifndef SKIVORA_MAIN_QT_ERROR_BOX_H_
#define SKIVORA_MAIN_QT_ERROR_BOX_H_

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string_view>

#include "base/errors.h"
#include "main/background_copies.h"

namespace skivora {

// Text in the locale's character set (a message, a path) as Qt shows it;
// bytes that are no character of it become U+FFFD.
QString FromLocaleBytes(std::string_view bytes);

// The text of the box for `error`: its message as a box says it
// (BoxMessage), read in the locale's character set.
QString ErrorBoxText(const Exception& error);

// One of the window's texts in the user's language.
QString WindowText(const char* text);

// The text of the box that tells the failures of a run of small copies.
QString FailureSummaryText(const FailureSummary& summary);

class TErrorBox {
 public:
  explicit TErrorBox(bool command_line_mode) : command_line_mode_(command_line_mode) {}

  // The window that is disabled and taken out of the above layer while a box
  // is up.
  void SetMainWindow(QWidget* window) { main_window_ = window; }

  // Shows `error` and returns once the user has dismissed it.
  void Show(const Exception& error);
  // Shows the failures of a run of small copies in one box: the errors
  // SummarizeFailures names, and how many more pictures failed.  In
  // command-line mode each failure is also a line on standard error.
  void ShowSummary(const std::vector<CopyFailure>& failures);

 private:
  void ShowText(const QString& text);

  bool command_line_mode_;
  QPointer<QWidget> main_window_;
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_QT_ERROR_BOX_H_
