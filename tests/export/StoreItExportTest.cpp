// The StoreIt text file.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "ExportFixture.h"
#include "export/StoreItExport.h"

namespace {

struct StoreIt : ExportTest {
  QString oldLong = LongDateFormat, oldSep = DecimalSeparator;
  void SetUp() override {
    ExportTest::SetUp();
    LongDateFormat = "dddd, d MMMM yyyy";
    DecimalSeparator = ".";
  }
  void TearDown() override {
    LongDateFormat = oldLong;
    DecimalSeparator = oldSep;
  }
  // The lines of the file, split at CR LF outside quotes is not needed here:
  // the main line of a profile is found by its first three fields.
  QStringList fieldsOf(const QString& file, const QString& start) {
    const QString text = QString::fromUtf8(readBytes(file).mid(3));
    const qsizetype at = text.indexOf(start);
    if (at < 0) return {};
    // Fields up to the end of the record: quoted fields may hold CR LF.
    QStringList fields;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = at; i < text.size(); ++i) {
      const QChar ch = text[i];
      if (ch == '"') inQuotes = !inQuotes;
      if (!inQuotes && ch == '\t') {
        fields << field;
        field.clear();
      } else if (!inQuotes && ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        break;
      } else {
        field += ch;
      }
    }
    fields << field;
    return fields;
  }
};

}  // namespace

TEST_F(StoreIt, GoldenFile) {
  const QString file = user.file("StoreIt.txt");
  ASSERT_TRUE(ExportStoreIt(file));
  const QByteArray bytes = readBytes(file);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "TRVCollection\t1\t\tAlien <Director's Cut>\tAlien\t1979\t"));
  const QString golden = fixturePath("export/StoreIt.txt");
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) writeBytes(golden, bytes);
  EXPECT_EQ(bytes.toStdString(), readBytes(golden).toStdString());
  EXPECT_EQ(progress.steps.last(), "Finished!");
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}

TEST_F(StoreIt, Values) {
  c.exec("UPDATE Profiles SET Title = 'Say \"hi\"', ColNo = 'x', Overview = 'a\r\nb', RatingDetails = 'one\ttwo',"
         " CaseType = 'Keep\r\nCase' WHERE ProfileID = 'Key_2'");
  c.exec("INSERT INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES ('XXX', 'None', NULL)");
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_2', 1234.5, NULL)");
  DecimalSeparator = ",";
  const QString file = user.file("StoreIt.txt");
  ASSERT_TRUE(ExportStoreIt(file));
  const QStringList p2 = fieldsOf(file, "TRVCollection\t2\t");
  ASSERT_EQ(p2.size(), 30);
  EXPECT_EQ(p2[3], "Say 'hi'");
  EXPECT_EQ(p2[9], "0");               // ColNo "x"
  EXPECT_EQ(p2[14], "one  two");       // a tab becomes two blanks
  EXPECT_EQ(p2[15], "Keep Case");      // a line break outside quotes would split the record
  EXPECT_EQ(p2[16], "\"a\r\nb\"");     // inside quotes it stays
  EXPECT_EQ(p2[23], "\"\"");           // no features
  EXPECT_EQ(p2[24], "");               // no release date
  EXPECT_EQ(p2[27], "1234,5");         // unknown currency: the value alone, the user's separator
  const QStringList p1 = fieldsOf(file, "TRVCollection\t1\t");
  EXPECT_EQ(p1[21], "NTSC Widescreen Anamorphic 1.85");
  EXPECT_EQ(p1[22], "0, 2");
  EXPECT_EQ(p1[24], "Monday, 21 May 2001");
  EXPECT_EQ(p1[12], "Horror, Science-Fiction");
  EXPECT_EQ(fieldsOf(file, "TRVCollection\t3\t")[24], "");  // 1899-12-30 is no date
  EXPECT_EQ(fieldsOf(file, "Cast\t\t1\tTom Skerritt"), QStringList({"Cast", "", "1", "Tom Skerritt", "Captain", "YES", "YES"}));
  EXPECT_EQ(fieldsOf(file, "Crew\t\t1\tDan"), QStringList({"Crew", "", "1", "Dan O'Bannon", "Writers"}));
  EXPECT_EQ(fieldsOf(file, "Awards\t\t1\t").size(), 8);
}

TEST_F(StoreIt, StopAfterThreeAndNoDatabase) {
  progress.abortAt = 3;
  const QString file = user.file("StoreIt.txt");
  EXPECT_FALSE(ExportStoreIt(file));
  // A stopped export writes no file that looks whole.
  EXPECT_FALSE(QFileInfo::exists(file));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "The export was stopped; no file was written.\r\nNo file was made: " + file);
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));

  std::unique_ptr<Database> open = std::move(CurrentDatabase);
  window.calls.clear();
  EXPECT_FALSE(ExportStoreIt(user.file("none.txt")));
  CurrentDatabase = std::move(open);
  EXPECT_EQ(prompts.asked.back().text, "No open database!");
  EXPECT_TRUE(window.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(user.file("none.txt")));
}

TEST_F(StoreIt, FailureKeepsTheOldFile) {
  const QString file = user.file("StoreIt.txt");
  writeBytes(file, "old");
  c.exec("DROP TABLE AudioFormats");
  EXPECT_FALSE(ExportStoreIt(file));
  EXPECT_EQ(readBytes(file), "old");
  EXPECT_EQ(prompts.asked.back().title, "ExportStoreIt");
  EXPECT_EQ(window.calls, QStringList({"EnableExport(true)", "EnableExport(false)"}));
}
