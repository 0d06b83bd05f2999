// The database dump, its writer and the restore.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "DumpFixture.h"
#include "core/DumpReader.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "support/UserStopProgress.h"
#include "core/XmlInput.h"
#include "exchange/DatabaseDump.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {

// Every table of the dump that tables does not hold, as an empty element:
// every writer writes each table, an empty one without rows.
QString emptyTablesBesides(const QString& tables) {
  QString rest;
  for (const QString& t : DumpTableOrder())
    if (!tables.contains("<Table Name=\"" + t + "\"")) rest += "\n  <Table Name=\"" + t + "\"/>";
  return rest;
}

// A whole dump (as the programs before the end mark wrote it) of the given
// tables' elements, every other table empty.
QString dumpText(const QString& tables) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TRVDatabase>\n" + tables + emptyTablesBesides(tables) +
         "\n</TRVDatabase>\n";
}

// Cancels (sets ProgressAborted) at the n-th time window events are let through.
struct CancellingProgress : ProgressReporter {
  int pumps = 0;
  int cancelAt;
  QStringList infos;
  bool closed = false, unloaded = false;
  explicit CancellingProgress(int at) : cancelAt(at) { setProgress(this); }
  ~CancellingProgress() override { setProgress(nullptr); ProgressAborted = false; }
  void Pump() override { if (++pumps == cancelAt) ProgressAborted = true; }
  void AddInfo(const QString& t, const QString&) override { infos << t; }
  void Close() override { closed = true; }
  void UnloadForm() override { unloaded = true; }
};

struct Dump : ::testing::Test {
  TempUserData user;
  std::unique_ptr<Database> source = newCollection();
  QString file(const QString& name) { return user.file(name); }
  qlonglong count(Database& db, const QString& table) {
    return db.scalar("SELECT COUNT(*) FROM " + table, {}, 0).toLongLong();
  }
};

}  // namespace

