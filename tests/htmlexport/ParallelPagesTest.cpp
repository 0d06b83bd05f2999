// The offline site's pages rendered on worker threads: the site is the one
// the single-threaded run writes, byte for byte, at every split of the pages
// into runs, with the same progress lines and messages; a stop leaves whole
// pages only; a failing page keeps the pages before it and is told.
#include <gtest/gtest.h>

#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include "HTMLExportFixture.h"
#include "core/Progress.h"
#include "export/ParallelExport.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"

namespace {

// The steps and sub-steps of the progress window; closes it once the bar
// reaches stopAt.
struct PageProgress : ProgressReporter {
  QStringList steps;
  int stopAt = 0;
  QString stopAtStep;  // closes the window once this step begins
  void AddInfo(const QString& text, const QString&) override {
    steps << text;
    if (!stopAtStep.isEmpty() && text == stopAtStep) ProgressAborted = true;
  }
  void AddSubInfo(const QString& text) override { steps << "  " + text; }
  void SetValue(int v) override {
    if (stopAt > 0 && v == stopAt) ProgressAborted = true;
  }
};

// Thirty profiles of three collection types, their credits under names with
// and without aliases, box sets (one inside another, one whose own page
// fails), episodes held by several discs, and a medium whose template fails
// on every page; the collection in a file, which the workers read.
struct ParallelSite : testing::Test, HTMLExportCollection {
  HTMLExportOptions options;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  PageProgress progress;
  QString oldProgram = ProgramFolder;

  ParallelSite() {
    ProgramFolder = FindProgramFolder();
    setProgress(&progress);
    skin("Site",
         "<html><head><title><DP NAME=\"TITLE\"/></title></head>\r\n<body><DP NAME=\"TITLE\"/>\r\n"
         "<DP NAME=\"CAST\" ShowRoles=\"YES\" UseCommonName=\"YES\"/>\r\n<DP NAME=\"CREW\"/>\r\n"
         "<TRV NAME=\"EPISODES\"/></body></html>");
    skin("Episode", "episode <DP NAME=\"TITLE\"/> <DP NAME=\"CAST\"/>");
    skin("Broken", "<DP NAME=\"CASETYPE\" Translate=\"maybe\"/>");
    options.skin = "Site";
    options.skinEpisode = "Episode";
    options.generateEpisodeHTML = true;
    options.generateCrosslinks = true;
    options.coverSource = HTMLExportOptions::LinkLocalFiles;
    options.colTypes = {{"Owned", true}, {"Ordered", true}, {"Wishlist", true}};
    options.media = {{"Broken", "Broken"}};
    const char* types[] = {"Owned", "Ordered", "Wishlist"};
    for (int i = 1; i <= 30; ++i) {
      const QString id = QStringLiteral("Key_%1").arg(i);
      const QString medium =
          i == 13 ? QStringLiteral("Broken") : i % 2 ? QStringLiteral("DVD") : QStringLiteral("Blu-ray");
      profile(id, i == 13 ? QStringLiteral("Broken Page") : QStringLiteral("Title %1").arg(i),
              QString::fromLatin1(types[i % 3]), medium);
      for (int c = 0; c < 4; ++c)
        exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
             {QStringLiteral("Person %1").arg((i + c) % 9),
              c == 3 ? QStringLiteral("Director") : QStringLiteral("Role"), id, c, c == 3 ? 0 : 1});
    }
    exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Person 1', 'Common One', 0),"
         " ('Person 4', 'Common Four', 0)");
    exec("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_4', 'Key_5'), ('Key_5', 'Key_6'), ('Key_4', 'Key_7'),"
         " ('Key_13', 'Key_14'), ('Key_20', 'Key_22')");
    exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
    for (int e = 1; e <= 4; ++e)
      exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES (?, ?, ?, '1', 'S1')",
           {QStringLiteral("E%1").arg(e), e, QStringLiteral("Episode %1").arg(e)});
    exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_2', 'E1'), ('Key_2', 'E2'),"
         " ('Key_3', 'E2'), ('Key_3', 'E3'), ('Key_21', 'E4'), ('Key_6', 'E1')");
    // The workers read the file: the collection is moved to one.
    const QString file = user.file("Collection.db");
    exec("VACUUM INTO ?", {file});
    CurrentDatabase = Database::open(file);
  }
  ~ParallelSite() {
    ExportWorkersOverride = 0;
    ExportChunkOverride = 0;
    setProgress(nullptr);
    ProgramFolder = oldProgram;
    ProgressAborted = false;
  }

  // One export into folder (made empty first unless kept) with the workers
  // and runs given (0: those of the run itself).
  struct Result {
    bool completed = false;
    QStringList steps, messages;
  };
  Result exportInto(const QString& folder, int workers, int chunk, bool keep = false) {
    if (!keep) QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ExportWorkersOverride = workers;
    ExportChunkOverride = chunk;
    progress.steps.clear();
    prompts.asked.clear();
    Result r;
    r.completed = CreateOfflineHTML(folder, "Site", options);
    ProgressAborted = false;
    r.steps = progress.steps;
    for (const PromptRequest& p : prompts.asked) r.messages << p.title + ": " + p.text;
    return r;
  }
  // Every file below folder with its bytes; the start page's time of the
  // run is left out (two runs may fall into two minutes).
  static QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    static const QRegularExpression runTime(QStringLiteral("Last Update: [-0-9: ]+<"));
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(folder).relativeFilePath(path);
      QByteArray bytes = readBytes(path);
      if (name == QLatin1String("start.html"))
        bytes = QString::fromUtf8(bytes).replace(runTime, QStringLiteral("Last Update: (time)<")).toUtf8();
      files.insert(name, bytes);
    }
    return files;
  }
  static QStringList pages(const QMap<QString, QByteArray>& files) {
    QStringList names;
    for (const QString& name : files.keys())
      if (name.startsWith("Profiles/")) names << name;
    return names;
  }
};

