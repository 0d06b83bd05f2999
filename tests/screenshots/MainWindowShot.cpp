// The README's picture of the main window with an open database.
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include "database/DatabaseFiles.h"
#include "shell/frmMain.h"
#include "ShotFolder.h"
#include "shell/ShellTestSupport.h"

namespace {
// Creates an empty database in a fresh home folder and pictures the main window after the regular
// startup has loaded it. The database is closed after its creation so that Form_Load opens it by
// path. The window is unregistered before the database closes and the temporary folder goes.
TEST(Screenshot, MainWindowWithOpenDatabase) {
  const QString folder = shotFolder();
  if (folder.isEmpty()) return;
  const QString out = folder + "/screenshot-main.png";
  FreshHome h;
  startupServices() = DefaultStartupServices();
  const QString path = h.home.path() + "/My Collection.mdb";
  ASSERT_TRUE(CreateDatabase(path));
  CloseCurrentDatabase();
  BareMainWindow w;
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
