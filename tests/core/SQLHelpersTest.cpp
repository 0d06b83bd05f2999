#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/SQLHelpers.h"
#include "core/Translate.h"
#include "platform/Prompts.h"

namespace {
class SQLHelpersTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CurrentID.clear();
    CurrentSeriesID.clear();
    CurrentColType.clear();
    CurrentIDIsEpisode = false;
    CurrentDatabase.reset();
    UseUserDefinedStrings = false;
  }
  ScriptedPrompts prompts_;
  ScriptedPrompts::Scope scope_{prompts_};
};
}  // namespace

TEST_F(SQLHelpersTest, QuotedFlagWordsBecomeBooleans) {
  EXPECT_EQ(NormalizeSQLBooleans("SELECT * FROM CastCrew WHERE IsCast = 'x' AND Seen = 'Yes' AND a = 'no' AND b = 'True'"),
            "SELECT * FROM CastCrew WHERE IsCast = True AND Seen = 'Yes' AND a = False AND b = True");
  EXPECT_EQ(NormalizeSQLBooleans("WHERE c = 'TRUE' OR d = 'false' OR e = 'X'"), "WHERE c = 'TRUE' OR d = False OR e = True");
}

namespace {
// The bound statement as one text, for comparing: "sql | value | value".
QString shown(const BoundSQL& b) {
  QStringList out{b.sql};
  for (const QVariant& v : b.params) out << v.toString();
  return out.join(" | ");
}
}  // namespace

TEST_F(SQLHelpersTest, FixedVariablesNameTheCurrentRecord) {
  CurrentID = "Key_O'Neil;1";
  CurrentIDIsEpisode = true;
  CurrentSeriesID = "S1";
  // The ";" inside the ID does not cut the statement; no value reaches the text.
  EXPECT_EQ(shown(ReplaceSQLVariables(
                "SELECT * FROM DVD WHERE ProfileID = 'TRV_CurrentID' AND IsEp = TRV_CurrentIDIsEpisode AND s = "
                "TRV_CurrentSeriesID; x")),
            "SELECT * FROM DVD WHERE ProfileID = ? AND IsEp = True AND s = ? | Key_O'Neil;1 | S1");
  EXPECT_TRUE(prompts_.asked.empty());
  // A later part may offer the current record as a prompt's default.
  CurrentID = "Key_O'Neil";
  EXPECT_EQ(shown(ReplaceSQLVariables("SELECT * FROM DVD WHERE ProfileID = '$ID$'; $ID$ \"TRV_CurrentID\"")),
            "SELECT * FROM DVD WHERE ProfileID = ? | Key_O'Neil");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].defaultValue, "Key_O'Neil");
  // The collection type tab's caption goes back to English.
  CurrentDatabase = Database::openMemory();
  CurrentDatabase->execute("CREATE TABLE Translation (OriginalString TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, UserString TEXT NOT NULL)");
  CurrentDatabase->execute("INSERT INTO Translation VALUES ('Owned', 'Im Besitz')");
  UseUserDefinedStrings = true;
  CurrentColType = "Im Besitz";
  EXPECT_EQ(shown(ReplaceSQLVariables("WHERE ColType = 'TRV_CurrentColType'")), "WHERE ColType = ? | Owned");
}

TEST_F(SQLHelpersTest, PromptVariablesAskOnceWithDefaults) {
  prompts_.answer("1999").answer("it's");
  const BoundSQL out = ReplaceSQLVariables(
      "SELECT * FROM DVD WHERE ProdYear = $Year$ OR ProdYear > $Year$ AND Title = '$title$' AND Note = '$Title$';"
      "$Year$ \"1984\";  $Year$ = \"2001\"");
  ASSERT_EQ(prompts_.asked.size(), 3u) << "a third prompt was not answered by the script";
  EXPECT_EQ(prompts_.asked[0].kind, PromptRequest::InputText);
  EXPECT_EQ(prompts_.asked[0].text, "Please enter the value for the variable 'Year'");
  EXPECT_EQ(prompts_.asked[0].title, "Enter Value For Variable");
  EXPECT_EQ(prompts_.asked[0].defaultValue, "2001");  // a later part wins
  EXPECT_EQ(prompts_.asked[1].text, "Please enter the value for the variable 'title'");
  EXPECT_EQ(prompts_.asked[1].defaultValue, "");
  EXPECT_EQ(prompts_.asked[2].text, "Please enter the value for the variable 'Title'");
  // The unscripted third prompt took its default, "".
  EXPECT_EQ(shown(out), "SELECT * FROM DVD WHERE ProdYear = ? OR ProdYear > ? AND Title = ? AND Note = ? | 1999 | 1999 | it's | ");
  EXPECT_FALSE(out.cancelled);
}

