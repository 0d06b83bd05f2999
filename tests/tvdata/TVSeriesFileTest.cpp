// The TV series collection file: the writer's exact text, packing and the
// stop, the import's keys, titles, locks and sections, the single-series form
// and a round trip.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <iostream>

#include "RevisionChains.h"
#include "TVDataFixture.h"
#include "commands/AddRemoveCommands.h"
#include "core/NullMainWindow.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "database/AuditHooks.h"
#include "database/EpisodeOrder.h"
#include "database/RecordOps.h"
#include "exchange/ExchangeSupport.h"
#include "support/SchemaFixture.h"
#include "tvdata/SourceRecord.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVDataRun.h"
#include "tvdata/TVSeriesFile.h"

namespace {

// A TV series file without the records of what the files a collection
// imported said of each episode.
QString withoutSourceRecords(QString text) {
  return text.remove(
      QRegularExpression("\\s*<SourceRecord>.*?</SourceRecord>", QRegularExpression::DotMatchesEverythingOption));
}

// Counts the menu locks and stops the run once n series are done.
struct StoppingProgress : ProgressReporter {
  int stopAfter = -1;
  int value = 0;
  QStringList infos, subInfos;
  void AddInfo(const QString& text, const QString&) override { infos << text; }
  void AddSubInfo(const QString& text) override { subInfos << text; }
  void SetValue(int v) override { value = v; }
  void Pump() override {
    if (stopAfter >= 0 && value >= stopAfter) ProgressAborted = true;
  }
};

struct MenuLocks : NullMainWindow {
  int depth = 0;
  void EnableExport(bool busy) override { depth += busy ? 1 : -1; }
};

struct TVSeriesFileTest : TVDataTest {
  StoppingProgress rec;
  MenuLocks menus;
  QString oldLanguage = LocalLanguage, oldAlternate = AlternateLocalLanguage;

  void SetUp() override {
    TVDataTest::SetUp();
    LocalLanguage = "en-US";
    AlternateLocalLanguage = "en-GB";
    setProgress(&rec);
    setMainWindow(&menus);
  }
  void TearDown() override {
    TVRunClock = nullptr;
    setMainWindow(nullptr);
    setProgress(nullptr);
    LocalLanguage = oldLanguage;
    AlternateLocalLanguage = oldAlternate;
    TVDataTest::TearDown();
  }

  void episode(const QString& series, const QString& season, const QString& no, const QVariant& title,
               const QVariant& runtime, const QString& airdate) {
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Runtime, "
        "Airdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {series + season + no, series, season, no, title, "Orig " + no, runtime, airdate});
  }
  void credit(const QString& ep, int pos, bool cast, const QString& name, const QString& role, int year = 0,
              bool voice = false, bool regular = false) {
    sql("INSERT INTO TVCastCrew (EpisodeID, Position, IsCast, Name, Role, BirthYear, IsVoice, IsUncredited, "
        "IsRegular, IsCreditOnly) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0)",
        {ep, pos, cast ? 1 : 0, name, role, year, voice ? 1 : 0, regular ? 1 : 0});
  }

  // Two series, the second without episodes; the first with two episodes in
  // season 1, one of them bare, and one episode in season 2.
  void fixture() {
    sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, OriginalSortTitle) VALUES "
        "('Key_A', 'Alpha & Co', '?', NULL, 'Alpha')");
    sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, OriginalSortTitle) VALUES "
        "('Key_B', 'Beta', 'Beta DE', 'Beta', 'Beta')");
    episode("Key_A", "1", "02", "", 0, "1899-12-30 00:00:00");
    episode("Key_A", "1", "01", "Pilot", 45, "2010-12-07 00:00:00");
    episode("Key_A", "2", "01", "Return", 50, "2011-01-02 21:00:00");
    sql("UPDATE Episodes SET Overview = 'Line 1' || char(13) || char(10) || 'Line 2', Rating = 'TV-14', "
        "Notes = 'n' WHERE EpisodeID = 'Key_A101'");
    const QString e = "Key_A101";
    credit(e, 1, true, "Main", "[DivGroup]");
    credit(e, 2, true, "Ann Lee", "Main", 1970, false, true);
    credit(e, 3, true, "Bob Ray", "Doctor", 0, true);
    credit(e, 4, true, "", "[DivEnd]");
    credit(e, 5, true, "Cy Dee", "Main");
    credit(e, 1, false, "Dan Ode", "Director", 1960);
    credit(e, 2, false, "Eve Fox", "");
    sql("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Overview')", {e});
    sql("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9) "
        "VALUES (?, '1.78', 'NTSC', NULL, 0, 0, 1)",
        {e});
    sql("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, 'HBO', '')", {e});
    sql("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'Drama')", {e});
    sql("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES (?, 1, 'English', "
        "'Dolby Digital', '5.1')",
        {e});
    sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, 8, 7, 6, 0)", {e});
    sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES (?, 'Fav', 'Mine/Fav')", {e});
    sql("INSERT INTO Users (UserID, IsActive) VALUES ('Tom', 1)");
    sql("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp, Comment) VALUES "
        "(5, ?, 'Tom', 'Watched', '2010-12-07 14:33:10', NULL)",
        {e});
    sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES (?, 'Where', 'Shelf', NULL)",
        {e});
  }

  QString exportText(bool allInfo, const QStringList& ids = {"Key_A", "Key_B"}) {
    const QString path = user.file("tv.xml");
    QString reason;
    EXPECT_TRUE(ExportTVSeries(path, allInfo, ids, &reason)) << reason.toStdString();
    QString text = QString::fromUtf8(readBytes(path));
    text.replace(QRegularExpression("<!-- Exported: [^>]* -->"), "<!-- Exported: X -->");
    text.replace("Trovalan Version " + AppVersion + " ", "Trovalan Version V ");
    return text;
  }
  // The series element of a file's text, for the import.
  static XmlDocument parse(const QString& text) {
    QString error;
    std::optional<XmlDocument> doc = XMLParse(text, &error);
    EXPECT_TRUE(doc) << error.toStdString();
    return doc ? std::move(*doc) : XmlDocument::withRoot("none");
  }
  static bool importAll(const XmlDocument& doc, bool localised = false, QString* reason = nullptr) {
    QString why;
    if (localised) return ImportTVSeries(*doc.root, true, reason ? reason : &why);
    bool ok = true;
    for (const XmlNode* s : doc.root->childElements("Series"))
      ok = ImportTVSeries(*s, false, reason ? reason : &why) && ok;
    return ok;
  }
  bool importText(const QString& seriesXml, QString* reason = nullptr) {
    return importAll(parse("<TRVTVCollection>" + seriesXml + "</TRVTVCollection>"), false, reason);
  }
  QString value(const QString& sqlText, const DbParams& p = {}) { return db().scalar(sqlText, p).toString(); }
  // Every episode as "title|note|crew", in title order: whose note each row
  // holds beside whose data (its crew).
  QString rowsWithCrews() {
    return value(
        "SELECT group_concat(row, ';') FROM (SELECT e.EpisodeTitle || '|' || COALESCE(e.Notes, '') || '|' || "
        "COALESCE((SELECT group_concat(c.Name) FROM TVCastCrew c WHERE c.EpisodeID = e.EpisodeID AND c.IsCast = 0), "
        "'') AS row FROM Episodes e ORDER BY e.EpisodeTitle, e.EpisodeID)");
  }
  // Runs a chain of revisions (RevisionChains.h) from a collection without the
  // series; each revision is read once and imported twice.
  QString runChain(const Chain& chain) {
    RemoveSeriesRows(db());
    const bool pool = chain.setup.pool;
    auto importOnce = [pool, doc = std::make_shared<XmlDocument>(XmlDocument::withRoot("none"))](const QString& text,
                                                                                               bool again) {
      if (!again) *doc = parse(text);
      QString reason;
      return importAll(*doc, pool, &reason) ? QString() : reason;
    };
    return RevisionChain(chain.setup, importOnce, user.path()).run(chain.steps);
  }
};

// The file of the fixture with all info, CR LF line ends but inside the overview.
QString goldenAllInfo() {
  QString text = QStringLiteral(R"GOLDEN(<?xml version="1.0" encoding="utf-8"?>
<!-- Trovalan Version V TVSeries Export -->
<!-- Exported: X -->
<TRVTVCollection>
  <Series>
    <LanguageID>en-US</LanguageID>
    <SeriesID>Key_A</SeriesID>
    <Title>?</Title>
    <SortTitle/>
    <OriginalTitle>Alpha &amp; Co</OriginalTitle>
    <OriginalSortTitle>Alpha</OriginalSortTitle>
    <Seasons>
      <Season>
        <SeasonName>1</SeasonName>
        <Episodes>
          <Episode>
            <EpisodeID>Key_A101</EpisodeID>
            <EpisodeNumber>01</EpisodeNumber>
            <Title>Pilot</Title>
            <OriginalTitle>Orig 01</OriginalTitle>
            <RunningTime>45</RunningTime>
            <Airdate>2010-12-07</Airdate>
            <Overview>Line 1
Line 2</Overview>
            <Rating>TV-14</Rating>
            <Notes>n</Notes>
            <Locks>
              <LockName>Overview</LockName>
            </Locks>
            <VideoFormat>
              <AspectRatio>1.78</AspectRatio>
              <VideoStandard>NTSC</VideoStandard>
              <LetterBox/>
              <PanAndScan>False</PanAndScan>
              <FullFrame>False</FullFrame>
              <Anamorphic>True</Anamorphic>
            </VideoFormat>
            <Studios>
              <Studio>
                <Name>HBO</Name>
              </Studio>
            </Studios>
            <Genres>
              <Genre>Drama</Genre>
            </Genres>
            <AudioFormats>
              <AudioFormat>
                <TrackNumber>1</TrackNumber>
                <Language>English</Language>
                <Compression>Dolby Digital</Compression>
                <Channels>5.1</Channels>
              </AudioFormat>
            </AudioFormats>
            <Review>
              <Film>8</Film>
              <Video>7</Video>
              <Audio>6</Audio>
              <Extras>0</Extras>
            </Review>
            <Tags>
              <Tag>
                <TagName>Fav</TagName>
                <FullyQualifiedName>Mine/Fav</FullyQualifiedName>
              </Tag>
            </Tags>
            <Events>
              <Event>
                <User>Tom</User>
                <EventType>Watched</EventType>
                <TimeStamp>2010-12-07T14:33:10.000Z</TimeStamp>
              </Event>
            </Events>
            <AdditionalInfos>
              <Info>
                <InfoName>Where</InfoName>
                <InfoValue>Shelf</InfoValue>
              </Info>
            </AdditionalInfos>
            <Cast>
              <CastMember>
                <Name>Main</Name>
                <Role>[DivGroup]</Role>
              </CastMember>
              <CastMember>
                <Name>Ann Lee</Name>
                <BirthYear>1970</BirthYear>
                <IsRegular>True</IsRegular>
              </CastMember>
              <CastMember>
                <Name>Bob Ray</Name>
                <Role>Doctor</Role>
                <IsVoice>True</IsVoice>
              </CastMember>
              <CastMember>
                <Name/>
                <Role>[DivEnd]</Role>
              </CastMember>
              <CastMember>
                <Name>Cy Dee</Name>
                <Role>Main</Role>
              </CastMember>
            </Cast>
            <Crew>
              <CrewMember>
                <Name>Dan Ode</Name>
                <Role>Director</Role>
                <BirthYear>1960</BirthYear>
              </CrewMember>
              <CrewMember>
                <Name>Eve Fox</Name>
                <Role/>
              </CrewMember>
            </Crew>
          </Episode>
          <Episode>
            <EpisodeID>Key_A102</EpisodeID>
            <EpisodeNumber>02</EpisodeNumber>
            <OriginalTitle>Orig 02</OriginalTitle>
            <Cast/>
            <Crew/>
          </Episode>
        </Episodes>
      </Season>
      <Season>
        <SeasonName>2</SeasonName>
        <Episodes>
          <Episode>
            <EpisodeID>Key_A201</EpisodeID>
            <EpisodeNumber>01</EpisodeNumber>
            <Title>Return</Title>
            <OriginalTitle>Orig 01</OriginalTitle>
            <RunningTime>50</RunningTime>
            <Airdate>2011-01-02T21:00:00.000Z</Airdate>
            <Cast/>
            <Crew/>
          </Episode>
        </Episodes>
      </Season>
    </Seasons>
  </Series>

  <Series>
    <LanguageID>en-US</LanguageID>
    <SeriesID>Key_B</SeriesID>
    <Title>Beta DE</Title>
    <SortTitle>Beta</SortTitle>
    <OriginalTitle>Beta</OriginalTitle>
    <OriginalSortTitle>Beta</OriginalSortTitle>
    <Seasons/>
  </Series>
</TRVTVCollection>)GOLDEN");
  text += "\n";
  text.replace("\n", "\r\n");
  text.replace("Line 1\r\nLine 2", "Line 1\nLine 2");
  return text;
}

// The same without the personal data of the one episode that has them.
QString goldenPlain() {
  QString text = goldenAllInfo();
  const int from = text.indexOf("            <Overview>");
  const int to = text.indexOf("            <Cast>", from);
  return text.remove(from, to - from);
}

const char* kOneSeries = R"(<Series><LanguageID>en-US</LanguageID><SeriesID>%1</SeriesID>
  <Title>T</Title><SortTitle>ST</SortTitle><OriginalTitle>O</OriginalTitle><OriginalSortTitle>OS</OriginalSortTitle>
  <Seasons><Season><SeasonName>1</SeasonName><Episodes>%2</Episodes></Season></Seasons></Series>)";

QString oneSeries(const QString& id, const QString& episodes) {
  return QString::fromLatin1(kOneSeries).arg(id, episodes);
}

}  // namespace

TEST_F(TVSeriesFileTest, WritesTheFileExactlyWithAndWithoutAllInfo) {
  fixture();
  EXPECT_EQ(exportText(true).toStdString(), goldenAllInfo().toStdString());
  EXPECT_EQ(exportText(false).toStdString(), goldenPlain().toStdString());
  EXPECT_EQ(menus.depth, 0);
  // Each series is announced by its display title.
  EXPECT_TRUE(rec.infos.contains("?"));
}

TEST_F(TVSeriesFileTest, ListOrderIsFileOrderAndNoIdWritesNothing) {
  fixture();
  const QString text = exportText(false, {"Key_B", "Key_A"});
  EXPECT_LT(text.indexOf("<SeriesID>Key_B<"), text.indexOf("<SeriesID>Key_A<"));
  const QString path = user.file("none.xml");
  EXPECT_TRUE(ExportTVSeries(path, false, {}));
  EXPECT_FALSE(QFile::exists(path));
}

// Seasons and episodes are written as people read them: numbers as numbers,
// a name such as "Pilot" after them.
TEST_F(TVSeriesFileTest, SeasonsAndEpisodesAreWrittenInNumberOrder) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_N', 'N', 'N')");
  for (const char* season : {"10", "2", "1"})
    for (const char* no : {"11", "Pilot", "2", "1", "10"})
      sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES (?, 'Key_N', ?, ?)",
          {QString("N") + season + "_" + no, QString(season), QString(no)});
  const QString text = exportText(false, {"Key_N"});
  QStringList order;
  static const QRegularExpression field("<(SeasonName|EpisodeNumber)>([^<]*)<");
  for (auto it = field.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    order << (m.captured(1) == "SeasonName" ? "S" : "") + m.captured(2);
  }
  const QString season = "1,2,10,11,Pilot";
  EXPECT_EQ(order.join(','), "S1," + season + ",S2," + season + ",S10," + season) << text.toStdString();
}

TEST_F(TVSeriesFileTest, SevenZipTargetHoldsTheXmlAndLeavesNoTemporaryFile) {
  fixture();
  const QString archive = user.file("S.7z");
  QString reason;
  ASSERT_TRUE(ExportTVSeries(archive, false, {"Key_A"}, &reason)) << reason.toStdString();
  EXPECT_FALSE(QFile::exists(QDir(TempDataFolder).filePath("S.xml")));
  const QString folder = Extract7zToNewFolder(archive, user.path());
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"S.xml"});
  EXPECT_TRUE(QString::fromUtf8(readBytes(folder + "S.xml")).contains("<SeriesID>Key_A</SeriesID>"));
}

TEST_F(TVSeriesFileTest, StopDuringTheSecondOfThreeKeepsTheEarlierFile) {
  fixture();
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_C', 'Gamma', '')");
  const QString path = user.file("stop.xml");
  writeBytes(path, "old");
  rec.stopAfter = 2;
  QString reason;
  EXPECT_FALSE(ExportTVSeries(path, false, {"Key_A", "Key_B", "Key_C"}, &reason));
  EXPECT_EQ(reason, "The export was stopped; no file was written.\r\nThe file keeps what it held before: " + path);
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(menus.depth, 0);
}

// The progress window's Stop during a long series ends its import: nothing of
// it is stored, and the stop is no failure to report. A short series is
// whole before the import looks at Stop.
TEST_F(TVSeriesFileTest, StopDuringALongSeriesLeavesItAsItWas) {
  auto series = [](int episodes) {
    QString list;
    for (int i = 1; i <= episodes; ++i)
      list += QString("<Episode><EpisodeNumber>%1</EpisodeNumber><Title>Part %1</Title></Episode>").arg(i);
    return oneSeries("Key_Long", list);
  };
  rec.stopAfter = 0;  // Stop is pressed before the import looks
  QString reason;
  EXPECT_TRUE(importText(series(150), &reason)) << reason.toStdString();
  EXPECT_EQ(count("Episodes"), 150);
  EXPECT_FALSE(importText(series(1000), &reason));
  EXPECT_EQ(reason, "Stopped");
  EXPECT_TRUE(ProgressAborted);
  // The series is as the first import left it: no episode, record or credit more.
  EXPECT_EQ(count("Episodes"), 150);
  EXPECT_EQ(count("MetaInfo"), 150);
  // Stop is looked at while the file's episodes are read as well: the
  // reading ends before the episode without its number, the last one.
  QString broken = series(1000);
  broken.replace("<EpisodeNumber>1000</EpisodeNumber>", "");
  EXPECT_FALSE(importText(broken, &reason));
  EXPECT_EQ(reason, "Stopped");
  EXPECT_EQ(count("Episodes"), 150);
  ResetProgressAborted();
}

// A short series with a long cast answers Stop too: into a new collection,
// and over the series stored before (its episode keeps its cast).
TEST_F(TVSeriesFileTest, StopDuringAShortSeriesWithALongCastLeavesItAsItWas) {
  auto series = [](int castSize) {
    QString cast;
    for (int i = 0; i < castSize; ++i) cast += QString("<CastMember><Name>Name %1</Name></CastMember>").arg(i);
    return oneSeries("Key_Cast", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>One</Title><Cast>" + cast +
                                     "</Cast></Episode>");
  };
  QString reason;
  rec.stopAfter = 0;  // Stop is pressed before the import looks
  EXPECT_FALSE(importText(series(10000), &reason));
  EXPECT_EQ(reason, "Stopped");
  EXPECT_EQ(count("Episodes"), 0);
  ResetProgressAborted();
  rec.stopAfter = -1;
  ASSERT_TRUE(importText(series(3), &reason)) << reason.toStdString();
  rec.stopAfter = 0;
  EXPECT_FALSE(importText(series(10000), &reason));
  EXPECT_EQ(reason, "Stopped");
  EXPECT_EQ(count("TVCastCrew"), 3);
  ResetProgressAborted();
}

