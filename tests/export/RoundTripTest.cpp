// Collection files exported and imported again: the 3.x file brings back the
// same rows in every table (a small file of the current form and, where they
// are at hand, the sample files of real collections), the 2.x file the
// characters it writes as references, and an empty collection imports back
// without a word. Every writer keeps the stored order of a title's lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "export/StoreItExport.h"
#include "export/TrovalanCollection.h"
#include "import/ImportExport.h"
#include "support/StoredOrder.h"
#include "support/TestSupport.h"

namespace {

using Tables = std::map<QString, QStringList>;

struct RoundTrip : ::testing::Test {
  TempUserData user{0};
  RecordingProgress progress;
  ExportWindow window;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> saved = std::move(CurrentDatabase);
  QString oldSeparator = DecimalSeparator;
  int databases = 0;

  void SetUp() override { DecimalSeparator = "."; }
  void TearDown() override {
    CurrentDatabase = std::move(saved);
    DecimalSeparator = oldSeparator;
  }
  void freshDatabase() {
    CurrentDatabase.reset();
    CurrentDatabase = Database::create(user.file(QStringLiteral("db%1.mdb").arg(++databases)));
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    IsProfiler3Database = false;
  }
  // Every row of every table as text, columns by name, rows sorted. Left out:
  // the database's own settings, the digest of the imported element (the
  // exported element is written anew) and the event IDs (the import numbers
  // events itself).
  static Tables tables() {
    Tables out;
    for (const QString& table : CurrentDatabase->tableNames()) {
      if (table == QLatin1String("DbInfo")) continue;
      QStringList rows;
      for (Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM \"" + table + "\""); !rs.eof(); rs.moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i) {
          const QString name = rs.fieldName(i);
          if (name == QLatin1String("MD5") || name == QLatin1String("EventID")) continue;
          const QVariant v = rs.value(i);
          cells << name + "=" + (v.isNull() ? QStringLiteral("<Null>") : v.toString());
        }
        rows << cells.join(" | ");
      }
      rows.sort();
      out[table] = rows;
    }
    return out;
  }
  bool import(const QString& file) {
    const bool ok = ImportProfilerData(file);
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message && !r.text.startsWith("Don't forget")) ADD_FAILURE() << r.text.toStdString();
    prompts.asked.clear();
    return ok;
  }
  // Imports source into a new database, exports it as a 3.x file, imports
  // that into another new database, and compares the two table by table.
  void expectSameRowsAfterRoundTrip(const QString& source) {
    freshDatabase();
    ASSERT_TRUE(import(source)) << source.toStdString();
    const Tables first = tables();
    const QString exported = user.file(QFileInfo(source).completeBaseName() + "-3x.xml");
    ASSERT_TRUE(ExportProfiler3Database(exported, "All"));
    freshDatabase();
    ASSERT_TRUE(import(exported));
    const Tables second = tables();
    for (const auto& [table, rows] : first) EXPECT_EQ(second.at(table), rows) << table.toStdString();
  }
};

// The current form leaves out what a profile does not have: no regions, no
// review, no purchase, no country of origin.
const char* const kCurrentForm = R"(<?xml version="1.0" encoding="utf-8"?>
<Collection>
  <DVD>
    <ID>111</ID>
    <MediaTypes><DVD>true</DVD><HDDVD>false</HDDVD><BluRay>false</BluRay></MediaTypes>
    <UPC>111</UPC>
    <Title>Bare</Title>
    <ProductionYear>2001</ProductionYear>
  </DVD>
  <DVD>
    <ID>222.4</ID>
    <MediaTypes><DVD>false</DVD><HDDVD>false</HDDVD><BluRay>true</BluRay></MediaTypes>
    <UPC>222</UPC>
    <Title>Full</Title>
    <CountryOfOrigin>Germany</CountryOfOrigin>
    <Regions><Region>A</Region><Region>B</Region></Regions>
    <SRP DenominationType="EUR" DenominationDesc="Euro" FormattedValue="€9.99">9.99</SRP>
    <Actors><Actor FirstName="Anna" MiddleName="" LastName="Berg" BirthYear="1970" Role="Herself" CreditedAs="" Voice="false" Uncredited="false"/></Actors>
    <PurchaseInfo><PurchasePrice DenominationType="USD" DenominationDesc="US Dollar" FormattedValue="$1.00">1</PurchasePrice><PurchasePlace/><PurchaseDate>2010-01-01</PurchaseDate></PurchaseInfo>
    <Review Film="3" Video="4" Audio="0" Extras="0"/>
  </DVD>
  <DVD>
    <ID>333</ID>
    <MediaTypes><DVD>true</DVD><HDDVD>false</HDDVD><BluRay>false</BluRay></MediaTypes>
    <UPC>333</UPC>
    <Title>Shop</Title>
    <CountryOfOrigin/>
    <Regions/>
    <PurchaseInfo><PurchasePrice DenominationType="USD" DenominationDesc="US Dollar" FormattedValue="$2.00">2</PurchasePrice><PurchasePlace>Corner Shop</PurchasePlace><PurchasePlaceType>L</PurchasePlaceType><PurchaseDate>2011-02-03</PurchaseDate></PurchaseInfo>
  </DVD>
