// The built program as a screen reader reaches it: over the accessibility bus,
// from a process of its own (tests/support/screenreader.py, which reads and
// presses as Orca does), on a display of its own. What a click or key cannot
// reach (a window that a modal dialog blocks, a window another window or a
// job disables) takes no press, text or choice from it either, and the
// program goes on; a long job answers the reader while it runs, and File >
// "Exit" or "Switch Database..." pressed by it stops the job as a click does.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "exchange/DatabaseDump.h"
#include "import/ImportExport.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

namespace {

// A private X display, session bus and accessibility bus, the program
// started on them with a user folder of its own, and the reader. Nothing
// else reaches them, whatever runs beside: the display is the session's own
// (the accessibility bus announces itself on the display's root window), the
// session bus starts no service of the system (a service it started would
// take the environment of the test run, its display included), and the
// program and the reader start once the accessibility bus answers, so
// neither looks for it while it starts.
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

  // Holds a job of the program at the step its progress window shows as
  // caption, from when it gets there until the job is stopped: the program
  // waits at its pump there (TRV_TEST_HOLD_STEP), answering as a pump does.
  void holdJobAt(const QString& caption) { writeBytes(holdFile(), caption.toUtf8()); }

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
    if (!display_.waitForStarted(10000) || !waitLine(display_, 60000)) {
      why = "no display: " + QString::fromUtf8(display_.readAllStandardError());
      return false;
    }
    const QString display = ":" + QString::fromUtf8(display_.readLine()).trimmed();
    const QString busConfig = dir_.path() + "/session.conf";
    writeBytes(busConfig, QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                         "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                         "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                                         "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                         "</busconfig>\n")
                              .arg(runtime_)
                              .toUtf8());
    bus_.start(QStringLiteral("/usr/bin/dbus-daemon"), {"--config-file=" + busConfig, "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(10000) || !waitLine(bus_, 60000)) {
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
    const QString a11yAddress = accessibilityBus(address);
    if (a11yAddress.isEmpty()) {
      why = "the accessibility bus does not answer";
      return false;
    }
    // The registry (the reader's desktop) answers before the program asks
    // it to take the program in: it is not started by that request, whose
    // failure the program would not repeat.
    if (!registryAnswers(a11yAddress)) {
      why = "the accessibility registry does not answer";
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
    programEnv.insert("TRV_TEST_HOLD_STEP", holdFile());
    program_.setProcessEnvironment(programEnv);
    program_.setWorkingDirectory(dir_.path());
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(QStringLiteral(TRV_BINARY), {});
    if (!program_.waitForStarted(10000)) {
      why = "the program did not start";
      return false;
    }
    // The program asks the session bus for it (Qt's bridge stays off when
    // given the address); the reader is given it.
    env.insert("AT_SPI_BUS_ADDRESS", a11yAddress);
    reader_.setProcessEnvironment(env);
    reader_.start(QStringLiteral("/usr/bin/python3"), {sourcePath("tests/support/screenreader.py")});
    if (!reader_.waitForStarted(10000)) {
      why = "the reader did not start";
      return false;
    }
    return true;
  }

  // One command to the reader and its answer, without the seconds it took
  // ("ok done", "ok refused", "no missing", ...). The reader ends every
  // command by itself (a wait or gone after its seconds, a call to the
  // program after the reader's own time limit), so the answer is waited for
  // well beyond that: on a loaded machine the answer comes late, not never.
  QString ask(const QString& command) {
    reader_.write((command + "\n").toUtf8());
    int ms = 300000;
    if (command.startsWith(QLatin1String("wait ")) || command.startsWith(QLatin1String("gone ")))
      ms += command.section(QLatin1Char(' '), 1, 1).toInt() * 1000;
    if (!waitLine(reader_, ms)) return "no answer to " + command;
    QString line = QString::fromUtf8(reader_.readLine()).trimmed();
    line.remove(QRegularExpression(QStringLiteral(" \\(\\d+\\.\\d+s\\)$")));
    return line;
  }

  // Whether the element has the state (e.g. "selected", "checked").
  bool has(const QString& what, const QString& state) {
    return ask("states " + what).split(QLatin1Char(' ')).mid(1).contains(state);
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

  // What a failed step leaves to look at: whether the program runs, what it
  // wrote, the applications the reader finds, and where each of the
  // program's threads stands (when gdb is there to tell).
  QString diagnosis() {
    QString text = running() ? "The program runs; its output:\n" : "The program has ended; its output:\n";
    text += output();
    text += "\nThe reader's applications: " + ask("apps") + "\n";
    if (running() && QFileInfo(QStringLiteral("/usr/bin/gdb")).isExecutable()) {
      QProcess gdb;
      gdb.setProcessChannelMode(QProcess::MergedChannels);
      gdb.start(QStringLiteral("/usr/bin/gdb"), {"-p", QString::number(program_.processId()), "-batch", "-nx", "-ex",
                                                  "thread apply all bt 12"});
      if (gdb.waitForFinished(120000))
        text += "Its threads:\n" + QString::fromUtf8(gdb.readAll());
      else
        gdb.kill();
    }
    return text;
  }

 private:
  QString holdFile() const { return dir_.path() + "/hold-step"; }
  // The address of the accessibility bus once its launcher answers on the
  // session bus at address ("" when it does not within a minute).
  static QString accessibilityBus(const QString& address) {
    const QDBusMessage reply = firstAnswer(
        address, QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
        [](const QDBusMessage& m) { return !m.arguments().isEmpty() && !m.arguments().first().toString().isEmpty(); });
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().first().toString() : QString();
  }
  // Whether the registry of the accessibility bus at address answers
  // within a minute (its first call starts it).
  static bool registryAnswers(const QString& address) {
    return firstAnswer(address,
                       QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                                      "org.freedesktop.DBus.Peer", "Ping"),
                       [](const QDBusMessage&) { return true; })
               .type() == QDBusMessage::ReplyMessage;
  }
  // The first reply to the call on the bus at address that is the answer
  // sought (a service started by the call, or by another, answers late),
  // asked again until one is, for a minute at most; else an invalid message.
  static QDBusMessage firstAnswer(const QString& address, const QDBusMessage& call,
                                  const std::function<bool(const QDBusMessage&)>& sought) {
    static int connections = 0;
    const QString name = QStringLiteral("reader-session-%1").arg(++connections);
    QDBusMessage answer;
    {
      QDBusConnection bus = QDBusConnection::connectToBus(address, name);
      QElapsedTimer t;
      t.start();
      while (bus.isConnected() && t.elapsed() < 60000) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ReplyMessage && sought(reply)) {
          answer = reply;
          break;
        }
        QThread::msleep(50);
      }
    }
    QDBusConnection::disconnectFromBus(name);
    return answer;
  }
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

// A collection file of count profiles ("Film <first>", ...), each with a cast of thirty.
QString collectionFile(const QString& path, int count, int first = 1) {
  QString cast = "    <Actors>\r\n";
  for (int a = 1; a <= 30; ++a)
    cast += QStringLiteral("      <Actor FirstName=\"First%1\" MiddleName=\"\" LastName=\"Last%1\" BirthYear=\"0\" "
                           "Role=\"Role %1\" CreditedAs=\"\" Voice=\"False\" Uncredited=\"False\"/>\r\n")
                .arg(a);
  cast += "    </Actors>\r\n";
  QString text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n";
  for (int i = first; i < first + count; ++i)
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

// Runs sql on the collection at path through a connection of the test's own,
// beside the program's (which holds no statement open between its reads).
void executeIn(const QString& path, const QString& sql, const DbParams& params = {}) {
  std::unique_ptr<Database> db = Database::open(path);
  db->executeChecked(sql, params);
}

// A count that goes on until the program's clock (Jet's Now, in whole
// seconds) has passed the given number of seconds after it began: a wait of
// the length the test sets, on a fast machine and a slow one alike.
QString clockWait(const QString& seconds) {
  return "(WITH RECURSIVE tick(t) AS (SELECT DATEADD('s', " + seconds +
         ", NOW()) UNION ALL SELECT t FROM tick WHERE NOW() < t) SELECT count(*) FROM tick)";
}

// A statement's condition that holds once each run of it has waited the
// seconds that the collection's table ReadWait says (none at first): the
// test sets how long each read of a result takes, between the reads.
const QString readWaits = clockWait("(SELECT Seconds FROM ReadWait)") + " > 0";
void addReadWait(const QString& path) {
  executeIn(path, "CREATE TABLE ReadWait (Seconds INTEGER)");
  executeIn(path, "INSERT INTO ReadWait (Seconds) VALUES (0)");
}
void setReadWait(const QString& path, int seconds) {
  executeIn(path, "UPDATE ReadWait SET Seconds = ?", {seconds});
}
// A read that waits this long ends only when the test stops it.
constexpr int kUntilStopped = 3600;

// Reads one value of the collection at path (opened and closed again).
QString valueIn(const QString& path, const QString& sql) {
  TempUserData user(0);
  if (!OpenDatabase(path)) return "not opened";
  const QString value = CurrentDatabase->scalar(sql, {}).toString();
  CloseCurrentDatabase();
  return value;
}

// Whether the file is there within ms.
bool fileWithin(const QString& path, int ms) {
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(path)) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(50);
  }
  return true;
}

