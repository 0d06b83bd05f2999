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
#include <QXmlStreamReader>

#include "RevisionChains.h"
#include "TVDataFixture.h"
#include "database/DbInfo.h"
#include "database/RecordOps.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmProgress.h"
#include "tvdata/TVDataController.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVDataRun.h"
#include "tvdata/frmUpdateTVData.h"

namespace {

struct TVDataRunTest : TVDataMainWindowTest {
  void SetUp() override {
    TVDataMainWindowTest::SetUp();
    // The progress window closes by itself when a run is through.
    WriteDbInfo("ProgressWindowAutoClose", "1");
  }
  void TearDown() override {
    TVRunClock = nullptr;
    UseUserDefinedStrings = false;
    TVDataMainWindowTest::TearDown();
  }
  frmProgress* shown() const { return main->progressWindow(); }
  // The progress window's steps as they stand, and those ticked as done.
  void readSteps(QStringList& steps, QStringList& ticked) const {
    for (QTreeWidgetItemIterator it(shown()->treeDetails()); *it; ++it) {
      steps << (*it)->text(0);
      if ((*it)->checkState(0) == Qt::Checked) ticked << (*it)->text(0);
    }
  }
  // Clicks the run button as the user does; true when the window closed.
  bool run(frmUpdateTVData* w) {
    QPointer<frmUpdateTVData> alive(w);
    QTest::mouseClick(w->cbUpdate(), Qt::LeftButton);
    QApplication::processEvents();
    return !alive || !alive->isVisible();
  }
  // Publishes a revision of the pool that holds one series (its file name
  // without ".xml" and its title) and fetches it twice, as the user does:
  // once as the new revision, once more with every row ticked.
  void publishAndFetchTwice(int revision, const QByteArray& name, const QByteArray& title, const QByteArray& file,
                            const std::string& what) {
    server.set("/tv/_List.txt", "Revision: " + QByteArray::number(revision) + "\r\n" + name + "|" + title + "|" +
                                    QByteArray::number(revision) + "\r\n");
    server.set("/tv/" + name + ".xml", file);
    for (int pass = 1; pass <= 2; ++pass) {
      frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
      ASSERT_TRUE(w) << what;
      if (pass == 2) QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
      ASSERT_TRUE(run(w)) << what;
      ASSERT_EQ(ReadDbInfo("LastTVUpdate"), QString::number(revision)) << what;
    }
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
  QStringList steps, ticked;
  bool waited = false;
  QTimer close;
  QObject::connect(&close, &QTimer::timeout, shown(), [&] {
    // The run is through once the progress window offers its Close button.
    if (!shown()->cbClose()->isVisible()) return;
    close.stop();
    waited = main->tvData().tvDataWindow() && main->tvData().tvDataWindow()->isVisible();
    readSteps(steps, ticked);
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
  // The message says why, and where.
  EXPECT_EQ(m[1].text, "The file " + server.url("/tv/alias.xml") +
                           "\r\n is not valid!\r\nThe file's root element is \"Aliases\", not \"TRVTVCollection\" or "
                           "\"Series\".\r\nLine 2");
  EXPECT_EQ(m[1].title, "Invalid Cast/Crew File");
  EXPECT_TRUE(steps.contains("Downloading File def.7z")) << steps.join("|").toStdString();
  EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const QString& s) {
    return s.startsWith("Series not imported: Broken - ") && s.contains("SeriesID");
  })) << steps.join("|").toStdString();
  EXPECT_TRUE(steps.contains("Finished!"));
  // What did not arrive, or arrived as no series file, shows as failed and is
  // not ticked; the run's end counts the failed series ("abc" lost one of its two).
  EXPECT_TRUE(ticked.contains("Downloading File def.7z")) << ticked.join("|").toStdString();
  for (const QString& failed : {QString("Downloading File missing.xml - failed"),
                                QString("Downloading File alias.xml - failed"), QString("3 of 5 series - failed")}) {
    EXPECT_TRUE(steps.contains(failed)) << failed.toStdString() << "\n" << steps.join("|").toStdString();
    EXPECT_FALSE(ticked.contains(failed)) << failed.toStdString();
  }
  EXPECT_EQ(steps.indexOf("3 of 5 series - failed") + 1, steps.indexOf("Finished!"));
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
  // The user closes the progress window while series 2 downloads from a
  // server that would answer only after half a minute: the download is
  // given up at once and nothing more is fetched.
  server.set("/tv/s2.xml", collectionOf(series("S2", "Series 2")), 200, 30000);
  const int before = int(server.requests().size());
  server.onRequest(before + 2, [&](const TestHttpServer::Request&) { shown()->close(); });
  EXPECT_TRUE(run(w));
  EXPECT_EQ(count("TVSeries"), 1);
  EXPECT_TRUE(messageRequests().empty());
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
  EXPECT_EQ(count("TVSeries"), 1);
}

TEST_F(TVDataRunTest, AnEpisodeLockedEntireComesBackAfterDeleteAllTVData) {
  LocalLanguage = "en-US";
  server.set("/tv/_List.txt", "Revision: 5\r\nalpha|Alpha|5\r\n");
  server.set("/tv/alpha.xml",
             collectionOf("<Series><SeriesID>A1</SeriesID><LanguageID>en-US</LanguageID><OriginalTitle>Alpha</OriginalTitle>"
                          "<Title>Alpha</Title><Seasons><Season><SeasonName>1</SeasonName><Episodes>"
                          "<Episode><EpisodeNumber>1</EpisodeNumber><Title>Pilot</Title>"
                          "<Cast><CastMember><Name>Jane Doe</Name><Role>Ann</Role></CastMember></Cast>"
                          "<Tags><Tag><TagName>Pool</TagName><FullyQualifiedName>Pool</FullyQualifiedName></Tag></Tags>"
                          "</Episode>"
                          "<Episode><EpisodeNumber>2</EpisodeNumber><Title>Second</Title></Episode>"
                          "</Episodes></Season></Seasons></Series>\r\n"));
  aimPool("URLTVUpdate", "/tv");
  frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  EXPECT_TRUE(run(w));
  ASSERT_EQ(count("Episodes"), 2);
  // The user locks the pilot entirely and tags it.
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_A111', 'Entire')");
  sql("DELETE FROM Tags WHERE ProfileID = 'Key_A111'");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_A111', 'Mine', 'Mine')");

  // "Delete all TV data" > Yes, then Update.
  w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(w->cbClearTVSeries(), Qt::LeftButton);
  ASSERT_EQ(count("Episodes"), 0);
  QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
  EXPECT_TRUE(run(w));
  EXPECT_EQ(value("SELECT group_concat(EpisodeTitle, '|') FROM (SELECT EpisodeTitle FROM Episodes ORDER BY EpisodeID)"),
            "Pilot|Second");
  // The lock still shields the new episode's sections: the user's tag stays alone.
  EXPECT_EQ(value("SELECT group_concat(TagName) FROM Tags WHERE ProfileID = 'Key_A111'"), "Mine");
  EXPECT_EQ(value("SELECT COUNT(*) FROM Locks WHERE ProfileID = 'Key_A111'"), "1");
}

// A pool file in the single-series form whose season 1 episode 11 and season
// 11 episode 1 join to one ID: both arrive with their own cast, and the next
// update finds both again.
TEST_F(TVDataRunTest, OnlineUpdateKeepsEpisodesWhoseJoinedIdsMeet) {
  LocalLanguage = "en-US";
  auto season = [](const char* name, const char* number, const char* title, const char* actor) {
    return QByteArray("<Season><SeasonName>") + name + "</SeasonName><Episodes><Episode><EpisodeNumber>" + number +
           "</EpisodeNumber><OriginalTitle>" + title + "</OriginalTitle><ActorInformation><Actors><Actor FirstName=\"" +
           actor + "\" LastName=\"Lee\" Role=\"R\"/></Actors></ActorInformation></Episode></Episodes></Season>";
  };
  server.set("/tv/_List.txt", "Revision: 5\r\nrun|Run|5\r\n");
  server.set("/tv/run.xml", "<Series><SeriesID>R</SeriesID><OriginalTitle>Run</OriginalTitle><Seasons>" +
                                season("1", "11", "Eleven", "Ann") + season("11", "1", "Later", "Bob") +
                                "</Seasons></Series>");
  aimPool("URLTVUpdate", "/tv");
  for (int pass = 1; pass <= 2; ++pass) {
    frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
    ASSERT_TRUE(w);
    if (pass == 2) QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
    EXPECT_TRUE(run(w));
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeID || '=' || e.Season || '/' || e.EpisodeNo "
                    "|| ' ' || e.EpisodeTitle || ' ' || c.Name AS row FROM Episodes e JOIN TVCastCrew c ON "
                    "c.EpisodeID = e.EpisodeID ORDER BY e.EpisodeID)"),
              "Key_R111=1/11 Eleven Ann Lee;Key_R111_2=11/1 Later Bob Lee")
        << pass;
    EXPECT_EQ(count("TVCastCrew"), 2) << pass;
  }
}