// Stop asked at a look at it that when picks (counted, never timed); the
// credits written when it was asked.
struct StopAtLook : ProgressReporter {
  std::function<bool()> when;
  int looks = 0;
  qlonglong creditsAtStop = -1;
  void Pump() override {
    ++looks;
    if (ProgressAborted || !when || !when()) return;
    ProgressAborted = true;
    creditsAtStop = CurrentDatabase->scalar("SELECT COUNT(*) FROM TVCastCrew").toLongLong();
  }
};

// Stop is answered while credits are written, within a bounded number of
// them however they fall into episodes: one episode's long cast, and a few
// casts each shorter than that bound, Stop asked at the first look after a
// credit is written. Nothing of the series stays.
TEST_F(TVSeriesFileTest, StopIsAnsweredWhileTheCreditsAreWritten) {
  auto series = [](int episodes, int castSize) {
    QString list;
    for (int e = 1; e <= episodes; ++e) {
      list += QString("<Episode><EpisodeNumber>%1</EpisodeNumber><Title>Part %1</Title><Cast>").arg(e);
      for (int i = 0; i < castSize; ++i) list += QString("<CastMember><Name>Name %1-%2</Name></CastMember>").arg(e).arg(i);
      list += "</Cast></Episode>";
    }
    return oneSeries("Key_Cast", list);
  };
  struct Case {
    int episodes, castSize;
  } cases[] = {{1, 6000}, {4, 1500}};
  for (const Case& c : cases) {
    StopAtLook stop;
    stop.when = [] { return CurrentDatabase->scalar("SELECT COUNT(*) FROM TVCastCrew").toLongLong() > 0; };
    setProgress(&stop);
    QString reason;
    EXPECT_FALSE(importText(series(c.episodes, c.castSize), &reason)) << c.episodes;
    setProgress(&rec);
    EXPECT_EQ(reason, "Stopped") << c.episodes;
    // Before the series' cast was whole.
    EXPECT_GT(stop.creditsAtStop, 0) << c.episodes;
    EXPECT_LT(stop.creditsAtStop, c.episodes * c.castSize) << c.episodes;
    EXPECT_EQ(count("TVCastCrew"), 0) << c.episodes;
    EXPECT_EQ(count("Episodes"), 0) << c.episodes;
    ResetProgressAborted();
  }
}

// Stop is answered while a few episodes' many IDs are gone through: a
// collection's own file of forty episodes whose records hold 64 IDs each,
// over the series stored before, stops at the first look and leaves the
// series as it was (without the IDs, so short a series is whole before the
// import looks at Stop).
TEST_F(TVSeriesFileTest, StopIsAnsweredAmongManyIds) {
  auto series = [](int ids) {
    QString list;
    for (int e = 1; e <= 40; ++e) {
      list += QString("<Episode><EpisodeID>tt%1</EpisodeID><EpisodeNumber>%1</EpisodeNumber><Title>Part %1</Title>")
                  .arg(e);
      if (ids > 0) {
        list += "<SourceRecord>";
        for (int k = 0; k < ids; ++k) list += QString("<SourceID>tt%1-%2</SourceID>").arg(e).arg(k);
        list += QString("<SourceSeason>1</SourceSeason><SourceNumber>%1</SourceNumber></SourceRecord>").arg(e);
      }
      list += "</Episode>";
    }
    return oneSeries("Key_Ids", list);
  };
  QString reason;
  ASSERT_TRUE(importText(series(0), &reason)) << reason.toStdString();
  const QString before = value("SELECT group_concat(ProfileID || InfoValue, ';') FROM MetaInfo");
  rec.stopAfter = 0;  // Stop is pressed before the import looks
  ASSERT_TRUE(importText(series(0), &reason)) << reason.toStdString();
  EXPECT_FALSE(importText(series(64), &reason));
  EXPECT_EQ(reason, "Stopped");
  EXPECT_EQ(count("Episodes"), 40);
  EXPECT_TRUE(value("SELECT group_concat(ProfileID || InfoValue, ';') FROM MetaInfo") == before);
  ResetProgressAborted();
}

// Two episodes of a collection's own file whose records both hold a further
// ID (beyond the two an episode gives as its own and its source's): it names
// neither (not the row whose record holds it), and neither's record keeps it.
TEST_F(TVSeriesFileTest, AFurtherIdTwoEpisodesCarryNamesNoneOfThem) {
  auto episode = [](int n, const QString& title, const QString& more) {
    return QString("<Episode><EpisodeID>tt%1</EpisodeID><EpisodeNumber>%1</EpisodeNumber><Title>%2</Title>"
                   "<SourceRecord><SourceID>tt%1</SourceID><SourceID>src%1</SourceID><SourceID>%3</SourceID>"
                   "<SourceSeason>1</SourceSeason><SourceNumber>%1</SourceNumber><SourceTitle>%2</SourceTitle>"
                   "</SourceRecord></Episode>")
        .arg(n)
        .arg(title, more);
  };
  ASSERT_TRUE(importText(oneSeries("Key_F", episode(1, "One", "shared"))));
  ASSERT_TRUE(importText(oneSeries("Key_F", episode(2, "Two", "Shared") + episode(3, "Three", "SHARED"))));
  EXPECT_EQ(value("SELECT group_concat(EpisodeID || '=' || EpisodeTitle, ';') FROM (SELECT * FROM Episodes "
                  "ORDER BY EpisodeID)"),
            "tt1=One;tt2=Two;tt3=Three");
  for (const char* id : {"tt2", "tt3"}) {
    const std::optional<SourceRecord> r = ReadSourceRecord(db(), id);
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(r->ids.list(), (QStringList{id, QString(id).replace("tt", "src")})) << id;
  }
}

TEST_F(TVSeriesFileTest, FailedBuildKeepsTheOldFileAndUnlocks) {
  fixture();
  const QString path = user.file("keep.xml");
  writeBytes(path, "old");
  sql("DROP TABLE TVCastCrew");
  QString reason;
  EXPECT_FALSE(ExportTVSeries(path, false, {"Key_A"}, &reason));
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_EQ(readBytes(path), QByteArray("old"));
  EXPECT_EQ(menus.depth, 0);
}

TEST_F(TVSeriesFileTest, SeriesKeysAndTitlesByLanguage) {
  struct Case {
    const char* id;
    const char* language;  // nullptr: no LanguageID
    const char* key;
    const char* title;
    const char* sortTitle;
  } cases[] = {
      {"123", "en-US", "Key_123", "T", "ST"},
      {"Key_7", "en-GB", "Key_7", "T", "ST"},
      {"key_123", "en-US", "Key_key_123", "T", "ST"},
      {"9", "EN-us", "Key_9", "", ""},
      {"10", "de-DE", "Key_10", "", ""},
      {"11", nullptr, "Key_11", "", ""},
  };
  for (const Case& c : cases) {
    QString xml = oneSeries(c.id, "<Episode><EpisodeNumber>1</EpisodeNumber><Title>ET</Title>"
                                  "<OriginalTitle>EO</OriginalTitle></Episode>");
    if (!c.language) xml.remove("<LanguageID>en-US</LanguageID>");
    else xml.replace("en-US", c.language);
    ASSERT_TRUE(importText(xml)) << c.id;
    EXPECT_EQ(value("SELECT Title FROM TVSeries WHERE SeriesID = ?", {c.key}), c.title) << c.id;
    EXPECT_EQ(value("SELECT SortTitle FROM TVSeries WHERE SeriesID = ?", {c.key}), c.sortTitle) << c.id;
    EXPECT_EQ(value("SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = ?", {QString(c.key) + "11"}),
              c.title[0] ? "ET" : "")
        << c.id;
  }
  // Without SortTitle the original sort title stands in.
  ASSERT_TRUE(importText(oneSeries("20", "").remove("<SortTitle>ST</SortTitle>")));
  EXPECT_EQ(value("SELECT SortTitle FROM TVSeries WHERE SeriesID = 'Key_20'"), "OS");
}

TEST_F(TVSeriesFileTest, EpisodeTitleFromLocalTitleTitleOrOriginal) {
  struct Case {
    const char* episode;
    const char* language;
    const char* title;
    const char* recorded;  // the title its record keeps (nullptr: none, the file gave none)
  } cases[] = {
      {"<LocalTitle><de-DE>Hallo</de-DE><en-US>Hello</en-US></LocalTitle><Title>X</Title>", "en-US", "Hello", "Hello"},
      {"<LocalTitle><de-DE>Hallo</de-DE></LocalTitle><Title>X</Title>", "en-US", "", nullptr},
      {"<LocalTitle><de-DE>Hallo</de-DE></LocalTitle>", "de-DE", "Hallo", "Hallo"},
      {"<Title>X</Title>", "en-US", "X", "X"},
      {"", "en-US", "EO", nullptr},
      {"", "de-DE", "", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    LocalLanguage = c.language;
    const QString id = QString::number(++n);
    ASSERT_TRUE(importText(oneSeries(id, QString("<Episode><EpisodeNumber>1</EpisodeNumber>") + c.episode +
                                             "<OriginalTitle>EO</OriginalTitle></Episode>")));
    EXPECT_EQ(value("SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = ?", {"Key_" + id + "11"}), c.title)
        << c.episode << " " << c.language;
    const QJsonValue recorded =
        QJsonDocument::fromJson(value("SELECT InfoValue FROM MetaInfo WHERE ProfileID = ? AND InfoName = "
                                      "'SourceRecord'",
                                      {"Key_" + id + "11"})
                                    .toUtf8())
            .object()
            .value("title");
    EXPECT_EQ(recorded.isUndefined() ? "(none)" : recorded.toString(), c.recorded ? c.recorded : "(none)")
        << c.episode << " " << c.language;
  }
}

TEST_F(TVSeriesFileTest, EveryLockKeepsItsColumnOrSection) {
  const char* full = R"(<Episode><EpisodeNumber>1</EpisodeNumber><Title>NewT</Title>
    <OriginalTitle>NewO</OriginalTitle><RunningTime>99</RunningTime><Airdate>2020-01-02</Airdate>
    <Overview>NewOv</Overview><Notes>NewN</Notes><Rating>R</Rating><RatingSystem>RS</RatingSystem>
    <RatingDetails>RD</RatingDetails><Season>1</Season>
    <Review><Film>9</Film></Review><Features><Feature>F2</Feature></Features><Genres><Genre>G2</Genre></Genres>
    <Cast><CastMember><Name>Old Cast</Name><Role>R</Role></CastMember><CastMember><Name>New Cast</Name><Role>R</Role>
    </CastMember></Cast><Crew><CrewMember><Name>New Crew</Name><Role>Director</Role></CrewMember></Crew></Episode>)";
  struct Case {
    const char* lock;
    const char* sql;  // a value that must stay as stored
    const char* kept;
  } cases[] = {
      {"Title", "SELECT EpisodeTitle FROM Episodes", "OldT"},
      {"OriginalTitle", "SELECT EpisodeOriginalTitle FROM Episodes", "OldO"},
      {"RunningTime", "SELECT Runtime FROM Episodes", "10"},
      {"AirDate", "SELECT Airdate FROM Episodes", "2000-01-01 00:00:00"},
      {"Overview", "SELECT Overview FROM Episodes", "OldOv"},
      {"Notes", "SELECT Notes FROM Episodes", "OldN"},
      {"Rating", "SELECT Rating || RatingSystem || RatingDetails FROM Episodes", "abc"},
      {"Cast", "SELECT group_concat(Name) FROM TVCastCrew WHERE IsCast = 1", "Old Cast"},
      {"Crew", "SELECT group_concat(Name) FROM TVCastCrew WHERE IsCast = 0", "Old Crew"},
      {"Reviews", "SELECT Film FROM Reviews", "3"},
      {"Features", "SELECT group_concat(Feature) FROM Features", "F1"},
      {"genres", "SELECT group_concat(Genre) FROM Genres", "G1"},
      {"Entire", "SELECT EpisodeTitle || Overview || (SELECT Name FROM TVCastCrew WHERE IsCast = 1) FROM Episodes",
       "OldTOldOvOld Cast"},
  };
  for (const Case& c : cases) {
    for (const char* t : {"Episodes", "TVCastCrew", "Reviews", "Features", "Genres", "Locks", "TVSeries"})
      sql(QString("DELETE FROM ") + t);
    const QString e = "Key_111";
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Runtime, "
        "Airdate, Overview, Notes, Rating, RatingSystem, RatingDetails) VALUES (?, 'Key_1', '1', '1', 'OldT', 'OldO', "
        "10, '2000-01-01 00:00:00', 'OldOv', 'OldN', 'a', 'b', 'c')",
        {e});
    credit(e, 1, true, "Old Cast", "X");
    credit(e, 2, false, "Old Crew", "Writer");
    sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES (?, 3, 0, 0, 0)", {e});
    sql("INSERT INTO Features (ProfileID, Feature) VALUES (?, 'F1')", {e});
    sql("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'G1')", {e});
    sql("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)", {e, QString(c.lock)});
    ASSERT_TRUE(importText(oneSeries("1", full))) << c.lock;
    EXPECT_EQ(value(c.sql), c.kept) << c.lock;
    if (QString(c.lock) != "Entire") {
      EXPECT_EQ(value("SELECT EpisodeTitle || Runtime FROM Episodes"), QString(c.lock) == "Title" ? "OldT99"
                : QString(c.lock) == "RunningTime" ? "NewT10" : "NewT99")
          << c.lock;
    }
  }
}

TEST_F(TVSeriesFileTest, SeriesLocksAndNewEpisodesUnderFieldLocks) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_1', 'Stored', 'Stored')");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'Title')");
  // Field locks of a key that has no episode yet hold nothing back.
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_111', 'Title'), ('Key_111', 'Overview')");
  ASSERT_TRUE(importText(oneSeries("1", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>ET</Title>"
                                        "<Overview>Ov</Overview></Episode>")));
  EXPECT_EQ(value("SELECT Title || OriginalTitle FROM TVSeries"), "StoredStored");
  EXPECT_EQ(value("SELECT EpisodeTitle || Overview FROM Episodes WHERE EpisodeID = 'Key_111'"), "ETOv");

  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_2', 'entire')");
  ASSERT_TRUE(importText(oneSeries("2", "<Episode><EpisodeNumber>1</EpisodeNumber></Episode>")));
  EXPECT_EQ(count("TVSeries"), 1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM Episodes WHERE SeriesID = 'Key_2'"), "0");
}

TEST_F(TVSeriesFileTest, AbsentValuesKeepStoredOnesAndEmptyOnesClear) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle) VALUES ('Key_1', 'O', 'Mine', 'MySort')");
  sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, Overview, Notes, Rating, Runtime, "
      "Airdate) VALUES ('Key_111', 'Key_1', '1', '1', 'Kept', 'Ov', 'N', 'R', 40, '2001-02-03 00:00:00')");
  credit("Key_111", 1, false, "Crew Kept", "Director");
  credit("Key_111", 2, true, "Cast Gone", "X");
  // Written in another language, without all info, no cast and no crew.
  QString xml = oneSeries("1", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>Fremd</Title>"
                               "<Notes/><RunningTime>abc</RunningTime><Airdate>2010-12-07T14:33:10.000Z</Airdate>"
                               "</Episode>");
  xml.replace("en-US", "de-DE");
  ASSERT_TRUE(importText(xml));
  EXPECT_EQ(value("SELECT Title || '|' || SortTitle FROM TVSeries"), "Mine|MySort");
  EXPECT_EQ(value("SELECT EpisodeTitle || '|' || Overview || '|' || Notes || '|' || Rating || '|' || Runtime || '|' "
                  "|| Airdate FROM Episodes"),
            "Kept|Ov||R|0|2010-12-07 14:33:10");
  EXPECT_EQ(value("SELECT group_concat(Name) FROM TVCastCrew"), "Crew Kept");
  EXPECT_TRUE(user.readTrace().contains("RunningTime"));
}

TEST_F(TVSeriesFileTest, SectionsEventsAndASecondImport) {
  const char* ep = R"(<Episode><EpisodeNumber>1</EpisodeNumber><Season>S2</Season>
    <Events><Event><User>Ann</User><EventType>Watched</EventType><TimeStamp>2010-12-07T14:33:10.000Z</TimeStamp>
      <Comment>c</Comment></Event><Event><User>Ann</User><EventType>Borrowed</EventType><TimeStamp/></Event></Events>
    <AdditionalInfos><Info><InfoName>N</InfoName><InfoValue>V</InfoValue></Info></AdditionalInfos>
    <VideoFormat><AspectRatio>1.85</AspectRatio><LetterBox>True</LetterBox><Anamorphic>-1</Anamorphic></VideoFormat>
    <AudioFormats><AudioFormat><TrackNumber>x</TrackNumber><Language>English</Language></AudioFormat></AudioFormats>
    <Review><Film>8</Film><Video>bad</Video></Review>
    <Tags><Tag><TagName>T</TagName><FullyQualifiedName>A/T</FullyQualifiedName></Tag></Tags>
    <Studios><Studio><Name>HBO</Name></Studio></Studios><Subtitles><Subtitle>German</Subtitle></Subtitles>
    </Episode>)";
  ASSERT_TRUE(importText(oneSeries("1", ep)));
  // The episode's own season keys it.
  EXPECT_EQ(value("SELECT EpisodeID || '|' || Season FROM Episodes"), "Key_1S21|S2");
  const QString e = "Key_1S21";
  const QStringList first = DumpAllRows(db());
  EXPECT_EQ(value("SELECT group_concat(EventTimeStamp || ' ' || EventType, ';') FROM (SELECT * FROM Events "
                  "ORDER BY EventType)"),
            "1899-12-30 00:00:00 Borrowed;2010-12-07 14:33:10 Watched");
  EXPECT_EQ(value("SELECT UserID || IsActive FROM Users"), "Ann1");
  EXPECT_EQ(value("SELECT AspectRatio || LetterBox || PanAndScan || F16X9 FROM VideoFormat"), "1.85101");
  EXPECT_EQ(value("SELECT OrderPos || Language FROM AudioFormats"), "1English");
  EXPECT_EQ(value("SELECT Film || Video FROM Reviews"), "80");
  EXPECT_EQ(value("SELECT InfoName || InfoValue FROM AdditionalInfo WHERE ProfileID = ?", {e}), "NV");
  EXPECT_EQ(value("SELECT Studio || Type FROM Studios"), "HBO");
  const QString ids = value("SELECT group_concat(EventID) FROM Events");

  ASSERT_TRUE(importText(oneSeries("1", ep)));
  QStringList second = DumpAllRows(db());
  EXPECT_NE(value("SELECT group_concat(EventID) FROM Events"), ids);
  auto withoutEvents = [](QStringList rows) {
    rows.removeIf([](const QString& r) { return r.startsWith("Events:"); });
    return rows;
  };
  EXPECT_EQ(withoutEvents(second), withoutEvents(first));
  EXPECT_EQ(count("Events"), 2);
}

