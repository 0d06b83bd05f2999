// The edited row and what the profile editor reads of a record, without a window.
#include "EditorFixture.h"

#include "database/RecordOps.h"
#include "editors/EditedRow.h"
#include "editors/ProfileEditorLoad.h"

namespace {
// Gathers the lock captions in the order the loader lists them, so comparing the result with a
// QStringList checks which locks are ticked and their order as well. With tickedOnly false the
// ticks are ignored.
QStringList lockLine(const ProfileEditorData& d, bool tickedOnly) {
  QStringList out;
  for (const EditorLock& l : d.locks)
    if (!tickedOnly || l.ticked) out << l.caption;
  return out;
}
}  // namespace

// The cases run in sequence on one open row, so each starts from what the earlier ones stored.
// Runtime takes 117 first, and the three refused texts after it must leave that 117 in place.
TEST_F(EditorTest, EditedRowTakesWhatItsColumnHoldsAndKeepsTheRest) {
  addFullProfile();
  EditedRow row = EditedRow::Open(db(), "Profiles", "Key_0123.4");
  ASSERT_FALSE(row.isNew());
  EXPECT_EQ(row.keyColumn(), "ProfileID");
  using R = EditedRow::SetResult;
  // stored counts for the Stored cases alone. A refused case leaves it a null QVariant, because
  // there the value is compared with the one read before the call.
  struct Case { const char* field; QString text; R result; QVariant stored; };
  const Case cases[] = {
      {"Runtime", "117", R::Stored, qlonglong(117)},
      {"Runtime", "1h57", R::Invalid, QVariant()},
      {"Runtime", "", R::Invalid, QVariant()},
      {"Runtime", "99999999999", R::Invalid, QVariant()},
      {"Released", "1995-12-15", R::Stored, "1995-12-15 00:00:00"},
      {"Released", "yesterday", R::Invalid, QVariant()},
      {"Title", QString(256, 'x'), R::TooLong, QVariant()},
      {"Title", QString(255, 'x'), R::Stored, QString(255, 'x')},
      {"Overview", QString(70000, 'o'), R::Stored, QString(70000, 'o')},
      {"Overview", "", R::Stored, ""},
      {"NoSuchColumn", "1", R::NoSuchField, QVariant()},
  };
  for (const Case& c : cases) {
    // Read before setText, so that a refused text can be shown to change nothing. For NoSuchColumn
    // this means that value() has to give the same answer before and after.
    const QVariant before = row.value(c.field);
    EXPECT_EQ(row.setText(c.field, c.text), c.result) << c.field << " " << c.text.left(20).toStdString();
    EXPECT_EQ(row.value(c.field), c.result == R::Stored ? c.stored : before) << c.field;
  }
  // The empty overview is stored as an empty text, not as Null.
  EXPECT_FALSE(row.value("Overview").isNull());
}

TEST_F(EditorTest, EditedRowShowsValuesAsTheFieldTableDoes) {
  addFullProfile();
  const EditedRow row = EditedRow::Open(db(), "Profiles", "Key_0123.4");
  // The count and the names at both ends pin the table's column list. Adding a column to Profiles
  // means changing these numbers too.
  ASSERT_EQ(row.count(), 30);
  EXPECT_EQ(row.field(0).name, "ProfileID");
  EXPECT_EQ(row.field(29).name, "MD5");
  EXPECT_EQ(row.displayText("Title"), "Heat");
  EXPECT_EQ(row.displayText("Overview"), "...");  // Null, still "..."
  EXPECT_EQ(row.displayText("Released"), "");     // the no-date, compared as a value
  EXPECT_EQ(row.displayText("Description"), "");  // Null
  // Just the year and the time are looked for, so the order and separators of day and month may
  // differ without failing the test.
  const QString edited = row.displayText("LastEdited");
  EXPECT_TRUE(edited.contains("2024")) << edited.toStdString();
  EXPECT_TRUE(edited.contains("13:14:15")) << edited.toStdString();
}

TEST_F(EditorTest, EditedRowFollowsTheTablesOwnColumnOrder) {
  // A table whose columns stand in another order (as after an upgrade that added some).
  CurrentDatabase = Database::openMemory();
  // ProfileID stands third here. A key column taken by position would come out as Title, and a
  // Runtime read by the usual position would miss the 90.
  sql("CREATE TABLE Profiles (Title TEXT, MD5 TEXT, ProfileID TEXT NOT NULL PRIMARY KEY, Runtime INTEGER)");
  sql("INSERT INTO Profiles (ProfileID, Title, Runtime) VALUES ('K1', 'T', 90)");
  const EditedRow row = EditedRow::Open(db(), "Profiles", "K1");
  QStringList names;
  for (int i = 0; i < row.count(); ++i) names << row.field(i).name;
  EXPECT_EQ(names, QStringList({"Title", "MD5", "ProfileID", "Runtime"}));
  EXPECT_EQ(row.keyColumn(), "ProfileID");
  EXPECT_EQ(row.value("Runtime").toLongLong(), 90);
}

