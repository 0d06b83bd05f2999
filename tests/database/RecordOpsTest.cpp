// The shared record operations: quick edits, deletions, locks, infos, notes tags, features.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RecordOpsFixture.h"
#include "database/RecordOps.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {

// Members are destroyed in reverse order: the prompt scope ends before the prompts it refers to,
// and the audit hook is cleared before the previous database returns.
struct QuickEdit : ::testing::Test {
  MemoryCollection c;
  AuditRecorder audit;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};

  void SetUp() override {
    // LastEdited and MD5 get recognisable values, because a stored profile edit changes the first
    // and empties the second. Tests that expect no write compare both with these values. CaseType
    // is left out and so starts as NULL.
    c.db().executeChecked(
        "INSERT INTO Profiles (ProfileID, Title, Runtime, Released, LastEdited, MD5) VALUES "
        "('P1', 'Alien', 117, '1979-05-25 00:00:00', '2000-01-01 00:00:00', 'abcdef')");
    // E1 is linked to P1, so the same fixture serves profile edits and episode edits.
    c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, EpisodeTitle) VALUES ('E1', 'Key_S', 'Pilot')");
    c.db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E1')");
    // CurrentID must be filled, or UpdateProfileValue returns an empty string without asking
    // anything. Both globals are put back in TearDown, because they outlive the fixture.
    CurrentID = "P1";
    AutoLock = true;
  }
  void TearDown() override {
    CurrentID.clear();
    AutoLock = false;
  }
  // The lock name is taken by value because UpdateProfileValue writes to that argument. A test
  // that wants to see the name written back calls UpdateProfileValue itself with its own variable.
  QString edit(const QString& field, QString lock = QString(), bool episode = false, const QString& list = {}) {
    return UpdateProfileValue(field, episode ? "E1" : "P1", episode, nullptr, list, lock);
  }
  QString profile(const QString& col) {
    // The column name is joined into the SQL, so pass only literal names. NULL and empty text both
    // come back as an empty string.
    return c.db().scalar("SELECT " + col + " FROM Profiles WHERE ProfileID = 'P1'").toString();
  }
  qlonglong locks() { return c.count("SELECT COUNT(*) FROM Locks"); }
};

}  // namespace

// Typing the value that is already stored counts as no edit: no lock although AutoLock is on, no
// new LastEdited, MD5 kept, no audit call.
TEST_F(QuickEdit, SameValueWritesNothing) {
  prompts.answer("117");
  EXPECT_EQ(edit("Runtime", "RunningTime"), "117");
  EXPECT_EQ(locks(), 0);
  EXPECT_EQ(profile("LastEdited"), "2000-01-01 00:00:00");
  EXPECT_EQ(profile("MD5"), "abcdef");
  EXPECT_TRUE(audit.calls.empty());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Enter new value for Runtime");
  EXPECT_EQ(prompts.asked[0].title, "Runtime");
  // The prompt offers the stored number as text, so confirming it unchanged takes the path tested
  // here.
  EXPECT_EQ(prompts.asked[0].defaultValue, "117");
}

TEST_F(QuickEdit, NumberColumnStoresAWholeNumberThenLocksAndAudits) {
  prompts.answer("121");
  QString lock = "RunningTime";
  EXPECT_EQ(UpdateProfileValue("Runtime", "P1", false, nullptr, {}, lock), "121");
  // The type is checked as well as the text, since "121" stored as a string would pass the
  // comparison on the next line.
  EXPECT_EQ(c.db().scalar("SELECT Runtime FROM Profiles WHERE ProfileID = 'P1'").typeId(), QMetaType::LongLong);
  EXPECT_EQ(profile("Runtime"), "121");
  EXPECT_NE(profile("LastEdited"), "2000-01-01 00:00:00");
  // A stored edit empties MD5. The helper turns NULL into an empty string, so this check accepts
  // either.
  EXPECT_EQ(profile("MD5"), "");
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'P1' AND LockName = 'RunningTime'"), 1);
  ASSERT_EQ(audit.calls.size(), 1u);
  EXPECT_EQ(audit.calls[0].kind, "AuditProfile");
  EXPECT_EQ(audit.calls[0].comment, "Update Value Runtime");

  // A second edit of a locked field adds no second lock.
  prompts.answer("122");
  EXPECT_EQ(edit("Runtime", "RunningTime"), "122");
  EXPECT_EQ(locks(), 1);
}

