// The profile editor's save as a plain function: the key of a new episode,
// every child table, what it leaves alone, and failures that store nothing.
#include "RecordEditorFixture.h"

#include "core/NullMainWindow.h"
#include "editors/ProfileEditorSave.h"
#include "tvdata/TVDataLists.h"

namespace {
// Takes the place of the main window and notes each call with its arguments as text. One list for
// all the methods lets a test compare the order of the calls as well. The bool of ShowMovie is
// written as 1 or 0.
struct RecordingMain : NullMainWindow {
  QStringList calls;
  void UpdateEpisodes(const QString& s, const QString& season) override { calls << "UpdateEpisodes " + s + " " + season; }
  void SelectEpisodeByKey(const QString& id) override { calls << "SelectEpisodeByKey " + id; }
  void ReloadColTypeTabs() override { calls << "ReloadColTypeTabs"; }
  void GetMovieNames() override { calls << "GetMovieNames"; }
  void ShowMovie(const QString& id, bool history) override { calls << QString("ShowMovie %1 %2").arg(id).arg(history); }
};

// Values with nothing filled in except the names of the locks on offer. Those names matter to the
// save: a stored lock that is offered but not checked is removed, while one that is not offered
// stays.
ProfileEditorValues none() {
  ProfileEditorValues v;
  v.offeredLocks = {"Title", "OriginalTitle", "AudioTracks", "Medium"};
  return v;
}
}  // namespace

// Puts the recorder in place of the main window for each test and adds one currency and one
// retailer. The tests need both, because a price that refers to a missing entry is refused.
struct ProfileSaveTest : RecordEditorTest {
  RecordingMain main;
  void SetUp() override {
    RecordEditorTest::SetUp();
    setMainWindow(&main);
    sql("INSERT INTO Currencies (CurrencyID) VALUES ('EUR')");
    sql("INSERT INTO Retailers (Name) VALUES ('Shop')");
  }
  void TearDown() override {
    // The pointer is withdrawn before the base class tears down, so it does not outlive the
    // recorder, which is a member of this fixture.
    setMainWindow(nullptr);
    RecordEditorTest::TearDown();
  }
  // Builds the episode in memory and writes nothing but its series. OR IGNORE lets a test call
  // this several times, whether or not the series row is still there. EpisodeID is left unset, as
  // the save works it out.
  EditedRow newEpisode(const QString& number) {
    sql("INSERT OR IGNORE INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_X', 'X', 'X')");
    EditedRow row = EditedRow::Blank(db(), "Episodes");
    row.setValue("SeriesID", "Key_X");
    row.setValue("Season", "1");
    row.setValue("EpisodeNo", number);
    row.setValue("EpisodeTitle", "Pilot");
    return row;
  }
};

TEST_F(ProfileSaveTest, ANewEpisodeIsKeyedBySeriesSeasonAndNumberItIsStoredWith) {
  // A missing number is turned down with a message but an empty title, unlike the failures below,
  // which carry "Error updating".
  EditedRow empty = newEpisode("");
  ProfileSaveResult r = SaveProfileEditor(empty, true, "", none());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "A unique episode number for this season is needed!");
  EXPECT_EQ(r.title, "");

  ProfileEditorValues v = none();
  v.genres = {"Drama"};
  v.audio[0] = {"English", "DTS", "5.1"};
  v.regions[1] = true;  // ignored for an episode
  v.price = "9";
  EditedRow row = newEpisode("03");
  r = SaveProfileEditor(row, true, "", v);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  // The key is the series key, the season and the number set one after another: Key_X, 1 and 03
  // give Key_X103. The caller passes an empty ID, since a new episode has none until it is saved.
  EXPECT_EQ(r.id, "Key_X103");
  EXPECT_EQ(rows("SELECT Genre FROM Genres WHERE ProfileID = 'Key_X103'"), QStringList({"Drama"}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM AudioFormats WHERE ProfileID = 'Key_X103'"), QStringList({"1"}));
  // The two counts are added up, so 0 means that neither the region nor the price set above was
  // stored.
  EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM Regions) + (SELECT COUNT(*) FROM PurchaseInfo)"), QStringList({"0"}));
  // After a successful save the same object stands for a stored row, so saving it again would be
  // an edit and not a second insert.
  EXPECT_FALSE(row.isNew());
  // Showing is a step of its own after the save. It needs the ID from the result, and the audit
  // entry is made here.
  ShowSavedRecord(r, true);
  EXPECT_EQ(main.calls, QStringList({"UpdateEpisodes Key_X 1", "SelectEpisodeByKey Key_X103"}));
  EXPECT_EQ(audit, QStringList({"AuditEpisodeProfiles Key_X103 Edit Episode"}));

  // A number already used: nothing is written; another number then stores it once.
  const QStringList before = DumpAllRows(db());
  EditedRow again = newEpisode("03");
  r = SaveProfileEditor(again, true, "", v);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.title, "Error updating");
  EXPECT_EQ(r.message, "Episode number already exists! 03");
  EXPECT_EQ(DumpAllRows(db()), before);
  // The refused row is used again on purpose: it must still count as new, and its key must be
  // worked out afresh from 04.
  again.setValue("EpisodeNo", "04");
  r = SaveProfileEditor(again, true, "", v);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.id, "Key_X104");
  EXPECT_EQ(rows("SELECT EpisodeID FROM Episodes ORDER BY 1"), QStringList({"Key_X103", "Key_X104"}));
}

