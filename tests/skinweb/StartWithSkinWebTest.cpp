// The start of the program on a collection whose web pane is switched on,
// with the main window as the program builds it.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

// Prepares a collection file holding one title with two credits and a skin setting that is on but
// names no skin, then closes it and opens it again under a main window. Cancelling the chooser
// must switch the skin off and leave the title's details in the window's own panes. The results
// arrive through the event loop, so each step is awaited.
extern bool SkinWebDisplayAvailable;

namespace {


TEST(StartWithSkin, NoSkinChosenShowsTheSelectedTitleInFull) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  prompts.cancel();  // the skin chooser
  InstallTrovalanWindow();
  std::unique_ptr<frmMain> w = startupServices().makeMainWindow();
  w->shutdownOnClose = false;
  DatabaseFolder = user.path();
  const QString path = user.file("start.mdb");
  ASSERT_TRUE(CreateDatabase(path));
  auto exec = [](const QString& sql) { CurrentDatabase->executeChecked(sql); };
  exec("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium, ProdYear) "
       "VALUES ('Key_1', 'Batteries', 'Batteries', 'Owned', 'DVD', 1987)");
  exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES "
       "('Key_1', 'Hume Cronyn', 'Frank', 1, 1, 0), ('Key_1', 'Matthew Robbins', 'Director', 1, 0, 0)");
  // Both settings must be stored before the collection closes, because the later opening reads
  // them from the file.
  WriteDbInfo("EnableSkin", "True");
  WriteDbInfo("CurrentSkin", "");
  CloseCurrentDatabase();

  IsLoading = true;
  ASSERT_TRUE(OpenDatabase(path));
  IsLoading = false;
  w->resize(1200, 800);
  w->show();
  // An unchecked item alone could be the state before the chooser appeared, so a recorded prompt
  // is required too.
  ASSERT_TRUE(waitFor([&] { return !prompts.asked.empty() && !w->menuItem("mSkinEnable")->isChecked(); }));
  QApplication::processEvents();

  const auto& u = w->ui();
  // The checks below describe the selected title, so the test stops here without one.
  ASSERT_TRUE(waitFor([&] { return u.listSeries->currentItem() != nullptr; }));
  EXPECT_TRUE(waitFor([&] { return u.Split3->isVisible(); }));
  // Only Hume Cronyn has IsCast 1; Matthew Robbins, with 0, belongs to the crew.
  EXPECT_EQ_SOON(u.ListCast->topLevelItemCount(), 1);
  // The crew may fill either control, so their rows are added.
  EXPECT_TRUE(waitFor([&] { return u.ListCrew->topLevelItemCount() + u.treeCrew->topLevelItemCount() > 0; }));
  EXPECT_TRUE(waitFor([&] { return u.labelAwards->text().contains("Batteries"); })) << u.labelAwards->text().toStdString();
  w.reset();
  CloseCurrentDatabase();
}

}  // namespace
