/*
 * Checks the database work behind the record commands: copying an episode with its rows, changing
 * collection types and seasons, adding and removing locks, and building the IMDb search address.
 * The database tests call the functions directly on a fresh in-memory database held in
 * CurrentDatabase, then read the tables back with SQL. Failures are forced with temporary triggers
 * that abort a write, after which the row counts show whether anything was left behind. A
 * ScriptedPrompts scope in those tests catches the message meant for the user. The lock name and
 * address tests run without the fixture.
 */
#include <gtest/gtest.h>

#include "commands/RecordCommands.h"
#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {

// Each test gets its own empty database with the schema, dropped again in TearDown, so rows and
// temporary triggers do not reach the next test.
class RecordCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  void TearDown() override { CurrentDatabase.reset(); }
  Database& db() { return *CurrentDatabase; }
  qlonglong count(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p, 0).toLongLong(); }
  // One row of table for id, every other column filled with a value of its type.
  void fill(const QString& table, const QString& id, int serial) {
    // Serial 7 gives "v7" in text columns and 7 in number columns, so rows with different serials
    // differ there, while booleans are 1 and dates are the same in each row. Text is cut to four
    // characters, so serial 1000 would repeat the "v100" of serial 100.
    QStringList cols = SchemaColumns(table), marks;
    DbParams params;
    // Names, marks and values grow in the same loop, which keeps the nth value under the nth
    // column.
    for (const QString& col : cols) {
      marks << "?";
      const auto type = ColumnType(table, col)->daoType;
      // A table with both ID columns would get the same id in each. The test that needs them
      // apart, for Profile2Episodes, inserts its row itself.
      if (col == "ProfileID" || col == "EpisodeID") params.push_back(id);
      else if (type == DaoType::dbText || type == DaoType::dbMemo) params.push_back(QString("v%1").arg(serial).left(4));
      else if (type == DaoType::dbBoolean) params.push_back(1);
      else if (type == DaoType::dbDate) params.push_back("2001-01-01 00:00:00");
      else params.push_back(serial);
    }
    db().executeChecked(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(", "), marks.join(", ")),
                        params);
  }
  // The rows of table owned by id, every column but the owner, as text.
  QStringList rowsOf(const QString& table, const QString& id) {
    // TVCastCrew is the one table read here whose rows hang on EpisodeID; the others use ProfileID
    // even when the owner is an episode.
    const QString owner = table == "TVCastCrew" ? "EpisodeID" : "ProfileID";
    QStringList out;
    for (Recordset rs = db().openRecordset(QString("SELECT * FROM %1 WHERE %2 = ?").arg(table, owner), {id}); !rs.eof();
         rs.moveNext()) {
      QStringList values;
      // The owner columns are left out because they are what differs between an episode and its
      // copy; with them no two lists would match.
      for (int i = 0; i < rs.fieldCount(); ++i)
        if (rs.fieldName(i) != "ProfileID" && rs.fieldName(i) != "EpisodeID") values << rs.value(i).toString();
      out << values.join('|');
    }
    // Sorted, so the comparison does not depend on the order in which the rows come back. The
    // order itself has a test of its own below.
    out.sort();
    return out;
  }
  TempUserData user_;
};

