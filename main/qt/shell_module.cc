// The entry of the window shell module.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>

#include <cstdio>
#include <string>
#include <vector>

#include "main/qt/application.h"
#include "main/shell_module.h"
#include "platform/platform.h"

namespace {

// Picks Qt's platform for the display that answered.  False when none fits.
bool ChoosePlatform(skivora::DisplayKind display) {
  using skivora::DisplayKind;
  switch (display) {
    case DisplayKind::kOffscreen:
      return true;  // asked for by QT_QPA_PLATFORM already
    case DisplayKind::kX11:
      qputenv("QT_QPA_PLATFORM", "xcb");
      return true;
    case DisplayKind::kWayland: {
      const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
      if (plugins.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty()) {
        return false;
      }
      qputenv("QT_QPA_PLATFORM", "wayland");
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SkivoraShellMain(
    int argc, char** argv, skivora::DisplayKind display) {
  if (!ChoosePlatform(display)) return skivora::kNoWindowSystem;
  // The user's locale and the message catalogues, before Qt starts threads.
  skivora::SetUpMessages();
  // Sizes and the font hold in pixels whatever the screen's scale.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The file arguments are bytes from argv.  Qt sees the program name only,
  // so that no file name is taken for one of its options (-style, -display...).
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  // Nothing but the program's own errors goes to standard error: Qt's notes
  // about its environment (a missing runtime folder, say) are dropped.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
  });
  QApplication application(qt_argc, qt_argv);
  skivora::SetUpApplication();
  return skivora::RunApplication(arguments);
}
