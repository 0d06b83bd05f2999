// The schema upgrade of older collection databases: files made at older
// versions by the fixture builder end in the form of a new database with the
// rows the steps keep, in one transaction that a failure undoes whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/Progress.h"
#include "core/Trace.h"
#include "database/DatabaseFilesFixture.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "support/SchemaFixture.h"

using dbfiles_test::Env;

namespace {

QStringList newDatabaseSchema() {
  auto fresh = Database::openMemory();
  CreateSchema(*fresh);
  return DescribeSchema(*fresh);
}

// Everything a file holds, read without the program's open.
QStringList snapshot(const QString& path) {
  auto db = Database::open(path);
  return DescribeSchema(*db) + DumpAllRows(*db);
}

QStringList column(const QString& sql) {
  QStringList out;
  for (Recordset rs = CurrentDatabase->openRecordset(sql); !rs.eof(); rs.moveNext())
    out << (rs.value(0).isNull() ? QStringLiteral("<null>") : rs.value(0).toString());
  return out;
}

// Lists compared as lines of text, so that a failure shows the lines that differ.
std::string lines(const QStringList& l) { return l.join('\n').toStdString(); }

const QString kQuestion =
    "Existing incompatible data will be deleted!\r\nPersonal data Episode Assignments and SQL Queries will NOT be lost. "
    "Continue Now?";

}  // namespace

TEST(SchemaUpgrade, EveryStartVersionEndsInTheNewFormWithTheRowsItKeeps) {
  Env env;
  DebugLevel = TraceLevel::Error;  // (a line per statement would be most of the time here)
  InstallSchemaUpgrade();
  const QStringList want = newDatabaseSchema();
  ASSERT_GT(want.size(), 100);
  // A version on each side of the thresholds where the forms change most (each file is
  // built and upgraded, about a fifth of a second apiece).
  // Every file keys its tags by their last name, as they all did before a title's tags
  // were told apart by their path; a 90 file is seen in both forms.
  struct Start { int version; TagsKey tags; };
  std::vector<Start> starts = {{90, TagsKey::ByPath}};
  for (int version : {90, 89, 85, 83, 80, 77, 76, 75, 73, 72, 71, 69, 68, 64, 60, 55, 50, 47, 46, 40})
    starts.push_back({version, TagsKey::ByName});
  for (const auto& [version, tags] : starts) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(version).arg(tags == TagsKey::ByName ? "tags by name" : "tags by path").toStdString());
    env.prompts.asked.clear();
    if (version < 69) env.prompts.button(MsgResult::Yes);  // the question's default is No
    OldSchemaFixture fx = MakeOldSchemaDatabase(env.db(QStringLiteral("v%1-%2.mdb").arg(version).arg(int(tags))), version,
                                                0, tags);
    ASSERT_TRUE(OpenDatabase(fx.path)) << env.lastMessage().toStdString();
    EXPECT_EQ(lines(DescribeSchema(*CurrentDatabase)), lines(want));
    // (The open writes the crew mapping and the sort order of the indexes.)
    const QStringList rowsAfter =
        DumpAllRows(*CurrentDatabase).filter(QRegularExpression("^(?!DbInfo: \\[(CrewMapping|CollationVersion)\\])"));
    EXPECT_EQ(lines(rowsAfter), lines(DumpAllRows(*fx.expected)));
    EXPECT_EQ(ReadDbInfo("Schema"), "90");
    EXPECT_EQ(CurrentDatabase->scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(CurrentDatabase->scalar("PRAGMA foreign_keys").toInt(), 1);
    // Below 69 the user is asked first (answered Yes here); from 69 up nothing is asked.
    if (version < 69) {
      ASSERT_EQ(env.prompts.asked.size(), 1u);
      EXPECT_EQ(env.prompts.asked[0].text, kQuestion);
      EXPECT_EQ(env.prompts.asked[0].title, "Delete old data");
      EXPECT_EQ(env.prompts.asked[0].buttons, MsgButtons::YesNo);
    } else {
      EXPECT_TRUE(env.prompts.asked.empty());
    }
    CloseCurrentDatabase();
  }
}

