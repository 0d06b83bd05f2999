// The built program run as a user runs it without a screen: a fresh home
// folder, a command file on the command line, the offscreen platform. The
// program must do the file's work, report its failing lines, and end by
// itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>

#include "core/INIFile.h"
#include "import/ImportFixture.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
struct ProgramRun {
  QTemporaryDir dir;
  QString home, tmp, userData;
  bool finished = false;
  int exitCode = -1;
  QString standardError;

  ProgramRun() {
    home = dir.path() + "/home";
    tmp = dir.path() + "/tmp";
    userData = home + "/Documents/Trovalan/";
    QDir().mkpath(userData);
    QDir().mkpath(tmp);
    // Errors traced to Debug.log.
    writeBytes(userData + "Settings.ini", "[Main]\r\nDebug=1\r\n");
  }
  QString path(const QString& name) const { return dir.path() + "/" + name; }
  QString write(const QString& name, const QString& text) const {
    writeBytes(path(name), text.toUtf8());
    return path(name);
  }
  void run(const QStringList& arguments, const std::function<void(QProcess&)>& whileRunning = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", tmp);
    env.insert("TMPDIR", tmp);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(TRV_BINARY), arguments);
    ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
    if (whileRunning) whileRunning(p);
    finished = p.waitForFinished(60000);
    if (!finished) {
      p.kill();
      p.waitForFinished();
    }
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    standardError = QString::fromUtf8(p.readAllStandardError());
  }
  QString debugLog() const { return QString::fromUtf8(readBytes(userData + "Debug.log")); }
  // The private temporary folders the program left behind.
  QStringList leftTempFolders() const { return QDir(tmp).entryList({"Trovalan-*"}, QDir::Dirs); }
  // A collection "x.mdb" made by a run, holding the profiles "Alpha" and
  // "Beta", with the skin "Plain" for its offline site (no episode pages).
  QString makeSiteCollection() {
    const QString x = path("x.mdb");
    run({write("make.txt", "createdatabase " + x + "\r\nclose\r\n")});
    if (!finished) return x;
    auto db = Database::open(x);
    db->executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium) VALUES "
                       "('Key_1', 'Alpha', 'Alpha', 'Owned', 'DVD'), ('Key_2', 'Beta', 'Beta', 'Owned', 'DVD')");
    db->executeChecked("DELETE FROM DbInfo WHERE InfoName IN ('CurrentSkin', 'HTML_GenerateEpisodeHTML')");
    db->executeChecked("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('CurrentSkin', 'Plain'), "
                       "('HTML_GenerateEpisodeHTML', '0')");
    QDir().mkpath(userData + "Skins/Plain");
    writeBytes(userData + "Skins/Plain/Skin.html", "<html><head></head><body><DP NAME=\"TITLE\"/></body></html>");
    return x;
  }
};
}  // namespace

TEST(ProgramRun, CommandFileDoesItsWorkReportsFailuresAndCloses) {
  ProgramRun r;
  const QString x = r.path("x.mdb"), y = r.path("y.mdb");
  r.write("inner.txt", "createdatabase " + y + "\n");
  const QString commands = r.write("commands.txt",
                                   "createdatabase " + x + "\r\n"
                                   // refused: the database was just opened and holds its lock
                                   "compactdatabase " + x + "\r\n"
                                   "this line names no command\r\n"
                                   "compactdatabse " + x + "\r\n"
                                   "createdatabase " + r.path("no-such-folder/z.mdb") + "\r\n"
                                   "runcommandfile " + r.path("inner.txt") + "\r\n"
                                   // x is no longer open: this time it is compacted
                                   "compactdatabase " + x + "\r\n"
                                   "close\r\n"
                                   "createdatabase " + r.path("never.mdb") + "\r\n");
  r.run({commands});
  ASSERT_TRUE(r.finished) << "the program did not end by itself";
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();

  EXPECT_TRUE(QFileInfo(x).isFile());
  EXPECT_TRUE(QFileInfo(y).isFile());  // the nested file ran
  EXPECT_FALSE(QFileInfo::exists(r.path("never.mdb")));  // nothing runs after "close"
  EXPECT_FALSE(QFileInfo::exists(x + "_bak"));
  EXPECT_FALSE(QFileInfo::exists(r.path("x.ldb")));
  EXPECT_FALSE(QFileInfo::exists(r.path("y.ldb")));

  // The compaction of the open database is refused by its own lock warning.
  EXPECT_EQ(r.standardError.count("Please close all open instances first"), 1) << r.standardError.toStdString();
  // The failing line, once, on standard error and in the trace log, with the line itself.
  const QString failing = "createdatabase " + r.path("no-such-folder/z.mdb");
  EXPECT_EQ(r.standardError.count(failing), 1) << r.standardError.toStdString();
  EXPECT_EQ(r.debugLog().count(failing), 1) << r.debugLog().toStdString();
  // Lines without a command are passed over without a word.
  EXPECT_FALSE(r.standardError.contains("names no command"));
  EXPECT_FALSE(r.standardError.contains("compactdatabse"));
  EXPECT_EQ(r.leftTempFolders(), QStringList());
}

