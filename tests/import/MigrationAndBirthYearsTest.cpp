// The move of profiles from their 2.x keys to their 3.x IDs, and the removal
// of unneeded birth years.
#include "import/ImportFixture.h"

namespace {

// A profile as a 2.x import stored it, with rows in several tables.
void storeOldProfile(Database& db, const QString& key, const QString& upc, const QString& locality) {
  // The profile's old key is also used as ProfileID in the dependent tables below, so a move has
  // to carry all of these rows along. Title 'Old' lets a test see whether the import rewrote the
  // profile or only moved it.
  db.execute("INSERT INTO Profiles (ProfileID, Title, UPC, Locality, MD5) VALUES (?, 'Old', ?, ?, '')",
             {key, upc, locality});
  db.execute("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) VALUES ('A B', 'R', ?, 1, 0, 1)",
             {key});
  db.execute("INSERT INTO Discs (ProfileID, DiscNo, DiscIDSideA) VALUES (?, 1, 'D1SC0D')", {key});
  // Two locks on purpose: 'Entire' keeps the import from rewriting the moved profile, and 'Notes'
  // still guards that one field once a test deletes 'Entire'.
  db.execute("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Entire'), (?, 'Notes')", {key, key});
  // IGNORE is needed because one test calls this helper twice on the same database, and Bob is
  // already there the second time.
  db.execute("INSERT OR IGNORE INTO Users (UserID) VALUES ('Bob')");
  db.execute("INSERT INTO LoanInfo (ProfileID, UserID) VALUES (?, 'Bob')", {key});
  db.execute("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES (?, 'Key_Parent')", {key});
}

}  // namespace

TEST_F(ImportTest, FirstThreeXImportMarksProfilesWithOldKeys) {
  ASSERT_TRUE(import(writeCollection(
      "m.xml", Dvd3("1", "Twelve", "", "012236115007") + Dvd3("2", "Thirteen", "", "0012236115007") +
                   Dvd3("I3", "Disc ID", "", "012236115007") + Dvd3("M4", "Custom", "", "012236115007"))));
  EXPECT_EQ(column("SELECT ProfileID FROM Tags WHERE TagName = 'Profile with old ProfileID_UPC_DiscID'"),
            QStringList({"Key_1"}));
  // No migration (and no marker) once the database holds 3.x data.
  db().execute("DELETE FROM Tags");
  // IsProfiler3Database is deliberately not reset here, unlike in the tests below: the first
  // import has already turned this into a 3.x database, so the same kind of profile now passes
  // unmarked.
  ASSERT_TRUE(import(writeCollection("m2.xml", Dvd3("5", "Twelve", "", "012236115007"))));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Tags"), 0);
}