</Collection>
)";

QString samplesFolder() {
  const QString env = qEnvironmentVariable("TRV_SAMPLES_DIR");
  const QString folder = env.isEmpty() ? sourcePath(QStringLiteral("../shared/samples")) : env;
  return QDir(folder).absoluteFilePath(QStringLiteral("dvdprofiler"));
}

}  // namespace

TEST_F(RoundTrip, ThreeXFileOfTheCurrentFormComesBackRowForRow) {
  const QString source = user.file("current.xml");
  writeBytes(source, QByteArray(kCurrentForm));
  expectSameRowsAfterRoundTrip(source);
  // What the first import made of it: nothing for what the file left out.
  EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Regions WHERE ProfileID = 'Key_111'").toInt(), 0);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Reviews WHERE ProfileID <> 'Key_222.4'").toInt(), 0);
  EXPECT_TRUE(CurrentDatabase->scalar("SELECT CountryOfOrigin FROM Profiles WHERE ProfileID = 'Key_111'").isNull());
  EXPECT_EQ(CurrentDatabase->scalar("SELECT CountryOfOrigin FROM Profiles WHERE ProfileID = 'Key_333'").toString(), "");
  EXPECT_EQ(CurrentDatabase->scalar("SELECT group_concat(Name, '|') FROM Retailers").toString(), "Corner Shop");
  EXPECT_TRUE(CurrentDatabase->scalar("SELECT PurchasePlace FROM PurchaseInfo WHERE ProfileID = 'Key_222.4'").isNull());
}

TEST_F(RoundTrip, SampleCollectionsComeBackRowForRow) {
  const QDir folder(samplesFolder());
  if (!folder.exists()) GTEST_SKIP() << "no sample files at " << folder.path().toStdString();
  int collections = 0;
  for (const QFileInfo& f : folder.entryInfoList({"*.xml"}, QDir::Files)) {
    if (!readBytes(f.filePath()).left(4096).contains("<Collection>")) continue;  // cast and crew files, single DVDs
    ++collections;
    SCOPED_TRACE(f.fileName().toStdString());
    expectSameRowsAfterRoundTrip(f.filePath());
  }
  EXPECT_GT(collections, 0);
}

TEST_F(RoundTrip, TwoXReferencesComeBackAsTheCharactersTheyName) {
  freshDatabase();
  const QString text = QString::fromUtf8("Caf\u00e9 \u20ac5 \u2019quoted\u2019 \u2026 Brand\u2122 \u0160ime \u0178");
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, Medium, UPC, Overview) VALUES"
                                  " ('Key_1', ?, 'DVD', '0815', ?)", {text, text + "\r\nline two"});
  const QString file = user.file("two.xml");
  ASSERT_TRUE(ExportProfilerDatabase(file, "All"));
  const QByteArray bytes = readBytes(file);
  EXPECT_TRUE(bytes.contains("&#128;5 &#146;quoted&#146; &#133; Brand&#153;")) << bytes.toStdString();

  freshDatabase();
  ASSERT_TRUE(import(file));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Title FROM Profiles").toString(), text);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Overview FROM Profiles").toString(), text + "\r\nline two");
}

TEST_F(RoundTrip, AnEmptyCollectionImportsBackWithoutAWord) {
  freshDatabase();
  const QString three = user.file("empty3.xml"), two = user.file("empty2.xml");
  ASSERT_TRUE(ExportProfiler3Database(three, "All"));
  ASSERT_TRUE(ExportProfilerDatabase(two, "All"));
  for (const QString& file : {three, two}) {
    freshDatabase();
    EXPECT_TRUE(import(file)) << file.toStdString();
    EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 0);
  }
}

// A box set whose every list is stored in reverse alphabetical order: the 3.x
// and 2.x files bring each list back in that order (the first genre is the
// title's primary genre), not sorted. The 2.x file writes the media
// companies among the studios.
TEST_F(RoundTrip, CollectionFilesBringEveryListBackInItsStoredOrder) {
  const StoredLists& expected = ExpectedStoredLists();
  StoredLists twoX = expected;
  twoX["Studios"] += twoX["MediaCompanies"];
  twoX["MediaCompanies"].clear();
  const struct {
    const char* what;
    bool (*write)(const QString&, const QString&);
    StoredLists lists;
  } formats[] = {{"3.x", &ExportProfiler3Database, expected}, {"2.x", &ExportProfilerDatabase, twoX}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.what);
    freshDatabase();
    FillStoredOrder(*CurrentDatabase);
    ASSERT_EQ(ReadStoredLists(*CurrentDatabase, StoredOrderId()), ExpectedStoredLists());
    const QString file = user.file(QString("order-%1.xml").arg(f.what));
    ASSERT_TRUE(f.write(file, "All"));
    freshDatabase();
    ASSERT_TRUE(import(file));
    EXPECT_EQ(ReadStoredLists(*CurrentDatabase, StoredOrderId()), f.lists);
  }
}

