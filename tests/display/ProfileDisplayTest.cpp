// The details and audio/video panes: what GetProfileInfos shows, the pane
// switch, the quick edits, the lock popups, the UPC link and the audio edit.
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "display/DisplayText.h"
#include "display/DisplayWidgets.h"
#include "support/LayoutCheck.h"
#include "support/StoredOrder.h"

namespace {
// A wish list title with a value for nearly every field of the details pane. It has both a
// collection number and a priority, so a test can see which of them is shown.
void addWishProfile(DisplayFixture& f) {
  // The values follow the order of the column names, because addProfile pairs them by position.
  f.addProfile("Key_12", "Heat", "ColType, ColNo, WishListPriority, Runtime, Medium, Rating, RatingDetails, Locality, UPC, Released",
               {"WishList", "44", 3, 95, "Blu-ray Disc", "R", "violence", "United States", "012345678905",
                "1996-02-13 00:00:00"});
  for (int r : {1, 2, 3}) f.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_12', ?)", {r});
  f.exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_12', 'Crime')");
  f.exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_12', 'Warner', 'Studio')");
  f.exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_12', 'Trailer')");
}
}  // namespace

// Follows one profile from the key of a collection row to each field. The bar and what follows it
// are cut off, so "Key_12|3" loads Key_12.
TEST(ProfileDisplay, DetailsOfAProfileFromACollectionKey) {
  DisplayFixture f;
  addWishProfile(f);
  // The tab is chosen before the load, because GetProfileInfos fills the selected pane and leaves
  // the other one empty.
  f.selectTab(2);
  f.win->GetProfileInfos("Key_12|3", false, true);
  EXPECT_EQ(CurrentID, "Key_12");
  EXPECT_FALSE(CurrentIDIsEpisode);
  EXPECT_EQ(f.win->windowTitle(), "Heat - Blu-ray Disc");
  auto* d = f.details();
  EXPECT_EQ(d->textRuntime()->text(), "Runtime: 95min (01:35)");
  // For a wish list title the field shows the name of priority 3 and not the stored number 44.
  EXPECT_EQ(d->textCollectionNumber()->text(), "Wishlist Priority: Want it");
  EXPECT_EQ(d->textRegions()->text(), "Regions: A, B, C");
  EXPECT_EQ(d->textCollectionType()->text(), "Collection Type: WishList");
  EXPECT_EQ(d->textRating()->text(), "Rating: R");
  EXPECT_EQ(d->textRating()->toolTip(), "violence");
  EXPECT_EQ(d->textLocality()->text(), "Locality: United States");
  EXPECT_TRUE(d->textReleaseDate()->text().startsWith("Release Date: "));
  // Checks that something follows the label without tying the test to one date format.
  EXPECT_GT(d->textReleaseDate()->text().size(), QString("Release Date: ").size());
  // Twelve digits are grouped 1-5-5-1, so 012345678905 reads 0-12345-67890-5.
  EXPECT_EQ(d->UPC()->text(), "0-12345-67890-5");
  EXPECT_EQ(d->listGenres()->count(), 1);
  EXPECT_EQ(d->listStudios()->topLevelItem(0)->text(1), "Studio");
  EXPECT_EQ(d->listFeatures()->topLevelItemCount(), 1);
  // Plain text keeps markup in a stored value from being rendered by the label.
  EXPECT_EQ(d->textRuntime()->textFormat(), Qt::PlainText);
  // The IMDb link without a number is the bare base address.
  EXPECT_EQ(d->urlIMDB()->target(), "https://www.imdb.com/title/");
  EXPECT_FALSE(d->urlIMDB()->isHidden());
  // The second argument is empty here, so the recorded text ends in a comma and a space.
  EXPECT_TRUE(f.win->calls.contains("GetAwards(Heat, )"));
  // The media icon of "Blu-ray Disc".
  EXPECT_FALSE(f.win->ui().picMedium->pixmap().isNull());
}

