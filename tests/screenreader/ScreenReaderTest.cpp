// The built program as a screen reader reaches it: over the accessibility bus,
// from a process of its own (tests/support/screenreader.py, which reads and
// presses as Orca does), on the display of the test run. A window that a
// modal dialog blocks takes no press, text or choice, as it takes no click or
// key, and the program goes on; a long job answers the reader while it runs,
// and File > "Exit" or "Switch Database..." pressed by it stops the job as a
// click does.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "exchange/DatabaseDump.h"
#include "import/ImportExport.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

namespace {

// A private X display, session bus and accessibility bus, the program
// started on them with a user folder of its own, and the reader. The display
// is the session's own because the accessibility bus announces itself on the
// display's root window: two sessions on one display would find each other's.
class ReaderSession {
 public:
  ReaderSession() {
    home_ = dir_.path() + "/home";
    runtime_ = dir_.path() + "/run";
    QDir().mkpath(folder());
    QDir().mkpath(runtime_);
    QFile::setPermissions(runtime_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  ~ReaderSession() {
    if (reader_.state() != QProcess::NotRunning) {
      reader_.write("quit\n");
      reader_.closeWriteChannel();
      if (!reader_.waitForFinished(5000)) reader_.kill();
    }
    stopProgram();
    for (QProcess* p : {&a11y_, &bus_, &display_}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill();
      p->waitForFinished(2000);
    }
  }

  // The program's data folder (settings, collections).
  QString folder() const { return home_ + "/Documents/Trovalan/"; }
  QString path(const QString& name) const { return dir_.path() + "/" + name; }

  // Why the session cannot run here ("" when it can): the display and the
  // system's tools (scripts/setup.sh installs them).
  static QString missing() {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher", "/usr/bin/python3"})
      if (!QFileInfo(QString::fromLatin1(tool)).isExecutable()) return QString::fromLatin1(tool) + " is missing";
    return QString();
  }

  // Starts the buses, the program (its settings name the collection, if
  // any) and the reader; false with the reason in why.
  bool start(QString& why) {
    // Xvfb writes the number of the display it found free once it listens.
    display_.start(QStringLiteral("/usr/bin/Xvfb"),
                   {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
    if (!display_.waitForStarted(10000) || !waitLine(display_, 20000)) {
      why = "no display: " + QString::fromUtf8(display_.readAllStandardError());
      return false;
    }
    const QString display = ":" + QString::fromUtf8(display_.readLine()).trimmed();
    bus_.start(QStringLiteral("/usr/bin/dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(10000) || !waitLine(bus_, 10000)) {
      why = "no session bus: " + QString::fromUtf8(bus_.readAllStandardError());
      return false;
    }
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    env.insert("DISPLAY", display);
    env.remove("XAUTHORITY");
    env.insert("XDG_RUNTIME_DIR", runtime_);
    env.remove("AT_SPI_BUS_ADDRESS");
    a11y_.setProcessEnvironment(env);
    a11y_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {"--launch-immediately"});
    if (!a11y_.waitForStarted(10000)) {
      why = "no accessibility bus";
      return false;
    }
    QProcessEnvironment programEnv = env;
    programEnv.insert("HOME", home_);
    programEnv.remove("XDG_DOCUMENTS_DIR");
    programEnv.insert("XDG_CONFIG_HOME", home_ + "/.config");
    programEnv.insert("TMPDIR", runtime_);
    programEnv.insert("QT_QPA_PLATFORM", "xcb");
    programEnv.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    programEnv.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    program_.setProcessEnvironment(programEnv);
    program_.setWorkingDirectory(dir_.path());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(QStringLiteral(TRV_BINARY), {});
    if (!program_.waitForStarted(10000)) {
      why = "the program did not start";
      return false;
    }
    reader_.setProcessEnvironment(env);
    reader_.start(QStringLiteral("/usr/bin/python3"), {sourcePath("tests/support/screenreader.py")});
    if (!reader_.waitForStarted(10000)) {
      why = "the reader did not start";
      return false;
    }
    return true;
  }

  // One command to the reader and its answer, without the seconds it took
  // ("ok done", "ok refused", "no missing", ...).
  QString ask(const QString& command, int ms = 90000) {
    reader_.write((command + "\n").toUtf8());
    if (!waitLine(reader_, ms)) return "no answer to " + command;
    QString line = QString::fromUtf8(reader_.readLine()).trimmed();
    line.remove(QRegularExpression(QStringLiteral(" \\(\\d+\\.\\d+s\\)$")));
    return line;
  }

  bool running() const { return program_.state() != QProcess::NotRunning; }
  // Waits for the program to end by itself; true when it ended normally (exit code 0).
  bool endsWithin(int ms) {
    if (running() && !program_.waitForFinished(ms)) return false;
    return program_.exitStatus() == QProcess::NormalExit && program_.exitCode() == 0;
  }
  // Ends the program as the system ends it (SIGTERM: it closes its collection), then by force.
  void stopProgram() {
    if (!running()) return;
    program_.terminate();
    if (!program_.waitForFinished(30000)) {
      program_.kill();
      program_.waitForFinished(5000);
    }
  }
  QString output() { return QString::fromUtf8(program_.readAll()); }

 private:
  static bool waitLine(QProcess& p, int ms) {
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine()) {
      if (t.elapsed() > ms || p.state() == QProcess::NotRunning) return p.canReadLine();
      p.waitForReadyRead(100);
    }
    return true;
  }
  QTemporaryDir dir_;
  QString home_, runtime_;
  QProcess display_, bus_, a11y_, program_, reader_;
};

// The settings of a user whose last collection is path ("" none: the chooser
// opens at the start, listing the collections of the data folder).
void writeSettings(const ReaderSession& s, const QString& path) {
  QString text = "[Main]\r\nDatabasePath=" + s.folder() + "\r\n";
  if (!path.isEmpty()) text += "LastDatabase=" + path + "\r\n";
  writeBytes(s.folder() + "Settings.ini", text.toUtf8());
}

// A collection file of count profiles, each with a cast of thirty.
QString collectionFile(const QString& path, int count) {
  QString cast = "    <Actors>\r\n";
  for (int a = 1; a <= 30; ++a)
    cast += QStringLiteral("      <Actor FirstName=\"First%1\" MiddleName=\"\" LastName=\"Last%1\" BirthYear=\"0\" "
                           "Role=\"Role %1\" CreditedAs=\"\" Voice=\"False\" Uncredited=\"False\"/>\r\n")
                .arg(a);
  cast += "    </Actors>\r\n";
  QString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n";
  for (int i = 1; i <= count; ++i)
    text += "  <DVD>\r\n    <ID>" + QString::number(100000 + i) +
            "</ID>\r\n    <MediaTypes><DVD>True</DVD><HDDVD>False</HDDVD><BluRay>False</BluRay></MediaTypes>\r\n"
            "    <UPC>012236115007</UPC>\r\n    <Title>Film " + QString::number(i) + "</Title>\r\n" + cast + "  </DVD>\r\n";
  text += "</Collection>\r\n";
  writeBytes(path, text.toUtf8());
  return path;
}

// A new collection at path with the profiles of file ("" none), closed again.
void makeCollection(const QString& path, const QString& file) {
  TempUserData user(0);
  ASSERT_TRUE(CreateDatabase(path));
  if (!file.isEmpty()) {
    QString error;
    ASSERT_TRUE(ImportProfilerDataCommand(file, error)) << error.toStdString();
  }
  CloseCurrentDatabase();
}

// A new collection at path of count profiles with credits credit rows each,
// written straight into its tables in one transaction, in the order of every
// key, so that each index only grows at its end (seconds, where an import of
// the same size takes minutes); closed again.
void makeCreditedCollection(const QString& path, int count, int credits) {
  TempUserData user(0);
  ASSERT_TRUE(CreateDatabase(path));
  {
    Transaction t(*CurrentDatabase);
    CurrentDatabase->executeChecked(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO Profiles (ProfileID, Medium, Title, SortTitle) "
                       "SELECT 'P' || (100000 + i), 'DVD', 'Film ' || i, 'Film ' || i FROM n")
            .arg(count));
    CurrentDatabase->executeChecked(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, "
                       "IsCast, IsCreditOnly) "
                       "SELECT 'Name ' || (100000000 + i), 'Role ' || (i % %2), 'P' || (100001 + i / %2), i % %2, 0, 0, "
                       "0, 1, 0 FROM n")
            .arg(count * credits - 1)
            .arg(credits));
    t.commit();
  }
  CloseCurrentDatabase();
}

// Reads one value of the collection at path (opened and closed again).
QString valueIn(const QString& path, const QString& sql) {
  TempUserData user(0);
  if (!OpenDatabase(path)) return "not opened";
  const QString value = CurrentDatabase->scalar(sql, {}).toString();
  CloseCurrentDatabase();
  return value;
}

#define START_SESSION(s)                                          \
  do {                                                            \
    ASSERT_EQ(ReaderSession::missing(), QString());               \
    QString why;                                                  \
    ASSERT_TRUE((s).start(why)) << why.toStdString();             \
  } while (false)

}  // namespace

TEST(ScreenReader, WindowsUnderAModalDialogTakeNoPressTextOrChoice) {
  ReaderSession s;
  const QString films = s.folder() + "films.mdb";
  makeCollection(films, collectionFile(s.path("three.xml"), 3));
  writeSettings(s, films);
  START_SESSION(s);
  ASSERT_EQ(s.ask("wait 90 menu item:Edit Profile..."), "ok");
  ASSERT_EQ(s.ask("press table cell:Film 2"), "ok done");
  ASSERT_EQ(s.ask("press menu item:Edit Profile..."), "ok done");
  ASSERT_EQ(s.ask("wait 60 Edit Profile>push button:Boxset..."), "ok");

  struct Refused {
    const char* what;
    const char* command;
  };
  // The main window under the profile editor (which is modal to it).
  const Refused underProfileEditor[] = {
      {"File > Exit", "press menu item:Exit"},
      {"File > Switch Database...", "press menu item:Switch Database..."},
      {"Edit > Remove Profile", "press menu item:Remove Profile"},
      {"a row of the collection list", "press table cell:Film 3"},
  };
  for (const Refused& r : underProfileEditor)
    EXPECT_EQ(s.ask(r.command), "ok refused") << r.what;

  ASSERT_EQ(s.ask("press Edit Profile>push button:Boxset..."), "ok done");
  ASSERT_EQ(s.ask("wait 30 Assign Boxset Childs>push button:Cancel"), "ok");
  // The profile editor and the main window under the box-set editor.
  const Refused underBoxSetEditor[] = {
      {"the profile editor's Save", "press Edit Profile>push button:Save"},
      {"the profile editor's Cancel", "press Edit Profile>push button:Cancel"},
      {"the profile editor's SRP", "settext Edit Profile>text:SRP=77.5"},
      {"File > Exit", "press menu item:Exit"},
  };
  for (const Refused& r : underBoxSetEditor)
    EXPECT_EQ(s.ask(r.command), "ok refused") << r.what;
  // The program goes on, every window still open; the dialog answers as always.
  EXPECT_TRUE(s.running());
  EXPECT_EQ(s.ask("find frame:Edit Profile"), "ok");
  EXPECT_EQ(s.ask("press Assign Boxset Childs>table cell:Film 3"), "ok done");
  EXPECT_EQ(s.ask("press Assign Boxset Childs>push button:Cancel"), "ok done");
  EXPECT_EQ(s.ask("gone 30 dialog:Assign Boxset Childs"), "ok");
  // Free again, the profile editor closes by its own Cancel, the main window's Exit ends the program.
  EXPECT_EQ(s.ask("press Edit Profile>push button:Cancel"), "ok done");
  EXPECT_EQ(s.ask("gone 30 frame:Edit Profile"), "ok");
  EXPECT_EQ(s.ask("press menu item:Exit"), "ok done");
  EXPECT_TRUE(s.endsWithin(60000)) << s.output().toStdString();

  // Nothing was stored.
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM BoxSet"), "0");
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM Profiles"), "3");
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM SRPInfo WHERE SRPValue = 77.5"), "0");
}

TEST(ScreenReader, ChooserUnderItsNameBoxTakesNoPress) {
  ReaderSession s;
  // A collection in the data folder, none opened: the chooser opens at the start.
  const QString films = s.folder() + "films.mdb";
  makeCollection(films, QString());
  writeSettings(s, QString());
  START_SESSION(s);
  ASSERT_EQ(s.ask("wait 90 Select Database>push button:New"), "ok");
  ASSERT_EQ(s.ask("press Select Database>table cell:films"), "ok done");
  ASSERT_EQ(s.ask("press Select Database>push button:New"), "ok done");
  ASSERT_EQ(s.ask("wait 30 New database>push button:OK"), "ok");
  for (const char* button : {"OK", "Delete", "Compact database", "Exit", "New"})
    EXPECT_EQ(s.ask(QStringLiteral("press Select Database>push button:") + button), "ok refused") << button;
  EXPECT_TRUE(s.running());
  // The name box answers as always: its Cancel makes nothing.
  EXPECT_EQ(s.ask("settext New database>text:Enter name of new database:=other"), "ok done");
  EXPECT_EQ(s.ask("press New database>push button:Cancel"), "ok done");
  EXPECT_EQ(s.ask("gone 30 dialog:New database"), "ok");
  EXPECT_EQ(s.ask("press Select Database>push button:Exit"), "ok done");
  EXPECT_TRUE(s.endsWithin(60000)) << s.output().toStdString();
  EXPECT_FALSE(QFileInfo::exists(s.folder() + "other.mdb"));
  EXPECT_TRUE(QFileInfo::exists(films));
}

TEST(ScreenReader, ExitAndSwitchPressedDuringAJobStopIt) {
  enum class Job { Import, CommandFile, DumpExport };
  struct JobCase {
    const char* name;
    Job job;
    bool exit;  // File > Exit, else File > Switch Database...
  };
  const JobCase cases[] = {
      {"import, Exit", Job::Import, true},
      {"import, Switch Database", Job::Import, false},
      {"command file, Exit", Job::CommandFile, true},
      {"command file, Switch Database", Job::CommandFile, false},
      {"dump export, Exit", Job::DumpExport, true},
      {"dump export, Switch Database", Job::DumpExport, false},
  };
  const int total = 4000;
  QTemporaryDir shared;
  const QString collection = collectionFile(shared.path() + "/collection.xml", total);
  // The dump export writes every credit row: this many keep it busy for
  // several seconds (the collection is made once and copied for each case).
  const int creditedProfiles = 2000, creditsEach = 400;
  const QString credited = shared.path() + "/credited.mdb";
  makeCreditedCollection(credited, creditedProfiles, creditsEach);
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderSession s;
    const QString films = s.folder() + "films.mdb";
    if (c.job == Job::DumpExport) {
      ASSERT_TRUE(QFile::copy(credited, films));
    } else {
      makeCollection(films, QString());
    }
    writeSettings(s, films);
    // A command file whose lines each wait a second; its last line would leave a mark.
    const QString mark = s.path("last line ran");
    QString commands;
    for (int i = 0; i < 40; ++i) commands += "shellcommand sleep 1\r\n";
    commands += "shellcommand touch " + mark + "\r\n";
    writeBytes(s.path("commands.txt"), commands.toUtf8());
    // The dump goes into a folder of its own.
    const QString dumpFolder = s.path("dump");
    const QString dump = dumpFolder + "/Backup.xml";
    ASSERT_TRUE(QDir().mkpath(dumpFolder));
    // The menu item that starts the job, the file it is given and the
    // progress window it shows ("" none).
    QString item, file, button = "Open", progressWindow;
    switch (c.job) {
      case Job::Import:
        item = "DVD Profiler Collection File...";
        file = collection;
        progressWindow = "Processing XML...";
        break;
      case Job::CommandFile:
        item = "Run Command File...";
        file = s.path("commands.txt");
        break;
      case Job::DumpExport:
        item = "Database Tables as XML...";
        file = dump;
        button = "Save";
        // The press comes while it writes the credits.
        progressWindow = "Exporting Table CastCrew...";
        break;
    }
    START_SESSION(s);
    ASSERT_EQ(s.ask("wait 90 menu item:Edit Profile..."), "ok");
    ASSERT_EQ(s.ask("press menu item:" + item), "ok done");
    ASSERT_EQ(s.ask("wait 30 text:File name:"), "ok");
    ASSERT_EQ(s.ask("settext text:File name:=" + file), "ok done");
    ASSERT_EQ(s.ask("press push button:" + button), "ok done");
    // The job runs: its progress window is read, or the main window waits for the command file.
    if (!progressWindow.isEmpty()) {
      ASSERT_EQ(s.ask("wait 60 dialog:" + progressWindow), "ok");
      EXPECT_EQ(s.ask("find " + progressWindow + ">progress bar:Progress"), "ok");
    } else {
      ASSERT_EQ(s.ask("sleep 2"), "ok");
    }
    QElapsedTimer sincePress;
    sincePress.start();
    ASSERT_EQ(s.ask(c.exit ? "press menu item:Exit" : "press menu item:Switch Database..."), "ok done");
    EXPECT_LT(sincePress.elapsed(), 15000) << "the press waited for the job";
    if (c.exit) {
      EXPECT_TRUE(s.endsWithin(30000)) << "the program did not end during the job\n" << s.output().toStdString();
    } else {
      EXPECT_EQ(s.ask("wait 30 dialog:Select Database"), "ok") << "no chooser during the job";
      EXPECT_TRUE(s.running());
      // The stopped export says so in its progress window, not in a message.
      if (c.job == Job::DumpExport) {
        EXPECT_EQ(s.ask("find dialog:The database export was stopped"), "ok");
      }
      s.stopProgram();
    }
    EXPECT_LT(sincePress.elapsed(), 45000);
    // The job stopped: what it committed stays, the rest never ran, the collection is whole.
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_EQ(valueIn(films, "PRAGMA integrity_check"), "ok");
    switch (c.job) {
      case Job::Import: EXPECT_LT(valueIn(films, "SELECT COUNT(*) FROM Profiles").toInt(), total); break;
      case Job::CommandFile: break;
      case Job::DumpExport: {
        // No dump, not even a part of one, and the collection as it was.
        EXPECT_FALSE(QFileInfo::exists(dump));
        EXPECT_EQ(QDir(dumpFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM CastCrew").toInt(), creditedProfiles * creditsEach);
        // Stopped in the credits, to close the collection.
        const QString trace = QString::fromUtf8(readBytes(s.folder() + "Debug.log"));
        EXPECT_TRUE(trace.contains(QStringLiteral("ExportTables: stopped in table %1 of %2 (the program ends or another "
                                                  "database opens); %3 was left as it was")
                                       .arg(DumpTableOrder().indexOf("CastCrew") + 1)
                                       .arg(DumpTableOrder().size())
                                       .arg(dump)))
            << trace.toStdString();
        break;
      }
    }
  }
}
