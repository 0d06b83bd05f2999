// Packing and unpacking ".7z" files with the 7-Zip command-line program, and
// how its failures reach the caller.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/Files.h"
#include "platform/Prompts.h"
#include "support/FakePacker.h"
#include "support/TestSupport.h"

TEST(Files7z, RoundTripWithAwkwardNames) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString folder = user.file("my \"films\" 'x'/");
  QDir().mkpath(folder);
  const QString source = folder + "-It's \"a\" collection.xml";
  writeBytes(source, "<Collection>Émile</Collection>");
  const QString archive = folder + "-Export 'one'.7z";

  ASSERT_TRUE(Archive7z(source, archive));
  EXPECT_TRUE(QFileInfo(archive).isFile());
  EXPECT_TRUE(QFileInfo(source).isFile());  // the caller deletes it, not the packer

  const QString target = user.file("-unpacked here/");
  ASSERT_TRUE(Extract7z(archive, target));
  EXPECT_EQ(readBytes(target + "-It's \"a\" collection.xml"), "<Collection>Émile</Collection>");
  // Nothing but the unpacked file is left in the target.
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"-It's \"a\" collection.xml"});

  // Packing into an existing archive adds the file and keeps the other members;
  // a member of the same name is replaced.
  const QString other = folder + "other.xml";
  writeBytes(other, "<Other/>");
  ASSERT_TRUE(Archive7z(other, archive));
  writeBytes(source, "<Collection>changed</Collection>");
  ASSERT_TRUE(Archive7z(source, archive));
  const QString fresh = Extract7zToNewFolder(archive, user.file("tmp"));
  ASSERT_FALSE(fresh.isEmpty());
  QStringList members = QDir(fresh).entryList(QDir::Files);
  members.sort();
  EXPECT_EQ(members, QStringList({"-It's \"a\" collection.xml", "other.xml"}));
  EXPECT_EQ(readBytes(fresh + "-It's \"a\" collection.xml"), "<Collection>changed</Collection>");
  EXPECT_EQ(readBytes(fresh + "other.xml"), "<Other/>");
  // A failure keeps the archive as it was.
  const QByteArray kept = readBytes(archive);
  EXPECT_FALSE(Archive7z(folder + "missing.xml", archive));
  EXPECT_EQ(readBytes(archive), kept);
  EXPECT_EQ(QDir(folder).entryList(QStringList{".trv-pack-*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
  // No folder is made for an archive (7-Zip would make it): as for every written file, it must exist.
  EXPECT_FALSE(Archive7z(source, folder + "no folder/x.7z"));
  EXPECT_FALSE(QFileInfo::exists(folder + "no folder"));
  EXPECT_TRUE(p.asked.empty());
  EXPECT_FALSE(user.readTrace().contains("ret="));
}

// The archive the user named: through a link, the file the link leads to is
// replaced in its own folder (the link stays a link, the file keeps its
// mode); a folder at the name is no file to replace. Nothing of 7-Zip's work
// stays beside either.
TEST(Files7z, ANamedArchiveIsWrittenThroughALinkAndKeepsItsMode) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString out = user.file("out"), real = user.file("real");
  ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(real));
  writeBytes(user.file("first.xml"), "<First/>");
  writeBytes(user.file("second.xml"), "<Second/>");
  ASSERT_TRUE(Archive7z(user.file("first.xml"), real + "/Stored.7z"));
  const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(real + "/Stored.7z", mode));
  ASSERT_TRUE(QFile::link(real + "/Stored.7z", out + "/Named.7z"));

  ASSERT_TRUE(Archive7z(user.file("second.xml"), out + "/Named.7z"));
  EXPECT_EQ(QFileInfo(out + "/Named.7z").symLinkTarget(), real + "/Stored.7z");
  // The bits of the owner, the group and the others.
  EXPECT_EQ(QFile::permissions(real + "/Stored.7z") & 0x7077, mode);
  const QString fresh = Extract7zToNewFolder(real + "/Stored.7z", user.file("tmp"));
  ASSERT_FALSE(fresh.isEmpty());
  EXPECT_EQ(QDir(fresh).entryList(QDir::Files, QDir::Name), QStringList({"first.xml", "second.xml"}));

  ASSERT_TRUE(QDir().mkpath(out + "/Folder.7z/inside"));
  EXPECT_FALSE(Archive7z(user.file("second.xml"), out + "/Folder.7z"));
  EXPECT_TRUE(QFileInfo(out + "/Folder.7z/inside").isDir());
  EXPECT_TRUE(user.readTrace().contains("it is not replaced: " + out + "/Folder.7z")) << user.readTrace().toStdString();
  for (const QString& folder : {out, real})
    EXPECT_EQ(QDir(folder).entryList({".trv-*"}, QDir::AllEntries | QDir::Hidden), QStringList()) << folder.toStdString();
  EXPECT_TRUE(p.asked.empty());
}