TEST_F(TVSeriesFileTest, MissingRequiredElementLeavesTheSeriesAsItWas) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_1', 'O', 'Stored')");
  const QStringList before = DumpAllRows(db());
  for (const QString& broken :
       {oneSeries("1", "<Episode><EpisodeNumber>1</EpisodeNumber></Episode><Episode><Title>no number</Title>"
                       "</Episode>"),
        oneSeries("1", "").remove("<OriginalTitle>O</OriginalTitle>"),
        QString("<Series><SeriesID>1</SeriesID><OriginalTitle>New</OriginalTitle></Series>")}) {
    QString reason;
    EXPECT_FALSE(importText(broken, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(DumpAllRows(db()), before);
  }
}

TEST_F(TVSeriesFileTest, SingleSeriesForm) {
  const QString xml = R"(<?xml version="1.0" encoding="utf-8"?>
<Series>
  <SeriesID>77</SeriesID>
  <OriginalTitle>Orig</OriginalTitle>
  <Title>Not read</Title>
  <LocalTitle><de-DE>Deutsch</de-DE><en-US>English</en-US></LocalTitle>
  <LocalSortTitle><en-US>English, The</en-US></LocalSortTitle>
  <Seasons>
    <Season>
      <SeasonName>1</SeasonName>
      <Episodes>
        <Episode>
          <EpisodeNumber>1</EpisodeNumber>
          <OriginalTitle>Pilot</OriginalTitle>
          <LocalTitle><en-US>The Pilot</en-US></LocalTitle>
          <ActorInformation>
            <Airdate>2009-05-06</Airdate>
            <RunningTime>44</RunningTime>
            <Overview>One
Two</Overview>
            <Rating>PG</Rating>
            <Actors>
              <Divider Caption="Leads" Type="Group"/>
              <Actor FirstName="Ann" LastName="Lee" Role="" BirthYear="1970"/>
              <Actor FirstName="Bob" LastName="Ray" Role="Cop" Voice="true"/>
            </Actors>
          </ActorInformation>
          <CreditInformation>
            <Credits>
              <Credit FirstName="Dan" LastName="Ode" CreditType="Direction" CreditSubtype="Director"/>
            </Credits>
          </CreditInformation>
          <Genres><Genre>not read</Genre></Genres>
        </Episode>
        <Episode>
          <EpisodeNumber>2</EpisodeNumber>
          <ActorInformation/>
          <Crew><Credits><Credit FirstName="Eve" LastName="Fox" CreditType="Writing" CreditSubtype="Writer"/></Credits></Crew>
        </Episode>
      </Episodes>
    </Season>
  </Seasons>
</Series>)";
  ASSERT_TRUE(importAll(parse(xml), true));
  EXPECT_EQ(value("SELECT SeriesID || '|' || Title || '|' || SortTitle FROM TVSeries"), "Key_77|English|English, The");
  EXPECT_EQ(value("SELECT EpisodeTitle || '|' || Airdate || '|' || Runtime || '|' || Overview || '|' || Rating "
                  "FROM Episodes WHERE EpisodeNo = '1'"),
            "The Pilot|2009-05-06 00:00:00|44|One\r\nTwo|PG");
  EXPECT_EQ(value("SELECT group_concat(Name || '=' || Role || IsVoice, ';') FROM (SELECT * FROM TVCastCrew "
                  "WHERE IsCast = 1 ORDER BY Position)"),
            "Leads=[DivGroup]0;Ann Lee=Leads0;Bob Ray=Cop1");
  EXPECT_EQ(value("SELECT group_concat(Name, ';') FROM TVCastCrew WHERE IsCast = 0 ORDER BY EpisodeID"),
            "Dan Ode;Eve Fox");
  EXPECT_EQ(count("Genres"), 0);
}

TEST_F(TVSeriesFileTest, RoundTripAndOneAuditPerChangedEpisode) {
  fixture();
  const QString text = exportText(true, {"Key_A", "Key_B"});
  // What the file cannot tell apart or does not carry back: Null from empty,
  // the locks; an untitled episode takes its original title under en-US.
  sql("DELETE FROM Locks");
  sql("UPDATE VideoFormat SET LetterBox = 0");
  sql("UPDATE Episodes SET EpisodeTitle = EpisodeOriginalTitle WHERE EpisodeTitle = ''");
  const QStringList rows = DumpAllRows(db());
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  QStringList audits;
  const AuditHook old = SetAuditHook([&](const QString& kind, const QString& id, const QString& comment) {
    audits << kind + " " + id + " " + comment;
  });
  const bool oldAudit = SVNAuditEnabled;
  SVNAuditEnabled = true;
  EXPECT_TRUE(importAll(parse(text)));
  // Into an empty database only cast and crew change; now every episode exists.
  EXPECT_EQ(audits.size(), 3);
  audits.clear();
  EXPECT_TRUE(importAll(parse(text)));
  SVNAuditEnabled = oldAudit;
  SetAuditHook(old);
  EXPECT_EQ(audits, (QStringList{"AuditEpisodeProfiles Key_A101 Update Episode",
                                 "AuditEpisodeProfiles Key_A102 Update Episode",
                                 "AuditEpisodeProfiles Key_A201 Update Episode"}));
  // The fixture's rows were never imported: what the import keeps of what
  // the file said of each episode is new, and stays as the second import found it.
  auto withoutEventIds = [](QStringList r) {
    r.removeIf([](const QString& row) { return row.contains("]|[SourceRecord]|["); });
    for (QString& row : r) {
      if (row.startsWith("Events:")) row = row.section('|', 1);
      row.replace("<null>", "[]");
    }
    return r;
  };
  EXPECT_EQ(withoutEventIds(DumpAllRows(db())).join("\n").toStdString(), withoutEventIds(rows).join("\n").toStdString());
}

// The fixture as the user may have made it: episodes renumbered or moved to
// another season, the same with locks, and one season and number held twice
// beside an episode whose season and number join alike. Its own file (with all
// info) read back changes no row; read into a new collection it gives the same
// episodes and credits, and that collection's file read back here changes no
// row either.
TEST_F(TVSeriesFileTest, RenumberedLockedAndDuplicatedEpisodesComeBackAsTheyAre) {
  struct Case {
    const char* name;
    std::vector<const char*> changes;
  } cases[] = {
      {"as made", {}},
      {"renumbered",
       {"UPDATE Episodes SET EpisodeNo = '2b' WHERE EpisodeID = 'Key_A102'",
        "UPDATE Episodes SET Season = 'Specials' WHERE EpisodeID = 'Key_A201'"}},
      {"locked",
       {"UPDATE Episodes SET EpisodeNo = '2b' WHERE EpisodeID = 'Key_A102'",
        "UPDATE Episodes SET Season = 'Specials', EpisodeNo = '1' WHERE EpisodeID = 'Key_A201'",
        "INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_A102', 'EpisodeNumber'), ('Key_A201', 'SeasonName'), "
        "('Key_A201', 'EpisodeNumber'), ('Key_A201', 'Title')"}},
      {"duplicated",
       {"INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle, Notes) "
        "VALUES ('Key_A101_2', 'Key_A', '10', '1', 'Ten', 'Ten', 'Mine'), ('Key_A101_3', 'Key_A', '1', '01', 'Twin', "
        "'Twin', 'Also mine')",
        "INSERT INTO TVCastCrew (EpisodeID, Position, IsCast, Name, Role, BirthYear) VALUES ('Key_A101_2', 1, 1, "
        "'Ten Cast', 'R', 0), ('Key_A101_3', 1, 1, 'Twin Cast', 'R', 0), ('Key_A101_3', 1, 0, 'Twin Crew', "
        "'Director', 0)"}},
  };
  // Rows as a file carries them: events get new IDs, Null comes back empty;
  // the fixture's rows were never imported, so what the import keeps of what
  // a file said of each episode is new (a collection's own file carries it).
  auto withoutEventIds = [](QStringList r) {
    r.removeIf([](const QString& row) { return row.contains("]|[SourceRecord]|["); });
    for (QString& row : r) {
      if (row.startsWith("Events:")) row = row.section('|', 1);
      row.replace("<null>", "[]");
    }
    return r;
  };
  // The episodes of a file by what they are, not by the IDs a collection gave
  // them nor by what the files it imported said of them.
  auto withoutIds = [](const QString& text) {
    return withoutSourceRecords(text).remove(QRegularExpression("\\s*<EpisodeID>[^<]*</EpisodeID>"));
  };
  for (const Case& c : cases) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    fixture();
    // What the file cannot tell apart: Null from empty; an untitled episode
    // takes its original title under en-US.
    sql("UPDATE VideoFormat SET LetterBox = 0");
    sql("UPDATE Episodes SET EpisodeTitle = EpisodeOriginalTitle WHERE EpisodeTitle = ''");
    for (const char* change : c.changes) sql(change);
    const QString text = exportText(true, {"Key_A", "Key_B"});
    const QString plain = exportText(false, {"Key_A", "Key_B"});
    const QStringList rows = withoutEventIds(DumpAllRows(db()));
    ASSERT_TRUE(importAll(parse(text))) << c.name;
    EXPECT_EQ(withoutEventIds(DumpAllRows(db())).join("\n").toStdString(), rows.join("\n").toStdString()) << c.name;

    std::unique_ptr<Database> mine = Database::openMemory();
    std::swap(mine, CurrentDatabase);
    CreateSchema(*CurrentDatabase);
    ASSERT_TRUE(importAll(parse(text))) << c.name;
    const QStringList other = DumpAllRows(db());
    ASSERT_TRUE(importAll(parse(text))) << c.name;
    EXPECT_EQ(withoutEventIds(DumpAllRows(db())), withoutEventIds(other)) << c.name;
    EXPECT_EQ(withoutIds(exportText(false, {"Key_A", "Key_B"})).toStdString(), withoutIds(plain).toStdString())
        << c.name;
    const QString back = exportText(true, {"Key_A", "Key_B"});
    std::swap(mine, CurrentDatabase);
    ASSERT_TRUE(importAll(parse(back))) << c.name;
    EXPECT_EQ(withoutEventIds(DumpAllRows(db())).join("\n").toStdString(), rows.join("\n").toStdString()) << c.name;
  }
}

// Season and number joined without a separator read alike for different
// episodes (1 + 11 and 11 + 1): each arrives, the first under the joined ID,
// the second with "_2"; a second import finds both again by season and number.
TEST_F(TVSeriesFileTest, EpisodesWhoseJoinedIdsCollideEachArriveOnceAndStay) {
  struct Case {
    const char* seasonA;
    const char* numberA;
    const char* seasonB;
    const char* numberB;
  } cases[] = {
      {"1", "11", "11", "1"}, {"11", "1", "1", "11"}, {"1", "111", "11", "11"}, {"1", "110", "11", "10"},
      {"1", "01", "10", "1"},  // padded and unpadded
      {"1", "5", "1", "5"},    // the file holds one episode twice
  };
  auto ep = [](const char* season, const char* number, const char* who) {
    return QString("<Season><SeasonName>%1</SeasonName><Episodes><Episode><EpisodeNumber>%2</EpisodeNumber>"
                   "<Title>Title %3</Title><Cast><CastMember><Name>Cast %3</Name><Role>R</Role></CastMember></Cast>"
                   "<Crew><CrewMember><Name>Crew %3</Name><Role>Director</Role></CrewMember></Crew>"
                   "</Episode></Episodes></Season>")
        .arg(season, number, who);
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.seasonA) + "/" + c.numberA + " " + c.seasonB + "/" + c.numberB;
    for (const char* t : {"Episodes", "TVCastCrew", "TVSeries"}) sql(QString("DELETE FROM ") + t);
    const QString xml = "<Series><LanguageID>en-US</LanguageID><SeriesID>Key_X</SeriesID><OriginalTitle>X"
                        "</OriginalTitle><Seasons>" +
                        ep(c.seasonA, c.numberA, "A") + ep(c.seasonB, c.numberB, "B") + "</Seasons></Series>";
    ASSERT_TRUE(importText(xml)) << name;
    const QString joinedA = QString("Key_X") + c.seasonA + c.numberA;
    const QString joinedB = QString("Key_X") + c.seasonB + c.numberB;
    const QString idB = joinedB.compare(joinedA, Qt::CaseInsensitive) == 0 ? joinedB + "_2" : joinedB;
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || '=' || Season || '/' || EpisodeNo || ' ' "
                    "|| EpisodeTitle AS row FROM Episodes ORDER BY EpisodeTitle)"),
              QString("%1=%2/%3 Title A;%4=%5/%6 Title B")
                  .arg(joinedA, c.seasonA, c.numberA, idB, c.seasonB, c.numberB))
        << name;
    // Each keeps its own credits.
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT c.Name || ' ' || e.EpisodeTitle AS row FROM "
                    "TVCastCrew c JOIN Episodes e ON e.EpisodeID = c.EpisodeID ORDER BY c.Name)"),
              "Cast A Title A;Cast B Title B;Crew A Title A;Crew B Title B")
        << name;
    const QStringList first = DumpAllRows(db());
    ASSERT_TRUE(importText(xml)) << name;
    EXPECT_EQ(DumpAllRows(db()), first) << name;
  }
}

// "Delete all TV data" leaves the user's discs and locks under the episodes'
// IDs, and beside them what the files said of each episode. They come back to
// that episode only, found by its series, season and number kept apart and
// by its source's IDs, never by a joined ID that two places or two series
// share, and never to an episode of another series that gives the ID.
TEST_F(TVSeriesFileTest, WhatDeleteAllTVDataLeavesComesBackToItsOwnEpisodeOnly) {
  auto ep = [](const QString& season, const QString& number, const QString& title, const QString& id = QString()) {
    return QString("<Season><SeasonName>%1</SeasonName><Episodes><Episode>%4<EpisodeNumber>%2</EpisodeNumber>"
                   "<Title>%3</Title><Cast><CastMember><Name>Cast %3</Name><Role>R</Role></CastMember></Cast>"
                   "</Episode></Episodes></Season>")
        .arg(season, number, title, id.isEmpty() ? QString() : "<EpisodeID>" + id + "</EpisodeID>");
  };
  auto series = [](const QString& key, const QString& seasons) {
    return "<Series><LanguageID>en-US</LanguageID><SeriesID>" + key + "</SeriesID><OriginalTitle>" + key +
           "</OriginalTitle><Seasons>" + seasons + "</Seasons></Series>";
  };
  // Each episode with its discs, by title.
  auto discs = [&] {
    return value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeTitle || ' ' || e.Season || '/' || e.EpisodeNo || "
                 "' ' || COALESCE((SELECT group_concat(ProfileID) FROM Profile2Episodes d WHERE d.EpisodeID = "
                 "e.EpisodeID), '-') AS row FROM Episodes e ORDER BY e.EpisodeTitle)");
  };
  auto discOnEach = [&] {
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc ' || EpisodeTitle, EpisodeID FROM Episodes");
  };
  struct Case {
    const char* name;
    std::vector<QString> first;  // series imported before the delete
    std::vector<QString> later;  // series imported after it
    const char* rows;
  } cases[] = {
      // 1/12 and 11/2 both join to "Key_S112".
      {"a revision renumbers Twelve",
       {series("Key_S", ep("1", "12", "Twelve") + ep("11", "2", "ElevenTwo"))},
       {series("Key_S", ep("1", "13", "Twelve") + ep("11", "2", "ElevenTwo"))},
       "ElevenTwo 11/2 Disc ElevenTwo;Twelve 1/13 Disc Twelve"},
      {"the very same file",
       {series("Key_S", ep("1", "12", "Twelve") + ep("11", "2", "ElevenTwo"))},
       {series("Key_S", ep("1", "12", "Twelve") + ep("11", "2", "ElevenTwo"))},
       "ElevenTwo 11/2 Disc ElevenTwo;Twelve 1/12 Disc Twelve"},
      {"the later place first",
       {series("Key_S", ep("11", "2", "ElevenTwo") + ep("1", "12", "Twelve"))},
       {series("Key_S", ep("1", "12", "Twelve") + ep("11", "2", "ElevenTwo"))},
       "ElevenTwo 11/2 Disc ElevenTwo;Twelve 1/12 Disc Twelve"},
      // "Key_A" + 1/11 and "Key_A1" + 1/1 both join to "Key_A111".
      {"two series whose joined IDs meet, the second alone",
       {series("Key_A", ep("1", "11", "AEleven")), series("Key_A1", ep("1", "1", "AOne"))},
       {series("Key_A1", ep("1", "1", "AOne"))},
       "AOne 1/1 Disc AOne"},
      {"two series whose joined IDs meet, both",
       {series("Key_A", ep("1", "11", "AEleven")), series("Key_A1", ep("1", "1", "AOne"))},
       {series("Key_A1", ep("1", "1", "AOne")), series("Key_A", ep("1", "11", "AEleven"))},
       "AEleven 1/11 Disc AEleven;AOne 1/1 Disc AOne"},
      // Another series' file gives the ID of an episode of "Key_SERC".
      {"another series gives its ID",
       {series("Key_SERC", ep("1", "1", "CeeOne") + ep("1", "2", "CeeTwo"))},
       {series("Key_HY", ep("1", "1", "Hy", "Key_SERC12")),
        series("Key_SERC", ep("1", "1", "CeeOne") + ep("1", "2", "CeeTwo"))},
       "CeeOne 1/1 Disc CeeOne;CeeTwo 1/2 Disc CeeTwo;Hy 1/1 -"},
      // The pool's own IDs bring them back wherever the episodes now stand.
      {"own IDs, renumbered",
       {series("Key_O", ep("1", "1", "OOne", "tt71") + ep("1", "2", "OTwo", "tt72"))},
       {series("Key_O", ep("1", "2", "OOne", "tt71") + ep("1", "1", "OTwo", "tt72"))},
       "OOne 1/2 Disc OOne;OTwo 1/1 Disc OTwo"},
  };
  for (const Case& c : cases) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    for (const QString& xml : c.first) ASSERT_TRUE(importText(xml)) << c.name;
    discOnEach();
    sql("INSERT INTO Locks (ProfileID, LockName) SELECT EpisodeID, 'Entire' FROM Episodes");
    const qlonglong discCount = count("Profile2Episodes");
    ClearAllTVData();
    ASSERT_EQ(count("Episodes"), 0) << c.name;
    for (const QString& xml : c.later) ASSERT_TRUE(importText(xml)) << c.name;
    EXPECT_EQ(discs(), c.rows) << c.name;
    // Nothing is lost: a disc whose episode did not come back waits under its ID.
    EXPECT_EQ(count("Profile2Episodes"), discCount) << c.name;
    const QStringList once = DumpAllRows(db());
    for (const QString& xml : c.later) ASSERT_TRUE(importText(xml)) << c.name;
    EXPECT_EQ(DumpAllRows(db()), once) << c.name << ", the files again";
  }
}

