// File helpers: file names, file URLs, folders, copies and deletions, and the
// private temporary folder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

#include "core/FileStamp.h"
#include "core/Files.h"
#include "core/UniFunctions.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

TEST(Files, CleanFileNameTable) {
  const struct { QString in, out; } cases[] = {
      {"Alien: Director's Cut", "Alien - Director's Cut"},
      {"What? Why*", "What Why"},
      {"AC/DC \\ Live", "ACDC  Live"},
      {"<Title>", "Title"},
      {"Say \"Hi\"", "Say 'Hi'"},
      {"A|B", "A|B"},                      // a bar stays
      {"Tab\there\nnew\r\x7f", "Tabherenew"},  // control characters go
      {"Émile & Co.", "Émile & Co."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanFileName(c.in), c.out) << c.in.toStdString();
}

TEST(Files, CleanFileNameCheckedRefusesNamesOutsideTheirFolder) {
  for (const QString bad : {"", "/", "..", ".", "./", "\\..", "?*", "\n"})
    EXPECT_FALSE(CleanFileNameChecked(bad).has_value()) << bad.toStdString();
  EXPECT_EQ(CleanFileNameChecked("../etc/passwd").value(), "..etcpasswd");
  EXPECT_EQ(CleanFileNameChecked("...").value(), "...");
  EXPECT_EQ(CleanFileNameChecked("Key_123").value(), "Key_123");
}

TEST(Files, PathToFileURLTable) {
  const struct { QString in, out; } cases[] = {
      {"C:\\My Films\\Tom's Page.html", "file:///C:/My%20Films/Tom%27s%20Page.html"},
      {"/tmp/Trovalan-x/My Page.html", "file:///tmp/Trovalan-x/My%20Page.html"},
      {"/tmp/a'b/c", "file:///tmp/a%27b/c"},
      {"/tmp/100% #1?.html", "file:///tmp/100%25%20%231%3F.html"},
      {"/tmp/Émile.html", "file:///tmp/Émile.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathToFileURL(c.in), c.out) << c.in.toStdString();
}

TEST(Files, CreateFolderPath) {
  QTemporaryDir dir;
  const QString existing = dir.path() + "/";
  EXPECT_EQ(CreateFolderPath(existing), existing);
  const QString deep = dir.path() + "/a/b c/d/";
  EXPECT_EQ(CreateFolderPath(deep), deep);
  EXPECT_TRUE(QFileInfo(dir.path() + "/a/b c/d").isDir());

  ASSERT_TRUE(writeBytes(dir.path() + "/file", "x"));
  EXPECT_THROW(CreateFolderPath(dir.path() + "/file/sub"), FileError);
}

TEST(Files, SameFileSize) {
  QTemporaryDir dir;
  const QString a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c";
  writeBytes(a, "12345");
  writeBytes(b, "abcde");
  writeBytes(c, "1234");
  EXPECT_TRUE(SameFileSize(a, b));
  EXPECT_FALSE(SameFileSize(a, c));
  EXPECT_FALSE(SameFileSize(a, dir.path() + "/missing"));
  EXPECT_FALSE(SameFileSize(dir.path() + "/missing", a));
  EXPECT_FALSE(SameFileSize(dir.path() + "/missing", dir.path() + "/missing"));
}

TEST(Files, CheckFileExistsAndCopyFileChecked) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString src = user.file("src.txt"), dst = user.file("dst.txt"), missing = user.file("missing.txt");
  writeBytes(src, "new content");
  writeBytes(dst, "old");

  EXPECT_TRUE(CheckFileExists(src));
  EXPECT_TRUE(p.asked.empty());
  EXPECT_TRUE(CopyFileChecked(src, dst));
  EXPECT_EQ(readBytes(dst), "new content");

  EXPECT_FALSE(CopyFileChecked(missing, dst));
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].text, "File " + missing + " is missing!");
  EXPECT_EQ(p.asked[0].title, "Missing File");
  EXPECT_EQ(readBytes(dst), "new content");

  // A copy into a folder that does not exist fails loudly and creates nothing.
  EXPECT_THROW(CopyFileChecked(src, user.file("nofolder/dst.txt")), FileError);
}

