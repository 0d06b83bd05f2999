// The main of every test program: an offscreen QApplication, the trace sink,
// and a scripted prompt default so that no test ever waits for a click.
#include <QApplication>
#include <gtest/gtest.h>

#include "core/Trace.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  InstallTraceSink();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
