// The audit doors reach the installed hook, and do nothing without one.
#include <gtest/gtest.h>

#include "RecordOpsFixture.h"
#include "support/TestSupport.h"

TEST(AuditDoors, BulkDoorsReachTheHookOnlyWhileItIsInstalled) {
  TempUserData user;
  const QString oldName = DatabaseName;
  DatabaseName = "Movies";
  // Without a hook the doors do nothing: no error, no trace line.
  const QString traceBefore = user.readTrace();
  EXPECT_NO_THROW(WriteProfileAuditFile("Key_1"));
  EXPECT_NO_THROW(CommitDatabaseAudit("before"));
  EXPECT_EQ(user.readTrace(), traceBefore);
  {
    AuditRecorder audit;
    WriteProfileAuditFile("Key_0123.4");
    CommitDatabaseAudit("Import Profiler XML");
    // Only the calls made while the hook was installed reach it.
    ASSERT_EQ(audit.calls.size(), 2u);
    EXPECT_EQ(audit.calls[0].kind, "WriteProfileAuditFile");
    EXPECT_EQ(audit.calls[0].id, "Key_0123.4");
    EXPECT_EQ(audit.calls[1].kind, "CommitDatabaseAudit");
    EXPECT_EQ(audit.calls[1].id, "Movies");
    EXPECT_EQ(audit.calls[1].comment, "Import Profiler XML");
  }
  // The recorder took its hook away again: none is installed.
  EXPECT_FALSE(SetAuditHook({}));
  DatabaseName = oldName;
}