// Only regular files are read (links followed): a device never ends and a
// pipe blocks its reader until someone writes, so each is refused at once
// with a plain message, by the open helper and by every reader built on it.
TEST(Files, OnlyRegularFilesAreRead) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString regular = user.file("regular.txt"), fifo = user.file("fifo.txt");
  writeBytes(regular, "text");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(regular, user.file("to-regular.txt")));
  ASSERT_TRUE(QFile::link(fifo, user.file("to-fifo.txt")));
  // A chain of links to a pipe of the test's own stands for a device that
  // never ends (a test links no device of the machine).
  ASSERT_TRUE(QFile::link(user.file("to-fifo.txt"), user.file("chain.txt")));
  QDir().mkpath(user.file("folder.txt"));
  const struct {
    const char* name;
    bool read;
  } cases[] = {{"regular.txt", true}, {"to-regular.txt", true}, {"fifo.txt", false},
               {"to-fifo.txt", false}, {"chain.txt", false},      {"folder.txt", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = user.file(c.name);
    EXPECT_EQ(NotRegularFileReason(path).has_value(), !c.read);
    QFile f;
    QString reason;
    EXPECT_EQ(OpenRegularFile(f, path, &reason), c.read);
    QString text;
    EXPECT_EQ(TryReadTextFile(path, text), c.read);
    EXPECT_EQ(text, c.read ? "text" : "");
    QString readReason, imageReason;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, &readReason);
    EXPECT_EQ(bytes.value_or("<none>"), c.read ? "text" : "<none>");
    EXPECT_TRUE(ReadImageFile(path, &imageReason).isNull());  // text is no picture either
    if (c.read) continue;
    EXPECT_EQ(readReason, reason);
    EXPECT_EQ(imageReason, reason);
    EXPECT_EQ(reason, "This is not a regular file but a folder, a device or a pipe; it is not read: " + path);
    EXPECT_EQ(*NotRegularFileReason(path), reason);
    p.asked.clear();
    EXPECT_FALSE(CopyFileChecked(path, user.file("copy.txt")));
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0].text, reason);
    EXPECT_FALSE(QFileInfo::exists(user.file("copy.txt")));
  }
  // What is not there is no special file: its reader says so in its own words.
  EXPECT_FALSE(NotRegularFileReason(user.file("missing.txt")).has_value());
  QFile f;
  QString reason;
  EXPECT_FALSE(OpenRegularFile(f, user.file("missing.txt"), &reason));
  EXPECT_TRUE(reason.endsWith(": " + user.file("missing.txt"))) << reason.toStdString();
}

