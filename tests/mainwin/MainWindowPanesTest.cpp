// The assembled main window on a small collection, driven through the widgets a
// user touches: header clicks, tabs, the toolbar, the settings dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "browser/CollectionBrowser.h"
#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/Startup.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "shell/Hyperlink.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

namespace {

// Drives the real main window on a temporary database and reads the results back from its widgets,
// the database and the clipboard. A test writes its rows straight into the database, then calls
// open(), which closes and reopens the file so that the window loads them. After that it clicks,
// presses keys or triggers menu items, and looks at the widgets through u(). Clicks are aimed by
// widget geometry, so the window must be shown and laid out first. The current database, the
// current profile and the prompts are globals shared with the program, so TearDown closes the
// database and unhooks the prompts for the next test.
class MainWindowPanes : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTrovalanWindow();
    window = startupServices().makeMainWindow();
    // Closing the window must not start the program's shutdown inside the test run.
    window->shutdownOnClose = false;
    setPrompts(&answers);
    DatabaseFolder = user.path();
    path = user.file("panes.mdb");
    ASSERT_TRUE(CreateDatabase(path));
  }
  void TearDown() override {
    CloseCurrentDatabase();
    // The global must not keep pointing at answers, which is destroyed with the fixture.
    setPrompts(nullptr);
    window.reset();
  }
  void exec(const QString& sql, const DbParams& p = {}) { CurrentDatabase->executeChecked(sql, p); }
  // The title serves as sort title too, so a test can tell the order of the list from the titles
  // alone.
  void profile(const QString& id, const QString& title, const QString& medium = "DVD") {
    exec("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium) VALUES (?, ?, ?, 'Owned', ?)",
         {id, title, title, medium});
  }
  // The birth year is stored as 0, the value the appearances test passes with the name to find the
  // person.
  void credit(const QString& id, const QString& name, const QString& role, int pos, bool cast) {
    exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
         {id, name, role, pos, cast ? 1 : 0});
  }
  // The data is written, then the database is opened as the program opens one.
  void open(bool show = true) {
    // Rows written by SQL do not pass through the window; reopening the file makes it read them.
    // With show false a hidden window stays hidden, so a test can change settings or tabs before
    // the first layout.
    CloseCurrentDatabase();
    ASSERT_TRUE(OpenDatabase(path));
    if (show) showWindow();
  }
  void showWindow() {
    window->resize(1200, 800);
    window->show();
    // Waits until the window is really on the screen, since positions taken earlier could differ
    // from those of the final layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
  }
  const MainWindowWidgets& u() const { return window->ui(); }
  // Reads the top-level rows from top to bottom, so the result also shows the current sort order.
  static QStringList column(QTreeWidget* list, int col) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
    return out;
  }
  static void clickHeader(QTreeWidget* list, int section) {
    QTest::qWait(QApplication::doubleClickInterval() + 20);  // two clicks, not a double click
    QHeaderView* h = list->header();
    // Aims at the middle of the section: one that starts at 100 and is 80 wide is clicked at 140.
    // The viewport position already takes sideways scrolling into account.
    const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
  }
  static void clickRow(QTreeWidget* list, QTreeWidgetItem* row) {
    // A row scrolled out of view has a rectangle outside the viewport, and a click there would
    // miss it.
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
  }
  // Compares the whole key kept in column 0. In a grouped view the keys carry a suffix after a
  // bar, so a plain profile ID finds nothing there and gives nullptr.
  QTreeWidgetItem* seriesRow(const QString& key) const {
    for (int i = 0; i < u().listSeries->topLevelItemCount(); ++i)
      if (u().listSeries->topLevelItem(i)->data(0, Qt::UserRole).toString() == key) return u().listSeries->topLevelItem(i);
    return nullptr;
  }
  QAction* toolAction(QWidget* button) const {
    for (QAction* a : u().toolMain->actions())
      if (u().toolMain->widgetForAction(a) == button) return a;
    return nullptr;
  }

  // Declared first and so destroyed last: the folder outlives the other members.
  TempUserData user;
  ScriptedPrompts answers;
  std::unique_ptr<frmMain> window;
  QString path;
};

