// IMDb link, translation, saved query and additional info files.
#include <QFileInfo>

#include "ExchangeFixture.h"
#include "core/INIFile.h"
#include "database/AuditHooks.h"
#include "exchange/SideFiles.h"

namespace {

struct SideFiles : ExchangeTest {
  QString read(const QString& name) { return QString::fromUtf8(readBytes(file(name))); }
  QString info(const QString& id, const QString& name = "IMDb") {
    const QVariant v = db().scalar("SELECT InfoValue FROM AdditionalInfo WHERE ProfileID = ? AND InfoName = ?", {id, name});
    return v.isValid() ? v.toString() : QString("<none>");
  }
  QStringList table(const QString& sql) {
    QStringList out;
    for (Recordset rs = db().openRecordset(sql); !rs.eof(); rs.moveNext()) {
      QStringList row;
      for (int i = 0; i < rs.fieldCount(); ++i) row << rs.value(i).toString();
      out << row.join('|');
    }
    out.sort();
    return out;
  }
};

}  // namespace

TEST_F(SideFiles, IMDbLinks) {
  SKIP_WITHOUT_7ZA();
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_2', 'B'), ('Key_3', 'C')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_1', 'IMDb', 'tt0000001', ''), ('Key_2', 'IMDb', 'n/a', ''), ('Key_3', 'IMDb', NULL, '')");
  ASSERT_TRUE(ExportIMDbLinks(file("links.txt")));
  EXPECT_EQ(read("links.txt"), "Key_1|tt0000001\r\n");

  writeBytes(file("in.txt"), "Key_1|tt0000002|extra\r\nno bar here\r\nKey_9|tt0000009\r\nKey_2|\r\n");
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
  prompts.cancel();
  EXPECT_FALSE(ImportIMDbLinks(file("other.txt")));
  EXPECT_EQ(table("SELECT * FROM AdditionalInfo"), before);

  // "IMDbLinks.7z" holding "IMDbLinks.txt", made with 7-Zip here.
  writeBytes(file("IMDbLinks.txt"), "Key_3|tt0000003\r\n");
  ASSERT_TRUE(pack(file("IMDbLinks.txt"), file("IMDbLinks.7z")));
  prompts.button(MsgResult::Yes);
  ASSERT_TRUE(ImportIMDbLinks(file("IMDbLinks.7z")));
  EXPECT_EQ(info("Key_3"), "tt0000003");
  prompts.button(MsgResult::Yes);
  EXPECT_FALSE(ImportIMDbLinks(file("missing.txt")));
}

