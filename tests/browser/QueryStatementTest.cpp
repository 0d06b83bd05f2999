// What the SQL query window runs of the text typed: the statement up to the
// first ";" outside strings, quoted names and comments, all of it; the text
// after that ";" gives the prompts' defaults. A string, quoted name or
// comment left open is said once, nothing runs, and no earlier result stays
// shown.
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "ResultListCells.h"
#include "browser/QueryResultList.h"
#include "browser/frmSQLQuery.h"
#include "platform/JetSql.h"
#include "shell/ClipboardExport.h"
#include "support/TestSupport.h"

namespace {
// Every profile as stored, in key order.
QList<QStringList> storedProfiles() {
  QList<QStringList> rows;
  Recordset rs = CurrentDatabase->openRecordset("SELECT ProfileID, Title, Notes FROM Profiles ORDER BY ProfileID");
  for (; !rs.eof(); rs.moveNext())
    rows << QStringList{rs.text("ProfileID"), rs.text("Title"), rs.text("Notes")};
  return rows;
}

// The profiles as the whole statement leaves them: run on its own, whole,
// then taken back.
QList<QStringList> profilesAfter(const QString& statement) {
  Transaction t(*CurrentDatabase);
  CurrentDatabase->executeChecked(translateJetSql(statement));
  return storedProfiles();
}

// The collection as stored: every table's and index's definition, then every profile.
QList<QStringList> storedCollection() {
  QList<QStringList> rows;
  for (Recordset rs = CurrentDatabase->openRecordset("SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
       !rs.eof(); rs.moveNext())
    rows << QStringList{rs.text("type"), rs.text("name"), rs.text("sql")};
  return rows + storedProfiles();
}

// The collection as the statement alone leaves it: run on its own, then taken back.
QList<QStringList> collectionAfter(const QString& statement) {
  Transaction t(*CurrentDatabase);
  CurrentDatabase->executeChecked(translateJetSql(statement));
  return storedCollection();
}

// The captions and rows the list shows.
QList<QStringList> shownResult(QueryResultView* list) {
  QStringList captions;
  for (int c = 0; c < ResultColumns(list); ++c) captions << ResultCaption(list, c);
  return QList<QStringList>{captions} + ResultTable(list);
}

// The captions and rows of the whole statement, read on its own.
QList<QStringList> wholeResult(const QString& statement) {
  Recordset rs = CurrentDatabase->openReadOnly(statement);
  const CopyTable t = TableOfRecordset(rs, true);
  return QList<QStringList>{t.captions} + QList<QStringList>(t.rows.begin(), t.rows.end());
}
}  // namespace

TEST_F(ShownBrowser, AStatementRunsWholeWithTheSemicolonsOfItsStringsNamesAndComments) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  c.profile("Key_16", "Love; Death", "Owned");
  c.profile("Key_17", "A;B", "Owned");
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  QueryResultView* list = q.listQueryResult();

  // Rows shown: exactly the rows of the whole statement.
  const char* const reads[] = {
      "SELECT count(*) FROM Profiles WHERE Title LIKE '*;*'",
      "SELECT ProfileID, Title FROM Profiles WHERE Title LIKE '*;*' ORDER BY ProfileID",
      "SELECT ProfileID FROM Profiles WHERE Title = 'Love; Death'",
      "SELECT ProfileID FROM Profiles WHERE Title = \"A;B\"",
      "SELECT Title AS [Title; Year], ProdYear FROM Profiles WHERE ProfileID = 'Key_2'",
      "SELECT ProfileID FROM Profiles -- those; with a semicolon\nWHERE Title LIKE '*;*' ORDER BY ProfileID",
      "SELECT ProfileID /* the key; nothing else */ FROM Profiles WHERE ProfileID = 'Key_2'",
      "SELECT ProfileID FROM Profiles WHERE Title = 'it''s; two' OR ProfileID = 'Key_17'",
  };
  for (const char* statement : reads) {
    SCOPED_TRACE(statement);
    SendTyped(&q, statement);
    EXPECT_EQ(q.textError()->toPlainText(), "");
    EXPECT_EQ(shownResult(list), wholeResult(statement));
  }
  EXPECT_TRUE(p.asked.empty());