// The pool's episodes carry their IDs. One the user renumbered stays the
// pool's episode on every update: without a lock the pool's number comes
// back, with one the user's stays; never a copy with its cast.
TEST_F(TVDataRunTest, OnlineUpdateFindsARenumberedEpisodeByItsId) {
  LocalLanguage = "en-US";
  auto season = [](const char* name, const char* id, const char* number, const char* title, const char* actor) {
    return QByteArray("<Season><SeasonName>") + name + "</SeasonName><Episodes><Episode><EpisodeID>" + id +
           "</EpisodeID><EpisodeNumber>" + number + "</EpisodeNumber><OriginalTitle>" + title +
           "</OriginalTitle><ActorInformation><Actors><Actor FirstName=\"" + actor +
           "\" LastName=\"Lee\" Role=\"R\"/></Actors></ActorInformation></Episode></Episodes></Season>";
  };
  server.set("/tv/_List.txt", "Revision: 5\r\nrun|Run|5\r\n");
  server.set("/tv/run.xml", "<Series><SeriesID>R</SeriesID><OriginalTitle>Run</OriginalTitle><Seasons>" +
                                season("1", "Key_R111", "11", "Eleven", "Ann") +
                                season("11", "Key_R111_2", "1", "Later", "Bob") + "</Seasons></Series>");
  aimPool("URLTVUpdate", "/tv");
  const struct {
    const char* userNumber;  // given to Key_R111_2 before the update
    bool locked;
    const char* rows;
  } passes[] = {
      {nullptr, false, "Key_R111=1/11 Eleven Ann Lee;Key_R111_2=11/1 Later Bob Lee"},
      {"01", false, "Key_R111=1/11 Eleven Ann Lee;Key_R111_2=11/1 Later Bob Lee"},
      {"01", true, "Key_R111=1/11 Eleven Ann Lee;Key_R111_2=11/01 Later Bob Lee"},
  };
  for (const auto& pass : passes) {
    if (pass.userNumber) sql("UPDATE Episodes SET EpisodeNo = ? WHERE EpisodeID = 'Key_R111_2'", {pass.userNumber});
    if (pass.locked) sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_R111_2', 'EpisodeNumber')");
    frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
    ASSERT_TRUE(w);
    if (pass.userNumber) QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
    EXPECT_TRUE(run(w));
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeID || '=' || e.Season || '/' || e.EpisodeNo "
                    "|| ' ' || e.EpisodeTitle || ' ' || c.Name AS row FROM Episodes e JOIN TVCastCrew c ON "
                    "c.EpisodeID = e.EpisodeID ORDER BY e.EpisodeID)"),
              pass.rows)
        << pass.locked;
    EXPECT_EQ(count("Episodes"), 2);
    EXPECT_EQ(count("TVCastCrew"), 2);
  }
}

