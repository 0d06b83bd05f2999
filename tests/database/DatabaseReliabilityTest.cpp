// Opening and compacting under faults: an open that fails at a later step is
// undone whole, damaged and foreign files are refused and left untouched by
// both, and the compaction's copy keeps the original's permissions.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

#include "database/DatabaseFilesFixture.h"

using dbfiles_test::Env;

namespace {

class ThrowingWindow : public dbfiles_test::RecordingMainWindow {
 public:
  void LoadDatabaseSettings() override {
    RecordingMainWindow::LoadDatabaseSettings();
    throw DbError("disk I/O error", SQLITE_IOERR_WRITE);
  }
};

// Overwrites the middle of a table's pages: SQLite still opens the file, its
// check finds the damage.
void damage(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  const qint64 pageSize = 4096;
  const qint64 pages = f.size() / pageSize;
  ASSERT_GT(pages, 20);
  for (qint64 p = pages / 2; p < pages / 2 + 3; ++p) {
    f.seek(p * pageSize);
    f.write(QByteArray(200, char(0x5A)));
  }
}

QString fillAndClose(Env& env, const QString& name) {
  const QString path = env.makeDatabase(name);
  auto db = Database::open(path);
  Transaction tx(*db);
  for (int i = 0; i < 300; ++i)
    db->executeChecked("INSERT INTO Profiles (ProfileID, Title, Overview) VALUES (?, ?, ?)",
                       {QString("P%1").arg(i), QString("T%1").arg(i), QString(500, 'x')});
  tx.commit();
  return path;
}

}  // namespace

TEST(DatabaseReliability, AnOpenThatFailsAtALaterStepEndsClosedWithTheReason) {
  Env env;
  const QString good = env.makeDatabase("good.mdb");
  const QString other = env.makeDatabase("other.mdb");
  struct Case {
    const char* name;
    std::function<void()> arrange, restore;
    const char* reason;
  };
  ThrowingWindow throwing;
  const QString settings = SettingsFile;
  const Case cases[] = {
      {"full disk in the upgrade",
       [&] {
         CurrentDatabase = Database::open(other);
         WriteDbInfo("Schema", "89", "");
         CurrentDatabase.reset();
         DbFaults::setWriteBudget(0);
         SetSchemaUpgrader([](int) {
           CurrentDatabase->executeChecked("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('x', 'y')");
           return true;
         });
       },
       [&] {
         DbFaults::setWriteBudget(-1);
         SetSchemaUpgrader({});
       },
       "The disk is full."},
      {"the main window's settings load",
       [&] { setMainWindow(&throwing); },
       [&] { setMainWindow(&env.window); },
       "could not be read or written"},
      {"the settings file cannot be written",
       [&] { SettingsFile = env.user.path() + "gone/Settings.ini"; },
       [&] { SettingsFile = settings; },
       "The settings file could not be written."},
  };
  DbFaults::setWriteBudget(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenDatabase(good));
    env.prompts.asked.clear();
    c.arrange();
    EXPECT_FALSE(OpenDatabase(other));
    c.restore();
    EXPECT_FALSE(CurrentDatabase) << "a half-open database stayed open";
    EXPECT_EQ(CurrentDatabaseFile, QFileInfo(good).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(lockFilePathFor(other)));
    ASSERT_FALSE(env.prompts.asked.empty());
    EXPECT_TRUE(env.lastMessage().contains(c.reason)) << env.lastMessage().toStdString();
    EXPECT_TRUE(env.window.calls.contains("EnableDBMenues 0") || throwing.calls.contains("EnableDBMenues 0"));
    // The file itself opens again once the fault is gone.
    CurrentDatabase = Database::open(other);
    WriteDbInfo("Schema", "90", "");
    CurrentDatabase.reset();
  }
  EXPECT_TRUE(OpenDatabase(other));
}

// A Settings.ini that is a pipe, a device or a folder is neither read (a pipe
// would stop the program, a device may never end) nor replaced; the database
// opens all the same, and the user is told in the plain words of the shared
// readers, not that the database could not be opened.
TEST(DatabaseReliability, ASettingsFileThatIsNoRegularFileLeavesTheDatabaseOpen) {
  Env env;
  const QString good = env.makeDatabase("good.mdb");
  const QString settings = SettingsFile;
  const QString fifo = env.user.path() + "fifo.ini";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = env.user.path() + "folder.ini";
  QDir().mkpath(folder);
  // A link to a pipe stands for a link to a device: the open writes this
  // name, and a device is not the test's to risk.
  const QString linked = env.user.path() + "linked.ini";
  ASSERT_TRUE(QFile::link(fifo, linked));
  for (const QString& file : {fifo, folder, linked}) {
    SCOPED_TRACE(file.toStdString());
    const QFileInfo before(file);
    SettingsFile = file;
    env.prompts.asked.clear();
    EXPECT_TRUE(OpenDatabase(good));
    SettingsFile = settings;
    EXPECT_TRUE(CurrentDatabase);
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_EQ(env.lastMessage(), "This is not a regular file but a folder, a device or a pipe; it is not read: " + file);
    const QFileInfo after(file);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.isDir(), before.isDir());
    EXPECT_FALSE(after.isFile() && !after.isSymLink());
    CloseCurrentDatabase();
  }
}

TEST(DatabaseReliability, DamagedForeignAndNewerFilesAreRefusedByOpenAndCompactionAndLeftUntouched) {
  Env env;
  const QString damaged = fillAndClose(env, "damaged.mdb");
  damage(damaged);
  const QString foreign = env.db("foreign.mdb");
  Database::create(foreign)->executeChecked("CREATE TABLE t (a INTEGER) STRICT");
  const QString newer = env.makeDatabase("newer.mdb");
  CurrentDatabase = Database::open(newer);
  WriteDbInfo("Schema", "91", "");
  CurrentDatabase.reset();

  struct Case { QString path; QString message; };
  const Case cases[] = {
      {damaged, "The database " + QDir::toNativeSeparators(damaged) + " is damaged."},
      {foreign, "not a Trovalan collection database"},
      {newer, "Database version too high!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const QByteArray bytes = readBytes(c.path);
    env.prompts.asked.clear();
    EXPECT_FALSE(OpenDatabase(c.path));
    EXPECT_FALSE(CurrentDatabase);
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_TRUE(env.lastMessage().contains(c.message)) << env.lastMessage().toStdString();
    env.prompts.asked.clear();
    EXPECT_FALSE(CompactDatabase(c.path));
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_TRUE(env.lastMessage().contains(c.message)) << env.lastMessage().toStdString();
    EXPECT_EQ(readBytes(c.path), bytes) << "a refused file was written to";
    EXPECT_FALSE(QFileInfo::exists(c.path + "_compact"));
  }
}

TEST(DatabaseReliability, CompactionKeepsTheFilesPermissionsAndLeftoverCopiesGo) {
  Env env;
  const QString path = fillAndClose(env, "private.mdb");
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
  const mode_t oldMask = ::umask(022);
  EXPECT_TRUE(CompactDatabase(path));
  ::umask(oldMask);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A copy left by a compaction that crashed: the next open removes it ...
  writeBytes(path + "_compact", "half a copy");
  writeBytes(path + "_compact-journal", "its journal");
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_FALSE(QFileInfo::exists(path + "_compact"));
  EXPECT_FALSE(QFileInfo::exists(path + "_compact-journal"));
  CloseCurrentDatabase();
  // ... and so does the next compaction.
  writeBytes(path + "_compact", "half a copy");
  EXPECT_TRUE(CompactDatabase(path));
  EXPECT_FALSE(QFileInfo::exists(path + "_compact"));
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 300);
}
