// Writing and restoring the database dump of a large collection: 10,000
// profiles and 500,000 credit rows, written with the streaming writer and
// restored in one transaction with prepared inserts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/DumpReader.h"
#include "core/Globals.h"
#include "core/XmlInput.h"
#include "database/Schema.h"
#include "exchange/DatabaseDump.h"
#include "platform/Db.h"
#include "BenchMain.h"

namespace {

// Created on the first call and shared by all three benchmarks, so the source database and the
// dump outlive the benchmark that made them. The directory is removed when the static is destroyed
// at exit.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString sourcePath() { return folder().path() + "/source.mdb"; }
QString dumpPath() { return folder().path() + "/dump.xml"; }

void buildSource() {
  // The file itself is the flag that the data exists, so later benchmarks skip the build and open
  // it from disk.
  if (QFileInfo::exists(sourcePath())) return;
  auto db = Database::create(sourcePath());
  CreateSchema(*db);
  Transaction tx(*db);
  for (int p = 0; p < 10000; ++p) {
    const QString id = QStringLiteral("Key_%1").arg(p);
    // The overview holds & and <, which XML text cannot carry raw, and a CR LF, which a parser
    // turns into LF unless the CR is written as a character reference.
    db->execute(
        "INSERT INTO Profiles (ProfileID, Medium, Title, OriginalTitle, SortTitle, Description, ProdYear, Released, "
        "Runtime, Overview, LastEdited, MD5) VALUES (?, 'DVD', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, QStringLiteral("Title %1 – Teil \"%2\"").arg(p).arg(p % 7), QStringLiteral("Original %1").arg(p),
         QStringLiteral("Title %1").arg(p), QStringLiteral("Director's Cut"), 1950 + p % 70,
         QStringLiteral("2005-03-%1 00:00:00").arg(1 + p % 28, 2, 10, QChar('0')), 90 + p % 60,
         QStringLiteral("An overview of profile %1.\r\nIt has two lines & <markup>.").arg(p),
         QStringLiteral("2020-01-01 12:34:56"), QStringLiteral("0123456789abcdef0123456789abcdef")});
    db->execute("INSERT INTO Genres (ProfileID, Genre) VALUES (?, 'Drama')", {id});
    db->execute("INSERT INTO SRPInfo (ProfileID, SRPValue) VALUES (?, ?)", {id, 9.99 + p % 10});
  }
  // Rows go round the profiles, one credit each per round: c = 20003 gives Key_3 at position 2. A
  // profile's 50 credits are thus 10,000 inserts apart. Positions divisible by 5 are crew, which
  // makes 40 cast and 10 crew per profile.
  for (int c = 0; c < 500000; ++c) {
    const int p = c % 10000;
    const int pos = c / 10000;
    db->execute(
        "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, IsCreditOnly) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 0)",
        {QStringLiteral("Person Nummer %1").arg(c % 60000), QStringLiteral("Role %1").arg(pos),
         QStringLiteral("Key_%1").arg(p), pos, 1940 + c % 60, c % 13 == 0 ? 1 : 0, pos % 5 != 0 ? 1 : 0});
  }
  tx.commit();
}

void BM_WriteDump(benchmark::State& state) {
  buildSource();
  auto db = Database::open(sourcePath());
  for (auto _ : state) {
    const DumpWriteResult r = WriteDatabaseDump(*db, dumpPath());
    if (!r.complete) state.SkipWithError("dump not complete");
  }
  state.counters["MB"] = QFileInfo(dumpPath()).size() / 1e6;
}

void BM_RestoreDump(benchmark::State& state) {
  buildSource();
  // The dump is normally left by BM_WriteDump; when a filter skips that one, it is written here,
  // before timing starts.
  if (!QFileInfo::exists(dumpPath())) {
    auto db = Database::open(sourcePath());
    WriteDatabaseDump(*db, dumpPath());
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString target = folder().path() + QStringLiteral("/target%1.mdb").arg(n++);
    auto db = Database::create(target);
    CreateSchema(*db);
    // Only creating the file and its schema is left out of the time. db is destroyed at the end of
    // the loop body with the timer running, so closing it counts.
    state.ResumeTiming();
    const RestoreResult r = RestoreDatabaseDump(*db, dumpPath());
    // Refused rows fail the run, since a restore that drops rows would do less work and its time
    // would mean little.
    if (r.status != RestoreResult::Restored || r.rowsRefused != 0) state.SkipWithError("restore failed");
    state.counters["rows"] = r.rowsInserted;
  }
}

// The parse alone, for comparison with the restore.
void BM_ParseDump(benchmark::State& state) {
  buildSource();
  if (!QFileInfo::exists(dumpPath())) {
    auto db = Database::open(sourcePath());
    WriteDatabaseDump(*db, dumpPath());
  }
  // Counts the rows and keeps none of their fields, so the handler adds next to nothing to the
  // parse time.
  struct Count : DumpHandler {
    long rows = 0;
    bool row(const QString&, const std::vector<DumpField>&) override { ++rows; return true; }
  };
  for (auto _ : state) {
    XmlInput in;
    in.openFile(dumpPath());
    Count c;
    DumpReader reader;
    if (reader.read(in, c) != DumpReader::Result::Completed) state.SkipWithError("parse failed");
    state.counters["rows"] = c.rows;
  }
}

// Benchmarks run in the order they are registered, so the write comes first and leaves the dump
// for the other two.
BENCHMARK(BM_WriteDump)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ParseDump)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RestoreDump)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
