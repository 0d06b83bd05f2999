// IMDb link, translation, saved query and additional info files.
#include <QFileInfo>

#include "ExchangeFixture.h"
#include "core/INIFile.h"
#include "database/AuditHooks.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/SideFiles.h"
#include "support/SchemaFixture.h"

namespace {

// Drives the exports and imports of side files against a real collection: a test seeds tables with
// SQL, writes or exports a file in the test folder, imports it and reads the tables back as sorted
// text. Answers to questions are queued in prompts before the import that asks them, and what was
// shown is read from there afterwards, so the list is cleared wherever messages are counted. An
// import given an error string puts its failure there; without one it shows a message. Refused
// files are checked twice over, for the reason given and for tables left as they were.
struct SideFiles : ExchangeTest {
  QString read(const QString& name) { return QString::fromUtf8(readBytes(file(name))); }
  QString info(const QString& id, const QString& name = "IMDb") {
    const QVariant v = db().scalar("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?", {id, name});
    return v.isValid() ? v.toString() : QString("<none>");
  }
  // Joins the cells of a row with "|", so an empty cell shows as two bars in a row, as in
  // "Key_1|Home||Link".
  QStringList table(const QString& sql) {
    QStringList out;
    for (Recordset rs = db().openRecordset(sql); !rs.eof(); rs.moveNext()) {
      QStringList row;
      for (int i = 0; i < rs.fieldCount(); ++i) row << rs.value(i).toString();
      out << row.join('|');
    }
    // Sorting makes the comparison independent of the order the query returns. It goes by
    // character code, so "Key_10|" comes before "Key_1|", because "0" is less than "|".
    out.sort();
    return out;
  }
};

}  // namespace

TEST_F(SideFiles, IMDbLinks) {
  SKIP_WITHOUT_7ZA();
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_2', 'B'), ('Key_3', 'C')");
  // One real link, one "n/a" and one NULL: only the first is worth a line in the export, which
  // therefore holds Key_1 alone.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_1', 'IMDb', 'tt0000001', ''), ('Key_2', 'IMDb', 'n/a', ''), ('Key_3', 'IMDb', NULL, '')");
  ASSERT_TRUE(ExportIMDbLinks(file("links.txt")));
  EXPECT_EQ(read("links.txt"), "Key_1|tt0000001\r\n");

  // The third field of the first line is ignored and the line without a bar is passed over. Key_9
  // has no profile, and Key_2 comes with an empty value.
  writeBytes(file("in.txt"), "Key_1|tt0000002|extra\r\nno bar here\r\nKey_9|tt0000009\r\nKey_2|\r\n");
  // Yes limits the import to profiles in the collection, so Key_9 is left out. The same file
  // answered with No further down stores it.
  prompts.button(MsgResult::Yes);
  ASSERT_TRUE(ImportIMDbLinks(file("in.txt")));
  EXPECT_EQ(prompts.asked[0].title, "Import IMDb Links");
  EXPECT_EQ(info("Key_1"), "tt0000002");
  EXPECT_EQ(info("Key_9"), "<none>");
  EXPECT_EQ(info("Key_2"), "<none>");  // an empty value removes the entry
  prompts.button(MsgResult::No);
  ASSERT_TRUE(ImportIMDbLinks(file("in.txt")));
  EXPECT_EQ(info("Key_9"), "tt0000009");

  const QStringList before = table("SELECT * FROM AdditionalInfo");
  writeBytes(file("other.txt"), "Key_1|tt0000099\r\n");
  // Cancelling the question counts as a failed import, and the new value for Key_1 must not have
  // been written.
  prompts.cancel();
  EXPECT_FALSE(ImportIMDbLinks(file("other.txt")));
  EXPECT_EQ(table("SELECT * FROM AdditionalInfo"), before);

  // "IMDbLinks.7z" holding "IMDbLinks.txt", made with 7-Zip here.
  writeBytes(file("IMDbLinks.txt"), "Key_3|tt0000003\r\n");
  // The archive is imported by its own name; the reader has to unpack the text file inside it.
  ASSERT_TRUE(pack(file("IMDbLinks.txt"), file("IMDbLinks.7z")));
  prompts.button(MsgResult::Yes);
  ASSERT_TRUE(ImportIMDbLinks(file("IMDbLinks.7z")));
  EXPECT_EQ(info("Key_3"), "tt0000003");
  prompts.button(MsgResult::Yes);
  EXPECT_FALSE(ImportIMDbLinks(file("missing.txt")));
}

