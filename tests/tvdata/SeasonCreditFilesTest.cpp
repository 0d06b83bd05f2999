// Per-season cast and crew files: the folder per series, the two files per
// season, the Ctrl key and the separated form, the progress labels, names
// that would leave the chosen folder.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "tvdata/SeasonCreditFiles.h"
#include "TVDataFixture.h"

namespace {

// Records the progress labels and the export lock.
struct Recorder : ProgressReporter, NullMainWindow {
  // Grows over every export of a test, as do locks and infos, and is never cleared by the
  // recorder, so a test that looks at a second run alone clears the list first.
  QStringList labels;
  std::vector<bool> locks;
  // Registers the object as both the progress reporter and the main window, so an export reports
  // here with no window open. The destructor sets both back to null, or they would point at a
  // destroyed recorder after the test.
  Recorder() {
    setProgress(this);
    setMainWindow(this);
  }
  ~Recorder() override {
    setProgress(nullptr);
    setMainWindow(nullptr);
  }
  QStringList infos;
  void SetLabel(const QString& text) override { labels << text; }
  void AddInfo(const QString& text, const QString&) override { infos << text; }
  // Gets true when an export starts and false when it ends, so one complete run leaves {true,
  // false}.
  void EnableExport(bool busy) override { locks.push_back(busy); }
};

struct SeasonFilesTest : TVDataTest {
  Recorder recorder;
  // Ends in a slash, so tests append series folders and file names directly.
  QString out() const { return user.path() + "seasons/"; }
  // Adds no TVSeries row, and gives every episode the number '1'. Tests that need a series title
  // or an episode order insert those rows themselves.
  void episode(const QString& id, const QString& seriesId, const QString& season) {
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, ?, '1', ?)",
        {id, seriesId, season, "Episode " + id});
  }
  void credit(const QString& episodeId, const QString& name, bool isCast, bool regular = false) {
    sql("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, IsCast, IsRegular) VALUES (?, 'Role', 1, ?, ?, ?)",
        {name, episodeId, isCast ? 1 : 0, regular ? 1 : 0});
  }
  // Lists subfolders and hidden entries too, so a stray output shows up; on Unix a name such as
  // "..x_Cast.xml" counts as hidden. A folder that doesn't exist gives an empty list, the same as
  // an empty one.
  QStringList files(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QString read(const QString& path) const { return QString::fromUtf8(readBytes(path)); }
};

TEST_F(SeasonFilesTest, OneFolderPerSeriesAndTwoFilesPerSeason) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_TheHillTopInnSeasonsEnd(2004)', 'Inn', 'Inn')");
  episode("E1", "Key_TheHillTopInnSeasonsEnd(2004)", "1");
  episode("E2", "Key_TheHillTopInnSeasonsEnd(2004)", "2");
  episode("E3", "Key_TheHillTopInnSeasonsEnd(2004)", "2");
  // This series has no TVSeries row and has "Key_" twice in its ID. Both are taken out, which
  // makes the folder "AB".
  episode("K1", "Key_AKey_B", "1");
  credit("E1", "Jane Doe", true);
  credit("E1", "Jim Crew", false);

  ASSERT_TRUE(ExportTVasProfiler3Data(out(), false));
  EXPECT_EQ(files(out()), (QStringList{"AB", "TheHillTopInnSeasonsEnd(2004)"}));
  const QString inn = out() + "TheHillTopInnSeasonsEnd(2004)/";
  // Season 2 has no credits at all and still gets both of its files.
  EXPECT_EQ(files(inn), (QStringList{"1_Cast.xml", "1_Crew.xml", "2_Cast.xml", "2_Crew.xml"}));
  const QString cast = read(inn + "1_Cast.xml");
  EXPECT_TRUE(cast.contains("<CastInformation>") && cast.contains("Doe")) << cast.toStdString();
  EXPECT_FALSE(cast.contains("Jim"));
  EXPECT_TRUE(read(inn + "1_Crew.xml").contains("<CrewInformation>"));
  // One label comes before the first season and one after each. Episodes E2 and E3 share a season,
  // so the four episodes make three seasons: two of the inn and one of "AB".
  EXPECT_EQ(recorder.labels, (QStringList{"TV Season 0 of 3", "TV Season 1 of 3", "TV Season 2 of 3",
                                          "TV Season 3 of 3"}));
  EXPECT_EQ(recorder.locks, (std::vector<bool>{true, false}));

  // A rerun replaces the season files and keeps every other file.
  writeBytes(inn + "notes.txt", "mine");
  writeBytes(inn + "2_Cast.xml", "old");
  ASSERT_TRUE(ExportTVasProfiler3Data(out(), false));
  EXPECT_EQ(files(inn), (QStringList{"1_Cast.xml", "1_Crew.xml", "2_Cast.xml", "2_Crew.xml", "notes.txt"}));
  EXPECT_TRUE(read(inn + "2_Cast.xml").contains("<CastInformation>"));
}