TEST_F(QuickEdit, InvalidValuesAreRefusedWithoutLockOrChange) {
  struct Case { const char* field; QString typed; };
  // The Runtime cases are trailing text, no digits, nothing at all, a number beyond the 32-bit
  // maximum of 2147483647, and a fraction. "2010-02-31" has the right shape but names a day that
  // does not exist, and 256 characters is one more than the 255 that Title takes.
  const Case cases[] = {
      {"Runtime", "12; DROP TABLE Profiles"},
      {"Runtime", "abc"},
      {"Runtime", ""},
      {"Runtime", "99999999999"},
      {"Runtime", "12.5"},
      {"Released", "no date at all"},
      {"Released", "2010-02-31"},
      {"Title", QString(256, 'x')},  // longer than the column takes
  };
  for (const Case& k : cases) {
    // The list is emptied on each pass so that entry 0 is the input prompt and entry 1 the error
    // message of this case.
    prompts.asked.clear();
    prompts.answer(k.typed);
    const QString before = profile(k.field);
    // A refused edit returns the value still stored, so the caller can show the result without
    // asking whether the edit succeeded.
    EXPECT_EQ(edit(k.field), before) << k.typed.toStdString();
    EXPECT_EQ(profile(k.field), before);
    // Stops the test before the next lines index entry 1, which exists only if the error message
    // was shown.
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, QString("The data you have entered is invalid for ") + k.field);
    EXPECT_EQ(prompts.asked[1].title, "Invalid Input!");
  }
  EXPECT_EQ(locks(), 0);  // the auto-lock comes only with a stored value
  EXPECT_EQ(profile("LastEdited"), "2000-01-01 00:00:00");
  EXPECT_EQ(profile("MD5"), "abcdef");
  EXPECT_TRUE(audit.calls.empty());
  EXPECT_TRUE(c.db().hasTable("Profiles"));
}

TEST_F(QuickEdit, DatesAreParsedIntoTheStoredForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"2010-12-07", "2010-12-07 00:00:00"},
      {"2010-12-07 20:15:00", "2010-12-07 20:15:00"},
      {"2010-12-08T06:30:00", "2010-12-08 06:30:00"},
  };
  for (const auto& [typed, stored] : cases) {
    prompts.answer(typed);
    // The return value is the text as typed, while the column gets the full form: "2010-12-07" is
    // returned but "2010-12-07 00:00:00" is stored, and a "T" between date and time becomes a
    // blank.
    EXPECT_EQ(edit("Released", "ReleaseDate"), QString(typed));
    EXPECT_EQ(profile("Released"), QString(stored));
  }
  // Three edits used the same lock name, and one row remains.
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Locks WHERE LockName = 'ReleaseDate'"), 1);
}

TEST_F(QuickEdit, TextWithQuotesAndEmptyText) {
  prompts.answer("Alien's Return");
  EXPECT_EQ(edit("Title"), "Alien's Return");
  EXPECT_EQ(profile("Title"), "Alien's Return");
  // Empty input is valid for a text column, unlike for Runtime, where it is refused as no number.
  prompts.answer("");
  QString lock;
  EXPECT_EQ(UpdateProfileValue("CaseType", "P1", false, nullptr, "Keep Case|Slim", lock), "");
  EXPECT_EQ(lock, "CaseType");  // an empty lock name becomes the field name
  // A list argument that is not a query is split at "|" into the choices of the prompt.
  EXPECT_EQ(prompts.asked.back().choices, QStringList({"Keep Case", "Slim"}));
}

