// The audit trail under Subversion: folder paths, the gate and a real
// repository made in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ExportFixture.h"
#include "database/AuditHooks.h"
#include "database/CrewMapping.h"
#include "export/SVNAuditTrace.h"
#include "import/ImportExport.h"
#include "platform/Process.h"

namespace {

// Each character of the ID becomes a folder level and dots drop out, so "0123.4" and "01234" would
// share the folder 0/1/2/3/4/. The file name keeps the full ID, which still tells the two apart.
// An empty ID gives an empty path, without a slash.
TEST(SVNAudit, IDToAuditPath) {
  const struct { const char* id; const char* path; } cases[] = {
      {"0123.4", "0/1/2/3/4/"}, {"TRV1234567", "T/R/V/1/2/3/4/5/6/7/"}, {"", ""}, {"1.2.3", "1/2/3/"}};
  for (const auto& c : cases) EXPECT_EQ(IDToAuditPath(c.id), QString(c.path)) << c.id;
}

// Options for the fixture's own svn calls. The output must be captured because log() and head()
// read their answers from it.
ProcessOptions captured() {
  ProcessOptions o;
  o.pumpEvents = false;
  o.captureOutput = true;
  return o;
}

// Fixture for the audit trail. The member initializers save the global settings before SetUp
// changes them, and TearDown puts them back.
struct Audit : ::testing::Test {
  TempUserData user{0};
  ExportCollection c;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  bool oldEnabled = SVNAuditEnabled;
  QString oldPath = SVNAuditPath, oldExe = SVNExePath, oldName = DatabaseName;
  AuditHook oldHook;
  int processes = 0;
  QStringList commands;  // the svn subcommands run, in order
  SvnRunner oldRunner;
  void SetUp() override {
    // Clearing the hook hands back the one set before. This has to come before
    // InstallSVNAuditTrace, or TearDown would put back the audit hook instead of the earlier one.
    oldHook = SetAuditHook({});
    InstallSVNAuditTrace();
    // Counts and records each svn run of the audit code and then really runs it. The helpers below
    // call RunAndWait directly, so their runs do not show in processes or commands.
    oldRunner = SetSvnRunner([this](const QString& p, const QStringList& a, const ProcessOptions& o) {
      ++processes;
      commands << a.value(0);
      return RunAndWait(p, a, o);
    });
    SVNExePath.clear();
    // The database name is the folder below the working copy, so the audit files of these tests
    // land under Movies/.
    DatabaseName = "Movies";
    // The first two IDs share the folders 0/1/2/3, with 0123.4 one level deeper. Key_77 shares
    // none of them, so its file is easy to spot in a commit it does not belong to.
    c.profile("Key_0123.4", "Alien", "DVD");
    c.profile("Key_0123", "Aliens", "DVD");
    c.profile("Key_77", "Other", "DVD");
  }
  void TearDown() override {
    // The runner set in SetUp captures this fixture and must not outlive it.
    SetSvnRunner(oldRunner);
    SetAuditHook(oldHook);
    SVNAuditEnabled = oldEnabled;
    SVNAuditPath = oldPath;
    SVNExePath = oldExe;
    DatabaseName = oldName;
  }
  QString repo() { return user.file("repo"); }
  QString wc() { return user.file("wc"); }
  // Creates an empty repository, at revision 0, and checks it out as the working copy. Auditing is
  // switched on last, once both commands have succeeded.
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
  // The paths a revision changed ("A /Movies/..."), one a line.
  QStringList changed(int revision) {
    QStringList out;
    // With -v, svn indents the changed paths by three spaces. The log messages in these tests
    // start at the margin, so the indent alone picks out the paths.
    for (const QString& line : log(revision).split('\n'))
      if (line.startsWith("   ")) out << line.trimmed();
    return out;
  }
  // Asks the repository itself, not the working copy, for its newest revision. A new repository
  // gives 0, and so does a failed run, because its text does not convert to a number.
  int head() {
    const ProcessResult r =
        RunAndWait("svnlook", {"youngest", "--", repo()}, captured());
    return QString::fromUtf8(r.output).trimmed().toInt();
  }
};

TEST_F(Audit, OffRunsNothingAndWritesNothing) {
  SVNAuditEnabled = false;
  // The folder does not exist yet, so a file or folder written in spite of the switch would show
  // in the check below.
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

// Walks one repository through revisions 1 to 6: database folder, new profile, changed profile,
// second profile, deletion, bulk commit. Each step builds on the revision numbers before it, so an
// added or dropped commit shifts all later checks.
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
  // The new parent folders go in with the file. The line break pins the entry to the folder 0
  // itself, since deeper paths begin with the same text.
  EXPECT_TRUE(first.contains("A /Movies/0\n")) << first.toStdString();
  EXPECT_FALSE(first.contains("77")) << first.toStdString();

  // The title is part of the audit file, so changing it gives the next commit something to store.
  c.exec("UPDATE Profiles SET Title = 'Alien 2' WHERE ProfileID = 'Key_0123.4'");
  AuditProfile("Key_0123.4", "Add/modify");
  ASSERT_EQ(head(), 3);
  const QString second = log(3);
  // The message names the ID when the file is new, as in revision 2. For a file already under
  // version control it is the bare action, which the line breaks on both sides check.
  EXPECT_TRUE(second.contains("\nAdd/modify\n")) << second.toStdString();
  EXPECT_TRUE(second.contains("M /Movies/0/1/2/3/4/0123.4.xml")) << second.toStdString();
  EXPECT_FALSE(second.contains("A /")) << second.toStdString();

  AuditProfile("Key_0123", "Add/modify");
  ASSERT_EQ(head(), 4);
  // The line break after 0123 matters: without it a message for 0123.4 would match too.
  EXPECT_TRUE(log(4).contains("Add/modify 0123\n")) << log(4).toStdString();
  EXPECT_FALSE(log(4).contains("77"));

  // Unchanged: no revision. No profile row: nothing run.
  AuditProfile("Key_0123", "Add/modify");
  EXPECT_EQ(head(), 4);
  // Taken after the unchanged profile, whose call may run svn without making a revision. The count
  // then covers just the two calls for the ID that has no row.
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
  // The one run is the add. It fails outside a working copy, and no commit is tried after it.
  EXPECT_EQ(processes, 1);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("svn add")) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(traced.readTrace().contains("SVNAuditTrace AuditProfile Key_0123.4")) << traced.readTrace().toStdString();
  // The file was still written.
  EXPECT_TRUE(QFileInfo::exists(user.file("plain/Movies/0/1/2/3/4/0123.4.xml")));
}

