// The Cast/Crew tab of a large collection: 10,000 profiles with 500,000
// credit rows, 2,000 cross-links, a crew mapping, a headshot for one name in
// ten, and one profile of 300 credits (dividers, groups, 120 crew). Times
// UpdateCredits plus GetProfileInfos for that profile on the Cast/Crew tab,
// with the crew tree, headshot highlighting and translation on.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "display/ProfileDisplay.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ShellWidgets.h"
#include "BenchMain.h"

namespace {
// Both pointers stay null until build() runs, and main's lambda deletes them by hand, which fixes
// the order of teardown.
QTemporaryDir* scratch = nullptr;
TrovalanWindow* window = nullptr;

QString person(int n) { return QStringLiteral("Person %1").arg(n); }

void build() {
  // The benchmark library may call BM_CastCrewTab several times while it settles on an iteration
  // count, so a non-null window marks the data as already built.
  if (window) return;
  scratch = new QTemporaryDir;
  SettingsFile = scratch->path() + "/Settings.ini";
  HeadshotFolder = scratch->path() + "/Headshots/";
  QDir().mkpath(HeadshotFolder);
  CurrentDatabase = Database::openMemory();
  Database& db = *CurrentDatabase;
  CreateSchema(db);
  WriteDbInfo("CrewMapping", DefaultCrewMappingText());
  LoadCrewMapping();
  const QStringList crewRoles = CrewCategories.roles() + QStringList{"Caterer", "Driver"};
  // With one transaction around all the inserts, SQLite does not commit after each row.
  Transaction t(db);
  for (int p = 0; p < 10000; ++p)
    db.execute("INSERT INTO Profiles (ProfileID, Title, SortTitle) VALUES (?, ?, ?)",
               {QStringLiteral("Key_%1").arg(p), QStringLiteral("Title %1").arg(p), QStringLiteral("Title %1").arg(p)});
  // 50 credits for each of 9,994 profiles, 300 for the timed one (Key_0): 500,000 rows.
  auto add = [&](int profile, int pos, const QString& name, const QString& role, bool cast) {
    db.execute("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
               {QStringLiteral("Key_%1").arg(profile), name, role, pos, cast ? 1 : 0});
  };
  int rows = 0;
  // p starts at 1 so that Key_0 gets no filler rows. Names wrap at 20,000: Key_1 starts with
  // Person 50, and so does Key_401.
  for (int p = 1; rows < 499700 && p < 10000; ++p)
    for (int i = 0; i < 50 && rows < 499700; ++i, ++rows)
      add(p, i + 1, person((p * 50 + i) % 20000), i < 30 ? QStringLiteral("Role %1").arg(i) : crewRoles[i % crewRoles.size()],
          i < 30);
  int pos = 1;
  // Each group takes 30 positions (opener, 28 parts, closer), so the six groups fill 1 to 180 and
  // the crew goes on from 181.
  for (int g = 0; g < 6; ++g) {
    add(0, pos++, QStringLiteral("Group %1").arg(g), "[DivGroup]", true);
    for (int i = 0; i < 28; ++i, ++pos) add(0, pos, person(g * 100 + i), QStringLiteral("Part %1").arg(i), true);
    add(0, pos++, QString(), "[DivEnd]", true);
  }
  for (int s = 0; s < 6; ++s) {
    add(0, pos++, QStringLiteral("Unit %1").arg(s), "[Divider]", false);
    for (int i = 0; i < 20; ++i, ++pos) add(0, pos, person(5000 + s * 40 + i), crewRoles[(s * 20 + i) % crewRoles.size()], false);
  }
  for (int a = 0; a < 2000; ++a)
    db.execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)",
               {person(a * 10), QStringLiteral("Common %1").arg(a)});
  t.commit();
  // Files are named after the common name, not the credited one: Person 30 has the alias Common 3,
  // so its file is Common 3.jpg. Opening for writing creates the file, which stays empty.
  for (int n = 0; n < 20000; n += 10) {
    QFile f(HeadshotFolder + QStringLiteral("Common %1.jpg").arg(n / 10));
    f.open(QIODevice::WriteOnly);
  }
  UseUserDefinedStrings = true;
  HighlightHeadshots = true;
  window = new TrovalanWindow;
  window->shutdownOnClose = false;
  window->resize(1400, 900);
  window->menuItem("mCrewTreeView")->setChecked(true);
  window->ui().tabMain->bar()->setCurrentIndex(0);
}

void BM_CastCrewTab(benchmark::State& state) {
  build();
  for (auto _ : state) {
    window->UpdateCredits("Key_0");
    window->GetProfileInfos("Key_0", false, true);
  }
  // Counts top-level items only, so rows nested under a group would not be included.
  state.counters["cast"] = window->ui().ListCast->topLevelItemCount();
}
BENCHMARK(BM_CastCrewTab)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Widgets, [] {
    // The window goes before the database and folder it was built on. If a filter kept build()
    // from running, the pointers are null and the deletes do nothing.
    delete window;
    CurrentDatabase.reset();
    delete scratch;
  });
}
