// Tools > "Search for new headshots": the pool's server, stamp and list, the
// downloads, the log, cancelling through the real progress window.
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>

#include "HeadshotFixture.h"
#include "core/INIFile.h"
#include "core/Progress.h"
#include "headshots/HeadshotStore.h"
#include "headshots/HeadshotUpdate.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmProgress.h"

namespace {

// Records what the run reports to the progress window.
struct RecordingProgress : ProgressReporter {
  QStringList calls;
  int max = 0, value = 0;
  bool visible = false;
  void Show(const QString& c, bool) override {
    calls << "Show " + c;
    visible = true;
  }
  void SetCaption(const QString& c) override { calls << "Caption " + c; }
  void AddInfo(const QString& t, const QString&) override { calls << "AddInfo " + t; }
  void ItemDone() override { calls << "ItemDone"; }
  void SetMax(int m) override { max = m; }
  void SetValue(int v) override { value = v; }
  void SetLabel(const QString& t) override { calls << "Label " + t; }
  void UnloadForm() override {
    calls << "UnloadForm";
    visible = false;
  }
  void Close() override {
    calls << "Close";
    visible = false;
  }
  bool IsVisible() const override { return visible; }
};

struct HeadshotUpdate : HeadshotTest {
  RecordingProgress reporter;
  void SetUp() override {
    HeadshotTest::SetUp();
    setProgress(&reporter);
  }
  void TearDown() override {
    setProgress(nullptr);
    HeadshotTest::TearDown();
  }
  QString log() const { return QString::fromUtf8(readBytes(HeadshotLogFile())); }
  QStringList logLines() const { return log().split("\r\n"); }
  int lastStamp() const { return GetINIInt("Main", "LastHeadshotsUpdate", 0, SettingsFile); }
};

TEST(HeadshotServerLine, ServerAndLetterFoldersAsTheFirstLineSays) {
  const QString base = "http://pool.test/base/";
  struct Case {
    QString line;
    QString url;
    bool letters;
    bool disabled;
  } cases[] = {
      {QString(), base, false, false},                                   // no "_server.txt"
      {"", base, false, false},                                          // an empty one
      {"http://img.test/h/", "http://img.test/h/", false, false},        // URL only
      {"http://img.test/h|True", "http://img.test/h/", true, false},      // "/" added
      {"http://img.test/h/|0", "http://img.test/h/", false, false},
      {"http://img.test/h/|-1|ignored", "http://img.test/h/", true, false},
      {"http://img.test/h/|perhaps", "http://img.test/h/", false, false},  // no Boolean
      {"ftp://img.test/h/|True", base, false, false},                    // not http(s)
      {"file:///etc/|True", base, false, false},
      {"disabled", "disabled/", false, true},
      {"http://img.test/disabled/|True", "http://img.test/disabled/", false, true},
  };
  for (const Case& c : cases) {
    const HeadshotServer s = ParseHeadshotServer(c.line, base);
    EXPECT_EQ(s.url, c.url) << c.line.toStdString();
    EXPECT_EQ(s.letterFolders, c.letters && !c.disabled) << c.line.toStdString();
    EXPECT_EQ(s.disabled, c.disabled) << c.line.toStdString();
  }
  EXPECT_TRUE(ParseHeadshotServer(QString(), "http://x.test/disabled/").disabled);
}

TEST(HeadshotServerLine, ListedNamesAndTheirAddresses) {
  const HeadshotServer letters{"http://p.test/", true, false};
  EXPECT_EQ(HeadshotImageUrl(letters, "ann.jpg"), "http://p.test/A/ann.jpg");
  EXPECT_EQ(HeadshotImageUrl(letters, "1st.jpg"), "http://p.test/_/1st.jpg");
  EXPECT_EQ(HeadshotImageUrl(letters, " Bo.jpg"), "http://p.test/_/%20Bo.jpg");
  EXPECT_EQ(HeadshotImageUrl(letters, QString::fromUtf8("Émile.jpg")), "http://p.test/_/%C3%89mile.jpg");
  EXPECT_EQ(HeadshotImageUrl({"http://p.test/", false, false}, "O'Hara #2?.jpg"), "http://p.test/O%27Hara%20%232%3F.jpg");
  // Hidden and blank names are refused as the other copies into the headshot folder refuse them.
  for (const char* bad : {"", ".", "..", "a/b.jpg", "..\\x.jpg", "a:b.jpg", "what?.jpg", "say \"hi\".jpg", ".jpg",
                          "..jpg", ".hidden.jpg", " .jpg", "  .JPG", "Trailing .jpg ", " Leading.jpg", "Tab\t.jpg"})
    EXPECT_FALSE(IsPlainListedName(QString::fromUtf8(bad))) << bad;
  for (const char* good : {"Ann Lee.jpg", "Ann Lee(1970)_2.jpg", "O'Hara.jpg", "Ann .jpg", "a.b.jpg"})
    EXPECT_TRUE(IsPlainListedName(QString::fromUtf8(good))) << good;
}

TEST_F(HeadshotUpdate, FetchesWhatTheFolderLacksAndLogsIt) {
  put("Old One.jpg", 9);
  const QByteArray oldBytes = readBytes(folder + "Old One.jpg");
  server.set("/pool/_LastUpdate.txt", "17\r\n");
  server.set("/pool/_List.txt", "\r\nOld One.jpg\r\nAnn Lee.jpg\r\nBo Vuzu_1.jpg\r\nGone.jpg\r\n");
  server.set("/pool/Old One.jpg", pictureBytes(2));
  server.set("/pool/Ann%20Lee.jpg", pictureBytes(3));
  server.set("/pool/Bo%20Vuzu_1.jpg", pictureBytes(4));
  CheckForNewHeadshots();

  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg", "Bo Vuzu_1.jpg", "Old One.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(3));
  EXPECT_EQ(readBytes(folder + "Old One.jpg"), oldBytes);
  EXPECT_FALSE(paths().contains("/pool/Old%20One.jpg"));
  EXPECT_TRUE(paths().contains("/pool/Gone.jpg"));
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 5) << log().toStdString();
  EXPECT_FALSE(lines[0].isEmpty());
  EXPECT_EQ(lines.mid(1), QStringList({"Ann Lee", "Bo Vuzu_1", "", ""}));
  EXPECT_EQ(reporter.max, 5);
  EXPECT_EQ(reporter.value, 5);
  EXPECT_TRUE(reporter.calls.contains("Label 5/5"));
  EXPECT_EQ(reporter.calls.count("ItemDone"), 2);  // the two new ones, not the failed one
  EXPECT_FALSE(reporter.calls.contains("AddInfo Gone.jpg"));
  EXPECT_EQ(reporter.calls.first(), "Show Getting Headshot List...");
  EXPECT_TRUE(reporter.calls.contains("Caption Processing List..."));
  EXPECT_EQ(reporter.calls.last(), "UnloadForm");
  EXPECT_EQ(messages(), QStringList({"Update finished. For downloaded headshots see\r\n" + HeadshotLogFile() +
                                      "\r\n\r\nFetched: 2, failed: 1, skipped: 0"}));
  EXPECT_EQ(lastStamp(), 17);
  // No scratch file is left behind.
  EXPECT_FALSE(QFileInfo::exists(TempDataFolder + "temp.tmp"));
}

