#include <gtest/gtest.h>

#include "platform/Db.h"
#include "platform/JetSql.h"

namespace {
struct Case {
  const char* jet;
  const char* sqlite;
};
}  // namespace

TEST(JetSql, TranslatesJetSyntaxAndLeavesQuotedTextAlone) {
  const Case cases[] = {
      {"SELECT * FROM DVD WHERE Title LIKE '*Star?'", "SELECT * FROM DVD WHERE Title LIKE '%Star_'"},
      {"SELECT '*x?' AS a FROM t WHERE b = '*'", "SELECT '*x?' AS a FROM t WHERE b = '*'"},
      {"WHERE Title NOT LIKE \"*it's*\"", "WHERE Title NOT LIKE '%it''s%'"},
      {"WHERE x LIKE '*' & Name & '*' AND y = '*'", "WHERE x LIKE '%' || ifnull(Name, '') || '%' AND y = '*'"},
      {"WHERE Title LIKE '[*]*' OR Title LIKE 'A[?]'", "WHERE Title LIKE '*%' OR Title LIKE 'A?'"},
      {"WHERE d > #2004-05-01# AND d < #5/1/2005#", "WHERE d > '2004-05-01 00:00:00' AND d < '2005-05-01 00:00:00'"},
      {"WHERE d = #5/1/2004 10:30 PM#", "WHERE d = '2004-05-01 22:30:00'"},
      {"WHERE n = '#5/1/2004#' AND m # 2", "WHERE n = '#5/1/2004#' AND m # 2"},
      {"SELECT a & ' & ' & b FROM t", "SELECT ifnull(a, '') || ' & ' || ifnull(b, '') FROM t"},
      {"SELECT t.a & b + 1, x & (y) FROM t WHERE c & d = 'x'",
       "SELECT ifnull(t.a, '') || ifnull(b + 1, ''), ifnull(x, '') || ifnull((y), '') FROM t WHERE ifnull(c, '') || ifnull(d, '') = 'x'"},
      {"SELECT Left(a, 1) & Right$(b, 2)", "SELECT ifnull(jet_left(a, 1), '') || ifnull(jet_right(b, 2), '')"},
      {"SELECT -a & Nz(b) & [c d] & 5", "SELECT ifnull(-a, '') || ifnull(Nz(b), '') || ifnull(\"c d\", '') || 5"},
      {"SELECT TOP 10 Title FROM DVD ORDER BY Title", "SELECT Title FROM DVD ORDER BY Title LIMIT 10"},
      {"SELECT TOP 5 * FROM t;  ", "SELECT * FROM t LIMIT 5;  "},
      {"SELECT DISTINCT TOP 3 Name FROM t\n", "SELECT DISTINCT Name FROM t LIMIT 3\n"},
      // A comment at the end stays after the limit, a line comment too.
      {"SELECT TOP 3 Name FROM t -- three\n", "SELECT Name FROM t LIMIT 3 -- three\n"},
      {"SELECT TOP 3 Name FROM t /* three", "SELECT Name FROM t LIMIT 3 /* three"},
      {"SELECT * FROM t WHERE id IN (SELECT TOP 1 id FROM u ORDER BY x) AND y = 1",
       "SELECT * FROM t WHERE id IN (SELECT id FROM u ORDER BY x LIMIT 1) AND y = 1"},
      {"SELECT DISTINCTROW Title FROM DVD", "SELECT DISTINCT Title FROM DVD"},
      {"WHERE IsCast = True AND Seen = No OR x = yes OR y = FALSE", "WHERE IsCast = 1 AND Seen = 0 OR x = 1 OR y = 0"},
      {"DELETE * FROM Loans WHERE x = 1", "DELETE FROM Loans WHERE x = 1"},
      {"DELETE Loans.* FROM Loans", "DELETE FROM Loans"},
      {"SELECT [Real Sort], t.[a\"b] FROM [My Table] t", "SELECT \"Real Sort\", t.\"a\"\"b\" FROM \"My Table\" t"},
      {"SELECT 'True & [x] #1/1/2000# TOP 5 DISTINCTROW' FROM t", "SELECT 'True & [x] #1/1/2000# TOP 5 DISTINCTROW' FROM t"},
      {"SELECT \"a \"\"b\"\" c\" = x", "SELECT 'a \"b\" c' = x"},
      {"SELECT Left(Title, 3), Right$(Title, 2), Mid$(Title, 2), IsNull(x) FROM t",
       "SELECT jet_left(Title, 3), jet_right(Title, 2), Mid(Title, 2), jet_isnull(x) FROM t"},
      {"SELECT * FROM a LEFT JOIN b ON a.x = b.x", "SELECT * FROM a LEFT JOIN b ON a.x = b.x"},
      {"SELECT 7 Mod 3", "SELECT 7 % 3"},
      {"SELECT 1 -- True & x\n, 2 /* TOP 5 */", "SELECT 1 -- True & x\n, 2 /* TOP 5 */"},
      {"SELECT IIf(Nz(a) = '', 'none', a) FROM t", "SELECT IIf(Nz(a) = '', 'none', a) FROM t"},
      // A literal or quoted name left open stays open.
      {"DELETE FROM t WHERE Title LIKE '*;*", "DELETE FROM t WHERE Title LIKE '%;%"},
      {"DELETE FROM t WHERE Title LIKE \"it's", "DELETE FROM t WHERE Title LIKE 'it''s"},
      {"DELETE FROM t WHERE Title = \"a\"\"", "DELETE FROM t WHERE Title = 'a\""},
      {"DELETE FROM t WHERE [Title = 'x'", "DELETE FROM t WHERE \"Title = 'x'"},
      // A backtick name stays as written, whatever it holds; a Jet text in double
      // quotes is a text, its quotes of both kinds kept.
      {"SELECT `--`, `it's`, `a;b`, `x``y` & 'z' FROM `t` -- `\n", "SELECT `--`, `it's`, `a;b`, ifnull(`x``y`, '') || 'z' FROM `t` -- `\n"},
      {"DELETE `t`.* FROM `t` WHERE a = \"it's; \"\"so\"\"\" OR b = \"''\"",
       "DELETE FROM `t` WHERE a = 'it''s; \"so\"' OR b = ''''''"},
  };
  for (const Case& c : cases) EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
}