TEST_F(EditorTest, LockCaptionsAreTheCommonOnesThenTheRecordsOwn) {
  const QStringList episode = EditorLockCaptions(true);
  const QStringList profile = EditorLockCaptions(false);
  ASSERT_EQ(episode.size(), 24);
  ASSERT_EQ(profile.size(), 43);
  // The first 21 captions are shared by both kinds of record. An episode adds 3 to reach 24, a
  // profile adds 22 to reach 43, so a new common caption changes both totals.
  EXPECT_EQ(episode.mid(0, 21), profile.mid(0, 21));
  EXPECT_EQ(episode.mid(21), QStringList({"Air Date", "Season Name", "Episode Number"}));
  // Counted instead of merely looked for, so that a caption listed twice fails.
  EXPECT_EQ(profile.count("Loan Info"), 1);
  EXPECT_TRUE(profile.contains("Country Of Origin"));
  EXPECT_FALSE(profile.contains("Air Date"));
  EXPECT_FALSE(episode.contains("Discs"));
}

TEST_F(EditorTest, LoadReadsTheRecordsListsLocksAndPurchase) {
  addFullProfile();
  const ProfileEditorData d = LoadProfileEditorData("Key_0123.4", false, {});
  EXPECT_FALSE(d.isNew);
  EXPECT_EQ(d.audio[0].content, "English");
  EXPECT_TRUE(d.audio[1].empty());
  EXPECT_EQ(d.audio[2].content, "");  // Null language, the other columns still shown
  EXPECT_EQ(d.audio[2].encoding, "DTS");
  // The first three slots hold the stored tracks, with a gap at index 1. The remaining ones up to
  // index 15 must be empty, so a track keeps its slot and does not move up.
  for (size_t i = 3; i < 16; ++i) EXPECT_TRUE(d.audio[i].empty()) << i;
  // "audiotracks" in any case ticks "Audio Tracks"; an unknown stored name ticks nothing.
  EXPECT_EQ(lockLine(d, true), QStringList({"Audio Tracks", "Medium"}));
  EXPECT_TRUE(d.regions[0] && d.regions[1] && !d.regions[2]);
  EXPECT_TRUE(d.hasVideoFormat);
  // A video format row can exist without a standard, which is why hasVideoFormat and the standard
  // are checked apart.
  EXPECT_EQ(d.videoStandard, "");
  EXPECT_TRUE(d.letterBox && d.anamorphic && !d.panScan);
  ASSERT_EQ(d.studios.size(), 2u);
  EXPECT_EQ(d.studios[0].studio, "Warner");  // in the order stored
  EXPECT_EQ(d.studioTypeChoices.first(), "Media Company");
  EXPECT_EQ(d.studioTypeChoices.count("Media Company"), 1);
  EXPECT_EQ(d.currencies, QStringList({"EUR", "USD"}));
  EXPECT_TRUE(d.hasSRP);
  EXPECT_EQ(d.srpCurrency, "USD");
  EXPECT_EQ(d.purchaseDate, "");  // the no-date
  EXPECT_EQ(d.purchaseType, "Online");
  EXPECT_EQ(d.purchasePlaces, QStringList({"Shop A", "Shop B"}));
  // The record's own place is the second of the two on offer, so simply taking the first choice
  // would fail here.
  EXPECT_EQ(d.purchasePlace, "Shop B");
  EXPECT_EQ(d.purchaseTypes, QStringList({"Online"}));
}

TEST_F(EditorTest, AudioFormatsLockTicksTheOneAudioLockOfAnEpisode) {
  addEpisode();
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_S101', 'AudioFormats'), ('Key_S101', 'airdate')");
  const ProfileEditorData d = LoadProfileEditorData("Key_S101", true, {});
  EXPECT_EQ(d.row.count(), 13);
  EXPECT_EQ(d.locks.size(), 24u);
  // The stored "airdate" ticks "Air Date", so neither case nor the blank matters in the match.
  // "AudioFormats" ticks "Audio Tracks", although the two names differ.
  EXPECT_EQ(lockLine(d, true), QStringList({"Audio Tracks", "Air Date"}));
  EXPECT_TRUE(d.currencies.isEmpty());
}

