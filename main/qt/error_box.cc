#include "main/qt/error_box.h"

#include <QMessageBox>
#include <QWindow>

#include <cstdio>

#include "main/error_display.h"
#include "platform/platform.h"

namespace skivora {
namespace {

// Takes the main window out of the user's way while a box is up: disabled
// and no longer above other windows; puts both back when destroyed.
class TMainWindowAside {
 public:
  explicit TMainWindowAside(QWidget* window) : window_(window) {
    if (!window_) return;
    enabled_ = window_->isEnabled();
    window_->setEnabled(false);
    // QWindow::setFlags changes the window-manager state in place, where
    // QWidget::setWindowFlags would hide the window.
    if (QWindow* handle = window_->windowHandle()) {
      flags_ = handle->flags();
      handle->setFlags(flags_ & ~Qt::WindowStaysOnTopHint);
    }
  }
  ~TMainWindowAside() {
    if (!window_) return;
    if (QWindow* handle = window_->windowHandle()) handle->setFlags(flags_);
    window_->setEnabled(enabled_);
  }
  TMainWindowAside(const TMainWindowAside&) = delete;
  TMainWindowAside& operator=(const TMainWindowAside&) = delete;

 private:
  QPointer<QWidget> window_;
  bool enabled_ = true;
  Qt::WindowFlags flags_;
};

}  // namespace

QString ErrorBoxText(const Exception& error) {
  const std::string& message = error.Message();
  const std::string shown = DisplayText(message, SystemPathRules().lead_bytes);
  const std::string& text = error.Text();
  const size_t slot = text.find("%s");
  QString result;
  if (slot == std::string::npos) {
    result = QString::fromStdString(text);
  } else {
    result = QString::fromUtf8(text.data(), static_cast<qsizetype>(slot));
    const std::string& detail = error.Detail();
    result += QString::fromLocal8Bit(detail.data(), static_cast<qsizetype>(detail.size()));
    result +=
        QString::fromUtf8(text.data() + slot + 2, static_cast<qsizetype>(text.size() - slot - 2));
  }
  // The rule's "." (the only byte DisplayText adds).
  if (shown.size() > message.size()) result += QString::fromStdString(shown.substr(message.size()));
  return result;
}

void TErrorBox::Show(const Exception& error) {
  if (command_line_mode_) {
    const std::string line = ErrorLine(DisplayText(error.Message(), SystemPathRules().lead_bytes));
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  const TMainWindowAside aside(main_window_);
  // No parent: the box belongs to the application, not to the main window.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Skivora"), ErrorBoxText(error),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace skivora
