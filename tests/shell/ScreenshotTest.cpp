// A picture of the main window with an open database, for the documentation:
// runs only when TRV_SCREENSHOT names the PNG file to write (under a real
// display, e.g. xvfb-run).
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include "database/DatabaseFiles.h"
#include "shell/frmMain.h"
#include "ShellTestSupport.h"

namespace {
TEST(Screenshot, MainWindowWithOpenDatabase) {
  const QString out = QString::fromLocal8Bit(qgetenv("TRV_SCREENSHOT"));
  if (out.isEmpty()) GTEST_SKIP() << "TRV_SCREENSHOT not set";
  FreshHome h;
  startupServices() = DefaultStartupServices();
  const QString path = h.home.path() + "/My Collection.mdb";
  ASSERT_TRUE(CreateDatabase(path));
  CloseCurrentDatabase();
  frmMain w;
  setMainWindow(&w);
  ASSERT_TRUE(Form_Load(w, path));
  w.show();
  QTest::qWait(500);
  ASSERT_TRUE(w.grab().save(out, "PNG"));
  w.shutdownOnClose = false;
  setMainWindow(nullptr);
  CloseCurrentDatabase();
  RemoveTempDataFolder();
}
}  // namespace