// The season's cast file lists its episodes by number as a number, a name
// such as "Pilot" after the numbers.
TEST_F(SeasonFilesTest, EpisodesOfASeasonFileGoInNumberOrder) {
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_Shop', 'Shop', 'Shop')");
  // Inserted out of order on purpose. Sorted as text, "10", "11" and "12" would come before "2".
  for (const char* no : {"10", "Pilot", "2", "1", "12", "11"}) {
    const QString id = QString("E") + no;
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, 'Key_Shop', '1', ?, ?)",
        {id, QString(no), QString("Title ") + no});
    credit(id, "Jane Doe", true);
  }
  ASSERT_TRUE(ExportTVasProfiler3Data(out(), false));
  const QString cast = read(out() + "Shop/1_Cast.xml");
  QStringList captions;
  static const QRegularExpression caption("Caption=\"([^\"]*)\"");
  // Collects the captions in the order they stand in the file, so the comparison below checks the
  // order as well as the text.
  for (auto it = caption.globalMatch(cast); it.hasNext();) captions << it.next().captured(1);
  EXPECT_EQ(captions, (QStringList{"1. Title 1", "2. Title 2", "10. Title 10", "11. Title 11", "12. Title 12",
                                   "Pilot. Title Pilot"}))
      << cast.toStdString();
}

TEST_F(SeasonFilesTest, WithoutEpisodesOnlyTheChosenFolderIsMade) {
  ASSERT_TRUE(ExportTVasProfiler3Data(out() + "deeper", false));
  // Needed beside the next check, since files() would also be empty if the folder had not been
  // made.
  EXPECT_TRUE(QFileInfo(out() + "deeper").isDir());
  EXPECT_TRUE(files(out() + "deeper").isEmpty());
  EXPECT_EQ(recorder.labels, QStringList{"TV Season 0 of 0"});
}

TEST_F(SeasonFilesTest, CtrlAtTheStartKeepsCreditedNamesAndSeparatedListsTheRegularsOnce) {
  // With this alias a credit for Johnny Smith is written under the common name John Smith, and
  // CreditedAs keeps the name from the credit.
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Johnny Smith', 'John Smith', 0)");
  episode("E1", "Key_S", "1");
  episode("E2", "Key_S", "2");
  credit("E1", "Johnny Smith", true, true);
  credit("E2", "Johnny Smith", true, true);
  const QString file1 = out() + "S/1_Cast.xml", file2 = out() + "S/2_Cast.xml";

  ASSERT_TRUE(ExportTVasProfiler3Data(out(), false));
  EXPECT_TRUE(read(file1).contains("CreditedAs=\"Johnny Smith\"")) << read(file1).toStdString();
  EXPECT_FALSE(read(file1).contains("Main Cast"));

  // Set before the call, because the export reads the key at its start. The credited name then
  // goes into the name fields itself, so CreditedAs has nothing to add.
  prompts.ctrl = true;
  ASSERT_TRUE(ExportTVasProfiler3Data(out(), true));
  for (const QString& file : {file1, file2}) {
    const QString xml = read(file);
    EXPECT_FALSE(xml.contains("CreditedAs=\"Johnny Smith\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("FirstName=\"Johnny\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Main Cast"));
  }
}

