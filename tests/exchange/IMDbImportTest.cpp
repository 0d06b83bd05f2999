// The IMDb list import: title and name extraction, the match against the
// collection, the stored texts and locks, the name list's cross-links, packed
// files, and the failure and stop paths.
#include <QDir>
#include <zlib.h>

#include "core/NullMainWindow.h"
#include "exchange/IMDbImport.h"
#include "ExchangeFixture.h"

namespace {

// The result is title and year joined by a bar. An article after the last comma moves to the
// front, a year of question marks becomes 0000, and a plot entry without a year gets 0. The kind
// matters for quoted series: trivia keeps the year in the title, "Show (1999)|1999", while movie
// links give "Show|2003".
TEST(IMDbExtractTitle, TakesTitleAndYearFromAnEntryLine) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"MV: Title (1999)", "IMDbPlot", "Title|1999"},
      {"MV: Matrix, The (1999)", "IMDbPlot", "The Matrix|1999"},
      {"# Bourne Identity, Die (2002) (TV)", "IMDbTrivia", "Die Bourne Identity|2002"},
      {"MV: Lost Film (\?\?\?\?)", "IMDbPlot", "Lost Film|0000"},
      {"MV: Notitle", "IMDbPlot", "Notitle|0"},
      {"MV: Untitled Project (\?\?\?\?/II)", "IMDbPlot", "Untitled Project|0000"},
      {"# \"Show\" (1999) {Pilot (#1.1)}", "IMDbTrivia", "Show (1999)|1999"},
      {"Matrix, The (1999)", "IMDbTitles", "The Matrix|1999"},
      {"Stranger, A Long Way (2001) (V)", "IMDbMovieLinks", "Stranger, A Long Way|2001"},
      {"\"Show\" (2003) {Part (#2.4)}", "IMDbMovieLinks", "Show|2003"},
  };
  for (const auto& [line, kind, expected] : cases) EXPECT_EQ(IMDbExtractTitle(line, kind), expected) << line;
  // The same lack of a year that yields 0 for a plot entry is an exception for the title list.
  EXPECT_THROW(IMDbExtractTitle("No year at all", "IMDbTitles"), std::invalid_argument);
}

// The numeral in brackets, the aka wrapper and anything after the closing bracket are dropped
// before the parts are swapped. Swapping needs exactly one comma in these cases: none leaves the
// name alone, and "Van, der, Berg" keeps just the part before the first.
TEST(ExtractName, PutsTheFirstNamesFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"Smith, John (II)", "John Smith"},
      {"(aka Smith, Johnny)", "Johnny Smith"},
      {"Cher", "Cher"},
      {"Doe, Jane (IV) in Englishcredits", "Jane Doe"},
      {"Van, der, Berg", "Van"},
  };
  for (const auto& [entry, name] : cases) EXPECT_EQ(ExtractName(entry), name) << entry;
}

TEST(IMDbListInfoName, TheLastNameFoundInTheFirstLineDecides) {
  EXPECT_EQ(IMDbListInfoName("CRC: 0x1  File: plot.list  Date: x"), "IMDbPlot");
  EXPECT_EQ(IMDbListInfoName("trivia.list and aka-names.list"), "IMDbAKANames");
  // The search is case-sensitive, and an empty result means that no known list was named.
  EXPECT_EQ(IMDbListInfoName("PLOT.LIST"), "");
  // A leading tab still makes an entry line, whereas a leading space marks a body line. The name
  // list test below depends on this difference.
  EXPECT_TRUE(IsIMDbEntryLine("\tTabbed (1999)", "IMDbTitles"));
  EXPECT_FALSE(IsIMDbEntryLine(" Indented (1999)", "IMDbAKANames"));
  EXPECT_FALSE(IsIMDbEntryLine("PL: text", "IMDbPlot"));
}

// Records the main window's enabled states.
struct EnabledRecorder : NullMainWindow {
  // One element per call, so a test can check both the order and the number of switches; an empty
  // vector means the window was never touched.
  std::vector<bool> states;
  void SetEnabled(bool on) override { states.push_back(on); }
};

