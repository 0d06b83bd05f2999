// Every writer of a file the user named writes it whole or not at all: a run
// stopped by its own Stop or by what switches the collection (or ends the
// program), or failed by a full disk, leaves the name as it was (an earlier
// file keeps its bytes, a free name stays free) and says so; only a whole
// file is packed. The writers of a file per item keep each file whole.
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <optional>
#include <sys/stat.h>

#include "TVDataFixture.h"
#include "core/LongJob.h"
#include "core/NullMainWindow.h"
#include "core/Progress.h"
#include "support/FakePacker.h"
#include "support/UserStopProgress.h"
#include "database/CrewMapping.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/SideFiles.h"
#include "export/Profiler2Export.h"
#include "export/ExportRun.h"
#include "export/Profiler3Export.h"
#include "export/StoreItExport.h"
#include "export/TrovalanCollection.h"
#include "tvdata/SeasonCreditFiles.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVDataRun.h"
#include "tvdata/TVSeriesFile.h"

namespace {

// Stops the run as the user does when the bar reaches `at`.
struct WriterStopper : UserStopProgress {
  int at = 0;
  WriterStopper() = default;
  WriterStopper(int stopAt, bool bySwitch) : UserStopProgress(bySwitch), at(stopAt) {}
  void SetValue(int v) override {
    if (at > 0 && !stopped && v == at) stopNow();
  }
};

struct WholeFileWriters : TVDataTest {
  NullMainWindow window;
  void SetUp() override {
    TVDataTest::SetUp();
    setMainWindow(&window);
    LoadCrewMapping();
    // Six profiles and three series of three seasons, each large enough
    // that a write of it passes the size limit of the full-disk cases.
    for (int p = 1; p <= 6; ++p) {
      const QString id = QStringLiteral("P%1").arg(p);
      sql("INSERT INTO Profiles (ProfileID, Title, Medium, ProdYear) VALUES (?, ?, 'DVD', 2000)", {id, "Film " + id});
      for (int c = 1; c <= 60; ++c)
        sql("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast) VALUES (?, ?, 'A rather long role name', ?, 1)",
            {id, QStringLiteral("Actor number %1 of %2").arg(c).arg(id), c});
    }
    for (int s = 1; s <= 3; ++s) {
      const QString series = QStringLiteral("Key_S%1").arg(s);
      sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES (?, ?, ?)", {series, "Show " + series, "Show"});
      for (int season = 1; season <= 3; ++season) {
        const QString episode = QStringLiteral("E%1_%2").arg(s).arg(season);
        sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, ?, '1', ?)",
            {episode, series, QString::number(season), "Episode " + episode});
        for (int c = 1; c <= 60; ++c)
          sql("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, IsCast) VALUES (?, 'A rather long role name', ?, ?, ?)",
              {QStringLiteral("Guest number %1 of %2").arg(c).arg(episode), c, episode, c % 2});
      }
    }
    for (int i = 1; i <= 200; ++i) {
      const QString n = QString::number(i);
      sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES ('Prize', 2000, ?, ?, 1, ?)",
          {"Category " + n, "Film " + n, "A nominee with a long name " + n});
      sql("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)",
          {"An alias name number " + n, "A common name number " + n});
      sql("INSERT INTO Translation (OriginalString, UserString) VALUES (?, ?)",
          {"An original text number " + n, "Ein übersetzter Text Nummer " + n});
      sql("INSERT INTO SQLQueries (Name, SQLStatement) VALUES (?, ?)",
          {"Query " + n, "SELECT * FROM Profiles WHERE Title LIKE '*" + n + "*' ORDER BY Title"});
    }
    for (int p = 1; p <= 6; ++p)
      for (int k = 0; k <= 40; ++k)
        sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES (?, ?, ?)",
            {QStringLiteral("P%1").arg(p), k == 0 ? QStringLiteral("IMDb") : QStringLiteral("Note %1").arg(k),
             QStringLiteral("tt%1 ").arg(p) + QString(2000, QLatin1Char('x'))});
  }
  void TearDown() override {
    ProgressAborted = false;
    setMainWindow(nullptr);
    TVDataTest::TearDown();
  }
  static QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Every file below folder (relative path -> bytes).
  static QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
      for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f.isDir()) walk(f.filePath());
        else out.insert(root.relativeFilePath(f.filePath()), readBytes(f.filePath()));
      }
    };
    walk(folder);
    return out;
  }
};

