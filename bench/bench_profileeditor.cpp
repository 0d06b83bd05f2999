// Opening the profile editor in a large collection (10,000 profiles, 500,000
// credit rows): from the command to the window filled and Save enabled, on a
// profile with 300 credits and full lists, and on a new "Owned" profile (whose
// collection number runs over every profile).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/Schema.h"
#include "editors/frmEditProfile.h"

namespace {
// Ids run from Key_100000 to Key_109999, so kFull below is number 500 and exists only while there
// are more than 500 profiles. Credit rows come to 10,000 * 50 plus the 250 extra ones of kFull:
// 500,250.
constexpr int kProfiles = 10000;
constexpr int kCreditsPerProfile = 50;
const QString kFull = QStringLiteral("Key_100500");

// Created on the first call and destroyed with the statics after main has returned, so the
// database file in it has to be closed before then.
QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Fills the database once for both benchmarks: a later call finds CurrentDatabase set and returns
// at once. It is set in the last step, after the commit, so the editor never sees a half-filled
// collection.
void makeCollection() {
  if (CurrentDatabase) return;
  const QString path = folder().path() + "/editors.mdb";
  auto db = Database::create(path);
  CreateSchema(*db);
  Transaction t(*db);
  for (int i = 0; i < kProfiles; ++i) {
    const QString id = QStringLiteral("Key_%1").arg(100000 + i);
    db->execute("INSERT INTO Profiles (ProfileID, Title, ColType, ColNo, Medium, Rating) VALUES (?, ?, ?, ?, ?, ?)",
                {id, QStringLiteral("Film %1").arg(i), i % 3 ? "Owned" : "Ordered", QString::number(i + 1),
                 i % 2 ? "DVD" : "Blu-ray", i % 5 ? "PG" : "R"});
    const int credits = id == kFull ? 300 : kCreditsPerProfile;
    // Names overlap between profiles: number 0 has Person 0 to 49, number 1 has Person 7 to 56.
    // The remainder limits the collection to 40,000 distinct names.
    for (int c = 0; c < credits; ++c)
      db->execute("INSERT INTO CastCrew (ProfileID, Position, IsCast, Name, Role) VALUES (?, ?, ?, ?, ?)",
                  {id, c, c % 2, QStringLiteral("Person %1").arg((i * 7 + c) % 40000), QStringLiteral("Role %1").arg(c)});
    db->execute("INSERT INTO Genres (ProfileID, Genre) VALUES (?, ?)", {id, QStringLiteral("Genre %1").arg(i % 30)});
    db->execute("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES (?, ?)", {id, QStringLiteral("Lang %1").arg(i % 25)});
    db->execute("INSERT INTO Studios (ProfileID, Studio, Type) VALUES (?, ?, 'Studio')",
                {id, QStringLiteral("Studio %1").arg(i % 200)});
  }
  for (int n = 1; n <= 16; ++n)
    db->execute("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES (?, ?, ?, ?, ?)",
                {kFull, n, "English", "Dolby Digital", "5.1"});
  for (int n = 0; n < 20; ++n) {
    db->execute("INSERT INTO Features (ProfileID, Feature) VALUES (?, ?)", {kFull, QStringLiteral("Feature %1").arg(n)});
    db->execute("INSERT INTO Locks (ProfileID, LockName) VALUES (?, ?)", {kFull, QStringLiteral("Lock%1").arg(n)});
  }
  db->execute("INSERT INTO Regions (ProfileID, Region) VALUES (?, 1), (?, 2)", {kFull, kFull});
  db->execute("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard) VALUES (?, '2.35', 'PAL')", {kFull});
  t.commit();
  CurrentDatabase = std::move(db);
}

// The collection is built before the loop and stays out of the time. A pass covers constructing,
// showing and filling the editor, and also destroying it at the end of the loop's body.
void open(benchmark::State& state, const QString& id, const QString& tab) {
  makeCollection();
  ProfileEditorFacts facts;
  facts.tabCaption = tab;
  for (auto _ : state) {
    frmEditProfile editor(nullptr, id, false, facts);
    editor.show();
    editor.Fill();
    if (!editor.ui().cbOK->isEnabled()) state.SkipWithError("Save is not enabled");
  }
}

void BM_OpenProfileWithFullLists(benchmark::State& state) { open(state, kFull, QStringLiteral("All")); }
// No generated id starts with TRV, so this profile has no row in the collection.
void BM_OpenNewOwnedProfile(benchmark::State& state) { open(state, QStringLiteral("TRV123"), QStringLiteral("Owned")); }

}  // namespace

BENCHMARK(BM_OpenProfileWithFullLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNewOwnedProfile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before the QApplication, whose constructor chooses the platform plugin; no display
  // is needed then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Closes the database while the application object and the temporary folder still exist.
  CurrentDatabase.reset();
  return 0;
}