// Once the collection list shows, opens Tools > "SQL Queries..." (File >
// Import and Export have items of that name before it) and sends the
// statement as typed; "" when it was sent, else the step that failed (with
// whether the program still runs and what it wrote).
// sent, when given, is started as "Send Query" is pressed.
QString sendQueryAsTyped(ReaderSession& s, const QString& statement, QElapsedTimer* sent = nullptr) {
  const QString send = "press SQL Queries>push button:Send Query";
  const std::pair<QString, QString> steps[] = {
      {"wait 180 table cell:Film 2", "ok"},
      {"press menu item:SQL Queries...#3", "ok done"},
      {"wait 120 SQL Queries>push button:Send Query", "ok"},
      {"settext SQL Queries>text:Enter your SQL query here:=" + statement, "ok done"},
      {send, "ok done"},
  };
  for (const auto& [command, answer] : steps) {
    if (sent && command == send) sent->start();
    const QString got = s.ask(command);
    if (got != answer) return command + ": " + got + "\n" + s.diagnosis();
  }
  return QString();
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
  ASSERT_EQ(s.ask("wait 180 menu item:Edit Profile..."), "ok") << s.diagnosis().toStdString();
  ASSERT_EQ(s.ask("press table cell:Film 2"), "ok done");
  ASSERT_EQ(s.ask("press menu item:Edit Profile..."), "ok done");
  ASSERT_EQ(s.ask("wait 120 Edit Profile>push button:Boxset..."), "ok");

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
  ASSERT_EQ(s.ask("wait 120 Assign Boxset Childs>push button:Cancel"), "ok");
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
  EXPECT_EQ(s.ask("gone 120 dialog:Assign Boxset Childs"), "ok");
  // Free again, the profile editor closes by its own Cancel, the main window's Exit ends the program.
  EXPECT_EQ(s.ask("press Edit Profile>push button:Cancel"), "ok done");
  EXPECT_EQ(s.ask("gone 120 frame:Edit Profile"), "ok");
  EXPECT_EQ(s.ask("press menu item:Exit"), "ok done");
  EXPECT_TRUE(s.endsWithin(120000)) << s.output().toStdString();

  // Nothing was stored.
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM BoxSet"), "0");
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM Profiles"), "3");
  EXPECT_EQ(valueIn(films, "SELECT COUNT(*) FROM SRPInfo WHERE SRPValue = 77.5"), "0");
}

