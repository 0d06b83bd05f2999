// Collection files that are refused the same way whichever way they are read
// (into an empty database, over a stored collection), with the file's line;
// and packed collections whose file has another name than the archive.
#include <QProcess>
#include <sys/stat.h>

#include "ImportFixture.h"
#include "core/Files.h"
#include "support/SchemaFixture.h"

namespace {

class ImportRefusals : public ImportTest {
 protected:
  QString lastMessage() const { return prompts.asked.empty() ? QString() : prompts.asked.back().text; }
  // Imports file into an empty collection, then over a stored one; both
  // refusals are returned (the stored rows are checked to stay).
  std::pair<QString, QString> refusedBothWays(const QString& file) {
    std::pair<QString, QString> shown;
    EXPECT_FALSE(import(file));
    shown.first = lastMessage();
    EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 0);
    EXPECT_TRUE(import(writeCollection("stored.xml", Dvd3("1", "Stored one") + Dvd3("2", "Stored two"), "utf-8")));
    const QStringList before = DumpAllRows(db());
    prompts.asked.clear();
    EXPECT_FALSE(import(file));
    shown.second = lastMessage();
    EXPECT_EQ(DumpAllRows(db()), before);
    return shown;
  }
  // A new empty collection as the current one.
  void freshCollection() {
    CurrentDatabase.reset();
    CurrentDatabase = Database::create(user.file(QString("fresh%1.mdb").arg(++collections_)));
    CreateSchema(*CurrentDatabase);
    IsProfiler3Database = false;
  }
  int collections_ = 0;
  static bool pack(const QString& archive, const QStringList& files) {
    QProcess p;
    p.start(SevenZipProgram(), QStringList{"a", "-y", "--", archive} + files);
    p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
};

}  // namespace

// A document type that declares anything is refused at once, both ways
// alike, with the declaration and its line: an entity would be expanded where
// the whole file is read but not where a stored profile's element is read
// again, and the parser takes hours over thousands of attribute defaults
// (each checked against the others, each applied to every element). A bare
// document type is read.
TEST_F(ImportRefusals, ADocumentTypeThatDeclaresAnythingIsRefusedAlikeBothWays) {
  QString defaults;
  for (int i = 0; i < 2000; ++i) defaults += " a" + QString::number(i) + " CDATA \"1\"";
  const auto collection = [](const QString& doctype, const QString& secondTitle) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!--DVD Profiler Collection Export-->\r\n" + doctype +
           "\r\n<Collection>\r\n" + Dvd3("1", "Stored one") + Dvd3("2", secondTitle) + Dvd3("3", "Stored three") +
           "</Collection>\r\n";
  };
  const struct {
    const char* what;
    QString doctype;
    QString secondTitle;
    QString reason;
    int line;
  } refused[] = {
      {"an entity", "<!DOCTYPE Collection [\r\n<!ENTITY nm \"entity\">\r\n]>", "Stored &nm; two", "\"<!ENTITY nm\"", 4},
      {"attribute defaults", "<!DOCTYPE Collection [<!ATTLIST DVD" + defaults + ">]>", "Stored two",
       "\"<!ATTLIST DVD\"", 3},
      {"an element type", "<!DOCTYPE Collection [\r\n\r\n  <!ELEMENT Collection ANY>]>", "Stored two",
       "\"<!ELEMENT Collection\"", 5},
      {"a parameter entity", "<!DOCTYPE Collection [ %pe; ]>", "Stored two", "\"%pe;\"", 3},
      {"a comment", "<!DOCTYPE Collection [<!-- a note -->]>", "Stored two", "\"<!-- a\"", 3},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    freshCollection();
    const QString file = user.file("declares.xml");
    writeBytes(file, collection(c.doctype, c.secondTitle).toUtf8());
    const auto [empty, stored] = refusedBothWays(file);
    EXPECT_EQ(empty, stored);
    EXPECT_TRUE(empty.startsWith("Invalid collection file!\nThe document type declares " + c.reason +
                                 "; declarations in a document type are not accepted.\n"))
        << empty.left(300).toStdString();
    EXPECT_TRUE(empty.endsWith(QString("\nLine %1").arg(c.line))) << empty.right(200).toStdString();
  }
  // Without declarations, a document type is no fault.
  for (const char* doctype : {"<!DOCTYPE Collection>", "<!DOCTYPE Collection [ \r\n ]>",
                              "<!DOCTYPE Collection SYSTEM \"collection.dtd\">"}) {
    SCOPED_TRACE(doctype);
    freshCollection();
    prompts.asked.clear();
    writeBytes(user.file("bare.xml"), collection(doctype, "Stored two").toUtf8());
    EXPECT_TRUE(import(user.file("bare.xml")));
    EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 3);
  }
}