// Loads three profiles one after the other into the same pane, so each must also replace what the
// one before it left behind.
TEST(ProfileDisplay, FieldVariants) {
  DisplayFixture f;
  f.selectTab(2);
  // The type "wishlist" in small letters is not taken for the wish list, so the collection number
  // 8 is shown. The capital R in the medium keeps the regions as digits.
  f.addProfile("Key_1", "One", "ColType, ColNo, Medium", {"wishlist", "8", "Blu-Ray Disc"});
  for (int r : {1, 2}) f.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', ?)", {r});
  // A stored "n/a" hides the link, whereas a profile with no IMDb row at all keeps it with the
  // bare base address.
  f.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'IMDb', 'n/a')");
  // The apostrophe in the id has to survive every query of the load. In the literals below it is
  // doubled, as SQL requires.
  f.addProfile("Key_O'Neil", "Two", "ColType, WishListPriority", {"WishList", 0});
  f.exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_O''Neil', 'Drama')");
  f.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_O''Neil', 'IMDb', 'tt0113277')");
  f.addProfile("Key_3", "Three", "ColType, Medium", {"WishList", "compact disc digital video"});

  f.win->GetProfileInfos("Key_1", false);
  auto* d = f.details();
  EXPECT_EQ(d->textCollectionNumber()->text(), "Collection Number: 8");
  EXPECT_EQ(d->textRegions()->text(), "Regions: 1, 2");
  EXPECT_EQ(d->textRuntime()->text(), "Runtime:");
  EXPECT_TRUE(d->urlIMDB()->isHidden());

  f.win->GetProfileInfos("Key_O'Neil", false);
  EXPECT_EQ(CurrentID, "Key_O'Neil");
  EXPECT_EQ(d->textCollectionNumber()->text(), "Wishlist Priority: ");
  EXPECT_EQ(d->textRegions()->text(), "Regions: n/a");
  EXPECT_EQ(d->listGenres()->count(), 1);
  EXPECT_FALSE(d->urlIMDB()->isHidden());
  EXPECT_EQ(d->urlIMDB()->target(), "https://www.imdb.com/title/tt0113277");
  // This profile has no medium, so the icon of the previous one has to be gone.
  EXPECT_TRUE(f.win->ui().picMedium->pixmap().isNull());

  // A Null priority gives the empty name, and "compact disc digital video" the VCD icon.
  f.win->GetProfileInfos("Key_3", false);
  EXPECT_EQ(d->textCollectionNumber()->text(), "Wishlist Priority: ");
  EXPECT_EQ(MediaIconKey("compact disc digital video"), "VCD");
  EXPECT_FALSE(f.win->ui().picMedium->pixmap().isNull());
}

TEST(ProfileDisplay, EpisodeDetails) {
  DisplayFixture f;
  f.selectTab(2);
  f.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Orig', 'Show')");
  f.exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, Airdate, Runtime) "
         "VALUES ('Key_S101', 'Key_S', '1', '01', 'Pilot', '2001-05-04 00:00:00', 42)");
  f.addProfile("Key_12", "Heat", "CaseType", {"Keep Case"});
  // A profile is loaded first, so the case type and the other profile fields hold something that
  // the episode must clear.
  f.win->GetProfileInfos("Key_12", false);
  f.win->GetProfileInfos("Key_S101", true);
  auto* d = f.details();
  EXPECT_TRUE(CurrentIDIsEpisode);
  EXPECT_TRUE(d->textReleaseDate()->text().startsWith("Original Airdate: "));
  EXPECT_EQ(d->textCaseType()->text(), "");
  EXPECT_EQ(d->textCollectionNumber()->text(), "");
  EXPECT_EQ(d->textCollectionType()->text(), "");
  EXPECT_EQ(d->textSortTitle()->text(), "");
  EXPECT_EQ(d->textLocality()->text(), "");
  EXPECT_EQ(d->UPC()->text(), "");
  EXPECT_EQ(d->textRuntime()->text(), "Runtime: 42min (00:42)");
  EXPECT_TRUE(f.win->ui().picMedium->pixmap().isNull());
  // Episode awards are asked for by the series' original title, "Orig" and not "Show", together
  // with the episode title.
  EXPECT_TRUE(f.win->calls.contains("GetEpisodeAwards(Orig, Pilot)"));
  // An episode has no sort titles: neither click nor right press does anything.
  f.prompts.answer("x");
  d->FieldReleased(d->textSortTitle(), Qt::LeftButton);
  EXPECT_TRUE(f.prompts.asked.empty());
}

