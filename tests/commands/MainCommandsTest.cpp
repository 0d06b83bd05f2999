// The main window's File-menu side-file commands, the export lock and the
// editor openers, driven through the menu items of the program's window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>
#include <functional>
#include <stdexcept>

#include "commands/EditorOpeners.h"
#include "commands/FileDialogs.h"
#include "commands/FileMenuCommands.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Progress.h"
#include "database/DatabaseFiles.h"
#include "import/ImportExport.h"
#include "import/ImportFixture.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/MenuCaptions.h"
#include "shell/ShellWidgets.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

namespace {

// The program's window with the opener hooks answered by the test: attached
// or not, and what each was asked to open.
struct RecordingWindow : TrovalanWindow {
  // While false, open() returns false before it records or runs anything, which is how a test
  // stands in for a window the program does not have.
  bool attached = true;
  std::function<void()> onOpen;  // runs inside every attached opener
  // One entry for each accepted request, in call order, with flags printed as 1 or 0: the profile
  // editor asked for P1 as a non-episode gives "profile P1 0".
  QStringList opened;
  // Each value the main window passes on, in order. It is filled whatever attached says, so it
  // shows lock and unlock calls alone.
  std::vector<bool> tagTree;
  // The request is recorded before onOpen runs, so it stays in opened even when the hook throws.
  // The exception then passes through the opener to the command that called it.
  bool open(const QString& what) {
    if (!attached) return false;
    opened << what;
    if (onOpen) onOpen();
    return true;
  }
  bool ShowProfileEditor(const QString& id, bool isEpisode) override {
    return open(QStringLiteral("profile %1 %2").arg(id).arg(isEpisode));
  }
  bool ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) override {
    return open(QStringLiteral("credits %1 %2 %3").arg(id).arg(isEpisode).arg(isCast));
  }
  // Only the caption and the query are kept; the bound values, the parent and the flags are
  // dropped, so a test cannot check them through opened.
  bool ShowRecordEditor(const QString& query, const QVariantList&, const QString&, const QString& caption, QWidget*,
                        bool) override {
    return open(caption + ": " + query);
  }
  bool ShowCrewMappingEditor() override { return open("crew mapping"); }
  bool ShowSeriesEditor(const QString& id) override { return open("series " + id); }
  bool ShowAssignEpisodes(const QString& id, QWidget*, bool modal) override {
    return open(QStringLiteral("assign %1 %2").arg(id).arg(modal));
  }
  bool ImportIMDbData(const QString& file) override { return open("imdb " + file); }
  void ProfileWindowEnableTags(bool enable) override { tagTree.push_back(enable); }
};

// Records the File menu's state whenever the export reports progress, and
// stops the export at the first report when asked to.
struct MenuWatch : ProgressReporter {
  // Must not be null: SetValue reads it without a check, unlike the second item.
  QAction* item;
  bool stop = false;
  std::vector<bool> seen;
  // A second item, watched alongside (none when null).
  QAction* also = nullptr;
  std::vector<bool> alsoSeen;
  // Installs itself as the global progress reporter. The destructor sets null instead of the
  // reporter that was there before, so use one at a time, in a scope that covers the whole export.
  explicit MenuWatch(QAction* a, QAction* second = nullptr) : item(a), also(second) { setProgress(this); }
  ~MenuWatch() override { setProgress(nullptr); }
  // The states are sampled before the stop flag is raised, so the first entry shows the menu while
  // the export is still running, also in a run that is to be stopped.
  void SetValue(int) override {
    seen.push_back(item->isEnabled());
    if (also) alsoSeen.push_back(also->isEnabled());
    // A global that this class never lowers again; the test has to clear it, or the next command
    // would start with the flag already up.
    if (stop) ProgressAborted = true;
  }
};

