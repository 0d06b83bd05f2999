/*
 * Drives the menu commands that add and remove profiles, seasons, episodes, series and collection
 * types in a real window, then checks tables, lists, tabs and prompts. A test stores rows, puts
 * matching rows into the lists, queues the answers to the questions it expects and triggers the
 * command. Commands and tests share globals such as CurrentDatabase, CurrentID and
 * CurrentSeriesID, so these must be set before a trigger. Answers are used up in the order they
 * were queued, and the recorded questions stay in answers.asked until a test clears it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "commands/AddRemoveMenu.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "database/DatabaseFiles.h"
#include "database/Schema.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "tvdata/TVDataLists.h"
#include "MenuFixture.h"
#include "support/TestSupport.h"

namespace {

// The editor is replaced by a record of what it was asked to open. The flag is written as a
// number, so profile Key_A gives "Key_A 0" and an episode would end in " 1". Returning true tells
// the caller that the editor was accepted.
struct EditorWindow : TrovalanWindow {
  QStringList opened;
  bool ShowProfileEditor(const QString& id, bool isEpisode) override {
    opened << QStringLiteral("%1 %2").arg(id).arg(isEpisode);
    return true;
  }
};

class AddRemoveMenuTest : public MenuWindowTest<EditorWindow> {
 protected:
  // Stores the profile first and then a genre that refers to it, so that a removal has a dependent
  // row to delete as well.
  void profile(const QString& id, const QString& title) {
    CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES (?, ?)", {id, title});
    CurrentDatabase->executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'Drama')", {id});
  }
  // Joins title and text of the message boxes and leaves out other kinds of prompt, such as the
  // question for a season's name. A box without a title therefore starts with ": ", and a test
  // that typed a season can still expect an empty list.
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : answers.asked)
      if (r.kind == PromptRequest::Message) out << r.title + ": " + r.text;
    return out;
  }
};

TEST_F(AddRemoveMenuTest, AddProfileHandsAFreeIdToTheEditorAndStoresNothing) {
  // A fixed seed makes the generated ID the same on each run.
  ProfileIdRandom().seed(7);
  trigger("mNewProfile");
  ASSERT_EQ(window->opened.size(), 1);
  EXPECT_TRUE(window->opened[0].startsWith("TRV"));
  EXPECT_TRUE(window->opened[0].endsWith(" 0"));
  // The new ID must be in CurrentID as well as in the editor's argument, while the table stays
  // empty until something is saved.
  EXPECT_EQ(CurrentID + " 0", window->opened[0]);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles"), 0);
}

// Names are compared with their case: "Season 1" is in the list already and adds nothing, whereas
// "season 1" counts as new. One row thus becomes two, not three, and the added one becomes
// current.
TEST_F(AddRemoveMenuTest, AddSeasonAndCollectionTypeChangeOnlyTheLists) {
  QListWidget* seasons = window->ui().listSeasons;
  seasons->addItem("Season 1");
  answers.answer("Season 1").answer("season 1");
  trigger("mAddNewSeason");
  trigger("mAddSeason");
  ASSERT_EQ(seasons->count(), 2);
  EXPECT_EQ(seasons->currentItem()->text(), "season 1");
  EXPECT_EQ(answers.asked[0].title, "New Season");

  // The new tab is made current, so its text can be read through currentIndex() without knowing
  // its position.
  QTabBar* tabs = window->ui().tabColList->bar();
  const int before = tabs->count();
  answers.answer("Laserdisc");
  trigger("mAddColType");
  EXPECT_EQ(tabs->count(), before + 1);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Laserdisc");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles"), 0);
}

// The usual ID is series, season and two-digit number joined without separators: "Key_7" + "2" +
// "01" gives "Key_7201". The first trigger comes before any series row exists and has to end in
// the message alone.
TEST_F(AddRemoveMenuTest, BlankEpisodeNeedsASeriesAndTakesTheNextNumber) {
  trigger("mAddBlankEpisode");
  EXPECT_EQ(messages(), QStringList{": No series selected!"});
  row(window->ui().listSeries, "Key_7", {"Show"}, true);
  window->ui().listSeasons->addItem("2");
  // The season has to be current as well, since it supplies the middle part of the ID.
  window->ui().listSeasons->setCurrentRow(0);
  trigger("mAddBlankEpisode");
  // A blank episode gets a fixed air date instead of none, so the query can compare it directly.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'Key_7201' AND Season = '2' "
                  "AND Airdate = '1899-12-30 00:00:00'"),
            1);
  QTreeWidgetItem* added = window->ui().listEpisodes->currentItem();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->data(0, NodeKeyRole).toString(), "Key_7201");
}

// Season "1" episode "101" and season "11" episode "01" spell the same
// series + season + number: the new episode gets a free ID all the same.
TEST_F(AddRemoveMenuTest, ABlankEpisodeWhoseUsualIDIsTakenGetsAFreeOne) {
  // "Key_7" + "1" + "101" and "Key_7" + "11" + "01" both join to "Key_71101". The second episode
  // keeps its number 01 and only its ID gets the suffix "_2".
  CurrentDatabase->executeChecked(
      "INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('Key_71101', '101', '1', 'Key_7')");
  row(window->ui().listSeries, "Key_7", {"Show"}, true);
  CurrentSeriesID = "Key_7";
  // Lists the seasons stored for the series. Season 11 has no episode yet, so it must be added by
  // the command that follows.
  window->UpdateSeasons("Key_7");
  answers.answer("11");
  trigger("mAddSeason");
  ASSERT_EQ(window->ui().listSeasons->currentItem()->text(), "11");
  trigger("mAddBlankEpisode");
  EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'Key_71101_2' AND Season = '11' AND EpisodeNo = '01'"),
            1);
  QTreeWidgetItem* added = window->ui().listEpisodes->currentItem();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->data(0, NodeKeyRole).toString(), "Key_71101_2");
}

// "Delete all TV data" leaves the user's discs and locks under the episodes'
// IDs, for the import to give back to the episodes it brings again. An
// episode added by hand whose usual ID a deleted one had (season "1" episode
// "101", season "11" episode "01") gets another ID and none of them.
TEST_F(AddRemoveMenuTest, ABlankEpisodeTakesNoDiscOrLockThatDeletingTheTVDataLeft) {
  // The series is stored before its episode, and the disc link and lock follow under the episode's
  // ID.
  CurrentDatabase->executeChecked(
      "INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_7', 'Show', 'Show')");
  CurrentDatabase->executeChecked(
      "INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('Key_71101', '101', '1', 'Key_7')");
  CurrentDatabase->executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'Key_71101')");
  CurrentDatabase->executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_71101', 'Entire')");
  // Empties Episodes but keeps the link and the lock. From here Key_71101 is free in Episodes and
  // still in use in the two other tables, so a search for a free ID that looked at Episodes alone
  // would hand it out.
  ClearAllTVData();
  ASSERT_EQ(count("SELECT COUNT(*) FROM Episodes"), 0);
  row(window->ui().listSeries, "Key_7", {"Show"}, true);
  CurrentSeriesID = "Key_7";
  window->UpdateSeasons("Key_7");
  answers.answer("11");
  trigger("mAddSeason");
  trigger("mAddBlankEpisode");
  EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'Key_71101_2' AND Season = '11' AND "
                  "EpisodeNo = '01'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 1);
  // The disc and the lock stay where the delete left them.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profile2Episodes WHERE ProfileID = 'P1' AND EpisodeID = 'Key_71101'"), 1);
  // The totals complete the checks before them: a copy of the link under Key_71101_2 would pass
  // the filtered count but make this one 2. The same holds for Locks below.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profile2Episodes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_71101' AND LockName = 'Entire'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 1);
}

// Numbers are stored as text, yet the next one has to be found by value: as text "99" is greater
// than "100", and a search by text would arrive at 100 twice.
TEST_F(AddRemoveMenuTest, EpisodeNumbersPastNinetyNineCountOnAsNumbersAndShowInOrder) {
  for (const char* no : {"98", "99"})
    CurrentDatabase->executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES (?, ?, '1', 'Key_7')",
                                    {QString("Key_71") + no, QString(no)});
  row(window->ui().listSeries, "Key_7", {"Show"}, true);
  CurrentSeriesID = "Key_7";
  window->UpdateSeasons("Key_7");
  QTreeWidget* episodes = window->ui().listEpisodes;
  ASSERT_EQ(episodes->topLevelItemCount(), 2);
  trigger("mAddBlankEpisode");
  trigger("mAddBlankEpisode");
  // The copy is made from the first row, number 98, and still gets 102. The number comes from the
  // end of the season, not from the row being copied.
  episodes->setCurrentItem(episodes->topLevelItem(0));
  trigger("mDuplicateEpisode");
  EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
  QStringList stored;
  for (Recordset rs = CurrentDatabase->openRecordset("SELECT EpisodeNo FROM Episodes ORDER BY EpisodeID"); !rs.eof();
       rs.moveNext())
    stored << rs.text("EpisodeNo");
  // Sorting by ID is a text sort, so Key_71100 to Key_71102 come before Key_7198. That fixes the
  // order expected here and says nothing about the list.
  EXPECT_EQ(stored, (QStringList{"100", "101", "102", "98", "99"}));
  QStringList shown;
  for (int i = 0; i < episodes->topLevelItemCount(); ++i) shown << episodes->topLevelItem(i)->text(0);
  // Numbers are padded to three places. A space sorts before a digit, so " 99" stands before "100"
  // even where texts are compared.
  EXPECT_EQ(shown, (QStringList{" 98", " 99", "100", "101", "102"}));
  ASSERT_TRUE(episodes->currentItem());
  // The duplicate, not its source, is the current row afterwards.
  EXPECT_EQ(episodes->currentItem()->data(0, NodeKeyRole).toString(), "Key_71102");
}

TEST_F(AddRemoveMenuTest, RemoveProfileAsksAndShowsTheNeighbour) {
  profile("P1", "Night Train");
  profile("P2", "Dawn");
  // One row of P1 in each of its tables, with values of the columns' types.
  CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES ('U')");
  // These rows come first because the generated rows below refer to them by user, currency and
  // shop.
  CurrentDatabase->executeChecked("INSERT INTO Currencies (CurrencyID) VALUES ('EUR')");
  CurrentDatabase->executeChecked("INSERT INTO Retailers (Name) VALUES ('Shop')");
  int serial = 0;
  // Works from the schema instead of a fixed list of tables, so a table added to ProfileTables()
  // is filled and checked too. Profiles and Genres already have their P1 row from profile().
  for (const QString& table : ProfileTables()) {
    if (table == "Profiles" || table == "Genres" || !SchemaColumns(table).contains("ProfileID")) continue;
    QStringList marks;
    DbParams values;
    for (const QString& col : SchemaColumns(table)) {
      marks << "?";
      const int type = ColumnType(table, col)->daoType;
      // Column names are tested before types, because a column that refers to another table needs
      // a value that exists there. Other texts are cut to two characters ("v12" becomes "v1") so
      // that short columns take them, and the remaining types get 0 or 1 in turn, which suits
      // flags as well as numbers.
      if (col == "ProfileID") values.push_back("P1");
      else if (col == "UserID") values.push_back("U");
      else if (col == "CurrencyID") values.push_back("EUR");
      else if (col == "PurchasePlace") values.push_back("Shop");
      else if (type == DaoType::dbDate) values.push_back("2001-02-03 04:05:06");
      else if (type == DaoType::dbText || type == DaoType::dbMemo) values.push_back(QString("v%1").arg(++serial).left(2));
      else values.push_back(++serial % 2);
    }
    // Names, marks and values were collected in the same column order, so each value meets its own
    // column.
    CurrentDatabase->executeChecked("INSERT INTO " + table + " (" + SchemaColumns(table).join(", ") + ") VALUES (" +
                                        marks.join(", ") + ")",
                                    values);
  }
  QTreeWidget* list = window->ui().listSeries;
  // A group header has an empty key. It must survive the removal and must not be picked as the
  // neighbour.
  row(list, "", {"Group"}, false, "OrderCategory");
  // The key may carry a suffix after "|", and the text is indented as under a group. The command
  // has to find profile P1 all the same, and its question shows the title without the indent.
  row(list, "P1|3", {"  Night Train"}, true);
  row(list, "P2", {"Dawn"}, false);
  // The Edit menu's command takes the profile from CurrentID, so the test sets it along with the
  // row.
  CurrentID = "P1";
  answers.button(MsgResult::Yes);
  trigger("mRemoveProfileInEdit");
  ASSERT_FALSE(answers.asked.empty());
  EXPECT_EQ(answers.asked[0].title, "Delete Profile?");
  EXPECT_EQ(answers.asked[0].text, "Removing profile 'Night Train' will delete all associated data!\nDelete Profile?");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'P1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Genres WHERE ProfileID = 'P1'"), 0);
  // Goes through the tables again, so a table the removal forgets is named in the failure.
  for (const QString& table : ProfileTables()) {
    if (SchemaColumns(table).contains("ProfileID")) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM " + table + " WHERE ProfileID = 'P1'"), 0) << table.toStdString();
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'P2'"), 1);
  // Header and Dawn are left.
  EXPECT_EQ(list->topLevelItemCount(), 2);
  // The neighbour is the selected row now.
  ASSERT_TRUE(list->currentItem());
  EXPECT_EQ(list->currentItem()->data(0, NodeKeyRole).toString(), "P2");
  EXPECT_TRUE(list->currentItem()->isSelected());

  // While an episode is shown the Edit menu refuses.
  answers.asked.clear();
  // A row is still selected and current at this point, so the refusal comes from this flag alone.
  CurrentIDIsEpisode = true;
  trigger("mRemoveProfileInEdit");
  EXPECT_EQ(messages(), QStringList{"Select profile: Please select a profile first!"});
}

TEST_F(AddRemoveMenuTest, RemoveSelectedAsksForEveryProfileAndSkipsHeaders) {
  QTreeWidget* list = window->ui().listSeries;
  for (const char* id : {"A", "B", "C"}) {
    profile(id, id);
    row(list, id, {id}, false)->setSelected(true);
  }
  row(list, "", {"Header"}, false, "OrderCategory")->setSelected(true);
  // The first Yes answers the question about the whole selection, and the others belong to A, B
  // and C. The No therefore keeps B, and the header uses up no answer: 1 + 3 makes the four
  // questions counted below.
  answers.button(MsgResult::Yes).button(MsgResult::Yes).button(MsgResult::No).button(MsgResult::Yes);
  trigger("mRemoveSelected");
  EXPECT_EQ(answers.asked.size(), 4u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'B'"), 1);
}

// Three listed titles, Bodyguard also a comedy; the window shown at a size where the list shows them.
class OneTargetTest : public AddRemoveMenuTest {
 protected:
  // Rows are stored before the tabs are loaded and the list is filled, because both are read from
  // the database. GetMovieNames() is called explicitly, since setting a tab index that is already
  // current emits no signal.
  void SetUp() override {
    AddRemoveMenuTest::SetUp();
    for (const char* t : {"Anchorman", "Bodyguard", "Casablanca"})
      CurrentDatabase->executeChecked(
          "INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType) VALUES (?, ?, ?, 'Owned')",
          {QString("Key_") + t[0], t, t});
    CurrentDatabase->executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_A', 'Drama'), "
                                    "('Key_B', 'Comedy'), ('Key_B', 'Drama'), ('Key_C', 'Drama')");
    // The clicks below need real row positions, which a window has once it is laid out and shown.
    window->resize(1200, 800);
    window->show();
    window->ReloadColTypeTabs();
    window->ui().tabColList->bar()->setCurrentIndex(0);
    window->GetMovieNames();
  }
  QTreeWidget* list() { return window->ui().listSeries; }
  // Compares the part of the key before "|", so "Key_B|2" belongs to Key_B. In a grouped view a
  // title has one row for each of its genres, and they come back in list order.
  QList<QTreeWidgetItem*> rowsOf(const QString& id) {
    QList<QTreeWidgetItem*> out;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
      if (list()->topLevelItem(i)->data(0, NodeKeyRole).toString().section('|', 0, 0) == id) out << list()->topLevelItem(i);
    return out;
  }
  // A click on the title's start, as the user makes it (Ctrl held toggles the row).
  void click(const QString& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int nth = 0) {
    // value() gives a null pointer when there is no nth row, and the assertion turns that into a
    // failure instead of a crash.
    QTreeWidgetItem* r = rowsOf(id).value(nth);
    ASSERT_TRUE(r) << id.toStdString();
    // Scrolling has to come first: the rectangle is relative to the viewport and would lie outside
    // it for a row out of view.
    list()->scrollToItem(r);
    const QRect at = list()->visualItemRect(r);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, QPoint(at.left() + 8, at.center().y()));
  }
  QString filterCount() const { return window->ui().labelFilterCount->text(); }
};

TEST_F(OneTargetTest, DeselectingTheShownRowShowsARowTheCommandsActOn) {
  click("Key_A");
  ASSERT_EQ(CurrentID, "Key_A");
  click("Key_B", Qt::ControlModifier);
  // The row added to the selection last is the one shown.
  EXPECT_EQ(CurrentID, "Key_B");
  // Bodyguard deselected again: Anchorman, the one selected row, is shown and is what Edit and Remove take.
  click("Key_B", Qt::ControlModifier);
  EXPECT_FALSE(rowsOf("Key_B")[0]->isSelected());
  EXPECT_EQ(CurrentID, "Key_A");
  EXPECT_TRUE(window->windowTitle().contains("Anchorman")) << window->windowTitle().toStdString();
  ASSERT_TRUE(list()->currentItem());
  EXPECT_EQ(list()->currentItem()->data(0, NodeKeyRole).toString(), "Key_A");
  trigger("mEditProfile");
  EXPECT_EQ(window->opened, QStringList{"Key_A 0"});
  // The answer No keeps Anchorman, since the steps below still need all three titles.
  answers.button(MsgResult::No);
  trigger("mRemoveProfileInEdit");
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_TRUE(answers.asked[0].text.contains("'Anchorman'")) << answers.asked[0].text.toStdString();

  // With three selected and the shown one deselected, the first selected row in list order is shown.
  click("Key_C", Qt::ControlModifier);
  // Key_C was added just before, so this click makes three selected rows with Key_B shown. The
  // next click deselects Key_B, and Key_A is shown because it comes first in the list, although
  // Key_C was selected later.
  click("Key_B", Qt::ControlModifier);
  click("Key_B", Qt::ControlModifier);
  EXPECT_EQ(CurrentID, "Key_A");
  // Ctrl+Space on the shown row deselects it as a Ctrl-click does.
  QTest::keyClick(list(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(rowsOf("Key_A")[0]->isSelected());
  // Of the two rows still selected, Key_C is what remains after Key_A.
  EXPECT_EQ(CurrentID, "Key_C");
  // The last selected row deselected: nothing is shown, and Edit has nothing to open.
  click("Key_C", Qt::ControlModifier);
  EXPECT_TRUE(list()->selectedItems().isEmpty());
  EXPECT_EQ(CurrentID, "");
  answers.asked.clear();
  trigger("mEditProfile");
  // Still the single entry from the earlier edit: nothing was opened this time.
  EXPECT_EQ(window->opened, QStringList{"Key_A 0"});
  EXPECT_EQ(messages(), QStringList{"Select profile or episode: Please select a profile or episode first!"});
}

TEST_F(OneTargetTest, ATitleUnderTwoGenresIsAskedAboutAndRemovedOnce) {
  trigger("mOrderByGenre");
  // Bodyguard is stored under Comedy and Drama and so has two rows. That makes four title rows for
  // three titles, and the filter count must say 3.
  ASSERT_EQ(rowsOf("Key_B").size(), 2);
  // Titles are counted, not genre rows.
  EXPECT_EQ(filterCount(), "Filtered: 3");
  click("Key_B", Qt::NoModifier, 0);
  click("Key_B", Qt::ControlModifier, 1);
  ASSERT_EQ(list()->selectedItems().size(), 2);
  // One Yes more than needed is queued, so a second question about Bodyguard would be answered and
  // show up in the messages instead of running out of answers.
  answers.button(MsgResult::Yes).button(MsgResult::Yes).button(MsgResult::Yes);
  trigger("mRemoveSelected");
  EXPECT_EQ(messages(), (QStringList{"Delete Profiles: Do you really want to delete selected profiles?",
                                     "Delete Profile?: Removing profile 'Bodyguard' will delete all associated data!"
                                     "\nDelete Profile?"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'Key_B'"), 0);
  EXPECT_TRUE(rowsOf("Key_B").isEmpty());
  EXPECT_EQ(filterCount(), "Filtered: 2");

  // Unticking the grouping lists the plain list at once, and the tick follows the list.
  ASSERT_TRUE(item("mOrderByGenre")->isChecked());
  // Triggering the ticked entry again switches grouping off. Two top-level rows, Anchorman and
  // Casablanca, then show that the genre headers are gone too.
  trigger("mOrderByGenre");
  EXPECT_FALSE(item("mOrderByGenre")->isChecked());
  EXPECT_FALSE(window->GroupedViewActive);
  EXPECT_EQ(list()->topLevelItemCount(), 2);
  // The groupings exclude each other, and every one has an entry in the main and in the context
  // menu. Choosing genre in one menu must clear rating and tick genre in the other.
  trigger("mOrderByRating");
  EXPECT_TRUE(item("mOrderByRating")->isChecked() && item("mOrderByRatingContext")->isChecked());
  trigger("mOrderByGenreContext");
  EXPECT_FALSE(item("mOrderByRating")->isChecked());
  EXPECT_TRUE(item("mOrderByGenre")->isChecked());
  // Listing a tab anew shows it ungrouped, so both genre ticks have to go.
  window->ui().tabColList->bar()->setCurrentIndex(0);
  window->GetMovieNames();
  EXPECT_FALSE(item("mOrderByGenre")->isChecked() || item("mOrderByGenreContext")->isChecked());
}

// Tab 2 is one of the default types and is refused for that, while tab 4 is an added one. Its
// refusal depends on the rows shown in the list: no profile is stored here, and clearing the list
// is enough to allow the removal.
TEST_F(AddRemoveMenuTest, RemoveCollectionTypeOnlyOnAnEmptyTabOfItsOwn) {
  QTabBar* tabs = window->ui().tabColList->bar();
  while (tabs->count() < 5) tabs->addTab("T");
  tabs->setCurrentIndex(2);
  trigger("mRemoveColType");
  {
    // With signals blocked the switch runs none of the handlers connected to the tab bar, so the
    // list keeps just what the test puts into it.
    const QSignalBlocker block(tabs);
    tabs->setCurrentIndex(4);
  }
  row(window->ui().listSeries, "P", {"Film"}, false);
  trigger("mRemoveColType");
  EXPECT_EQ(messages(), (QStringList{"Removing not possible: Removing of default collection types not possible!",
                                     "Removing not possible: Removing of Collection Type not possible\nThere are "
                                     "still profiles assigned to it!"}));
  window->ui().listSeries->clear();
  const int before = tabs->count();
  trigger("mRemoveColType");
  EXPECT_EQ(tabs->count(), before - 1);
}

TEST_F(AddRemoveMenuTest, PublicOperationsReachTheCommands) {
  // The cover folder holds the removed profile's covers (named without "Key_")
  // and the neighbour's front cover, which is shown after the removal.
  const QString oldCovers = CoverFolder;
  // The folder ends in a slash because file names are appended to it directly. The old value is
  // put back further down, as the variable is global.
  CoverFolder = user.file("Covers/");
  QDir().mkpath(CoverFolder);
  QImage image(40, 60, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (const char* name : {"12f.jpg", "12b.jpg", "13f.jpg"}) ASSERT_TRUE(image.save(CoverFolder + name, "JPG"));
  profile("Key_12", "Night Train");
  profile("Key_13", "Dawn");
  QTreeWidget* list = window->ui().listSeries;
  row(list, "Key_12|3", {"Night Train"}, true);
  row(list, "Key_13|3", {"Dawn"}, false);
  // One Yes for the profile and one for its images. With the second, both the front and back cover
  // of Key_12, 12f.jpg and 12b.jpg, are deleted.
  answers.button(MsgResult::Yes).button(MsgResult::Yes);
  mainWindow().RemoveProfile(list->currentItem());
  EXPECT_EQ(messages(), (QStringList{"Delete Profile?: Removing profile 'Night Train' will delete all associated "
                                     "data!\nDelete Profile?",
                                     "Delete images?: Delete images from cover path?"}));
  EXPECT_FALSE(QFile::exists(CoverFolder + "12f.jpg") || QFile::exists(CoverFolder + "12b.jpg"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles"), 1);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  // Dawn is shown now, and its picture 13f.jpg must still be there to be loaded.
  EXPECT_FALSE(window->ui().picCover->pixmap().isNull());
  CoverFolder = oldCovers;

  answers.answer("Season 1");
  mainWindow().AddSeason();
  ASSERT_EQ(window->ui().listSeasons->count(), 1);

  // Season, episode and series go through the same questions.
  CurrentDatabase->executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S', 'Show', 'Show')");
  // The IDs follow the usual pattern: "S" + "Season 1" + "01" and "S" + "2" + "02". The first
  // belongs to the season added above, the second is left for the removal of a single episode.
  CurrentDatabase->executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID, EpisodeTitle) VALUES "
                                  "('SSeason 101', '01', 'Season 1', 'S', 'Pilot'), ('S202', '02', '2', 'S', 'Two')");
  CurrentSeriesID = "S";
  row(window->ui().listEpisodes, "S202", {" 02", "Two"}, true);
  answers.asked.clear();
  answers.button(MsgResult::Yes).button(MsgResult::Yes);
  mainWindow().RemoveSeason();
  row(window->ui().listEpisodes, "S202", {" 02", "Two"}, true);  // the season change listed the episodes anew
  mainWindow().RemoveEpisode();
  EXPECT_EQ(messages(), (QStringList{"Delete Season?: Removing season will delete all associated episodes!\n"
                                     "Delete Season?",
                                     "Delete Episode?: Remove Episode 'Two'?"}));
  // The season took Pilot with it, and the episode command took Two.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 0);
  list->clear();
  row(list, "S", {"Show"}, true);
  answers.button(MsgResult::Yes);
  // Set by hand so that the change to 0 can only come from the removal.
  window->SetFilterCountText("Filtered: 1");
  mainWindow().RemoveSeries();
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 0);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(window->ui().labelFilterCount->text(), "Filtered: 0");  // the count tells the list as shown
}

}  // namespace
