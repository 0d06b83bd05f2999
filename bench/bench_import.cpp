// The collection import of a large DVD Profiler 3.x file: 10,000 titles with
// 60 credits each, first into a new database, then the same file again
// (every profile unchanged). Reports the peak memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "ProfilerCollectionFile.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString collectionPath() { return folder().path() + "/collection.xml"; }
QString databasePath() { return folder().path() + "/bench.mdb"; }

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

ScriptedPrompts& answers() {
  static ScriptedPrompts p;
  return p;
}

void setUp() {
  bench::WriteBenchCollection(collectionPath());
  setPrompts(&answers());
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = folder().path() + "/Settings.ini";
  UserDataFolder = folder().path() + "/";
  if (!CurrentDatabase) {
    QFile::remove(databasePath());
    CurrentDatabase = Database::create(databasePath());
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    IsProfiler3Database = false;
  }
}

void BM_ImportNewDatabase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase.reset();
    setUp();
    state.ResumeTiming();
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
  }
  state.counters["profiles"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toLongLong());
  state.counters["credits"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM CastCrew").toLongLong());
  state.counters["file_MB"] = double(QFileInfo(collectionPath()).size()) / 1e6;
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportNewDatabase)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportUnchanged(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
  }
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportUnchanged)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CurrentDatabase.reset();
  return 0;
}