// An unknown id still becomes CurrentID, but the pane is emptied and the title returns to that of
// the bare window. An empty id ends in the same display.
TEST(ProfileDisplay, EmptyAndUnknownIdsShowTheEmptyDisplay) {
  DisplayFixture f;
  f.selectTab(3);
  f.addProfile("Key_1", "One");
  f.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language) VALUES ('Key_1', 1, 'English')");
  f.win->GetProfileInfos("Key_1", false);
  // One stored track still gives 16 rows, because the list has a fixed number of slots. After a
  // clear there are none.
  EXPECT_EQ(f.av()->listAudio()->topLevelItemCount(), 16);
  f.win->GetProfileInfos("Key_gone", false);
  EXPECT_EQ(CurrentID, "Key_gone");
  EXPECT_EQ(f.av()->listAudio()->topLevelItemCount(), 0);
  EXPECT_EQ(f.win->windowTitle(), ProfileDisplay::MainWindowTitle());
  f.win->GetProfileInfos("", false);
  EXPECT_EQ(CurrentID, "");
  EXPECT_EQ(f.win->windowTitle(), ProfileDisplay::MainWindowTitle());
}

// A title whose lists are stored in reverse alphabetical order shows each in
// that order: the first genre is the title's primary genre.
TEST(ProfileDisplay, ListsShowInTheirStoredOrder) {
  DisplayFixture f;
  FillStoredOrder(*CurrentDatabase);
  const StoredLists& expected = ExpectedStoredLists();
  // Works for both kinds of list. The branch is chosen at compile time, since the two classes
  // share no way to reach their items, and each call is compiled for one of them.
  const auto texts = [](auto* list) {
    QStringList out;
    if constexpr (std::is_same_v<decltype(list), QListWidget*>) {
      for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    } else {
      for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
    }
    return out;
  };
  f.selectTab(2);
  f.win->GetProfileInfos(StoredOrderId(), false);
  auto* d = f.details();
  EXPECT_EQ(texts(d->listGenres()), expected.at("Genres"));
  // Studios and media companies share one list, studios first.
  EXPECT_EQ(texts(d->listStudios()), expected.at("Studios") + expected.at("MediaCompanies"));
  EXPECT_EQ(texts(d->listFeatures()), expected.at("Features"));
  // The stored order 4, 2, 1 is kept, so neither the query nor the text may sort the regions.
  EXPECT_EQ(d->textRegions()->text(), "Regions: 4, 2, 1");
  f.selectTab(3);
  f.win->GetProfileInfos(StoredOrderId(), false);
  EXPECT_EQ(texts(f.av()->listSubtitles()), expected.at("Subtitles"));
  // Compares the three filled slots and leaves out the blank ones after them.
  EXPECT_EQ(texts(f.av()->listAudio()).mid(0, 3), expected.at("Audio"));
}

// A track's row is its OrderPos less one: tracks 1 and 3 fill the rows 0 and 2, and row 1 stays
// blank. The ratio 1.85 is shown with ":1" after it.
TEST(ProfileDisplay, AudioVideoPane) {
  DisplayFixture f;
  f.selectTab(3);
  f.addProfile("Key_1", "One");
  f.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
         "('Key_1', 1, 'English', 'Dolby Digital', '5.1'), ('Key_1', 3, 'German', 'DTS', '2.0')");
  f.exec("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('Key_1', 'French')");
  f.exec("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, F16X9) VALUES "
         "('Key_1', '1.85', 'NTSC', 1, 1)");
  f.addProfile("Key_2", "Two");
  f.win->GetProfileInfos("Key_1", false);
  auto* av = f.av();
  ASSERT_EQ(av->listAudio()->topLevelItemCount(), 16);
  EXPECT_EQ(av->listAudio()->topLevelItem(0)->text(0), "English");
  EXPECT_EQ(av->listAudio()->topLevelItem(1)->text(0), "");
  EXPECT_EQ(av->listAudio()->topLevelItem(2)->text(2), "2.0");
  EXPECT_EQ(av->textRatio()->text(), "Ratio: 1.85:1");
  EXPECT_EQ(av->textVideoFormat()->text(), "Format: NTSC");
  EXPECT_TRUE(av->cWidescreen()->isChecked());
  EXPECT_TRUE(av->cAnamorph()->isChecked());
  EXPECT_FALSE(av->cPanScan()->isChecked());
  EXPECT_EQ(av->listSubtitles()->count(), 1);

  // The second profile has no VideoFormat row, so the texts fall back to their bare labels and the
  // boxes set by the first are unchecked.
  f.win->GetProfileInfos("Key_2", false);
  EXPECT_EQ(av->textRatio()->text(), "Ratio:");
  EXPECT_EQ(av->textVideoFormat()->text(), "Format:");
  // The casts give the four pointers one common type, which the braced list needs.
  for (QCheckBox* box : {(QCheckBox*)av->cWidescreen(), (QCheckBox*)av->cAnamorph(), (QCheckBox*)av->cPanScan(),
                         (QCheckBox*)av->cFullFrame()}) {
    EXPECT_FALSE(box->isChecked());
    f.win->show();
    // The boxes only display the record, so a click must leave them as they were. The window is
    // shown first, so that the click reaches a visible box.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  }
}

