// Files a conforming XML parser refuses are refused whole, over a stored
// collection: bytes that are not UTF-8 in a file declared UTF-8, characters
// XML 1.0 forbids, content after the root, bad attribute names. The message
// names the reason and the line, and every stored row stays as it was.
#include <QElapsedTimer>

#include "ImportFixture.h"
#include "import/CollectionReader.h"
#include "support/SchemaFixture.h"

namespace {

class StrictXmlTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    stored = writeCollection("stored.xml",
                             Dvd3("1", "Alpha", "<Actors><Actor FirstName=\"Anna\" LastName=\"Berg\"/></Actors>\r\n") +
                                 Dvd3("2", "Beta"),
                             "utf-8");
    ASSERT_TRUE(import(stored));
    prompts.asked.clear();
  }
  // The same collection with the second title changed, as raw UTF-8 bytes
  // in which marker is replaced by bad.
  QByteArray changedFile(const QByteArray& marker = "Beta 2") {
    return readBytes(writeCollection("changed.xml",
                                     Dvd3("1", "Alpha changed",
                                          "<Actors><Actor FirstName=\"Anna\" LastName=\"Bergen\"/></Actors>\r\n") +
                                         Dvd3("2", QString::fromLatin1(marker)),
                                     "utf-8"));
  }
  QString stored;
};

}  // namespace

TEST_F(StrictXmlTest, AFileThatIsNotXmlChangesNoStoredRowAndSaysWhyAndWhere) {
  struct Case {
    const char* what;
    QByteArray replacement;  // for "Beta 2" (line 15 of the file)
    const char* reason;      // part of the parser's reason
  };
  const Case cases[] = {
      {"an invalid UTF-8 sequence", QByteArray("Beta \xC3\x28 2"), "not valid UTF-8"},
      {"a byte that cannot start a sequence", QByteArray("Beta \xFF 2"), "not valid UTF-8"},
      {"a UTF-8 encoded surrogate", QByteArray("Beta \xED\xA0\x80 2"), "not valid UTF-8"},
      {"a control character", QByteArray("Beta \x01 2"), ""},
      {"a lone surrogate reference", QByteArray("Beta &#xD800; 2"), "Invalid character reference"},
      {"a reference to U+FFFE", QByteArray("Beta &#xFFFE; 2"), "Invalid character reference"},
  };
  const QStringList before = DumpAllRows(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.asked.clear();
    QByteArray bytes = changedFile();
    ASSERT_TRUE(bytes.contains("Beta 2"));
    bytes.replace("Beta 2", c.replacement);
    const QString file = user.file("bad.xml");
    writeBytes(file, bytes);
    EXPECT_FALSE(import(file));
    ASSERT_FALSE(prompts.asked.empty());
    const QString shown = prompts.asked.back().text;
    EXPECT_TRUE(shown.startsWith("Invalid collection file!\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String(c.reason))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\nLine 15")) << shown.toStdString();
    EXPECT_EQ(prompts.asked.back().title, "Invalid file");
    EXPECT_EQ(DumpAllRows(db()), before);
    EXPECT_TRUE(mainRec.enabled);
  }
  // The same file without the fault imports.
  EXPECT_TRUE(import(user.file("changed.xml")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Alpha changed");
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), "Beta 2");
}

TEST_F(StrictXmlTest, WhatAConformingParserRefusesAroundTheElementsIsRefusedToo) {
  struct Case {
    const char* what;
    QByteArray from, to;
    const char* reason;
  };
  const Case cases[] = {
      {"an element after the root", "</Collection>\r\n", "</Collection>\r\n<DVD/>\r\n", "Extra content"},
      {"text after the root", "</Collection>\r\n", "</Collection>\r\njunk\r\n", "Extra content"},
      {"an illegal character in an attribute name", "FirstName=", "First$Name=", "attribute"},
      {"an attribute name with a blank inside", "LastName=", "Last Name=", ""},
  };
  const QStringList before = DumpAllRows(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.asked.clear();
    QByteArray bytes = changedFile();
    ASSERT_TRUE(bytes.contains(c.from));
    bytes.replace(c.from, c.to);
    const QString file = user.file("bad.xml");
    writeBytes(file, bytes);
    EXPECT_FALSE(import(file));
    ASSERT_FALSE(prompts.asked.empty());
    const QString shown = prompts.asked.back().text;
    EXPECT_TRUE(shown.startsWith("Invalid collection file!\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String(c.reason))) << shown.toStdString();
    EXPECT_EQ(DumpAllRows(db()), before);
  }
  // Comments, processing instructions and blanks after the root are fine.
  QByteArray bytes = changedFile();
  bytes.replace("</Collection>\r\n", "</Collection>\r\n<!-- end -->\r\n<?done?>\r\n\r\n");
  writeBytes(user.file("tail.xml"), bytes);
  EXPECT_TRUE(import(user.file("tail.xml")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), "Beta 2");
}

TEST_F(StrictXmlTest, AWindows1252FileIsReadByItsEncoding) {
  // Bytes above 0x7F that are no UTF-8: "Café" and the euro sign.
  const QString file = writeCollection("cp1252.xml", Dvd3("1", QString("Caf\u00E9 \u20AC")) + Dvd3("2", "Beta"));
  ASSERT_TRUE(readBytes(file).contains("Caf\xE9 \x80"));
  EXPECT_TRUE(import(file));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), QString("Caf\u00E9 \u20AC"));
}

TEST_F(StrictXmlTest, TheImportReadsOnlyTheBytesItChecked) {
  // The file is rewritten into a broken one right after the import began:
  // what is imported is what was checked, never a mix of the two.
  const QString file = writeCollection("moving.xml", Dvd3("1", "Alpha new") + Dvd3("2", "Beta new"), "utf-8");
  bool rewritten = false;
  progressRec.onAddInfo = [&](const QString&) {
    if (rewritten) return;
    rewritten = true;
    writeBytes(file, "<?xml version=\"1.0\"?>\r\n<Collection>\r\n  <DVD><ID>1</ID>");
  };
  EXPECT_TRUE(import(file));
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_2'"), "Beta new");
}

// Attribute names are checked as XML names, characters beyond the 16-bit
// range (a pair of surrogates) included.
TEST(XmlNames, NamesAsTheXmlRulesHaveThem) {
  struct Case {
    QString name;
    bool valid;
  };
  const Case cases[] = {
      {"FirstName", true},   {"_x", true},          {"ns:Role", true},  {"a-1.b", true},
      {"", false},           {"1st", false},        {"-a", false},      {"First Name", false},
      {"First$Name", false}, {u"\U00010000x"_qs, true},              {u"x\U00010000"_qs, true},
      {u"\U000F0000"_qs, false},                 {QString(QChar(0xD800)) + "x", false},
      {"x" + QString(QChar(0xDC00)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsXmlName(c.name), c.valid) << c.name.toStdString();
}
