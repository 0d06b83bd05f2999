// The episode assignment window: the series tree, the two lists, the
// commands that move episodes between them, the window's exclusivity and
// what it leaves behind when it closes.
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/INIFile.h"
#include "database/AuditHooks.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "tvdata/EpisodeAssignment.h"
#include "tvdata/SeriesController.h"
#include "tvdata/frmAssignEpisodes.h"
#include "SeriesWindowsFixture.h"
#include "support/LayoutCheck.h"

namespace {

// The expected widths leave part of the 1000 unused: 150 + 800 = 950 for the available list, 250 +
// 150 + 100 + 400 = 900 for the assigned one.
TEST(AssignFrame, ListsNeverGetANegativeHeightAndColumnsShareTheirWidth) {
  const QSize button(2700, 375), done(1200, 375), label(1900, 200);
  const AssignFrameLayout tiny = ComputeAssignFrameLayout(300, -30, 200, button, done, label);
  EXPECT_EQ(tiny.listEpisodes.height(), 0);
  EXPECT_EQ(tiny.listAssigned.height(), 0);
  EXPECT_EQ(AvailableColumnWidths(1000), (std::vector<int>{150, 800}));
  EXPECT_EQ(AssignedColumnWidths(1000), (std::vector<int>{250, 150, 100, 400}));
}

// Gives each test one profile, P1, and four series, and drives the window through its widgets.
// rows() tells what a list shows, held() what the database stores; a test that moves episodes
// needs both to agree.
struct AssignTest : SeriesWindowsTest {
  void SetUp() override {
    SeriesWindowsTest::SetUp();
    sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Box One')");
    series("S", "Show");
    series("A", "Alpha");
    series("A1", "Alpha One");
    series("Z", "Zilch");  // no episodes
    // The values are chosen so that sorting as text would show: the numbers of season 1 would run
    // 1001, 12, 3, 7 instead of 3, 7, 12, 1001, and season 10 would come before season 2.
    for (const auto& [id, season, no] : {std::tuple{"E1", "1", "7"}, {"E2", "1", "1001"}, {"E3", "1", "12"},
                                         {"E4", "1", "3"}, {"E10", "10", "1"}, {"E20", "2", "3"}})
      episode(id, "S", season, no, QStringLiteral("Show %1").arg(id));
    // Joined, "A" + "11" and "A1" + "1" would be one key.
    episode("EA", "A", "11", "1", "Alpha eleven");
    episode("EA1", "A1", "1", "1", "Alpha One first");
    // P1 holds E4 from the start, so E4 belongs in the assigned list and is missing from the
    // available episodes of season 1.
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E4')");
  }
  // Goes through the main window, as the program does, and then asks for the window that is open.
  // That may be null, so callers assert on the result before using it.
  frmAssignEpisodes* open(const QString& key = "P1", QWidget* owner = nullptr, bool modal = false) {
    main().ShowAssignEpisodes(key, owner, modal);
    return main().seriesWindows().assignWindow();
  }
  // Finds a node by its shown text. A null season asks for the series node itself, while an empty
  // but non-null one looks for a season without a name. Where the first series of that title lacks
  // the season, the search goes on to the next series of the same title.
  static QTreeWidgetItem* node(frmAssignEpisodes* w, const QString& series, const QString& season = QString()) {
    QTreeWidget* tree = w->treeSeriesSeason();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* s = tree->topLevelItem(i);
      if (s->text(0) != series) continue;
      if (season.isNull()) return s;
      for (int j = 0; j < s->childCount(); ++j)
        if (s->child(j)->text(0) == season) return s->child(j);
    }
    return nullptr;
  }
  // Clicks a tree node as the user does (its parent open, so it is shown).
  static void click(frmAssignEpisodes* w, QTreeWidgetItem* item) {
    // A failed ASSERT leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_NE(item, nullptr);
    // An item under a closed parent, or one scrolled out of view, has no place in the viewport to
    // click, so the parent is opened and the item scrolled to before its rectangle is read.
    if (item->parent()) item->parent()->setExpanded(true);
    QTreeWidget* tree = w->treeSeriesSeason();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  }
  // One string per row in the order shown, the cells joined by '|': "7|Show E1" in the available
  // list, "Show|1|3|Show E4" in the assigned one. Tests pick single cells out of it with
  // section().
  static QStringList rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QStringList cells;
      for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
      out << cells.join('|');
    }
    return out;
  }
  // Works on both lists because each has the title in its last column. Titles that are not in the
  // list are passed over, so a misspelt one leaves nothing selected and shows up only in the
  // checks that follow.
  static void select(QTreeWidget* list, const QStringList& titles) {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      if (titles.contains(item->text(list->columnCount() - 1))) {
        item->setSelected(true);
        // The Select flag makes the row current while keeping the rows selected before it; a plain
        // setCurrentItem would reduce the selection to this one row.
        list->setCurrentItem(item, 0, QItemSelectionModel::Select);
      }
    }
  }
  // Reads the table and not the widget, so it proves that a move was stored while the window is
  // still open. The order is that of the IDs as text.
  QStringList held() {
    QStringList out;
    for (Recordset rs = db().openRecordset("SELECT EpisodeID FROM Profile2Episodes WHERE ProfileID = 'P1' "
                                           "ORDER BY EpisodeID");
         !rs.eof(); rs.moveNext())
      out << rs.text("EpisodeID");
    return out;
  }
};