// A pool series in the single-series form, without episode IDs: season 0
// holds the unnumbered specials "Xmas special" and "Summer special", season 1
// "Five A" and "Five B", both number 5. The user gives each episode a note,
// the Xmas and A episodes a disc and the Summer and B episodes another. Later
// revisions leave out one of each pair, the other, or both, or start giving
// IDs the collection does not know, the second of each pair first, with the
// whole series again after each, and each revision is fetched twice: every
// episode keeps its row, note, discs and credits throughout.
TEST_F(TVDataRunTest, APoolRevisionThatLeavesOutAnEpisodeKeepsEveryRow) {
  LocalLanguage = "en-US";
  struct Episode {
    const char* season;
    const char* number;
    const char* title;
  };
  const Episode all[] = {
      {"0", "", "Xmas special"}, {"0", "", "Summer special"}, {"1", "5", "Five A"}, {"1", "5", "Five B"}};
  // The episodes in the order carried, each with an ID of its own
  // ("TW-FIVEA") when ids is set.
  auto seriesFile = [&](const std::vector<const char*>& carried, bool ids = false) {
    QByteArray seasons;
    for (const char* season : {"0", "1"}) {
      QByteArray episodes;
      for (const char* t : carried) {
        const Episode& e =
            *std::find_if(std::begin(all), std::end(all), [&](const Episode& x) { return QByteArray(x.title) == t; });
        if (QByteArray(e.season) != season) continue;
        const QByteArray id =
            ids ? "<EpisodeID>TW-" + QByteArray(e.title).replace(' ', "").toUpper() + "</EpisodeID>" : QByteArray();
        episodes += "<Episode>" + id + "<EpisodeNumber>" + e.number + "</EpisodeNumber><OriginalTitle>" + e.title +
                    "</OriginalTitle><ActorInformation><Actors><Actor FirstName=\"Cast\" LastName=\"" +
                    QByteArray(e.title).replace(' ', '_') + "\" Role=\"R\"/></Actors></ActorInformation></Episode>";
      }
      seasons += QByteArray("<Season><SeasonName>") + season + "</SeasonName><Episodes>" + episodes +
                 "</Episodes></Season>";
    }
    return "<Series><SeriesID>Twin</SeriesID><OriginalTitle>Twin</OriginalTitle><Seasons>" + seasons +
           "</Seasons></Series>";
  };
  auto episodes = [&] {
    return value(kEpisodeRowsSql);
  };
  aimPool("URLTVUpdate", "/tv");
  int revision = 0;
  // Publishes the next revision of the series and fetches it twice, as the
  // user does: once as the new revision, once more with every row ticked.
  auto update = [&](const std::vector<const char*>& carried, const std::string& what, bool ids = false) {
    publishAndFetchTwice(++revision, "twin", "Twin", seriesFile(carried, ids), what);
  };
  const std::vector<const char*> everything = {"Xmas special", "Summer special", "Five A", "Five B"};
  update(everything, "the first revision");
  sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT CASE WHEN EpisodeTitle IN ('Xmas special', "
      "'Five A') THEN 'Disc 1' ELSE 'Disc 2' END, EpisodeID FROM Episodes");
  const std::string rows = episodes();
  EXPECT_EQ(rows,
            "Key_Twin0=0/ [Xmas special] Note of Xmas special | Disc 1 | Cast Xmas_special\n"
            "Key_Twin0_2=0/ [Summer special] Note of Summer special | Disc 2 | Cast Summer_special\n"
            "Key_Twin15=1/5 [Five A] Note of Five A | Disc 1 | Cast Five_A\n"
            "Key_Twin15_2=1/5 [Five B] Note of Five B | Disc 2 | Cast Five_B");
  const struct {
    const char* name;
    std::vector<const char*> carried;
    bool ids = false;  // the pool starts giving IDs the collection does not know
  } revisions[] = {
      {"only Summer and B", {"Summer special", "Five B"}},
      {"only Xmas and A", {"Xmas special", "Five A"}},
      {"Summer and A", {"Summer special", "Five A"}},
      {"neither", {}},
      {"all with IDs, Summer and B first", {"Summer special", "Xmas special", "Five B", "Five A"}, true},
      {"only Summer and B, with IDs", {"Summer special", "Five B"}, true},
  };
  for (const auto& r : revisions) {
    update(r.carried, r.name, r.ids);
    EXPECT_EQ(episodes(), rows) << r.name;
    EXPECT_EQ(count("TVCastCrew"), 4) << r.name;
    update(everything, std::string("the whole series after ") + r.name);
    EXPECT_EQ(episodes(), rows) << r.name << ", the whole series after it";
    EXPECT_EQ(count("TVCastCrew"), 4) << r.name;
  }
}