// A pipe or a device given as the collection file is refused at once with a
// plain message: read, it would block the program or never end. A link to a
// pipe of the test's own stands for a device (the test links no device of the
// machine).
TEST_F(ImportRefusals, APipeOrADeviceIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(user.file("fifo.xml")).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(user.file("fifo.7z")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(user.file("fifo.xml"), user.file("linked.xml")));
  for (const char* name : {"fifo.xml", "fifo.7z", "linked.xml"}) {
    SCOPED_TRACE(name);
    prompts.asked.clear();
    EXPECT_FALSE(import(user.file(name)));
    EXPECT_EQ(lastMessage(), "Invalid collection file!\nThis is not a regular file but a folder, a device or a pipe; "
                             "it is not read: " + user.file(name));
    EXPECT_EQ(n("SELECT COUNT(*) FROM Profiles"), 0);
  }
}

// One start tag of 200,000 attributes (a parser checks each against all before
// it) is refused at once with the limit named, both ways alike.
TEST_F(ImportRefusals, AnElementWithTooManyAttributesIsRefusedWithTheLimit) {
  QString attributes;
  for (int i = 0; i < 200000; ++i) attributes += " a" + QString::number(i) + "=\"\"";
  const QString file = writeCollection(
      "attributes.xml", Dvd3("1", "Stored one") + Dvd3("2", "Stored two", "    <Genres" + attributes + "/>\r\n"), "utf-8");
  const auto [empty, stored] = refusedBothWays(file);
  EXPECT_EQ(empty, stored);
  EXPECT_TRUE(empty.startsWith("Invalid collection file!\nAn element has more than 1000 attributes; the limit is 1000."))
      << empty.left(300).toStdString();
  EXPECT_TRUE(empty.endsWith("\nLine 15")) << empty.right(200).toStdString();

  // A thousand are read.
  attributes.clear();
  for (int i = 0; i < 1000; ++i) attributes += " a" + QString::number(i) + "=\"\"";
  prompts.asked.clear();
  EXPECT_TRUE(import(writeCollection("thousand.xml", Dvd3("3", "Three", "    <Genres" + attributes + "/>\r\n"),
                                     "utf-8")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_3'"), "Three");
}

// A packed collection whose file is named otherwise than the archive: its one
// ".xml" file is read; with none or several, the message names what it holds.
TEST_F(ImportRefusals, APackedCollectionWithAnotherFileNameIsReadWhenItIsTheOnlyXml) {
  SevenZipProgramOverride.clear();  // the real 7-Zip, whatever a test before set
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  const QString collection = writeCollection("collection.xml", Dvd3("1", "Packed one"), "utf-8");
  writeBytes(user.file("notes.txt"), "notes");
  ASSERT_TRUE(pack(user.file("djpacked.7z"), {collection, user.file("notes.txt")}));
  EXPECT_TRUE(import(user.file("djpacked.7z")));
  EXPECT_EQ(q("SELECT Title FROM Profiles WHERE ProfileID = 'Key_1'"), "Packed one");

  writeCollection("second.xml", Dvd3("2", "Second"), "utf-8");
  ASSERT_TRUE(pack(user.file("two.7z"), {collection, user.file("second.xml")}));
  ASSERT_TRUE(pack(user.file("none.7z"), {user.file("notes.txt")}));
  const QStringList before = DumpAllRows(db());
  const std::pair<const char*, const char*> cases[] = {
      {"two.7z", "The archive holds no file \"two.xml\" and more than one other XML file.\nIt holds: collection.xml, "
                 "second.xml"},
      {"none.7z", "The archive holds no file \"none.xml\" and no other XML file.\nIt holds: notes.txt"},
  };
  for (const auto& [archive, reason] : cases) {
    SCOPED_TRACE(archive);
    prompts.asked.clear();
    EXPECT_FALSE(import(user.file(archive)));
    EXPECT_EQ(lastMessage(), QString("Invalid collection file!\n") + reason);
    EXPECT_EQ(DumpAllRows(db()), before);
  }
}