// A listed name that differs from a stored headshot's only in letter case or
// in the Unicode form of its accents is that headshot (the wizard and the
// credits pane find it under either name): it is not fetched again, and it
// counts as skipped. So does a second spelling of a name fetched in this run.
TEST_F(HeadshotUpdate, LookAlikeNamesOfStoredHeadshotsAreSkipped) {
  const QString composed = QString::fromUtf8("Alfredo \u00c1lvarez Calder\u00f3n.jpg");
  const QString decomposed = composed.normalized(QString::NormalizationForm_D);
  ASSERT_NE(composed, decomposed);
  put("Tom Hanks.jpg", 1);
  put(composed, 2);
  put("Kristin Kreuk.jpg", 3);
  const auto before = folderSnapshot(folder);
  server.set("/pool/_List.txt",
             ("tom hanks.jpg\n" + decomposed + "\nKristin Kreuk.JPG\nAnn Lee.jpg\nANN LEE.jpg\n").toUtf8());
  for (const QString& name : {QString("tom hanks.jpg"), decomposed, QString("Kristin Kreuk.JPG"), QString("Ann Lee.jpg"),
                              QString("ANN LEE.jpg")})
    server.set("/pool/" + QUrl::toPercentEncoding(name), pictureBytes(7));
  CheckForNewHeadshots();

  EXPECT_EQ(messages(), QStringList({"Update finished. For downloaded headshots see\r\n" + HeadshotLogFile() +
                                      "\r\n\r\nFetched: 1, failed: 0, skipped: 4"}));
  auto expected = before;
  expected.insert("Ann Lee.jpg", folderSnapshot(folder).value("Ann Lee.jpg"));
  EXPECT_EQ(folderSnapshot(folder), expected);
  EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(7));
  QStringList images;
  for (const QString& p : paths())
    if (!p.contains("/_")) images << p;
  EXPECT_EQ(images, QStringList({"/pool/Ann%20Lee.jpg"}));
  EXPECT_EQ(logLines().mid(1), QStringList({"Ann Lee", "", ""}));
}

