// The list window (place, grid lines, sorting, the row protocol of clicks) and
// the overdue loans that the main window lists in it.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "shell/ListUtilities.h"
#include "shell/Twips.h"
#include "shell/frmListView.h"
#include "shell/frmMain.h"
#include "ShellTestSupport.h"

namespace {
// Points the global SettingsFile at a file in a temporary folder. It is declared before the
// windows in each test, so it outlives them and the folder is still there when a closing window
// stores its place.
struct Settings {
  QTemporaryDir dir;
  // The local QFile closes when the constructor ends, so the text is on disk before a window reads
  // it.
  explicit Settings(const QByteArray& text = QByteArray()) {
    SettingsFile = dir.path() + "/Settings.ini";
    QFile f(SettingsFile);
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }
  QString ini(const QString& section, const QString& key) const {
    return GetINIString(section, key, "<none>", SettingsFile);
  }
};

// Records the call instead of showing a movie; the bool is written as 1 or 0, as in "ShowMovie P42
// 1".
struct RecordingMain : NullMainWindow {
  QStringList calls;
  void ShowMovie(const QString& id, bool history) override { calls << QString("ShowMovie %1 %2").arg(id).arg(history); }
};

// The row is appended to the list, which owns it from then on.
QTreeWidgetItem* addRow(QTreeWidget* list, const QStringList& texts) { return new QTreeWidgetItem(list, texts); }

// visualItemRect gives viewport coordinates, so the click must go to the viewport and not to the
// list itself.
void click(QTreeWidget* list, QTreeWidgetItem* row) {
  const QRect r = list->visualItemRect(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList column(QTreeWidget* list, int c) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(c);
  return out;
}
}  // namespace

TEST(ListView, PlaceAndGridLinesSurviveAndOddPlacesAreNotStored) {
  Settings s("[ListViewWindow]\r\nTop=900\r\nLeft=600\r\nWidth=7500\r\nHeight=4500\r\n[GridLines]\r\nMultiList=True\r\n");
  {
    frmListView w;
    EXPECT_EQ(w.windowTitle(), "ListView");
    // A pixel is 15 twips: Left 600 / 15 = 40 and Top 900 / 15 = 60, and the size is 7500 / 15 =
    // 500 by 4500 / 15 = 300.
    EXPECT_EQ(w.pos(), QPoint(40, 60));
    EXPECT_EQ(w.size(), QSize(500, 300));
    EXPECT_TRUE(w.MultiList()->GridLines());
    // Turns off the lines that the file had turned on, so closing has to replace "True" with "0".
    w.mToggleGridlines()->trigger();
    w.show();
    // Both are multiples of 15 (100 and 200 pixels), so converting to pixels and back loses
    // nothing.
    w.move(PixelsFromTwips(1500), PixelsFromTwips(3000));
    w.close();
  }
  EXPECT_EQ(s.ini("ListViewWindow", "Left"), "1500");
  EXPECT_EQ(s.ini("ListViewWindow", "Top"), "3000");
  EXPECT_EQ(s.ini("ListViewWindow", "Width"), "7500");
  EXPECT_EQ(s.ini("ListViewWindow", "Height"), "4500");
  EXPECT_EQ(s.ini("GridLines", "MultiList"), "0");

  // Dragged above the screen edge, or maximized: the stored place stays; the grid lines are always stored.
  for (bool maximized : {false, true}) {
    frmListView w;
    w.show();
    if (maximized) w.setWindowState(Qt::WindowMaximized);
    else w.move(300, -5);
    // Off in the first round and on in the second, so the maximized round must change the stored
    // "0" to "1".
    w.MultiList()->setGridLines(maximized);
    w.close();
    // The move to x = 300 would have been stored as 4500; finding 1500 shows that the odd place
    // was not written.
    EXPECT_EQ(s.ini("ListViewWindow", "Left"), "1500");
    EXPECT_EQ(s.ini("ListViewWindow", "Top"), "3000");
    EXPECT_EQ(s.ini("GridLines", "MultiList"), maximized ? "1" : "0");
  }
}

TEST(ListView, DefaultsAndEqualColumnsWhenShown) {
  Settings s;
  frmListView w;
  EXPECT_EQ(w.pos(), QPoint(PixelsFromTwips(500), PixelsFromTwips(500)));
  EXPECT_EQ(w.size(), QSize(PixelsFromTwips(5790), PixelsFromTwips(3810)));
  EXPECT_FALSE(w.MultiList()->GridLines());
  w.MultiList()->setHeaderLabels({"A", "B", "C", "D"});
  // A width that the equal shares cannot give by chance, so Present has to overwrite it. The
  // labels come first because the share depends on the number of columns.
  w.MultiList()->setColumnWidth(0, 7);
  w.Present("Caption");
  EXPECT_EQ(w.windowTitle(), "Caption");
  EXPECT_EQ(w.MultiList()->geometry(), w.rect());
  // The columns divide 98% of the list's width. At the default 5790 twips that is 5790 * 0.98 / 4
  // = 1418.55 twips each.
  const int share = PixelsFromTwips(WidthTwips(w.MultiList()) * 0.98 / 4);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(w.MultiList()->columnWidth(c), share) << c;
}

TEST(ListView, HeaderClicksFlipTheOrderWhicheverColumn) {
  Settings s;
  frmListView w;
  ReportList* list = w.MultiList();
  list->setHeaderLabels({"Title", "Days"});
  addRow(list, {"b", "002"});
  addRow(list, {"a", "010"});
  addRow(list, {"c", "001"});
  w.show();
  // Lets the header finish its layout, since the clicks are aimed at its section positions.
  QApplication::processEvents();
  auto headerClick = [&](int c) {
    QHeaderView* h = list->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
  };
  // One order is shared by the columns: the first click sorts descending, the next ascending
  // although it hits another column, the third descending again. The days are padded with zeros so
  // that sorting them as text gives the numeric order.
  headerClick(1);
  EXPECT_EQ(column(list, 1), QStringList({"010", "002", "001"}));
  headerClick(0);
  EXPECT_EQ(column(list, 0), QStringList({"a", "b", "c"}));
  headerClick(0);
  EXPECT_EQ(column(list, 0), QStringList({"c", "b", "a"}));
}

TEST(ListView, RowClicksFollowTheTags) {
  Settings s;
  RecordingMain main;
  // ShowMovie reaches the recorder through this global, which is cleared at the end because the
  // recorder is a local.
  setMainWindow(&main);
  QStringList handed;
  listViewActions().addCredit = [&](const QString& name, const QString& role) { handed << "credit " + name + "/" + role; };
  listViewActions().showEpisode = [&](const QString& id) { handed << "episode " + id; };
  frmListView w;
  ReportList* list = w.MultiList();
  list->setHeaderLabels({"Title", "Year", "Info", "Kind"});
  QTreeWidgetItem* movie = addRow(list, {"Alien", "1979", "x", "y"});
  // A movie row carries its kind as a tag in column 3 and its id as the tag of column 0.
  movie->setData(0, NodeTagRole, "P42");
  movie->setData(3, NodeTagRole, "Movie");
  QTreeWidgetItem* episode = addRow(list, {"Pilot", "S1", "E1", "z"});
  // An episode's id sits under the key role of column 2, not in a tag; its kind is again in column
  // 3.
  episode->setData(2, NodeKeyRole, "E7");
  episode->setData(3, NodeTagRole, "Episode");
  QTreeWidgetItem* credit = addRow(list, {"Sigourney Weaver", "Ripley"});
  // A credit is marked in column 0 and has no id: the name and role handed on are the texts of
  // columns 0 and 1.
  credit->setData(0, NodeTagRole, "Credit");
  QTreeWidgetItem* plain = addRow(list, {"Nothing", "", "", "Movie"});  // the text is no tag
  w.Present("List");

  for (QTreeWidgetItem* row : {movie, episode, credit, plain}) click(list, row);
  EXPECT_EQ(main.calls, QStringList({"ShowMovie P42 1"}));
  EXPECT_EQ(handed, QStringList({"episode E7", "credit Sigourney Weaver/Ripley"}));

  // Ctrl+C goes to the clipboard export.
  int copies = 0;
  listViewActions().copyList = [&](QTreeWidget* l) { copies += l == list; };
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  // Ctrl+Shift+C must not copy, so the two copies counted are Ctrl+C and the menu item.
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  w.mCopyToClipboard()->trigger();
  EXPECT_EQ(copies, 2);
  // The actions are global and their lambdas refer to locals of this test, so they are dropped
  // before those locals go.
  listViewActions() = {};
  setMainWindow(nullptr);
}

namespace {
// A real collection with one user; the main window counts its loan lists.
struct LoanWindow : BareMainWindow {
  int loanLists = 0;
  // Counts the call and passes it on, so the real list still appears.
  void ShowLoansDue(bool showAlways) override {
    ++loanLists;
    frmMain::ShowLoansDue(showAlways);
  }
};

// The loan always goes to 'Ann', whom the tests insert into Users before calling this.
void addLoan(const QString& id, const QString& title, const QDateTime& due) {
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle, UPC) VALUES (?, ?, ?, '')",
                                  {id, title, title});
  CurrentDatabase->executeChecked("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES (?, 'Ann', ?)",
                                  {id, toDbDate(due)});
}
}  // namespace

