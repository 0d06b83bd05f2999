// The DVD Profiler 2.x collection file: driver, type filter, line writers and
// the "DVD" element.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/Profiler2Export.h"
#include "export/ProfilerCommon.h"
#include "import/ImportExport.h"

namespace {

// Holds the text of the 2.x collection export to fixed expectations at three depths: the whole
// file, one profile's "DVD" element, and single lines of the line writer. A test changes rows
// through c, runs the export into a file or a memory buffer, and compares the lines it gets back.
// Prompt answers and the point of a stop are set before the export is called, since the export
// meets them while it runs. window, progress and prompts record what the export did, so a test
// that runs several exports clears them or looks at the last entry.
struct Profiler2 : ExportTest {
  void SetUp() override {
    ExportTest::SetUp();
    LoadCrewMapping();
  }
  // The lines of one profile's "DVD" element.
  QStringList dvd(const QString& id) {
    // The export function gets an open recordset, not an ID, so the query is narrowed to the one
    // profile whose element is wanted.
    Recordset rs = c.db().openRecordset("SELECT * FROM Profiles WHERE ProfileID = ?", {id});
    QByteArray bytes;
    {
      // The inner block ends the writer and then the buffer before bytes is read, in reverse order
      // of their creation, so nothing writes to the array any more when it is split.
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      ProfilerLineWriter out(buffer);
      ExportSingleProfilerData(rs, out, true);
    }
    // Each line ends in CR LF, so the split leaves an empty piece after the last one, which
    // removeLast drops: two written lines give three pieces, of which two stay.
    QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    lines.removeLast();
    return lines;
  }
  // The lines between the start and end tag of element (exclusive), trimmed.
  static QStringList section(const QStringList& lines, const QString& element) {
    // The patterns take a whole line at any indent. A one-line element such as SRP with its price
    // has text after the start tag and does not match, so only an element spread over several
    // lines is found.
    const qsizetype from = lines.indexOf(QRegularExpression("^ *<" + element + ">$"));
    const qsizetype to = lines.indexOf(QRegularExpression("^ *</" + element + ">$"), from);
    // A missing element gives a marker instead of an empty list, so it can't pass for an element
    // that is there without content. If the start tag is missing, the search for the end tag
    // starts from -1, which means the last line; the check of from catches that case.
    if (from < 0 || to < 0) return {"<missing>"};
    QStringList out;
    for (qsizetype i = from + 1; i < to; ++i) out << lines[i].trimmed();
    return out;
  }
  // Returns the IDs in file order. The pattern asks for exactly two spaces, the indent of a direct
  // child of "DVD", so an ID element nested deeper would not be counted as a profile.
  QStringList exportedIds(const QString& file) {
    QStringList ids;
    QRegularExpression re("^  <ID>(.*)</ID>$");
    for (const QString& l : QString::fromLatin1(readBytes(file)).split("\r\n")) {
      const auto m = re.match(l);
      if (m.hasMatch()) ids << m.captured(1);
    }
    return ids;
  }
};

// Runs one call on a writer over a fresh buffer and returns the raw text, line end included.
// Callers therefore expect the closing CR LF or chop it, and a call that writes nothing gives an
// empty string.
QString lineOf(const std::function<void(ProfilerLineWriter&)>& write) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ProfilerLineWriter out(buffer);
    write(out);
  }
  return QString::fromLatin1(bytes);
}

}  // namespace

