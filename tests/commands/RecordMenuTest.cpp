/*
 * Runs the record menu's commands in a real TrovalanWindow, from the selection to the stored rows.
 * A test stores its data, fills and selects rows in the window's lists, queues the answers for the
 * dialogs and triggers the action by name; then it checks the tables, the tabs, the prompts and
 * the audit entries. Answers have to be queued before the trigger, as the command takes them while
 * it runs. The prompts in answers.asked add up over a test unless it clears them, so later indexes
 * count on from the earlier commands.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/DatabaseFiles.h"
#include "display/DisplayWidgets.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "MenuFixture.h"
#include "support/TestSupport.h"

namespace {

// Adds the audit hook to the menu fixture, with shortcuts to the lists that the commands work on.
class RecordMenuTest : public MenuWindowTest<TrovalanWindow> {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    // Installed after the base SetUp, so the list starts with what the test itself causes. An
    // entry reads as kind, ID and comment, for example "AuditProfile P1 Edit Lock".
    SetAuditHook([this](const QString& kind, const QString& id, const QString& comment) {
      audits << kind + " " + id + " " + comment;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it is removed first, before the base takes its
    // own setup down.
    SetAuditHook({});
    MenuWindowTest::TearDown();
  }
  Database& db() { return *CurrentDatabase; }
  QString text(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p).toString(); }
  QStringList tabCaptions() {
    QStringList out;
    for (int i = 0; i < tabs()->count(); ++i) out << tabs()->tabText(i);
    return out;
  }
  QTabBar* tabs() { return window->ui().tabColList->bar(); }
  QTreeWidget* series() { return window->ui().listSeries; }
  QTreeWidget* episodes() { return window->ui().listEpisodes; }
  QListWidget* seasons() { return window->ui().listSeasons; }
  // Profiles A to D: A and B owned, C ordered, D on the wish list; the list shows the "All" tab.
  void collection() {
    db().executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType) VALUES "
                        "('A', 'Alpha', 'Alpha', 'Owned'), ('B', 'Beta', 'Beta', 'Owned'), "
                        "('C', 'Gamma', 'Gamma', 'Ordered'), ('D', 'Delta', 'Delta', 'Wishlist')");
    // The tabs are rebuilt from the types just stored. Choosing tab 0 does nothing if it is
    // current already, so the list is filled by a call of its own.
    window->ReloadColTypeTabs();
    tabs()->setCurrentIndex(0);
    window->GetMovieNames();
  }
  // A click on a row of the shown collection list, as the user makes it (Ctrl held adds the row).
  void click(QTreeWidgetItem* r, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A row outside the visible part has no usable rectangle, so it is scrolled into view before
    // its position is asked for.
    series()->scrollToItem(r);
    const QRect at = series()->visualItemRect(r);  // wider than the pane: the title's start
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // tree around it.
    QTest::mouseClick(series()->viewport(), Qt::LeftButton, modifiers, QPoint(at.left() + 8, at.center().y()));
  }
  // The window at a size where the collection list shows its rows.
  void showWindow() {
    window->resize(1200, 800);
    window->show();
  }
  void clickTab(int index, Qt::MouseButton button) {
    // Sent as a mouse event, so the window's own handling of left and right clicks on a tab takes
    // part in the test.
    QTest::mouseClick(tabs(), button, Qt::NoModifier, tabs()->tabRect(index).center());
  }
  // Looks at top-level rows only and gives null when the key is not shown. The tests look a row up
  // again after each command instead of keeping the pointer.
  QTreeWidgetItem* listed(const QString& key) {
    for (int i = 0; i < series()->topLevelItemCount(); ++i)
      if (series()->topLevelItem(i)->data(0, NodeKeyRole).toString() == key) return series()->topLevelItem(i);
    return nullptr;
  }

  QStringList audits;
};

// One owned and one ordered profile are picked with the mouse and moved together, then single rows
// are moved to a new name, to an empty one and, after Cancel, not at all.
TEST_F(RecordMenuTest, MoveToOffersTheTypeTabsAndMovesTheSelectedProfiles) {
  collection();
  showWindow();
  ASSERT_TRUE(listed("A") && listed("C"));
  click(listed("A"));
  click(listed("C"), Qt::ControlModifier);
  answers.answer("Wishlist");
  trigger("mMoveSelected");
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "Collection Type");
  // "All" is a tab but no type, so it is missing from the choices.
  EXPECT_FALSE(answers.asked[0].choices.contains("All"));
  EXPECT_TRUE(answers.asked[0].choices.contains("Owned"));
  // A and C have joined D, which was on the wish list from the start. C was the only ordered
  // profile, so that type is now empty.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Wishlist'"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Ordered'"), 0);

  // A new name gets its tab; an empty answer stores an empty type; Cancel changes nothing.
  series()->clearSelection();
  // The "All" tab is still shown, so a profile stays listed whatever type it has just been given.
  listed("B")->setSelected(true);
  answers.answer("Laserdisc");
  trigger("mMoveSelected");
  EXPECT_TRUE(tabCaptions().contains("Laserdisc"));
  EXPECT_EQ(text("SELECT ColType FROM Profiles WHERE ProfileID = 'B'"), "Laserdisc");
  series()->clearSelection();
  listed("D")->setSelected(true);
  answers.answer("");
  trigger("mMoveSelected");
  EXPECT_EQ(text("SELECT ColType FROM Profiles WHERE ProfileID = 'D'"), "");
  series()->clearSelection();
  listed("A")->setSelected(true);
  answers.cancel();
  trigger("mMoveSelected");
  // The type given to A by the first move, which the cancelled one has left alone.
  EXPECT_EQ(text("SELECT ColType FROM Profiles WHERE ProfileID = 'A'"), "Wishlist");
}

// In a grouped view a key carries a suffix, and "A|1" stands for profile A. The header row has no
// key and is selected along with the others.
TEST_F(RecordMenuTest, MoveToCutsGroupedKeysAndSkipsHeaders) {
  collection();
  // The rows filled from the database give way to rows built by hand in the grouped form, with a
  // header and suffixed keys.
  series()->clear();
  row(series(), "", {"Drama"}, false, "OrderCategory")->setSelected(true);
  row(series(), "A|1", {"  Alpha"}, false)->setSelected(true);
  row(series(), "C|2", {"  Gamma"}, false)->setSelected(true);
  answers.answer("Owned");
  trigger("mMoveSelected");
  // A and B were owned already, and C joins them through its key "C|2".
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Owned'"), 3);
}

// The command works on the current tab and the profiles listed under it, and asks twice: for the
// new name and then for consent to the number of profiles.
TEST_F(RecordMenuTest, RenameCollectionTypeLeavesAllAloneAndSaysHowManyItRetypes) {
  collection();
  showWindow();
  // The popup of the tab bar, opened below by right clicks, where the command is shown or left out
  // depending on the tab.
  QMenu* popup = window->menu("mColTabTools");
  ASSERT_TRUE(popup);
  // "All" is no collection type: its popup leaves the command out, and the command does nothing there.
  clickTab(0, Qt::RightButton);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_FALSE(item("mRenameCollectionType")->isVisible());
  popup->close();
  trigger("mRenameCollectionType");
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Owned'"), 2);

  // A type's tab offers it; the listed profiles are counted before they are retyped.
  clickTab(tabCaptions().indexOf("Owned"), Qt::LeftButton);
  // A and B, the "2 profiles" named in the question further down.
  ASSERT_EQ(series()->topLevelItemCount(), 2);
  clickTab(tabs()->currentIndex(), Qt::RightButton);
  EXPECT_TRUE(item("mRenameCollectionType")->isVisible());
  popup->close();
  // The first answer is for the name and the second for the question. With No nothing may have
  // been stored yet, so the type is written only after consent.
  answers.answer("Archive").button(MsgResult::No);
  trigger("mRenameCollectionType");
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].defaultValue, "Owned");
  EXPECT_EQ(answers.asked[1].text, "The collection type of 2 profiles will be set to 'Archive'.\nContinue?");
  EXPECT_EQ(answers.asked[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Archive'"), 0);
  answers.answer("Archive").button(MsgResult::Yes);
  trigger("mRenameCollectionType");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Archive'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Ordered'"), 1);  // other types untouched
  EXPECT_TRUE(tabCaptions().contains("Archive"));
  // The renamed tab stays the current one, so the same two profiles remain listed.
  EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Archive");
  EXPECT_EQ(series()->topLevelItemCount(), 2);

  // Renaming into another type merges them; the old tab goes.
  db().executeChecked("UPDATE Profiles SET ColType = 'Boxes' WHERE ProfileID IN ('A', 'B')");
  window->ReloadColTypeTabs();
  // The tab is found by its caption, so the test does not depend on the order of the tabs.
  tabs()->setCurrentIndex(tabCaptions().indexOf("Boxes"));
  window->GetMovieNames();
  ASSERT_EQ(series()->topLevelItemCount(), 2);
  answers.answer("Ordered").button(MsgResult::Yes);
  trigger("mRenameCollectionType");
  // C was ordered before, and A and B come to it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Ordered'"), 3);
  EXPECT_FALSE(tabCaptions().contains("Boxes"));
  EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Ordered");

  // Cancel and an empty answer change nothing, and ask nothing more.
  answers.asked.clear();
  answers.cancel().answer("");
  trigger("mRenameCollectionType");
  trigger("mRenameCollectionType");
  // One name prompt for each trigger; the question about the number of profiles is not reached.
  EXPECT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Ordered'"), 3);
}

// The caption of the first tab is refused in the program's own language and in the user's, in any
// letter case and with blanks around it, by each of the three commands that take a type name.
TEST_F(RecordMenuTest, ATypeNamedAllIsRefusedAndAnotherCaseOfATypeMergesIntoIt) {
  // The user's language names the "All" tab "Alle".
  db().executeChecked("INSERT INTO Translation (OriginalString, UserString) VALUES ('All', 'Alle')");
  // The switch is global, so its value is kept and put back at the end. It has to be on before
  // collection() builds the tabs, which take their captions there.
  const bool oldUser = UseUserDefinedStrings;
  UseUserDefinedStrings = true;
  collection();
  showWindow();
  ASSERT_EQ(tabCaptions().first(), "Alle");
  const QStringList before = tabCaptions();
  struct Case { const char* command; const char* typed; };
  // The original "All" has to be refused as well as "Alle", although the tab shows only the
  // translation.
  for (const Case& c : {Case{"mRenameCollectionType", "All"}, Case{"mRenameCollectionType", "aLL"},
                        Case{"mRenameCollectionType", "Alle"}, Case{"mRenameCollectionType", "ALLE"},
                        Case{"mMoveSelected", "all"}, Case{"mAddColType", "alle"},
                        // Blanks around a name are no part of it.
                        Case{"mMoveSelected", "All "}, Case{"mRenameCollectionType", " all"},
                        Case{"mAddColType", " Alle "}}) {
    SCOPED_TRACE(std::string(c.command) + " " + c.typed);
    // Each case starts from the same state. Renaming works on the tab and moving on the selected
    // row, so both are set whichever command is run.
    clickTab(tabCaptions().indexOf("Ordered"), Qt::LeftButton);
    ASSERT_EQ(series()->topLevelItemCount(), 1);
    click(listed("C"));
    answers.asked.clear();
    // The Yes is there for a command that would wrongly go on to its question: C would then be
    // retyped and the counts below would fail.
    answers.answer(c.typed).button(MsgResult::Yes);
    trigger(c.command);
    // The name prompt and the refusal, with no question after them.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[1].title, "Collection Type");
    EXPECT_EQ(answers.asked[1].text, "'Alle' lists every profile and cannot be the name of a collection type.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Ordered'"), 1);
    EXPECT_EQ(tabCaptions(), before);
    // A refused name leaves the Yes unused, and without this it would be given to the next case.
    answers.script.clear();
  }
  // Another letter case of a type (blanks around it aside) is that type: its
  // profiles merge under its one tab, spelled as stored.
  clickTab(tabCaptions().indexOf("Ordered"), Qt::LeftButton);
  // "OWNED" is not stored as typed: the answer is trimmed and matched to the existing "Owned",
  // whose spelling the question, the row and the tab then show.
  answers.answer(" OWNED ").button(MsgResult::Yes);
  trigger("mRenameCollectionType");
  EXPECT_EQ(answers.asked.back().text, "The collection type of 1 profiles will be set to 'Owned'.\nContinue?");
  EXPECT_EQ(text("SELECT ColType FROM Profiles WHERE ProfileID = 'C'"), "Owned");
  EXPECT_EQ(tabCaptions().filter("owned", Qt::CaseInsensitive), QStringList{"Owned"});
  EXPECT_EQ(tabs()->tabText(tabs()->currentIndex()), "Owned");
  // A, B and the merged C.
  EXPECT_EQ(series()->topLevelItemCount(), 3);
  UseUserDefinedStrings = oldUser;
}

// Two series both have a season "1", which shows whether a rename stays inside the current series.
// The EpisodeIDs contain the season, as in "S1" + "1" + "01", and are expected to stay as they are
// after it changes.
TEST_F(RecordMenuTest, RenameSeasonAsksBeforeAMergeAndKeepsTheEpisodeIds) {
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES "
                      "('S1101', '01', '1', 'S1'), ('S1201', '01', '2', 'S1'), ('S2101', '01', '1', 'S2')");
  CurrentSeriesID = "S1";
  window->UpdateSeasons("S1");
  ASSERT_EQ(seasons()->count(), 2);
  seasons()->setCurrentRow(0);

  // Equal without case to the old entry itself: asked, No keeps it.
  answers.answer("1").button(MsgResult::No);
  trigger("mRenameSeason");
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].defaultValue, "1");
  EXPECT_EQ(answers.asked[1].title, "Season already available");
  // Both episodes of season "1" are counted, the one of S1 that was not renamed and the one of S2.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE Season = '1'"), 2);

  // Into the other season: Yes merges; the EpisodeIDs stay.
  answers.answer("2").button(MsgResult::Yes);
  trigger("mRenameSeason");
  // S1101 has joined S1201 in season "2" and still carries the "1" in its ID.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE Season = '2' AND SeriesID = 'S1'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'S1101'"), 1);
  EXPECT_EQ(text("SELECT Season FROM Episodes WHERE EpisodeID = 'S2101'"), "1");  // other series untouched
  EXPECT_EQ(seasons()->count(), 1);

  // A name with an apostrophe, and back; no merge question for a new name.
  answers.asked.clear();
  answers.answer("Director's Cut");
  trigger("mRenameSeason");
  // Only the name was asked for. No button is queued, as a name that the series does not have yet
  // needs no consent.
  EXPECT_EQ(answers.asked.size(), 1u);
  // The renamed season stays the current one, and the next trigger relies on that.
  ASSERT_EQ(seasons()->currentItem()->text(), "Director's Cut");
  answers.answer("2");
  trigger("mRenameSeason");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE Season = '2' AND SeriesID = 'S1'"), 2);
}

// A copy takes the number after the season's highest, whichever episode is selected, and asks for
// a number only when the season gives none to count from.
TEST_F(RecordMenuTest, DuplicateEpisodeAddsTheNextNumberAndCancelStoresNothing) {
  db().executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  for (int n = 1; n <= 5; ++n)
    db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID, Runtime) VALUES (?, ?, '1', 'S1', 30)",
                        {QString("S110%1").arg(n), QString("0%1").arg(n)});
  row(series(), "S1", {"Show"}, true);
  CurrentSeriesID = "S1";
  window->UpdateSeasons("S1");
  seasons()->setCurrentRow(0);
  window->UpdateEpisodes("S1", "1");
  ASSERT_EQ(episodes()->topLevelItemCount(), 5);
  // Row 2 is S1103, the middle one, so a copy that merely counted on from its source would get 04,
  // which is taken.
  episodes()->setCurrentItem(episodes()->topLevelItem(2));
  episodes()->topLevelItem(2)->setSelected(true);
  db().executeChecked("INSERT INTO Users (UserID) VALUES ('Ann')");
  db().executeChecked("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) "
                      "VALUES (1, 'S1103', 'Ann', 'Watched', '2024-03-05 00:00:00')");
  // No answer is queued: the numbers 01 to 05 give 06 without a question.
  trigger("mDuplicateEpisode");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events WHERE ProfileID = 'S1106'"), 0);  // the events stay behind
  EXPECT_EQ(text("SELECT Runtime FROM Episodes WHERE EpisodeID = 'S1106'"), "30");
  EXPECT_EQ(episodes()->topLevelItemCount(), 6);
  ASSERT_TRUE(episodes()->currentItem());
  // The copy is made the current row, ready to be edited or copied again.
  EXPECT_EQ(episodes()->currentItem()->data(0, NodeKeyRole).toString(), "S1106");

  // A season whose episodes carry no number asks; Cancel stores nothing.
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('S1Pilot', 'Pilot', 'Extras', 'S1')");
  window->UpdateSeasons("S1");
  ASSERT_EQ(seasons()->count(), 2);
  // The row is chosen by its text, so the order of the two seasons does not matter. Making it
  // current fills the episode list by itself, as the next check shows.
  seasons()->setCurrentRow(seasons()->item(0)->text() == "Extras" ? 0 : 1);
  ASSERT_EQ(episodes()->topLevelItemCount(), 1);
  episodes()->setCurrentItem(episodes()->topLevelItem(0));
  episodes()->topLevelItem(0)->setSelected(true);
  answers.cancel();
  trigger("mDuplicateEpisode");
  EXPECT_EQ(answers.asked.back().title, "Enter episode number");
  // The five episodes, the copy S1106 and the pilot; the cancelled copy has added nothing.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 7);
}

// One menu item adds or removes the "Entire" lock of the shown record, depending on its state, and
// its check mark has to follow the database.
TEST_F(RecordMenuTest, LockProfileAndEpisodeFlipTheEntireLock) {
  db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Film')");
  // Stored in small letters, so the check mark and the removal both have to find the name without
  // regard to case.
  db().executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('P1', 'entire')");
  CurrentID = "P1";
  CurrentIDIsEpisode = false;
  QAction* lock = item("mLockProfile");
  window->SetLockInMenu("Entire", lock);  // as the collection list's popup prepares it
  EXPECT_TRUE(lock->isChecked());
  // The item was checked, so this unlocks: the row is deleted and an audit entry is written for
  // the profile.
  lock->trigger();
  EXPECT_FALSE(lock->isChecked());
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 0);
  EXPECT_EQ(audits, QStringList{"AuditProfile P1 Edit Lock"});

  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('E1', '01', '1', 'S1')");
  CurrentID = "E1";
  // With this flag the same ID variable names an episode, and the second item handles it.
  CurrentIDIsEpisode = true;
  QAction* episodeLock = item("mLockEpisode");
  window->SetLockInMenu("Entire", episodeLock);
  EXPECT_FALSE(episodeLock->isChecked());
  episodeLock->trigger();
  EXPECT_TRUE(episodeLock->isChecked());
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'E1' AND LockName = 'Entire'"), 1);
  EXPECT_EQ(audits.size(), 1);  // no audit entry for an episode
}

// Locking a season writes one SeasonName lock for each of its episodes. The season name has an
// apostrophe, and S1B01 in another season must stay unlocked.
TEST_F(RecordMenuTest, SeasonNameLocksEveryEpisodeOnce) {
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES "
                      "('S1A01', '01', 'O''Neil', 'S1'), ('S1A02', '02', 'O''Neil', 'S1'), ('S1B01', '01', 'B', 'S1')");
  CurrentSeriesID = "S1";
  seasons()->addItem("O'Neil");
  seasons()->setCurrentRow(0);
  trigger("mLockSeason");
  // Run twice, and the count of two below shows that the second run adds no second lock to an
  // episode.
  trigger("mLockSeason");
  EXPECT_EQ(answers.asked[0].title, "Lock Season");
  EXPECT_EQ(answers.asked[0].buttons, MsgButtons::OKCancel);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE LockName = 'SeasonName'"), 2);
  // Only this confirmation has an answer queued. The other runs find none, and theirs then counts
  // as accepted.
  answers.cancel();
  trigger("mUnlockSeason");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 2);
  trigger("mUnlockSeason");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 0);
  EXPECT_TRUE(audits.isEmpty());
}

// Three selected rows stand for two profiles, as A appears in two groups, while C is listed but
// not selected.
TEST_F(RecordMenuTest, LockProfilesStoresTheChosenLockOfEverySelectedRow) {
  row(series(), "A|1", {"Alpha"}, false)->setSelected(true);
  row(series(), "B", {"Beta"}, false)->setSelected(true);
  row(series(), "A|2", {"Alpha"}, false)->setSelected(true);
  row(series(), "C", {"Gamma"}, false);
  // One answer for each of the three triggers: a caption equal to the stored name, a caption
  // stored without its blank, and a name that is not in the list.
  answers.answer("Entire").answer("Audio Tracks").answer("Bob's");
  trigger("mLockSelectedProfiles");
  trigger("mLockSelectedProfiles");
  trigger("mLockSelectedProfiles");
  ASSERT_EQ(answers.asked.size(), 3u);
  EXPECT_EQ(answers.asked[0].title, "Lock Profiles");
  EXPECT_EQ(answers.asked[0].defaultValue, "Entire");
  EXPECT_EQ(answers.asked[0].choices.size(), 42);
  // Three locks for A and B each, though A was selected twice.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 6);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE LockName = 'AudioTracks'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE LockName = 'Bob''s'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'C'"), 0);

  // The first unlock removes AudioTracks from both profiles, which takes six locks to four; the
  // second is cancelled and removes nothing.
  answers.answer("Audio Tracks").cancel();
  trigger("mUnlockSelectedProfiles");
  trigger("mUnlockSelectedProfiles");
  // Index 3 because the three lock prompts are still in the list.
  EXPECT_EQ(answers.asked[3].title, "Unlock Profiles");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 4);
}

// The method is called directly where its result matters, true for a stored number and false for a
// cancelled or empty answer, and through the menu item elsewhere.
TEST_F(RecordMenuTest, SetIMDbLinkStoresTheNumberAndShowsOrHidesTheLink) {
  db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Film')");
  CurrentID = "P1";
  auto* label = window->findChild<LinkLabel*>("urlIMDB");
  ASSERT_TRUE(label);
  window->show();

  answers.answer("tt0123456");
  EXPECT_TRUE(window->SetIMDbLink());
  // With nothing stored the field starts with "tt", the beginning of an IMDb number. Once there is
  // a value, that value is offered, as the cancelled call below shows.
  EXPECT_EQ(answers.asked[0].defaultValue, "tt");
  EXPECT_EQ(answers.asked[0].title, "IMDb Number");
  EXPECT_EQ(text("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'P1' AND InfoName = 'IMDb'"), "tt0123456");
  // The link is the address in urlIMDBStr with the stored number after it.
  EXPECT_EQ(label->target(), window->urlIMDBStr + "tt0123456");
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(audits, QStringList{"AuditProfile P1 Set IMDb Link"});

  answers.cancel();
  EXPECT_FALSE(window->SetIMDbLink());
  EXPECT_EQ(answers.asked[1].defaultValue, "tt0123456");

  answers.answer("n/a");
  trigger("mSetIMDb");
  // "n/a" is stored like a number but gives no link, so a record can be marked as having none.
  EXPECT_TRUE(label->isHidden());
  EXPECT_EQ(text("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'P1' AND InfoName = 'IMDb'"), "n/a");

  answers.answer("");
  EXPECT_FALSE(window->SetIMDbLink());
  EXPECT_TRUE(label->isHidden());
  // The empty answer has removed the row itself, and has not left one with an empty value.
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo"), 0);

  // The episode popup's item does nothing while a profile is shown.
  const size_t asked = answers.asked.size();
  row(episodes(), "E1", {" 01", "Pilot"}, true);
  trigger("mSetIMDbLinkEpisode");
  EXPECT_EQ(answers.asked.size(), asked);
}

TEST_F(RecordMenuTest, SetLinkStoresALinkUnderTheChosenName) {
  // Only the first row is of type Link. The note is additional info too, but the chooser must not
  // offer it.
  db().executeChecked("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
                      "('A', 'Trailer', 'http://old', 'Link'), ('A', 'Note', 'x', '')");
  row(series(), "A|3", {"Alpha"}, true);
  // Two prompts follow each other: the name of the link and then its address, which starts with
  // the stored one.
  answers.answer("Trailer").answer("http://new");
  trigger("mSetLink");
  EXPECT_EQ(answers.asked[0].choices, QStringList{"Trailer"});
  EXPECT_EQ(answers.asked[1].defaultValue, "http://old");
  // The existing row is changed in place, and its type stays Link.
  EXPECT_EQ(text("SELECT InfoValue || '|' || InfoType FROM AdditionalInfo WHERE ProfileID = 'A' AND InfoName = 'Trailer'"),
            "http://new|Link");
  EXPECT_EQ(audits, QStringList{"AuditProfile A Edit Link"});

  answers.answer("Trailer").answer("");  // an empty URL keeps the link
  trigger("mSetLink");
  EXPECT_EQ(text("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'A' AND InfoName = 'Trailer'"), "http://new");

  row(episodes(), "E1", {" 01", "Pilot"}, true);
  // A name that is not offered yet creates a new link, here under the episode's own ID.
  answers.answer("Fan page").answer("https://fans");
  trigger("mSetEpisodeLink");
  EXPECT_EQ(text("SELECT InfoType FROM AdditionalInfo WHERE ProfileID = 'E1' AND InfoName = 'Fan page'"), "Link");
  // An episode's link is logged under another kind and comment than a profile's.
  EXPECT_EQ(audits.last(), "AuditEpisodeProfiles E1 Edit Episode Link");
}

// The title of the selected row goes into the address, and the address is built on the host in
// urlIMDBStr.
TEST_F(RecordMenuTest, SearchIMDbOpensTheEncodedTitleSearch) {
  window->urlIMDBStr = "https://www.imdb.com/title/";
  row(series(), "A", {"Cat & Mouse"}, true, "Cat & Mouse");
  trigger("mSearchIMDb");
  // The opened addresses are collected in answers.opened, so the test can read what would have
  // gone to the browser.
  ASSERT_EQ(answers.opened.size(), 1u);
  EXPECT_EQ(answers.opened[0], "https://www.imdb.com/find?q=Cat%20%26%20Mouse;tt=on");

  window->urlIMDBStr = "file:///etc/";
  trigger("mSearchIMDb");
  // Still the one address from before: a base that is not a web address opens nothing.
  EXPECT_EQ(answers.opened.size(), 1u);
}

}  // namespace