// A writer of one file, and the bar values at which a stop comes (one item
// written, most written).
struct OneFileWriter {
  const char* name;
  const char* fileName;
  std::vector<int> stops;
  std::function<bool(const QString&)> run;
};

std::vector<OneFileWriter> oneFileWriters() {
  const QStringList series = {"Key_S1", "Key_S2", "Key_S3"};
  const QStringList profiles = {"P1", "P2", "P3", "P4", "P5", "P6"};
  return {
      {"3.x collection", "Collection.xml", {1, 5}, [](const QString& f) { return ExportProfiler3Database(f, "All"); }},
      {"2.x collection", "Collection.xml", {1, 5}, [](const QString& f) { return ExportProfilerDatabase(f, "All"); }},
      {"own collection", "Collection.xml", {1, 5}, [](const QString& f) { return ExportTrovalanCollection(f); }},
      {"own collection packed", "Collection.7z", {3}, [](const QString& f) { return ExportTrovalanCollection(f); }},
      {"chosen profiles", "Chosen.xml", {2},
       [profiles](const QString& f) { return ExportSingleProfiles(f, profiles.mid(0, 5), TVDataMode::ExportTrovalan); }},
      {"StoreIt", "StoreIt.txt", {1, 5}, [](const QString& f) { return ExportStoreIt(f); }},
      {"TV series", "Series.xml", {1, 2}, [series](const QString& f) { return ExportTVSeries(f, true, series); }},
      {"TV series packed", "Series.7z", {2}, [series](const QString& f) { return ExportTVSeries(f, true, series); }},
  };
}

}  // namespace

// Stopped at a few moments, by its own Stop or by a switch, every writer of
// one file leaves the name as it was: an earlier file keeps its bytes, a free
// name stays free, no file of the run stays beside it, nothing is packed and
// nothing says "Finished!". The user is told which file: by a message after
// the Stop; in the progress window and the trace when the program goes on to
// switch or end, which no message may hold up.
TEST_F(WholeFileWriters, AStoppedRunLeavesTheChosenNameAsItWas) {
  const QString folder = user.file("out");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const OneFileWriter& w : oneFileWriters()) {
    const bool packed = QString(w.fileName).endsWith(".7z");
    if (packed && SevenZipProgram().isEmpty()) continue;
    const QString target = folder + "/" + w.fileName;
    // The earlier file: a whole export of an earlier run (packed: a real archive).
    QFile::remove(target);
    ASSERT_TRUE(w.run(target)) << w.name;
    const QByteArray earlier = readBytes(target);
    ASSERT_FALSE(earlier.isEmpty()) << w.name;
    for (const int at : w.stops)
      for (const bool bySwitch : {false, true})
        for (const bool fileThere : {true, false}) {
          SCOPED_TRACE(std::string(w.name) + ", stopped at " + std::to_string(at) +
                       (bySwitch ? " by a switch" : " by its Stop") + (fileThere ? ", a file there" : ", a free name"));
          QFile::remove(target);
          if (fileThere) {
            ASSERT_TRUE(writeBytes(target, earlier));
          }
          prompts.asked.clear();
          {
            WriterStopper p(at, bySwitch);
            EXPECT_FALSE(w.run(target));
            ASSERT_TRUE(p.stopped);
            EXPECT_FALSE(LongJobRunning());
            EXPECT_FALSE(p.unloaded) << "a stopped export is no \"Finished!\"";
            const QString said = "The export was stopped; no file was written.";
            const QString state =
                (fileThere ? "The file keeps what it held before: " : "No file was made: ") + target;
            if (bySwitch) {
              EXPECT_EQ(messages(), QStringList());
              EXPECT_FALSE(p.closed);
              EXPECT_TRUE(p.failed);
              EXPECT_EQ(p.infos.value(p.infos.size() - 1), said + " " + state) << p.infos.join(" | ").toStdString();
            } else {
              EXPECT_EQ(messages(), QStringList{said + "\r\n" + state});
            }
          }
          ProgressAborted = false;
          if (fileThere) {
            EXPECT_TRUE(readBytes(target) == earlier);
          } else {
            EXPECT_FALSE(QFileInfo::exists(target));
          }
          EXPECT_EQ(filesIn(folder), fileThere ? QStringList{w.fileName} : QStringList{});
          EXPECT_TRUE(user.readTrace().contains(": stopped: " + QString("The export was stopped; no file was written.")))
              << user.readTrace().right(600).toStdString();
        }
    QFile::remove(target);
  }
}