TEST_F(SeasonFilesTest, NamesFromTheDataStayInsideTheChosenFolder) {
  // With its slash kept, this season would give "S/../x_Cast.xml", a file beside the folder S.
  // Only the slash is dropped, which leaves "..x".
  episode("E1", "Key_S", "../x");
  ASSERT_TRUE(ExportTVasProfiler3Data(out(), false));
  EXPECT_EQ(files(out() + "S"), (QStringList{"..x_Cast.xml", "..x_Crew.xml"}));
  EXPECT_EQ(files(out()), QStringList{"S"});

  // An ID that cleans to ".." is left out and named in the closing message;
  // the menus are unlocked, nothing lands outside the chosen folder.
  episode("E2", "Key_..", "1");
  writeBytes(out() + "S/..x_Cast.xml", "kept");
  recorder.locks.clear();
  EXPECT_FALSE(ExportTVasProfiler3Data(out(), false));
  // The prompts are not cleared between the two runs, so a count of one also shows that the first,
  // successful run asked nothing.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "ExportTVasProfiler3Data");
  EXPECT_TRUE(prompts.asked[0].text.contains("Key_..")) << prompts.asked[0].text.toStdString();
  EXPECT_FALSE(recorder.locks.empty());
  // The unlock has to come on the failing path too, or the menus would stay locked after the
  // message.
  EXPECT_FALSE(recorder.locks.back());
  EXPECT_TRUE(QFileInfo::exists(out() + "S/..x_Crew.xml"));
  // Where the season would land if ".." were used as the folder name: one level above the chosen
  // folder. The next check covers an empty folder name, which would put it straight into the
  // chosen folder.
  EXPECT_FALSE(QFileInfo::exists(user.path() + "1_Cast.xml"));
  EXPECT_FALSE(QFileInfo::exists(out() + "1_Cast.xml"));
}

// One season named ".." or one series whose ID gives no folder name is left
// out with a line in the progress window and in the closing message; every
// other season is written, and a series with nothing written gets no folder.
TEST_F(SeasonFilesTest, ASeasonOrSeriesWithoutAFileNameIsSkippedAndTheRestWritten) {
  episode("A0", "Key_A", "..");
  episode("A1", "Key_A", "1");
  episode("B0", "Key_B", "..");  // B's only season
  episode("C1", "Key_..", "1");
  // A second season of the same unusable series, which must not add a second line to the report.
  episode("C2", "Key_..", "2");
  episode("D1", "Key_D", "2");
  credit("D1", "Jane Doe", true);
  EXPECT_FALSE(ExportTVasProfiler3Data(out(), false));
  EXPECT_EQ(files(out()), (QStringList{"A", "D"}));
  EXPECT_EQ(files(out() + "A"), (QStringList{"1_Cast.xml", "1_Crew.xml"}));
  EXPECT_EQ(files(out() + "D"), (QStringList{"2_Cast.xml", "2_Crew.xml"}));
  EXPECT_TRUE(read(out() + "D/2_Cast.xml").contains("Doe"));
  // One line for the series and one for each unusable season, the latter with the series ID since
  // both seasons are named "..". The series line comes first although its episodes were inserted
  // after those of A and B.
  const QStringList skipped{"Skipped: The series \"Key_..\" gives no usable folder name.",
                            "Skipped: The season \"..\" gives no usable file name. (Key_A)",
                            "Skipped: The season \"..\" gives no usable file name. (Key_B)"};
  EXPECT_EQ(recorder.infos, skipped);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "ExportTVasProfiler3Data");
  EXPECT_EQ(prompts.asked[0].text, skipped.join("\r\n") + "\r\nEvery other season was written.");
  // Skipped seasons count as well: two of A, one of B, two of "Key_.." and one of D make six, so
  // the progress still reaches its end.
  EXPECT_EQ(recorder.labels.last(), "TV Season 6 of 6");
  EXPECT_EQ(recorder.locks, (std::vector<bool>{true, false}));
}

}  // namespace
