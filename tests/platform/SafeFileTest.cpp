// Waiting for the disk: the file system of a folder is synced once.
#include <gtest/gtest.h>

#include "platform/SafeFile.h"
#include "support/TestSupport.h"

TEST(SafeFile, SyncFileSystemWaitsForAFolderAndRefusesAMissingOne) {
  TempUserData user(0);
  QString error;
  EXPECT_TRUE(SyncFileSystem(user.path(), &error));
  EXPECT_FALSE(SyncFileSystem(user.file("missing"), &error));
}