// Beside another window the main window takes from the reader what it takes
// from mouse and keys: nothing while that window disables it (the TV series
// export holds it until it closes; the File menu does not open), everything
// beside the modeless headshot import wizard.
TEST(ScreenReader, BesideAnotherWindowTheMainWindowTakesWhatTheMouseReaches) {
  struct Beside {
    const char* name;
    const char* item;    // the menu item that opens the window
    const char* window;  // its caption
    const char* close;   // the button that closes it
    bool reachable;      // whether mouse and keys reach the main window meanwhile
  };
  const Beside besides[] = {
      {"the TV series export", "TV Series Collection File...#2", "Export Selected TV Series", "Cancel", false},
      {"the headshot import wizard", "Headshot Import Wizard...", "Headshot Import Wizard", "Exit", true},
  };
  // Each press and what it would change: a state of an element, or (no
  // state) the profile editor that opens.
  struct Press {
    const char* what;
    const char* element;
    const char* state;
  };
  const Press presses[] = {
      {"View > Color collection list", "menu item:Color collection list", "checked"},
      {"the Owned tab", "page tab:Owned", "selected"},
      {"a row of the collection list", "table cell:Film 2", "selected"},
      {"Edit > Edit Profile...", "menu item:Edit Profile...", nullptr},
  };
  for (const Beside& b : besides) {
    SCOPED_TRACE(b.name);
    ReaderSession s;
    const QString films = s.folder() + "films.mdb";
    makeCollection(films, collectionFile(s.path("three.xml"), 3));
    writeSettings(s, films);
    START_SESSION(s);
    ASSERT_EQ(s.ask("wait 180 table cell:Film 2"), "ok") << s.diagnosis().toStdString();
    ASSERT_EQ(s.ask(QStringLiteral("press menu item:") + b.item), "ok done");
    const QString window = QString::fromUtf8(b.window) + ">push button:" + b.close;
    ASSERT_EQ(s.ask("wait 120 " + window), "ok");
    for (const Press& p : presses) {
      SCOPED_TRACE(p.what);
      const bool before = p.state && s.has(p.element, p.state);
      EXPECT_EQ(s.ask(QStringLiteral("press ") + p.element), QString(b.reachable ? "ok done" : "ok refused"));
      if (p.state) {
        EXPECT_EQ(s.has(p.element, p.state), b.reachable ? !before : before);
      } else if (b.reachable) {
        EXPECT_EQ(s.ask("wait 120 Edit Profile>push button:Cancel"), "ok");
        EXPECT_EQ(s.ask("press Edit Profile>push button:Cancel"), "ok done");
        EXPECT_EQ(s.ask("gone 120 frame:Edit Profile"), "ok");
      } else {
        EXPECT_EQ(s.ask("find frame:Edit Profile"), "no missing");
      }
    }
    if (!b.reachable) {
      // The File menu is out of reach too; the program goes on.
      EXPECT_EQ(s.ask("press menu item:Switch Database..."), "ok refused");
      EXPECT_EQ(s.ask("press menu item:Exit"), "ok refused");
      EXPECT_TRUE(s.running());
      EXPECT_EQ(s.ask("find dialog:Select Database"), "no missing");
    }
    // The window answers as always; once it is closed, the main window does too.
    EXPECT_EQ(s.ask("press " + window), "ok done");
    EXPECT_EQ(s.ask(QStringLiteral("gone 120 ") + b.window + ">push button:" + b.close), "ok");
    const QString tab = b.reachable ? "page tab:All" : "page tab:Owned";
    EXPECT_EQ(s.ask("press " + tab), "ok done");
    EXPECT_TRUE(s.has(tab, "selected"));
    EXPECT_EQ(s.ask("press menu item:Exit"), "ok done");
    EXPECT_TRUE(s.endsWithin(120000)) << s.output().toStdString();
  }
}