// The pool's series Sp without episode IDs: season 0 holds the unnumbered
// specials "Xmas 2005", "Summer" and "Easter" (cast "Regular" each) and
// "Life Xmas" (cast Lead and Santa); season 1 the lone "Episode 5" and the
// twins "Six A" and "Six B" of number 6 (cast "Regular" each). The user gives
// each episode a note, "Xmas 2005" a disc, "Life Xmas" two. Each later
// revision adds episodes beside those it keeps, retitles or leaves out; it is
// fetched twice, then the first revision twice again: an added episode
// arrives as a row of its own and takes no other's row, note or disc, also
// where it stands beside the one row left of its number; the lone "Episode 5"
// retitled is still the same episode; the first revision puts every episode
// back on its own row, with no bare copy.
TEST_F(TVDataRunTest, APoolRevisionThatAddsAnEpisodeTakesNoOtherRow) {
  LocalLanguage = "en-US";
  struct Episode {
    const char* season;
    const char* number;
    const char* title;
    QByteArrayList cast = {"Rex Regular"};
  };
  auto seriesFile = [](const std::vector<Episode>& episodes) {
    QByteArray seasons;
    for (const char* season : {"0", "1"}) {
      QByteArray list;
      for (const Episode& e : episodes) {
        if (QByteArray(e.season) != season) continue;
        QByteArray actors;
        for (const QByteArray& name : e.cast)
          actors += "<Actor FirstName=\"" + name.split(' ').first() + "\" LastName=\"" + name.split(' ').last() +
                    "\" Role=\"R\"/>";
        list += QByteArray("<Episode><EpisodeNumber>") + e.number + "</EpisodeNumber><OriginalTitle>" + e.title +
                "</OriginalTitle><ActorInformation><Actors>" + actors + "</Actors></ActorInformation></Episode>";
      }
      seasons +=
          QByteArray("<Season><SeasonName>") + season + "</SeasonName><Episodes>" + list + "</Episodes></Season>";
    }
    return "<Series><SeriesID>Sp</SeriesID><OriginalTitle>Sp</OriginalTitle><Seasons>" + seasons +
           "</Seasons></Series>";
  };
  aimPool("URLTVUpdate", "/tv");
  int revision = 0;
  // Publishes the next revision of the series and fetches it twice, as the
  // user does: once as the new revision, once more with every row ticked.
  auto update = [&](const std::vector<Episode>& episodes, const std::string& what) {
    publishAndFetchTwice(++revision, "sp", "Sp", seriesFile(episodes), what);
  };
  const Episode xmas{"0", "", "Xmas 2005"}, summer{"0", "", "Summer"}, easter{"0", "", "Easter"},
      lifeXmas{"0", "", "Life Xmas", {"Lea Lead", "Sam Santa"}}, five{"1", "5", "Episode 5"}, sixA{"1", "6", "Six A"},
      sixB{"1", "6", "Six B"};
  const std::vector<Episode> first = {xmas, summer, easter, lifeXmas, five, sixA, sixB};
  update(first, "the first revision");
  sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc 1', EpisodeID FROM Episodes WHERE "
      "EpisodeTitle IN ('Xmas 2005', 'Life Xmas')");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc 2', EpisodeID FROM Episodes WHERE "
      "EpisodeTitle = 'Life Xmas'");
  const QString rows = QString::fromStdString(value(kEpisodeRowsSql));
  ASSERT_EQ(rows.toStdString(),
            "Key_Sp0=0/ [Xmas 2005] Note of Xmas 2005 | Disc 1 | Rex Regular\n"
            "Key_Sp0_2=0/ [Summer] Note of Summer | - | Rex Regular\n"
            "Key_Sp0_3=0/ [Easter] Note of Easter | - | Rex Regular\n"
            "Key_Sp0_4=0/ [Life Xmas] Note of Life Xmas | Disc 1,Disc 2 | Lea Lead,Sam Santa\n"
            "Key_Sp15=1/5 [Episode 5] Note of Episode 5 | - | Rex Regular\n"
            "Key_Sp16=1/6 [Six A] Note of Six A | - | Rex Regular\n"
            "Key_Sp16_2=1/6 [Six B] Note of Six B | - | Rex Regular");
  const Episode xmas2006{"0", "", "Xmas 2006"}, extended{"0", "", "Xmas 2005 (extended)"},
      lifeEaster{"0", "", "Life Easter", {"Lea Lead", "Bea Bunny"}}, midsummer{"0", "", "Midsummer"},
      autumn{"0", "", "Autumn"}, fifth{"1", "5", "The Fifth"}, sixC{"1", "6", "Six C"}, sixD{"1", "6", "Six D"},
      sixAExtended{"1", "6", "Six A (extended)"};
  const struct {
    const char* name;
    std::vector<Episode> episodes;
    std::vector<std::pair<const char*, const char*>> retitled;  // stored rows the revision retitles
    std::vector<const char*> added;                             // the rows it adds, bare
  } revisions[] = {
      {"added before a retitled one",
       {xmas2006, extended, summer, easter, lifeXmas, fifth, sixC, sixAExtended, sixB},
       {{"Episode 5", "The Fifth"}},
       {"Key_Sp0_5=0/ [Xmas 2006]  | - | Rex Regular", "Key_Sp0_6=0/ [Xmas 2005 (extended)]  | - | Rex Regular",
        "Key_Sp16_3=1/6 [Six C]  | - | Rex Regular", "Key_Sp16_4=1/6 [Six A (extended)]  | - | Rex Regular"}},
      {"added after a retitled one",
       {extended, xmas2006, summer, easter, lifeXmas, five, sixAExtended, sixC, sixB},
       {},
       {"Key_Sp0_5=0/ [Xmas 2005 (extended)]  | - | Rex Regular", "Key_Sp0_6=0/ [Xmas 2006]  | - | Rex Regular",
        "Key_Sp16_3=1/6 [Six A (extended)]  | - | Rex Regular", "Key_Sp16_4=1/6 [Six C]  | - | Rex Regular"}},
      {"one left out, one added",
       {xmas, summer, easter, lifeEaster, five, sixA, sixC},
       {},
       {"Key_Sp0_5=0/ [Life Easter]  | - | Lea Lead,Bea Bunny", "Key_Sp16_3=1/6 [Six C]  | - | Rex Regular"}},
      {"two added, one left out",
       {xmas, midsummer, easter, autumn, lifeXmas, five, sixA, sixC, sixD},
       {},
       {"Key_Sp0_5=0/ [Midsummer]  | - | Rex Regular", "Key_Sp0_6=0/ [Autumn]  | - | Rex Regular",
        "Key_Sp16_3=1/6 [Six C]  | - | Rex Regular", "Key_Sp16_4=1/6 [Six D]  | - | Rex Regular"}},
  };
  for (const auto& r : revisions) {
    // Each revision starts from the series as the first revision left it.
    QStringList bare;
    for (Recordset rs = db().openRecordset("SELECT EpisodeID FROM Episodes WHERE COALESCE(Notes, '') = ''"); !rs.eof();
         rs.moveNext())
      bare << rs.text("EpisodeID");
    for (const QString& id : bare) DeleteEpisode(id);
    QString text = rows;
    for (const auto& [from, to] : r.retitled) text.replace(QString("[") + from + "]", QString("[") + to + "]");
    QStringList expected = text.split('\n');
    for (const char* line : r.added) expected << line;
    expected.sort();
    update(r.episodes, r.name);
    EXPECT_EQ(value(kEpisodeRowsSql), expected.join('\n').toStdString()) << r.name;
    QStringList again = rows.split('\n');
    for (const char* line : r.added) again << line;
    again.sort();
    update(first, std::string("the first revision after ") + r.name);
    EXPECT_EQ(value(kEpisodeRowsSql), again.join('\n').toStdString()) << r.name << ", the first revision after it";
  }
}

