// The sections of a profile: written from the file in the 2.x and 3.x
// forms, replaced, or kept under their locks.
#include "import/ImportFixture.h"

namespace {

// All sections of one profile; s changes every text, d the second region.
QString body3(const QString& id, const QString& s, const QString& d) {
  return QString(
             "<Actors><Actor FirstName=\"A\" LastName=\"One\" Role=\"Hero%1\"/></Actors>"
             "<Credits><Credit FirstName=\"D\" LastName=\"Dir%1\" CreditType=\"Direction\" CreditSubtype=\"Director\"/>"
             "</Credits>"
             "<BoxSet><Parent/><Contents><Content>C1%3%1</Content><Content>C2%3%1</Content></Contents></BoxSet>"
             "<Discs><Disc><DescriptionSideA>Main%1</DescriptionSideA><DescriptionSideB>Back</DescriptionSideB>"
             "<DiscIDSideA>ABC%1</DiscIDSideA><LabelSideA>LA</LabelSideA><DiscIDSideB/><LabelSideB/>"
             "<DualLayeredSideA>True</DualLayeredSideA><DualLayeredSideB>True</DualLayeredSideB>"
             "<DualSided>True</DualSided><Flipper>True</Flipper><Location>Shelf</Location><Slot>4</Slot></Disc></Discs>"
             "<Regions><Region>A</Region><Region>%2</Region></Regions>"
             "<Format><FormatAspectRatio>2.35%2</FormatAspectRatio><FormatVideoStandard>NTSC%1</FormatVideoStandard>"
             "<FormatLetterBox>True</FormatLetterBox><FormatPanAndScan>false</FormatPanAndScan>"
             "<FormatFullFrame>False</FormatFullFrame><Format16X9>TRUE</Format16X9></Format>"
             "<Features><FeatureSceneAccess>True</FeatureSceneAccess><FeatureCommentary>1</FeatureCommentary>"
             "<FeatureBDLive>true</FeatureBDLive><OtherFeatures>Booklet%1, Poster\nCards</OtherFeatures></Features>"
             "<Studios><Studio>Fox%1</Studio></Studios>"
             "<MediaCompanies><MediaCompany>Fox%1</MediaCompany><MediaCompany/></MediaCompanies>"
             "<Genres><Genre>Drama%1</Genre><Genre/></Genres>"
             "<Subtitles><Subtitle>English%1</Subtitle></Subtitles>"
             "<Audio><AudioTrack><AudioContent>English%1</AudioContent><AudioFormat>Dolby Digital</AudioFormat>"
             "<AudioChannels>Dolby Surround</AudioChannels></AudioTrack><AudioTrack><AudioContent>Commentary"
             "</AudioContent><AudioFormat>DD</AudioFormat><AudioChannels>2-Channel Stereo</AudioChannels></AudioTrack>"
             "</Audio>"
             "<SRP DenominationType=\"USD\" DenominationDesc=\"United States (Dollar)\" FormattedValue=\"$19.9%2\">"
             "19.9%2</SRP>"
             "<Review Film=\"8\" Video=\"7\" Audio=\"6\" Extras=\"%2\"/>"
             "<Exclusions><MovieDetails/><Cover/></Exclusions>"
             "<MediaBanners Front=\"Automatic\" Back=\"Off\"/>"
             "<PurchaseInfo><PurchasePrice DenominationType=\"EUR\" DenominationDesc=\"Euro\" FormattedValue=\"?12.5%2\">"
             "12.5%2</PurchasePrice><PurchasePlace>Shop%1</PurchasePlace><PurchasePlaceType>O</PurchasePlaceType>"
             "<PurchasePlaceWebsite>http://shop</PurchasePlaceWebsite><PurchaseDate>2005-03-12</PurchaseDate>"
             "</PurchaseInfo>"
             "<Events><Event><EventType>Watched%1</EventType><Timestamp>2008-05-01T10:20:30.000Z</Timestamp>"
             "<User FirstName=\"Ann\" LastName=\"Lee\" PhoneNumber=\"123\" EmailAddress=\"a@b\"/></Event></Events>"
             "<LoanInfo><Loaned>True</Loaned><Due>2009-01-0%2</Due><User FirstName=\"Bob\" LastName=\"Ray%1\"/>"
             "</LoanInfo>"
             "<Tags><Tag Name=\"Fav%1\" FullName=\"My/Fav\"/></Tags>"
             "<AdditionalInfos><Info Name=\"IMDb\" Type=\"\">tt0083944%1</Info><Info Name=\"Empty\" Type=\"Link\"></Info>"
             "</AdditionalInfos>\r\n")
      .arg(s, d, id);
}

QString body2() {
  return "<Actors><Actor FirstName=\"A\" LastName=\"One\" Role=\"Hero\"/></Actors>"
         "<Credits><Credit FirstName=\"D\" LastName=\"Dir\" CreditType=\"Direction\" CreditSubtype=\"Director\"/>"
         "</Credits>"
         "<BoxSet><BoxSetChild>C11</BoxSetChild><BoxSetChild>C21</BoxSetChild></BoxSet>"
         "<Discs><Disc><Description>Main</Description><DescriptionSideB>Back</DescriptionSideB>"
         "<DiscIDSideA>ABC</DiscIDSideA><LabelSideA>LA</LabelSideA><DualLayered>True</DualLayered>"
         "<DualLayeredSideB>True</DualLayeredSideB><Flipper>True</Flipper><DualSided>True</DualSided>"
         "<Location>Shelf</Location><Slot>4</Slot></Disc></Discs>"
         "<Regions><Region>A</Region><Region>2</Region></Regions>"
         "<Format><FormatAspectRatio>2.352</FormatAspectRatio><FormatVideoStandard>NTSC</FormatVideoStandard>"
         "<FormatLetterBox>True</FormatLetterBox><FormatPanAndScan>false</FormatPanAndScan>"
         "<FormatFullFrame>False</FormatFullFrame><Format16X9>TRUE</Format16X9></Format>"
         "<Features><FeatureSceneAccess>True</FeatureSceneAccess><FeatureCommentary>1</FeatureCommentary>"
         "<FeatureBDLive>true</FeatureBDLive><OtherFeatures>Booklet, Poster\nCards</OtherFeatures></Features>"
         "<Studios><Studio>Fox</Studio></Studios><MediaPublisher>Fox</MediaPublisher>"
         "<Genres><Genre>Drama</Genre><Genre/></Genres>"
         "<Subtitles><Subtitle>English</Subtitle></Subtitles>"
         "<Audio><AudioFormat><AudioLanguage>English</AudioLanguage><AudioCompression>Dolby Digital</AudioCompression>"
         "<AudioChannels>Dolby Surround</AudioChannels></AudioFormat><AudioFormat><AudioLanguage>Commentary"
         "</AudioLanguage><AudioCompression>DD</AudioCompression><AudioChannels>2.0 Stereo</AudioChannels>"
         "</AudioFormat></Audio>"
         "<SRPInfo><SRP>$19.92</SRP><SRPCurrencyID>USD</SRPCurrencyID><SRPCurrencyName>United States (Dollar)"
         "</SRPCurrencyName></SRPInfo>"
         "<Review><ReviewFilm>8</ReviewFilm><ReviewVideo>7</ReviewVideo><ReviewAudio>6</ReviewAudio>"
         "<ReviewExtras>2</ReviewExtras></Review>"
         "<Exclusions><MovieDetails/><Cover/></Exclusions>"
         "<MediaBanners Front=\"Automatic\" Back=\"Off\"/>"
         "<PurchaseInfo><PurchaseDate>2005-03-12</PurchaseDate><PurchasePlace>Shop</PurchasePlace>"
         "<PurchPlaceType>O</PurchPlaceType><PurchPlaceWebsite>http://shop</PurchPlaceWebsite><PurchasePriceInfo>"
         "<PurchasePriceCurrencyID>EUR</PurchasePriceCurrencyID><PurchasePriceCurrencyName>Euro"
         "</PurchasePriceCurrencyName><PurchasePrice>?12.52</PurchasePrice></PurchasePriceInfo></PurchaseInfo>"
         "<Events><Event><EventType>Watched</EventType><Timestamp>2008-05-01T10:20:30</Timestamp><User>"
         "<FirstName>Ann</FirstName><LastName>Lee</LastName><PhoneNumber>123</PhoneNumber>"
         "<EmailAddress>a@b</EmailAddress></User></Event></Events>"
         "<LoanInfo><LoanedTo>Bob</LoanedTo><LoanedToLast>Ray</LoanedToLast><LoanedDue>2009-01-02</LoanedDue>"
         "</LoanInfo>"
         "<Tags><Tag><Name>Fav</Name><FullyQualifiedName>My/Fav</FullyQualifiedName></Tag></Tags>"
         "<AdditionalInfos><Info Name=\"IMDb\" Type=\"\">tt0083944</Info><Info Name=\"Empty\" Type=\"Link\"></Info>"
         "</AdditionalInfos>\r\n";
}

struct Section {
  const char* lock;
  const char* query;  // one text for the profile ?1
  const char* expect2;
  const char* expect3;
  const char* empty;        // the section's element, present but empty (3.x)
  const char* expectEmpty;  // what it leaves; nullptr: the stored rows stay
};

#define LIST(expr, from) "SELECT group_concat(" expr ", ';') FROM (SELECT * FROM " from ")"
const Section kSections[] = {
    {"Cast", LIST("Name || ':' || Role", "CastCrew WHERE ProfileID = ?1 AND IsCast = 1 ORDER BY Position"),
     "A One:Hero", "A One:Hero", "<Actors/>", ""},
    {"Crew", LIST("Name || ':' || Role", "CastCrew WHERE ProfileID = ?1 AND IsCast = 0 ORDER BY Position"),
     "D Dir:Director", "D Dir:Director", "<Credits/>", ""},
    {"BoxSet", LIST("ChildID", "BoxSet WHERE BoxSetID = ?1 ORDER BY ChildID"), "Key_C11;Key_C21", "Key_C11;Key_C21",
     "<BoxSet><Parent/><Contents/></BoxSet>", ""},
    {"Discs",
     LIST("DiscNo || '|' || Description || '|' || DescriptionSideB || '|' || DiscIDSideA || '|' || LabelSideA || "
          "'|' || DualSided || DualLayered || DualLayeredSideB || Flipper || '|' || Location || '|' || Slot",
          "Discs WHERE ProfileID = ?1 ORDER BY DiscNo"),
     "1|Main||ABC|LA|1101|Shelf|4", "1|Main|Back|ABC|LA|1110|Shelf|4", "<Discs/>", ""},
    {"Regions", LIST("Region", "Regions WHERE ProfileID = ?1 ORDER BY Region"), "1;2", "1;2", "<Regions/>", "0"},
    {"VideoFormats",
     LIST("AspectRatio || '|' || VideoStandard || '|' || LetterBox || PanAndScan || FullFrame || F16X9",
          "VideoFormat WHERE ProfileID = ?1"),
     "2.35|NTSC|1001", "2.35|NTSC|1001", "<Format/>", "||0000"},
    {"Features", LIST("Feature", "Features WHERE ProfileID = ?1 ORDER BY Feature"),
     "BD-Live;Booklet;Cards;Poster;Scene Access", "BD-Live;Booklet;Cards;Poster;Scene Access", "<Features/>", ""},
    {"Studios", LIST("Studio || ':' || Type", "Studios WHERE ProfileID = ?1 ORDER BY Type"),
     "Fox:;Fox:Media Company", "Fox:;Fox:Media Company", "<Studios/><MediaCompanies/>", ""},
    {"Genres", LIST("Genre", "Genres WHERE ProfileID = ?1"), "Drama", "Drama", "<Genres/>", ""},
    {"Subtitles", LIST("Subtitle", "Subtitles WHERE ProfileID = ?1"), "English", "English", "<Subtitles/>", ""},
    {"AudioTracks",
     LIST("OrderPos || '|' || Language || '|' || Compression || '|' || Channels",
          "AudioFormats WHERE ProfileID = ?1 ORDER BY OrderPos"),
     "1|English|Dolby Digital|Dolby Surround;2|Commentary|DD|2.0 Stereo",
     "1|English|Dolby Digital|2.0 Surround;2|Commentary|DD|2.0 Stereo", "<Audio/>", ""},
    {"SRPInfo",
     LIST("SRPValue || '|' || CurrencyID || '|' || CurrencyName || '|' || CurrencySymbol",
          "SRPInfo s JOIN Currencies c ON c.CurrencyID = s.CurrencyID WHERE ProfileID = ?1"),
     "19.92|USD|United States (Dollar)|$", "19.92|USD|United States (Dollar)|$", "<SRP/>", ""},
    {"Reviews", LIST("Film || Video || Audio || Extras", "Reviews WHERE ProfileID = ?1"), "8762", "8762", "<Review/>", "0000"},
    {"PurchaseInfo",
     LIST("Price || '|' || CurrencyID || '|' || CurrencySymbol || '|' || PurchaseDate || '|' || PurchasePlace || "
          "'|' || Type || '|' || Website",
          "PurchaseInfo p JOIN Currencies c ON c.CurrencyID = p.CurrencyID JOIN Retailers r ON r.Name = "
          "p.PurchasePlace WHERE ProfileID = ?1"),
     "12.52|EUR|\u20AC|2005-03-12 00:00:00|Shop|Online|http://shop",
     "12.52|EUR|\u20AC|2005-03-12 00:00:00|Shop|Online|http://shop", "<PurchaseInfo/>", ""},
    {"Events",
     LIST("UserID || '|' || EventType || '|' || EventTimeStamp || '|' || PhoneNumber || '|' || EmailAddress",
          "Events e JOIN Users u ON u.UserID = e.UserID WHERE ProfileID = ?1"),
     "Ann Lee|Watched|2008-05-01 10:20:30|123|a@b", "Ann Lee|Watched|2008-05-01 10:20:30|123|a@b", "<Events/>", ""},
    {"LoanInfo", LIST("UserID || '|' || LoanedDue", "LoanInfo WHERE ProfileID = ?1"), "Bob Ray|2009-01-02 00:00:00",
     "Bob Ray|2009-01-02 00:00:00", "<LoanInfo/>", ""},
    {"Tags", LIST("TagName || '|' || FullyQualifiedName", "Tags WHERE ProfileID = ?1"), "Fav|My/Fav", "Fav|My/Fav", "<Tags/>", ""},
    {"AdditionalInfo", LIST("InfoName || ':' || InfoValue || ':' || InfoType", "AdditionalInfo WHERE ProfileID = ?1 "
                                                                                  "ORDER BY InfoName"),
     "Empty::Link;IMDb:tt0083944:", "Empty::Link;IMDb:tt0083944:",
     "<AdditionalInfos/>", nullptr},
};
#undef LIST

}  // namespace

