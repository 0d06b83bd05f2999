// Every table and column name the sources spell out (in SQL text and as the
// field names of record sets) exists in the schema as a new database and the
// upgrade of an old one make it. A renamed column is found here, not by a user
// who reaches the statement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <utility>
#include <vector>

#include "checks/SchemaColumnNames.h"
#include "core/Globals.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/SchemaFixture.h"
#include "support/TestSupport.h"

namespace {

const SqlNames& newDatabaseNames() {
  static const SqlNames names = [] {
    SqlNames n;
    auto db = Database::openMemory();
    CreateSchema(*db);
    AddSchemaNames(n, *db);
    AddConnectionNames(n, *db);
    return n;
  }();
  return names;
}

int recordDdl(unsigned type, void* context, void*, void* text) {
  if (type != SQLITE_TRACE_STMT) return 0;
  const QString sql = QString::fromUtf8(static_cast<const char*>(text)).trimmed();
  for (const char* head : {"CREATE", "ALTER", "DROP"})
    if (sql.startsWith(QLatin1String(head), Qt::CaseInsensitive)) static_cast<QStringList*>(context)->append(sql);
  return 0;
}

// The names of a new database and, on top, every table, column and index the
// upgrade steps make on their way from the oldest version: the file's own
// schema and the steps' statements are run again one by one in a scratch
// database, read after each.
SqlNames schemaNames() {
  SqlNames names = newDatabaseNames();
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  prompts.button(MsgResult::Yes);  // the upgrade of a file below 69 asks first
  const OldSchemaFixture fx = MakeOldSchemaDatabase(dir.filePath("v33.mdb"), 33);
  QStringList statements;
  auto previous = std::move(CurrentDatabase);
  CurrentDatabase = Database::open(fx.path);
  for (Recordset rs = CurrentDatabase->openRecordset(
           "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type = 'index', rowid");
       !rs.eof(); rs.moveNext())
    statements << rs.text(0);
  sqlite3_trace_v2(CurrentDatabase->handle(), SQLITE_TRACE_STMT, &recordDdl, &statements);
  EXPECT_TRUE(UpgradeSchemaLadder(33));
  sqlite3_trace_v2(CurrentDatabase->handle(), 0, nullptr, nullptr);
  CurrentDatabase = std::move(previous);
  auto scratch = Database::openMemory();
  for (const QString& sql : statements) {
    try {
      scratch->executeChecked(sql);
    } catch (const DbError& e) {
      ADD_FAILURE() << "The upgrade's statement could not be run again: " << sql.toStdString() << ": "
                    << e.message().toStdString();
    }
    AddSchemaNames(names, *scratch);
  }
  return names;
}

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct NamesCase {
  const char* what;
  const char* source;
  QStringList faults;
};

class ColumnNames : public ::testing::TestWithParam<NamesCase> {};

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
  const QList<SourceFile> folder{
      {"Site.cpp", "const QString kSort = \"CASE WHEN p.SortTitle <> '' THEN p.SortTitle END AS RealSort\";\n"},
      {"Lists.cpp", "Recordset rs = db.openRecordset(\"SELECT \" + kSort + \", p.* FROM Profiles p ORDER BY RealSort\");\n"
                    "list << rs.text(\"RealSort\") << rs.text(\"RealSrot\");\n"}};
  EXPECT_EQ(FindUnknownNames(folder, newDatabaseNames()).faults, QStringList{"Lists.cpp:2: field RealSrot"});
}

// Every source file of the program, folder by folder.
TEST(SchemaColumnNames, EveryNameTheSourcesUseIsInTheSchema) {
  SqlNames names = schemaNames();
  ASSERT_TRUE(names.columns.contains("awardid")) << "the upgrade's older columns are read";
  const QDir src(sourcePath("src"));
  ASSERT_TRUE(src.exists()) << src.path().toStdString();
  std::vector<std::pair<QString, QList<SourceFile>>> folders;
  for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QList<SourceFile> files;
    const QDir dir(src.filePath(folder));
    for (const QString& file : dir.entryList({"*.cpp", "*.h"}, QDir::Files, QDir::Name)) {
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
  EXPECT_TRUE(faults.isEmpty()) << "Names that no table of the schema has:\n" << faults.join('\n').toStdString();
  // (A reading that found nothing would pass on any tree.)
  EXPECT_GT(sqlTexts, 0);
  EXPECT_GT(fields, 0);
}

}  // namespace
