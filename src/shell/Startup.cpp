#include "shell/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <cstdlib>
#include <memory>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "core/ValueHelpers.h"
#include "core/XMLEntities.h"
#include "database/DatabaseFiles.h"
#include "database/SchemaUpgrade.h"
#include "database/frmSwitchDatabase.h"
#include "platform/Process.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ScreenReaderBus.h"
#include "shell/ShellWidgets.h"
#include "shell/Shutdown.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "shell/frmSQLUserInput.h"

namespace {
const QString DefaultURLHeadshots = QStringLiteral("https://headshots.trovalan.example.org/");

QString ini(const char* section, const char* key, const QString& def) {
  return GetINIString(QString::fromLatin1(section), QString::fromLatin1(key), def, SettingsFile);
}
void writeIni(const char* section, const char* key, const QString& value) {
  WriteINIString(QString::fromLatin1(section), QString::fromLatin1(key), value, SettingsFile);
}
bool iniFlag(const char* section, const char* key, bool def) {
  bool ok = false;
  const bool v = ToBoolean(ini(section, key, def ? QStringLiteral("True") : QStringLiteral("False")), &ok);
  return ok ? v : def;
}
int iniInt(const char* section, const char* key, int def) {
  return GetINIInt(QString::fromLatin1(section), QString::fromLatin1(key), def, SettingsFile);
}

void setVisible(frmMain& w, const char* item, bool on) {
  if (QAction* a = w.menuItem(QString::fromLatin1(item))) a->setVisible(on);
}

// On Qt's offscreen and minimal platforms nobody sits at the screen.
bool NobodyAtTheScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// Lets the chooser run until it has closed (events with 100 ms pauses).
void waitUntilClosed(QWidget* window) {
  QPointer<QWidget> p(window);
  while (p && p->isVisible() && !TerminationSignal) {
    WaitForEventsUpTo(100);
  }
}
}  // namespace

StartupServices DefaultStartupServices() {
  StartupServices s;
  s.openDatabase = [](const QString& path) { return OpenDatabase(path); };
  s.showDatabaseChooser = [](QWidget* owner) -> QWidget* {
    // Nobody can choose on a screen without a user: the start ends instead of waiting.
    if (NobodyAtTheScreen()) {
      TraceLog(QStringLiteral("frmMain_Load(): no database and nobody to choose one"), TraceLevel::Error);
      return nullptr;
    }
    auto* chooser = new frmSwitchDatabase(owner);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->show();
    return chooser;
  };
  return s;
}

StartupServices& startupServices() {
  static StartupServices s = DefaultStartupServices();
  return s;
}

QString CommandLineOf(const QStringList& arguments) {
  QString line = arguments.mid(1).join(' ');
  line.remove('"');
  return line;
}

CommandLineChoice ReadCommandLine(const QString& commandLine, const QString& lastDatabase) {
  CommandLineChoice c{lastDatabase, QString()};
  QString arg = commandLine;
  arg.remove('"');
  if (arg.isEmpty()) return c;
  if (arg.contains(QStringLiteral(".mdb"), Qt::CaseSensitive)) c.databaseFile = arg;
  else c.commandFile = arg;
  return c;
}

QString FindProgramFolder() {
  const QString exe = QCoreApplication::applicationDirPath() + "/";
  if (QFileInfo::exists(exe + "Settings.ini")) return exe;
  return QStringLiteral(TRV_SOURCE_DIR) + "/";
}