TEST_F(ImportTest, EverySectionIsWrittenInBothForms) {
  for (const bool is2x : {true, false}) {
    CurrentDatabase.reset();
    CurrentDatabase = Database::create(user.file(is2x ? "two.mdb" : "three.mdb"));
    CreateSchema(*CurrentDatabase);
    IsProfiler3Database = !is2x;  // no key migration here
    const QString dvd = is2x ? Dvd2("1", "T", body2()) : Dvd3("1", "T", body3("1", "", "2"));
    ASSERT_TRUE(import(writeCollection("s.xml", dvd)));
    for (const Section& s : kSections)
      EXPECT_EQ(q(s.query, {"Key_1"}), QString::fromUtf8(is2x ? s.expect2 : s.expect3))
          << (is2x ? "2.x " : "3.x ") << s.lock;
    EXPECT_EQ(q("SELECT InfoValue FROM MetaInfo WHERE ProfileID = 'Key_1' AND InfoName = 'Exclusions'"),
              "MovieDetails, Cover");
    EXPECT_EQ(n("SELECT COUNT(*) FROM MetaInfo WHERE InfoName LIKE 'MediaBanner%'"), 0);
  }
}

// Profile i carries the lock of section i: that section keeps the rows of
// the first import, every other section takes the second file's.
TEST_F(ImportTest, EverySectionLockKeepsItsRows) {
  const int count = int(std::size(kSections));
  QString first, second;
  for (int i = 1; i <= count; ++i) {
    first += Dvd3(QString::number(i), "T", body3(QString::number(i), "", "2"));
    second += Dvd3(QString::number(i), "T", body3(QString::number(i), "b", "4"));
  }
  ASSERT_TRUE(import(writeCollection("a.xml", first)));
  std::vector<std::vector<QString>> before(count);
  for (int i = 0; i < count; ++i) {
    const QString id = QString("Key_%1").arg(i + 1);
    for (const Section& s : kSections) before[i].push_back(q(s.query, {id}));
    db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)", {id, QString(kSections[i].lock)});
  }
  ASSERT_TRUE(import(writeCollection("b.xml", second)));
  for (int i = 0; i < count; ++i) {
    const QString id = QString("Key_%1").arg(i + 1);
    for (int j = 0; j < count; ++j) {
      const QString now = q(kSections[j].query, {id});
      if (i == j) EXPECT_EQ(now, before[i][j]) << "lock " << kSections[i].lock;
      else EXPECT_NE(now, before[i][j]) << "lock " << kSections[i].lock << ", section " << kSections[j].lock;
    }
  }
  // The other spellings of the two double locks hold as well.
  db().execute("DELETE FROM Locks");
  db().execute("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'AudioFormats'), ('Key_1', 'additionalinfos')");
  const QString audio = q(kSections[10].query, {"Key_1"});
  const QString infos = q(kSections[17].query, {"Key_1"});
  ASSERT_TRUE(import(writeCollection("c.xml", Dvd3("1", "T", body3("1", "c", "6")))));
  EXPECT_EQ(q(kSections[10].query, {"Key_1"}), audio);
  EXPECT_EQ(q(kSections[17].query, {"Key_1"}), infos);
}