TEST(Files7z, FailingPackerIsReportedAndReplacesNothing) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // A packer that writes part of a file into the -o folder, then fails.
  const QString packer = writeScript(user.file("fake7za"),
                                     "for a; do case \"$a\" in -o*) d=\"${a#-o}\";; esac; done\n"
                                     "[ -n \"$d\" ] && echo partial > \"$d/data.xml\"\n"
                                     "echo 'ERROR: broken archive'\nexit 2");
  PackerOverride use(packer);

  const QString target = user.file("tmp/");
  writeBytes(target + "data.xml", "stale");
  writeBytes(user.file("in.7z"), "not really");

  EXPECT_FALSE(Extract7z(user.file("in.7z"), target));
  EXPECT_EQ(readBytes(target + "data.xml"), "stale");
  EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"data.xml"});
  EXPECT_TRUE(Extract7zToNewFolder(user.file("in.7z"), target).isEmpty());
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("Extract7z(" + user.file("in.7z") + ", " + target + ")"));
  EXPECT_TRUE(trace.contains("Extract7z: ret=2"));
  EXPECT_TRUE(trace.contains("broken archive"));

  // Packing: the source stays, an existing archive stays as it was.
  writeBytes(user.file("out.xml"), "<x/>");
  writeBytes(user.file("out.7z"), "previous archive");
  EXPECT_FALSE(Archive7z(user.file("out.xml"), user.file("out.7z")));
  EXPECT_EQ(readBytes(user.file("out.xml")), "<x/>");
  EXPECT_EQ(readBytes(user.file("out.7z")), "previous archive");
  EXPECT_TRUE(user.readTrace().contains("Archive7z: ret=2"));
  EXPECT_TRUE(p.asked.empty());  // a non-zero exit code is not a message
}