// A record of the wrong shape or types, in the database (as a dump may bring
// it) or in the collection's own file, is no record: the row is compared as
// it stands, the episode as the file gives it. Each record below would put
// the episode elsewhere; read as none, the import finds its row, adds no
// bare copy and keeps the record the file itself gives.
// An episode whose title and cast tell a row, under a built ID that another
// row's record holds, at a third place: the ID and the place say one thing,
// the title and cast another, so it arrives as a new row, and neither stored
// row changes (nor takes the other's ID).
TEST_F(TVSeriesFileTest, ARowTakesNoBuiltIdAnotherRowsRecordHolds) {
  auto ep = [](const char* id, const char* number, const char* title, const char* name) {
    return QString("<Episode><EpisodeID>%1</EpisodeID><EpisodeNumber>%2</EpisodeNumber><Title>%3</Title><Cast>"
                   "<CastMember><Name>%4</Name><Role>R</Role></CastMember></Cast></Episode>")
        .arg(id, number, title, name);
  };
  ASSERT_TRUE(importText(oneSeries("X", ep("Key_X11", "1", "One", "Ann") + ep("Key_X12", "2", "Two", "Bob"))));
  ASSERT_TRUE(importText(oneSeries("X", ep("Key_X12", "5", "One", "Ann"))));
  EXPECT_EQ(value("SELECT group_concat(EpisodeID || ' ' || EpisodeNo || ' ' || EpisodeTitle, ';') FROM Episodes"),
            "Key_X11 1 One;Key_X12 2 Two;Key_X15 5 One");
  const QString recordOfOne =
      value("SELECT InfoValue FROM MetaInfo WHERE ProfileID = 'Key_X11' AND InfoName = 'SourceRecord'");
  EXPECT_TRUE(recordOfOne.contains("Key_X11")) << recordOfOne.toStdString();
  EXPECT_FALSE(recordOfOne.contains("Key_X12")) << recordOfOne.toStdString();
}

// An episode element of a series file: its ID (none where empty), its place
// as "season/number", its title and its cast (names split at commas).
static QString seasonEpisode(const char* id, const char* place, const char* title, const char* cast) {
  QString names;
  for (const QString& name : QString(cast).split(','))
    names += "<CastMember><Name>" + name + "</Name><Role>R</Role></CastMember>";
  return QString("<Episode>%1<Season>%2</Season><EpisodeNumber>%3</EpisodeNumber><Title>%4</Title><Cast>%5</Cast>"
                 "</Episode>")
      .arg(*id ? QString("<EpisodeID>%1</EpisodeID>").arg(id) : QString(), QString(place).section('/', 0, 0),
           QString(place).section('/', 1), title, names);
}

// An episode that moves to another season under its own title keeps its row
// and note where another file gives the ID built here for that row to the
// episode now at its old place (that ID says no more than the row's place),
// and a row without a record is no more taken by another season's episode
// under IDs it was never given than one with a record. Each file twice.
TEST_F(TVSeriesFileTest, AnEpisodeMovedToAnotherSeasonUnderItsTitleKeepsItsRow) {
  const auto ep = seasonEpisode;
  const QString three = ep("", "1/1", "One", "Ann") + ep("", "1/2", "Two", "Ann") + ep("", "1/3", "Three", "Ann");
  struct Case {
    const char* name;
    QString first, second;
    bool withoutRecords;
    const char* rows;  // season/number title|note, in that order
  } cases[] = {
      {"to the specials", three,
       ep("", "1/1", "One", "Ann") + ep("", "1/2", "Two (1)", "Ann") + ep("Key_X13", "1/3", "Two (2)", "Ann") +
           ep("", "0/1", "Three", "Ann"),
       false, "0/1 Three|note of Three;1/1 One|note of One;1/2 Two (1)|note of Two;1/3 Two (2)|"},
      {"to season 2, the others under their built IDs", three,
       ep("Key_X11", "1/1", "One", "Ann") + ep("Key_X12", "1/2", "Two (1)", "Ann") +
           ep("Key_X13", "1/3", "Two (2)", "Ann") + ep("", "2/1", "Three", "Ann"),
       false, "1/1 One|note of One;1/2 Two (1)|note of Two;1/3 Two (2)|;2/1 Three|note of Three"},
      {"rows without a record, another season under built IDs",
       ep("tt8000001", "1/1", "Part One", "Ann,Bob") + ep("tt8000002", "1/2", "Part Two", "Ann,Bob"),
       ep("Key_X21", "2/1", "Part One", "Ann,Bob") + ep("Key_X22", "2/2", "Part Two", "Ann,Bob"), true,
       "1/1 Part One|note of Part One;1/2 Part Two|note of Part Two;2/1 Part One|;2/2 Part Two|"},
  };
  for (const Case& c : cases) {
    RemoveSeriesRows(db());
    ASSERT_TRUE(importText(oneSeries("Key_X", c.first))) << c.name;
    if (c.withoutRecords) sql("DELETE FROM MetaInfo WHERE InfoName = 'SourceRecord'");
    sql("UPDATE Episodes SET Notes = 'note of ' || EpisodeTitle");
    for (int time = 1; time <= 2; ++time) {
      ASSERT_TRUE(importText(oneSeries("Key_X", c.second))) << c.name;
      EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT Season || '/' || EpisodeNo || ' ' || EpisodeTitle || "
                      "'|' || COALESCE(Notes, '') AS row FROM Episodes ORDER BY Season, EpisodeNo)")
                    .toStdString(),
                c.rows)
          << c.name << ", import " << time;
    }
  }
}

// A guest that joins every episode of a file is a regular from the first
// import of that file on, not only once the rows have taken it from the
// file: the same file again reads the casts alike and changes nothing. Here
// a revision without IDs swaps One (with the two-part's guest) and Four,
// both retitled TBA, with a guest in every cast; then the IDs come back with
// another guest in every cast.
TEST_F(TVSeriesFileTest, AGuestJoiningEveryCastReadsAlikeThroughTheSameFileTwice) {
  const auto ep = seasonEpisode;
  const QString first = ep("Key_X0", "0/", "Extra", "Ann") + ep("Key_X11", "1/1", "One", "Ann,Vic") +
                        ep("Key_X12", "1/2", "Two", "Ann,Vic") + ep("Key_X13", "1/3", "Three", "Ann") +
                        ep("Key_X14", "1/4", "Four", "Ann");
  ASSERT_TRUE(importText(oneSeries("Key_X", first)));
  sql("UPDATE Episodes SET Notes = 'note of ' || EpisodeTitle");
  const struct {
    QString text;
    const char* rows;  // ID season/number title|note, by place
  } steps[] = {
      {ep("", "0/", "Extra", "Ann,Gus") + ep("", "1/1", "TBA", "Ann,Gus") + ep("", "1/2", "Two", "Ann,Vic,Gus") +
           ep("", "1/3", "Three", "Ann,Gus") + ep("", "1/4", "TBA", "Ann,Vic,Gus"),
       "Key_X0 0/ Extra|note of Extra;Key_X11 1/1 TBA|note of One;Key_X12 1/2 Two|note of Two;"
       "Key_X13 1/3 Three|note of Three;Key_X14 1/4 TBA|note of Four"},
      {ep("Key_X0", "0/", "Extra", "Ann,Gus,Hal") + ep("Key_X14", "1/1", "TBA", "Ann,Gus,Hal") +
           ep("Key_X12", "1/2", "Two", "Ann,Vic,Gus,Hal") + ep("Key_X13", "1/3", "Three", "Ann,Gus,Hal") +
           ep("Key_X11", "1/4", "TBA", "Ann,Vic,Gus,Hal"),
       "Key_X0 0/ Extra|note of Extra;Key_X14 1/1 TBA|note of Four;Key_X12 1/2 Two|note of Two;"
       "Key_X13 1/3 Three|note of Three;Key_X11 1/4 TBA|note of One"},
  };
  for (size_t step = 0; step < std::size(steps); ++step)
    for (int time = 1; time <= 2; ++time) {
      ASSERT_TRUE(importText(oneSeries("Key_X", steps[step].text)));
      EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || ' ' || Season || '/' || EpisodeNo || "
                      "' ' || EpisodeTitle || '|' || COALESCE(Notes, '') AS row FROM Episodes "
                      "ORDER BY Season, EpisodeNo)")
                    .toStdString(),
                steps[step].rows)
          << "step " << step + 2 << ", import " << time;
    }
}

TEST_F(TVSeriesFileTest, ARecordOfTheWrongShapeIsNoRecord) {
  const QString plain = oneSeries("X", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>Pilot</Title></Episode>");
  const QString wrongPlace = "<SourceSeason>2</SourceSeason><SourceNumber>1</SourceNumber>"
                             "<SourceTitle>Other</SourceTitle>";
  struct Case {
    const char* name;
    QString stored;   // the row's record in MetaInfo, then the plain file again
    QString carried;  // else: what the episode of the file carries
  } cases[] = {
      {"title null, cast a text", R"({"series":"Key_X","title":null,"cast":"Bob"})", {}},
      {"season a number", R"({"series":"Key_X","ids":["Key_X11"],"season":2,"number":"1","title":"Other"})", {}},
      {"ids not texts", R"({"series":"Key_X","ids":[11],"season":"2","number":"1","title":"Other"})", {}},
      {"ids a text", R"({"series":"Key_X","ids":"Key_X11","season":"2","number":"1","title":"Other"})", {}},
      {"cast not texts",
       R"({"series":"Key_X","ids":["Key_X11"],"season":"2","number":"1","title":"Other","cast":["Bob",7]})", {}},
      {"no number", R"({"series":"Key_X","ids":["Key_X11"],"season":"1","title":"Other"})", {}},
      {"a field no record has",
       R"({"series":"Key_X","ids":["Key_X11"],"season":"2","number":"1","title":"Other","airdate":"x"})", {}},
      {"two seasons", {}, "<SourceRecord><SourceSeason>2</SourceSeason>" + wrongPlace + "</SourceRecord>"},
      {"empty", {}, "<SourceRecord/>"},
      {"no season", {}, "<SourceRecord><SourceNumber>3</SourceNumber><SourceTitle>Other</SourceTitle></SourceRecord>"},
      {"a value holding an element", {},
       "<SourceRecord><SourceSeason>1<b>2</b></SourceSeason><SourceNumber>1</SourceNumber>"
       "<SourceTitle>Other</SourceTitle></SourceRecord>"},
      {"a cast of other elements", {},
       "<SourceRecord>" + wrongPlace + "<SourceCast><Name>Bob</Name></SourceCast></SourceRecord>"},
      {"an element no record has", {}, "<SourceRecord>" + wrongPlace + "<Airdate>x</Airdate></SourceRecord>"},
      {"two records", {}, "<SourceRecord>" + wrongPlace + "</SourceRecord><SourceRecord>" + wrongPlace +
                             "</SourceRecord>"},
  };
  for (const Case& c : cases) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    ASSERT_TRUE(importText(plain)) << c.name;
    const QStringList rows = DumpAllRows(db());
    QString later = plain;
    if (!c.stored.isEmpty())
      sql("UPDATE MetaInfo SET InfoValue = ? WHERE ProfileID = 'Key_X11' AND InfoName = 'SourceRecord'", {c.stored});
    else
      later.replace("</Title></Episode>", "</Title>" + c.carried + "</Episode>");
    for (int pass = 1; pass <= 2; ++pass) {
      ASSERT_TRUE(importText(later)) << c.name;
      EXPECT_EQ(DumpAllRows(db()).join("\n").toStdString(), rows.join("\n").toStdString()) << c.name << " " << pass;
    }
  }
}

// A record of more IDs than any source gives, or of a text beyond its
// bounds, is none, in the file (read no further than the bounds) and in the
// database; the series still imports, and its report says so once.
TEST_F(TVSeriesFileTest, ARecordBeyondItsBoundsIsNoRecordAndSaidOnce) {
  auto carrying = [](int number, int ids) {
    QString record;
    for (int i = 0; i < ids; ++i) record += QString("<SourceID>tt%1-%2</SourceID>").arg(number).arg(i);
    return QString("<Episode><EpisodeNumber>%1</EpisodeNumber><Title>Part %1</Title><SourceRecord>%2"
                   "<SourceSeason>2</SourceSeason><SourceNumber>%1</SourceNumber><SourceTitle>Part %1</SourceTitle>"
                   "</SourceRecord></Episode>")
        .arg(number)
        .arg(record);
  };
  auto record = [&](const QString& id) {
    return value("SELECT InfoValue FROM MetaInfo WHERE ProfileID = ? AND InfoName = 'SourceRecord'", {id});
  };
  auto saidLines = [&] {
    QStringList lines = rec.subInfos.filter("Episode records larger than any source gives, read as none:");
    rec.subInfos.clear();
    return lines;
  };
  const int most = int(kMaxSourceRecordIds);
  // The first episode's record holds one ID too many, the second's as many as a record holds.
  ASSERT_TRUE(importText(oneSeries("X", carrying(1, most + 1) + carrying(2, most))));
  EXPECT_EQ(saidLines(), QStringList{"Episode records larger than any source gives, read as none: 1"});
  EXPECT_EQ(value("SELECT group_concat(EpisodeID, ';') FROM Episodes"), "Key_X11;Key_X12");
  EXPECT_FALSE(record("Key_X11").contains("tt1-")) << record("Key_X11").toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(record("Key_X12").toUtf8()).object().value("ids").toArray().size(), most);

  // Stored records beyond the bounds (the dump may bring them) are none:
  // each row is found as it stands.
  const QString plain = oneSeries("X", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>Part 1</Title></Episode>"
                                       "<Episode><EpisodeNumber>2</EpisodeNumber><Title>Part 2</Title></Episode>");
  ASSERT_TRUE(importText(plain));
  saidLines();
  QStringList ids;
  for (int i = 0; i <= most; ++i) ids << QString("\"tt%1\"").arg(i);
  sql("UPDATE MetaInfo SET InfoValue = ? WHERE ProfileID = 'Key_X11'",
      {R"({"series":"Key_X","ids":[)" + ids.join(',') + R"(],"season":"3","number":"1","title":"Other"})"});
  sql("UPDATE MetaInfo SET InfoValue = ? WHERE ProfileID = 'Key_X12'",
      {R"({"series":"Key_X","ids":[],"season":"3","number":"2","title":")" +
       QString(kMaxSourceRecordText, 'x') + "\"}"});
  ASSERT_TRUE(importText(plain));
  EXPECT_EQ(saidLines(), QStringList{"Episode records larger than any source gives, read as none: 2"});
  EXPECT_EQ(value("SELECT group_concat(EpisodeID || ' ' || EpisodeTitle, ';') FROM Episodes"),
            "Key_X11 Part 1;Key_X12 Part 2");
  // Each row has the record the file gave it now; nothing more is said.
  ASSERT_TRUE(importText(plain));
  EXPECT_EQ(saidLines(), QStringList());
  EXPECT_EQ(count("Episodes"), 2);
}

