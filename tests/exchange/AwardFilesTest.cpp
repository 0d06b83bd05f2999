// Award files: the XML and text writers, the two readers and the nominee rewrite.
#include <QFileInfo>

#include "ExchangeFixture.h"
#include "core/XMLBasic.h"
#include "exchange/AwardFiles.h"

namespace {

// Checks how award rows are written to XML, text and packed files, how they are read back, and how
// aliases rewrite nominee names. Tests start from the five rows that SetUp stores, run an export
// or import on files of the fixture, and compare file text or the table through read() and rows().
// Questions to the user are answered in advance through the fixture's prompts, and messages are
// counted from the same record. Several tests swap CurrentDatabase or clear the table, so the
// order of steps inside them matters.
struct Awards : ExchangeTest {
  void SetUp() override {
    ExchangeTest::SetUp();
    // The rows hold the edge cases: a category with a trailing blank, the marker for a missing
    // title, quotes and "&" in a nominee, and movie years that are equal to the award year, 0 or
    // NULL.
    sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
        "('Oscar', 2005, 'Best Film', 'Crash', 1, 'Paul Haggis, Cathy Schulman', 2004), "
        "('Oscar', 2005, 'Best Film ', 'Munich', 0, 'Steven Spielberg', 2005), "
        "('Oscar', 2005, 'Best Song', '[no specific film title]', 0, '\"Song\": A & B', 0), "
        "('Oscar', 2006, 'Best Film', 'The Departed', 1, '', NULL), "
        "('Globe', 2005, 'Best Score', 'Munich', 0, 'John Williams', NULL)");
  }
  QString read(const QString& name) { return QString::fromUtf8(readBytes(file(name))); }
  // NULL is spelled out for the movie year so that it can be told from a stored 0, a difference
  // the text export keeps as well.
  QStringList rows(const QString& where = "1=1") {
    QStringList out;
    for (Recordset rs = db().openRecordset("SELECT * FROM Awards WHERE " + where +
                                           " ORDER BY Award, Year, Category, MovieTitle, Nominee");
         !rs.eof(); rs.moveNext())
      out << QStringList{rs.text("Award"), rs.text("Year"), rs.text("Category"), rs.text("MovieTitle"),
                         rs.text("Won"), rs.text("Nominee"), rs.value("MovieYear").isNull() ? "Null" : rs.text("MovieYear")}
                 .join('|');
    out.sort();  // plain text order, whatever the collation does with "["
    return out;
  }
};

// Unlike the alias export, this head carries no export time, so whole files can be compared with
// fixed text.
const QString kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Trovalan Version " + AppVersion +
                      " Award Export -->\r\n";
// The two spellings of Best Film, with and without the trailing blank, share one Category element.
// Crash keeps its year 2004, while Munich's 2005, which equals the award year, and the song's 0
// are left out. The marker title becomes an empty Name.
const QString kOscar =
    "  <Award Name=\"Oscar\" Year=\"2005\">\r\n"
    "    <Category Name=\"Best Film\">\r\n"
    "      <Movie Name=\"Crash\" Year=\"2004\" Won=\"True\">Paul Haggis, Cathy Schulman</Movie>\r\n"
    "      <Movie Name=\"Munich\">Steven Spielberg</Movie>\r\n"
    "    </Category>\r\n"
    "    <Category Name=\"Best Song\">\r\n"
    "      <Movie Name=\"\">\"Song\": A &amp; B</Movie>\r\n"
    "    </Category>\r\n"
    "  </Award>\r\n"
    "  <Award Name=\"Oscar\" Year=\"2006\">\r\n"
    "    <Category Name=\"Best Film\">\r\n"
    "      <Movie Name=\"The Departed\" Won=\"True\"/>\r\n"
    "    </Category>\r\n"
    "  </Award>\r\n";
// Kept apart from the Oscar part because Globe, though stored last, comes first in the file of all
// awards.
const QString kGlobe =
    "  <Award Name=\"Globe\" Year=\"2005\">\r\n"
    "    <Category Name=\"Best Score\">\r\n"
    "      <Movie Name=\"Munich\">John Williams</Movie>\r\n"
    "    </Category>\r\n"
    "  </Award>\r\n";

}  // namespace

