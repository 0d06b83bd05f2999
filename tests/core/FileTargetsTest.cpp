// The file behind a path: a settings write (a file the user named, written
// through a link to a regular file) and a copy into a folder the program
// fills (a link there replaced by the copy) against every kind of target,
// with a checksum of every folder before and after; same-file tests,
// removal inside a folder, and the folder lock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Files.h"
#include "core/INIFile.h"
#include "support/FolderState.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { Regular, LinkInside, LinkOutside, LinkToPipe, Pipe, Folder, LinkedParent, CopySource };

struct TargetFolders {
  QTemporaryDir dir;
  QString folder() const { return dir.path() + "/filled/"; }
  QString outside() const { return dir.path() + "/outside/"; }
  QString source() const { return dir.path() + "/source.jpg"; }
  TargetFolders() {
    QDir().mkpath(folder());
    QDir().mkpath(outside() + "parent");
    writeBytes(folder() + "inside.txt", "[Main]\r\nInside=1\r\n");
    writeBytes(outside() + "outside.txt", "[Main]\r\nOutside=1\r\n");
    // What a link leads to that is no regular file: a pipe of the test's
    // own, never a device of the machine.
    ::mkfifo(QFile::encodeName(outside() + "pipe").constData(), 0600);
    writeBytes(source(), "picture");
  }
  // The path of the target named name, made as kind.
  QString make(Kind kind, const QString& name) {
    QString path = folder() + name;
    switch (kind) {
      case Kind::Regular: writeBytes(path, "[Main]\r\nOld=1\r\n"); break;
      case Kind::LinkInside: QFile::link(folder() + "inside.txt", path); break;
      case Kind::LinkOutside: QFile::link(outside() + "outside.txt", path); break;
      case Kind::LinkToPipe: QFile::link(outside() + "pipe", path); break;
      case Kind::Pipe: ::mkfifo(QFile::encodeName(path).constData(), 0600); break;
      case Kind::Folder: QDir().mkpath(path); break;
      case Kind::LinkedParent:
        QFile::link(outside() + "parent", folder() + "linked");
        path = folder() + "linked/" + name;
        writeBytes(path, "[Main]\r\nOld=1\r\n");
        break;
      case Kind::CopySource:
        ::link(QFile::encodeName(source()).constData(), QFile::encodeName(path).constData());
        break;
    }
    return path;
  }
};

// What a target must be after the operation.
enum class After {
  Replaced,        // a plain file with the new bytes
  WrittenThrough,  // still a link; the regular file it leads to holds the new bytes
  Refused,         // unchanged, with a reason naming it
  Untouched,       // unchanged, and the operation succeeded (nothing to do)
};

}  // namespace