TEST(SchemaUpgrade, StepsKeepAndConvertTheData) {
  Env env;
  InstallSchemaUpgrade();
  ASSERT_TRUE(OpenDatabase(MakeOldSchemaDatabase(env.db("v72.mdb"), 72).path));
  // The role pass: markers become flags; the removals match case exactly.
  EXPECT_EQ(column("SELECT Role || ' v' || IsVoice || ' u' || IsUncredited || ' b' || BirthYear FROM CastCrew "
                   "WHERE Position <= 5 ORDER BY Position"),
            (QStringList{"Bartender v1 u0 b0", "Himself (VOICE) v1 u0 b0", "Waiter v0 u1 b0", "Extra (Uncr.) v0 u1 b0",
                         "Cop v1 u1 b0"}));
  EXPECT_EQ(column("SELECT Role FROM CastCrew WHERE Name = 'Group'"), QStringList{""});
  EXPECT_EQ(column("SELECT Role || ' v' || IsVoice FROM TVCastCrew WHERE Position = 1"), QStringList{"Narrator v1"});
  // Cast and crew stay apart ("yes"/"YES" cast, "no" crew); "X" and "x" won.
  EXPECT_EQ(column("SELECT group_concat(IsCast, '') FROM (SELECT IsCast FROM CastCrew ORDER BY Position)"),
            QStringList{"111110110"});
  EXPECT_EQ(column("SELECT group_concat(Won, '') FROM (SELECT Won FROM Awards ORDER BY Year, Category)"),
            QStringList{"1100"});
  // Ratings moved into MetaInfo (the empty one nowhere), none left behind.
  EXPECT_EQ(column("SELECT ProfileID || ' ' || InfoName || '=' || InfoValue FROM MetaInfo ORDER BY 1"),
            (QStringList{"Key_1 RatingAge=12", "Key_2 RatingVariant=PG-13"}));
  EXPECT_EQ(column("SELECT count(*) FROM AdditionalInfo WHERE InfoName LIKE 'Rating%'"), QStringList{"0"});
  EXPECT_EQ(column("SELECT Medium || ' ' || CountAs || ' [' || MD5 || ']' FROM Profiles ORDER BY ProfileID"),
            (QStringList{"Blu-ray Disc 1 []", "HD DVD 1 []", "HD DVD/DVD 1 []", "DVD 1 []"}));
  EXPECT_EQ(column("SELECT group_concat(IsActive) FROM Users"), QStringList{"1,1"});
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "0");
  CloseCurrentDatabase();

  // Below 60 the profile tables are re-keyed and emptied, all but Reviews.
  env.prompts.button(MsgResult::Yes);
  ASSERT_TRUE(OpenDatabase(MakeOldSchemaDatabase(env.db("v55.mdb"), 55).path));
  EXPECT_EQ(column("SELECT count(*) FROM Reviews"), QStringList{"2"});
  EXPECT_EQ(column("SELECT count(*) FROM Discs"), QStringList{"0"});
}