// The pool's series Ser, each episode under the ID a collection built for it
// ("Key_Ser11" for "One"): a revision inserts a pilot before "One" (every
// number moves up by one), the next adds a guest to every cast. Each is
// fetched twice through the TV data window: every episode keeps its row,
// note and disc, the pilot arrives once, and no row arrives twice.
TEST_F(TVDataRunTest, APoolRevisionAfterARenumberingUpdatesEveryRowInPlace) {
  LocalLanguage = "en-US";
  // The episodes by ID, as the first revision numbers them; pilot puts
  // "Pilot" first and moves every number up by one.
  auto seriesFile = [](bool pilot, bool guest) {
    const std::pair<const char*, const char*> episodes[] = {
        {"Key_Ser11_2", "Pilot"}, {"Key_Ser11", "One"},   {"Key_Ser12", "Two"},
        {"Key_Ser13", "Three"},   {"Key_Ser14", "Four"}};
    QByteArray list;
    int number = 0;
    for (const auto& [id, title] : episodes) {
      if (!pilot && QByteArray(title) == "Pilot") continue;
      list += QByteArray("<Episode><EpisodeID>") + id + "</EpisodeID><EpisodeNumber>" + QByteArray::number(++number) +
              "</EpisodeNumber><OriginalTitle>" + title + "</OriginalTitle><ActorInformation><Actors><Actor "
              "FirstName=\"" + title + "\" LastName=\"Cast\" Role=\"R\"/>" +
              (guest ? "<Actor FirstName=\"Guest\" LastName=\"Star\" Role=\"G\"/>" : "") +
              "</Actors></ActorInformation></Episode>";
    }
    return "<Series><SeriesID>Ser</SeriesID><OriginalTitle>Ser</OriginalTitle><Seasons><Season><SeasonName>1"
           "</SeasonName><Episodes>" +
           list + "</Episodes></Season></Seasons></Series>";
  };
  aimPool("URLTVUpdate", "/tv");
  publishAndFetchTwice(1, "ser", "Ser", seriesFile(false, false), "the first revision");
  sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc ' || EpisodeTitle, EpisodeID FROM Episodes");
  publishAndFetchTwice(2, "ser", "Ser", seriesFile(true, false), "a pilot inserted");
  EXPECT_EQ(value(kEpisodeRowsSql),
            "Key_Ser11=1/2 [One] Note of One | Disc One | One Cast\n"
            "Key_Ser11_2=1/1 [Pilot]  | - | Pilot Cast\n"
            "Key_Ser12=1/3 [Two] Note of Two | Disc Two | Two Cast\n"
            "Key_Ser13=1/4 [Three] Note of Three | Disc Three | Three Cast\n"
            "Key_Ser14=1/5 [Four] Note of Four | Disc Four | Four Cast");
  publishAndFetchTwice(3, "ser", "Ser", seriesFile(true, true), "a guest in every cast");
  EXPECT_EQ(value(kEpisodeRowsSql),
            "Key_Ser11=1/2 [One] Note of One | Disc One | One Cast,Guest Star\n"
            "Key_Ser11_2=1/1 [Pilot]  | - | Pilot Cast,Guest Star\n"
            "Key_Ser12=1/3 [Two] Note of Two | Disc Two | Two Cast,Guest Star\n"
            "Key_Ser13=1/4 [Three] Note of Three | Disc Three | Three Cast,Guest Star\n"
            "Key_Ser14=1/5 [Four] Note of Four | Disc Four | Four Cast,Guest Star");
}