TEST(JetSql, ReadsJetDates) {
  const std::pair<const char*, const char*> cases[] = {
      {"2004-05-01", "2004-05-01 00:00:00"},       {"2004-05-01 13:05:09", "2004-05-01 13:05:09"},
      {"2004-05-01T13:05:09.000Z", "2004-05-01 13:05:09"}, {"5/1/2004", "2004-05-01 00:00:00"},
      {"12/31/99", "1999-12-31 00:00:00"},         {"1.5.2004", "2004-05-01 00:00:00"},
      {"10:30", "1899-12-30 10:30:00"},            {"May 1, 2004", "2004-05-01 00:00:00"},
      {"1 May 2004", "2004-05-01 00:00:00"},
  };
  for (const auto& [in, out] : cases) {
    auto d = parseJetDate(in);
    ASSERT_TRUE(d.has_value()) << in;
    EXPECT_EQ(d->toString("yyyy-MM-dd HH:mm:ss"), QString(out)) << in;
  }
  for (const char* bad : {"", "2004-13-01", "hello", "5/1", "2/30/2004"}) EXPECT_FALSE(parseJetDate(bad).has_value()) << bad;
}

TEST(JetSql, FunctionsGiveJetResults) {
  auto db = Database::openMemory();
  const std::pair<const char*, QVariant> cases[] = {
      {"YEAR('2004-05-01 10:20:30')", 2004},
      {"MONTH('2004-05-01 10:20:30')", 5},
      {"DAY('2004-05-01')", 1},
      {"YEAR('1899-12-30 00:00:00')", 1899},
      {"YEAR(NULL)", QVariant()},
      {"YEAR('')", QVariant()},
      {"DateAdd('d', 1, 'soon')", QVariant()},
      {"HOUR('2004-05-01 10:20:30') * 100 + MINUTE('2004-05-01 10:20:30')", 1020},
      {"Weekday('2026-12-12 00:00:00')", 7},
      {"Switch(0, 'a', 1, 'b')", "b"},
      {"Switch(NULL <> '', 'x', 'abc' <> '', 'abc')", "abc"},
      {"Switch(0, 'a')", QVariant()},
      {"IIf(1 = 1, 'y', 'n')", "y"},
      {"Mid('Trovalan', 2, 3)", "rov"},
      {"Mid('Trovalan', 5)", "alan"},
      {"Mid('abc', 9)", ""},
      {"jet_left('Élan', 2)", "Él"},
      {"jet_right('abc', 5)", "abc"},
      {"Len('Élan')", 4},
      {"Len(NULL)", QVariant()},
      {"InStr('Hello World', 'world')", 7},
      {"InStr(5, 'abcabcabc', 'c')", 6},
      {"InStr('abc', 'z')", 0},
      // Characters as the database counts them: a surrogate pair is one, and
      // no cut or position halves it.
      {"Len('a😀b') = length('a😀b')", 1},
      {"Len('😀😁')", 2},
      {"jet_left('😀😁x', 1)", "😀"},
      {"jet_right('x😀😁', 1)", "😁"},
      {"Mid('😀a😁b', 2, 2)", "a😁"},
      {"Mid('😀a😁b', 4)", "b"},
      {"Mid('😀a', 3)", ""},
      {"InStr('😀😁b', 'b')", 3},
      {"InStr(2, '😀b😀b', '😀')", 3},
      {"InStr(4, '😀b😀', 'b')", 0},
      {"UCase('élan')", "ÉLAN"},
      {"LCase('ÉLAN')", "élan"},
      {"Trim('  a b  ')", "a b"},
      {"Nz(NULL)", ""},
      {"Nz(NULL, 5)", 5},
      {"Nz('x', 5)", "x"},
      {"jet_isnull(NULL) + jet_isnull('')", 1},
      {"Format('2004-05-01 13:05:09', 'yyyy-mm-dd hh:nn:ss')", "2004-05-01 13:05:09"},
      {"Format('2004-05-01 13:05:09', 'dd.mm.yyyy')", "01.05.2004"},
      {"Format('2004-05-01 13:05:09', 'hh:mm')", "13:05"},
      {"Format('2004-05-01 13:05:09', 'yyyy')", "2004"},
      {"Format(3.14159, '0.00')", "3.14"},
      {"Format(1234567.5, '#,##0.00')", "1,234,567.50"},
      {"Format(7, '000')", "007"},
      {"Format(0.25, '0%')", "25%"},
      {"Format(-2.5, '0.0')", "-2.5"},
      {"Format(2.5, '0.##')", "2.5"},
      {"Format(1, 'Yes/No')", "Yes"},
      {"Format(NULL, '0')", QVariant()},
      {"Val('  12 34abc')", 1234},
      {"Val('3.5e2x')", 350.0},
      {"Val('abc')", 0},
      {"Val('&H1F')", 31},
      {"CStr(12)", "12"},
      {"CInt(2.5)", 2},
      {"CInt(3.5)", 4},
      {"CLng('42')", 42},
      {"Int(-2.5)", -3},
      {"Fix(-2.5)", -2},
      {"DateAdd('d', 1, '2004-12-31 00:00:00')", "2005-01-01 00:00:00"},
      {"DateAdd('m', 1, '2004-01-31 00:00:00')", "2004-02-29 00:00:00"},
      {"DateAdd('yyyy', -1, #5/1/2004#)", "2003-05-01 00:00:00"},
      {"DateDiff('yyyy', '2004-12-31 00:00:00', '2005-01-01 00:00:00')", 1},
      {"DateDiff('d', '2004-01-01', '2004-03-01')", 60},
      {"DateSerial(2004, 13, 1)", "2005-01-01 00:00:00"},
      {"DatePart('q', '2004-05-01')", 2},
      {"Chr(65) & Asc('a')", "A97"},
  };
  for (const auto& [expr, expected] : cases) {
    const QString sql = translateJetSql(QStringLiteral("SELECT ") + QString::fromUtf8(expr));
    QVariant v;
    try {
      v = db->scalar(sql);
    } catch (const DbError& e) {
      ADD_FAILURE() << expr << ": " << e.message().toStdString();
      continue;
    }
    if (!expected.isValid()) {
      EXPECT_FALSE(v.isValid() && !v.isNull()) << expr << " gave " << v.toString().toStdString();
    } else if (expected.typeId() == QMetaType::QString || expected.typeId() == QMetaType::QByteArray ||
               expected.typeId() == QMetaType::Char) {
      EXPECT_EQ(v.toString(), expected.toString()) << expr;
    } else {
      EXPECT_EQ(v.toDouble(), expected.toDouble()) << expr << " gave " << v.toString().toStdString();
    }
  }
  const QString today = db->scalar("SELECT Date()").toString();
  EXPECT_EQ(today, QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00");
  EXPECT_EQ(db->scalar("SELECT Now()").toString().size(), 19);
  // SQLite's own date() with arguments still works.
  EXPECT_EQ(db->scalar("SELECT date('2004-05-01 10:00:00')").toString(), "2004-05-01");
  // Errors in a function call raise instead of giving a wrong value.
  EXPECT_THROW(db->scalar("SELECT CInt('abc')"), DbError);
  EXPECT_THROW(db->scalar("SELECT Switch(1)"), DbError);
}

TEST(JetSql, SavedQueryRunsEndToEnd) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE DVD (ProfileID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, Title TEXT COLLATE NOCASE NOT NULL, "
              "Released TEXT NOT NULL, Seen INTEGER NOT NULL) STRICT");
  const char* rows[][4] = {{"1", "Star Wars", "1977-05-25 00:00:00", "1"},
                           {"2", "Stargate", "1994-10-28 00:00:00", "0"},
                           {"3", "Solaris", "1972-03-20 00:00:00", "1"},
                           {"4", "Élan", "2004-05-01 00:00:00", "1"}};
  for (auto& r : rows) db->execute("INSERT INTO DVD VALUES (?,?,?,?)", {r[0], r[1], r[2], QString(r[3]).toInt()});
  auto titles = [&](const QString& jet) {
    QStringList out;
    for (Recordset rs = db->openReadOnly(jet); !rs.eof(); rs.moveNext()) out << rs.text("Title");
    return out;
  };
  EXPECT_EQ(titles("SELECT TOP 2 Title FROM DVD WHERE Title LIKE \"s*\" ORDER BY Title"),
            QStringList({"Solaris", "Star Wars"}));
  EXPECT_EQ(titles("SELECT DISTINCTROW [Title] FROM DVD WHERE Released >= #1/1/1990# AND Seen = True ORDER BY Title"),
            QStringList({"Élan"}));
  EXPECT_EQ(titles("SELECT Title FROM DVD WHERE YEAR(Released) < 1978 AND Title LIKE 'Sta? *' "), QStringList({"Star Wars"}));
  EXPECT_EQ(titles("SELECT Title FROM DVD WHERE Title LIKE 'é*'"), QStringList({"Élan"}));
  // A pattern left open is refused, not closed where the text ends.
  EXPECT_THROW(titles("SELECT Title FROM DVD WHERE Title LIKE '*"), DbError);
  EXPECT_THROW(titles("SELECT Title FROM DVD WHERE Title LIKE \"*"), DbError);
  EXPECT_EQ(titles("SELECT Left(Title, 4) & '-' & Format(Released, 'yyyy') AS Title FROM DVD WHERE ProfileID = '3'"),
            QStringList({"Sola-1972"}));
  // "&" treats Null as "" and binds looser than arithmetic, as in Jet.
  EXPECT_EQ(titles("SELECT Title & ' ' & NULL & (Seen + 1) * 2 AS Title FROM DVD WHERE ProfileID = '3'"),
            QStringList({"Solaris 4"}));
}

