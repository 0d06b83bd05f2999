// A read-only collection refuses every import and every command that would
// write into it once, with one message, before the file is asked for or
// read, whatever the file's kind, from the menus and from command files; the
// collection stays as it was.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "commands/FileMenuCommands.h"
#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "database/Schema.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/IMDbImport.h"
#include "exchange/SideFiles.h"
#include "import/ImportExport.h"
#include "people/AwardCommands.h"
#include "people/PeopleCommands.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"
#include "tvdata/TVDataController.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/frmUpdateTVData.h"

namespace {

// Compared for equality below, against the error a command line reports and against the text of
// the menus' message, so a change of the wording has to be made here too.
const QString kReadOnly = "The collection database is read-only: it can be browsed, but changes cannot be saved.";

// A collection on disk that is first written by a normal connection and then opened for reading as
// CurrentDatabase. The members depend on their order: scope is built from prompts, so prompts has
// to be declared before it. The CurrentDatabase found at the start is parked in old for the length
// of the test.
struct ReadOnlyCollection : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  NullMainWindow window;
  std::unique_ptr<Database> old;
  QString path;

  void SetUp() override {
    setMainWindow(&window);
    path = user.file("Films.mdb");
    {
      // The writing connection lives only inside this block, so it is gone before the same path is
      // opened for reading.
      auto db = Database::create(path);
      CreateSchema(*db);
      // With one award stored, the file compared at the end of the test holds a row as well as the
      // schema.
      db->executeChecked("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won) VALUES ('Oscar', 2000, 'Film', 'A', 1)");
    }
    old = std::move(CurrentDatabase);
    // As a collection the user may not write opens.
    CurrentDatabase = Database::openReader(path);
    // A fatal failure in SetUp keeps the test body from running, so no import is tried on a
    // collection that could be written.
    ASSERT_TRUE(CurrentDatabase->isReadOnly());
  }
  void TearDown() override {
    // Assigning the parked database also drops the reader if the test has not reset it. The main
    // window pointer is cleared because the window is a member and dies with the fixture.
    CurrentDatabase = std::move(old);
    setMainWindow(nullptr);
  }
  QString file(const QString& name, const QByteArray& bytes) const {
    writeBytes(user.file(name), bytes);
    return user.file(name);
  }
};