TEST_F(ParallelSite, WritesTheSameSiteAtEverySplit) {
  ASSERT_EQ(ExportWorkerCount(*CurrentDatabase, 30), 0);  // a small collection stays on one thread
  const QString single = user.path() + "single/";
  const Result expected = exportInto(single, 0, 0);
  const QMap<QString, QByteArray> site = filesOf(single);
  ASSERT_TRUE(site.contains("Profiles/6.html"));
  ASSERT_TRUE(site.contains("Episodes/E4.html"));
  ASSERT_FALSE(site.keys().filter("crosslink/").isEmpty());
  for (const auto& [workers, chunk] : {std::pair{1, 1}, {3, 1}, {2, 2}, {4, 5}, {3, 64}}) {
    SCOPED_TRACE(testing::Message() << workers << " workers, runs of " << chunk);
    const QString folder = user.path() + "parallel/";
    const Result got = exportInto(folder, workers, chunk);
    EXPECT_EQ(got.completed, expected.completed);
    EXPECT_EQ(got.steps, expected.steps);  // each title named as its page is written, episodes and failures too
    EXPECT_EQ(got.messages, expected.messages);
    const QMap<QString, QByteArray> written = filesOf(folder);
    EXPECT_EQ(written.keys(), site.keys());
    for (auto it = site.cbegin(); it != site.cend(); ++it)
      EXPECT_EQ(written.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
  }

  // Again into the same folder: a page changed meanwhile is written again,
  // the others are left as they are.
  const QString folder = user.path() + "parallel/";
  writeBytes(folder + "Profiles/6.html", "changed meanwhile");
  writeBytes(folder + "Episodes/E2.html", "changed meanwhile");
  const QDateTime old = QDateTime::currentDateTime().addDays(-1);
  QFile kept(folder + "Profiles/7.html");
  ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
  ASSERT_TRUE(kept.setFileTime(old, QFileDevice::FileModificationTime));
  kept.close();
  exportInto(folder, 3, 2, true);
  EXPECT_EQ(filesOf(folder), site);
  EXPECT_EQ(QFileInfo(folder + "Profiles/7.html").lastModified(), old);
}

TEST_F(ParallelSite, AStopLeavesWholePagesOnly) {
  const QString full = user.path() + "full/";
  exportInto(full, 0, 0);
  const QMap<QString, QByteArray> site = filesOf(full);
  progress.stopAt = 7;
  const QString single = user.path() + "single/";
  const Result expected = exportInto(single, 0, 0);
  const QString folder = user.path() + "parallel/";
  const Result got = exportInto(folder, 3, 2);
  EXPECT_FALSE(got.completed);
  EXPECT_EQ(got.steps, expected.steps);
  const QMap<QString, QByteArray> written = filesOf(folder);
  EXPECT_EQ(written, filesOf(single));
  EXPECT_EQ(pages(written).size(), 7);
  EXPECT_FALSE(written.contains("list.html"));
  for (auto it = written.cbegin(); it != written.cend(); ++it) {
    if (it.key() != ".trovalan-files") {
      EXPECT_EQ(it.value().toStdString(), site.value(it.key()).toStdString()) << it.key().toStdString();
    }
  }
  // The stopped run lists the pages it wrote, for a later run to remove.
  const QByteArray list = written.value(".trovalan-files");
  for (const QString& page : pages(written)) EXPECT_TRUE(list.contains(page.toUtf8())) << page.toStdString();
}

// The cross-link data is made on a thread of its own while the pages are
// written; a stop while the exporting thread waits for it writes none of it.
TEST_F(ParallelSite, AStopWhileTheCrossLinksAreMadeWritesNoneOfThem) {
  progress.stopAtStep = "Create Crosslink Files";
  const QString folder = user.path() + "parallel/";
  const Result got = exportInto(folder, 3, 2);
  EXPECT_FALSE(got.completed);
  EXPECT_EQ(got.steps.last(), "Create Crosslink Files");
  const QMap<QString, QByteArray> written = filesOf(folder);
  EXPECT_TRUE(written.keys().filter("crosslink/").isEmpty());
  EXPECT_FALSE(written.contains("list.html"));
  EXPECT_EQ(pages(written).size(), 28);  // every page but the failing box set's two
}

TEST_F(ParallelSite, AFailingPageKeepsThePagesBeforeItAndIsTold) {
  const QString folder = user.path() + "parallel/";
  const Result got = exportInto(folder, 2, 3);
  EXPECT_FALSE(got.completed);  // the run carries on, and counts as failed
  ASSERT_EQ(got.messages.size(), 1);
  EXPECT_TRUE(got.messages[0].startsWith("CreateOfflineHTML: There has been a problem generating the HTML file for "
                                         "profile Broken Page"))
      << got.messages[0].toStdString();
  EXPECT_TRUE(got.messages[0].contains("Type mismatch"));
  const QStringList written = pages(filesOf(folder));
  // The failing box set has neither its page nor its child's; every other profile has one.
  EXPECT_FALSE(written.contains("Profiles/13.html"));
  EXPECT_FALSE(written.contains("Profiles/14.html"));
  EXPECT_EQ(written.size(), 28);
  // The pages before it in the run's order are there.
  const int at = got.steps.indexOf("Broken Page");
  ASSERT_GT(at, 0);
  for (int i = 1; i < 30; ++i) {
    if (i != 13 && i != 14 && got.steps.indexOf(QStringLiteral("Title %1").arg(i)) < at) {
      EXPECT_TRUE(written.contains(QStringLiteral("Profiles/%1.html").arg(i))) << i;
    }
  }
}

// The workers render ahead of the exporting thread and copy the covers and
// headshots of the pages they render. A stop waits for them before the list
// of written files is made, so the list names every picture the run copied
// (of pages it did not write too), and a later whole run without those
// profiles removes them.
TEST_F(ParallelSite, AStoppedRunListsEveryPictureItsWorkersCopied) {
  const QString oldHeadshots = HeadshotFolder;
  HeadshotFolder = user.path() + "Headshots/";
  QDir().mkpath(HeadshotFolder);
  skin("Site", "<html><body><DP NAME=\"TITLE\"/>\r\n<DP NAME=\"CAST\" ShowHeadshot=\"YES\"/>\r\n"
               "<DP NAME=\"IMAGE\"/></body></html>");
  options.coverSource = HTMLExportOptions::CopyLocalCovers;
  options.generateCrosslinks = false;
  options.media.clear();  // no failing page: the whole run below removes old files
  for (int i = 1; i <= 30; ++i) writeBytes(CoverFolder + QStringLiteral("%1f.jpg").arg(i), "cover");
  for (int p = 0; p < 9; ++p) writeBytes(HeadshotFolder + QStringLiteral("Person %1.jpg").arg(p), "face");
  writeBytes(HeadshotFolder + "Late Person.jpg", "face");

  // The second page of the run renders slowly (a long cast, the last of it
  // with a headshot of its own): a worker is still at it when the first page
  // stops the run.
  const Result whole = exportInto(user.path() + "order/", 0, 0);
  QStringList titles;
  for (const QString& step : whole.steps)
    if (step.startsWith("Title ") || step == "Broken Page") titles << step;
  ASSERT_GE(titles.size(), 2);
  const QString slow = "Key_" + titles[1].mid(6);
  {
    Transaction t(*CurrentDatabase);
    for (int c = 0; c < 30000; ++c)
      exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast, BirthYear) VALUES (?, 'Role', ?, ?, 1, 0)",
           {c == 29999 ? QStringLiteral("Late Person") : QStringLiteral("Crowd %1").arg(c), slow, 10 + c});
    t.commit();
  }
  progress.stopAt = 1;
  const QString site = user.path() + "parallel/";
  EXPECT_FALSE(exportInto(site, 1, 1).completed);
  const QMap<QString, QByteArray> written = filesOf(site);
  EXPECT_EQ(pages(written).size(), 1);
  ASSERT_TRUE(written.contains("Headshots/Late Person.jpg")) << "the worker stopped before the slow page's pictures";
  ASSERT_TRUE(written.contains("Covers/" + slow.mid(4) + "f.jpg"));
  const QStringList listed = QString::fromUtf8(written.value(".trovalan-files")).split(QRegularExpression("[\r\n]+"));
  for (const QString& file : written.keys())
    if (file.startsWith("Profiles/") || file.startsWith("Covers/") || file.startsWith("Headshots/")) {
      EXPECT_TRUE(listed.contains(file)) << file.toStdString() << " is not listed";
    }

  // A whole run without the slow profile removes its pictures: what stays in
  // Covers/ and Headshots/ is what the pages show.
  progress.stopAt = 0;
  exec("DELETE FROM CastCrew WHERE ProfileID = ?", {slow});
  exec("DELETE FROM Profiles WHERE ProfileID = ?", {slow});
  EXPECT_TRUE(exportInto(site, 1, 1, true).completed);
  const QMap<QString, QByteArray> after = filesOf(site);
  EXPECT_FALSE(after.contains("Headshots/Late Person.jpg"));
  EXPECT_FALSE(after.contains("Covers/" + slow.mid(4) + "f.jpg"));
  EXPECT_EQ(after.keys().filter(QRegularExpression("^Covers/")).size(), 29);
  HeadshotFolder = oldHeadshots;
}

}  // namespace