// Season "1" episode "101" and season "11" episode "01" spell the same ID:
// the second gets a free one and is stored.
TEST_F(ProfileSaveTest, ANewEpisodeWhoseUsualIDIsTakenGetsAFreeOne) {
  EditedRow first = newEpisode("101");
  ASSERT_TRUE(SaveProfileEditor(first, true, "", none()).ok);
  EditedRow second = newEpisode("01");
  second.setValue("Season", "11");
  // A used number within the season is an error, but here just the ID clashes while season and
  // number are new. Such an episode must be stored, not refused.
  const ProfileSaveResult r = SaveProfileEditor(second, true, "", none());
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(r.id, "Key_X1101_2");
  // Ordering by the joined text puts 1/101 first, because the slash sorts before the digit 1.
  EXPECT_EQ(rows("SELECT Season || '/' || EpisodeNo || '=' || EpisodeID FROM Episodes ORDER BY 1"),
            QStringList({"1/101=Key_X1101", "11/01=Key_X1101_2"}));
}

// "Delete all TV data" leaves the user's discs and locks under the episodes'
// IDs. Season "1" episode "12" and season "11" episode "2" spell the same ID:
// the second, saved new after the first was deleted, gets another ID and
// none of the first's disc and lock.
TEST_F(ProfileSaveTest, ANewEpisodeTakesNoDiscOrLockThatDeletingTheTVDataLeft) {
  EditedRow first = newEpisode("12");
  ASSERT_TRUE(SaveProfileEditor(first, true, "", none()).ok);
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'Key_X112')");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_X112', 'Entire')");
  // From here on Episodes no longer holds Key_X112; the ID lives on in Profile2Episodes and Locks
  // alone. A search for a free ID that looked just at Episodes would hand it out again.
  ClearAllTVData();
  EditedRow second = newEpisode("2");
  second.setValue("Season", "11");
  const ProfileSaveResult r = SaveProfileEditor(second, true, "", none());
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  // Key_X, 11 and 2 give Key_X112, which the leftover rows still use, so _2 is appended.
  EXPECT_EQ(r.id, "Key_X112_2");
  EXPECT_EQ(rows("SELECT Season || '/' || EpisodeNo || '=' || EpisodeID FROM Episodes"),
            QStringList({"11/2=Key_X112_2"}));
  // The old disc and lock must also stay under the old ID. Moving them to the new episode would be
  // as wrong as deleting them.
  EXPECT_EQ(rows("SELECT ProfileID || ' ' || EpisodeID FROM Profile2Episodes"), QStringList({"P1 Key_X112"}));
  EXPECT_EQ(rows("SELECT ProfileID || ' ' || LockName FROM Locks"), QStringList({"Key_X112 Entire"}));
}

