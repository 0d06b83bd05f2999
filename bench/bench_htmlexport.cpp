// The offline HTML export of a large collection: 10,000 profiles, 500,000
// credit rows and 20,000 aliases. The baseline renders the same pages
// through the same skin into memory (ParseSkin), in the same run; then the
// first export into an empty folder, the same export again (no page changes,
// none is written), and the person cross-links alone. Peak memory is the
// process's resident maximum, reported with each run; "x_baseline" is a run's
// time over the fastest baseline of the same process (run the baseline
// first, as the order below does), "cores" the cores the process may use and
// "workers" the page workers the export takes on them.
//
//   build/bench/bench_htmlexport --benchmark_repetitions=3
//   taskset -c 0,1 build/bench/bench_htmlexport --benchmark_repetitions=3
//   taskset -c 0 build/bench/bench_htmlexport --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "export/ParallelExport.h"
#include "database/Schema.h"
#include "htmlexport/HTMLExportRun.h"
#include "htmlexport/HTMLExportSite.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "skins/SkinParser.h"
#include "skins/SkinPeople.h"

namespace {

constexpr int kProfiles = 10000;
constexpr int kCredits = 500000;
constexpr int kAliases = 20000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString databasePath() { return folder().path() + "/collection.mdb"; }
QString siteFolder() { return folder().path() + "/site/"; }

const char* kSkin =
    "<html><head><title><DP NAME=\"TITLE\"/></title></head>\r\n<body>\r\n<h1><DP NAME=\"TITLE\"/></h1>\r\n"
    "<p><DP NAME=\"OVERVIEW\"/></p>\r\n<h2>Cast</h2><p><DP NAME=\"CAST\" ShowRoles=\"YES\"/></p>\r\n"
    "<h2>Crew</h2><p><DP NAME=\"CREW\"/></p>\r\n</body></html>";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  UserDataFolder = folder().path() + "/user/";
  TempDataFolder = folder().path() + "/temp/";
  CoverFolder = folder().path() + "/covers/";
  for (const QString& f : {UserDataFolder + "Skins/Bench", TempDataFolder, CoverFolder, siteFolder()})
    QDir().mkpath(f);
  WriteUTF8File(QString::fromUtf8(kSkin), UserDataFolder + "Skins/Bench/Skin.html");
  ProgramFolder = FindProgramFolder();

  auto db = Database::create(databasePath());
  CreateSchema(*db);
  Transaction tx(*db);
  const char* types[] = {"Owned", "Ordered", "Wishlist"};
  for (int p = 0; p < kProfiles; ++p) {
    db->execute(
        "INSERT INTO Profiles (ProfileID, Medium, Title, SortTitle, ColType, ColNo, Overview) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {QStringLiteral("Key_%1").arg(p), p % 4 == 0 ? QStringLiteral("Blu-ray") : QStringLiteral("DVD"),
         QStringLiteral("Title %1 & \"Friends\"").arg(p), QStringLiteral("Title %1").arg(p), types[p % 3], p,
         QStringLiteral("An overview of profile %1.").arg(p)});
    if (p % 50 == 1)  // every fiftieth profile a box set of the next one
      db->execute("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES (?, ?)",
                  {QStringLiteral("Key_%1").arg(p), QStringLiteral("Key_%1").arg(p + 1)});
  }
  for (int c = 0; c < kCredits; ++c) {
    const int pos = c / kProfiles;
    db->execute(
        "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) VALUES (?, ?, ?, ?, 0, ?)",
        {QStringLiteral("Person Nummer %1").arg(c % 60000), pos % 10 == 0 ? QStringLiteral("Director")
                                                                          : QStringLiteral("Role %1").arg(pos),
         QStringLiteral("Key_%1").arg(c % kProfiles), pos, pos % 10 != 0 ? 1 : 0});
  }
  for (int a = 0; a < kAliases; ++a)
    db->execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)",
                {QStringLiteral("Person Nummer %1").arg(a * 3), QStringLiteral("Common Person %1").arg(a)});
  tx.commit();
  db.reset();
  CurrentDatabase = Database::open(databasePath());
}

HTMLExportOptions options() {
  HTMLExportOptions o;
  o.generateEpisodeHTML = false;
  o.generateCrosslinks = true;
  o.coverSource = HTMLExportOptions::LinkLocalFiles;
  o.colTypes = {{"Owned", true}, {"Ordered", true}, {"Wishlist", true}};
  return o;
}

void peakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["cores"] = QThread::idealThreadCount();
  state.counters["workers"] = ExportWorkerCount(*CurrentDatabase, kProfiles);
}

// The fastest baseline of this process, in seconds.
double& baselineSeconds() {
  static double seconds = std::numeric_limits<double>::infinity();
  return seconds;
}

// Times one timed section of a benchmark (its only iteration) for the ratio.
class Section {
 public:
  explicit Section(benchmark::State& state) : state_(state) { timer_.start(); }
  ~Section() {
    const double seconds = double(timer_.nsecsElapsed()) / 1e9;
    if (std::isfinite(baselineSeconds())) state_.counters["x_baseline"] = seconds / baselineSeconds();
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

 private:
  benchmark::State& state_;
  QElapsedTimer timer_;
};

// The same pages through the same template, kept in memory only.
void BM_ParseSkinBaseline(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    HTMLExportRun run(siteFolder(), "Bench", options());
    run.AddSkinTemplate(HTMLExportRun::TemplateKind::Profiles, "Bench");
    const QString text = run.skinTemplate(HTMLExportRun::TemplateKind::Profiles);
    SkinPersonScope people;
    qint64 size = 0;
    for (Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM Profiles"); !rs.eof(); rs.moveNext())
      size += ParseSkin(text, rs, false, QString(), true, run.skinOptions()).size();
    benchmark::DoNotOptimize(size);
    baselineSeconds() = std::min(baselineSeconds(), double(timer.nsecsElapsed()) / 1e9);
  }
  peakMemory(state);
}

void BM_FirstExport(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    state.PauseTiming();
    QDir(siteFolder()).removeRecursively();
    QDir().mkpath(siteFolder());
    state.ResumeTiming();
    const Section timed(state);
    CreateOfflineHTML(siteFolder(), "Bench", options());
  }
  peakMemory(state);
}

// Into the folder of the first export: every page is the same as before.
void BM_UnchangedRerun(benchmark::State& state) {
  setUp();
  if (!QFileInfo::exists(siteFolder() + "list.html")) CreateOfflineHTML(siteFolder(), "Bench", options());
  for (auto _ : state) {
    const Section timed(state);
    CreateOfflineHTML(siteFolder(), "Bench", options());
  }
  peakMemory(state);
}

void BM_Crosslinks(benchmark::State& state) {
  setUp();
  QDir().mkpath(siteFolder() + "crosslink");
  for (auto _ : state) {
    const Section timed(state);
    WriteCrosslinkFiles(siteFolder() + "crosslink/");
  }
  peakMemory(state);
}

BENCHMARK(BM_ParseSkinBaseline)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FirstExport)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_UnchangedRerun)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Crosslinks)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen, no window: the progress reports go nowhere and messages are answered.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
