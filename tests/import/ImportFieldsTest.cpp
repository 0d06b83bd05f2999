// Every profile field of the collection file lands in its column, in the
// 2.x and the 3.x form.
#include <QRegularExpression>
#include <ctime>

#include "import/ImportFixture.h"
#include "import/ProfileImport.h"

namespace {

// Checks what the import stores for single fields by comparing the columns, read as text, with
// expected values. A table pairs each column with its XML and its result in both file versions;
// one test joins all its rows into a single profile per version and then walks the table again to
// compare. The other tests cover how numbers and dates are stored, what a second import keeps of a
// changed row, and how tags inside the notes become separate entries. The date test needs no
// database, but it switches the time zone of the whole process and must put it back.
struct FieldCase {
  const char* column;    // column of Profiles, or "meta:Name" for MetaInfo
  const char* xml2;      // the element(s) in the 2.x form ("" = none)
  const char* xml3;      // the element(s) in the 3.x form
  const char* expect2;   // stored value after a 2.x import
  const char* expect3;   // stored value after a 3.x import
};

// Rows without XML test what the DVD element around them supplies or what the import derives or
// defaults: CountAs is 1 when absent. An empty element still stores something: the year becomes 0,
// a date 1899-12-30. In the 3.x form DistTrait wins over Description for the column Description,
// while CountryOfOrigin is not taken from a 2.x file. The slip cover is joined to the case type,
// "Keep Case, Slip Cover", or stands alone when the type is empty. Line breaks are stored as CR
// LF, whichever form the file has.
const FieldCase kFields[] = {
    {"Title", "", "", "The Film", "The Film"},
    {"OriginalTitle", "<OriginalTitle>Le Film</OriginalTitle>", "<OriginalTitle>Le Film</OriginalTitle>", "Le Film",
     "Le Film"},
    {"ColNo", "<CollectionNumber>17</CollectionNumber>", "<CollectionNumber>17</CollectionNumber>", "17", "17"},
    {"Description", "<Description>Special Edition</Description>",
     "<DistTrait>Special Edition</DistTrait><Description>other</Description>", "Special Edition", "Special Edition"},
    {"ColType", "<CollectionType>Wish List</CollectionType>", "<CollectionType>Wish List</CollectionType>", "WishList",
     "WishList"},
    {"SortTitle", "<SortTitle>Film, The</SortTitle>", "<SortTitle>Film, The</SortTitle>", "Film, The", "Film, The"},
    {"UPC", "", "", "012236115007", "012236115007"},
    {"Rating", "<Rating>PG-13</Rating>", "<Rating>PG-13</Rating>", "PG-13", "PG-13"},
    {"RatingSystem", "<RatingSystem>MPAA</RatingSystem>", "<RatingSystem>MPAA</RatingSystem>", "MPAA", "MPAA"},
    {"RatingDetails", "<RatingDetails>violence</RatingDetails>", "<RatingDetails>violence</RatingDetails>", "violence",
     "violence"},
    {"ProdYear", "<ProductionYear>1982</ProductionYear>", "<ProductionYear/>", "1982", "0"},
    {"Released", "<Released>1998-10-20</Released>", "<Released></Released>", "1998-10-20 00:00:00",
     "1899-12-30 00:00:00"},
    {"Runtime", "<RunningTime>96</RunningTime>", "<RunningTime>96</RunningTime>", "96", "96"},
    {"CaseType", "<CaseType>Keep Case</CaseType><CaseSlipCover>True</CaseSlipCover>",
     "<CaseType/><CaseSlipCover>true</CaseSlipCover>", "Keep Case, Slip Cover", "Slip Cover"},
    {"Overview", "<Overview>line one\nline two</Overview>", "<Overview>line one\r\nline two</Overview>",
     "line one\r\nline two", "line one\r\nline two"},
    {"Notes", "<Notes>a\nb</Notes>", "<Notes>a\nb</Notes>", "a\r\nb", "a\r\nb"},
    {"EasterEggs", "<EasterEggs>egg &amp; more</EasterEggs>", "<EasterEggs>egg &amp; more</EasterEggs>",
     "egg & more", "egg & more"},
    {"ProfileTimestamp", "<ProfileTimestamp>2007-05-19T23:03:06.000Z</ProfileTimestamp>",
     "<ProfileTimestamp>2007-05-19T23:03:06.000Z</ProfileTimestamp>", "2007-05-19 23:03:06", "2007-05-19 23:03:06"},
    {"LastEdited", "", "<LastEdited>2009-01-02T03:04:05</LastEdited>", "1899-12-30 00:00:00", "2009-01-02 03:04:05"},
    {"WishListPriority", "<WishPriority>3</WishPriority>", "<WishPriority></WishPriority>", "3", ""},
    {"CountAs", "", "<CountAs>2</CountAs>", "1", "2"},
    {"CountryOfOrigin", "<CountryOfOrigin>France</CountryOfOrigin>", "<CountryOfOrigin>France</CountryOfOrigin>", "",
     "France"},
    {"Locality", "", "", "United Kingdom", "United Kingdom"},
    {"DataSource", "", "", "DVDProfiler", "DVDProfiler"},
    {"Medium", "", "", "DVD", "DVD/Blu-ray Disc/UMD"},
    {"meta:RatingAge", "<RatingAge>12</RatingAge>", "<RatingAge>16</RatingAge>", "12", "16"},
    {"meta:RatingVariant", "", "<RatingVariant>uncut</RatingVariant>", "", "uncut"},
};

}  // namespace

