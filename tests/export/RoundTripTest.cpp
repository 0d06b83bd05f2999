// Collection files exported and imported again: the 3.x file brings back the
// same rows in every table (a small file of the current form and, where they
// are at hand, the sample files of real collections), the 2.x file the
// characters it writes as references, and an empty collection imports back
// without a word.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>

#include "ExportFixture.h"
#include "database/CrewMapping.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "import/ImportExport.h"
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
