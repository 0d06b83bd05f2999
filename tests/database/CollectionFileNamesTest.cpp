// What stands beside a collection, at the name of its lock or at a name it is
// renamed to, is never taken over, changed, removed or written through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <sys/stat.h>

#include "core/Files.h"
#include "database/DatabaseFilesFixture.h"
#include "database/frmSwitchDatabase.h"
#include "support/FolderState.h"

using dbfiles_test::Env;

namespace {

// Every entry of the named folders below root, keyed "folder/entry".
QMap<QString, QString> foldersState(const QString& root, const QStringList& folders) {
  QMap<QString, QString> all;
  for (const QString& folder : folders) {
    const auto state = FolderState(root + folder);
    for (auto it = state.begin(); it != state.end(); ++it) all.insert(folder + "/" + it.key(), it.value());
  }
  return all;
}

// A collection made under another name and given name afterwards (a file
// that ends in ".ldb" as well), holding one title that tells it apart.
void makeCollectionNamed(Env& env, const QString& path, const QString& title) {
  const QString making = env.db("making-" + title + ".mdb");
  ASSERT_TRUE(CreateDatabase(making));
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('K1', ?)", {title});
  CloseCurrentDatabase();
  QDir().mkpath(QFileInfo(path).absolutePath());
  ASSERT_TRUE(QFile::rename(making, path));
}

QString titlesOf(const QString& path) {
  try {
    auto db = Database::open(path, Database::Lock::None);
    return db->scalar("SELECT group_concat(Title, ',') FROM (SELECT Title FROM Profiles ORDER BY 1)").toString();
  } catch (const DbError& e) {
    return e.message();
  }
}

}  // namespace

// One table: what stands at the name of the collection's lock ("films.ldb"
// beside "films.mdb", or the collection itself when it is named "films.ldb")
// by how the collection is reached (its own name, a link in another folder
// that leads to it). Each is opened, written, held against another instance
// through both names, and closed; afterwards every file of the folders is as
// it was, except the collection, which holds what was written, and a stale
// lock of the program, which the last instance removes.
TEST(CollectionLock, RemovesOnlyALockItMadeWhateverStandsAtItsName) {
  enum class Stands { Nothing, StaleLock, AnotherCollection, TheCollectionItself, LinkToAFile, DanglingLink, UsersFile };
  struct Row {
    const char* what;
    Stands stands;
    const char* lockWhileOpen;  // in the collection's folder
  };
  const Row rows[] = {
      {"nothing", Stands::Nothing, "films.ldb"},
      {"a stale lock of the program", Stands::StaleLock, "films.ldb"},
      {"another collection", Stands::AnotherCollection, "films.mdb.ldb"},
      {"the collection itself", Stands::TheCollectionItself, "films.ldb.ldb"},
      {"a link to a file", Stands::LinkToAFile, "films.mdb.ldb"},
      {"a link that leads nowhere", Stands::DanglingLink, "films.mdb.ldb"},
      {"a file of the user", Stands::UsersFile, "films.mdb.ldb"},
  };
  for (const Row& row : rows)
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (throughLink ? ", through a link" : ", by its name"));
      Env env;
      const QString root = env.user.path();
      QDir().mkpath(root + "docs");
      QDir().mkpath(root + "gone");
      const QString collection = env.db(row.stands == Stands::TheCollectionItself ? "films.ldb" : "films.mdb");
      makeCollectionNamed(env, collection, "Mine");
      const QString link = root + "docs/films.mdb";
      if (throughLink) {
        ASSERT_TRUE(QFile::link("../db/" + QFileInfo(collection).fileName(), link));
      }
      const QString reached = throughLink ? link : collection;
      const QString lockName = env.db("films.ldb");
      switch (row.stands) {
        case Stands::Nothing:
        case Stands::TheCollectionItself:
          break;
        case Stands::StaleLock: {
          // What an instance that was killed leaves: its lock file as it was.
          QByteArray stale;
          {
            auto held = Database::open(collection);
            stale = readBytes(lockName);
          }
          ASSERT_FALSE(QFileInfo::exists(lockName));
          ASSERT_TRUE(writeBytes(lockName, stale));
          break;
        }
        case Stands::AnotherCollection:
          makeCollectionNamed(env, lockName, "Theirs");
          break;
        case Stands::LinkToAFile:
          ASSERT_TRUE(writeBytes(env.db("notes.txt"), "my notes\n"));
          ASSERT_TRUE(QFile::link("notes.txt", lockName));
          break;
        case Stands::DanglingLink:
          ASSERT_TRUE(QFile::link("../gone/films.ldb", lockName));
          break;
        case Stands::UsersFile:
          ASSERT_TRUE(writeBytes(lockName, "a lock file of another program\n"));
          break;
      }
      const QStringList folders{"db", "docs", "gone"};
      auto expected = foldersState(root, folders);
      const QString collectionKey = "db/" + QFileInfo(collection).fileName();
      expected.remove(collectionKey);
      if (row.stands == Stands::StaleLock) expected.remove("db/films.ldb");
      env.prompts.asked.clear();

      ASSERT_TRUE(OpenDatabase(reached));
      EXPECT_TRUE(env.prompts.asked.empty()) << env.lastMessage().toStdString();
      EXPECT_EQ(QFileInfo(CurrentDatabase->path()).canonicalFilePath(), QFileInfo(collection).canonicalFilePath());
      CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('K2', 'Written')");
      // The lock stands beside the file while it is open, a plain file of
      // its own, and every path to the collection shares it.
      const QString lock = env.db(row.lockWhileOpen);
      struct stat st {};
      EXPECT_EQ(::lstat(QFile::encodeName(lock).constData(), &st), 0) << lock.toStdString();
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_FALSE(SameFile(lock, collection));
      EXPECT_TRUE(isDatabaseLockedByOther(collection));
      if (throughLink) {
        EXPECT_TRUE(isDatabaseLockedByOther(link));
      }
      EXPECT_FALSE(CompactDatabase(collection));
      EXPECT_EQ(env.lastMessage(),
                "Database seems to be open in another application or instance\r\nPlease close all open instances first");
      CloseCurrentDatabase();

      auto after = foldersState(root, folders);
      EXPECT_TRUE(after.value(collectionKey).startsWith("file ")) << after.value(collectionKey).toStdString();
      after.remove(collectionKey);
      EXPECT_EQ(FolderStateChanges(expected, after).toStdString(), "");
      EXPECT_EQ(titlesOf(collection).toStdString(), "Mine,Written");
      if (row.stands == Stands::AnotherCollection) {
        EXPECT_EQ(titlesOf(lockName).toStdString(), "Theirs");
      }
      EXPECT_FALSE(isDatabaseLockedByOther(reached));
      // Once more by its own name: nothing is left that holds it.
      ASSERT_TRUE(OpenDatabase(collection));
      CloseCurrentDatabase();
      after = foldersState(root, folders);
      after.remove(collectionKey);
      EXPECT_EQ(FolderStateChanges(expected, after).toStdString(), "");
    }
}

