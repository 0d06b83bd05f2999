// Every table and column name the sources spell out (in SQL text and as the
// field names of record sets and edited rows) exists in the schema as a new
// database and the upgrade of an old one make it, in the table it is read from
// where the source says which. A renamed column is found here, not by a user
// who reaches the statement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <utility>
#include <vector>

#include "checks/SchemaColumnNames.h"
#include "core/Globals.h"
#include "database/ChildRows.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/SchemaFixture.h"
#include "support/TestSupport.h"

namespace {

// The set is built once, on the first call, and later calls share it by const reference, so the
// parameterised cases don't pay for a new schema each. A caller that wants to add names takes a
// copy, as schemaNames does.
const SqlNames& newDatabaseNames() {
  static const SqlNames names = [] {
    SqlNames n;
    auto db = Database::openMemory();
    CreateSchema(*db);
    // The schema has to be created first: AddSchemaNames reads the tables, columns and indexes
    // that the database holds at the moment of the call.
    AddSchemaNames(n, *db);
    // Functions, collations, system tables and keywords belong to the connection and not to the
    // schema, so they are added only here. schemaNames starts from a copy of this set and then
    // needs nothing but the schema names of its scratch database.
    AddConnectionNames(n, *db);
    return n;
  }();
  return names;
}

// A trace callback for sqlite3_trace_v2 that collects the statements changing the schema. The
// context is the caller's QStringList, which must outlive the tracing. Statements are appended as
// they start to run, so the list keeps the order in which they can be run again.
int recordDdl(unsigned type, void* context, void*, void* text) {
  if (type != SQLITE_TRACE_STMT) return 0;
  // SQLite owns the text and keeps it only for the time of the call, so it is copied into a
  // QString. Trimming matters for the test below: a statement written with a leading line break or
  // indent would otherwise not start with its keyword.
  const QString sql = QString::fromUtf8(static_cast<const char*>(text)).trimmed();
  // INSERT, UPDATE and SELECT statements are passed over, since they make no new names. A text can
  // start with only one of the three words, so it is appended at most once.
  for (const char* head : {"CREATE", "ALTER", "DROP"})
    if (sql.startsWith(QLatin1String(head), Qt::CaseInsensitive)) static_cast<QStringList*>(context)->append(sql);
  return 0;
}

// The names of a new database and, on top, every table, column and index the
// upgrade steps make on their way from the oldest version: the file's own
// schema and the steps' statements are run again one by one in a scratch
// database, read after each.
SqlNames schemaNames() {
  // A copy, so that the names of the upgrade are added to this set alone and the shared one keeps
  // just the names of a new database, which the small cases below compare with.
  SqlNames names = newDatabaseNames();
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  prompts.button(MsgResult::Yes);  // the upgrade of a file below 69 asks first
  // The version given here and the one passed to UpgradeSchemaLadder below have to be the same
  // number, as the ladder is told where to start and the file must have the schema of that
  // version.
  const OldSchemaFixture fx = MakeOldSchemaDatabase(dir.filePath("v33.mdb"), 33);
  QStringList statements;
  // UpgradeSchemaLadder is given a version and no database, and is meant to work on
  // CurrentDatabase. The global is therefore set to the old file for the upgrade, and the earlier
  // value is held here until it is put back.
  auto previous = std::move(CurrentDatabase);
  CurrentDatabase = Database::open(fx.path);
  // The file's own schema comes first in the list, since the upgrade's ALTER and DROP statements
  // need its tables. Indexes that SQLite makes itself for a key have no SQL text and are left out.
  // The comparison type = 'index' gives 0 for a table and 1 for an index, so all indexes follow
  // the tables they are on, and rowid orders the entries within each group.
  for (Recordset rs = CurrentDatabase->openRecordset(
           "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type = 'index', rowid");
       !rs.eof(); rs.moveNext())
    statements << rs.text(0);
  // Tracing starts only after the old schema has been read, so the statements of the upgrade are
  // appended behind it in the same list. The callback holds a pointer to this local list, and it
  // must be taken off again before the list goes away.
  sqlite3_trace_v2(CurrentDatabase->handle(), SQLITE_TRACE_STMT, &recordDdl, &statements);
  EXPECT_TRUE(UpgradeSchemaLadder(33));
  // An empty mask with no callback ends the tracing, while the connection is still reachable
  // through CurrentDatabase and the list still exists.
  sqlite3_trace_v2(CurrentDatabase->handle(), 0, nullptr, nullptr);
  // This comes before the end of the function, where dir removes the folder with the old file in
  // it.
  CurrentDatabase = std::move(previous);
  auto scratch = Database::openMemory();
  // The names are read after each statement and not once at the end, because a later step may drop
  // or rename what an earlier one made. If one step creates a column and a later one drops it, the
  // finished schema no longer shows it, but the code of the upgrade still spells it out.
  for (const QString& sql : statements) {
    try {
      // A statement that fails is reported with its text and the loop goes on, so that one run
      // shows every statement that can't be repeated rather than only the first.
      scratch->executeChecked(sql);
    } catch (const DbError& e) {
      ADD_FAILURE() << "The upgrade's statement could not be run again: " << sql.toStdString() << ": "
                    << e.message().toStdString();
    }
    // The call only adds to the set, so names that a statement has just removed from the scratch
    // database stay known, and names met again change nothing.
    AddSchemaNames(names, *scratch);
  }
  return names;
}

// A file that can't be opened gives an empty string, the same as an empty file. The callers pass
// only paths that a directory listing has just returned.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One case: a piece of C++ source, read as the only file of its folder, and the faults expected
// from it. The faults are compared as a whole list, so their order and exact wording count, and an
// empty list means that nothing may be reported.
struct NamesCase {
  const char* what;
  const char* source;
  QStringList faults;
};

class ColumnNames : public ::testing::TestWithParam<NamesCase> {};

// The file has an empty name, so a fault starts with its line number: "2: field Titel" and not
// "File.cpp:2: field Titel". The names are those of a new database; columns that only the upgrade
// knows are unknown here.
TEST_P(ColumnNames, AreCheckedAgainstTheSchema) {
  EXPECT_EQ(FindUnknownNames({{QString(), QString::fromUtf8(GetParam().source)}}, newDatabaseNames()).faults,
            GetParam().faults)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ColumnNames,
    ::testing::Values(
        NamesCase{"a sound statement and its fields",
                  "Recordset rs = db.openRecordset(QStringLiteral(\"SELECT Title, SortTitle FROM Profiles \"\n"
                  "                                              \"WHERE ProfileID = ? AND ColType = 'Owned'\"), {id});\n"
                  "x = rs.text(QStringLiteral(\"Title\")) + FlagColumn(rs, \"SortTitle\");\n",
                  {}},
        NamesCase{"a misspelt column in SQL and in a field",
                  "Recordset rs = db.openRecordset(QStringLiteral(\"SELECT Titel FROM Profiles WHERE ProfileID = ?\"));\n"
                  "const QString t = rs.text(QStringLiteral(\"Titel\"));\n",
                  {"1: SQL Titel", "2: field Titel"}},
        NamesCase{"a misspelt table, a qualified column and a function",
                  "db.execute(\"DELETE FROM Profile WHERE ProfileID = ?\", {id});\n"
                  "db.execute(\"SELECT p.Titel, Lenght(p.Title) FROM Profiles p\");\n",
                  {"1: SQL Profile", "2: SQL Titel", "2: SQL Lenght"}},
        NamesCase{"a piece of SQL joined by code",
                  "QString sql = QStringLiteral(\"SELECT * FROM Episodes\") + where +\n"
                  "              QStringLiteral(\" AND Seasn = ? ORDER BY EpisodeNo\");\n",
                  {"2: SQL Seasn"}},
        NamesCase{"a field passed with its record set, and one read through a pointer",
                  "bool FlagColumn(const Recordset& rs, const QString& column);\n"
                  "void f(const Recordset& held, Recordset* next) {\n"
                  "  out << FlagColumn(held, QStringLiteral(\"IsVoise\")) << next->integer(\"Position\");\n"
                  "  out << next->value(QLatin1String(\"Postion\")) << IsLocked(held, \"Entire\");\n}\n",
                  {"3: field IsVoise", "4: field Postion"}},
        NamesCase{"names the SQL defines: result names, aliases, common tables, system tables",
                  "Recordset rs = db.openRecordset(\"SELECT COUNT(*) AS n, MAX(e.Season) top FROM Episodes e \"\n"
                  "  \"WHERE e.SeriesID IN (SELECT s.SeriesID FROM TVSeries s)\");\n"
                  "n = rs.integer(\"n\") + rs.integer(\"top\");\n"
                  "db.execute(\"WITH years(Name, Born) AS (SELECT Name, BirthYear FROM CastCrew) \"\n"
                  "  \"SELECT y.Name, y.Born FROM years y\");\n"
                  "Recordset ix = db.openRecordset(\"SELECT name, sql FROM sqlite_master WHERE type = 'index'\");\n"
                  "s = ix.text(\"sql\") + ix.text(\"name\");\n"
                  "db.scalar(\"SELECT \\\"unique\\\" FROM pragma_index_list(?) WHERE origin = 'pk'\", {t});\n"
                  "sql += QStringLiteral(\" FROM Profiles p INNER JOIN \") + table + QStringLiteral(\" j ON p.ProfileID = j.ProfileID\");\n",
                  {}},
        NamesCase{"SQL's own words: functions of the program, collations, parameters, texts filled in, pragmas",
                  "db.execute(\"SELECT IIf(Won, 1, 0), Nz(Nominee, ''), Title COLLATE NOCASE, rowid FROM Awards, Profiles \"\n"
                  "  \"WHERE Award = ?1 AND Year = :year AND %1 = ? AND \\\"%2\\\" LIKE 'Titel%' -- Titel\\n\");\n"
                  "db.execute(\"PRAGMA temp_store = MEMORY\");\n",
                  {}},
        NamesCase{"a column of another table than the text names",
                  "db.execute(\"SELECT * FROM VideoFormat WHERE EpisodeNo = ?\", {n});\n"
                  "db.execute(\"SELECT e.Title FROM Episodes e JOIN Profiles p ON p.Season = e.Season\");\n"
                  "db.execute(\"UPDATE Profiles SET Title = ? WHERE ProfileID IN \"\n"
                  "           \"(SELECT ProfileID FROM Episodes WHERE EpisodeNo = ? AND Title <> '')\");\n",
                  {"1: SQL EpisodeNo, not in VideoFormat", "2: SQL Title, not in Episodes", "2: SQL Season, not in Profiles"}},
        NamesCase{"texts that leave tables to code read any table's columns, but an alias's are its table's",
                  "db.execute(QStringLiteral(\"SELECT * FROM %1 WHERE EpisodeNo = ?\").arg(table));\n"
                  "db.execute(\"SELECT EpisodeNo FROM \" + table + \" WHERE Season = ?\");\n"
                  "sql += \" AND Title <> '' AND ProfileID IN (SELECT ProfileID FROM Genres)\";\n"
                  "sql = \"SELECT Title FROM Profiles p WHERE \" + filter;\n"
                  "sql += \" p.Title <> '' AND EXISTS (SELECT 1 FROM Genres g WHERE g.ProfileID = p.ProfileID)\";\n"
                  "sql = QStringLiteral(\"SELECT Title, EpisodeNo FROM Profiles p \") + joins +\n"
                  "      QStringLiteral(\" WHERE Season = ?\");\n"
                  "sql += \" INNER JOIN Episodes e ON e.SeriesID = p.ProfileID WHERE Title <> e.Title\";\n",
                  {"8: SQL Title, not in Episodes"}},
        NamesCase{"a record set reads the columns of the tables its SQL names",
                  "Recordset rs = db.openRecordset(QStringLiteral(\"SELECT * FROM VideoFormat WHERE ProfileID = ?\"), {id});\n"
                  "a = rs.value(QStringLiteral(\"LetterBox\")).toBool() || rs.text(\"EpisodeNo\") == n;\n"
                  "rs = db.openRecordset(\"SELECT e.*, p.Title FROM Episodes e, Profiles p\");\n"
                  "b = rs.text(\"EpisodeNo\") + rs.text(\"Title\") + rs.text(\"LetterBox\");\n"
                  "for (Recordset all = db.openRecordset(\"SELECT * FROM \" + table); !all.eof(); all.moveNext())\n"
                  "  c = all.text(\"LetterBox\") + all.text(\"EpisodeNo\");\n"
                  "void f(Recordset& rs) { d = rs.text(\"EpisodeNo\") + rs.text(flag ? \"Genre\" : \"Genra\"); }\n"
                  "Recordset added = db.openTable(QStringLiteral(\"Episodes\"));\n"
                  "added.setValue(QStringLiteral(\"ColType\"), t);\n"
                  "const QString sql = isEpisode ? QStringLiteral(\"SELECT * FROM TVCastCrew WHERE %1\")\n"
                  "                              : QStringLiteral(\"SELECT * FROM CastCrew WHERE %1\");\n"
                  "for (Recordset credits = db.openRecordset(sql.arg(kind)); !credits.eof(); credits.moveNext())\n"
                  "  x = credits.text(\"IsRegular\") + credits.text(\"Genre\");\n"
                  "void g(const QString& sql) { Recordset given = db.openRecordset(sql); y = given.text(\"Genre\"); }\n",
                  {"2: field EpisodeNo, not in VideoFormat", "4: field LetterBox, not in Episodes, Profiles",
                   "7: field Genra", "9: field ColType, not in Episodes", "13: field Genre, not in CastCrew, TVCastCrew"}},
        NamesCase{"the row a record editor holds, opened on a table or on one the code chooses",
                  "void load(Loaded& d, bool isEpisode) {\n"
                  "  d.row = EditedRow::Blank(db, QStringLiteral(\"Episodes\"));\n"
                  "  d.row.setValue(QStringLiteral(\"EpisodeNo\"), n);\n"
                  "  d.row.setValue(QStringLiteral(\"ColType\"), t);\n"
                  "  d.row = EditedRow::Open(db, QStringLiteral(\"Profiles\"), id);\n"
                  "  d.row.setValue(QStringLiteral(\"ColType\"), t);\n"
                  "  d.row = EditedRow::Open(db, isEpisode ? episodes : profiles, id);\n"
                  "  d.row.setValue(\"ColTyp\", t);\n}\n"
                  "struct Loaded { EditedRow row; };\n"
                  "void save(EditedRow& row_) {\n"
                  "  EditedRow editedRow = row_;\n"
                  "  x = editedRow.value(QStringLiteral(\"EpisodNo\")).toString() + row_.displayText(\"Airdate\");\n"
                  "  row_.setText(isEpisode ? QStringLiteral(\"EpisodeTitle\") : QStringLiteral(\"Titel\"), text);\n"
                  "  y = row_.value(\"LetterBox\");\n}\n",
                  {"4: field ColType, not in Episodes", "8: field ColTyp", "13: field EpisodNo", "14: field Titel",
                   "15: field LetterBox, not in Episodes, Profiles"}},
        NamesCase{"texts that only quote SQL, and other lookups by name",
                  "message(\"This query changes data. Only a SELECT query can be used as a row source.\");\n"
                  "label(\"Example: SELECT Name FROM Cast WHERE Name LIKE 'An*'\");\n"
                  "static const QRegularExpression re(\"^\\\\s*SELECT\\\\s+\");\n"
                  "// db.execute(\"DELETE FROM Titels\");\n"
                  "x = settings.value(\"Titel\") + map.value(QStringLiteral(\"Titel\"));\n",
                  {}}));

// The literals as the check reads them: joined where the compiler joins them,
// escapes decoded, those of comments and preprocessor lines left out.
TEST(SchemaColumnNames, ReadsLiteralsAsTheCompilerJoinsThem) {
  const QList<SourceLiteral> literals = StringLiterals(
      "#include \"a.h\"\nx = QStringLiteral(\"SELECT \" /* c */ \"Title\"\n  \" FROM\\tProfiles\") + u\"\\\"q\\\"\";\n"
      "// \"no\"\ny = R\"(raw \"text\")\" \"!\"; z = '\"'; n = 1'000;\nw = \"last\";\n");
  QStringList seen;
  for (const SourceLiteral& l : literals) seen << QString::number(l.line) + ": " + l.text;
  EXPECT_EQ(seen, (QStringList{"2: SELECT Title FROM\tProfiles", "3: \"q\"", "5: raw \"text\"!", "6: last"}));
}

// What one file of a folder defines counts for the others: a sort
// expression with its name, kept in one file and used in another.
TEST(SchemaColumnNames, AFolderSharesItsDefinitions) {
  // RealSort is defined by an AS in Site.cpp and used in Lists.cpp, both in the SQL and as a
  // field, and is accepted in both places. RealSrot beside it shows that the fields of that record
  // set are really checked.
  const QList<SourceFile> folder{
      {"Site.cpp", "const QString kSort = \"CASE WHEN p.SortTitle <> '' THEN p.SortTitle END AS RealSort\";\n"},
      {"Lists.cpp", "Recordset rs = db.openRecordset(\"SELECT \" + kSort + \", p.* FROM Profiles p ORDER BY RealSort\");\n"
                    "list << rs.text(\"RealSort\") << rs.text(\"RealSrot\");\n"}};
  EXPECT_EQ(FindUnknownNames(folder, newDatabaseNames()).faults, QStringList{"Lists.cpp:2: field RealSrot"});
}

// A row a header declares (the record of a context struct) is read in the
// files that include the header, directly or through another, and only there.
TEST(SchemaColumnNames, ARowAHeaderDeclaresIsReadWhereItIsIncluded) {
  // SkinTextTags.cpp reaches the declaration of record through two headers, so its fields are
  // checked, and both sides of the conditional are: EpisodeNo passes and UPS is reported.
  // SkinNotes.cpp includes neither header, so its record is not taken for a row and its "Titel"
  // goes unreported.
  const QList<SourceFile> folder{
      {"skins/SkinParser.h", "class Recordset;\nstruct SkinContext {\n  Recordset& record;\n  bool isEpisode;\n};\n"},
      {"skins/SkinTextTags.h", "#include \"skins/SkinParser.h\"\nQString GetDPTitle(const SkinContext& ctx);\n"},
      {"skins/SkinTextTags.cpp",
       "#include \"skins/SkinTextTags.h\"\n"
       "QString GetDPTitle(const SkinContext& ctx) {\n"
       "  return ctx.record.text(QStringLiteral(\"Titel\")) + ctx.record.text(QStringLiteral(\"Title\")) +\n"
       "         ctx.record.text(ctx.isEpisode ? QStringLiteral(\"EpisodeNo\") : QStringLiteral(\"UPS\"));\n}\n"},
      {"skins/SkinNotes.cpp", "#include \"core/Settings.h\"\nQString note() { return record.text(\"Titel\"); }\n"}};
  EXPECT_EQ(FindUnknownNames(folder, newDatabaseNames()).faults,
            (QStringList{"skins/SkinTextTags.cpp:3: field Titel", "skins/SkinTextTags.cpp:4: field UPS"}));
}

// Every source file of the program, folder by folder.
TEST(SchemaColumnNames, EveryNameTheSourcesUseIsInTheSchema) {
  SqlNames names = schemaNames();
  // Names are kept in lower case, hence "awardid". The assertion ends the test at once when the
  // names of the upgrade are absent, as the faults that followed would then point at sources that
  // are right.
  ASSERT_TRUE(names.columns.contains("awardid")) << "the upgrade's older columns are read";
  const QDir src(sourcePath("src"));
  ASSERT_TRUE(src.exists()) << src.path().toStdString();
  // All folders are read before any is checked. A header in a late folder can declare a column
  // helper that a file in an early folder calls, so names must be complete before the first call
  // of FindUnknownNames.
  std::vector<std::pair<QString, QList<SourceFile>>> folders;
  // Each folder directly under src becomes one list, because the SQL definitions of a folder count
  // for all of its files. Sorting by name keeps the order of the reported faults the same on every
  // system.
  for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QList<SourceFile> files;
    const QDir dir(src.filePath(folder));
    for (const QString& file : dir.entryList({"*.cpp", "*.h"}, QDir::Files, QDir::Name)) {
      // The name has the form "skins/SkinParser.h", as the sources write it in their include
      // lines, which lets a header of the folder be matched with the files that include it.
      files.append({folder + '/' + file, readText(dir.filePath(file))});
      if (file.endsWith(".h")) AddColumnHelpers(names, files.last().text);
    }
    folders.emplace_back(folder, files);
  }
  QStringList faults;
  int sqlTexts = 0, fields = 0;
  for (const auto& [folder, files] : folders) {
    const UnknownNames found = FindUnknownNames(files, names);
    sqlTexts += found.sqlTexts;
    fields += found.fields;
    faults += found.faults;
  }
  EXPECT_TRUE(faults.isEmpty()) << "Names that no table of the schema has, or not the table they are read from:\n"
                                << faults.join('\n').toStdString();
  // (A reading that found nothing would pass on any tree.)
  EXPECT_GT(sqlTexts, 0);
  // Fields are counted apart from SQL texts, since the check could still find statements while it
  // recognised no record set or edited row at all.
  EXPECT_GT(fields, 0);
}

