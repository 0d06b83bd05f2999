// A first import into an empty database builds some indexes only at its end;
// killed in the middle, it leaves them to the next open of the database.
#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>

#include "database/DatabaseFiles.h"
#include "import/ImportFixture.h"

namespace {

// Dies like a crashed program at the given written profile.
class DyingProgress : public ProgressReporter {
 public:
  explicit DyingProgress(int at) : at_(at) {}
  void ItemDone() override {
    if (++done_ == at_) std::_Exit(7);
  }

 private:
  int at_, done_ = 0;
};

QStringList indexNames(Database& db) {
  QStringList out;
  for (Recordset rs = db.openRecordset("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
       !rs.eof(); rs.moveNext())
    out << rs.value(0).toString();
  return out;
}

}  // namespace

TEST(ImportIndexes, AKilledFirstImportLeavesEveryIndexToTheNextOpen) {
  const QString childDb = qEnvironmentVariable("TRV_KILLED_IMPORT_DB");
  if (!childDb.isEmpty()) {
    // The import that is killed, started by the test below.
    TempUserData user;
    ScriptedPrompts prompts;
    ScriptedPrompts::Scope scope(prompts);
    CurrentDatabase = Database::open(childDb);
    LoadCrewMapping();
    IsProfiler3Database = true;
    DyingProgress dying(25);
    setProgress(&dying);
    SetImportCommitInterval(10, 600000);
    ImportProfilerData(qEnvironmentVariable("TRV_KILLED_IMPORT_FILE"));
    std::_Exit(0);
  }
  TempUserData user;
  const QString path = user.file("films.mdb");
  CreateSchema(*Database::create(path));
  QString dvds;
  for (int i = 1; i <= 40; ++i)
    dvds += Dvd3(QString::number(1000 + i), QStringLiteral("Film %1").arg(i),
                 "    <Actors>\r\n      <Actor FirstName=\"Ann\" LastName=\"Lee\" Role=\"Hero\"/>\r\n"
                 "      <Actor FirstName=\"Bob\" LastName=\"Ray\" Role=\"Villain\"/>\r\n    </Actors>\r\n",
                 QStringLiteral("0%1").arg(100000000000LL + i));
  const QString file = user.file("collection.xml");
  writeBytes(file, ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n").toUtf8());

  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TRV_KILLED_IMPORT_DB", path);
  env.insert("TRV_KILLED_IMPORT_FILE", file);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ImportIndexes.AKilledFirstImportLeavesEveryIndexToTheNextOpen"});
  ASSERT_TRUE(child.waitForFinished(60000));
  ASSERT_EQ(child.exitCode(), 7) << child.readAllStandardError().toStdString();

  auto fresh = Database::openMemory();
  CreateSchema(*fresh);
  const QStringList every = indexNames(*fresh);
  {
    // The killed import left the credit name index unbuilt (what it committed
    // depends on how soon the file check finished).
    auto killed = Database::open(path);
    EXPECT_FALSE(indexNames(*killed).contains("idx_CastCrew_Name"));
  }
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_EQ(indexNames(*CurrentDatabase), every);
  EXPECT_EQ(CurrentDatabase->scalar("PRAGMA integrity_check").toString(), "ok");
  CurrentDatabase.reset();
}

TEST_F(ImportTest, AFirstImportEndsWithEveryIndex) {
  QString dvds;
  for (int i = 1; i <= 3; ++i)
    dvds += Dvd3(QString::number(2000 + i), QStringLiteral("Film %1").arg(i),
                 "    <Actors>\r\n      <Actor FirstName=\"Ann\" LastName=\"Lee\" Role=\"Hero\"/>\r\n    </Actors>\r\n",
                 QStringLiteral("0%1").arg(200000000000LL + i));
  auto fresh = Database::openMemory();
  CreateSchema(*fresh);
  ASSERT_TRUE(import(writeCollection("c.xml", dvds)));
  EXPECT_EQ(n("SELECT count(*) FROM CastCrew"), 3);
  EXPECT_EQ(indexNames(db()), indexNames(*fresh));
}
