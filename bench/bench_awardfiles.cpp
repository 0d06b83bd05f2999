// Award file imports into a new collection with 2,000 cross-links: an XML file
// of 5,001 / 50,001 rows in which every award and year recurs in many
// "Award" elements (one element per row, the names in changing case), and the
// text file of the same rows. The time per row stays the same as the file
// grows tenfold.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/Globals.h"
#include "database/Schema.h"
#include "exchange/AwardFiles.h"
#include "platform/Db.h"
#include "BenchMain.h"

namespace {

// Created on first use and deleted with its contents at program exit, so generated files are
// shared by the benchmarks of one run only.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// There are 50 awards, and since 50 and 3 have no common factor each one turns up in both
// spellings: row 1 gives "AWARD 1", row 51 "Award 1".
QString awardName(int row) {
  const QString name = QStringLiteral("Award %1").arg(row % 50);
  return row % 3 == 1 ? name.toUpper() : name;  // the same award in other case
}
// The year advances after each block of 50 rows and wraps after 20 blocks, so awards and years
// form 1,000 pairs. Row 999 is in 1969 and row 1000 is back in 1950; in the larger file a pair
// therefore recurs about 50 times.
int awardYear(int row) { return 1950 + (row / 50) % 20; }
// Both numbers have the same parity as the row, and newCollection links only even numbers. Row 2
// names Person 2 and Person 14, linked to Common 1 and Common 7; row 3 names Person 3 and Person
// 21, which have no link.
QString nominees(int row) { return QStringLiteral("Person %1, Person %2").arg(row % 4000).arg((row * 7) % 4000); }

// The row count is part of the file name, so both sizes can exist side by side. The title number
// is the row number, which keeps all rows distinct although awards, years and categories repeat.
QString writeXml(int rows) {
  const QString path = folder().path() + QStringLiteral("/awards-%1.xml").arg(rows);
  if (QFileInfo::exists(path)) return path;
  QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Awards>\r\n";
  for (int r = 0; r < rows; ++r)
    out += QStringLiteral("  <Award Name=\"%1\" Year=\"%2\">\r\n    <Category Name=\"Category %3\">\r\n"
                          "      <Movie Name=\"Title %4\" Year=\"%5\"%6>%7</Movie>\r\n    </Category>\r\n  </Award>\r\n")
               .arg(awardName(r))
               .arg(awardYear(r))
               .arg(r % 12)
               .arg(r)
               .arg(awardYear(r) - 1)
               .arg(r % 5 == 0 ? QStringLiteral(" Won=\"True\"") : QString())
               .arg(nominees(r))
               .toUtf8();
  out += "</Awards>\r\n";
  QFile f(path);
  // Stops the program on a short write, since the existence check above would accept a truncated
  // file on the next call.
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) std::abort();
  return path;
}

// Must yield the same rows as writeXml, or the two formats can't be compared. Empty columns keep
// their separators: row 0 is "Title 0|||1950||Award 0|Category 0|X|Person 0, Person 0|1949".
QString writeText(int rows) {
  const QString path = folder().path() + QStringLiteral("/awards-%1.txt").arg(rows);
  if (QFileInfo::exists(path)) return path;
  QByteArray out = "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n";
  for (int r = 0; r < rows; ++r)
    out += QStringLiteral("Title %1|||%2||%3|Category %4|%5|%6|%7\r\n")
               .arg(r)
               .arg(awardYear(r))
               .arg(awardName(r))
               .arg(r % 12)
               .arg(r % 5 == 0 ? QStringLiteral("X") : QString())
               .arg(nominees(r))
               .arg(awardYear(r) - 1)
               .toUtf8();
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) std::abort();
  return path;
}

// The old database is closed before its file is removed and a new one is created at the same path,
// so each import starts with no awards.
void newCollection() {
  const QString path = folder().path() + QStringLiteral("/awards.mdb");
  CurrentDatabase.reset();
  QFile::remove(path);
  CurrentDatabase = Database::create(path);
  CreateSchema(*CurrentDatabase);
  Transaction tx(*CurrentDatabase);
  for (int a = 0; a < 2000; ++a)
    CurrentDatabase->execute(QStringLiteral("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)"),
                             {QStringLiteral("Person %1").arg(a * 2), QStringLiteral("Common %1").arg(a)});
  tx.commit();
}

// The file at path must hold exactly state.range(0) rows, because the check after the loop
// compares the stored count with it.
void importFile(benchmark::State& state, const QString& path) {
  const auto rows = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    newCollection();
    state.ResumeTiming();
    if (!ImportAwardFileByString(path)) state.SkipWithError("the import failed");
  }
  // Reads the database that the last iteration left open. A lost or merged row makes the counts
  // differ and marks the run as failed, so a faster time can't come from storing less.
  const qlonglong stored = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Awards")).toLongLong();
  if (stored != rows) state.SkipWithError("not every row was stored");
  state.counters["rows"] = double(stored);
  // The rate flag scales the rows by the iterations and divides by the time; kInvert turns that
  // into seconds per row. An import of 5,001 rows in half a second would show about 100
  // microseconds.
  state.counters["per_row"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

// The file is written while the argument is evaluated, before the timed loop begins.
void BM_ImportAwardXml(benchmark::State& state) { importFile(state, writeXml(int(state.range(0)))); }
BENCHMARK(BM_ImportAwardXml)->Arg(5001)->Arg(50001)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportAwardText(benchmark::State& state) { importFile(state, writeText(int(state.range(0)))); }
BENCHMARK(BM_ImportAwardText)->Arg(5001)->Arg(50001)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// No callback is needed: RunBenchmarks closes the database itself, before the static folder is
// deleted at exit.
int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
