// The program's one window: a small, fixed, always-on-top drop target.
#ifndef SKIVORA_MAIN_QT_MAIN_FORM_H_
#define SKIVORA_MAIN_QT_MAIN_FORM_H_

#include <QWidget>

#include <string>

#include "base/bytes.h"
#include "main/background_copies.h"
#include "main/qt/error_box.h"

namespace skivora {

class TMainForm : public QWidget {
 public:
  // Creates the window with its settings, hidden and above other windows,
  // then runs FormCreate.  `arguments` are the command-line file arguments,
  // none in interactive mode; `errors` shows what fails.
  TMainForm(TStringList arguments, TErrorBox& errors);
  ~TMainForm() override;

  // True when the command-line generation failed.
  bool GenerationFailed() const { return generation_failed_; }
  // True while the small copies of the last slideshow are being made.
  bool MakingCopies() const { return copies_.Active(); }

  // The progress bar along the bottom edge while copies are made.
  static constexpr int kBarHeight = 4;

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ApplySettings();
  // Registers the window as a drop target and, in command-line mode,
  // generates the slideshow of the arguments.
  void FormCreate();
  // In command-line mode asks for the window to be closed, which ends the
  // program once the event loop takes the request.
  void FormShow();
  // Starts the small copies of the slideshow just made from `files`, in the
  // background; a run still going was stopped before the slideshow.
  void StartCopies(const TStringList& files);
  // A note from the copies' threads, on the window's thread.
  void CopiesNote(int run);
  void UpdateBar();

  TStringList arguments_;
  TErrorBox& errors_;
  bool generation_failed_ = false;
  BackgroundCopies copies_;
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_QT_MAIN_FORM_H_