struct IMDbTest : ExchangeTest {
  EnabledRecorder window;
  // A reference into window, not a copy. It is declared after window because members are
  // constructed in that order.
  std::vector<bool>& enabled = window.states;
  void SetUp() override {
    // The base class opens CurrentDatabase, which the helpers below reach through db().
    ExchangeTest::SetUp();
    setMainWindow(&window);
  }
  void TearDown() override {
    // The window is a member of the fixture, so it must be unregistered before the fixture is
    // destroyed or the global pointer would dangle.
    setMainWindow(nullptr);
    ExchangeTest::TearDown();
  }

  void profile(const QString& id, const QString& title, int year, const QString& original = QString()) {
    // A null original title is stored as SQL NULL, while an explicit empty string would be stored
    // as ''.
    sql("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, ProdYear) VALUES (?, ?, ?, ?)",
        {id, title, original.isNull() ? QVariant() : QVariant(original), year});
  }
  // A list file: its first line naming the list, a header, then body lines.
  QString list(const QString& name, const QStringList& body, const QString& fileName = QString()) {
    const QString path = file(fileName.isEmpty() ? name : fileName);
    const QString text = "CRC: 0x0  File: " + name + "  Date: today\r\n\r\nTITLE\r\n=====\r\n\r\n" + body.join("\r\n");
    // The file is written as Latin-1, so body text is limited to that character set; anything else
    // would be lost here, before the import sees it.
    writeBytes(path, text.toLatin1());
    return path;
  }
  QString info(const QString& id, const QString& name = "IMDbPlot") {
    return db().scalar("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?", {id, name})
        .toString();
  }
  const QStringList plotEntry = {"-------------------", "MV: Title (1999)",    "PL: The first line.",
                                 "PL: Then RE: the second.", "BY: someone", "-------------------"};
};

// The entry is from 1999, so 1998 and 2000 match and 1997 does not. An original title, where
// present, is matched instead of the title: POrig is passed over despite its title, and PByOrig is
// found through "TITLE".
TEST_F(IMDbTest, APlotEntryIsStoredForProfilesWithinAYear) {
  profile("P98", "Title", 1998);
  profile("P00", "title", 2000);
  profile("P97", "Title", 1997);
  profile("POrig", "Title", 1999, "Other");
  profile("PByOrig", "Something", 1999, "TITLE");
  ASSERT_TRUE(ImportIMDbData(list("plot.list", plotEntry)));
  // Each stored line is preceded by a line break, hence the leading one. The PL: and RE: marks and
  // the dashed rules are gone, but BY: stays.
  const QString expected = "\r\nThe first line.\r\nThen the second.\r\nBY: someone";
  EXPECT_EQ(info("P98"), expected);
  EXPECT_EQ(info("P00"), expected);
  EXPECT_EQ(info("PByOrig"), expected);
  // Three rows in total prove that P97 and POrig received nothing.
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo"), 3);
  EXPECT_EQ(messages(), QStringList{"Import of IMDbPlot finished.\r\nFound data for 3 profiles"});
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
}

TEST_F(IMDbTest, TheInMemoryMatchComparesAsTheDatabaseDoes) {
  const std::pair<const char*, const char*> pairs[] = {
      {"Amélie", "AMÉLIE"}, {"Amelie", "Amélie"}, {"Straße", "STRASSE"}, {"ÆON", "æon"},
      {"Σίσυφος", "ΣΊΣΥΦΟΣ"}, {"Title ", "Title"}, {"Ǆ", "ǆ"}, {"𐐀", "𐐨"},
  };
  for (const auto& [a, b] : pairs) {
    // The expected answer comes from the database itself, so the key is held to whatever NOCASE
    // does there. A change to the collation needs the same change in IMDbMatchKey.
    const bool sqlEqual = db().scalar("SELECT ? = ? COLLATE NOCASE", {QString::fromUtf8(a), QString::fromUtf8(b)}).toBool();
    EXPECT_EQ(IMDbMatchKey(QString::fromUtf8(a)) == IMDbMatchKey(QString::fromUtf8(b)), sqlEqual) << a << " " << b;
  }
  profile("P1", "Amélie", 2001);
  // Case is folded for accented letters too, but an accent still counts: the first entry matches
  // and the second, without it, must not add "y".
  ASSERT_TRUE(ImportIMDbData(list("plot.list", {"MV: AMÉLIE (2001)", "PL: x", "MV: Amelie (2001)", "PL: y"})));
  EXPECT_EQ(info("P1"), "\r\nx");
}

