#include "main/qt/error_box.h"

#include <QMessageBox>
#include <QWindow>

#include "main/error_display.h"
#include "platform/platform.h"

namespace skivora {
namespace {

// Takes the main window out of the user's way while a box is up: disabled
// and no longer above other windows; puts both back when destroyed.
class MainWindowLowered {
 public:
  explicit MainWindowLowered(QWidget* window) : window_(window) {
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
  ~MainWindowLowered() {
    if (!window_) return;
    if (QWindow* handle = window_->windowHandle()) handle->setFlags(flags_);
    window_->setEnabled(enabled_);
  }
  MainWindowLowered(const MainWindowLowered&) = delete;
  MainWindowLowered& operator=(const MainWindowLowered&) = delete;

 private:
  QPointer<QWidget> window_;
  bool enabled_ = true;
  Qt::WindowFlags flags_;
};

}  // namespace

QString ErrorBoxText(const Exception& error) {
  QString text = ComposeMessage<QString>(
      error,
      [](std::string_view part) {
        return QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
      },
      [](std::string_view detail) {
        return QString::fromLocal8Bit(detail.data(), static_cast<qsizetype>(detail.size()));
      });
  if (TakesFullStop(error.Message(), SystemPathRules().lead_bytes)) text += QLatin1Char('.');
  return text;
}

void TErrorBox::Show(const Exception& error) {
  if (command_line_mode_) PrintErrorLine(error.Message());
  const MainWindowLowered lowered(main_window_);
  // No parent: the box belongs to the application, not to the main window.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Skivora"), ErrorBoxText(error),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace skivora