TEST(FileTargets, SettingsWritesAndCopiesTreatEveryKindOfTargetByItsRule) {
  struct Case {
    Kind kind;
    const char* name;
    After settings;  // WriteINIString: the user's file
    After copy;      // CopyFileChecked into a filled folder
  };
  const Case cases[] = {
      {Kind::Regular, "a regular file", After::Replaced, After::Replaced},
      {Kind::LinkInside, "a link to a file inside", After::WrittenThrough, After::Replaced},
      {Kind::LinkOutside, "a link to a file outside", After::WrittenThrough, After::Replaced},
      {Kind::LinkToPipe, "a link to a pipe outside", After::Refused, After::Replaced},
      {Kind::Pipe, "a pipe", After::Refused, After::Refused},
      {Kind::Folder, "a folder", After::Refused, After::Refused},
      {Kind::LinkedParent, "a linked parent folder", After::Replaced, After::Replaced},
      {Kind::CopySource, "the copy's source itself", After::Replaced, After::Untouched},
  };
  for (const Case& k : cases)
    for (const bool settings : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (settings ? ": settings" : ": copy"));
      TargetFolders f;
      const QString path = f.make(k.kind, settings ? "Settings.ini" : "Pia Testperson.jpg");
      const auto folderBefore = FolderState(f.folder()), outsideBefore = FolderState(f.outside());
      const QByteArray sourceBefore = readBytes(f.source());
      const QString before = FolderState(QFileInfo(path).absolutePath()).value(QFileInfo(path).fileName());
      bool ok = false;
      QString reason;
      if (settings) {
        ok = WriteINIString("Main", "New", "2", path);
      } else {
        try {
          ok = CopyFileChecked(f.source(), path);
        } catch (const FileError& e) {
          reason = e.message();
        }
      }
      const After expected = settings ? k.settings : k.copy;
      const QString now = FolderState(QFileInfo(path).absolutePath()).value(QFileInfo(path).fileName());
      const QByteArray wanted = settings ? QByteArray() : QByteArray("picture");
      switch (expected) {
        case After::Replaced:
          EXPECT_TRUE(ok);
          EXPECT_TRUE(IsPlainFile(path));
          if (settings) {
            EXPECT_TRUE(readBytes(path).contains("New=2"));
          } else {
            EXPECT_EQ(readBytes(path), wanted);
          }
          break;
        case After::WrittenThrough:
          EXPECT_TRUE(ok);
          EXPECT_TRUE(QFileInfo(path).isSymLink());
          EXPECT_TRUE(readBytes(path).contains("New=2"));
          break;
        case After::Refused:
          EXPECT_FALSE(ok);
          EXPECT_EQ(now, before);
          if (!settings) {
            EXPECT_TRUE(reason.contains(path)) << reason.toStdString();
          }
          break;
        case After::Untouched:
          EXPECT_TRUE(ok);
          EXPECT_EQ(now, before);
          break;
      }
      // Nothing else changed: the source, the files links lead to (unless
      // written through by rule), the pipe.
      EXPECT_EQ(readBytes(f.source()), sourceBefore);
      EXPECT_EQ(FolderState(f.outside()).value("pipe"), "pipe");
      auto folderAfter = FolderState(f.folder()), outsideAfter = FolderState(f.outside());
      const QString target = QFileInfo(path).fileName();
      folderAfter.remove(target);
      auto folderWas = folderBefore;
      folderWas.remove(target);
      if (expected == After::WrittenThrough) {
        // Only the file the link leads to changed.
        folderAfter.remove("inside.txt");
        folderWas.remove("inside.txt");
        outsideAfter.remove("outside.txt");
      }
      if (k.kind == Kind::LinkedParent) {
        outsideAfter.remove("parent/" + target);
        folderAfter.remove("linked");
        folderWas.remove("linked");
      }
      auto outsideWas = outsideBefore;
      if (expected == After::WrittenThrough) outsideWas.remove("outside.txt");
      if (k.kind == Kind::LinkedParent) outsideWas.remove("parent/" + target);
      EXPECT_EQ(FolderStateChanges(folderWas, folderAfter), "");
      EXPECT_EQ(FolderStateChanges(outsideWas, outsideAfter), "");
      if (expected == After::WrittenThrough && k.kind == Kind::LinkInside) {
        EXPECT_TRUE(readBytes(f.folder() + "inside.txt").contains("New=2"));
      }
      if (expected == After::WrittenThrough && k.kind == Kind::LinkOutside) {
        EXPECT_TRUE(readBytes(f.outside() + "outside.txt").contains("New=2"));
      }
    }
}

TEST(FileTargets, SameFileIsOneDeviceAndInodeAfterLinks) {
  TargetFolders f;
  const QString copy = f.folder() + "copy.jpg", hard = f.folder() + "hard.jpg", soft = f.folder() + "soft.jpg";
  writeBytes(copy, "picture");
  ASSERT_EQ(::link(QFile::encodeName(f.source()).constData(), QFile::encodeName(hard).constData()), 0);
  QFile::link(f.source(), soft);
  QFile::link(f.dir.path(), f.folder() + "up");
  EXPECT_TRUE(SameFile(f.source(), hard));
  EXPECT_TRUE(SameFile(f.source(), soft));
  EXPECT_TRUE(SameFile(f.source(), f.folder() + "up/source.jpg"));
  EXPECT_FALSE(SameFile(f.source(), copy)) << "the same bytes are not the same file";
  EXPECT_FALSE(SameFile(f.source(), f.folder() + "missing.jpg"));
  EXPECT_FALSE(SameFile(f.folder() + "missing.jpg", f.folder() + "missing.jpg"));
}

