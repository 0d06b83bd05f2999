// Every import that writes row by row or line by line into a collection that
// stops taking writes after it was opened (the disk fills, an I/O error):
// it stops at the first write the collection refuses, says so once, naming
// the cause and the collection, and leaves the collection as it was.
#include <QDir>
#include <functional>

#include "ExchangeFixture.h"
#include "database/Schema.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/IMDbImport.h"
#include "exchange/SideFiles.h"

namespace {

// Runs the imports against a collection on disk whose writes can be switched off through a write
// budget: -1 lifts the limit and 0 refuses the next write. The fixture fills the tables, each test
// snapshots them through the open connection, drops the budget to 0 for the length of one import
// and lifts it again before checking. The checks then compare the messages shown, the rows the
// connection reads and the file as a second connection finds it. The budget must be set before the
// collection is created, and a snapshot has to be taken before the budget falls.
struct RefusedWriteImport : ExchangeTest {
  QString path;
  // Builds its own collection instead of calling the base SetUp, because checkOnDisk needs a known
  // path to open a second time.
  void SetUp() override {
    DbFaults::setWriteBudget(-1);  // databases made from now on go through the fault seam
    path = file("films.mdb");
    CurrentDatabase = Database::create(path);
    CreateSchema(db());
    CurrentDatabaseFile = path;
    // Keys, titles and the year 1999 match what the import files below name, such as "Key_7" in
    // the links and "Film 7 (1999)" in the plot list, so those imports have rows to write for.
    for (int i = 1; i <= 40; ++i)
      sql("INSERT INTO Profiles (ProfileID, Title, ProdYear) VALUES (?, ?, 1999)",
          {QString("Key_%1").arg(i), QString("Film %1").arg(i)});
    // The side tables start with a row each, so an import that empties or overwrites a table
    // before its write is refused shows up as a lost or changed row.
    sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES "
        "('Oscar', 1990, 'Best', 'Film 1', 1, 'Somebody')");
    sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('Bobby', 'Robert', 0, '')");
    sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Yes', 'Ja')");
    sql("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Mine', 'SELECT 1')");
    sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'IMDb', 'tt1', '')");
  }
  void TearDown() override {
    // Lifted before the base TearDown, so that neither the clean-up nor the next test meets
    // refused writes.
    DbFaults::setWriteBudget(-1);
    CurrentDatabaseFile.clear();
    ExchangeTest::TearDown();
  }
  // Every row of every table, as the open connection reads them.
  QStringList everything() {
    // The rows are not sorted, so two snapshots are equal only if tables and rows also come back
    // in the same order.
    QStringList rows;
    for (const QString& table : db().tableNames()) {
      Recordset rs = db().openRecordset("SELECT * FROM \"" + table + "\"");
      for (; !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.value(i).toString();
        rows << table + ": " + cells.join('|');
      }
    }
    return rows;
  }
  // The file as another connection finds it.
  QString checkOnDisk() {
    // A separate connection sees only what was committed to the file, not what the first one still
    // holds open. SQLite's quick_check answers with the single row "ok" when it finds no damage.
    auto other = Database::openReader(path);
    return other->scalar("PRAGMA quick_check").toString();
  }
};

// A file of lines built from a pattern with %1 = 1 ... count.
QString numberedLines(const QString& pattern, int count) {
  QString text;
  // QString::arg replaces each occurrence of the marker, so "Alias %1;Common %1" with 7 gives
  // "Alias 7;Common 7".
  for (int i = 1; i <= count; ++i) text += pattern.arg(i) + "\r\n";
  return text;
}

}  // namespace