TEST_F(HeadshotUpdate, LetterFoldersFromTheServerFile) {
  server.set("/pool/_server.txt", (server.url("/img/") + "|True\r\nhttp://other.test/\r\n").toUtf8());
  server.set("/img/_List.txt", QString::fromUtf8("ann.jpg\n1st.jpg\nÉmile.jpg\n").toUtf8());
  server.set("/img/A/ann.jpg", pictureBytes(1));
  server.set("/img/_/1st.jpg", pictureBytes(2));
  server.set("/img/_/%C3%89mile.jpg", pictureBytes(3));
  CheckForNewHeadshots();
  EXPECT_EQ(files(), QStringList({"1st.jpg", "ann.jpg", QString::fromUtf8("Émile.jpg")}));
  EXPECT_FALSE(paths().contains("/pool/_List.txt"));
}

TEST_F(HeadshotUpdate, ADisabledPoolSaysSoAndDoesNothingElse) {
  for (const bool inBase : {false, true}) {
    prompts.asked.clear();
    server.clearLog();
    if (inBase) {
      URLHeadshots = server.url("/disabled/");
      server.set("/disabled/_List.txt", "a.jpg\n");
    } else {
      server.set("/pool/_server.txt", "disabled|True");
    }
    CheckForNewHeadshots();
    EXPECT_EQ(messages(), QStringList({"Headshots download currently not available"}));
    EXPECT_EQ(prompts.asked.at(0).title, "Headshots download disabled");
    EXPECT_EQ(paths().size(), 1);  // "_server.txt" alone
    EXPECT_TRUE(reporter.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(HeadshotLogFile()));
  }
}

TEST_F(HeadshotUpdate, EqualStampsAskFirst) {
  WriteINIString("Main", "LastHeadshotsUpdate", "5", SettingsFile);
  server.set("/pool/_LastUpdate.txt", "5");
  server.set("/pool/_List.txt", "Ann Lee.jpg\n");
  server.set("/pool/Ann%20Lee.jpg", pictureBytes(3));
  prompts.button(MsgResult::No);
  CheckForNewHeadshots();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(messages()[0], "There has been no new headshots since your last full headshots update.\r\nContinue regardless?");
  EXPECT_EQ(prompts.asked[0].title, "No update available");
  EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::YesNo);
  EXPECT_TRUE(reporter.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(HeadshotLogFile()));
  EXPECT_TRUE(files().isEmpty());

  prompts.asked.clear();
  prompts.button(MsgResult::Yes);
  CheckForNewHeadshots();
  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg"}));
  EXPECT_EQ(lastStamp(), 5);
}

TEST_F(HeadshotUpdate, MalformedPoolFilesGiveAnOrderlyRun) {
  // An empty server file and a stamp that is no 16-bit number count as not fetched.
  WriteINIString("Main", "LastHeadshotsUpdate", "3", SettingsFile);
  server.set("/pool/_server.txt", "");
  for (const QByteArray& stamp : {QByteArray("3x"), QByteArray("70000"), QByteArray("")}) {
    server.set("/pool/_LastUpdate.txt", stamp);
    server.set("/pool/_List.txt", "");  // an empty list is a finished run
    prompts.asked.clear();
    reporter.calls.clear();
    CheckForNewHeadshots();
    EXPECT_EQ(lastStamp(), 3) << stamp.constData();
    EXPECT_EQ(messages(), QStringList({"Update finished. For downloaded headshots see\r\n" + HeadshotLogFile() +
                                        "\r\n\r\nFetched: 0, failed: 0, skipped: 0"}));
    EXPECT_EQ(reporter.calls.last(), "UnloadForm");
  }
}