// Each test gets its own temporary folder, window, script of answers and new database. A test
// queues answers first, then triggers a menu item, which takes them in order, and then reads what
// was asked, opened or stored.
class MainCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<RecordingWindow>();
    window->shutdownOnClose = false;
    setPrompts(&answers);
    DatabaseFolder = user.path();
    ProgressAborted = false;
    // The two database table items go through these hooks, so they are filled here with the real
    // commands. TearDown empties the whole set again.
    menuServices().exportDatabaseTables = [] { ExportDatabaseTablesCommand(); };
    menuServices().importDatabaseTables = [] { ImportDatabaseTablesCommand(); };
    // A fatal failure here skips the test body, but TearDown still runs, so its steps must also
    // work on a fixture that is only half set up.
    ASSERT_TRUE(CreateDatabase(user.file("films.mdb")));
    ASSERT_TRUE(CurrentDatabase);
  }
  // Runs before the members are destroyed, so the database is closed while its folder still
  // exists, and the prompts pointer is cleared while answers is still there.
  void TearDown() override {
    CloseCurrentDatabase();
    setPrompts(nullptr);
    window.reset();
    menuServices() = {};
    ProgressAborted = false;
    // These globals outlive the fixture and would reach the next test. CurrentIDIsEpisode and
    // UseUserDefinedStrings are not covered here, so a test that changes them puts them back
    // itself.
    CurrentID.clear();
    CurrentSeriesID.clear();
  }
  // The command runs inside this call, so its answers must be queued beforehand. An unknown name
  // ends only this helper: the failure is recorded and the test goes on.
  void trigger(const char* item) {
    QAction* a = window->menuItem(QLatin1String(item));
    ASSERT_TRUE(a) << item;
    a->trigger();
  }
  qlonglong count(const QString& sql) { return CurrentDatabase->scalar(sql, {}, 0).toLongLong(); }
  // Yes/No questions count too, since they are of kind Message; file dialogs and input boxes do
  // not. The list covers everything asked since answers.asked was last cleared.
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : answers.asked)
      if (r.kind == PromptRequest::Message) out << r.title + ": " + r.text;
    return out;
  }
  // Imports n films through the real import command, numbered from 101 and titled from "Film 1":
  // with n = 3 the last is 103, "Film 3".
  void importFilms(int n) {
    QString dvds;
    for (int i = 1; i <= n; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
    writeBytes(user.file("collection.xml"),
               ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n").toUtf8());
    QString error;
    ASSERT_TRUE(ImportProfilerDataCommand(user.file("collection.xml"), error)) << error.toStdString();
    // Leaves no reporter behind from the import, so what follows starts without one.
    setProgress(nullptr);
  }
  // A row of the collection list, selected.
  void selectRow(const QString& key, const QString& text, const QString& tag = QString()) {
    // Adds a new row on each call and leaves earlier ones in the list. Qt keeps the current item
    // and the selection apart, so both are set for code that reads either.
    QTreeWidget* list = window->ui().listSeries;
    auto* row = new QTreeWidgetItem(list, QStringList{text});
    row->setData(0, NodeKeyRole, key);
    row->setData(0, NodeTagRole, tag);
    list->setCurrentItem(row);
    row->setSelected(true);
  }

  // Members are destroyed in reverse order, so the folder goes last, after the window and the
  // prompts that may still refer to it.
  TempUserData user;
  ScriptedPrompts answers;
  std::unique_ptr<RecordingWindow> window;
};

// ---------------------------------------------------------------- file dialogs

TEST_F(MainCommandsTest, EveryDialogStartsFromItsOwnRowAndCancelEndsTheCommand) {
  struct Case {
    const char* item;
    // Queued ahead of the Cancel, because the script is used up in order: for
    // mImportDatabaseTables it holds Yes for the question, then Cancel for the dialog.
    std::function<void(ScriptedPrompts&)> before;  // answers to the questions before the dialog
    PromptRequest::Kind kind;
    const char* title;
    const char* filter;
    const char* name;
  };
  const auto yes = [](ScriptedPrompts& p) { p.button(MsgResult::Yes); };
  const auto none = [](ScriptedPrompts&) {};
  const Case cases[] = {
      {"mExportAdditionalInfos", [](ScriptedPrompts& p) { p.answer(""); }, PromptRequest::SaveFile,
       "Please enter the name for the Additional Infos Export file",
       "Compressed Additional Infos File (*.7z);;Additional Infos File (*.xml)", "TRV_AdditionalInfos"},
      {"mExportDatabaseTables", none, PromptRequest::SaveFile,
       "Please enter the name for the Database Export file for export",
       "Compressed Database Export File (*.7z);;Database Export File (*.xml)", "TRV_DatabaseTables"},
      {"mExportIMDbLinks", none, PromptRequest::SaveFile, "Please enter the name for the IMDb-Links file for export",
       "Compressed IMDb File (*.7z);;IMDb File (*.txt)", "IMDbLinks"},
      {"mExportProfilerCollection", none, PromptRequest::SaveFile,
       "Please enter the name for the DVD Profile Collection File", "DVD Profiler Collection File (*.xml)",
       "collection.xml"},
      {"mExportStoreIt", none, PromptRequest::SaveFile, "Please enter the name for the StoreIt text file",
       "StoreIt Text File (*.txt)", "TRVStoreIt.txt"},
      {"mExportSQL", none, PromptRequest::SaveFile, "Please enter the name for the SQL file for export",
       "Compressed SQL File (*.7z);;SQL File (*.xml)", "sqlqueries"},
      {"mExportStrings", none, PromptRequest::SaveFile, "Please enter the name for the Language file for export",
       "Compressed Language File (*.7z);;Language XML File (*.xml);;Language File (*.txt)", "language"},
      {"mImportAdditionalInfos", none, PromptRequest::OpenFile, "Please select the Additional Info file for import",
       "Additional Infos File (*.xml *.7z)", ""},
      {"mImportDatabaseTables", yes, PromptRequest::OpenFile, "Please select your Database Table File",
       "Database Table File (*.xml *.7z)", ""},
      {"mImportIMDbLinks", none, PromptRequest::OpenFile, "Please select the IMDb-Links file for import",
       "IMDb File (*.txt *.7z)", "IMDbLinks"},
      {"mImportIMDbData", [](ScriptedPrompts& p) { p.button(MsgResult::No); }, PromptRequest::OpenFile,
       "Please select the IMDb file for import", "IMDb Data File (*.list *.gz)", ""},
      {"mImportSQL", yes, PromptRequest::OpenFile, "Please select the SQL file for import", "SQL File (*.xml *.7z)",
       "sqlqueries.xml"},
      {"mImportStrings", none, PromptRequest::OpenFile, "Please select the Language file for import",
       "Language File (*.txt *.xml *.7z)", "language.txt"},
  };
  // Ties this list to the program's table: a dialog added there without a case here fails the
  // test.
  EXPECT_EQ(FileDialogTable().size(), std::size(cases));
  // The folder already holds the database, so the listing is compared with its earlier state and
  // not with an empty one.
  const QStringList before = QDir(user.path()).entryList(QDir::Files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    answers.asked.clear();
    c.before(answers);
    answers.cancel();
    trigger(c.item);
    ASSERT_FALSE(answers.asked.empty());
    // The dialog is the last thing asked: Cancel ends the command.
    const PromptRequest& dialog = answers.asked.back();
    EXPECT_EQ(dialog.kind, c.kind);
    EXPECT_EQ(dialog.title, c.title);
    // value(0) gives an empty string when the request carries no filter, so a missing one fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(dialog.choices.value(0), c.filter);
    // The suggestion is DatabaseFolder, which SetUp points at the test folder, followed directly
    // by the name. An empty name leaves the folder alone.
    EXPECT_EQ(dialog.defaultValue, user.path() + c.name);
    // A leftover answer would be taken by the next case and shift every answer after it.
    EXPECT_TRUE(answers.script.empty());
  }
  EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), before);
  EXPECT_TRUE(window->opened.isEmpty());
}