// The writers of a file per item (a profile, a season) keep each file they
// wrote whole; the files of the items after the stop keep what they held
// (or stay unmade), and the run says how far it came, never "Finished!".
TEST_F(WholeFileWriters, AStoppedRunOfAFilePerItemLeavesEveryFileWholeOrAsItWas) {
  const struct {
    const char* name;
    const char* items;
    int total;
    int filesPerItem;
    std::function<bool(const QString&)> run;
  } writers[] = {
      {"one file per profile", "profiles", 6, 1, [](const QString& f) { return ExportTrovalanCollectionFiles(f); }},
      {"per-season credit files", "seasons", 9, 2, [](const QString& f) { return ExportTVasProfiler3Data(f, false); }},
  };
  for (const auto& w : writers) {
    const QString whole = user.file(QString("whole-") + w.name);
    ASSERT_TRUE(QDir().mkpath(whole));
    ASSERT_TRUE(w.run(whole)) << w.name;
    const QMap<QString, QByteArray> reference = tree(whole);
    ASSERT_EQ(reference.size(), w.total * w.filesPerItem) << w.name;
    for (const int at : {1, w.total - 2})
      for (const bool bySwitch : {false, true})
        for (const bool filesThere : {true, false}) {
          SCOPED_TRACE(std::string(w.name) + ", stopped at " + std::to_string(at) +
                       (bySwitch ? " by a switch" : " by its Stop") + (filesThere ? ", files there" : ", free names"));
          const QString folder = user.file("each");
          RemoveFolderTree(folder);
          ASSERT_TRUE(QDir().mkpath(folder));
          if (filesThere)
            for (auto it = reference.begin(); it != reference.end(); ++it) {
              QDir().mkpath(QFileInfo(folder + "/" + it.key()).absolutePath());
              ASSERT_TRUE(writeBytes(folder + "/" + it.key(), "an earlier file"));
            }
          prompts.asked.clear();
          {
            WriterStopper p(at, bySwitch);
            EXPECT_FALSE(w.run(folder));
            ASSERT_TRUE(p.stopped);
            EXPECT_FALSE(p.unloaded);
            const QString said = QString("The export was stopped after %1 of %2 %3.").arg(at).arg(w.total).arg(w.items);
            if (bySwitch) {
              EXPECT_EQ(messages(), QStringList());
              EXPECT_TRUE(p.failed);
              EXPECT_TRUE(p.infos.value(p.infos.size() - 1).startsWith(said)) << p.infos.join(" | ").toStdString();
            } else {
              ASSERT_EQ(messages().size(), 1);
              EXPECT_TRUE(messages()[0].startsWith(said + "\r\n")) << messages()[0].toStdString();
            }
          }
          ProgressAborted = false;
          const QMap<QString, QByteArray> after = tree(folder);
          int written = 0;
          for (auto it = after.begin(); it != after.end(); ++it) {
            ASSERT_TRUE(reference.contains(it.key())) << it.key().toStdString();
            if (it.value() == reference.value(it.key())) {
              ++written;
            } else {
              EXPECT_EQ(it.value(), "an earlier file") << it.key().toStdString();
            }
          }
          EXPECT_EQ(written, at * w.filesPerItem);
          EXPECT_EQ(after.size(), filesThere ? reference.size() : at * w.filesPerItem);
        }
  }
}