TEST_F(SideFiles, Translations) {
  SKIP_WITHOUT_7ZA();
  // Only "Cancel" reaches the export: "Close" has no translation and "OK" is translated to itself.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Cancel', 'Abbrechen'), ('Close', ''), ('OK', 'OK')");
  ASSERT_TRUE(ExportStringsToFile(file("language.txt")));
  EXPECT_EQ(read("language.txt"), "Cancel|Abbrechen\r\n");
  ASSERT_TRUE(ExportStringsToFile(file("language.xml")));
  const QString xml = read("language.xml");
  // The start and the end are compared separately because the export time stands between them.
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Trovalan Version " + AppVersion +
                             " Language File Export -->\r\n<!-- Exported: "));
  EXPECT_TRUE(xml.endsWith("<Strings>\r\n  <String Original=\"Cancel\">Abbrechen</String>\r\n</Strings>\r\n"));
  ASSERT_TRUE(ExportStringsToFile(file("language.7z")));
  // The packed file is named after the archive, with the extension xml.
  EXPECT_TRUE(listArchive(file("language.7z")).contains("Path = language.xml"));
  // Packing goes through the temporary folder and has to leave nothing behind there.
  EXPECT_TRUE(QDir(TempDataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

  // An import replaces the whole table; the first of two lines with one original wins.
  writeBytes(file("in.txt"), "Yes|Ja\r\nno separator\r\nYes|Jawohl\r\n");
  // The line without a separator is skipped and does not fail the import. "Cancel", "Close" and
  // "OK" are gone afterwards because the file does not hold them.
  ASSERT_TRUE(ImportStringsFromFile(file("in.txt")));
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Yes|Ja"});
  // The table holds only "Yes" at this point, so "Cancel" can come from nowhere but the archive.
  ASSERT_TRUE(ImportStringsFromFile(file("language.7z")));
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});

  // Well-formed XML of another kind: the root element decides, before the table is emptied.
  writeBytes(file("wrong.xml"), "<SQLQueries/>");
  EXPECT_FALSE(ImportStringsFromFile(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid Language XML file!\r\n" "The root element is \"SQLQueries\"; this kind of file has the root \"Strings\".\r\n<SQLQueries/>\r\nLine 1");
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});
}