TEST_F(QuickEdit, ComboChoicesFromAQuery) {
  // P1 has no CaseType, so the two choices come from P2 and P3. They are inserted in the opposite
  // order to show that the query's ORDER BY decides the order of the choices.
  c.db().executeChecked("INSERT INTO Profiles (ProfileID, Title, CaseType) VALUES ('P2', 'B', 'Slim'), ('P3', 'C', 'Keep Case')");
  prompts.answer("Slim");
  // A list argument holding a SELECT is run, and the values it returns become the choices.
  EXPECT_EQ(edit("CaseType", {}, false, "SELECT DISTINCT CaseType FROM Profiles WHERE CaseType IS NOT NULL ORDER BY CaseType"),
            "Slim");
  EXPECT_EQ(prompts.asked[0].choices, QStringList({"Keep Case", "Slim"}));
  EXPECT_EQ(profile("CaseType"), "Slim");
}

TEST_F(QuickEdit, EpisodeEditLeavesProfilesAloneAndAuditsItsDiscProfiles) {
  prompts.answer("The Pilot");
  EXPECT_EQ(edit("EpisodeTitle", "Title", true), "The Pilot");
  EXPECT_EQ(c.db().scalar("SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = 'E1'").toString(), "The Pilot");
  EXPECT_EQ(profile("LastEdited"), "2000-01-01 00:00:00");
  EXPECT_EQ(profile("MD5"), "abcdef");
  // Locks has one ID column for both kinds of record, so an episode's lock is stored with the
  // episode ID in ProfileID.
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'E1' AND LockName = 'Title'"), 1);
  ASSERT_EQ(audit.calls.size(), 1u);
  // The audit receives the episode's ID, not P1, and has a kind of its own. The profile's
  // LastEdited and MD5 stay as they were.
  EXPECT_EQ(audit.calls[0].kind, "AuditEpisodeProfiles");
  EXPECT_EQ(audit.calls[0].id, "E1");
  EXPECT_EQ(audit.calls[0].comment, "Update Episode Value EpisodeTitle");
}

TEST_F(QuickEdit, NothingShownCancelAndUnknownFields) {
  // With no current record the edit ends before any prompt, even though a valid ID is passed.
  CurrentID.clear();
  EXPECT_EQ(edit("Title"), "");
  EXPECT_TRUE(prompts.asked.empty());

  CurrentID = "P1";
  // Cancel returns the stored value, just as a refused value does, but without the second prompt.
  prompts.cancel();
  EXPECT_EQ(edit("Title"), "Alien");
  EXPECT_EQ(prompts.asked.size(), 1u);  // no message after Cancel

  prompts.asked.clear();
  // A column name cannot be bound as an SQL parameter, so a field that is not a known column has
  // to be turned away before any statement is built from it. Both cases return an empty string
  // before the prompt.
  EXPECT_EQ(edit("Title = 'x' --"), "");
  EXPECT_EQ(edit("NoSuchColumn"), "");
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(profile("Title"), "Alien");
  EXPECT_EQ(locks(), 0);
}

// ------------------------------------------------------------------ deletion