TEST(LoansDue, ListedOnlyWhenOverdueOrAskedAndRefilledInTheSameWindow) {
  Settings s;
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES ('Ann')");
  addLoan("P1", "Due next week", QDateTime::currentDateTime().addDays(7));
  BareMainWindow w;
  w.shutdownOnClose = false;

  // With false the list opens only if something is overdue; a loan due in seven days is not, so no
  // window is created.
  w.ShowLoansDue(false);
  EXPECT_EQ(ListViewWindow(false), nullptr);

  w.menuItem("mShowLoanDue")->trigger();  // View > "Show Loan Due" shows the empty list
  frmListView* list = ListViewWindow(false);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->parentWidget(), &w);
  EXPECT_EQ(list->windowTitle(), "Titles due to be returned");
  EXPECT_EQ(list->MultiList()->topLevelItemCount(), 0);
  EXPECT_EQ(list->MultiList()->headerItem()->text(3), "day(s) overdue");

  addLoan("P2", "Two days late", QDateTime::currentDateTime().addDays(-2));
  // The second round shows that the window is refilled, not added to: still the same window, one
  // row and four columns.
  for (int round = 0; round < 2; ++round) {
    w.ShowLoansDue(false);
    EXPECT_EQ(ListViewWindow(false), list);
    ASSERT_EQ(list->MultiList()->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->MultiList()->topLevelItem(0);
    // The loan due next week is left out, and two days late is written with three digits, "002".
    EXPECT_EQ(QStringList({row->text(0), row->text(2), row->text(3)}), QStringList({"Two days late", "Ann", "002"}));
    EXPECT_EQ(row->toolTip(0), "Two days late");
    EXPECT_EQ(list->MultiList()->columnCount(), 4);
  }
  CurrentDatabase.reset();
}

