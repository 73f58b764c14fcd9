// The program's one window: a small, fixed, always-on-top drop target.
#ifndef SKIVORA_MAIN_QT_MAIN_FORM_H_
#define SKIVORA_MAIN_QT_MAIN_FORM_H_

#include <QWidget>

#include <string>

#include "base/bytes.h"
#include "main/qt/error_box.h"

namespace skivora {

class TMainForm : public QWidget {
 public:
  // Creates the window with its settings, hidden and above other windows,
  // then runs FormCreate.  `arguments` are the command-line file arguments,
  // none in interactive mode; `errors` shows what fails.
  TMainForm(TStringList arguments, TErrorBox& errors);

  // True when the command-line generation failed.
  bool GenerationFailed() const { return generation_failed_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ApplySettings();
  // Registers the window as a drop target and, in command-line mode,
  // generates the slideshow of the arguments.
  void FormCreate();
  // In command-line mode asks for the window to be closed, which ends the
  // program once the event loop takes the request.
  void FormShow();

  TStringList arguments_;
  TErrorBox& errors_;
  bool generation_failed_ = false;
};

}  // namespace skivora

#endif  // SKIVORA_MAIN_QT_MAIN_FORM_H_
