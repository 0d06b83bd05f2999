// Files replaced without waiting for the disk: the same replacement as a save
// file (the old file stays on a failed write), the mode of a replaced file kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/SafeFile.h"
#include "support/TestSupport.h"

TEST(SafeFile, UnsyncedReplacementKeepsModeAndOldFileOnFailure) {
  TempUserData user(0);
  const QString f = user.file("audit.xml");
  QString error;
  ASSERT_TRUE(WriteFileUnsynced(f, "first", &error)) << error.toStdString();
  EXPECT_EQ(readBytes(f), "first");
  ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0);
  ASSERT_TRUE(WriteFileUnsynced(f, "second", &error));
  EXPECT_EQ(readBytes(f), "second");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A full disk: the write fails, the old file stays, no temporary file is left.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileUnsynced(f, QByteArray(100, 'x'), &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readBytes(f), "second");
  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"audit.xml"});

  error.clear();
  EXPECT_FALSE(WriteFileUnsynced(user.file("missing/audit.xml"), "x", &error));
  EXPECT_FALSE(error.isEmpty());

  EXPECT_TRUE(SyncFileSystem(user.path(), &error));
  EXPECT_FALSE(SyncFileSystem(user.file("missing"), &error));
}
