// What every side-file reader shares: the files the program writes come back
// without a question and change nothing, and every refused file says why and
// on which line.
#include <QFileInfo>
#include <QStringEncoder>
#include <sys/stat.h>

#include "ExchangeFixture.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/SideFiles.h"
#include "support/SchemaFixture.h"

namespace {

struct SideFileKinds : ExchangeTest {
  void SetUp() override {
    ExchangeTest::SetUp();
    sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_2', 'B')");
    sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('E1', '01', '1', 'Key_S')");
    // An older collection import linked credited forms that differ from the name only in letter case.
    sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
        "('Bud the Dog', 'BUD the dog', 0, ''), ('Bob Smith', 'Robert Smith', 0, 'the elder'), "
        "('R. Smith', 'Robert Smith', 1950, ''), ('Bobby', 'Robert Smith', 1950, 'a <nick> & more'), "
        "('Zoë', 'Zoe Ann', 0, ''), ('Johnny', 'John Smith', 1960, 'from IMDb; checked'), "
        "('J. S.', 'John Smith', 1960, 'ends in ;')");
    // Nothing is escaped in the text forms: a translation holding "|" and a comment holding ";" come back whole.
    sql("INSERT INTO Translation (OriginalString, UserString) VALUES "
        "('Cancel', 'Abbrechen'), ('Overview', 'Handlung'), ('Save & Close', 'Speichern <und> schließen'), "
        "('Either', 'a|b'), ('Or', '|')");
    sql("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('All', ?), ('Old ones', ?)",
        {QString("SELECT *\r\nFROM Profiles"), QString("SELECT Title FROM Profiles WHERE ProdYear < 1950 AND Title <> '&'")});
    sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
        "('Key_1', 'IMDb', 'tt0000001', ''), ('Key_2', 'IMDb', 'n/a', ''), ('Key_1', 'Notes', ?, 'Text'), "
        "('E1', 'Home', 'http://a & b', 'Link'), ('Key_2', 'Plot', 'From IMDb', NULL), ('Key_2', 'Empty', NULL, NULL)",
        {QString("one\r\ntwo")});
    sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
        "('Oscar', 2005, 'Best Film', 'Crash', 1, 'Paul Haggis, Cathy Schulman', 2004), "
        "('Oscar', 2005, 'Best Film', 'Munich', 0, 'Steven Spielberg', NULL), "
        "('Oscar', 2006, 'Best Song', '[no specific film title]', 0, '\"Song\": A & B', NULL), "
        "('Globe', 2005, 'Best Score', 'Munich', 0, 'John Williams', NULL)");
  }
};

using SideFileRun = std::function<bool(const QString& file, QString* error)>;

}  // namespace