// Both names a lock may have hold files of somebody else: the collection is
// not opened, the message names both, and nothing in the folder changes.
TEST(CollectionLock, WithBothLockNamesTakenTheCollectionStaysClosedAndSaysWhy) {
  Env env;
  const QString collection = env.db("films.mdb");
  makeCollectionNamed(env, collection, "Mine");
  ASSERT_TRUE(writeBytes(env.db("films.ldb"), "a lock file of another program\n"));
  ASSERT_TRUE(QFile::link("films.ldb", env.db("films.mdb.ldb")));
  const auto before = FolderState(DatabaseFolder);
  env.prompts.asked.clear();
  EXPECT_FALSE(OpenDatabase(collection));
  EXPECT_FALSE(CurrentDatabase);
  ASSERT_EQ(env.prompts.asked.size(), 1u);
  EXPECT_EQ(env.lastMessage(), "The database file could not be read or written.\r\n" + collection +
                                   "\r\nNo lock file can be made beside '" + collection + "': '" + env.db("films.ldb") +
                                   "' and '" + env.db("films.mdb.ldb") + "' are files of somebody else.");
  EXPECT_EQ(FolderStateChanges(before, FolderState(DatabaseFolder)).toStdString(), "");
  // Nobody can hold it so; it is compacted as a file nobody holds.
  EXPECT_FALSE(isDatabaseLockedByOther(collection));
}

// In the chooser, "a" is a link to a collection in another folder and "b" a
// link that leads nowhere (a drive not mounted). The name "b" is
// taken: neither the link nor a plain collection is renamed onto it, and
// nothing is written where the link leads. Renamed to a free name, a link
// moves as the link it is; the collection stays where it was, as it was.
TEST(SwitchDatabase, RenameOntoANameALinkHoldsIsRefusedAndALinkMovesAsALink) {
  Env env;
  const QString root = env.user.path();
  makeCollectionNamed(env, root + "real/a.mdb", "Linked");
  makeCollectionNamed(env, env.db("p.mdb"), "Plain");
  QDir().mkpath(root + "gone");
  ASSERT_TRUE(QFile::link("../real/a.mdb", env.db("a.mdb")));
  ASSERT_TRUE(QFile::link("../gone/b.mdb", env.db("b.mdb")));
  const QStringList folders{"db", "real", "gone"};
  const auto before = foldersState(root, folders);

  frmSwitchDatabase window;
  window.show();
  auto* list = window.findChild<QTreeWidget*>("listdb");
  ASSERT_TRUE(list);
  auto selectEntry = [list](const QString& text) {
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == text) list->topLevelItem(i)->setSelected(true);
    return list->selectedItems().size() == 1;
  };
  for (const QString entry : {"a", "p"}) {
    SCOPED_TRACE(entry.toStdString());
    ASSERT_TRUE(selectEntry(entry));
    env.prompts.answer("b");
    window.mRenameDatabase_Click();
    EXPECT_EQ(env.lastMessage().toStdString(), "Database with name 'b' does already exist!");
    EXPECT_EQ(list->selectedItems()[0]->text(0).toStdString(), entry.toStdString());
    EXPECT_EQ(FolderStateChanges(before, foldersState(root, folders)).toStdString(), "");
  }

  ASSERT_TRUE(selectEntry("a"));
  env.prompts.answer("c");
  window.mRenameDatabase_Click();
  EXPECT_EQ(list->selectedItems()[0]->text(0), "c");
  auto expected = before;
  expected.insert("db/c.mdb", expected.take("db/a.mdb"));
  EXPECT_EQ(FolderStateChanges(expected, foldersState(root, folders)).toStdString(), "");
  EXPECT_TRUE(QFileInfo(env.db("c.mdb")).isSymLink());

  // Later writes through the new name reach the collection itself.
  ASSERT_TRUE(OpenDatabase(env.db("c.mdb")));
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('K2', 'Written')");
  CloseCurrentDatabase();
  EXPECT_EQ(titlesOf(root + "real/a.mdb").toStdString(), "Linked,Written");
  EXPECT_EQ(QDir(root + "gone").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  window.close();
}
