// The schema upgrade of a large old collection: a database at version 72 with
// 500,000 credit rows (made by the tests' fixture builder) brought to 90.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/SchemaUpgrade.h"
#include "platform/Db.h"

// The fixture builder of the upgrade tests, compiled into this program.
#include "../tests/support/SchemaFixture.cpp"

namespace {

constexpr int kCredits = 500000;

void BM_UpgradeFrom72(benchmark::State& state) {
  DebugLevel = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.path() + "/old.mdb";
    MakeOldSchemaDatabase(path, 72, kCredits);
    CurrentDatabase = Database::open(path);
    state.ResumeTiming();
    if (!UpgradeSchemaLadder(72)) state.SkipWithError("upgrade failed");
    state.PauseTiming();
    state.counters["credits"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM CastCrew").toLongLong());
    CurrentDatabase.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UpgradeFrom72)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CurrentDatabase.reset();
  return 0;
}