TEST_F(HeadshotUpdate, AListThatCannotBeFetched) {
  server.set("/pool/_LastUpdate.txt", "9");
  CheckForNewHeadshots();
  EXPECT_EQ(messages(), QStringList({"Error getting list from \r\n" + URLHeadshots}));
  EXPECT_EQ(prompts.asked[0].title, "Error connecting");
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_FALSE(lines[0].isEmpty());
  EXPECT_EQ(lines.mid(1), QStringList({"", ""}));
  EXPECT_EQ(lastStamp(), 9);  // stored before the list was asked for
  // A failure is not reported as finished.
  EXPECT_EQ(reporter.calls.last(), "Close");
  EXPECT_FALSE(reporter.calls.contains("UnloadForm"));
}

TEST_F(HeadshotUpdate, UnsafeOrUselessListedFilesLeaveNothing) {
  QDir().mkpath(user.path() + "elsewhere");
  server.set("/pool/_List.txt", "../evil.jpg\nsub/x.jpg\n..\nwhat?.jpg\nPage.jpg\nAnn Lee.jpg\n"
                                ".jpg\n..jpg\n.hidden.jpg\n .jpg\nTrailing .jpg \n");
  server.set("/pool/..%2Fevil.jpg", pictureBytes(1));
  server.set("/pool/Page.jpg", "<html><body>Not found</body></html>");
  server.set("/pool/Ann%20Lee.jpg", pictureBytes(2));
  for (const char* hidden : {"/pool/.jpg", "/pool/..jpg", "/pool/.hidden.jpg", "/pool/%20.jpg", "/pool/Trailing%20.jpg%20"})
    server.set(hidden, pictureBytes(3));
  CheckForNewHeadshots();
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"Ann Lee.jpg"}));
  EXPECT_FALSE(QFileInfo::exists(user.path() + "evil.jpg"));
  EXPECT_EQ(logLines().mid(1), QStringList({"Ann Lee", "", ""}));
  EXPECT_EQ(paths().filter("/pool/").size(), 5) << paths().join(" ").toStdString();  // the three pool files, Page, Ann Lee
  for (const QString& p : paths()) EXPECT_FALSE(p.contains("evil")) << p.toStdString();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].endsWith("\r\n\r\nFetched: 1, failed: 1, skipped: 9")) << messages()[0].toStdString();
}

// The fetches wait in event loops of their own: an update or an image fetch
// started meanwhile does nothing, and the running one ends as it would alone.
TEST_F(HeadshotUpdate, AnotherUpdateOrFetchWhileOneWaitsDoesNothing) {
  server.set("/pool/_List.txt", "A.jpg\nB.jpg\n");
  server.set("/pool/A.jpg", pictureBytes(1));
  server.set("/pool/B.jpg", pictureBytes(2));
  const QString local = user.path() + "C.jpg";
  writeBytes(local, pictureBytes(3));
  qsizetype requestsMeanwhile = -1;
  QString storedMeanwhile = "unset";
  // Requests: _server.txt, _LastUpdate.txt, _List.txt, A.jpg.
  server.onRequest(4, [&](const TestHttpServer::Request&) {
    const qsizetype before = server.requests().size();
    CheckForNewHeadshots();
    storedMeanwhile = StoreImageFile(local, "C", folder);
    requestsMeanwhile = server.requests().size() - before;
  });
  CheckForNewHeadshots();
  EXPECT_EQ(requestsMeanwhile, 0);
  EXPECT_TRUE(storedMeanwhile.isEmpty());
  EXPECT_EQ(files(), QStringList({"A.jpg", "B.jpg"}));
  EXPECT_EQ(reporter.calls.count("Show Getting Headshot List..."), 1);
  EXPECT_EQ(messages(), QStringList({"Update finished. For downloaded headshots see\r\n" + HeadshotLogFile() +
                                      "\r\n\r\nFetched: 2, failed: 0, skipped: 0"}));
  EXPECT_EQ(logLines().mid(1), QStringList({"A", "B", "", ""}));

  // And the other way round: an update asked for while an image fetch waits.
  server.clearLog();
  server.set("/pics/D.jpg", pictureBytes(4));
  server.onRequest(1, [&](const TestHttpServer::Request&) { CheckForNewHeadshots(); });
  EXPECT_EQ(StoreImageFile(server.url("/pics/D.jpg"), "D", folder), folder + "D.jpg");
  EXPECT_EQ(paths(), QStringList({"/pics/D.jpg"}));
  EXPECT_EQ(messages().size(), 1);
}