// An episode value longer than its column holds refuses neither the episode
// nor its series. A title, an original title, a season, a number or a value
// of the episode's sections is cut to its column's size (counting characters
// as the database does: a character outside the BMP is one, and never
// halved); an ID no column can hold names nothing stored and is read as no
// ID (the episode gets an ID by the usual rules, and keeps none of it). The
// import says so once per series, cuts before it compares, so the same file
// again finds the same rows and changes nothing, and leaves the series' other
// rows alone, the one whose ID is the over-long ID cut to the column too.
// Each case through the entry the program takes: File > Import's run of a
// collection file, the pool's series file for its single-series form.
TEST_F(TVSeriesFileTest, AnOverLongEpisodeValueIsCutOrReadAsNoIdAndTheSeriesImports) {
  const QString t305 = "Title " + QString(299, 'x');
  const QString t5000 = "Long " + QString(4995, 'y');
  const QString smile = QString::fromUcs4(U"\U0001F600");
  const QString astral = QString(254, 'a') + smile + QString(50, 'b');  // its 255th character is a pair
  const QString longId = "tt" + QString(298, '7');
  const QString long300 = QString(300, 'n');
  const QString cutSaid = "Values longer than their fields were cut to fit: ";
  const QString idSaid = "Episode IDs longer than an ID can hold, read as none: ";
  struct Case {
    const char* what;
    bool pool;           // the pool's single-series form
    QString second;      // the second episode's elements
    QString query;       // what the case checks, as SQL, with its parameters
    DbParams params;
    QString expected;
    QStringList said;    // the report's lines of values cut and IDs read as none
  };
  const Case cases[] = {
      {"a title of 305 characters", false,
       "<EpisodeID>tt2</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>" + t305 + "</Title>",
       "SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = 'tt2'", {}, t305.left(255), {cutSaid + "1"}},
      {"a title of 5,000 characters", false,
       "<EpisodeID>tt2</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>" + t5000 + "</Title>",
       "SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = 'tt2'", {}, t5000.left(255), {cutSaid + "1"}},
      // The original title's 200 characters outside the BMP fit: it stays whole.
      {"a title whose 255th character is a surrogate pair", false,
       "<EpisodeID>tt2</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>" + astral + "</Title><OriginalTitle>" +
           smile.repeated(200) + "</OriginalTitle>",
       "SELECT EpisodeTitle || '|' || length(EpisodeTitle) || '|' || EpisodeOriginalTitle FROM Episodes "
       "WHERE EpisodeID = 'tt2'",
       {}, QString(254, 'a') + smile + "|255|" + smile.repeated(200), {cutSaid + "1"}},
      {"an original title", false,
       "<EpisodeID>tt2</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>Two</Title><OriginalTitle>" + t305 +
           "</OriginalTitle>",
       "SELECT EpisodeTitle || '|' || EpisodeOriginalTitle FROM Episodes WHERE EpisodeID = 'tt2'", {},
       "Two|" + t305.left(255), {cutSaid + "1"}},
      {"an EpisodeID", false,
       "<EpisodeID>" + longId + "</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>Two</Title>",
       "SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = 'Two'", {}, "Key_L12", {idSaid + "1"}},
      {"a SourceEpisodeID", false,
       "<EpisodeID>tt2</EpisodeID><SourceEpisodeID>" + longId +
           "</SourceEpisodeID><EpisodeNumber>2</EpisodeNumber><Title>Two</Title>",
       "SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = 'Two'", {}, "tt2", {idSaid + "1"}},
      // The same ID in the record is the same value, said once. The new row
      // takes its ID from the "EpisodeID" (none) and is found again by the
      // record's other ID.
      {"an ID of the record a collection's own file carries", false,
       "<EpisodeID>" + longId + "</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>Two</Title><SourceRecord>"
           "<SourceID>" + longId + "</SourceID><SourceID>tt2</SourceID><SourceSeason>1</SourceSeason>"
           "<SourceNumber>2</SourceNumber><SourceTitle>Two</SourceTitle></SourceRecord>",
       "SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = 'Two'", {}, "Key_L12", {idSaid + "1"}},
      // The ID built from them is kept to its column too.
      {"a season and a number", false,
       "<EpisodeNumber>" + long300 + "</EpisodeNumber><Season>" + t305 + "</Season><Title>Two</Title>",
       "SELECT (Season = ?) || (EpisodeNo = ?) || (length(EpisodeID) <= 255) || (EpisodeID LIKE 'Key_LTitle xx%') "
       "FROM Episodes WHERE EpisodeTitle = 'Two'",
       {t305.left(255), long300.left(255)}, "1111", {cutSaid + "2"}},
      {"values of the episode's sections, cast and crew", false,
       "<EpisodeID>tt2</EpisodeID><EpisodeNumber>2</EpisodeNumber><Title>Two</Title><Rating>" + long300 +
           "</Rating><VideoFormat><AspectRatio>1.7778</AspectRatio></VideoFormat><Genres><Genre>" + long300 +
           "</Genre></Genres><Studios><Studio><Name>" + long300 + "</Name></Studio></Studios><Cast><CastMember>"
           "<Name>" + long300 + "</Name><Role>Lead</Role></CastMember></Cast><Crew><CrewMember><Name>Dan</Name>"
           "<Role>" + long300 + "</Role></CrewMember></Crew>",
       "SELECT length(Rating) || '|' || (SELECT AspectRatio FROM VideoFormat WHERE ProfileID = 'tt2') || '|' || "
       "(SELECT length(Genre) FROM Genres WHERE ProfileID = 'tt2') || '|' || (SELECT length(Studio) FROM Studios "
       "WHERE ProfileID = 'tt2') || '|' || (SELECT length(Name) || '|' || (SELECT length(Role) FROM TVCastCrew "
       "WHERE EpisodeID = 'tt2' AND IsCast = 0) FROM TVCastCrew WHERE EpisodeID = 'tt2' AND IsCast = 1) "
       "FROM Episodes WHERE EpisodeID = 'tt2'",
       {}, "255|1.77|255|255|255|255", {cutSaid + "6"}},
      {"the pool's titles and rating", true,
       "<EpisodeNumber>2</EpisodeNumber><OriginalTitle>" + t305 + "</OriginalTitle><LocalTitle><en-US>" + t5000 +
           "</en-US></LocalTitle><ActorInformation><Rating>" + long300 + "</Rating></ActorInformation>",
       "SELECT (EpisodeTitle = ?) || (EpisodeOriginalTitle = ?) || length(Rating) FROM Episodes "
       "WHERE EpisodeNo = '2'",
       {t5000.left(255), t305.left(255)}, "11255", {cutSaid + "3"}},
  };
  TVRunClock = [] { return QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)); };
  const QString kept = longId.left(255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    // A row of the series the file does not give, under the over-long ID cut to its column.
    sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_L', 'L', 'L')");
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, Notes) VALUES "
        "(?, 'Key_L', '1', '9', 'Kept', 'mine')",
        {kept});
    const qsizetype traceFrom = user.readTrace().size();
    const QString keptRow = value("SELECT EpisodeID || Season || EpisodeNo || EpisodeTitle || Notes FROM Episodes");
    QString first, third;
    if (c.pool) {
      first = "<Episode><EpisodeNumber>1</EpisodeNumber><LocalTitle><en-US>One</en-US></LocalTitle>"
              "<ActorInformation/></Episode>";
      third = "<Episode><EpisodeNumber>3</EpisodeNumber><LocalTitle><en-US>Three</en-US></LocalTitle>"
              "<ActorInformation/></Episode>";
    } else {
      first = "<Episode><EpisodeID>tt1</EpisodeID><EpisodeNumber>1</EpisodeNumber><Title>One</Title></Episode>";
      third = "<Episode><EpisodeID>tt3</EpisodeID><EpisodeNumber>3</EpisodeNumber><Title>Three</Title></Episode>";
    }
    const QString episodes = first + "<Episode>" + c.second + "</Episode>" + third;
    const QString seriesText = c.pool ? "<Series><SeriesID>L</SeriesID><OriginalTitle>O</OriginalTitle><Seasons>"
                                        "<Season><SeasonName>1</SeasonName><Episodes>" +
                                            episodes + "</Episodes></Season></Seasons></Series>"
                                      : oneSeries("L", episodes);
    const QByteArray fileText =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" +
        (c.pool ? seriesText : "<TRVTVCollection>" + seriesText + "</TRVTVCollection>").toUtf8();
    server.set("/tv/l.xml", fileText);
    const XmlDocument doc = parse(QString::fromUtf8(fileText));
    auto importOnce = [&] {
      rec.infos.clear();
      rec.subInfos.clear();
      if (c.pool)
        EXPECT_EQ(GetSeriesDataFromInternet(server.url("/tv/l.xml"), server.url("/tv/")), TVItemEnd::Done);
      else
        EXPECT_EQ(RunSeriesFileImport({TVRunItem{true, QString(), "0", QString()}}, *doc.root), TVRunEnd::Completed);
      EXPECT_EQ(rec.infos.filter("not imported").size(), 0) << rec.infos.join("\n").left(2000).toStdString();
      QStringList said = rec.subInfos.filter(cutSaid) + rec.subInfos.filter(idSaid);
      EXPECT_EQ(said, c.said);
    };
    importOnce();
    // The series and every episode, the row the file does not give as it was.
    EXPECT_EQ(value("SELECT OriginalTitle FROM TVSeries"), "O");
    EXPECT_EQ(count("Episodes"), 4);
    EXPECT_EQ(value("SELECT group_concat(EpisodeTitle, ';') FROM (SELECT EpisodeTitle FROM Episodes "
                    "WHERE EpisodeTitle IN ('One', 'Three') ORDER BY EpisodeTitle)"),
              "One;Three");
    EXPECT_EQ(value("SELECT EpisodeID || Season || EpisodeNo || EpisodeTitle || Notes FROM Episodes WHERE "
                    "EpisodeID = ?",
                    {kept}),
              keptRow);
    EXPECT_EQ(value(c.query, c.params), c.expected);
    // The rows' records, what the next import compares, hold the values as cut.
    for (Recordset rs = db().openRecordset("SELECT InfoValue FROM MetaInfo WHERE InfoName = 'SourceRecord'");
         !rs.eof(); rs.moveNext()) {
      const std::optional<SourceRecord> r = SourceRecord::fromText(rs.text("InfoValue"));
      ASSERT_TRUE(r);
      QStringList texts = r->ids.list() + r->cast.value_or(QStringList());
      texts << r->season << r->number << r->title.value_or("") << r->original.value_or("");
      for (const QString& t : texts) EXPECT_LE(t.toUcs4().size(), 255) << t.left(40).toStdString();
    }
    // The over-long ID is no row's and kept nowhere.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MetaInfo WHERE instr(InfoValue, ?) > 0", {longId}), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Episodes WHERE EpisodeID = ? OR EpisodeID = ?", {longId, kept}), "1");
    EXPECT_FALSE(user.readTrace().mid(traceFrom).contains("CHECK constraint"));

    // The same file again finds the same rows and changes nothing.
    const QStringList before = DumpAllRows(db());
    importOnce();
    EXPECT_EQ(DumpAllRows(db()), before);
  }
}

// Remove Series takes the records "Delete all TV data" kept for the series
// (its list, and each record it lists that is the series'), and nothing the
// user keeps under their IDs, nor another series' list and records. A series
// imported later under its key reads none of them: an episode of its own ID
// finds what the user keeps under it, and no episode takes a built ID the
// user's rows still name for standing at its place.
TEST_F(TVSeriesFileTest, RemoveSeriesTakesTheRecordsKeptForIt) {
  auto seriesS = [](const char* second) {
    return oneSeries("S", QString("<Episode><EpisodeID>tt1</EpisodeID><EpisodeNumber>1</EpisodeNumber><Title>One"
                                  "</Title></Episode><Episode><EpisodeNumber>2</EpisodeNumber><Title>%1</Title>"
                                  "</Episode>")
                              .arg(second));
  };
  ASSERT_TRUE(importText(seriesS("Two")));
  ASSERT_TRUE(importText(oneSeries("T", "<Episode><EpisodeID>tt9</EpisodeID><EpisodeNumber>1</EpisodeNumber>"
                                        "<Title>Nine</Title></Episode>")));
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc ' || EpisodeID, EpisodeID FROM Episodes");
  sql("INSERT INTO Locks (ProfileID, LockName) SELECT EpisodeID, 'Title' FROM Episodes");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) SELECT EpisodeID, 'Note', 'n' FROM Episodes");
  ClearAllTVData();
  auto kept = [&] {
    return value("SELECT group_concat(ProfileID || ' ' || InfoName, ';') FROM (SELECT * FROM MetaInfo ORDER BY "
                 "ProfileID, InfoName)");
  };
  ASSERT_EQ(kept(), "Key_S LeftEpisodeRecords;Key_S12 SourceRecord;Key_T LeftEpisodeRecords;tt1 SourceRecord;"
                    "tt9 SourceRecord");
  // A list that names another series' record takes it not.
  SetLeftEpisodeIds(db(), "Key_S", LeftEpisodeIds(db(), "Key_S") << "tt9");
  const QString users = "SELECT (SELECT COUNT(*) FROM Profile2Episodes) || ' ' || (SELECT COUNT(*) FROM Locks) || ' ' "
                        "|| (SELECT COUNT(*) FROM AdditionalInfo)";
  ASSERT_EQ(value(users), "3 3 3");
  ASSERT_TRUE(RemoveWholeSeries("Key_S"));
  // The built ID keeps a record of no series, which says nothing.
  EXPECT_EQ(kept(), "Key_S12 SourceRecord;Key_T LeftEpisodeRecords;tt9 SourceRecord");
  EXPECT_EQ(ReadSourceRecord(db(), "Key_S12")->toText(), SourceRecord().toText());
  EXPECT_EQ(value(users), "3 3 3");
  ASSERT_TRUE(importText(seriesS("Another")));
  EXPECT_EQ(value("SELECT group_concat(e.EpisodeID || ' ' || e.EpisodeTitle || ' ' || COALESCE(d.ProfileID, '-'), "
                  "';') FROM Episodes e LEFT JOIN Profile2Episodes d ON d.EpisodeID = e.EpisodeID WHERE "
                  "e.SeriesID = 'Key_S'"),
            "tt1 One Disc tt1;Key_S12_2 Another -");
  // An episode stored under that ID (once nothing names it) carries no record of it in the file.
  sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES ('Key_S12', 'Key_S', '1', '3')");
  EXPECT_EQ(exportText(false, {"Key_S"}).count("<SourceRecord>"), 2);
}

// What a row's record holds decides which episode finds the row later. Each
// case ends in an import whose episode finds the row the user gave a disc,
// where the record held what it must: every ID the source gave the episode,
// over revisions and from an earlier build ("SourceEpisodeID"), compared
// without case; no record of another series (the record of no series Remove
// Series leaves, under an ID an episode made by hand took later; another
// series' record that a left list names, as a dump may bring it); and after
// "Delete all TV data" only the records of the episodes the user's rows name.
// A left list keeps no ID that an episode took back.
TEST_F(TVSeriesFileTest, ARowsRecordHoldsWhatFindsItAgain) {
  using Step = std::function<void()>;
  auto ep = [](int number, const char* title, const char* id = "") {
    return QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><Title>%3</Title></Episode>")
        .arg(*id ? QString("<EpisodeID>%1</EpisodeID>").arg(id) : QString())
        .arg(number)
        .arg(title);
  };
  auto import = [this](const char* series, const QString& episodes) -> Step {
    return [=, this] { EXPECT_TRUE(importText(oneSeries(series, episodes))) << series; };
  };
  auto run = [this](const QString& text) -> Step { return [=, this] { sql(text); }; };
  auto disc = [&](const char* id) {
    return run(QString("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Disc', '%1')").arg(id));
  };
  const Step deleteAll = [] { ClearAllTVData(); };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* rows;  // "ID season/number title disc", and the left lists
  } cases[] = {
      {"an ID an earlier build kept",
       {run("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('Key_S12_2', "
            "'Key_S', '1', '2', 'Two')"),
        run("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_S12_2', 'SourceEpisodeID', 'tt2')"),
        disc("Key_S12_2"), import("S", ep(2, "Two")), import("S", ep(5, "Two b", "tt2"))},
       "Key_S12_2 1/5 Two b Disc"},
      {"the IDs of every revision, renamed and back",
       {import("S", ep(2, "Two", "tt2")), disc("tt2"), import("S", ep(2, "Two", "tt9002")),
        import("S", ep(5, "Two b", "tt2"))},
       "tt2 1/5 Two b Disc"},
      {"an ID in other letters",
       {run("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('TT2', 'Key_S', "
            "'1', '2', 'Two')"),
        disc("TT2"), import("S", ep(2, "Two", "tt2")), import("S", ep(5, "Two b", "tt2"))},
       "TT2 1/5 Two b Disc"},
      {"a record of no series under an ID made by hand",
       {import("S", ep(1, "One") + ep(2, "Two")), disc("Key_S12"), deleteAll, [] { RemoveWholeSeries("Key_S"); },
        run("DELETE FROM Profile2Episodes"), import("S", ep(1, "One")),
        [this] { EXPECT_EQ(AddBlankEpisodeRow(db(), "Key_S", "1", "2"), "Key_S12"); }, disc("Key_S12"),
        import("S", ep(1, "One") + ep(2, "Two"))},
       "Key_S11 1/1 One -;Key_S12 1/2 Two Disc"},
      {"a left list naming another series' record",
       {import("T", ep(1, "Nine", "tt9")), disc("tt9"), deleteAll,
        run(R"(INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_S', 'LeftEpisodeRecords', '["tt9"]'))"),
        import("S", ep(1, "One", "tt9")), import("T", ep(1, "Nine", "tt9"))},
       R"(Key_S11 1/1 One -;tt9 1/1 Nine Disc | Key_S ["tt9"])"},
      {"the records Delete all TV data leaves",
       {import("S", ep(5, "Five A") + ep(5, "Five B")), disc("Key_S15"), deleteAll, import("S", ep(5, "Five"))},
       "Key_S15 1/5 Five Disc"},
  };
  for (const Case& c : cases) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    for (const Step& step : c.steps) step();
    QString rows = value(
        "SELECT group_concat(row, ';') FROM (SELECT e.EpisodeID || ' ' || e.Season || '/' || e.EpisodeNo || ' ' || "
        "COALESCE(e.EpisodeTitle, '') || ' ' || COALESCE((SELECT group_concat(ProfileID) FROM Profile2Episodes d WHERE "
        "d.EpisodeID = e.EpisodeID), '-') AS row FROM Episodes e ORDER BY e.EpisodeID)");
    const QString left = value("SELECT group_concat(ProfileID || ' ' || InfoValue, ';') FROM MetaInfo WHERE "
                               "InfoName = 'LeftEpisodeRecords'");
    if (!left.isEmpty()) rows += " | " + left;
    EXPECT_EQ(rows.toStdString(), c.rows) << c.name;
  }
}

// The file's own EpisodeID: kept when no episode or profile has it (letters
// compared without case, accented ones too); else the episode arrives under
// the joined ID. An ID of a stored episode of the series names that episode,
// whatever its season and number; one of the form a collection builds from
// series, season and number only where the stored episode's title agrees.
TEST_F(TVSeriesFileTest, AnIdTheFileCarriesIsKeptWhenFreeAndNamesTheStoredEpisode) {
  struct Case {
    const char* carried;
    const char* stored;
    int episodes;
    const char* titleOf999 = "Nine";  // the stored title of season 9 episode 99
  } cases[] = {
      {"Key_X111_2", "Key_X111_2", 4}, {"Key_X111_12", "Key_X111_12", 4}, {"key_x111_3", "key_x111_3", 4},
      {"Key_X111", "Key_X111", 4},     {"Key_X111_", "Key_X111_", 4},     {"Key_X111_x", "Key_X111_x", 4},
      {"Key_X101", "Key_X101", 4},     {"Key_P", "Key_P", 4},             {"", "Key_X111", 4},
      {"  ", "Key_X111", 4},
      // A film's ID, in any case: the episode would share its data.
      {"Film.1", "Key_X111", 4},       {"FILM.1", "Key_X111", 4},
      // Stored episodes of the series (season 9 episode 99, season 2 episode
      // 2, season 3 episode 3) the file renumbered.
      {"Key_X999", "Key_X999", 3, "Mine"}, {"Key_Taken", "Key_Taken", 3}, {"KEY_TAKEN", "Key_Taken", 3},
      {"Key_\u00C9T\u00C9", "Key_\u00E9t\u00E9", 3},
      // Another episode under the ID another collection built for season 9
      // episode 99: the file's episode arrives as one of its own.
      {"Key_X999", "Key_X111", 4, "Nine"}, {"key_x999", "Key_X111", 4, "Nine"},
  };
  for (const Case& c : cases) {
    sql("DELETE FROM Episodes");
    sql("DELETE FROM MetaInfo");
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('Key_Taken', 'Key_X', "
        "'2', '2', NULL), ('Key_X999', 'Key_X', '9', '99', ?), (?, 'Key_X', '3', '3', NULL)",
        {QString(c.titleOf999), QString::fromUtf8("Key_\u00E9t\u00E9")});
    sql("INSERT OR IGNORE INTO Profiles (ProfileID, Title) VALUES ('Film.1', 'A film')");
    const QString carried = QString::fromUtf8(c.carried);
    ASSERT_TRUE(importText(oneSeries("X", QString("<Episode><EpisodeID>%1</EpisodeID><EpisodeNumber>11</EpisodeNumber>"
                                                  "<Title>Mine</Title></Episode>")
                                              .arg(carried))))
        << c.carried;
    EXPECT_EQ(value("SELECT EpisodeID || '=' || Season || '/' || EpisodeNo FROM Episodes WHERE EpisodeTitle = 'Mine' "
                    "AND EpisodeNo = '11'"),
              QString::fromUtf8(c.stored) + "=1/11")
        << c.carried;
    EXPECT_EQ(count("Episodes"), c.episodes) << c.carried;
  }
  // An ID of another series is not this series' episode.
  sql("DELETE FROM Episodes");
  sql("DELETE FROM MetaInfo");
  sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES "
      "('Key_Y111', 'Key_Y', '1', '11', 'Other')");
  ASSERT_TRUE(importText(oneSeries("X", "<Episode><EpisodeID>Key_Y111</EpisodeID><EpisodeNumber>11</EpisodeNumber>"
                                        "<Title>Mine</Title></Episode>")));
  EXPECT_EQ(value("SELECT group_concat(EpisodeID || ' ' || SeriesID || ' ' || EpisodeTitle, ';') FROM (SELECT * FROM "
                  "Episodes ORDER BY EpisodeID)"),
            "Key_X111 Key_X Mine;Key_Y111 Key_Y Other");
  // Taken by another episode whose own season and number join alike (season
  // 11 episode 1 under "_2"): that one is not the file's; the joined ID.
  sql("DELETE FROM Episodes");
  sql("DELETE FROM MetaInfo");
  sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES "
      "('Key_X111_2', 'Key_X', '11', '1', 'Other')");
  ASSERT_TRUE(importText(oneSeries("X", "<Episode><EpisodeID>Key_X111_2</EpisodeID><EpisodeNumber>11</EpisodeNumber>"
                                        "<Title>Mine</Title></Episode>")));
  EXPECT_EQ(value("SELECT group_concat(EpisodeID || ' ' || EpisodeTitle, ';') FROM (SELECT * FROM Episodes ORDER BY "
                  "EpisodeID)"),
            "Key_X111 Mine;Key_X111_2 Other");
}