TEST_F(Awards, XmlGoldenFilesForOneAwardAllAwardsAndNone) {
  ASSERT_TRUE(ExportAward("Oscar", file("oscar.xml")));
  EXPECT_EQ(read("oscar.xml"), kHead + "<Awards>\r\n" + kOscar + "</Awards>\r\n");

  QString error;
  // An empty award name asks for all awards.
  ASSERT_TRUE(ExportAward("", file("all.xml"), &error)) << error.toStdString();
  EXPECT_EQ(read("all.xml"), kHead + "<Awards>\r\n" + kGlobe + kOscar + "</Awards>\r\n");

  // An award without rows is no failure: the file is still written, with an empty root element.
  ASSERT_TRUE(ExportAward("Emmy", file("none.xml")));
  EXPECT_EQ(read("none.xml"), kHead + "<Awards/>\r\n");
  EXPECT_TRUE(messages().isEmpty());
}

// Where the XML turns the marker into an empty name and drops the movie year 0, the text form
// writes both as stored. A NULL year becomes an empty last field, and the trailing blank of the
// category is gone here too.
TEST_F(Awards, TextGoldenFileKeepsMarkerAndStoredYears) {
  ASSERT_TRUE(ExportAward("Oscar", file("oscar.txt")));
  EXPECT_EQ(read("oscar.txt"),
            "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n"
            "Crash|||2005||Oscar|Best Film|X|Paul Haggis, Cathy Schulman|2004\r\n"
            "Munich|||2005||Oscar|Best Film||Steven Spielberg|2005\r\n"
            "[no specific film title]|||2005||Oscar|Best Song||\"Song\": A & B|0\r\n"
            "The Departed|||2006||Oscar|Best Film|X||\r\n");
}