// Each side file the program writes, in each of its forms, reads back without
// a question and leaves every table as it was.
TEST_F(SideFileKinds, EveryWrittenFileReadsBackWithoutAQuestionAndChangesNothing) {
  SKIP_WITHOUT_7ZA();
  const struct {
    const char* name;
    SideFileRun exportFile, importFile;
  } cases[] = {
      {"aliases.xml", ExportAliasToFile, [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"aliases.cfg", ExportAliasToFile, [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"aliases.7z", ExportAliasToFile, [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"language.txt", ExportStringsToFile, ImportStringsFromFile},
      {"language.xml", ExportStringsToFile, ImportStringsFromFile},
      {"language.7z", ExportStringsToFile, ImportStringsFromFile},
      {"queries.xml", ExportSQLToFile, ImportSQLFromFile},
      {"queries.7z", ExportSQLToFile, ImportSQLFromFile},
      {"infos.xml", [](const QString& f, QString* e) { return ExportAdditionalInfos(f, "", e); },
       ImportAdditionalInfos},
      {"infos.7z", [](const QString& f, QString* e) { return ExportAdditionalInfos(f, "", e); },
       ImportAdditionalInfos},
      {"awards.xml", [](const QString& f, QString* e) { return ExportAward("", f, e); }, ImportAwardFileByString},
      {"awards.7z", [](const QString& f, QString* e) { return ExportAward("", f, e); }, ImportAwardFileByString},
      {"oscar.txt", [](const QString& f, QString* e) { return ExportAward("Oscar", f, e); }, ImportAwardFileByString},
  };
  const QStringList before = DumpAllRows(db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    ASSERT_TRUE(c.exportFile(file(c.name), &error)) << error.toStdString();
    prompts.asked.clear();
    EXPECT_TRUE(c.importFile(file(c.name), &error)) << error.toStdString();
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front().text.toStdString();
    EXPECT_EQ(DumpAllRows(db()), before);
  }
}

// No export makes a missing folder, packed or not: each says so and writes
// nothing.
TEST_F(SideFileKinds, NoExportMakesAMissingFolder) {
  SKIP_WITHOUT_7ZA();
  const struct {
    const char* what;
    SideFileRun exportFile;
  } exports[] = {
      {"aliases", ExportAliasToFile},
      {"translations", ExportStringsToFile},
      {"saved queries", ExportSQLToFile},
      {"additional infos", [](const QString& f, QString* e) { return ExportAdditionalInfos(f, "", e); }},
      {"awards", [](const QString& f, QString* e) { return ExportAward("", f, e); }},
      {"IMDb links", ExportIMDbLinks},
  };
  for (const auto& x : exports) {
    for (const char* name : {"missing/out.xml", "missing/out.7z"}) {
      SCOPED_TRACE(std::string(x.what) + ", " + name);
      QString error;
      EXPECT_FALSE(x.exportFile(file(name), &error));
      EXPECT_EQ(error, "The file could not be written: " + file(name) + "\r\nThe folder does not exist.");
      EXPECT_FALSE(QFileInfo::exists(file("missing")));
    }
  }
}

// A file of another kind, a file whose elements nest too deep and one with an
// element of too many attributes: each reader says why and names the line.
TEST_F(SideFileKinds, EveryRefusalNamesItsReasonAndLine) {
  const struct {
    const char* what;
    SideFileRun importFile;
    const char* heading;
  } readers[] = {
      {"aliases", [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); },
       "Invalid Alias XML file!"},
      {"translations", ImportStringsFromFile, "Invalid Language XML file!"},
      {"saved queries", ImportSQLFromFile, "Invalid SQL file!"},
      {"additional infos", ImportAdditionalInfos, "Invalid XML file!"},
      {"awards", ImportAwardFileByString, "Invalid award file!"},
  };
  QByteArray deep = "<?xml version=\"1.0\"?>\r\n<Strings>\r\n";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  deep += "\r\n</Strings>\r\n";
  QByteArray attributes = "<?xml version=\"1.0\"?>\r\n<Strings>\r\n\r\n<String";
  for (int i = 0; i < 200000; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
  attributes += ">x</String>\r\n</Strings>\r\n";
  // Attribute defaults in a document type, which a parser applies to every
  // element: refused unread, in whatever encoding the file is.
  QByteArray defaults = "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Strings [<!ATTLIST String";
  for (int i = 0; i < 200000; ++i) defaults += " a" + QByteArray::number(i) + " CDATA \"1\"";
  defaults += ">]>\r\n<Strings/>\r\n";
  const struct {
    const char* what;
    QByteArray bytes;
    QString reason;
    QString line;
  } files[] = {
      {"another root", "<?xml version=\"1.0\"?>\r\n<!-- a banner -->\r\n<Other Name=\"x\"/>\r\n",
       "The root element is \"Other\"", "\r\n<Other Name=\"x\"/>\r\nLine 3"},
      {"nesting", deep, "Elements are nested more than 256 levels deep.", "Line 3"},
      {"attributes", attributes, "An element has more than 1000 attributes; the limit is 1000.", "Line 4"},
      {"attribute defaults", defaults, "Document type declarations are not accepted.", "Line 2"},
  };
  // Each file also in UTF-16 (LE and BE, its declaration naming it), as the reader decodes it.
  const struct {
    const char* name;
    QStringConverter::Encoding encoding;
  } encodings[] = {{"UTF-8", QStringConverter::Utf8},
                   {"UTF-16 LE", QStringConverter::Utf16LE},
                   {"UTF-16 BE", QStringConverter::Utf16BE}};
  auto encoded = [](const QByteArray& utf8, QStringConverter::Encoding e) {
    if (e == QStringConverter::Utf8) return utf8;
    QString text = QString::fromUtf8(utf8);
    text.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
    return QByteArray(encoder.encode(text));
  };
  const QStringList before = DumpAllRows(db());
  for (const auto& r : readers) {
    for (const auto& f : files) {
     for (const auto& e : encodings) {
      SCOPED_TRACE(std::string(r.what) + ", " + f.what + ", " + e.name);
      writeBytes(file("bad.xml"), encoded(f.bytes, e.encoding));
      QString error;
      EXPECT_FALSE(r.importFile(file("bad.xml"), &error));
      EXPECT_TRUE(error.startsWith(QString(r.heading) + "\r\n" + f.reason)) << error.left(300).toStdString();
      EXPECT_TRUE(error.endsWith(f.line)) << error.right(300).toStdString();
      EXPECT_FALSE(error.contains("Line 0"));
      EXPECT_EQ(DumpAllRows(db()), before);
     }
    }
  }
}

// A command file's line that names a side file that is not there fails with
// the file named, as every failing command does; nothing is stored.
TEST_F(SideFileKinds, AMissingFileFailsTheCommandLine) {
  const struct {
    const char* what;
    SideFileRun importFile;
  } readers[] = {
      {"aliases", [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"translations", ImportStringsFromFile},
      {"saved queries", ImportSQLFromFile},
  };
  const QStringList before = DumpAllRows(db());
  for (const auto& r : readers) {
    SCOPED_TRACE(r.what);
    QString error;
    EXPECT_FALSE(r.importFile(file("missing.xml"), &error));
    EXPECT_EQ(error, "File " + file("missing.xml") + " does not exist!");
    EXPECT_EQ(DumpAllRows(db()), before);
  }
}

// What a text form cannot hold (nothing is escaped in it: a name holding its
// divider, a line break) is listed in one message before the file is
// written; the rest is written. The XML forms keep everything.
TEST_F(SideFileKinds, TextFormsListWhatTheyCannotHoldAndWriteTheRest) {
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
      "('Smith; John', 'John Smith', 0, ''), ('Jo', 'Joanne', 0, 'line one\r\nline two')");
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Yes|No', 'Ja|Nein'), ('Multi', 'one\ntwo')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key|3', 'IMDb', 'tt3', ''), ('E1', 'IMDb', 'tt|4', '')");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Oscar', 2007, 'Best|Film', 'X', 0, 'N', NULL)");
  const struct {
    const char* name;
    SideFileRun exportFile;
    QString heading;
    QStringList listed;
    QString kept;
  } cases[] = {
      {"aliases.cfg", ExportAliasToFile, "These aliases cannot be written to a text file",
       {"Smith; John -> John Smith: AliasName holds \";\"", "Jo -> Joanne: Comment holds a line break"},
       "Johnny;John Smith;from IMDb; checked;1960\r\n"},
      {"language.txt", ExportStringsToFile, "These translations cannot be written to a text file",
       {"Yes|No: OriginalString holds \"|\"", "Multi: UserString holds a line break"}, "Either|a|b\r\n"},
      {"links.txt", ExportIMDbLinks, "These IMDb links cannot be written to the file",
       {"E1: InfoValue holds \"|\"", "Key|3: ProfileID holds \"|\""}, "Key_1|tt0000001\r\n"},
      {"oscar.txt", [](const QString& f, QString* e) { return ExportAward("Oscar", f, e); },
       "These award rows cannot be written to a text file", {"Oscar 2007, Best|Film, X: a value holds \"|\""},
       "Crash|||2005||Oscar|Best Film|X|Paul Haggis, Cathy Schulman|2004\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.asked.clear();
    QString error;
    ASSERT_TRUE(c.exportFile(file(c.name), &error)) << error.toStdString();
    ASSERT_EQ(messages().size(), 1);
    const QStringList shown = messages()[0].split("\r\n");
    EXPECT_TRUE(shown[0].startsWith(c.heading)) << shown[0].toStdString();
    EXPECT_EQ(shown.mid(1), c.listed);
    const QString written = QString::fromUtf8(readBytes(file(c.name)));
    EXPECT_TRUE(written.contains(c.kept)) << written.toStdString();
    for (const char* what : {"Smith; John", "line one", "Yes|No", "one\ntwo", "Key|3", "tt|4", "Best|Film"})
      EXPECT_FALSE(written.contains(QString(what))) << what;
  }
}

// A pipe or a device given as a side file (from a dialog or a command file)
// is refused at once with a plain message, whatever its extension: read, it
// would block the program or never end. A link to a pipe of the test's own
// stands for a device (the test links no device of the machine). Nothing
// stored changes.
TEST_F(SideFileKinds, APipeOrADeviceIsRefusedAtOnceByEveryReader) {
  for (const char* suffix : {"txt", "xml", "7z"}) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(file(QString("fifo.") + suffix)).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(file(QString("fifo.") + suffix), file(QString("linked.") + suffix)));
  }
  const struct {
    const char* what;
    const char* suffix;
    SideFileRun importFile;
  } readers[] = {
      {"aliases", "txt", [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"aliases", "7z", [](const QString& f, QString* e) { return ImportAliasFromFile(f, true, e); }},
      {"translations", "txt", ImportStringsFromFile},
      {"translations", "xml", ImportStringsFromFile},
      {"saved queries", "xml", ImportSQLFromFile},
      {"additional infos", "xml", ImportAdditionalInfos},
      {"awards", "txt", ImportAwardFileByString},
      {"awards", "xml", ImportAwardFileByString},
      {"awards", "7z", ImportAwardFileByString},
      {"IMDb links", "txt", ImportIMDbLinks},
  };
  const QStringList before = DumpAllRows(db());
  for (const auto& r : readers) {
    for (const char* kind : {"fifo", "linked"}) {
      SCOPED_TRACE(std::string(r.what) + ", " + kind + "." + r.suffix);
      const QString path = file(QString(kind) + "." + r.suffix);
      prompts.asked.clear();
      prompts.button(MsgResult::No);  // the IMDb import's question: every link
      QString error;
      EXPECT_FALSE(r.importFile(path, &error));
      EXPECT_TRUE(error.contains("This is not a regular file but a folder, a device or a pipe; it is not read: "))
          << error.toStdString();
      EXPECT_TRUE(error.contains(path)) << error.toStdString();
      EXPECT_EQ(DumpAllRows(db()), before);
      prompts.script.clear();
    }
  }
  const RestoreResult restored = RestoreDatabaseDump(db(), file("fifo.xml"));
  EXPECT_EQ(restored.status, RestoreResult::Failed);
  EXPECT_EQ(restored.message, "This is not a regular file but a folder, a device or a pipe; it is not read: " +
                                  file("fifo.xml"));
  EXPECT_EQ(DumpAllRows(db()), before);
}

// A name longer than its column is left out of an alias file's import, which
// goes on and lists what it left out with the line; no database text.
TEST_F(SideFileKinds, AnAliasNameTooLongIsSkippedAndListedWithItsLine) {
  sql("DELETE FROM Alias");
  const QString longName(300, QLatin1Char('n'));
  writeBytes(file("in.txt"), ("Al;Alfredo\r\n" + longName + ";Somebody\r\nJim;James\r\n").toUtf8());
  writeBytes(file("in.xml"), ("<Aliases>\r\n<Common Name=\"Alfredo\"><Alias Name=\"Al\"/></Common>\r\n"
                              "<Common Name=\"" + longName + "\"><Alias Name=\"Somebody\"/></Common>\r\n"
                              "<Common Name=\"James\"><Alias Name=\"Jim\"/></Common>\r\n</Aliases>\r\n").toUtf8());
  const std::pair<const char*, const char*> cases[] = {{"in.txt", "Line 2: AliasName is longer than 255 characters (300)"},
                                                       {"in.xml", "Alias 2: CommonName is longer than 255 characters (300)"}};
  for (const auto& [name, listed] : cases) {
    SCOPED_TRACE(name);
    sql("DELETE FROM Alias");
    prompts.asked.clear();
    QString error;
    EXPECT_TRUE(ImportAliasFromFile(file(name), true, &error)) << error.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Alias"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Alias WHERE AliasName IN ('Al', 'Jim')"), 2);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(listed)) << messages()[0].toStdString();
    EXPECT_FALSE(messages()[0].contains("CHECK"));
  }
  // Without messages (the online update) it is traced only.
  prompts.asked.clear();
  sql("DELETE FROM Alias");
  EXPECT_TRUE(ImportAliasFromFile(file("in.txt"), false));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM Alias"), 2);
  EXPECT_TRUE(user.readTrace().contains("ImportAliasFromFile: skipped Line 2: AliasName is longer than 255"));
}

