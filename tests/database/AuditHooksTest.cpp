// The audit doors reach the installed hook, and do nothing without one.
#include <gtest/gtest.h>

#include "RecordOpsFixture.h"

TEST(AuditDoors, BulkDoorsReachTheHook) {
  const QString oldName = DatabaseName;
  DatabaseName = "Movies";
  WriteProfileAuditFile("Key_1");  // no hook yet: nothing happens
  {
    AuditRecorder audit;
    WriteProfileAuditFile("Key_0123.4");
    CommitDatabaseAudit("Import Profiler XML");
    ASSERT_EQ(audit.calls.size(), 2u);
    EXPECT_EQ(audit.calls[0].kind, "WriteProfileAuditFile");
    EXPECT_EQ(audit.calls[0].id, "Key_0123.4");
    EXPECT_EQ(audit.calls[1].kind, "CommitDatabaseAudit");
    EXPECT_EQ(audit.calls[1].id, "Movies");
    EXPECT_EQ(audit.calls[1].comment, "Import Profiler XML");
  }
  CommitDatabaseAudit("after");  // hook removed again
  DatabaseName = oldName;
}
