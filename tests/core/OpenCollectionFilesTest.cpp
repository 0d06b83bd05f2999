// No write of the file module lands on a file of the open collection (its
// database file, its journal, its lock file), by whatever path it is named:
// every writer against every name of it, with the folder's checksum before
// and after and the collection used again after each refusal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>
#include <memory>
#include <vector>

#include "core/Files.h"
#include "core/INIFile.h"
#include "core/UniFunctions.h"
#include "platform/Db.h"
#include "support/FolderState.h"
#include "support/OtherInstance.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kRefusal = "This is a file of the open collection (its database, journal or lock file); it is not written:";

// A collection open in a folder of its own, its lock file beside it, and
// the names that lead to it. With elsewhere, another process holds it open
// instead of this one.
struct OpenCollectionFolder {
  QTemporaryDir dir;
  std::unique_ptr<Database> db;
  std::unique_ptr<OtherInstance> other;
  QString path(const QString& name) const { return dir.path() + "/" + name; }
  QString collection() const { return path("films.mdb"); }

  explicit OpenCollectionFolder(bool elsewhere = false) {
    db = Database::create(collection());
    db->executeChecked("CREATE TABLE Films (Title TEXT)");
    db->executeChecked("INSERT INTO Films (Title) VALUES ('Alien')");
    QDir().mkpath(path("site"));
    QFile::link(collection(), path("link.mdb"));
    ::link(QFile::encodeName(collection()).constData(), QFile::encodeName(path("hard.mdb")).constData());
    // A folder that leads to the collection's folder.
    QFile::link(dir.path(), path("site/up"));
    // The folder a run fills: a hard link to the collection there.
    ::link(QFile::encodeName(collection()).constData(), QFile::encodeName(path("site/page.html")).constData());
    // Links to its journal names, not made yet (one through another link),
    // and to its lock file.
    QFile::link("films.mdb-journal", path("journal.xml"));
    QFile::link("films.mdb-wal", path("wal.xml"));
    QFile::link("journal.xml", path("chain.xml"));
    QFile::link("films.ldb", path("lock.xml"));
    writeBytes(path("source.txt"), "new bytes");
    if (elsewhere) {
      db.reset();
      other = std::make_unique<OtherInstance>(collection(), "OpenCollectionFiles.HeldByAnotherInstance");
    }
  }
  // Whether the collection still takes a write and reads it back.
  int usable() {
    db->executeChecked("INSERT INTO Films (Title) VALUES ('Brazil')");
    const int n = db->scalar("SELECT COUNT(*) FROM Films").toInt();
    db->executeChecked("DELETE FROM Films WHERE Title = 'Brazil'");
    return n;
  }
};

// Every name of the collection's files a writer may be given.
struct CollectionName {
  const char* name;
  QString path;
  bool link = false;
};
std::vector<CollectionName> collectionNames(const OpenCollectionFolder& f) {
  return {
      {"its own path", f.collection()},
      {"a link to it", f.path("link.mdb"), true},
      {"a hard link to it", f.path("hard.mdb")},
      {"its path through a folder that leads there", f.path("site/up/films.mdb")},
      {"a relative path", QDir::current().relativeFilePath(f.collection())},
      {"its lock file", f.path("films.ldb")},
      {"a link to its lock file", f.path("lock.xml"), true},
      {"its journal, not made yet", f.path("films.mdb-journal")},
      {"its write-ahead log, not made yet", f.path("films.mdb-wal")},
      {"a link to its journal, not made yet", f.path("journal.xml"), true},
      {"a link to its write-ahead log, not made yet", f.path("wal.xml"), true},
      {"a link to a link to its journal", f.path("chain.xml"), true},
      {"a hard link to it in a folder the program fills", f.path("site/page.html")},
  };
}

// What a writer did: true when it wrote, and the reason it gave.
struct Outcome {
  bool wrote = false;
  QString reason;
};
using Writer = std::function<Outcome(const QString& target)>;
struct FileWriter {
  const char* name;
  bool throughLinks;  // writes through a link to a file the user named
  Writer write;
};

Outcome withReason(const std::function<bool(QString*)>& write) {
  Outcome o;
  o.wrote = write(&o.reason);
  return o;
}