// A section the file does not carry keeps the stored rows; one that is
// present but empty clears them.
TEST_F(ImportTest, AnAbsentSectionKeepsItsRowsAndAnEmptyOneClearsThem) {
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "T", body3("1", "", "2")))));
  QStringList before;
  for (const Section& s : kSections) before << q(s.query, {"Key_1"});
  const QString exclusions = "SELECT InfoValue FROM MetaInfo WHERE ProfileID = 'Key_1' AND InfoName = 'Exclusions'";

  ASSERT_TRUE(import(writeCollection("b.xml", Dvd3("1", "Changed"))));
  ASSERT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Changed");
  for (size_t i = 0; i < std::size(kSections); ++i)
    EXPECT_EQ(q(kSections[i].query, {"Key_1"}), before[int(i)]) << "absent " << kSections[i].lock;
  EXPECT_EQ(q(exclusions), "MovieDetails, Cover");

  QString empties = "<Exclusions/>";
  for (const Section& s : kSections) empties += QString::fromUtf8(s.empty);
  ASSERT_TRUE(import(writeCollection("c.xml", Dvd3("1", "Emptied", empties))));
  for (size_t i = 0; i < std::size(kSections); ++i) {
    const Section& s = kSections[i];
    EXPECT_EQ(q(s.query, {"Key_1"}), s.expectEmpty ? QString::fromUtf8(s.expectEmpty) : before[int(i)])
        << "empty " << s.lock;
  }
  EXPECT_EQ(n("SELECT COUNT(*) FROM MetaInfo WHERE ProfileID = 'Key_1' AND InfoName = 'Exclusions'"), 0);
}