TEST_F(AssignTest, TheTreeListsSeasonsAsNumbersAndKeepsLookalikeKeysApart) {
  // The key carries more than the profile ID; the window must take the part before the '|'.
  frmAssignEpisodes* w = open("P1|3");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->profileId(), "P1");
  QTreeWidget* tree = w->treeSeriesSeason();
  QStringList top;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) top << tree->topLevelItem(i)->text(0);
  EXPECT_EQ(top, (QStringList{"Alpha", "Alpha One", "Show", "Zilch"}));
  QStringList seasons;
  for (int i = 0; i < node(w, "Show")->childCount(); ++i) seasons << node(w, "Show")->child(i)->text(0);
  EXPECT_EQ(seasons, (QStringList{"1", "2", "10"}));
  EXPECT_EQ(node(w, "Zilch")->childCount(), 0);
  // Opening selects no season, so the available list stays empty until a season is clicked.
  EXPECT_EQ(w->listEpisodes()->topLevelItemCount(), 0);
  click(w, node(w, "Alpha", "11"));
  EXPECT_EQ(rows(w->listEpisodes()), QStringList{"1|Alpha eleven"});
  click(w, node(w, "Alpha One", "1"));
  EXPECT_EQ(rows(w->listEpisodes()), QStringList{"1|Alpha One first"});
}

// A series made without a sort title sorts by its title, as in the main window.
TEST_F(AssignTest, ASeriesWithoutSortTitleSortsByItsTitle) {
  // Both an empty and a NULL sort title must fall back to the title. Sorted by the bare column,
  // these two would stand before "Alpha" instead of between "Alpha One" and "Show".
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle) VALUES ('M', 'Middle', 'Middle', ''), "
      "('N', 'Nothing', 'Nothing', NULL)");
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  QStringList top;
  for (int i = 0; i < w->treeSeriesSeason()->topLevelItemCount(); ++i) top << w->treeSeriesSeason()->topLevelItem(i)->text(0);
  EXPECT_EQ(top, (QStringList{"Alpha", "Alpha One", "Middle", "Nothing", "Show", "Zilch"}));
}