TEST(ProgramRun, CommandFileWithoutCloseEndsAfterItsLastLine) {
  ProgramRun r;
  const QString y = r.path("y.mdb");
  r.run({r.write("commands.txt", "createdatabase " + y + "\n")});
  ASSERT_TRUE(r.finished) << "a headless run without \"close\" waited instead of ending";
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
  EXPECT_TRUE(QFileInfo(y).isFile());
  EXPECT_FALSE(QFileInfo::exists(r.path("y.ldb")));  // the database was closed
  EXPECT_EQ(GetINIString("Main", "LastDatabase", "", r.userData + "Settings.ini"), QFileInfo(y).absoluteFilePath());
  EXPECT_EQ(r.leftTempFolders(), QStringList());
}

TEST(ProgramRun, EndedBySignalItShutsDownAsFileExitDoes) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    ProgramRun r;
    const QString x = r.path("x.mdb");
    r.run({r.write("make.txt", "createdatabase " + x + "\n")});
    ASSERT_TRUE(r.finished);
    // A run killed earlier left its folder behind; it goes at the next start.
    QDir().mkpath(r.tmp + "/Trovalan-Killed");
    writeBytes(r.tmp + "/Trovalan-Killed/.owner.lock", "");

    bool wasRunning = false;
    r.run({x}, [&](QProcess& p) {
      // Wait until the database is open (its lock file is there), then end it as the system does.
      for (int i = 0; i < 300 && !QFileInfo::exists(r.path("x.ldb")); ++i) QThread::msleep(50);
      wasRunning = p.state() == QProcess::Running && QFileInfo::exists(r.path("x.ldb"));
      ::kill(static_cast<pid_t>(p.processId()), sig);
    });
    ASSERT_TRUE(wasRunning) << r.standardError.toStdString();
    ASSERT_TRUE(r.finished) << "the program did not end on the signal";
    EXPECT_EQ(r.exitCode, 128 + sig) << r.standardError.toStdString();
    EXPECT_EQ(r.leftTempFolders(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(r.path("x.ldb")));
    EXPECT_EQ(GetINIString("Main", "LastDatabase", "", r.userData + "Settings.ini"), QFileInfo(x).absoluteFilePath());
  }
}

TEST(ProgramRun, CommandFileWritesTheOfflineSite) {
  ProgramRun r;
  const QString x = r.makeSiteCollection();
  ASSERT_TRUE(r.finished);
  const QString site = r.path("site") + "/";
  QDir().mkpath(site);
  r.run({r.write("site.txt", "opendatabase " + x + "\r\ncreatehtmlcollection " + site + "\r\nclose\r\n")});
  ASSERT_TRUE(r.finished) << "the export waited for someone";
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
  EXPECT_FALSE(r.standardError.contains("does not exist")) << r.standardError.toStdString();
  EXPECT_TRUE(QString::fromUtf8(readBytes(site + "list.html")).contains(">Beta</a>"));
  EXPECT_TRUE(QString::fromUtf8(readBytes(site + "Profiles/1.html")).contains("Alpha"));
  for (const char* name : {"index.html", "iphone.html", "common/0.js", "common/1.js", "Images/blank.png"})
    EXPECT_TRUE(QFileInfo::exists(site + name)) << name;
}