// Studios and media companies are replaced each by its own element.
TEST_F(ImportTest, StudiosAndMediaCompaniesAreReplacedEachByItsOwnElement) {
  ASSERT_TRUE(import(writeCollection("a.xml", Dvd3("1", "T", body3("1", "", "2")))));
  ASSERT_TRUE(import(writeCollection("b.xml", Dvd3("1", "T", "<Studios><Studio>MGM</Studio></Studios>"))));
  EXPECT_EQ(column("SELECT Studio || ':' || Type FROM Studios ORDER BY Type"), QStringList({"MGM:", "Fox:Media Company"}));
  ASSERT_TRUE(import(writeCollection("c.xml", Dvd3("1", "T", "<MediaCompanies><MediaCompany>Sony</MediaCompany>"
                                                             "</MediaCompanies>"))));
  EXPECT_EQ(column("SELECT Studio || ':' || Type FROM Studios ORDER BY Type"), QStringList({"MGM:", "Sony:Media Company"}));
}

TEST(SplitPrice, PointAndCommaLocales) {
  const QString saved = DecimalSeparator;
  DecimalSeparator = ".";
  EXPECT_EQ(SplitPrice("$19.99"), "19.99|$");
  EXPECT_EQ(SplitPrice("$1234.56"), "1234.56|$");
  EXPECT_EQ(SplitPrice("?12.50"), "12.50|\u20AC");
  EXPECT_EQ(SplitPrice(""), "|");
  EXPECT_EQ(SplitPrice("free"), "|free");
  DecimalSeparator = ",";
  EXPECT_EQ(SplitPrice("$19.99"), "19,99|$");
  EXPECT_EQ(SplitPrice("12,50 EUR"), "12,50|EUR");
  // Thousands separators and a comma written as the decimal point on a "." locale.
  DecimalSeparator = ".";
  EXPECT_EQ(SplitPrice("$21,99"), "21.99|$");
  EXPECT_EQ(SplitPrice("$1,299.00"), "1299.00|$");
  EXPECT_EQ(SplitPrice("$1,299"), "1299|$");
  EXPECT_EQ(SplitPrice("1.234,56 \u20AC"), "1234.56|\u20AC");
  DecimalSeparator = saved;
}