// A file episode without an ID of its own finds the stored episode that
// stands at its season and number ("01" is "1"), or, where the user moved that
// one and locked its season or number, the one under its joined ID: its
// locks keep what the user set, without a lock the file's season and number
// come back. Never a second copy of it.
TEST_F(TVSeriesFileTest, ALockedSeasonOrNumberStillFindsTheStoredEpisode) {
  struct Case {
    const char* season;
    const char* number;
    const char* locks;
    const char* rows;
  } cases[] = {
      {"1", "01", "EpisodeNumber", "Key_111=1/01 New"},
      {"Specials", "1", "SeasonName", "Key_111=Specials/1 New"},
      {"1", "01", "", "Key_111=1/1 New"},
      {"Specials", "01", "SeasonName,EpisodeNumber", "Key_111=Specials/01 New"},
      // Moved without a lock, it stands where it was put: the file's 1/1
      // is another episode (a pool renumbers as the user does).
      {"Specials", "01", "", "Key_111=Specials/01 Old;Key_111_2=1/1 New"},
  };
  for (const Case& c : cases) {
    for (const char* t : {"Episodes", "Locks", "MetaInfo"}) sql(QString("DELETE FROM ") + t);
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('Key_111', 'Key_1', ?, "
        "?, 'Old')",
        {QString(c.season), QString(c.number)});
    for (const QString& lock : QString(c.locks).split(',', Qt::SkipEmptyParts))
      sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_111', ?)", {lock});
    ASSERT_TRUE(importText(oneSeries("1", "<Episode><EpisodeNumber>1</EpisodeNumber><Title>New</Title></Episode>")));
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || '=' || Season || '/' || EpisodeNo || ' ' "
                    "|| EpisodeTitle AS row FROM Episodes ORDER BY EpisodeID)"),
              c.rows)
        << c.season << "/" << c.number << " " << c.locks;
  }
}

// Two episodes of season 3, each under its own ID in the file, with cast. The
// user renumbers or moves them after the first import, with or without a
// lock, gives them a note and a disc; the same file again finds each under
// its ID: no copy, no credit twice, the note and the disc stay.
TEST_F(TVSeriesFileTest, AnEpisodeTheFileNamesByItsIdIsThatEpisode) {
  auto ep = [](const char* id, const char* number, const char* who) {
    return QString("<Episode><EpisodeID>%1</EpisodeID><EpisodeNumber>%2</EpisodeNumber><Title>Title %3</Title>"
                   "<Cast><CastMember><Name>Cast %3</Name><Role>R</Role></CastMember></Cast>"
                   "<Crew><CrewMember><Name>Crew %3</Name><Role>Director</Role></CrewMember></Crew></Episode>")
        .arg(id, number, who);
  };
  const QString xml = "<Series><LanguageID>en-US</LanguageID><SeriesID>Key_X</SeriesID><OriginalTitle>X"
                      "</OriginalTitle><Seasons><Season><SeasonName>3</SeasonName><Episodes>" +
                      ep("Key_X305", "05", "Five") + ep("Key_X306", "06", "Six") +
                      "</Episodes></Season></Seasons></Series>";
  struct Change {
    const char* id;
    const char* season;
    const char* number;
    const char* locks;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    const char* rows;  // after the second import
  } cases[] = {
      {"padding and a letter", {{"Key_X305", "3", "5", ""}, {"Key_X306", "3", "06b", ""}},
       "Key_X305=3/05 Title Five;Key_X306=3/06 Title Six"},
      {"swapped", {{"Key_X305", "3", "06", ""}, {"Key_X306", "3", "05", ""}},
       "Key_X305=3/05 Title Five;Key_X306=3/06 Title Six"},
      {"another season", {{"Key_X305", "Specials", "05", ""}},
       "Key_X305=3/05 Title Five;Key_X306=3/06 Title Six"},
      {"locked number", {{"Key_X305", "3", "5", "EpisodeNumber"}},
       "Key_X305=3/5 Title Five;Key_X306=3/06 Title Six"},
      {"locked season", {{"Key_X305", "Specials", "05", "SeasonName"}},
       "Key_X305=Specials/05 Title Five;Key_X306=3/06 Title Six"},
      {"locked swap", {{"Key_X305", "3", "06", "EpisodeNumber"}, {"Key_X306", "3", "05", "EpisodeNumber"}},
       "Key_X305=3/06 Title Five;Key_X306=3/05 Title Six"},
      {"both locked", {{"Key_X305", "Specials", "1", "SeasonName,EpisodeNumber"}},
       "Key_X305=Specials/1 Title Five;Key_X306=3/06 Title Six"},
  };
  for (const Case& c : cases) {
    for (const char* t : {"Episodes", "TVCastCrew", "TVSeries", "Locks", "Profile2Episodes"})
      sql(QString("DELETE FROM ") + t);
    ASSERT_TRUE(importText(xml)) << c.name;
    for (const Change& change : c.changes) {
      sql("UPDATE Episodes SET Season = ?, EpisodeNo = ?, Notes = 'Mine' WHERE EpisodeID = ?",
          {QString(change.season), QString(change.number), QString(change.id)});
      sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Disc', ?)", {QString(change.id)});
      for (const QString& lock : QString(change.locks).split(',', Qt::SkipEmptyParts))
        sql("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)", {QString(change.id), lock});
    }
    ASSERT_TRUE(importText(xml)) << c.name;
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || '=' || Season || '/' || EpisodeNo || ' ' "
                    "|| EpisodeTitle AS row FROM Episodes ORDER BY EpisodeID)"),
              c.rows)
        << c.name;
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || ' ' || Name AS row FROM TVCastCrew "
                    "ORDER BY EpisodeID, IsCast DESC)"),
              "Key_X305 Cast Five;Key_X305 Crew Five;Key_X306 Cast Six;Key_X306 Crew Six")
        << c.name;
    EXPECT_EQ(count("Profile2Episodes"), qlonglong(c.changes.size())) << c.name;
    EXPECT_EQ(value("SELECT COUNT(*) FROM Episodes WHERE Notes = 'Mine'").toLongLong(), qlonglong(c.changes.size()))
        << c.name;
    // And a third import changes nothing more.
    const QStringList second = DumpAllRows(db());
    ASSERT_TRUE(importText(xml)) << c.name;
    EXPECT_EQ(DumpAllRows(db()), second) << c.name;
  }
}

// A file holding one season and number twice, each under its own ID: after
// the user deletes the first, the next import brings it back under its ID and
// never onto the second's row, which keeps its title, cast, note and disc.
TEST_F(TVSeriesFileTest, ARowAnotherEpisodeOfTheFileNamesIsNeverTakenBySeasonAndNumber) {
  auto ep = [](const char* id, const char* who) {
    return QString("<Episode><EpisodeID>%1</EpisodeID><EpisodeNumber>5</EpisodeNumber><Title>Five %2</Title>"
                   "<Cast><CastMember><Name>Cast %2</Name><Role>R</Role></CastMember></Cast></Episode>")
        .arg(id, who);
  };
  for (const bool bFirst : {false, true}) {
    for (const char* t : {"Episodes", "TVCastCrew", "TVSeries", "Profile2Episodes"}) sql(QString("DELETE FROM ") + t);
    const QString a = ep("Key_X15", "A"), b = ep("Key_X15_2", "B");
    const QString xml = oneSeries("X", bFirst ? b + a : a + b);
    ASSERT_TRUE(importText(xml));
    sql("UPDATE Episodes SET Notes = 'Mine' WHERE EpisodeID = 'Key_X15_2'");
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Disc', 'Key_X15_2')");
    DeleteEpisode("Key_X15");
    ASSERT_TRUE(importText(xml));
    EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeID || ' ' || e.EpisodeTitle || ' ' || "
                    "c.Name || ' ' || COALESCE(e.Notes, '') AS row FROM Episodes e LEFT JOIN TVCastCrew c ON "
                    "c.EpisodeID = e.EpisodeID ORDER BY e.EpisodeID)"),
              "Key_X15 Five A Cast A ;Key_X15_2 Five B Cast B Mine")
        << bFirst;
    EXPECT_EQ(value("SELECT group_concat(EpisodeID) FROM Profile2Episodes"), "Key_X15_2") << bFirst;
  }
}

// A series the user renumbered so that a number of the file is another
// episode's stored one, written, imported into a new collection and imported
// twice more: each episode arrives under the file's ID (the joined ID when
// the file carries none), and with notes and discs given after the first
// import every later import changes no row.
TEST_F(TVSeriesFileTest, ARenumberedSeriesInANewCollectionStaysAsItIsOnEveryImport) {
  struct Case {
    const char* name;
    const char* series;
    std::vector<const char*> changes;  // made in the collection the file is written from
    bool withoutIds;
  } cases[] = {
      {"shift by one",
       "Key_Shift",
       {"UPDATE Episodes SET EpisodeNo = EpisodeNo + 1",
        "INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('Key_Shift101', "
        "'Key_Shift', '1', '1', 'New one')"},
       false},
      {"swap two",
       "Key_Shift",
       {"UPDATE Episodes SET EpisodeNo = CASE EpisodeNo WHEN '1' THEN '2' WHEN '2' THEN '1' ELSE EpisodeNo END"},
       false},
      {"case-changed IDs",  // each ID in capitals, accented letters too
       "Key_\u00C9t\u00E9",
       {"UPDATE Episodes SET EpisodeNo = EpisodeNo + 1",
        "INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, '1', '1', "
        "'New one')"},
       false},
      {"two of one number without IDs",
       "Key_Shift",
       {"UPDATE Episodes SET EpisodeNo = '5' WHERE EpisodeTitle IN ('Old one', 'Old two')"},
       true},
  };
  for (const Case& c : cases) {
    const QString series = QString::fromUtf8(c.series);
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES (?, 'Shift', 'Shift')", {series});
    int n = 0;
    for (const char* title : {"Old one", "Old two", "Old three"}) {
      const QString number = QString::number(++n);
      sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, '1', ?, ?)",
          {series + "1" + number, series, number, QString(title)});
    }
    const bool capitals = series != "Key_Shift";
    if (capitals)
      sql("UPDATE Episodes SET EpisodeID = ? || substr(EpisodeID, ?)", {series.toUpper(), int(series.size()) + 1});
    for (const char* change : c.changes) {
      const QString text = QString::fromUtf8(change);
      if (text.contains('?')) sql(text, {(capitals ? series.toUpper() : series) + "101", series});
      else sql(text);
    }
    // Cast after the IDs are final: each episode's own.
    for (Recordset rs = db().openRecordset("SELECT EpisodeID, EpisodeTitle FROM Episodes"); !rs.eof(); rs.moveNext())
      credit(rs.text("EpisodeID"), 1, true, "Cast " + rs.text("EpisodeTitle"), "R");
    QString text = exportText(false, {series});
    if (c.withoutIds) text.remove(QRegularExpression("\\s*<EpisodeID>[^<]*</EpisodeID>"));
    const QString written = value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || '=' || Season || '/' || "
                                  "EpisodeNo || ' ' || EpisodeTitle AS row FROM Episodes ORDER BY EpisodeTitle)");

    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    ASSERT_TRUE(importAll(parse(text))) << c.name;
    if (!c.withoutIds) {
      EXPECT_EQ(value("SELECT group_concat(row, ';') FROM (SELECT EpisodeID || '=' || Season || '/' || EpisodeNo || "
                      "' ' || EpisodeTitle AS row FROM Episodes ORDER BY EpisodeTitle)"),
                written)
          << c.name;
    }
    // The user's own data on each episode.
    sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc', EpisodeID FROM Episodes");
    // Every episode with its note, discs and credits, by its title.
    auto episodes = [&] {
      return value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeID || '=' || e.Season || '/' || e.EpisodeNo "
                   "|| ' ' || e.EpisodeTitle || ' | ' || e.Notes || ' | ' || (SELECT group_concat(ProfileID) FROM "
                   "Profile2Episodes d WHERE d.EpisodeID = e.EpisodeID) || ' | ' || (SELECT group_concat(Name) FROM "
                   "TVCastCrew t WHERE t.EpisodeID = e.EpisodeID) AS row FROM Episodes e ORDER BY e.EpisodeTitle)");
    };
    const QString first = episodes();
    const QStringList rows = DumpAllRows(db());
    for (int again = 1; again <= 2; ++again) {
      ASSERT_TRUE(importAll(parse(text))) << c.name;
      EXPECT_EQ(episodes().toStdString(), first.toStdString()) << c.name << " import " << again + 1;
      EXPECT_EQ(DumpAllRows(db()), rows) << c.name << " import " << again + 1;
    }
    for (const QString title : {"Old one", "Old two", "Old three"})
      EXPECT_TRUE(first.contains(" " + title + " | Note of " + title + " | Disc | Cast " + title))
          << c.name << ": " << first.toStdString();
  }
}

// A file without IDs that holds two episodes of one season and number: after
// the user deletes one of them, the next import brings it back as a row of
// its own and the other keeps its row, note and disc; the import after that
// changes nothing. The same when the stored rows stand in another order than
// the file's.
TEST_F(TVSeriesFileTest, TwoEpisodesOfOneNumberWithoutIdsKeepTheirRows) {
  struct Case {
    const char* season;
    const char* number;
    bool deleteFirst;
    bool fileReversed;  // the second import's file lists B before A
  } cases[] = {
      {"1", "5", true, false}, {"1", "5", false, false}, {"0", "", true, false},
      {"0", "", false, false}, {"1", "5", true, true},   {"1", "5", false, true},
  };
  auto ep = [](const char* who) {
    return QString("<Episode><EpisodeNumber>%2</EpisodeNumber><Title>Five %1</Title>"
                   "<Cast><CastMember><Name>Cast %1</Name><Role>R</Role></CastMember></Cast></Episode>")
        .arg(who);
  };
  auto rows = [&] {
    return value("SELECT group_concat(row, ';') FROM (SELECT e.EpisodeTitle || ' ' || c.Name || ' ' || "
                 "COALESCE(NULLIF(e.Notes, ''), '-') || ' ' || COALESCE((SELECT group_concat(ProfileID) FROM "
                 "Profile2Episodes d WHERE d.EpisodeID = e.EpisodeID), '-') AS row FROM Episodes e LEFT JOIN "
                 "TVCastCrew c ON c.EpisodeID = e.EpisodeID ORDER BY e.EpisodeTitle)");
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.season) + "/" + c.number + (c.deleteFirst ? " A gone" : " B gone") +
                             (c.fileReversed ? " reversed" : "");
    for (const char* t : {"Episodes", "TVCastCrew", "TVSeries", "Profile2Episodes"}) sql(QString("DELETE FROM ") + t);
    const QString a = ep("A").arg(c.number), b = ep("B").arg(c.number);
    auto file = [&](bool reversed) {
      return QString("<Series><LanguageID>en-US</LanguageID><SeriesID>Key_X</SeriesID><OriginalTitle>X"
                     "</OriginalTitle><Seasons><Season><SeasonName>%1</SeasonName><Episodes>%2</Episodes></Season>"
                     "</Seasons></Series>")
          .arg(c.season, reversed ? b + a : a + b);
    };
    ASSERT_TRUE(importText(file(false))) << name;
    const char* kept = c.deleteFirst ? "Five B" : "Five A";
    const QString keptId = value("SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = ?", {QString(kept)});
    sql("UPDATE Episodes SET Notes = 'Mine' WHERE EpisodeID = ?", {keptId});
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Disc', ?)", {keptId});
    DeleteEpisode(value("SELECT EpisodeID FROM Episodes WHERE EpisodeID <> ?", {keptId}));
    ASSERT_TRUE(importText(file(c.fileReversed))) << name;
    EXPECT_EQ(rows(), QString(c.deleteFirst ? "Five A Cast A - -;Five B Cast B Mine Disc"
                                            : "Five A Cast A Mine Disc;Five B Cast B - -"))
        << name;
    EXPECT_EQ(value("SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = ?", {QString(kept)}), keptId) << name;
    const QStringList second = DumpAllRows(db());
    for (bool reversed : {c.fileReversed, !c.fileReversed}) {
      ASSERT_TRUE(importText(file(reversed))) << name;
      EXPECT_EQ(DumpAllRows(db()), second) << name << (reversed ? " then reversed" : " then in order");
    }
  }
}