TEST_F(Dump, RoundTripKeepsEveryValueOfAll32Tables) {
  fillEveryTable(*source);
  for (const QString& t : SchemaTables()) ASSERT_GT(count(*source, t), 0) << t.toStdString();

  const DumpWriteResult w = WriteDatabaseDump(*source, file("dump.xml"));
  ASSERT_TRUE(w.complete) << w.error.toStdString();

  auto target = newCollection();
  target->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Old', 'Goes away')");
  const RestoreResult r = RestoreDatabaseDump(*target, file("dump.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(r.rowsRefused, 0);
  EXPECT_EQ(r.rowsSkipped, 0);  // the DbInfo names the target has already keep their values: no loss
  EXPECT_EQ(compareDatabases(*source, *target), QString());
  EXPECT_EQ(indexes(*target), indexes(*source));  // the indexes set aside for the inserts are back
}

TEST_F(Dump, WrittenFormat) {
  fillEveryTable(*source);
  ASSERT_TRUE(WriteDatabaseDump(*source, file("dump.xml")).complete);
  const QString xml = QString::fromUtf8(readBytes(file("dump.xml")));

  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(xml.contains("<!-- Trovalan Version " + AppVersion + " Tables Export -->\n"));
  EXPECT_TRUE(xml.contains("<!-- Exported: "));
  // The tables in the dump's order, DbInfo as "DBInfo".
  QStringList order;
  for (const auto& m : QRegularExpression("<Table Name=\"([^\"]+)\"").globalMatch(xml)) order << m.captured(1);
  EXPECT_EQ(order, DumpTableOrder());
  EXPECT_EQ(order.size(), 32);
  EXPECT_EQ(order[9], "DBInfo");

  const char* const present[] = {
      "<Field Name=\"IsActive\" Type=\"1\">True</Field>",
      "<Field Name=\"PhoneNumber\" Type=\"10\"/>",  // an empty text is written
      "<Field Name=\"Price\" Type=\"7\">12.50</Field>",
      "<Field Name=\"Price\" Type=\"7\">0.00</Field>",
      "<Field Name=\"SRPValue\" Type=\"7\">1234567.125</Field>",
      "<Field Name=\"EventTimeStamp\" Type=\"8\">2010-12-07T14:03:09.000Z</Field>",
      "<Field Name=\"EventTimeStamp\" Type=\"8\">2010-12-07</Field>",
      "<Field Name=\"Airdate\" Type=\"8\">1899-12-30</Field>",
      "<Field Name=\"BirthYear\" Type=\"4\">-5</Field>",
      "<Field Name=\"EventID\" Type=\"4\">1</Field>",
      "<Field Name=\"Overview\" Type=\"12\">In space\nno one\n\ncan hear &lt;you&gt; scream &amp; &quot;run&quot;</Field>",
      "<Field Name=\"CurrencySymbol\" Type=\"10\">?</Field>",
      "<Field Name=\"Comment\" Type=\"10\">a&#13;b</Field>",  // a lone CR survives the parser
  };
  for (const char* p : present) EXPECT_TRUE(xml.contains(QString::fromUtf8(p))) << p;
  // A whole dump says so: the root names its format, and the end mark after
  // the last table counts the tables and rows before it.
  EXPECT_TRUE(xml.contains("<TRVDatabase Format=\"2\">\n")) << xml.left(300).toStdString();
  qlonglong rows = 0;
  for (const QString& t : SchemaTables()) rows += count(*source, t);
  EXPECT_TRUE(xml.endsWith(QString("  </Table>\n  <DumpEnd Tables=\"32\" Rows=\"%1\"/>\n</TRVDatabase>\n").arg(rows)))
      << xml.right(200).toStdString();
  EXPECT_FALSE(xml.contains("\r"));
  EXPECT_FALSE(xml.contains("<Field Name=\"IsActive\" Type=\"1\">False"));  // False is left out
}

TEST_F(Dump, RestoresADumpOfTheWindowsProgram) {
  // The Windows program's dump: its own indentation, values with blanks kept,
  // False left out, DbInfo names the target already has.
  const QString xml = dumpText(R"(
  <!-- Trovalan Version 2.9.12 Tables Export -->
  <Table Name="Users">
    <TableRow>
      <Field Name="UserID" Type="10">Guest</Field>
      <Field Name="IsActive" Type="1">True</Field>
    </TableRow>
    <TableRow><Field Name="UserID" Type="10">Lazy</Field></TableRow>
  </Table>
  <Table Name="DBInfo">
    <TableRow><Field Name="InfoName" Type="10">Schema</Field><Field Name="InfoValue" Type="12">85</Field></TableRow>
    <TableRow><Field Name="InfoName" Type="10">AutoLock</Field><Field Name="InfoValue" Type="12">True</Field></TableRow>
  </Table>
  <Table Name="Profiles">
    <TableRow>
      <Field Name="ProfileID" Type="10">Key_1</Field>
      <Field Name="Title" Type="10">  Alien  </Field>
      <Field Name="ProdYear" Type="3">1979</Field>
      <Field Name="Released" Type="8">1979-05-25</Field>
      <Field Name="LastEdited" Type="8">2010-12-07T20:15:00.000Z</Field>
      <Field Name="Overview" Type="12">one
two</Field>
    </TableRow>
  </Table>
  <Table Name="SRPInfo">
    <TableRow><Field Name="ProfileID" Type="10">Key_1</Field><Field Name="SRPValue" Type="7">12.50</Field></TableRow>
  </Table>
  <Table Name="Events">
    <TableRow><Field Name="EventID" Type="4">1</Field><Field Name="ProfileID" Type="10">Key_1</Field>
      <Field Name="UserID" Type="10">Guest</Field><Field Name="EventTimeStamp" Type="8"></Field></TableRow>
  </Table>)");
  writeBytes(file("win.xml"), xml.toUtf8());
  auto target = newCollection();
  const RestoreResult r = RestoreDatabaseDump(*target, file("win.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(r.rowsRefused, 0);

  Recordset p = target->openRecordset("SELECT * FROM Profiles");
  EXPECT_EQ(p.text("Title"), "  Alien  ");  // kept exactly
  EXPECT_EQ(p.value("ProdYear"), QVariant(qlonglong(1979)));
  EXPECT_EQ(p.text("Released"), "1979-05-25 00:00:00");
  EXPECT_EQ(p.text("LastEdited"), "2010-12-07 20:15:00");
  EXPECT_EQ(p.text("Overview"), "one\r\ntwo");
  EXPECT_EQ(target->scalar("SELECT SRPValue FROM SRPInfo"), QVariant(12.5));
  EXPECT_EQ(target->scalar("SELECT IsActive FROM Users WHERE UserID = 'Guest'"), QVariant(qlonglong(1)));
  EXPECT_EQ(target->scalar("SELECT IsActive FROM Users WHERE UserID = 'Lazy'"), QVariant(qlonglong(0)));
  EXPECT_EQ(target->scalar("SELECT EventTimeStamp FROM Events").toString(), "1899-12-30 00:00:00");
  EXPECT_EQ(target->scalar("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Schema'").toString(), "90");  // kept
  EXPECT_EQ(target->scalar("SELECT InfoValue FROM DbInfo WHERE InfoName = 'AutoLock'").toString(), "True");  // gained
  EXPECT_EQ(r.rowsSkipped, 0);  // "Schema" kept its value, by design: nothing was skipped
}

// Only rows the database really left out are counted, each traced with its
// table and key.
TEST_F(Dump, SkippedRowsAreCountedAndNamedWithTheirKey) {
  writeBytes(file("dup.xml"), dumpText(R"(
  <Table Name="Users">
    <TableRow><Field Name="UserID" Type="10">Guest</Field></TableRow>
    <TableRow><Field Name="UserID" Type="10">GUEST</Field></TableRow>
  </Table>
  <Table Name="DBInfo">
    <TableRow><Field Name="InfoName" Type="10">Schema</Field><Field Name="InfoValue" Type="12">85</Field></TableRow>
  </Table>
  <Table Name="Profiles">
    <TableRow><Field Name="ProfileID" Type="10">Key_1</Field><Field Name="Title" Type="10">A</Field></TableRow>
    <TableRow><Field Name="ProfileID" Type="10">Key_1</Field><Field Name="Title" Type="10">B</Field></TableRow>
  </Table>)").toUtf8());
  auto target = newCollection();
  const RestoreResult r = RestoreDatabaseDump(*target, file("dup.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(r.rowsSkipped, 2);
  EXPECT_EQ(r.rowsRefused, 0);
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("a row of table Users (UserID = \"GUEST\") was skipped")) << trace.toStdString();
  EXPECT_TRUE(trace.contains("a row of table Profiles (ProfileID = \"Key_1\") was skipped")) << trace.toStdString();
  EXPECT_FALSE(trace.contains("table DbInfo")) << trace.toStdString();
}

// The user's own index that an earlier build stored with a double-quoted
// name that names nothing (a text to that build) is built again after the rows.
TEST_F(Dump, TheUsersOwnIndexOfAnEarlierBuildIsBuiltAgain) {
  writeBytes(file("one.xml"), dumpText(R"(
  <Table Name="Profiles">
    <TableRow><Field Name="ProfileID" Type="10">Key_1</Field><Field Name="Title" Type="10">A</Field></TableRow>
  </Table>)").toUtf8());
  auto target = newCollection();
  {
    const LegacyDoubleQuotes earlier(*target);
    target->executeChecked("CREATE INDEX MyTitles ON Profiles (Title) WHERE Notes <> \"x\"");
  }
  const RestoreResult r = RestoreDatabaseDump(*target, file("one.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(count(*target, "Profiles"), 1);
  EXPECT_EQ(target->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'MyTitles'").toInt(), 1);
}

// A dump of the days when a title's tags were told apart by their last name
// restores whole: two tags of one name under two paths both stay, a tag
// without a path (none given, or empty) takes its name as its path, and a
// path given twice is one tag.
TEST_F(Dump, OldTagsRestoreToldApartByTheirPath) {
  const auto tag = [](const char* name, const char* path) {
    return QString("<TableRow><Field Name=\"ProfileID\" Type=\"10\">Key_1</Field>"
                   "<Field Name=\"TagName\" Type=\"10\">%1</Field>%2</TableRow>\n")
        .arg(name, path ? QString("<Field Name=\"FullyQualifiedName\" Type=\"10\">%1</Field>").arg(path) : QString());
  };
  writeBytes(file("tags.xml"),
             dumpText("<Table Name=\"Tags\">\n" + tag("2010", "Watched/2010") + tag("Loose", nullptr) +
                      tag("2010", "Bought/2010") + tag("Blank", "") + tag("Again", "Watched/2010") + "</Table>")
                 .toUtf8());
  auto target = newCollection();
  const RestoreResult r = RestoreDatabaseDump(*target, file("tags.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(r.rowsRefused, 0);
  EXPECT_EQ(r.rowsSkipped, 1);
  QStringList rows;
  for (Recordset rs = target->openRecordset("SELECT TagName, FullyQualifiedName FROM Tags ORDER BY rowid"); !rs.eof();
       rs.moveNext())
    rows << rs.text(0) + "=" + rs.text(1);
  EXPECT_EQ(rows, (QStringList{"2010=Watched/2010", "Loose=Loose", "2010=Bought/2010", "Blank=Blank"}));
}

TEST_F(Dump, BadFilesKeepTheOldDataAndSayWhy) {
  fillEveryTable(*source);
  std::map<QString, qlonglong> before;
  for (const QString& t : SchemaTables()) before[t] = count(*source, t);
  auto unchanged = [&] {
    for (const QString& t : SchemaTables())
      if (count(*source, t) != before[t]) return false;
    return true;
  };

  // Malformed: a good start, a broken element on line 6.
  writeBytes(file("broken.xml"),
             "<?xml version=\"1.0\"?>\n<TRVDatabase>\n<Table Name=\"Users\">\n"
             "<TableRow><Field Name=\"UserID\" Type=\"10\">New</Field></TableRow>\n</Table>\n"
             "<Table Name=\"Genres\"><TableRow></Field></TableRow></Table>\n</TRVDatabase>\n");
  RestoreResult r = RestoreDatabaseDump(*source, file("broken.xml"));
  EXPECT_EQ(r.status, RestoreResult::Malformed);
  EXPECT_TRUE(r.message.endsWith("\r\nLine: 6")) << r.message.toStdString();
  EXPECT_TRUE(unchanged());

  // Not XML at all.
  writeBytes(file("text.xml"), "this is no XML");
  r = RestoreDatabaseDump(*source, file("text.xml"));
  EXPECT_EQ(r.status, RestoreResult::Malformed);
  EXPECT_TRUE(r.message.contains("Line: 1"));
  EXPECT_TRUE(unchanged());

  // The wrong root: refused before anything is deleted.
  writeBytes(file("other.xml"), "<?xml version=\"1.0\"?>\n<Collection><DVD/></Collection>\n");
  r = RestoreDatabaseDump(*source, file("other.xml"));
  EXPECT_EQ(r.status, RestoreResult::NotADump);
  EXPECT_TRUE(r.message.contains("\"Collection\""));
  EXPECT_TRUE(unchanged());

  // Field attributes a dump must have.
  writeBytes(file("notype.xml"), dumpText("<Table Name=\"Users\"><TableRow><Field Name=\"UserID\">X</Field></TableRow></Table>").toUtf8());
  r = RestoreDatabaseDump(*source, file("notype.xml"));
  EXPECT_EQ(r.status, RestoreResult::Malformed);
  EXPECT_TRUE(unchanged());

  // A missing file.
  r = RestoreDatabaseDump(*source, file("missing.xml"));
  EXPECT_EQ(r.status, RestoreResult::Failed);
  EXPECT_TRUE(unchanged());
}

TEST_F(Dump, CancelledRestoreKeepsTheOldData) {
  fillEveryTable(*source);
  ASSERT_TRUE(WriteDatabaseDump(*source, file("dump.xml")).complete);
  auto target = newCollection();
  target->executeChecked("INSERT INTO Users (UserID) VALUES ('Old')");
  target->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Old', 'Kept')");
  {
    CancellingProgress p(6);  // the progress window is closed while the second table is read
    const RestoreResult r = RestoreDatabaseDump(*target, file("dump.xml"));
    EXPECT_EQ(r.status, RestoreResult::Cancelled);
  }
  EXPECT_EQ(count(*target, "Users"), 1);
  EXPECT_EQ(count(*target, "Profiles"), 1);
  EXPECT_EQ(count(*target, "Currencies"), 0);
  EXPECT_EQ(target->transactionDepth(), 0);
  EXPECT_EQ(indexes(*target), indexes(*source));
}

TEST_F(Dump, UnknownNamesAndBadValuesAreRefusedRowByRow) {
  const QString xml = dumpText(R"(
  <Table Name="Users">
    <TableRow><Field Name="UserID" Type="10">Guest</Field></TableRow>
    <TableRow><Field Name="UserID) VALUES ('x'); DROP TABLE Users; --" Type="10">Evil</Field></TableRow>
    <TableRow><Field Name="UserID" Type="10">Flag</Field><Field Name="IsActive" Type="1">maybe</Field></TableRow>
    <TableRow><Field Name="UserID" Type="10">Twice</Field><Field Name="userid" Type="10">Twice</Field></TableRow>
  </Table>
  <Table Name="Users; DROP TABLE Profiles">
    <TableRow><Field Name="UserID" Type="10">Nowhere</Field></TableRow>
  </Table>
  <Table Name="sqlite_master">
    <TableRow><Field Name="name" Type="10">x</Field></TableRow>
  </Table>
  <Table Name="Profiles">
    <TableRow><Field Name="ProfileID" Type="10">Key_1</Field><Field Name="Title" Type="10">A</Field>
      <Field Name="ProdYear" Type="3">1979 OR 1=1</Field></TableRow>
    <TableRow><Field Name="ProfileID" Type="10">Key_2</Field><Field Name="Title" Type="10">B</Field>
      <Field Name="Released" Type="8">yesterday</Field></TableRow>
    <TableRow><Field Name="ProfileID" Type="10">Key_3</Field><Field Name="Title" Type="10">C</Field>
      <Field Name="ProdYear" Type="3"> 1980 </Field></TableRow>
  </Table>
  <TableRow><Field Name="UserID" Type="10">Outside</Field></TableRow>)");
  writeBytes(file("evil.xml"), xml.toUtf8());
  auto target = newCollection();
  const RestoreResult r = RestoreDatabaseDump(*target, file("evil.xml"));
  ASSERT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
  EXPECT_EQ(r.rowsRefused, 8);
  EXPECT_EQ(r.rowsInserted, 2);
  EXPECT_TRUE(target->hasTable("Users"));
  EXPECT_TRUE(target->hasTable("Profiles"));
  EXPECT_EQ(target->scalar("SELECT group_concat(UserID) FROM Users").toString(), "Guest");
  EXPECT_EQ(target->scalar("SELECT ProdYear FROM Profiles WHERE ProfileID = 'Key_3'"), QVariant(qlonglong(1980)));
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("XMLImportTable_endElement: the table Users has no column \"UserID) VALUES"));
  EXPECT_TRUE(trace.contains("XMLImportTable_endElement: the database has no table \"Users; DROP TABLE Profiles\""));
  EXPECT_FALSE(trace.contains("INSERT INTO Users (UserID) VALUES ('x')"));
}

TEST(DumpValues, ConversionByColumnType) {
  struct Case { const char* text; int type; QVariant expected; };
  const QVariant refused;
  const Case cases[] = {
      {"True", DaoType::dbBoolean, 1}, {"False", DaoType::dbBoolean, 0}, {"", DaoType::dbBoolean, 0},
      {"-1", DaoType::dbBoolean, 1},   {"yes", DaoType::dbBoolean, 1},   {"maybe", DaoType::dbBoolean, refused},
      {"", DaoType::dbLong, qlonglong(0)}, {"-12", DaoType::dbInteger, qlonglong(-12)},
      {"12.5", DaoType::dbLong, refused}, {"2147483648", DaoType::dbLong, refused},
      {"12.50", DaoType::dbDouble, 12.5}, {"1e3", DaoType::dbDouble, 1000.0}, {"x", DaoType::dbDouble, refused},
      {"1234,5", DaoType::dbDouble, 1234.5}, {"1,234,5", DaoType::dbDouble, refused},
      {"2010-12-07T20:15:00.000Z", DaoType::dbDate, "2010-12-07 20:15:00"},
      {"2010-12-07", DaoType::dbDate, "2010-12-07 00:00:00"}, {"", DaoType::dbDate, "1899-12-30 00:00:00"},
      {"2010-02-30", DaoType::dbDate, refused}, {"07.12.2010", DaoType::dbDate, refused},
      {"  a  ", DaoType::dbText, "  a  "}, {"a\nb", DaoType::dbMemo, "a\r\nb"}, {"a\r\nb", DaoType::dbMemo, "a\r\nb"},
      {"O'Brien", DaoType::dbText, "O'Brien"},
  };
  for (const Case& k : cases) {
    const auto v = DumpValueForColumn(QString::fromUtf8(k.text), k.type);
    if (!k.expected.isValid()) {
      EXPECT_FALSE(v.has_value()) << k.text;
      continue;
    }
    ASSERT_TRUE(v.has_value()) << k.text;
    EXPECT_EQ(v->toString(), k.expected.toString()) << k.text;
  }
  const QString oldSep = DecimalSeparator;
  DecimalSeparator = ",";
  EXPECT_EQ(DumpValueForColumn("12,5", DaoType::dbDouble)->toDouble(), 12.5);
  EXPECT_EQ(DumpValueForColumn("12.50", DaoType::dbDouble)->toDouble(), 12.5);
  DecimalSeparator = oldSep;
}

namespace {

// Stops the export as the user does, at the n-th time window events are let
// through once the named table has begun.
struct StoppingProgress : UserStopProgress {
  QString table;
  int at;
  bool armed = false;
  int pumps = 0;
  StoppingProgress(const QString& t, int n, bool sw) : UserStopProgress(sw), table(t), at(n) {}
  void SetCaption(const QString& c) override { armed = armed || c == "Exporting Table " + table + "..."; }
  void Pump() override {
    if (armed && !stopped && ++pumps >= at) stopNow();
  }
};

// The fixture's rows and enough credits that a stop can come in their midst.
void fillWithCredits(Database& db) {
  fillEveryTable(db);
  for (int i = 0; i < 300; ++i)
    db.executeChecked("INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast) VALUES (?, 'Extra', 'Key_2', ?, 1)",
                      {QString("Person %1").arg(i), i + 1});
}

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Stopped at any moment, by its own Stop or by what switches the collection
// (or ends the program), the export leaves no cut-off dump under the chosen
// name: a name that was free stays free, a file there keeps its bytes, and no
// temporary file stays beside it. The user is told: by a message after the
// Stop; in the trace log and the progress window when the program goes on to
// switch or end, which no message may hold up.
TEST_F(Dump, AStoppedExportLeavesTheChosenFileAsItWasAndSaysSo) {
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  NullMainWindow mw;
  setMainWindow(&mw);
  auto old = std::move(CurrentDatabase);
  CurrentDatabase = newCollection();
  fillWithCredits(*CurrentDatabase);

  const struct {
    const char* moment;
    const char* table;
    int pump;  // 1: before the table's first row is written
  } moments[] = {{"in the first table", "Users", 1},
                 {"inside the credits", "CastCrew", 150},
                 {"in the last table", "VideoFormat", 1}};
  const QDir folder(user.file("out"));
  ASSERT_TRUE(QDir().mkpath(folder.path()));
  for (const auto& m : moments)
    for (const bool bySwitch : {false, true})
      for (const bool fileThere : {false, true}) {
        SCOPED_TRACE(std::string(m.moment) + (bySwitch ? ", by a switch" : ", by its Stop") +
                     (fileThere ? ", a file there" : ", no file there"));
        const QString target = folder.filePath("Backup.xml");
        QFile::remove(target);
        const QByteArray before = "<TRVDatabase><!-- the dump of last week --></TRVDatabase>\n";
        if (fileThere) {
          ASSERT_TRUE(writeBytes(target, before));
        }
        prompts.asked.clear();
        {
          StoppingProgress p(m.table, m.pump, bySwitch);
          ExportTablesToChosenFile(target);
          ASSERT_TRUE(p.stopped);
          EXPECT_FALSE(LongJobRunning());
          EXPECT_FALSE(p.unloaded) << "a stopped export is no \"Finished!\"";
          if (bySwitch) {
            // No message holds up the switch; the progress window keeps the word.
            EXPECT_TRUE(prompts.asked.empty());
            EXPECT_FALSE(p.closed);
            EXPECT_TRUE(p.failed);
            EXPECT_TRUE(p.infos.value(p.infos.size() - 1).startsWith("The database export was stopped; no dump was written."))
                << p.infos.join(" | ").toStdString();
          } else {
            EXPECT_EQ(prompts.asked.size(), 1u);
            if (!prompts.asked.empty()) {
              EXPECT_EQ(prompts.asked[0].text,
                        "The database export was stopped; no dump was written.\r\n" +
                            QString(fileThere ? "The file keeps what it held before: " : "No file was made: ") + target);
            }
          }
        }
        if (fileThere) EXPECT_EQ(readBytes(target), before);
        else EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(filesIn(folder.path()), fileThere ? QStringList{"Backup.xml"} : QStringList{});
        EXPECT_TRUE(user.readTrace().contains(
            QString("ExportTables: stopped in table %1 of 32").arg(DumpTableOrder().indexOf(m.table) + 1)))
            << user.readTrace().toStdString();
      }
  // A packed dump stopped: the archive keeps its bytes, nothing is packed.
  if (!SevenZipProgram().isEmpty()) {
    const QString archive = folder.filePath("Backup.7z");
    ASSERT_TRUE(writeBytes(folder.filePath("Old.xml"), "<TRVDatabase/>"));
    ASSERT_TRUE(Archive7z(folder.filePath("Old.xml"), archive));
    QFile::remove(folder.filePath("Old.xml"));
    const QByteArray packedBefore = readBytes(archive);
    for (const bool bySwitch : {false, true}) {
      StoppingProgress p("CastCrew", 150, bySwitch);
      ExportTablesToChosenFile(archive);
      EXPECT_TRUE(p.stopped);
      EXPECT_EQ(readBytes(archive), packedBefore);
    }
    QFile::remove(archive);
  }
  // Not stopped, the export replaces the file with the whole dump.
  prompts.asked.clear();
  ExportTablesToChosenFile(folder.filePath("Backup.xml"));
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(readBytes(folder.filePath("Backup.xml")).contains("<DumpEnd Tables=\"32\""));
  EXPECT_EQ(filesIn(folder.path()), QStringList{"Backup.xml"});

  CurrentDatabase = std::move(old);
  setMainWindow(nullptr);
}

namespace {

// The dump's text up to the end of the n-th row of table (its start tag for 0).
qsizetype afterRow(const QString& xml, const QString& table, int n) {
  qsizetype at = xml.indexOf('>', xml.indexOf("<Table Name=\"" + table + "\"")) + 1;
  for (int i = 0; i < n && at >= 0; ++i) {
    at = xml.indexOf("</TableRow>", at);
    if (at >= 0) at += qsizetype(strlen("</TableRow>"));
  }
  return at;
}

}  // namespace

// A dump cut off where a stop could cut it (in the first table, inside the
// credits, in the last table) is refused with what it lacks, and the
// collection keeps every row: whether the file simply ends there, or was
// closed there as a stopped export closed it before. A whole dump of an
// older version (no format, no end mark) restores as before.
TEST_F(Dump, ARestoreRefusesACutOffDumpWithWhatItLacksAndChangesNothing) {
  fillWithCredits(*source);
  ASSERT_TRUE(WriteDatabaseDump(*source, file("whole.xml")).complete);
  const QString whole = QString::fromUtf8(readBytes(file("whole.xml")));
  // As the programs before the end mark wrote it: no format, no mark.
  QString older = QString(whole).replace("<TRVDatabase Format=\"2\">", "<TRVDatabase>");
  if (const qsizetype mark = older.indexOf("  <DumpEnd "); mark >= 0)
    older.remove(mark, older.indexOf("\n", mark) + 1 - mark);
  const QString closing = "\n    </Table>\n</TRVDatabase>\n";
  const QString afterUsers = "Currencies, Retailers, AdditionalInfo, Alias, AudioFormats, Awards, BoxSet, CastCrew, ";
  const QString afterCredits = "DBInfo, Discs, Episodes, Events, Features, Genres, LoanInfo, Locks, MetaInfo, "
                               "Profile2Episodes, Profiles, PurchaseInfo, Regions, Reviews, SQLQueries, SRPInfo, "
                               "Studios, Subtitles, Tags, Translation, TVCastCrew, TVSeries, VideoFormat";
  const QString oneCreditLess = QString(whole).remove(afterRow(whole, "CastCrew", 10),
                                                      afterRow(whole, "CastCrew", 11) - afterRow(whole, "CastCrew", 10));
  const qlonglong rows = whole.count("</TableRow>");
  const struct {
    const char* what;
    QString text;
    QString message;  // "" for a dump that restores
  } cases[] = {
      {"first table, the file ends there", whole.left(afterRow(whole, "Users", 1)),
       "The dump is cut off inside the table \"Users\".\r\nIt lacks these tables: " + afterUsers + afterCredits},
      {"inside the credits, the file ends there", whole.left(afterRow(whole, "CastCrew", 150)),
       "The dump is cut off inside the table \"CastCrew\".\r\nIt lacks these tables: " + afterCredits},
      {"last table, the file ends there", whole.left(afterRow(whole, "VideoFormat", 1)),
       "The dump is cut off inside the table \"VideoFormat\"."},
      {"between two tables, the file ends there", whole.left(whole.indexOf("<Table Name=\"DBInfo\"")),
       "The dump is cut off after the table \"CastCrew\".\r\nIt lacks these tables: " + afterCredits},
      {"first table, closed as a stopped export left it", older.left(afterRow(older, "Users", 1)) + closing,
       "The dump is incomplete.\r\nIt lacks these tables: " + afterUsers + afterCredits},
      {"inside the credits, closed as a stopped export left it", older.left(afterRow(older, "CastCrew", 150)) + closing,
       "The dump is incomplete.\r\nIt lacks these tables: " + afterCredits},
      {"last table of this version's dump, closed there", whole.left(afterRow(whole, "VideoFormat", 0)) + closing,
       "The dump is incomplete.\r\nIt lacks the end mark that a whole dump ends with."},
      {"a row taken out of this version's dump", oneCreditLess,
       QString("The dump is incomplete.\r\nIts end mark counts 32 tables and %1 rows, but it holds 32 tables and %2 rows.")
           .arg(rows).arg(rows - 1)},
      {"a whole dump of an older version", older, ""},
      {"a whole dump of this version", whole, ""},
  };
  auto reference = newCollection();
  reference->executeChecked("INSERT INTO Users (UserID) VALUES ('Before')");
  reference->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Old', 'Kept')");
  reference->executeChecked("INSERT INTO CastCrew (Name, ProfileID, Position) VALUES ('Kept Person', 'Old', 1)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = newCollection();
    target->executeChecked("INSERT INTO Users (UserID) VALUES ('Before')");
    target->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Old', 'Kept')");
    target->executeChecked("INSERT INTO CastCrew (Name, ProfileID, Position) VALUES ('Kept Person', 'Old', 1)");
    ASSERT_TRUE(writeBytes(file("cut.xml"), c.text.toUtf8()));
    const RestoreResult r = RestoreDatabaseDump(*target, file("cut.xml"));
    EXPECT_EQ(target->transactionDepth(), 0);
    EXPECT_EQ(indexes(*target), indexes(*reference));
    if (c.message.isEmpty()) {
      EXPECT_EQ(r.status, RestoreResult::Restored) << r.message.toStdString();
      EXPECT_EQ(compareDatabases(*source, *target), QString());
    } else {
      EXPECT_EQ(r.status, RestoreResult::Incomplete);
      EXPECT_EQ(r.message, c.message);
      EXPECT_EQ(compareDatabases(*reference, *target), QString());
    }
  }
}

TEST_F(Dump, ImportTablesDrivesTheWindowsAndReports) {
  struct MW : NullMainWindow {
    QStringList calls;
    bool IsTVMode() const override { return false; }
    void SetEnabled(bool e) override { calls << (e ? "SetEnabled(1)" : "SetEnabled(0)"); }
    void ReloadColTypeTabs() override { calls << "ReloadColTypeTabs"; }
    void GetMovieNames() override { calls << "GetMovieNames"; }
  } mw;
  setMainWindow(&mw);
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  auto old = std::move(CurrentDatabase);
  CurrentDatabase = newCollection();
  CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES ('Old')");

  writeBytes(file("broken.xml"), "<?xml version=\"1.0\"?>\n<TRVDatabase>\n<Table Name=\"Users\">\n<oops>\n");
  ImportTables(file("broken.xml"));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("The dump is cut off inside the table \"Users\".\r\n"
                                               "It lacks these tables: Currencies, Retailers, AdditionalInfo, "))
      << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.endsWith(", VideoFormat\r\nThe existing data were kept."))
      << prompts.asked[0].text.toStdString();
  EXPECT_EQ(mw.calls, QStringList({"SetEnabled(0)", "SetEnabled(1)", "ReloadColTypeTabs", "GetMovieNames"}));
  EXPECT_EQ(count(*CurrentDatabase, "Users"), 1);

  // A packed dump, when 7-Zip is here.
  if (!SevenZipProgram().isEmpty()) {
    fillEveryTable(*source);
    ASSERT_TRUE(WriteDatabaseDump(*source, file("Backup.xml")).complete);
    ASSERT_TRUE(Archive7z(file("Backup.xml"), file("Backup.7z")));
    QFile::remove(file("Backup.xml"));
    // Named otherwise than its one XML file, it is read as the collection import reads one.
    ASSERT_TRUE(QFile::rename(file("Backup.7z"), file("Renamed.7z")));
    ImportTables(file("Renamed.7z"));
    EXPECT_EQ(prompts.asked.size(), 1u);  // no message: restored
    EXPECT_EQ(compareDatabases(*source, *CurrentDatabase), QString());
    // Two XML files of other names: the message says what it holds, and the data stay.
    writeBytes(file("notes.xml"), "<Notes/>");
    ASSERT_TRUE(Archive7z(file("notes.xml"), file("Renamed.7z")));
    CurrentDatabase->executeChecked("INSERT INTO Users (UserID) VALUES ('Kept')");
    ImportTables(file("Renamed.7z"));
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[1].text, "The archive holds no file \"Renamed.xml\" and more than one other XML file.\r\n"
                                     "It holds: Backup.xml, notes.xml\r\nThe existing data were kept.");
    EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Users WHERE UserID = 'Kept'").toInt(), 1);
  }
  CurrentDatabase = std::move(old);
  setMainWindow(nullptr);
}

TEST(DumpReaderTest, RowsTablesAndStructure) {
  struct Collect : DumpHandler {
    QStringList events;
    bool databaseStarted() override { events << "db"; return true; }
    bool tableStarted(const QString& n) override { events << "table " + n; return true; }
    bool row(const QString& t, const std::vector<DumpField>& f) override {
      QStringList parts;
      for (const DumpField& x : f) parts << x.name + "/" + QString::number(x.type) + "=" + x.text;
      events << "row " + t + ": " + parts.join(", ");
      return true;
    }
    bool tableEnded(const QString& n) override { events << "end " + n; return true; }
  } h;
  const QByteArray xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- banner -->\n<TRVDatabase>\n"
      "  <Table Name=\"Genres\">\n    <TableRow/>\n    <TableRow>\n"
      "      <Field Name=\"ProfileID\" Type=\"10\">K&amp;1</Field>\n      <Field Name=\"Genre\" Type=\"10\"> a\nb </Field>\n"
      "    </TableRow>\n  </Table>\n  <TableRow><Field Name=\"X\" Type=\"4\"/></TableRow>\n  <Other>ignored</Other>\n"
      "</TRVDatabase>\n";
  XmlInput in;
  ASSERT_TRUE(in.openBytes(xml));
  DumpReader reader;
  EXPECT_EQ(reader.read(in, h), DumpReader::Result::Completed);
  EXPECT_EQ(h.events, QStringList({"db", "table Genres", "row Genres: ProfileID/10=K&1, Genre/10= a\nb ", "end Genres",
                                   "row : X/4="}));
}

// A start tag of 200,000 attributes (the parser checks each against all before
// it) ends the restore at once with the limit named; the old data stay.
TEST_F(Dump, AnElementWithTooManyAttributesIsRefusedWithTheLimit) {
  QByteArray attributes;
  for (int i = 0; i < 200000; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
  writeBytes(file("attributes.xml"),
             dumpText("<Table Name=\"Users\">\n<TableRow><Field Name=\"UserID\" Type=\"10\">New</Field></TableRow>\n"
                      "<TableRow" + QString::fromLatin1(attributes) + "/>\n</Table>").toUtf8());
  auto target = newCollection();
  target->executeChecked("INSERT INTO Users (UserID) VALUES ('Old')");
  const RestoreResult r = RestoreDatabaseDump(*target, file("attributes.xml"));
  EXPECT_EQ(r.status, RestoreResult::Malformed);
  EXPECT_EQ(r.message, "An element has more than 1000 attributes; the limit is 1000.\r\nLine: 5");
  EXPECT_EQ(target->scalar("SELECT group_concat(UserID) FROM Users").toString(), "Old");
}

// A dump whose document type declares anything is refused as the collection
// import refuses it, with the declaration and its line, before anything is
// deleted: an entity would restore its own text into a field, an attribute
// default would give fields what the dump does not hold. Before or inside
// the root, the old data stay; a bare document type is no fault.
TEST_F(Dump, ADocumentTypeThatDeclaresAnythingIsRefusedAndTheOldDataStay) {
  const QString rows = "<Table Name=\"Users\">\n<TableRow><Field Name=\"UserID\" Type=\"10\">New</Field>"
                       "<Field Name=\"PhoneNumber\" Type=\"10\">&x;</Field></TableRow>\n</Table>";
  const QString plainRows = "<Table Name=\"Users\">\n<TableRow><Field Name=\"UserID\" Type=\"10\">New</Field>"
                            "<Field Name=\"PhoneNumber\">555</Field></TableRow>\n</Table>";
  const struct {
    const char* what;
    QString text;
    QString message;
  } cases[] = {
      {"an entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE TRVDatabase [\n<!ENTITY x \"INJECTED\">\n]>\n<TRVDatabase>\n" + rows +
           "\n</TRVDatabase>\n",
       "The document type declares \"<!ENTITY x\"; declarations in a document type are not accepted.\r\nLine: 3"},
      {"an attribute default",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE TRVDatabase [<!ATTLIST Field Type CDATA \"10\">]>\n<TRVDatabase>\n" +
           plainRows + "\n</TRVDatabase>\n",
       "The document type declares \"<!ATTLIST Field\"; declarations in a document type are not accepted.\r\nLine: 2"},
      {"inside the root",
       "<?xml version=\"1.0\"?>\n<TRVDatabase>\n<!DOCTYPE TRVDatabase [<!ENTITY x \"INJECTED\">]>\n" + rows +
           "\n</TRVDatabase>\n",
       "The document type declares \"<!ENTITY x\"; declarations in a document type are not accepted.\r\nLine: 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto target = newCollection();
    target->executeChecked("INSERT INTO Users (UserID, PhoneNumber) VALUES ('Old', '123')");
    writeBytes(file("declares.xml"), c.text.toUtf8());
    const RestoreResult r = RestoreDatabaseDump(*target, file("declares.xml"));
    EXPECT_EQ(r.status, RestoreResult::Malformed);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(target->scalar("SELECT group_concat(UserID || ':' || PhoneNumber) FROM Users").toString(), "Old:123");
    EXPECT_EQ(target->transactionDepth(), 0);
  }
  auto target = newCollection();
  const QString typedRows =
      QString(plainRows).replace("<Field Name=\"PhoneNumber\">", "<Field Name=\"PhoneNumber\" Type=\"10\">");
  const QString bare = "<?xml version=\"1.0\"?>\n<!DOCTYPE TRVDatabase>\n<TRVDatabase>\n" + typedRows +
                       emptyTablesBesides(typedRows) + "\n</TRVDatabase>\n";
  writeBytes(file("bare.xml"), bare.toUtf8());
  EXPECT_EQ(RestoreDatabaseDump(*target, file("bare.xml")).status, RestoreResult::Restored);
  EXPECT_EQ(target->scalar("SELECT group_concat(UserID || ':' || PhoneNumber) FROM Users").toString(), "New:555");
}

namespace {

// The text in one of the encodings a dump may be saved in: UTF-8, or UTF-16
// with its byte order mark and a declaration that names it.
QByteArray encodedDump(const QString& text, QStringConverter::Encoding encoding) {
  if (encoding == QStringConverter::Utf8) return text.toUtf8();
  QString declared = text;
  declared.replace("encoding=\"utf-8\"", "encoding=\"UTF-16\"");
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder.encode(declared);
}

}  // namespace

// A dump is read as its parser reads it, whatever its encoding: one that
// declares an entity (its text would go into a field) and attribute defaults
// is refused with the declaration and its line in UTF-8, UTF-16 LE and UTF-16
// BE alike, and every table of the stored collection stays as it was; the
// same dump without the document type restores in each encoding.
TEST_F(Dump, AHostileDumpIsRefusedInEveryEncodingAndEveryTableStays) {
  fillEveryTable(*source);
  auto reference = newCollection();
  fillEveryTable(*reference);
  QString defaults;
  for (int i = 0; i < 2000; ++i) defaults += QString(" a%1 CDATA \"1\"").arg(i);
  const QString rows = "<Table Name=\"Users\">\n<TableRow><Field Name=\"UserID\" Type=\"10\">New</Field>"
                       "<Field Name=\"PhoneNumber\" Type=\"10\">&x;</Field></TableRow>\n</Table>";
  const QString hostile = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TRVDatabase [\n"
                          "<!ENTITY x \"INJECTED\">\n<!ATTLIST TableRow" + defaults + ">\n]>\n<TRVDatabase>\n" + rows +
                          "\n</TRVDatabase>\n";
  const QString plain = dumpText(QString(rows).replace("&x;", "555"));
  const struct {
    const char* what;
    QStringConverter::Encoding encoding;
  } encodings[] = {{"UTF-8", QStringConverter::Utf8},
                   {"UTF-16 LE", QStringConverter::Utf16LE},
                   {"UTF-16 BE", QStringConverter::Utf16BE}};
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(writeBytes(file("hostile.xml"), encodedDump(hostile, e.encoding)));
    const RestoreResult r = RestoreDatabaseDump(*source, file("hostile.xml"));
    EXPECT_EQ(r.status, RestoreResult::Malformed);
    EXPECT_EQ(r.message,
              "The document type declares \"<!ENTITY x\"; declarations in a document type are not accepted.\r\nLine: 3");
    EXPECT_EQ(compareDatabases(*reference, *source), QString());
    EXPECT_EQ(source->transactionDepth(), 0);

    auto target = newCollection();
    ASSERT_TRUE(writeBytes(file("plain.xml"), encodedDump(plain, e.encoding)));
    const RestoreResult good = RestoreDatabaseDump(*target, file("plain.xml"));
    EXPECT_EQ(good.status, RestoreResult::Restored) << good.message.toStdString();
    EXPECT_EQ(target->scalar("SELECT group_concat(UserID || ':' || PhoneNumber) FROM Users").toString(), "New:555");
  }
}