// Compares the whole file with a stored one. The version and the export time differ between runs
// and are replaced by marks first; all other text has to match exactly.
TEST_F(Profiler2, GoldenFile) {
  const QString file = user.file("Profiler2.xml");
  ASSERT_TRUE(ExportProfilerDatabase(file, "All"));
  QByteArray bytes = readBytes(file);
  // Checked on the raw bytes, before any conversion. The cast matters where char is signed: the
  // byte 0xE9 would be -23 there and pass as less than 0x80.
  for (const char b : bytes) ASSERT_LT(static_cast<unsigned char>(b), 0x80u);
  bytes.replace(AppVersion.toLatin1(), "@VERSION@");
  QString text = QString::fromLatin1(bytes);
  // The pattern stops at a carriage return, so the replacement stays within the one comment line
  // and can't swallow the lines after it.
  text.replace(QRegularExpression("<!-- Exported: [^\r]* -->"), "<!-- Exported: @NOW@ -->");
  const QString golden = fixturePath("export/Profiler2Collection.xml");
  // With the variable set, the stored file is rewritten from this run and the comparison below
  // then compares the output with itself. The check of the first lines does not depend on the
  // stored file and still counts in such a run.
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) writeBytes(golden, text.toLatin1());
  EXPECT_EQ(text.toStdString(), readBytes(golden).toStdString());
  EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"us-ascii\"?>\r\n"
                              "<!-- Trovalan Version @VERSION@ DVD Profiler Collection Export -->\r\n"
                              "<!-- DVD Profiler Intervocative Software, LLC -->\r\n"
                              "<!-- Exported: @NOW@ -->\r\n<Collection>\r\n<DVD>\r\n  <ID>1</ID>\r\n"));
  // Empty elements are written as a start and an end tag, not in the short form.
  EXPECT_FALSE(text.contains("/>"));
  EXPECT_EQ(progress.steps.last(), "Finished!");
  // One pair of calls brackets the run: the export switches the window on entry and back at the
  // end, and does so once for the whole file rather than per profile.
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}

// A character is judged by its code point, not by its UTF-16 units. U+1F600 is stored as 0xD83D
// 0xDE00; written unit by unit it would become the references 55357 and 56832, which XML does not
// allow, instead of the one reference 128512.
TEST_F(Profiler2, EveryCharacterBeyondAsciiIsAReference) {
  struct Case { QString value; const char* expected; };
  const Case cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {QString::fromUtf8("Am\u00E9lie"), "Am&#233;lie"},
      {QString::fromUtf8("5 \u20AC"), "5 &#128;"},           // the table's own reference stays
      {QString::fromUtf8("\u0436"), "&#1078;"},               // beyond the table: its code point
      {QString::fromUtf8("\U0001F600"), "&#128512;"},          // a surrogate pair is one character
      {QString("a") + QChar(0x01) + "b", "ab"},                // XML cannot carry it
      {"a\r\nb", "a&#13;&#10;b"},
  };
  // The level 1 passed here becomes an indent of two spaces.
  for (const Case& k : cases)
    EXPECT_EQ(lineOf([&](ProfilerLineWriter& o) { o.WriteXMLElementLine("T", k.value, 1); }),
              QString("  <T>") + k.expected + "</T>\r\n")
        << k.expected;
}

// Covers which profiles a type filter lets through, where the filter comes from, and what a
// cancelled question leaves behind. The expected IDs have lost their "Key_" prefix and stand in
// text order, so 10 comes between 1 and 2.
TEST_F(Profiler2, CollectionTypeFilter) {
  // All types are first made equal, then three profiles are changed. With the two rows inserted
  // below, five of the eight profiles are "Owned".
  c.exec("UPDATE Profiles SET ColType = 'Owned'");
  c.exec("UPDATE Profiles SET ColType = 'Ordered' WHERE ProfileID = 'Key_2'");
  c.exec("UPDATE Profiles SET ColType = 'WishList' WHERE ProfileID = 'Key_3'");
  c.exec("UPDATE Profiles SET ColType = 'Kid''s' WHERE ProfileID = 'Key_5'");
  c.exec("INSERT INTO Profiles (ProfileID, Title, ColType) VALUES ('Key_10', 'Ten', 'Owned'), ('Key_9', 'Nine', 'Owned')");
  const QStringList owned = {"1", "10", "6", "9", "TRV51234"};
  // An empty filter makes the export ask for the type, and answer is the reply it will get. Where
  // a filter is given there is no reply, because no question is expected.
  struct Case { const char* filter; std::optional<QString> answer; QStringList ids; };
  const Case cases[] = {
      {"All", std::nullopt, {"1", "10", "2", "3", "5", "6", "9", "TRV51234"}},
      {"", QString(""), {"1", "10", "2", "3", "5", "6", "9", "TRV51234"}},  // an empty answer: every profile
      {"Owned", std::nullopt, owned},
      {"", QString("Owned"), owned},
      {"Ordered, Wishlist", std::nullopt, {"2", "3"}},  // "Wishlist" finds "WishList"
      {"Owned, Ordered, Wishlist", std::nullopt, {"1", "10", "2", "3", "6", "9", "TRV51234"}},
      {"Kid's", std::nullopt, {"5"}},
      {"Owned' OR 1=1 --", std::nullopt, {}},  // one type, never SQL
  };
  for (const Case& k : cases) {
    if (k.answer) prompts.answer(*k.answer);
    // All cases write to the same path. The last one expects no IDs, which also shows that an
    // export without a match still replaces the file, since the case before it left profile 5
    // there.
    const QString file = user.file("f.xml");
    ASSERT_TRUE(ExportProfilerDatabase(file, k.filter)) << k.filter;
    EXPECT_EQ(exportedIds(file), k.ids) << k.filter;
    if (!k.ids.isEmpty()) {
      EXPECT_EQ(progress.max, k.ids.size()) << k.filter;  // the count uses the same condition
    }
  }
  // Cancel: no file, nothing locked or shown.
  window.calls.clear();
  progress.steps.clear();
  // Queued before the call, because the question comes up inside the export.
  prompts.cancel();
  EXPECT_FALSE(ExportProfilerDatabase(user.file("cancelled.xml"), ""));
  EXPECT_FALSE(QFileInfo::exists(user.file("cancelled.xml")));
  EXPECT_TRUE(window.calls.isEmpty());
  EXPECT_TRUE(progress.steps.isEmpty());
  // Stops the test here if nothing was asked, since back() on an empty container is undefined. The
  // record also holds the questions of the cases above, so the last entry is the one that was
  // cancelled.
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_EQ(prompts.asked.back().kind, PromptRequest::InputCombo);
  EXPECT_EQ(prompts.asked.back().choices.size(), 8);
}

