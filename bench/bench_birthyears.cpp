// Removal of unneeded birth years over 500,000 credit rows (450,000 profile
// credits, 50,000 episode credits, 5,000 aliases).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "core/Globals.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Starts from an empty file each time; the old database is closed before its file is removed.
void buildDatabase() {
  const QString path = folder().path() + "/birthyears.mdb";
  CurrentDatabase.reset();
  QFile::remove(path);
  CurrentDatabase = Database::create(path);
  Database& db = *CurrentDatabase;
  CreateSchema(db);
  // An optional lets the loop end one transaction and begin another in the same variable, 25
  // batches of 20,000 rows in all. The first commit, at c = 0, covers no rows.
  std::optional<Transaction> tx;
  tx.emplace(db);
  for (int c = 0; c < 500000; ++c) {
    if (c % 20000 == 0) {  // keeps the page cache from spilling
      tx->commit();
      if (qEnvironmentVariableIsSet("TRV_BENCH_VERBOSE"))
        fprintf(stderr, "%d rows, %lld pages\n", c, db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong());
      tx.emplace(db);
    }
    // The product passes the 32-bit limit well before the last row, hence qint64. As 7919 shares
    // no factor with 90000, each run of 90,000 rows visits every person once. Person 150 is one of
    // the shared names: 1960 in even rounds, 1961 in odd ones.
    const int person = int((qint64(c) * 7919) % 90000);
    // A third of the people have a birth year; every 50th name is shared by two people.
    const int year = person % 3 == 0 ? 1900 + person % 90 + (person % 50 == 0 && (c / 90000) % 2 ? 1 : 0) : 0;
    const QString name = QStringLiteral("Person %1 O'Name").arg(person);
    // Gives 10,000 profiles of 45 credits and then 5,000 episodes of 10, numbered from E45000
    // because c keeps counting.
    if (c < 450000)
      db.execute(QStringLiteral("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) "
                                "VALUES (?, 'Role', ?, ?, ?, 1)"),
                 {name, QStringLiteral("Key_%1").arg(c / 45), c % 45 + 1, year});
    else
      db.execute(QStringLiteral("INSERT INTO TVCastCrew (Name, Role, EpisodeID, Position, BirthYear, IsCast) "
                                "VALUES (?, 'Role', ?, ?, ?, 1)"),
                 {name, QStringLiteral("E%1").arg(c / 10), c % 10 + 1, year});
  }
  // a * 17 stays below 90000, so the alias names are distinct, and none equals its own common
  // name: a = 1 links Person 17 to Person 14.
  for (int a = 0; a < 5000; ++a)
    db.execute(QStringLiteral("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)"),
               {QStringLiteral("Person %1 O'Name").arg(a * 17 % 90000), QStringLiteral("Person %1 O'Name").arg(a * 13 % 90000 + 1)});
  tx->commit();
}

// The removal changes the rows it works on, so the database is rebuilt, untimed, before each pass.
// The "kept" counter covers profile credits only, not episode credits.
void BM_RemoveUnneededBirthYears(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    buildDatabase();
    state.ResumeTiming();
    RemoveUnneededBirthYears();
  }
  state.counters["kept"] =
      double(CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM CastCrew WHERE BirthYear <> 0")).toLongLong());
}
BENCHMARK(BM_RemoveUnneededBirthYears)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