// Adds by button, Return and double click, and removes by button and Delete, so each way to the
// two commands is tried once. The numbers must end as they began.
TEST_F(AssignTest, AddAndRemoveMoveEpisodesBetweenTheLists) {
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(rows(w->listAssignedEpisodes()), QStringList{"Show|1|3|Show E4"});
  click(w, node(w, "Show", "1"));
  // Held episodes are left out; the numbers come as stored and in order.
  EXPECT_EQ(rows(w->listEpisodes()), (QStringList{"7|Show E1", "12|Show E3", "1001|Show E2"}));

  select(w->listEpisodes(), {"Show E1"});
  QTest::mouseClick(w->cbAddEpisode(), Qt::LeftButton);
  select(w->listEpisodes(), {"Show E3"});
  QTest::keyClick(w->listEpisodes(), Qt::Key_Return);
  select(w->listEpisodes(), {"Show E2"});
  QTreeWidget* list = w->listEpisodes();
  // E1 and E3 have left the list by now, so row 0 is E2. The signal is sent directly, without
  // mouse events.
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  EXPECT_EQ(w->listEpisodes()->topLevelItemCount(), 0);
  EXPECT_EQ(held(), (QStringList{"E1", "E2", "E3", "E4"}));
  EXPECT_TRUE(w->assignmentsChanged());

  select(w->listAssignedEpisodes(), {"Show E1", "Show E2"});
  QTest::mouseClick(w->cbRemoveEpisode(), Qt::LeftButton);
  select(w->listAssignedEpisodes(), {"Show E3"});
  QTest::keyClick(w->listAssignedEpisodes(), Qt::Key_Delete);
  EXPECT_EQ(held(), QStringList{"E4"});
  // Episodes given back return to their places by number, not to the end of the list in the order
  // of removal.
  EXPECT_EQ(rows(w->listEpisodes()), (QStringList{"7|Show E1", "12|Show E3", "1001|Show E2"}));

  // A series click toggles its node and empties the list.
  QTreeWidgetItem* show = node(w, "Show");
  // Whether the node is open depends on the clicks before, so its state is noted and the test
  // checks the change, not a fixed value.
  const bool wasOpen = show->isExpanded();
  click(w, show);
  EXPECT_NE(show->isExpanded(), wasOpen);
  EXPECT_EQ(w->listEpisodes()->topLevelItemCount(), 0);
  click(w, show);
  EXPECT_EQ(show->isExpanded(), wasOpen);
}

// Both lists show each number as it is stored: a double episode, a name, a
// number past three digits, a padded one, an empty one.
TEST_F(AssignTest, BothListsShowEveryNumberAsStored) {
  // All of these are in season 2, beside E20 with number 3. The double episode and the pilot are
  // assigned before the window opens, so that both lists get unusual numbers.
  episode("ED", "S", "2", "12+13", "Show double");
  episode("EP", "S", "2", "Pilot", "Show pilot");
  episode("EL", "S", "2", "1001", "Show long");
  episode("E0", "S", "2", "05", "Show padded");
  episode("EE", "S", "2", "", "Show bare");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'ED'), ('P1', 'EP')");
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  click(w, node(w, "Show", "2"));
  QStringList available;
  for (const QString& r : rows(w->listEpisodes())) available << r.section('|', 0, 0);
  EXPECT_TRUE(w->listEpisodes()->isVisible());
  // "05" sorts as 5 yet keeps its zero on show, and the empty number comes after the real ones.
  EXPECT_EQ(available, (QStringList{"3", "05", "1001", ""}));
  QStringList assigned;
  // The number is the third cell here but the first one in the available list, hence the different
  // section.
  for (const QString& r : rows(w->listAssignedEpisodes())) assigned << r.section('|', 2, 2);
  EXPECT_EQ(assigned, (QStringList{"3", "12+13", "Pilot"}));
  // The keyboard reaches the same: Enter closes and opens a series node and
  // shows a season's episodes.
  QTreeWidget* tree = w->treeSeriesSeason();
  tree->setFocus();
  tree->setCurrentItem(node(w, "Show"));
  const bool open = node(w, "Show")->isExpanded();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_NE(node(w, "Show")->isExpanded(), open);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(node(w, "Show")->isExpanded(), open);
  tree->setCurrentItem(node(w, "Show", "1"));
  QTest::keyClick(tree, Qt::Key_Enter);
  // Season 1 has four episodes, but P1 holds E4, which leaves three.
  EXPECT_EQ(w->listEpisodes()->topLevelItemCount(), 3);
  click(w, node(w, "Show", "2"));
  // Given back, they show as stored in the list of the season too.
  select(w->listAssignedEpisodes(), {"Show double", "Show pilot"});
  QTest::mouseClick(w->cbRemoveEpisode(), Qt::LeftButton);
  available.clear();
  for (const QString& r : rows(w->listEpisodes())) available << r.section('|', 0, 0);
  // "12+13" takes the place of 12, between 05 and 1001. The two that do not start with a number
  // follow at the end, the empty one before "Pilot".
  EXPECT_EQ(available, (QStringList{"3", "05", "12+13", "1001", "", "Pilot"}));
}

