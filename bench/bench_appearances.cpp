// A person's appearances in a large collection: 400,000 CastCrew and 100,000
// TVCastCrew rows, and one person credited 80 times under a common name and
// three aliases. Times GetAppearances into the main window's list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/Schema.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ShellWidgets.h"
#include "BenchMain.h"

namespace {
// Plain pointers, released by the callback in main rather than by static destructors, because the
// window must be deleted while the QApplication still exists.
QTemporaryDir* scratch = nullptr;
TrovalanWindow* window = nullptr;

// The benchmark function can be entered several times while the library settles on an iteration
// count, so a non-null window marks the data as built. The settings path and the database are set
// before the window is created.
void build() {
  if (window) return;
  scratch = new QTemporaryDir;
  SettingsFile = scratch->path() + "/Settings.ini";
  CurrentDatabase = Database::openMemory();
  Database& db = *CurrentDatabase;
  CreateSchema(db);
  // One transaction spans all the inserts; otherwise each of the half million rows would be
  // committed by itself.
  Transaction t(db);
  for (int p = 0; p < 8000; ++p)
    db.execute("INSERT INTO Profiles (ProfileID, Title, SortTitle) VALUES (?, ?, ?)",
               {QStringLiteral("Key_%1").arg(p), QStringLiteral("Title %1").arg(p), QStringLiteral("Title %1").arg(p)});
  for (int s = 0; s < 100; ++s) {
    db.execute("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES (?, ?, ?)",
               {QStringLiteral("Key_S%1").arg(s), QStringLiteral("Series %1").arg(s), QStringLiteral("Series %1").arg(s)});
    for (int e = 0; e < 50; ++e)
      db.execute("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, '1', ?, ?)",
                 {QStringLiteral("Key_S%1_%2").arg(s).arg(e), QStringLiteral("Key_S%1").arg(s), QString::number(e),
                  QStringLiteral("Episode %1").arg(e)});
  }
  // The first form is the common name. The loop below starts at 1 so that only the other three are
  // linked to it.
  const QStringList forms = {"Ann Lee", "Annie Lee", "A. Lee", "Ann L."};
  for (int i = 1; i < 4; ++i)
    db.execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, 'Ann Lee', 0)", {forms[i]});
  int star = 0;
  for (int r = 0; r < 400000; ++r) {
    // Multiples of 6000 occur 67 times below 400,000; the cap stops at 60, the last at row
    // 354,000. The forms rotate, 15 credits each. Because the profile is r % 8000, these credits
    // fall in turn on Key_0, Key_6000, Key_4000 and Key_2000, at differing positions.
    const bool hers = r % 6000 == 0 && star < 60;
    const QString name = hers ? forms[star++ % 4] : QStringLiteral("Person %1").arg(r % 50000);
    db.execute("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, 'Role', ?, 1, 0)",
               {QStringLiteral("Key_%1").arg(r % 8000), name, r / 8000 + 1});
  }
  int tv = 0;
  for (int r = 0; r < 100000; ++r) {
    // The same scheme for episodes: 25 multiples of 4000, capped at 20. They land on episodes 0,
    // 40, 30, 20 and 10 of series 0, and bring the person's total to 80.
    const bool hers = r % 4000 == 0 && tv < 20;
    const QString name = hers ? forms[tv++ % 4] : QStringLiteral("Person %1").arg(r % 50000);
    db.execute("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, 'Guest', ?, 1, 0)",
               {QStringLiteral("Key_S%1_%2").arg(r % 100).arg((r / 100) % 50), name, r / 5000 + 1});
  }
  t.commit();
  window = new TrovalanWindow;
  window->shutdownOnClose = false;
  window->resize(1400, 900);
}

// The search uses an alias, not the common name, so the cross-links have to be followed. Building
// happens before the loop and is not timed.
void BM_GetAppearances(benchmark::State& state) {
  build();
  for (auto _ : state) window->GetAppearances("Annie Lee", "0", nullptr, true);
  state.counters["rows"] = window->ui().listAppearences->topLevelItemCount();
}
BENCHMARK(BM_GetAppearances)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // Runs while the application object is alive. The window goes first, then the database, and last
  // the folder that holds the settings file.
  return RunBenchmarks(argc, argv, BenchApp::Widgets, [] {
    delete window;
    CurrentDatabase.reset();
    delete scratch;
  });
}
