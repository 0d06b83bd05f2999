/*
 * Exercises the SQLite wrapper through its public interface: text comparison, transactions, key
 * breaches, recordsets, row sources that may only read, file locks and stored dates. The usual
 * path is to build tables with execute, then read back through scalar or a Recordset what stayed.
 * Rows do not pass from one test to another, since each test that needs a database makes its own,
 * in memory or in a temporary folder. The write budget of DbFaults and the TZ variable outlive a
 * test, so the tests that set them must put them back. Several checks lean on earlier lines of the
 * same test, so the order of statements inside a test matters.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/Db.h"
#include "support/TestSupport.h"

TEST(DbLayer, TextComparesWithoutCaseForEveryLetter) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) STRICT");
  db->execute("INSERT INTO t VALUES (?)", {QString("Élan")});
  // A second row that differs only in case breaks the key: skipped, not raised.
  EXPECT_EQ(db->execute("INSERT INTO t VALUES (?)", {QString("élan")}), 0);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE k = ?", {QString("ÉLAN")}).toInt(), 1);
  // Folding ignores case but keeps accents: "ÉLAN" found the row above, while "elan" is a
  // different key and finds nothing.
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE k = ?", {QString("elan")}).toInt(), 0);
}

// A Transaction starts with its declaration and rolls back in its destructor unless commit was
// called, so the braces decide when the work is undone.
TEST(DbLayer, TransactionScopeRollsBackUnlessCommitted) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v INTEGER NOT NULL) STRICT");
  {
    Transaction t(*db);
    db->execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 0);
  {
    // The inner scope ends without a commit and takes back only the 2. The outer commit then keeps
    // the 1, so the sum is 1; a sum of 3 would mean the inner rollback did nothing.
    Transaction outer(*db);
    db->execute("INSERT INTO t VALUES (1)");
    {
      Transaction inner(*db);
      db->execute("INSERT INTO t VALUES (2)");
    }
    outer.commit();
  }
  EXPECT_EQ(db->scalar("SELECT sum(v) FROM t").toInt(), 1);
}

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "platform/Collation.h"

// Opening has to tell a missing file, a foreign file and an empty file from a real database. Each
// is refused with a DbError, and a missing path must stay missing afterwards.
TEST(DbLayer, OpeningNeverCreatesAFileAndRefusesForeignFiles) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.mdb");
  EXPECT_THROW(Database::open(missing), DbError);
  EXPECT_FALSE(QFile::exists(missing));
  const QString text = dir.filePath("notes.mdb");
  // The repeated line gives 10400 bytes, well beyond the 100-byte header of an SQLite file, so the
  // refusal has to come from the content and not from the file being too short.
  writeBytes(text, QByteArray("This is not a database, just some words for a test.\n").repeated(200));
  try {
    Database::open(text);
    ADD_FAILURE() << "a text file opened as a database";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("not a Trovalan collection database")) << e.message().toStdString();
  }
  // SQLite itself accepts a file of zero length as a new, empty database, so this refusal has to
  // come from the wrapper.
  const QString empty = dir.filePath("empty.mdb");
  writeBytes(empty, QByteArray());
  EXPECT_THROW(Database::open(empty), DbError);
  // A created file reopens, with the connection set up the same way.
  const QString made = dir.filePath("made.mdb");
  // The connection returned by create is a temporary and closes at the end of this statement. The
  // second create then has to refuse the existing file instead of replacing it.
  Database::create(made)->execute("CREATE TABLE t (v INTEGER) STRICT");
  EXPECT_THROW(Database::create(made), DbError);
  auto db = Database::open(made);
  int v = -1;
  // Passing -1 leaves the setting alone and only writes its present value to v, so these calls
  // look at the connection without changing it.
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &v);
  EXPECT_EQ(v, 0);
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &v);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(db->scalar("PRAGMA foreign_keys").toInt(), 1);
  EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
}

TEST(DbLayer, NoCaseFoldsEveryLetterAndKeepsOneOrder) {
  // The third value is the sign wanted, not the exact result. A text sorts after its own prefix
  // ("ab" before "abé"), and "straße" stays different from "STRASSE", though it sorts right after
  // it.
  const std::tuple<const char*, const char*, int> cases[] = {
      {"abc", "ABC", 0},   {"Élan", "éLAN", 0}, {"e", "é", -1},     {"ΣΟΦΙΑ", "σοφια", 0},
      {"apple", "Banana", -1}, {"Zed", "alpha", 1}, {"ab", "abé", -1}, {"straße", "STRASSE", 1},
      {"Ǆ", "ǆ", 0},       {"", "", 0},         {"a", "", 1},
  };
  for (const auto& [a, b, expected] : cases) {
    const int c = compareNoCase(QString::fromUtf8(a), QString::fromUtf8(b));
    // The expression reduces a result of whatever size to -1, 0 or 1; a result of 5, for instance,
    // gives 1 - 0 = 1.
    EXPECT_EQ((c > 0) - (c < 0), expected) << a << " / " << b;
    // Swapping the arguments must flip the sign. SQLite searches its indexes by this order, and a
    // comparison that disagrees with itself would make it miss rows that are there.
    const int r = compareNoCase(QString::fromUtf8(b), QString::fromUtf8(a));
    EXPECT_EQ((r > 0) - (r < 0), -expected) << b << " / " << a;
  }
  // An index built with the collation stays consistent for mixed texts.
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, n TEXT COLLATE NOCASE NOT NULL) STRICT");
  db->execute("CREATE INDEX t_n ON t (n)");
  // The parts sit close together on purpose of the folding: É beside é, K beside the Kelvin sign
  // U+212A, which also lowercases to k, and an emoji that a QString holds as two UTF-16 units.
  const QStringList parts = {"a", "É", "z", "é", "Ω", "ß", "K", "\u212A", "中", "e", "\xF0\x9F\x98\x80"};
  int inserted = 0;
  Transaction tr(*db);
  for (int i = 0; i < 3000; ++i) {
    QString s;
    // Builds four parts from the digits of i in base 7, shifted by 3 for each position. For i = 8
    // the indexes are 8, 4, 6 and 9, which gives "中ΩKe". The number appended to the key keeps keys
    // apart even where two texts are equal under the collation.
    for (int k = 0, x = i; k < 4; ++k, x /= 7) s += parts[(x + k * 3) % parts.size()];
    inserted += db->execute("INSERT INTO t VALUES (?, ?)", {s + QString::number(i), s});
  }
  tr.commit();
  EXPECT_GT(inserted, 0);
  // The check walks table and indexes and reports entries out of order or missing, so "ok" means
  // the collation gave one consistent order for all the inserted texts.
  EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
  // Both spellings have to find the same rows, and the OR with lower() may add none. The count is
  // not trivially zero: i = 1915 gives the indexes 1, 1, 1 and 3, that is "ÉÉÉé".
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE n = ?", {QString("ÉÉÉÉ")}).toInt(),
            db->scalar("SELECT count(*) FROM t WHERE lower(n) = lower(?) OR n = ?", {QString("éééé"), QString("éééé")}).toInt());
}

// SQLite's built-in LIKE folds only ASCII letters, so "élan vital" LIKE "ÉLAN%" holds only with a
// LIKE that folds the others as well. Accents still count: "elan" does not match "élan".
TEST(DbLayer, LikeFoldsCaseAndHonoursEscape) {
  auto db = Database::openMemory();
  // The third value is the escape character, or nullptr for a LIKE without ESCAPE. In "aX%" the
  // letter X is the escape, so the % stands for itself. The long row of a's holds no b: a matcher
  // that tried every way to share the text among the % signs would run very long before saying no.
  const std::tuple<const char*, const char*, const char*, int> cases[] = {
      {"élan vital", "ÉLAN%", nullptr, 1}, {"Élan", "_lan", nullptr, 1},   {"elan", "élan", nullptr, 0},
      {"a%b", "a!%b", "!", 1},             {"axb", "a!%b", "!", 0},       {"a%", "aX%", "X", 1},
      {"Star Wars", "%war%", nullptr, 1},  {"abc", "%%c", nullptr, 1},      {"abc", "a%b", nullptr, 0},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "%a%a%a%a%a%a%a%a%a%b", nullptr, 0},
  };
  for (const auto& [text, pattern, esc, expected] : cases) {
    const QVariant got = esc ? db->scalar("SELECT ? LIKE ? ESCAPE ?", {QString::fromUtf8(text), QString::fromUtf8(pattern), QString(esc)})
                             : db->scalar("SELECT ? LIKE ?", {QString::fromUtf8(text), QString::fromUtf8(pattern)});
    EXPECT_EQ(got.toInt(), expected) << text << " LIKE " << pattern;
  }
}

// Fixes the line between the two ways to run a statement. execute drops rows that break a primary
// key, a unique index or a reference and reports 0 for them, but raises on CHECK, NOT NULL, type
// and syntax errors; executeChecked raises on the key breaches too.
TEST(DbLayer, ExecuteSkipsKeyBreachesAndRaisesOtherErrors) {
  // Has to exist before the statements run, because the trace read near the end is taken from it.
  TempUserData user(1);
  auto db = Database::openMemory();
  db->execute("CREATE TABLE p (id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, name TEXT COLLATE NOCASE NOT NULL "
              "CHECK(length(name) <= 5), n INTEGER) STRICT");
  db->execute("CREATE UNIQUE INDEX p_name ON p (name)");
  db->execute("CREATE TABLE c (pid TEXT COLLATE NOCASE NOT NULL REFERENCES p(id), v INTEGER) STRICT");
  db->execute("INSERT INTO p VALUES ('a', 'one', 1), ('b', 'two', 2)");
  struct Case { const char* sql; bool raisesInExecute; };
  // In the INSERT ... SELECT each of the three rows meets the unique index on name: "ax" brings
  // "one" again, "bx" and "q" bring "two". So nothing goes in and the count is 0 there as well.
  const Case cases[] = {
      {"INSERT INTO p VALUES ('A', 'new', 3)", false},             // primary key
      {"INSERT INTO p VALUES ('c', 'ONE', 3)", false},             // unique index
      {"INSERT INTO c VALUES ('zz', 1)", false},                   // reference
      {"INSERT INTO p SELECT id || 'x', name, n FROM p UNION ALL SELECT 'q', 'two', 9", false},  // one bad row of three
      {"INSERT INTO p VALUES ('d', 'toolong', 3)", true},          // length CHECK
      {"INSERT INTO p VALUES ('e', NULL, 3)", true},               // NOT NULL
      {"INSERT INTO p VALUES ('f', 'ok', 'text')", true},          // STRICT type
      {"INSERT INTO p VALUS ('g', 'x', 1)", true},                 // syntax
  };
  for (const Case& c : cases) {
    if (c.raisesInExecute) {
      EXPECT_THROW(db->execute(c.sql), DbError) << c.sql;
    } else {
      // Starting at -1 tells a call that returned 0 from one that threw before the assignment.
      int changed = -1;
      EXPECT_NO_THROW(changed = db->execute(c.sql)) << c.sql;
      EXPECT_EQ(changed, 0) << c.sql;
      try {
        db->executeChecked(c.sql);
        ADD_FAILURE() << "executeChecked accepted " << c.sql;
      } catch (const DbError& e) {
        EXPECT_TRUE(e.isConstraint()) << c.sql;
      }
    }
  }
  // The two rows from the setup are all that is left, so neither the skipped nor the raising
  // statements wrote anything.
  EXPECT_EQ(db->scalar("SELECT count(*) FROM p").toInt(), 2);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM c").toInt(), 0);
  // A skipped row raises nothing to the caller, so the trace is where the reason can still be
  // found.
  EXPECT_TRUE(user.readTrace().contains("UNIQUE constraint failed")) << user.readTrace().toStdString();
  // A recordset's update raises on a key breach.
  Recordset rs = db->openTable("p");
  rs.addNew();
  rs.setValue("id", QString("A"));
  // The name is new and fits the length check, which leaves the id "A" against the stored "a" as
  // the only breach.
  rs.setValue("name", QString("dup"));
  EXPECT_THROW(rs.update(), DbError);
}

TEST(DbLayer, BindsValuesByType) {
  auto db = Database::openMemory();
  // In a STRICT table an ANY column stores a value as it was bound, without converting it, so
  // typeof shows what the binding chose.
  db->execute("CREATE TABLE t (a ANY, b ANY, c ANY, d ANY, e ANY) STRICT");
  // The byte array needs its explicit length of 2: it starts with a zero byte, at which a length
  // taken from the C string would stop.
  db->execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
              {QString(), QVariant(), true, QDateTime(QDate(2004, 5, 1), QTime(13, 5, 9)), QByteArray("\0x", 2)});
  Recordset rs = db->openRecordset("SELECT typeof(a), typeof(b), c, d, typeof(e) FROM t");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.value(0).toString(), "text");  // a null QString is still text: ""
  EXPECT_EQ(rs.value(1).toString(), "null");
  EXPECT_EQ(rs.value(2).toLongLong(), 1);
  EXPECT_EQ(rs.value(3).toString(), "2004-05-01 13:05:09");
  EXPECT_EQ(rs.value(4).toString(), "blob");
  // One value for five placeholders is an error. SQLite alone would treat the unbound ones as NULL
  // and go on.
  EXPECT_THROW(db->execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", {1}), DbError);
}

// The values are powers of two, so the sum tells exactly which rows stayed: 9 can only be 1 + 8.
TEST(DbLayer, NestedTransactionsUndoOnlyTheirOwnWork) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v INTEGER NOT NULL) STRICT");
  {
    Transaction outer(*db);
    db->execute("INSERT INTO t VALUES (1)");
    {
      Transaction middle(*db);
      db->execute("INSERT INTO t VALUES (2)");
      {
        Transaction inner(*db);
        db->execute("INSERT INTO t VALUES (4)");
        inner.commit();
      }
      // The inner commit closed only its own level. Outer and middle are still open, hence 2, and
      // the fate of the 4 now depends on middle.
      EXPECT_EQ(db->transactionDepth(), 2);
    }  // middle rolls back, with the inner work it kept
    {
      Transaction again(*db);
      db->execute("INSERT INTO t VALUES (8)");
      again.commit();
    }
    outer.commit();
  }
  EXPECT_EQ(db->scalar("SELECT sum(v) FROM t").toInt(), 9);
  EXPECT_EQ(db->transactionDepth(), 0);
  {
    // A committed inner scope inside an outer one that is left without commit: the 16 goes with
    // the outer rollback and the sum stays 9.
    Transaction outer(*db);
    { Transaction inner(*db); db->execute("INSERT INTO t VALUES (16)"); inner.commit(); }
  }
  EXPECT_EQ(db->scalar("SELECT sum(v) FROM t").toInt(), 9);
}

// A commit can fail and leave SQLite's transaction open, as happens with a deferred reference. The
// Transaction must then still count as uncommitted, so that its destructor rolls back.
TEST(DbLayer, FailedCommitLeavesTheScopeToRollBack) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE p (id INTEGER PRIMARY KEY) STRICT");
  db->execute("CREATE TABLE c (pid INTEGER NOT NULL REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED) STRICT");
  {
    Transaction t(*db);
    db->execute("INSERT INTO c VALUES (7)");  // checked only at commit
    EXPECT_THROW(t.commit(), DbError);
  }
  EXPECT_EQ(db->transactionDepth(), 0);
  // Autocommit is on exactly when SQLite has no transaction open, so this asks SQLite itself and
  // not only the wrapper's depth.
  EXPECT_TRUE(sqlite3_get_autocommit(db->handle()));
  EXPECT_EQ(db->scalar("SELECT count(*) FROM c").toInt(), 0);
  // The connection is usable again.
  Transaction t(*db);
  db->execute("INSERT INTO p VALUES (7)");
  db->execute("INSERT INTO c VALUES (7)");
  t.commit();
  EXPECT_EQ(db->scalar("SELECT count(*) FROM c").toInt(), 1);
}

// A text of several statements takes effect as a whole or not at all, and the returned count is
// the sum over its statements.
TEST(DbLayer, SeveralStatementsRunAsOneUnit) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v TEXT NOT NULL CHECK(length(v) <= 3)) STRICT");
  // The values are dealt out in order across the statements: "a" goes to the first placeholder and
  // "b" to the one in the second statement.
  EXPECT_EQ(db->execute("INSERT INTO t VALUES (?); INSERT INTO t VALUES (?);", {QString("a"), QString("b")}), 2);
  EXPECT_THROW(db->execute("INSERT INTO t VALUES ('c'); INSERT INTO t VALUES ('toolong')"), DbError);
  EXPECT_THROW(db->execute("DELETE FROM t; SELEC 1"), DbError);
  // Neither failed text left a trace. The "c" went in before "toolong" broke the CHECK, and the
  // DELETE ran or would have run before the syntax error, yet the rows are still a and b.
  EXPECT_EQ(db->scalar("SELECT group_concat(v, ',') FROM t").toString(), "a,b");
  // A ";" inside a literal is part of the value.
  db->execute("INSERT INTO t VALUES ('x;y')");
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE v = 'x;y'").toInt(), 1);
  // A later statement may use a table an earlier one creates.
  db->execute("CREATE TABLE u (n INTEGER) STRICT; INSERT INTO u VALUES (?)", {5});
  EXPECT_EQ(db->scalar("SELECT n FROM u").toInt(), 5);
  // A text without any statement is no error for execute and counts 0.
  EXPECT_EQ(db->execute("  ; -- nothing\n"), 0);
}

TEST(DbLayer, StatementCacheStaysCorrect) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT) STRICT");
  // The number is part of the text, so each round is a different statement. Three times the cache
  // size makes sure that older entries have to give way.
  for (int i = 0; i < static_cast<int>(Database::kStatementCacheSize) * 3; ++i)
    db->execute(QStringLiteral("INSERT INTO t VALUES (%1, ?)").arg(i), {QString::number(i)});
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), static_cast<int>(Database::kStatementCacheSize) * 3);
  // The same text twice in a row with 7 and then 8: a reused statement must take the new value and
  // start again from its first row.
  EXPECT_EQ(db->scalar("SELECT v FROM t WHERE k = ?", {7}).toString(), "7");
  EXPECT_EQ(db->scalar("SELECT v FROM t WHERE k = ?", {8}).toString(), "8");
  // A cached statement survives the table being dropped and made again.
  db->execute("DROP TABLE t");
  db->execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT, w TEXT) STRICT");
  db->execute("INSERT INTO t VALUES (1, 'one', 'x')");
  // This text was first compiled against the dropped table, which had two columns. The new one has
  // three, so a result here shows that the cached statement follows the change.
  EXPECT_EQ(db->scalar("SELECT v FROM t WHERE k = ?", {1}).toString(), "one");
  // An open recordset over the same text is independent of the cache.
  Recordset rs = db->openRecordset("SELECT v FROM t WHERE k = ?", {1});
  // Runs the text of the open recordset with another value. No row has k = 2, so the default
  // "none" comes back, and the recordset must still stand on its own row afterwards.
  EXPECT_EQ(db->scalar("SELECT v FROM t WHERE k = ?", {2}, "none").toString(), "none");
  EXPECT_EQ(rs.text("v"), "one");
}

// A Recordset can be moved but must take its place in the result with it, leaving an empty one
// behind. It also depends on its database and has to notice when that is gone.
TEST(DbLayer, RecordsetsMoveAndOutliveNothing) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT) STRICT");
  db->execute("INSERT INTO t VALUES (1, 'a'), (2, 'b')");
  std::vector<Recordset> list;
  list.push_back(db->openRecordset("SELECT v FROM t ORDER BY k"));
  list.push_back(db->openRecordset("SELECT v FROM t ORDER BY k DESC"));
  list.reserve(10);  // moves both
  EXPECT_EQ(list[0].text("v"), "a");
  EXPECT_EQ(list[1].text("v"), "b");
  Recordset moved = std::move(list[0]);
  // The one moved from reads as ended and without fields, so a loop over it stops at once and does
  // not touch the statement that now belongs to the other.
  EXPECT_TRUE(list[0].eof());
  EXPECT_EQ(list[0].fieldCount(), 0);
  moved.moveNext();
  EXPECT_EQ(moved.text("v"), "b");
  // Assigning over a recordset in use replaces its result. The columns are expressions with no
  // declared type except k, so their types have to come from the values: a count, a joined text
  // and a product with 1.5.
  moved = db->openRecordset("SELECT count(*) AS n, 'x' || v AS s, 1.5 * k AS d, k FROM t");
  EXPECT_EQ(moved.fieldType(0), DaoType::dbLong);
  EXPECT_EQ(moved.fieldType(1), DaoType::dbText);
  EXPECT_EQ(moved.fieldType(2), DaoType::dbDouble);
  EXPECT_EQ(moved.fieldType(3), DaoType::dbLong);
  // A recordset that outlives its database refuses every use, and closing it does no harm.
  db.reset();
  EXPECT_THROW(moved.value(0), DbError);
  EXPECT_THROW(moved.moveNext(), DbError);
}

// Recordsets borrow their statement from the cache: two over one text at
// once stay independent, and one that ends half read gives back a statement
// the next recordset starts afresh with its own parameters.
TEST(DbLayer, RecordsetsOverOneTextRunSideBySide) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT) STRICT");
  db->execute("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  const QString sql = "SELECT v FROM t WHERE k >= ? ORDER BY k";
  // From the second round on, the statements can be the ones given back in the round before, so
  // leftovers in position or parameters would show.
  for (int round = 0; round < 3; ++round) {
    Recordset outer = db->openRecordset(sql, {1});
    outer.moveNext();
    {
      Recordset inner = db->openRecordset(sql, {3});
      EXPECT_EQ(inner.text("v"), "c");
      // A third run of the text while two recordsets are open on it. It starts at k = 2 and gives
      // "b", and neither of the others may move.
      EXPECT_EQ(db->scalar(sql, {2}).toString(), "b");
      inner.moveNext();
      EXPECT_TRUE(inner.eof());
    }
    EXPECT_EQ(outer.text("v"), "b");
    // The old result stood on "b" with "c" still unread. The new run starts at k = 2 and holds "b"
    // and "c", so the count of 2 shows that nothing of the old run is left.
    outer = db->openRecordset(sql, {2});  // the half-read one goes back
    EXPECT_EQ(outer.text("v"), "b");
    EXPECT_EQ(outer.recordCount(), 2);
  }
}

// openReadOnly takes statements that only read. It refuses everything in the list before it has an
// effect, including a harmless SELECT with a second statement behind it.
TEST(DbLayer, RowSourcesRefuseWritingStatements) {
  QTemporaryDir dir;
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v INTEGER) STRICT");
  db->execute("INSERT INTO t VALUES (1)");
  const QString attach = dir.filePath("other.db");
  const QString refused[] = {"DELETE * FROM t", "INSERT INTO t VALUES (2)", "UPDATE t SET v = 5",
                             "DROP TABLE t", "ATTACH '" + attach + "' AS x", "PRAGMA foreign_keys = OFF",
                             "SELECT v FROM t; DELETE FROM t", "SELECT v FROM t; PRAGMA foreign_keys = OFF",
                             "CREATE TABLE u (x)"};
  for (const QString& sql : refused) {
    EXPECT_THROW(db->openReadOnly(sql), DbError) << sql.toStdString();
    // For the two texts that begin with SELECT the answer of statementWrites is left open here;
    // what counts for them is that openReadOnly refused.
    EXPECT_TRUE(db->statementWrites(sql) || sql.startsWith("SELECT")) << sql.toStdString();
  }
  try {
    db->openReadOnly("DELETE FROM t");
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("changes data")) << e.message().toStdString();
  }
  // An ATTACH that ran could have left a new file behind. The row sum and foreign_keys below look
  // in the same way for effects of the other statements.
  EXPECT_FALSE(QFile::exists(attach));
  EXPECT_EQ(db->scalar("SELECT sum(v) FROM t").toInt(), 1);
  EXPECT_EQ(db->scalar("PRAGMA foreign_keys").toInt(), 1);
  // Forms a reading statement may have: True as a value, which has to match the stored 1, a WITH
  // clause, a closing ";", a comment in front, and TOP 1, which SQLite does not know itself.
  for (const QString& sql : {QString("SELECT v FROM t WHERE v = True"), QString("WITH x AS (SELECT v FROM t) SELECT * FROM x;"),
                             QString("  -- a note\n SELECT TOP 1 v FROM t")}) {
    EXPECT_FALSE(db->statementWrites(sql)) << sql.toStdString();
    Recordset rs = db->openReadOnly(sql);
    ASSERT_FALSE(rs.eof()) << sql.toStdString();
    EXPECT_EQ(rs.value(0).toInt(), 1);
  }
  // A text that cannot be compiled raises instead of getting an answer, so a caller cannot take a
  // broken statement for one that only reads.
  EXPECT_THROW(db->statementWrites("SELEC 1"), DbError);
}

TEST(DbLayer, TableDefinitionsDescribeUserTables) {
  auto db = Database::openMemory();
  // The name starts with "sqlite" but has no underscore after it. In a LIKE pattern the underscore
  // stands for any one character, so a filter "sqlite_%" meant for SQLite's own tables would hide
  // this one too.
  db->execute("CREATE TABLE sqliteData (ID TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, N INTEGER, R REAL) STRICT");
  db->execute("CREATE UNIQUE INDEX idx_n ON sqliteData (N, R)");
  EXPECT_EQ(db->tableNames(), std::vector<QString>({"sqliteData"}));
  EXPECT_TRUE(db->hasTable("SQLITEDATA"));
  const TableDef def = db->tableDef("sqlitedata");
  ASSERT_EQ(def.fields.size(), 3u);
  EXPECT_TRUE(def.field("id")->primaryKey);
  EXPECT_TRUE(def.field("ID")->notNull);
  EXPECT_EQ(def.field("n")->daoType, DaoType::dbLong);
  EXPECT_EQ(def.field("r")->daoType, DaoType::dbDouble);
  bool found = false;
  // Looks the index up by name, since the primary key of a text column makes SQLite add an index
  // of its own and the position in the list is not certain.
  for (const IndexDef& ix : def.indexes)
    if (ix.name == "idx_n") {
      found = true;
      EXPECT_TRUE(ix.unique);
      EXPECT_EQ(ix.fields, QStringList({"N", "R"}));
    }
  EXPECT_TRUE(found);
}

#include <sys/stat.h>
#include <thread>

#include "platform/Collation.h"

// The order has levels. "Arger" and "Ärger" have the same letters, so the accent decides; "Ärger"
// still comes before "Arges" because r before s outweighs any accent. "Straße" sorts as if written
// with ss, which makes it a prefix of "Strasser".
TEST(DbLayer, TextSortsLikeADictionary) {
  // Letters first, without accents and case; then accents; case never decides.
  const QStringList ordered = {"Arger", "Ärger", "Arges", "Eclair", "Éclair", "éclairs", "Ohm", "Öl", "Straße",
                               "Strasser", "Zorro"};
  for (int i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(compareNoCase(ordered[i], ordered[i + 1]), 0) << ordered[i].toStdString() << " / " << ordered[i + 1].toStdString();
    EXPECT_GT(compareNoCase(ordered[i + 1], ordered[i]), 0);
  }
  const std::tuple<const char*, const char*, int> equal[] = {
      {"ärger", "ÄRGER", 0}, {"ÉCLAIR", "éclair", 0}, {"abc", "ABC", 0}, {"Ärger", "Arger", 1}, {"e", "é", -1}};
  for (const auto& [a, b, expected] : equal) {
    const int c = compareNoCase(QString::fromUtf8(a), QString::fromUtf8(b));
    EXPECT_EQ((c > 0) - (c < 0), expected) << a << " / " << b;
  }
  // ORDER BY, "=" and an index agree with it.
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) STRICT");
  // Inserts from last to first, so a result that simply came in order of insertion would be the
  // reverse of what is expected.
  for (int i = static_cast<int>(ordered.size()) - 1; i >= 0; --i) db->execute("INSERT INTO t VALUES (?)", {ordered[i]});
  QStringList got;
  for (Recordset rs = db->openRecordset("SELECT k FROM t ORDER BY k"); !rs.eof(); rs.moveNext()) got << rs.text("k");
  EXPECT_EQ(got, ordered);
  // The search ignores case but returns the text as stored, "Ärger"; the next line shows that
  // "arger" finds one row, not the accented one as well.
  EXPECT_EQ(db->scalar("SELECT k FROM t WHERE k = ?", {QString("ÄRGER")}).toString(), "Ärger");
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE k = ?", {QString("arger")}).toInt(), 1);
  EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST(DbLayer, RecordsetsMoveBothWaysFindAndKeepBookmarks) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, name TEXT COLLATE NOCASE) STRICT");
  db->execute("INSERT INTO t VALUES (1, 'Alpha'), (2, 'beta'), (3, 'Gamma'), (4, 'Beta')");
  // The second argument is a filter that may carry an ORDER BY behind it; 1 = 1 lets every row
  // through so that there is a condition to put it after.
  Recordset rs = db->openTable("t", "1 = 1 ORDER BY id");
  EXPECT_FALSE(rs.bof());
  rs.moveNext();
  EXPECT_EQ(rs.recordCount(), 4);  // reading the whole result keeps the current row
  EXPECT_EQ(rs.integer("id"), 2);
  rs.moveLast();
  EXPECT_EQ(rs.integer("id"), 4);
  // The two ends differ. Past the last row only eof is set, while stepping back before the first
  // row, further down, sets both bof and eof.
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  EXPECT_FALSE(rs.bof());
  rs.moveFirst();
  EXPECT_EQ(rs.text("name"), "Alpha");
  rs.movePrevious();
  EXPECT_TRUE(rs.bof());
  EXPECT_TRUE(rs.eof());

  // The search starts from the first row wherever the recordset stands, here from before the
  // beginning.
  EXPECT_TRUE(rs.findFirst("name", QString("BETA")));  // as "=": without case
  EXPECT_EQ(rs.integer("id"), 2);
  // The mark is taken on row 2. The searches below move on to rows 4 and 3, and setBookmark has to
  // bring back row 2.
  const int mark = rs.bookmark();
  EXPECT_TRUE(rs.findNext("name", QString("beta")));
  EXPECT_EQ(rs.integer("id"), 4);
  // Row 4 holds the last "Beta", so nothing follows. A failed search sets noMatch and must not
  // move, or the caller would lose its row.
  EXPECT_FALSE(rs.findNext("name", QString("beta")));
  EXPECT_TRUE(rs.noMatch());
  EXPECT_EQ(rs.integer("id"), 4);  // stays where it stood
  EXPECT_TRUE(rs.findFirst([](const Recordset& r) { return r.integer("id") > 2; }));
  EXPECT_EQ(rs.integer("id"), 3);
  rs.setBookmark(mark);
  EXPECT_EQ(rs.integer("id"), 2);
  // Editing through the snapshot writes the row it stands on.
  rs.edit();
  rs.setValue("name", QString("Bravo"));
  rs.update();
  EXPECT_EQ(db->scalar("SELECT name FROM t WHERE id = 2").toString(), "Bravo");

  // On an empty result both ends are true from the start. moveFirst raises because there is no row
  // to go to, while a search just answers false.
  Recordset none = db->openRecordset("SELECT * FROM t WHERE id > 10");
  EXPECT_TRUE(none.eof());
  EXPECT_TRUE(none.bof());
  EXPECT_EQ(none.recordCount(), 0);
  EXPECT_THROW(none.moveFirst(), DbError);
  EXPECT_FALSE(none.findFirst("id", 1));
}

// execute works row by row where keys clash: the rows that fit are written, the others are left
// out, and the returned count covers only those written.
TEST(DbLayer, ExecuteAppliesTheRowsThatBreakNoKey) {
  TempUserData user(1);
  auto db = Database::openMemory();
  db->execute("CREATE TABLE p (id TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, n INTEGER) STRICT");
  db->execute("CREATE TABLE src (id TEXT COLLATE NOCASE NOT NULL, n INTEGER) STRICT");
  db->execute("INSERT INTO p VALUES ('a', 1), ('b', 2)");
  db->execute("INSERT INTO src VALUES ('A', 10), ('c', 30), ('d', 40)");
  // INSERT ... SELECT: "A" clashes with "a"; "c" and "d" go in.
  EXPECT_EQ(db->execute("INSERT INTO p (id, n) SELECT id, n FROM src"), 2);
  // "A" was left out and did not overwrite "a", which still has 1 and not 10.
  EXPECT_EQ(db->scalar("SELECT group_concat(id || n, ',') FROM (SELECT * FROM p ORDER BY id)").toString(),
            "a1,b2,c30,d40");
  // A multi-row UPDATE whose one row would take a key that exists.
  EXPECT_EQ(db->execute("UPDATE p SET id = id || 'x' WHERE id IN ('a', 'b')"), 2);
  db->execute("INSERT INTO p VALUES ('cx', 0)");
  // "c" would become "cx", which exists since the line above, and stays as it is; "d" becomes
  // "dx". One row changed.
  EXPECT_EQ(db->execute("UPDATE p SET id = substr(id, 1, 1) || 'x' WHERE id IN ('c', 'd')"), 1);
  EXPECT_EQ(db->scalar("SELECT group_concat(id, ',') FROM (SELECT id FROM p ORDER BY id)").toString(), "ax,bx,c,cx,dx");
  // With parameters, through the statement cache and in a text of several statements.
  EXPECT_EQ(db->execute("INSERT INTO p (id, n) SELECT id || ?, n FROM src", {QString("x")}), 0);  // all three clash
  // The same text with another value: "Az", "cz" and "dz" are free, so all three go in right after
  // a run in which none did.
  EXPECT_EQ(db->execute("INSERT INTO p (id, n) SELECT id || ?, n FROM src", {QString("z")}), 3);
  // The count adds up over both statements: 1 for "new" and 3 for "Ay", "cy" and "dy".
  EXPECT_EQ(db->execute("INSERT INTO p VALUES (?, 1); INSERT INTO p SELECT id || 'y', n FROM src",
                        {QString("new")}),
            4);
  // executeChecked still raises, and changes nothing.
  const int before = db->scalar("SELECT count(*) FROM p").toInt();
  // By now "a" is "ax" and "d" is "dx", so "A" and "d" would fit and only "c" clashes. That one
  // breach must undo the whole statement, which the unchanged count shows.
  EXPECT_THROW(db->executeChecked("INSERT INTO p (id, n) SELECT id, n FROM src"), DbError);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM p").toInt(), before);
}

TEST(DbLayer, AFileTheUserMayNotWriteOpensReadOnly) {
  // QTemporaryDir makes a folder that only its owner may enter, so the mode is widened for the
  // unprivileged run. With the folder writable to all, the file's own mode 0444 is what forbids
  // writing.
  QTemporaryDir dir;
  ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
  const QString path = dir.filePath("ro.mdb");
  {
    auto db = Database::create(path);
    db->execute("CREATE TABLE t (v INTEGER) STRICT");
    db->execute("INSERT INTO t VALUES (1)");
  }
  ::chmod(QFile::encodeName(path).constData(), 0444);
  // Root may write a file whatever its mode says, so the check runs without privileges. The lambda
  // reports through its result: 0 for success and a different number from 2 to 6 for each way to
  // fail.
  const int code = RunUnprivileged([&] {
    try {
      auto db = Database::open(path);
      if (!db->isReadOnly()) return 2;
      if (db->scalar("SELECT v FROM t").toInt() != 1) return 3;
      try {
        db->execute("INSERT INTO t VALUES (2)");
        return 4;
      } catch (const DbError& e) {
        if (e.message() != QString::fromLatin1(Database::kReadOnlyMessage)) return 5;
      }
      return 0;
    } catch (...) {
      return 6;
    }
  });
  EXPECT_EQ(code, 0);
  // A writable file is not read-only.
  ::chmod(QFile::encodeName(path).constData(), 0644);
  EXPECT_FALSE(Database::open(path)->isReadOnly());
}

// Connections share a lock file beside the database, named shared.ldb for shared.mdb. It lets
// several instances in together, keeps them all out while one holds the file exclusively, and goes
// away with the last connection.
TEST(DbLayer, InstancesShareTheLockFileAndWritersWaitForEachOther) {
  QTemporaryDir dir;
  const QString path = dir.filePath("shared.mdb");
  Database::create(path)->execute("CREATE TABLE t (v INTEGER) STRICT");
  const QString ldb = dir.filePath("shared.ldb");
  {
    auto first = Database::open(path);
    auto second = Database::open(path);  // two instances may open one collection
    EXPECT_TRUE(QFileInfo::exists(ldb));
    // Both connections belong to this test, so the lock has to work between connections and not
    // only between processes.
    EXPECT_TRUE(isDatabaseLockedByOther(path));
    // An exclusive lock cannot be had while others share the file; acquire then answers with
    // nullptr instead of raising.
    EXPECT_EQ(DatabaseFileLock::acquire(path, DatabaseFileLock::Exclusive), nullptr);
    // While the first writes, the second's write waits instead of failing.
    first->begin();
    first->execute("INSERT INTO t VALUES (1)");
    // The insert above ran before this thread starts, so the first connection already holds the
    // write lock when the second tries. The commit after 300 ms releases it, and the write on the
    // main thread must wait that long.
    std::thread finisher([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      first->commit();
    });
    EXPECT_NO_THROW(second->execute("INSERT INTO t VALUES (2)"));
    // Has to come before the connections leave their scope: the thread uses first by reference,
    // and destroying a thread that was not joined ends the program.
    finisher.join();
    EXPECT_EQ(second->scalar("SELECT count(*) FROM t").toInt(), 2);
  }
  // The last one out removes the lock file; then the file is free.
  EXPECT_FALSE(QFileInfo::exists(ldb));
  EXPECT_FALSE(isDatabaseLockedByOther(path));
  {
    // Held exclusively (compaction), the file cannot be opened meanwhile.
    auto exclusive = DatabaseFileLock::acquire(path, DatabaseFileLock::Exclusive);
    ASSERT_NE(exclusive, nullptr);
    EXPECT_THROW(Database::open(path), DbError);
    // Lock::None goes round the lock file, so whoever holds the file exclusively can still open
    // the database.
    EXPECT_NO_THROW(Database::open(path, Database::Lock::None));
  }
  EXPECT_NO_THROW(Database::open(path));
}

TEST(DbLayer, ATransactionEndedBySQLiteOpensNoNewOneUntilItsScopesUnwind) {
  TempUserData user;
  DbFaults::setWriteBudget(-1);  // the files of this test go through the fault seam
  // ASSERT_TRUE leaves the test at once when it fails. The destructor still takes the limit off,
  // so that later tests do not meet write errors.
  struct Lift { ~Lift() { DbFaults::setWriteBudget(-1); } } lift;
  auto db = Database::create(user.file("faults.mdb"));
  sqlite3* h = db->handle();
  db->executeChecked("CREATE TABLE t (v INTEGER NOT NULL, pad TEXT) STRICT");
  db->executeChecked("INSERT INTO t VALUES (0, 'committed')");
  db->execute("PRAGMA cache_size = 4");  // pages reach the file while the transaction runs

  // An I/O error in the middle of a transaction: SQLite rolls the whole of it back.
  DbFaults::setWriteBudget(64 * 1024, 10 /* SQLITE_IOERR */);
  bool failed = false;
  {
    Transaction outer(*db);
    try {
      // Far more rows than the budget can take: 9999 rows of 2000 characters against 64 * 1024.
      // The loop is meant to end by the exception, and failed records that it did.
      for (int i = 1; i < 10000; ++i) {
        Transaction unit(*db);  // one savepoint per row, as the import writes profiles
        // When this raises, SQLite has already ended the transaction, savepoint included. The
        // destructor of unit runs on the way out and has to cope with having nothing left to roll
        // back.
        db->executeChecked("INSERT INTO t VALUES (?, ?)", {i, QString(2000, 'p')});
        unit.commit();
      }
    } catch (const DbError& e) {
      failed = true;
      EXPECT_TRUE(e.isStorageFailure()) << e.message().toStdString();
    }
    ASSERT_TRUE(failed);
    EXPECT_TRUE(sqlite3_get_autocommit(h));
    EXPECT_TRUE(db->transactionEnded());
    // The depth is 0 although outer is still in scope, which is why transactionEnded is needed: it
    // tells this state from having no transaction at all.
    EXPECT_EQ(db->transactionDepth(), 0);  // as SQLite sees it
    DbFaults::setWriteBudget(-1);
    // Nothing starts a new transaction under the open scope, and no write
    // goes through in autocommit mode.
    EXPECT_THROW(db->begin(), DbError);
    // With autocommit on, a write here would be kept at once, outside the unit the caller believes
    // to be in. So writes raise until outer has left its scope.
    EXPECT_THROW(db->executeChecked("INSERT INTO t VALUES (-1, 'stray')"), DbError);
    EXPECT_THROW(db->execute("INSERT INTO t VALUES (-2, 'stray')"), DbError);
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 1);  // reading still works
  }
  // Leaving the scope of outer clears the state; from here on begin and writes are allowed again.
  EXPECT_FALSE(db->transactionEnded());
  EXPECT_EQ(db->scalar("SELECT group_concat(pad) FROM t").toString(), "committed");
  // Once unwound, the database works as before.
  {
    Transaction t(*db);
    db->executeChecked("INSERT INTO t VALUES (5, 'later')");
    t.commit();
  }
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
  EXPECT_EQ(db->scalar("PRAGMA quick_check").toString(), "ok");
}

