/*
 * Builds a database file in the form an older schema version had, together with an in-memory
 * database holding the rows that upgrading the file should leave, and turns schemas and rows into
 * text lines for comparison. Both databases start at the current schema with the same rows. The
 * ladder of undo steps is then walked backwards, each step taking one schema change out of the
 * file and applying to the expected rows what the upgrade cannot or does not bring back. The steps
 * share both databases and build on each other's results, so their order is part of the fixture.
 */
#include "SchemaFixture.h"

#include <functional>
#include <vector>

#include "database/Schema.h"

namespace {

// Runs one statement, with p filling its placeholders in order. A failure arrives as DbError,
// which writeForm relies on to pass over indexes that no longer fit.
void x(Database& db, const QString& sql, const DbParams& p = {}) { db.executeChecked(sql, p); }

// ------------------------------------------------------------ the rows

struct Credit {
  const char* name;
  const char* role;     // as stored from 73 on
  // "Cop (voice) (uncredited)" must come out of the upgrade as "Cop" with both flags set. Where
  // role and oldRole are equal although a flag is set, as in "Himself (VOICE)", the flag must be
  // set while the text stays as it was.
  const char* oldRole;  // as stored below 73 (nullptr: Null)
  // Also gives the birth year in fill: 1940 + position for film credits, 1970 + position for
  // episode credits.
  int position;
  bool cast, voice, uncredited, creditOnly;
};

// Roles below 73 carry the markers that the role pass turns into flags.
const Credit kCast[] = {
    {"Tom Jones", "Bartender", "Bartender (Voice)", 1, true, true, false, false},
    {"Ann Lee", "Himself (VOICE)", "Himself (VOICE)", 2, true, true, false, false},
    {"Bob Ray", "Waiter", "Waiter (uncr.)", 3, true, false, true, false},
    {"Cy Twombly", "Extra (Uncr.)", "Extra (Uncr.)", 4, true, false, true, false},
    {"Dee Dee", "Cop", "Cop (voice) (uncredited)", 5, true, true, true, false},
    {"Ed Wood", "Director", "Director", 6, false, false, false, true},
    {"Fay Wray", "Heroine", "Heroine", 7, true, false, false, false},
    {"Group", nullptr, nullptr, 8, true, false, false, false},
    {"Gil Evans", "Composer", "Composer", 9, false, false, false, false},
};
// Each role here is set, because fill and the insert it uses pass it on without the Null check
// that the film credits get.
const Credit kTvCast[] = {
    {"Gus Grey", "Narrator", "Narrator (voice)", 1, true, true, false, false},
    {"Hal Holt", "Guest", "Guest", 2, true, false, false, true},
    {"Ida Ino", "Writer", "Writer", 3, false, false, false, false},
};

// Several inserts name no columns, so this works on the current schema alone and has to run before
// any step is undone. Parent rows go in before the rows that refer to them, which keeps the
// inserts valid where foreign keys are enforced.
void fill(Database& db, int extraCredits) {
  x(db, "INSERT INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES "
        "('ann', '555-1', 'ann@example.org', 1), ('bob', NULL, NULL, 0)");
  x(db, "INSERT INTO Currencies VALUES ('USD', 'US Dollar', '$'), ('EUR', 'Euro', '€')");
  x(db, "INSERT INTO Retailers VALUES ('Shop', 'Online', 'http://shop.example')");
  // One alias has a birth year and one has 0, the current form of an unknown year, which the undo
  // of 75 turns into Null.
  x(db, "INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
        "('Bill Smith', 'William Smith', 1950, 'same man'), ('J. Doe', 'John Doe', 0, NULL)");
  x(db, "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
        "('Oscar', 2001, 'Best Actor', 'First Film', 1, 'William Smith', 2000), "
        "('Oscar', 2001, 'Best Song', 'First Film', 1, 'Song: John Doe', 2000), "
        "('Globe', 2002, 'Best Actor', 'Second Film', 0, 'John Doe', 2001), "
        "('Globe', 2003, 'Best Actress', 'Third Film', 0, NULL, NULL)");
  x(db, "INSERT INTO SQLQueries VALUES ('All titles', 'SELECT Title FROM Profiles')");
  x(db, "INSERT INTO Translation VALUES ('Title', 'Titel')");
  x(db, "INSERT INTO DbInfo (InfoName, InfoValue, Comment) VALUES ('Owner', 'filmfan', 'Collection owner'), "
        "('LastTVUpdate', '1234', 'Last downloaded online TV update revision')");
  // The four titles differ in medium and in which optional fields are Null, so that renamed media,
  // lost columns and defaults each show up in some row. Key_1 has CountAs 2, for example, so that
  // falling back to 1 is visible.
  x(db, "INSERT INTO Profiles (ProfileID, Medium, Title, SortTitle, CustomTitle, CustomSortTitle, ColType, "
        "ProfileTimestamp, Rating, RatingSystem, RatingDetails, ProdYear, Runtime, Overview, CountryOfOrigin, "
        "CountAs, MD5) VALUES "
        "('Key_1', 'Blu-ray Disc', 'First Film', 'First Film', 'My First', 'First', 'Owned', "
        "'2020-01-02 03:04:05', 'PG', 'MPAA', 'violence', 2000, 101, 'A story.', 'US', 2, '0123456789abcdef0123456789abcdef'), "
        "('Key_2', 'HD DVD', 'Second Film', NULL, NULL, NULL, 'Owned', NULL, NULL, NULL, NULL, 2001, 90, NULL, "
        "'UK', 1, NULL), "
        "('Key_3', 'HD DVD/DVD', 'Third Film', NULL, NULL, NULL, 'Wish List', NULL, NULL, NULL, NULL, 2003, 80, NULL, "
        "NULL, 1, 'ffffffffffffffffffffffffffffffff'), "
        "('Key_4', 'DVD', 'Fourth Film', NULL, NULL, NULL, 'Owned', NULL, NULL, NULL, NULL, 2004, 70, NULL, NULL, 1, NULL)");
  x(db, "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
        "('Key_1', 'IMDb', 'tt0000001', 'IMDb'), ('Key_2', 'Homepage', 'http://film.example', 'Link')");
  x(db, "INSERT INTO MetaInfo VALUES ('Key_1', 'RatingAge', '12'), ('Key_2', 'RatingVariant', 'PG-13'), "
        "('Key_1', 'MediaBannerFront', 'banner')");
  x(db, "INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES "
        "(1, 'Key_1', 'ann', 'Watched', '2021-05-06 20:00:00', 'good'), "
        "(2, 'Key_2', 'bob', 'Borrowed', '2021-06-01 10:00:00', NULL)");
  x(db, "INSERT INTO TVSeries VALUES ('S1', 'The Show', 'The Show', 'Show, The', NULL)");
  x(db, "INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, Runtime, RatingSystem, RatingDetails, "
        "Airdate, SeriesID) VALUES "
        "('E1', '01', 'Pilot', '1', 45, 'TV', 'TV-14', '2019-09-01 00:00:00', 'S1'), "
        "('E2', '02', 'Second', '1', 44, NULL, NULL, NULL, 'S1')");
  x(db, "INSERT INTO Profile2Episodes VALUES ('Key_3', 'E1'), ('Key_3', 'E2')");
  const QString cast = "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, "
                       "IsCast, IsCreditOnly) VALUES (?, ?, 'Key_1', ?, ?, ?, ?, ?, ?)";
  // A missing role has to be bound as an empty QVariant to be stored as Null. The credit at
  // position 1 gets the birth year 1941.
  for (const Credit& c : kCast)
    x(db, cast, {c.name, c.role ? QVariant(c.role) : QVariant(), c.position, 1940 + c.position, c.uncredited, c.voice,
                 c.cast, c.creditOnly});
  const QString tv = "INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsUncredited, IsVoice, "
                     "IsCast, IsRegular, IsCreditOnly) VALUES (?, ?, ?, 'E1', ?, ?, ?, ?, ?, ?)";
  // Position 1 alone is marked regular, so the loss of IsRegular below 79 changes a row.
  for (const Credit& c : kTvCast)
    x(db, tv, {c.name, c.role, c.position, 1970 + c.position, c.uncredited, c.voice, c.cast, c.position == 1,
               c.creditOnly});
  // Bulk rows for the file; the expected database is filled with 0 of them, so its rows do not
  // include them. For i = 5 the row is Person 5, Role 5, Key_2, position 105, cast; for i = 6 it
  // is a crew credit. Positions from 100 up stay clear of the fixed credits and differ for each i,
  // so repeated names do not collide in the key.
  if (extraCredits > 0) {
    const QString sql = "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, "
                        "IsCast, IsCreditOnly) VALUES (?, ?, ?, ?, 0, 0, 0, ?, 0)";
    for (int i = 0; i < extraCredits; ++i)
      x(db, sql, {QStringLiteral("Person %1").arg(i % 20000), QStringLiteral("Role %1").arg(i % 97),
                  QStringLiteral("Key_%1").arg(i % 4 + 1), 100 + i, i % 3 != 0});
  }
  x(db, "INSERT INTO BoxSet VALUES ('Key_4', 'Key_1')");
  x(db, "INSERT INTO Discs (ProfileID, DiscNo, Description, DescriptionSideB, DualSided, DualLayered, "
        "DualLayeredSideB, Flipper) VALUES "
        "('Key_1', 1, 'Film', 'Side B', 1, 1, 1, 0), ('Key_1', 2, 'Extras', NULL, 0, 1, 0, 1), "
        "('Key_2', 1, 'Film', NULL, 0, 0, 0, 0)");
  x(db, "INSERT INTO Regions VALUES ('Key_1', 2), ('Key_2', 1)");
  x(db, "INSERT INTO Locks VALUES ('Key_1', 'Title')");
  x(db, "INSERT INTO VideoFormat VALUES ('Key_1', '1.85', 'PAL', 1, 0, 0, 1), ('Key_2', '1.33', 'NTSC', 0, 1, 1, 0)");
  x(db, "INSERT INTO Features VALUES ('Key_1', 'Commentary')");
  x(db, "INSERT INTO Studios VALUES ('Key_1', 'Big Studio', 'Studio')");
  x(db, "INSERT INTO Genres VALUES ('Key_1', 'Drama'), ('Key_2', 'Comedy')");
  x(db, "INSERT INTO Subtitles VALUES ('Key_1', 'English')");
  x(db, "INSERT INTO AudioFormats VALUES ('Key_1', 1, 'English', 'Dolby Digital', '5.1')");
  x(db, "INSERT INTO Reviews VALUES ('Key_1', 8, 7, 6, 5), ('Key_2', 1, 2, 3, 4)");
  x(db, "INSERT INTO SRPInfo VALUES ('Key_1', 19.99, 'USD')");
  x(db, "INSERT INTO PurchaseInfo VALUES ('Key_1', 9.99, 'USD', '2020-02-03 00:00:00', 'Shop')");
  x(db, "INSERT INTO LoanInfo VALUES ('Key_2', 'bob', '2021-06-15 00:00:00')");
  x(db, "INSERT INTO Tags VALUES ('Key_1', 'Favourite', 'Favourite')");
}

// ------------------------------------------------------------ table forms

// A table's statement split into its column definitions and its key clause.
struct Form {
  // Kept in table order, which becomes the column order of the rebuilt table.
  std::vector<std::pair<QString, QString>> columns;  // name, definition
  QString key;                                       // "PRIMARY KEY (...)" or ""
  // Returns a reference into the vector, so it must not be kept across an insertion into columns.
  // The name has to match exactly; a missing column ends the fixture with an error instead of
  // building a wrong form.
  QString& def(const QString& name) {
    for (auto& c : columns)
      if (c.first == name) return c.second;
    throw DbError("fixture: no column " + name);
  }
};

// Works on the statement text SQLite stores, which already reflects columns dropped earlier. The
// text between the first "(" and the last ")" is split, which leaves out a trailing STRICT. Each
// part that does not begin with PRIMARY KEY is taken as a column, so the table must have no other
// table-level clause.
Form readForm(Database& db, const QString& table) {
  const QString sql = db.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toString();
  const int open = static_cast<int>(sql.indexOf('('));
  const int close = static_cast<int>(sql.lastIndexOf(')'));
  const QString body = sql.mid(open + 1, close - open - 1);
  QStringList parts;
  int depth = 0;
  bool quoted = false;
  QString cur;
  for (QChar ch : body) {
    // A doubled quote inside a literal toggles twice and so leaves the state as it was.
    if (ch == '\'' ) quoted = !quoted;
    if (!quoted && ch == '(') ++depth;
    if (!quoted && ch == ')') --depth;
    // Only a comma outside quotes and brackets ends a part: the commas in PRIMARY KEY
    // ("ProfileID", "Name") are at depth 1 and stay in the clause.
    if (!quoted && depth == 0 && ch == ',') {
      parts << cur.trimmed();
      cur.clear();
      continue;
    }
    cur += ch;
  }
  // The last part has no comma after it, so the loop leaves it in cur.
  parts << cur.trimmed();
  Form f;
  for (const QString& p : parts) {
    if (p.startsWith("PRIMARY KEY")) {
      f.key = p;
      continue;
    }
    QString name = p.section(' ', 0, 0);
    name.remove('"');
    f.columns.emplace_back(name, p);
  }
  return f;
}

// The two texts are filled in first, then the size takes the remaining marker. textColumn("Won",
// 1) gives "Won" TEXT COLLATE NOCASE CHECK(length("Won") <= 1), which accepts Null; notNull
// forbids it.
QString textColumn(const QString& name, int size, bool notNull = false) {
  return QStringLiteral("\"%1\" TEXT COLLATE NOCASE%2 CHECK(length(\"%1\") <= %3)")
      .arg(name, notNull ? " NOT NULL" : "")
      .arg(size);
}

// Rebuilds a table in the given form; copy gives the value of each column
// (by name; a column without an entry copies itself). The table's indexes are
// made again where their columns still exist.
void writeForm(Database& db, const QString& table, const Form& f, const std::vector<std::pair<QString, QString>>& copy = {}) {
  QStringList defs, names, values;
  for (const auto& [name, def] : f.columns) {
    defs << def;
    names << '"' + name + '"';
    // A column new to the table needs an entry in copy, because SQLite may read a double-quoted
    // name that matches no column as a text literal instead of failing.
    QString value = '"' + name + '"';
    for (const auto& c : copy)
      if (c.first == name) value = c.second;
    values << value;
  }
  // SQLite wants table clauses after all column definitions, so the key goes last.
  if (!f.key.isEmpty()) defs << f.key;
  // The index statements are read now because DROP TABLE removes the indexes too. Automatic
  // indexes have a Null statement and are left out; they come with the key of the new table.
  QStringList indexes;
  Recordset rs = db.openRecordset("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                                  {table});
  for (; !rs.eof(); rs.moveNext()) indexes << rs.value(0).toString();
  // SQLite refuses to drop a table while a statement is still reading, so the cursor is let go
  // before the tables are changed.
  rs = Recordset();
  x(db, QStringLiteral("CREATE TABLE fx_new (%1) STRICT").arg(defs.join(", ")));
  x(db, QStringLiteral("INSERT INTO fx_new (%1) SELECT %2 FROM \"%3\"").arg(names.join(", "), values.join(", "), table));
  x(db, QStringLiteral("DROP TABLE \"%1\"").arg(table));
  x(db, QStringLiteral("ALTER TABLE fx_new RENAME TO \"%1\"").arg(table));
  // The stored statements name the original table, so they can run only after the rename.
  for (const QString& ix : indexes) {
    try {
      x(db, ix);
    } catch (const DbError&) {
      // an index on a column this form no longer has
    }
  }
}

// SQLite refuses to drop a column that is part of a primary key or used by an index, so a step has
// to rebuild the key or remove the index first.
void dropColumns(Database& db, const QString& table, const QStringList& columns) {
  for (const QString& c : columns) x(db, QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(table, c));
}

// Applied to the expected rows, for columns whose content an older file could not hold or the
// upgrade does not keep. The columns must allow Null.
void setNull(Database& db, const QString& table, const QStringList& columns) {
  for (const QString& c : columns) x(db, QStringLiteral("UPDATE \"%1\" SET \"%2\" = NULL").arg(table, c));
}

// Used on the expected rows with foreign keys off, so that deleting parent rows neither fails nor
// takes rows of other tables along.
void emptyTables(Database& db, const QStringList& tables) {
  for (const QString& t : tables) x(db, QStringLiteral("DELETE FROM \"%1\"").arg(t));
}

// A yes/no value as the older forms held it: the set texts in varied case,
// the unset ones as "False", "" or Null.
QString flagText(const QString& column, const QString& trueText) {
  // Varying by rowid spreads the spellings over the rows: a set flag in rows 3, 4 and 5 is stored
  // as True, TRUE and true, an unset one as False, empty text and Null. The upgrade has to read
  // them all.
  return QStringLiteral("CASE WHEN \"%1\" = 1 THEN CASE rowid % 3 WHEN 0 THEN '%2' WHEN 1 THEN upper('%2') ELSE lower('%2') END "
                        "ELSE CASE rowid % 3 WHEN 0 THEN 'False' WHEN 1 THEN '' ELSE NULL END END")
      .arg(column, trueText);
}

// ------------------------------------------------------------ undoing the steps

struct Undo {
  // The step is undone when the wanted version is lower than this number: version 75 undoes the
  // entry for 76 but not the one for 75.
  int below;
  // f is the file being taken back, e the expected rows, v the wanted version, for steps whose old
  // form or loss depends on it.
  std::function<void(Database& f, Database& e, int v)> run;
};

// The steps in the ladder's order; undone from the last to the first.
std::vector<Undo> steps() {
  // The list is not in numeric order. The entry for 69 stands near the start so that it is undone
  // after the rebuilds, which need the indexes to exist: the undo of 75 drops idx_Alias_AliasName
  // without IF EXISTS. A step that touches only e leaves rows in the file that the upgrade is
  // expected to discard. The entry for 70 changes neither database.
  return {
      {66, [](Database& f, Database& e, int) {
         x(f, "DROP TABLE Retailers");
         // The file keeps its currency and price rows, so the test sees that the upgrade does not
         // carry them over.
         emptyTables(e, {"Retailers", "Currencies", "SRPInfo", "PurchaseInfo"});
       }},
      {47, [](Database&, Database& e, int v) {
         emptyTables(e, ProfileTables());
         if (v < 46) emptyTables(e, {"Events"});
       }},
      {46, [](Database&, Database& e, int) { emptyTables(e, {"Awards"}); }},
      // Row 48: below 48 every index is made; from 48 to 68 the three award indexes.
      {69, [](Database& f, Database&, int v) {
         // Some indexes may already be gone with their columns, hence IF EXISTS. The index on
         // AwardID is named separately, as it belongs to the old form made by the undo of 77.
         if (v < 48) {
           for (const QString& ix : SchemaIndexNames()) x(f, QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(ix));
           x(f, "DROP INDEX IF EXISTS idx_Awards_AwardID");
         } else {
           // These must exist, or the drop fails. The one on AwardID does, because a version below
           // 69 is also below 77 and that undo has made it.
           for (const char* ix : {"idx_Awards_AwardID", "idx_Awards_MovieTitle_Year", "idx_Awards_Nominee"})
             x(f, QStringLiteral("DROP INDEX %1").arg(ix));
         }
       }},
      {51, [](Database&, Database& e, int) { emptyTables(e, {"TVCastCrew", "Episodes", "TVSeries"}); }},
      {60, [](Database&, Database& e, int) { emptyTables(e, {"Locks"}); }},
      {53, [](Database&, Database& e, int) { emptyTables(e, {"Profiles"}); }},
      {55, [](Database&, Database& e, int) { emptyTables(e, {"TVSeries"}); }},
      {59, [](Database&, Database& e, int) { emptyTables(e, {"Regions"}); }},
      {60, [](Database& f, Database& e, int v) {
         for (const char* t : {"AdditionalInfo", "Discs", "VideoFormat", "Features", "Genres", "Subtitles", "AudioFormats",
                               "Reviews", "Tags", "CastCrew", "TVCastCrew"}) {
           // Clearing the key leaves a table without a primary key, into which the same rows are
           // copied.
           Form form = readForm(f, t);
           form.key.clear();
           writeForm(f, t, form);
         }
         // Reviews is rebuilt above but not emptied here, so its rows are expected to survive from
         // 47 on. The credits and AdditionalInfo were already emptied for versions below 68.
         if (v >= 47) emptyTables(e, {"Discs", "VideoFormat", "Features", "Genres", "Subtitles", "AudioFormats", "Tags"});
       }},
      {62, [](Database&, Database& e, int) { emptyTables(e, {"Studios"}); }},
      {64, [](Database& f, Database& e, int) {
         // A marker text in the file, which must not turn up after the upgrade.
         x(f, "UPDATE Alias SET Comment = 'lost at 64'");
         setNull(e, "Alias", {"Comment"});
       }},
      {68, [](Database& f, Database& e, int) {
         for (const auto& [t, key] : {std::pair{"CastCrew", "PRIMARY KEY (\"ProfileID\", \"Name\", \"Position\")"},
                                      std::pair{"TVCastCrew", "PRIMARY KEY (\"EpisodeID\", \"Name\", \"Position\")"}}) {
           // IsCast leaves the key that the undo of 76 gave the table. The fixture's rows differ
           // in position, so the narrower key meets no duplicates.
           Form form = readForm(f, t);
           form.key = key;
           writeForm(f, t, form);
         }
         emptyTables(e, {"CastCrew", "TVCastCrew", "AdditionalInfo", "MetaInfo"});
       }},
      {71, [](Database& f, Database&, int) {
         Form form = readForm(f, "Profile2Episodes");
         // The old form numbers its rows. The column is new to the table, so its value comes from
         // rowid through copy.
         form.columns.insert(form.columns.begin(), {"ID", "\"ID\" INTEGER NOT NULL"});
         form.key = "PRIMARY KEY (\"ID\")";
         writeForm(f, "Profile2Episodes", form, {{"ID", "rowid"}});
       }},
      {72, [](Database& f, Database& e, int) {
         dropColumns(f, "Events", {"Comment"});
         setNull(e, "Events", {"Comment"});
       }},
      {73, [](Database& f, Database& e, int) {
         // Possible because the undo of 75 has already reduced the key to AliasName.
         dropColumns(f, "Alias", {"BirthYear"});
         x(e, "UPDATE Alias SET BirthYear = 0");
         for (const auto& [table, list, count] :
              {std::tuple{"CastCrew", kCast, int(std::size(kCast))}, std::tuple{"TVCastCrew", kTvCast, int(std::size(kTvCast))}}) {
           // Puts the markers back into the roles before the flag columns go, leaving the roles as
           // the one source from which the upgrade can restore the flags. Rows are found by name,
           // which is distinct within each list and differs from the bulk names.
           for (int i = 0; i < count; ++i)
             x(f, QStringLiteral("UPDATE %1 SET Role = ? WHERE Name = ?").arg(table),
               {list[i].oldRole ? QVariant(list[i].oldRole) : QVariant(), list[i].name});
           dropColumns(f, table, {"BirthYear", "IsUncredited", "IsVoice"});
           x(e, QStringLiteral("UPDATE %1 SET BirthYear = 0").arg(table));
           // The credit at position 8 has no role in the file and is expected to come back with
           // empty text.
           x(e, QStringLiteral("UPDATE %1 SET Role = '' WHERE Role IS NULL").arg(table));
         }
         dropColumns(f, "Profiles", {"CountryOfOrigin"});
         setNull(e, "Profiles", {"CountryOfOrigin"});
         x(f, "DELETE FROM DbInfo WHERE InfoName = 'LastTVUpdate'");
         // The file loses the row, so the revision 1234 is gone and the upgrade is expected to
         // start again at 0.
         x(e, "UPDATE DbInfo SET InfoValue = '0' WHERE InfoName = 'LastTVUpdate'");
       }},
      {74, [](Database& f, Database& e, int) {
         dropColumns(f, "Discs", {"DualLayeredSideB"});
         x(e, "UPDATE Discs SET DualLayeredSideB = 0");
       }},
      {75, [](Database& f, Database& e, int) {
         Form alias = readForm(f, "Alias");
         alias.key = "PRIMARY KEY (\"AliasName\")";
         // Without NOT NULL, so that the unknown years can be set to Null below.
         alias.def("BirthYear") = "\"BirthYear\" INTEGER";
         writeForm(f, "Alias", alias);
         // writeForm has just made this index again from its current statement; the old form has a
         // unique one of the same name.
         x(f, "DROP INDEX idx_Alias_AliasName");
         x(f, "CREATE UNIQUE INDEX idx_Alias_AliasName ON Alias (AliasName)");
         x(f, "UPDATE Alias SET BirthYear = NULL WHERE BirthYear = 0");
         dropColumns(f, "Discs", {"DescriptionSideB"});
         setNull(e, "Discs", {"DescriptionSideB"});
       }},
      {76, [](Database& f, Database&, int) {
         for (const auto& [table, owner] : {std::pair{"CastCrew", "ProfileID"}, std::pair{"TVCastCrew", "EpisodeID"}}) {
           Form old = readForm(f, table);
           Form form;
           // Built anew because the old form has another column order. IsRegular and IsCreditOnly
           // are absent, having been dropped by the undos of 79 and 87. Columns whose type is
           // unchanged keep their current definition.
           for (const char* c : {"Name", "Role", "Position"}) form.columns.emplace_back(c, old.def(c));
           form.columns.emplace_back(owner, old.def(owner));
           form.columns.emplace_back("IsCast", textColumn("IsCast", 3, true));
           form.columns.emplace_back("BirthYear", old.def("BirthYear"));
           form.columns.emplace_back("IsUncredited", textColumn("IsUncredited", 255));
           form.columns.emplace_back("IsVoice", textColumn("IsVoice", 255));
           // IsCast belongs to the key at this stage; the undo of 68 takes it out again for still
           // older versions.
           form.key = QStringLiteral("PRIMARY KEY (\"%1\", \"Name\", \"Position\", \"IsCast\")").arg(owner);
           writeForm(f, table, form,
                     {{"IsCast", "CASE WHEN IsCast = 1 THEN CASE rowid % 2 WHEN 0 THEN 'yes' ELSE 'YES' END ELSE 'no' END"},
                      {"IsUncredited", flagText("IsUncredited", "True")},
                      {"IsVoice", flagText("IsVoice", "True")}});
         }
         Form awards = readForm(f, "Awards");
         // Winning rows 1 and 2 become "x" and "X", rows 3 and 4 become Null and empty text, so
         // the upgrade has to accept either case and both empty forms.
         awards.def("Won") = textColumn("Won", 1);
         writeForm(f, "Awards", awards,
                   {{"Won", "CASE WHEN Won = 1 THEN CASE rowid % 2 WHEN 0 THEN 'X' ELSE 'x' END "
                            "ELSE CASE rowid % 2 WHEN 0 THEN '' ELSE NULL END END"}});
         for (const auto& [table, flags] :
              {std::pair{"Discs", QStringList{"DualSided", "DualLayered", "DualLayeredSideB", "Flipper"}},
               std::pair{"VideoFormat", QStringList{"LetterBox", "PanAndScan", "FullFrame", "F16X9"}}}) {
           Form form = readForm(f, table);
           std::vector<std::pair<QString, QString>> copy;
           // Definition and values change together, as numbers become words. DualLayeredSideB has
           // to be there still, which holds because 74 is undone after this step.
           for (const QString& c : flags) {
             form.def(c) = textColumn(c, 5);
             copy.emplace_back(c, flagText(c, "True"));
           }
           writeForm(f, table, form, copy);
         }
       }},
      {77, [](Database& f, Database&, int) {
         Form form = readForm(f, "Awards");
         form.columns.insert(form.columns.begin(), {"AwardID", "\"AwardID\" INTEGER NOT NULL"});
         form.key = "PRIMARY KEY (\"AwardID\")";
         writeForm(f, "Awards", form, {{"AwardID", "rowid"}});
         x(f, "CREATE UNIQUE INDEX idx_Awards_AwardID ON Awards (AwardID)");
       }},
      {78, [](Database& f, Database& e, int) {
         dropColumns(f, "Profiles", {"MD5"});
         // Titles without a value are expected to get empty text, not Null.
         x(e, "UPDATE Profiles SET MD5 = ''");
       }},
      {79, [](Database& f, Database& e, int) {
         dropColumns(f, "TVCastCrew", {"IsRegular"});
         x(e, "UPDATE TVCastCrew SET IsRegular = 0");
       }},
      {80, [](Database& f, Database& e, int) {
         dropColumns(f, "Awards", {"MovieYear"});
         setNull(e, "Awards", {"MovieYear"});
       }},
      {81, [](Database& f, Database& e, int) {
         dropColumns(f, "Profiles", {"RatingSystem", "RatingDetails"});
         setNull(e, "Profiles", {"RatingSystem", "RatingDetails"});
       }},
      {82, [](Database& f, Database& e, int) {
         dropColumns(f, "Episodes", {"RatingSystem", "RatingDetails"});
         setNull(e, "Episodes", {"RatingSystem", "RatingDetails"});
       }},
      {83, [](Database&, Database& e, int) { setNull(e, "VideoFormat", {"VideoStandard"}); }},
      {84, [](Database& f, Database& e, int) {
         dropColumns(f, "AdditionalInfo", {"InfoType"});
         setNull(e, "AdditionalInfo", {"InfoType"});
         // Only the file gets the old names; the expected rows keep the current ones, which the
         // upgrade has to restore. Whole values are compared, so the change of HD DVD leaves HD
         // DVD/DVD to the next line.
         x(f, "UPDATE Profiles SET Medium = 'BluRay' WHERE Medium = 'Blu-ray Disc'");
         x(f, "UPDATE Profiles SET Medium = 'HDDVD' WHERE Medium = 'HD DVD'");
         x(f, "UPDATE Profiles SET Medium = 'HDDVD/DVD' WHERE Medium = 'HD DVD/DVD'");
       }},
      {85, [](Database& f, Database& e, int) {
         dropColumns(f, "Profiles", {"CountAs"});
         x(e, "UPDATE Profiles SET CountAs = 1");
       }},
      {86, [](Database& f, Database& e, int) {
         // The two ratings go back to where the older form kept them, and the upgrade has to move
         // them to MetaInfo again.
         x(f, "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) SELECT ProfileID, InfoName, InfoValue "
              "FROM MetaInfo WHERE InfoName IN ('RatingAge', 'RatingVariant')");
         // An empty rating moves nowhere.
         x(f, "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_3', 'RatingAge', '')");
         x(f, "DROP TABLE MetaInfo");
         // Other entries, such as MediaBannerFront, have no place in the older file and are lost
         // with the table.
         x(e, "DELETE FROM MetaInfo WHERE InfoName NOT IN ('RatingAge', 'RatingVariant')");
       }},
      {87, [](Database& f, Database& e, int) {
         for (const char* t : {"CastCrew", "TVCastCrew"}) {
           dropColumns(f, t, {"IsCreditOnly"});
           x(e, QStringLiteral("UPDATE %1 SET IsCreditOnly = 0").arg(t));
         }
       }},
      {88, [](Database& f, Database& e, int) {
         dropColumns(f, "Users", {"IsActive"});
         x(e, "UPDATE Users SET IsActive = 1");
       }},
      {89, [](Database& f, Database& e, int) {
         // Every title gets a value, so a checksum that the upgrade fails to blank shows in each
         // row.
         x(f, "UPDATE Profiles SET MD5 = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'");
         x(e, "UPDATE Profiles SET MD5 = ''");
       }},
      {90, [](Database& f, Database& e, int) {
         dropColumns(f, "Profiles", {"CustomTitle", "CustomSortTitle"});
         setNull(e, "Profiles", {"CustomTitle", "CustomSortTitle"});
       }},
      {70, [](Database&, Database&, int) {}},
  };
}

// A title's tags keyed by their last name, as every collection kept them
// before they were told apart by their path, and the path could be missing:
// each row gets its path (a missing one is the name); a second row of one path
// under another name is the same tag, kept once.
void keyTagsByName(Database& f, Database& e) {
  Form form = readForm(f, "Tags");
  form.key = "PRIMARY KEY (\"ProfileID\", \"TagName\")";
  // Null has to be allowed here, as the tag Loose is stored without a path.
  form.def("FullyQualifiedName") = textColumn("FullyQualifiedName", 255);
  writeForm(f, "Tags", form);
  x(f, "INSERT INTO Tags VALUES ('Key_1', 'Loose', NULL), ('Key_2', '2010', 'Watched/2010'), "
       "('Key_2', 'Blank', ''), ('Key_2', 'Dark', 'Mood/Dark'), ('Key_2', 'Noir', 'Mood/Dark')");
  // Loose and Blank take their names as paths. Dark and Noir share the path Mood/Dark within
  // Key_2, so only the first of them is expected.
  x(e, "INSERT INTO Tags VALUES ('Key_1', 'Loose', 'Loose'), ('Key_2', '2010', 'Watched/2010'), "
       "('Key_2', 'Blank', 'Blank'), ('Key_2', 'Dark', 'Mood/Dark')");
}

// Brackets keep empty text, written as [], apart from Null. Doubles are cut to 15 digits so that
// rounding noise does not count as a difference, and they stand without brackets.
QString cell(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("<null>");
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  return '[' + v.toString() + ']';
}

QStringList column(Database& db, const QString& sql, const DbParams& p = {}) {
  QStringList out;
  Recordset rs = db.openRecordset(sql, p);
  for (; !rs.eof(); rs.moveNext()) {
    QStringList row;
    for (int i = 0; i < rs.fieldCount(); ++i) row << cell(rs.value(i));
    out << row.join('|');
  }
  return out;
}

}  // namespace

// The file is taken back from the current schema instead of being built from old statements, so a
// new schema version needs a new entry in steps and, where it adds columns, rows in fill that use
// them. A version at or above every step's number leaves the tables as created.
OldSchemaFixture MakeOldSchemaDatabase(const QString& path, int version, int extraCredits, TagsKey tags) {
  OldSchemaFixture fx;
  fx.path = path;
  fx.expected = Database::openMemory();
  CreateSchema(*fx.expected);
  fill(*fx.expected, 0);
  // Steps empty or rebuild parent tables such as Profiles, which enforced foreign keys would
  // refuse or pass on to the child rows.
  x(*fx.expected, "PRAGMA foreign_keys = OFF");
  auto f = Database::create(path);
  CreateSchema(*f);
  // Has to come before the transaction, because SQLite ignores this setting inside one.
  x(*f, "PRAGMA foreign_keys = OFF");
  {
    Transaction t(*f);
    fill(*f, extraCredits);
    // Runs before the steps, so that those for old versions can still rebuild this table in the
    // file and empty it in the expected rows.
    if (tags == TagsKey::ByName) keyTagsByName(*f, *fx.expected);
    const std::vector<Undo> all = steps();
    // Backwards, because each undo expects the form its later neighbours left: 76 turns
    // DualLayeredSideB into text before 74 drops it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (version < it->below) it->run(*f, *fx.expected, version);
    // Tells the upgrade where on the ladder to begin. An UPDATE adds no row, so this relies on
    // CreateSchema having made the Schema entry.
    x(*f, "UPDATE DbInfo SET InfoValue = ? WHERE InfoName = 'Schema'", {QString::number(version)});
    t.commit();
  }
  // The upgrade writes the version with its comment; a file at the current version keeps its row.
  if (version < kSchemaVersion.toInt())
    x(*fx.expected, "UPDATE DbInfo SET Comment = 'Database Schema' WHERE InfoName = 'Schema'");
  return fx;
}

// Lists tables, columns, references and indexes in a fixed order, so that two databases can be
// compared line by line whatever order their parts were made in.
QStringList DescribeSchema(Database& db) {
  QStringList out;
  const QStringList tables = column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  for (QString t : tables) {
    // Takes off the brackets that cell puts around text, as the bare name is needed for the
    // lookups.
    t = t.mid(1, t.size() - 2);
    const QString sql = db.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {t}).toString();
    // Starts at the bracket, so that a table name quoted by a rename does not count as a
    // difference.
    out << "table " + t + " " + sql.mid(sql.indexOf('('));
    for (const QString& c : column(db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?)", {t}))
      out << "  column " + c;
    for (const QString& r : column(db, "SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY 1, 2", {t}))
      out << "  reference " + r;
    for (const QString& i : column(db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?) ORDER BY name", {t})) {
      QString name = i.section('|', 0, 0);
      // The first field of the joined row is the name, still in its brackets.
      name = name.mid(1, name.size() - 2);
      out << "  index " + i + " " +
                 column(db, "SELECT seqno, name, \"desc\", coll, key FROM pragma_index_xinfo(?) ORDER BY seqno", {name}).join(',');
    }
  }
  // Adds the index statements themselves, which show what the lists above leave out, such as the
  // condition of a partial index. Automatic indexes appear with <null>.
  out << column(db, "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name");
  return out;
}

QStringList DumpAllRows(Database& db) {
  QStringList out;
  for (const QString& t : SchemaTables()) {
    // An older form may lack a table, as below 86 it lacks MetaInfo; it then gives no lines.
    if (!db.hasTable(t)) continue;
    QStringList rows = column(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t));
    // Rebuilt tables may return their rows in another order, so the rows are sorted as text within
    // each table. Columns stay in table order, and a changed column order does show.
    rows.sort();
    for (const QString& r : rows) out << t + ": " + r;
  }
  return out;
}
