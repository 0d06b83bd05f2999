// Another SQLite program that writes a collection sorts the new index
// entries by SQLite's own NOCASE, not by the program's dictionary order. The
// program notices on open that somebody else wrote the file since it last
// closed it, and builds the indexes again once.
#include <gtest/gtest.h>

#include <QFile>
#include <sqlite3.h>

#include "DatabaseFilesFixture.h"
#include "core/Trace.h"

using dbfiles_test::Env;

namespace {

// Writes through a plain SQLite connection: SQLite's NOCASE, no functions of ours.
void writeWithPlainSqlite(const QString& path, const QByteArray& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &error);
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
  for (int i = 1; i <= 50; ++i)
    for (const char* name : {"Alpha", "Emma", "Zed"})
      CurrentDatabase->executeChecked("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, 'x', 0)",
                                      {QString::asprintf("%s %02d", name, i)});
  CloseCurrentDatabase();

  // Accented names: SQLite's NOCASE puts them after every ASCII name, ours
  // beside their letters ("Émile" before "Emma").
  QString values = "('Åsa', 'y', 0)";
  for (int i = 1; i <= 50; ++i) values += QString::asprintf(", ('Émile %02d', 'y', 0)", i);
  writeWithPlainSqlite(path, ("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES " + values).toUtf8());
  {
    auto ours = Database::open(path);  // our collation, nothing rebuilt yet
    EXPECT_NE(ours->scalar("PRAGMA integrity_check").toString(), "ok");
  }

  const QString traceBefore = traceText();
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_EQ(CurrentDatabase->scalar("PRAGMA integrity_check").toString(), "ok");
  const QString traced = traceText().mid(traceBefore.size());
  EXPECT_TRUE(traced.contains("written by another program")) << traced.toStdString();
  // The index finds the rows by our rules ("émile 07" = "Émile 07") and in our order.
  EXPECT_EQ(CurrentDatabase->scalar("SELECT CommonName FROM Alias WHERE AliasName = 'émile 07'").toString(), "y");
  EXPECT_EQ(CurrentDatabase->scalar("SELECT group_concat(AliasName, ',') FROM (SELECT AliasName FROM Alias "
                                    "ORDER BY AliasName LIMIT 3 OFFSET 50)").toString(),
            QString("Åsa,Émile 01,Émile 02"));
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