// Dates in the stored form are read digit by digit; every result must be the
// one Qt's format parser gives, also for times a zone skips or repeats.
TEST(DbLayer, StoredDatesReadAsTheFormatParserReadsThem) {
  // The flag is kept beside the value because an unset TZ and an empty one read the same through
  // qgetenv but have to be restored differently.
  const QByteArray oldTz = qgetenv("TZ");
  const bool hadTz = qEnvironmentVariableIsSet("TZ");
  // Besides plain dates: 29 February in a leap year and in a common one, hour 24, month 13, year
  // 0, forms with T or without seconds, and full-width digits, which Unicode counts as digits but
  // which are not "0" to "9".
  const char* const texts[] = {
      "2007-05-19 23:03:06", "1899-12-30 00:00:00", "2024-02-29 12:00:00", "2023-02-29 12:00:00",
      "2007-03-25 02:30:00",  // skipped in Berlin
      "2007-10-28 02:30:00",  // repeated in Berlin
      "2007-03-11 02:30:00", "2007-11-04 01:30:00", "2007-05-19 24:00:00", "2007-13-01 00:00:00",
      "0000-01-01 00:00:00", "2007-05-19T23:03:06", "2007-05-19 23:03", "2007-5-19 23:03:06",
      "2007-05-19 23:03:0x", "２００７-05-19 23:03:06", "", "soon"};
  for (const char* tz : {"UTC", "Europe/Berlin", "America/New_York"}) {
    qputenv("TZ", tz);
    for (const char* t : texts) {
      const QString s = QString::fromUtf8(t);
      QDateTime expected = QDateTime::fromString(s, kDbDateFormat);
      // The reference reads in two steps, the stored format first and ISO only if that fails, so
      // fromDbDate has to accept "2007-05-19T23:03:06" too if Qt does.
      if (!expected.isValid()) expected = QDateTime::fromString(s, Qt::ISODate);
      const QDateTime got = fromDbDate(s);
      EXPECT_EQ(got.isValid(), expected.isValid()) << tz << " " << t;
      EXPECT_EQ(got, expected) << tz << " " << t;
      // Equality of QDateTime compares moments in time, so the text form is compared as well to
      // catch a different clock reading.
      EXPECT_EQ(got.toString(kDbDateFormat), expected.toString(kDbDateFormat)) << tz << " " << t;
    }
  }
  if (hadTz) qputenv("TZ", oldTz);
  else qunsetenv("TZ");
}