TEST_F(MainWindowPanes, HeaderClicksSortTheCreditAndAppearanceLists) {
  profile("Key_1", "Film");
  // By position the roles read Beta, Gamma, Alpha, which is neither ascending nor descending. A
  // cast list that ignored the click would therefore fail.
  credit("Key_1", "Zed", "Beta", 1, true);
  credit("Key_1", "Amy", "Gamma", 2, true);
  credit("Key_1", "Max", "Alpha", 3, true);
  credit("Key_1", "Carl", "Director", 1, false);
  credit("Key_1", "Anna", "Writer", 2, false);
  profile("Key_2", "Another Film");
  // A second film for the same person, because one appearance could not show a sort order.
  credit("Key_2", "Zed", "Lead", 1, true);
  open();
  u().tabMain->bar()->setCurrentIndex(0);
  window->ShowMovie("Key_1", true);
  ASSERT_EQ(column(u().ListCast, 0), (QStringList{"Zed", "Amy", "Max"}));

  // Each list sorts on a click of its header; a second click reverses.
  struct Case { QTreeWidget* list; int section; };
  for (const Case& c : {Case{u().ListCast, 1}, Case{u().ListCrew, 0}}) {
    SCOPED_TRACE(c.list->objectName().toStdString());
    EXPECT_TRUE(c.list->header()->sectionsClickable());
    clickHeader(c.list, c.section);
    // The expected order is made from the shown texts themselves, and the sort indicator tells
    // which direction applies. The test thus accepts either direction for the first click but
    // demands the opposite one for the second.
    QStringList sorted = column(c.list, c.section);
    std::sort(sorted.begin(), sorted.end());
    const Qt::SortOrder first = c.list->header()->sortIndicatorOrder();
    EXPECT_TRUE(c.list->header()->isSortIndicatorShown());
    EXPECT_EQ(c.list->header()->sortIndicatorSection(), c.section);
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(column(c.list, c.section), first == Qt::AscendingOrder ? sorted : reversed);
    clickHeader(c.list, c.section);
    EXPECT_NE(c.list->header()->sortIndicatorOrder(), first);
    EXPECT_EQ(column(c.list, c.section), first == Qt::AscendingOrder ? reversed : sorted);
  }

  // The appearances of a person: the header click sorts by the film title.
  window->GetAppearances("Zed", "0", nullptr, true);
  QTreeWidget* apps = u().listAppearences;
  ASSERT_EQ(apps->topLevelItemCount(), 2);
  EXPECT_TRUE(apps->header()->sectionsClickable());
  clickHeader(apps, 0);
  // The two titles differ, so a list that the second click left unchanged would not equal its own
  // reverse.
  const QStringList once = column(apps, 0);
  clickHeader(apps, 0);
  QStringList twice = column(apps, 0);
  std::reverse(twice.begin(), twice.end());
  EXPECT_EQ(once, twice);
  EXPECT_EQ(apps->header()->sortIndicatorSection(), 0);
}

TEST_F(MainWindowPanes, BoxSetChildrenStayAfterGoToProfileAndHistory) {
  profile("Key_B", "The Box");
  // Child Two is stored before Child One, so the expected order cannot come from the order in
  // which the profiles were inserted.
  profile("Key_C2", "Child Two");
  profile("Key_C1", "Child One");
  profile("Key_1", "Other");
  exec("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_B', 'Key_C1'), ('Key_B', 'Key_C2')");
  open();
  // The Back button sits on this toolbar and has to be visible to be clicked.
  u().toolMain->show();
  QTreeWidget* apps = u().listAppearences;
  auto childrenShown = [&] {
    EXPECT_EQ(column(apps, 0), (QStringList{"Child One", "Child Two"}));
    EXPECT_TRUE(apps->isVisible());
    // The one column is wide enough to read the titles.
    EXPECT_GE(apps->columnWidth(0), apps->viewport()->width() / 2);
  };
  window->ShowMovie("Key_B", true);  // as View > "Go to Profile..." does
  childrenShown();
  window->ShowMovie("Key_1", true);
  // A profile without children empties the list, so the titles seen after going back were loaded
  // again and are not left over.
  EXPECT_EQ(apps->topLevelItemCount(), 0);
  ASSERT_TRUE(u().MoveBack->isEnabled());
  QTest::mouseClick(u().MoveBack, Qt::LeftButton, {}, QPoint(4, u().MoveBack->height() / 2));
  EXPECT_EQ(CurrentID, "Key_B");
  childrenShown();

  // View > "Select Random Title" drawing the box set lists its children as a click does.
  window->ShowMovie("Key_1", true);
  auto* browser = window->findChild<CollectionBrowser*>();
  ASSERT_TRUE(browser);
  const int rows = u().listSeries->topLevelItemCount();
  const int box = u().listSeries->indexOfTopLevelItem(seriesRow("Key_B"));
  ASSERT_GE(box, 0);
  // Makes the draw predictable. For row 2 of 4 it returns 2.5 / 4 = 0.625; scaled by 4 rows that
  // is 2.5, whose whole part is row 2 again. The added half keeps rounding from slipping into a
  // neighbouring row.
  browser->random = [&] { return (box + 0.5) / rows; };
  window->menuItem("mSelectRandom")->trigger();
  EXPECT_EQ(CurrentID, "Key_B");
  childrenShown();
}