TEST(FileTargets, OnlyPlainFilesOfTheFolderAreRemoved) {
  TargetFolders f;
  QDir().mkpath(f.folder() + "sub");
  ASSERT_TRUE(writeBytes(f.folder() + "sub/plain.txt", "plain"));
  writeBytes(f.outside() + "parent/far.txt", "far");
  QFile::link(f.outside() + "parent", f.folder() + "linked");
  QFile::link(f.outside() + "outside.txt", f.folder() + "sub/link.txt");
  ::mkfifo(QFile::encodeName(f.folder() + "sub/pipe").constData(), 0600);
  const auto outsideBefore = FolderState(f.outside());
  struct Case {
    const char* relative;
    bool removed;
  };
  const Case cases[] = {{"sub/plain.txt", true},    {"missing.txt", true},  {"linked/far.txt", false},
                        {"sub/link.txt", false},    {"sub/pipe", false},    {"sub", false},
                        {"sub/../inside.txt", false}, {"../outside/outside.txt", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.relative);
    QString error;
    EXPECT_EQ(RemoveFileInside(f.folder(), k.relative, &error), k.removed) << error.toStdString();
    if (!k.removed) {
      EXPECT_FALSE(error.isEmpty());
    }
  }
  EXPECT_FALSE(QFileInfo::exists(f.folder() + "sub/plain.txt"));
  EXPECT_TRUE(QFileInfo(f.folder() + "sub/link.txt").isSymLink());
  EXPECT_TRUE(QFileInfo::exists(f.folder() + "inside.txt"));
  EXPECT_EQ(FolderStateChanges(outsideBefore, FolderState(f.outside())), "");
}

TEST(FileTargets, AFolderLockIsHeldOnceAndGoesWithItsHolder) {
  TargetFolders f;
  {
    FolderLock first(f.folder(), ".lock");
    ASSERT_TRUE(first.held());
    const FolderLock second(f.folder(), ".lock");
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.taken());
  }
  EXPECT_FALSE(QFileInfo::exists(f.folder() + ".lock"));
  EXPECT_TRUE(FolderLock(f.folder(), ".lock").held());
  // A lock name taken by a link or a pipe is never followed or waited on.
  QFile::link(f.outside() + "outside.txt", f.folder() + ".linked");
  ::mkfifo(QFile::encodeName(f.folder() + ".pipe").constData(), 0600);
  EXPECT_TRUE(FolderLock(f.folder(), ".linked").taken());
  EXPECT_TRUE(FolderLock(f.folder(), ".pipe").taken());
  EXPECT_EQ(readBytes(f.outside() + "outside.txt"), "[Main]\r\nOutside=1\r\n");
}

// A replacement without waiting for the disk (the bulk runs' writes): the
// mode of a replaced file kept; on a full disk the old file stays whole and
// no temporary file is left.
TEST(FileTargets, AnUnsyncedReplacementKeepsModeAndOldFileOnFailure) {
  TempUserData user(0);
  const QString f = user.file("audit.xml");
  QString error;
  ASSERT_TRUE(ReplaceFileBytes(f, "first", LinkAtTarget::Replace, false, &error)) << error.toStdString();
  EXPECT_EQ(readBytes(f), "first");
  ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0);
  ASSERT_TRUE(ReplaceFileBytes(f, "second", LinkAtTarget::Replace, false, &error));
  EXPECT_EQ(readBytes(f), "second");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  FileSizeLimit limit(16);
  ASSERT_TRUE(limit.active());
  const bool written = ReplaceFileBytes(f, QByteArray(100, 'x'), LinkAtTarget::Replace, false, &error);
  limit.release();
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readBytes(f), "second");
  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"audit.xml"});

  error.clear();
  EXPECT_FALSE(ReplaceFileBytes(user.file("missing/audit.xml"), "x", LinkAtTarget::Replace, false, &error));
  EXPECT_FALSE(error.isEmpty());
}
