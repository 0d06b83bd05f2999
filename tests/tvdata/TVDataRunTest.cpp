// The TV data window's run button in its six modes, through the real main
// window and progress window, against pools on the in-process HTTP server.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "TVDataFixture.h"
#include "database/DbInfo.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmProgress.h"
#include "tvdata/TVDataController.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVDataRun.h"
#include "tvdata/frmUpdateTVData.h"

namespace {

struct TVDataRunTest : TVDataTest {
  std::unique_ptr<TrovalanWindow> main;
  void SetUp() override {
    TVDataTest::SetUp();
    main = std::make_unique<TrovalanWindow>();
    main->shutdownOnClose = false;
    main->show();
    // The progress window closes by itself when a run is through.
    WriteDbInfo("ProgressWindowAutoClose", "1");
  }
  void TearDown() override {
    TVRunClock = nullptr;
    main.reset();
    TVDataTest::TearDown();
  }
  frmProgress* shown() const { return main->progressWindow(); }
  frmUpdateTVData* openByMenu(const char* item) {
    QAction* a = main->menuItem(QLatin1String(item));
    EXPECT_TRUE(a) << item;
    if (!a) return nullptr;
    a->trigger();
    QApplication::processEvents();
    return main->tvData().tvDataWindow();
  }
  // Clicks the run button as the user does; true when the window closed.
  bool run(frmUpdateTVData* w) {
    QPointer<frmUpdateTVData> alive(w);
    QTest::mouseClick(w->cbUpdate(), Qt::LeftButton);
    QApplication::processEvents();
    return !alive || !alive->isVisible();
  }
  void tickOnly(frmUpdateTVData* w, const QStringList& texts) {
    for (int i = 0; i < w->listSeries()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = w->listSeries()->topLevelItem(i);
      row->setCheckState(0, texts.contains(row->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
  }
  std::vector<PromptRequest> messageRequests() const {
    std::vector<PromptRequest> out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out.push_back(r);
    return out;
  }
  // Every file below the temporary folder.
  QStringList scratchFiles() const {
    QStringList out;
    QDirIterator it(TempDataFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
  }
  std::string value(const QString& sql) { return db().scalar(sql, {}, QString()).toString().toStdString(); }
  QString packed(const QString& name, const QByteArray& content) {
    const QString dir = user.file("src");
    QDir().mkpath(dir);
    writeBytes(dir + "/" + name + ".xml", content);
    const QString archive = dir + "/" + name + ".7z";
    EXPECT_TRUE(pack(dir + "/" + name + ".xml", archive));
    return archive;
  }
};

QByteArray collectionOf(const QByteArray& seriesElements) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TRVTVCollection>\r\n" + seriesElements + "</TRVTVCollection>\r\n";
}
QByteArray series(const char* id, const char* title) {
  return QByteArray("<Series><SeriesID>") + id + "</SeriesID><OriginalTitle>" + title + "</OriginalTitle><Title>" +
         title + "</Title><Seasons/></Series>\r\n";
}

}  // namespace

TEST_F(TVDataRunTest, OnlineUpdateImportsEverySeriesFileAndGoesOnAfterFailures) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  LocalLanguage = "en-US";
  server.set("/tv/_List.txt",
             "Revision: 12\r\nabc|ABC|12\r\ndef.7z|DEF|12\r\nsingle|Single|12\r\nmissing|Missing|12\r\n"
             "alias|Alias|12\r\n");
  // "abc" holds a series without its ID, which is told and passed over.
  server.set("/tv/abc.xml", collectionOf(series("A1", "Alpha") + "<Series><OriginalTitle>Broken</OriginalTitle></Series>\r\n"));
  server.set("/tv/def.7z", readBytes(packed("def", collectionOf(series("D1", "Delta")))));
  server.set("/tv/single.xml",
             "<Series><SeriesID>77</SeriesID><OriginalTitle>Orig</OriginalTitle>"
             "<LocalTitle><de-DE>Deutsch</de-DE><en-US>English</en-US></LocalTitle><Seasons/></Series>");
  server.set("/tv/alias.xml", "<?xml version=\"1.0\"?>\r\n<Aliases/>\r\n");
  aimPool("URLTVUpdate", "/tv");
  WriteDbInfo("LastTVUpdate", "11");
  WriteDbInfo("ProgressWindowAutoClose", "0");
  frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->RunItems().size(), 5u);