namespace {

// Fills one row of every table that keeps rows under an owner column, for the
// owner ID, with values of the columns' types.
void fillOwned(Database& db, const QString& id, const QStringList& ownerColumns, int& serial) {
  for (const QString& table : SchemaTables()) {
    const QStringList cols = SchemaColumns(table);
    bool owned = false;
    // One matching owner column is enough. Tables with none, such as Currencies or Awards, get no
    // row.
    for (const QString& o : ownerColumns) owned = owned || cols.contains(o);
    if (!owned) continue;
    QStringList marks;
    DbParams params;
    for (const QString& col : cols) {
      // The counter runs on across columns, tables and calls, so keys such as EventID differ
      // between two owners filled one after the other.
      ++serial;
      marks << "?";
      // This test comes before the other ID columns: with ProfileID as owner column,
      // Profile2Episodes gets the owner in ProfileID and an unrelated "Other" value in EpisodeID.
      if (ownerColumns.contains(col)) { params.push_back(id); continue; }
      // UserID, CurrencyID and PurchasePlace refer to other tables, so they take the values that
      // Deletion::SetUp inserts there.
      if (col == "UserID") { params.push_back("U1"); continue; }
      if (col == "CurrencyID") { params.push_back("EUR"); continue; }
      if (col == "PurchasePlace") { params.push_back("Shop"); continue; }
      if (col == "EpisodeID" || col == "ProfileID" || col == "ChildID" || col == "BoxSetID" || col == "SeriesID") {
        params.push_back(QString("Other%1").arg(serial));
        continue;
      }
      // Values have to pass the schema's checks: 1 for a boolean, since -1 is refused, and the
      // full date form with time. Text is cut to four characters because AspectRatio takes no
      // more, so serial 1234 gives "v123".
      switch (ColumnType(table, col)->daoType) {
        case DaoType::dbBoolean: params.push_back(1); break;
        case DaoType::dbInteger: case DaoType::dbLong: params.push_back(serial); break;
        case DaoType::dbDouble: params.push_back(1.5); break;
        case DaoType::dbDate: params.push_back("2001-02-03 04:05:06"); break;
        default: params.push_back(QString("v%1").arg(serial).left(4));
      }
    }
    db.executeChecked("INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")", params);
  }
}

// Rows of any table that hold id in any text column.
std::map<QString, qlonglong> rowsHolding(Database& db, const QString& id) {
  std::map<QString, qlonglong> out;
  for (const QString& table : SchemaTables())
    for (const QString& col : SchemaColumns(table)) {
      const int t = ColumnType(table, col)->daoType;
      // Only text and memo columns can hold an ID, so numbers, dates and booleans are skipped.
      if (t != DaoType::dbText && t != DaoType::dbMemo) continue;
      const qlonglong n = db.scalar("SELECT COUNT(*) FROM " + table + " WHERE " + col + " = ?", {id}, 0).toLongLong();
      // Zero counts are left out, so an empty map means the ID is found nowhere, and two maps can
      // be compared as a whole.
      if (n) out[table + "." + col] = n;
    }
  return out;
}

struct Deletion : ::testing::Test {
  MemoryCollection c;
  AuditRecorder audit;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  int serial = 0;
  void SetUp() override {
    // These parent rows must exist before fillOwned runs, because LoanInfo, Events, SRPInfo and
    // PurchaseInfo refer to them.
    c.db().executeChecked("INSERT INTO Users (UserID) VALUES ('U1')");
    c.db().executeChecked("INSERT INTO Currencies (CurrencyID) VALUES ('EUR')");
    c.db().executeChecked("INSERT INTO Retailers (Name) VALUES ('Shop')");
  }
};

}  // namespace

TEST_F(Deletion, ProfileLeavesNoRowOfItsIdInAnyTable) {
  fillOwned(c.db(), "Key_A", {"ProfileID", "ChildID"}, serial);
  // Key_B is filled in the same way as a control: deleting Key_A must leave its counts exactly as
  // they were.
  fillOwned(c.db(), "Key_B", {"ProfileID", "ChildID"}, serial);
  // fillOwned enters Key_A as a child only. This row makes it a box set too, so BoxSet.BoxSetID is
  // covered as well as BoxSet.ChildID.
  c.db().executeChecked("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_C', 'Key_A')");
  const auto before = rowsHolding(c.db(), "Key_B");
  // The lower bounds guard against a fill that wrote little or nothing, which would let the
  // emptiness check below pass without proving anything.
  ASSERT_GE(before.size(), 20u);
  ASSERT_GE(rowsHolding(c.db(), "Key_A").size(), 21u);

  DeleteProfile("Key_A", true);

  EXPECT_TRUE(rowsHolding(c.db(), "Key_A").empty());
  EXPECT_EQ(rowsHolding(c.db(), "Key_B"), before);
  ASSERT_EQ(audit.calls.size(), 1u);
  EXPECT_EQ(audit.calls[0].kind, "DeleteProfileAudit");
  EXPECT_TRUE(prompts.asked.empty());  // no cover files, no question
}