// The chains of revisions seen to multiply rows (RevisionChains.h, (a) to
// (c)), each revision published to the pool and fetched twice through the
// TV data window: after an import could not decide, the row it made is the
// one later revisions update, and every note and disc stays with its episode.
TEST_F(TVDataRunTest, PoolRevisionsAfterAnUndecidedMatchUpdateTheRowItMade) {
  LocalLanguage = "en-US";
  aimPool("URLTVUpdate", "/tv");
  int revision = 0;
  auto fetch = [&](const QString& text, bool again) -> QString {
    if (!again) {
      const QByteArray number = QByteArray::number(++revision);
      server.set("/tv/_List.txt", "Revision: " + number + "\r\nser|Ser|" + number + "\r\n");
      server.set("/tv/ser.xml", text.toUtf8());
    }
    frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
    if (!w) return "the TV data window did not open";
    if (again) QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
    if (!run(w)) return "the TV data window stayed open";
    if (ReadDbInfo("LastTVUpdate") != QString::number(revision)) return "the revision was not stored";
    return QString();
  };
  for (size_t c = 0; c < 3; ++c) {  // (a) to (c)
    const NamedChain& named = NamedChains()[c];
    ChainSetup setup = named.chain.setup;
    setup.pool = true;
    RemoveSeriesRows(db());
    const QString fault = RevisionChain(setup, fetch, user.path()).run(named.chain.steps);
    EXPECT_TRUE(fault.isEmpty()) << named.name << "\n" << fault.toStdString();
  }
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

// A series file that declares its namespaces on the root imports as the
// same file without them: a nil title is empty, a type on a field changes
// nothing, and attributes of another tool are passed over as any unknown
// attribute is (also one whose own name the format knows).
TEST_F(TVDataRunTest, ASeriesFileUsingNamespacesTheRootDeclaresImportsAsThePlainOne) {
  LocalLanguage = "en-US";
  const QByteArray plain = collectionOf(
      "<Series><SeriesID>A1</SeriesID><LanguageID>en-US</LanguageID><OriginalTitle>Alpha</OriginalTitle>"
      "<Title>Alpha</Title><Seasons><Season><SeasonName>1</SeasonName><Episodes>"
      "<Episode><EpisodeNumber>1</EpisodeNumber><Title>Pilot</Title><OriginalTitle/>"
      "<Cast><Actor FirstName=\"Ann\" LastName=\"Lee\" Role=\"R\"/></Cast></Episode></Episodes></Season></Seasons>"
      "</Series>\r\n");
  QByteArray declared = plain;
  declared
      .replace("<TRVTVCollection>",
               "<TRVTVCollection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"urn:x\">")
      .replace("<OriginalTitle/>", "<OriginalTitle xsi:nil=\"true\"/>")
      .replace("<Title>Pilot", "<Title xsi:type=\"xsd:string\">Pilot")
      .replace("<Series>", "<Series x:by=\"tool\">")
      .replace("<Actor ", "<Actor x:Role=\"Other\" ");
  const auto imported = [&](const QByteArray& file) {
    ClearAllTVData();
    writeBytes(user.file("series.xml"), file);
    prompts.answer(user.file("series.xml"));
    frmUpdateTVData* w = openByMenu("mImportTVCollection");
    EXPECT_TRUE(w);
    if (!w) return std::string();
    tickOnly(w, {"Alpha"});
    EXPECT_TRUE(run(w));
    return value("SELECT group_concat(SeriesID || '|' || OriginalTitle || '|' || Title, ';') FROM TVSeries") + " / " +
           value("SELECT group_concat(EpisodeID || '|' || EpisodeTitle || '|' || ifnull(EpisodeOriginalTitle, 'Null'), "
                 "';') FROM Episodes") +
           " / " + value("SELECT group_concat(Name || '|' || Role, ';') FROM TVCastCrew");
  };
  const std::string expected = imported(plain);
  EXPECT_EQ(expected, "Key_A1|Alpha|Alpha / Key_A111|Pilot| / Ann Lee|R");
  EXPECT_EQ(imported(declared), expected);
}

TEST_F(TVDataRunTest, ASeriesFileImportIntoACollectionThatRefusesWritesStopsWithOneMessage) {
  // A collection file whose disk fills once it is open.
  DbFaults::setWriteBudget(-1);
  struct Lift {
    ~Lift() { DbFaults::setWriteBudget(-1); }
  } lift;
  CurrentDatabase = Database::create(user.file("films.mdb"));
  CreateSchema(db());
  sql("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle, SortTitle) VALUES ('Key_K', 'Kept', 'Kept', 'Kept')");
  writeBytes(user.file("series.xml"), collectionOf(series("B", "Beta") + series("Z", "Zeta") + series("G", "Gamma")));
  prompts.answer(user.file("series.xml"));
  frmUpdateTVData* w = openByMenu("mImportTVCollection");
  ASSERT_TRUE(w);
  tickOnly(w, {"Beta", "Zeta", "Gamma"});
  prompts.asked.clear();
  DbFaults::setWriteBudget(0);
  run(w);
  DbFaults::setWriteBudget(-1);
  const std::vector<PromptRequest> said = messageRequests();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said[0].text.contains("The disk is full.")) << said[0].text.toStdString();
  EXPECT_TRUE(said[0].text.contains(QDir::toNativeSeparators(db().path()))) << said[0].text.toStdString();
  EXPECT_EQ(value("SELECT group_concat(SeriesID) FROM TVSeries"), "Key_K");
  EXPECT_EQ(ReadDbInfo("TVTimeStamp"), "");
  EXPECT_EQ(value("PRAGMA quick_check"), "ok");
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(TVDataRunTest, DataUpdateHandsEachKindToItsReaderAndKeepsDownloadsSaved) {
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'One')");
  const QList<std::pair<QByteArray, QByteArray>> files = {
      {"imdb.txt", "Key_1|tt0000002\r\n"},
      {"alias.txt", "Bobby;Robert Smith;;0\r\n"},
      {"lang.txt", "Cancel|Abbrechen\r\n"},
      {"infos.xml", "<AdditionalInfos><AdditionalInfo Name=\"Home\"><Info ID=\"Key_1\">x</Info></AdditionalInfo>"
                    "</AdditionalInfos>"},
      {"award.xml", "<Awards><Award Name=\"Oscar\" Year=\"2005\"><Category Name=\"Best Film\"><Movie Name=\"Munich\"/>"
                    "</Category></Award></Awards>"},
      {"sql.xml", "<SQLQueries><SQLQuery><SQLName>Mine</SQLName><SQLStatement>SELECT 1</SQLStatement></SQLQuery>"
                  "</SQLQueries>"},
      {"new.zip", "program"},
      {"tool.exe", "new tool"},
      {"skin.zip", "skin"},
      {"other.bin", "other"},
      {"Settings.ini", "[Main]\r\nURLDataUpdate=http://elsewhere.example/\r\n"},
  };
  for (const auto& [name, body] : files) server.set("/data/" + name, body);
  server.set("/data/_List.txt",
             "Revision: 9\r\nimdb.txt|IMDb|Links|9\r\nalias.txt|Alias|Aliases|9\r\nlang.txt|Language|German|9\r\n"
             "infos.xml|Infos|Infos|9\r\naward.xml|Award|Oscars|9\r\nsql.xml|SQL Queries|Queries|9\r\n"
             "new.zip|Program|Version 2.8.1\r\ntool.exe|Tool|My tool|9\r\nskin.zip|Skin|A skin|9\r\n"
             "other.bin|Other|Something|9\r\nSettings.ini|Tool|Overwrite|9\r\nmissing.txt|Alias|Gone|9\r\n");
  aimPool("URLDataUpdate", "/data");
  writeBytes(user.file("tool.exe"), "old tool");
  frmUpdateTVData* w = openByMenu("mOnlineUpdateData");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->RunItems().size(), 12u);
  const QByteArray settingsBefore = readBytes(SettingsFile);
  prompts.asked.clear();
  prompts.button(MsgResult::Yes);  // the IMDb link import's question: only records of the database
  // The steps are read before the user closes the progress window.
  WriteDbInfo("ProgressWindowAutoClose", "0");
  QStringList steps, ticked;
  QTimer close;
  QObject::connect(&close, &QTimer::timeout, shown(), [&] {
    if (!shown()->cbClose()->isVisible()) return;
    close.stop();
    readSteps(steps, ticked);
    QTest::mouseClick(shown()->cbClose(), Qt::LeftButton);
  });
  close.start(20);
  EXPECT_TRUE(run(w));

  EXPECT_EQ(value("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'Key_1' AND InfoName = 'IMDb'"), "tt0000002");
  EXPECT_EQ(value("SELECT AliasName || '>' || CommonName FROM Alias"), "Bobby>Robert Smith");
  EXPECT_EQ(value("SELECT UserString FROM Translation WHERE OriginalString = 'Cancel'"), "Abbrechen");
  EXPECT_EQ(value("SELECT InfoValue FROM AdditionalInfo WHERE InfoName = 'Home'"), "x");
  EXPECT_GE(count("Awards"), 1);
  EXPECT_EQ(value("SELECT SQLStatement FROM SQLQueries WHERE Name = 'Mine'"), "SELECT 1");
  // Program updates, tools and skins are saved, nothing else reaches the user data folder.
  EXPECT_EQ(readBytes(user.file("Trovalan_2.8.1.zip")), "program");
  EXPECT_EQ(readBytes(user.file("tool.exe")), "new tool");
  EXPECT_EQ(readBytes(user.file("skin.zip")), "skin");
  EXPECT_FALSE(QFileInfo::exists(user.file("other.bin")));
  EXPECT_EQ(readBytes(SettingsFile), settingsBefore);
  EXPECT_TRUE(paths().contains("/data/other.bin"));
  EXPECT_TRUE(scratchFiles().isEmpty()) << scratchFiles().join(", ").toStdString();

  QStringList said;
  for (const PromptRequest& r : messageRequests()) said << r.title + ": " + r.text;
  const QStringList expected = {
      "Import IMDb Links: " + prompts.asked[0].text,
      "Program Update: New program version has been downloaded. To use it, unzip the archive\r\n" +
          user.file("Trovalan_2.8.1.zip"),
      "Download completed: Tool: My tool downloaded to\r\n" + user.file("tool.exe"),
      "Download completed: Skin: A skin downloaded to\r\n" + user.file("skin.zip") +
          "\r\nUnzip skin in folder .\\Skins",
      "Download not saved: The file cannot be saved under this name: Settings.ini",
      "Error getting " + server.url("/data/missing.txt") + ": Error connecting to or downloading from \r\n" +
          server.url("/data/"),
      "Language file updated: You have downloaded a new language file. Enable translation now?",
  };
  EXPECT_EQ(said, expected) << said.join("\n").toStdString();
  // The file that did not arrive shows as failed, and the run's end counts it.
  EXPECT_TRUE(steps.contains("Downloading File missing.txt - failed")) << steps.join("|").toStdString();
  EXPECT_TRUE(steps.contains("1 of 12 files - failed")) << steps.join("|").toStdString();
  EXPECT_TRUE(ticked.contains("Downloading File other.bin"));
  EXPECT_FALSE(ticked.contains("Downloading File missing.txt - failed"));
  EXPECT_FALSE(ticked.contains("1 of 12 files - failed"));
  // The translation was switched on by the answer Yes, and the revision stored.
  EXPECT_TRUE(UseUserDefinedStrings);
  EXPECT_EQ(ReadDbInfo("UseUserDefinedStrings"), "1");
  EXPECT_EQ(ReadDbInfo("LastDataUpdate"), "9");
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(TVDataRunTest, TwoLanguageFilesAreRefusedBeforeAnyDownload) {
  server.set("/data/_List.txt", "Revision: 4\r\nde.txt|Language|German|4\r\nfr.txt|Language|French|4\r\n"
                                "alias.txt|Alias|Aliases|4\r\n");
  aimPool("URLDataUpdate", "/data");
  frmUpdateTVData* w = openByMenu("mOnlineUpdateData");
  ASSERT_TRUE(w);
  const qsizetype requests = server.requests().size();
  EXPECT_FALSE(run(w));
  ASSERT_EQ(messageRequests().size(), 1u);
  EXPECT_EQ(messageRequests()[0].text, "You have selected more than one language file!\r\nYou can only use one at a time.");
  EXPECT_EQ(messageRequests()[0].title, "Multiple language files selected");
  EXPECT_EQ(server.requests().size(), requests);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(shown()->isVisible());
  EXPECT_EQ(ReadDbInfo("LastDataUpdate", "none"), "none");
  // One language file and the other item run.
  server.set("/data/de.txt", "Cancel|Abbrechen\r\n");
  server.set("/data/alias.txt", "Bobby;Robert Smith;;0\r\n");
  tickOnly(w, {"Language: German", "Alias: Aliases"});
  prompts.button(MsgResult::No);  // translation stays off
  EXPECT_TRUE(run(w));
  EXPECT_EQ(count("Alias"), 1);
  EXPECT_EQ(count("Translation"), 1);
  EXPECT_FALSE(UseUserDefinedStrings);
  EXPECT_EQ(ReadDbInfo("UseUserDefinedStrings"), "0");
}