TEST_F(ImportTest, EveryFieldLandsInItsColumn) {
  for (const bool is2x : {true, false}) {
    CurrentDatabase.reset();
    // Each version gets a database of its own; otherwise the second import would meet the first
    // one's row and raise the question about mixing versions.
    CurrentDatabase = Database::create(user.file(is2x ? "two.mdb" : "three.mdb"));
    CreateSchema(*CurrentDatabase);
    // This global outlives the database, so it must be reset by hand along with it.
    IsProfiler3Database = false;
    QString body;
    for (const FieldCase& f : kFields) body += QString::fromUtf8(is2x ? f.xml2 : f.xml3) + "\r\n";
    // The 3.x element is written out because Dvd3 offers only the medium DVD. Here DVD and BluRay
    // are True and a custom type is given, which makes "DVD/Blu-ray Disc/UMD"; HDDVD is False and
    // left out. The suffix .4 of the ID gives the locality United Kingdom in both versions.
    const QString dvd =
        is2x ? Dvd2("5050582.4", "The Film", body)
             : "  <DVD><ID>5050582.4</ID><MediaTypes><DVD>True</DVD><HDDVD>False</HDDVD><BluRay>True</BluRay>"
               "<CustomMediaType>UMD</CustomMediaType></MediaTypes><UPC>012236115007</UPC><Title>The Film</Title>" +
                   body + "</DVD>\r\n";
    ASSERT_TRUE(import(writeCollection(is2x ? "two.xml" : "three.xml", dvd)));
    for (const FieldCase& f : kFields) {
      const QString col = f.column;
      const QString value =
          col.startsWith("meta:")
              ? q("SELECT InfoValue FROM MetaInfo WHERE ProfileID = 'Key_5050582.4' AND InfoName = ?", {col.mid(5)})
              : q(QString("SELECT %1 FROM Profiles WHERE ProfileID = 'Key_5050582.4'").arg(col));
      EXPECT_EQ(value, QString::fromUtf8(is2x ? f.expect2 : f.expect3)) << (is2x ? "2.x " : "3.x ") << f.column;
    }
    const QString md5 = q("SELECT MD5 FROM Profiles");
    // The digest has to be 32 lower-case hex digits, since the skip rule compares it as text.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(md5).hasMatch()) << md5.toStdString();
  }
}

// Typed columns hold numbers and dates, not locale text.
TEST_F(ImportTest, NumbersAndDatesAreStoredTyped) {
  ASSERT_TRUE(import(writeCollection(
      "t.xml", Dvd3("1", "T", "<ProductionYear>1982</ProductionYear><RunningTime>96</RunningTime>"
                              "<Released>1998-10-20</Released><CountAs>1</CountAs>"))));
  // SQLite keeps a type with each value, so a year stored as text would show up as "text" here
  // even though it reads the same.
  EXPECT_EQ(q("SELECT typeof(ProdYear) || typeof(Runtime) || typeof(CountAs) FROM Profiles"), "integerintegerinteger");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles WHERE ProdYear = 1982 AND Runtime = 96"), 1);
}