TEST_F(SQLHelpersTest, BoundValuesRunAndCannotChangeTheStatement) {
  CurrentDatabase = Database::openMemory();
  CurrentDatabase->execute("CREATE TABLE Profiles (ProfileID TEXT NOT NULL, Title TEXT, ProdYear INTEGER) STRICT");
  CurrentDatabase->execute("INSERT INTO Profiles VALUES ('Key_1', 'Star Wars', 1977), ('Key_2', 'Alien', 1979), "
                           "('x'' OR ''1''=''1', 'Evil', 0)");
  // An ID from a file that would change the statement if it were pasted in.
  CurrentID = "x' OR '1'='1";
  BoundSQL b = ReplaceSQLVariables("SELECT Title FROM Profiles WHERE ProfileID = 'TRV_CurrentID'");
  Recordset rs = CurrentDatabase->openReadOnly(b.sql, b.params);
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.value(0).toString(), "Evil");
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  // A literal that is a LIKE pattern keeps its Jet wildcards, the typed part's too;
  // a number typed for a variable outside a literal compares as a number.
  prompts_.answer("Sta?").answer("1970");
  b = ReplaceSQLVariables("SELECT Title FROM Profiles WHERE Title LIKE '$t$*' AND ProdYear > $y$ AND [Title] <> 'x'");
  EXPECT_EQ(shown(b), "SELECT Title FROM Profiles WHERE Title LIKE ? AND ProdYear > ? AND [Title] <> 'x' | Sta_% | 1970");
  rs = CurrentDatabase->openReadOnly(b.sql, b.params);
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.value(0).toString(), "Star Wars");
}

TEST_F(SQLHelpersTest, CancelStopsAskingAndReturnsNothing) {
  prompts_.answer("a").cancel().answer("c");
  const BoundSQL b = ReplaceSQLVariables("SELECT $one$, $two$, $three$");
  EXPECT_TRUE(b.cancelled);
  EXPECT_EQ(b.sql, "");
  EXPECT_TRUE(b.params.empty());
  EXPECT_EQ(prompts_.asked.size(), 2u);
}

TEST_F(SQLHelpersTest, OnlyTheFirstStatementAndUnusableTexts) {
  // The statement ends at the first ";" outside strings, quoted names and comments.
  const std::pair<const char*, const char*> statements[] = {
      {"SELECT 'a;b' FROM t; DELETE FROM t", "SELECT 'a;b' FROM t"},
      {"SELECT \"a;b\", [c;d], 'it''s;' FROM t;DELETE FROM t", "SELECT \"a;b\", [c;d], 'it''s;' FROM t"},
      {"SELECT 1 -- one; two\n, 2 /* three; */ FROM t ; DELETE FROM t", "SELECT 1 -- one; two\n, 2 /* three; */ FROM t "},
      {"SELECT 'a;b' FROM t", "SELECT 'a;b' FROM t"},
      {"SELECT `--`, `it's`, `a;b` FROM t; DELETE FROM t", "SELECT `--`, `it's`, `a;b` FROM t"},
  };
  for (const auto& [typed, statement] : statements) EXPECT_EQ(shown(ReplaceSQLVariables(typed)), statement) << typed;
  // One left open is refused before any question.
  for (const char* open : {"DELETE FROM t WHERE a LIKE '*;*", "DELETE FROM t WHERE a = 'it''s; $v$",
                           "SELECT \"a; $v$", "SELECT [a; FROM t", "SELECT `a; FROM t", "DELETE FROM t /* WHERE a = 1; $v$ \"1\""}) {
    try {
      ReplaceSQLVariables(open);
      ADD_FAILURE() << open;
    } catch (const SQLTextError& e) {
      EXPECT_EQ(e.message(), "the statement has an unclosed string") << open;
    }
  }
  EXPECT_TRUE(prompts_.asked.empty());
  // The text after the statement's ";" still gives the defaults.
  prompts_.answer("x");
  EXPECT_EQ(shown(ReplaceSQLVariables("SELECT 'a; b', $v$ FROM t; $v$ \"2\"")), "SELECT 'a; b', ? FROM t | x");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].defaultValue, "2");
  prompts_.asked.clear();
  // An answer that looks like a variable stays as typed.
  prompts_.answer("$b$").answer("B");
  EXPECT_EQ(shown(ReplaceSQLVariables("SELECT '$a$', '$b$'")), "SELECT ?, ? | $b$ | B");
  EXPECT_THROW(ReplaceSQLVariables("SELECT $open FROM t"), SQLTextError);
  EXPECT_THROW(ReplaceSQLVariables("SELECT $v$; $v$ no quotes"), SQLTextError);
  QString many = "SELECT ";
  for (int i = 0; i <= kMaxSQLVariables; ++i) many += QStringLiteral("$v%1$,").arg(i);
  EXPECT_THROW(ReplaceSQLVariables(many), SQLTextError);
}