TEST_F(MainWindowPanes, CaptionsAndNumbersFitAtTheDefaultAndSmallestSizeAndAtFontTwelve) {
  for (int i = 0; i < 80; ++i) profile(QString("Key_%1").arg(i), QString("Film %1").arg(i));
  // Gives the profiles five-digit numbers, 12101 for rowid 1, so that the number cells hold text
  // long enough to be cut off.
  exec("UPDATE Profiles SET ColNo = CAST(12100 + rowid AS TEXT)");
  for (const char* size : {"8.25", "12"}) {
    SCOPED_TRACE(size);
    open(false);
    // The font size is stored in the database and taken up on opening, so the file is opened again
    // after the write, while the window is still hidden.
    WriteDbInfo("FontSize", size);
    open(false);
    window->resize(PixelsFromTwips(17000), PixelsFromTwips(11000));  // the size of a first start
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    // The variable holds the start of a file name: a value of shots/a gives shots/a8.25.png and
    // shots/a12.png.
    if (qEnvironmentVariableIsSet("TRV_SHOT")) window->grab().save(qEnvironmentVariable("TRV_SHOT") + size + ".png");
    ASSERT_GT(u().listSeries->topLevelItemCount(), 20);
    // At the size of a first start and at the smallest size the user can
    // drag the window to, on every tab of the profile side.
    const QSize start = window->size();
    // Worked out afresh for each font size, after the font has been applied.
    const QSize smallest = SmallestWindowSize(window.get());
    // If the smallest size were no narrower, the second pass below would test nothing new.
    ASSERT_LT(smallest.width(), start.width());
    QStringList faults;
    QTabBar* tabs = u().tabMain->bar();
    for (const QSize at : {start, smallest}) {
      window->resize(at);
      // A resize may take effect later, depending on the window system; measuring at once could
      // check the old layout.
      ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == at; }, 1000));
      for (int tab = 0; tab < tabs->count(); ++tab) {
        // A hidden or disabled tab cannot be chosen by a user, so its page is not measured.
        if (!tabs->isTabVisible(tab) || !tabs->isTabEnabled(tab)) continue;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QApplication::processEvents();
        const QString where = QStringLiteral("%1x%2, tab \"%3\": ").arg(at.width()).arg(at.height()).arg(tabs->tabText(tab));
        // Faults are gathered, not asserted one by one, so that a single run names each size and
        // tab that has one.
        for (const QString& fault : LayoutFaults(window.get()) + CutCells(u().listSeries, 1)) faults << where + fault;
      }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    // Back to the starting size and hidden, so that the next font size is also applied before the
    // window is shown.
    window->resize(start);
    window->hide();
  }
}