namespace {

// The texts of the elements at path (names divided by "/") under element, in
// document order; a path ending in "@Name" gives that attribute.
QStringList textsAt(const QDomElement& element, const QString& path) {
  const QString head = path.section('/', 0, 0), rest = path.section('/', 1);
  if (head.startsWith('@')) return {element.attribute(head.mid(1))};
  QStringList out;
  for (QDomElement e = element.firstChildElement(head); !e.isNull(); e = e.nextSiblingElement(head)) {
    if (rest.isEmpty()) out << e.text();
    else out << textsAt(e, rest);
  }
  return out;
}

// The lists of the "Profile" element of the box set in the own collection file.
StoredLists ownFileLists(const QDomElement& profile) {
  const auto events = [&] {
    QStringList out;
    for (QDomElement e = profile.firstChildElement("Events").firstChildElement("Event"); !e.isNull();
         e = e.nextSiblingElement("Event"))
      out << e.firstChildElement("User").text() + " " + e.firstChildElement("EventType").text();
    return out;
  };
  QStringList studios = textsAt(profile, "Studios/Studio/Name");
  return {{"Genres", textsAt(profile, "Genres/Genre")},
          {"Studios", studios.mid(0, 3)},
          {"MediaCompanies", studios.mid(3)},
          {"Subtitles", textsAt(profile, "Subtitles/Subtitle")},
          {"Audio", textsAt(profile, "AudioFormats/AudioFormat/Language")},
          {"Regions", textsAt(profile, "Regions/Region")},
          {"Features", textsAt(profile, "Features/Feature")},
          {"Discs", textsAt(profile, "Discs/Disc/Description")},
          {"Tags", textsAt(profile, "Tags/Tag/FullyQualifiedName")},
          {"Events", events()},
          {"BoxSet", textsAt(profile, "BoxSet/ChildID")},
          {"Cast", textsAt(profile, "Cast/CastMember/Name")},
          {"Crew", textsAt(profile, "Crew/CrewMember/Name")}};
}

}  // namespace

// The own collection file, whole and one file per profile, and the StoreIt
// text write the box set's lists in their stored order.
TEST_F(RoundTrip, OwnFileAndStoreItWriteEveryListInItsStoredOrder) {
  freshDatabase();
  FillStoredOrder(*CurrentDatabase);
  const StoredLists& expected = ExpectedStoredLists();

  const QString whole = user.file("own.xml");
  ASSERT_TRUE(ExportTrovalanCollection(whole));
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(readBytes(whole)));
  QDomElement profile = doc.documentElement().firstChildElement("Profile");
  while (!profile.isNull() && profile.firstChildElement("ProfileID").text() != StoredOrderId())
    profile = profile.nextSiblingElement("Profile");
  ASSERT_FALSE(profile.isNull());
  EXPECT_EQ(ownFileLists(profile), expected);

  const QString folder = user.file("own");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(ExportTrovalanCollectionFiles(folder + "/"));
  QDomDocument single;
  ASSERT_TRUE(single.setContent(readBytes(folder + "/900.xml")));
  EXPECT_EQ(ownFileLists(single.documentElement()), expected);

  const QString storeIt = user.file("storeit.txt");
  ASSERT_TRUE(ExportStoreIt(storeIt));
  // The title's line (its quoted lists span lines) and the lines of its credits, events and tracks.
  const QString text = QString::fromUtf8(readBytes(storeIt));
  const qsizetype start = text.indexOf("TRVCollection\t900\t");
  ASSERT_GE(start, 0);
  const QStringList main = text.mid(start).split('\t');
  ASSERT_GT(main.size(), 26);
  EXPECT_EQ(main[12], expected.at("Genres").join(", "));
  EXPECT_EQ(main[22], expected.at("Regions").join(", "));
  EXPECT_EQ(main[23], "\"" + expected.at("Features").join("\r\n") + "\r\n\"");
  EXPECT_EQ(main[26], "\"" + expected.at("Subtitles").join("\r\n") + "\r\n\"");
  const QStringList lines = text.split("\r\n");
  const auto fieldOf = [&](const char* kind, int field) {
    QStringList out;
    for (const QString& l : lines.filter(QRegularExpression(QString("^%1\t\t900\t").arg(kind))))
      out << l.split('\t').value(field);
    return out;
  };
  EXPECT_EQ(fieldOf("Cast", 3), expected.at("Cast"));
  EXPECT_EQ(fieldOf("Crew", 3), expected.at("Crew"));
  EXPECT_EQ(fieldOf("Events", 4), (QStringList{"Amy", "Zoe", "Max"}));
  EXPECT_EQ(fieldOf("Audio Tracks", 3), expected.at("Audio"));
}