// Every writer of the file module. A writer into a folder the program fills
// replaces a symbolic link there instead of writing through it.
std::vector<FileWriter> fileModuleWriters(const OpenCollectionFolder& f) {
  return {
      {"ReplaceFileBytes, a file the user named", true,
       [&](const QString& t) {
         return withReason([&](QString* e) { return ReplaceFileBytes(t, "new", LinkAtTarget::WriteThrough, true, e); });
       }},
      {"ReplaceFileBytes in a folder the program fills", false,
       [&](const QString& t) {
         return withReason([&](QString* e) { return ReplaceFileBytes(t, "new", LinkAtTarget::Replace, false, e); });
       }},
      {"ReplaceFileFrom", true,
       [&](const QString& t) {
         return withReason([&](QString* e) {
           QFile in;
           return OpenRegularFile(in, f.path("source.txt")) && ReplaceFileFrom(in, t, LinkAtTarget::WriteThrough, e);
         });
       }},
      {"CopyFileChecked", false,
       [&](const QString& t) {
         Outcome o;
         try {
           o.wrote = CopyFileChecked(f.path("source.txt"), t);
         } catch (const FileError& e) {
           o.reason = e.message();
         }
         return o;
       }},
      {"OpenSaveFile", true,
       [&](const QString& t) {
         return withReason([&](QString* e) {
           QSaveFile out;
           return OpenSaveFile(out, t, e) && out.write("new") == 3 && FinishSaveFile(out, e);
         });
       }},
      {"OpenForAppend", true,
       [&](const QString& t) {
         return withReason([&](QString* e) {
           QFile log;
           return OpenForAppend(log, t, e) && log.write("new") == 3;
         });
       }},
      {"RenameReplacing", false,
       [&](const QString& t) {
         writeBytes(f.path("moved.txt"), "new");
         const Outcome o = withReason([&](QString* e) { return RenameReplacing(f.path("moved.txt"), t, e); });
         QFile::remove(f.path("moved.txt"));
         return o;
       }},
      {"WriteFileBytes (side files)", true,
       [&](const QString& t) { return withReason([&](QString* e) { return WriteFileBytes(t, "new", e); }); }},
  };
}

// Every writer aimed at every name of the collection's files (a writer into
// a folder the program fills at no symbolic link) is refused with the one
// refusal, and the folder keeps every byte; after each, afterEach runs.
void expectEveryWriteRefused(const OpenCollectionFolder& f, const std::function<void()>& afterEach) {
  for (const auto& w : fileModuleWriters(f)) {
    for (const auto& t : collectionNames(f)) {
      if (t.link && !w.throughLinks) continue;
      SCOPED_TRACE(std::string(w.name) + " onto " + t.name);
      const QMap<QString, QString> before = FolderState(f.dir.path());
      const Outcome o = w.write(t.path);
      EXPECT_FALSE(o.wrote);
      EXPECT_TRUE(o.reason.contains(kRefusal)) << o.reason.toStdString();
      EXPECT_EQ(before, FolderState(f.dir.path())) << FolderStateChanges(before, FolderState(f.dir.path())).toStdString();
      afterEach();
    }
  }
}

}  // namespace

TEST(OpenCollectionFiles, NoWriterLandsOnTheCollectionByAnyOfItsNames) {
  OpenCollectionFolder f;
  ASSERT_TRUE(QFileInfo::exists(f.path("films.ldb")));
  expectEveryWriteRefused(f, [&] { EXPECT_EQ(f.usable(), 2); });
  // Settings too: the file the user named is the collection through a link.
  const QMap<QString, QString> before = FolderState(f.dir.path());
  EXPECT_FALSE(WriteINIString("Main", "Key", "Value", f.path("link.mdb")));
  EXPECT_EQ(before, FolderState(f.dir.path())) << FolderStateChanges(before, FolderState(f.dir.path())).toStdString();
}

TEST(OpenCollectionFiles, HeldByAnotherInstance) {
  HoldDatabaseIfAsked();  // started by an OtherInstance; alone, it has nothing to do
}