// Runs every import twice over in spirit: the command line forms have to return false and fill
// their error text without a prompt, the menu forms have to show one message and nothing else. At
// the end the bytes of the file are compared with those read before the first import.
TEST_F(ReadOnlyCollection, EveryImportIsRefusedOnceBeforeItReadsItsFile) {
  // A header of ten columns and ten rows that match it, for example "Film 1", two empty titles,
  // 2005, an empty country, Oscar, Best Film, X, Someone, 2004.
  QByteArray awardLines = "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n";
  for (int i = 1; i <= 10; ++i) awardLines += QByteArray("Film ") + QByteArray::number(i) + "|||2005||Oscar|Best Film|X|Someone|2004\r\n";
  const QString awards = file("awards.txt", awardLines);
  const QString awardsXml =
      file("awards.xml", "<Awards><Award><Name>Oscar</Name><Year>2005</Year><Category><Name>Film</Name>"
                         "<Nominee><Won>True</Won><MovieTitle>B</MovieTitle></Nominee></Category></Award></Awards>");
  const QString alias = file("alias.cfg", "Bob;Robert;;0\r\n");
  const QString queries = file("queries.xml", "<SQLQueries><SQLQuery><Name>Q</Name><SQL>SELECT 1</SQL></SQLQuery></SQLQueries>");
  const QString strings = file("language.txt", "Yes|Ja\r\n");
  const QString infos = file("infos.xml", "<AdditionalInfos/>");
  const QString links = file("links.txt", "Key_1|tt0000001\r\n");
  const QString plot = file("plot.list", "PLOT SUMMARIES LIST\n===================\n\nMV: A (2000)\n\nPL: Text.\n");
  const QString dump = file("dump.xml", "<TRVDatabase Format=\"2\"/>");
  const QString collection = file("collection.xml", "<Collection><DVD><ID>1</ID><Title>A</Title></DVD></Collection>");

  // The command file's form: the refusal goes to the line's report, once.
  const struct {
    const char* name;
    // Returns whether the import succeeded and puts the reason of a failure into the string.
    std::function<bool(QString&)> run;
  } lines[] = {
      {"importawardfile (text)", [&](QString& e) { return ImportAwardFileByString(awards, &e); }},
      {"importawardfile (XML)", [&](QString& e) { return ImportAwardFileByString(awardsXml, &e); }},
      {"importaliasfromfile", [&](QString& e) { return ImportAliasFromFile(alias, true, &e); }},
      {"importsqlfromfile", [&](QString& e) { return ImportSQLFromFile(queries, &e); }},
      {"importtranslationfromfile", [&](QString& e) { return ImportStringsFromFile(strings, &e); }},
      {"importadditionalinfos", [&](QString& e) { return ImportAdditionalInfos(infos, &e); }},
      {"importprofilerdatabase", [&](QString& e) { return ImportProfilerDataCommand(collection, e); }},
  };
  // The menus' form: one message to the user, and no file asked for where
  // the menu command asks for one.
  const struct {
    const char* name;
    // These return nothing to check, so the refusal is read from the prompts. The three TV data
    // entries also check that no window comes back.
    std::function<void()> run;
  } menus[] = {
      {"Award Files... (the award file read)", [&] { ImportAwardFile(awards); }},
      {"Award Files... (several files)", [&] { ImportAwardFiles({awards, awardsXml}); }},
      {"Award Files...", [] { ImportAwardFilesCommand(); }},
      {"Alias File...", [] { ImportAliasCommand(); }},
      {"Translation File...", [] { ImportStringsCommand(); }},
      {"SQL Queries...", [] { ImportSQLCommand(); }},
      {"Additional Infos...", [] { ImportAdditionalInfosCommand(); }},
      {"IMDb Links...", [] { ImportIMDbLinksCommand(); }},
      {"IMDb Links... (the file read)", [&] { ImportIMDbLinks(links); }},
      {"IMDb Data...", [] { ImportIMDbDataCommand(); }},
      {"IMDb Data... (the file read)", [&] { ImportIMDbData(plot); }},
      {"Database Tables XML...", [] { ImportDatabaseTablesCommand(); }},
      {"Database Tables XML... (the file read)", [&] { ImportTablesFromChosenFile(dump); }},
      {"DVD Profiler Collection File...", [&] { ImportProfilerData(collection); }},
      {"TV Series Collection File...", [] { EXPECT_EQ(OpenTVDataWindow(TVDataMode::ImportTVFile), nullptr); }},
      {"TV Data...", [] { EXPECT_EQ(OpenTVDataWindow(TVDataMode::OnlineTV), nullptr); }},
      {"Other Data...", [] { EXPECT_EQ(OpenTVDataWindow(TVDataMode::OnlineData), nullptr); }},
  };

  const QByteArray before = readBytes(path);
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    // Cleared for each entry, so the prompts found afterwards belong to this command alone.
    prompts.asked.clear();
    QString error;
    EXPECT_FALSE(l.run(error));
    EXPECT_EQ(error, kReadOnly);
    // The part after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(prompts.asked.empty()) << prompts.asked.front().text.toStdString();
  }
  for (const auto& m : menus) {
    SCOPED_TRACE(m.name);
    prompts.asked.clear();
    m.run();
    // ASSERT ends the test on any other number, which keeps the index 0 below valid. A second
    // prompt, such as one asking for a file, fails here too.
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].kind, PromptRequest::Message);
    EXPECT_EQ(prompts.asked[0].text, kReadOnly);
  }
  // The connection is closed before the file is read again, so anything written on closing would
  // show in the comparison as well.
  CurrentDatabase.reset();
  EXPECT_EQ(readBytes(path), before);
}

}  // namespace