// A collection of the days when a title's tags were keyed by their last name
// (a 90 file as the program made it then) is re-keyed in place on open: every
// row stays, in its stored order, each with its path, the version stays 90,
// and from then on a title carries "Watched/2010" beside "Bought/2010".
TEST(SchemaUpgrade, TagsAreToldApartByTheirPathWithEveryRowKept) {
  Env env;
  InstallSchemaUpgrade();
  const OldSchemaFixture fx = MakeOldSchemaDatabase(env.db("v90.mdb"), 90);
  {
    auto old = Database::open(fx.path);
    EXPECT_TRUE(TagsKeyedByName(*old));
    old->executeChecked("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Zeta', 'Zeta'), "
                        "('Key_1', '2010', 'Watched/2010'), ('Key_1', 'Alpha', 'Group/Alpha')");
    // The old key refuses the second "2010".
    EXPECT_THROW(old->executeChecked("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) "
                                     "VALUES ('Key_1', '2010', 'Bought/2010')"),
                 DbError);
  }
  ASSERT_TRUE(OpenDatabase(fx.path)) << env.lastMessage().toStdString();
  EXPECT_EQ(ReadDbInfo("Schema"), "90");
  EXPECT_FALSE(TagsKeyedByName(*CurrentDatabase));
  EXPECT_EQ(column("SELECT name FROM pragma_table_info('Tags') WHERE pk > 0 ORDER BY pk"),
            (QStringList{"ProfileID", "FullyQualifiedName"}));
  const QString key1 = "SELECT TagName || '=' || FullyQualifiedName FROM Tags WHERE ProfileID = 'Key_1' ORDER BY rowid";
  EXPECT_EQ(column(key1), (QStringList{"Favourite=Favourite", "Loose=Loose", "Zeta=Zeta", "2010=Watched/2010",
                                       "Alpha=Group/Alpha"}));
  // A path given twice under two names is one tag: the later row goes, traced.
  EXPECT_EQ(column("SELECT TagName || '=' || FullyQualifiedName FROM Tags WHERE ProfileID = 'Key_2' ORDER BY rowid"),
            (QStringList{"2010=Watched/2010", "Blank=Blank", "Dark=Mood/Dark"}));
  EXPECT_TRUE(env.user.readTrace().contains("tag Noir (Mood/Dark) of Key_2 is the tag Mood/Dark stored before it"));
  CurrentDatabase->executeChecked(
      "INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', '2010', 'Bought/2010')");
  EXPECT_EQ(column("SELECT FullyQualifiedName FROM Tags WHERE ProfileID = 'Key_1' AND TagName = '2010' ORDER BY rowid"),
            (QStringList{"Watched/2010", "Bought/2010"}));
  // One path is one tag of a title.
  EXPECT_THROW(CurrentDatabase->executeChecked("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) "
                                               "VALUES ('Key_1', 'Other', 'Bought/2010')"),
               DbError);
  CloseCurrentDatabase();

  // Opened again, the tags are keyed already: the table is not made again.
  const QVariant rootPage = Database::open(fx.path)->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Tags'");
  ASSERT_TRUE(OpenDatabase(fx.path));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'Tags'"), rootPage);
  EXPECT_EQ(column("SELECT count(*) FROM Tags"), QStringList{"9"});
  CloseCurrentDatabase();
}