TEST_F(ProfileSaveTest, ChildRowsAreStoredAsTheirTablesHoldThem) {
  // With this translation the editor's list shows "Medienfirma". The studio case checks that the
  // save turns it back into "Media Company", so the table stays independent of the user's wording.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Media Company', 'Medienfirma')");
  UseUserDefinedStrings = true;
  using S = ProfileEditorValues::Standard;
  // set fills in the otherwise empty values, query reads back what was stored, and expect holds
  // one text per row, with the columns joined by commas and Null written as <null>.
  struct Case {
    const char* what;
    std::function<void(ProfileEditorValues&)> set;
    const char* query;
    QStringList expect;
  } cases[] = {
      // A track without a language is a track all the same; an empty row is none.
      {"audio rows 1 to 3, row 4 empty",
       [](auto& v) { v.audio[0] = {"English", "", ""}; v.audio[2] = {"German", "DTS", "2.0"};
                     // Index 0 is stored as OrderPos 1, so a row's place in the editor fixes its
                     // number. The track without a language keeps position 2 and replaces the
                     // stored "Old", while the empty fourth row is not written.
                     v.audio[1] = {"", "DTS", "5.1"}; v.audio[3] = {"", "", ""}; },
       "SELECT OrderPos, Language, Compression FROM AudioFormats WHERE ProfileID = 'P' AND OrderPos <= 16 ORDER BY 1",
       {"1,English,<null>", "2,<null>,DTS", "3,German,DTS"}},
      {"studio type untranslated", [](auto& v) { v.studios = {{"Acme", "Medienfirma"}, {"", "Studio"}}; },
       "SELECT Studio, Type FROM Studios WHERE ProfileID = 'P'", {"Acme,Media Company"}},
      {"NTSC alone", [](auto& v) { v.standard = S::NTSC; },
       "SELECT VideoStandard FROM VideoFormat WHERE ProfileID = 'P'", {"NTSC"}},
      {"no video format at all", [](auto&) {}, "SELECT COUNT(*) FROM VideoFormat WHERE ProfileID = 'P'", {"0"}},
      {"HD alone", [](auto& v) { v.standard = S::HD; v.hdDetail = "1080i"; },
       "SELECT VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9 FROM VideoFormat", {"1080i,0,0,0,0"}},
      {"lock caption", [](auto& v) { v.checkedLocks = {"Original Title", "Audio Tracks"}; },
       "SELECT LockName FROM Locks WHERE ProfileID = 'P' ORDER BY 1", {"AudioTracks", "OriginalTitle", "Special"}},
      {"regions", [](auto& v) { v.regions[1] = true; v.regions[0] = true; },
       "SELECT Region FROM Regions WHERE ProfileID = 'P' ORDER BY 1", {"0", "1", "12"}},
      {"no SRP", [](auto& v) { v.srpCurrency = "EUR"; },
       "SELECT COUNT(*) FROM SRPInfo WHERE ProfileID = 'P'", {"0"}},
      {"price without date, currency or place", [](auto& v) { v.price = "9.5"; },
       "SELECT Price, PurchaseDate, CurrencyID, PurchasePlace FROM PurchaseInfo", {"9.5,1899-12-30 00:00:00,<null>,<null>"}},
      {"price with all", [](auto& v) { v.price = "3"; v.purchaseDate = "2024-05-06"; v.priceCurrency = "EUR";
                                       // Without a date, the case before this one stores
                                       // 1899-12-30, whereas a missing currency or place becomes
                                       // Null. Here all three are given and stored as typed, with
                                       // midnight added to the date.
                                       v.purchasePlace = "Shop"; v.srpValue = "12"; },
       "SELECT Price, PurchaseDate, CurrencyID, PurchasePlace FROM PurchaseInfo", {"3,2024-05-06 00:00:00,EUR,Shop"}},
      {"a genre twice", [](auto& v) { v.genres = {"Drama", "Drama"}; },
       "SELECT Genre FROM Genres WHERE ProfileID = 'P'", {"Drama"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same stored record. Some queries have no WHERE, so rows left over
    // from an earlier case would show up in their results.
    sql("DELETE FROM Profiles");
    for (const char* t : {"AudioFormats", "Studios", "VideoFormat", "Locks", "Regions", "SRPInfo", "PurchaseInfo", "Genres"})
      sql(QString("DELETE FROM %1").arg(t));
    // The MD5 and the old date are there to be replaced: the check at the end of the loop sees
    // that saving empties the first and renews the second.
    sql("INSERT INTO Profiles (ProfileID, Title, MD5, LastEdited) VALUES ('P', 'Heat', 'abc', '2001-01-01 00:00:00')");
    // Stored rows the editor does not show stay: audio slot 17, region 12, a lock it does not list.
    sql("INSERT INTO AudioFormats (ProfileID, OrderPos, Language) VALUES ('P', 17, 'Hidden'), ('P', 2, 'Old')");
    // The regions case expects 0, 1 and 12. So 5 is removed as an unticked region that the editor
    // shows, and 12 is kept.
    sql("INSERT INTO Regions (ProfileID, Region) VALUES ('P', 12), ('P', 5)");
    // Each of these locks meets a different fate in the lock case. Special stays, Title goes
    // because it is offered but not checked, and AudioFormats gives way to AudioTracks, its other
    // name.
    sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('P', 'Special'), ('P', 'AudioFormats'), ('P', 'Title')");
    // With no format chosen this row has to disappear, which is why that case expects a count of 0
    // instead of an untouched PAL row.
    sql("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard) VALUES ('P', '1.85', 'PAL')");
    ProfileEditorValues v = none();
    c.set(v);
    EditedRow row = EditedRow::Open(db(), "Profiles", "P");
    const ProfileSaveResult r = SaveProfileEditor(row, false, "P", v);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(rows(c.query), c.expect);
    EXPECT_EQ(rows("SELECT Language FROM AudioFormats WHERE OrderPos = 17"), QStringList({"Hidden"}));
    // ",1" reads as an MD5 that is empty, not Null, and a comparison that holds. LastEdited is
    // compared as text, which works because the year comes first.
    EXPECT_EQ(rows("SELECT MD5, LastEdited > '2020' FROM Profiles"), QStringList({",1"}));
  }
}

TEST_F(ProfileSaveTest, AnEpisodeLeavesRegionsAndPricesAndAProfileIsShownAndAudited) {
  addEpisode("Key_S101");
  // One row in each table that an episode's save has to leave alone. The values passed below
  // contain no region or price, so a save that treated the episode like a profile would delete
  // them.
  for (const char* t : {"Regions (ProfileID, Region) VALUES ('Key_S101', 1)",
                        "SRPInfo (ProfileID, SRPValue) VALUES ('Key_S101', 5)",
                        "PurchaseInfo (ProfileID, Price) VALUES ('Key_S101', 4)"})
    sql(QString("INSERT INTO ") + t);
  EditedRow episode = EditedRow::Open(db(), "Episodes", "Key_S101");
  episode.setValue("EpisodeNo", "07");  // an existing episode keeps its key
  ProfileSaveResult r = SaveProfileEditor(episode, true, "Key_S101", none());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.id, "Key_S101");
  // The counts are joined as text here, not added: 111 means that each of the three tables still
  // has its one row.
  EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM Regions) || (SELECT COUNT(*) FROM SRPInfo) || "
                 "(SELECT COUNT(*) FROM PurchaseInfo)"),
            QStringList({"111"}));
  EXPECT_EQ(rows("SELECT EpisodeNo FROM Episodes WHERE EpisodeID = 'Key_S101'"), QStringList({"07"}));

  EditedRow profile = EditedRow::Blank(db(), "Profiles");
  // A new profile brings its key along, in the row as well as in the ID argument. An episode's key
  // is worked out during the save.
  profile.setValue("ProfileID", "Key_N");
  profile.setValue("Title", "New");
  r = SaveProfileEditor(profile, false, "Key_N", none());
  ASSERT_TRUE(r.ok);
  ShowSavedRecord(r, false);
  // The type tabs and the list are reloaded before the record is shown, so a new profile is
  // already listed by then. The episode saved above left no calls, as it was not shown.
  EXPECT_EQ(main.calls, QStringList({"ReloadColTypeTabs", "GetMovieNames", "ShowMovie Key_N 1"}));
  EXPECT_EQ(audit, QStringList({"AuditProfile Key_N Add/modify"}));
}