TEST_F(Deletion, BoxSetEffects) {
  for (const char* id : {"BOX", "C1", "C2", "OUTER"})
    c.db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES (?, ?)", {id, id});
  // BOX is the parent of C1 and C2 and at the same time a child of OUTER, so the deletion has to
  // clear its ID from both columns of BoxSet.
  c.db().executeChecked("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('C1', 'BOX'), ('C2', 'BOX'), ('BOX', 'OUTER')");
  c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES ('E1', 'Key_S')");
  c.db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('BOX', 'E1')");

  DeleteProfile("BOX", false);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM BoxSet"), 0);  // children are plain profiles, BOX left OUTER
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Profiles"), 3);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'E1'"), 1);  // the episode stays
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Profile2Episodes"), 0);
}

TEST_F(Deletion, AFailureKeepsEveryRowOfTheRecord) {
  fillOwned(c.db(), "Key_A", {"ProfileID", "ChildID"}, serial);
  const auto before = rowsHolding(c.db(), "Key_A");
  // The trigger makes the deletion fail at Profiles, after rows of other tables are already gone,
  // so this shows that the whole deletion is one transaction. As a TEMP trigger it is visible to
  // this connection alone.
  c.db().executeChecked("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Profiles BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(DeleteProfile("Key_A", false), DbError);
  EXPECT_EQ(rowsHolding(c.db(), "Key_A"), before);  // Genres and CastCrew went before Profiles: back again
  // A deletion that fails is not audited.
  EXPECT_TRUE(audit.calls.empty());
}

TEST_F(Deletion, EpisodeLeavesNoRowOfItsIdAndAuditsBeforeTheLinksGo) {
  int s = 0;
  for (const char* id : {"E1", "E2"}) {
    c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES (?, 'Key_S')", {id});
    c.db().executeChecked("INSERT INTO TVCastCrew (EpisodeID, Name, Position, IsCast) VALUES (?, 'Actor', 1, 1)", {id});
    c.db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', ?)", {id});
    // These tables call their owner column ProfileID but also hold rows of episodes, so
    // DeleteEpisode has to clear them under the episode's ID.
    for (const char* t : {"Genres", "VideoFormat", "AudioFormats", "Subtitles", "Tags", "AdditionalInfo", "MetaInfo",
                          "Locks", "Features", "Studios", "Events", "Reviews"}) {
      QStringList cols = SchemaColumns(t);
      QStringList marks;
      DbParams params;
      for (const QString& col : cols) {
        marks << "?";
        ++s;
        // The episode ID goes into ProfileID. The remaining values follow the column type; a memo
        // column takes the last branch, where the number is converted to text on storing.
        if (col == "ProfileID") params.push_back(id);
        else if (col == "UserID") params.push_back("U1");
        else if (ColumnType(t, col)->daoType == DaoType::dbText) params.push_back(QString("x%1").arg(s).left(4));
        else if (ColumnType(t, col)->daoType == DaoType::dbBoolean) params.push_back(1);
        else if (ColumnType(t, col)->daoType == DaoType::dbDate) params.push_back("2001-01-01 00:00:00");
        else params.push_back(s);
      }
      c.db().executeChecked(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols.join(", "), marks.join(", ")), params);
    }
  }
  c.db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Box')");
  const auto other = rowsHolding(c.db(), "E2");
  // Fifteen is the twelve tables of the inner loop plus Episodes, TVCastCrew and Profile2Episodes.
  ASSERT_EQ(other.size(), 15u);

  // No count can be -1, so the checks at the end fail if the callback did not run.
  qlonglong episodeRows = -1, links = -1;
  audit.onCall = [&](const AuditRecorder::Call&) {
    episodeRows = c.count("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = 'E1'");
    links = c.count("SELECT COUNT(*) FROM Profile2Episodes WHERE EpisodeID = 'E1'");
  };
  DeleteEpisode("E1");
  EXPECT_TRUE(rowsHolding(c.db(), "E1").empty());
  EXPECT_EQ(rowsHolding(c.db(), "E2"), other);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Profiles WHERE ProfileID = 'P1'"), 1);
  ASSERT_EQ(audit.calls.size(), 1u);
  EXPECT_EQ(audit.calls[0].kind, "AuditEpisodeProfiles");
  EXPECT_EQ(audit.calls[0].comment, "Delete Episode");
  // At the time of the audit the episode row is already deleted but its link to P1 is still there.
  // The link is what leads from the episode to its disc profiles, so removing it earlier would
  // leave the audit nothing to follow.
  EXPECT_EQ(episodeRows, 0);
  EXPECT_EQ(links, 1);
}