// Field names compare without case, non-ASCII ones too; a column whose value
// is an expression takes its type from each row, table columns keep theirs.
TEST(DbLayer, FieldNamesAndTypesPerRow) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (Name TEXT COLLATE NOCASE NOT NULL, n INTEGER NOT NULL) STRICT");
  db->execute("INSERT INTO t VALUES ('a', 1), ('b', 2)");
  // The CASE column gives the integer 7 in the first row and the text "x" in the second. The last
  // column is named so that "Name" is the beginning of "NameX".
  Recordset rs = db->openRecordset(
      "SELECT Name, n, CASE n WHEN 1 THEN 7 ELSE 'x' END AS \"Größe\", n AS NameX FROM t ORDER BY n");
  struct Case {
    const char* name;
    int index;
  };
  // Names match as a whole: "N" is the column n and not the start of "Name", and "Nam" finds
  // nothing. ß folds with itself but not with ss, so "Grösse" gives -1.
  for (const Case& c : {Case{"Name", 0}, Case{"NAME", 0}, Case{"name", 0}, Case{"N", 1}, Case{"GRÖßE", 2},
                        Case{"größe", 2}, Case{"Grösse", -1}, Case{"NameX", 3}, Case{"Nam", -1}, Case{"NameXY", -1},
                        Case{"", -1}})
    EXPECT_EQ(rs.fieldIndex(QString::fromUtf8(c.name)), c.index) << c.name;
  EXPECT_EQ(rs.fieldType(0), DaoType::dbText);
  EXPECT_EQ(rs.fieldType(1), DaoType::dbLong);
  EXPECT_EQ(rs.fieldType(2), DaoType::dbLong);
  rs.moveNext();
  EXPECT_EQ(rs.fieldType(1), DaoType::dbLong);
  EXPECT_EQ(rs.fieldType(2), DaoType::dbText);
  EXPECT_EQ(rs.text("größe"), "x");
}