// The tables of a title's child rows as ChildRows reads them, with each
// table's owner column and stored order.
QList<ChildTable> childTables() {
  QList<ChildTable> out;
  // A text such as "FROM Discs WHERE ProfileID = ? ORDER BY DiscNo" gives the table, the owner
  // column and the order terms. Further conditions may stand between the owner and the ORDER BY,
  // but the comparison with the owner has to come first after WHERE.
  static const QRegularExpression form(R"(FROM (\w+) WHERE (\w+) = \?.* ORDER BY (.+)$)");
  // The loop counts through the enum, so it relies on Genres being the first list, EpisodeCrew the
  // last and the values between them having no gaps. A list placed outside these two is not read
  // here until the bounds are moved.
  for (int list = int(ChildList::Genres); list <= int(ChildList::EpisodeCrew); ++list) {
    const auto m = form.match(ChildRowsSql(ChildList(list)));
    EXPECT_TRUE(m.hasMatch()) << ChildRowsSql(ChildList(list)).toStdString();
    // FindChildRowReads expects lower case. The order is cut at a comma with one space:
    // "EventTimeStamp, UserID" becomes the two terms eventtimestamp and userid, which can then be
    // compared one by one as a leading part.
    const ChildTable t{m.captured(1).toLower(), m.captured(2).toLower(), m.captured(3).toLower().split(", ")};
    // When several lists read the same table under different conditions, the table is kept once,
    // with the owner and order of the first of them.
    if (std::none_of(out.begin(), out.end(), [&](const ChildTable& c) { return c.table == t.table; })) out << t;
  }
  return out;
}