// Variables, the record's too, are read in the SQL text and its literals: a
// comment or a quoted name is text of its own, and a quote in a comment
// opens no literal.
TEST_F(SQLHelpersTest, VariablesAreNeverReadInCommentsOrQuotedNames) {
  CurrentID = "Key_1";
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT 1 -- it's $x\n, $v$", "SELECT 1 -- it's $x\n, ? | A?"},
      {"SELECT [a$b], `c'$d`, \"$v$\" /* $e TRV_CurrentID */ FROM t -- TRV_CurrentID\n",
       "SELECT [a$b], `c'$d`, ? /* $e TRV_CurrentID */ FROM t -- TRV_CurrentID\n | A?"},
      {"SELECT * FROM t WHERE a LIKE /* the pattern */ ('$v$*') AND b = 'TRV_CurrentID'",
       "SELECT * FROM t WHERE a LIKE /* the pattern */ (?) AND b = ? | A_% | Key_1"},
  };
  for (const auto& [typed, bound] : cases) {
    prompts_.answer("A?");
    EXPECT_EQ(shown(ReplaceSQLVariables(typed)), bound) << typed;
    EXPECT_EQ(prompts_.asked.size(), 1u) << typed;
    prompts_.asked.clear();
  }
}

TEST_F(SQLHelpersTest, LockAndRowSearches) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE Locks (LockName TEXT NOT NULL)");
  db->execute("INSERT INTO Locks VALUES ('overview'), ('title')");
  Recordset locks = db->openRecordset("SELECT * FROM Locks ORDER BY rowid");
  EXPECT_TRUE(IsLocked(locks, "Title"));
  EXPECT_EQ(locks.text("LockName"), "title");
  Recordset again = db->openRecordset("SELECT * FROM Locks");
  EXPECT_FALSE(IsLocked(again, "Cast"));
  Recordset rows = db->openRecordset("SELECT LockName AS ProfileID FROM Locks");
  EXPECT_FALSE(RecordsetContains(rows, "ProfileID", "Title"));
  Recordset rows2 = db->openRecordset("SELECT LockName AS ProfileID FROM Locks");
  EXPECT_TRUE(RecordsetContains(rows2, "ProfileID", "title"));
  // A second question on the same rows searches from the first row again.
  EXPECT_TRUE(IsLocked(locks, "OVERVIEW"));
  EXPECT_FALSE(IsLocked(locks, "Cast"));
  EXPECT_TRUE(IsLocked(locks, "Title"));
  EXPECT_TRUE(RecordsetContains(rows, "ProfileID", "overview"));
  EXPECT_TRUE(RecordsetContains(rows2, "ProfileID", "overview"));
  Recordset empty = db->openRecordset("SELECT * FROM Locks WHERE 0");
  EXPECT_FALSE(IsLocked(empty, "Title"));
}