TEST_F(MainWindowPanes, HistoryStepsThroughAGroupedView) {
  profile("Key_1", "Alpha");
  profile("Key_2", "Beta");
  profile("Key_3", "Gamma");
  exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_2', 'Drama'), ('Key_3', 'Comedy')");
  open();
  u().toolMain->show();
  window->SpecialProfileOrder("Genre");
  // Three profiles alone would make three rows; more than that means the view has group rows as
  // well.
  ASSERT_TRUE(u().listSeries->topLevelItemCount() > 3);
  // Rows of a grouped view carry "ID|n"; two are chosen one after the other.
  QTreeWidgetItem* first = nullptr;
  QTreeWidgetItem* second = nullptr;
  for (int i = 0; i < u().listSeries->topLevelItemCount(); ++i) {
    QTreeWidgetItem* r = u().listSeries->topLevelItem(i);
    const QString key = r->data(0, Qt::UserRole).toString();
    // The bar belongs to the prefix, so that an ID such as Key_10 would not match. The number
    // after it is left open, as the test does not depend on it.
    if (key.startsWith("Key_1|")) first = r;
    if (key.startsWith("Key_3|")) second = r;
  }
  ASSERT_TRUE(first && second);
  clickRow(u().listSeries, first);
  EXPECT_EQ(CurrentID, "Key_1");
  clickRow(u().listSeries, second);
  EXPECT_EQ(CurrentID, "Key_3");
  QTest::mouseClick(u().MoveBack, Qt::LeftButton, {}, QPoint(4, u().MoveBack->height() / 2));
  EXPECT_EQ(CurrentID, "Key_1");
  // Compares the row itself, not just its profile: the step back must select the same item again,
  // and the list must not have been rebuilt meanwhile.
  EXPECT_EQ(u().listSeries->currentItem(), first);
  QTest::mouseClick(u().MoveForward, Qt::LeftButton, {}, QPoint(4, u().MoveForward->height() / 2));
  EXPECT_EQ(CurrentID, "Key_3");
  EXPECT_EQ(u().listSeries->currentItem(), second);
}

TEST_F(MainWindowPanes, CreditColumnsAreSizedWhenTheTabIsFirstShown) {
  profile("Key_1", "Film");
  credit("Key_1", "Zed", "Beta", 1, true);
  credit("Key_1", "Carl", "Director", 1, false);
  open(false);
  // The window comes up on the Details tab: the cast and crew lists are laid out hidden.
  u().tabMain->bar()->setCurrentIndex(1);
  showWindow();
  window->ShowMovie("Key_1", true);
  QTabBar* tabs = u().tabMain->bar();
  // The first time the credit lists become visible, which is when their columns have to get their
  // widths.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  QApplication::processEvents();
  ASSERT_TRUE(u().ListCast->isVisible());
  for (QTreeWidget* list : {static_cast<QTreeWidget*>(u().ListCast), static_cast<QTreeWidget*>(u().ListCrew)}) {
    SCOPED_TRACE(list->objectName().toStdString());
    // At a tiny width the tolerance of 3 pixels below would let almost any column width pass.
    EXPECT_GT(list->width(), 150);
    // Each of the two columns takes 46 percent of the list: at a width of 300 that is 138 pixels,
    // give or take 3.
    EXPECT_NEAR(list->columnWidth(0), 0.46 * list->width(), 3);
    EXPECT_NEAR(list->columnWidth(1), 0.46 * list->width(), 3);
  }
}

TEST_F(MainWindowPanes, TVModeShowsTheSeasonListNotTheBadgeOrHistory) {
  profile("Key_1", "Film");
  profile("Key_2", "Other Film");
  exec("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle, SortTitle) VALUES ('Key_S', 'Show', 'Show', 'Show')");
  exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('E1', 'Key_S', '1', '01', "
       "'Pilot'), ('E2', 'Key_S', '2', '01', 'Return')");
  open();
  u().toolMain->show();
  // Two profiles in turn give the history a step back, so the button found disabled later is the
  // work of TV mode and not of an empty history.
  window->ShowMovie("Key_1", true);
  window->ShowMovie("Key_2", true);
  ASSERT_TRUE(u().picMedium->isVisible());
  ASSERT_TRUE(u().MoveBack->isVisible());

  window->menuItem("mTVShows")->trigger();
  ASSERT_TRUE(window->IsTVMode());
  EXPECT_FALSE(u().picMedium->isVisible());
  // Choosing the series fills the season list, with one entry for each of the two seasons stored
  // above.
  clickRow(u().listSeries, seriesRow("Key_S"));
  window->resize(1300, 850);  // every pane is laid out again
  QApplication::processEvents();
  EXPECT_FALSE(u().picMedium->isVisible());
  ASSERT_TRUE(u().listSeasons->isVisible());
  ASSERT_EQ(u().listSeasons->count(), 2);
  // The season list is the widget under its own first row: it can be clicked.
  const QPoint firstSeason = u().listSeasons->visualItemRect(u().listSeasons->item(0)).center();
  // isVisible() stays true for a widget covered by another. Asking for the widget at the screen
  // position shows which one would really receive the click.
  EXPECT_EQ(QApplication::widgetAt(u().listSeasons->viewport()->mapToGlobal(firstSeason)), u().listSeasons->viewport());
  EXPECT_FALSE(u().MoveBack->isVisible());
  EXPECT_FALSE(u().MoveForward->isVisible());
  EXPECT_FALSE(u().MoveBack->isEnabled());

  window->menuItem("mMovies")->trigger();
  // Leaving TV mode must bring back the buttons it hid.
  EXPECT_TRUE(u().MoveBack->isVisible());
  EXPECT_TRUE(u().MoveForward->isVisible());
}