// By series, then in episode order: seasons and numbers as numbers ("2"
// before "10"), a number that is no number ("Pilot") after the others.
TEST_F(AssignTest, TheAssignedListRunsBySeriesThenSeasonAndNumberAsNumbers) {
  // With E1 these make three episodes numbered 7 in one season. They are assigned in the order E6,
  // E1, E5 but expected as E1, E5, E6, so ties must not follow the order of insertion.
  episode("E5", "S", "1", "7", "Show twin one");
  episode("E6", "S", "1", "7", "Show twin two");
  episode("EP", "S", "1", "Pilot", "Show pilot");
  series("B", "Show");  // another series of the same title
  episode("EB", "B", "0", "9", "Other show");
  // 'gone' names no episode. With E4 from SetUp the profile has eleven assignments, and the ten
  // that have an episode are expected back.
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E20'), ('P1', 'E10'), ('P1', 'E6'), "
      "('P1', 'EP'), ('P1', 'E1'), ('P1', 'E5'), ('P1', 'E3'), ('P1', 'EA'), ('P1', 'EB'), ('P1', 'gone')");
  const std::vector<EpisodeListRow> held = AssignedEpisodes("P1");
  QStringList order;
  for (const EpisodeListRow& r : held) order << r.episodeId;
  EXPECT_EQ(order, (QStringList{"EA", "EB", "E4", "E1", "E5", "E6", "E3", "EP", "E20", "E10"}));
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(rows(w->listAssignedEpisodes()).first(), "Alpha|11|1|Alpha eleven");
  QStringList shown;
  // mid(2) skips the rows of "Alpha" and of the other series titled "Show"; the second and third
  // cells left are season and number.
  for (const QString& r : rows(w->listAssignedEpisodes()).mid(2)) shown << r.section('|', 1, 2);
  EXPECT_EQ(shown, (QStringList{"1|3", "1|7", "1|7", "1|7", "1|12", "1|Pilot", "2|3", "10|1"}));
  // Clicking a header sorts nothing.
  QTest::mouseClick(w->listAssignedEpisodes()->header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(rows(w->listAssignedEpisodes()).first(), "Alpha|11|1|Alpha eleven");
}