TEST_F(EditorTest, NewProfileTakesTheTabsTypeAndTheNextCollectionNumber) {
  struct Case { QString tab; QStringList colNos; QString type; QVariant colNo; };
  // The next number is one more than the highest whole part. 3, 7 and x give 8, because x adds
  // nothing; 7.9 counts as 7 and also gives 8; x and an empty text give 1. On the Ordered tab the
  // number stays Null even though a 3 is stored.
  const Case cases[] = {
      {"All", {"3", "7", "x"}, "Owned", "8"},
      {"Owned", {"7.9", "2"}, "Owned", "8"},
      {"All", {"x", ""}, "Owned", "1"},
      {"Ordered", {"3"}, "Ordered", QVariant()},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since numbers left by an earlier one would raise the maximum.
    sql("DELETE FROM Profiles");
    int n = 0;
    // The stored rows are all of type Ordered, yet the Owned cases count on from them, so the
    // numbering looks at every type.
    for (const QString& no : c.colNos)
      sql("INSERT INTO Profiles (ProfileID, Title, ColNo, ColType) VALUES (?, 'T', ?, 'Ordered')",
          {QString("Key_%1").arg(++n), no});
    ProfileEditorFacts facts;
    facts.tabCaption = c.tab;
    const ProfileEditorData d = LoadProfileEditorData("TRV42", false, facts);
    EXPECT_TRUE(d.isNew);
    EXPECT_EQ(d.row.value("ColType").toString(), c.type) << c.tab.toStdString();
    EXPECT_EQ(d.row.value("ColNo"), c.colNo) << c.colNos.join(",").toStdString();
    EXPECT_EQ(d.row.value("ProfileID").toString(), "TRV42");
    EXPECT_EQ(d.row.value("DataSource").toString(), "TRV Manual Entry");
    EXPECT_EQ(d.row.value("CountAs").toLongLong(), 1);
    EXPECT_EQ(d.row.displayText("Released"), "");
    // Checked just for not being empty, because the text depends on the day the test runs.
    EXPECT_FALSE(d.purchaseDate.isEmpty());  // today
  }
  // Nothing was written.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'TRV42'").toInt(), 0);
}

// Add Episode... proposes what Add Blank Episode takes: the number after the
// highest whole number of the season, whatever row is listed last.
TEST_F(EditorTest, NewEpisodeNumberFollowsTheSeasonsHighestNumber) {
  ProfileEditorFacts facts;
  facts.listRowSelected = true;
  facts.listKey = "Key_S";
  facts.season = "2";
  struct Case {
    QStringList stored;  // the season's numbers
    const char* next;    // "" none proposed
  };
  // The result has at least two digits: 05 leads to 06, and 99 grows to 100. A season without
  // episodes starts at 01, but one that holds nothing but "Pilot" gets no proposal, as there is no
  // number to count from.
  const std::vector<Case> cases = {
      {{}, "01"}, {{"05"}, "06"}, {{"01", "02", "03", "Pilot"}, "04"}, {{"99"}, "100"}, {{"Pilot"}, ""}};
  for (const Case& c : cases) {
    // Clears the earlier case's numbers and also the row X, whose key would otherwise collide on
    // the next pass. If season 3 were counted, its 40 would turn the proposal into 41.
    db().executeChecked("DELETE FROM Episodes");
    for (const QString& n : c.stored)
      db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES (?, 'Key_S', '2', ?)",
                          {"Key_S2" + n, n});
    // Another season's numbers do not count.
    db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES ('X', 'Key_S', '3', '40')");
    const ProfileEditorData d = LoadProfileEditorData("", true, facts);
    EXPECT_EQ(d.row.value("EpisodeNo").toString(), c.next) << c.stored.join(",").toStdString();
  }
  ProfileEditorData d = LoadProfileEditorData("", true, facts);
  EXPECT_TRUE(d.isNew);
  EXPECT_FALSE(d.noSeries);
  EXPECT_EQ(d.row.value("SeriesID").toString(), "Key_S");
  EXPECT_EQ(d.row.value("Season").toString(), "2");
  EXPECT_TRUE(d.row.value("EpisodeID").isNull());
  // listKey and season stay filled, so it is the missing selection alone that yields noSeries. The
  // row then has no columns, and a caller has to look at noSeries before using it.
  facts.listRowSelected = false;
  d = LoadProfileEditorData("", true, facts);
  EXPECT_TRUE(d.noSeries);
  EXPECT_EQ(d.row.count(), 0);
}