// The settings dialog, filled and confirmed as a user does.
void confirmSettings(frmMain* w, const QString& coverFolder, const QString& fontSize) {
  // The dialog runs its own event loop inside trigger(), which returns only after it has closed.
  // The filling is therefore scheduled beforehand and runs once that loop is going.
  QTimer::singleShot(0, [=] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_TRUE(dlg);
    auto* covers = dlg->findChild<QLineEdit*>("textCoverPath");
    auto* size = dlg->findChild<QLineEdit*>("textFontSize");
    ASSERT_TRUE(covers && size);
    // A null string leaves the folder field as it is; an empty but non-null one would clear it.
    if (!coverFolder.isNull()) covers->setText(coverFolder);
    size->setText(fontSize);
    dlg->findChild<QPushButton*>("cbOK")->click();
  });
  w->menuItem("mSettings")->trigger();
}

TEST_F(MainWindowPanes, SettingsKeepFoldersWithTheirSlashAndFontSizesInRange) {
  profile("Key_1", "Film");
  open();
  const QString covers = user.path() + "/covers";
  confirmSettings(window.get(), covers, "12");
  // The path went in without a final slash. Both the global in use and the stored value must have
  // gained one.
  EXPECT_EQ(CoverFolder, covers + "/");
  EXPECT_EQ(ReadDbInfo("CoverPath", ""), covers + "/");
  EXPECT_EQ(ReadDbInfo("FontSize", ""), "12");
  EXPECT_DOUBLE_EQ(u().ListCast->font().pointSizeF(), 12);

  for (const char* bad : {"500", "1e30", "0", "5", "-8", "abc"}) {
    SCOPED_TRACE(bad);
    // Each refused entry must leave 12 both in the database and on the screen. The list covers too
    // large, too small, negative and non-numeric input.
    confirmSettings(window.get(), QString(), bad);
    EXPECT_EQ(ReadDbInfo("FontSize", ""), "12");
    EXPECT_DOUBLE_EQ(u().ListCast->font().pointSizeF(), 12);
  }
  // 72 is still accepted, so the upper limit lies between it and the 500 refused above.
  confirmSettings(window.get(), QString(), "72");
  EXPECT_EQ(ReadDbInfo("FontSize", ""), "72");

  // A size stored out of range before this check is not used at the next open.
  WriteDbInfo("FontSize", "500");
  open();
  // Below 20 rules out both the stored 500 and the 72 that was in use before.
  EXPECT_LT(u().listSeries->font().pointSizeF(), 20);
}

TEST_F(MainWindowPanes, LabelsShowCollectionTextAsPlainText) {
  // Left to guess the format, a QLabel could take the tags for rich text and hide them.
  const QString title = "Quotes & <HTML> \"Test\" <b>Bold</b>";
  profile("Key_1", title);
  open();
  window->ShowMovie("Key_1", true);
  const QString shown = u().labelAwards->text();
  // text() returns the raw string whatever the format, so this alone does not show how the title
  // is drawn; the format checks do.
  EXPECT_TRUE(shown.contains(title)) << shown.toStdString();
  EXPECT_EQ(u().labelAwards->textFormat(), Qt::PlainText);
  EXPECT_EQ(u().labelFilterCount->textFormat(), Qt::PlainText);
  // Every text label of the display panes shows data as it stands.
  for (QLabel* l : u().Details->findChildren<QLabel*>()) {
    // A label without text, such as one that holds a picture, has nothing that could be read as
    // markup.
    if (!l->text().isEmpty()) {
      EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
    }
  }
}