// Runs under a German default locale to show that the texts don't follow it: 19.5 has to come out
// as "19.50", not with a comma.
TEST_F(Profiler2, FieldTexts) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case { QVariant value; int type; const char* name; bool blankFalse; const char* expected; };
  // The field name matters as well as the type. A date at midnight loses its time and 1899-12-30
  // becomes empty, but the two time stamp fields keep both in full. A false flag is "False", or
  // empty when blankFalse is set.
  const Case cases[] = {
      {1, DaoType::dbBoolean, "Flipper", false, "True"},
      {0, DaoType::dbBoolean, "Flipper", false, "False"},
      {0, DaoType::dbBoolean, "Flipper", true, ""},
      {19.5, DaoType::dbDouble, "SRP", false, "19.50"},
      {"2001-05-21 00:00:00", DaoType::dbDate, "Released", false, "2001-05-21"},
      {"2001-05-21 20:15:00", DaoType::dbDate, "Released", false, "2001-05-21 20:15:00"},
      {"1899-12-30 00:00:00", DaoType::dbDate, "Released", false, ""},
      {"2001-05-21 00:00:00", DaoType::dbDate, "ProfileTimestamp", false, "2001-05-21 00:00:00"},
      {"1899-12-30 00:00:00", DaoType::dbDate, "Timestamp", false, "1899-12-30 00:00:00"},
      {"a\r\nb", DaoType::dbMemo, "Overview", false, "a\nb"},
      {117, DaoType::dbLong, "RunningTime", false, "117"},
      {QVariant(), DaoType::dbText, "Title", false, ""},
  };
  for (const Case& k : cases)
    EXPECT_EQ(ProfilerFieldText(k.value, k.type, k.name, k.blankFalse), k.expected) << k.name;
  // The default locale belongs to the whole process, so it is set to the C locale before the
  // checks below and later tests. The loop uses EXPECT, so a failed case does not leave the test
  // before this line.
  QLocale::setDefault(QLocale::c());

  // Null writes nothing, even with a default; no rows write the default.
  c.exec("UPDATE Profiles SET UPC = NULL, Description = '' WHERE ProfileID = 'Key_2'");
  // Opened after the update, so that it sees the Null and the empty text. One recordset stands on
  // a row and the other has none, which are different cases for the writer: an empty text takes
  // the default, a Null drops the line.
  Recordset row = c.db().openRecordset("SELECT * FROM Profiles WHERE ProfileID = 'Key_2'");
  Recordset none = c.db().openRecordset("SELECT * FROM Profiles WHERE ProfileID = 'none'");
  EXPECT_EQ(lineOf([&](ProfilerLineWriter& o) { o.WriteFieldElementLine(row, "UPC", 1, "", "", "x"); }), "");
  EXPECT_EQ(lineOf([&](ProfilerLineWriter& o) { o.WriteFieldElementLine(row, "Description", 1, "", "", "x"); }),
            "  <Description>x</Description>\r\n");
  // Level 2 gives four spaces, and "Code" replaces the field name as the tag. Without a row the
  // default "d" is written, even though a value "v" was passed.
  EXPECT_EQ(lineOf([&](ProfilerLineWriter& o) { o.WriteFieldElementLine(none, "UPC", 2, "Code", "v", "d"); }),
            "    <Code>d</Code>\r\n");
  // A passed value takes the place of the field's own content as long as there is a row.
  EXPECT_EQ(lineOf([&](ProfilerLineWriter& o) { o.WriteFieldElementLine(row, "Title", 1, "T", "Given"); }),
            "  <T>Given</T>\r\n");
}