// A re-key that fails leaves the file exactly as it was, says why, and the
// collection is not opened; a file that may not be written opens as it is.
TEST(SchemaUpgrade, TagsThatCannotBeReKeyedStayAsTheyWere) {
  Env env;
  InstallSchemaUpgrade();
  struct Case { const char* name; const char* change; const char* said; };
  const Case cases[] = {
      // A column the current form does not have is not given up.
      {"extra", "ALTER TABLE Tags ADD COLUMN Extra TEXT", "Table Tags has a column the upgrade does not know: Extra"},
      // The rebuild's name is taken.
      {"taken", "CREATE TABLE trv_rebuild (a INTEGER)", "trv_rebuild"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = MakeOldSchemaDatabase(env.db(QStringLiteral("%1.mdb").arg(c.name)), 90).path;
    Database::open(path)->executeChecked(c.change);
    const QStringList before = snapshot(path);
    env.prompts.asked.clear();
    EXPECT_FALSE(OpenDatabase(path));
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_TRUE(env.lastMessage().contains("The tags could not be keyed by their path; the database was left unchanged."))
        << env.lastMessage().toStdString();
    EXPECT_TRUE(env.lastMessage().contains(c.said)) << env.lastMessage().toStdString();
    EXPECT_FALSE(CurrentDatabase);
    EXPECT_FALSE(QFileInfo::exists(lockFilePathFor(path)));
    EXPECT_EQ(lines(snapshot(path)), lines(before));
  }

  const QString path = MakeOldSchemaDatabase(env.db("readonly.mdb"), 90).path;
  MakeCollectionReadOnlyForOthers(path);
  const QByteArray bytes = readBytes(path);
  const int code = RunUnprivileged([&] {
    if (!OpenDatabase(path)) return 1;
    if (!CurrentDatabase->isReadOnly()) return 2;
    if (!TagsKeyedByName(*CurrentDatabase)) return 3;
    // A title's tags read as they are stored.
    if (column("SELECT FullyQualifiedName FROM Tags WHERE ProfileID = 'Key_2' ORDER BY rowid") !=
        QStringList{"Watched/2010", "", "Mood/Dark", "Mood/Dark"})
      return 4;
    CloseCurrentDatabase();
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(path), bytes);
  QFile::setPermissions(DatabaseFolder, QFile::permissions(DatabaseFolder) | QFileDevice::WriteOwner);
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

TEST(SchemaUpgrade, NobodyToAnswerTheQuestionMeansNo) {
  Env env;
  InstallSchemaUpgrade();
  const QString path = MakeOldSchemaDatabase(env.db("v60.mdb"), 60).path;
  const QByteArray before = readBytes(path);
  // The answer of a run without a screen: the question's own default.
  AutoPrompts unattended;
  setPrompts(&unattended);
  EXPECT_FALSE(OpenDatabase(path));
  setPrompts(&env.prompts);
  EXPECT_FALSE(CurrentDatabase);
  EXPECT_EQ(readBytes(path), before);
}

TEST(SchemaUpgrade, DeclinedQuestionLeavesTheFileAsItWas) {
  Env env;
  InstallSchemaUpgrade();
  const QString path = MakeOldSchemaDatabase(env.db("v60.mdb"), 60).path;
  const QByteArray before = readBytes(path);
  for (bool loading : {false, true}) {
    IsLoading = loading;
    env.prompts.button(MsgResult::No);
    EXPECT_FALSE(OpenDatabase(path));
    IsLoading = false;
    EXPECT_EQ(env.lastMessage(), kQuestion);
    EXPECT_FALSE(CurrentDatabase);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_FALSE(QFileInfo::exists(lockFilePathFor(path)));
    // While the program starts up, No ends it (the start reads this).
    EXPECT_EQ(UpgradeDeclinedAtStart(), loading);
  }
}

TEST(SchemaUpgrade, AFailingStepUndoesTheWholeLadder) {
  Env env;
  InstallSchemaUpgrade();
  const QString path = MakeOldSchemaDatabase(env.db("v76.mdb"), 76).path;
  Database::open(path)->executeChecked("DROP INDEX idx_Awards_AwardID");
  const QStringList before = snapshot(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    env.prompts.asked.clear();
    EXPECT_FALSE(OpenDatabase(path));
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_TRUE(env.lastMessage().contains("left unchanged")) << env.lastMessage().toStdString();
    EXPECT_TRUE(env.lastMessage().contains("idx_Awards_AwardID")) << env.lastMessage().toStdString();
    EXPECT_FALSE(CurrentDatabase);
    EXPECT_FALSE(QFileInfo::exists(lockFilePathFor(path)));
    // Every table, row and index as before, the version still 76: the next open starts again from 76.
    EXPECT_EQ(lines(snapshot(path)), lines(before));
    EXPECT_TRUE(before.contains("DbInfo: [Schema]|[76]|<null>"));
  }
}

// The user's own view, table and index, stored by an earlier build with a
// double-quoted name that names nothing (which that build read as a text):
// the file still compacts (the copy makes every table and index anew) and
// upgrades (a rebuilt table's rename checks every view again).
TEST(SchemaUpgrade, TheUsersOwnObjectsOfAnEarlierBuildCompactAndUpgrade) {
  Env env;
  InstallSchemaUpgrade();
  const QString path = MakeOldSchemaDatabase(env.db("v72-own.mdb"), 72).path;
  {
    auto db = Database::open(path);
    const LegacyDoubleQuotes earlier(*db);
    db->executeChecked("CREATE TABLE MyList (Name TEXT CHECK (Name <> \"x\"))");
    db->executeChecked("CREATE VIEW MyMarks AS SELECT Name, \"none\" AS Mark FROM MyList");
    db->executeChecked("CREATE INDEX MyListNames ON MyList (Name) WHERE Name <> \"y\"");
  }
  EXPECT_TRUE(CompactDatabase(path)) << env.lastMessage().toStdString();
  ASSERT_TRUE(OpenDatabase(path)) << env.lastMessage().toStdString();
  EXPECT_EQ(ReadDbInfo("Schema"), "90");
  EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE name LIKE 'My%' ORDER BY name"),
            (QStringList{"MyList", "MyListNames", "MyMarks"}));
}

namespace {
struct RecordingProgress : ProgressReporter {
  QStringList calls;
  void Show(const QString& caption, bool) override { calls << "show " + caption; }
  void SetMax(int max) override { calls << QStringLiteral("max %1").arg(max); }
  void SetLabel(const QString& text) override { calls << text; }
  void Close() override { calls << "close"; }
};
}  // namespace

TEST(SchemaUpgrade, FlagConversionShowsItsNineGroups) {
  Env env;
  InstallSchemaUpgrade();
  RecordingProgress rec;
  setProgress(&rec);
  ASSERT_TRUE(OpenDatabase(MakeOldSchemaDatabase(env.db("v75.mdb"), 75).path));
  setProgress(nullptr);
  EXPECT_EQ(rec.calls, (QStringList{"show Updating database...", "max 9", "1/9", "2/9", "3/9", "4/9", "5/9", "6/9",
                                    "7/9", "8/9", "9/9", "close"}));
}

TEST(SchemaUpgrade, RoutinesOnTheirOwn) {
  Env env;
  OldSchemaFixture fx = MakeOldSchemaDatabase(env.db("v73.mdb"), 73);
  auto db = Database::open(fx.path);
  db->executeChecked("PRAGMA foreign_keys = OFF");
  Transaction tx(*db);
  // The declared key goes; the named indexes stay.
  DropAutoIndexes(*db, "Alias");
  EXPECT_TRUE(db->scalar("SELECT 1 FROM pragma_index_list('Alias') WHERE origin <> 'c'").isNull());
  EXPECT_TRUE(db->scalar("SELECT 1 FROM pragma_table_info('Alias') WHERE pk > 0").isNull());
  EXPECT_EQ(db->scalar("SELECT count(*) FROM sqlite_master WHERE name IN ('idx_Alias_AliasName', 'idx_Alias_CommonName')").toInt(), 2);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Alias").toInt(), 2);
  db->executeChecked("UPDATE Alias SET BirthYear = 0 WHERE BirthYear IS NULL");
  AddPrimaryKey(*db, "Alias", {"AliasName", "BirthYear"});
  EXPECT_THROW(AddPrimaryKey(*db, "Alias", {"AliasName"}), DbError);

  // A text becomes yes for the true text in any case; every other text and Null give no.
  struct Case { const char* table; const char* column; const char* trueText; QVariant old; int want; };
  const Case cases[] = {
      {"Discs", "DualSided", "True", "True", 1}, {"Discs", "DualSided", "True", "TRUE", 1},
      {"Discs", "DualSided", "True", "true", 1}, {"Discs", "DualSided", "True", "False", 0},
      {"Discs", "DualSided", "True", "", 0},     {"Discs", "DualSided", "True", QVariant(), 0},
      {"Discs", "DualSided", "True", "yes", 0},  {"Awards", "Won", "X", "x", 1},
      {"Awards", "Won", "X", "X", 1},            {"Awards", "Won", "X", "", 0},
  };
  db->executeChecked("DELETE FROM Discs");
  db->executeChecked("DELETE FROM Awards");
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    if (QLatin1String(c.table) == QLatin1String("Discs"))
      db->executeChecked("INSERT INTO Discs (ProfileID, DiscNo, DualSided) VALUES ('Key_1', ?, ?)", {n, c.old});
    else
      db->executeChecked("INSERT INTO Awards (AwardID, Award, Year, MovieTitle, Won) VALUES (?, 'A', 2000, 'T', ?)", {n, c.old});
  }
  ConvertColumnToYesNo(*db, "Discs", "DualSided", "True");
  ConvertColumnToYesNo(*db, "Awards", "Won", "X");
  n = 0;
  for (const Case& c : cases) {
    ++n;
    SCOPED_TRACE(c.old.toString().toStdString());
    const QString sql = QLatin1String(c.table) == QLatin1String("Discs") ? "SELECT DualSided FROM Discs WHERE DiscNo = ?"
                                                                         : "SELECT Won FROM Awards WHERE AwardID = ?";
    EXPECT_EQ(db->scalar(sql, {n}), QVariant(qlonglong(c.want)));
  }
}