TEST_F(RefusedWriteImport, StopsAtTheFirstRefusedWriteWithOneMessageAndAWholeCollection) {
  struct Case {
    const char* name;
    const char* file;
    QString content;
    std::function<void(const QString&)> run;
  };
  QString xmlAwards = "<Awards>";
  // Forty awards, 1950 to 1989; the stored Oscar of 1990 is not among them, so an accepted write
  // would add to the table.
  for (int y = 1950; y < 1990; ++y)
    xmlAwards += QString("<Award Name=\"Oscar\" Year=\"%1\"><Category Name=\"Best\"><Movie Name=\"Film\" "
                         "Won=\"True\">Somebody</Movie></Category></Award>")
                     .arg(y);
  xmlAwards += "</Awards>";
  QString queries = "<SQLQueries>", infos = "<AdditionalInfos><AdditionalInfo Name=\"Note\">";
  for (int i = 1; i <= 40; ++i) {
    queries += QString("<SQLQuery><SQLName>Q%1</SQLName><SQLStatement>SELECT %1</SQLStatement></SQLQuery>").arg(i);
    infos += QString("<Info ID=\"Key_%1\">note %1</Info>").arg(i);
  }
  queries += "</SQLQueries>";
  infos += "</AdditionalInfo></AdditionalInfos>";
  QString plot = "CRC: 0x0  File: plot.list  Date: today\r\n\r\nTITLE\r\n=====\r\n\r\n";
  for (int i = 1; i <= 40; ++i) plot += QString("-------------------\r\nMV: Film %1 (1999)\r\nPL: Plot %1.\r\n").arg(i);
  plot += "-------------------\r\n";
  const Case cases[] = {
      {"text award file", "awards.txt", numberedLines("Film %1|||1990||Oscar|Best|X|Somebody", 40),
       [](const QString& f) { ImportAwardFileByString(f); }},
      {"XML award file", "awards.xml", xmlAwards, [](const QString& f) { ImportAwardFileByString(f); }},
      {"text alias file", "alias.txt", numberedLines("Alias %1;Common %1", 40),
       [](const QString& f) { ImportAliasFromFile(f, true); }},
      {"translation file", "language.txt", numberedLines("Original %1|Translation %1", 40),
       [](const QString& f) { ImportStringsFromFile(f); }},
      {"saved queries file", "queries.xml", queries, [](const QString& f) { ImportSQLFromFile(f); }},
      {"additional infos file", "infos.xml", infos, [](const QString& f) { ImportAdditionalInfos(f); }},
      {"IMDb links file", "links.txt", numberedLines("Key_%1|tt%1", 40),
       [this](const QString& f) {
         // The answer has to be queued before the import asks its question.
         prompts.button(MsgResult::No);
         ImportIMDbLinks(f);
       }},
      {"IMDb list", "plot.list", plot, [](const QString& f) { ImportIMDbData(f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(file(c.file), c.content.toUtf8());
    // Taken anew for each case, after its file is written and before writes are refused.
    const QStringList before = everything();
    prompts.asked.clear();
    // With nothing left in the budget, the very first write of the import is the one refused.
    DbFaults::setWriteBudget(0);
    c.run(file(c.file));
    DbFaults::setWriteBudget(-1);
    QStringList said;
    // Only notices with OK or OK and Cancel count as the report; the question of the links import
    // is not one.
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message && (r.buttons == MsgButtons::OK || r.buttons == MsgButtons::OKCancel))
        said << r.text;
    // An import that carried on after the refusal could report up to forty times. The assertion
    // also guards the index 0 used below.
    ASSERT_EQ(said.size(), 1) << said.join("\n---\n").left(2000).toStdString();
    EXPECT_TRUE(said[0].contains("The disk is full.")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QDir::toNativeSeparators(path))) << said[0].toStdString();
    // A transaction left open would swallow the next case's writes and hide from this connection
    // what is really committed.
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(checkOnDisk(), "ok");
  }
}

TEST_F(RefusedWriteImport, ARestoreOntoAFullDiskKeepsTheCollection) {
  const QString dump = file("Backup.xml");
  // Without a complete dump the restore would fail for another reason than the full disk.
  ASSERT_TRUE(ExportTables(dump).written);
  progress().Close();
  // This row is not in the dump, so a restore that had cleared or replaced the table would lose it
  // and fail the comparison below.
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Later', 'Added after the dump')");
  const QStringList before = everything();
  prompts.asked.clear();
  DbFaults::setWriteBudget(0);
  ImportTables(dump);
  DbFaults::setWriteBudget(-1);
  ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
  EXPECT_TRUE(messages()[0].contains("The disk is full.")) << messages()[0].toStdString();
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(checkOnDisk(), "ok");
}