// A query run again takes its statement, with the column names and types read
// before, from the cache; a changed table gives the new ones.
TEST(DbLayer, AQueryRunAgainSeesTheTableAsItIsNow) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (a INTEGER, b TEXT)");
  db->execute("INSERT INTO t VALUES (1, 'x')");
  const QString sql = "SELECT * FROM t";
  {
    Recordset rs = db->openRecordset(sql);
    EXPECT_EQ(rs.fieldIndex("B"), 1);
    EXPECT_EQ(rs.fieldIndex("c"), -1);
    EXPECT_EQ(rs.fieldType(0), DaoType::dbLong);
  }
  {
    Recordset rs = db->openRecordset(sql);  // the cached statement, names and types kept
    EXPECT_EQ(rs.requireField("b"), 1);
    EXPECT_EQ(rs.text(1), "x");
    EXPECT_THROW(rs.requireField("c"), DbError);
  }
  // The text of the query stays the same while its "*" now stands for three columns, so names and
  // types kept from the earlier runs no longer fit.
  db->execute("ALTER TABLE t ADD COLUMN c REAL");
  db->execute("UPDATE t SET c = 2.5");
  {
    Recordset rs = db->openRecordset(sql);
    EXPECT_EQ(rs.fieldIndex("C"), 2);
    EXPECT_EQ(rs.fieldType(2), DaoType::dbDouble);
    EXPECT_EQ(rs.value("c").toDouble(), 2.5);
  }
  // The new table swaps the columns and their types: "a" moves from index 0 to 1 and becomes text.
  // Names or types kept from before would read the wrong column.
  db->execute("DROP TABLE t");
  db->execute("CREATE TABLE t (b REAL, a TEXT)");
  db->execute("INSERT INTO t VALUES (1.5, 'y')");
  Recordset rs = db->openRecordset(sql);
  EXPECT_EQ(rs.fieldIndex("a"), 1);
  EXPECT_EQ(rs.fieldType(0), DaoType::dbDouble);
  EXPECT_EQ(rs.fieldType(1), DaoType::dbText);
  EXPECT_EQ(rs.text("a"), "y");
}