// With separate set, the middle word gets its own element; otherwise it stays with the first name.
// A single word is a first name, and an empty name still gives an empty FirstName. The long last
// name has 30 letters and ends at "y", the 25th.
TEST_F(Profiler2, NameElements) {
  struct Case { QString name; bool separate; QString expected; };
  // s takes two UTF-16 units but is one character. Eighteen of them are 36 units and stay whole
  // under the limit of 25; 24 letters and two of them are 26 characters and lose one.
  const QString s = QString::fromUcs4(U"\U0001F600"), ref = "&#128512;";
  const Case cases[] = {
      {"John Ronald Tolkien", true, "<FirstName>John</FirstName>|<MiddleName>Ronald</MiddleName>|<LastName>Tolkien</LastName>"},
      {"John Ronald Tolkien", false, "<FirstName>John Ronald</FirstName>|<LastName>Tolkien</LastName>"},
      {"Ann Smith", true, "<FirstName>Ann</FirstName>|<LastName>Smith</LastName>"},
      {"Cher", true, "<FirstName>Cher</FirstName>"},
      {"", true, "<FirstName></FirstName>"},
      {"Al Abcdefghijklmnopqrstuvwxyz1234", true, "<FirstName>Al</FirstName>|<LastName>Abcdefghijklmnopqrstuvwxy</LastName>"},
      // 25 characters as the database counts them: a surrogate pair is one, never halved
      {s.repeated(18), true, "<FirstName>" + ref.repeated(18) + "</FirstName>"},
      {"Al " + QString(24, 'l') + s + s, true, "<FirstName>Al</FirstName>|<LastName>" + QString(24, 'l') + ref + "</LastName>"},
  };
  for (const Case& k : cases) {
    QString got = lineOf([&](ProfilerLineWriter& o) { o.WriteNameElements(k.name, 0, k.separate); });
    // Drops the last line end, so that the remaining ones can become the "|" between the expected
    // elements.
    got.chop(2);
    EXPECT_EQ(got.replace("\r\n", "|"), k.expected) << k.name.toStdString();
  }
}

// The last argument picks the spelling: false gives "True" and "False" as the 2.x file writes
// them, true gives the lower-case words of the 3.x file.
TEST_F(Profiler2, FlagLookups) {
  EXPECT_EQ(HasRecordValue({}, "Trailers", false), "False");
  EXPECT_EQ(HasRecordValue({}, "Trailers", true), "false");
  EXPECT_EQ(HasRecordValue({"Commentary", "Trailers"}, "Trailers", false), "True");
  EXPECT_EQ(HasRecordValue({"trailers"}, "Trailers", true), "false");  // features: case counts
  // A lock may be stored under another name than the one asked for: "AudioFormats" answers for
  // "AudioTracks", and "additionalinfos" for "AdditionalInfo".
  const ProfileLocks locks({"entire", "AudioFormats", "additionalinfos"});
  EXPECT_EQ(locks.flag("Entire", false), "True");  // lock names compare without case
  EXPECT_EQ(locks.flag("AudioTracks", true), "true");
  EXPECT_TRUE(locks.has("AdditionalInfo"));
  EXPECT_FALSE(locks.has("Cast"));
}

