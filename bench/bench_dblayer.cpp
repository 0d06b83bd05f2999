// The database layer on a large collection: 500,000 credit rows inserted
// through the layer (cached prepared statement, one transaction per 1,000
// rows, into a file on disk; each commit waits for the disk to sync the
// rollback journal and the file), the same rows through a table recordset
// (AddNew/Update), then credits looked up by name through the NOCASE index.
// Names are a mix of plain ASCII and accented ones, so both paths of the
// collation are measured.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "platform/Db.h"
#include "BenchMain.h"

namespace {

constexpr int kRows = 500000;
constexpr int kBatch = 1000;
constexpr int kNames = 60000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

const QStringList& names() {
  static const QStringList list = [] {
    static const char* const first[] = {"John", "Mary", "José", "Zoë", "Michael", "Ángela", "Peter", "Søren",
                                        "Anna", "François", "David", "Chloé", "Robert", "Jürgen", "Laura", "Ian"};
    static const char* const last[] = {"Smith", "Müller", "García", "O'Brien", "Johnson", "Łukasz", "Brown",
                                       "Dvořák", "Lee", "Núñez", "Taylor", "Björk", "Wilson", "Żak", "Moore", "Evans"};
    QStringList out;
    out.reserve(kNames);
    for (int i = 0; i < kNames; ++i)
      out << QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(first[i % 16]), QString::fromUtf8(last[(i / 16) % 16])).arg(i);
    return out;
  }();
  return list;
}

const char* const kCreate =
    "CREATE TABLE CastCrew (ProfileID TEXT COLLATE NOCASE NOT NULL, Name TEXT COLLATE NOCASE NOT NULL, "
    "Position TEXT COLLATE NOCASE NOT NULL, IsCast INTEGER NOT NULL, CreditOrder INTEGER NOT NULL, "
    "PRIMARY KEY (ProfileID, CreditOrder)) STRICT";
const char* const kIndex = "CREATE INDEX idx_CastCrew_Name ON CastCrew (Name)";
const char* const kInsert =
    "INSERT INTO CastCrew (ProfileID, Name, Position, IsCast, CreditOrder) VALUES (?, ?, ?, ?, ?)";

// Inserts the credits of 10,000 profiles, 50 each, committing every batch rows.
void fill(Database& db, int batch = kBatch) {
  const QStringList& n = names();
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, kNames - 1);
  for (int done = 0; done < kRows; done += batch) {
    Transaction tx(db);
    for (int r = done; r < done + batch; ++r) {
      const bool cast = r % 50 < 35;
      db.execute(kInsert, {QStringLiteral("Key_%1").arg(r / 50), n[pick(rng)],
                           cast ? QStringLiteral("Role %1").arg(r % 50) : QStringLiteral("Director"), cast ? 1 : 0,
                           r % 50});
    }
    tx.commit();
  }
}

// range(0): rows per transaction. 1,000 is the measure asked for; 10,000 is
// what an import that commits every 200 profiles does.
void BM_InsertCredits(benchmark::State& state) {
  names();
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = folder().path() + "/insert.mdb";
    QFile::remove(path);
    auto db = Database::create(path);
    db->execute(kCreate);
    db->execute(kIndex);
    state.ResumeTiming();
    fill(*db, static_cast<int>(state.range(0)));
    state.PauseTiming();
    db.reset();
    QFile::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertCredits)->Arg(kBatch)->Arg(10 * kBatch)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same inserts into a memory database: what the layer and SQLite cost
// without the disk's sync at each commit.
void BM_InsertCreditsInMemory(benchmark::State& state) {
  names();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = Database::openMemory();
    db->execute(kCreate);
    db->execute(kIndex);
    state.ResumeTiming();
    fill(*db);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertCreditsInMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The generic record path the editors use: a table recordset, AddNew, the
// fields set by name, Update; 500,000 credit rows into a file on disk, one
// transaction per 10,000 rows.
void BM_RecordsetAddNew(benchmark::State& state) {
  const QStringList& n = names();
  constexpr int kRecordBatch = 10 * kBatch;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = folder().path() + "/recordset.mdb";
    QFile::remove(path);
    auto db = Database::create(path);
    db->execute(kCreate);
    db->execute(kIndex);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pick(0, kNames - 1);
    state.ResumeTiming();
    Recordset rs = db->openTable(QStringLiteral("CastCrew"), QStringLiteral("0"));
    for (int done = 0; done < kRows; done += kRecordBatch) {
      Transaction tx(*db);
      for (int r = done; r < done + kRecordBatch; ++r) {
        const bool cast = r % 50 < 35;
        rs.addNew();
        rs.setValue(QStringLiteral("ProfileID"), QStringLiteral("Key_%1").arg(r / 50));
        rs.setValue(QStringLiteral("Name"), n[pick(rng)]);
        rs.setValue(QStringLiteral("Position"), cast ? QStringLiteral("Role %1").arg(r % 50) : QStringLiteral("Director"));
        rs.setValue(QStringLiteral("IsCast"), cast ? 1 : 0);
        rs.setValue(QStringLiteral("CreditOrder"), r % 50);
        rs.update();
      }
      tx.commit();
    }
    state.PauseTiming();
    rs = Recordset();
    db.reset();
    QFile::remove(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RecordsetAddNew)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

Database& lookupDb() {
  static std::unique_ptr<Database> db = [] {
    const QString path = folder().path() + "/lookup.mdb";
    auto d = Database::create(path);
    d->execute(kCreate);
    d->execute(kIndex);
    fill(*d);
    return d;
  }();
  return *db;
}

void BM_LookupCreditsByName(benchmark::State& state) {
  Database& db = lookupDb();
  const QStringList& n = names();
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, kNames - 1);
  qint64 found = 0;
  for (auto _ : state) {
    // Upper case, so every lookup goes through the case folding.
    const QString name = n[pick(rng)].toUpper();
    for (Recordset rs = db.openRecordset("SELECT ProfileID, Position, IsCast FROM CastCrew WHERE Name = ?", {name});
         !rs.eof(); rs.moveNext())
      found += rs.value(0).toString().size();
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupCreditsByName)->Unit(benchmark::kMicrosecond);

void BM_LookupCreditsByNameLike(benchmark::State& state) {
  Database& db = lookupDb();
  for (auto _ : state) {
    int rows = 0;
    for (Recordset rs = db.openRecordset("SELECT ProfileID FROM CastCrew WHERE Name LIKE ?", {QStringLiteral("zoë o'brien%")});
         !rs.eof(); rs.moveNext())
      ++rows;
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_LookupCreditsByNameLike)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
