// Files a conforming XML parser refuses are refused whole, over a stored
// collection: bytes that are not UTF-8 in a file declared UTF-8, characters
// XML 1.0 forbids, content after the root, bad attribute names. The message
// names the reason and the line, and every stored row stays as it was.
#include <QElapsedTimer>

#include "ImportFixture.h"
#include "exchange/DumpFixture.h"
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
      {"a document type after the root", "</Collection>\r\n", "</Collection>\r\n<!DOCTYPE Collection>\r\n",
       "document type"},
      {"two document types", "<Collection>", "<!DOCTYPE Collection>\r\n<!DOCTYPE Collection>\r\n<Collection>",
       "document type"},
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
  // The five codes windows-1252 leaves unassigned read as the C1 controls of
  // the same number (as Windows reads them), in a title and in a cast name;
  // the whole file is imported.
  for (const char16_t code : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(int(code));
    const QString c(QChar{code});
    const QString unassigned = writeCollection(
        "unassigned.xml", Dvd3("1", "Caf\u00E9 " + c) +
                              Dvd3("2", "Beta", "<Actors><Actor FirstName=\"An" + c + "na\" LastName=\"B\"/></Actors>\r\n"));
    ASSERT_TRUE(readBytes(unassigned).contains(QByteArray("Caf\xE9 ") + char(code)));
    EXPECT_TRUE(import(unassigned));
    EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Caf\u00E9 " + c);
    EXPECT_EQ(q("SELECT Name FROM CastCrew WHERE ProfileID = 'Key_2'"), "An" + c + "na B");
  }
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

namespace {

// A profile with the parts the faults below break (format flags, studios,
// cast, events), one element or attribute per line.
QString fullDvd(int n, const QString& suffix) {
  const QString body = QString(
                           "    <Format>\r\n      <FormatFullFrame>False</FormatFullFrame>\r\n    </Format>\r\n"
                           "    <Studios>\r\n      <Studio>Studio %1</Studio>\r\n    </Studios>\r\n"
                           "    <Actors>\r\n      <Actor FirstName=\"Anna\" LastName=\"Berg%2\" Role=\"Role\"/>\r\n"
                           "    </Actors>\r\n"
                           "    <Events>\r\n      <Event>\r\n        <EventType>Watched</EventType>\r\n"
                           "        <Timestamp>2020-01-0%1T10:00:00</Timestamp>\r\n"
                           "        <User FirstName=\"Max\" LastName=\"Mu%2\"/>\r\n      </Event>\r\n    </Events>\r\n")
                           .arg(n)
                           .arg(suffix);
  return Dvd3(QString::number(n), QString("Title %1%2").arg(n).arg(suffix), body);
}

}  // namespace