// A profile without child rows still gets each section as a pair of tags, with flags at "False",
// reviews at 0 and "NTSC" as the video standard. The list is compared as a whole, so the order of
// the elements counts too.
TEST_F(Profiler2, EmptyProfileSnippet) {
  c.profile("Key_40", "Empty", "DVD", QVariant());
  const QStringList expected = {
      "<DVD>", "  <ID>40</ID>", "  <Title>Empty</Title>", "  <Regions>", "  </Regions>", "  <Discs>", "  </Discs>",
      "  <Locks>", "    <Entire>False</Entire>", "    <Covers>False</Covers>", "    <Title>False</Title>",
      "    <Cast>False</Cast>", "    <Crew>False</Crew>", "    <DiscInformation>False</DiscInformation>",
      "    <Overview>False</Overview>", "    <Regions>False</Regions>", "    <Genres>False</Genres>",
      "    <SRP>False</SRP>", "    <Studios>False</Studios>", "    <Features>False</Features>",
      "    <AudioTracks>False</AudioTracks>", "    <Subtitles>False</Subtitles>", "    <EasterEggs>False</EasterEggs>",
      "    <RunningTime>False</RunningTime>", "    <ReleaseDate>False</ReleaseDate>",
      "    <ProductionYear>False</ProductionYear>", "    <CaseType>False</CaseType>",
      "    <VideoFormats>False</VideoFormats>", "    <Rating>False</Rating>", "  </Locks>", "  <Genres>", "  </Genres>",
      "  <Format>", "    <FormatAspectRatio></FormatAspectRatio>", "    <FormatVideoStandard>NTSC</FormatVideoStandard>",
      "    <FormatLetterBox>False</FormatLetterBox>", "    <FormatPanAndScan>False</FormatPanAndScan>",
      "    <FormatFullFrame>False</FormatFullFrame>", "    <Format16X9>False</Format16X9>",
      "    <FormatDualSided>False</FormatDualSided>", "    <FormatDualLayered>False</FormatDualLayered>",
      "    <FormatFlipper>False</FormatFlipper>", "  </Format>", "  <Features>",
      "    <FeatureSceneAccess>False</FeatureSceneAccess>", "    <FeatureCommentary>False</FeatureCommentary>",
      "    <FeatureTrailer>False</FeatureTrailer>", "    <FeaturePhotoGallery>False</FeaturePhotoGallery>",
      "    <FeatureDeletedScenes>False</FeatureDeletedScenes>", "    <FeatureMakingOf>False</FeatureMakingOf>",
      "    <FeatureProductionNotes>False</FeatureProductionNotes>", "    <FeatureGame>False</FeatureGame>",
      "    <FeatureDVDROMContent>False</FeatureDVDROMContent>", "    <FeatureMultiAngle>False</FeatureMultiAngle>",
      "    <FeatureMusicVideos>False</FeatureMusicVideos>", "    <FeatureClosedCaptioned>False</FeatureClosedCaptioned>",
      "    <FeatureTHXCertified>False</FeatureTHXCertified>", "  </Features>", "  <Studios>", "  </Studios>",
      "  <Audio>", "  </Audio>", "  <Subtitles>", "  </Subtitles>", "  <Actors>", "  </Actors>", "  <Credits>",
      "  </Credits>", "  <Review>", "    <ReviewFilm>0</ReviewFilm>", "    <ReviewVideo>0</ReviewVideo>",
      "    <ReviewAudio>0</ReviewAudio>", "    <ReviewExtras>0</ReviewExtras>", "  </Review>", "  <SRPInfo>",
      "  </SRPInfo>", "  <PurchaseInfo>", "    <PurchasePriceInfo>", "    </PurchasePriceInfo>", "  </PurchaseInfo>",
      "  <Events>", "  </Events>", "  <LoanInfo>", "  </LoanInfo>", "  <Tags>", "  </Tags>", "</DVD>"};
  EXPECT_EQ(dvd("Key_40"), expected);
}

