// The start of the program: folders, the settings file, the keys written back,
// the command line and the Ctrl start.
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "support/AccessibleNames.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "ShellTestSupport.h"

namespace {
// Form_Load runs against FreshHome's recorders: the settings text lands in the program folder's
// "Settings.ini", and the database "opened" is an in-memory one, so the empty Films.mdb is enough.
// The values are then read back from the user's own copy of the file.
TEST(Startup, FirstStartMakesFoldersCopiesSettingsAndWritesKeysBack) {
  FreshHome h("[Main]\r\nDebug=17\r\n[SVNAudit]\r\nSVNExePath=/opt/svn tools/svn\r\nSVNAuditEnabled=True\r\n"
              "SVNAuditPath=/data/audit\r\n[GridLines]\r\nListEpisodes=1\r\n");
  const QString db = h.touch("Films.mdb");
  BareMainWindow w;
  ASSERT_TRUE(Form_Load(w, db));
  EXPECT_EQ(UserDataFolder, h.documents());
  EXPECT_TRUE(QFileInfo(UserDataFolder + "Skins").isDir());
  EXPECT_TRUE(QFileInfo(UserDataFolder + "Images").isDir());
  EXPECT_EQ(SettingsFile, h.documents() + "Settings.ini");
  // The private temporary folder: readable by the user alone.
  const QFileInfo temp(TempDataFolder);
  EXPECT_TRUE(temp.isDir());
  EXPECT_EQ(temp.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
  EXPECT_FALSE(TempDataFolder.startsWith(UserDataFolder));
  // Written back: the trace mask in hexadecimal, the audit keys, the version.
  EXPECT_EQ(h.ini("Main", "Debug"), "0x11");
  EXPECT_EQ(DebugLevel, 17u);
  EXPECT_EQ(h.ini("SVNAudit", "SVNAuditEnabled"), "1");
  EXPECT_EQ(h.ini("SVNAudit", "SVNExePath"), "/opt/svn tools/svn");
  EXPECT_EQ(SVNExePath, "/opt/svn tools/svn");  // a path, never wrapped in quotes
  EXPECT_EQ(h.ini("SVNAudit", "SVNAuditPath"), "/data/audit");
  EXPECT_EQ(h.ini("SVNAudit", "SVNTortProcExePath"), "");
  EXPECT_EQ(h.ini("Main", "Version"), AppVersion);
  EXPECT_TRUE(w.menuItem("mExportDatabaseTables")->isVisible());
  EXPECT_TRUE(w.menuItem("mImportDatabaseTables")->isVisible());
  // The database of the command line was opened; the start is over.
  EXPECT_EQ(h.opened, QStringList{db});
  EXPECT_FALSE(IsLoading);
  // section('.', 0, 1) keeps the first two dot-separated parts, so a version 1.2.3 would show as
  // v1.2.
  EXPECT_EQ(w.windowTitle(), "Trovalan v" + AppVersion.section('.', 0, 1));
  // Grid lines from the file, the others at their defaults.
  EXPECT_TRUE(w.ui().listEpisodes->GridLines());
  // The settings text sets ListEpisodes alone, so this list is on by default and listAppearences
  // is off by default.
  EXPECT_TRUE(w.ui().listSeries->GridLines());
  EXPECT_FALSE(w.ui().listAppearences->GridLines());
  // The temporary folder lies outside the home folder and FreshHome's destructor does not remove
  // it, so a test that ran Form_Load has to do it.
  RemoveTempDataFolder();
}

TEST(Startup, WithoutDefaultsTheStartRunsOnDefaultsAndCreatesTheFile) {
  // The false leaves the program folder without a "Settings.ini", so there is nothing to copy and
  // the values below come from the code's own defaults.
  FreshHome h(QByteArray(), false);
  BareMainWindow w;
  Form_Load(w, h.touch("a.mdb"));
  EXPECT_EQ(h.ini("Main", "Debug"), "0x1");
  EXPECT_EQ(h.ini("SVNAudit", "SVNAuditEnabled"), "0");
  EXPECT_EQ(h.ini("Main", "Version"), AppVersion);
  RemoveTempDataFolder();
}

TEST(Startup, CommandLineTable) {
  struct Case {
    const char* line;
    const char* wantDatabase;
    const char* wantCommandFile;
  };
  // The two results are independent: a line with lower-case ".mdb" replaces the last database, and
  // other text becomes the command file while "Last.mdb" stays. The match is case-sensitive, so
  // FILMS.MDB counts as a command file. Surrounding quotes are dropped in both cases.
  const Case cases[] = {
      {"", "Last.mdb", ""},
      {"/data/Films.mdb", "/data/Films.mdb", ""},
      {"\"/data/My Films.mdb\"", "/data/My Films.mdb", ""},
      {"/data/FILMS.MDB", "Last.mdb", "/data/FILMS.MDB"},
      {"\"/batch/nightly.txt\"", "Last.mdb", "/batch/nightly.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandLineChoice r = ReadCommandLine(c.line, "Last.mdb");
    EXPECT_EQ(r.databaseFile, c.wantDatabase);
    EXPECT_EQ(r.commandFile, c.wantCommandFile);
  }
  // The program name is skipped and the remaining arguments are joined with a blank, so a path
  // that the shell split at its space comes back whole.
  EXPECT_EQ(CommandLineOf({"trovalan", "/data/My", "Films.mdb"}), "/data/My Films.mdb");
  EXPECT_EQ(CommandLineOf({"trovalan", "\"/data/x.mdb\""}), "/data/x.mdb");
}

TEST(Startup, CommandFileRunsInsteadOfOpeningADatabase) {
  FreshHome h;
  BareMainWindow w;
  // The upper-case ".MDB" inside the name does not make it a database. The load still returns
  // true, although no database is open afterwards.
  EXPECT_TRUE(Form_Load(w, "/batch/NIGHTLY.MDB.txt"));
  EXPECT_EQ(h.commandFiles, QStringList{"/batch/NIGHTLY.MDB.txt"});
  EXPECT_TRUE(h.opened.isEmpty());
  EXPECT_FALSE(w.menuItem("mView")->isEnabled());  // no database: menus stay locked
  RemoveTempDataFolder();
}

TEST(Startup, NoDatabaseShowsTheChooserAndEndsWithoutSaving) {
  FreshHome h;
  BareMainWindow w;
  // Left at its default, closing the window runs the shutdown, as the round-trip test relies on,
  // and that would write the very keys checked for absence below.
  w.shutdownOnClose = false;
  EXPECT_FALSE(Form_Load(w, ""));  // "Database" (the default of LastDatabase) is not a file
  EXPECT_EQ(h.choosersShown, 1);
  EXPECT_TRUE(h.opened.isEmpty());
  // The names are taken from the file itself, so a key written with an empty value would be
  // noticed too.
  const QStringList keys = SettingsKeys(SettingsFile);
  for (const char* never : {"Window/WindowState", "Main/LastDatabase", "Splitter/Splitter1"})
    EXPECT_FALSE(keys.contains(never)) << never;
  RemoveTempDataFolder();
}

TEST(Startup, FailedOpenShowsTheChooser) {
  FreshHome h;
  // The recorder notes the path before it returns false, so the failed attempt still counts as one
  // entry in h.opened, and CurrentDatabase stays empty.
  h.openSucceeds = false;
  BareMainWindow w;
  w.shutdownOnClose = false;
  EXPECT_FALSE(Form_Load(w, h.touch("broken.mdb")));
  EXPECT_EQ(h.opened.size(), 1);
  EXPECT_EQ(h.choosersShown, 1);
  RemoveTempDataFolder();
}

TEST(Startup, CtrlHeldPlacesTheWindowAndEmptiesTheSplitterKeys) {
  FreshHome h("[Window]\r\nTop=3000\r\nLeft=4500\r\nWidth=9000\r\nHeight=6000\r\nWindowState=2\r\n"
              "[Splitter]\r\nSplitter1=5000\r\nSplitter2=1200\r\nSplitter6=900\r\n"
              "[GridLines]\r\nListCollection=1\r\nListEpisodes=1\r\n");
  ScriptedPrompts p;
  // The scripted Ctrl key has to be in force before Form_Load, which decides there whether to use
  // the stored layout. The stored place, the maximized state and the grid lines above all differ
  // from the expected results, so using any of them would show.
  p.ctrl = true;
  ScriptedPrompts::Scope scope(p);
  BareMainWindow w;
  ASSERT_TRUE(Form_Load(w, h.touch("a.mdb")));
  EXPECT_EQ(w.pos(), QPoint(PixelsFromTwips(200), PixelsFromTwips(200)));
  EXPECT_EQ(w.size(), QSize(PixelsFromTwips(17000), PixelsFromTwips(11000)));
  EXPECT_EQ(w.windowState(), Qt::WindowNoState);
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(h.ini("Splitter", QString("Splitter%1").arg(n)), "") << n;
  EXPECT_FALSE(w.ui().listSeries->GridLines());
  EXPECT_FALSE(w.ui().listEpisodes->GridLines());
  // The panels open at their default shares.
  w.shutdownOnClose = false;
  // The panels get their real sizes when the window is laid out, so the shares are compared after
  // showing it. A Split1 9000 twips wide would have its bar at 0.45 * 9000 = 4050; the tolerance
  // of 1 absorbs rounding to whole twips.
  w.show();
  EXPECT_NEAR(w.ui().Split1->Position(), 0.45 * WidthTwips(w.ui().Split1), 1);
  EXPECT_NEAR(w.ui().Split6->Position(), 0.3 * HeightTwips(w.ui().Split6), 1);
  RemoveTempDataFolder();
}

TEST(Startup, StoredWindowPlaceIsApplied) {
  FreshHome h("[Window]\r\nTop=1500\r\nLeft=3000\r\nWidth=12000\r\nHeight=9000\r\nWindowState=0\r\n");
  BareMainWindow w;
  ASSERT_TRUE(Form_Load(w, h.touch("a.mdb")));
  // The file stores twips, 15 to a pixel here: Left 3000 / 15 = 200 and Top 1500 / 15 = 100. The
  // size follows likewise, 12000 / 15 = 800 by 9000 / 15 = 600.
  EXPECT_EQ(w.pos(), QPoint(200, 100));
  EXPECT_EQ(w.size(), QSize(800, 600));
  RemoveTempDataFolder();
}
}  // namespace

namespace {
// The whole road with a real database file: the start opens it through the
// database open, which loads the view settings into the window; the shutdown
// stores them in the database and the settings file.
TEST(Startup, RealDatabaseRoundTripOfViewSettings) {
  FreshHome h;
  // This has to follow FreshHome, whose constructor installs the recorders; the real services then
  // open the file on disk.
  startupServices() = DefaultStartupServices();
  const QString path = h.home.path() + "/Films.mdb";
  ASSERT_TRUE(CreateDatabase(path));
  // CreateDatabase leaves the new database open. It is closed so that Form_Load does the opening
  // itself.
  CloseCurrentDatabase();
  {
    BareMainWindow w;
    // The database open reaches the window through this pointer, so it is set before Form_Load and
    // cleared before the local window goes out of scope.
    setMainWindow(&w);
    ASSERT_TRUE(Form_Load(w, path));
    ASSERT_TRUE(CurrentDatabase);
    EXPECT_EQ(CurrentDatabaseFile, QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(w.menuItem("mView")->isEnabled());
    // A database that has never been opened gets every default.
    EXPECT_TRUE(w.menuItem("mMovies")->isChecked());
    EXPECT_FALSE(w.menuItem("mTVShows")->isChecked());
    EXPECT_TRUE(w.menuItem("mShowFilter")->isChecked());
    EXPECT_TRUE(w.menuItem("mCrewTreeView")->isChecked());
    EXPECT_TRUE(w.menuItem("mBoxsetView")->isChecked());
    EXPECT_TRUE(w.menuItem("mcolorlist")->isChecked());
    EXPECT_FALSE(w.menuItem("mSkinEnable")->isChecked());
    EXPECT_TRUE(QFileInfo(HeadshotFolder).isDir());
    EXPECT_EQ(ReadDbInfo("CoverPath", ""), UserDataFolder + "Images/Covers/");
    ASSERT_EQ(w.ui().listSeries->columnCount(), 6);
    EXPECT_EQ(w.ui().listSeries->headerItem()->text(4), "P.Date");
    // The cast and crew lists have their three columns in the stored (default) order.
    ASSERT_EQ(w.ui().ListCast->columnCount(), 3);
    EXPECT_EQ(w.ui().ListCast->headerItem()->text(2), "Position");
    EXPECT_EQ(w.ui().ListCrew->columnCount(), 3);
    w.menuItem("mUseOriginalTitle")->setChecked(true);
    for (const char* type : {"All", "DVD", "Blu-ray"}) w.ui().tabColList->bar()->addTab(type);
    w.ui().tabColList->bar()->setCurrentIndex(2);
    // The user drags the cast list's Role column in front of Name (which a
    // screen reader still reads in the list's own order).
    w.ui().ListCast->header()->moveSection(1, 0);
    AllowHeaderReadInModelOrder(w.ui().ListCast);
    w.menuItem("mTVShows")->setChecked(true);
    w.menuItem("mMovies")->setChecked(false);
    w.show();
    // A copy of the path, so the check after closing does not depend on what the shutdown does to
    // the global.
    const QString temp = TempDataFolder;
    w.close();  // the shutdown
    EXPECT_FALSE(CurrentDatabase);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(h.ini("Main", "LastDatabase"), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(h.ini("Window", "WindowState"), "0");
    EXPECT_NE(h.ini("Splitter", "Splitter1"), "");
    setMainWindow(nullptr);
  }
  // The next start, without a command line, opens the same database with the stored checks.
  BareMainWindow again;
  setMainWindow(&again);
  for (const char* type : {"All", "DVD", "Blu-ray"}) again.ui().tabColList->bar()->addTab(type);
  // With an empty command line the path comes from Main/LastDatabase, which the shutdown above
  // wrote. The tabs are added before the load so that a stored selection would have a tab to land
  // on.
  ASSERT_TRUE(Form_Load(again, ""));
  EXPECT_TRUE(again.menuItem("mUseOriginalTitle")->isChecked());
  // Column numbers are stored counting from 1: Role (index 1) now stands first and Name (index 0)
  // second, giving 2,1,3. The untouched crew list gives 1,2,3.
  EXPECT_EQ(ReadDbInfo("CastOrderColumns", ""), "2,1,3");
  EXPECT_EQ(ReadDbInfo("CrewOrderColumns", ""), "1,2,3");
  EXPECT_EQ(again.ui().ListCast->header()->visualIndex(1), 0);
  EXPECT_EQ(again.ui().ListCast->header()->visualIndex(0), 1);
  EXPECT_EQ(again.ui().ListCrew->header()->visualIndex(0), 0);
  EXPECT_TRUE(again.IsTVMode());
  EXPECT_FALSE(again.menuItem("mMovies")->isChecked());
  // TV mode has no collection-type tab to restore; movies mode selects the stored one.
  EXPECT_EQ(ReadDbInfo("TabColList", ""), "3");
  EXPECT_EQ(again.ui().tabColList->bar()->currentIndex(), 0);
  again.shutdownOnClose = false;
  setMainWindow(nullptr);
  // Written while the database is still open, this turns off the stored TV mode, so the third
  // start comes up in movies mode and turns the stored 3 back into index 2.
  WriteDbInfo("ViewTVShows", "0", "");
  CloseCurrentDatabase();
  BareMainWindow movies;
  setMainWindow(&movies);
  for (const char* type : {"All", "DVD", "Blu-ray"}) movies.ui().tabColList->bar()->addTab(type);
  ASSERT_TRUE(Form_Load(movies, ""));
  EXPECT_EQ(movies.ui().tabColList->bar()->currentIndex(), 2);
  movies.shutdownOnClose = false;
  setMainWindow(nullptr);
  CloseCurrentDatabase();
  RemoveTempDataFolder();
}
}  // namespace

namespace {
// The database open re-captions the window through its translation table; the
// settings dialog's switch brings the design captions back.
TEST(Startup, OpeningATranslatedDatabaseTranslatesTheMenus) {
  FreshHome h;
  startupServices() = DefaultStartupServices();
  const QString path = h.home.path() + "/Filme.mdb";
  ASSERT_TRUE(CreateDatabase(path));
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('File', 'Datei')");
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Genres', 'Genre')");
  // This row matches text typed into a field, not a caption; the title field must keep
  // "Casablanca" after the load.
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Casablanca', 'Haus')");
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Role', 'Rolle')");
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Title', 'Titel')");
  // Together with the 'Title' row this shows that whole strings are matched: "Episode Title"
  // becomes "Folge", not "Episode Titel".
  CurrentDatabase->execute("INSERT INTO Translation (OriginalString, UserString) VALUES ('Episode Title', 'Folge')");
  WriteDbInfo("UseUserDefinedStrings", "1");
  CloseCurrentDatabase();
  BareMainWindow w;
  w.shutdownOnClose = false;
  w.findChild<QLineEdit*>("textTitle")->setText("Casablanca");
  ASSERT_TRUE(Form_Load(w, path));
  EXPECT_EQ(w.menuItem("mFile")->text(), "Datei");
  EXPECT_EQ(w.findChild<QGroupBox*>("frameGenres")->title(), "Genre");
  EXPECT_EQ(w.findChild<QLineEdit*>("textTitle")->text(), "Casablanca");
  EXPECT_EQ(w.menuItem("mView")->text(), "View");  // no row: the design text
  // The column captions of the cast, crew and episode lists pass through the same table.
  EXPECT_EQ(w.ui().ListCast->headerItem()->text(1), "Rolle");
  EXPECT_EQ(w.ui().ListCrew->headerItem()->text(0), "Name");
  EXPECT_EQ(w.ui().listSeries->headerItem()->text(0), "Titel");
  EXPECT_EQ(w.ui().listEpisodes->headerItem()->text(1), "Folge");
  // The database is still open with its rows in place, so the return to "File" and "Genres" comes
  // from this switch and the call after it.
  UseUserDefinedStrings = false;
  w.TranslateMainWindow(false);
  EXPECT_EQ(w.menuItem("mFile")->text(), "File");
  EXPECT_EQ(w.findChild<QGroupBox*>("frameGenres")->title(), "Genres");
  setMainWindow(nullptr);
  CloseCurrentDatabase();
  RemoveTempDataFolder();
}
}  // namespace

namespace {
TEST(Startup, TraceMaskWithBit31StartsANewTraceLog) {
  FreshHome h("[Main]\r\nDebug=0x80000003\r\n");
  // The start would make this folder itself, but the old log has to be there before Form_Load
  // runs.
  QDir().mkpath(h.documents());
  QFile old(h.documents() + "Debug.log");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("line of an earlier run\r\n");
  old.close();
  BareMainWindow w;
  ASSERT_TRUE(Form_Load(w, h.touch("a.mdb")));
  // 0x80000003 is bit 31 plus the mask 3. Bit 31 is kept when the value is written back, so it
  // takes effect again at the next start.
  EXPECT_EQ(h.ini("Main", "Debug"), "0x80000003");
  QFile log(h.documents() + "Debug.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_FALSE(text.contains("earlier run"));
  EXPECT_TRUE(text.contains("frmMain_Load()"));
  // DebugLevel is a global that FreshHome does not reset; left set, it would keep tracing on for
  // later tests in the same process.
  DebugLevel = 0;
  RemoveTempDataFolder();
}
}  // namespace

TEST(Startup, WebPaneIsExposedToScreenReadersUnlessTheUserChose) {
  const QByteArray saved = qgetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
  // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
  // needed to restore the right state at the end.
  const bool wasSet = qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
  struct Case { const char* before; const char* after; };
  // A null "before" means the variable is unset, the one case where the call supplies "1"; an
  // existing "0" or "1" stays as it is.
  for (const Case c : {Case{nullptr, "1"}, Case{"0", "0"}, Case{"1", "1"}}) {
    SCOPED_TRACE(c.before ? c.before : "unset");
    if (c.before) qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", c.before);
    else qunsetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    PrepareWebEngineEnvironment();
    EXPECT_EQ(qgetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"), QByteArray(c.after));
  }
  if (wasSet) qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", saved);
  else qunsetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
}