// The hidden pane stays empty until its tab is chosen, and the switch then fills it from CurrentID
// without another GetProfileInfos.
TEST(ProfileDisplay, OnlyTheSelectedPaneFillsAndTabsSwitchPanes) {
  DisplayFixture f;
  f.addProfile("Key_1", "One", "Runtime", {95});
  f.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language) VALUES ('Key_1', 1, 'English')");
  f.selectTab(2);
  f.win->GetProfileInfos("Key_1", false);
  EXPECT_EQ(f.details()->textRuntime()->text(), "Runtime: 95min (01:35)");
  EXPECT_EQ(f.av()->listAudio()->topLevelItemCount(), 0);
  EXPECT_FALSE(f.details()->isHidden());
  EXPECT_TRUE(f.av()->isHidden());
  f.selectTab(3);  // the click fills its pane
  EXPECT_EQ(f.win->CurrentTab, 3);
  EXPECT_EQ(f.av()->listAudio()->topLevelItemCount(), 16);
  EXPECT_TRUE(f.details()->isHidden());
  // Tab 4 also leaves the audio/video pane showing and the details pane hidden.
  f.win->EnableTab(4);
  EXPECT_FALSE(f.av()->isHidden());
  EXPECT_TRUE(f.details()->isHidden());

  // Cast/Crew: the credits of an episode through its ID, of a profile by UpdateCredits.
  f.selectTab(1);
  EXPECT_TRUE(f.win->calls.contains("UpdateCredits(Key_1)"));
  f.selectTab(2);
  // Set directly, without a load, because the tab switch reads just these two globals to decide
  // between profile and episode credits.
  CurrentID = "Key_S101";
  CurrentIDIsEpisode = true;
  f.selectTab(1);
  // The first three arguments are empty, since the episode is identified by its id alone.
  EXPECT_TRUE(f.win->calls.contains("UpdateTVCredits(, , , Key_S101)"));
  // Both panes are emptied although neither of their tabs is selected at this point.
  f.win->ClearAllProfileInfos();
  EXPECT_EQ(f.av()->listAudio()->topLevelItemCount(), 0);
  EXPECT_EQ(f.details()->textRuntime()->text(), "Runtime:");
}

// Loading a record without a medium removes the icon, but this clear leaves it. It also puts the
// appearances list into mode 2 with its three columns.
TEST(ProfileDisplay, ClearAllKeepsTheMediaIcon) {
  DisplayFixture f;
  f.addProfile("Key_1", "One", "Medium", {"DVD"});
  f.win->GetProfileInfos("Key_1", false);
  ASSERT_FALSE(f.win->ui().picMedium->pixmap().isNull());
  f.win->ClearAllProfileInfos();
  EXPECT_FALSE(f.win->ui().picMedium->pixmap().isNull());
  EXPECT_EQ(f.win->AppearancesListMode, 2);
  EXPECT_EQ(f.win->ui().listAppearences->columnCount(), 3);
}