TEST(ProgramRun, CommandFileWritesTheSeasonCreditFiles) {
  ProgramRun r;
  const QString x = r.path("x.mdb");
  r.run({r.write("make.txt", "createdatabase " + x + "\r\nclose\r\n")});
  ASSERT_TRUE(r.finished);
  {
    auto db = Database::open(x);
    db->executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_Inn', 'Inn', 'Inn')");
    db->executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES "
                       "('E1', 'Key_Inn', '1', '1', 'Pilot')");
    db->executeChecked("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, IsCast, IsRegular) VALUES "
                       "('Jane Doe', 'Host', 1, 'E1', 1, 1)");
  }
  const QString plain = r.path("plain") + "/", separated = r.path("separated") + "/";
  r.run({r.write("seasons.txt", "opendatabase " + x + "\r\nexporttvasprofiler3data " + plain +
                                    "\r\nexportTVasProfiler3DataSeparated " + separated + "\r\nclose\r\n")});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
  EXPECT_FALSE(r.standardError.contains("not available")) << r.standardError.toStdString();
  const QString cast = QString::fromUtf8(readBytes(plain + "Inn/1_Cast.xml"));
  EXPECT_TRUE(cast.contains("Doe") && !cast.contains("Main Cast")) << cast.toStdString();
  EXPECT_TRUE(QString::fromUtf8(readBytes(separated + "Inn/1_Cast.xml")).contains("Main Cast"));
  EXPECT_TRUE(QFileInfo::exists(separated + "Inn/1_Crew.xml"));
}

namespace {
const QString kOpenCollectionRefusal =
    "This is a file of the open collection (its database, journal or lock file); it is not written:";

// The device and inode of a file (links followed), to tell a hard link.
std::pair<quint64, quint64> fileIdOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {0, 0};
  return {quint64(st.st_dev), quint64(st.st_ino)};
}
}  // namespace

TEST(ProgramRun, CommandFileExportsNeverWriteOverTheOpenCollection) {
  ProgramRun r;
  const QString films = r.path("films.mdb"), link = r.path("link.mdb"), hard = r.path("hard.mdb");
  QString dvds;
  for (int i = 1; i <= 3; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
  const QString collection =
      r.write("collection.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n");
  // Every export aimed at the open collection: by its path, a link, a hard
  // link, a link named as a packed file, its lock file and its journal.
  QStringList refused;
  for (const char* exportLine : {"exportprofiler3database ", "exportprofiler2database ", "exporttrovalancollection ",
                                 "exportstoreit "})
    for (const QString& target : {films, link, hard}) refused << exportLine + target;
  refused << "exportprofiler3database " + r.path("packed.7z") << "exportstoreit " + r.path("films.ldb")
          << "exportsqltofile " + r.path("films.mdb-journal")
          // links to its journal and write-ahead log, neither made yet
          << "exportprofiler3database " + r.path("j.xml") << "exportprofiler3database " + r.path("w.xml");
  const QString commands = r.write(
      "commands.txt", "createdatabase " + films + "\r\nimportprofilerdatabase " + collection + "\r\n" +
                          "opendatabase " + films + "\r\n" + "shellcommand ln -s " + films + " " + link + "\r\n" +
                          "shellcommand ln -s " + films + " " + r.path("packed.7z") + "\r\n" + "shellcommand ln " +
                          films + " " + hard + "\r\n" + "shellcommand ln -s films.mdb-journal " + r.path("j.xml") +
                          "\r\nshellcommand ln -s films.mdb-wal " + r.path("w.xml") + "\r\n" +
                          "shellcommand cp " + films + " " + r.path("before.mdb") +
                          "\r\n" + refused.join("\r\n") + "\r\nshellcommand cp " + films + " " + r.path("after.mdb") +
                          "\r\n" + "exportprofiler3database " + r.path("out.xml") + "\r\nclose\r\n");
  r.run({commands});
  ASSERT_TRUE(r.finished) << "the program did not end by itself";
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();

  // The collection kept every byte while the exports ran, and each said so
  // once, with its line; the next line ran.
  const QByteArray before = readBytes(r.path("before.mdb"));
  EXPECT_FALSE(before.isEmpty());
  EXPECT_TRUE(before == readBytes(r.path("after.mdb"))) << "the collection file changed";
  EXPECT_EQ(r.standardError.count(kOpenCollectionRefusal), refused.size()) << r.standardError.toStdString();
  for (const QString& line : refused) EXPECT_EQ(r.standardError.count(line + " ->"), 1) << line.toStdString();
  EXPECT_EQ(readBytes(r.path("out.xml")).count("</MediaTypes>"), 3);
  // Every name of it is as it was, and nothing else was made beside it.
  EXPECT_TRUE(QFileInfo(link).isSymLink() && QFileInfo(r.path("packed.7z")).isSymLink());
  EXPECT_EQ(fileIdOf(hard), fileIdOf(films));
  EXPECT_EQ(QDir(r.dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
            QStringList({"after.mdb", "before.mdb", "collection.xml", "commands.txt", "films.mdb", "hard.mdb",
                         "j.xml", "link.mdb", "out.xml", "packed.7z", "w.xml"}));
  EXPECT_TRUE(QFileInfo(r.path("j.xml")).isSymLink() && QFileInfo(r.path("w.xml")).isSymLink());
  // The collection opens as the collection it was, its journal mode too.
  auto db = Database::open(films);
  EXPECT_EQ(db->scalar("PRAGMA quick_check").toString(), "ok");
  EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
  EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 3);
}

TEST(ProgramRun, RunsIntoFoldersTheyFillKeepAHardLinkToTheCollection) {
  ProgramRun r;
  const QString x = r.makeSiteCollection();
  ASSERT_TRUE(r.finished);
  {
    auto db = Database::open(x);
    db->executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_Inn', 'Inn', 'Inn')");
    db->executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES "
                       "('E1', 'Key_Inn', '1', '1', 'Pilot')");
  }
  const QString site = r.path("site") + "/", seasons = r.path("seasons") + "/";
  QDir().mkpath(site);
  const QString commands = r.write("run.txt", "opendatabase " + x + "\r\ncreatehtmlcollection " + site +
                                                  "\r\nexporttvasprofiler3data " + seasons + "\r\nexportstoreit " +
                                                  r.path("storeit.txt") + "\r\nclose\r\n");
  r.run({commands});
  ASSERT_TRUE(r.finished);
  const QString page = site + "Profiles/1.html", cast = seasons + "Inn/1_Cast.xml";
  ASSERT_TRUE(QFileInfo::exists(page) && QFileInfo::exists(cast)) << r.standardError.toStdString();
  // A file of each folder becomes a hard link to the collection; the runs
  // into the folders leave it so, and say so, and the next line runs.
  for (const QString& linked : {page, cast}) {
    QFile::remove(linked);
    ASSERT_EQ(::link(QFile::encodeName(x).constData(), QFile::encodeName(linked).constData()), 0);
  }
  QFile::remove(r.path("storeit.txt"));
  r.run({commands});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 0) << r.standardError.toStdString();
  EXPECT_EQ(fileIdOf(page), fileIdOf(x));
  EXPECT_EQ(fileIdOf(cast), fileIdOf(x));
  EXPECT_EQ(r.standardError.count("Profiles/1.html"), 1) << r.standardError.toStdString();
  EXPECT_EQ(r.standardError.count(kOpenCollectionRefusal + " " + cast), 1) << r.standardError.toStdString();
  EXPECT_TRUE(QFileInfo::exists(r.path("storeit.txt")));
  // The other files were written as ever.
  EXPECT_TRUE(QString::fromUtf8(readBytes(site + "Profiles/2.html")).contains("Beta"));
  auto db = Database::open(x);
  EXPECT_EQ(db->scalar("PRAGMA quick_check").toString(), "ok");
  EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 2);
}