TEST_F(ImportTest, AProfileMovesFromItsOldKeyByUpcAndLocality) {
  // The old key is the new UPC without its first and last digit: 0012236115007 gives 01223611500.
  // The locality has to fit as well, here United Kingdom for the suffix .4 of the new ID.
  storeOldProfile(db(), "Key_01223611500", "01223611500", "United Kingdom");
  // Rows under the new key already (left by an earlier run) block one move.
  db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_5012236115007.4', 'Notes')");
  prompts.button(MsgResult::OK);
  ASSERT_TRUE(import(writeCollection("m.xml", Dvd3("5012236115007.4", "New", "", "0012236115007"))));
  const DbParams oldKey{"Key_01223611500"};
  const DbParams newKey{"Key_5012236115007.4"};
  // Exactly one row shows that the profile was moved, not inserted a second time beside the old
  // one.
  EXPECT_EQ(column("SELECT ProfileID FROM Profiles"), QStringList({"Key_5012236115007.4"}));
  EXPECT_EQ(q("SELECT Title FROM Profiles"), "Old");  // locked "Entire": moved, not rewritten
  for (const char* t : {"CastCrew", "Discs", "LoanInfo", "Locks"}) {
    // At least one, not exactly one, since Locks holds two rows under the new key.
    EXPECT_GE(n(QString("SELECT COUNT(*) FROM %1 WHERE ProfileID = ?").arg(t), newKey), 1) << t;
    EXPECT_EQ(n(QString("SELECT COUNT(*) FROM %1 WHERE ProfileID = ?").arg(t), oldKey), 0) << t;
  }
  // 'Notes' was there already and 'Entire' came with the move. The old 'Notes' row could not move
  // onto its twin and is gone, as the zero count for the old key above shows.
  EXPECT_EQ(n("SELECT COUNT(*) FROM Locks WHERE ProfileID = ?", newKey), 2);
  EXPECT_EQ(q("SELECT BoxSetID FROM BoxSet WHERE ChildID = ?", newKey), "Key_Parent");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Tags"), 0);

  // A second copy under the new key: the old row stays, the copy is the stored profile.
  storeOldProfile(db(), "Key_01223611500", "01223611500", "United Kingdom");
  // The import before this left the database marked as 3.x, which would switch the search for old
  // keys off. Resetting the flag makes this run try the move again.
  IsProfiler3Database = false;
  // Forget the prompts of the first import, so that the count of boxes below covers this run
  // alone.
  prompts.asked.clear();
  prompts.button(MsgResult::OK);
  ASSERT_TRUE(import(writeCollection("m2.xml", Dvd3("5012236115007.4", "New", "", "0012236115007"))));
  ASSERT_FALSE(prompts.asked.empty());
  // Collected into the progress window and said once, at the end of the run.
  EXPECT_TRUE(progressRec.steps.contains("ProfileID Key_5012236115007.4 is already used!"));
  EXPECT_EQ(prompts.asked.back().title, "Duplicate ProfileID");
  EXPECT_TRUE(prompts.asked.back().text.endsWith("\nKey_5012236115007.4")) << prompts.asked.back().text.toStdString();
  int boxes = 0;
  // The comparison adds 1 for each matching prompt.
  for (const PromptRequest& r : prompts.asked) boxes += r.title == "Duplicate ProfileID";
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 2);
  // The old profile keeps its dependent rows too; a refused move must not split it between two
  // keys.
  EXPECT_EQ(n("SELECT COUNT(*) FROM CastCrew WHERE ProfileID = ?", oldKey), 1);
}

TEST_F(ImportTest, AProfileMovesByItsDiscIdAndAFailedMoveIsUndoneWhole) {
  storeOldProfile(db(), "Key_OLD", "999", "");
  // Without the 'Entire' lock the import may rewrite the profile after moving it, which the title
  // check further down relies on.
  db().execute("DELETE FROM Locks WHERE LockName = 'Entire'");
  // Makes the key change in Profiles fail, while updates of the dependent tables still work.
  // Whatever was moved before the failure has to be rolled back with it.
  db().execute("CREATE TRIGGER no_move BEFORE UPDATE OF ProfileID ON Profiles BEGIN SELECT RAISE(ABORT, 'injected'); "
               "END");
  const QString file = writeCollection("i.xml", Dvd3("ID1SC0D.4", "By disc", "<Notes>new notes</Notes>", "999"));
  prompts.button(MsgResult::OK);
  EXPECT_FALSE(import(file));  // a run with a failed profile is no success
  EXPECT_EQ(progressRec.steps.filter("Not imported").size(), 1);
  // The old key alone remains: the failed profile was neither moved nor inserted as new.
  EXPECT_EQ(column("SELECT ProfileID FROM Profiles"), QStringList({"Key_OLD"}));
  for (const char* t : {"CastCrew", "Discs", "LoanInfo", "Locks"})
    EXPECT_GE(n(QString("SELECT COUNT(*) FROM %1 WHERE ProfileID = 'Key_OLD'").arg(t)), 1) << t;
  EXPECT_EQ(n("SELECT COUNT(*) FROM CastCrew WHERE ProfileID = 'Key_ID1SC0D.4'"), 0);
  EXPECT_EQ(q("SELECT ChildID FROM BoxSet"), "Key_OLD");

  db().execute("DROP TRIGGER no_move");
  // Reset again, as the failed run may not decide whether the retry looks for old keys.
  IsProfiler3Database = false;
  EXPECT_TRUE(import(file));
  EXPECT_EQ(column("SELECT ProfileID FROM Profiles"), QStringList({"Key_ID1SC0D.4"}));
  // In SQL, joining a string with NULL gives NULL, so coalesce is needed to see the title when
  // Notes is empty.
  EXPECT_EQ(q("SELECT Title || '|' || coalesce(Notes, 'none') FROM Profiles"), "By disc|none");  // moved, rewritten, Notes locked
  EXPECT_EQ(n("SELECT COUNT(*) FROM LoanInfo WHERE ProfileID = 'Key_ID1SC0D.4'"), 1);  // no loan element: it stays

  // The disc found under the profile's own new key only sets the marker.
  IsProfiler3Database = false;
  // The same file is imported once more; an empty MD5 cannot equal a checksum of its profile.
  db().execute("UPDATE Profiles SET MD5 = ''");
  db().execute("INSERT INTO Discs (ProfileID, DiscNo, DiscIDSideA) VALUES ('Key_ID1SC0D.4', 1, 'D1SC0D')");
  db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_ID1SC0D.4', 'Discs')");
  EXPECT_TRUE(import(file));
  EXPECT_EQ(n("SELECT COUNT(*) FROM Tags WHERE TagName = 'Profile with old ProfileID_UPC_DiscID'"), 1);
}