TEST_F(MainCommandsTest, ANameWithoutExtensionBecomesAPackedFileAndAnExistingOneIsAskedAbout) {
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  answers.answer(user.file("language"));
  trigger("mExportStrings");
  const QString packed = user.file("language.7z");
  ASSERT_TRUE(QFileInfo::exists(packed));
  EXPECT_FALSE(QFileInfo::exists(user.file("language")));
  // These six bytes are the signature that opens a 7z archive, so the file is really packed and
  // not plain text under a .7z name.
  EXPECT_TRUE(readBytes(packed).startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6)));
  // The completed name names an existing file: No keeps it, Yes replaces it.
  writeBytes(packed, "kept");
  // The typed name itself does not exist; only the completed language.7z does. The question can
  // therefore come only from a check made after the extension was added.
  answers.answer(user.file("language")).button(MsgResult::No);
  trigger("mExportStrings");
  EXPECT_EQ(readBytes(packed), "kept");
  EXPECT_TRUE(answers.asked.back().text.startsWith(packed + "\r\n"));
  answers.answer(user.file("language")).button(MsgResult::Yes);
  trigger("mExportStrings");
  EXPECT_TRUE(readBytes(packed).startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6)));
}

// ---------------------------------------------------------------- imports

TEST_F(MainCommandsTest, AdditionalInfosImportSaysFinishedOnlyAfterAnImport) {
  // The new database holds no profile Key_1, and with this setting on its info is still expected
  // to be stored.
  WriteINIString("Settings", "ImportAllAdditionalInfos", "True", SettingsFile);
  writeBytes(user.file("infos.xml"),
             "<AdditionalInfos><AdditionalInfo Name=\"Home\"><Info ID=\"Key_1\">x</Info></AdditionalInfo>"
             "</AdditionalInfos>");
  answers.answer(user.file("infos.xml"));
  trigger("mImportAdditionalInfos");
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo WHERE ProfileID = 'Key_1' AND InfoValue = 'x'"), 1);
  EXPECT_EQ(messages(), QStringList{"Done: Import finished."});

  answers.asked.clear();
  // Well-formed XML with a root meant for another import. The count of 1 below is the row from the
  // first import, so the refused file neither added nor removed anything.
  writeBytes(user.file("other.xml"), "<Strings><String Original=\"a\">b</String></Strings>");
  answers.answer(user.file("other.xml"));
  trigger("mImportAdditionalInfos");
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains("Invalid XML file!"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo"), 1);
}

TEST_F(MainCommandsTest, AFileOfTheWrongKindGetsItsImportsMessageAndChangesNothing) {
  // Existing rows make a loss visible: an import that emptied its table before finding the file
  // unusable would change state().
  CurrentDatabase->executeChecked("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Kept', 'SELECT 1')");
  CurrentDatabase->executeChecked("INSERT INTO Translation (OriginalString, UserString) VALUES ('File', 'Datei')");
  writeBytes(user.file("wrong.xml"), "<Unknown><Row/></Unknown>");
  writeBytes(user.file("broken.7z"), "not an archive");
  struct Case {
    const char* item;
    std::function<void(ScriptedPrompts&)> answer;
    const char* message;
  };
  const QString wrong = user.file("wrong.xml");
  const Case cases[] = {
      {"mImportAdditionalInfos", [&](ScriptedPrompts& p) { p.answer(wrong); }, "Invalid XML file!"},
      {"mImportStrings", [&](ScriptedPrompts& p) { p.answer(wrong); }, "Invalid Language XML file!"},
      {"mImportSQL", [&](ScriptedPrompts& p) { p.button(MsgResult::Yes).answer(wrong); }, "Invalid SQL file!"},
      {"mImportIMDbLinks", [&](ScriptedPrompts& p) { p.answer(user.file("broken.7z")).button(MsgResult::No); },
       "The archive could not be unpacked:"},
      {"mImportDatabaseTables", [&](ScriptedPrompts& p) { p.button(MsgResult::Yes).answer(wrong); }, ""},
  };
  // Before the loop this is "Kept", "Datei" and two counts. Names and texts are compared as well
  // as numbers, so a replaced row shows even when the count stays the same.
  const auto state = [&] {
    return QStringList{CurrentDatabase->scalar("SELECT group_concat(Name) FROM SQLQueries").toString(),
                       CurrentDatabase->scalar("SELECT group_concat(UserString) FROM Translation").toString(),
                       QString::number(count("SELECT COUNT(*) FROM AdditionalInfo")),
                       QString::number(count("SELECT COUNT(*) FROM DbInfo"))};
  };
  const QStringList before = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    answers.asked.clear();
    c.answer(answers);
    trigger(c.item);
    const QStringList shown = messages();
    ASSERT_FALSE(shown.isEmpty());
    // Every string contains the empty one, so for mImportDatabaseTables this asks only that some
    // message was shown.
    EXPECT_TRUE(shown.last().contains(c.message)) << shown.last().toStdString();
    EXPECT_FALSE(shown.join("\n").contains("Import finished."));
    EXPECT_EQ(state(), before);
  }
}