// Each edit is checked on the label and, where it matters, in the database or the main list.
// Answers are queued before the release, because FieldReleased asks its question within the call.
TEST(ProfileDisplay, QuickEdits) {
  DisplayFixture f;
  f.selectTab(2);
  f.addProfile("Key_1", "One", "Runtime, ColNo, ColType, WishListPriority", {95, "3", "Owned", 2});
  f.addProfile("Key_2", "Two", "ColType, WishListPriority", {"WishList", 2});
  // Stands for the title in the main list. It has to be selected, since the edit of the collection
  // number also updates the selected row.
  auto* row = new QTreeWidgetItem(f.win->ui().listSeries, QStringList{"One", "    3"});
  f.win->ui().listSeries->setCurrentItem(row);
  row->setSelected(true);
  f.win->GetProfileInfos("Key_1", false);
  auto* d = f.details();

  f.prompts.answer("125");
  d->FieldReleased(d->textRuntime(), Qt::LeftButton);
  EXPECT_EQ(d->textRuntime()->text(), "Runtime: 125min (02:05)");
  EXPECT_EQ(f.count("SELECT Runtime FROM Profiles WHERE ProfileID = 'Key_1'"), 125);

  // Input that is not a number leaves the 125 minutes in place and brings up a message naming the
  // field.
  f.prompts.answer("abc");
  d->FieldReleased(d->textRuntime(), Qt::RightButton);  // any button edits the runtime
  EXPECT_EQ(d->textRuntime()->text(), "Runtime: 125min (02:05)");
  ASSERT_FALSE(f.prompts.asked.empty());
  EXPECT_EQ(f.prompts.asked.back().text, "The data you have entered is invalid for Runtime");

  f.prompts.answer("7");
  d->FieldReleased(d->textCollectionNumber(), Qt::LeftButton);
  EXPECT_EQ(d->textCollectionNumber()->text(), "Collection Number: 7");
  // The row gets the number padded to five characters, as in the rest of that column, while the
  // label shows a plain 7.
  EXPECT_EQ(row->text(1), "    7");

  f.prompts.answer("Steelbook");
  d->FieldReleased(d->textCaseType(), Qt::RightButton);  // not a left button: no edit
  EXPECT_EQ(f.db().scalar("SELECT CaseType FROM Profiles WHERE ProfileID = 'Key_1'").toString(), "");
  // The answer "Steelbook" was not used, so it is removed before the next question could take it.
  f.prompts.script.clear();

  f.win->GetProfileInfos("Key_2", false);
  // On a wish list title the same field edits the priority. 9 is outside the known ones and gives
  // an empty name, and 3 then gives "Want it".
  f.prompts.answer("9");
  d->FieldReleased(d->textCollectionNumber(), Qt::LeftButton);
  EXPECT_EQ(d->textCollectionNumber()->text(), "Wishlist Priority: ");
  f.prompts.answer("3");
  d->FieldReleased(d->textCollectionNumber(), Qt::LeftButton);
  EXPECT_EQ(d->textCollectionNumber()->text(), "Wishlist Priority: Want it");

  // Without a current record nothing is asked and the runtime reads 0 minutes.
  CurrentID.clear();
  // Taken before the release, so the comparison below covers this one action and not the questions
  // asked earlier in the test.
  const size_t asked = f.prompts.asked.size();
  d->FieldReleased(d->textRuntime(), Qt::LeftButton);
  EXPECT_EQ(f.prompts.asked.size(), asked);
  EXPECT_EQ(d->textRuntime()->text(), "Runtime: 0min (00:00)");
}