TEST(Files7z, PackerThatSucceedsWithoutOutputIsAFailure) {
  TempUserData user;
  PackerOverride use(writeScript(user.file("lazy7za"), "exit 0"));
  writeBytes(user.file("in.7z"), "x");
  writeBytes(user.file("out.xml"), "<x/>");
  EXPECT_FALSE(Extract7z(user.file("in.7z"), user.file("tmp/")));
  EXPECT_FALSE(Archive7z(user.file("out.xml"), user.file("out.7z")));
  EXPECT_FALSE(QFileInfo::exists(user.file("out.7z")));
  EXPECT_EQ(QDir(user.path()).entryList({".trv-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST(Files7z, PackerThatCannotStartIsShownAndTraced) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  PackerOverride use(user.file("no such program"));
  writeBytes(user.file("in.7z"), "x");
  writeBytes(user.file("out.xml"), "<x/>");

  EXPECT_FALSE(Extract7z(user.file("in.7z"), user.file("tmp/")));
  EXPECT_FALSE(Archive7z(user.file("out.xml"), user.file("out.7z")));
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[0].title, "Extract7z");
  EXPECT_EQ(p.asked[1].title, "Archive7z");
  EXPECT_TRUE(p.asked[0].text.contains("could not be started"));
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("Extract7z: The program"));
  EXPECT_TRUE(trace.contains("Archive7z: The program"));
  EXPECT_TRUE(QFileInfo(user.file("out.xml")).isFile());
}

TEST(Files7z, ArchivesTooLargeToUnpackAreRefusedBeforeAnythingIsUnpacked) {
  TempUserData user;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const QString archive = user.file("bomb.7z");
  writeBytes(archive, "7z");
  const qint64 free = QStorageInfo(user.path()).bytesAvailable();
  struct Case { qint64 size; const char* reason; };
  std::vector<Case> cases = {{(qint64(16) << 30) + 1, "larger than 16 GB"}};
  if (free > 0 && free < (qint64(16) << 30)) cases.push_back({free + (1 << 20), "does not fit in the free space"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Lists one member of the given size; "e" would leave a mark.
    const QString packer = writeScript(
        user.file("fake7za"),
        "if [ \"$1\" = l ]; then\n"
        "  printf 'Path = %s\\nType = 7z\\n\\n----------\\nPath = collection.xml\\nSize = " +
            QByteArray::number(c.size) + "\\nPacked Size = 1000\\n\\n' \"$5\"\n"
        "  exit 0\nfi\n"
        "touch " + user.file("unpacked").toUtf8() + "\nexit 0");
    PackerOverride use(packer);
    EXPECT_TRUE(Extract7zToNewFolder(archive, user.file("tmp")).isEmpty());
    EXPECT_FALSE(Extract7z(archive, user.file("target")));
    EXPECT_FALSE(QFileInfo::exists(user.file("unpacked"))) << "the archive was unpacked";
    EXPECT_TRUE(Last7zRefusal().contains(c.reason)) << Last7zRefusal().toStdString();
    EXPECT_TRUE(user.readTrace().contains(c.reason));
  }
}

TEST(Files7z, LeftoverTempFoldersOfEndedRunsGoOthersStay) {
  TempUserData user;
  const QString parent = user.file("system-tmp");
  QDir().mkpath(parent);
  // A run that was killed: its lock file is there, nobody holds it.
  const QString killed = parent + "/Trovalan-AbC123";
  QDir().mkpath(killed + "/unpack-x");
  writeBytes(killed + "/.owner.lock", "");
  writeBytes(killed + "/unpack-x/collection.xml", "<Collection/>");
  // It was packing when it died: its hidden archive beside the target goes too;
  // a listed name that is not such an archive is never touched.
  const QString target = user.file("exports");
  QDir().mkpath(target);
  writeBytes(target + "/.trv-pack-0123abcd.7z", "7z half");
  // Its working folder beside the target, with what 7-Zip was writing.
  QDir().mkpath(target + "/.trv-pack-Ab12Cd");
  writeBytes(target + "/.trv-pack-Ab12Cd/pack.7z", "7z whole");
  writeBytes(target + "/.trv-pack-Ab12Cd/pack.7z.tmp", "7z half");
  writeBytes(target + "/collection.7z", "the user's archive");
  writeBytes(killed + "/pending-packs.txt",
             QFile::encodeName(target + "/.trv-pack-0123abcd.7z\n" + target + "/.trv-pack-Ab12Cd\n" + target +
                               "/collection.7z\n"));
  // A running one holds its lock.
  const QString running = parent + "/Trovalan-Live99";
  QDir().mkpath(running);
  writeBytes(running + "/.owner.lock", "");
  const int fd = ::open(QFile::encodeName(running + "/.owner.lock").constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // Folders that are not known to be ours stay: no lock file, or not a Trovalan folder.
  QDir().mkpath(parent + "/Trovalan-NoLock1");
  QDir().mkpath(parent + "/Other-AbC123");
  writeBytes(parent + "/Other-AbC123/.owner.lock", "");

  EXPECT_EQ(RemoveLeftoverTempFolders(parent), 1);
  EXPECT_FALSE(QFileInfo::exists(killed));
  EXPECT_FALSE(QFileInfo::exists(target + "/.trv-pack-0123abcd.7z"));
  EXPECT_FALSE(QFileInfo::exists(target + "/.trv-pack-Ab12Cd"));
  EXPECT_EQ(readBytes(target + "/collection.7z"), "the user's archive");
  EXPECT_TRUE(QFileInfo::exists(running));
  EXPECT_TRUE(QFileInfo::exists(parent + "/Trovalan-NoLock1"));
  EXPECT_TRUE(QFileInfo::exists(parent + "/Other-AbC123"));
  ::close(fd);
  EXPECT_EQ(RemoveLeftoverTempFolders(parent), 1);
  EXPECT_FALSE(QFileInfo::exists(running));
}