TEST_F(MainCommandsTest, TranslationImportReCaptionsTheMenus) {
  // Translated captions depend on this global. TearDown does not reset it, so the test turns it
  // off at the end.
  UseUserDefinedStrings = true;
  // The same action is read after both imports, so captions have to change on the existing items;
  // rebuilding the menu would leave this pointer dangling.
  QAction* file = window->menuItem("mFile");
  // One pair on each line, the original before the bar and the translation after it.
  writeBytes(user.file("german.txt"), "File|Datei\r\nExport|Ausfuhr\r\n");
  writeBytes(user.file("french.txt"), "File|Fichier\r\n");
  answers.answer(user.file("german.txt"));
  trigger("mImportStrings");
  EXPECT_EQ(file->text(), "Datei");
  EXPECT_EQ(window->menuItem("mExport")->text(), "Ausfuhr");
  // A second language replaces the first: captions follow it, also those it no longer translates.
  answers.answer(user.file("french.txt"));
  trigger("mImportStrings");
  EXPECT_EQ(file->text(), "Fichier");
  EXPECT_EQ(window->menuItem("mExport")->text(), "Export");
  UseUserDefinedStrings = false;
}

TEST_F(MainCommandsTest, SQLImportAsksFirstAndFillsTheFilterBox) {
  writeBytes(user.file("queries.xml"),
             "<SQLQueries><SQLQuery><SQLName>Short films</SQLName>"
             "<SQLStatement>SELECT p.Title, p.ProfileID, p.ColNo, p.SortTitle, p.OriginalTitle, p.OriginalSortTitle, "
             "p.Description FROM Profiles p</SQLStatement></SQLQuery></SQLQueries>");
  const auto imported = [&] { return count("SELECT COUNT(*) FROM SQLQueries WHERE Name = 'Short films'"); };
  // No, and Yes then Cancel, do nothing.
  answers.button(MsgResult::No);
  trigger("mImportSQL");
  // No ends the command at its question: a file dialog would have been a second request.
  EXPECT_EQ(answers.asked.size(), 1u);
  answers.button(MsgResult::Yes).cancel();
  trigger("mImportSQL");
  EXPECT_EQ(imported(), 0);
  answers.asked.clear();
  answers.button(MsgResult::Yes).answer(user.file("queries.xml"));
  trigger("mImportSQL");
  ASSERT_EQ(imported(), 1);
  // The question comes before the dialog, so the user can back out without choosing a file.
  EXPECT_EQ(answers.asked[0].title, "Start import?");
  EXPECT_EQ(answers.asked[0].buttons, MsgButtons::YesNo);
  // The new query must be in the box as soon as the command returns; findText gives -1 when it is
  // missing.
  EXPECT_GE(window->ui().comboFilter->findText("Short films"), 0);
}