// LockPressed remembers which lock the field stands for and sets the check mark from the current
// record. The menu item then works on that remembered name.
TEST(ProfileDisplay, LockPopupsShowTheRecordsLock) {
  DisplayFixture f;
  f.selectTab(2);
  f.addProfile("Key_1", "One", "Released", {"2001-01-01 00:00:00"});
  // Stored in small letters while the field's lock is called ReleaseDate, so the lookup must
  // ignore case.
  f.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'releasedate')");
  f.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'S', 'S')");
  f.exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, Airdate) "
         "VALUES ('Key_S101', 'Key_S', '1', '01', '2001-05-04 00:00:00')");
  f.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_S101', 'AirDate')");
  QAction* lock = f.win->menuItem("mLock");
  ASSERT_TRUE(lock);
  f.win->GetProfileInfos("Key_1", false);
  auto* d = f.details();
  d->LockPressed(d->textReleaseDate());
  EXPECT_TRUE(lock->isChecked());
  EXPECT_EQ(f.display().PendingLockName(), "ReleaseDate");
  // Closes the popup, so the next press starts without an open menu.
  f.win->menu("mLockTools")->hide();
  // The name of a lock can differ from its field: the runtime is locked as RunningTime, which the
  // counts below look for.
  d->LockPressed(d->textRuntime());
  EXPECT_FALSE(lock->isChecked());
  f.win->menu("mLockTools")->hide();
  // Choosing "Lock" adds the pending lock; again removes it.
  lock->trigger();
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_1' AND LockName = 'RunningTime'"), 1);
  EXPECT_TRUE(lock->isChecked());
  lock->trigger();
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_1' AND LockName = 'RunningTime'"), 0);

  f.win->GetProfileInfos("Key_S101", true);
  // The same field stands for another lock on an episode, AirDate in place of ReleaseDate.
  d->LockPressed(d->textReleaseDate());
  EXPECT_EQ(f.display().PendingLockName(), "AirDate");
  EXPECT_TRUE(lock->isChecked());
  f.win->menu("mLockTools")->hide();

  // The audio list opens its own popup on the one audio lock.
  f.selectTab(3);
  f.win->GetProfileInfos("Key_1", false);
  // Stored under the other of the two audio names, which must also count as locked.
  f.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'AudioFormats')");
  f.av()->AudioRightPressed(QPoint(10, 10));
  EXPECT_TRUE(f.av()->toolsMenu()->isVisible());
  EXPECT_TRUE(f.av()->lockItem()->isChecked());
  EXPECT_FALSE(f.win->menu("mLockTools")->isVisible());
  f.av()->toolsMenu()->hide();
  f.av()->lockItem()->trigger();  // removes the audio lock under both names
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_1' AND LockName IN ('AudioFormats', 'AudioTracks')"), 0);
  // Locking again writes the name AudioTracks, whichever name was there before.
  f.av()->lockItem()->trigger();
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_1' AND LockName = 'AudioTracks'"), 1);
}

// The same click leads to two sites. Plainly it opens the current one with the whole number, and
// with Ctrl on a Profiler 3 database the older one without the first digit.
TEST(ProfileDisplay, UpcClickOpensTheContributionNotes) {
  DisplayFixture f;
  IsProfiler3Database = true;
  f.selectTab(2);
  f.addProfile("Key_1234567890123.2", "One", "UPC", {"1234567890123"});
  f.addProfile("TRV123", "Own");
  f.win->GetProfileInfos("Key_1234567890123.2", false);
  const QString path = "/Forums.aspx?task=contributionnotes&type=DVD&ProfileUPC=";
  f.details()->UpcReleased();
  f.prompts.ctrl = true;
  f.details()->UpcReleased();
  // Ends the test unless both addresses are there, because the next lines index them.
  ASSERT_EQ(f.prompts.opened.size(), 2u);
  EXPECT_EQ(f.prompts.opened[0], CatalogueCurrentSite() + path + "1234567890123.2");
  EXPECT_EQ(f.prompts.opened[1], CatalogueOlderSite() + path + "234567890123.2");
  f.win->GetProfileInfos("TRV123", false);
  f.details()->UpcReleased();
  // An id beginning with TRV has no address, so the count stays at 2.
  EXPECT_EQ(f.prompts.opened.size(), 2u);
  IsProfiler3Database = false;
}

