#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Translate.h"

namespace {
// An open collection with only the translation table, and the two flags
// restored afterwards.
class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CurrentDatabase->execute(
        "CREATE TABLE Translation (OriginalString TEXT COLLATE NOCASE NOT NULL PRIMARY KEY "
        "CHECK(length(OriginalString) <= 255), UserString TEXT COLLATE NOCASE NOT NULL) STRICT");
    CurrentDatabase->execute("INSERT INTO Translation VALUES ('File', 'Datei'), ('Edit', ''), "
                             "('Owner''s Notes', 'Notizen des Besitzers'), ('Close', 'Schließen'), ('Exit', 'Schließen')");
    UseUserDefinedStrings = true;
    TraceStrings = false;
  }
  void TearDown() override {
    CurrentDatabase.reset();
    UseUserDefinedStrings = false;
    TraceStrings = false;
  }
  int rows() { return CurrentDatabase->scalar("SELECT count(*) FROM Translation").toInt(); }
};
}  // namespace

TEST_F(TranslateTest, LooksUpAndFallsBackToTheEnglishText) {
  EXPECT_EQ(Translate("File"), "Datei");
  EXPECT_EQ(Translate("Edit"), "Edit");  // an empty translation shows the English text
  EXPECT_EQ(Translate("Owner's Notes"), "Notizen des Besitzers");
  EXPECT_EQ(Translate("Unknown"), "Unknown");
  EXPECT_EQ(rows(), 5);  // nothing recorded while recording is off
  UseUserDefinedStrings = false;
  EXPECT_EQ(Translate("File"), "File");
  EXPECT_EQ(ReverseTranslate("Datei"), "Datei");
  EXPECT_EQ(ReverseTranslate("Datei", true), "File");
  EXPECT_EQ(Translate("Datei", true), "File");
}

TEST_F(TranslateTest, RecordsANewTextOnceWhileTracing) {
  TraceStrings = true;
  EXPECT_EQ(Translate("Sam's Club"), "Sam's Club");
  EXPECT_EQ(Translate("Sam's Club"), "Sam's Club");
  EXPECT_EQ(rows(), 6);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT UserString FROM Translation WHERE OriginalString = ?", {QString("Sam's Club")}).toString(), "");
  // A text too long for the key is not recorded, and still comes back.
  const QString longText(300, 'x');
  EXPECT_EQ(Translate(longText), longText);
  EXPECT_EQ(rows(), 6);
  // With translation off nothing is recorded.
  UseUserDefinedStrings = false;
  Translate("Another");
  EXPECT_EQ(rows(), 6);
}

TEST_F(TranslateTest, ReverseFindsTheSourceAndKeepsNullAndEmpty) {
  EXPECT_EQ(ReverseTranslate("Datei"), "File");
  EXPECT_EQ(ReverseTranslate("Notizen des Besitzers"), "Owner's Notes");
  EXPECT_EQ(ReverseTranslate("Nothing"), "Nothing");
  const QString closeSource = ReverseTranslate("Schließen");
  EXPECT_TRUE(closeSource == "Close" || closeSource == "Exit");
  EXPECT_TRUE(ReverseTranslate(QString()).isNull());
  EXPECT_TRUE(Translate(QString(), true).isNull());
  // "" is not mistaken for a recorded text that has no translation yet.
  const QString empty = ReverseTranslate("");
  EXPECT_TRUE(empty.isEmpty() && !empty.isNull());
}

TEST_F(TranslateTest, FailuresAndMissingDatabase) {
  CurrentDatabase->execute("DROP TABLE Translation");
  EXPECT_EQ(Translate("File"), "File");               // never raises
  EXPECT_THROW(Translate("Datei", true), DbError);    // the reverse lookup does
  CurrentDatabase.reset();
  EXPECT_EQ(Translate("File"), "File");
  EXPECT_EQ(Translate("Datei", true), "Datei");
  EXPECT_THROW(ReverseTranslate("Datei", true), DbError);
}