TEST_F(MainCommandsTest, IMDbLinksImportSaysFinishedOnlyAfterAnImport) {
  writeBytes(user.file("links.txt"), "Key_1|tt0001\r\n");
  // Cancel in the import's own question: no import, no message.
  answers.answer(user.file("links.txt")).button(MsgResult::Cancel);
  trigger("mImportIMDbLinks");
  // The one message is the import's own question, which messages() counts too; a "finished" notice
  // would make it two.
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo"), 0);
  answers.asked.clear();
  answers.answer(user.file("links.txt")).button(MsgResult::No);
  trigger("mImportIMDbLinks");
  EXPECT_EQ(count("SELECT COUNT(*) FROM AdditionalInfo WHERE InfoName = 'IMDb' AND InfoValue = 'tt0001'"), 1);
  EXPECT_EQ(messages().last(), "Done: Import finished.");
}

TEST_F(MainCommandsTest, IMDbDataOffersItsPageThenTheFileAndSaysWhenNotAvailable) {
  // Only the host matters for the page: the path /title/ is replaced, giving /interfaces#plain on
  // the same host.
  WriteINIString("Main", "URLIMDb", "https://films.example.org/title/", SettingsFile);
  answers.button(MsgResult::Yes).answer(user.file("trivia.list.gz"));
  trigger("mImportIMDbData");
  // answers.opened holds web pages handed to the prompts, while window->opened holds windows asked
  // for. Yes fills the first and then still goes on to the file dialog.
  ASSERT_EQ(answers.opened.size(), 1u);
  EXPECT_EQ(answers.opened[0], "https://films.example.org/interfaces#plain");
  EXPECT_TRUE(answers.asked[0].text.contains("\r\nplot.list(.gz)\r\n"));
  EXPECT_EQ(window->opened, QStringList{"imdb " + user.file("trivia.list.gz")});
  // Cancel ends it; without an attached import the item says so.
  answers.asked.clear();
  answers.button(MsgResult::Cancel);
  trigger("mImportIMDbData");
  EXPECT_EQ(answers.asked.size(), 1u);
  // The opener now returns false, and the command turns that into its message. This comes only
  // after the question and the dialog, so both still need answers.
  window->attached = false;
  answers.button(MsgResult::No).answer(user.file("trivia.list"));
  trigger("mImportIMDbData");
  EXPECT_EQ(messages().last(), "Trovalan: IMDb Data is not available yet.");
}

TEST(IMDbDataPage, OnlyWebAddressesGiveAPage) {
  // The scheme must be http or https, in either case. Host and port are kept while path, query and
  // fragment are dropped, as the 8080 row shows. Without a scheme, even a web host gives an empty
  // result, meaning no page.
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.imdb.com/title/", "https://www.imdb.com/interfaces#plain"},
      {"HTTP://films.example.org:8080/title/?q=1#x", "http://films.example.org:8080/interfaces#plain"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"www.imdb.com/title/", ""},
      {"", ""},
  };
  for (const auto& [setting, page] : cases) EXPECT_EQ(IMDbDataPageUrl(setting), page) << setting;
}