TEST_F(SideFiles, SavedQueries) {
  sql("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('B', ?), ('C', 'SELECT 3')",
      {QString("SELECT *\r\nFROM Profiles")});
  ASSERT_TRUE(ExportSQLToFile(file("queries.txt")));  // XML all the same
  // The line break inside a statement is written as LF alone, while the lines of the file itself
  // end in CR LF. The import turns it back into CR LF.
  EXPECT_EQ(read("queries.txt"),
            "<SQLQueries>\r\n<SQLQuery>\r\n  <SQLName>B</SQLName>\r\n  <SQLStatement>SELECT *\nFROM Profiles</SQLStatement>\r\n"
            "</SQLQuery>\r\n<SQLQuery>\r\n  <SQLName>C</SQLName>\r\n  <SQLStatement>SELECT 3</SQLStatement>\r\n"
            "</SQLQuery>\r\n</SQLQueries>\r\n");

  // A is new, and its LF is stored as CR LF. B occurs twice and the later statement wins, unlike
  // translations, where the first one does. D has no statement and is not stored.
  writeBytes(file("in.xml"),
             "<SQLQueries><SQLQuery><SQLName>A</SQLName><SQLStatement>SELECT 1\nFROM X</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>B</SQLName><SQLStatement>first</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>B</SQLName><SQLStatement>DELETE FROM Profiles</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>D</SQLName></SQLQuery></SQLQueries>");
  ASSERT_TRUE(ImportSQLFromFile(file("in.xml")));
  // C is not in the file and stays: this import adds and overwrites by name but does not empty the
  // table.
  EXPECT_EQ(table("SELECT Name, SQLStatement FROM SQLQueries"),
            (QStringList{"A|SELECT 1\r\nFROM X", "B|DELETE FROM Profiles", "C|SELECT 3"}));

  const QStringList before = table("SELECT * FROM SQLQueries");
  writeBytes(file("wrong.xml"), "<Strings/>");
  EXPECT_FALSE(ImportSQLFromFile(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid SQL file!\r\n" "The root element is \"Strings\"; this kind of file has the root \"SQLQueries\".\r\n<Strings/>\r\nLine 1");
  EXPECT_EQ(table("SELECT * FROM SQLQueries"), before);
  // Without an error string a missing queries file counts as success; given one, the same call
  // returns false and names the file.
  EXPECT_TRUE(ImportSQLFromFile(file("missing.xml")));
}

TEST_F(SideFiles, AdditionalInfos) {
  QStringList audit;
  // The hook writes into the local list by reference, so the previous hook is put back at the end
  // of the test, before that list goes away.
  const AuditHook old = SetAuditHook([&](const QString& kind, const QString& id, const QString& comment) {
    audit << kind + " " + id + (comment.isEmpty() ? "" : " " + comment);
  });
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_10', 'B'), ('Key_2', 'C'), ('D1', 'Disc')");
  sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('E1', '01', '1', 'Key_S')");
  // Puts episode E1 on disc D1, which is how a change to the episode later appears in the audit
  // under D1.
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('D1', 'E1')");
  // Inserted out of order on purpose for the export, which groups by name and sorts the IDs as
  // text: Key_1, Key_10, Key_2.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_2', 'Home', 'http://b', 'Link'), ('Key_10', 'Home', '', NULL), ('Key_1', 'Home', 'http://a & b', ''), "
      "('Key_1', 'Note', 'n', 'Text')");
  ASSERT_TRUE(ExportAdditionalInfos(file("infos.xml"), ""));
  // An empty or NULL type writes no Type attribute, and an empty value becomes an element without
  // content. The ampersand is escaped.
  EXPECT_EQ(read("infos.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Trovalan Version " + AppVersion +
                " Additional Info Export -->\r\n<AdditionalInfos>\r\n"
                "  <AdditionalInfo Name=\"Home\">\r\n"
                "    <Info ID=\"Key_1\">http://a &amp; b</Info>\r\n"
                "    <Info ID=\"Key_10\"/>\r\n"
                "    <Info ID=\"Key_2\" Type=\"Link\">http://b</Info>\r\n"
                "  </AdditionalInfo>\r\n"
                "  <AdditionalInfo Name=\"Note\">\r\n"
                "    <Info ID=\"Key_1\" Type=\"Text\">n</Info>\r\n"
                "  </AdditionalInfo>\r\n"
                "</AdditionalInfos>\r\n");
  // Asking for a name that no entry has still writes its element, with nothing in it.
  ASSERT_TRUE(ExportAdditionalInfos(file("none.xml"), "Nothing"));
  EXPECT_TRUE(read("none.xml").endsWith("<AdditionalInfos>\r\n  <AdditionalInfo Name=\"Nothing\">\r\n  </AdditionalInfo>\r\n</AdditionalInfos>\r\n"));

  // Locks in any case, other names kept, empty text stored as empty, types kept.
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_10', 'entire'), ('Key_2', 'ADDITIONALINFO')");
  // Belongs to a profile the import touches but under a name the file does not hold, so it must
  // survive.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'Other', 'kept', '')");
  // Key_1 gets empty text and takes the type "Link" from the enclosing element, while E1 keeps its
  // own type "Own". Key_10 and Key_2 are locked and keep their values. Key_99 is neither a profile
  // nor an episode, and entries without an ID or a name are dropped.
  writeBytes(file("in.xml"),
             "<AdditionalInfos>"
             "<AdditionalInfo Name=\"Home\" Type=\"Link\"><Info ID=\"Key_1\"></Info><Info ID=\"Key_10\">x</Info>"
             "<Info ID=\"Key_2\">y</Info><Info ID=\"E1\" Type=\"Own\">e</Info><Info ID=\"Key_99\">z</Info><Info>no id</Info>"
             "</AdditionalInfo><AdditionalInfo><Info ID=\"Key_1\">no name</Info></AdditionalInfo>"
             "</AdditionalInfos>");
  // Forgets earlier records, so the list compared below holds those of this import alone.
  audit.clear();
  ASSERT_TRUE(ImportAdditionalInfos(file("in.xml")));
  EXPECT_EQ(table("SELECT ProfileID, InfoName, InfoValue, InfoType FROM AdditionalInfo"),
            (QStringList{"E1|Home|e|Own", "Key_10|Home||", "Key_1|Home||Link", "Key_1|Note|n|Text",
                         "Key_1|Other|kept|", "Key_2|Home|http://b|Link"}));
  // Locked profiles are recorded too, although their rows did not change. E1 is recorded as its
  // disc D1, and a single commit record closes the import.
  EXPECT_EQ(audit, (QStringList{"WriteProfileAuditFile Key_1", "WriteProfileAuditFile Key_10",
                                "WriteProfileAuditFile Key_2", "WriteProfileAuditFile D1",
                                "CommitDatabaseAudit " + DatabaseName + " Import Additional Infos"}));

  // With [Settings] "ImportAllAdditionalInfos" every ID is written; no audit file for it.
  WriteINIString("Settings", "ImportAllAdditionalInfos", "True", SettingsFile);
  audit.clear();
  ASSERT_TRUE(ImportAdditionalInfos(file("in.xml")));
  // Key_99 was refused by the same file above; only the setting differs.
  EXPECT_EQ(info("Key_99", "Home"), "z");
  EXPECT_FALSE(audit.join(" ").contains("Key_99"));

  // A missing file and another root: "Invalid XML file!", nothing changed.
  const QStringList before = table("SELECT * FROM AdditionalInfo");
  // A missing file fails here even without an error string, unlike the saved queries import.
  EXPECT_FALSE(ImportAdditionalInfos(file("missing.xml")));
  EXPECT_TRUE(messages().last().startsWith("Invalid XML file!"));
  writeBytes(file("wrong.xml"), "<Strings/>");
  EXPECT_FALSE(ImportAdditionalInfos(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid XML file!\r\n" "The root element is \"Strings\"; this kind of file has the root \"AdditionalInfos\".\r\n<Strings/>\r\nLine 1");
  EXPECT_EQ(table("SELECT * FROM AdditionalInfo"), before);
  SetAuditHook(old);
}

TEST_F(SideFiles, EveryOperationNeedsAnOpenDatabase) {
  // From here on there is no open collection, so every call has to notice that before it touches
  // the file or the database.
  CurrentDatabase.reset();
  const QString f = file("x.xml");
  EXPECT_FALSE(ExportIMDbLinks(f));
  EXPECT_FALSE(ImportIMDbLinks(f));
  EXPECT_FALSE(ExportStringsToFile(f));
  EXPECT_FALSE(ImportStringsFromFile(f));
  EXPECT_FALSE(ExportSQLToFile(f));
  EXPECT_FALSE(ImportSQLFromFile(f));
  EXPECT_FALSE(ExportAdditionalInfos(f, ""));
  EXPECT_FALSE(ImportAdditionalInfos(f));
  // Eight calls, eight equal messages: none of them stays silent or reports twice.
  EXPECT_EQ(messages(), QStringList(8, "No open database!"));
  // The exports among them must not have created the file either.
  EXPECT_FALSE(QFileInfo::exists(f));
  // From a command file the line's report says it: one message, not two.
  prompts.asked.clear();
  QString error;
  EXPECT_FALSE(ImportAdditionalInfos(f, &error));
  EXPECT_EQ(error, "No open database!");
  EXPECT_TRUE(messages().isEmpty());
}

// A value longer than its column leaves out that entry only: the rest of the
// file is imported, and one message names what was left out and why.
TEST_F(SideFiles, AnOversizedValueSkipsOnlyItsEntry) {
  // The additional infos case needs both profiles, since entries for unknown IDs are dropped for a
  // different reason.
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_2', 'B')");
  const QString longText(300, QLatin1Char('x'));
  // Each of these characters takes two UTF-16 units, so the string has a size of 510 in Qt but 255
  // characters. A check on QString::size() would wrongly refuse it.
  const QString pairs = QString::fromUcs4(U"\U0001F600").repeated(255);
  struct Case {
    const char* name;
    QString file, text;
    std::function<bool(const QString&)> run;
    // Holds the query to run; the rows it should return are in the list "expected" below.
    QString rows;        // the table's rows afterwards
    QString skipped;     // what the message names
  };
  const std::vector<Case> cases = {
      // An original of 255 characters outside the BMP fits its column: the column counts characters.
      {"translation lines", "t.txt",
       "Yes|Ja\r\n" + longText + "|lang\r\nNo|" + longText + "\r\nOK|Gut\r\n" + pairs + "|Paare\r\n",
       [](const QString& f) { return ImportStringsFromFile(f); },
       "SELECT OriginalString || '=' || UserString FROM Translation", "Line 2: Original is longer than 255"},
      {"translation XML", "t.xml",
       "<Strings><String Original=\"Yes\">Ja</String><String Original=\"" + longText + "\">l</String></Strings>",
       [](const QString& f) { return ImportStringsFromFile(f); },
       "SELECT OriginalString || '=' || UserString FROM Translation", "String 2: Original is longer than 255"},
      {"saved queries", "q.xml",
       "<SQLQueries><SQLQuery><SQLName>" + longText + "</SQLName><SQLStatement>SELECT 1</SQLStatement></SQLQuery>"
       "<SQLQuery><SQLName>Fine</SQLName><SQLStatement>SELECT 2</SQLStatement></SQLQuery></SQLQueries>",
       [](const QString& f) { return ImportSQLFromFile(f); }, "SELECT Name || '=' || SQLStatement FROM SQLQueries",
       "Query 1: SQLName is longer than 255"},
      {"additional infos", "a.xml",
       "<AdditionalInfos><AdditionalInfo Name=\"Home\"><Info ID=\"Key_1\" Type=\"" + longText + "\">a</Info>"
       "<Info ID=\"Key_2\">b\r\nc</Info></AdditionalInfo>"
       "<AdditionalInfo Name=\"" + longText + "\"><Info ID=\"Key_1\">n</Info></AdditionalInfo></AdditionalInfos>",
       [](const QString& f) { return ImportAdditionalInfos(f); },
       "SELECT ProfileID || '=' || InfoValue FROM AdditionalInfo", "Info ID \"Key_1\": Type is longer than 255"},
  };
  // Goes with the cases by position, so both lists must be kept in the same order. Each entry is
  // sorted the way table() returns it, and the last one shows CR LF kept inside a value.
  const QStringList expected[] = {
      {"OK=Gut", "Yes=Ja", pairs + "=Paare"}, {"Yes=Ja"}, {"Fine=SELECT 2"}, {"Key_2=b\r\nc"}};
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    prompts.asked.clear();
    writeBytes(file(c.file), c.text.toUtf8());
    EXPECT_TRUE(c.run(file(c.file)));
    EXPECT_EQ(table(c.rows), expected[i]);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("These entries were not imported; what was stored for them stays as it was:")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains(c.skipped)) << messages()[0].toStdString();
    // The length is checked before the insert, so the text of a database constraint never reaches
    // the user.
    EXPECT_FALSE(messages()[0].contains("CHECK"));
  }
  // Both additional-info entries of the long name were left out; the trace names each.
  EXPECT_TRUE(user.readTrace().contains("ImportAdditionalInfos: skipped AdditionalInfo"));
}

