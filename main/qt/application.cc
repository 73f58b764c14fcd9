#include "main/qt/application.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "main/qt/error_box.h"
#include "main/qt/main_form.h"

namespace skivora {
namespace {

// The icon's two pictures, 16 colours each.
#include "main/qt/icons/skivora-16.xpm"
#include "main/qt/icons/skivora-32.xpm"

}  // namespace

void SetUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Skivora"));
  QApplication::setApplicationDisplayName(WindowText("Skivora"));
  // Ties the windows to the installed skivora.desktop entry.
  QApplication::setDesktopFileName(QStringLiteral("skivora"));
  QIcon icon;
  icon.addPixmap(QPixmap(skivora_16_xpm));
  icon.addPixmap(QPixmap(skivora_32_xpm));
  QApplication::setWindowIcon(icon);
  // The error box is the last window when the main window is closed while
  // it is up; the program ends with the main window alone.
  QApplication::setQuitOnLastWindowClosed(true);
}

int RunApplication(const std::vector<std::string>& arguments) {
  TErrorBox errors(!arguments.empty());
  TMainForm form(arguments, errors);
  form.show();
  const int loop = QApplication::exec();
  if (form.GenerationFailed()) return 1;
  return loop;
}

}  // namespace skivora