// Calls the conversion directly, without an import and without a row in Profiles. BoxSet is
// checked apart from the list because a profile's key can stand in two of its columns.
TEST_F(ImportTest, ConvertProfileDataMovesEveryDependentTable) {
  const char* tables[] = {"Features", "Studios", "Genres", "Tags", "AdditionalInfo", "Subtitles", "MetaInfo",
                          "Profile2Episodes", "Regions", "Reviews", "Events"};
  db().execute("INSERT INTO Users (UserID) VALUES ('U')");
  db().execute("INSERT INTO Features (ProfileID, Feature) VALUES ('O', 'f')");
  db().execute("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('O', 's', '')");
  db().execute("INSERT INTO Genres (ProfileID, Genre) VALUES ('O', 'g')");
  db().execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('O', 't', 't')");
  db().execute("INSERT INTO AdditionalInfo (ProfileID, InfoName) VALUES ('O', 'a')");
  db().execute("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('O', 'x')");
  db().execute("INSERT INTO MetaInfo (ProfileID, InfoName) VALUES ('O', 'm')");
  db().execute("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('O', 'E')");
  db().execute("INSERT INTO Regions (ProfileID, Region) VALUES ('O', 1)");
  db().execute("INSERT INTO Reviews (ProfileID) VALUES ('O')");
  db().execute("INSERT INTO Events (EventID, ProfileID, UserID) VALUES (1, 'O', 'U')");
  // 'O' is once the parent and once the child. Both rows must name 'N' afterwards, hence the count
  // of 2.
  db().execute("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('C', 'O'), ('O', 'P')");
  ConvertProfileData("O", "N");
  // Exactly one row per table: none lost, none doubled.
  for (const char* t : tables) EXPECT_EQ(n(QString("SELECT COUNT(*) FROM %1 WHERE ProfileID = 'N'").arg(t)), 1) << t;
  EXPECT_EQ(n("SELECT COUNT(*) FROM BoxSet WHERE BoxSetID = 'N' OR ChildID = 'N'"), 2);
}

// ---- birth years -------------------------------------------------------------

class BirthYearTest : public ImportTest {
 protected:
  // Adds one cast credit. Only CastCrew is keyed by ProfileID; any other table is taken to have an
  // EpisodeID. Table and column names cannot be bound as parameters, so they are put into the
  // text, while the values are bound. The running pos gives each credit its own Position.
  void credit(const QString& table, const QString& owner, const QString& name, int year) {
    const QString ownerCol = table == "CastCrew" ? "ProfileID" : "EpisodeID";
    db().execute(QString("INSERT INTO %1 (Name, Role, %2, Position, BirthYear, IsCast) VALUES (?, '', ?, ?, ?, 1)")
                     .arg(table, ownerCol),
                 {name, owner, ++pos, year});
  }
  // Returns one entry per credit from both tables, in order of year. UNION ALL matters: a plain
  // UNION would merge two credits that both ended up with 0.
  QStringList years(const QString& name) {
    return column("SELECT BirthYear FROM (SELECT Name, BirthYear FROM CastCrew UNION ALL SELECT Name, BirthYear FROM "
                  "TVCastCrew) WHERE Name = ? ORDER BY BirthYear",
                  {name});
  }
  int pos = 0;
};