// ---------------------------------------------------------------- exports

TEST_F(MainCommandsTest, AdditionalInfosExportTakesEveryNameForAnEmptyAnswer) {
  CurrentDatabase->executeChecked(
      "INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_1', 'Home', 'h', ''), ('Key_1', 'Note', 'n', '')");
  // Cancel at the choice of name ends the command before the file dialog, hence a single request.
  answers.cancel();
  trigger("mExportAdditionalInfos");
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].kind, PromptRequest::InputCombo);
  EXPECT_EQ(answers.asked[0].choices, (QStringList{"Home", "Note"}));
  // Two answers in order: the empty name, which stands for all names, then the target file.
  answers.answer("").answer(user.file("all.xml"));
  trigger("mExportAdditionalInfos");
  const QByteArray all = readBytes(user.file("all.xml"));
  EXPECT_TRUE(all.contains("Name=\"Home\"") && all.contains("Name=\"Note\""));
  answers.answer("Note").answer(user.file("note.xml"));
  trigger("mExportAdditionalInfos");
  const QByteArray note = readBytes(user.file("note.xml"));
  EXPECT_TRUE(note.contains("Name=\"Note\"") && !note.contains("Name=\"Home\""));
}

// ---------------------------------------------------------------- export lock

TEST_F(MainCommandsTest, TheExportLockCoversExactlyItsItemsAndTheTagTree) {
  // The File menu itself stays open to the mouse: of its own items only
  // "Switch Database..." and "Exit" stay usable, and either stops the export.
  QStringList locked = {
      "mEdit",           "mImportDatabaseTables", "mExportDatabaseTables", "mEditCrossLinks",
      "mAssignEps",     "mEditAliasCast",  "mEditAliasCrew",        "mAssignEpisodes",       "mEditProfileContext",
      "mRemoveProfile", "mSetIMDb",        "mEditSeries",           "mAddSeries",            "mRemoveSeries",
      "mAddSeason",     "mRemoveSeason",   "mSetIMDbLinkEpisode",   "mEditEpisode",          "mNewEpisode",
      "mEditSeriesMain", "mSetAdditionalInfo", "mSetAdditionalInfoEpisode"};
  // Done first, so that the per-item enabling below has the last word on the state the lock finds.
  window->EnableDBMenues(true);
  // Every item of the menus shown and usable, as in TV mode with the start's items.
  QStringList items;
  // The direct children of the File menu are taken from the program's table, so a new one is
  // expected to be locked without a change here. Items elsewhere, submenus included, must be named
  // in the list above.
  for (const MenuCaption& e : MainMenuTable()) {
    if (!*e.name) continue;
    if (QLatin1String(e.parent) == "mFile" && QLatin1String(e.name) != "mExit" &&
        QLatin1String(e.name) != "mSwitchDatabase")
      locked << e.name;
    items << e.name;
    // Qt keeps a hidden action disabled, so it has to be shown before setEnabled(true) can take
    // effect.
    window->menuItem(e.name)->setVisible(true);
    window->menuItem(e.name)->setEnabled(true);
  }
  window->EnableExport(true);
  // Checked both ways: an item locked without need fails just as one left usable by mistake.
  for (const QString& name : items)
    EXPECT_EQ(window->menuItem(name)->isEnabled(), !locked.contains(name)) << name.toStdString();
  window->EnableExport(false);
  for (const QString& name : locked) EXPECT_TRUE(window->menuItem(name)->isEnabled()) << name.toStdString();
  // Exactly one call for the lock and one for the unlock. It is checked here because the locks
  // further down add more entries.
  EXPECT_EQ(window->tagTree, (std::vector<bool>{false, true}));
  // Without a database the unlock leaves the Edit menu off.
  CloseCurrentDatabase();
  window->EnableExport(true);
  window->EnableExport(false);
  EXPECT_FALSE(window->menuItem("mEdit")->isEnabled());
  EXPECT_TRUE(window->menuItem("mFile")->isEnabled());
  // An item of the File menu that was off before the lock stays off after it.
  window->menuItem("mUpdate")->setEnabled(false);
  // The unlock has to bring back each item's earlier state and not simply enable all: mUpdate was
  // off and stays off, while mImport was on and comes back.
  window->EnableExport(true);
  EXPECT_TRUE(window->menuItem("mExit")->isEnabled() && window->menuItem("mSwitchDatabase")->isEnabled());
  window->EnableExport(false);
  EXPECT_FALSE(window->menuItem("mUpdate")->isEnabled());
  EXPECT_TRUE(window->menuItem("mImport")->isEnabled());
}