TEST_F(SideFiles, AdditionalInfosKeepCrLfThroughExportAndImport) {
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A')");
  // The empty line in the middle makes two CR LF pairs in a row. An XML parser reads CR LF as LF,
  // so the import has to restore the CR.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'Notes', ?)",
      {QString("one\r\ntwo\r\n\r\nthree")});
  ASSERT_TRUE(ExportAdditionalInfos(file("infos.xml"), ""));
  // With the table emptied, the value read back can only have come from the file.
  sql("DELETE FROM AdditionalInfo");
  ASSERT_TRUE(ImportAdditionalInfos(file("infos.xml")));
  EXPECT_EQ(info("Key_1", "Notes"), "one\r\ntwo\r\n\r\nthree");
}

// A translation file that yields no entry (empty, binary, XML in a ".txt")
// fails with a message and leaves the table as it was.
TEST_F(SideFiles, ATranslationFileWithoutEntriesKeepsTheTable) {
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Cancel', 'Abbrechen')");
  // The binary sample is given with its length because it contains NUL bytes, at which a plain
  // string would end. The XML in "xml.txt" is read as lines because of its extension and has no
  // bar, and "none.xml" has the right root but no entries.
  const std::pair<const char*, QByteArray> files[] = {
      {"empty.txt", ""},
      {"binary.txt", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\xFF\xFE", 13)},
      {"xml.txt", "<Strings><String Original=\"Yes\">Ja</String></Strings>\r\n"},
      {"none.xml", "<Strings/>"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    writeBytes(file(name), bytes);
    prompts.asked.clear();
    QString error;
    EXPECT_FALSE(ImportStringsFromFile(file(name), &error));
    // A binary file is refused before its lines are looked at.
    EXPECT_TRUE(error.startsWith(QString(name) == "binary.txt" ? "The file is not a text file"
                                                               : "The file holds no translation"))
        << error.toStdString();
    // A successful import replaces the table, so the stored row survives only if the file is found
    // to be without entries before anything is deleted.
    EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});
  }
  // Without a caller that takes the error, the user is told.
  EXPECT_FALSE(ImportStringsFromFile(file("empty.txt")));
  // The count is 1 because the loop cleared the list before its last import, and that import put
  // its failure in the error string instead of showing it.
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains("empty.txt"));
}

