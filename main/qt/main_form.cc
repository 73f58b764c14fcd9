#include "main/qt/main_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>

#include <optional>

#include "main/command_line.h"
#include "main/error_display.h"
#include "main/qt/dropped_files.h"
#include "slideshow/slideshow.h"

namespace skivora {
namespace {

// The drop action to accept: a copy, or else a link, so that a file manager
// never takes the drop for a move and deletes the dropped files.
std::optional<Qt::DropAction> AcceptedAction(Qt::DropActions possible) {
  if (possible & Qt::CopyAction) return Qt::CopyAction;
  if (possible & Qt::LinkAction) return Qt::LinkAction;
  return std::nullopt;
}

}  // namespace

TMainForm::TMainForm(TStringList arguments, TErrorBox& errors)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      arguments_(std::move(arguments)),
      errors_(errors) {
  setObjectName(QStringLiteral("MainForm"));
  ApplySettings();
  // The system window comes into being here, still hidden.
  winId();
  errors_.SetMainWindow(this);
  FormCreate();
}

void TMainForm::ApplySettings() {
  setWindowTitle(WindowText("Skivora"));
  // The outer frame's top-left corner, exactly as stored.
  move(498, 257);
  // The client area; equal minimum and maximum sizes make the frame fixed.
  setFixedSize(240, 180);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  // Nothing is drawn with the font; it is the window's setting all the same.
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(15);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  setFont(font);
  setForegroundRole(QPalette::WindowText);
}

void TMainForm::FormCreate() {
  setAcceptDrops(true);
  if (arguments_.empty()) return;
  generation_failed_ = !RunReportingErrors([this] { GenerateFromArguments(arguments_); },
                                           [this](const Exception& error) { errors_.Show(error); });
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window restored from minimised gets a spontaneous show event; only the
  // first show counts.
  if (!event->spontaneous()) FormShow();
}

void TMainForm::FormShow() {
  if (arguments_.empty()) return;
  QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  const auto action = AcceptedAction(event->possibleActions());
  if (!action || DroppedFiles(*event->mimeData()).empty()) return;
  event->setDropAction(*action);
  event->accept();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const auto action = AcceptedAction(event->possibleActions());
  if (!action) return;
  event->setDropAction(*action);
  event->accept();
  // The list lives inside the work and is gone when an error is caught.  The
  // error is shown once the drop is over (the source is told it finished
  // when this handler returns), so the box never keeps the source waiting.
  std::optional<Exception> failure;
  RunReportingErrors(
      [event] {
        const TStringList files = DroppedFiles(*event->mimeData());
        GenerateFromFiles(files);
      },
      [&failure](const Exception& error) { failure = error; });
  if (failure) {
    QTimer::singleShot(0, this, [this, error = *failure] { errors_.Show(error); });
  }
}

}  // namespace skivora
