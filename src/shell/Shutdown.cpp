/*
 * Ends the program in two ways. Unloading the main window stores the settings, closes the
 * database, removes the temporary files and then calls the replaceable EndProgram(). A termination
 * signal only sends a byte through a socket pair; a notifier in the event loop reads it, sets the
 * shared abort state and leaves the loop, without calling CloseTrovalan itself.
 */
#include "shell/Shutdown.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/Trace.h"
#include "database/DatabaseFiles.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
bool endRequested = false;
}

// Returned by reference so that a caller can replace the ending; with an empty function
// CloseTrovalan returns without ending the program.
std::function<void(int)>& EndProgram() {
  static std::function<void(int)> end = [](int code) { QCoreApplication::exit(code); };
  return end;
}

bool ProgramEndRequested() { return endRequested; }

namespace {
void write(const char* section, const QString& key, const QString& value) {
  WriteINIString(QString::fromLatin1(section), key, value, SettingsFile);
}
QString shutdownFlag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
}  // namespace

void Form_Unload(frmMain& w) {
  TraceLog(QStringLiteral("frmMain_Unload()"), TraceLevel::Enter);
  QAction* skin = w.menuItem(QStringLiteral("mSkinEnable"));
  // Put back before CloseTrovalan, because WriteShutdownSettings stores the position the panel has
  // then.
  if (!w.IsTVMode() && skin && skin->isChecked()) w.ui().Split1->setPosition(w.SavedSplit1Position);
  CloseTrovalan(w);
}

void WriteShutdownSettings(frmMain& w) {
  const auto& u = w.ui();
  write("Main", QStringLiteral("LastDatabase"), CurrentDatabaseFile);
  write("Main", QStringLiteral("URLHeadshots"), URLHeadshots);
  write("Settings", QStringLiteral("TraceTranslateableStringsToFile"), shutdownFlag(TraceStrings));
  write("GridLines", QStringLiteral("ListCollection"), shutdownFlag(u.listSeries->GridLines()));
  write("GridLines", QStringLiteral("ListEpisodes"), shutdownFlag(u.listEpisodes->GridLines()));
  write("GridLines", QStringLiteral("ListCast"), shutdownFlag(u.ListCast->GridLines()));
  write("GridLines", QStringLiteral("ListCrew"), shutdownFlag(u.ListCrew->GridLines()));
  write("GridLines", QStringLiteral("ListAppearances"), shutdownFlag(u.listAppearences->GridLines()));
  w.SaveDatabaseSettings();
  const Qt::WindowStates s = w.windowState();
  // Minimized wins when both flags are set, so a minimized window that was maximized is stored as
  // 1.
  const int state = (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
  write("Window", QStringLiteral("WindowState"), QString::number(state));
  // A minimized or maximized window leaves the last stored normal size and position in place.
  if (state == 0) {
    write("Window", QStringLiteral("Height"), QString::number(HeightTwips(&w)));
    write("Window", QStringLiteral("Width"), QString::number(WidthTwips(&w)));
    write("Window", QStringLiteral("Top"), QString::number(TwipsFromPixels(w.y())));
    write("Window", QStringLiteral("Left"), QString::number(TwipsFromPixels(w.x())));
  }
  // A maximized window still stores its splitters; a minimized one does not.
  if (state != 1) {
    const SplitPanel* panels[] = {u.Split1, u.Split2, u.Split3, u.Split4, u.Split5, u.Split6};
    // A panel hidden behind the web pane, or one that leaves a pane too small to use,
    // keeps its stored position: the next start would show that pane squashed.
    for (int n = 1; n <= 6; ++n) {
      const SplitPanel* p = panels[n - 1];
      if (!p->isVisible() || p->Collapses(p->Position())) continue;
      write("Splitter", QStringLiteral("Splitter%1").arg(n), QString::number(p->Position()));
    }
  }
}

void CloseTrovalan(frmMain& w) {
  TraceLog(QStringLiteral("CloseTrovalan()"), TraceLevel::Enter);
  // The settings include the current database's file and its own settings, so they are written
  // before it is closed. While IsLoading is set, the stored ones stay as they are.
  if (!IsLoading) WriteShutdownSettings(w);
  CloseCurrentDatabase();  // notes the change counter for the next open
  if (!TempDataFolder.isEmpty()) {
    for (const char* f : {"HTMLTempNotes.html", "HTMLTempOverview.html", "HTMLTempInfoValue.html"})
      DeleteFile(TempDataFolder + QString::fromLatin1(f));
    RemoveTempDataFolder();
  }
  TraceLog(QStringLiteral("CloseTrovalan()"), TraceLevel::Exit);
  // Set before the call, so that whatever EndProgram() runs already sees ProgramEndRequested() as
  // true.
  endRequested = true;
  if (EndProgram()) EndProgram()(0);
}

namespace {
// The handler writes to end 1 and the notifier reads from end 0.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalSeen = 0;

extern "C" void onTerminationSignal(int sig) {
  // Only the same signal twice in a row counts: SIGINT then SIGTERM sends two bytes, and a further
  // SIGTERM ends the program at once.
  if (signalSeen == sig) {
    // Asked twice: end now, the way the signal ends a program by default.
    std::signal(sig, SIG_DFL);
    // The signal is blocked while its handler runs, so the raised one takes effect when this
    // returns.
    std::raise(sig);
    return;
  }
  signalSeen = sig;
  const char byte = static_cast<char>(sig);
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

void InstallTerminationSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  // Made before the handlers are set, so the handler has a valid end to write to. SOCK_CLOEXEC
  // keeps both ends out of programs started by exec. After a failure, installed stays false and a
  // later call tries again.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    TraceLog(QStringLiteral("InstallTerminationSignalHandlers: no socket pair"), TraceLevel::Error);
    return;
  }
  installed = true;
  // The signal handler only writes a byte; the program reacts in its event loop
  // (the import lets events through after every profile).
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte = 0;
    // Takes one byte, thus one signal, per activation; a byte still waiting activates the notifier
    // again.
    if (::read(signalPipe[0], &byte, 1) != 1) return;
    const int sig = static_cast<unsigned char>(byte);
    TraceLog(QStringLiteral("Ended by signal %1").arg(sig), TraceLevel::Info);
    TerminationSignal = sig;
    ProgressAborted = true;
    // Leaves the main loop (and any modal one) once the running handler returns.
    QCoreApplication::exit(128 + sig);
  });
  struct sigaction sa {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  // Lets interrupted system calls that can be restarted go on instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}