TEST_F(Audit, ProfileIDWithoutFileNameIsTracedEachTimeShownOnce) {
  makeRepository();
  TempUserData traced;  // trace on
  const int before = processes;
  // "/" cannot be a folder level: no audit file, no svn run, one message per run.
  AuditProfile("Key_12/4", "Add/modify");
  WriteProfileAuditFile("Key_12/4");
  AuditProfile("Key_12/4", "Add/modify");
  EXPECT_EQ(processes, before);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("12/4\" cannot name an audit file")) << prompts.asked[0].text.toStdString();
  // Three calls leave three trace entries, the one that merely writes the file included, while the
  // user saw a single message.
  EXPECT_EQ(traced.readTrace().count("cannot name an audit file"), 3) << traced.readTrace().toStdString();
}

TEST_F(Audit, EpisodeDatabaseFoldersAndLog) {
  makeRepository();
  AddDatabaseAuditFolder();
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeTitle, SeriesID) VALUES ('E1', 'Pilot', 'S1')");
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_77', 'E1'), ('Key_0123', 'E1')");
  // The query has no ORDER BY, so the test reads the order in which the rows come instead of
  // relying on the order of insertion. The expected messages follow from it.
  QStringList order;
  for (Recordset rs = c.db().openRecordset("SELECT ProfileID FROM Profile2Episodes WHERE EpisodeID = 'E1'");
       !rs.eof(); rs.moveNext())
    order << rs.value(0).toString().remove("Key_");
  AuditEpisodeProfiles("E1", "Edit Episode");
  // One revision for the database folder and one for each of the two profiles that carry the
  // episode.
  ASSERT_EQ(head(), 3);
  EXPECT_TRUE(log(2).contains("Edit Episode " + order[0] + "\n")) << log(2).toStdString();
  EXPECT_TRUE(log(3).contains("Edit Episode " + order[1] + "\n")) << log(3).toStdString();
  AuditEpisodeProfiles("E404", "Edit Episode");  // on no profile: no entry
  EXPECT_EQ(head(), 3);

  // The log window's source: newest first, with the changed files.
  QString error;
  const auto entries = ReadAuditLog(wc() + "/Movies", true, &error);
  ASSERT_TRUE(entries) << error.toStdString();
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].revision, "3");
  EXPECT_EQ((*entries)[0].message, "Edit Episode " + order[1]);
  // The log gives file names without their folders.
  EXPECT_EQ((*entries)[0].files, QStringList{order[1] + ".xml"});
  EXPECT_EQ((*entries)[2].message, "Add database folder");
  EXPECT_FALSE((*entries)[0].author.isEmpty());
  // As long as a date and time to the second, such as 2011-02-03 04:05:06, with no fraction or
  // time zone.
  EXPECT_EQ((*entries)[0].date.size(), 19);
  const auto one = ReadAuditLog(ProfileAuditFilePath("Key_77"), false, &error);
  ASSERT_TRUE(one);
  // A single file's log holds just the revisions that touched it. Key_77 was committed once, with
  // the episode, and the false argument leaves its file list empty.
  ASSERT_EQ(one->size(), 1u);
  EXPECT_TRUE(one->front().files.isEmpty());
  EXPECT_FALSE(ReadAuditLog(ProfileAuditFilePath("Key_404"), false, &error));
  EXPECT_FALSE(error.isEmpty());

  // A second database; deleting it commits its folder only, even with a
  // pending file of the first one.
  DatabaseName = "Other";
  AddDatabaseAuditFolder();
  AuditProfile("Key_0123.4", "Add/modify");
  // Revision 5 by now: 4 added the folder Other and 5 the profile in it. The deletion below must
  // make exactly one more.
  const int other = head();
  DatabaseName = "Movies";
  WriteProfileAuditFile("Key_0123.4");
  DeleteDatabaseAuditFolder("Other");
  ASSERT_EQ(head(), other + 1);
  EXPECT_TRUE(log(head()).contains("Delete database folder")) << log(head()).toStdString();
  // Subversion reports a deleted folder as one entry and does not list what was in it, so this one
  // line covers the profile's file too.
  EXPECT_EQ(changed(head()), QStringList{"D /Other"});
  EXPECT_FALSE(QFileInfo::exists(wc() + "/Other"));
  EXPECT_TRUE(QFileInfo::exists(wc() + "/Movies/0/1/2/3/4/0123.4.xml"));
  EXPECT_TRUE(prompts.asked.empty());
}