// Built like NamesCase, but a fault here is a line and a table, such as "3: Discs".
struct ChildReadCase {
  const char* what;
  const char* source;
  QStringList faults;
};

class ChildRowReads : public ::testing::TestWithParam<ChildReadCase> {};

TEST_P(ChildRowReads, AreReportedOutsideChildRows) {
  EXPECT_EQ(FindChildRowReads({{QString(), QString::fromUtf8(GetParam().source)}}, newDatabaseNames(), childTables()),
            GetParam().faults)
      << GetParam().what;
}

// Direction counts and spelling does not: Events by EventTimeStamp DESC is reported, while rowid
// COLLATE BINARY ASC passes as plain rowid. A LIMIT without an order is reported when a column is
// read ("4: Genres") but not for SELECT 1, which only asks whether a row exists. BoxSet is owned
// through BoxSetID, so a read by ChildID in any order is no fault. In the second case the text
// ends at ORDER BY and code adds the key, which is enough for a report.
INSTANTIATE_TEST_SUITE_P(
    Sources, ChildRowReads,
    ::testing::Values(
        ChildReadCase{"an owner's rows in an order of their own: by title, by their place, the last row",
                      "db.openRecordset(\"SELECT p.* FROM Profiles p INNER JOIN BoxSet b ON p.ProfileID = b.ChildID \"\n"
                      "                 \"WHERE b.BoxSetID = ? ORDER BY p.SortTitle, p.Title\", {id});\n"
                      "db.openRecordset(\"SELECT Flipper FROM Discs WHERE ProfileID = ? ORDER BY rowid DESC LIMIT 1\", {id});\n"
                      "db.openRecordset(\"SELECT Genre FROM Genres WHERE ProfileID = ? LIMIT 1\", {id});\n"
                      "db.openRecordset(\"SELECT * FROM Events WHERE ProfileID = ? ORDER BY EventTimeStamp DESC\", {id});\n"
                      "db.openRecordset(\"SELECT * FROM Tags WHERE ProfileID = ? ORDER BY TagName\", {id});\n",
                      {"1: BoxSet", "3: Discs", "4: Genres", "5: Events", "6: Tags"}},
        ChildReadCase{"an order that code adds, or a sort key the text computes",
                      "SkinRows(QStringLiteral(\"SELECT p.* FROM BoxSet b INNER JOIN Profiles p ON p.ProfileID = b.ChildID \"\n"
                      "                        \"WHERE b.BoxSetID = ? ORDER BY \") + key, {id});\n"
                      "db.openRecordset(QStringLiteral(\"SELECT \") + sortKey + QStringLiteral(\" AS RealSort, m.Title \"\n"
                      "                 \"FROM BoxSet b, Profiles m WHERE b.BoxSetID = ? ORDER BY 1\"), {id});\n",
                      {"1: BoxSet", "3: BoxSet"}},
        ChildReadCase{"the stored order or a leading part of it, qualified or not, with a collation",
                      "db.openRecordset(\"SELECT * FROM Discs WHERE ProfileID = ? ORDER BY DiscNo\", {id});\n"
                      "db.openRecordset(\"SELECT * FROM CastCrew c WHERE c.ProfileID = ? AND IsCast = 1 ORDER BY c.Position\", {id});\n"
                      "db.openRecordset(\"SELECT * FROM Events WHERE ProfileID = ? ORDER BY EventTimeStamp, UserID\", {id});\n"
                      "db.openRecordset(\"SELECT Genre FROM Genres WHERE ProfileID = ? ORDER BY rowid COLLATE BINARY ASC\", {id});\n",
                      {}},
        ChildReadCase{"no list of one owner: a read without an order, another owner, many owners, writes",
                      "db.openRecordset(\"SELECT Region FROM Regions WHERE ProfileID = ?\", {id});\n"
                      "db.scalar(\"SELECT 1 FROM Tags WHERE ProfileID = ? AND FullyQualifiedName = ?\", {id, path});\n"
                      "db.scalar(\"SELECT 1 FROM Events WHERE ProfileID = ? AND EventType = 'Returned' LIMIT 1\", {id});\n"
                      "db.openRecordset(\"SELECT * FROM BoxSet WHERE ChildID = ? ORDER BY BoxSetID\", {id});\n"
                      "db.openRecordset(\"SELECT c.* FROM CastCrew c, Profiles p WHERE c.ProfileID = p.ProfileID ORDER BY Name\");\n"
                      "db.execute(\"DELETE FROM Genres WHERE ProfileID = ?\", {id});\n"
                      "db.openRecordset(\"SELECT DISTINCT Genre FROM Genres ORDER BY Genre\");\n",
                      {}}));

}  // namespace