// On every connection a double-quoted name is a name: one that names nothing
// is an error in a statement and in a definition, never a text that every
// row matches. A Jet text in double quotes stays a text.
TEST(DbLayer, ADoubleQuotedNameIsANameOnEveryConnection) {
  QTemporaryDir dir;
  const QString path = dir.filePath("names.mdb");
  Database::create(path)->execute("CREATE TABLE t (v INTEGER) STRICT");
  // The three ways to get a connection: in memory, a file opened for writing, and a reader on that
  // same file, which stays open beside it and sees the rows just inserted.
  std::vector<std::unique_ptr<Database>> connections;
  connections.push_back(Database::openMemory());
  connections.back()->execute("CREATE TABLE t (v INTEGER) STRICT");
  connections.back()->execute("INSERT INTO t VALUES (1), (2)");
  connections.push_back(Database::open(path));
  connections.back()->execute("INSERT INTO t VALUES (1), (2)");
  connections.push_back(Database::openReader(path));
  for (auto& db : connections) {
    SCOPED_TRACE(db->path().toStdString());
    const QString refused[] = {"SELECT count(*) FROM t WHERE \"w\" <> 'x'", "DELETE FROM t WHERE \"w\" <> 'x'",
                               "CREATE INDEX i ON t (\"w\")", "CREATE INDEX i ON t (v) WHERE \"w\" <> 'x'"};
    for (const QString& sql : refused) {
      try {
        db->executeChecked(sql);
        ADD_FAILURE() << sql.toStdString();
      } catch (const DbError& e) {
        // The reader gives this message too, also for DELETE and CREATE INDEX, because compiling
        // fails on the name before any write is tried.
        EXPECT_EQ(e.message(), "no such column: w") << sql.toStdString();
      }
    }
    // Square brackets mark a name as well, so an unknown one is refused in a row source.
    EXPECT_THROW(db->openReadOnly("SELECT count(*) FROM t WHERE [w] <> 'x'"), DbError);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE \"v\" > 0").toInt(), 2);
    // Here the two forms differ: "w" in double quotes is a text, [v] is the column. For the row
    // with v = 1 the & joins them to "w1".
    Recordset rs = db->openReadOnly("SELECT \"w\" & [v] AS a FROM t WHERE [v] = 1 AND \"w\" = 'w'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(0), "w1");
    // Work that compiles a schema an earlier build stored may read it as that build did.
    {
      // The old reading lasts as long as this object. Inside the block "w" is a text, and the same
      // SELECT right after it has to fail again.
      const LegacyDoubleQuotes earlier(*db);
      EXPECT_EQ(db->scalar("SELECT \"w\"").toString(), "w");
    }
    EXPECT_THROW(db->scalar("SELECT \"w\""), DbError);
  }
}