// Copies episode 03 of five as number 06 and compares the copy table by table with its source. The
// apostrophe in the season name runs through the EpisodeID and the Season column, so a value
// pasted unescaped into SQL would break the copy.
TEST_F(RecordCommands, DuplicateCopiesTheEpisodeAndItsRowsOfTheEightTables) {
  for (int n = 1; n <= 5; ++n)
    db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID, EpisodeTitle, Overview, "
                        "Airdate, Runtime, Rating) VALUES (?, ?, 'Director''s Cut', 'Key_9', 'Title', 'Text', "
                        "'2001-05-06 00:00:00', 44, 'TV-14')",
                        {QString("Key_9Director's Cut0%1").arg(n), QString("0%1").arg(n)});
  // An EpisodeID is the series, the season and the number joined: "Key_9", "Director's Cut" and
  // "03".
  const QString source = "Key_9Director's Cut03";
  int serial = 0;
  // The tables are taken from DuplicatedTables(), so one added there is checked here as well. The
  // growing serial makes each row distinct, and a row copied from the neighbour would show up as a
  // difference.
  for (const QString& table : DuplicatedTables()) {
    fill(table, source, ++serial);
    if (table != "VideoFormat") fill(table, source, ++serial);  // one video format row per record
    if (table != "VideoFormat") fill(table, "Key_9Director's Cut04", ++serial);  // a neighbour's rows stay its own
  }
  // These tables are not copied: the source has a row in each, and the copy is expected to have
  // none.
  for (const char* table : {"AdditionalInfo", "Tags", "MetaInfo"}) fill(table, source, ++serial);

  const auto id = DuplicateEpisodeRows(db(), source, "06");
  ASSERT_EQ(id, QString("Key_9Director's Cut06"));
  // IFNULL turns a missing title, overview and airdate into "-", so "---" at the end means that
  // none of the three was carried over. Without it a single NULL would make the whole joined text
  // NULL.
  EXPECT_EQ(db().scalar("SELECT EpisodeNo || '|' || Season || '|' || SeriesID || '|' || Runtime || '|' || Rating || "
                        "'|' || IFNULL(EpisodeTitle, '-') || IFNULL(Overview, '-') || IFNULL(Airdate, '-') "
                        "FROM Episodes WHERE EpisodeID = ?",
                        {*id})
                .toString(),
            "06|Director's Cut|Key_9|44|TV-14|---");
  for (const QString& table : DuplicatedTables()) {
    // The number is checked apart from the content, since two empty lists would compare equal too.
    EXPECT_EQ(rowsOf(table, *id).size(), table == "VideoFormat" ? 1 : 2) << table.toStdString();
    EXPECT_EQ(rowsOf(table, *id), rowsOf(table, source)) << table.toStdString();
  }
  for (const char* table : {"AdditionalInfo", "Tags", "MetaInfo"})
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE ProfileID = ?").arg(table), {*id}), 0) << table;
  // The five episodes from the start and the one copy.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 6);
}

// The copy's lists stand in the order of the source's, not sorted.
TEST_F(RecordCommands, ADuplicateKeepsTheStoredOrderOfItsLists) {
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('S101', '01', '1', 'S')");
  // The names run backwards through the alphabet, so a copy that sorted them would come out as
  // Adventure, Family, Western and fail.
  const QStringList order{"Western", "Family", "Adventure"};
  for (const QString& value : order) {
    db().executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES ('S101', ?)", {value});
    db().executeChecked("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('S101', ?)", {value});
    db().executeChecked("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('S101', ?, '')", {value});
  }
  const auto id = DuplicateEpisodeRows(db(), "S101", "02");
  ASSERT_TRUE(id);
  // Rows added one after another to these tables get rising rowids, so this order is the order in
  // which the copy wrote them.
  for (const char* sql : {"SELECT Genre FROM Genres WHERE ProfileID = ? ORDER BY rowid",
                          "SELECT Subtitle FROM Subtitles WHERE ProfileID = ? ORDER BY rowid",
                          "SELECT Studio FROM Studios WHERE ProfileID = ? ORDER BY rowid"}) {
    QStringList copied;
    for (Recordset rs = db().openRecordset(sql, {*id}); !rs.eof(); rs.moveNext()) copied << rs.value(0).toString();
    EXPECT_EQ(copied, order) << sql;
  }
}