// The plain number of the element counts over the formatted text, whatever
// the locale; without it the formatted text is taken apart.
TEST_F(ImportTest, PricesAreStoredAsNumbersUnderBothLocales) {
  for (const QString sep : {".", ","}) {
    DecimalSeparator = sep;
    db().execute("DELETE FROM Profiles");
    ASSERT_TRUE(import(writeCollection(
        "p.xml",
        Dvd3("1", "T", "<SRP DenominationType=\"EUR\" DenominationDesc=\"Euro\" FormattedValue=\"1.234,56 \u20AC\">"
                       "1234.56</SRP>") +
            Dvd3("2", "T", "<SRP DenominationType=\"USD\" DenominationDesc=\"Dollar\" FormattedValue=\"$19.95\"/>"))));
    EXPECT_DOUBLE_EQ(db().scalar("SELECT SRPValue FROM SRPInfo WHERE ProfileID = 'Key_1'").toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT SRPValue FROM SRPInfo WHERE ProfileID = 'Key_2'").toDouble(), 19.95);
    EXPECT_EQ(q("SELECT typeof(SRPValue) FROM SRPInfo WHERE ProfileID = 'Key_2'"), "real");
  }
}

TEST_F(ImportTest, EventsGetNewIdsAndLookupRowsAreMadeOnce) {
  const QString file = writeCollection("e.xml", Dvd3("1", "T", body3("1", "", "2")) +
                                                   Dvd3("2", "U", body3("2", "", "2")));
  ASSERT_TRUE(import(file));
  const QStringList ids = column("SELECT EventID FROM Events ORDER BY ProfileID");
  ASSERT_EQ(ids.size(), 2);
  db().execute("UPDATE Users SET PhoneNumber = 'kept' WHERE UserID = 'Ann Lee'");
  db().execute("UPDATE Currencies SET CurrencySymbol = 'US$' WHERE CurrencyID = 'USD'");
  db().execute("UPDATE Profiles SET MD5 = ''");  // both profiles are written again
  ASSERT_TRUE(import(file));
  const QStringList again = column("SELECT EventID FROM Events ORDER BY ProfileID");
  ASSERT_EQ(again.size(), 2);
  EXPECT_NE(again, ids);
  EXPECT_EQ(n("SELECT COUNT(*) FROM Users"), 2);
  EXPECT_EQ(q("SELECT PhoneNumber FROM Users WHERE UserID = 'Ann Lee'"), "kept");
  EXPECT_EQ(q("SELECT CurrencySymbol FROM Currencies WHERE CurrencyID = 'USD'"), "US$");
  EXPECT_EQ(n("SELECT COUNT(*) FROM Retailers"), 1);
}

TEST_F(ImportTest, ALoanIsKeptWhenTheBorrowerIsNotInTheEvents) {
  ASSERT_TRUE(import(writeCollection(
      "l.xml", Dvd3("1", "T", "<LoanInfo><Loaned>true</Loaned><Due>2009-02-03</Due><User FirstName=\"\" "
                              "LastName=\"Ray\"/></LoanInfo>") +
                   Dvd3("2", "U", "<LoanInfo><Loaned>False</Loaned><User FirstName=\"X\" LastName=\"Y\"/></LoanInfo>"))));
  EXPECT_EQ(q("SELECT UserID || '|' || LoanedDue FROM LoanInfo"), "Ray|2009-02-03 00:00:00");
  EXPECT_EQ(n("SELECT COUNT(*) FROM LoanInfo"), 1);
  EXPECT_EQ(column("SELECT UserID FROM Users"), QStringList({"Ray"}));

  CurrentDatabase.reset();
  CurrentDatabase = Database::create(user.file("two.mdb"));
  CreateSchema(*CurrentDatabase);
  ASSERT_TRUE(import(writeCollection(
      "l2.xml", Dvd2("1", "T", "<LoanInfo><LoanedTo>Bob</LoanedTo><LoanedToLast>Ray</LoanedToLast></LoanInfo>") +
                    Dvd2("2", "U", "<LoanInfo><LoanedTo>Sue</LoanedTo></LoanInfo>"))));
  EXPECT_EQ(column("SELECT UserID FROM LoanInfo ORDER BY ProfileID"), QStringList({"Bob Ray", "Sue"}));
}

TEST_F(ImportTest, APurchaseRowNeedsAPriceCurrency) {
  ASSERT_TRUE(import(writeCollection(
      "p.xml", Dvd3("1", "T", "<PurchaseInfo><PurchasePlace>Target</PurchasePlace><PurchasePlaceType>L"
                              "</PurchasePlaceType><PurchaseDate>2007-10-13</PurchaseDate></PurchaseInfo>") +
                   Dvd3("2", "U", "<PurchasePrice DenominationType=\"USD\" DenominationDesc=\"Dollar\" "
                                  "FormattedValue=\"$5.00\">5</PurchasePrice>"))));
  // Without a price currency no purchase row, even with a date and a place;
  // the place still goes to the retailers.
  EXPECT_EQ(n("SELECT COUNT(*) FROM PurchaseInfo WHERE ProfileID = 'Key_1'"), 0);
  // A price outside "PurchaseInfo" is a purchase all the same.
  EXPECT_EQ(q("SELECT Price || '|' || CurrencyID FROM PurchaseInfo WHERE ProfileID = 'Key_2'"), "5.0|USD");
  EXPECT_EQ(q("SELECT Type FROM Retailers WHERE Name = 'Target'"), "Local");
}

TEST_F(ImportTest, ABoxSetChildMovesToItsNewBoxSetWhateverTheOrder) {
  auto box = [](const QString& id, const QStringList& children) {
    QString c;
    for (const QString& child : children) c += "<Content>" + child + "</Content>";
    return Dvd3(id, "Box " + id, "<BoxSet><Contents>" + c + "</Contents></BoxSet>");
  };
  for (const bool newFirst : {true, false}) {
    db().execute("DELETE FROM BoxSet");
    db().execute("DELETE FROM Profiles");
    ASSERT_TRUE(import(writeCollection("a.xml", box("A", {"X", "Y"}) + box("B", {}))));
    EXPECT_EQ(q("SELECT BoxSetID FROM BoxSet WHERE ChildID = 'Key_X'"), "Key_A");
    const QString later = newFirst ? box("B", {"X"}) + box("A", {"Y"}) : box("A", {"Y"}) + box("B", {"X"});
    ASSERT_TRUE(import(writeCollection("b.xml", later)));
    EXPECT_EQ(q("SELECT BoxSetID FROM BoxSet WHERE ChildID = 'Key_X'"), "Key_B") << newFirst;
    EXPECT_EQ(q("SELECT BoxSetID FROM BoxSet WHERE ChildID = 'Key_Y'"), "Key_A") << newFirst;
  }
}

TEST_F(ImportTest, RegionsFeaturesAndTheVideoStandardOfOtherMedia) {
  ASSERT_TRUE(import(writeCollection(
      "r.xml", Dvd3("1", "T", "<Regions/><Features><FeatureTrailer>TRUE</FeatureTrailer><FeatureGame>false"
                              "</FeatureGame><FeatureOther>a,,b\nc</FeatureOther><Unknown>True</Unknown></Features>"
                              "<Format><FormatVideoStandard>PAL</FormatVideoStandard></Format>") +
                   Dvd3("2", "U", "<Regions><Region>All</Region><Region>B</Region><Region>C</Region></Regions>"))));
  EXPECT_EQ(column("SELECT Region FROM Regions WHERE ProfileID = 'Key_1'"), QStringList({"0"}));
  EXPECT_EQ(column("SELECT Region FROM Regions WHERE ProfileID = 'Key_2' ORDER BY Region"),
            QStringList({"0", "2", "3"}));
  EXPECT_EQ(column("SELECT Feature FROM Features WHERE ProfileID = 'Key_1' ORDER BY Feature"),
            QStringList({"a", "b", "c", "Trailers"}));
  EXPECT_EQ(q("SELECT VideoStandard FROM VideoFormat WHERE ProfileID = 'Key_1'"), "PAL");

  // A Blu-ray profile keeps the video standard it had.
  const QString bluRay = "  <DVD><ID>1</ID><MediaTypes><DVD>False</DVD><BluRay>True</BluRay></MediaTypes><UPC>1</UPC>"
                         "<Title>T</Title><Format><FormatVideoStandard>NTSC</FormatVideoStandard>"
                         "<FormatLetterBox>True</FormatLetterBox></Format></DVD>\r\n";
  ASSERT_TRUE(import(writeCollection("b.xml", bluRay)));
  EXPECT_EQ(q("SELECT VideoStandard || LetterBox FROM VideoFormat WHERE ProfileID = 'Key_1'"), "PAL1");
}

TEST_F(ImportTest, AnEventTypeInTheUsersLanguageIsStoredUntranslated) {
  db().execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Borrowed', 'Ausgeliehen')");
  UseUserDefinedStrings = true;
  ASSERT_TRUE(import(writeCollection(
      "t.xml", Dvd3("1", "T", "<Events><Event><EventType>Ausgeliehen</EventType><Timestamp>2008-05-01T10:20:30"
                              "</Timestamp><User FirstName=\"A\" LastName=\"B\"/></Event></Events>"))));
  UseUserDefinedStrings = false;
  EXPECT_EQ(q("SELECT EventType FROM Events"), "Borrowed");
}

TEST_F(ImportTest, AProfileWithoutFormatGetsTheDefaultVideoRow) {
  ASSERT_TRUE(import(writeCollection("v.xml", Dvd3("1", "No format"))));
  EXPECT_EQ(q("SELECT AspectRatio || '|' || coalesce(VideoStandard, '') || '|' || LetterBox || PanAndScan || FullFrame "
              "|| F16X9 FROM VideoFormat WHERE ProfileID = 'Key_1'"),
            "||0000");
  // A stored row stays when a later file has no "Format".
  db().execute("UPDATE VideoFormat SET AspectRatio = '2.35', F16X9 = 1");
  ASSERT_TRUE(import(writeCollection("v2.xml", Dvd3("1", "No format", "<Notes>changed</Notes>"))));
  EXPECT_EQ(q("SELECT AspectRatio || F16X9 FROM VideoFormat WHERE ProfileID = 'Key_1'"), "2.351");
}

// Rows that name a profile without a Profiles row (left behind by another
// program, say) are replaced like the rows of a stored profile, in every
// section table; and of two infos with one name the later one is kept.
TEST_F(ImportTest, RowsOfAProfileNotStoredYetAreReplacedAsWell) {
  const std::pair<const char*, const char*> kOrphans[] = {
      {"Cast", "INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast) VALUES ('Old', 'Gone', 'Key_1', 1, 1)"},
      {"Crew", "INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast) VALUES ('Old', 'Gone', 'Key_1', 1, 0)"},
      {"BoxSet", "INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_Old', 'Key_1')"},
      {"Discs", "INSERT INTO Discs (ProfileID, DiscNo, Description) VALUES ('key_1', 1, 'Old')"},
      {"Regions", "INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 5)"},
      {"VideoFormats", "INSERT INTO VideoFormat (ProfileID, AspectRatio) VALUES ('Key_1', '4:3')"},
      {"Features", "INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Old')"},
      {"Studios", "INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Old', '')"},
      {"Genres", "INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Old')"},
      {"Subtitles", "INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('Key_1', 'Old')"},
      {"AudioTracks", "INSERT INTO AudioFormats (ProfileID, OrderPos, Language) VALUES ('Key_1', 1, 'Old')"},
      {"SRPInfo", "INSERT INTO SRPInfo (ProfileID, SRPValue) VALUES ('Key_1', 1.5)"},
      {"Reviews", "INSERT INTO Reviews (ProfileID, Film) VALUES ('Key_1', 1)"},
      {"PurchaseInfo", "INSERT INTO PurchaseInfo (ProfileID, Price) VALUES ('Key_1', 1.5)"},
      {"Events", "INSERT INTO Users (UserID) VALUES ('Old'); "
                 "INSERT INTO Events (EventID, ProfileID, UserID) VALUES (7, 'Key_1', 'Old')"},
      {"LoanInfo", "INSERT INTO Users (UserID) VALUES ('Old'); INSERT INTO LoanInfo (ProfileID, UserID) VALUES ('Key_1', 'Old')"},
      {"Tags", "INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Old', 'Old')"},
      {"AdditionalInfo", "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'IMDb', 'old')"},
  };
  int file = 0;
  for (const auto& [lock, orphan] : kOrphans) {
    CurrentDatabase.reset();
    CurrentDatabase = Database::create(user.file(QString("orphans%1.mdb").arg(++file)));
    CreateSchema(*CurrentDatabase);
    IsProfiler3Database = true;
    db().executeChecked(orphan);
    ASSERT_TRUE(import(writeCollection("s.xml", Dvd3("1", "T", body3("1", "", "2")))));
    const Section* s = std::find_if(std::begin(kSections), std::end(kSections),
                                    [&](const Section& x) { return QLatin1String(x.lock) == QLatin1String(lock); });
    ASSERT_NE(s, std::end(kSections)) << lock;
    EXPECT_EQ(q(s->query, {"Key_1"}), QString::fromUtf8(s->expect3)) << lock;
  }
  ASSERT_TRUE(import(writeCollection("i.xml", Dvd3("2", "T", "<AdditionalInfos><Info Name=\"X\">first</Info>"
                                                             "<Info Name=\"x\">second</Info></AdditionalInfos>"))));
  EXPECT_EQ(column("SELECT InfoName || ':' || InfoValue FROM AdditionalInfo WHERE ProfileID = 'Key_2'"),
            QStringList({"x:second"}));
}
