// File > Import > "IMDb Data..." in the program's own main window: the
// question, the download page, the file, and the import reported in the real
// progress window while the main window is disabled.
#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>

#include "core/Globals.h"
#include "core/Progress.h"
#include "database/DatabaseFiles.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "shell/frmProgress.h"
#include "support/TestSupport.h"

namespace {

// Runs the menu command against a new database holding one profile. The scripted answers are
// queued before the trigger, and the import has ended by the time the trigger returns, so a slot
// on the progress bar samples the window's state in between. What was asked, opened and stored is
// checked afterwards.
TEST(IMDbImportMenu, ImportsTheChosenListInTheRealProgressWindow) {
  TempUserData user;
  ScriptedPrompts answers;
  ScriptedPrompts::Scope scope(answers);
  InstallTrovalanWindow();
  std::unique_ptr<frmMain> window = startupServices().makeMainWindow();
  window->shutdownOnClose = false;
  DatabaseFolder = user.path();
  ProgressAborted = false;
  ASSERT_TRUE(CreateDatabase(user.file("films.mdb")));
  CurrentDatabase->executeChecked(
      "INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium, ProdYear) VALUES "
      "('Key_1', 'Title', 'Title', 'Owned', 'DVD', 1999)");
  const QString list = user.file("plot.list");
  // The entry Title (1999) has the title and year of the profile inserted above. The text expected
  // below lacks the PL: label but still has the BY: line.
  writeBytes(list, "CRC: 0x0  File: plot.list  Date: today\r\n\r\nPLOT SUMMARIES LIST\r\n===================\r\n\r\n"
                   "-------------------\r\nMV: Title (1999)\r\n\r\nPL: The plot.\r\n\r\nBY: someone\r\n"
                   "-------------------\r\n");

  frmProgress* shown = window->progressWindow();
  ASSERT_NE(shown, nullptr);
  // If the import reported elsewhere, the slot below would watch a bar that does not move.
  ASSERT_EQ(&progress(), static_cast<ProgressReporter*>(shown));
  bool disabledMeanwhile = false;
  // One sighting of the disabled state is enough, as the flag stays set; it stays false if the bar
  // reports no value.
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown,
                   [&](int) {
                     // The panes and every command wait; Exit and Switch Database stay (they stop the job).
                     disabledMeanwhile = disabledMeanwhile || (!window->centralWidget()->isEnabled() &&
                                                               !window->menuItem("mImport")->isEnabled() &&
                                                               window->menuItem("mExit")->isEnabled());
                   });
  // Both answers must be queued first, because the command asks while trigger() runs.
  answers.button(MsgResult::Yes).answer(list);
  window->menuItem(QStringLiteral("mImportIMDbData"))->trigger();

  // Stops here on too few prompts, since asked[0] and asked.back() need entries.
  ASSERT_GE(answers.asked.size(), 3u);
  EXPECT_EQ(answers.asked[0].title, "Import IMDb Data");
  EXPECT_EQ(answers.opened, std::vector<QString>{"https://www.imdb.com/interfaces#plain"});
  EXPECT_EQ(answers.asked.back().text, "Import of IMDbPlot finished.\r\nFound data for 1 profiles");
  EXPECT_EQ(CurrentDatabase->scalar("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'Key_1' AND "
                                    "InfoName = 'IMDbPlot'").toString(),
            "\r\n\r\nThe plot.\r\n\r\nBY: someone");
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(shown->windowTitle(), "Importing IMDb Data 'IMDbPlot'...");
  // The database is a global and does not go with the window; it is closed before the temporary
  // folder is destroyed at the end of the scope.
  CloseCurrentDatabase();
  window.reset();
}

}  // namespace
