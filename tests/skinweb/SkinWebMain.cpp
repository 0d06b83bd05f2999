// The main of the web-engine tests: a real (xcb) display under xvfb-run, the
// OpenGL contexts shared as the web engine needs, scripted prompts, the check
// that a screen reader can name every list and box. Without a display the
// tests skip.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "shell/Accessibility.h"
#include "support/AccessibleNames.h"

bool SkinWebDisplayAvailable = false;

int main(int argc, char** argv) {
  SkinWebDisplayAvailable = !qEnvironmentVariableIsEmpty("DISPLAY");
  qputenv("QT_QPA_PLATFORM", SkinWebDisplayAvailable ? QByteArray("xcb") : QByteArray("offscreen"));
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // What a screen reader reads, as the program's own application object has it.
  InstallAccessibility();
  InstallTraceSink();
  ::testing::InitGoogleTest(&argc, argv);
  // Every window a test shows is read as a screen reader reads it.
  InstallAccessibleNameCheck();
  return RUN_ALL_TESTS();
}
