// The main of every test program: an offscreen QApplication, the trace sink,
// a scripted prompt default so that no test ever waits for a click, and the
// check that a screen reader can name every list and box a test shows.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "shell/TrovalanApplication.h"
#include "support/AccessibleNames.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  TrovalanApplication app(argc, argv);  // the program's own, with its safety net
  InstallTraceSink();
  ::testing::InitGoogleTest(&argc, argv);
  // Every window a test shows is read as a screen reader reads it.
  InstallAccessibleNameCheck();
  return RUN_ALL_TESTS();
}