// A call made while svn runs (window events are let through) waits for the
// running operation to end.
TEST_F(Audit, OneSvnProcessAtATime) {
  SVNAuditPath = user.file("wc");
  SVNAuditEnabled = true;
  QStringList runs;
  int depth = 0, deepest = 0;
  // Stands in for svn, so no repository is needed. depth rises on entry and falls on exit; a run
  // started inside another would push deepest to 2.
  SetSvnRunner([&](const QString&, const QStringList& a, const ProcessOptions&) {
    deepest = std::max(deepest, ++depth);
    runs << a.value(0) + " " + a.last().section('/', -1);
    // Limited to the first run, so the second profile is requested once and not again from its own
    // runs.
    if (runs.size() == 1) AuditProfile("Key_77", "Add/modify");  // while the first add runs
    --depth;
    ProcessResult r;
    // A finished process with exit code 0 counts as success, which lets each add go on to its
    // commit.
    r.status = ProcessResult::Finished;
    r.exitCode = 0;
    return r;
  });
  AuditProfile("Key_0123.4", "Add/modify");
  EXPECT_EQ(deepest, 1);
  // The second profile starts after the first one's commit, not between its add and commit. The
  // closing "@" is there because svn reads what follows the last "@" of a path as a revision; an
  // empty one keeps an earlier "@" part of the name.
  EXPECT_EQ(runs, QStringList({"add 0123.4.xml@", "commit 0123.4.xml@", "add 77.xml@", "commit 77.xml@"}));
}

// The collection import writes the written profiles' files and commits once.
struct AuditImport : Audit {
  RecordingProgress progress;
  ExportWindow window;
  void SetUp() override {
    Audit::SetUp();
    LoadCrewMapping();
    IsProfiler3Database = true;  // the fixture's profiles came from a 3.x file
    // Reset before and after each test, so that an import stopped in one test does not stop the
    // next.
    ProgressAborted = false;
  }
  void TearDown() override {
    ProgressAborted = false;
    Audit::TearDown();
  }
  // Writes a collection file with the IDs 501, 502 and so on. titleSuffix shifts the titles but
  // not the IDs: 4 profiles with suffix 10 are 501 to 504, "Film 11" to "Film 14". A second import
  // then changes existing profiles instead of adding new ones.
  QString collection(const QString& name, int profiles, int titleSuffix = 0, bool brokenThird = false) {
    QString x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n";
    for (int i = 1; i <= profiles; ++i) {
      x += "<DVD><ID>" + QString::number(500 + i) + "</ID><MediaTypes><DVD>True</DVD><HDDVD>False</HDDVD>"
           "<BluRay>False</BluRay></MediaTypes>";
      if (!(brokenThird && i == 3)) x += "<UPC>0123</UPC>";
      x += "<Title>Film " + QString::number(i + titleSuffix) + "</Title></DVD>\r\n";
    }
    x += "</Collection>\r\n";
    const QString path = user.file(name);
    writeBytes(path, x.toUtf8());
    return path;
  }
};

