#include "main/qt/error_box.h"

#include <langinfo.h>
#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>
#include <QWindow>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/message_texts.h"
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

QString FromLocaleBytes(std::string_view bytes) {
  // Qt reads a UTF-8 locale's bytes, and the C locale's, as UTF-8 itself.
  if (MB_CUR_MAX == 1 || std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString text;
  std::mbstate_t state{};
  while (!bytes.empty()) {
    wchar_t wide = 0;
    const size_t n = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      text += QChar(QChar::ReplacementCharacter);
      state = {};
      bytes.remove_prefix(1);
      continue;
    }
    const char32_t code = static_cast<char32_t>(wide);
    text += QString::fromUcs4(&code, 1);
    bytes.remove_prefix(n == 0 ? 1 : n);
  }
  return text;
}

QString ErrorBoxText(const Exception& error) { return FromLocaleBytes(BoxMessage(error).Bytes()); }

QString WindowText(const char* text) { return FromLocaleBytes(LocalText(text)); }

QString FailureSummaryText(const FailureSummary& summary) {
  QStringList parts;
  for (const Exception& error : summary.named) parts << ErrorBoxText(error);
  if (summary.others > 0) {
    parts << FromLocaleBytes(
        FillDetail(LocalText(message::kOtherPicturesFailed), std::to_string(summary.others)));
  }
  return parts.join(QStringLiteral("\n\n"));
}

void TErrorBox::Show(const Exception& error) {
  if (command_line_mode_) PrintErrorLine(error);
  ShowText(ErrorBoxText(error));
}

void TErrorBox::ShowSummary(const std::vector<CopyFailure>& failures) {
  if (command_line_mode_) {
    for (const CopyFailure& failure : failures) PrintErrorLine(failure.error);
  }
  ShowText(FailureSummaryText(SummarizeFailures(failures)));
}

void TErrorBox::ShowText(const QString& text) {
  const MainWindowLowered lowered(main_window_);
  // No parent: the box belongs to the application, not to the main window.
  // TRANSLATORS: the program's name: the window's title and the error box's caption.
  QMessageBox box(QMessageBox::Critical, WindowText("Skivora"), text, QMessageBox::Ok);
  // TRANSLATORS: the error box's button.
  box.button(QMessageBox::Ok)->setText(WindowText("OK"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace skivora
