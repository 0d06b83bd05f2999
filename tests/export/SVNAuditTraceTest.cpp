// The audit trail under Subversion: folder paths, the gate and a real
// repository made in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ExportFixture.h"
#include "database/AuditHooks.h"
#include "export/SVNAuditTrace.h"
#include "platform/Process.h"

namespace {

TEST(SVNAudit, IDToAuditPath) {
  const struct { const char* id; const char* path; } cases[] = {
      {"0123.4", "0/1/2/3/4/"}, {"TRV1234567", "T/R/V/1/2/3/4/5/6/7/"}, {"", ""}, {"1.2.3", "1/2/3/"}};
  for (const auto& c : cases) EXPECT_EQ(IDToAuditPath(c.id), QString(c.path)) << c.id;
}

ProcessOptions captured() {
  ProcessOptions o;
  o.pumpEvents = false;
  o.captureOutput = true;
  return o;
}

struct Audit : ::testing::Test {
  TempUserData user{0};
  ExportCollection c;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  bool oldEnabled = SVNAuditEnabled;
  QString oldPath = SVNAuditPath, oldExe = SVNExePath, oldName = DatabaseName;
  AuditHook oldHook;
  int processes = 0;
  SvnRunner oldRunner;
  void SetUp() override {
    oldHook = SetAuditHook({});
    InstallSVNAuditTrace();
    oldRunner = SetSvnRunner([this](const QString& p, const QStringList& a, const ProcessOptions& o) {
      ++processes;
      return RunAndWait(p, a, o);
    });
    SVNExePath.clear();
    DatabaseName = "Movies";
    c.profile("Key_0123.4", "Alien", "DVD");
    c.profile("Key_0123", "Aliens", "DVD");
    c.profile("Key_77", "Other", "DVD");
  }
  void TearDown() override {
    SetSvnRunner(oldRunner);
    SetAuditHook(oldHook);
    SVNAuditEnabled = oldEnabled;
    SVNAuditPath = oldPath;
    SVNExePath = oldExe;
    DatabaseName = oldName;
  }
  QString repo() { return user.file("repo"); }
  QString wc() { return user.file("wc"); }
  void makeRepository() {
    ASSERT_TRUE(RunAndWait("svnadmin", {"create", "--", repo()}, captured()).succeeded());
    ASSERT_TRUE(RunAndWait("svn", {"checkout", "--non-interactive", "file://" + repo(), wc()}, captured())
                    .succeeded());
    SVNAuditPath = wc();
    SVNAuditEnabled = true;
  }
  // The message and the changed paths of a revision.
  QString log(int revision) {
    const ProcessResult r = RunAndWait(
        "svn", {"log", "--non-interactive", "-v", "-r", QString::number(revision), "file://" + repo()}, captured());
    return QString::fromUtf8(r.output);
  }
  int head() {
    const ProcessResult r =
        RunAndWait("svnlook", {"youngest", "--", repo()}, captured());
    return QString::fromUtf8(r.output).trimmed().toInt();
  }
};

TEST_F(Audit, OffRunsNothingAndWritesNothing) {
  SVNAuditEnabled = false;
  SVNAuditPath = user.file("wc");
  AuditProfile("Key_0123.4", "Add/modify");
  WriteProfileAuditFile("Key_0123.4");
  CommitDatabaseAudit("Import Profiler XML");
  DeleteProfileAudit("Key_0123.4");
  AddDatabaseAuditFolder();
  DeleteDatabaseAuditFolder("Movies");
  EXPECT_EQ(processes, 0);
  EXPECT_FALSE(QFileInfo::exists(user.file("wc")));
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(Audit, RealRepository) {
  makeRepository();
  AddDatabaseAuditFolder();
  AddDatabaseAuditFolder();  // already there: nothing
  EXPECT_EQ(head(), 1);
  EXPECT_TRUE(log(1).contains("Add database folder"));

  // Another profile's file waits uncommitted.
  WriteProfileAuditFile("Key_77");
  ASSERT_TRUE(QFileInfo::exists(wc() + "/Movies/7/7/77.xml"));

  AuditProfile("Key_0123.4", "Add/modify");
  ASSERT_EQ(head(), 2);
  const QString first = log(2);
  EXPECT_TRUE(first.contains("Add/modify 0123.4")) << first.toStdString();
  EXPECT_TRUE(first.contains("A /Movies/0/1/2/3/4/0123.4.xml")) << first.toStdString();
  EXPECT_TRUE(first.contains("A /Movies/0\n")) << first.toStdString();
  EXPECT_FALSE(first.contains("77")) << first.toStdString();

  c.exec("UPDATE Profiles SET Title = 'Alien 2' WHERE ProfileID = 'Key_0123.4'");
  AuditProfile("Key_0123.4", "Add/modify");
  ASSERT_EQ(head(), 3);
  const QString second = log(3);
  EXPECT_TRUE(second.contains("\nAdd/modify\n")) << second.toStdString();
  EXPECT_TRUE(second.contains("M /Movies/0/1/2/3/4/0123.4.xml")) << second.toStdString();
  EXPECT_FALSE(second.contains("A /")) << second.toStdString();

  AuditProfile("Key_0123", "Add/modify");
  ASSERT_EQ(head(), 4);
  EXPECT_TRUE(log(4).contains("Add/modify 0123\n")) << log(4).toStdString();
  EXPECT_FALSE(log(4).contains("77"));

  // Unchanged: no revision. No profile row: nothing run.
  AuditProfile("Key_0123", "Add/modify");
  EXPECT_EQ(head(), 4);
  const int before = processes;
  AuditProfile("Key_404", "Add/modify");
  DeleteProfileAudit("Key_404");
  EXPECT_EQ(processes, before);

  DeleteProfileAudit("Key_0123.4");
  ASSERT_EQ(head(), 5);
  EXPECT_TRUE(log(5).contains("Delete 0123.4")) << log(5).toStdString();
  EXPECT_TRUE(log(5).contains("D /Movies/0/1/2/3/4/0123.4.xml")) << log(5).toStdString();

  // The bulk commit takes the pending file in one revision.
  CommitDatabaseAudit("Import Profiler XML");
  ASSERT_EQ(head(), 6);
  EXPECT_TRUE(log(6).contains("A /Movies/7/7/77.xml")) << log(6).toStdString();
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(Audit, FailureIsTracedAndShownOnce) {
  // A folder that is no working copy.
  SVNAuditPath = user.file("plain");
  SVNAuditEnabled = true;
  TempUserData traced;  // trace on
  AuditProfile("Key_0123.4", "Add/modify");
  EXPECT_EQ(processes, 1);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("svn add")) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(traced.readTrace().contains("SVNAuditTrace AuditProfile Key_0123.4")) << traced.readTrace().toStdString();
  // The file was still written.
  EXPECT_TRUE(QFileInfo::exists(user.file("plain/Movies/0/1/2/3/4/0123.4.xml")));
}

}  // namespace