TEST_F(Deletion, AFailedEpisodeDeletionKeepsItsRows) {
  c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES ('E1', 'Key_S')");
  c.db().executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES ('E1', 'Drama')");
  c.db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E1')");
  c.db().executeChecked("CREATE TEMP TRIGGER refuse BEFORE DELETE ON Reviews BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The trigger fires once per deleted row, so without this Reviews row the deletion would go
  // through.
  c.db().executeChecked("INSERT INTO Reviews (ProfileID, Film) VALUES ('E1', 5)");
  EXPECT_THROW(DeleteEpisode("E1"), DbError);
  EXPECT_EQ(rowsHolding(c.db(), "E1").size(), 4u);  // Episodes, Genres, Profile2Episodes, Reviews
}

TEST_F(Deletion, CoverFilesAskOnceForBoth) {
  QTemporaryDir dir;
  // CoverFolder is global, so the old value is kept and put back at the end of the test.
  const QString oldCover = CoverFolder;
  // The slash is needed because file names are appended directly to the folder.
  CoverFolder = dir.path() + "/";
  auto make = [&](const QString& name) { writeBytes(CoverFolder + name, "jpg"); };
  auto has = [&](const QString& name) { return QFile::exists(CoverFolder + name); };
  for (const char* id : {"TRV1", "TRV2", "TRV3", "Key_4"})
    c.db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES (?, 'T')", {id});

  make("TRV1f.jpg"); make("TRV1b.jpg"); make("TRV1s.jpg");
  // Answers are queued before the call that asks for them.
  prompts.button(MsgResult::No);
  DeleteProfile("TRV1", true);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Delete images from cover path?");
  EXPECT_EQ(prompts.asked[0].title, "Delete images?");
  EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
  // No keeps the images. One answer covers front and back, as the single entry in the prompt list
  // shows.
  EXPECT_TRUE(has("TRV1f.jpg") && has("TRV1b.jpg"));

  make("TRV2f.jpg"); make("TRV2b.jpg"); make("TRV2s.jpg");
  prompts.button(MsgResult::Yes);
  DeleteProfile("TRV2", true);
  // The list is not cleared between the steps, so it grows by one for each deletion that asks.
  EXPECT_EQ(prompts.asked.size(), 2u);
  EXPECT_FALSE(has("TRV2f.jpg") || has("TRV2b.jpg"));
  EXPECT_TRUE(has("TRV2s.jpg"));  // spine images stay

  make("TRV3b.jpg");
  // With false as second argument the cover is deleted without asking, rather than kept.
  DeleteProfile("TRV3", false);  // the editor's Cancel of a new profile: no question
  EXPECT_EQ(prompts.asked.size(), 2u);
  EXPECT_FALSE(has("TRV3b.jpg"));

  // Imported profiles' covers drop "Key_", as the cover display names them;
  // a name in other letter case is found too.
  make("4f.jpg"); make("4B.JPG"); make("4s.jpg"); make("Key_4f.jpg");
  prompts.button(MsgResult::Yes);
  DeleteProfile("Key_4", true);
  EXPECT_EQ(prompts.asked.size(), 3u);
  EXPECT_FALSE(has("4f.jpg") || has("4B.JPG"));
  // "Key_4f.jpg" stays although it begins with the full ID, because the lookup uses the shortened
  // name "4".
  EXPECT_TRUE(has("4s.jpg") && has("Key_4f.jpg"));
  CoverFolder = oldCover;
}

// ------------------------------------------------------------- locks, infos

TEST(Locks, ToggleLockFollowsTheCheckMark) {
  MemoryCollection c;
  AuditRecorder audit;
  // The apostrophe in the ID would break a statement that joined it in as plain text.
  CurrentID = "P'1";
  CurrentIDIsEpisode = false;
  auto has = [&](const QString& name) { return HasLock("P'1", name); };

  bool checked = false;
  // The flag goes in as the state shown and comes back as the new state.
  ToggleLock(checked, "Title");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(has("title"));  // names compare without case
  ToggleLock(checked, "Title");
  EXPECT_FALSE(checked);
  EXPECT_FALSE(has("Title"));

  // A stale mark: the row exists, the item shows unchecked.
  c.db().executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('P''1', 'Cast')");
  checked = false;
  // The shown mark decides, not the table: unchecked means lock, so the row already there is kept
  // and the mark becomes checked. Going by the row would have removed the lock.
  ToggleLock(checked, "Cast");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(has("Cast"));
  ToggleLock(checked, "Cast");
  EXPECT_FALSE(has("Cast"));
  // Two toggles of Title and two of Cast, including the one that found its row already present.
  EXPECT_EQ(audit.calls.size(), 4u);
  EXPECT_EQ(audit.calls[0].comment, "Edit Lock");

  // A lock name is a value, never SQL.
  checked = false;
  ToggleLock(checked, "X'); DELETE FROM Locks; --");
  EXPECT_TRUE(has("X'); DELETE FROM Locks; --"));

  CurrentIDIsEpisode = true;
  CurrentID = "E1";
  checked = false;
  ToggleLock(checked, "Entire");
  EXPECT_TRUE(HasLock("E1", "Entire"));
  // The fifth call came from the lock with the SQL text in its name, so the episode's toggle added
  // none.
  EXPECT_EQ(audit.calls.size(), 5u);  // no audit entry for an episode
  CurrentID.clear();
  CurrentIDIsEpisode = false;
}

TEST(Infos, SetAndGetAdditionalAndMetaInfo) {
  MemoryCollection c;
  SetAdditionalInfo("P1", "IMDb", "tt0078748", "");
  // The value contains an apostrophe and must come back unchanged.
  SetAdditionalInfo("P1", "Home page", "https://example.org/a'b", "Link");
  SetMetaInfo("P1", "RatingAge", "16");
  // The third argument is the result for a missing or empty value, and info names match without
  // regard to case.
  EXPECT_EQ(GetAdditionalInfo("P1", "imdb", "none"), "tt0078748");
  EXPECT_EQ(c.db().scalar("SELECT InfoType FROM AdditionalInfo WHERE InfoName = 'Home page'").toString(), "Link");
  EXPECT_EQ(GetAdditionalInfo("P1", "Home page"), "https://example.org/a'b");
  EXPECT_EQ(GetMetaInfo("P1", "RatingAge", "0"), "16");

  SetAdditionalInfo("P1", "IMDb", "tt1", "");  // replaces
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM AdditionalInfo WHERE ProfileID = 'P1' AND InfoName = 'IMDb'"), 1);
  EXPECT_EQ(GetAdditionalInfo("P1", "IMDb"), "tt1");

  SetAdditionalInfo("P1", "IMDb", "", "");  // an empty value removes the row
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM AdditionalInfo WHERE InfoName = 'IMDb'"), 0);
  EXPECT_EQ(GetAdditionalInfo("P1", "IMDb", "none"), "none");

  c.db().executeChecked("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('P1', 'MediaBannerFront', '')");
  EXPECT_EQ(GetMetaInfo("P1", "MediaBannerFront", "Automatic"), "Automatic");  // empty value: default
  EXPECT_EQ(GetMetaInfo("P1", "MediaBannerBack", "Off"), "Off");                // missing row: default
}

TEST(NotesTags, GenresStudiosAndInfosFromNotes) {
  MemoryCollection c;
  const QString notes =
      "<GENRES>Drama, Comedy,Horror,  Two blanks</GENRES><Studios>Fox, Lucasfilm</Studios>"
      "<tagline>In space no one can hear you scream</tagline><IMDB>tt0078748</IMDB><TRIVIA></TRIVIA>";
  // A value stored beforehand shows that the empty TRIVIA tag in the notes neither overwrites nor
  // removes it.
  SetAdditionalInfo("P1", "Trivia", "kept", "");
  ImportNotesTags({}, "P1", notes);

  QStringList genres;
  // Ordering by rowid gives the order of insertion, which should follow the order in the notes.
  for (Recordset rs = c.db().openRecordset("SELECT Genre FROM Genres WHERE ProfileID = 'P1' ORDER BY rowid"); !rs.eof();
       rs.moveNext())
    genres << rs.text("Genre");
  // The list is split at commas and each part loses one leading blank at most: "Comedy" loses its
  // only one, while "  Two blanks" keeps the second.
  EXPECT_EQ(genres, QStringList({"Drama", "Comedy", "Horror", " Two blanks"}));
  // Studios taken from notes get an empty Type, which is part of the table's key and may not be
  // NULL.
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Studios WHERE ProfileID = 'P1' AND Type = ''"), 2);
  EXPECT_EQ(GetAdditionalInfo("P1", "TagLine"), "In space no one can hear you scream");
  EXPECT_EQ(GetAdditionalInfo("P1", "IMDb"), "tt0078748");
  EXPECT_EQ(GetAdditionalInfo("P1", "Trivia"), "kept");  // an empty tag changes nothing

  // Locks: "AdditionalInfo" keeps the infos, studios and genres follow their own locks.
  ImportNotesTags({"additionalinfo", "Genres"}, "P2", notes);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM AdditionalInfo WHERE ProfileID = 'P2'"), 0);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Genres WHERE ProfileID = 'P2'"), 0);
  EXPECT_EQ(c.count("SELECT COUNT(*) FROM Studios WHERE ProfileID = 'P2'"), 2);
}