// A full disk (here: a file-size limit the writes pass) fails every writer
// of a file the user named; the name keeps what it held, or stays free, and
// the failure is said once.
TEST_F(WholeFileWriters, AFullDiskLeavesTheChosenNameAsItWas) {
  const QString folder = user.file("full");
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Writer {
    const char* name;
    const char* fileName;
    std::function<bool(const QString&, QString*)> run;  // a null error: said to the user
  };
  const Writer writers[] = {
      {"3.x collection", "Collection.xml", [](const QString& f, QString*) { return ExportProfiler3Database(f, "All"); }},
      {"2.x collection", "Collection.xml", [](const QString& f, QString*) { return ExportProfilerDatabase(f, "All"); }},
      {"own collection", "Collection.xml", [](const QString& f, QString*) { return ExportTrovalanCollection(f); }},
      {"StoreIt", "StoreIt.txt", [](const QString& f, QString*) { return ExportStoreIt(f); }},
      {"TV series", "Series.xml",
       [](const QString& f, QString* e) { return ExportTVSeries(f, true, {"Key_S1", "Key_S2", "Key_S3"}, e); }},
      {"award", "Award.txt", [](const QString& f, QString* e) { return ExportAward("Prize", f, e); }},
      {"alias", "Alias.xml", [](const QString& f, QString* e) { return ExportAliasToFile(f, e); }},
      {"translation", "Language.txt", [](const QString& f, QString* e) { return ExportStringsToFile(f, e); }},
      {"queries", "Queries.xml", [](const QString& f, QString* e) { return ExportSQLToFile(f, e); }},
      {"additional infos", "Infos.xml", [](const QString& f, QString* e) { return ExportAdditionalInfos(f, "", e); }},
      {"IMDb links", "IMDbLinks.txt", [](const QString& f, QString* e) { return ExportIMDbLinks(f, e); }},
  };
  for (const Writer& w : writers) {
    const QString target = folder + "/" + w.fileName;
    QFile::remove(target);
    QString error;
    ASSERT_TRUE(w.run(target, &error)) << w.name << ": " << error.toStdString();
    ASSERT_GT(QFileInfo(target).size(), 8 * 1024) << w.name << ": too small to pass the limit";
    for (const bool fileThere : {true, false}) {
      SCOPED_TRACE(std::string(w.name) + (fileThere ? ", a file there" : ", a free name"));
      QFile::remove(target);
      const QByteArray earlier = "an earlier export";
      if (fileThere) {
        ASSERT_TRUE(writeBytes(target, earlier));
      }
      prompts.asked.clear();
      error.clear();
      bool ok = true;
      {
        WriterStopper p;
        FileSizeLimit limit(4 * 1024);
        if (!limit.active()) GTEST_SKIP() << "no file-size limit here";
        ok = w.run(target, &error);
      }
      EXPECT_FALSE(ok);
      // Said once: to the user, or to the caller that takes it.
      EXPECT_EQ(messages().size() + (error.isEmpty() ? 0 : 1), 1) << messages().join(" | ").toStdString();
      if (fileThere) {
        EXPECT_EQ(readBytes(target), earlier);
      } else {
        EXPECT_FALSE(QFileInfo::exists(target));
      }
      EXPECT_EQ(filesIn(folder), fileThere ? QStringList{w.fileName} : QStringList{});
    }
    QFile::remove(target);
  }
}

namespace {

// The writers of a packed file (".7z"): the dump, the own collection, the
// 3.x collection and the TV series file. said: the headline of a stop.
struct PackedWriter {
  const char* name;
  const char* said;
  std::function<void(const QString&)> run;
};

std::vector<PackedWriter> packedWriters() {
  const char* file = "The export was stopped; no file was written.";
  return {
      {"dump", "The database export was stopped; no dump was written.",
       [](const QString& f) { ExportTablesToChosenFile(f); }},
      {"own collection", file, [](const QString& f) { ExportTrovalanCollection(f); }},
      {"3.x collection", file, [](const QString& f) { ExportProfiler3Database(f, "All"); }},
      {"TV series", file, [](const QString& f) { ExportTVSeries(f, true, {"Key_S1", "Key_S2", "Key_S3"}); }},
  };
}

// Stops the run as the user does once the packer is at work (it has left
// its mark): the bar is full by then, only the packing goes on.
struct PackStopper : UserStopProgress {
  QString mark;
  QTimer watch;
  PackStopper(bool bySwitch, const QString& packerMark) : UserStopProgress(bySwitch), mark(packerMark) {
    QObject::connect(&watch, &QTimer::timeout, [this] {
      if (!stopped && QFileInfo::exists(mark)) stopNow();
    });
  }
  void AddInfo(const QString& t, const QString& key) override {
    UserStopProgress::AddInfo(t, key);
    if (t.startsWith("Compressing XML", Qt::CaseInsensitive)) watch.start(10);
  }
};

// The members of the archive at path, each with its bytes.
QMap<QString, QByteArray> archiveMembers(const QString& path, const QString& scratch) {
  QMap<QString, QByteArray> out;
  const QString folder = Extract7zToNewFolder(path, scratch);
  if (folder.isEmpty()) return out;
  for (const QString& f : QDir(folder).entryList(QDir::Files)) out.insert(f, readBytes(folder + f));
  RemoveFolderTree(folder);
  return out;
}

}  // namespace

