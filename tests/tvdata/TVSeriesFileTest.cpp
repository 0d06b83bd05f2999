// The TV series collection file: the writer's exact text, packing and the
// stop, the import's keys, titles, locks and sections, the single-series form
// and a round trip.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "TVDataFixture.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "database/AuditHooks.h"
#include "exchange/ExchangeSupport.h"
#include "support/SchemaFixture.h"
#include "tvdata/TVSeriesFile.h"

namespace {

// Counts the menu locks and stops the run once n series are done.
struct StoppingProgress : ProgressReporter {
  int stopAfter = -1;
  int value = 0;
  QStringList infos;
  void AddInfo(const QString& text, const QString&) override { infos << text; }
  void SetValue(int v) override { value = v; }
  void Pump() override {
    if (stopAfter >= 0 && value >= stopAfter) ProgressAborted = true;
  }
};

struct MenuLocks : MainWindowHooks {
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
    credit(e, 6, false, "Dan Ode", "Director", 1960);
    credit(e, 7, false, "Eve Fox", "");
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

TEST_F(TVSeriesFileTest, StopDuringTheSecondOfThreeKeepsTwoSeries) {
  fixture();
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_C', 'Gamma', '')");
  const QString path = user.file("stop.xml");
  writeBytes(path, "old");
  rec.stopAfter = 2;
  QString reason;
  EXPECT_FALSE(ExportTVSeries(path, false, {"Key_A", "Key_B", "Key_C"}, &reason));
  EXPECT_FALSE(reason.isEmpty());
  const QString text = QString::fromUtf8(readBytes(path));
  EXPECT_EQ(text.count("<Series>"), 2);
  EXPECT_FALSE(text.contains("Key_C"));
  EXPECT_TRUE(XMLParse(text).has_value());
  EXPECT_EQ(menus.depth, 0);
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
  } cases[] = {
      {"<LocalTitle><de-DE>Hallo</de-DE><en-US>Hello</en-US></LocalTitle><Title>X</Title>", "en-US", "Hello"},
      {"<LocalTitle><de-DE>Hallo</de-DE></LocalTitle><Title>X</Title>", "en-US", ""},
      {"<LocalTitle><de-DE>Hallo</de-DE></LocalTitle>", "de-DE", "Hallo"},
      {"", "en-US", "EO"},
      {"", "de-DE", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    LocalLanguage = c.language;
    const QString id = QString::number(++n);
    ASSERT_TRUE(importText(oneSeries(id, QString("<Episode><EpisodeNumber>1</EpisodeNumber>") + c.episode +
                                             "<OriginalTitle>EO</OriginalTitle></Episode>")));
    EXPECT_EQ(value("SELECT EpisodeTitle FROM Episodes WHERE EpisodeID = ?", {"Key_" + id + "11"}), c.title)
        << c.episode << " " << c.language;
  }
}