// A row of the user's that "Delete all TV data" left under a deleted
// episode's ID (season "1" episode "12") keeps the ID from a copy made by hand
// whose usual ID it is (season "11" episode "2"): the copy gets another and
// the row stays the deleted episode's.
TEST_F(RecordCommands, ACopyTakesNoRowThatDeletingTheTVDataLeft) {
  // The IDs collide because they are joined without a separator: "S" + "1" + "12" and "S" + "11" +
  // "2" both give S112.
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('S111', '1', '11', 'S')");
  // fill writes "v1" into the text columns for serial 1, the UserID of the event included, and
  // this row is the user that it names.
  db().executeChecked("INSERT INTO Users (UserID) VALUES ('v1')");  // the event's user
  // One table at a time, so that a leftover row in any one of them has to be enough to keep the ID
  // from the copy.
  for (const QString table : {"Profile2Episodes", "Locks", "Tags", "Events", "AdditionalInfo", "Reviews", "Genres",
                              "Studios", "Subtitles", "AudioFormats", "Features", "VideoFormat", "MetaInfo"}) {
    // Profile2Episodes names the episode in EpisodeID, with a disc's profile in ProfileID; in the
    // other tables ProfileID holds the episode's ID.
    const bool disc = table == "Profile2Episodes";
    if (disc) db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'S112')");
    else fill(table, "S112", 1);
    const QString named = QString("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, disc ? "EpisodeID" : "ProfileID");
    // The usual ID gets a suffix, S112 becoming S112_2, although no episode S112 exists any more.
    EXPECT_EQ(DuplicateEpisodeRows(db(), "S111", "2"), QString("S112_2")) << table.toStdString();
    EXPECT_EQ(count(named, {"S112"}), 1) << table.toStdString();
    EXPECT_EQ(count(named, {"S112_2"}), 0) << table.toStdString();
    // Takes away the leftover row and the copy, so the next table starts with S111 alone and
    // S112_2 is free again.
    db().executeChecked("DELETE FROM " + table);
    db().executeChecked("DELETE FROM Episodes WHERE EpisodeID <> 'S111'");
  }
}

// The source has rows in two of the copied tables and the copy of one is made to fail. Counts of
// one episode and one cast row then mean that whatever was written for the copy has been taken
// back.
TEST_F(RecordCommands, AFailedCopyLeavesNoEpisodeAndNoRows) {
  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('S101', '01', '1', 'S')");
  fill("TVCastCrew", "S101", 1);
  fill("Locks", "S101", 2);
  // Created after the source's own lock is stored, as it refuses each insert into Locks from here
  // on.
  db().executeChecked("CREATE TEMP TRIGGER refuse BEFORE INSERT ON Locks BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  EXPECT_EQ(DuplicateEpisodeRows(db(), "S101", "02"), std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVCastCrew"), 1);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].title, "Error updating");
  EXPECT_TRUE(p.asked[0].text.contains("refused"));

  // A number the season has already is refused the same way.
  db().executeChecked("DROP TRIGGER refuse");
  // "01" is the source's own number. The prompts are not cleared in between, so this message is
  // the second one.
  EXPECT_EQ(DuplicateEpisodeRows(db(), "S101", "01"), std::nullopt);
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].text, "Episode number already exists!");
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVCastCrew"), 1);
}

// Both functions are checked with data that a partial or too wide update would give away: a type
// change that fails at its second profile, and a season name shared by two series.
TEST_F(RecordCommands, TypeAndSeasonUpdatesAreAllOrNothing) {
  db().executeChecked("INSERT INTO Profiles (ProfileID, Title, ColType) VALUES ('A', 'a', 'Owned'), ('B', 'b', 'Owned')");
  ASSERT_TRUE(SetCollectionType({"A", "B"}, "Wishlist", "move"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Wishlist'"), 2);

  // The trigger fires for B only, so the change of A is accepted by itself and has to be undone
  // when B fails.
  db().executeChecked("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Profiles WHEN old.ProfileID = 'B' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  EXPECT_FALSE(SetCollectionType({"A", "B"}, "Owned", "move"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles WHERE ColType = 'Wishlist'"), 2);  // A went back
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].title, "Error updating");

  db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES "
                      "('S1O''Hara01', '01', 'O''Hara', 'S1'), ('S2O''Hara01', '01', 'O''Hara', 'S2')");
  // Renamed twice, so the apostrophe stands once in the old name and the new one alike. The IDs
  // are not rebuilt: the first row keeps 'S1O''Hara01' after its season has become "O'Hara 2".
  ASSERT_TRUE(RenameSeason("S1", "O'Hara", "Director's Cut"));
  ASSERT_TRUE(RenameSeason("S1", "Director's Cut", "O'Hara 2"));
  EXPECT_EQ(db().scalar("SELECT Season FROM Episodes WHERE EpisodeID = 'S1O''Hara01'").toString(), "O'Hara 2");
  EXPECT_EQ(db().scalar("SELECT Season FROM Episodes WHERE EpisodeID = 'S2O''Hara01'").toString(), "O'Hara");
}