// The IMDbData lock is recognised in either case, and 'Entire' does not block this import. A
// locked profile keeps its old text, or gets no row if it had none.
TEST_F(IMDbTest, LocksRepeatsAndEarlierImports) {
  profile("Locked", "Locked Film", 2000);
  profile("Twice", "Twice Film", 2000);
  profile("Bare", "Bare Film", 2000);
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Locked', 'imdbdata'), ('Bare', 'IMDbData'), "
      "('Twice', 'Entire')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Locked', 'IMDbPlot', 'mine'), "
      "('Twice', 'IMDbPlot', 'from before')");
  const QString path = list("plot.list", {"MV: Locked Film (2000)", "PL: new", "MV: Twice Film (2000)", "PL: first",
                                          "MV: Twice Film (2000)", "PL: second", "MV: Bare Film (2000)", "PL: one",
                                          "MV: Bare Film (2000)", "PL: two"});
  ASSERT_TRUE(ImportIMDbData(path));
  EXPECT_EQ(info("Locked"), "mine");
  // A repeated entry goes in front of the earlier one, and the text from before this import is
  // dropped.
  EXPECT_EQ(info("Twice"), "\r\nsecond\r\nfirst");
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo WHERE ProfileID = 'Bare'"), 0);
  // The count is of matched profiles, not entries or writes: five entries name three profiles, and
  // the two locked ones are included.
  EXPECT_EQ(messages(), QStringList{"Import of IMDbPlot finished.\r\nFound data for 3 profiles"});
  // A second import replaces the text of the first.
  ASSERT_TRUE(ImportIMDbData(list("plot.list", {"MV: Twice Film (2001)", "PL: again"})));
  EXPECT_EQ(info("Twice"), "\r\nagain");
}

TEST_F(IMDbTest, TheLastLineIsReadLikeEveryOther) {
  profile("P1", "The Matrix", 1999);
  // The 1999 and 1998 entries both match the one profile, so the later text comes first. Body
  // lines of this list keep their indentation.
  ASSERT_TRUE(ImportIMDbData(list("aka-titles.list", {"Matrix, The (1999)", "   (aka Matrix (1999))", "Other (1990)",
                                                      "Matrix, The (1998)", "   last body line"})));
  EXPECT_EQ(info("P1", "IMDbTitles"), "\r\n   last body line\r\n   (aka Matrix (1999))");
}

TEST_F(IMDbTest, TheNameListLinksOtherNamesToTheEntrysName) {
  // A blank line ends the entry, so "(aka Not Linked)" has no name to belong to. Each alias goes
  // to the nearest entry line above it.
  ASSERT_TRUE(ImportIMDbData(list("aka-names.list", {"Smith, John (II)", "  (aka Smith, Johnny)", "  (aka J. Smith)", "",
                                                     "  (aka Not Linked)", "Doe, Jane", "  (aka Doe, J.)",
                                                     "\t(aka Tab, Bed)", "  (aka Bed, Tab)"})));
  QStringList links;
  for (Recordset rs = db().openRecordset("SELECT AliasName, CommonName, Comment FROM Alias ORDER BY AliasName");
       !rs.eof(); rs.moveNext())
    links << rs.text("AliasName") + " > " + rs.text("CommonName") + " " + rs.text("Comment");
  // A line that begins with a tab starts an entry of its own.
  EXPECT_EQ(links, (QStringList{"J. Doe > Jane Doe IMDB", "J. Smith > John Smith IMDB", "Johnny Smith > John Smith IMDB",
                                "Tab Bed > Bed \tTab IMDB"}));
  // This list fills Alias and matches no profiles, so its message has no profile count.
  EXPECT_EQ(messages(), QStringList{"Import of IMDbAKANames finished."});
}