// Side files above 64 MB are refused before they are read, and a packed one
// before it is unpacked, with a message that names the limit.
TEST_F(SideFiles, SideFilesAbove64MBAreRefusedUnread) {
  SKIP_WITHOUT_7ZA();
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Cancel', 'Abbrechen')");
  const QByteArray entry = "Yes|Ja\r\n";
  {
    // The inner block closes the file before the import opens it. It begins with a usable line, so
    // a reader that ignored the size would find an entry and succeed.
    QFile big(file("big.txt"));  // sparse: the size is what counts
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(entry);
    // 64 shifted left by 20 is 67,108,864 bytes; the extra byte puts the file just over the limit.
    ASSERT_TRUE(big.resize((qint64(64) << 20) + 1));
  }
  QString error;
  EXPECT_FALSE(ImportStringsFromFile(file("big.txt"), &error));
  EXPECT_TRUE(error.contains("larger than 64 MB")) << error.toStdString();

  // A member of 64 MB and one byte packs into a few kilobytes.
  QDir().mkpath(file("pack"));
  {
    QFile member(file("pack/SQL.xml"));
    ASSERT_TRUE(member.open(QIODevice::WriteOnly));
    member.write("<SQLQueries><SQLQuery><SQLName>Big</SQLName><SQLStatement>");
    ASSERT_TRUE(member.resize((qint64(64) << 20) + 1));
  }
  ASSERT_TRUE(pack(file("pack/SQL.xml"), file("SQL.7z")));
  // The archive is itself far below 64 MB, so the refusal has to come from the size of the file
  // packed inside it.
  ASSERT_LT(QFileInfo(file("SQL.7z")).size(), 1 << 20);
  // Cleared so that the message of the first refusal cannot satisfy the check on the second.
  error.clear();
  EXPECT_FALSE(ImportSQLFromFile(file("SQL.7z"), &error));
  EXPECT_TRUE(error.contains("larger than 64 MB")) << error.toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM SQLQueries"), 0);
  // Nothing was unpacked.
  EXPECT_TRUE(QDir(TempDataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});
}