// Every packed writer writes the name the user chose whole or leaves it as
// it was: its own file there, or through a link the file the link leads to
// (the link stays a link). Stopped while 7-Zip packs, by the run's Stop or by
// a switch, the packer is ended and the name keeps what it held, said once as
// a stop before packing is said; nothing of the pack stays beside the file.
TEST_F(WholeFileWriters, APackedFileIsWholeOrAsItWasThroughALinkAndWhenStoppedWhilePacking) {
  const QString real7z = SevenZipProgram();
  if (real7z.isEmpty()) GTEST_SKIP() << "7za is not installed";
  const QString mark = user.file("packing");
  // The real packer, which then stays at work until it is ended.
  const QString slow = writeScript(user.file("slow7za"), "\"" + real7z.toUtf8() + "\" \"$@\" || exit $?\ntouch \"" +
                                                              mark.toUtf8() + "\"\nexec sleep 5");
  const QString out = user.file("out"), real = user.file("real"), scratch = user.file("scratch");
  ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(real));
  // The earlier archive: a real one, with a member of its own.
  ASSERT_TRUE(writeBytes(user.file("Earlier.xml"), "<Earlier/>"));
  ASSERT_TRUE(Archive7z(user.file("Earlier.xml"), user.file("Earlier.7z")));
  const QByteArray earlier = readBytes(user.file("Earlier.7z"));
  enum class At { FreeName, FileThere, LinkToFile };
  enum class Way { Whole, Stop, Switch };
  for (const PackedWriter& w : packedWriters())
    for (const At at : {At::FreeName, At::FileThere, At::LinkToFile})
      for (const Way way : {Way::Whole, Way::Stop, Way::Switch}) {
        SCOPED_TRACE(std::string(w.name) +
                     (at == At::FreeName ? ", a free name" : at == At::FileThere ? ", a file there" : ", a link") +
                     (way == Way::Whole ? ", whole" : way == Way::Stop ? ", stopped while packing by its Stop"
                                                                        : ", stopped while packing by a switch"));
        RemoveFolderTree(out);
        RemoveFolderTree(real);
        ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(real));
        QFile::remove(mark);
        const QString target = out + "/Collection.7z", stored = real + "/Stored.7z";
        if (at == At::FileThere) {
          ASSERT_TRUE(writeBytes(target, earlier));
        }
        if (at == At::LinkToFile) {
          ASSERT_TRUE(writeBytes(stored, earlier));
          ASSERT_TRUE(QFile::link(stored, target));
        }
        const QString written = at == At::LinkToFile ? stored : target;
        prompts.asked.clear();
        {
          std::optional<PackerOverride> packer;
          if (way != Way::Whole) packer.emplace(slow);
          PackStopper p(way == Way::Switch, way == Way::Whole ? QString() : mark);
          w.run(target);
          EXPECT_FALSE(LongJobRunning());
          if (way == Way::Whole) {
            EXPECT_EQ(messages(), QStringList());
            EXPECT_TRUE(p.unloaded);
          } else {
            ASSERT_TRUE(p.stopped) << "the packer was never at work";
            EXPECT_FALSE(p.unloaded) << "a stopped export is no \"Finished!\"";
            const QString state = (at == At::FreeName ? "No file was made: " : "The file keeps what it held before: ") + target;
            if (way == Way::Switch) {
              EXPECT_EQ(messages(), QStringList());
              EXPECT_TRUE(p.failed);
              EXPECT_EQ(p.infos.value(p.infos.size() - 1), QString(w.said) + " " + state) << p.infos.join(" | ").toStdString();
            } else {
              EXPECT_EQ(messages(), QStringList{QString(w.said) + "\r\n" + state});
            }
          }
        }
        ProgressAborted = false;
        if (at == At::LinkToFile) {
          EXPECT_TRUE(QFileInfo(target).isSymLink()) << "the link was replaced";
          EXPECT_EQ(QFileInfo(target).symLinkTarget(), stored);
        }
        if (way == Way::Whole) {
          const QMap<QString, QByteArray> members = archiveMembers(written, scratch);
          EXPECT_GT(members.value("Collection.xml").size(), 100) << members.keys().join(", ").toStdString();
          EXPECT_EQ(members.contains("Earlier.xml"), at != At::FreeName) << "an earlier archive keeps its members";
        } else if (at == At::FreeName) {
          EXPECT_FALSE(SomethingAt(target));
        } else {
          EXPECT_TRUE(readBytes(written) == earlier);
        }
        EXPECT_EQ(filesIn(out), at == At::FreeName && way != Way::Whole ? QStringList{} : QStringList{"Collection.7z"});
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  filesIn(out).size()) << "something of the pack stayed beside the file";
        EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  at == At::LinkToFile ? QStringList{"Stored.7z"} : QStringList{});
        EXPECT_TRUE(QDir(TempDataFolder).entryList({"*.xml"}, QDir::Files).isEmpty());
      }
}