TEST(ScreenReader, ChooserUnderItsNameBoxTakesNoPress) {
  ReaderSession s;
  // A collection in the data folder, none opened: the chooser opens at the start.
  const QString films = s.folder() + "films.mdb";
  makeCollection(films, QString());
  writeSettings(s, QString());
  START_SESSION(s);
  ASSERT_EQ(s.ask("wait 180 Select Database>push button:New"), "ok") << s.diagnosis().toStdString();
  ASSERT_EQ(s.ask("press Select Database>table cell:films"), "ok done");
  ASSERT_EQ(s.ask("press Select Database>push button:New"), "ok done");
  ASSERT_EQ(s.ask("wait 120 New database>push button:OK"), "ok");
  for (const char* button : {"OK", "Delete", "Compact database", "Exit", "New"})
    EXPECT_EQ(s.ask(QStringLiteral("press Select Database>push button:") + button), "ok refused") << button;
  EXPECT_TRUE(s.running());
  // The name box answers as always: its Cancel makes nothing.
  EXPECT_EQ(s.ask("settext New database>text:Enter name of new database:=other"), "ok done");
  EXPECT_EQ(s.ask("press New database>push button:Cancel"), "ok done");
  EXPECT_EQ(s.ask("gone 120 dialog:New database"), "ok");
  EXPECT_EQ(s.ask("press Select Database>push button:Exit"), "ok done");
  EXPECT_TRUE(s.endsWithin(120000)) << s.output().toStdString();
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
  const int total = 1000;
  QTemporaryDir shared;
  const QString collection = collectionFile(shared.path() + "/collection.xml", total);
  // The collection the dump export writes, made once and copied for each case.
  const int creditedProfiles = 20, creditsEach = 100;
  const QString credited = shared.path() + "/credited.mdb";
  makeCreditedCollection(credited, creditedProfiles, creditsEach);
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderSession s;
    const QString films = s.folder() + "films.mdb";
    if (c.job == Job::DumpExport) {
      ASSERT_TRUE(QFile::copy(credited, films));
    } else if (c.job == Job::Import) {
      // Three profiles listed before the import adds the others, each of
      // which takes a second on the program's clock to store: the import runs
      // until the test stops it, however fast the machine.
      makeCollection(films, collectionFile(s.path("three.xml"), 3));
      executeIn(films, "CREATE TRIGGER TakesASecond AFTER INSERT ON Profiles BEGIN SELECT " + clockWait("1") + "; END");
    } else {
      makeCollection(films, QString());
    }
    writeSettings(s, films);
    // A command file whose lines each wait a second; its first line and its
    // last would leave a mark.
    const QString started = s.path("first-line-ran");
    const QString mark = s.path("last-line-ran");
    QString commands = "shellcommand touch " + started + "\r\n";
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
        // The press comes as it writes the credits: the export waits there
        // until the press stops it.
        progressWindow = "Exporting Table CastCrew...";
        s.holdJobAt(progressWindow);
        break;
    }
    START_SESSION(s);
    ASSERT_EQ(s.ask("wait 180 menu item:Edit Profile..."), "ok") << s.diagnosis().toStdString();
    if (c.job == Job::Import) {
      ASSERT_EQ(s.ask("wait 120 table cell:Film 2"), "ok");
      ASSERT_FALSE(s.has("page tab:Owned", "selected"));
      ASSERT_FALSE(s.has("table cell:Film 2", "selected"));
    }
    ASSERT_EQ(s.ask("press menu item:" + item), "ok done");
    ASSERT_EQ(s.ask("wait 120 text:File name:"), "ok");
    ASSERT_EQ(s.ask("settext text:File name:=" + file), "ok done");
    ASSERT_EQ(s.ask("press push button:" + button), "ok done");
    // The job runs: its progress window is read, or the command file's first line has run.
    if (!progressWindow.isEmpty()) {
      ASSERT_EQ(s.ask("wait 120 dialog:" + progressWindow), "ok");
      EXPECT_EQ(s.ask("find " + progressWindow + ">progress bar:Progress"), "ok");
    } else {
      ASSERT_TRUE(fileWithin(started, 120000));
    }
    if (c.job == Job::Import) {
      // The main window waits for the import: its tabs and rows take no
      // press, as they take no click.
      for (const char* element : {"page tab:Owned", "table cell:Film 2"}) {
        EXPECT_EQ(s.ask(QStringLiteral("press ") + element), QString("ok refused")) << element;
        EXPECT_FALSE(s.has(element, "selected")) << element;
      }
    }
    // Exit and Switch Database take the press at once: the job has not
    // ended by itself (the checks below), it stopped.
    ASSERT_EQ(s.ask(c.exit ? "press menu item:Exit" : "press menu item:Switch Database..."), "ok done");
    if (c.exit) {
      EXPECT_TRUE(s.endsWithin(120000)) << "the program did not end during the job\n" << s.output().toStdString();
    } else {
      EXPECT_EQ(s.ask("wait 120 dialog:Select Database"), "ok") << "no chooser during the job";
      EXPECT_TRUE(s.running());
      // The stopped export says so in its progress window, not in a message.
      if (c.job == Job::DumpExport) {
        EXPECT_EQ(s.ask("find dialog:The database export was stopped"), "ok");
      }
      s.stopProgram();
    }
    // The job stopped: what it committed stays, the rest never ran, the collection is whole.
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_EQ(valueIn(films, "PRAGMA integrity_check"), "ok");
    switch (c.job) {
      case Job::Import: EXPECT_LT(valueIn(films, "SELECT COUNT(*) FROM Profiles").toInt(), 3 + total); break;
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

TEST(ScreenReader, ExitAndSwitchPressedDuringALongQueryStopIt) {
  struct QueryCase {
    const char* name;
    const char* sql;
    bool exit;  // File > Exit, else File > Switch Database...
  };
  // A cross join of the credits with themselves four times over, a
  // recursive query that never ends, and a statement that writes every
  // title as it goes through such a join: none ends while the test runs, on
  // any machine (the joins go through 1.6 * 10^13 rows).
  const char* const crossJoin = "SELECT count(*) FROM CastCrew a, CastCrew b, CastCrew c, CastCrew d";
  const char* const recursive = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n";
  const char* const writing = "UPDATE Profiles SET Title = 'changed' FROM CastCrew a, CastCrew b, CastCrew c, CastCrew d";
  const QueryCase cases[] = {
      {"cross join, Exit", crossJoin, true},         {"cross join, Switch Database", crossJoin, false},
      {"recursive query, Exit", recursive, true},    {"recursive query, Switch Database", recursive, false},
      {"writing statement, Exit", writing, true},    {"writing statement, Switch Database", writing, false},
  };
  QTemporaryDir shared;
  const QString credited = shared.path() + "/credited.mdb";
  makeCreditedCollection(credited, 20, 100);
  const QString titles = "SELECT group_concat(Title, '|') FROM (SELECT Title FROM Profiles ORDER BY ProfileID)";
  const QString before = valueIn(credited, titles);
  ASSERT_TRUE(before.startsWith("Film 1|"));
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderSession s;
    const QString films = s.folder() + "films.mdb";
    ASSERT_TRUE(QFile::copy(credited, films));
    writeSettings(s, films);
    START_SESSION(s);
    ASSERT_EQ(sendQueryAsTyped(s, QString::fromUtf8(c.sql)), "");
    // The query runs as a job: its progress window is read, and so is the query window.
    ASSERT_EQ(s.ask("wait 120 dialog:Running the SQL query..."), "ok");
    EXPECT_EQ(s.ask("find Running the SQL query...>progress bar:Progress"), "ok");
    EXPECT_EQ(s.ask("find SQL Queries>push button:Send Query"), "ok");
    // Exit and Switch Database take the press and stop the query within seconds.
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_EQ(s.ask(c.exit ? "press menu item:Exit" : "press menu item:Switch Database..."), "ok done");
    if (c.exit) {
      EXPECT_TRUE(s.endsWithin(60000)) << "the program did not end during the query\n" << s.output().toStdString();
    } else {
      EXPECT_EQ(s.ask("wait 60 dialog:Select Database"), "ok") << "no chooser during the query";
      EXPECT_EQ(s.ask("find dialog:Running the SQL query..."), "no missing");
      EXPECT_TRUE(s.running());
    }
    EXPECT_LT(stopped.elapsed(), 30000);
    s.stopProgram();
    // The collection as it was: nothing the writing statement did stays.
    EXPECT_EQ(valueIn(films, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(valueIn(films, titles), before);
  }
}

// A careless join of 2,000 credits with themselves: four million rows. The
// window shows them within seconds, counted in its caption, and answers
// meanwhile; File > Exit and Switch Database take the press at once.
TEST(ScreenReader, ExitAndSwitchPressedWhileAResultOfMillionsOfRowsShows) {
  QTemporaryDir shared;
  const QString credited = shared.path() + "/credited.mdb";
  makeCreditedCollection(credited, 20, 100);
  for (const bool exit : {true, false}) {
    SCOPED_TRACE(exit ? "Exit" : "Switch Database");
    ReaderSession s;
    const QString films = s.folder() + "films.mdb";
    ASSERT_TRUE(QFile::copy(credited, films));
    writeSettings(s, films);
    START_SESSION(s);
    // The clock starts when the statement is sent, not while the program starts.
    QElapsedTimer shown;
    ASSERT_EQ(sendQueryAsTyped(s, "SELECT a.Name, b.Name FROM CastCrew a, CastCrew b", &shown), "");
    ASSERT_EQ(s.ask("wait 120 frame:SQL Queries (4000000 records)"), "ok") << s.diagnosis().toStdString();
    EXPECT_LT(shown.elapsed(), 30000);
    EXPECT_EQ(s.ask("find SQL Queries (4000000 records)>table cell:Name 100000000"), "ok");
    EXPECT_EQ(s.ask("find SQL Queries (4000000 records)>push button:Send Query"), "ok");
    QElapsedTimer stopped;
    stopped.start();
    ASSERT_EQ(s.ask(exit ? "press menu item:Exit" : "press menu item:Switch Database..."), "ok done");
    if (exit) {
      EXPECT_TRUE(s.endsWithin(60000)) << "the program did not end\n" << s.output().toStdString();
    } else {
      EXPECT_EQ(s.ask("wait 60 dialog:Select Database"), "ok") << "no chooser";
      EXPECT_EQ(s.ask("find frame:SQL Queries (4000000 records)"), "no missing");
      EXPECT_TRUE(s.running());
    }
    EXPECT_LT(stopped.elapsed(), 15000);
    s.stopProgram();
    EXPECT_EQ(valueIn(films, "PRAGMA integrity_check"), "ok");
  }
}

// Nine million rows in an order of their own: each page of them read sorts
// them all again, and the page read at the far end waits on the clock until
// it is stopped. The user scrolls the list to its far end by keys, and
// while that page is read, Esc on the keyboard stops the read, as it stops
// the query: the progress window takes the keyboard when it shows, wherever
// the user (and the mouse) was. The list stays, and says the read stopped.
TEST(ScreenReader, EscStopsAPageReadOfALargeResult) {
  QTemporaryDir shared;
  const QString credited = shared.path() + "/credited.mdb";
  makeCreditedCollection(credited, 30, 100);
  ReaderSession s;
  const QString films = s.folder() + "films.mdb";
  ASSERT_TRUE(QFile::copy(credited, films));
  addReadWait(films);
  writeSettings(s, films);
  START_SESSION(s);
  ASSERT_EQ(sendQueryAsTyped(s, "SELECT a.Name, b.Name FROM CastCrew a, CastCrew b WHERE " + readWaits +
                                    " ORDER BY b.Name || a.Name"),
            "");
  const QString window = "SQL Queries (9000000 records)";
  ASSERT_EQ(s.ask("wait 180 frame:" + window), "ok") << s.diagnosis().toStdString();
  ASSERT_EQ(s.ask("click " + window + ">table:Result"), "ok done");
  setReadWait(films, kUntilStopped);
  ASSERT_EQ(s.ask("key ctrl+End"), "ok done");
  ASSERT_EQ(s.ask("wait 60 dialog:Running the SQL query..."), "ok") << "no page read";
  QElapsedTimer stopped;
  stopped.start();
  ASSERT_EQ(s.ask("key Escape"), "ok done");
  EXPECT_EQ(s.ask("gone 60 dialog:Running the SQL query..."), "ok");
  EXPECT_LT(stopped.elapsed(), 10000);
  EXPECT_EQ(s.ask("text " + window + ">text:Messages"),
            "ok 'Messages' 'Reading the rows was stopped; they are read when the list moves.'");
  EXPECT_TRUE(s.running());
  s.stopProgram();
}

// 200,000 rows of a statement that waits on the clock before its first row
// as long as the test says: each page read runs it anew and shows the
// progress window, which takes the keyboard. When that goes, whether the
// read ended or Esc stopped it, the keyboard is on the cell the user moved
// to and the reader is told of it; each key then moves and is told.
TEST(ScreenReader, KeysMoveAndAreAnnouncedAfterAPageReadShowsItsProgressWindow) {
  ReaderSession s;
  const QString films = s.folder() + "films.mdb";
  makeCollection(films, collectionFile(s.path("three.xml"), 3));
  addReadWait(films);
  writeSettings(s, films);
  START_SESSION(s);
  ASSERT_EQ(sendQueryAsTyped(s, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                "SELECT i AS Row, 'Name ' || i AS Name FROM n WHERE " + readWaits),
            "");
  const QString window = "SQL Queries (200000 records)";
  const QString table = window + ">table:Result";
  const QString cell = window + ">table cell:";
  ASSERT_EQ(s.ask("wait 180 frame:" + window), "ok") << s.diagnosis().toStdString();
  ASSERT_EQ(s.ask("click " + table), "ok done");
  // Stopped: the user stays on the last row's cell, which shows nothing read.
  setReadWait(films, kUntilStopped);
  ASSERT_EQ(s.ask("key ctrl+End"), "ok done");
  ASSERT_EQ(s.ask("wait 60 dialog:Running the SQL query..."), "ok") << "no page read";
  ASSERT_EQ(s.ask("key Escape"), "ok done");
  EXPECT_EQ(s.ask("gone 60 dialog:Running the SQL query..."), "ok");
  EXPECT_EQ(s.ask("focus 30 " + cell), "ok");
  EXPECT_TRUE(s.has(table, "focused"));
  // Moves by keys; Ctrl+End reads the last rows again, to their end, in
  // seconds enough for the reader to see its progress window on a loaded
  // machine.
  setReadWait(films, 10);
  struct Move {
    const char* keys;
    const char* cell;  // the cell then told of
    bool reads;        // behind the progress window
  };
  const Move moves[] = {
      {"ctrl+Home", "1", false}, {"Down", "2", false},           {"ctrl+End", "Name 200000", true},
      {"Left", "200000", false}, {"Up", "199999", false},        {"ctrl+Home", "1", false},
      {"Down", "2", false},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.keys);
    ASSERT_EQ(s.ask(QStringLiteral("key ") + m.keys), "ok done");
    if (m.reads) {
      EXPECT_EQ(s.ask("wait 60 dialog:Running the SQL query..."), "ok") << "no page read";
      EXPECT_EQ(s.ask("gone 120 dialog:Running the SQL query..."), "ok");
    }
    EXPECT_EQ(s.ask("focus 30 " + cell + m.cell), "ok");
    EXPECT_TRUE(s.has(table, "focused"));
  }
  EXPECT_TRUE(s.running());
  s.stopProgram();
}