// A user's statement that may write runs alone: anything after it but blanks,
// ";" and comments is refused, and nothing runs.
TEST(DbLayer, AUsersWritingStatementRunsAlone) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v INTEGER) STRICT");
  db->execute("INSERT INTO t VALUES (1), (2)");
  // The second statement hides in different ways: with no blank before it, after a comment and a
  // line break, as a plain SELECT, or behind a column named `--`, which is a quoted name and does
  // not start a comment.
  for (const char* sql : {"UPDATE t SET v = 5; DELETE FROM t", "DELETE FROM t WHERE v = 1;DELETE FROM t",
                          "UPDATE t SET v = 5 -- then\n; CREATE TABLE u (x)", "DELETE FROM t WHERE v = 9; SELECT 1",
                          "CREATE TABLE u (`--` INT); DELETE FROM t"}) {
    try {
      db->executeJetStatement(sql);
      ADD_FAILURE() << sql;
    } catch (const DbError& e) {
      EXPECT_EQ(e.message(), "Only one statement can run here.") << sql;
    }
    // The check comes after every refusal, since the first statement must not have run either; a
    // count of what was refused would not show that.
    EXPECT_EQ(db->scalar("SELECT group_concat(v) FROM t").toString(), "1,2") << sql;
    EXPECT_FALSE(db->hasTable("u")) << sql;
  }
  // What follows is only blanks, semicolons and comments, one with a ";" inside it, so the
  // statement runs. It turns 1 into 11, and the DELETE below removes the 2, which leaves "11".
  EXPECT_EQ(db->executeJetStatement("UPDATE t SET v = v + 10 WHERE [v] = ? ; -- done\n/* ; */ ;", {1}), 1);
  EXPECT_EQ(db->executeJetStatement("DELETE * FROM t WHERE v = 2"), 1);
  EXPECT_EQ(db->scalar("SELECT group_concat(v) FROM t").toString(), "11");
  // A text with only a comment raises here, unlike with execute, which returns 0 for a text
  // without statements.
  EXPECT_THROW(db->executeJetStatement("-- nothing"), DbError);
}
