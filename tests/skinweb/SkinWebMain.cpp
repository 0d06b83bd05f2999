// The main of the web-engine tests: a real (xcb) display under xvfb-run, the
// OpenGL contexts shared as the web engine needs, scripted prompts. Without a
// display the tests skip.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/Trace.h"

bool SkinWebDisplayAvailable = false;

int main(int argc, char** argv) {
  SkinWebDisplayAvailable = !qEnvironmentVariableIsEmpty("DISPLAY");
  qputenv("QT_QPA_PLATFORM", SkinWebDisplayAvailable ? QByteArray("xcb") : QByteArray("offscreen"));
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  InstallTraceSink();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