TEST_F(AssignTest, WhileOpenEveryOtherWindowWaitsAndClosingGivesThemBack) {
  std::vector<QString> audits;
  // The hook refers to the local audits, so the previous one must be put back before this test
  // returns.
  const AuditHook previous = SetAuditHook(
      [&](const QString& kind, const QString& id, const QString& comment) { audits.push_back(kind + ' ' + id + ' ' + comment); });
  QWidget other;
  other.show();
  WriteINIString("AssignEpisodes", "Height", "6000", SettingsFile);
  // The first pass opens the window modal and changes nothing, the second opens it without
  // modality and adds an episode. Both must disable the main window and an unrelated one for as
  // long as it is open.
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change);
    // Cleared so that the check after closing proves that closing set it, and not an earlier pass.
    CurrentID.clear();
    QPointer<frmAssignEpisodes> w = open("P1", window.get(), !change);
    ASSERT_TRUE(w);
    w->show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->cbDone()->isEnabled());
    EXPECT_FALSE(window->isEnabled());
    EXPECT_FALSE(other.isEnabled());
    // The stored 6000 appears as 400 pixels, 15 stored units to the pixel.
    EXPECT_EQ(w->height(), 400);  // the stored height applies
    if (change) {
      click(w, node(w, "Show", "2"));
      select(w->listEpisodes(), {"Show E20"});
      w->AddSelectedEpisodes();
    }
    QTest::mouseClick(w->cbDone(), Qt::LeftButton);
    QApplication::processEvents();
    // The QPointer turns null when its window is destroyed, so this fails if Done merely hides it.
    EXPECT_FALSE(w);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_EQ(CurrentID, "P1");  // the main window shows the profile again
  }
  // Two closings give one entry: the pass without a change must not be logged.
  EXPECT_EQ(audits, std::vector<QString>{"AuditProfile P1 Edit Assigned Episodes"});
  SetAuditHook(previous);

  // Closed maximized (by the close box), the stored place stays.
  WriteINIString("AssignEpisodes", "Width", "5000", SettingsFile);
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  w->showMaximized();
  w->close();
  QApplication::processEvents();
  // A maximized window is far larger than 5000 by 6000 stored units; saving that size would lose
  // the one the user chose.
  EXPECT_EQ(GetINIString("AssignEpisodes", "Width", "", SettingsFile), "5000");
  EXPECT_EQ(GetINIString("AssignEpisodes", "Height", "", SettingsFile), "6000");
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(AssignTest, EveryControlShowsWholeAndApartAtTheDefaultAndSmallestSize) {
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  w->show();
  // Comparing the joined faults with an empty string makes a failure print them all.
  EXPECT_EQ(LayoutFaultsAtDefaultAndSmallest(w).join("\n").toStdString(), "");
  // A stored size smaller than that is not taken.
  w->close();
  QApplication::processEvents();
  // At 15 units to the pixel this asks for 200 by 100 pixels, too small for the controls; the
  // window must open larger than that, with no layout fault.
  WriteINIString("AssignEpisodes", "Width", "3000", SettingsFile);
  WriteINIString("AssignEpisodes", "Height", "1500", SettingsFile);
  w = open();
  ASSERT_NE(w, nullptr);
  w->show();
  EXPECT_EQ(LayoutFaults(w).join("\n").toStdString(), "");
}

TEST_F(AssignTest, CtrlCCopiesTheListThatHasTheFocus) {
  frmAssignEpisodes* w = open();
  ASSERT_NE(w, nullptr);
  w->show();
  answers.answer("|");
  QTest::keyClick(w->listAssignedEpisodes(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().contains("Show E4")) << QApplication::clipboard()->text().toStdString();
  // Emptied so that the next check can tell whether either key wrote anything: Ctrl+Shift+C in the
  // list and Ctrl+C in the tree must both copy nothing.
  QApplication::clipboard()->clear();
  QTest::keyClick(w->listAssignedEpisodes(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(w->treeSeriesSeason(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(AssignTest, TheMenuItemsOpenItOnTheSelectedProfile) {
  window->ChangeMode(true);
  QTreeWidget* list = window->ui().listSeries;
  ASSERT_GT(list->topLevelItemCount(), 0);
  // Both the selection and the current row are cleared, so the menu command finds no profile and
  // must open no window.
  list->clearSelection();
  list->setCurrentItem(nullptr);
  trigger("mAssignEpisodes");
  EXPECT_FALSE(main().seriesWindows().assignWindow());
  list->setCurrentItem(list->topLevelItem(0));
  trigger("mAssignEps");
  frmAssignEpisodes* w = main().seriesWindows().assignWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->profileId(), "P1");
  // From the menu the window is modal to its owner, unlike the default of open() in this fixture.
  EXPECT_EQ(w->windowModality(), Qt::WindowModal);
  EXPECT_EQ(w->windowTitle(), "Assign Episodes to Profile " + list->topLevelItem(0)->text(0).trimmed());
  EXPECT_EQ(w->split()->Control1(), w->treeSeriesSeason());
}

}  // namespace