// Faults found in mutated collection files that were once stored without a
// word: each is put into the first, a middle and the last profile of a file,
// which is imported into an empty database and over a stored collection.
TEST_F(ImportTest, AProfileThatIsNotWellFormedIsRefusedWhereverItIs) {
  struct Shape {
    const char* what;
    QString from, to;   // within the profile
    QString faultLine;  // the first line from the profile's start that the parser stops on
    const char* reason;
  };
  const Shape shapes[] = {
      {"an end tag that does not match its start tag", "<FormatFullFrame>False",
       QString("<FormatFullFram\u00EE>False"), "</FormatFullFrame>", "mismatch"},
      {"a deleted line that leaves an element unclosed", "    </Studios>\r\n", "", "  </DVD>", "mismatch"},
      {"a character not allowed in an attribute name", "LastName=\"Berg", "Last;Name=\"Berg", "Last;Name", ""},
      {"an attribute without a value", "Role=\"Role\"/>", "Role/>", "Role/>", ""},
      {"two attributes without a space between them", "\"Anna\" LastName", "\"Anna\"LastName", "\"Anna\"LastName", ""},
      {"a control character", "<Studio>Studio", QString("<Studio>\u0001Studio"), "<Studio>", ""},
      {"a document type inside a profile", "    <Studios>\r\n", "    <!DOCTYPE DVD>\r\n    <Studios>\r\n",
       "<!DOCTYPE DVD>", "document type"},
  };
  const int kProfiles = 7;
  auto fileWith = [&](const Shape* shape, int broken, const QString& suffix) {
    QString dvds;
    for (int i = 1; i <= kProfiles; ++i) {
      QString dvd = fullDvd(i, suffix);
      if (shape && i == broken) {
        EXPECT_TRUE(dvd.contains(shape->from));
        dvd.replace(shape->from, shape->to);
      }
      dvds += dvd;
    }
    return writeCollection("file.xml", dvds);
  };
  for (const bool overStored : {false, true}) {
    // A database of its own for each run: empty, or holding the collection.
    const QString dbFile = user.file(overStored ? "stored.mdb" : "empty.mdb");
    CurrentDatabase = Database::create(dbFile);
    CreateSchema(*CurrentDatabase);
    IsProfiler3Database = false;
    if (overStored) {
      ASSERT_TRUE(import(fileWith(nullptr, 0, QString())));
      ASSERT_EQ(n("SELECT COUNT(*) FROM Events"), kProfiles);
    }
    const QStringList before = DumpAllRows(db());
    for (const Shape& shape : shapes) {
      for (const int broken : {1, kProfiles / 2 + 1, kProfiles}) {
        SCOPED_TRACE(QString("%1, profile %2%3").arg(shape.what).arg(broken).arg(overStored ? ", over a collection" : "")
                         .toStdString());
        prompts.asked.clear();
        const QString file = fileWith(&shape, broken, " new");
        // The line the parser stops on, counted in the file as written.
        const QString text = QString::fromLatin1(readBytes(file));
        const qsizetype profileStart = text.indexOf(QString("<ID>%1</ID>").arg(broken));
        const qsizetype fault = text.indexOf(shape.faultLine, profileStart);
        ASSERT_GE(fault, 0);
        const int line = int(text.left(fault).count('\n')) + 1;

        EXPECT_FALSE(import(file));
        ASSERT_FALSE(prompts.asked.empty());
        const QString shown = prompts.asked.back().text;
        const QStringList parts = shown.split('\n');
        ASSERT_GE(parts.size(), 4) << shown.toStdString();
        EXPECT_EQ(parts[0], "Invalid collection file!");
        EXPECT_FALSE(parts[1].isEmpty()) << shown.toStdString();
        EXPECT_TRUE(parts[1].contains(QLatin1String(shape.reason), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_EQ(parts.last(), QString("Line %1").arg(line)) << shown.toStdString();
        EXPECT_EQ(prompts.asked.back().title, "Invalid file");
        EXPECT_EQ(DumpAllRows(db()), before);
        EXPECT_TRUE(mainRec.enabled);
      }
    }
    // The same file without a fault imports.
    EXPECT_TRUE(import(fileWith(nullptr, 0, " new")));
    EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Title 1 new");
  }
}

// A well-formed file imports the same whether the namespaces its titles use
// are declared on the root or on each title ("xsi:nil" on an empty field,
// "xsi:type" on a field, attributes of another tool on a title and an actor,
// passed over as any unknown attribute is): into an empty collection, where
// each title is read as the file is, and over the stored titles, where each
// changed title is read again from its text. So does a file whose elements
// are named with a prefix or in a default namespace, in any encoding.
TEST_F(ImportTest, TitlesAreReadWithinTheNamespacesTheirRootDeclares) {
  const QString declarations = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"urn:x\"";
  const auto fileWith = [&](const QString& name, const QString& onRoot, const QString& onTitles, bool used) {
    QString dvds;
    for (int i = 1; i <= 12; ++i) {
      QString dvd = fullDvd(i, "");
      dvd.replace("    <Format>",
                  used ? "    <OriginalTitle xsi:nil=\"true\"/>\r\n    <Overview xsi:type=\"xsd:string\">Plot</Overview>"
                         "\r\n    <Format>"
                       : "    <OriginalTitle/>\r\n    <Overview>Plot</Overview>\r\n    <Format>");
      if (used) dvd.replace("<Actor ", "<Actor x:seen=\"1\" ").replace("<DVD>", "<DVD" + onTitles + " x:from=\"it\">");
      dvds += dvd;
    }
    const QString path = writeCollection(name, dvds);
    writeBytes(path, readBytes(path).replace("<Collection>", ("<Collection" + onRoot + ">").toLatin1()));
    return path;
  };
  const QString plain = fileWith("plain.xml", "", "", false);
  const QString onRoot = fileWith("root.xml", declarations, "", true);
  const QString onTitles = fileWith("titles.xml", "", declarations, true);
  const auto expected = ImportedCollection(user.file("plain.mdb"), {plain});
  EXPECT_EQ(expected->scalar("SELECT COUNT(*) FROM Profiles", {}, 0).toLongLong(), 12);
  int run = 0;
  for (const QStringList& files : {QStringList{onRoot}, QStringList{onTitles}, QStringList{plain, onRoot}}) {
    SCOPED_TRACE(files.join(", ").toStdString());
    const auto got = ImportedCollection(user.file(QString("run%1.mdb").arg(++run)), files);
    EXPECT_EQ(compareDatabases(*expected, *got), "");
  }

  // In every form of naming its elements and every encoding, the file
  // imported, then again with one title changed, then once more: the changed
  // title is written (read again from its text within the file's namespaces),
  // every other one skipped as unchanged, and the collection is the one the
  // plain files give.
  const QString plainText = QString::fromLatin1(readBytes(plain));
  const QString changedText = QString(plainText).replace("<Title>Title 5</Title>", "<Title>Title 5 changed</Title>");
  ASSERT_NE(changedText, plainText);
  const QString changedPlain = user.file("changed.xml");
  writeBytes(changedPlain, changedText.toLatin1());
  const auto changedExpected = ImportedCollection(user.file("changed.mdb"), {plain, changedPlain});
  for (const NamespaceForm& form : NamespaceForms()) {
    for (const char* encoding : {"windows-1252", "UTF-8", "UTF-16", "UTF-16BE", "UTF-32"}) {
      SCOPED_TRACE(std::string(form.what) + ", " + encoding);
      const QString before = user.file("form.xml"), after = user.file("form-changed.xml");
      writeBytes(before, EncodedCollection(form.make(plainText), encoding));
      writeBytes(after, EncodedCollection(form.make(changedText), encoding));
      progressRec.keys.clear();
      const auto got = ImportedCollection(user.file(QString("run%1.mdb").arg(++run)), {before, after, after});
      EXPECT_EQ(compareDatabases(*changedExpected, *got), "");
      EXPECT_EQ(progressRec.keys.size(), 13) << progressRec.keys.join(' ').toStdString();
      EXPECT_EQ(progressRec.keys.mid(12), QStringList{"Key_5"});
    }
  }
  const QString steps = progressRec.steps.join('\n');
  EXPECT_FALSE(steps.contains("Not imported") || steps.contains("could not be imported")) << steps.toStdString();
}

// Every refusal says what is wrong and on which line, also for a file of
// another kind (a single profile) and the faults found in such files.
TEST_F(ImportTest, EveryRefusalNamesItsReasonAndLine) {
  const QByteArray dvd =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!--DVD Profiler Collection Export-->\r\n<DVD>\r\n"
      "  <ID>1</ID>\r\n  <UPC>0001</UPC>\r\n  <Title>Alone</Title>\r\n</DVD>\r\n";
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* reason;
    int line;
    const char* source = nullptr;  // part of the line shown, where it matters
  };
  const Case cases[] = {
      {"a single profile", dvd, "The root element is DVD, not Collection.", 3},
      {"a single profile with a deleted line", QByteArray(dvd).replace("  <UPC>0001</UPC>\r\n", ""),
       "The root element is DVD, not Collection.", 3},
      {"a single profile with a duplicated line",
       QByteArray(dvd).replace("  <ID>1</ID>\r\n", "  <ID>1</ID>\r\n  <ID>1</ID>\r\n"),
       "The root element is DVD, not Collection.", 3},
      {"a single profile with a document type", QByteArray(dvd).replace("<DVD>", "<!DOCTYPE DVD>\r\n<DVD>"),
       "The root element is DVD, not Collection.", 4},
      {"a single profile whose document type declares",
       QByteArray(dvd).replace("<DVD>", "<!DOCTYPE DVD [<!ELEMENT DVD ANY>]>\r\n<DVD>"),
       "The document type declares \"<!ELEMENT DVD\"", 3},
      {"a single profile in an unknown encoding", QByteArray(dvd).replace("windows-1252", "x-unknown-8"),
       "Unsupported encoding", 1},
      {"a byte above 127 in a file declared ASCII",
       "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\r\n<Collection>\r\n<DVD><ID>1</ID><UPC>1</UPC><Title>Caf\xE9</Title>"
       "</DVD>\r\n</Collection>\r\n",
       "The file is declared us-ascii but holds the byte 0xE9", 3, "<Title>Caf[0xE9]</Title>"},
      {"a file cut inside a UTF-8 sequence",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n</Collection>\r\n\xE2\x82",
       "not valid UTF-8 (the byte 0xE2)", 4, "[0xE2][0x82]"},
      {"a byte that is not UTF-8",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n<DVD><ID>1</ID><Title>Caf\xC3</Title></DVD>\r\n"
       "</Collection>\r\n",
       "not valid UTF-8 (the byte 0xC3)", 3, "<Title>Caf[0xC3]</Title>"},
      {"no root at all", "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n", "Premature end of document", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.asked.clear();
    const QString file = user.file("other.xml");
    writeBytes(file, c.bytes);
    EXPECT_FALSE(import(file));
    ASSERT_EQ(prompts.asked.size(), 1u);
    const QStringList parts = prompts.asked[0].text.split('\n');
    ASSERT_GE(parts.size(), 4) << prompts.asked[0].text.toStdString();
    EXPECT_EQ(parts[0], "Invalid collection file!");
    EXPECT_TRUE(parts[1].contains(QLatin1String(c.reason))) << parts[1].toStdString();
    EXPECT_EQ(parts.last(), QString("Line %1").arg(c.line));
    if (c.source) {
      EXPECT_TRUE(parts[2].contains(QLatin1String(c.source))) << parts[2].toStdString();
    }
    EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 0);
  }
}
