// The collection list of a large collection: 10,000 profiles of three types,
// a tenth of them in two-level box sets, half with a purchase row. Measures
// the list on the "All" tab nested and flat, a tab switch, and the first open
// of the database (from OpenDatabase to the list shown and the last item
// selected again).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

#include "browser/CollectionBrowser.h"
#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ShellWidgets.h"
#include "BenchMain.h"

namespace {
constexpr int kProfiles = 10000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString databasePath() { return folder().path() + "/browser.mdb"; }

// Fills the file once per run; later calls find it and return. The key is 100000 + i, always six
// digits, so keys sort as text in the same order as by number.
void makeCollection() {
  if (QFileInfo::exists(databasePath())) return;
  auto db = Database::create(databasePath());
  CreateSchema(*db);
  static const char* types[] = {"Owned", "Ordered", "WishList"};
  Transaction t(*db);
  for (int i = 0; i < kProfiles; ++i) {
    const QString id = QStringLiteral("Key_%1").arg(100000 + i);
    // The sort title is padded to five digits, "Film 00042", so text order is number order. Every
    // fourth profile has an original title and every seventh a description; the rest store null
    // there.
    db->execute(
        "INSERT INTO Profiles (ProfileID, Title, SortTitle, OriginalTitle, ColType, ColNo, ProdYear, Released, "
        "Description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, QStringLiteral("Film %1 of the collection").arg(i), QStringLiteral("Film %1").arg(i, 5, 10, QChar('0')),
         i % 4 ? QVariant() : QVariant(QStringLiteral("Original %1").arg(i)), types[i % 3], QString::number(i + 1),
         1950 + i % 70, "1998-10-20 00:00:00", i % 7 ? QVariant() : QVariant("Special Edition")});
    if (i % 2 == 0)
      db->execute("INSERT INTO PurchaseInfo (ProfileID, PurchaseDate) VALUES (?, ?)", {id, "2005-06-07 00:00:00"});
    // Every tenth profile is a child: of the box set ten before it, or of that box set's first child.
    if (i % 10 == 5 && i >= 10) {
      // For i = 25 the offset is 5 and the parent is profile 20; for i = 35 it is 10 and the
      // parent is 25, which makes the chain 20, 25, 35. Profile 5 is left out by the i >= 10 test,
      // so it stays at the top level and holds only profile 15.
      const QString parent = QStringLiteral("Key_%1").arg(100000 + i - (i % 20 == 5 ? 5 : 10));
      db->execute("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES (?, ?)", {parent, id});
    }
  }
  // Key_105000 is i = 5000, a top-level box set whose child is 5005, in the middle of the
  // collection.
  db->execute("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('LastSelectedItem', 'Key_105000')");
  t.commit();
}

// The home and settings paths are set before the window is constructed. Since home is declared
// first, it is destroyed after the window.
struct Session {
  QTemporaryDir home;
  std::unique_ptr<TrovalanWindow> w;
  Session() {
    qputenv("HOME", home.path().toLocal8Bit());
    UserDataFolder = home.path() + "/";
    SettingsFile = UserDataFolder + "Settings.ini";
    makeCollection();
    w = std::make_unique<TrovalanWindow>();
    w->shutdownOnClose = false;
    w->resize(1200, 800);
  }
};

// Built on the first call, which must come after RunBenchmarks has created the QApplication,
// because the constructor makes a widget.
Session& session() {
  static Session s;
  return s;
}

// Closing the previous database is inside the timed loop, so from the second iteration on its cost
// is part of the result.
void BM_FirstOpen(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    CloseCurrentDatabase();
    if (!OpenDatabase(databasePath())) state.SkipWithError("open failed");
  }
  state.counters["rows"] = s.w->ui().listSeries->topLevelItemCount();
}
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opens the database if none is open, so it also works when a filter selects this benchmark alone.
// Tab and sort settings are made before timing starts.
void listAll(benchmark::State& state, bool nested) {
  Session& s = session();
  if (!CurrentDatabase) OpenDatabase(databasePath());
  s.w->ui().tabColList->bar()->setCurrentIndex(0);
  WriteDbInfo("ProfilesSortKey", nested ? "2" : "3");
  WriteDbInfo("ProfilesSortOrder", "0");
  for (auto _ : state) {
    s.w->BoxsetNestingActive = nested;
    s.w->GetMovieNames();
  }
  state.counters["rows"] = s.w->ui().listSeries->topLevelItemCount();
  // Puts the sort key back to 2, since the flat listing leaves 3 in the database that later
  // benchmarks use.
  WriteDbInfo("ProfilesSortKey", "2");
}

void BM_AllNested(benchmark::State& state) { listAll(state, true); }
void BM_AllFlat(benchmark::State& state) { listAll(state, false); }
BENCHMARK(BM_AllNested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllFlat)->Unit(benchmark::kMillisecond);

// Cycles through tabs 1, 2, 3 and back to 1, leaving out "All" at index 0. TabReleased is called
// directly because no mouse event occurs here. The "rows" counter belongs to whichever tab came
// last.
void BM_TabSwitch(benchmark::State& state) {
  Session& s = session();
  if (!CurrentDatabase) OpenDatabase(databasePath());
  QTabBar* tabs = s.w->ui().tabColList->bar();
  int tab = 1;
  for (auto _ : state) {
    tabs->setCurrentIndex(tab);
    s.w->browser().TabReleased(true);
    tab = tab % 3 + 1;
  }
  state.counters["rows"] = s.w->ui().listSeries->topLevelItemCount();
}
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  // The window is destroyed here, before the database closes, and not with the static session,
  // which outlives the QApplication.
  return RunBenchmarks(argc, argv, BenchApp::Widgets, [] {
    session().w.reset();
    CloseCurrentDatabase();
  });
}