bool Form_Load(frmMain& w, const QString& commandLine) {
  // Random numbers, loading state, the Ctrl key.
  std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
  IsLoading = true;
  const bool ctrl = prompts().ctrlHeld();
  // Folders: the private temporary folder and the user data folder.
  CreateTempDataFolder();
  CreateUserDataFolder();
  if (ProgramFolder.isEmpty()) ProgramFolder = FindProgramFolder();
  // The settings file, copied from the program folder at the first start.
  SettingsFile = UserDataFolder + QStringLiteral("Settings.ini");
  const QString defaults = ProgramFolder + QStringLiteral("Settings.ini");
  if (!QFileInfo::exists(SettingsFile) && !QFileInfo(SettingsFile).isSymLink() && QFileInfo::exists(defaults)) {
    try {
      CopyFileChecked(defaults, SettingsFile);
    } catch (const FileError& e) {
      TraceLog(QStringLiteral("Startup: ") + e.message(), TraceLevel::Error);
    }
  }
  // Database folder and trace level.
  DatabaseFolder = ini("Main", "DatabasePath", UserDataFolder);
  LoadDebugLevel();
  TraceLog(QStringLiteral("frmMain_Load()"), TraceLevel::Enter);
  // The database tables exchange entries.
  setVisible(w, "mExportDatabaseTables", true);
  setVisible(w, "mImportDatabaseTables", true);
  // Audit trail keys, each written back.
  SVNExePath = ini("SVNAudit", "SVNExePath", QString());
  writeIni("SVNAudit", "SVNExePath", SVNExePath);
  SVNAuditEnabled = iniFlag("SVNAudit", "SVNAuditEnabled", false);
  writeIni("SVNAudit", "SVNAuditEnabled", SVNAuditEnabled ? QStringLiteral("1") : QStringLiteral("0"));
  SVNAuditPath = ini("SVNAudit", "SVNAuditPath", QString());
  writeIni("SVNAudit", "SVNAuditPath", SVNAuditPath);
  setVisible(w, "mShowAuditTrail", false);
  setVisible(w, "mSVNAuditTrailDatabase", false);
  SVNTortProcExePath = ini("SVNAudit", "SVNTortProcExePath", QString());
  writeIni("SVNAudit", "SVNTortProcExePath", SVNTortProcExePath);
  // The history is read from the Subversion client itself (an empty
  // SVNExePath: svn on PATH), or TortoiseProc where one is configured.
  const QString svnExe = QString(SVNExePath).remove(QLatin1Char('"')).trimmed();
  const bool viewer = QFileInfo(SVNTortProcExePath).isFile() ||
                      (svnExe.isEmpty() ? !FindProgram(QStringLiteral("svn")).isEmpty() : QFileInfo(svnExe).isFile());
  if (SVNAuditEnabled && viewer) {
    setVisible(w, "mShowAuditTrail", true);
    setVisible(w, "mSVNAuditTrailDatabase", true);
  }
  // Locale.
  InitDecimalSeparator();
  InitLongDateFormat();
  // Splash window; the database menus stay locked until a database is open.
  QPointer<frmSplash> splash = new frmSplash;
  splash->show();
  QApplication::processEvents();
  w.EnableDBMenues(false);
  // The database opened last, or the command line's choice.
  const CommandLineChoice choice = ReadCommandLine(commandLine, ini("Main", "LastDatabase", QStringLiteral("Database")));
  CurrentDatabaseFile = choice.databaseFile;
  // Folders and tables.
  MakeFolder(UserDataFolder + QStringLiteral("Skins"));
  InitXMLEntities();
  // Version and caption.
  const QStringList v = AppVersion.split('.');
  w.setWindowTitle(QStringLiteral("Trovalan v%1.%2").arg(v.value(0), v.value(1)));
  // The headshot server.
  URLHeadshots = ini("Main", "URLHeadshots", DefaultURLHeadshots);
  // Place and size.
  if (ctrl) {
    w.setWindowState(Qt::WindowNoState);
    w.move(PixelsFromTwips(200), PixelsFromTwips(200));
    w.resize(PixelsFromTwips(17000), PixelsFromTwips(11000));
    for (int n = 1; n <= 6; ++n)
      WriteINIString(QStringLiteral("Splitter"), QStringLiteral("Splitter%1").arg(n), QString(), SettingsFile);
  } else {
    const int h = iniInt("Window", "Height", 11000), wd = iniInt("Window", "Width", 17000);
    const int top = iniInt("Window", "Top", 200), left = iniInt("Window", "Left", 200);
    w.resize(PixelsFromTwips(wd), PixelsFromTwips(h));
    w.move(PixelsFromTwips(left), PixelsFromTwips(top));
    switch (iniInt("Window", "WindowState", 0)) {
      case 1: w.setWindowState(Qt::WindowMinimized); break;
      case 2: w.setWindowState(Qt::WindowMaximized); break;
      default: w.setWindowState(Qt::WindowNoState); break;
    }
  }
  // The front cover first; the names of the collection files' locality numbers.
  ShowFrontCover = true;
  InitLocalities();
  // Grid lines.
  if (!ctrl) {
    const auto& u = w.ui();
    u.listSeries->setGridLines(iniFlag("GridLines", "ListCollection", true));
    u.listEpisodes->setGridLines(iniFlag("GridLines", "ListEpisodes", false));
    u.ListCast->setGridLines(iniFlag("GridLines", "ListCast", true));
    u.ListCrew->setGridLines(iniFlag("GridLines", "ListCrew", true));
    u.listAppearences->setGridLines(iniFlag("GridLines", "ListAppearances", false));
  }
  // The folder of the user's own images.
  MakeFolder(UserDataFolder + QStringLiteral("Images"));
  // This version, for the next start's upgrade check.
  writeIni("Main", "Version", AppVersion);
  // The database, or the command file.
  auto& services = startupServices();
  if (choice.commandFile.isEmpty()) {
    const bool exists = QFileInfo::exists(CurrentDatabaseFile);
    bool opened = false;
    try {
      opened = exists && services.openDatabase && services.openDatabase(CurrentDatabaseFile);
    } catch (const std::exception& e) {
      // Said, and the chooser follows: the start never ends in an error.
      TraceLog(QStringLiteral("frmMain_Load(): %1").arg(QString::fromUtf8(e.what())), TraceLevel::Error);
      prompts().message(QString::fromUtf8(e.what()), MsgButtons::OK, MsgIcon::Exclamation);
      CurrentDatabase.reset();
    }
    if (!opened) {
      // No to the question of an old database's upgrade ends the start at once.
      if (exists && UpgradeDeclinedAtStart()) {
        if (splash) splash->close();
        TraceLog(QStringLiteral("frmMain_Load(): database upgrade declined, ending"), TraceLevel::Exit);
        return false;
      }
      if (services.showDatabaseChooser) waitUntilClosed(services.showDatabaseChooser(&w));
      if (!CurrentDatabase) {
        if (splash) splash->close();
        TraceLog(QStringLiteral("frmMain_Load(): no database open, ending"), TraceLevel::Exit);
        return false;
      }
    }
  } else if (services.runCommandFile) {
    services.runCommandFile(choice.commandFile);
  }
  if (splash) splash->close();
  // The overdue loans: the database open has shown them already (when
  // the database asks for it), so they are not listed a second time here.
  IsLoading = false;
  TraceLog(QStringLiteral("frmMain_Load()"), TraceLevel::Exit);
  return true;
}