TEST(JetSql, AStatementBodyEndsWithItsLastToken) {
  const Case cases[] = {
      {"SELECT 1", "SELECT 1"},
      {"SELECT 1;  ; \n", "SELECT 1"},
      {"SELECT 1; -- note", "SELECT 1"},
      {"SELECT 1 -- note\n;", "SELECT 1"},
      {"SELECT 1 /* left open", "SELECT 1"},
      {"SELECT 1 /* a */ + 2 /* b */", "SELECT 1 /* a */ + 2"},
      {"SELECT ';' AS a, [x;] -- ;", "SELECT ';' AS a, [x;]"},
      {"SELECT \"--\" & 'it''s' FROM t", "SELECT \"--\" & 'it''s' FROM t"},
      {" ; -- nothing", ""},
      {"SELECT `--` FROM t; -- ;", "SELECT `--` FROM t"},
  };
  for (const Case& c : cases) EXPECT_EQ(jetStatementBody(QString::fromUtf8(c.jet)).toStdString(), std::string(c.sqlite)) << c.jet;
  // The first statement of a text ends at its first ";" outside literals, quoted names and comments.
  const struct {
    const char* text;
    qsizetype end;
    bool leftOpen;
  } ends[] = {
      {"SELECT 1; SELECT 2", 8, false},
      {"SELECT ';', \";\", [;], 'it''s;' -- ;\n/* ; */;", 43, false},
      {"SELECT 1", -1, false},
      {"SELECT ';", -1, true},
      {"SELECT 'it''s;'';", -1, true},
      {"SELECT \"a;", -1, true},
      {"SELECT [a;", -1, true},
      {"SELECT 1 /* a;", -1, true},
      {"SELECT 1 -- a;", -1, false},
      {"CREATE TABLE s(`--` INT); DELETE FROM t", 24, false},
      {"SELECT `it's;`, `a``;`;", 22, false},
      {"SELECT `a;", -1, true},
  };
  for (const auto& e : ends) {
    const JetStatementEnd found = jetFirstStatementEnd(QString::fromUtf8(e.text));
    EXPECT_EQ(found.end, e.end) << e.text;
    EXPECT_EQ(found.leftOpen, e.leftOpen) << e.text;
  }
  EXPECT_TRUE(jetStatementLimitsRows("SELECT TOP 5 x FROM t"));
  EXPECT_TRUE(jetStatementLimitsRows("SELECT x FROM t WHERE y IN (SELECT y FROM u limit 1)"));
  EXPECT_TRUE(jetStatementLimitsRows("SELECT x FROM t LIMIT -1 OFFSET 3"));
  EXPECT_FALSE(jetStatementLimitsRows("SELECT 'TOP 5', [limit], \"offset\" FROM t -- LIMIT 1\n/* TOP 2 */"));
}