// Fills one profile so that each section meets a special case, then compares section by section.
// All rows have to be in place before dvd() is called, because it reads the database at that
// moment.
TEST_F(Profiler2, DvdElementSections) {
  c.exec("INSERT INTO Retailers (Name, Type, Website) VALUES ('Corner', 'Local', '')");
  c.exec("INSERT INTO Users (UserID, PhoneNumber, EmailAddress, IsActive) VALUES ('Mary Ann O''Brien', NULL, 'm@x', 1)");
  c.profile("Key_20", "Sections", "DVD");
  // None of these stored names equals its element: they have to turn up as DiscInformation, SRP
  // and AudioTracks, the first in spite of its lower case.
  c.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_20', 'discs'), ('Key_20', 'SRPInfo'),"
         " ('Key_20', 'AudioFormats')");
  c.exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_20', 'Interactive Game'), ('Key_20', 'Storyboard'),"
         " ('Key_20', 'DVD-ROM Content')");
  // The group heading and "Key Grip" must not reach the credits; only the director does. The voice
  // actor's role is 39 characters long before its marks are added.
  c.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly)"
         " VALUES ('Key_20', 'Frank Welker', 'The Voice of a Very Long Named Creature', 1, 0, 1, 1, 1, 0),"
         " ('Key_20', 'Group', '[DivGroup]', 1, 0, 0, 0, 0, 0),"
         " ('Key_20', 'Ridley Scott', 'Director', 2, 0, 0, 0, 0, 0),"
         " ('Key_20', 'Best Boy', 'Key Grip', 3, 0, 0, 0, 0, 0)");
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_20', 19.5, 'USD')");
  c.exec("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) VALUES"
         " ('Key_20', 7, 'USD', '2020-01-02 00:00:00', 'Corner')");
  c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES"
         " (10, 'Key_20', 'Mary Ann O''Brien', 'Watched', '2020-01-03 21:00:00')");
  // The due dates lie a full day on either side of now, so the time the test takes can't change
  // which loan is overdue. The overdue one is written as LoanedTo, the other as LoanedToLast.
  const QDateTime now = QDateTime::currentDateTime();
  c.exec("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_20', 'Ann', ?), ('Key_2', 'Bob', ?)",
         {toDbDate(now.addDays(-1)), toDbDate(now.addDays(1))});

  const QStringList lines = dvd("Key_20");
  const QStringList locks = section(lines, "Locks");
  EXPECT_TRUE(locks.contains("<DiscInformation>True</DiscInformation>"));
  EXPECT_TRUE(locks.contains("<SRP>True</SRP>"));
  EXPECT_TRUE(locks.contains("<AudioTracks>True</AudioTracks>"));
  EXPECT_EQ(locks.filter("True").size(), 3);
  const QStringList features = section(lines, "Features");
  // Game is the eighth feature, at index 7. A feature without an element of its own is written as
  // FeatureOther, here between the fixed ones.
  EXPECT_EQ(features.mid(7, 3), QStringList({"<FeatureGame>True</FeatureGame>", "<FeatureOther>Storyboard</FeatureOther>",
                                             "<FeatureDVDROMContent>True</FeatureDVDROMContent>"}));
  // Only the first of the 39 + marks characters up to 40 fit, so the role ends in the space that
  // separates the marks. section() trims whole lines, which leaves this space inside the element
  // alone.
  EXPECT_EQ(section(lines, "Actors"),
            QStringList({"<Actor>", "<FirstName>Frank</FirstName>", "<LastName>Welker</LastName>",
                         "<Role>The Voice of a Very Long Named Creature </Role>", "</Actor>"}))
      << "the role with its marks is cut to 40 characters";
  EXPECT_EQ(section(lines, "Credits"),
            QStringList({"<Credit>", "<FirstName>Ridley</FirstName>", "<LastName>Scott</LastName>",
                         "<CreditType>Direction</CreditType>", "<CreditSubtype>Director</CreditSubtype>", "</Credit>"}));
  EXPECT_EQ(section(lines, "SRPInfo"),
            QStringList({"<SRP>$19.50</SRP>", "<SRPCurrencyID>USD</SRPCurrencyID>",
                         "<SRPCurrencyName>US Dollar</SRPCurrencyName>"}));
  EXPECT_EQ(section(lines, "PurchaseInfo"),
            QStringList({"<PurchasePriceInfo>", "<PurchasePrice>$7.00</PurchasePrice>",
                         "<PurchasePriceCurrencyID>USD</PurchasePriceCurrencyID>",
                         "<PurchasePriceCurrencyName>US Dollar</PurchasePriceCurrencyName>", "</PurchasePriceInfo>",
                         "<PurchaseDate>2020-01-02</PurchaseDate>", "<PurchasePlace>Corner</PurchasePlace>",
                         "<PurchPlaceType>L</PurchPlaceType>"}));
  // The user's name is split at its last space without a middle name, so "Mary Ann" stays
  // together. The missing phone number gives an empty element here.
  EXPECT_EQ(section(lines, "Events"),
            QStringList({"<Event>", "<User>", "<FirstName>Mary Ann</FirstName>", "<LastName>O&apos;Brien</LastName>",
                         "<PhoneNumber></PhoneNumber>", "<EmailAddress>m@x</EmailAddress>", "</User>",
                         "<EventType>Watched</EventType>", "<Timestamp>2020-01-03 21:00:00</Timestamp>", "</Event>"}));
  EXPECT_EQ(section(lines, "LoanInfo").value(0), "<LoanedTo>Ann</LoanedTo>");
  EXPECT_EQ(section(dvd("Key_2"), "LoanInfo").value(0), "<LoanedToLast>Bob</LoanedToLast>");
  EXPECT_TRUE(section(dvd("Key_1"), "PurchaseInfo").contains("<PurchPlaceType>O</PurchPlaceType>"));
  // Region 0 is written as "All" and does not end the list: region 2 follows it.
  EXPECT_EQ(section(dvd("Key_1"), "Regions"), QStringList({"<Region>All</Region>", "<Region>2</Region>"}));
}