// The reads of a title's child rows that show them in an order of their own
// on purpose: lists of a box set's contents sorted by title for the reader,
// and the newest event first. Every other read of one title's child rows
// goes through ChildRows, or reads them in their stored order.
struct ChildReadByDesign {
  // The path below src with a forward slash, exactly as the walk in the test builds it from folder
  // and file name.
  const char* file;
  // Spelled as the fault spells it, since the comparison heeds upper and lower case.
  const char* table;
  // For the reader of this table; the test compares only the file and the table.
  const char* why;
};
// An entry stands for a file and a table, not for a single statement, so it covers every reordered
// read of that table in that file. Each entry must match at least one read, or the test below
// fails.
const ChildReadByDesign kChildReadsByDesign[] = {
    {"skins/SkinRecordTags.cpp", "BoxSet", "the CHILDREN tag lists a box set's contents by title"},
    {"skins/SkinRecordTags.cpp", "Events", "LASTWATCHED: the newest viewing"},
    {"skins/SkinHeaderVars.cpp", "Events", "DP_LastWatched: the newest viewing"},
    {"htmlexport/HTMLExportRun.cpp", "BoxSet", "a box set's page lists its contents in the site's order"},
    {"display/Appearances.cpp", "BoxSet", "the contents pane lists a box set's titles by title"},
    {"display/ProfileDisplay.cpp", "BoxSet", "a box set's credits, child by child in title order"},
    {"export/Profiler3Export.cpp", "Events", "the 3.x file lists a title's events newest first"},
};