TEST_F(Awards, AllAwardsGoOnlyIntoXmlOrPackedFiles) {
  SKIP_WITHOUT_7ZA();
  // The refusal has to come before anything is created, so the test also looks for a file left
  // behind.
  for (const QString name : {"all.txt", "all.csv"}) {
    QString error;
    EXPECT_FALSE(ExportAward("", file(name), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(name)));
  }
  // The old content is no archive at all, so the export can succeed only by replacing the file,
  // not by adding to it.
  writeBytes(file("all.7z"), "old archive");
  QString error;
  ASSERT_TRUE(ExportAward("", file("all.7z"), &error)) << error.toStdString();
  EXPECT_TRUE(listArchive(file("all.7z")).contains("Path = all.xml"));
  // The packed file reads back: every row once again.
  const QStringList before = rows();
  ASSERT_TRUE(ImportAwardFileByString(file("all.7z"), &error)) << error.toStdString();
  // Only the number of rows is compared. The XML carries no year for Munich's 2005 or the song's
  // 0, and a movie without a Year attribute reads back as Null.
  EXPECT_EQ(rows().size(), before.size());
  EXPECT_TRUE(QDir(TempDataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Awards, SaveDialogProposesCleanNameAndCancelWritesNothing) {
  // Blanks become "_" and the colon becomes " -". The blank brought in by the colon is not
  // replaced in turn, which gives "Best_Film -_Drama".
  EXPECT_EQ(ProposedAwardFileName("Best Film: Drama"), "Best_Film -_Drama");
  // Answers are used up in order: the first export gets this path, and the cancel queued behind it
  // serves the Oscar export at the end.
  prompts.answer(file("chosen"));  // no extension: ".7z" is added when 7-Zip runs
  prompts.cancel();
  sql("INSERT INTO Awards (Award, Year, MovieTitle) VALUES ('Best Film: Drama', 2000, 'X')");
  // What counts here is the question that was put to the user, so the result is not checked.
  ExportAward("Best Film: Drama", "");
  ASSERT_GE(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::SaveFile);
  EXPECT_EQ(prompts.asked[0].defaultValue, "Best_Film -_Drama");
  EXPECT_TRUE(prompts.asked[0].choices.value(0).startsWith("Compressed Award Export File (7z) (*.7z)"));
  EXPECT_FALSE(ExportAward("Oscar", ""));
}

// The first award named in a text file loses its stored rows of every year, while awards named
// later only gain rows. So the stored Oscar of 2006 goes although the file has none for that year,
// and the Globe of 2005 stays.
TEST_F(Awards, TextImportReplacesFirstAwardInEveryYearAndAddsTheRest) {
  // The empty line and the one without "|" are passed over with no question. A lower-case "x"
  // counts as a win, an empty title is stored as the marker, and the movie year "abc" becomes
  // Null. Sideways must not clear Oscar a second time, or Brokeback Mountain would be lost.
  writeBytes(file("in.txt"),
             "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n"
             "\r\n"
             "Brokeback Mountain|||2005||Oscar|Best Film|x|Ang Lee|2005\r\n"
             "no separator here\r\n"
             "|||2004||Globe|Best Score||Howard Shore|abc\r\n"
             "Sideways|||2004||Oscar|Best Film|||\r\n");
  ASSERT_TRUE(ImportAwardFileByString(file("in.txt")));
  EXPECT_EQ(rows("Award = 'Oscar'"),
            (QStringList{"Oscar|2004|Best Film|Sideways|0||Null", "Oscar|2005|Best Film|Brokeback Mountain|1|Ang Lee|2005"}));
  EXPECT_EQ(rows("Award = 'Globe'"),
            (QStringList{"Globe|2004|Best Score|[no specific film title]|0|Howard Shore|Null",
                         "Globe|2005|Best Score|Munich|0|John Williams|Null"}));
  EXPECT_TRUE(messages().isEmpty());

  const QStringList before = rows();
  // The refusal must come before the delete; otherwise a file without entries would empty an
  // award.
  writeBytes(file("header.csv"),
             "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n");
  // The header alone holds no entries: said so, nothing changed.
  EXPECT_FALSE(ImportAwardFileByString(file("header.csv")));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("The award file holds no entries")) << messages()[0].toStdString();
  EXPECT_EQ(rows(), before);
}

TEST_F(Awards, FaultyTextLineAsksOkGoesOnCancelKeepsStoredRows) {
  // The question names the line and what is wrong with it, not only the trace.
  const QByteArray longText(300, 'x');
  // The second line divides into B, two empty fields, 2007, another empty one, Oscar and Best
  // Film, which makes the 7 reported. The long names are 300 characters against a limit of 255.
  const std::pair<QByteArray, QString> faults[] = {
      {"B|||no year||Oscar|Best Film|||", "The year is not a whole number: no year"},
      {"B|||2007||Oscar|Best Film", "The line has fewer than 9 fields divided by \"|\": 7"},
      {"B|||2007||" + longText + "|Best Film|||", "Award is longer than 255 characters (300)"},
      {"B|||2007||Oscar|" + longText + "|||", "Category is longer than 255 characters (300)"},
      {longText + "|||2007||Oscar|Best Film|||", "MovieTitle is longer than 255 characters (300)"},
      // counted as the column counts them: a surrogate pair is one character
      {("B|||2007||" + QString::fromUcs4(U"\U0001F600").repeated(256) + "|Best Film|||").toUtf8(),
       "Award is longer than 255 characters (256)"},
  };
  for (const auto& [line, reason] : faults) {
    SCOPED_TRACE(reason.toStdString());
    // messages() reads from this list, so it is cleared to hold just the question of the current
    // turn.
    prompts.asked.clear();
    // The fault stands between two good lines, so the result shows both that the line number is
    // right and that reading goes on behind it.
    writeBytes(file("faulty.txt"), "A|||2007||Oscar|Best Film|||\r\n" + line + "\r\nC|||2007||Oscar|Best Film|||\r\n");
    prompts.button(MsgResult::OK);
    ASSERT_TRUE(ImportAwardFile(file("faulty.txt")));
    EXPECT_EQ(messages(), QStringList{"Award file has an error at line 2!\r\n" + reason});
    // Oscar is the first award of the file, so each turn replaces the rows of the turn before and
    // the same two rows can be expected every time.
    EXPECT_EQ(rows("Award = 'Oscar'"),
              (QStringList{"Oscar|2007|Best Film|A|0||Null", "Oscar|2007|Best Film|C|0||Null"}));
  }
  const QByteArray text =
      "A|||2007||Oscar|Best Film|||\r\n"
      "B|||no year||Oscar|Best Film|||\r\n"
      "C|||2007||Oscar|Best Film|||\r\n";

  prompts.asked.clear();
  // Lines A and B are kept and C gives way to a line of the year 2008, which would show up as an
  // extra row if reading went on after the cancel.
  writeBytes(file("faulty.txt"), text.left(text.indexOf("C|")) + "D|||2008||Oscar|Best Film|||\r\n");
  prompts.button(MsgResult::Cancel);
  // Cancelling at the faulty line ends the reading but is not a failure: the import returns true
  // and line A stays stored.
  ASSERT_TRUE(ImportAwardFile(file("faulty.txt")));
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(rows("Award = 'Oscar'"), QStringList{"Oscar|2007|Best Film|A|0||Null"});
  // The cancelled import must not leave its transaction open, or later changes would fall into it.
  EXPECT_EQ(db().transactionDepth(), 0);
}

// The columns count a surrogate pair as one character: an award that fills
// its column with pairs is stored, and a nominee is cut to its column by
// whole characters.
TEST_F(Awards, PairsCountAsOneCharacterAndANomineeIsCutWhole) {
  const QString s = QString::fromUcs4(U"\U0001F600");
  // The award has exactly the 255 characters allowed and is accepted. The nominee has 256 and is
  // shortened without a question. A pair takes two QChar units, so a cut after 255 units would
  // leave 127 pairs and half of another.
  writeBytes(file("pairs.txt"), ("T|||2007||" + s.repeated(255) + "|Best Film||" + s.repeated(256) + "|\r\n").toUtf8());
  ASSERT_TRUE(ImportAwardFile(file("pairs.txt")));
  EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
  EXPECT_EQ(rows("Year = 2007"), QStringList{s.repeated(255) + "|2007|Best Film|T|0|" + s.repeated(255) + "|Null"});
}

// XML replaces by award and year, not by award alone as the text form does for its first award.
// That is why the stored Oscar of 2006 survives a file that names Oscar for 2005 and 2007.
TEST_F(Awards, XmlImportReplacesAwardAndYearWithProgressSteps) {
  RecordingProgress progressWindow;
  // The second Oscar 2005 element must not delete again, or First would vanish. The empty movie
  // name is stored as the marker, the year "x" as Null, and the Globe element shows that an award
  // without movies is accepted.
  writeBytes(file("in.xml"),
             "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Awards>\n"
             "<Award Name=\"Oscar\" Year=\"2005\"><Category Name=\"Best Film\">"
             "<Movie Name=\"First\" Won=\"true\">X</Movie></Category></Award>\n"
             "<Award Name=\"Oscar\" Year=\"2005\"><Category Name=\"Best Film\">"
             "<Movie Name=\"Second\" Won=\"true\" Year=\"2004\">Y</Movie><Movie Name=\"\">Z</Movie></Category></Award>\n"
             "<Award Name=\"Oscar\" Year=\"2007\"><Category Name=\"\"><Movie Name=\"Third\" Year=\"x\"/></Category></Award>\n"
             "<Award Name=\"Globe\" Year=\"2006\"/>\n"
             "</Awards>\n");
  ASSERT_TRUE(ImportAwardFileByString(file("in.xml")));
  // The second element of Oscar 2005 adds to the first one's row; Oscar 2006 stays.
  EXPECT_EQ(rows("Award = 'Oscar'"),
            (QStringList{"Oscar|2005|Best Film|First|1|X|Null", "Oscar|2005|Best Film|Second|1|Y|2004",
                         "Oscar|2005|Best Film|[no specific film title]|0|Z|Null", "Oscar|2006|Best Film|The Departed|1||Null",
                         "Oscar|2007||Third|0||Null"}));
  // The award name is shown when it changes, so three Oscar elements in a row give one entry,
  // while the year is shown for each of the four elements.
  EXPECT_EQ(progressWindow.infos, (QStringList{"Oscar", "Globe"}));
  EXPECT_EQ(progressWindow.subInfos, (QStringList{"2005", "2005", "2007", "2006"}));
  EXPECT_EQ(progressWindow.captions.last(), "Importing Award Globe...");
}

// An award file that declares its namespaces on the root imports as the
// same file without them: a nil nominee is empty, a type on an attribute
// changes nothing, and attributes of another tool are passed over as any
// unknown attribute is (also one whose own name the format knows).
TEST_F(Awards, AnAwardFileUsingNamespacesTheRootDeclaresImportsAsThePlainOne) {
  const QByteArray plain =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Awards>\n"
      "<Award Name=\"Oscar\" Year=\"2005\"><Category Name=\"Best Film\">"
      "<Movie Name=\"First\" Won=\"true\" Year=\"2004\">X</Movie><Movie Name=\"Second\"></Movie></Category></Award>\n"
      "</Awards>\n";
  QByteArray declared = plain;
  // The calls change the same array one after another. The blank in "<Award " keeps that
  // replacement from touching the root "<Awards". The prefix xsd is declared nowhere, but it
  // stands inside an attribute value, where XML namespace rules do not require a declaration.
  declared
      .replace("<Awards>", "<Awards xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"urn:x\">")
      .replace("<Award ", "<Award x:by=\"tool\" ")
      .replace("<Category ", "<Category x:Name=\"Other\" ")
      .replace("<Movie Name=\"Second\"></Movie>", "<Movie Name=\"Second\" xsi:nil=\"true\"/>")
      .replace("Won=\"true\"", "Won=\"true\" xsi:type=\"xsd:boolean\"");
  // The table is emptied first, so rows of the plain import cannot pass for rows of the declared
  // one. The parameter hides the fixture's file(), hence the this-> in front of it.
  const auto imported = [&](const QByteArray& file) {
    sql("DELETE FROM Awards");
    writeBytes(this->file("in.xml"), file);
    EXPECT_TRUE(ImportAwardFileByString(this->file("in.xml")));
    return rows();
  };
  const QStringList expected = imported(plain);
  // Checked against fixed rows first, since two imports that both stored nothing would also be
  // equal.
  EXPECT_EQ(expected, (QStringList{"Oscar|2005|Best Film|First|1|X|2004", "Oscar|2005|Best Film|Second|0||Null"}));
  EXPECT_EQ(imported(declared), expected);
}

// One award and year named by several elements or lines of a file (the same
// name, the name in other case, the name with a trailing blank, which the
// database holds as an award of its own): every row of the file is stored,
// and the program's own files (all awards as XML, each award as text and as
// XML) carry every row whole into a new collection and change nothing when
// read back into their own.
TEST_F(Awards, RepeatedAwardAndYearKeepsEveryRowThroughTheProgramsOwnFiles) {
  const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Awards>\n";
  const QByteArray textHead =
      "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n";
  struct Case {
    const char* what;
    QString name;
    QByteArray content;
    QStringList expected;  // every row, as rows() lists them
  };
  // The expected rows follow the plain sort of rows(): "DUP" before "Dup" before "dup", as
  // capitals sort first, and "Dup |" before "Dup|", as a blank sorts before "|". In each case a
  // row of another spelling stands between two of Dup, so a reader that deletes whenever the name
  // changes would lose the first one.
  const Case cases[] = {
      {"same case, XML", "same.xml",
       xmlHead +
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"One\" Won=\"True\">N1</Movie>"
           "</Category></Award>\n"
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"B\"><Movie Name=\"Two\" Year=\"1999\">N2</Movie>"
           "<Movie Name=\"\">N3</Movie></Category></Award>\n</Awards>\n",
       {"Dup|2000|A|One|1|N1|Null", "Dup|2000|B|Two|0|N2|1999", "Dup|2000|B|[no specific film title]|0|N3|Null"}},
      {"other case, XML", "case.xml",
       xmlHead +
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"One\">N1</Movie></Category></Award>\n"
           "<Award Name=\"dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"Two\">N2</Movie></Category></Award>\n"
           "<Award Name=\"DUP\" Year=\"2001\"><Category Name=\"A\"><Movie Name=\"Four\">N4</Movie></Category></Award>\n"
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"Three\">N3</Movie></Category></Award>\n"
           "</Awards>\n",
       {"DUP|2001|A|Four|0|N4|Null", "Dup|2000|A|One|0|N1|Null", "Dup|2000|A|Three|0|N3|Null",
        "dup|2000|A|Two|0|N2|Null"}},
      {"trailing blank, XML", "blank.xml",
       xmlHead +
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"One\">N1</Movie></Category></Award>\n"
           "<Award Name=\"Dup \" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"Two\">N2</Movie></Category></Award>\n"
           "<Award Name=\"Dup\" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"Three\">N3</Movie></Category></Award>\n"
           "<Award Name=\"Dup \" Year=\"2000\"><Category Name=\"A\"><Movie Name=\"Four\">N4</Movie></Category></Award>\n"
           "</Awards>\n",
       {"Dup |2000|A|Four|0|N4|Null", "Dup |2000|A|Two|0|N2|Null", "Dup|2000|A|One|0|N1|Null",
        "Dup|2000|A|Three|0|N3|Null"}},
      {"same case, other case and trailing blank, text", "mixed.txt",
       textHead +
           "One|||2000||Dup|A|X|N1|1999\r\n"
           "Two|||2000||dup|A||N2|\r\n"
           "Three|||2000||Dup|B||N3|1998\r\n"
           "Four|||2000||Dup |A||N4|\r\n",
       {"Dup |2000|A|Four|0|N4|Null", "Dup|2000|A|One|1|N1|1999", "Dup|2000|B|Three|0|N3|1998",
        "dup|2000|A|Two|0|N2|Null"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.asked.clear();
    // A fresh collection keeps the five fixture rows and those of the previous case out of the
    // comparison.
    CurrentDatabase = newCollection();
    writeBytes(file(c.name), c.content);
    QString error;
    ASSERT_TRUE(ImportAwardFileByString(file(c.name), &error)) << error.toStdString();
    EXPECT_EQ(rows(), c.expected);

    // What the program writes: all awards in one XML file; each award (as the
    // award lists offer them) in a text file and in an XML file of its own.
    std::vector<QStringList> written{{file("all.xml")}, {}, {}};
    int n = 0;
    // The files are numbered, not named after their award, because these names may differ only by
    // case or a trailing blank, which not every file system keeps apart.
    for (Recordset rs = db().openRecordset("SELECT DISTINCT Award FROM Awards ORDER BY Award"); !rs.eof(); rs.moveNext(), ++n) {
      written[1] << file(QString("award%1.txt").arg(n));
      written[2] << file(QString("award%1.xml").arg(n));
      ASSERT_TRUE(ExportAward(rs.text("Award"), written[1].last(), &error)) << error.toStdString();
      ASSERT_TRUE(ExportAward(rs.text("Award"), written[2].last(), &error)) << error.toStdString();
    }
    ASSERT_TRUE(ExportAward("", written[0][0], &error)) << error.toStdString();
    // The filled collection is set aside, not closed, because the loop below needs it again for
    // the second half of each turn.
    std::unique_ptr<Database> source = std::move(CurrentDatabase);
    for (const QStringList& files : written) {
      SCOPED_TRACE(files.join(", ").toStdString());
      CurrentDatabase = newCollection();
      // The files go one after another into the same collection, so a file that cleared rows of a
      // similarly spelled award would show up as missing rows.
      for (const QString& f : files) ASSERT_TRUE(ImportAwardFileByString(f, &error)) << error.toStdString();
      EXPECT_EQ(rows(), c.expected) << "read into a new collection";
      // Assigning here drops the new collection and makes the filled one current again.
      CurrentDatabase = std::move(source);
      for (const QString& f : files) ASSERT_TRUE(ImportAwardFileByString(f, &error)) << error.toStdString();
      EXPECT_EQ(rows(), c.expected) << "read back into its own collection";
      // Handed back for the next group of files. After the loop CurrentDatabase is empty, so
      // nothing may read rows until the next case sets a new collection.
      source = std::move(CurrentDatabase);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  }
}

// Closing the window is a way to stop, not an error: award A is kept, B is never stored, and the
// import still returns true.
TEST_F(Awards, ClosingProgressStopsAfterTheCurrentAward) {
  RecordingProgress progressWindow;
  progressWindow.closeAt = 1;
  writeBytes(file("in.xml"),
             "<Awards><Award Name=\"A\" Year=\"1\"><Category Name=\"c\"><Movie Name=\"m\"/></Category></Award>"
             "<Award Name=\"B\" Year=\"1\"><Category Name=\"c\"><Movie Name=\"m\"/></Category></Award></Awards>");
  ASSERT_TRUE(ImportAwardFileByString(file("in.xml")));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Awards WHERE Award = 'A'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Awards WHERE Award = 'B'"), 0);
}

// The file is one transaction: an element that fails ends the import with
// its reason, undoes its own delete and rows, and the elements before it stay.
TEST_F(Awards, AFailingElementEndsTheImportAndKeepsTheElementsBefore) {
  const QString longName(300, 'x');
  // A Movie without any Name attribute is an error, unlike one with an empty name, which stands
  // for the marker. The second fault is caught by the CHECK constraint of the table, as the XML
  // reader asks no question about a long category the way the text reader does.
  const std::pair<QString, QString> faults[] = {
      {"<Award Name=\"Globe\" Year=\"2005\"><Category Name=\"c\"><Movie/></Category></Award>",
       "\"Movie\" element has no name in Globe 2005"},
      {"<Award Name=\"Globe\" Year=\"2005\"><Category Name=\"" + longName +
           "\"><Movie Name=\"m\"/></Category></Award>",
       "CHECK constraint failed"},
  };
  for (const auto& [bad, reason] : faults) {
    SCOPED_TRACE(reason.toStdString());
    prompts.asked.clear();
    // The good Oscar element comes first, so there is something to keep when the Globe element
    // behind it fails.
    writeBytes(file("in.xml"), ("<Awards><Award Name=\"Oscar\" Year=\"2006\"><Category Name=\"c\">"
                                "<Movie Name=\"New\"/></Category></Award>" +
                                bad + "</Awards>")
                                   .toUtf8());
    EXPECT_FALSE(ImportAwardFileByString(file("in.xml")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(reason)) << messages()[0].toStdString();
    EXPECT_EQ(rows("Year = 2006"), QStringList{"Oscar|2006|c|New|0||Null"});
    // Globe 2005 was due to be replaced, so finding its old row shows that the delete was undone
    // along with the insert.
    EXPECT_EQ(rows("Award = 'Globe'"), QStringList{"Globe|2005|Best Score|Munich|0|John Williams|Null"});
    EXPECT_EQ(db().transactionDepth(), 0);
  }
}

TEST_F(Awards, BadFilesSayWhyAndDeleteNothing) {
  SKIP_WITHOUT_7ZA();
  const QStringList before = rows();
  struct Case {
    QString name;
    QByteArray content;
    QString expected;  // a part of the message
  };
  const std::vector<Case> cases = {
      {"aliases.xml", "<Aliases/>", "Invalid award file!\r\nThe root element is \"Aliases\"; this kind of file has the root \"Awards\".\r\n<Aliases/>\r\nLine 1"},
      {"broken.xml", "<Awards>\n<Award Name=\"Oscar\" Year=\"2005\">\n</Awards>\n", "Line 3"},
      {"noyear.xml", "<Awards><Award Name=\"Oscar\"><Category Name=\"c\"><Movie Name=\"m\"/></Category></Award></Awards>",
       "needs a name and a year"},
      {"noname.xml", "<Awards><Award Name=\"Oscar\" Year=\"2005\"><Category Name=\"c\"><Movie/></Category></Award></Awards>",
       "\"Movie\" element has no name"},
      {"dtd.xml", "<!DOCTYPE Awards [<!ENTITY x \"y\">]><Awards/>", "Document type declarations"},
      {"dtd-inside.xml", "<Awards>\n<!DOCTYPE Awards [<!ENTITY x \"y\">]>\n</Awards>\n", "Document type declarations"},
  };
  for (const Case& c : cases) {
    prompts.asked.clear();
    writeBytes(file(c.name), c.content);
    // No error string is passed, so the reason comes as a message box. The calls further down pass
    // one and find the reason there.
    EXPECT_FALSE(ImportAwardFileByString(file(c.name))) << c.name.toStdString();
    ASSERT_EQ(messages().size(), 1) << c.name.toStdString();
    EXPECT_TRUE(messages()[0].contains(c.expected)) << messages()[0].toStdString();
    EXPECT_EQ(rows(), before) << c.name.toStdString();
  }
  // An archive whose one XML file is not named after it is read as the
  // collection import reads one; with two, the message says what it holds.
  writeBytes(file("other.xml"), "<Awards/>");
  ASSERT_TRUE(pack(file("other.xml"), file("packed.7z")));
  QString error;
  EXPECT_TRUE(ImportAwardFileByString(file("packed.7z"), &error)) << error.toStdString();
  writeBytes(file("second.xml"), "<Awards/>");
  // Packing into the same archive adds to it, so it now holds two XML files, neither of them named
  // packed.xml, and the import cannot choose.
  ASSERT_TRUE(pack(file("second.xml"), file("packed.7z")));
  EXPECT_FALSE(ImportAwardFileByString(file("packed.7z"), &error));
  EXPECT_EQ(error, "Invalid award file!\r\nThe archive holds no file \"packed.xml\" and more than one other XML "
                   "file.\r\nIt holds: other.xml, second.xml");
  // A missing award file is a failure with a reason, while the alias import treats a missing file
  // as nothing to do.
  EXPECT_FALSE(ImportAwardFileByString(file("missing.xml"), &error));
  EXPECT_TRUE(error.contains("does not exist!"));
  EXPECT_EQ(rows(), before);
}

// The name rewrite must replace whole names and leave the separators, quoted titles and bracketed
// additions around them as they are.
TEST_F(Awards, NomineesTakeCommonNamesOfWholeNames) {
  // The alias Song is a trap: it has to apply to a nominee of that name but not to a quoted song
  // title. Jane Doe is the one link with a birth year.
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
      "('Al', 'Albert Hill', 0, ''), ('Song', 'Should Not', 0, ''), ('Jane Doe', 'Jane Roe', 1950, ''), "
      "('J. Smith', 'John Smith', 0, '')");
  // "Alan" begins with the alias "Al" and must stay. Commas, "and" and "&" all end a name, so "J.
  // Smith and Al & Bo" has three, of which two have a common name. Jane Doe is found whether the
  // brackets hold her birth year or a role.
  const std::vector<std::pair<QString, QString>> cases = {
      {"", ""},
      {"\"Song\": Al, Jane Doe (Writer)", "\"Song\": Albert Hill, Jane Roe (Writer)"},
      {"Alan, Al", "Alan, Albert Hill"},
      {"Jane Doe (1950)", "Jane Roe (1950)"},
      {"J. Smith and Al & Bo", "John Smith and Albert Hill & Bo"},
      {"Song", "Should Not"},
      {"Nobody", "Nobody"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SetCommonNameForNominees(in), out) << in.toStdString();
}