// An empty alias or award text file says that it holds no entries; a faulty
// award line is titled "Error occurred".
TEST_F(SideFileKinds, EmptyTextFilesSaySoAndAwardLineErrorsAreTitledRight) {
  const QStringList before = DumpAllRows(db());
  const char* const empties[] = {"", "\r\n\r\n", "Original Title|English Title|Sort Title|Year|Country|Award|Category|"
                                                   "Winner?|Nominee(s)|MovieYear\r\n"};
  for (const char* content : empties) {
    SCOPED_TRACE(content);
    writeBytes(file("empty.txt"), content);
    prompts.asked.clear();
    QString error;
    // A command file takes the failure as its error text: no box of the import's own besides.
    EXPECT_FALSE(ImportAwardFileByString(file("empty.txt"), &error));
    EXPECT_TRUE(error.startsWith("The award file holds no entries")) << error.toStdString();
    EXPECT_TRUE(prompts.asked.empty());
    if (QByteArray(content).startsWith("Original")) {
      EXPECT_FALSE(ImportAwardFileByString(file("empty.txt")));
      ASSERT_EQ(messages().size(), 1);
      EXPECT_TRUE(messages()[0].startsWith("The award file holds no entries")) << messages()[0].toStdString();
      continue;
    }
    EXPECT_FALSE(ImportAliasFromFile(file("empty.txt"), true, &error));
    EXPECT_TRUE(error.startsWith("The alias file holds no entries")) << error.toStdString();
    EXPECT_FALSE(ImportAliasFromFile(file("empty.txt"), false));  // the online update: traced, not shown
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_FALSE(ImportAwardFileByString(file("empty.txt")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("The award file holds no entries")) << messages()[0].toStdString();
    EXPECT_EQ(prompts.asked[0].title, "Error occurred");
  }
  EXPECT_EQ(DumpAllRows(db()), before);

  writeBytes(file("faulty.txt"), "A|||no year||Oscar|Best Film|||\r\n");
  prompts.asked.clear();
  prompts.button(MsgResult::OK);
  EXPECT_TRUE(ImportAwardFile(file("faulty.txt")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Error occurred");
  EXPECT_EQ(prompts.asked[0].text, "Award file has an error at line 1!\r\nThe year is not a whole number: no year");
}
