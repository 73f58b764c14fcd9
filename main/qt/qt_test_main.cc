// Runs the window shell's tests inside one QApplication: on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another (the suite also runs them on
// xcb under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "main/qt/application.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // As the shell does: the locale and the catalogues (beside the tests in
  // locale/) before Qt starts.
  skivora::SetUpMessages();
  int qt_argc = 1;
  // The tests read what the shell writes to standard error; Qt's own notes
  // (the offscreen platform reports what it cannot do) would mix in.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  QApplication application(qt_argc, argv);
  skivora::SetUpApplication();
  return RUN_ALL_TESTS();
}