TEST_F(ProfileSaveTest, BadInputIsNamedAndAFailedWriteStoresNothingAndCanBeSavedAgain) {
  sql("DELETE FROM Currencies");  // the full profile brings its own
  sql("DELETE FROM Retailers");
  addFullProfile("P");
  const QStringList before = DumpAllRows(db());
  struct Case {
    std::function<void(ProfileEditorValues&)> set;
    const char* says;
  } cases[] = {
      {[](auto& v) { v.aspectRatio = "2.35:1"; }, "2.35:1"},
      {[](auto& v) { v.price = "cheap"; }, "cheap"},
      {[](auto& v) { v.srpValue = "1,2,3"; }, "1,2,3"},
      {[](auto& v) { v.price = "3"; v.purchaseDate = "someday"; }, "someday"},
      // A currency or a retailer the collection does not have: the field is named.
      {[](auto& v) { v.price = "3"; v.priceCurrency = "XYZ"; },
       "The value refers to an entry that does not exist: CurrencyID = \"XYZ\" (Currencies)"},
      {[](auto& v) { v.srpValue = "5"; v.srpCurrency = "ABC"; }, "CurrencyID = \"ABC\" (Currencies)"},
      {[](auto& v) { v.price = "3"; v.purchasePlace = "Nowhere"; }, "PurchasePlace = \"Nowhere\" (Retailers)"},
  };
  // Each case changes the genre as well. If a save wrote its lists before it noticed the bad
  // value, the comparison after the loop would find "Western".
  for (const Case& c : cases) {
    ProfileEditorValues v = none();
    v.genres = {"Western"};
    c.set(v);
    EditedRow row = EditedRow::Open(db(), "Profiles", "P");
    const ProfileSaveResult r = SaveProfileEditor(row, false, "P", v);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(c.says)) << r.message.toStdString();
    EXPECT_EQ(r.title, "Error updating");
  }
  // Compared once for all the cases, which is enough because a single stored change from one of
  // them would remain in the dump.
  EXPECT_EQ(DumpAllRows(db()), before);

  // A write refused half-way (here the locks) rolls back the row and every list.
  failWritesOf("Locks");
  ProfileEditorValues v = none();
  v.genres = {"Western"};
  v.aspectRatio = "2.35";
  EditedRow row = EditedRow::Open(db(), "Profiles", "P");
  // Together with the genre and the aspect ratio, this gives the failed save something to undo in
  // the main row and in the child tables.
  row.setValue("Title", "Heat 2");
  ProfileSaveResult r = SaveProfileEditor(row, false, "P", v);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.message.contains("disk refused"));
  EXPECT_EQ(DumpAllRows(db()), before);
  EXPECT_EQ(row.value("Title").toString(), "Heat 2");  // kept for another Save
  // failWritesOf works through three triggers, one for each kind of write. All of them have to go
  // before the next save can get through.
  for (const char* op : {"INSERT", "UPDATE", "DELETE"}) sql(QString("DROP TRIGGER fail_Locks_%1").arg(op));
  // The same row and values are saved again without being reloaded, so the rollback must leave the
  // row object as ready to write as it was before.
  r = SaveProfileEditor(row, false, "P", v);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(rows("SELECT Title FROM Profiles WHERE ProfileID = 'P'"), QStringList({"Heat 2"}));
  EXPECT_EQ(rows("SELECT Genre FROM Genres WHERE ProfileID = 'P'"), QStringList({"Western"}));
  EXPECT_TRUE(audit.isEmpty());  // the caller audits after showing the record
}