TEST_F(MainCommandsTest, AMenuExportLocksTheFileMenuUntilItEndsOrIsStopped) {
  importFilms(3);
  // The first pass runs to its end and the second is stopped at the first progress report; the
  // menus must be usable again after both.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    // The File menu's commands wait; the menu itself, Exit and Switch Database stay usable.
    MenuWatch watch(window->menuItem("mImport"), window->menuItem("mExit"));
    watch.stop = stop;
    const QString target = user.file(stop ? "stopped.xml" : "collection2.xml");
    answers.answer(target).answer("All");
    trigger("mExportProfilerCollection");
    // front() on an empty vector is undefined, so the test stops here if no progress came. With a
    // second item given, alsoSeen grows together with seen, so one check covers both.
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_FALSE(watch.seen.front());
    EXPECT_TRUE(watch.alsoSeen.front());
    EXPECT_TRUE(window->menuItem("mFile")->isEnabled());
    EXPECT_TRUE(window->menuItem("mImport")->isEnabled());
    EXPECT_TRUE(window->menuItem("mEdit")->isEnabled());
    // Lowers the flag that the watch raised in the stopped pass.
    ProgressAborted = false;
  }
  // Film 3 is the last one imported. Only the file of the completed pass is read; nothing is
  // required of stopped.xml.
  EXPECT_TRUE(readBytes(user.file("collection2.xml")).contains("Film 3"));
}

// ---------------------------------------------------------------- openers

TEST(OpenerGuards, DecideFromTheSelection) {
  SelectedRow none;
  // The id is the part of the key before the bar, so "P1|3" opens P1.
  SelectedRow grouped{true, "P1|3", "Film", ""};
  // A heading has text but no key. mEditProfile stays silent on it, though it refuses with a
  // message when no row is selected at all.
  SelectedRow header{true, "", "Drama", "OrderCategory"};
  // A row with a key but no text. mAssignEps refuses it with a message, whereas with no row it
  // does nothing, the reverse of how mEditProfile treats its two cases.
  SelectedRow blank{true, "P2", "", ""};
  SelectedRow episode{true, "E7", "Pilot", ""};
  struct Case {
    const char* item;
    SelectedRow profile;
    SelectedRow ep;
    const char* currentId;
    const char* seriesId;
    OpenerStep::Kind kind;
    const char* idOrMessage;
  };
  // The items read different parts of the selection: the profile items the profile row,
  // mEditEpisode the episode row, the cast and crew tools the current id, and the series items the
  // series id. mEditUsers needs none of them and opens with an empty id.
  const Case cases[] = {
      {"mEditProfile", none, none, "", "", OpenerStep::Refuse, "Please select a profile or episode first!"},
      {"mEditProfile", header, none, "", "", OpenerStep::Nothing, ""},
      {"mEditProfile", grouped, none, "", "", OpenerStep::Open, "P1"},
      {"mEditProfileContext", none, none, "", "", OpenerStep::Nothing, ""},
      {"mEditProfileContext", header, none, "", "", OpenerStep::Nothing, ""},
      {"mEditProfileContext", grouped, none, "", "", OpenerStep::Open, "P1"},
      {"mEditTVEpisode", grouped, none, "", "", OpenerStep::Nothing, ""},
      {"mEditEpisode", none, episode, "", "", OpenerStep::Open, "E7"},
      {"mEditSeriesMain", none, none, "", "", OpenerStep::Refuse, "Please select a series first!"},
      {"mEditSeriesMain", none, none, "", "S1", OpenerStep::Open, "S1"},
      {"mEditSeries", none, none, "", "S1", OpenerStep::Open, "S1"},
      {"mEditSeries", none, none, "", "", OpenerStep::Refuse, "Please select a series first!"},
      {"mEditCastTool", none, none, "", "", OpenerStep::Nothing, ""},
      {"mEditCrewTool", none, none, "E7", "", OpenerStep::Open, "E7"},
      {"mEditUsers", none, none, "", "", OpenerStep::Open, ""},
      {"mAssignEpisodes", none, none, "", "", OpenerStep::Nothing, ""},
      {"mAssignEpisodes", grouped, none, "", "", OpenerStep::Open, "P1"},
      {"mAssignEps", none, none, "", "", OpenerStep::Nothing, ""},
      {"mAssignEps", blank, none, "", "", OpenerStep::Refuse, "Select profile first!"},
      {"mAssignEps", grouped, none, "", "", OpenerStep::Open, "P1"},
  };
  for (const Case& c : cases) {
    const OpenerStep step = GuardOpener(c.item, {c.profile, c.ep, c.currentId, c.seriesId});
    SCOPED_TRACE(std::string(c.item) + " " + c.profile.key.toStdString());
    EXPECT_EQ(step.kind, c.kind);
    // For a refusal the message is compared, otherwise the id, so a step that does nothing must
    // also carry an empty id.
    EXPECT_EQ(step.kind == OpenerStep::Refuse ? step.message : step.id, c.idOrMessage);
  }
}