// The two lists differ: the genre list needs a selected entry before it regroups, while a blank
// audio slot is enough.
TEST(ProfileDisplay, GroupingDoubleClicksAndCopy) {
  DisplayFixture f;
  f.selectTab(2);
  f.addProfile("Key_1", "One");
  f.exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama')");
  f.win->GetProfileInfos("Key_1", false);
  auto* genres = f.details()->listGenres();
  f.details()->GenreDoubleClicked();  // nothing selected
  EXPECT_EQ(f.win->count("SpecialProfileOrder"), 0);
  genres->setCurrentRow(0);
  f.details()->GenreDoubleClicked();
  EXPECT_TRUE(f.win->calls.contains("SpecialProfileOrder(Genre)"));
  f.selectTab(3);
  // The profile has no tracks, so row 4 is one of the blank slots. The tab switch above has
  // created the rows.
  f.av()->listAudio()->setCurrentItem(f.av()->listAudio()->topLevelItem(4));
  f.av()->AudioDoubleClicked();  // an empty selected slot still regroups
  EXPECT_TRUE(f.win->calls.contains("SpecialProfileOrder(AudioFormat)"));
  f.win->show();
  // The shortcut belongs to the list, so the list gets the focus before the keys are sent.
  f.av()->listAudio()->setFocus();
  QTest::keyClick(f.av()->listAudio(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(f.win->calls.contains("CopyListViewToClipboard(listAudio)"));
}

// The edit writes the slots back to AudioFormats. Stored texts must stay in their original
// language, tracks beyond the visible slots must survive, and a list that does not belong to the
// current record must not be written.
TEST(ProfileDisplay, AudioEditStoresTheSlots) {
  DisplayFixture f;
  UseUserDefinedStrings = true;
  f.exec("INSERT INTO Translation (OriginalString, UserString) VALUES ('English', 'Englisch')");
  f.selectTab(3);
  f.addProfile("Key_1", "One");
  f.addProfile("Key_2", "Two");
  // Position 20 lies past the 16 slots and so is not on screen. It would be lost if the edit
  // replaced all tracks with the rows of the list.
  f.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
         "('Key_1', 1, 'English', 'DTS', '5.1'), ('Key_1', 3, 'German', 'DTS', '2.0'), ('Key_1', 20, 'Far', '', ''),"
         "('Key_2', 1, 'Danish', '', '')");
  f.win->GetProfileInfos("Key_1", false);
  EXPECT_EQ(f.av()->listAudio()->topLevelItem(0)->text(0), "Englisch");
  // Cancel: the tracks are written again unchanged, untranslated.
  f.av()->EditAudio();
  EXPECT_EQ(f.win->count("EditAudioTrack"), 1);
  // Reads the database and not the widget, as position and language: "1:English,3:German".
  auto positions = [&](const QString& id) {
    QStringList out;
    for (Recordset rs = f.db().openRecordset("SELECT OrderPos, Language FROM AudioFormats WHERE ProfileID = ? ORDER BY OrderPos", {id});
         !rs.eof(); rs.moveNext())
      out << rs.text("OrderPos") + ":" + rs.text("Language");
    return out.join(",");
  };
  EXPECT_EQ(positions("Key_1"), "1:English,3:German,20:Far");
  // Row 1 is the blank slot between the two tracks, so the new text is stored at position 2.
  f.win->editAudio = [](QTreeWidget* l) { l->topLevelItem(1)->setText(0, "Italian"); };
  f.av()->EditAudio();
  EXPECT_EQ(positions("Key_1"), "1:English,2:Italian,3:German,20:Far");
  f.win->editAudio = nullptr;
  // CurrentID moved on without a refill: another record's tracks stay untouched.
  CurrentID = "Key_2";
  f.av()->EditAudio();
  EXPECT_EQ(positions("Key_2"), "1:Danish");
  EXPECT_EQ(positions("Key_1"), "1:English,2:Italian,3:German,20:Far");
  // After a clear there are no rows and nothing is written.
  f.win->GetProfileInfos("Key_1", false);
  // Empties the list while CurrentID is still Key_1, so storing it would otherwise delete that
  // profile's tracks.
  f.win->ClearProfileInfos();
  f.av()->EditAudio();
  EXPECT_EQ(positions("Key_1"), "1:English,2:Italian,3:German,20:Far");
  UseUserDefinedStrings = false;
}

// Goes through real mouse events, because the point is which row is current when the popup opens
// the editor.
TEST(ProfileDisplay, AudioPopupEditsTheRightClickedTrack) {
  DisplayFixture f;
  f.selectTab(3);
  f.addProfile("Key_1", "*batteries not included");
  f.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
         "('Key_1', 1, 'English', 'Dolby Digital', '5.1'), ('Key_1', 2, 'French', 'Dolby Digital', '2.0')");
  f.win->show();
  f.win->GetProfileInfos("Key_1", false);
  QTreeWidget* list = f.av()->listAudio();
  // Takes the middle of the row in viewport coordinates, which requires a list that is shown and
  // filled.
  auto centre = [&](int row) { return list->visualItemRect(list->topLevelItem(row)).center(); };
  // Makes English the current row first. The right press then has to move it to French, or the
  // edit would change the wrong track.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
  ASSERT_EQ(list->currentItem(), list->topLevelItem(0));
  QString opened;
  f.win->editAudio = [&](QTreeWidget* l) {
    // Notes the row the editor was opened on before changing its text, since the change replaces
    // it.
    opened = l->currentItem() ? l->currentItem()->text(0) : QString();
    if (l->currentItem()) l->currentItem()->setText(0, "Italian");
  };
  // Right-click French, then Edit in the popup.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, centre(1));
  QMenu* popup = f.av()->findChild<QMenu*>("mTools");
  ASSERT_TRUE(popup && popup->isVisible());
  // Clicks the entry at its place in the open popup rather than triggering the action, so the
  // closing of the menu is part of the test.
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(f.av()->editItem()).center());
  EXPECT_EQ(opened, "French");
  QStringList stored;
  for (Recordset rs = f.db().openRecordset("SELECT OrderPos, Language FROM AudioFormats WHERE ProfileID = 'Key_1' "
                                           "ORDER BY OrderPos");
       !rs.eof(); rs.moveNext())
    stored << rs.text("OrderPos") + ":" + rs.text("Language");
  // The second track was changed and the first is untouched.
  EXPECT_EQ(stored.join(","), "1:English,2:Italian");
}