namespace {
// A collection "A.mdb" of three profiles made by a run of r, closed again.
QString makeThreeProfileCollection(ProgramRun& r, const QString& name) {
  QString dvds;
  for (int i = 1; i <= 3; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
  const QString xml = r.write(name + ".xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds +
                                                 "</Collection>\r\n");
  const QString file = r.path(name + ".mdb");
  r.run({r.write("make-" + name + ".txt",
                 "createdatabase " + file + "\r\nimportprofilerdatabase " + xml + "\r\nclose\r\n")});
  return file;
}

// Runs r with a command file that opens collection and holds it (a shell
// command that waits) while whileHeld runs; then the run exports the
// collection to "held-out.xml" and closes. With killed, the run is killed
// instead while it holds the collection, leaving its lock file behind.
void holdOpen(ProgramRun& r, const QString& collection, const std::function<void()>& whileHeld, bool killed = false) {
  const QString held = r.path("held"), go = r.path("go");
  QFile::remove(held);
  QFile::remove(go);
  const QString commands =
      r.write("hold.txt", "opendatabase " + collection + "\r\nshellcommand sh -c \"touch " + held +
                              "; while [ ! -e " + go + " ]; do sleep 0.05; done\"\r\nexportprofiler3database " +
                              r.path("held-out.xml") + "\r\nclose\r\n");
  r.run({commands}, [&](QProcess& p) {
    for (int i = 0; i < 600 && !QFileInfo::exists(held); ++i) QThread::msleep(50);
    if (QFileInfo::exists(held)) whileHeld();
    if (killed) ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    writeBytes(go, "");
  });
}
}  // namespace

TEST(ProgramRun, NoExportWritesOverACollectionAnotherInstanceHoldsOpen) {
  ProgramRun one, two;
  const QString a = makeThreeProfileCollection(one, "A");
  const QString b = makeThreeProfileCollection(two, "B");
  ASSERT_TRUE(one.finished && two.finished);
  const QString lock = one.path("A.ldb");
  // Every name of A's files as instance two may give it.
  QFile::link(a, two.path("link.mdb"));
  ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(two.path("hard.mdb")).constData()), 0);
  QFile::link(one.dir.path(), two.path("up"));
  QFile::link(a + "-journal", two.path("journal.xml"));
  QFile::link(a + "-wal", two.path("wal.xml"));
  const QStringList names = {a,
                             two.path("link.mdb"),
                             two.path("hard.mdb"),
                             two.path("up/A.mdb"),
                             QDir(two.dir.path()).relativeFilePath(a),
                             lock,
                             two.path("journal.xml"),
                             two.path("wal.xml")};
  QStringList refused;
  for (const char* exportLine : {"exportprofiler3database ", "exporttrovalancollection ", "exportaliastofile ",
                                 "exportstoreit ", "exportprofiler2database "})
    for (const QString& name : names) refused << exportLine + name;
  const QString commands = two.write("exports.txt", "opendatabase " + b + "\r\n" + refused.join("\r\n") +
                                                        "\r\nexportprofiler3database " + two.path("B-out.xml") +
                                                        "\r\nclose\r\n");
  // Instance one holds A open while instance two runs every export at it.
  QByteArray whileHeld;
  bool lockHeld = false;
  holdOpen(one, a, [&] {
    whileHeld = readBytes(a);
    lockHeld = QFileInfo::exists(lock);
    two.run({commands});
    EXPECT_TRUE(readBytes(a) == whileHeld) << "the collection file changed";
  });
  ASSERT_TRUE(lockHeld) << one.standardError.toStdString();
  ASSERT_TRUE(one.finished && two.finished);
  EXPECT_EQ(two.exitCode, 0) << two.standardError.toStdString();
  // Each export said so once, with its line; the next line ran.
  EXPECT_EQ(two.standardError.count(kOpenCollectionRefusal), refused.size()) << two.standardError.toStdString();
  for (const QString& line : refused) EXPECT_EQ(two.standardError.count(line + " ->"), 1) << line.toStdString();
  EXPECT_EQ(readBytes(two.path("B-out.xml")).count("</MediaTypes>"), 3);
  // Instance one went on with its collection and closed it whole: no
  // journal made through the links, no change of journal mode.
  EXPECT_EQ(one.exitCode, 0) << one.standardError.toStdString();
  EXPECT_FALSE(one.standardError.contains("cannot be written")) << one.standardError.toStdString();
  EXPECT_EQ(readBytes(one.path("held-out.xml")).count("</MediaTypes>"), 3);
  for (const char* left : {"A.ldb", "A.mdb-journal", "A.mdb-wal", "A.mdb-shm"})
    EXPECT_FALSE(QFileInfo::exists(one.path(left))) << left;
  EXPECT_TRUE(QFileInfo(two.path("journal.xml")).isSymLink() && QFileInfo(two.path("wal.xml")).isSymLink());
  EXPECT_EQ(fileIdOf(two.path("hard.mdb")), fileIdOf(a));
  {
    auto db = Database::open(a);
    EXPECT_EQ(db->scalar("PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 3);
  }

  // An instance that has ended (killed while it held A: its lock file stays)
  // holds nothing: the exports write there as the user asks.
  holdOpen(one, a, [] {}, true);
  ASSERT_TRUE(one.finished);
  ASSERT_TRUE(QFileInfo::exists(lock));
  two.run({two.write("ended.txt", "opendatabase " + b + "\r\nexportprofiler3database " + a + "\r\nexportstoreit " +
                                      lock + "\r\nclose\r\n")});
  ASSERT_TRUE(two.finished);
  EXPECT_FALSE(two.standardError.contains(kOpenCollectionRefusal)) << two.standardError.toStdString();
  EXPECT_EQ(readBytes(a).count("</MediaTypes>"), 3);
  EXPECT_FALSE(readBytes(lock).isEmpty());
  EXPECT_FALSE(readBytes(lock).startsWith("Trovalan collection lock"));
}
