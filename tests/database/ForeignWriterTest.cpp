// Another SQLite program that writes a collection sorts the new index
// entries by SQLite's own NOCASE, not by the program's dictionary order. The
// program notices on open that somebody else wrote the file since it last
// closed it, and builds the indexes again once.
#include <QFile>
#include <sqlite3.h>

#include "DatabaseFilesFixture.h"
#include "core/Trace.h"

using dbfiles_test::Env;

namespace {

// Writes through a plain SQLite connection: SQLite's NOCASE, no functions of ours.
void writeWithPlainSqlite(const QString& path, const char* sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(raw);
}

QString traceText() {
  QFile f(TraceLogFile());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(ForeignWriter, RowsWrittenByAnotherSqliteProgramAreIndexedAgainOnTheNextOpen) {
  Env env;
  DebugLevel = TraceLevel::Error;
  const QString path = env.makeDatabase("Films.mdb");
  ASSERT_TRUE(OpenDatabase(path));
  for (const char* name : {"Arger", "Zorro", "Eclair", "Ärger"})
    CurrentDatabase->executeChecked("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, 'x', 0)",
                                    {QString::fromUtf8(name)});
  CloseCurrentDatabase();

  // Accented names: SQLite's NOCASE puts them after "Zorro", ours beside "E".
  writeWithPlainSqlite(path,
                       "INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Émile', 'y', 0), ('Åsa', 'y', 0)");
  {
    auto ours = Database::open(path);  // our collation, nothing rebuilt yet
    EXPECT_NE(ours->scalar("PRAGMA integrity_check").toString(), "ok");
  }

  const QString traceBefore = traceText();
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_EQ(CurrentDatabase->scalar("PRAGMA integrity_check").toString(), "ok");
  const QString traced = traceText().mid(traceBefore.size());
  EXPECT_TRUE(traced.contains("written by another program")) << traced.toStdString();
  // The index finds the rows by our rules ("émile" = "Émile").
  EXPECT_EQ(CurrentDatabase->scalar("SELECT CommonName FROM Alias WHERE AliasName = 'émile'").toString(), "y");
  EXPECT_EQ(CurrentDatabase->scalar("SELECT group_concat(AliasName, ',') FROM (SELECT AliasName FROM Alias "
                                    "ORDER BY AliasName)").toString(),
            QString::fromUtf8("Arger,Ärger,Åsa,Eclair,Émile,Zorro"));
  CloseCurrentDatabase();

  // Closed and opened by the program alone: nothing to build again.
  const QString traceMiddle = traceText();
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_FALSE(traceText().mid(traceMiddle.size()).contains("written by another program"));
  // The program's own writes while the file is open do not count as another's.
  CurrentDatabase->executeChecked("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Nina', 'z', 0)");
  CloseCurrentDatabase();
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_FALSE(traceText().mid(traceMiddle.size()).contains("written by another program"));
  CloseCurrentDatabase();
}