int RunTrovalan(QApplication& app) {
  Q_UNUSED(app);
  InstallTraceSink();
  InstallInputDialog();
  InstallTerminationSignalHandlers();
  auto w = startupServices().makeMainWindow ? startupServices().makeMainWindow() : std::make_unique<BareMainWindow>();
  setMainWindow(w.get());
  const QString commandLine = CommandLineOf(QCoreApplication::arguments());
  if (!Form_Load(*w, commandLine)) {
    // Nothing is saved; the private temporary folder of this run goes all the same.
    w->shutdownOnClose = false;
    setMainWindow(nullptr);
    RemoveTempDataFolder();
    return 0;
  }
  // A command file may have ended the program already (its "close").
  if (ProgramEndRequested()) {
    setMainWindow(nullptr);
    return TerminationSignal ? 128 + TerminationSignal : 0;
  }
  // Ended by the system while the start ran (a command file's import): the
  // shutdown runs as File > Exit would run it.
  if (TerminationSignal) {
    w->shutdownOnClose = false;
    Form_Unload(*w);
    setMainWindow(nullptr);
    return 128 + TerminationSignal;
  }
  // A command file run where nobody can use the window ends with its last
  // line, as a "close" line would have ended it.
  if (!ReadCommandLine(commandLine, QString()).commandFile.isEmpty() && NobodyAtTheScreen()) {
    TraceLog(QStringLiteral("RunTrovalan(): command file done and nobody at the screen, ending"), TraceLevel::Info);
    w->shutdownOnClose = false;
    Form_Unload(*w);
    setMainWindow(nullptr);
    return 0;
  }
  w->show();
  const int rc = QApplication::exec();
  // Ended by the system: the main loop was left without the window's close.
  if (TerminationSignal && !ProgramEndRequested()) Form_Unload(*w);
  w->shutdownOnClose = false;
  setMainWindow(nullptr);
  return rc;
}

void PrepareWebEngineEnvironment() {
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}
