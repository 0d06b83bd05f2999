/*
 * Checks the database that CreateSchema builds against hand-written lists of tables, columns,
 * keys, references and indexes, then checks how it treats letter case, refused writes and date
 * text. Each test gets its own in-memory database from newSchemaDb, so rows of one test cannot
 * reach another. The type codes in the lists are turned into DAO and SQLite types by daoFor and
 * sqlFor. Tables, columns and index names are compared by position, so a change to the schema must
 * be repeated here in the same place.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>
#include <map>

#include "database/Schema.h"
#include "support/TestSupport.h"

namespace {

// The expected schema, written out independently of the program's table.
// Column: name, type code, flags. Types: "T<n>" text(n), "M" memo, "I" whole
// 32-bit whole number ("integer"), "L" 32-bit whole number ("long"), "B" yes/no, "D" date, "N" money. Flags: "!" NOT NULL, "Table.Column"
// a reference.
struct ExpCol { const char* name; const char* type; const char* flags; };
// The order of key counts, because each column's position in the primary key is compared. An empty
// key, as for Awards, means the table has none.
struct ExpTable { const char* name; std::vector<ExpCol> cols; std::vector<const char*> key; };

// For example, {"UserID", "T255", "! Users.UserID"} is a required text of up to 255 characters
// that refers to Users.UserID. A reference without "!", such as PurchasePlace, may stay NULL.
// CurrencyID takes 255 characters in Currencies but only 5 in the two tables that refer to it.
const std::vector<ExpTable> kExpected = {
    {"Alias", {{"AliasName", "T255", "!"}, {"CommonName", "T255", "!"}, {"BirthYear", "I", "!"}, {"Comment", "T255", ""}},
     {"AliasName", "BirthYear"}},
    {"Awards", {{"Award", "T255", "!"}, {"Year", "I", "!"}, {"Category", "T255", ""}, {"MovieTitle", "T255", "!"},
                {"Won", "B", ""}, {"Nominee", "T255", ""}, {"MovieYear", "I", ""}}, {}},
    {"SQLQueries", {{"Name", "T255", "!"}, {"SQLStatement", "M", "!"}}, {"Name"}},
    {"Currencies", {{"CurrencyID", "T255", "!"}, {"CurrencyName", "T255", ""}, {"CurrencySymbol", "T255", ""}}, {"CurrencyID"}},
    {"Users", {{"UserID", "T255", "!"}, {"PhoneNumber", "T255", ""}, {"EmailAddress", "T255", ""}, {"IsActive", "B", ""}},
     {"UserID"}},
    {"Profile2Episodes", {{"ProfileID", "T255", "!"}, {"EpisodeID", "T255", "!"}}, {"ProfileID", "EpisodeID"}},
    {"Translation", {{"OriginalString", "T255", "!"}, {"UserString", "T255", "!"}}, {"OriginalString"}},
    {"DbInfo", {{"InfoName", "T255", "!"}, {"InfoValue", "M", ""}, {"Comment", "T255", ""}}, {"InfoName"}},
    {"AdditionalInfo", {{"ProfileID", "T255", "!"}, {"InfoName", "T255", "!"}, {"InfoValue", "M", ""}, {"InfoType", "T255", ""}},
     {"ProfileID", "InfoName"}},
    {"MetaInfo", {{"ProfileID", "T255", "!"}, {"InfoName", "T255", "!"}, {"InfoValue", "M", ""}}, {"ProfileID", "InfoName"}},
    {"Events", {{"EventID", "L", "!"}, {"ProfileID", "T255", "!"}, {"UserID", "T255", "! Users.UserID"},
                {"EventType", "T255", ""}, {"EventTimeStamp", "D", ""}, {"Comment", "T255", ""}}, {"EventID"}},
    {"Retailers", {{"Name", "T255", "!"}, {"Type", "T255", ""}, {"Website", "T255", ""}}, {"Name"}},
    {"Profiles", {{"ProfileID", "T255", "!"}, {"Medium", "T255", ""}, {"Title", "T255", "!"}, {"OriginalTitle", "T255", ""},
                  {"SortTitle", "T255", ""}, {"OriginalSortTitle", "T255", ""}, {"CustomTitle", "T255", ""},
                  {"CustomSortTitle", "T255", ""}, {"Description", "T255", ""}, {"ColNo", "T255", ""},
                  {"ColType", "T255", ""}, {"UPC", "T255", ""}, {"ProfileTimestamp", "D", ""}, {"Rating", "T255", ""},
                  {"RatingSystem", "T255", ""}, {"RatingDetails", "T255", ""}, {"ProdYear", "I", ""},
                  {"Released", "D", ""}, {"Runtime", "I", ""}, {"CaseType", "T255", ""}, {"Overview", "M", ""},
                  {"Notes", "M", ""}, {"Eastereggs", "M", ""}, {"LastEdited", "D", ""}, {"WishListPriority", "I", ""},
                  {"DataSource", "T255", ""}, {"Locality", "T255", ""}, {"CountryOfOrigin", "T255", ""},
                  {"CountAs", "I", ""}, {"MD5", "T255", ""}}, {"ProfileID"}},
    {"TVSeries", {{"SeriesID", "T255", "!"}, {"OriginalTitle", "T255", "!"}, {"Title", "T255", "!"},
                  {"SortTitle", "T255", ""}, {"OriginalSortTitle", "T255", ""}}, {"SeriesID"}},
    {"CastCrew", {{"Name", "T255", "!"}, {"Role", "T255", ""}, {"ProfileID", "T255", "!"}, {"Position", "I", "!"},
                  {"BirthYear", "I", ""}, {"IsUncredited", "B", ""}, {"IsVoice", "B", ""}, {"IsCast", "B", "!"},
                  {"IsCreditOnly", "B", ""}}, {"ProfileID", "Name", "Position", "IsCast"}},
    {"Episodes", {{"EpisodeID", "T255", "!"}, {"EpisodeNo", "T255", ""}, {"EpisodeTitle", "T255", ""},
                  {"EpisodeOriginalTitle", "T255", ""}, {"Season", "T255", ""}, {"Overview", "M", ""},
                  {"Runtime", "I", ""}, {"Rating", "T255", ""}, {"RatingSystem", "T255", ""},
                  {"RatingDetails", "T255", ""}, {"Airdate", "D", ""}, {"Notes", "M", ""}, {"SeriesID", "T255", "!"}},
     {"EpisodeID"}},
    {"TVCastCrew", {{"Name", "T255", "!"}, {"Role", "T255", ""}, {"Position", "I", "!"}, {"EpisodeID", "T255", "!"},
                    {"BirthYear", "I", ""}, {"IsUncredited", "B", ""}, {"IsVoice", "B", ""}, {"IsCast", "B", "!"},
                    {"IsRegular", "B", ""}, {"IsCreditOnly", "B", ""}}, {"EpisodeID", "Name", "Position", "IsCast"}},
    {"BoxSet", {{"ChildID", "T255", "!"}, {"BoxSetID", "T255", "!"}}, {"ChildID"}},
    {"Discs", {{"ProfileID", "T255", "!"}, {"DiscNo", "I", "!"}, {"Description", "T255", ""}, {"DiscIDSideA", "T255", ""},
               {"LabelSideA", "T255", ""}, {"DescriptionSideB", "T255", ""}, {"DiscIDSideB", "T255", ""},
               {"LabelSideB", "T255", ""}, {"DualSided", "B", ""}, {"DualLayered", "B", ""},
               {"DualLayeredSideB", "B", ""}, {"Flipper", "B", ""}, {"Location", "T255", ""}, {"Slot", "T255", ""}},
     {"ProfileID", "DiscNo"}},
    {"Regions", {{"ProfileID", "T255", "!"}, {"Region", "I", "!"}}, {"ProfileID", "Region"}},
    {"Locks", {{"ProfileID", "T255", "!"}, {"LockName", "T255", "!"}}, {"ProfileID", "LockName"}},
    {"VideoFormat", {{"ProfileID", "T255", "!"}, {"AspectRatio", "T4", ""}, {"VideoStandard", "T255", ""},
                     {"LetterBox", "B", ""}, {"PanAndScan", "B", ""}, {"FullFrame", "B", ""}, {"F16X9", "B", ""}},
     {"ProfileID"}},
    {"Features", {{"ProfileID", "T255", "!"}, {"Feature", "T255", "!"}}, {"ProfileID", "Feature"}},
    {"Studios", {{"ProfileID", "T255", "!"}, {"Studio", "T255", "!"}, {"Type", "T255", "!"}}, {"ProfileID", "Studio", "Type"}},
    {"Genres", {{"ProfileID", "T255", "!"}, {"Genre", "T255", "!"}}, {"ProfileID", "Genre"}},
    {"Subtitles", {{"ProfileID", "T255", "!"}, {"Subtitle", "T255", "!"}}, {"ProfileID", "Subtitle"}},
    {"AudioFormats", {{"ProfileID", "T255", "!"}, {"OrderPos", "I", "!"}, {"Language", "T255", ""},
                      {"Compression", "T255", ""}, {"Channels", "T255", ""}}, {"ProfileID", "OrderPos"}},
    {"Reviews", {{"ProfileID", "T255", "!"}, {"Film", "I", ""}, {"Video", "I", ""}, {"Audio", "I", ""}, {"Extras", "I", ""}},
     {"ProfileID"}},
    {"SRPInfo", {{"ProfileID", "T255", "!"}, {"SRPValue", "N", ""}, {"CurrencyID", "T5", "Currencies.CurrencyID"}},
     {"ProfileID"}},
    {"PurchaseInfo", {{"ProfileID", "T255", "!"}, {"Price", "N", ""}, {"CurrencyID", "T5", "Currencies.CurrencyID"},
                      {"PurchaseDate", "D", ""}, {"PurchasePlace", "T255", "Retailers.Name"}}, {"ProfileID"}},
    {"LoanInfo", {{"ProfileID", "T255", "!"}, {"UserID", "T255", "! Users.UserID"}, {"LoanedDue", "D", ""}}, {"ProfileID"}},
    {"Tags", {{"ProfileID", "T255", "!"}, {"TagName", "T255", "!"}, {"FullyQualifiedName", "T255", "!"}},
     {"ProfileID", "FullyQualifiedName"}},
};

// cols lists the indexed columns in index order, joined by commas without blanks, because it is
// compared with a string built in that way.
struct ExpIndex { const char* name; const char* table; const char* cols; bool unique; };
// The order must equal that of SchemaIndexNames. Indexes that SQLite creates by itself for primary
// keys are not listed.
const std::vector<ExpIndex> kIndexes = {
    {"idx_AdditionalInfo_ProfileIDInfoName", "AdditionalInfo", "ProfileID,InfoName", true},
    {"idx_MetaInfo_ProfileIDInfoName", "MetaInfo", "ProfileID,InfoName", true},
    {"idx_Episodes_EpisodeID", "Episodes", "EpisodeID", true},
    {"idx_Episodes_SeriesIDSeason", "Episodes", "SeriesID,Season", false},
    {"idx_Alias_AliasName", "Alias", "AliasName,BirthYear", true},
    {"idx_Alias_CommonName", "Alias", "CommonName", false},
    {"idx_AudioFormats_ProfileID", "AudioFormats", "ProfileID", false},
    {"idx_BoxSet_BoxsetID", "BoxSet", "BoxSetID", false},
    {"idx_BoxSet_ChildID", "BoxSet", "ChildID", true},
    {"idx_CastCrew_ProfileID", "CastCrew", "ProfileID", false},
    {"idx_CastCrew_Name", "CastCrew", "Name", false},
    {"idx_Discs_ProfileID", "Discs", "ProfileID", false},
    {"idx_Events_ProfileID", "Events", "ProfileID", false},
    {"idx_Events_EventID", "Events", "EventID", true},
    {"idx_Features_ProfileID", "Features", "ProfileID", false},
    {"idx_Genres_ProfileID", "Genres", "ProfileID", false},
    {"idx_LoanInfo_ProfileID", "LoanInfo", "ProfileID", true},
    {"idx_Locks_ProfileID", "Locks", "ProfileID", false},
    {"idx_Profile2Episodes_ProfileID", "Profile2Episodes", "ProfileID", false},
    {"idx_Profile2Episodes_EpisodeID", "Profile2Episodes", "EpisodeID", false},
    {"idx_Profiles_ProfileID", "Profiles", "ProfileID", true},
    {"idx_PurchaseInfo_ProfileID", "PurchaseInfo", "ProfileID", true},
    {"idx_Regions_ProfileID", "Regions", "ProfileID", false},
    {"idx_Reviews_ProfileID", "Reviews", "ProfileID", true},
    {"idx_SRPInfo_ProfileID", "SRPInfo", "ProfileID", true},
    {"idx_Studios_ProfileID", "Studios", "ProfileID", false},
    {"idx_Subtitles_ProfileID", "Subtitles", "ProfileID", false},
    {"idx_Tags_ProfileID", "Tags", "ProfileID", false},
    {"idx_Translation_OriginalString", "Translation", "OriginalString", true},
    {"idx_Translation_UserString", "Translation", "UserString", false},
    {"idx_TVCastCrew_EpisodeID", "TVCastCrew", "EpisodeID", false},
    {"idx_TVCastCrew_Name", "TVCastCrew", "Name", false},
    {"idx_TVSeries_SeriesID", "TVSeries", "SeriesID", true},
    {"idx_Users_UserID", "Users", "UserID", true},
    {"idx_VideoFormat_ProfileID", "VideoFormat", "ProfileID", true},
    {"idx_Awards_MovieTitle_Year", "Awards", "MovieTitle,Year", false},
    {"idx_Awards_Nominee", "Awards", "Nominee", false},
};

// The caller owns the result, and the in-memory data is gone once that pointer is destroyed.
std::unique_ptr<Database> newSchemaDb() {
  auto db = Database::openMemory();
  CreateSchema(*db);
  return db;
}

int daoFor(const QString& type) {
  // Text codes carry their length, as in "T255", so only the first letter is tested. The other
  // codes are single letters.
  if (type.startsWith('T')) return DaoType::dbText;
  if (type == "M") return DaoType::dbMemo;
  if (type == "I" || type == "L") return DaoType::dbLong;  // both 32-bit: Long
  if (type == "B") return DaoType::dbBoolean;
  if (type == "D") return DaoType::dbDate;
  // Reached by "N", and also by a mistyped code, which then shows up as a type mismatch in the
  // column checks.
  return DaoType::dbDouble;
}

QString sqlFor(const QString& type) {
  // SQLite has no boolean or date storage type: yes/no columns are whole numbers, and dates fall
  // through to TEXT with the memo and text columns.
  if (type == "I" || type == "L" || type == "B") return "INTEGER";
  if (type == "N") return "REAL";
  return "TEXT";
}

}  // namespace

TEST(Schema, NewDatabaseHasTheTablesColumnsKeysAndReferences) {
  auto db = newSchemaDb();
  // Exactly the 32 tables, in the program's fixed order.
  QStringList expectedNames;
  for (const auto& t : kExpected) expectedNames << t.name;
  // This compares the program's own list, including its order. The check after it asks the engine
  // which tables really exist, with both lists sorted so that only the names count.
  EXPECT_EQ(SchemaTables(), expectedNames);
  QStringList actual;
  for (const auto& n : db->tableNames()) actual << n;
  actual.sort(Qt::CaseInsensitive);
  QStringList sorted = expectedNames;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(actual, sorted);

  for (const auto& t : kExpected) {
    SCOPED_TRACE(t.name);
    const QString sql = db->scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {QString(t.name)}).toString();
    // STRICT makes SQLite refuse a value that cannot be converted to the column's type. Without
    // it, text such as 'abc' could be stored in a whole-number column.
    EXPECT_TRUE(sql.endsWith("STRICT")) << sql.toStdString();
    // A new database is empty except for the single DbInfo row that holds the schema number, which
    // is checked at the end of this test.
    EXPECT_EQ(db->scalar(QString("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt(), QString(t.name) == "DbInfo" ? 1 : 0);
    const TableDef def = db->tableDef(t.name);
    // An ASSERT, because the loop below reads def.fields at the same index as the expected
    // columns.
    ASSERT_EQ(def.fields.size(), t.cols.size());
    std::map<QString, QString> refs;
    for (Recordset fk = db->openRecordset("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)", {QString(t.name)});
         !fk.eof(); fk.moveNext())
      refs[fk.value(0).toString()] = fk.value(1).toString() + "." + fk.value(2).toString();
    for (size_t i = 0; i < t.cols.size(); ++i) {
      const ExpCol& c = t.cols[i];
      const FieldDef& f = def.fields[i];
      SCOPED_TRACE(c.name);
      EXPECT_EQ(f.name, QString(c.name));
      const QString type = c.type;
      EXPECT_EQ(f.sqlType, sqlFor(type));
      EXPECT_EQ(f.daoType, daoFor(type));
      // "T255" without its first letter gives 255. Every other type, memo included, reports 0.
      EXPECT_EQ(f.size, type.startsWith('T') ? type.mid(1).toInt() : 0);
      EXPECT_EQ(f.notNull, QString(c.flags).contains('!'));
      // Takes away the NOT NULL mark and leaves the reference: "! Users.UserID" becomes
      // "Users.UserID", and a plain "!" becomes empty, which stands for no reference.
      const QString ref = QString(c.flags).remove('!').trimmed();
      EXPECT_EQ(refs.count(c.name) ? refs[c.name] : QString(), ref);
      // Key position as declared.
      int keyPos = 0;
      for (size_t k = 0; k < t.key.size(); ++k)
        if (QString(t.key[k]) == c.name) keyPos = int(k) + 1;
      EXPECT_EQ(db->scalar("SELECT pk FROM pragma_table_info(?) WHERE name = ?", {QString(t.name), QString(c.name)}).toInt(), keyPos);
      // Collation and length limit from the engine's own column metadata and table text.
      const char* decl = nullptr; const char* coll = nullptr; int nn = 0, pk = 0, ai = 0;
      // This SQLite call reports the collation of a column. Of the values it fills in, only that
      // one is compared here.
      ASSERT_EQ(sqlite3_table_column_metadata(db->handle(), nullptr, t.name, c.name, &decl, &coll, &nn, &pk, &ai), SQLITE_OK);
      // Applies to date and memo columns as well, since they are TEXT too.
      if (sqlFor(type) == "TEXT") {
        EXPECT_STREQ(coll, "NOCASE");
      }
      // Looks for the column's own length check in the CREATE statement. For AspectRatio it finds
      // CHECK(length("AspectRatio") <= 4) and captures 4. Columns without a limit must have no
      // such check, so a missing match counts as 0.
      const QRegularExpression check(QString("CHECK\\(length\\(\"%1\"\\) <= (\\d+)\\)").arg(c.name));
      const auto m = check.match(sql);
      EXPECT_EQ(m.hasMatch() ? m.captured(1).toInt() : 0, type.startsWith('T') ? type.mid(1).toInt() : 0);
      // The resolver answers the same for any spelling.
      auto info = ColumnType(QString(t.name).toUpper(), QString(c.name).toLower());
      ASSERT_TRUE(info.has_value());
      EXPECT_EQ(info->daoType, daoFor(type));
    }
  }
  // Recordsets report the DAO type of the column a value comes from.
  Recordset rs = db->openRecordset("SELECT Won, Year, MovieTitle, Nominee || 'x' AS e FROM Awards");
  EXPECT_EQ(rs.fieldType(0), DaoType::dbBoolean);
  EXPECT_EQ(rs.fieldType(1), DaoType::dbLong);
  EXPECT_EQ(rs.fieldType(2), DaoType::dbText);
  EXPECT_EQ(db->openRecordset("SELECT EventID FROM Events").fieldType(0), DaoType::dbLong);
  EXPECT_EQ(rs.fieldType(3), DaoType::dbText);
  EXPECT_EQ(db->openRecordset("SELECT SRPValue, CurrencyID FROM SRPInfo").fieldType(0), DaoType::dbDouble);
  EXPECT_EQ(db->openRecordset("SELECT LoanedDue FROM LoanInfo").fieldType(0), DaoType::dbDate);
  EXPECT_EQ(db->openRecordset("SELECT InfoValue FROM DbInfo").fieldType(0), DaoType::dbMemo);
  // An unknown name gives false for the column as well as for the table, so callers can test names
  // that may not exist.
  EXPECT_FALSE(IsKnownColumn("Profiles", "NoSuchColumn"));
  EXPECT_FALSE(IsKnownColumn("NoSuchTable", "ProfileID"));
  EXPECT_TRUE(IsKnownColumn("castcrew", "isCAST"));
  EXPECT_EQ(db->scalar("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Schema'").toString(), "90");
}

TEST(Schema, NamedIndexesAndPerRowLookupsUseIndexes) {
  auto db = newSchemaDb();
  QStringList names;
  for (const auto& ix : kIndexes) {
    SCOPED_TRACE(ix.name);
    names << ix.name;
    // The scalar is empty if the index does not exist, so this line checks both its presence and
    // its table.
    EXPECT_EQ(db->scalar("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {QString(ix.name)}).toString(),
              QString(ix.table));
    QStringList cols;
    // Sorted by seqno to get the order of columns within the index. The order matters: an index on
    // SeriesID,Season serves a search by SeriesID, but not one by Season alone.
    for (Recordset rs = db->openRecordset("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {QString(ix.name)}); !rs.eof();
         rs.moveNext())
      cols << rs.value(0).toString();
    EXPECT_EQ(cols.join(','), QString(ix.cols));
    // The word unique is an SQL keyword and therefore needs the quotes.
    EXPECT_EQ(db->scalar("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?", {QString(ix.table), QString(ix.name)}).toBool(),
              ix.unique);
  }
  // Compares the complete list, so an index added to the program's names but not to kIndexes fails
  // here.
  EXPECT_EQ(SchemaIndexNames(), names);

  // Lookups the program runs per row: each must search an index, not scan the table.
  const char* lookups[] = {
      "SELECT * FROM CastCrew WHERE ProfileID = 'x'",      "SELECT * FROM CastCrew WHERE Name = 'x'",
      "SELECT * FROM TVCastCrew WHERE EpisodeID = 'x'",    "SELECT * FROM TVCastCrew WHERE Name = 'x'",
      "SELECT * FROM Alias WHERE AliasName = 'x'",         "SELECT * FROM Alias WHERE CommonName = 'x'",
      "SELECT * FROM Awards WHERE MovieTitle = 'x'",       "SELECT * FROM BoxSet WHERE BoxSetID = 'x'",
      "SELECT * FROM Episodes WHERE SeriesID = 'x'",       "SELECT * FROM Events WHERE UserID = 'x'",
      "SELECT * FROM LoanInfo WHERE UserID = 'x'",         "SELECT * FROM PurchaseInfo WHERE PurchasePlace = 'x'",
  };
  // The lookups on Events.UserID, LoanInfo.UserID and PurchaseInfo.PurchasePlace need an index
  // that kIndexes does not name. The plan is therefore searched for the use of some index, not for
  // a particular one.
  for (const char* q : lookups) {
    QString plan;
    for (Recordset rs = db->openRecordset(QString("EXPLAIN QUERY PLAN ") + q); !rs.eof(); rs.moveNext())
      plan += rs.value("detail").toString() + "; ";
    // SQLite writes "USING COVERING INDEX" when the index alone holds all the columns the query
    // reads, so both wordings are accepted. A plain table scan contains neither.
    EXPECT_TRUE(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX")) << q << " -> " << plan.toStdString();
  }
}

// SQLite's built-in NOCASE folds only the letters A to Z, so these checks hold only if the
// database connection supplies a wider comparison under that name.
TEST(Schema, TextIgnoresCaseForEveryLetterButNotAccents) {
  auto db = newSchemaDb();
  db->executeChecked("INSERT INTO Users (UserID) VALUES ('Émile')");
  // The key ignores case: "émile" is the same user.
  EXPECT_EQ(db->execute("INSERT INTO Users (UserID) VALUES ('émile')"), 0);
  EXPECT_EQ(db->execute("INSERT INTO Users (UserID) VALUES ('emile')"), 1);  // accents stay distinct
  // A unique index (Translation.OriginalString) likewise.
  db->executeChecked("INSERT INTO Translation (OriginalString, UserString) VALUES ('Şeker', 'x')");
  EXPECT_EQ(db->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('şeker', 'y')"), 0);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Users WHERE UserID = 'ÉMILE'").toInt(), 1);
  // IN has to use the column's collation just as = does.
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Users WHERE UserID IN ('émile', 'x')").toInt(), 1);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Translation WHERE OriginalString = 'ŞEKER'").toInt(), 1);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Translation WHERE OriginalString = 'seker'").toInt(), 0);

  int n = 0;
  // Each genre gets a profile of its own, P1 to P5. Under a single profile the second spelling of
  // a letter would violate the key of ProfileID and Genre.
  for (const char* g : {"Ş", "ş", "é", "É", "e"})
    db->executeChecked("INSERT INTO Genres (ProfileID, Genre) VALUES (?, ?)", {QString("P%1").arg(++n), QString(g)});
  QStringList groups;
  // GROUP BY and ORDER BY both follow the collation, so five rows make three groups. With a plain
  // byte comparison there would be five groups of one.
  for (Recordset rs = db->openRecordset("SELECT count(*) FROM Genres GROUP BY Genre ORDER BY Genre"); !rs.eof(); rs.moveNext())
    groups << rs.value(0).toString();
  EXPECT_EQ(groups.join(','), "1,2,2");  // e | é É | Ş ş
  EXPECT_EQ(db->scalar("SELECT count(DISTINCT Genre) FROM Genres").toInt(), 3);

  for (const char* t : {"éb", "Éc", "Éa"})
    db->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES (?, ?)", {QString(t), QString(t)});
  QStringList order;
  for (Recordset rs = db->openRecordset("SELECT Title FROM Profiles ORDER BY Title"); !rs.eof(); rs.moveNext())
    order << rs.value(0).toString();
  // Folded, the titles sort by their second letter. By bytes, both titles with a capital É would
  // come before "éb", giving "Éa,Éc,éb".
  EXPECT_EQ(order.join(','), "Éa,éb,Éc");
}

TEST(Schema, ExecuteSkipsKeyAndReferenceViolationsAndRaisesOnBadValues) {
  TempUserData user;
  auto db = newSchemaDb();
  db->executeChecked("INSERT INTO Users (UserID) VALUES ('Ann')");
  db->executeChecked("INSERT INTO Events (EventID, ProfileID, UserID) VALUES (1, 'P', 'Ann')");
  // Duplicate key and missing referenced rows: nothing changes, nothing raises, a trace line.
  EXPECT_EQ(db->execute("INSERT INTO Events (EventID, ProfileID, UserID) VALUES (1, 'Q', 'Ann')"), 0);
  // EventID 2 is free here. The row is skipped because there is no user Bob.
  EXPECT_EQ(db->execute("INSERT INTO Events (EventID, ProfileID, UserID) VALUES (2, 'Q', 'Bob')"), 0);
  EXPECT_EQ(db->execute("INSERT INTO PurchaseInfo (ProfileID, PurchasePlace) VALUES ('P', 'Nowhere')"), 0);
  // A foreign key does not apply to NULL, so a purchase can be stored without a place. This insert
  // also shows that the skipped one before it left no row under the key 'P'.
  EXPECT_EQ(db->execute("INSERT INTO PurchaseInfo (ProfileID, PurchasePlace) VALUES ('P', NULL)"), 1);
  // 'ann' matches Ann because text ignores case, so a row is found, but the event that refers to
  // it prevents the deletion.
  EXPECT_EQ(db->execute("DELETE FROM Users WHERE UserID = 'ann'"), 0);  // still referenced
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Events").toInt(), 1);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM Users").toInt(), 1);
  // Since a skipped statement does not raise, the trace and the return value of 0 are the only
  // signs of it.
  EXPECT_TRUE(user.readTrace().contains("Execute:"));
  // Two credits of one person at one position: cast and crew are distinct rows.
  EXPECT_EQ(db->execute("INSERT INTO CastCrew (Name, ProfileID, Position, IsCast) VALUES ('A', 'P', 1, 1)"), 1);
  EXPECT_EQ(db->execute("INSERT INTO CastCrew (Name, ProfileID, Position, IsCast) VALUES ('A', 'P', 1, 0)"), 1);

  // In order: text for a whole number; five characters where AspectRatio takes four; six
  // characters where CurrencyID takes five; a required BirthYear left out; a missing comma; and a
  // boolean of -1, where only 0 and 1 are accepted. For 'ABCDEF' the missing currency row alone
  // would merely skip the insert, so the exception shows that the length check applies.
  const char* bad[] = {
      "INSERT INTO Profiles (ProfileID, Title, ProdYear) VALUES ('P1', 'T', 'abc')",
      "INSERT INTO VideoFormat (ProfileID, AspectRatio) VALUES ('P1', '1.785')",
      "INSERT INTO SRPInfo (ProfileID, CurrencyID) VALUES ('P1', 'ABCDEF')",
      "INSERT INTO Alias (AliasName, CommonName) VALUES ('a', 'b')",  // BirthYear is part of the key
      "INSERT INTO Profiles (ProfileID Title) VALUES ('P2', 'T')",
      "INSERT INTO CastCrew (Name, ProfileID, Position, IsCast) VALUES ('B', 'P', 1, -1)",
  };
  for (const char* q : bad) {
    SCOPED_TRACE(q);
    EXPECT_THROW(db->execute(q), DbError);
  }
  // Exactly four characters, so it just fits the limit that '1.785' exceeded.
  EXPECT_EQ(db->execute("INSERT INTO VideoFormat (ProfileID, AspectRatio) VALUES ('P1', '1.78')"), 1);
  EXPECT_EQ(db->execute("INSERT INTO Currencies (CurrencyID) VALUES ('ABCDEF')"), 1);  // 255 characters here
  // The text '1999' converts to a whole number without loss, so it is accepted and stored as an
  // integer, while 'abc' was refused. The key P1 is still free because the refused inserts left
  // nothing behind.
  EXPECT_EQ(db->execute("INSERT INTO Profiles (ProfileID, Title, ProdYear) VALUES ('P1', 'T', '1999')"), 1);
  EXPECT_EQ(db->scalar("SELECT typeof(ProdYear) FROM Profiles WHERE ProfileID = 'P1'").toString(), "integer");
  // Booleans default to False.
  EXPECT_EQ(db->scalar("SELECT IsVoice FROM CastCrew WHERE Name = 'A' AND IsCast = 1").toInt(), 0);
}

// A recordset reports a duplicate key as an exception, whereas execute skips the same conflict and
// returns 0. Callers that move from one to the other must handle this difference.
TEST(Schema, AddNewUpdateRaisesOnDuplicateKey) {
  auto db = newSchemaDb();
  db->executeChecked("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Mine', 'SELECT 1')");
  Recordset rs = db->openTable("SQLQueries");
  rs.addNew();
  // "MINE" differs from the stored name only in case, which makes it a duplicate under the
  // case-blind key.
  rs.setValue("Name", QString("MINE"));
  rs.setValue("SQLStatement", QString("SELECT 2"));
  // The two values are only gathered until update writes the row, so the conflict appears here and
  // not at setValue.
  EXPECT_THROW(rs.update(), DbError);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM SQLQueries").toInt(), 1);
}

TEST(Schema, DatesHaveOneStoredForm) {
  auto db = newSchemaDb();
  db->execute("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'Film')");
  // The accepted form is year, month and day, one blank, then hours, minutes and seconds. Refused
  // are a date without time, a "T" as separator, day-first order, added milliseconds and the empty
  // string.
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29 13:45:00", true}, {"1899-12-30 00:00:00", true}, {"2024-02-29", false},
      {"2024-02-29T13:45:00", false}, {"29.02.2024 13:45:00", false}, {"2024-02-29 13:45:00.000", false},
      {"", false},
  };
  for (const auto& [text, stored] : cases) {
    SCOPED_TRACE(text);
    if (stored) {
      EXPECT_NO_THROW(db->execute("UPDATE Profiles SET Released = ? WHERE ProfileID = 'Key_1'", {QString(text)}));
      // Read back to show that the text is stored character for character, with no conversion on
      // the way.
      EXPECT_EQ(db->scalar("SELECT Released FROM Profiles").toString(), QString(text));
    } else {
      // A value that fails a CHECK raises, unlike a duplicate key or a missing reference, which
      // execute skips.
      EXPECT_THROW(db->execute("UPDATE Profiles SET Released = ? WHERE ProfileID = 'Key_1'", {QString(text)}), DbError);
    }
  }
  // NULL is the way to store no date, since empty text is refused.
  EXPECT_NO_THROW(db->execute("UPDATE Profiles SET Released = NULL"));
  // Every date column carries the check.
  int dates = 0;
  for (const QString& table : SchemaTables())
    for (const QString& column : SchemaColumns(table))
      if (ColumnType(table, column)->daoType == DaoType::dbDate) {
        ++dates;
        // Reads the table's CREATE statement as SQLite keeps it, so the check is looked for in the
        // real table and not in the program's own description of it.
        const QString sql = db->scalar("SELECT sql FROM sqlite_master WHERE name = ?", {table}).toString();
        // arg replaces both places with the column name, so for Airdate the text sought begins
        // CHECK("Airdate" IS NULL OR "Airdate" GLOB.
        EXPECT_TRUE(sql.contains(QString("CHECK(\"%1\" IS NULL OR \"%1\" GLOB").arg(column))) << table.toStdString() << "." << column.toStdString();
      }
  // kExpected has seven date columns: three in Profiles and one each in Events, Episodes,
  // PurchaseInfo and LoanInfo. The bound keeps the loop from passing because it found no date
  // column to check.
  EXPECT_GE(dates, 7);
}