// A date is stored as a local date and time of the system's zone: in every
// zone, also on the days the clocks change (and in the hour they skip), it is
// what a local QDateTime of it gives.
TEST(ImportDates, FileDatesAreStoredAsLocalTimesInEveryZone) {
  const QByteArray saved = qgetenv("TZ");
  // qgetenv returns an empty array both for an unset and for an empty variable; this tells them
  // apart for the restore at the end.
  const bool hadTz = qEnvironmentVariableIsSet("TZ");
  for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
    qputenv("TZ", zone);
    // Makes the C library read TZ again; changing the variable alone need not change the zone it
    // uses.
    tzset();
    // The times are chosen around clock changes. On 2021-03-28 02:30 does not exist in Berlin, nor
    // does 02:15 on 2021-03-14 in New York; 02:30 on 2021-10-31 comes twice in Berlin, and so does
    // 01:45 on 2021-04-04 on Lord Howe, where the clock moves by half an hour.
    for (const char* text : {"2021-03-28 02:30:00", "2021-03-28T02:30:00.000Z", "2021-03-14 02:15:00",
                             "2021-10-31 02:30:00", "2021-04-04 01:45:00", "2021-03-27 23:59:59", "2007-05-19T23:03:06",
                             "1998-10-20", "2021-03-28", "1899-12-30", "1950-06-01 12:00:00"}) {
      // Cutting at 19 characters drops ".000Z". The Z is thus ignored on purpose: the time is
      // taken as local, not converted from UTC.
      QString t = QString::fromLatin1(text).replace(QLatin1Char('T'), QLatin1Char(' ')).left(19);
      // Ten characters are a date without a time, which stands for midnight.
      const QDateTime expected = t.size() == 10 ? QDateTime(QDate::fromString(t, "yyyy-MM-dd"), QTime(0, 0))
                                                : QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
      EXPECT_EQ(XmlDateToDb(QString::fromLatin1(text)), toDbDate(expected)) << zone << " " << text;
    }
  }
  // The tests share one process, so a zone left behind would reach those that run later.
  if (hadTz) qputenv("TZ", saved);
  else qunsetenv("TZ");
  tzset();
}

TEST_F(ImportTest, AChangedRowKeepsItsCountAsAndANewerLastEdited) {
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "A", "<CountAs>2</CountAs>"
                                                            "<LastEdited>2009-01-01T00:00:00</LastEdited>"))));
  // Stands for edits made after the import. The title changes in each following file, so the skip
  // rule doesn't pass over the row.
  db().execute("UPDATE Profiles SET CountAs = 5, LastEdited = '2010-01-01 00:00:00'");
  ASSERT_TRUE(import(writeCollection(
      "b.xml", Dvd3("1", "B", "<CountAs>3</CountAs><LastEdited>2009-06-01T00:00:00</LastEdited>"
                              "<ProfileTimestamp>2011-01-01T00:00:00</ProfileTimestamp>"))));
  // CountAs stays 5 though the file says 3: the file's value counts only when the row is new.
  EXPECT_EQ(q("SELECT CountAs FROM Profiles"), "5");
  // The later date wins: 2010 is kept against the file's 2009-06-01, and the 2012 of the last file
  // then replaces it. ProfileTimestamp follows the file instead.
  EXPECT_EQ(q("SELECT LastEdited FROM Profiles"), "2010-01-01 00:00:00");
  EXPECT_EQ(q("SELECT ProfileTimestamp FROM Profiles"), "2011-01-01 00:00:00");
  ASSERT_TRUE(import(writeCollection("c.xml", Dvd3("1", "C", "<LastEdited>2012-01-01T00:00:00</LastEdited>"))));
  EXPECT_EQ(q("SELECT LastEdited FROM Profiles"), "2012-01-01 00:00:00");
}

TEST_F(ImportTest, NotesTagsBecomeInfosUnderTheirLocks) {
  // The tags are escaped, so the XML reader hands them on as text within the notes. The first
  // opens in lower case and closes in upper case, so they must match regardless of case.
  const QString notes = "<Notes>Some text &lt;tagline&gt;In space no one can hear&lt;/TAGLINE&gt; "
                        "&lt;STUDIOS&gt;Fox, Brandywine&lt;/STUDIOS&gt;</Notes>";
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "A", notes + "<Studios/>"))));
  EXPECT_EQ(q("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = 'Key_1' AND InfoName = 'TagLine'"),
            "In space no one can hear");
  // The file's own studio list replaces what the notes tag added.
  EXPECT_EQ(n("SELECT COUNT(*) FROM Studios"), 0);

  db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'AdditionalInfos'), ('Key_1', 'Studios')");
  // A row that no file contains; if it is still the only one after the import, the notes tag
  // neither added to the list nor replaced it.
  db().execute("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Mine', '')");
  // This file has no Studios element, so the tag in the notes is the only thing that could touch
  // the studios, and the lock alone holds it back.
  ASSERT_TRUE(import(writeCollection(
      "b.xml", Dvd3("1", "A", "<Notes>&lt;TAGLINE&gt;changed&lt;/TAGLINE&gt;&lt;STUDIOS&gt;X, Y&lt;/STUDIOS&gt;</Notes>"))));
  EXPECT_EQ(q("SELECT InfoValue FROM AdditionalInfo WHERE InfoName = 'TagLine'"), "In space no one can hear");
  EXPECT_EQ(column("SELECT Studio FROM Studios"), QStringList({"Mine"}));
}