// A line-based side file that is not text (NUL bytes, codes that no encoding
// the program reads makes text of, control characters) is refused whole with
// the line it was found on, whichever reader is given it; nothing stored changes.
TEST_F(SideFiles, ASideFileThatIsNotTextIsRefusedAndChangesNothing) {
  // A row in each table the four readers write to, so that a partial import or an early delete
  // would show in the comparison.
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'IMDb', 'tt1', '')");
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Cancel', 'Abbrechen')");
  sql("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES ('Bob', 'Robert', 0, '')");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES ('Oscar', 2005, 'Film', 'A', 1, 'X')");
  // Every line would be a usable entry of each kind of file but for its bytes.
  const QByteArray entry = "Key_1|tt2|x|2006|y|Oscar|Film|X|B|2005;Al;c;0";
  const struct {
    const char* what;
    QByteArray bytes;
    int line;
  } cases[] = {
      {"a binary file with NUL bytes", entry + "\r\n" + QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + entry + "\r\n", 4},
      {"C1 control characters in UTF-8", entry + "\r\n" + entry + "\r\n" + entry + "\xC2\x80\xC2\x9F\r\n", 3},
      {"control characters", entry + "\x01\x02\x03\x04\r\n", 1},
      {"lines ended by CR alone", entry + "\r" + entry + "\r\x1B" + entry + "\r", 3},
  };
  const QStringList before = DumpAllRows(db());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(file("bad.txt"), c.bytes);
    // The message ends with the line and the path, so a wrong line number fails the check even
    // when the reason is right.
    const QString expected = QString("line %1: ").arg(c.line) + file("bad.txt");
    QString error;
    EXPECT_FALSE(ImportAliasFromFile(file("bad.txt"), false, &error));
    EXPECT_TRUE(error.startsWith("The file is not a text file") && error.endsWith(expected)) << error.toStdString();
    // Each reader starts with an empty error string, or the text left by the previous one would
    // pass for its own.
    error.clear();
    EXPECT_FALSE(ImportStringsFromFile(file("bad.txt"), &error));
    EXPECT_TRUE(error.startsWith("The file is not a text file") && error.endsWith(expected)) << error.toStdString();
    error.clear();
    // Answers the question of the links import in advance; No means that every link would be
    // taken.
    prompts.button(MsgResult::No);
    EXPECT_FALSE(ImportIMDbLinks(file("bad.txt"), &error));
    EXPECT_TRUE(error.startsWith("The file is not a text file") && error.endsWith(expected)) << error.toStdString();
    // ImportAwardFile is called without an error string, so its refusal is read from the messages,
    // which must start empty to count one.
    prompts.asked.clear();
    EXPECT_FALSE(ImportAwardFile(file("bad.txt")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains("The file is not a text file") && messages()[0].endsWith(expected))
        << messages()[0].toStdString();
    EXPECT_EQ(DumpAllRows(db()), before);
  }
  // Text in UTF-8 or Windows-1252, with tabs, a page break and a closing
  // Ctrl-Z, is read; the five codes Windows-1252 leaves unassigned read as
  // the C1 controls of the same number, as Windows reads them.
  writeBytes(file("good.txt"), "M\xC3\xBCller;Mueller;\tnote\x0C;0\r\nM\xFCller 2;Mueller;;0\r\n"
                               "M\x81\x8D\x8F\x90\x9Dller;Mueller;;0\r\n\x1A");
  QString error;
  EXPECT_TRUE(ImportAliasFromFile(file("good.txt"), false, &error)) << error.toStdString();
  // Counts by the common name, which is plain ASCII, so it shows that three lines were stored and
  // that the closing Ctrl-Z added none. How the special bytes were decoded is checked by the next
  // query, for the third alias.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Alias WHERE CommonName = 'Mueller'"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Alias WHERE AliasName = ?",
                  {QString("M") + QChar(0x81) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D) + "ller"}),
            1);
}