TEST(TVDataRunNames, DownloadedFilesKeepSafeNamesInTheUserDataFolder) {
  const std::vector<std::pair<QString, std::optional<QString>>> tools = {
      {"http://h/pool/tool.exe", QString("tool.exe")},
      {"http://h/pool/a%2F..%2Fb.exe", QString("b.exe")},
      {"http://h/pool/..", std::nullopt},
      {"http://h/pool/", std::nullopt},
      {"http://h/pool/settings.INI", std::nullopt},
      {"http://h/pool/Debug.log", std::nullopt},
      {"http://h/pool/DownloadedHeadshots.log", std::nullopt},
      {"http://h/pool/Skins", std::nullopt},
      {"http://h/pool/images", std::nullopt},
      {"http://h/pool/my%3Atool.exe", QString("my -tool.exe")},
  };
  for (const auto& [url, name] : tools) EXPECT_EQ(UserDataFileName(url), name) << url.toStdString();
  const std::vector<std::pair<QString, std::optional<QString>>> programs = {
      {"Program: Version 2.8.1", QString("Trovalan_2.8.1.zip")},
      {"Program: Version 10.20.300", QString("Trovalan_10.20.300.zip")},
      {"Program: Version 2.8", std::nullopt},
      {"Program: Version 2.8.1.4", std::nullopt},
      {"Program: Version 2.8.1/../../x", std::nullopt},
      {"Program: Version 2.8.x", std::nullopt},
  };
  for (const auto& [text, name] : programs) EXPECT_EQ(ProgramUpdateFileName(text), name) << text.toStdString();
}

TEST_F(TVDataRunTest, SeriesExportStoresTheAllInfoChoice) {
  sql("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle) VALUES ('Key_S1', 'One', 'One'), ('Key_S2', 'Two', 'Two')");
  frmUpdateTVData* w = openByMenu("mExportTVSeries");
  ASSERT_TRUE(w);
  tickOnly(w, {"Two"});
  prompts.cancel();
  EXPECT_FALSE(run(w));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(prompts.asked.back().text, "Please enter the name for the TV Series Collection File");
  EXPECT_EQ(prompts.asked.back().defaultValue, "TRVTVCollection");

  w->chkIncludeAllInfo()->setChecked(true);
  prompts.answer(user.file("series.xml"));
  EXPECT_TRUE(run(w));
  EXPECT_EQ(ReadDbInfo("ExportTV_AllInfos"), "1");
  const QByteArray written = readBytes(user.file("series.xml"));
  EXPECT_TRUE(written.contains("<SeriesID>Key_S2</SeriesID>")) << written.constData();
  EXPECT_FALSE(written.contains("Key_S1")) << written.constData();
  EXPECT_TRUE(main->isEnabled());
}

namespace {
// The profiles the export writes (the elements below the root), as their
// first child's text (the ID), in file order.
QStringList idsIn(const QByteArray& xml, const char* element) {
  QStringList out;
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement()) return out;  // the root
  while (r.readNextStartElement()) {
    if (r.name() != QLatin1String(element)) {
      r.skipCurrentElement();
      continue;
    }
    const QLatin1String id(qstrcmp(element, "DVD") == 0 ? "ID" : "ProfileID");
    while (r.readNextStartElement()) {
      if (r.name() == id) out << r.readElementText();
      else r.skipCurrentElement();
    }
  }
  return out;
}
bool wellFormed(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  while (!r.atEnd()) r.readNext();
  return !r.hasError();
}
}  // namespace

struct ProfileExportTest : TVDataRunTest {
  void SetUp() override {
    TVDataRunTest::SetUp();
    sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ProdYear) VALUES ('P1', 'Cherry', 'Cherry', 2001), "
        "('P2', 'Apple', 'Apple', 2002), ('P3', 'Banana', 'Banana', 2003)");
  }
};