TEST_F(SideFiles, Translations) {
  SKIP_WITHOUT_7ZA();
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Cancel', 'Abbrechen'), ('Close', ''), ('OK', 'OK')");
  ASSERT_TRUE(ExportStringsToFile(file("language.txt")));
  EXPECT_EQ(read("language.txt"), "Cancel|Abbrechen\r\n");
  ASSERT_TRUE(ExportStringsToFile(file("language.xml")));
  const QString xml = read("language.xml");
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- Trovalan Version " + AppVersion +
                             " Language File Export -->\r\n<!-- Exported: "));
  EXPECT_TRUE(xml.endsWith("<Strings>\r\n  <String Original=\"Cancel\">Abbrechen</String>\r\n</Strings>\r\n"));
  ASSERT_TRUE(ExportStringsToFile(file("language.7z")));
  EXPECT_TRUE(listArchive(file("language.7z")).contains("Path = language.xml"));
  EXPECT_TRUE(QDir(TempDataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

  // An import replaces the whole table; the first of two lines with one original wins.
  writeBytes(file("in.txt"), "Yes|Ja\r\nno separator\r\nYes|Jawohl\r\n");
  ASSERT_TRUE(ImportStringsFromFile(file("in.txt")));
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Yes|Ja"});
  ASSERT_TRUE(ImportStringsFromFile(file("language.7z")));
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});

  writeBytes(file("wrong.xml"), "<SQLQueries/>");
  EXPECT_FALSE(ImportStringsFromFile(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid Language XML file!\r\n\r\n\r\nLine 0");
  EXPECT_EQ(table("SELECT * FROM Translation"), QStringList{"Cancel|Abbrechen"});
}

TEST_F(SideFiles, SavedQueries) {
  sql("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('B', ?), ('C', 'SELECT 3')",
      {QString("SELECT *\r\nFROM Profiles")});
  ASSERT_TRUE(ExportSQLToFile(file("queries.txt")));  // XML all the same
  EXPECT_EQ(read("queries.txt"),
            "<SQLQueries>\r\n<SQLQuery>\r\n  <SQLName>B</SQLName>\r\n  <SQLStatement>SELECT *\nFROM Profiles</SQLStatement>\r\n"
            "</SQLQuery>\r\n<SQLQuery>\r\n  <SQLName>C</SQLName>\r\n  <SQLStatement>SELECT 3</SQLStatement>\r\n"
            "</SQLQuery>\r\n</SQLQueries>\r\n");

  writeBytes(file("in.xml"),
             "<SQLQueries><SQLQuery><SQLName>A</SQLName><SQLStatement>SELECT 1\nFROM X</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>B</SQLName><SQLStatement>first</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>B</SQLName><SQLStatement>DELETE FROM Profiles</SQLStatement></SQLQuery>"
             "<SQLQuery><SQLName>D</SQLName></SQLQuery></SQLQueries>");
  ASSERT_TRUE(ImportSQLFromFile(file("in.xml")));
  EXPECT_EQ(table("SELECT Name, SQLStatement FROM SQLQueries"),
            (QStringList{"A|SELECT 1\r\nFROM X", "B|DELETE FROM Profiles", "C|SELECT 3"}));

  const QStringList before = table("SELECT * FROM SQLQueries");
  writeBytes(file("wrong.xml"), "<Strings/>");
  EXPECT_FALSE(ImportSQLFromFile(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid SQL file!\r\n\r\n\r\nLine 0");
  EXPECT_EQ(table("SELECT * FROM SQLQueries"), before);
  EXPECT_TRUE(ImportSQLFromFile(file("missing.xml")));
}

TEST_F(SideFiles, AdditionalInfos) {
  QStringList audit;
  const AuditHook old = SetAuditHook([&](const QString& kind, const QString& id, const QString& comment) {
    audit << kind + " " + id + (comment.isEmpty() ? "" : " " + comment);
  });
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'A'), ('Key_10', 'B'), ('Key_2', 'C'), ('D1', 'Disc')");
  sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES ('E1', '01', '1', 'Key_S')");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('D1', 'E1')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_2', 'Home', 'http://b', 'Link'), ('Key_10', 'Home', '', NULL), ('Key_1', 'Home', 'http://a & b', ''), "
      "('Key_1', 'Note', 'n', 'Text')");
  ASSERT_TRUE(ExportAdditionalInfos(file("infos.xml"), ""));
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
  ASSERT_TRUE(ExportAdditionalInfos(file("none.xml"), "Nothing"));
  EXPECT_TRUE(read("none.xml").endsWith("<AdditionalInfos>\r\n  <AdditionalInfo Name=\"Nothing\">\r\n  </AdditionalInfo>\r\n</AdditionalInfos>\r\n"));

  // Locks in any case, other names kept, empty text stored as empty, types kept.
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_10', 'entire'), ('Key_2', 'ADDITIONALINFO')");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'Other', 'kept', '')");
  writeBytes(file("in.xml"),
             "<AdditionalInfos>"
             "<AdditionalInfo Name=\"Home\" Type=\"Link\"><Info ID=\"Key_1\"></Info><Info ID=\"Key_10\">x</Info>"
             "<Info ID=\"Key_2\">y</Info><Info ID=\"E1\" Type=\"Own\">e</Info><Info ID=\"Key_99\">z</Info><Info>no id</Info>"
             "</AdditionalInfo><AdditionalInfo><Info ID=\"Key_1\">no name</Info></AdditionalInfo>"
             "</AdditionalInfos>");
  audit.clear();
  ASSERT_TRUE(ImportAdditionalInfos(file("in.xml")));
  EXPECT_EQ(table("SELECT ProfileID, InfoName, InfoValue, InfoType FROM AdditionalInfo"),
            (QStringList{"E1|Home|e|Own", "Key_10|Home||", "Key_1|Home||Link", "Key_1|Note|n|Text",
                         "Key_1|Other|kept|", "Key_2|Home|http://b|Link"}));
  EXPECT_EQ(audit, (QStringList{"WriteProfileAuditFile Key_1", "WriteProfileAuditFile Key_10",
                                "WriteProfileAuditFile Key_2", "WriteProfileAuditFile D1",
                                "CommitDatabaseAudit " + DatabaseName + " Import Additional Infos"}));

  // With [Settings] "ImportAllAdditionalInfos" every ID is written; no audit file for it.
  WriteINIString("Settings", "ImportAllAdditionalInfos", "True", SettingsFile);
  audit.clear();
  ASSERT_TRUE(ImportAdditionalInfos(file("in.xml")));
  EXPECT_EQ(info("Key_99", "Home"), "z");
  EXPECT_FALSE(audit.join(" ").contains("Key_99"));

  // A missing file and another root: "Invalid XML file!", nothing changed.
  const QStringList before = table("SELECT * FROM AdditionalInfo");
  EXPECT_FALSE(ImportAdditionalInfos(file("missing.xml")));
  EXPECT_TRUE(messages().last().startsWith("Invalid XML file!"));
  writeBytes(file("wrong.xml"), "<Strings/>");
  EXPECT_FALSE(ImportAdditionalInfos(file("wrong.xml")));
  EXPECT_EQ(messages().last(), "Invalid XML file!\r\n\r\n\r\nLine 0");
  EXPECT_EQ(table("SELECT * FROM AdditionalInfo"), before);
  SetAuditHook(old);
}

TEST_F(SideFiles, EveryOperationNeedsAnOpenDatabase) {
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
  EXPECT_EQ(messages(), QStringList(8, "No open database!"));
  EXPECT_FALSE(QFileInfo::exists(f));
}