TEST(ChildRowReads, EveryReadOfATitlesChildRowsKeepsTheirStoredOrder) {
  // Column helpers are not collected here, because this check looks at SQL texts and not at field
  // names. One pass is therefore enough, and each folder is checked as soon as it has been read.
  SqlNames names = schemaNames();
  const QList<ChildTable> tables = childTables();
  // childTables lists a table once, so this counts different tables. With few or none of them the
  // search below would have little to find and would pass without having checked much.
  ASSERT_GE(tables.size(), 12);
  const QDir src(sourcePath("src"));
  ASSERT_TRUE(src.exists()) << src.path().toStdString();
  QStringList faults;
  // The indexes of the entries in kChildReadsByDesign that matched a read; a set, as one entry may
  // match several.
  QSet<int> used;
  for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QList<SourceFile> files;
    const QDir dir(src.filePath(folder));
    for (const QString& file : dir.entryList({"*.cpp", "*.h"}, QDir::Files, QDir::Name)) {
      if (folder == "database" && file.startsWith("ChildRows.")) continue;  // the reader itself
      files.append({folder + '/' + file, readText(dir.filePath(file))});
    }
    for (const QString& fault : FindChildRowReads(files, names, tables)) {
      // From a fault such as "skins/SkinRecordTags.cpp:12: BoxSet" this takes the part before the
      // first colon and the part after the first colon with a space. The line number is dropped,
      // so an entry stays valid when code above the read grows or shrinks.
      const QString file = fault.section(':', 0, 0), table = fault.section(": ", 1);
      const auto byDesign = std::find_if(std::begin(kChildReadsByDesign), std::end(kChildReadsByDesign),
                                         [&](const ChildReadByDesign& d) { return file == d.file && table == d.table; });
      // A read with no entry is a fault and keeps its full text with the line number for the
      // message; a read with an entry only marks that entry as used.
      if (byDesign == std::end(kChildReadsByDesign)) faults << fault;
      else used.insert(int(byDesign - std::begin(kChildReadsByDesign)));
    }
  }
  EXPECT_TRUE(faults.isEmpty()) << "Reads of a title's child rows outside ChildRows, in an order other than the "
                                   "stored one:\n"
                                << faults.join('\n').toStdString();
  // (An entry that no read needs any more goes.)
  for (int i = 0; i < int(std::size(kChildReadsByDesign)); ++i)
    EXPECT_TRUE(used.contains(i)) << kChildReadsByDesign[i].file << " " << kChildReadsByDesign[i].table;
}