TEST(JetSql, OneReadingFindsEveryQuoteAndComment) {
  // Each token as kind:text, the text's tokens in order.
  const auto read = [](const QString& text) {
    static const char* const kinds[] = {"space", "word", "number", "text", "jet-text", "bracket", "backtick",
                                        "date", "sign", "comment", "param"};
    QStringList out;
    qsizetype at = 0;
    for (const JetToken& t : jetTokens(text)) {
      EXPECT_EQ(t.start, at) << text.toStdString();
      at += t.text.size();
      out << QString::fromLatin1(kinds[int(t.kind)]) + ":" + t.text + (t.open ? "(open)" : "");
    }
    EXPECT_EQ(at, text.size());
    return out.join(" ").toStdString();
  };
  EXPECT_EQ(read("a`b;``c`'d;''e'\"f;\"\"g\"[h;`'\"]/*i;*/--j;'\nk"),
            "word:a backtick:`b;``c` text:'d;''e' jet-text:\"f;\"\"g\" bracket:[h;`'\"] comment:/*i;*/ "
            "comment:--j;' space:\n word:k");
  EXPECT_EQ(read("Mid$(#1/2/2003#, ?, :n)<>`x"),
            "word:Mid$ sign:( date:#1/2/2003# sign:, space:  param:? sign:, space:  param::n sign:) sign:<> "
            "backtick:`x(open)");
  EXPECT_EQ(read("/* a"), "comment:/* a(open)");
  // The first word of a statement, past blanks, comments and opening brackets.
  const Case firstWords[] = {{"  -- a\n /* b */ ((select 1)", "SELECT"}, {"\tinsert into t", "INSERT"},
                             {"`x` = 1", ""}, {"-- only a note", ""}};
  for (const Case& c : firstWords) EXPECT_EQ(jetFirstKeyword(QString::fromUtf8(c.jet)).toStdString(), c.sqlite) << c.jet;
}