TEST_F(Profiler2, FileImportsBack) {
  c.exec("UPDATE Profiles SET UPC = '0815' WHERE UPC IS NULL");  // the import needs one
  const QString file = user.file("Profiler2.xml");
  ASSERT_TRUE(ExportProfilerDatabase(file, "All"));
  // Reads from whatever collection is current at the time of the call, so the same function serves
  // for the old rows and for the imported ones.
  auto column = [](const QString& sql) {
    QStringList out;
    for (Recordset rs = CurrentDatabase->openRecordset(sql); !rs.eof(); rs.moveNext()) out << rs.value(0).toString();
    return out;
  };
  // Has to be read before the new collection is made, which becomes the current one.
  const QStringList titles = column("SELECT Title FROM Profiles ORDER BY ProfileID");
  const QStringList cast = column("SELECT Name FROM CastCrew WHERE IsCast = 1 ORDER BY ProfileID, Position");

  ExportCollection fresh;  // a new empty collection
  LoadCrewMapping();
  DecimalSeparator = ".";
  ASSERT_TRUE(ImportProfilerData(file));
  EXPECT_TRUE(prompts.asked.empty()) << progress.steps.join("\n").toStdString();
  // The file holds the bare IDs; the import puts the "Key_" prefix back, so the keys are the ones
  // the export started from.
  EXPECT_EQ(column("SELECT ProfileID FROM Profiles ORDER BY ProfileID"),
            QStringList({"Key_1", "Key_2", "Key_3", "Key_5", "Key_6", "Key_TRV51234"}));
  EXPECT_EQ(column("SELECT Title FROM Profiles ORDER BY ProfileID"), titles);
  EXPECT_EQ(column("SELECT Name FROM CastCrew WHERE IsCast = 1 ORDER BY ProfileID, Position"), cast);
}

// Two ways for an export to return false: a stop during the run, which still releases the window,
// and no open database, which is found before the window or a file is touched.
TEST_F(Profiler2, StopAfterThreeAndNoDatabase) {
  progress.abortAt = 3;
  const QString file = user.file("p.xml");
  ASSERT_TRUE(writeBytes(file, "last week's export"));
  EXPECT_FALSE(ExportProfilerDatabase(file, "All"));
  // A stopped export leaves the earlier file as it was.
  EXPECT_EQ(readBytes(file), "last week's export");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text,
            "The export was stopped; no file was written.\r\nThe file keeps what it held before: " + file);
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));

  // Moving the pointer out leaves CurrentDatabase null for the one call; it is put back right
  // after it, before the checks.
  std::unique_ptr<Database> open = std::move(CurrentDatabase);
  window.calls.clear();
  EXPECT_FALSE(ExportProfilerDatabase(user.file("none.xml"), "All"));
  CurrentDatabase = std::move(open);
  EXPECT_EQ(prompts.asked.back().text, "No open database!");
  EXPECT_TRUE(window.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(user.file("none.xml")));
}