// A lock is identified by profile and name without regard to letter case, and some locks are also
// stored under a second name, which a removal has to find too.
TEST_F(RecordCommands, LocksAreAddedOnceAndRemovedUnderEitherName) {
  ASSERT_TRUE(SetLocks({"A", "A", "B"}, "Entire", true));  // a grouped view lists A twice
  ASSERT_TRUE(SetLocks({"A"}, "Entire", true));
  // One row each for A and B, although A was passed three times in two calls.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE LockName = 'Entire'"), 2);
  ASSERT_TRUE(SetLocks({"A"}, "ENTIRE", false));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'A'"), 0);

  // Stored under the second names: AudioTracks has to remove AudioFormats, and AdditionalInfo has
  // to remove AdditionalInfos.
  db().executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('B', 'AudioFormats'), ('B', 'AdditionalInfos')");
  ASSERT_TRUE(SetLocks({"B"}, "AudioTracks", false));
  ASSERT_TRUE(SetLocks({"B"}, "AdditionalInfo", false));
  ASSERT_TRUE(SetLocks({"B"}, "Bob's", true));
  // The inner query sorts the names before they are joined, which makes the text comparable.
  // "Entire" is left from the first call, as the removal under "ENTIRE" named only A.
  EXPECT_EQ(db().scalar("SELECT group_concat(LockName, ',') FROM (SELECT LockName FROM Locks WHERE ProfileID = 'B' "
                        "ORDER BY LockName)")
                .toString(),
            "Bob's,Entire");
}

TEST(LockNames, TheChooserOffersEachCaptionOnce) {
  const QStringList names = GetLockNames().split('|');
  // RecordMenuTest.cpp expects the same 42 entries in the chooser, so a lock added to the list
  // changes both numbers.
  EXPECT_EQ(names.size(), 42);
  EXPECT_EQ(names.count("Loan Info"), 1);
  EXPECT_EQ(names.first(), "Title");
  EXPECT_EQ(names.last(), "Covers");
  // A caption is turned into the name stored in Locks, here without its blanks; an answer that is
  // no known caption, such as "Bob's", is stored as typed.
  EXPECT_EQ(LockNameOfAnswer("Audio Tracks"), "AudioTracks");
  EXPECT_EQ(LockNameOfAnswer("Wish List Priority"), "WishListPriority");
  EXPECT_EQ(LockNameOfAnswer("Bob's"), "Bob's");
}

TEST(ImdbSearch, AddressIsBuiltOnTheSettingsHostWithTheTitleEncoded) {
  const struct {
    const char* base;
    const char* title;
    const char* expected;
  } cases[] = {
      {"https://www.imdb.com/title/", "Cat & Mouse", "https://www.imdb.com/find?q=Cat%20%26%20Mouse;tt=on"},
      {"http://127.0.0.1:8080/title/", "Amélie #2?", "http://127.0.0.1:8080/find?q=Am%C3%A9lie%20%232%3F;tt=on"},
      {"https://www.imdb.com/title/", "a;tt=off&q=b", "https://www.imdb.com/find?q=a%3Btt%3Doff%26q%3Db;tt=on"},
      {"file:///etc/", "x", ""},
      {"javascript:alert(1)", "x", ""},
      {"", "x", ""},
  };
  // The literals are UTF-8 bytes, so the title is decoded explicitly before it is passed on.
  for (const auto& c : cases)
    EXPECT_EQ(ImdbSearchAddress(c.base, QString::fromUtf8(c.title)), QString::fromUtf8(c.expected)) << c.base;
}

}  // namespace