  // The window waits for the progress window, whose Close button the user presses.
  QStringList steps;
  bool waited = false;
  QTimer close;
  QObject::connect(&close, &QTimer::timeout, shown(), [&] {
    // The run is through once the progress window offers its Close button.
    if (!shown()->cbClose()->isVisible()) return;
    close.stop();
    waited = main->tvData().tvDataWindow() && main->tvData().tvDataWindow()->isVisible();
    for (QTreeWidgetItemIterator it(shown()->treeDetails()); *it; ++it) steps << (*it)->text(0);
    QTest::mouseClick(shown()->cbClose(), Qt::LeftButton);
  });
  close.start(20);
  EXPECT_TRUE(run(w));
  EXPECT_TRUE(waited);

  // The single-series file takes the title of the user's language.
  EXPECT_EQ(value("SELECT group_concat(SeriesID || '=' || Title || '/' || OriginalTitle, ';') FROM "
                  "(SELECT * FROM TVSeries ORDER BY SeriesID)"),
            "Key_77=English/Orig;Key_A1=/Alpha;Key_D1=/Delta");
  const std::vector<PromptRequest> m = messageRequests();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].text, "Error connecting to or downloading from \r\n" + server.url("/tv/"));
  EXPECT_EQ(m[0].title, "Error getting " + server.url("/tv/missing.xml"));
  EXPECT_EQ(m[1].text, "The file " + server.url("/tv/alias.xml") + "\r\n is not valid!");
  EXPECT_EQ(m[1].title, "Invalid Cast/Crew File");
  EXPECT_TRUE(steps.contains("Downloading File def.7z")) << steps.join("|").toStdString();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const QString& s) {
    return s.startsWith("Series not imported: Broken - ") && s.contains("SeriesID");
  })) << steps.join("|").toStdString();
  EXPECT_TRUE(steps.contains("Finished!"));
  EXPECT_TRUE(user.readTrace().contains("ImportTVSeries: "));
  EXPECT_TRUE(scratchFiles().isEmpty()) << scratchFiles().join(", ").toStdString();
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "12");
  EXPECT_TRUE(main->isEnabled());
  EXPECT_TRUE(main->IsTVMode());

  // With "IgnoreEpisodeError" an invalid file says nothing.
  WriteINIString("Settings", "IgnoreEpisodeError", "True", SettingsFile);
  WriteDbInfo("ProgressWindowAutoClose", "1");
  prompts.asked.clear();
  w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  tickOnly(w, {"Alias"});
  EXPECT_TRUE(run(w));
  EXPECT_TRUE(messageRequests().empty());
}

TEST_F(TVDataRunTest, ClosingTheProgressWindowStopsBeforeTheNextSeries) {
  QByteArray list = "Revision: 20\r\n";
  for (int i = 1; i <= 5; ++i) {
    const QByteArray n = QByteArray::number(i);
    list += "s" + n + "|Series " + n + "|20\r\n";
    server.set("/tv/s" + n + ".xml", collectionOf(series("S" + n, "Series " + n)));
  }
  server.set("/tv/_List.txt", list);
  aimPool("URLTVUpdate", "/tv");
  WriteDbInfo("LastTVUpdate", "3");
  frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  // The user closes the progress window while series 2 downloads.
  const int before = int(server.requests().size());
  server.onRequest(before + 2, [&](const TestHttpServer::Request&) { shown()->close(); });
  EXPECT_TRUE(run(w));
  EXPECT_EQ(count("TVSeries"), 2);
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "3");
  EXPECT_EQ(server.requests().size(), before + 2);
  EXPECT_TRUE(main->isEnabled());
  EXPECT_FALSE(shown()->isVisible());

  // Nothing ticked: the run goes through and the revision is stored.
  w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  tickOnly(w, {});
  EXPECT_TRUE(run(w));
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "20");
  EXPECT_EQ(count("TVSeries"), 2);
}

TEST_F(TVDataRunTest, SeriesFileImportStoresItsTimeStamp) {
  WriteDbInfo("LastTVUpdate", "7");
  writeBytes(user.file("series.xml"), collectionOf(series("B", "Beta") + series("Z", "Zeta") + series("G", "Gamma")));
  prompts.answer(user.file("series.xml"));
  frmUpdateTVData* w = openByMenu("mImportTVCollection");
  ASSERT_TRUE(w);
  main->ChangeMode(true);
  tickOnly(w, {"Beta", "Zeta"});
  TVRunClock = [] { return QDateTime(QDate(2011, 3, 4), QTime(9, 5, 7)); };
  EXPECT_TRUE(run(w));
  EXPECT_EQ(value("SELECT group_concat(SeriesID, ';') FROM (SELECT * FROM TVSeries ORDER BY SeriesID)"), "Key_B;Key_Z");
  EXPECT_EQ(ReadDbInfo("TVTimeStamp"), "2011-03-04 09:05:07");
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "7");
  EXPECT_TRUE(main->IsTVMode());
  EXPECT_TRUE(main->isEnabled());
}
