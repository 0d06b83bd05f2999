// What no longer is selected, or no longer exists, is shown nowhere: not in
// the caption, the medium badge, the awards pane or the profile window; and
// the commands that need a record ask for one.
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "display/ProfileDisplay.h"
#include "profilewin/frmProfile.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "support/LayoutCheck.h"

namespace {
// A click on the start of the row's title (the row is wider than the pane).
void clickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers keys = {}) {
  const QRect at = list->visualItemRect(list->topLevelItem(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, QPoint(at.left() + 8, at.center().y()));
}
}  // namespace

TEST_F(MainWindowTest, ADeselectedProfileIsShownNowhere) {
  sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium) VALUES ('Key_1', 'Heat', 'Heat', 'Owned', 'DVD')");
  main().GetMovieNames();
  ReportList* list = window->ui().listSeries;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  clickRow(list, 0);
  ASSERT_TRUE(press({"View", "Profile Information"}));
  QPointer<frmProfile> info = qobject_cast<frmProfile*>(shownWindow("frmProfile"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->windowTitle(), "Profile Information - Heat");
  EXPECT_TRUE(window->windowTitle().contains("Heat"));
  EXPECT_FALSE(window->ui().picMedium->pixmap().isNull());

  clickRow(list, 0, Qt::ControlModifier);  // the only selected row is deselected
  ASSERT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(window->windowTitle(), ProfileDisplay::MainWindowTitle());
  EXPECT_TRUE(window->ui().picMedium->pixmap().isNull());
  EXPECT_EQ(info->windowTitle(), "Profile Information");
  EXPECT_FALSE(info->recordShown());
  prompts.asked.clear();
  ASSERT_TRUE(press({"Edit", "Edit Profile..."}));
  EXPECT_EQ(messages(), QStringList{"Please select a profile or episode first!"});
  EXPECT_EQ(shownWindow("frmEditProfile"), nullptr);
}

TEST_F(MainWindowTest, ARemovedSeriesIsShownNowhereAndEditSeriesAsksForOne) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Show', 'Show')");
  sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) "
      "VALUES ('Key_S101', '01', 'Pilot', '1', 'Key_S')");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) "
      "VALUES ('Emmy', 2005, 'Best Drama', 'Show', 1, 'X', 0)");
  main().ChangeMode(false);
  ReportList* list = window->ui().listSeries;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  clickRow(list, 0);
  ASSERT_EQ(CurrentSeriesID, "Key_S");
  EXPECT_TRUE(window->windowTitle().contains("Show"));
  EXPECT_GT(window->ui().treeAwards->topLevelItemCount(), 0);

  prompts.button(MsgResult::Yes);
  ASSERT_TRUE(press({"Edit", "Remove Series"}));
  EXPECT_EQ(one("SELECT COUNT(*) FROM TVSeries"), "0");
  EXPECT_EQ(window->windowTitle(), ProfileDisplay::MainWindowTitle());
  EXPECT_EQ(window->ui().treeAwards->topLevelItemCount(), 0);
  EXPECT_EQ(window->ui().labelAwards->text(), "Awards");
  EXPECT_EQ(window->ui().listEpisodes->topLevelItemCount(), 0);

  prompts.asked.clear();
  ASSERT_TRUE(press({"Edit", "Edit Series..."}));
  EXPECT_EQ(messages(), QStringList{"Please select a series first!"});
  EXPECT_EQ(shownWindow("frmEditSeries"), nullptr);
  EXPECT_EQ(one("SELECT COUNT(*) FROM TVSeries"), "0");
}

TEST_F(MainWindowTest, AFifthCollectionTypeTabFitsTheStripAtTheDefaultSize) {
  sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType) VALUES ('Key_1', 'Heat', 'Heat', 'Laserdisc')");
  // The size and panes of a first start.
  window->resize(PixelsFromTwips(17000), PixelsFromTwips(11000));
  window->ApplySplitterPositions();
  main().ReloadColTypeTabs();
  QApplication::processEvents();
  QTabBar* bar = window->ui().tabColList->bar();
  ASSERT_EQ(bar->count(), 5);
  // Whichever tab is chosen, every tab is shown whole, "All" first.
  for (int chosen : {4, 0}) {
    bar->setCurrentIndex(chosen);
    QApplication::processEvents();
    for (int i = 0; i < bar->count(); ++i)
      EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    EXPECT_EQ(bar->tabRect(0).left(), 0);
  }
  // No caption is cut short by the smaller room beside it.
  EXPECT_TRUE(LayoutFaults(window.get()).filter("cut caption").isEmpty()) << LayoutFaults(window.get()).join("\n").toStdString();
}