TEST_F(AuditImport, OneRevisionForTheRunAndNoneForAnUnchangedFile) {
  makeRepository();
  AddDatabaseAuditFolder();
  const int before = processes;
  ASSERT_TRUE(ImportProfilerData(collection("c.xml", 5)));
  EXPECT_EQ(processes - before, 2);
  // The first two commands belong to AddDatabaseAuditFolder. The import adds its five files in one
  // run and commits them in another.
  EXPECT_EQ(commands.mid(2), QStringList({"add", "commit"}));
  ASSERT_EQ(head(), 2);
  EXPECT_TRUE(log(2).contains("\nImport Profiler XML\n")) << log(2).toStdString();
  // The new folders are listed as changed paths too, so the filter keeps the files alone.
  const QStringList files = changed(2).filter(".xml");
  EXPECT_EQ(files.size(), 5) << files.join(", ").toStdString();
  EXPECT_TRUE(files.contains("A /Movies/5/0/1/501.xml"));
  EXPECT_TRUE(progress.steps.contains("Syncing SVN Audit Trail"));
  EXPECT_EQ(progress.steps.last(), "Finished!");

  // The same content again: the rewritten audit files equal the committed ones, so there is
  // nothing to commit.
  ASSERT_TRUE(ImportProfilerData(collection("c.xml", 5)));
  EXPECT_EQ(head(), 2);
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(AuditImport, FailedProfileGetsNoFileAndAnAbortCommitsNothing) {
  makeRepository();
  AddDatabaseAuditFolder();
  ImportProfilerData(collection("c.xml", 4, 0, true));  // the third lacks its UPC
  EXPECT_TRUE(QFileInfo::exists(wc() + "/Movies/5/0/2/502.xml"));
  EXPECT_FALSE(QFileInfo::exists(wc() + "/Movies/5/0/3/503.xml"));
  EXPECT_EQ(head(), 2);
  // The profiles 501, 502 and 504: a failed element does not keep the later ones out of the
  // commit.
  EXPECT_EQ(changed(2).filter(".xml").size(), 3);

  // Stopped after the second element: its files are written, nothing committed.
  progress.abortAt = 2;
  const int before = processes;
  ImportProfilerData(collection("d.xml", 4, 10));
  // Not even an add is run after the stop.
  EXPECT_EQ(processes, before);
  EXPECT_EQ(head(), 2);
  QFile f(wc() + "/Movies/5/0/2/502.xml");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Element 2 with suffix 10. The title shows that the second import rewrote the file before it
  // was stopped.
  EXPECT_TRUE(f.readAll().contains("Film 12"));
  QFile third(wc() + "/Movies/5/0/3/503.xml");
  EXPECT_FALSE(third.exists());
}

TEST_F(AuditImport, SvnFailureIsShownAtTheEnd) {
  // Audit on, but the folder is no working copy.
  SVNAuditPath = user.file("plain");
  SVNAuditEnabled = true;
  QDir().mkpath(user.file("plain/Movies"));
  EXPECT_TRUE(ImportProfilerData(collection("c.xml", 3)));  // the data is stored all the same
  // The pattern matches 501 to 503 and none of the fixture's own profiles, so the count is that of
  // the imported rows.
  EXPECT_EQ(c.db().scalar("SELECT COUNT(*) FROM Profiles WHERE ProfileID LIKE 'Key_50%'").toInt(), 3);
  EXPECT_EQ(processes, 1);  // the add failed; nothing after it
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.contains("The audit trail failed")) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.contains("svn add")) << prompts.asked[0].text.toStdString();
  EXPECT_FALSE(progress.steps.contains("Finished!"));
  EXPECT_TRUE(progress.closed);
  // The failure takes the place of "Finished!" as the last step, so the progress window does not
  // report a clean end.
  EXPECT_TRUE(progress.steps.last().startsWith("The audit trail failed")) << progress.steps.join("|").toStdString();
}

}  // namespace
