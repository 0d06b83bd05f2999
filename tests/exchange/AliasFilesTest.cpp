// Alias files: the XML and text writers and the reader that offers every link
// to the validating insert.
#include "ExchangeFixture.h"
#include "exchange/AliasFiles.h"

namespace {

// Checks that alias links survive a trip through the XML, text and packed forms, and that bad
// links or files leave the stored ones alone. A test starts from the four links SetUp puts into
// the Alias table, exports or imports a file, and compares the table through rows(). The fixture
// collects message boxes, so both the stored rows and what the user is told can be judged.
struct Aliases : ExchangeTest {
  void SetUp() override {
    ExchangeTest::SetUp();
    sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES "
        "('Bob Smith', 'Robert Smith', 0, 'the elder'), ('R. Smith', 'Robert Smith', 1950, ''), "
        "('Bobby Smith', 'Robert Smith', 1950, 'a <nick> & more'), ('Zoë', 'Zoe Ann', 0, '')");
  }
  // Fields stand in the order of the text export, alias, common name, comment, year. The sort
  // makes two lists comparable whatever order the table returns its rows in.
  QStringList rows() {
    QStringList out;
    for (Recordset rs = db().openRecordset("SELECT * FROM Alias"); !rs.eof(); rs.moveNext())
      out << rs.text("AliasName") + ";" + rs.text("CommonName") + ";" + rs.text("Comment") + ";" + rs.text("BirthYear");
    out.sort();
    return out;
  }
};

}  // namespace

TEST_F(Aliases, XmlLayoutGroupsByCommonNameAndBirthYear) {
  ASSERT_TRUE(ExportAliasToFile(file("a.xml")));
  const QString text = QString::fromUtf8(readBytes(file("a.xml")));
  const QString head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Trovalan Version " + AppVersion +
                       " Alias Export -->\r\n<!-- Exported: ";
  ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
  // The export time before this point changes from run to run, so the exact comparison starts
  // behind it. The 5 skips the three characters of "-->" and the line break's two.
  const QString body = text.mid(text.indexOf("-->\r\n<Aliases>") + 5);
  // Robert Smith gets two groups because the birth years 0 and 1950 keep his links apart. Year 0
  // and an empty comment write no attribute.
  EXPECT_EQ(body.toStdString(), QString(
            "<Aliases>\r\n"
            "  <Common Name=\"Robert Smith\">\r\n"
            "    <Alias Name=\"Bob Smith\" Comment=\"the elder\"/>\r\n"
            "  </Common>\r\n"
            "  <Common Name=\"Robert Smith\" BirthYear=\"1950\">\r\n"
            "    <Alias Name=\"R. Smith\"/>\r\n"
            "    <Alias Name=\"Bobby Smith\" Comment=\"a &lt;nick&gt; &amp; more\"/>\r\n"
            "  </Common>\r\n"
            "  <Common Name=\"Zoe Ann\">\r\n"
            "    <Alias Name=\"Zoë\"/>\r\n"
            "  </Common>\r\n"
            "</Aliases>\r\n").toStdString());
}

TEST_F(Aliases, ExportsImportedAgainStoreNoNewRow) {
  SKIP_WITHOUT_7ZA();
  const QStringList before = rows();
  for (const QString name : {"a.xml", "a.cfg", "a.7z"}) {
    QString error;
    ASSERT_TRUE(ExportAliasToFile(file(name), &error)) << error.toStdString();
    ASSERT_TRUE(ImportAliasFromFile(file(name), true, &error)) << error.toStdString();
    EXPECT_EQ(rows(), before) << name.toStdString();
  }
  // Message boxes were switched on, so this shows that reading a link already stored as it stands
  // is not reported as a duplicate.
  EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
  EXPECT_TRUE(listArchive(file("a.7z")).contains("Path = a.xml"));
  EXPECT_TRUE(QDir(TempDataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  // The text form: four fields per row, also the birth year 0.
  EXPECT_TRUE(QString::fromUtf8(readBytes(file("a.cfg"))).contains("Bob Smith;Robert Smith;the elder;0\r\n"));

  // Into an empty collection, every link comes back.
  sql("DELETE FROM Alias");
  ASSERT_TRUE(ImportAliasFromFile(file("a.7z"), true));
  EXPECT_EQ(rows(), before);
}

TEST_F(Aliases, TextLinesAreSkippedOrLinkedAsTheyStand) {
  sql("DELETE FROM Alias");
  // Jim's comment runs from the second separator to the last one, since 1931 ends the line.
  // Jimmy's line ends in "extra", so the year comes from its fourth field.
  writeBytes(file("in.txt"),
             "Al Pacino;Alfredo Pacino\r\n"
             "\r\n"
             "no separator\r\n"
             ";Empty Alias\r\n"
             "Jim;James Dean;said; \"no\";1931\r\n"
             "Jimmy;James Dean;;1931;extra\r\n"
             "Big;Too Big;;40000\r\n"
             "Neg;Too Small;;-1\r\n");
  ASSERT_TRUE(ImportAliasFromFile(file("in.txt"), false));
  // A comment holding ";" comes back whole when the line ends in a birth year; a fifth field that is none is
  // passed over.
  EXPECT_EQ(rows(), (QStringList{"Al Pacino;Alfredo Pacino;;0", "Jim;James Dean;said; \"no\";1931",
                                 "Jimmy;James Dean;;1931"}));
  EXPECT_TRUE(messages().isEmpty());
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("BirthYear 40000 of Big")) << trace.toStdString();

  // With messages, a refused link and a bad year are message boxes.
  writeBytes(file("in.txt"), "Al Pacino;Somebody Else\r\nX;Y;;abc\r\nNew;Alfredo Pacino\r\n");
  // Two of the three lines are refused, yet the import succeeds and still stores the link after
  // them.
  ASSERT_TRUE(ImportAliasFromFile(file("in.txt"), true));
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[0].startsWith("Duplicate Link Entry!"));
  EXPECT_TRUE(messages()[1].startsWith("Invalid Link Entry!"));
  EXPECT_TRUE(rows().contains("New;Alfredo Pacino;;0"));
}

TEST_F(Aliases, RefusedFilesChangeNothing) {
  const QStringList before = rows();
  writeBytes(file("awards.xml"), "<Awards/>");
  EXPECT_FALSE(ImportAliasFromFile(file("awards.xml"), true));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(messages()[0], "Invalid Alias XML file!\r\n" "The root element is \"Awards\"; this kind of file has the root \"Aliases\".\r\n<Awards/>\r\nLine 1");
  EXPECT_EQ(prompts.asked[0].title, "Invalid file");
  EXPECT_TRUE(ImportAliasFromFile(file("missing.xml"), true));  // nothing to do
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(rows(), before);

  // This comes last because it takes away the collection that rows() reads.
  CurrentDatabase.reset();
  EXPECT_FALSE(ExportAliasToFile(file("x.xml")));
  EXPECT_EQ(messages().last(), "No open database!");
}