TEST(Features, OtherFeaturesThanTheStandardFlags) {
  struct Case { QStringList features; bool profiler3; const char* expected; };
  // The flag changes what counts as standard: "Interviews" is dropped when it is true and kept
  // when it is false. The names left over are joined with a comma and a blank, and an empty result
  // means that nothing was left.
  const Case cases[] = {
      {{"Commentary", "Interviews", "X"}, true, "X"},
      {{"Commentary", "Interviews", "X"}, false, "Interviews, X"},
      {{"commentary", "Trailers"}, false, "commentary"},  // the flags match with case
      {{"Scene Access", "Digital Copy"}, true, ""},
      {{"A", "B"}, true, "A, B"},
  };
  for (const Case& k : cases) EXPECT_EQ(GetOtherFeatures(k.features, k.profiler3), QString(k.expected));

  MemoryCollection c;
  c.db().executeChecked("INSERT INTO Features (ProfileID, Feature) VALUES ('P1', 'Commentary'), ('P1', 'Interviews'), ('P1', 'X')");
  Recordset rs = c.db().openRecordset("SELECT Feature FROM Features WHERE ProfileID = 'P1' ORDER BY rowid");
  // The overload for a recordset gives the same result as the second list case above.
  EXPECT_EQ(GetOtherFeatures(rs, false), "Interviews, X");
}