TEST_F(MainCommandsTest, GuardsRefuseThroughTheMenusWithTheirTitles) {
  // Nothing earlier in this test enables the item, so it is switched on by hand before it is
  // pressed.
  window->menuItem("mAssignEps")->setEnabled(true);
  trigger("mEditProfile");
  trigger("mEditSeriesMain");
  // A key without text, the row that mAssignEps answers with a message.
  selectRow("P2", "");
  trigger("mAssignEps");
  EXPECT_EQ(messages(), (QStringList{"Select profile or episode: Please select a profile or episode first!",
                                     "Select series: Please select a series first!",
                                     "No Profile Selected: Select profile first!"}));
  EXPECT_TRUE(window->opened.isEmpty());
  // A grouped row opens its profile; the Tools item is modal, the popup's not.
  selectRow("P1|3", "Film");
  trigger("mEditProfile");
  trigger("mAssignEps");
  trigger("mAssignEpisodes");
  // The last digit is the modal flag for "assign", 1 from mAssignEps and 0 from mAssignEpisodes;
  // for "profile" it says whether the id is an episode.
  EXPECT_EQ(window->opened, (QStringList{"profile P1 0", "assign P1 1", "assign P1 0"}));
}

TEST_F(MainCommandsTest, AnOpenerWithoutItsWindowSaysSoAndChangesNothing) {
  window->attached = false;
  // A value unlike the row's E7, so that a failed opening which still moved the current id would
  // show.
  CurrentID = "P9";
  auto* row = new QTreeWidgetItem(window->ui().listEpisodes, QStringList{"Pilot"});
  row->setData(0, NodeKeyRole, "E7");
  window->ui().listEpisodes->setCurrentItem(row);
  row->setSelected(true);
  // The selected episode passes the guard, so the refusal comes from the opener returning false
  // and not from a missing selection.
  trigger("mEditTVEpisode");
  trigger("mEditCurrencies");
  EXPECT_EQ(messages(), (QStringList{"Trovalan: Edit Episode is not available yet.",
                                     "Trovalan: Currencies is not available yet."}));
  EXPECT_EQ(CurrentID, "P9");
  EXPECT_FALSE(CurrentIDIsEpisode);
  window->attached = true;
  trigger("mEditTVEpisode");
  EXPECT_EQ(CurrentID, "E7");
  EXPECT_TRUE(CurrentIDIsEpisode);
  // TearDown leaves this global alone, so it is put back here for the tests that follow.
  CurrentIDIsEpisode = false;
}

TEST_F(MainCommandsTest, AWindowThatFailsToOpenGivesTheMainWindowBack) {
  // mEditCastTool does nothing without a current id, so one is set to let the command reach the
  // opener.
  CurrentID = "P1";
  // The editor disables the main window and its database menus, then fails.
  window->onOpen = [&] {
    window->setEnabled(false);
    window->EnableDBMenues(false);
    // Leaves through open() and the opener into the command, which has to catch it, undo both
    // changes above and show the text.
    throw std::runtime_error("no such profile");
  };
  trigger("mEditCastTool");
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(window->menuItem("mView")->isEnabled());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains("no such profile"));
  // One that reports success but shows nothing leaves no disabled main window either.
  window->onOpen = [&] { window->setEnabled(false); };
  // The opener returns true here, so the command cannot go by the result alone; it has to notice
  // that the main window is disabled with no editor on screen.
  trigger("mEditCrewMapping");
  EXPECT_TRUE(window->isEnabled());
  // Messages add up over the test, as asked is not cleared: one from the exception and one from
  // this step. The shown editor below must leave the count at 2.
  EXPECT_EQ(messages().size(), 2);
  // A shown editor keeps it disabled.
  QDialog editor;
  // The hook holds editor by reference, so it must not run again once this test body has ended.
  window->onOpen = [&] {
    editor.show();
    window->setEnabled(false);
  };
  trigger("mEditCrewMapping");
  EXPECT_FALSE(window->isEnabled());
  EXPECT_EQ(messages().size(), 2);
  editor.close();
}

}  // namespace