// The packer fails on a nearly full disk, and the unpacked XML, kept for the
// user, moves from the temporary folder to another file system, which fills
// on the way: the archive keeps what it held, no cut-off XML stays beside it
// or in the user's folder, and the file the message names is the whole XML.
TEST_F(WholeFileWriters, AFullDiskWhileTheUnpackedFileMovesLeavesNoCutOffFile) {
  // The temporary folder on a file system of its own (a tmpfs the system has).
  QTemporaryDir elsewhere("/dev/shm/trv-writers-XXXXXX");
  struct stat a {}, b {};
  if (!elsewhere.isValid() || ::stat(QFile::encodeName(elsewhere.path()).constData(), &a) != 0 ||
      ::stat(QFile::encodeName(user.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system for the temporary folder";
  const QString savedTemp = TempDataFolder;
  TempDataFolder = elsewhere.path() + "/";
  const QString out = user.file("out");
  ASSERT_TRUE(QDir().mkpath(out));
  const PackerOverride failing(writeScript(user.file("fail7za"), "exit 2"));
  struct Writer {
    const char* name;
    std::function<bool(const QString&)> run;
  };
  const Writer writers[] = {
      {"own collection", [](const QString& f) { return ExportTrovalanCollection(f); }},
      {"3.x collection", [](const QString& f) { return ExportProfiler3Database(f, "All"); }},
  };
  // The disk fills once the XML is written, as the packer starts.
  struct FillingDisk : UserStopProgress {
    std::optional<FileSizeLimit> limit;
    void AddInfo(const QString& t, const QString& key) override {
      UserStopProgress::AddInfo(t, key);
      if (t.startsWith("Compressing XML", Qt::CaseInsensitive)) limit.emplace(4 * 1024);
    }
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const QString target = out + "/Collection.7z";
    ASSERT_TRUE(writeBytes(target, "an earlier archive"));
    prompts.asked.clear();
    bool ok = true;
    {
      FillingDisk p;
      ok = w.run(target);
      ASSERT_TRUE(p.limit && p.limit->active()) << "no file-size limit here";
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readBytes(target), "an earlier archive");
    EXPECT_EQ(filesIn(out), QStringList{"Collection.7z"});
    EXPECT_FALSE(QFileInfo::exists(user.file("Collection.xml")));
    ASSERT_EQ(messages().size(), 1);
    const QString said = "The archive could not be made; the XML file was kept: ";
    ASSERT_TRUE(messages()[0].startsWith(said)) << messages()[0].toStdString();
    const QString kept = messages()[0].mid(said.size());
    QXmlStreamReader xml(readBytes(kept));
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << kept.toStdString() << ": " << xml.errorString().toStdString();
    EXPECT_GT(QFileInfo(kept).size(), 4 * 1024) << "too small to fill the disk";
    QFile::remove(kept);
  }
  TempDataFolder = savedTemp;
}