TEST_F(BirthYearTest, OnlyBirthYearsThatTellPeopleApartStay) {
  credit("CastCrew", "P1", "Only One", 1950);
  credit("CastCrew", "P2", "Only One", 1950);
  credit("CastCrew", "P1", "Two People", 1950);
  credit("CastCrew", "P2", "Two People", 1962);
  // Year 0 means no year, so it does not count as a second person and 1950 can go.
  credit("CastCrew", "P1", "With Zero", 1950);
  credit("CastCrew", "P2", "With Zero", 0);
  // The alias ties a 1962 person to the common name, which therefore stands for two people, and
  // its 1950 stays. The alias name itself has just one year and loses it.
  credit("CastCrew", "P1", "Common Name", 1950);
  credit("CastCrew", "P2", "Alias Name", 1962);
  db().execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Alias Name', 'Common Name', 1962)");
  // The apostrophe would break a statement that pasted the name into its SQL text unescaped.
  credit("CastCrew", "P1", "O'Brien", 1940);
  credit("TVCastCrew", "E1", "TV Person", 1970);
  // One year in each table: the two have to be compared together, as each table alone would show a
  // single year.
  credit("CastCrew", "P3", "Mixed", 1980);
  credit("TVCastCrew", "E2", "Mixed", 1981);
  credit("CastCrew", "P3", "Case", 1990);
  credit("TVCastCrew", "E3", "CASE", 1990);

  RemoveUnneededBirthYears();
  EXPECT_EQ(years("Only One"), QStringList({"0", "0"}));
  EXPECT_EQ(years("Two People"), QStringList({"1950", "1962"}));
  EXPECT_EQ(years("With Zero"), QStringList({"0", "0"}));
  EXPECT_EQ(years("Common Name"), QStringList({"1950"}));
  EXPECT_EQ(years("Alias Name"), QStringList({"0"}));
  EXPECT_EQ(years("O'Brien"), QStringList({"0"}));
  EXPECT_EQ(years("TV Person"), QStringList({"0"}));
  EXPECT_EQ(years("Mixed"), QStringList({"1980", "1981"}));
  EXPECT_EQ(years("Case"), QStringList({"0", "0"}));
  EXPECT_EQ(progressRec.steps, QStringList({"Removing unneeded BirthYears"}));
  EXPECT_TRUE(progressRec.subSteps.contains("Removing BY of O'Brien"));
  EXPECT_FALSE(progressRec.subSteps.contains("Removing BY of Two People"));
  // The credit with year 0 is left out; counting it would give 12. "Case" and "CASE" share one
  // pair, while "Two People" and "Mixed" give two each.
  EXPECT_EQ(progressRec.max, 11);  // distinct (name, year) pairs, names without case
}

TEST_F(BirthYearTest, NoCreditsGiveOnlyTheFirstStepsAndClosingTheWindowStops) {
  RemoveUnneededBirthYears();
  EXPECT_EQ(progressRec.steps, QStringList({"Removing unneeded BirthYears"}));
  EXPECT_EQ(progressRec.subSteps, QStringList({"Identify BirthYears"}));
  // With no years to go through, no total is reported, in contrast to the 11 above.
  EXPECT_EQ(progressRec.max, -1);
  EXPECT_TRUE(progressRec.label.isEmpty());

  // Ten different names with one year each, 1900 to 1909, so a full run would clear all ten.
  for (int i = 0; i < 10; ++i) credit("CastCrew", "P1", QString("Person %1").arg(i), 1900 + i);
  progressRec.subSteps.clear();
  progressRec.abortAtSub = 3;  // "Identify BirthYears", then the first two removals
  RemoveUnneededBirthYears();
  // The two removals made before the stop are kept, not rolled back, and the other eight years are
  // untouched.
  EXPECT_EQ(n("SELECT COUNT(*) FROM CastCrew WHERE BirthYear = 0"), 2);
  // Stopping early must still close the transaction, or later writes would land inside it.
  EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(BirthYearTest, TheImportRemovesThemAtItsEndWhenAsked) {
  RemoveBirthYears = true;
  ASSERT_TRUE(import(writeCollection(
      "b.xml", Dvd3("1", "T", "<Actors><Actor FirstName=\"A\" LastName=\"B\" BirthYear=\"1950\"/></Actors>"))));
  EXPECT_EQ(years("A B"), QStringList({"0"}));
  // Only the last two steps are compared, since the import reports its own steps first. The
  // removal has to come before "Finished!".
  EXPECT_EQ(progressRec.steps.mid(progressRec.steps.size() - 2),
            QStringList({"Removing unneeded BirthYears", "Finished!"}));
}