TEST(LoansDue, StartWithADatabaseListsThemOnce) {
  FreshHome h;
  startupServices() = DefaultStartupServices();
  const QString path = h.home.path() + "/Loans.mdb";
  ASSERT_TRUE(CreateDatabase(path));
  ASSERT_TRUE(OpenDatabase(path));
  CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES ('Ann')");
  addLoan("P1", "Late", QDateTime::currentDateTime().addDays(-3));
  WriteDbInfo("ShowLoanDueOnStartUp", "True");
  // Closed again because Form_Load is given the path and has to open the file itself, finding the
  // loan and the start-up setting in it.
  CloseCurrentDatabase();

  LoanWindow w;
  setMainWindow(&w);
  ASSERT_TRUE(Form_Load(w, path));
  EXPECT_EQ(w.loanLists, 1);
  ASSERT_NE(ListViewWindow(false), nullptr);
  EXPECT_TRUE(ListViewWindow(false)->isVisible());
  w.shutdownOnClose = false;
  setMainWindow(nullptr);
  CloseCurrentDatabase();
  RemoveTempDataFolder();
}

TEST(MainWindow, RunCommandFileMenuGoesToTheInterpreter) {
  Settings s;
  BareMainWindow w;
  w.shutdownOnClose = false;
  w.menuItem("mCommandFile")->trigger();  // nothing set: nothing happens
  QWidget* owner = nullptr;
  menuServices().runCommandFile = [&](QWidget* o) { owner = o; };
  w.menuItem("mCommandFile")->trigger();
  EXPECT_EQ(owner, &w);
  // Removes the handler, which writes to the local owner, before that variable goes out of scope.
  menuServices() = {};
}