// In the real progress window only the images that arrived are ticked; the
// closing message counts what was fetched, what failed and what was skipped.
TEST_F(HeadshotUpdate, FailedImagesAreCountedNotTicked) {
  setProgress(nullptr);
  const bool details = ShowProgressDetails;
  ShowProgressDetails = true;
  TrovalanWindow window;
  window.shutdownOnClose = false;
  window.show();
  frmProgress* shown = window.progressWindow();
  server.set("/pool/_List.txt", "A.jpg\nMissing.jpg\nError.jpg\nPage.jpg\nbad?.jpg\nB.jpg\n");
  server.set("/pool/A.jpg", pictureBytes(1));
  server.set("/pool/Error.jpg", "oops", 500);
  server.set("/pool/Page.jpg", "<html><body>moved</body></html>");
  server.set("/pool/B.jpg", pictureBytes(2));
  // The last image arrives while the window is still open.
  QStringList ticked, unticked;
  server.onRequest(8, [&](const TestHttpServer::Request&) {
    QTreeWidget* tree = shown->treeDetails();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      (tree->topLevelItem(i)->checkState(0) == Qt::Checked ? ticked : unticked) << tree->topLevelItem(i)->text(0);
  });
  window.menuItem("mCheckHeadshots")->trigger();
  ShowProgressDetails = details;
  EXPECT_EQ(files(), QStringList({"A.jpg", "B.jpg"}));
  EXPECT_EQ(ticked, QStringList({"A.jpg"}));
  EXPECT_TRUE(unticked.isEmpty()) << unticked.join(", ").toStdString();
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].endsWith("\r\n\r\nFetched: 2, failed: 3, skipped: 1")) << messages()[0].toStdString();
}

// The menu item of the assembled main window: the real progress window,
// which the user closes after the second image.
TEST_F(HeadshotUpdate, ClosingTheProgressWindowCancelsAndTheNextRunFetchesTheRest) {
  setProgress(nullptr);
  TrovalanWindow window;
  window.shutdownOnClose = false;
  window.show();
  frmProgress* shown = window.progressWindow();
  ASSERT_EQ(&progress(), static_cast<ProgressReporter*>(shown));
  server.set("/pool/_List.txt", "A.jpg\nB.jpg\nC.jpg\nD.jpg\n");
  for (const char* n : {"A", "B", "C", "D"}) server.set(QByteArray("/pool/") + n + ".jpg", pictureBytes(n[0]));
  bool disabledMeanwhile = false;
  // Requests: _server.txt, _LastUpdate.txt, _List.txt, A.jpg, B.jpg.
  server.onRequest(5, [&](const TestHttpServer::Request&) {
    // The panes wait; Exit and Switch Database stay, to stop the update.
    disabledMeanwhile = !window.centralWidget()->isEnabled() && window.menuItem("mExit")->isEnabled() &&
                        shown->isVisible();
    shown->close();
  });
  window.menuItem("mCheckHeadshots")->trigger();
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_EQ(files(), QStringList({"A.jpg", "B.jpg"}));
  EXPECT_EQ(logLines().mid(1), QStringList({"A", "B", "", ""}));
  EXPECT_EQ(messages(), QStringList({"Update canceled. For downloaded headshots see\r\n" + HeadshotLogFile() +
                                      "\r\n\r\nFetched: 2, failed: 0, skipped: 0"}));
  EXPECT_EQ(prompts.asked[0].title, "Update canceled");
  EXPECT_TRUE(window.isEnabled());
  EXPECT_FALSE(shown->isVisible());

  server.clearLog();
  window.menuItem("mCheckHeadshots")->trigger();
  EXPECT_EQ(files(), QStringList({"A.jpg", "B.jpg", "C.jpg", "D.jpg"}));
  EXPECT_FALSE(paths().contains("/pool/A.jpg"));
  EXPECT_EQ(shown->labelProgress()->text(), "4/4");
  EXPECT_TRUE(window.isEnabled());
}

}  // namespace
