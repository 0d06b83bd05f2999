// Pictures of the profile display in the assembled main window, for the
// developer to look at: the profile of TRV_DISPLAY_DB (a collection database)
// with the most cast and crew.
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "display/CreditCommands.h"
#include "display/ProfileDisplay.h"
#include "display/frmCover.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ShellWidgets.h"
#include "shell/Startup.h"
#include "ShotFolder.h"
#include "shell/ShellTestSupport.h"

// Loads the database named by TRV_DISPLAY_DB through the normal startup path, then drives the
// credit tabs, the appearances of a cast member and the cover window, saving a picture after each
// step. The window is registered as the main window before Form_Load and unregistered before it
// goes out of scope. A missing database name skips the test, while a missing picture folder fails
// it.
TEST(DisplayScreenshot, PanesOfAnImportedProfile) {
  const QString out = shotFolder();
  const QString db = qEnvironmentVariable("TRV_DISPLAY_DB");
  if (out.isEmpty()) return;
  if (db.isEmpty()) GTEST_SKIP() << "TRV_DISPLAY_DB names no collection database";
  FreshHome h;
  startupServices() = DefaultStartupServices();
  TrovalanWindow w;
  w.shutdownOnClose = false;
  setMainWindow(&w);
  ASSERT_TRUE(Form_Load(w, db));
  w.resize(1400, 900);
  w.show();
  // Takes the first title with more than five cast rows; the empty check below covers a collection
  // that has none.
  const QString id = CurrentDatabase
                         ->scalar("SELECT ProfileID FROM Profiles p WHERE (SELECT COUNT(*) FROM CastCrew c WHERE "
                                  "c.ProfileID = p.ProfileID) > 5 ORDER BY Title LIMIT 1")
                         .toString();
  ASSERT_FALSE(id.isEmpty());
  // Uses EXPECT, so one failed save does not stop the remaining pictures.
  auto shot = [&](const QString& name) {
    QTest::qWait(300);
    EXPECT_TRUE(w.grab().save(out + "/" + name, "PNG"));
  };
  w.menuItem("mCrewTreeView")->setChecked(true);
  // Tab numbers count from 1 and the bar from 0, so tab 2 is index 1 and gives tab2.png. Tab 1
  // comes last and stays in front for the appearances picture.
  for (int tab : {2, 3, 1}) {
    w.ui().tabMain->bar()->setCurrentIndex(tab - 1);
    w.UpdateCredits(id);
    w.GetProfileInfos(id, false, true);
    shot(QStringLiteral("tab%1.png").arg(tab));
  }
  QTreeWidget* cast = w.ui().ListCast;
  cast->setCurrentItem(cast->topLevelItem(0));
  w.display().Commands().ListSelectionShown(cast);
  shot("appearances.png");
  w.display().CoverPressed(Qt::RightButton);
  frmCover* cover = CoverWindow(nullptr, false);
  ASSERT_TRUE(cover);
  QTest::qWait(300);
  EXPECT_TRUE(cover->grab().save(out + "/cover.png", "PNG"));
  cover->close();
  setMainWindow(nullptr);
  CloseCurrentDatabase();
  RemoveTempDataFolder();
}