// The columns count a surrogate pair as one character: a retailer, a currency
// and an aspect ratio that fill their columns with pairs are stored; one
// character more is refused.
TEST_F(ProfileSaveTest, ValuesThatFillTheirColumnsWithPairsAreStored) {
  // One code point outside the basic plane, which a QString holds as two units. QString::size()
  // therefore gives 2 where the column counts 1.
  const QString smile = QString::fromUcs4(U"\U0001F600");
  // By characters these are 255, 5 and 4 long, but by QString units 510, 8 and 5. A limit checked
  // with size() would refuse all three.
  const QString place = smile.repeated(255), currency = "AB" + smile.repeated(3), ratio = "1.7" + smile;
  sql("INSERT INTO Currencies (CurrencyID) VALUES (?)", {currency});
  sql("INSERT INTO Retailers (Name) VALUES (?)", {place});
  addProfile("P", "Heat");
  ProfileEditorValues v = none();
  v.aspectRatio = ratio;
  v.srpValue = "5";
  v.srpCurrency = currency;
  v.price = "3";
  v.priceCurrency = currency;
  v.purchasePlace = place;
  EditedRow row = EditedRow::Open(db(), "Profiles", "P");
  ProfileSaveResult r = SaveProfileEditor(row, false, "P", v);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(rows("SELECT v.AspectRatio || '|' || s.CurrencyID || '|' || p.CurrencyID || '|' || p.PurchasePlace "
                 "FROM VideoFormat v, SRPInfo s, PurchaseInfo p"),
            QStringList({ratio + "|" + currency + "|" + currency + "|" + place}));
  // One plain letter makes the ratio 5 characters long, one over the limit of 4 that the message
  // names.
  v.aspectRatio = ratio + "x";
  // Opened again so that the row starts from what the first save has just stored.
  row = EditedRow::Open(db(), "Profiles", "P");
  r = SaveProfileEditor(row, false, "P", v);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The aspect ratio may have 4 characters at most: " + ratio + "x");
}

TEST_F(ProfileSaveTest, ACollectionTypeIsStoredWithoutTheBlanksAroundIt) {
  addProfile("P", "Heat");
  EditedRow row = EditedRow::Open(db(), "Profiles", "P");
  // Copied before the edit, so shown carries the column values as they were opened, while row
  // holds the new collection type with its blanks.
  const std::vector<QVariant> loaded = row.values();
  row.setValue("ColType", " Owned ");
  const ProfileEditorLoaded shown{loaded, none()};
  // This save is also given the state the editor loaded. The trimmed type must be stored in that
  // case too.
  ASSERT_TRUE(SaveProfileEditor(row, false, "P", none(), &shown).ok);
  EXPECT_EQ(rows("SELECT ColType FROM Profiles"), QStringList{"Owned"});
}
