#include "main/qt/main_form.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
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
      errors_(errors),
      // The copies' threads post their notes to the window's thread; notes
      // still queued when the window is gone are dropped with it.
      copies_([this](int run) {
        QMetaObject::invokeMethod(
            this, [this, run] { CopiesNote(run); }, Qt::QueuedConnection);
      }) {
  setObjectName(QStringLiteral("MainForm"));
  ApplySettings();
  // The system window comes into being here, still hidden.
  winId();
  errors_.SetMainWindow(this);
  FormCreate();
}

TMainForm::~TMainForm() { copies_.Stop(); }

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
  TStringList files;
  generation_failed_ = !RunReportingErrors([&] { files = GenerateFromArguments(arguments_); },
                                           [this](const Exception& error) { errors_.Show(error); });
  if (!generation_failed_) StartCopies(files);
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window restored from minimised gets a spontaneous show event; only the
  // first show counts.
  if (!event->spontaneous()) FormShow();
}

void TMainForm::FormShow() {
  // With copies to make, the window closes when they are made.
  if (arguments_.empty() || copies_.Active()) return;
  QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::StartCopies(const TStringList& files) {
  if (files.empty()) return;
  RunReportingErrors([&] { copies_.Start(files, ProgramTemplateFolder()); },
                     [this](const Exception& error) { errors_.Show(error); });
  UpdateBar();
}

void TMainForm::CopiesNote(int run) {
  if (run != copies_.Run()) return;  // of a run that was stopped
  UpdateBar();
  if (!copies_.TakeEnd()) return;
  const std::vector<CopyFailure> failures = copies_.Failures();
  if (!failures.empty()) errors_.ShowSummary(failures);
  if (!arguments_.empty()) close();
}

void TMainForm::UpdateBar() { update(0, height() - kBarHeight, width(), kBarHeight); }

void TMainForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!copies_.Active()) return;
  const BackgroundCopies::Count count = copies_.Progress();
  QPainter painter(this);
  const QRect bar(0, height() - kBarHeight, width(), kBarHeight);
  // The track, then the part done.
  painter.fillRect(bar, palette().color(QPalette::Mid));
  if (count.total > 0) {
    const int done = static_cast<int>(static_cast<int64_t>(width()) * count.done / count.total);
    painter.fillRect(QRect(0, bar.top(), done, kBarHeight), palette().color(QPalette::Highlight));
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Only whole copies are left: the pictures being made are finished first.
  copies_.Stop();
  QWidget::closeEvent(event);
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
  // A new drop ends the copies of the last one.
  copies_.Stop();
  UpdateBar();
  std::optional<Exception> failure;
  TStringList files;
  RunReportingErrors(
      [&] {
        files = DroppedFiles(*event->mimeData());
        GenerateFromFiles(files);
      },
      [&failure](const Exception& error) { failure = error; });
  if (failure) {
    QTimer::singleShot(0, this, [this, error = *failure] { errors_.Show(error); });
  } else {
    StartCopies(files);
  }
}

}  // namespace skivora
