// The IMDb list import on a large collection: 10,000 profiles and a
// generated "plot.list" of 200,000 entries (1.8 million lines, about 68 MB)
// of which 2,000 match a profile, imported plain and gzip-packed, against a
// bare line read of the same plain file in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

#include "core/Globals.h"
#include "database/Schema.h"
#include "exchange/IMDbImport.h"
#include "platform/Prompts.h"

namespace {
constexpr int kProfiles = 10000;
constexpr int kEntries = 200000;
// One entry in 200000 / 2000 = 100 names a stored profile; the rest are passed over by the import.
constexpr int kMatchEvery = kEntries / 2000;

// Set in main before any benchmark runs. It must end with a slash, since the file names are
// appended directly.
QString gFolder;

QString plainFile() { return gFolder + "plot.list"; }
QString packedFile() { return gFolder + "plot.list.gz"; }

// Fills the in-memory collection once per process; the later benchmarks find CurrentDatabase set
// and share it.
void makeCollection() {
  if (CurrentDatabase) return;
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  Transaction t(*CurrentDatabase);
  for (int i = 0; i < kProfiles; ++i)
    CurrentDatabase->execute("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, ProdYear) VALUES (?, ?, ?, ?)",
                             {QStringLiteral("Key_%1").arg(100000 + i), QStringLiteral("Film number %1").arg(i),
                              i % 3 ? QVariant() : QVariant(QStringLiteral("Film number %1").arg(i)), 1950 + i % 70});
  t.commit();
}

// Nine lines an entry: the separator, the title, a blank, four plot lines, a
// blank and the author.
void makeFiles() {
  // The plain file stands for both: once it exists, the packed one is not written again either.
  if (QFile::exists(plainFile())) return;
  QByteArray text = "CRC: 0x2D2A2B0C  File: plot.list  Date: Fri Dec 18 00:00:00 2026\n\nPLOT SUMMARIES LIST\n"
                    "===================\n\n";
  // Reserved up front so that the appends below don't repeatedly move a buffer of tens of
  // megabytes.
  text.reserve(70 << 20);
  const QByteArray separator(79, '-');
  for (int i = 0; i < kEntries; ++i) {
    text += separator + '\n';
    if (i % kMatchEvery == 0) {
      // Title and year must follow the formulas in makeCollection, or the entry matches nothing.
      // Entry 300 gives 3 * 5 = profile 15, written as "Film number 15 (1965)". The factor 5
      // spreads the 2,000 matches over profiles 0 to 9995, each named once.
      const int profile = (i / kMatchEvery) * 5 % kProfiles;
      text += "MV: Film number " + QByteArray::number(profile) + " (" + QByteArray::number(1950 + profile % 70) + ")\n";
    } else {
      text += "MV: Another title of the list " + QByteArray::number(i) + " (1999)\n";
    }
    text += '\n';
    for (int line = 0; line < 4; ++line)
      text += "PL: The plot of the film goes on in this line, number " + QByteArray::number(line) + ".\n";
    text += "\nBY: Someone\n";
  }
  QFile plain(plainFile());
  if (plain.open(QIODevice::WriteOnly)) plain.write(text);
  gzFile packed = gzopen(QFile::encodeName(packedFile()).constData(), "wb6");
  if (packed) {
    gzwrite(packed, text.constData(), static_cast<unsigned>(text.size()));
    gzclose(packed);
  }
}

// Called by each benchmark before its timed loop, so that any one of them can be run alone through
// a filter.
void prepare() {
  makeCollection();
  makeFiles();
}

void BM_BareLineRead(benchmark::State& state) {
  prepare();
  qint64 lines = 0;
  for (auto _ : state) {
    QFile file(plainFile());
    if (!file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("no list file");
      break;
    }
    // Restarted for each pass, so the counter reports one reading of the file: 200,000 * 9 entry
    // lines plus 5 header lines.
    lines = 0;
    while (!file.atEnd()) {
      // Decoding to a QString is part of the baseline.
      const QString line = QString::fromLatin1(file.readLine());
      benchmark::DoNotOptimize(line);
      ++lines;
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BareLineRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void importFile(benchmark::State& state, const QString& file) {
  prepare();
  ScriptedPrompts quiet;
  ScriptedPrompts::Scope scope(quiet);
  qlonglong rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts without the rows of the one before; the deletion is not timed.
    CurrentDatabase->execute("DELETE FROM AdditionalInfo");
    state.ResumeTiming();
    if (!ImportIMDbData(file)) {
      state.SkipWithError("import failed");
      break;
    }
  }
  // Counts the rows of the last pass only, as each pass empties the table first.
  rows = CurrentDatabase->scalar("SELECT COUNT(*) FROM AdditionalInfo", {}, 0).toLongLong();
  state.counters["infos"] = static_cast<double>(rows);
}

void BM_ImportPlain(benchmark::State& state) { importFile(state, plainFile()); }
BENCHMARK(BM_ImportPlain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportPacked(benchmark::State& state) { importFile(state, packedFile()); }
BENCHMARK(BM_ImportPacked)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin on construction; a platform
  // already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  UserDataFolder = home.path() + "/";
  TempDataFolder = UserDataFolder + "tmp/";
  SettingsFile = UserDataFolder + "Settings.ini";
  gFolder = UserDataFolder;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Closes the global database while the application object still exists, rather than at static
  // destruction after main.
  CurrentDatabase.reset();
  return 0;
}