// A translation line that is refused keeps what was stored for its original;
// the rest of the table is replaced by the file's strings as before.
TEST_F(SideFiles, ARefusedTranslationKeepsTheStoredOne) {
  // 300 characters against a limit of 255 for the translation.
  const QString longText(300, QLatin1Char('x'));
  const struct {
    const char* what;
    const char* name;
    QString text;
  } cases[] = {
      {"text", "t.txt", "Yes|Ja\r\nOverview|" + longText + "\r\n"},
      {"XML", "t.xml",
       "<Strings><String Original=\"Yes\">Ja</String><String Original=\"Overview\">" + longText + "</String></Strings>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases start from the same two rows, whatever the previous one left.
    sql("DELETE FROM Translation");
    sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Overview', 'Handlung'), ('Close', 'Zu')");
    writeBytes(file(c.name), c.text.toUtf8());
    prompts.asked.clear();
    EXPECT_TRUE(ImportStringsFromFile(file(c.name)));
    // "Overview" keeps its stored text because its new one was refused. "Close" goes because the
    // file does not mention it, and "Yes" is added.
    EXPECT_EQ(table("SELECT * FROM Translation"), (QStringList{"Overview|Handlung", "Yes|Ja"}));
    ASSERT_EQ(messages().size(), 1);
    // The text form calls the value Translation and the XML form calls it String, after its
    // element, so either wording will do.
    EXPECT_TRUE(messages()[0].contains("Translation is longer than 255") || messages()[0].contains("String is longer"))
        << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].contains("stored")) << messages()[0].toStdString();
  }
}