  // The text after the statement's ";" still gives a prompt's default.
  SendTyped(&q, "SELECT ProfileID FROM Profiles WHERE Title = 'Love; Death' OR Title = $t$ ORDER BY ProfileID; $t$ \"Beta\"");
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].defaultValue, "Beta");
  EXPECT_EQ(shownResult(list), wholeResult("SELECT ProfileID FROM Profiles WHERE Title = 'Love; Death' OR "
                                           "Title = 'Beta' ORDER BY ProfileID"));
  p.asked.clear();

  // Rows changed: exactly those the whole statement changes.
  const char* const writes[] = {
      "UPDATE Profiles SET Notes = 'Lent to Sam; back in May' WHERE ProfileID = 'Key_3'",
      "DELETE FROM Profiles WHERE Title = \"A;B\"",
      "DELETE FROM Profiles WHERE Title LIKE '*;*'",
  };
  for (const char* statement : writes) {
    SCOPED_TRACE(statement);
    const QList<QStringList> before = storedProfiles();
    const QList<QStringList> expected = profilesAfter(statement);
    ASSERT_NE(expected, before);
    ASSERT_EQ(storedProfiles(), before);
    SendTyped(&q, statement);
    EXPECT_EQ(q.textError()->toPlainText(), "");
    EXPECT_EQ(storedProfiles(), expected);
  }
  EXPECT_TRUE(p.asked.empty());

  // A string, quoted name or comment left open: said once, no prompt, nothing runs.
  const char* const open[] = {
      "DELETE FROM Profiles WHERE Title LIKE '*;*",
      "DELETE FROM Profiles WHERE Title = \"Beta",
      "DELETE FROM Profiles WHERE [Title = 'Beta'",
      "DELETE FROM Profiles /* WHERE Title = 'Beta'",
      "DELETE FROM Profiles WHERE Title = 'it''s",
      "SELECT ProfileID FROM Profiles WHERE Title = '$t$; $t$ \"Beta\"",
  };
  const QList<QStringList> stored = storedProfiles();
  for (const char* statement : open) {
    SCOPED_TRACE(statement);
    SendTyped(&q, "SELECT ProfileID FROM Profiles ORDER BY ProfileID");
    SendTyped(&q, statement);
    EXPECT_EQ(q.textError()->toPlainText(), "the statement has an unclosed string");
    EXPECT_EQ(storedProfiles(), stored);
    // No earlier result as if it were its own.
    EXPECT_EQ(ResultColumns(list), 0);
    EXPECT_EQ(q.windowTitle(), q.baseCaption());
  }
  EXPECT_TRUE(p.asked.empty());
}

// A bracketed name that names no column is an error, said once, and nothing
// runs; of a text with a second statement only the first statement runs,
// whatever its names' quotes hold.
TEST_F(ShownBrowser, AMisspelledNameRunsNothingAndOnlyTheFirstStatementRuns) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  c.profile("Key_16", "Keep me", "Owned");
  frmSQLQuery q(&w);
  q.resize(900, 600);
  q.show();
  const struct {
    const char* typed;
    const char* refused;  // what the window says, when nothing runs
    const char* first;    // else the statement that runs
  } cases[] = {
      {"DELETE FROM Profiles WHERE [Titel] <> 'Keep me'", "no such column: Titel", nullptr},
      {"UPDATE Profiles SET Notes = 'gone' WHERE [ProfileIdd] <> 'x'", "no such column: ProfileIdd", nullptr},
      {"SELECT count(*) FROM Profiles WHERE [ProdYer] > 2000", "no such column: ProdYer", nullptr},
      {"UPDATE Profiles SET Notes = 'found' WHERE [Title] = 'Keep me'", nullptr,
       "UPDATE Profiles SET Notes = 'found' WHERE [Title] = 'Keep me'"},
      {"CREATE TABLE Scratch1(`--` INT); DELETE FROM Profiles", nullptr, "CREATE TABLE Scratch1(`--` INT)"},
      {"CREATE TABLE Scratch2(`it's` INT); DELETE FROM Profiles", nullptr, "CREATE TABLE Scratch2(`it's` INT)"},
      {"CREATE TABLE Scratch3(`a;b` INT); DELETE FROM Profiles", nullptr, "CREATE TABLE Scratch3(`a;b` INT)"},
      {"UPDATE Profiles SET Notes = 'seen' WHERE ProfileID = 'Key_3'; DELETE FROM Profiles", nullptr,
       "UPDATE Profiles SET Notes = 'seen' WHERE ProfileID = 'Key_3'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    const QList<QStringList> before = storedCollection();
    QList<QStringList> expected = before;
    if (k.first) {
      expected = collectionAfter(k.first);
      ASSERT_NE(expected, before);
    }
    SendTyped(&q, k.typed);
    EXPECT_EQ(q.textError()->toPlainText(), k.refused ? k.refused : "");
    EXPECT_EQ(storedCollection(), expected);
  }
  EXPECT_EQ(CurrentDatabase->scalar("SELECT count(*) FROM Profiles WHERE Notes = 'found'").toInt(), 1);
  EXPECT_TRUE(p.asked.empty());
}
