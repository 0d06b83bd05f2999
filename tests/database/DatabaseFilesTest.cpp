/*
 * Opens, creates, compacts and refuses real collection files in a temporary folder, and checks the
 * return value, the message shown and what is left on disk. Each test builds an Env first, because
 * it installs the recording window, the prompts and the audit hook that the database functions
 * report to. Files come from makeDatabase, which closes them and clears the records, so later
 * checks see only the step under test. The open collection lives in the global CurrentDatabase,
 * and a lock file beside it decides whether compaction, deletion and renaming may go ahead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <sys/stat.h>

#include "core/Files.h"
#include "core/INIFile.h"
#include "database/DatabaseFilesFixture.h"
#include "database/frmSwitchDatabase.h"
#include "support/OtherInstance.h"

using dbfiles_test::Env;

TEST(DatabaseLock, HeldWhileOpen) {
  // This test has a second role: OtherInstance starts it by its name,
  // "DatabaseLock.HeldWhileOpen", to hold a file from another process. Renaming it means changing
  // that string as well. The check stands before Env, so the helper process sets up no folder of
  // its own.
  if (HoldDatabaseIfAsked()) return;  // started by an OtherInstance
  Env env;
  const QString path = env.makeDatabase("films.mdb");
  const QString lock = env.db("films.ldb");
  EXPECT_FALSE(QFileInfo::exists(lock));
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_TRUE(QFileInfo::exists(lock));
  CloseCurrentDatabase();
  EXPECT_FALSE(QFileInfo::exists(lock));

  // Only the file name's extension is replaced.
  const std::pair<QString, QString> names[] = {
      {"/data/films.mdb", "/data/films.ldb"},
      {"/data/my.films.mdb", "/data/my.films.ldb"},
      {"/data.d/films", "/data.d/films.ldb"},
      {"/data.d/films.MDB", "/data.d/films.ldb"},
  };
  // "/data.d/films" has no extension, so ".ldb" is added; the dot in the folder name must not be
  // taken for the start of one.
  for (const auto& [db, expected] : names) EXPECT_EQ(lockFilePathFor(db), expected) << db.toStdString();
}

TEST(DatabaseFiles, OpenRunsItsStepsInOrder) {
  Env env;
  const QString path = env.makeDatabase("My.Films.mdb");
  // Database::open goes past OpenDatabase, so planting this setting leaves no calls in the
  // window's record. The recording window reads it back in LoadDatabaseSettings.
  CurrentDatabase = Database::open(path);
  WriteDbInfo("ShowLoanDueOnStartUp", "True", "");
  CurrentDatabase.reset();
  // Stale values on purpose: the checks below show that opening clears the record key and sets the
  // flag from the file.
  CurrentID = "Key_1";
  IsProfiler3Database = false;

  ASSERT_TRUE(OpenDatabase(path));
  const QString file = QFileInfo(path).absoluteFilePath();
  // The whole sequence is compared, so a step added, dropped or moved fails here. The crew count
  // of 55 shows that the mapping was loaded before the settings, and "file=" that
  // CurrentDatabaseFile was already set when the tool tip was made.
  EXPECT_EQ(env.window.calls, QStringList({"LoadDatabaseSettings crew=55", "TranslateMainWindow 1", "EnableDBMenues 1",
                                           "SetFilterCountToolTip " + file + " file=" + file, "GetLastSelectedItem",
                                           "FitCollectionListColumn", "ShowLoansDue 0"}));
  // Only the last extension is dropped, so "My.Films.mdb" gives the audit name "My.Films".
  EXPECT_EQ(env.audit, QStringList({"AddDatabaseAuditFolder My.Films"}));
  EXPECT_EQ(CurrentID, "");
  EXPECT_EQ(CurrentDatabaseFile, file);
  EXPECT_EQ(DatabaseName, "My.Films");
  EXPECT_TRUE(IsProfiler3Database);
  EXPECT_EQ(GetINIString("Main", "DatabasePath", "", SettingsFile), DatabaseFolder);
  EXPECT_TRUE(env.prompts.asked.empty());
  EXPECT_EQ(GetCrewCategory("Line Producer"), "Production");

  // Opening the open file again keeps it locked.
  ASSERT_TRUE(OpenDatabase(path));
  // The file is replaced by itself here: letting go of the first handle must not take away the
  // lock that the second one needs.
  EXPECT_TRUE(QFileInfo::exists(env.db("My.Films.ldb")));
}

TEST(DatabaseFiles, CreateWritesSchemaOwnerAndProfiler3AndRefusesAnExistingFile) {
  Env env;
  const QString path = env.db("new.mdb");
  // Set to false first, so that the true below can only come from the creation.
  IsProfiler3Database = false;
  ASSERT_TRUE(CreateDatabase(path));
  ASSERT_TRUE(CurrentDatabase);
  EXPECT_EQ(ReadDbInfo("Schema", ""), "90");
  // Env puts "filmfan" into USER, which LoginName asks first.
  EXPECT_EQ(ReadDbInfo("Owner", ""), "filmfan");
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Comment FROM DbInfo WHERE InfoName = 'Owner'").toString(), "Collection owner");
  EXPECT_EQ(ReadDbInfo("Profiler3", ""), "True");
  EXPECT_TRUE(IsProfiler3Database);
  EXPECT_EQ(CoverFolder, UserDataFolder + "Images/");
  EXPECT_EQ(env.window.calls.first(), "LoadDatabaseSettings crew=55");
  CloseCurrentDatabase();
  // The file is made under a name of its own and takes its name once whole:
  // nothing else is left beside it, and what a creation cut short left under
  // such a name blocks no later one.
  const QDir folder = QFileInfo(path).absoluteDir();
  EXPECT_EQ(folder.entryList({"*new*"}, QDir::Files | QDir::Hidden), QStringList{"new.mdb"});
  // The working name carries the process id. Using this process's own id puts the leftover exactly
  // where the next creation wants to write.
  const QString leftover = folder.filePath(QString(".second.creating-%1.mdb").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(writeBytes(leftover, QByteArray()));
  ASSERT_TRUE(CreateDatabase(env.db("second.mdb")));
  EXPECT_EQ(ReadDbInfo("Schema", ""), "90");
  CloseCurrentDatabase();
  // The working name starts with a dot, so it is listed only with QDir::Hidden; without that
  // filter a leftover would go unnoticed.
  EXPECT_EQ(folder.entryList({"*second*"}, QDir::Files | QDir::Hidden), QStringList{"second.mdb"});

  // The bytes are compared as well as the result, since a refusal that had already emptied or
  // rewritten the existing file would lose a collection.
  const QByteArray before = readBytes(path);
  EXPECT_FALSE(CreateDatabase(path));
  EXPECT_EQ(env.lastMessage(), "Database with this name already exists!");
  EXPECT_EQ(readBytes(path), before);
  EXPECT_FALSE(CurrentDatabase);

  // The login name: USER, then USERNAME, then LOGNAME.
  qunsetenv("USER");
  qputenv("USERNAME", "win");
  qputenv("LOGNAME", "log");
  EXPECT_EQ(LoginName(), "win");
  qunsetenv("USERNAME");
  // LOGNAME stays set after this test. The next Env sets USER again, and that one is asked first.
  EXPECT_EQ(LoginName(), "log");
}

TEST(DatabaseFiles, RefusedFilesGiveFalseAMessageAndStayClosed) {
  Env env;
  const QString good = env.makeDatabase("good.mdb");
  const QString v91 = env.makeDatabase("v91.mdb");
  const QString v60 = env.makeDatabase("v60.mdb");
  // New files carry schema 90, so 91 lies above and 60 below what this program opens. The version
  // is changed through Database::open, which does not go through the checks of OpenDatabase.
  for (const auto& [file, version] : {std::pair{v91, "91"}, std::pair{v60, "60"}}) {
    CurrentDatabase = Database::open(file);
    WriteDbInfo("Schema", version, "");
    CurrentDatabase.reset();
  }
  const QString text = env.db("x.mdb");
  writeBytes(text, "This is a text file, not a collection.\n");
  const QString empty = env.db("empty.mdb");
  // SQLite itself accepts a file of zero bytes as an empty database, so the refusal has to come
  // from the program, and the file must still have zero bytes afterwards.
  writeBytes(empty, "");
  const QString foreign = env.db("foreign.mdb");
  // A valid SQLite file without the tables of a collection: unlike the text file, it can be opened
  // and is refused for its content.
  Database::create(foreign)->executeChecked("CREATE TABLE t (a INTEGER) STRICT");
  // A pipe would stop the open until something writes to it.
  const QString fifo = env.db("fifo.mdb"), folder = env.db("folder.mdb");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir().mkpath(folder);
  const QString special = "This is not a regular file but a folder, a device or a pipe; it is not read: ";

  // previousStays tells whether the collection that was open survives the refusal. It does for a
  // missing, special, text or empty file; it is closed for a wrong version and for a foreign
  // database.
  struct Case { QString path; QString message; bool previousStays; };
  const Case cases[] = {
      {env.db("missing.mdb"), "Databasefile does not exist!", true},
      {fifo, special + fifo, true},
      {folder, special + folder, true},
      {v91, "Database version too high!\r\nPlease update the program with the latest version.", false},
      {v60, "Database version too old!", false},
      {text, "not a Trovalan collection database", true},
      {empty, "not a Trovalan collection database", true},
      {foreign, "not a Trovalan collection database", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // Some cases close the previous collection, so each round opens the good one again before it
    // tries the refused file.
    ASSERT_TRUE(OpenDatabase(good));
    env.window.calls.clear();
    env.prompts.asked.clear();
    EXPECT_FALSE(OpenDatabase(c.path));
    ASSERT_EQ(env.prompts.asked.size(), 1u);
    EXPECT_TRUE(env.lastMessage().contains(c.message)) << env.lastMessage().toStdString();
    // At most the menus go off with the database that was closed.
    EXPECT_TRUE(env.window.calls.isEmpty() || env.window.calls == QStringList{"EnableDBMenues 0"})
        << env.window.calls.join('|').toStdString();
    // Nothing of the refused file stays open.
    EXPECT_FALSE(QFileInfo::exists(lockFilePathFor(c.path)));
    if (c.previousStays) {
      ASSERT_TRUE(CurrentDatabase);
      EXPECT_EQ(CurrentDatabase->path(), QFileInfo(good).absoluteFilePath());
    } else {
      EXPECT_FALSE(CurrentDatabase);
    }
  }
  EXPECT_EQ(readBytes(text), QByteArray("This is a text file, not a collection.\n"));
  EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST(DatabaseFiles, CompactionShrinksAFileAndAFailureLeavesItWhole) {
  Env env;
  const QString path = env.makeDatabase("big.mdb");
  CurrentDatabase = Database::open(path);
  {
    Transaction tx(*CurrentDatabase);
    // About 2 MB of text in one transaction; without it, each of the 2000 inserts would be
    // committed by itself.
    for (int i = 0; i < 2000; ++i)
      CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, Overview) VALUES (?, ?, ?)",
                                      {QString("P%1").arg(i), QString("T%1").arg(i), QString(1000, 'x')});
    tx.commit();
  }
  CurrentDatabase->executeChecked("DELETE FROM Profiles WHERE ProfileID <> 'P7'");
  CloseCurrentDatabase();
  // Measured after the delete: SQLite keeps the freed pages in the file, so it is still large
  // although one row is left.
  const qint64 before = QFileInfo(path).size();

  // A compaction that cannot write its new file: the old one stays as it was.
  QDir().mkpath(path + "_compact");
  const QByteArray bytes = readBytes(path);
  EXPECT_FALSE(CompactDatabase(path));
  EXPECT_EQ(readBytes(path), bytes);
  EXPECT_TRUE(env.lastMessage().contains("Could not compact database!"));
  EXPECT_TRUE(env.lastMessage().contains("left unchanged"));
  QDir(path + "_compact").removeRecursively();

  env.prompts.asked.clear();
  EXPECT_TRUE(CompactDatabase(path));
  EXPECT_TRUE(env.prompts.asked.empty());
  // One of 2000 rows remains, so a quarter of the old size is a generous limit that does not
  // depend on the exact page layout.
  EXPECT_LT(QFileInfo(path).size(), before / 4);
  EXPECT_FALSE(QFileInfo::exists(path + "_compact"));
  ASSERT_TRUE(OpenDatabase(path));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Title FROM Profiles").toString(), "T7");

  // The open database itself is not compacted under its own feet.
  EXPECT_FALSE(CompactDatabase(path));
  // The message is the same as for another instance, although it is this process that holds the
  // file.
  EXPECT_TRUE(env.lastMessage().contains("Database seems to be open in another application or instance"));
  CloseCurrentDatabase();

  // A missing file: nothing, silently.
  env.prompts.asked.clear();
  EXPECT_FALSE(CompactDatabase(env.db("none.mdb")));
  EXPECT_TRUE(env.prompts.asked.empty());
}

// "docs/a.mdb" is a link to "real/a.mdb": both names are one collection. A
// compaction through either replaces the real file in its own folder and
// leaves the link a link; both names share one lock, so an instance that
// holds the file through one name keeps a compaction through the other off.
TEST(DatabaseFiles, CompactionThroughALinkReplacesTheFileItLeadsToAndBothNamesShareOneLock) {
  Env env;
  const QString realDir = env.user.path() + "real", docsDir = env.user.path() + "docs";
  ASSERT_TRUE(QDir().mkpath(realDir) && QDir().mkpath(docsDir));
  const QString real = realDir + "/a.mdb", link = docsDir + "/a.mdb";
  ASSERT_TRUE(CreateDatabase(real));
  {
    Transaction tx(*CurrentDatabase);
    for (int i = 0; i < 2000; ++i)
      CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, Overview) VALUES (?, ?, ?)",
                                      {QString("P%1").arg(i), QString("T%1").arg(i), QString(1000, 'x')});
    tx.commit();
  }
  CurrentDatabase->executeChecked("DELETE FROM Profiles WHERE ProfileID NOT IN ('P7', 'P8')");
  CloseCurrentDatabase();
  // A relative link target is resolved from the folder of the link, here docs, not from the
  // working directory.
  ASSERT_TRUE(QFile::link("../real/a.mdb", link));
  const qint64 before = QFileInfo(real).size();
  const QByteArray bytes = readBytes(real);
  // The lock lies beside the real file whichever name is asked for. The canonical path is used for
  // the comparison because the temporary folder may itself be reached through a link.
  EXPECT_EQ(lockFilePathFor(link), QFileInfo(realDir).canonicalFilePath() + "/a.ldb");

  // Held through one name, the file is not compacted through the other.
  for (const auto& [held, named] : {std::pair{real, link}, std::pair{link, real}}) {
    SCOPED_TRACE(held.toStdString());
    // The handle lives for one round only, so the lock is free again before the names change
    // places.
    auto other = Database::open(held);  // as another instance holds it
    EXPECT_TRUE(isDatabaseLockedByOther(named));
    env.prompts.asked.clear();
    EXPECT_FALSE(CompactDatabase(named));
    EXPECT_EQ(env.lastMessage(),
              "Database seems to be open in another application or instance\r\nPlease close all open instances first");
    // Both rounds compare the real file's bytes, since a compaction through the link would change
    // that file too.
    EXPECT_EQ(readBytes(real), bytes);
  }
  EXPECT_FALSE(QFileInfo::exists(docsDir + "/a.ldb"));

  env.prompts.asked.clear();
  ASSERT_TRUE(CompactDatabase(link));
  EXPECT_TRUE(env.prompts.asked.empty());
  // Had the compaction put its new file under the name it was given, the link would now be a
  // regular file and the real one would still be large.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).canonicalFilePath());
  EXPECT_TRUE(IsPlainFile(real));
  EXPECT_LT(QFileInfo(real).size(), before / 4);
  // QDir::System also lists links that lead nowhere, so neither a working file nor a broken link
  // can stay behind in these folders unnoticed.
  EXPECT_EQ(QDir(docsDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"a.mdb"});
  EXPECT_EQ(QDir(realDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"a.mdb"});

  // One collection through either name: what is written through the link is
  // read through the file's own name.
  ASSERT_TRUE(OpenDatabase(link));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT count(*) FROM Profiles").toInt(), 2);
  EXPECT_EQ(CurrentDatabase->scalar("PRAGMA integrity_check").toString(), "ok");
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('P9', 'T9')");
  EXPECT_FALSE(CompactDatabase(real));  // open here, through the link
  CloseCurrentDatabase();
  ASSERT_TRUE(OpenDatabase(real));
  // The inner query sorts the titles before they are joined, which gives the text a fixed order to
  // compare.
  EXPECT_EQ(CurrentDatabase->scalar("SELECT group_concat(Title, ',') FROM (SELECT Title FROM Profiles ORDER BY 1)")
                .toString(),
            "T7,T8,T9");
  CloseCurrentDatabase();
  EXPECT_TRUE(SameFile(link, real));
  EXPECT_TRUE(QFileInfo(link).isSymLink());

  // A link that leads nowhere (a drive not mounted) takes its name: no new
  // collection is made through it.
  const QString dangling = docsDir + "/b.mdb";
  // QFileInfo::exists follows links and gives false for this one, so a plain existence check would
  // take the name for free.
  ASSERT_TRUE(QFile::link("../real/missing.mdb", dangling));
  env.prompts.asked.clear();
  EXPECT_FALSE(CreateDatabase(dangling));
  EXPECT_EQ(env.lastMessage(), "Database with this name already exists!");
  EXPECT_FALSE(QFileInfo::exists(realDir + "/missing.mdb"));
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

TEST(DatabaseFiles, AnotherInstancesLockBlocksCompactionDeletionAndRenaming) {
  Env env;
  const QString path = env.makeDatabase("shared.mdb");
  // This second file gives the list two entries, which puts "shared" at index 1.
  const QString other = env.makeDatabase("other.mdb");
  const QByteArray bytes = readBytes(path);
  {
    // A real second process holds the file, so the lock is tested across processes and can later
    // be left behind by a crash.
    OtherInstance instance(path, "DatabaseLock.HeldWhileOpen");
    EXPECT_TRUE(instance.holding());
    ASSERT_TRUE(QFileInfo::exists(env.db("shared.ldb")));
    EXPECT_TRUE(isDatabaseLockedByOther(path));

    EXPECT_FALSE(CompactDatabase(path));
    EXPECT_EQ(env.prompts.asked.back().title, "Open database connection");
    EXPECT_EQ(env.lastMessage(),
              "Database seems to be open in another application or instance\r\nPlease close all open instances first");

    frmSwitchDatabase window;
    window.show();
    auto* list = window.findChild<QTreeWidget*>("listdb");
    ASSERT_TRUE(list);
    list->topLevelItem(1)->setSelected(true);  // "shared" (after "other")
    ASSERT_EQ(list->topLevelItem(1)->text(0), "shared");
    env.prompts.asked.clear();
    window.cbDeleteDatabase_Click();
    ASSERT_EQ(env.prompts.asked.size(), 1u);  // the warning, no question
    EXPECT_EQ(env.prompts.asked[0].title, "Open database connection");
    // The new name is scripted in advance. Even with this answer ready, the rename must end in the
    // warning and create no "renamed.mdb".
    env.prompts.answer("renamed");
    window.mRenameDatabase_Click();
    EXPECT_EQ(env.prompts.asked.back().title, "Open database connection");
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "shared");
    EXPECT_FALSE(QFileInfo::exists(env.db("renamed.mdb")));
    // Neither refused command may reach the audit hook, or it would record a change that did not
    // happen.
    EXPECT_TRUE(env.audit.isEmpty());

    // A crashed instance leaves its lock file behind; that blocks nothing.
    instance.crash();
    ASSERT_TRUE(QFileInfo::exists(env.db("shared.ldb")));
    // The lock file exists, yet the answer is no: its presence alone does not count as being in
    // use.
    EXPECT_FALSE(isDatabaseLockedByOther(path));
    env.prompts.asked.clear();
    EXPECT_TRUE(CompactDatabase(path));
    EXPECT_TRUE(env.prompts.asked.empty());
    window.close();
  }
  Q_UNUSED(other);
}


TEST(DatabaseFiles, AReadOnlyCollectionOpensForBrowsing) {
  Env env;
  const QString path = env.makeDatabase("readonly.mdb");
  MakeCollectionReadOnlyForOthers(path);
  const QByteArray bytes = readBytes(path);
  // File permissions do not stop root, so the checks run without privileges. Each failed step
  // returns its own number, and the code reported at the end tells which one it was: 4, for
  // example, means that a setting was not kept.
  const int code = RunUnprivileged([&] {
    if (!OpenDatabase(path)) return 1;
    if (!CurrentDatabase || !CurrentDatabase->isReadOnly()) return 2;
    if (env.prompts.asked.size() != 1 || !env.lastMessage().contains("read-only")) return 3;
    // Settings are kept in memory; the file stays as it was.
    if (!WriteDbInfo("LastTab", "3") || ReadDbInfo("LastTab", "") != "3") return 4;
    // An empty value counts as no value: reading it back gives the caller's default, here "none".
    if (!WriteDbInfo("LastTab", "") || ReadDbInfo("LastTab", "none") != "none") return 5;
    // Editing commands say so instead of failing.
    if (CheckWritableDatabase()) return 6;
    if (!env.lastMessage().contains("read-only")) return 7;
    // Told once: opening it again asks nothing.
    env.prompts.asked.clear();
    if (!OpenDatabase(path) || !env.prompts.asked.empty()) return 8;
    CloseCurrentDatabase();
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(path), bytes);
  // Write permission is given back, because the files in the temporary folder cannot be deleted
  // while the folder is read-only.
  QFile::setPermissions(DatabaseFolder, QFile::permissions(DatabaseFolder) | QFileDevice::WriteOwner);
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

TEST(DatabaseFiles, AFailureWhileOpeningIsSaidAndClosesTheDatabase) {
  Env env;
  const QString path = env.makeDatabase("broken.mdb");
  struct ThrowingWindow : dbfiles_test::RecordingMainWindow {
    // In the order checked by OpenRunsItsStepsInOrder this call comes after the settings are
    // loaded and the menus enabled, so the error strikes when the database is already open and has
    // to be closed again.
    void GetLastSelectedItem() override { throw DbError("no such table: LoanInfo"); }
  } window;
  setMainWindow(&window);
  // Starts as true, so that false can only be the result of the call.
  bool opened = true;
  EXPECT_NO_THROW(opened = OpenDatabase(path));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(CurrentDatabase);
  EXPECT_TRUE(env.lastMessage().contains("no such table: LoanInfo")) << env.lastMessage().toStdString();
  // The throwing window is destroyed before env is, so the global pointer must be moved off it
  // first.
  setMainWindow(&env.window);
}

TEST(DatabaseFiles, ClosingTheDatabaseClearsTheCurrentRecord) {
  Env env;
  ASSERT_TRUE(OpenDatabase(env.makeDatabase("films.mdb")));
  // The key is set after the open, which clears it too; so it is the closing that is tested.
  CurrentID = "Key_1";
  CloseCurrentDatabase();
  EXPECT_TRUE(CurrentID.isEmpty());
  // Without a database, operations that need one say so.
  try {
    // CurrentDb reports a missing database by throwing, so the next line is reached only if it did
    // not. CheckWritableDatabase below gives false instead and shows the same text as a message.
    CurrentDb();
    ADD_FAILURE() << "no error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.message(), "No open database!");
  }
  EXPECT_FALSE(CheckWritableDatabase());
  EXPECT_EQ(env.lastMessage(), "No open database!");
}