// A file without IDs of series Twin: season 1 holds "Five A" and "Five B",
// both number 5, and "Six"; season 0 the unnumbered specials "Sp A" and
// "Sp B". After the whole file the user gives each episode a note, the A
// episodes a disc and the B episodes another. A file that carries only some
// of them (with the user's changes below), or adds "Five C", "Five D", "Sp C"
// or "Sp D" (also in place of one it leaves out), or gives each episode an
// ID the collection does not know, the ID another collection gave it (also
// where that collection renumbered the episode after), or one ID to both
// twins, also as a pool revision, is imported twice, then the collection's
// own file (written before), the whole file again and then the later file
// once more: an episode of the file lands on its own row whether or not its
// twin is in the file, an added one on a new row, one the file leaves out
// keeps its row as it is, and no import after the first of a file changes a
// row.
TEST_F(TVSeriesFileTest, AFileWithoutIdsThatLeavesOutAnEpisodeKeepsEveryRow) {
  struct Case {
    const char* name;
    std::vector<const char*> carried;  // the episodes of the second file, by their titles
    const char* renamed = nullptr;     // the second file calls this episode "… new"
    const char* userSql = nullptr;     // the user's change after the first import
    // The titles that the second file gives anew, each with its new one.
    std::vector<std::pair<const char*, const char*>> changedRows = {};
    bool oneCast = false;  // every episode of both files has the same cast
    // The rows the second file adds, which stay after the whole file.
    std::vector<const char*> added = {};
    bool ids = false;   // the second file gives each episode an ID of its own ("TW-FIVEA")
    bool pool = false;  // the second file is a pool revision (the single-series form)
    // The second file comes from another collection, where the episodes
    // arrived in its order: the first of a season and number under the
    // joined ID ("Key_Twin15"), the next with "_2".
    bool otherCollection = false;
    bool firstIds = false;  // the whole file gives the IDs, the second file none
    // Both files give each pair of twins one ID ("TW-FIVE", "TW-SP"), as a
    // faulty source may.
    bool twinIds = false;
    // The numbers the second file gives episodes, by their titles: the
    // collection that wrote it renumbered them after their IDs were made.
    std::vector<std::pair<const char*, const char*>> numbers = {};
  } cases[] = {
      {"both", {"Five A", "Five B", "Six", "Sp A", "Sp B"}},
      {"only A", {"Five A", "Six", "Sp A"}},
      {"only B", {"Five B", "Six", "Sp B"}},
      {"neither", {"Six"}},
      {"crossed", {"Sp A", "Five B"}},
      {"B first", {"Sp B", "Five B", "Sp A"}},
      {"both, B first", {"Sp B", "Five B", "Six", "Sp A", "Five A"}},
      // A renamed episode is known by its cast, whether its twin comes or not.
      {"only A renamed", {"Five A", "Sp B"}, "Five A", nullptr, {{"Five A", "Five A new"}}},
      {"A renamed beside B", {"Five B", "Five A"}, "Five A", nullptr, {{"Five A", "Five A new"}}},
      {"a lone episode renamed", {"Six", "Sp A"}, "Six", nullptr, {{"Six", "Six new"}}},
      // The user's own title under a lock stays, and the row is still A's.
      {"A's title locked",
       {"Five A", "Sp A"},
       nullptr,
       "UPDATE Episodes SET EpisodeTitle = 'My A' WHERE EpisodeTitle = 'Five A'; INSERT INTO Locks (ProfileID, "
       "LockName) SELECT EpisodeID, 'Title' FROM Episodes WHERE EpisodeTitle = 'My A'"},
      // The same with one cast for all: the locked title is the user's, and
      // what the file said of A's row is "Five A" (B's differs): A's row is
      // the only one of the number whose parts are the episode's, also when
      // a new "Five C" comes (below).
      {"A's title locked, one cast for all",
       {"Five A"},
       nullptr,
       "UPDATE Episodes SET EpisodeTitle = 'My A' WHERE EpisodeTitle = 'Five A'; INSERT INTO Locks (ProfileID, "
       "LockName) SELECT EpisodeID, 'Title' FROM Episodes WHERE EpisodeTitle = 'My A'",
       {},
       true},
      // One episode of a number replaced by another: the one row left is not
      // the one episode left; the new one arrives as a row of its own, and A
      // finds its row again when the whole file brings it back.
      {.name = "C replaces A",
       .carried = {"Five B", "Five C", "Six"},
       .added = {"Key_Twin15_3=1/5 [Five C]  | - | Cast Five C,Crew Five C"}},
      {.name = "C replaces A, by pool",
       .carried = {"Five B", "Five C", "Six"},
       .added = {"Key_Twin15_3=1/5 [Five C]  | - | Cast Five C,Crew Five C"},
       .pool = true},
      // The cast all share picks out no row, also once the others are found.
      {"Sp C replaces B, one cast for all",
       {"Sp A", "Sp C"},
       nullptr,
       nullptr,
       {},
       true,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Twin,Crew Sp C"}},
      // What the file said of A is "Five A", whatever the user's title: A
      // finds its row, and C, which nothing tells, arrives as a row of its own.
      {"C added before A, A's title locked, one cast for all",
       {"Five C", "Five B", "Five A"},
       nullptr,
       "UPDATE Episodes SET EpisodeTitle = 'My A' WHERE EpisodeTitle = 'Five A'; INSERT INTO Locks (ProfileID, "
       "LockName) SELECT EpisodeID, 'Title' FROM Episodes WHERE EpisodeTitle = 'My A'",
       {},
       true,
       {"Key_Twin15_3=1/5 [Five C]  | - | Cast Twin,Crew Five C"}},
      // Renamed, and nothing else tells which of the twins it is: it arrives
      // as an episode of its own and both twins stay as they are.
      {"only A renamed, one cast for all",
       {"Five A"},
       "Five A",
       nullptr,
       {},
       true,
       {"Key_Twin15_3=1/5 [Five A new]  | - | Cast Twin,Crew Five A"}},
      // An episode the file adds arrives as a row of its own and takes none
      // of another: not of one the file leaves out, nor of one it retitles,
      // before or after it. A renamed special that only its cast tells apart
      // keeps its row.
      {"Sp C added, B left out",
       {"Sp A", "Sp C"},
       nullptr,
       nullptr,
       {},
       false,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Sp C,Crew Sp C"}},
      {"Sp C added before A renamed, B left out",
       {"Sp C", "Sp A"},
       "Sp A",
       nullptr,
       {{"Sp A", "Sp A new"}},
       false,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Sp C,Crew Sp C"}},
      {"Sp C added after A renamed, B left out",
       {"Sp A", "Sp C"},
       "Sp A",
       nullptr,
       {{"Sp A", "Sp A new"}},
       false,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Sp C,Crew Sp C"}},
      {"Sp C and D added, B left out",
       {"Sp A", "Sp C", "Sp D"},
       nullptr,
       nullptr,
       {},
       false,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Sp C,Crew Sp C", "Key_Twin0_4=0/ [Sp D]  | - | Cast Sp D,Crew Sp D"}},
      // With one cast for all a renamed special is known by nothing: it and
      // the added one arrive as new rows, A's row stays as it is.
      {"Sp C added before A renamed, one cast for all",
       {"Sp C", "Sp A", "Sp B"},
       "Sp A",
       nullptr,
       {},
       true,
       {"Key_Twin0_3=0/ [Sp C]  | - | Cast Twin,Crew Sp C", "Key_Twin0_4=0/ [Sp A new]  | - | Cast Twin,Crew Sp A"}},
      {"Sp C added after A renamed, one cast for all",
       {"Sp B", "Sp A", "Sp C"},
       "Sp A",
       nullptr,
       {},
       true,
       {"Key_Twin0_3=0/ [Sp A new]  | - | Cast Twin,Crew Sp A", "Key_Twin0_4=0/ [Sp C]  | - | Cast Twin,Crew Sp C"}},
      // Within a number: more episodes than rows left, and nothing but a
      // cast that all share to tell them apart.
      {"Five C added before A renamed, one cast for all",
       {"Five C", "Five A", "Five B"},
       "Five A",
       nullptr,
       {},
       true,
       {"Key_Twin15_3=1/5 [Five C]  | - | Cast Twin,Crew Five C",
        "Key_Twin15_4=1/5 [Five A new]  | - | Cast Twin,Crew Five A"}},
      {"Five C and D added, B left out",
       {"Five A", "Five C", "Five D"},
       nullptr,
       nullptr,
       {},
       false,
       {"Key_Twin15_3=1/5 [Five C]  | - | Cast Five C,Crew Five C",
        "Key_Twin15_4=1/5 [Five D]  | - | Cast Five D,Crew Five D"}},
      {"A and B left out, C and D added",
       {"Five C", "Five D"},
       nullptr,
       nullptr,
       {},
       false,
       {"Key_Twin15_3=1/5 [Five C]  | - | Cast Five C,Crew Five C",
        "Key_Twin15_4=1/5 [Five D]  | - | Cast Five D,Crew Five D"}},
      // A source that starts giving IDs the collection does not know, the
      // twins and specials in another order: each episode is still found on
      // its own row, never on the row of the first of its number.
      {.name = "IDs, B first", .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"}, .ids = true},
      {.name = "IDs, B first, by pool", .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"}, .ids = true,
       .pool = true},
      {.name = "IDs, B first, one cast for all",
       .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .oneCast = true,
       .ids = true},
      // The same with one episode added and one left out.
      {.name = "IDs, Sp C added, Sp A left out",
       .carried = {"Five B", "Sp C", "Six", "Sp B", "Five A"},
       .added = {"TW-SPC=0/ [Sp C]  | - | Cast Sp C,Crew Sp C"},
       .ids = true},
      {.name = "IDs, Five C added, Six left out, by pool",
       .carried = {"Sp B", "Five C", "Five B", "Sp A", "Five A"},
       .added = {"TW-FIVEC=1/5 [Five C]  | - | Cast Five C,Crew Five C"},
       .ids = true,
       .pool = true},
      {.name = "IDs, A's title locked",
       .carried = {"Five B", "Five A", "Sp B", "Sp A"},
       .userSql = "UPDATE Episodes SET EpisodeTitle = 'My A' WHERE EpisodeTitle = 'Five A'; INSERT INTO Locks "
                  "(ProfileID, LockName) SELECT EpisodeID, 'Title' FROM Episodes WHERE EpisodeTitle = 'My A'",
       .ids = true},
      // A file written by a collection where the episodes arrived in another
      // order: its IDs, built from season and number, name other episodes
      // of a shared number here, and are followed only where titles and
      // cast agree.
      {.name = "another collection's IDs, B first", .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .otherCollection = true},
      {.name = "another collection's IDs, B first, one cast for all",
       .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .oneCast = true,
       .otherCollection = true},
      {.name = "another collection's IDs, B and Sp C only, by pool",
       .carried = {"Five B", "Sp B", "Sp C"},
       .added = {"Key_Twin0_3=0/ [Sp C]  | - | Cast Sp C,Crew Sp C"},
       .pool = true,
       .otherCollection = true},
      {.name = "first with IDs, then without, B first",
       .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .firstIds = true},
      // One ID on both twins names neither: each is found by its titles and
      // cast, whichever the file lists first.
      {.name = "one ID for both twins, B first", .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"}, .twinIds = true},
      {.name = "one ID for both twins, B first, one cast for all",
       .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .oneCast = true,
       .twinIds = true},
      // Another collection's IDs where Sp A's title is the user's own, under
      // its lock: its "Key_Twin0" (Sp B there) does not agree with what is
      // stored under it here, nor does "Key_Twin0_2" (Sp A there). Sp B finds
      // its own row; Sp A finds its own too, by the title the file said of it.
      {.name = "another collection's IDs, A's title locked, one cast for all",
       .carried = {"Sp B", "Five B", "Six", "Sp A", "Five A"},
       .userSql = "UPDATE Episodes SET EpisodeTitle = 'My Sp A' WHERE EpisodeTitle = 'Sp A'; INSERT INTO Locks "
                  "(ProfileID, LockName) SELECT EpisodeID, 'Title' FROM Episodes WHERE EpisodeTitle = 'My Sp A'",
       .oneCast = true,
       .otherCollection = true},
      {.name = "IDs, Five A renamed beside B",
       .carried = {"Five B", "Five A", "Sp A"},
       .renamed = "Five A",
       .changedRows = {{"Five A", "Five A new"}},
       .ids = true},
      // Another collection took the twins in the other order (Five B under
      // "Key_Twin15", which is Five A here) and renumbered Five A to 4
      // there, under "Key_Twin15_2" (Five B here): neither ID names a row
      // whose titles and cast are not its own. The titles and cast tell each
      // its row; Five A's row takes number 4.
      {.name = "another collection's IDs, Five A renumbered there",
       .carried = {"Five B", "Five A", "Six", "Sp A", "Sp B"},
       .otherCollection = true,
       .numbers = {{"Five A", "4"}}},
      // The same with the specials, numbered there in the order they arrived
      // there (Sp B 1 under "Key_Twin0", Sp A 2 under "Key_Twin0_2"): they
      // swap no rows, each takes its new number.
      {.name = "another collection's IDs, specials numbered there",
       .carried = {"Five A", "Five B", "Six", "Sp B", "Sp A"},
       .otherCollection = true,
       .numbers = {{"Sp B", "1"}, {"Sp A", "2"}}},
  };
  struct Episode {
    const char* season;
    const char* number;
    const char* title;
  };
  // The first five make the whole file; the others only come in later files.
  const Episode all[] = {{"1", "5", "Five A"}, {"1", "5", "Five B"}, {"1", "6", "Six"},    {"0", "", "Sp A"},
                         {"0", "", "Sp B"},    {"1", "5", "Five C"}, {"1", "5", "Five D"}, {"0", "", "Sp C"},
                         {"0", "", "Sp D"}};
  // The first file and the whole file are collection files, without IDs
  // unless a case says otherwise; a case's second file may carry IDs or be a
  // pool revision.
  auto file = [&](const std::vector<const char*>& carried, const char* renamed, bool oneCast, bool ids = false,
                  bool pool = false, bool otherCollection = false, bool twinIds = false,
                  const std::vector<std::pair<const char*, const char*>>& numbers = {}) {
    QString seasons;
    QHash<QString, int> arrived;  // per season and number, in the other collection
    for (const char* season : {"1", "0"}) {
      QString episodes;
      for (const char* t : carried) {
        const Episode& e =
            *std::find_if(std::begin(all), std::end(all), [&](const Episode& x) { return QString(x.title) == t; });
        if (QString(e.season) != season) continue;
        const QString title = renamed && QString(renamed) == e.title ? QString(e.title) + " new" : QString(e.title);
        const QString cast = oneCast ? QString("Twin") : QString(e.title);
        const auto renumbered = std::find_if(numbers.begin(), numbers.end(),
                                             [&](const auto& n) { return QString(n.first) == e.title; });
        const QString number = renumbered == numbers.end() ? QString(e.number) : QString(renumbered->second);
        QString id = ids ? "<EpisodeID>TW-" + QString(e.title).remove(' ').toUpper() + "</EpisodeID>" : QString();
        if (twinIds) id = "<EpisodeID>TW-" + QString(e.title).section(' ', 0, 0).toUpper() + "</EpisodeID>";
        if (otherCollection) {
          const int n = ++arrived[QString(e.season) + "/" + e.number];
          id = QString("<EpisodeID>Key_Twin%1%2%3</EpisodeID>")
                   .arg(e.season, e.number, n > 1 ? "_" + QString::number(n) : QString());
        }
        if (pool)
          episodes += QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><LocalTitle><en-US>%3</en-US></LocalTitle>"
                              "<ActorInformation><Actors><Actor FirstName=\"Cast\" LastName=\"%4\" Role=\"R\"/>"
                              "</Actors></ActorInformation><CreditInformation><Credits><Credit FirstName=\"Crew\" "
                              "LastName=\"%5\" CreditType=\"Direction\" CreditSubtype=\"Director\"/></Credits>"
                              "</CreditInformation></Episode>")
                          .arg(id, number, title, cast, e.title);
        else
          episodes += QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><Title>%3</Title><Cast><CastMember><Name>"
                              "Cast %4</Name><Role>R</Role></CastMember></Cast><Crew><CrewMember><Name>Crew %5"
                              "</Name><Role>Director</Role></CrewMember></Crew></Episode>")
                          .arg(id, number, title, cast, e.title);
      }
      seasons += QString("<Season><SeasonName>%1</SeasonName><Episodes>%2</Episodes></Season>").arg(season, episodes);
    }
    if (pool)
      return "<Series><SeriesID>Twin</SeriesID><OriginalTitle>Twin</OriginalTitle><Seasons>" + seasons +
             "</Seasons></Series>";
    return "<Series><LanguageID>en-US</LanguageID><SeriesID>Key_Twin</SeriesID><OriginalTitle>Twin</OriginalTitle>"
           "<Seasons>" +
           seasons + "</Seasons></Series>";
  };
  // Each episode row with its note, discs and credits, in the order of the IDs.
  auto episodes = [&] {
    return value(kEpisodeRowsSql);
  };
  // Every row but the settings (a pool's crew credits teach the collection
  // its crew mapping once).
  auto allRows = [&] {
    QStringList rows = DumpAllRows(db());
    rows.removeIf([](const QString& row) { return row.startsWith("DbInfo:"); });
    return rows;
  };
  // What the user sees and keeps: every row but what the import keeps of
  // what each file said (a later file adds the IDs it gives an episode).
  auto userRows = [&] {
    QStringList rows = allRows();
    rows.removeIf([](const QString& row) { return row.contains("]|[SourceRecord]|["); });
    return rows;
  };
  const std::vector<const char*> everything = {"Five A", "Five B", "Six", "Sp A", "Sp B"};
  for (const Case& c : cases) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    ASSERT_TRUE(importText(file(everything, nullptr, c.oneCast, c.firstIds, false, false, c.twinIds))) << c.name;
    sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
    sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT CASE WHEN EpisodeTitle LIKE '% B' THEN 'Disc B' "
        "ELSE 'Disc A' END, EpisodeID FROM Episodes WHERE EpisodeTitle LIKE '% _'");
    if (c.userSql)
      for (const QString& s : QString(c.userSql).split("; ")) sql(s);
    const QString first = episodes();
    ASSERT_EQ(first.count('\n'), 4) << c.name << "\n" << first.toStdString();
    const QStringList firstRows = userRows();
    // The file this collection writes of itself now, with all info.
    const QString own = exportText(true, {"Key_Twin"});
    QString expected = first;
    for (const auto& [from, to] : c.changedRows) expected.replace(QString("[") + from + "]", QString("[") + to + "]");
    for (const auto& [title, number] : c.numbers)
      expected.replace(QRegularExpression(QString("/[^ ]* \\[%1\\]").arg(title)), QString("/%1 [%2]").arg(number, title));
    auto withAdded = [&](const QString& rows) {
      if (c.added.empty()) return rows;
      QStringList lines = rows.split('\n');
      for (const char* line : c.added) lines << line;
      // In the order of the IDs, as the rows are listed ("Key_Twin0" before "Key_Twin01").
      std::sort(lines.begin(), lines.end(),
                [](const QString& x, const QString& y) { return x.section('=', 0, 0) < y.section('=', 0, 0); });
      return lines.join('\n');
    };
    expected = withAdded(expected);

    const QString laterText =
        file(c.carried, c.renamed, c.oneCast, c.ids, c.pool, c.otherCollection, c.twinIds, c.numbers);
    const XmlDocument later = parse(c.pool ? laterText : "<TRVTVCollection>" + laterText + "</TRVTVCollection>");
    ASSERT_TRUE(importAll(later, c.pool)) << c.name;
    EXPECT_EQ(episodes().toStdString(), expected.toStdString()) << c.name << ", first of the file";
    if (c.changedRows.empty() && c.added.empty() && c.numbers.empty()) {
      EXPECT_EQ(userRows(), firstRows) << c.name;
    }
    const QStringList second = allRows();
    ASSERT_TRUE(importAll(later, c.pool)) << c.name;
    EXPECT_EQ(episodes().toStdString(), expected.toStdString()) << c.name << ", the file again";
    EXPECT_EQ(allRows(), second) << c.name << ", the file again";

    ASSERT_TRUE(importAll(parse(own))) << c.name;
    EXPECT_EQ(episodes().toStdString(), withAdded(first).toStdString()) << c.name << ", its own file after it";
    if (c.added.empty()) {
      EXPECT_EQ(userRows(), firstRows) << c.name << ", its own file after it";
    }

    ASSERT_TRUE(importText(file(everything, nullptr, c.oneCast, c.firstIds, false, false, c.twinIds))) << c.name;
    EXPECT_EQ(episodes().toStdString(), withAdded(first).toStdString()) << c.name << ", the whole file after it";
    if (c.added.empty()) {
      EXPECT_EQ(userRows(), firstRows) << c.name << ", the whole file after it";
    }
    // And the later file once more is found as it left the rows.
    ASSERT_TRUE(importAll(later, c.pool)) << c.name;
    EXPECT_EQ(allRows(), second) << c.name << ", the later file once more";
  }
}

// Revisions of series Ser, each carrying the ID the collection built for each
// episode when it first arrived ("Key_Ser12" for "Two", first number 2; a
// pilot inserted later at number 1 under "Key_Ser11_2"), renumber episodes
// and then change them: swap "Two" and "Three" and retitle both twice (or at
// once), or insert a pilot before "One" and then add a guest to every cast.
// After the first revision the user gives every episode a note and a disc.
// Each revision, as a collection file and as a pool revision, is imported
// twice: every episode keeps its row with its note, disc and credits through
// every revision, a revision that changes an episode adds no row, and the
// second import changes nothing.
TEST_F(TVSeriesFileTest, AnEpisodeRenumberedThenChangedKeepsItsRowThroughEveryRevision) {
  struct Episode {
    const char* who;  // what the episode is: its first title
    const char* number;
    const char* title;
  };
  struct Revision {
    std::vector<Episode> episodes;
    bool guest = false;  // every cast gains "Guest Star"
  };
  const std::vector<Episode> swapped = {{"One", "1", "One"}, {"Three", "2", "Three"}, {"Two", "3", "Two"},
                                        {"Four", "4", "Four"}};
  const std::vector<Episode> swappedB = {
      {"One", "1", "One"}, {"Three", "2", "Three b"}, {"Two", "3", "Two b"}, {"Four", "4", "Four"}};
  const std::vector<Episode> swappedC = {
      {"One", "1", "One"}, {"Three", "2", "Three c"}, {"Two", "3", "Two c"}, {"Four", "4", "Four"}};
  const std::vector<Episode> withPilot = {{"Pilot", "1", "Pilot"}, {"One", "2", "One"}, {"Two", "3", "Two"},
                                          {"Three", "4", "Three"}, {"Four", "5", "Four"}};
  const std::vector<Episode> first = {{"One", "1", "One"}, {"Two", "2", "Two"}, {"Three", "3", "Three"},
                                      {"Four", "4", "Four"}};
  struct Case {
    const char* name;
    std::vector<Revision> revisions;  // after the first: "One" to "Four", numbers 1 to 4
    bool oneCast = false;             // every cast is "Cast Regular"
  } cases[] = {
      {"two swapped, then retitled twice", {{swapped}, {swappedB}, {swappedC}}},
      // The casts pick out the rows the IDs name, not those stored under the
      // new numbers.
      {"two swapped and retitled at once", {{swappedB}}},
      // Nothing but the number tells the retitled ones apart: each is its
      // number's only episode, and the row its number's only one, whatever
      // row the ID built for that number names.
      {"two swapped, then retitled, one cast for all", {{swapped}, {swappedB}}, true},
      {"a pilot inserted, then a guest in every cast", {{withPilot}, {withPilot, true}}},
      // The first file again: the casts pick out the rows the IDs name.
      {"two swapped, then retitled, then the first file again", {{swapped}, {swappedB}, {first}}},
      // The first file again, with one cast for all: each episode's ID, which
      // the source gave it, names its row, whatever number the other holds.
      {"two swapped, then retitled, then the first file again, one cast for all",
       {{swapped}, {swappedB}, {first}},
       true},
      {"two swapped and retitled at once, one cast for all", {{swappedB}}, true},
  };
  auto idOf = [](const QString& who) {
    if (who == "Pilot") return QString("Key_Ser11_2");
    return "Key_Ser1" + QString::number(QStringList{"One", "Two", "Three", "Four"}.indexOf(who) + 1);
  };
  auto file = [&](const Revision& r, bool oneCast, bool pool) {
    QString list;
    for (const Episode& e : r.episodes) {
      const QString id = "<EpisodeID>" + idOf(e.who) + "</EpisodeID>", cast = oneCast ? "Regular" : e.who;
      if (pool)
        list += QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><LocalTitle><en-US>%3</en-US></LocalTitle>"
                        "<ActorInformation><Actors><Actor FirstName=\"Cast\" LastName=\"%4\" Role=\"R\"/>%5</Actors>"
                        "</ActorInformation><CreditInformation><Credits><Credit FirstName=\"Crew\" LastName=\"%6\" "
                        "CreditType=\"Direction\" CreditSubtype=\"Director\"/></Credits></CreditInformation>"
                        "</Episode>")
                    .arg(id, e.number, e.title, cast,
                         r.guest ? "<Actor FirstName=\"Guest\" LastName=\"Star\" Role=\"G\"/>" : "", e.who);
      else
        list += QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><Title>%3</Title><Cast><CastMember><Name>Cast %4"
                        "</Name><Role>R</Role></CastMember>%5</Cast><Crew><CrewMember><Name>Crew %6</Name><Role>"
                        "Director</Role></CrewMember></Crew></Episode>")
                    .arg(id, e.number, e.title, cast,
                         r.guest ? "<CastMember><Name>Guest Star</Name><Role>G</Role></CastMember>" : "", e.who);
    }
    const QString seasons = "<Seasons><Season><SeasonName>1</SeasonName><Episodes>" + list +
                            "</Episodes></Season></Seasons>";
    if (pool)
      return parse("<Series><SeriesID>Ser</SeriesID><OriginalTitle>Ser</OriginalTitle>" + seasons + "</Series>");
    return parse("<TRVTVCollection><Series><LanguageID>en-US</LanguageID><SeriesID>Key_Ser</SeriesID><OriginalTitle>"
                 "Ser</OriginalTitle>" +
                 seasons + "</Series></TRVTVCollection>");
  };
  // Each episode of the revision on the row it first arrived on, with the
  // user's note and disc (none on the pilot), in the order of the IDs.
  auto expected = [&](const Revision& r, bool oneCast) {
    QStringList rows;
    for (const Episode& e : r.episodes) {
      const QString who = e.who;
      const QString mine = who == "Pilot" ? QString(" | -") : "Note of " + who + " | Disc " + who;
      rows << QString("%1=1/%2 [%3] %4 | Cast %5%6,Crew %7")
                  .arg(idOf(who), e.number, e.title, mine, oneCast ? "Regular" : who, r.guest ? ",Guest Star" : "",
                       who);
    }
    rows.sort();
    return rows.join('\n').toStdString();
  };
  // Every row but the settings (a pool's crew credits teach the collection
  // its crew mapping once).
  auto allRows = [&] {
    QStringList rows = DumpAllRows(db());
    rows.removeIf([](const QString& row) { return row.startsWith("DbInfo:"); });
    return rows;
  };
  for (const Case& c : cases) {
    for (const bool pool : {false, true}) {
      const std::string name = std::string(c.name) + (pool ? ", by pool" : ", by file");
      CurrentDatabase = Database::openMemory();
      CreateSchema(*CurrentDatabase);
      ASSERT_TRUE(importAll(file({first}, c.oneCast, pool), pool)) << name;
      sql("UPDATE Episodes SET Notes = 'Note of ' || EpisodeTitle");
      sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) SELECT 'Disc ' || EpisodeTitle, EpisodeID FROM "
          "Episodes");
      ASSERT_EQ(value(kEpisodeRowsSql).toStdString(), expected({first}, c.oneCast)) << name;
      int step = 1;
      for (const Revision& r : c.revisions) {
        ++step;
        const XmlDocument doc = file(r, c.oneCast, pool);
        ASSERT_TRUE(importAll(doc, pool)) << name << ", revision " << step;
        EXPECT_EQ(value(kEpisodeRowsSql).toStdString(), expected(r, c.oneCast)) << name << ", revision " << step;
        const QStringList rows = allRows();
        ASSERT_TRUE(importAll(doc, pool)) << name << ", revision " << step;
        EXPECT_EQ(allRows(), rows) << name << ", revision " << step << " again";
      }
    }
  }
}