TEST(OpenCollectionFiles, NoWriterLandsOnACollectionAnotherInstanceHoldsOpen) {
  // Another instance has the collection open: every name of its files is
  // refused as the names of this instance's own collection are.
  OpenCollectionFolder f(true);
  ASSERT_TRUE(f.other->holding());
  ASSERT_TRUE(QFileInfo::exists(f.path("films.ldb")));
  const QByteArray collection = readBytes(f.collection());
  expectEveryWriteRefused(f, [] {});
  // Names like its own are written: a copy of the collection (a database
  // file too) and of its lock file (which nobody holds), names that begin
  // or end as its names do.
  ASSERT_TRUE(QFile::copy(f.collection(), f.path("films.bak")));
  ASSERT_TRUE(QFile::copy(f.path("films.ldb"), f.path("copy.ldb")));
  for (const char* name : {"films.bak", "copy.ldb", "films.xml", "films.mdbx", "films.mdb.xml", "films.ldb.txt",
                           "films.mdb-journal.txt", "films-journal", "films"}) {
    SCOPED_TRACE(name);
    QString error;
    EXPECT_TRUE(ReplaceFileBytes(f.path(name), "new", LinkAtTarget::WriteThrough, false, &error)) << error.toStdString();
    QSaveFile out;
    EXPECT_TRUE(OpenSaveFile(out, f.path(name), &error) && out.write("saved") == 5 && FinishSaveFile(out, &error))
        << error.toStdString();
    EXPECT_EQ(readBytes(f.path(name)), "saved");
  }
  // The other instance ends without closing the collection, as a killed
  // one does: the lock file it leaves tells nothing, and the collection is
  // whole and a file like any other.
  f.other->crash();
  ASSERT_TRUE(QFileInfo::exists(f.path("films.ldb")));
  EXPECT_TRUE(readBytes(f.collection()) == collection);
  QString error;
  EXPECT_TRUE(ReplaceFileBytes(f.path("films.ldb"), "new", LinkAtTarget::WriteThrough, false, &error))
      << error.toStdString();
  {
    auto db = Database::open(f.collection());
    EXPECT_EQ(db->scalar("PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Films").toInt(), 1);
  }
  QSaveFile out;
  EXPECT_TRUE(OpenSaveFile(out, f.path("link.mdb"), &error) && out.write("saved") == 5 && FinishSaveFile(out, &error))
      << error.toStdString();
  EXPECT_EQ(readBytes(f.collection()), "saved");
}

TEST(OpenCollectionFiles, ALinkInAFolderTheProgramFillsIsReplacedAndTheCollectionKept) {
  // A symbolic link there is replaced by the file, as every link there is:
  // nothing is written through it, so the collection stays as it was.
  OpenCollectionFolder f;
  QFile::link(f.collection(), f.path("site/linked.html"));
  const QByteArray collection = readBytes(f.collection());
  QString error;
  ASSERT_TRUE(ReplaceFileBytes(f.path("site/linked.html"), "page", LinkAtTarget::Replace, false, &error))
      << error.toStdString();
  EXPECT_FALSE(QFileInfo(f.path("site/linked.html")).isSymLink());
  EXPECT_EQ(readBytes(f.path("site/linked.html")), "page");
  EXPECT_EQ(readBytes(f.collection()), collection);
  EXPECT_EQ(f.usable(), 2);
  // Another file is written as ever.
  ASSERT_TRUE(WriteFileBytes(f.path("other.txt"), "text", &error)) << error.toStdString();
  EXPECT_EQ(readBytes(f.path("other.txt")), "text");
}

TEST(OpenCollectionFiles, ATargetIsCheckedAgainJustBeforeItIsReplaced) {
  // The name becomes a hard link to the collection while the new file is
  // written: the commit refuses, the collection keeps its bytes and the new
  // file goes.
  OpenCollectionFolder f;
  const QString target = f.path("export.xml");
  QSaveFile out;
  QString error;
  ASSERT_TRUE(OpenSaveFile(out, target, &error)) << error.toStdString();
  out.write("<Collection/>");
  ASSERT_EQ(::link(QFile::encodeName(f.collection()).constData(), QFile::encodeName(target).constData()), 0);
  const QMap<QString, QString> before = FolderState(f.dir.path());
  EXPECT_FALSE(FinishSaveFile(out, &error));
  EXPECT_TRUE(error.contains(kRefusal)) << error.toStdString();
  EXPECT_EQ(before, FolderState(f.dir.path())) << FolderStateChanges(before, FolderState(f.dir.path())).toStdString();
  EXPECT_EQ(f.usable(), 2);
}

TEST(OpenCollectionFiles, AClosedCollectionIsAFileLikeAnyOther) {
  // Only while it is open: once closed, its file is written as the user asks.
  OpenCollectionFolder f;
  f.db.reset();
  for (const HeldDatabaseFile& held : HeldDatabaseFiles()) EXPECT_FALSE(held.name.startsWith(QFileInfo(f.dir.path()).canonicalFilePath() + "/"));
  QString error;
  EXPECT_TRUE(ReplaceFileBytes(f.path("link.mdb"), "new", LinkAtTarget::WriteThrough, true, &error))
      << error.toStdString();
  EXPECT_EQ(readBytes(f.collection()), "new");
}