// The pointers in ui and those of the display must be the same objects. A second widget named
// Details or AV would mean that a lookup by name could find the wrong one.
TEST(ProfileDisplay, TheAssembledWindowHoldsThePanes) {
  DisplayFixture f;
  EXPECT_EQ(qobject_cast<ProfileDetails*>(f.win->ui().Details), f.details());
  EXPECT_EQ(qobject_cast<ProfileAV*>(f.win->ui().AV), f.av());
  EXPECT_EQ(f.win->findChildren<QWidget*>("Details").size(), 1);
  EXPECT_EQ(f.win->findChildren<QWidget*>("AV").size(), 1);
  EXPECT_EQ(f.details()->parentWidget(), f.win->ui().Frame3_1);
}

// The details and audio/video panes place their controls themselves: shown
// through their tabs, at the main window's size, at the smallest size the
// user can drag it to and in a larger window, no control covers another or is
// cut off by the pane or its frame.
TEST(ProfileDisplay, PanesShowTheirControlsWholeAndApart) {
  DisplayFixture f;
  f.addProfile("Key_1", "Heat");
  f.win->show();
  // Sizes and positions are dependable only once the window system has exposed the window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.win.get()));
  f.display().GetProfileInfos("Key_1", false, false);
  QTabBar* bar = f.win->ui().tabMain->bar();
  const QSize start = f.win->size();
  const QSize smallest = SmallestWindowSize(f.win.get());
  // If the smallest size were no narrower than the start, the second round of the loop would test
  // nothing new.
  ASSERT_LT(smallest.width(), start.width());
  // These are indexes of the bar, counted from 0: 1 is the details tab, which selectTab calls 2.
  for (const auto& [tab, pane] : {std::pair<int, QWidget*>{1, f.details()}, {2, f.av()}}) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
    // The last size is a quarter larger in both directions, so a width of 1000 becomes 1250.
    for (const QSize size : {start, smallest, QSize(start.width() * 5 / 4, start.height() * 5 / 4)}) {
      f.win->resize(size);
      (void)QTest::qWaitFor([&] { return f.win->size() == size; }, 1000);
      // Lets the pending resize and layout events run, so the check sees the final positions.
      QApplication::processEvents();
      EXPECT_EQ(LayoutFaults(pane).join("\n").toStdString(), "")
          << pane->objectName().toStdString() << " at " << size.width() << " x " << size.height();
    }
    // The next tab is clicked at the starting size again, and not in the enlarged window.
    f.win->resize(start);
  }
}