// Two episodes of a file without IDs at season 1, number 1, with one cast for
// both or none; after the first import the user retitles both, locks both
// titles and gives each a note. The same file, imported twice more, finds
// each episode its row (the file says of it what it said before), adds no
// row and moves no note: a locked title is the user's, not what tells the
// file's episodes apart.
TEST_F(TVSeriesFileTest, TwinsWhoseTitlesTheUserLockedKeepTheirRowsThroughTheSameFile) {
  for (const bool cast : {true, false}) {
    RemoveSeriesRows(db());
    auto ep = [&](const char* who) {
      return QString("<Episode><EpisodeNumber>1</EpisodeNumber><Title>One %1</Title><Cast>%2</Cast><Crew>"
                     "<CrewMember><Name>Crew %1</Name><Role>Director</Role></CrewMember></Crew></Episode>")
          .arg(who, cast ? "<CastMember><Name>Cast Regular</Name><Role>R</Role></CastMember>" : "");
    };
    const QString file = "<Series><LanguageID>en-US</LanguageID><SeriesID>Key_Ser</SeriesID><OriginalTitle>Ser"
                         "</OriginalTitle><Seasons><Season><SeasonName>1</SeasonName><Episodes>" +
                         ep("A") + ep("B") + "</Episodes></Season></Seasons></Series>";
    ASSERT_TRUE(importText(file));
    for (const QString who : {"A", "B"}) {
      const QString id = value("SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = ?", {"One " + who});
      sql("UPDATE Episodes SET EpisodeTitle = ?, Notes = ? WHERE EpisodeID = ?", {"Mine " + who, "Note " + who, id});
      sql("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Title')", {id});
    }
    for (int again = 0; again < 2; ++again) {
      ASSERT_TRUE(importText(file));
      EXPECT_EQ(rowsWithCrews(), QString("Mine A|Note A|Crew A;Mine B|Note B|Crew B"))
          << (cast ? "one cast" : "no cast") << ", import " << again + 2;
    }
  }
}

// Collection A stored One to Four under the IDs a pool built for them; its
// user swapped the numbers of Two and Three, and the pool's revision that
// titled all four "… A" made A set both apart: A's own file gives Three at 2
// under "Key_Ser13" and "Three A" at 3 under "Key_Ser13_2", keeping
// "Key_Ser13" for it. Collection B stored One, Three and Four at 1 to 3 from a
// file without IDs, so its own "Key_Ser13" is Four's row. B imports A's file
// twice: the ID A keeps for "Three A" is A's, not B's row that has it; B's
// Four row keeps its note and is not "Three A".
TEST_F(TVSeriesFileTest, AnotherCollectionsKeptIdTakesNoRowThatHasItHere) {
  auto ep = [](const QString& head, const char* number, const char* title, const char* who) {
    return QString("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><Title>%3</Title><Cast><CastMember><Name>Cast "
                   "Regular</Name><Role>R</Role></CastMember></Cast><Crew><CrewMember><Name>Crew %4</Name><Role>"
                   "Director</Role></CrewMember></Crew></Episode>")
        .arg(head, number, title, who);
  };
  auto id = [](const char* id, const char* kept = nullptr) {
    return QString("<EpisodeID>%1</EpisodeID>").arg(id) +
           (kept ? QString("<SourceEpisodeID>%1</SourceEpisodeID>").arg(kept) : QString());
  };
  auto series = [](const QString& episodes) {
    return "<Series><LanguageID>en-US</LanguageID><SeriesID>Key_Ser</SeriesID><OriginalTitle>Ser</OriginalTitle>"
           "<Seasons><Season><SeasonName>1</SeasonName><Episodes>" +
           episodes + "</Episodes></Season></Seasons></Series>";
  };
  ASSERT_TRUE(
      importText(series(ep("", "1", "One", "One") + ep("", "2", "Three", "Three") + ep("", "3", "Four", "Four"))));
  sql("UPDATE Episodes SET Notes = 'Note ' || EpisodeTitle");
  const QString fourRow = value("SELECT EpisodeID FROM Episodes WHERE EpisodeTitle = 'Four'");
  ASSERT_EQ(fourRow, "Key_Ser13");
  const QString fileOfA =
      series(ep(id("Key_Ser11"), "1", "One A", "One") + ep(id("Key_Ser13"), "2", "Three", "Three") +
             ep(id("Key_Ser12_2", "Key_Ser12"), "2", "Two A", "Two") + ep(id("Key_Ser12"), "3", "Two", "Two") +
             ep(id("Key_Ser13_2", "Key_Ser13"), "3", "Three A", "Three") + ep(id("Key_Ser14"), "4", "Four A", "Four"));
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(importText(fileOfA));
    // Each note ("Note Four") stays with its episode's data ("Crew Four").
    EXPECT_EQ(value("SELECT group_concat(EpisodeID) FROM Episodes e WHERE Notes <> '' AND Notes <> 'Note ' || "
                    "substr((SELECT Name FROM TVCastCrew c WHERE c.EpisodeID = e.EpisodeID AND c.IsCast = 0), 6)"),
              QString())
        << "import " << again + 1 << ": " << rowsWithCrews().toStdString();
    EXPECT_EQ(value("SELECT Notes FROM Episodes WHERE EpisodeID = ?", {fourRow}), QString("Note Four"));
  }
}

// Chains of revisions of series Ser (RevisionChains.h), each revision imported
// twice: the named chains by file and by pool, and one chain drawn from each
// of a fixed list of seeds (setup and steps as the seed draws them). After
// each import into a collection the second import changed nothing, every row
// holds one episode's data under a title of that episode with that episode's
// note and disc only, no episode has more than one row but where a file could
// not tell which was its own, every episode of the import reached a row with
// its title and number (a locked part stays the user's), the row its own ID,
// its built ID or its telling title or cast names among them, the discs and
// locks "Delete all TV data" left came back to their episode where the file
// tells it, and the round trip and the dump leave the rows as they were; an
// episode without an ID is held only to what its season, number, titles and
// cast tell, compared with what the files said of each row, not with what the
// user changed or locked (ChainOracle.cpp).
TEST_F(TVSeriesFileTest, EveryChainOfRevisionsKeepsOneRowPerEpisodeWithItsNoteAndDisc) {
  for (const NamedChain& named : NamedChains())
    for (const bool pool : {false, true}) {
      Chain chain = named.chain;
      chain.setup.pool = pool;
      const QString fault = runChain(chain);
      EXPECT_TRUE(fault.isEmpty()) << named.name << (pool ? ", by pool" : ", by file") << "\n"
                                   << ChainCode(chain).toStdString() << "\n" << fault.toStdString();
    }
  constexpr unsigned kFirstSeed = 160001, kChains = 2500;
  int failures = 0;
  for (unsigned i = 0; i < kChains && failures < 4; ++i) {
    std::mt19937 rng(kFirstSeed + i);
    const Chain chain = DrawChain(rng);
    const QString fault = runChain(chain);
    if (fault.isEmpty()) continue;
    ++failures;
    ADD_FAILURE() << "chain " << i << " (seed " << kFirstSeed + i << "):\n"
                  << ChainCode(chain).toStdString() << "\n" << fault.toStdString();
  }
}

// Chains from fresh seeds, for scripts/tv-chains.sh: TRV_CHAIN_COUNT chains
// from random seeds, or the chains of the seeds TRV_CHAIN_SEEDS lists
// (separated by commas). Prints every failing seed and, shrunk as far as it
// still fails, the smallest failing chain of each family of faults. With
// TRV_CHAIN_NAMED, the named chains whose names hold that text instead, each
// with what it finds. Without any of them there is nothing to run.
TEST_F(TVSeriesFileTest, ChainsFromFreshSeeds) {
  const QByteArray count = qgetenv("TRV_CHAIN_COUNT"), listed = qgetenv("TRV_CHAIN_SEEDS");
  if (const QString named = QString::fromUtf8(qgetenv("TRV_CHAIN_NAMED")); !named.isEmpty()) {
    for (const NamedChain& chain : NamedChains())
      if (QString::fromStdString(chain.name).contains(named, Qt::CaseInsensitive))
        for (const bool pool : {false, true}) {
          Chain c = chain.chain;
          c.setup.pool = pool;
          const QString fault = runChain(c);
          std::cout << chain.name << (pool ? ", by pool: " : ", by file: ")
                    << (fault.isEmpty() ? QString("holds") : fault).toStdString() << std::endl;
          if (!fault.isEmpty()) ADD_FAILURE() << chain.name;
        }
    return;
  }
  if (count.isEmpty() && listed.isEmpty())
    GTEST_SKIP() << "TRV_CHAIN_COUNT, TRV_CHAIN_SEEDS or TRV_CHAIN_NAMED runs these chains";
  std::vector<unsigned> seeds;
  for (const QByteArray& seed : listed.split(','))
    if (!seed.trimmed().isEmpty()) seeds.push_back(seed.trimmed().toUInt());
  if (seeds.empty()) {
    const unsigned first = std::random_device()();
    for (int i = 0; i < count.toInt(); ++i) seeds.push_back(first + unsigned(i));
  }
  struct Failure {
    unsigned seed;
    Chain chain;
    QString fault;
  };
  std::vector<Failure> failures;
  for (const unsigned seed : seeds) {
    std::mt19937 rng(seed);
    const Chain chain = DrawChain(rng);
    if (QString fault = runChain(chain); !fault.isEmpty()) failures.push_back({seed, chain, fault});
  }
  std::cout << seeds.size() << " chains, " << failures.size() << " failed";
  for (size_t i = 0; i < failures.size() && i < 40; ++i) std::cout << (i ? ", " : ": seeds ") << failures[i].seed;
  if (failures.size() > 40) std::cout << " ...";
  std::cout << std::endl;
  if (failures.empty()) return;
  // The failures by the kind of their fault and their IDs, each kind's
  // lightest first; up to two of each kind and 60 in all are shrunk (each to
  // a chain with a fault of its kind), and the smallest of each family
  // (fault, IDs, casts and the kinds of steps left) is printed.
  auto weight = [](const Chain& c) {
    return c.steps.size() * 4 + size_t(c.setup.size + c.setup.specials + c.setup.collections);
  };
  std::stable_sort(failures.begin(), failures.end(),
                   [&](const Failure& x, const Failure& y) { return weight(x.chain) < weight(y.chain); });
  QHash<QString, int> taken;
  QHash<QString, Failure> smallest;
  QStringList families;
  int shrunkCount = 0;
  for (const Failure& failure : failures) {
    const QString kind = FaultKind(failure.fault) + QString::number(failure.chain.setup.ids);
    if (taken[kind]++ >= 2 || ++shrunkCount > 60) continue;
    const Chain shrunk = ShrinkChain(failure.chain, [&](const Chain& c) {
      const QString fault = runChain(c);
      return !fault.isEmpty() && FaultKind(fault) == FaultKind(failure.fault);
    });
    Failure f{failure.seed, shrunk, runChain(shrunk)};
    const QString family = ChainFamily(shrunk, f.fault);
    if (!smallest.contains(family)) families << family;
    if (!smallest.contains(family) || weight(shrunk) < weight(smallest[family].chain)) smallest.insert(family, f);
  }
  std::sort(families.begin(), families.end(), [&](const QString& x, const QString& y) {
    return weight(smallest[x].chain) < weight(smallest[y].chain);
  });
  for (const QString& family : families) {
    const Failure& f = smallest[family];
    std::cout << "\n"
              << (family == families.front() ? "The smallest failing chain" : "The smallest failing chain of its family")
              << " (from seed " << f.seed << "): " << family.toStdString() << "\n"
              << ChainCode(f.chain).toStdString() << "\n"
              << f.fault.toStdString() << std::endl;
  }
  ADD_FAILURE() << failures.size() << " of " << seeds.size() << " chains failed";
}

// A series past ten seasons, with episodes past 100 and IDs that carry "_2"
// (made where the joined ID was taken) goes through a file into a new
// database and comes out as the same file.
TEST_F(TVSeriesFileTest, ALongSeriesWrittenAndReadBackIsWrittenAlike) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle, OriginalSortTitle) VALUES "
      "('Key_R', 'Run', 'Run', 'Run', 'Run')");
  auto add = [&](int season, int number) {
    const QString s = QString::number(season), n = QString::number(number);
    const QString id = FreeEpisodeID(db(), "Key_R", s, n);
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle) VALUES "
        "(?, 'Key_R', ?, ?, ?, ?)",
        {id, s, n, "T" + s + "x" + n, "O" + s + "x" + n});
    credit(id, 1, true, "Cast " + s + "x" + n, "Role");
    credit(id, 2, true, "Guest " + s + "x" + n, "Guest");
    credit(id, 1, false, "Crew " + s + "x" + n, "Director");
  };
  // The later seasons first, so episodes of season 1 take "_2" where they meet them.
  for (int season = 12; season >= 2; --season)
    for (int number = 1; number <= (season >= 10 ? 12 : 2); ++number) add(season, number);
  for (int number = 1; number <= 112; ++number) add(1, number);
  add(0, 1);
  ASSERT_GT(value("SELECT COUNT(*) FROM Episodes WHERE EpisodeID LIKE '%\\_2' ESCAPE '\\'").toInt(), 10);
  const QString text = exportText(false, {"Key_R"});
  const qlonglong episodes = count("Episodes"), credits = count("TVCastCrew");

  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  ASSERT_TRUE(importAll(parse(text)));
  EXPECT_EQ(count("Episodes"), episodes);
  EXPECT_EQ(count("TVCastCrew"), credits);
  // Written again, it adds only what the import kept of what the file said.
  EXPECT_EQ(withoutSourceRecords(exportText(false, {"Key_R"})).toStdString(), text.toStdString());
}
