#pragma once
// The start of the program: folders, "Settings.ini", the trace level, the
// audit-trail keys, the main window's place and grid lines, then the database
// named on the command line or opened last, or a command file.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QApplication;
class QWidget;
class frmMain;

// What the start calls beyond the shell: the database open and the database
// chooser by default, the command-file interpreter (above the shell) as the
// program's main sets it. Tests replace them.
struct StartupServices {
  // Opens a database file (the database open with its messages); true on success.
  std::function<bool(const QString& path)> openDatabase;
  // Shows the database chooser modeless over owner and returns it; the start
  // waits until it has closed.
  std::function<QWidget*(QWidget* owner)> showDatabaseChooser;
  // Runs a command file.
  std::function<void(const QString& file)> runCommandFile;
  // Builds the main window. The program's main sets it to the window that
  // carries every subsystem above the shell (src/mainwin); the default is the
  // bare frame.
  std::function<std::unique_ptr<frmMain>()> makeMainWindow;
};
StartupServices& startupServices();
StartupServices DefaultStartupServices();

// The command line as one argument: the arguments joined by blanks, every
// double quote removed.
QString CommandLineOf(const QStringList& arguments);

struct CommandLineChoice {
  QString databaseFile;  // the database to open
  QString commandFile;   // a command file to run instead ("" for none)
};
// An argument containing ".mdb" (in that case) names the database, any other
// a command file; without one the database opened last is opened.
CommandLineChoice ReadCommandLine(const QString& commandLine, const QString& lastDatabase);

// Where html/ and the default "Settings.ini" are: the executable's folder when
// it holds "Settings.ini", else the source tree.
QString FindProgramFolder();

// The main window's load step. Returns false when the program must end at
// once without saving anything (no database open after the chooser closed).
bool Form_Load(frmMain& w, const QString& commandLine);

// Starts the program and runs it; returns the exit code.
int RunTrovalan(QApplication& app);

// Lets screen readers reach the rendered skin page: the web engine exposes it to
// the accessibility tree when QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY is 1. A value
// the user set stays.
void PrepareWebEngineEnvironment();

// The online data pool's folders when "Settings.ini" names none ([Main]
// "URLTVUpdate" and "URLDataUpdate", without a trailing "/"); the TV data
// window reads them at each opening and writes the value back.
inline const QString DefaultURLTVUpdate = QStringLiteral("https://pool.trovalan.example.org/tv");
inline const QString DefaultURLDataUpdate = QStringLiteral("https://pool.trovalan.example.org/data");