TEST_F(IMDbTest, AGzipFileImportsAsThePlainOneWithoutUnpackingToDisk) {
  profile("P1", "Title", 1999);
  const QString plain = list("plot.list", plotEntry);
  // The capital extension checks that recognising a packed file does not depend on lower case.
  const QString packed = file("plot.list.GZ");
  gzFile gz = gzopen(QFile::encodeName(packed).constData(), "wb");
  ASSERT_NE(gz, nullptr);
  const QByteArray bytes = readBytes(plain);
  gzwrite(gz, bytes.constData(), static_cast<unsigned>(bytes.size()));
  // Closing writes out the remaining data and the gzip trailer, so it must happen before the file
  // is read or imported.
  gzclose(gz);
  QDir().mkpath(TempDataFolder);
  const QStringList tempBefore = QDir(TempDataFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  ASSERT_TRUE(ImportIMDbData(packed));
  EXPECT_EQ(info("P1"), "\r\nThe first line.\r\nThen the second.\r\nBY: someone");
  // The listing is compared with the one taken earlier, not with an empty one, as the folder may
  // already hold other files.
  EXPECT_EQ(QDir(TempDataFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), tempBefore);
  // A packed file cut short is an error, not a shorter list.
  writeBytes(file("cut.list.gz"), readBytes(packed).left(40));
  // The successful import above left its own message, which would otherwise be the first one found
  // below.
  prompts.asked.clear();
  EXPECT_FALSE(ImportIMDbData(file("cut.list.gz")));
  EXPECT_TRUE(messages().value(0).startsWith("An error occured in line 1\r\n")) << messages().value(0).toStdString();
}

TEST_F(IMDbTest, RefusedFilesAndErrorsStopWithTheirMessage) {
  profile("P1", "Title", 1999);
  writeBytes(file("other.list"), "CRC: 0x0  File: actors.list\r\n=====\r\nMV: Title (1999)\r\nPL: x\r\n");
  EXPECT_FALSE(ImportIMDbData(file("other.list")));
  EXPECT_EQ(messages(), QStringList{"Data cannot be imported!"});
  // The list is refused before the main window is disabled, so there is nothing to switch back on.
  EXPECT_TRUE(enabled.empty());

  // A year that is no number ends the import at its line; what came before stays.
  prompts.asked.clear();
  // Entries finished before the error stay stored; the import is not undone as a whole.
  EXPECT_FALSE(ImportIMDbData(list("plot.list", {"MV: Title (1999)", "PL: kept", "MV: Title (19x9)", "PL: y"})));
  // An assertion that stops the test, because the lines below index the first message.
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("An error occured in line 8\r\n")) << messages()[0].toStdString();
  EXPECT_EQ(prompts.asked[0].title, "ImportIMDbData");
  EXPECT_EQ(info("P1"), "\r\nkept");
  // The window must be enabled again on the failure path too, or the user would be left with a
  // dead main window.
  EXPECT_EQ(enabled.back(), true);
  EXPECT_TRUE(user.readTrace().contains("ImportIMDbData: IMDbPlot, in line number 8"));
}

TEST_F(IMDbTest, ClosingTheProgressWindowStopsEvenWithoutMatches) {
  profile("P1", "Late Film", 2000);
  QStringList body;
  // The only matching entry comes after 4000 lines without a match, so the import has to pump
  // while merely skipping entries in order to notice the stop.
  for (int i = 0; i < 2000; ++i) body << QStringLiteral("MV: Unmatched %1 (1990)").arg(i) << "PL: text";
  body << "MV: Late Film (2000)" << "PL: never reached";
  struct Closing : ProgressReporter {
    int pumps = 0;
    void Pump() override {
      ++pumps;
      ProgressAborted = true;
    }
  } closing;
  setProgress(&closing);
  EXPECT_FALSE(ImportIMDbData(list("plot.list", body)));
  // The reporter is a local object, so it is unregistered before it goes out of scope.
  // ProgressAborted is reset by the base TearDown.
  setProgress(nullptr);
  EXPECT_GE(closing.pumps, 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo"), 0);
  // Stopping by the user returns false like an error does, but shows no message box.
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(enabled.back(), true);
}

}  // namespace
