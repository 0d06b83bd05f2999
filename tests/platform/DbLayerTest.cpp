#include <gtest/gtest.h>

#include "platform/Db.h"
#include "support/TestSupport.h"

TEST(DbLayer, TextComparesWithoutCaseForEveryLetter) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (k TEXT COLLATE NOCASE NOT NULL PRIMARY KEY) STRICT");
  db->execute("INSERT INTO t VALUES (?)", {QString("Élan")});
  // A second row that differs only in case breaks the key: skipped, not raised.
  EXPECT_EQ(db->execute("INSERT INTO t VALUES (?)", {QString("élan")}), 0);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE k = ?", {QString("ÉLAN")}).toInt(), 1);
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE k = ?", {QString("elan")}).toInt(), 0);
}

TEST(DbLayer, TransactionScopeRollsBackUnlessCommitted) {
  auto db = Database::openMemory();
  db->execute("CREATE TABLE t (v INTEGER NOT NULL) STRICT");
  {
    Transaction t(*db);
    db->execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 0);
  {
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