TEST_F(MainWindowPanes, UpcAndImdbLabelsAreLinksThatOpenOnAClick) {
  profile("Key_1", "Film");
  exec("UPDATE Profiles SET UPC = '012345678905' WHERE ProfileID = 'Key_1'");
  exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'IMDb', 'tt0000001')");
  open();
  // The two labels are on this page, which must be in front for them to be visible.
  u().tabMain->bar()->setCurrentIndex(1);
  window->ShowMovie("Key_1", true);
  for (const char* name : {"UPC", "urlIMDB"}) {
    SCOPED_TRACE(name);
    auto* label = u().Details->findChild<QLabel*>(name);
    ASSERT_TRUE(label && label->isVisible());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), HyperlinkNormalColor());
    // The events are sent directly, so the result does not depend on where the real pointer is,
    // and the colours can be read as soon as sendEvent() returns.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), HyperlinkHoverColor());
    EXPECT_TRUE(label->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), HyperlinkNormalColor());
    EXPECT_FALSE(label->font().underline());
  }
  auto* imdb = u().Details->findChild<QLabel*>("urlIMDB");
  QTest::mouseClick(imdb, Qt::LeftButton, {}, imdb->rect().center());
  // The scripted prompts record the address and no browser starts. Hovering alone must open
  // nothing, so the one click accounts for the one entry.
  ASSERT_EQ(answers.opened.size(), 1u);
  EXPECT_TRUE(answers.opened[0].startsWith("https://")) << answers.opened[0].toStdString();
  EXPECT_TRUE(answers.opened[0].contains("tt0000001"));
}

TEST_F(MainWindowPanes, AwardsMenuCopiesTheShownAwards) {
  profile("Key_1", "Film");
  // The film's title and year agree with MovieTitle and MovieYear of the award below, which ties
  // the award to this profile.
  exec("UPDATE Profiles SET ProdYear = 2000 WHERE ProfileID = 'Key_1'");
  exec("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) "
       "VALUES ('Golden Reel', 2001, 'Best Picture', 'Film', 1, 'Somebody', 2000)");
  open();
  window->ShowMovie("Key_1", true);
  ASSERT_GT(u().treeAwards->topLevelItemCount(), 0);
  QClipboard* cb = QApplication::clipboard();
  // A known text, so that a command that copies nothing cannot pass on what the clipboard held
  // earlier.
  cb->setText("before");
  window->menuItem("mCopyAwardsXMLToClipboard")->trigger();
  EXPECT_TRUE(cb->text().contains("<Awards>")) << cb->text().toStdString();
  EXPECT_TRUE(cb->text().contains("Golden Reel"));
  // Answers the question for the divider, which then follows each field, as in Golden Reel| below.
  answers.answer("|");
  window->menuItem("mCopyAwardsToClipboard")->trigger();
  EXPECT_TRUE(cb->text().contains("Golden Reel|")) << cb->text().toStdString();
  // The plain copy must replace the XML of the first command, not add to it.
  EXPECT_FALSE(cb->text().contains("<Awards>"));
}

TEST_F(MainWindowPanes, CtrlCThenCancelLeavesTheClipboardAlone) {
  profile("Key_1", "Film");
  credit("Key_1", "Zed", "Lead", 1, true);
  exec("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle, SortTitle) VALUES ('Key_S', 'Show', 'Show', 'Show')");
  exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('E1', 'Key_S', '1', '01', 'Pilot')");
  open();
  u().tabMain->bar()->setCurrentIndex(0);
  window->ShowMovie("Key_1", true);
  QClipboard* cb = QApplication::clipboard();
  auto copyThenCancel = [&](QTreeWidget* list) {
    SCOPED_TRACE(list->objectName().toStdString());
    ASSERT_GT(list->topLevelItemCount(), 0);
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();
    cb->setText("before");
    // Earlier calls have left their prompts in the record, so the test counts from here.
    const size_t asked = answers.asked.size();
    answers.cancel();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(answers.asked.size(), asked + 1);  // the divider was asked for
    EXPECT_EQ(cb->text(), "before");
    // The same key with an answer must copy. Without this half, a shortcut that asked but could
    // not copy would pass the check above.
    answers.answer("|");
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_NE(cb->text(), "before");
  };
  copyThenCancel(u().listSeries);
  copyThenCancel(u().ListCast);
  window->menuItem("mTVShows")->trigger();
  clickRow(u().listSeries, seriesRow("Key_S"));
  // The episode list shows the chosen season, so a season is picked before the copy, which needs
  // at least one row.
  u().listSeasons->setCurrentRow(0);
  QTest::mouseClick(u().listSeasons->viewport(), Qt::LeftButton, {},
                    u().listSeasons->visualItemRect(u().listSeasons->item(0)).center());
  copyThenCancel(u().listEpisodes);
}

}  // namespace