TEST_F(ProfileExportTest, EveryRowTickedWritesTheWholeCollectionWithoutAsking) {
  frmUpdateTVData* w = openByMenu("mExportProfiler3Collection");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Export Selected Profiles");
  prompts.answer(user.file("all.xml"));
  EXPECT_TRUE(run(w));
  for (const PromptRequest& r : prompts.asked) EXPECT_NE(r.kind, PromptRequest::InputCombo) << r.text.toStdString();
  EXPECT_EQ(prompts.asked.back().text, "Please enter the name for the DVD Profile Collection File");
  const QByteArray xml = readBytes(user.file("all.xml"));
  EXPECT_TRUE(xml.startsWith("<?xml")) << xml.left(80).constData();
  EXPECT_EQ(idsIn(xml, "DVD").size(), 3);
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(ProfileExportTest, TickedRowsGoInListOrderIntoAFileWithoutDeclaration) {
  struct Case {
    const char* item;
    const char* banner;
    const char* root;
    const char* element;
  };
  for (const Case& c : {Case{"mExportProfiler3Collection", "DVD Profiler Collection Export", "Collection", "DVD"},
                        Case{"mExportTrovalanCollection", "Trovalan Collection Export", "TRVCollection", "Profile"}}) {
    SCOPED_TRACE(c.item);
    frmUpdateTVData* w = openByMenu(c.item);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->listSeries()->topLevelItemCount(), 3);
    tickOnly(w, {"Apple (2002)", "Cherry (2001)"});
    prompts.answer(user.file("chosen.xml"));
    EXPECT_TRUE(run(w));
    const QByteArray xml = readBytes(user.file("chosen.xml"));
    EXPECT_TRUE(xml.startsWith("<!-- Trovalan Version " + AppVersion.toUtf8() + " " + c.banner + " -->\n<!-- Exported: "))
        << xml.left(120).constData();
    EXPECT_TRUE(xml.contains(QByteArray("-->\n<") + c.root + ">")) << xml.left(200).constData();
    EXPECT_FALSE(xml.contains("<Version>"));
    EXPECT_EQ(idsIn(xml, c.element), (QStringList{"P2", "P1"}));
    EXPECT_TRUE(wellFormed(xml));
    EXPECT_EQ(shown()->labelProgress()->text(), "Profile 2 of 2");
    EXPECT_TRUE(main->isEnabled());
  }
}

TEST_F(ProfileExportTest, PackedTargetStopsAndCancel) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  // "Selection.7Z": packed in spite of the capitals; the XML goes.
  frmUpdateTVData* w = openByMenu("mExportTrovalanCollection");
  ASSERT_TRUE(w);
  tickOnly(w, {"Banana (2003)"});
  prompts.answer(user.file("Selection.7Z"));
  EXPECT_TRUE(run(w));
  ASSERT_TRUE(QFileInfo::exists(user.file("Selection.7Z")));
  EXPECT_TRUE(scratchFiles().isEmpty()) << scratchFiles().join(", ").toStdString();
  QDir().mkpath(user.file("out"));
  QProcess unpack;
  unpack.start(SevenZipProgram(), {"x", "-y", "-o" + user.file("out"), "--", user.file("Selection.7Z")});
  unpack.waitForFinished();
  EXPECT_EQ(idsIn(readBytes(user.file("out/Selection.xml")), "Profile"), QStringList{"P3"});

  // Closing the progress window after the first profile: no file, said once, the menus unlocked.
  w = openByMenu("mExportTrovalanCollection");
  ASSERT_TRUE(w);
  tickOnly(w, {"Apple (2002)", "Banana (2003)"});
  QObject::connect(shown()->progress(), &QProgressBar::valueChanged, shown(), [&](int done) {
    if (done == 1) shown()->close();
  });
  const auto lockable = [&] {
    QList<bool> states;
    for (const char* item : {"mFile", "mEditSeries", "mAddSeries"}) states << main->menuItem(item)->isEnabled();
    return states;
  };
  prompts.answer(user.file("stopped.xml"));
  EXPECT_TRUE(run(w));
  QObject::disconnect(shown()->progress(), nullptr, shown(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(user.file("stopped.xml")));
  EXPECT_TRUE(messages().contains("The export was stopped; no file was written.\r\nNo file was made: " +
                                  user.file("stopped.xml")))
      << messages().join(" | ").toStdString();
  EXPECT_TRUE(main->isEnabled());
  EXPECT_EQ(lockable(), (QList<bool>{true, true, true}));

  // Cancel in the save dialog closes the window in this mode.
  w = openByMenu("mExportTrovalanCollection");
  ASSERT_TRUE(w);
  prompts.cancel();
  EXPECT_TRUE(run(w));
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(ProfileExportTest, SingleProfilesSayWhatFailed) {
  // A target that cannot be written is said before any profile is written.
  QStringList steps;
  QObject::connect(shown()->progress(), &QProgressBar::valueChanged, shown(),
                   [&] { steps << shown()->labelProgress()->text(); });
  EXPECT_FALSE(ExportSingleProfiles(user.file("missing/x.xml"), {"P1"}, TVDataMode::ExportProfiler3));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("The file cannot be written: " + user.file("missing/x.xml")))
      << messages()[0].toStdString();
  EXPECT_FALSE(steps.contains("Profile 1 of 1"));
  EXPECT_FALSE(shown()->isVisible());

  // A profile deleted meanwhile is passed over and named.
  prompts.asked.clear();
  EXPECT_TRUE(ExportSingleProfiles(user.file("two.xml"), {"P3", "GONE", "P1"}, TVDataMode::ExportTrovalan));
  EXPECT_EQ(idsIn(readBytes(user.file("two.xml")), "Profile"), (QStringList{"P3", "P1"}));
  EXPECT_TRUE(user.readTrace().contains("the profile 'GONE' is no longer in the database"));

  // A failed pack keeps the XML beside the target and says so.
  SevenZipProgramOverride = "/bin/false";
  const bool packed = ExportSingleProfiles(user.file("pack.7z"), {"P1"}, TVDataMode::ExportTrovalan);
  SevenZipProgramOverride.clear();
  EXPECT_FALSE(packed);
  EXPECT_FALSE(QFileInfo::exists(user.file("pack.7z")));
  EXPECT_EQ(idsIn(readBytes(user.file("pack.xml")), "Profile"), QStringList{"P1"});
  EXPECT_TRUE(messages().last().startsWith("The archive could not be made; the XML file was kept: " + user.file("pack.xml")))
      << messages().last().toStdString();
}