// A stamp tells the file a name held when it was taken from the file it holds
// now: another file put in its place (same bytes, same time), a changed
// length or time, a file where none was. Links are followed; nothing is
// opened, so a pipe is stamped without waiting.
TEST(Files, StampsTellWhetherANameStillHoldsTheSameFile) {
  TempUserData user;
  const QString a = user.file("a.jpg"), b = user.file("b.jpg"), link = user.file("link.jpg");
  EXPECT_FALSE(StampOf(a).exists);
  EXPECT_EQ(StampOf(a), StampOf(user.file("none.jpg")));
  const auto setTime = [](const QString& path, const QDateTime& time) {
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
  };
  const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
  writeBytes(a, "picture");
  ASSERT_TRUE(setTime(a, time));
  const FileStamp shown = StampOf(a);
  EXPECT_TRUE(shown.exists);
  EXPECT_EQ(shown.size, 7);
  EXPECT_NE(shown, FileStamp());
  EXPECT_EQ(StampOf(a), shown);
  ASSERT_TRUE(QFile::link(a, link));
  EXPECT_EQ(StampOf(link), shown);
  // The same bytes and time in another file moved into the name.
  writeBytes(b, "picture");
  ASSERT_TRUE(setTime(b, time));
  ASSERT_EQ(::rename(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
  EXPECT_NE(StampOf(a), shown);
  const FileStamp moved = StampOf(a);
  // Longer, or only touched.
  writeBytes(a, "picture2");
  EXPECT_NE(StampOf(a), moved);
  const FileStamp longer = StampOf(a);
  ASSERT_TRUE(setTime(a, time));
  EXPECT_NE(StampOf(a), longer);
  const QString fifo = user.file("fifo.jpg");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(StampOf(fifo).exists);
}

// A copy whose last buffered bytes cannot reach the disk (here: a file size
// limit) fails loudly and leaves the old target whole, with no temporary file.
TEST(Files, CopyFileCheckedKeepsOldTargetWhenTheDiskRefuses) {
  TempUserData user(0);
  const QString src = user.file("src.txt"), dst = user.file("dst.txt");
  writeBytes(src, QByteArray(100, 'n'));
  writeBytes(dst, "old");
  FileSizeLimit limit(16);
  ASSERT_TRUE(limit.active());
  bool threw = false;
  try {
    CopyFileChecked(src, dst);
  } catch (const FileError&) {
    threw = true;
  }
  limit.release();
  EXPECT_TRUE(threw);
  EXPECT_EQ(readBytes(dst), "old");
  EXPECT_EQ(QDir(user.path()).entryList({"dst.txt*"}, QDir::Files), QStringList{"dst.txt"});
}

TEST(Files, DeleteFile) {
  TempUserData user;
  const QString f = user.file("readonly.txt");
  writeBytes(f, "x");
  QFile::setPermissions(f, QFileDevice::ReadOwner);
  EXPECT_TRUE(DeleteFile(f));
  EXPECT_FALSE(QFileInfo::exists(f));

  QFile::remove(user.file("Debug.log"));
  EXPECT_TRUE(DeleteFile(user.file("never.txt")));
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("DeleteFile(" + user.file("never.txt") + ")"));
  EXPECT_EQ(trace.count('\n'), 1) << trace.toStdString();

  // A folder is not a file: deleting it fails and says so.
  QDir().mkpath(user.file("folder"));
  EXPECT_FALSE(DeleteFile(user.file("folder")));
  EXPECT_TRUE(user.readTrace().contains("DeleteFile: Error Deleting File " + user.file("folder")));
  EXPECT_TRUE(QFileInfo(user.file("folder")).isDir());
}

TEST(Files, TempDataFolderIsPrivateAndRemovedWithoutFollowingLinks) {
  TempUserData user;
  QTemporaryDir outside;
  writeBytes(outside.path() + "/keep.txt", "keep");

  ASSERT_TRUE(CreateTempDataFolder());
  const QString temp = TempDataFolder;
  EXPECT_TRUE(temp.endsWith('/'));
  EXPECT_TRUE(temp.startsWith(QDir::tempPath()));
  EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());

  QDir().mkpath(temp + "sub/deeper");
  writeBytes(temp + "sub/deeper/file.xml", "x");
  ASSERT_TRUE(QFile::link(outside.path(), temp + "linkToOutside"));
  ASSERT_TRUE(QFile::link(outside.path(), temp + "sub/linkToOutside"));
  ASSERT_TRUE(QFile::link(outside.path() + "/keep.txt", temp + "linkToFile"));

  RemoveTempDataFolder();
  EXPECT_FALSE(QFileInfo::exists(temp));
  EXPECT_EQ(readBytes(outside.path() + "/keep.txt"), "keep");

  // Only the folder it made: a second call removes nothing.
  TempDataFolder = outside.path() + "/";
  RemoveTempDataFolder();
  EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep.txt"));
}
