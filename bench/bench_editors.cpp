// The record editors on a large collection: 10,000 profiles with 500,000
// credit rows, 2,000 cross-links, and a series of 5,000 episodes with 40
// credits each (200,000 episode credit rows).
//  - BM_CreditEditorOpen: the credit editor opened on a profile of 300 cast
//    credits (groups and dividers) up to its first row shown, then closed.
//  - BM_CreditEditorSave: storing 300 credits whose names have variants
//    (joined initials, "Jr"), name variants included.
//  - BM_CreditEditorSeriesCredits: "List Series Credits" of an episode of that
//    series, into the list window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "editors/CastCrewEditing.h"
#include "editors/frmEditCastCrew.h"
#include "editors/frmEditBoxSet.h"
#include "editors/frmEditMultiUse.h"
#include "editors/ProfileEditorSave.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmListView.h"
#include "BenchMain.h"

namespace {
QTemporaryDir* scratch = nullptr;
TrovalanWindow* window = nullptr;

QString person(int n) { return QStringLiteral("Person %1").arg(n); }

void buildCredits() {
  if (window) return;
  scratch = new QTemporaryDir;
  SettingsFile = scratch->path() + "/Settings.ini";
  CurrentDatabase = Database::openMemory();
  Database& db = *CurrentDatabase;
  CreateSchema(db);
  WriteDbInfo("CrewMapping", DefaultCrewMappingText());
  LoadCrewMapping();
  Transaction t(db);
  for (int p = 0; p < 10000; ++p)
    db.execute("INSERT INTO Profiles (ProfileID, Title) VALUES (?, ?)",
               {QStringLiteral("Key_%1").arg(p), QStringLiteral("Title %1").arg(p)});
  auto add = [&](int profile, int pos, const QString& name, const QString& role, bool cast) {
    db.execute("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
               {QStringLiteral("Key_%1").arg(profile), name, role, pos, cast ? 1 : 0});
  };
  int rows = 0;
  for (int p = 1; rows < 499700 && p < 10000; ++p)
    for (int i = 0; i < 50 && rows < 499700; ++i, ++rows)
      add(p, i + 1, person((p * 50 + i) % 20000), QStringLiteral("Role %1").arg(i), i < 30);
  // Key_0: 300 cast credits in ten groups.
  int pos = 1;
  for (int g = 0; g < 10; ++g) {
    add(0, pos++, QStringLiteral("Group %1").arg(g), "[DivGroup]", true);
    for (int i = 0; i < 28; ++i, ++pos) add(0, pos, person(g * 100 + i), QStringLiteral("Group %1").arg(g), true);
    add(0, pos++, QString(), "[DivEnd]", true);
  }
  for (int a = 0; a < 2000; ++a)
    db.execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, 0)",
               {person(a * 10), QStringLiteral("Common %1").arg(a)});
  // A series of 5,000 episodes, 40 credits each (30 cast, 10 crew) from a pool of 3,000 names.
  db.execute("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  for (int e = 0; e < 5000; ++e) {
    const QString id = QStringLiteral("EP_%1").arg(e);
    db.execute("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES (?, ?, ?, 'S1')",
               {id, QString::number(e % 100 + 1), QString::number(e / 100 + 1)});
    for (int i = 0; i < 40; ++i)
      db.execute("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast) VALUES (?, ?, ?, ?, ?)",
                 {id, person((e * 7 + i) % 3000), QStringLiteral("Role %1").arg(i % 20), i + 1, i < 30 ? 1 : 0});
  }
  t.commit();
  window = new TrovalanWindow;
  window->shutdownOnClose = false;
  window->resize(1400, 900);
  window->show();
}

void closeEditor() {
  if (frmEditCastCrew* e = CastCrewEditorWindow()) e->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CreditEditorOpen(benchmark::State& state) {
  buildCredits();
  CurrentID = "Key_0";
  CurrentIDIsEpisode = false;
  int rows = 0;
  for (auto _ : state) {
    window->ShowCastCrewEditor("Key_0", false, true);
    rows = CastCrewEditorWindow()->listCredits()->topLevelItemCount();
    state.PauseTiming();
    closeEditor();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_CreditEditorOpen)->Unit(benchmark::kMillisecond);

void BM_CreditEditorSave(benchmark::State& state) {
  buildCredits();
  std::vector<CreditRow> rows;
  for (int i = 0; i < 300; ++i) {
    CreditRow r;
    r.name = i % 3 == 0 ? QStringLiteral("J.R. Person %1").arg(i)
                        : (i % 3 == 1 ? QStringLiteral("Person %1 Jr").arg(i) : person(i));
    r.role = QStringLiteral("Role %1").arg(i);
    r.birthYear = QString::number(1900 + i % 100);
    rows.push_back(r);
  }
  QString error;
  for (auto _ : state)
    if (!SaveCreditRows("Key_1", false, true, rows, error)) state.SkipWithError(error.toUtf8().constData());
}
BENCHMARK(BM_CreditEditorSave)->Unit(benchmark::kMillisecond);

void BM_CreditEditorSeriesCredits(benchmark::State& state) {
  buildCredits();
  CurrentID = "EP_17";
  CurrentIDIsEpisode = true;
  window->ShowCastCrewEditor("EP_17", true, true);
  frmEditCastCrew* editor = CastCrewEditorWindow();
  int listed = 0;
  for (auto _ : state) {
    editor->cbPreviousCredits()->click();
    // The entries open in a list window of the editor's own.
    const frmListView* entries = editor->findChild<frmListView*>();
    if (!entries) {
      state.SkipWithError("no list of existing entries");
      break;
    }
    listed = entries->MultiList()->topLevelItemCount();
  }
  state.counters["listed"] = listed;
  closeEditor();
}
BENCHMARK(BM_CreditEditorSeriesCredits)->Unit(benchmark::kMillisecond);
// ---- sub-editors: box set and generic record editor ----
//  - BM_BoxSetEditorOpen: the box-set editor on a box set among the 10,000
//    profiles, both lists filled and sorted.
//  - BM_TranslationFirstFieldEdit: the first field of a record edited in a
//    Translation table of 5,000 rows, the records listed again.
void buildRecordEditorData() {
  static bool built = false;
  buildCredits();
  if (built) return;
  built = true;
  Database& db = *CurrentDatabase;
  Transaction t(db);
  for (int i = 0; i < 5000; ++i)
    db.execute("INSERT INTO Translation (OriginalString, UserString) VALUES (?, ?)",
               {QStringLiteral("Text %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Text %1").arg(i)});
  for (int i = 1; i < 20; ++i)
    db.execute("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_0', ?)", {QStringLiteral("Key_%1").arg(i)});
  t.commit();
}

void BM_BoxSetEditorOpen(benchmark::State& state) {
  buildRecordEditorData();
  int offered = 0;
  for (auto _ : state) {
    frmEditBoxSet dialog("Key_0", QString(), window);
    offered = dialog.listProfiles()->topLevelItemCount();
  }
  state.counters["offered"] = offered;
}
BENCHMARK(BM_BoxSetEditorOpen)->Unit(benchmark::kMillisecond);

void BM_TranslationFirstFieldEdit(benchmark::State& state) {
  buildRecordEditorData();
  frmEditMultiUse dialog("SELECT * FROM Translation ORDER BY OriginalString", {}, QString(), "Edit Translation",
                         false, window);
  dialog.show();
  dialog.listAll()->setCurrentItem(dialog.listAll()->topLevelItem(2500));
  static int n = 0;  // names stay unique over the benchmark's repeated runs
  for (auto _ : state) {
    // The in-place editor commits its text into the Value cell of the first field.
    dialog.listCurrent()->topLevelItem(0)->setText(0, QStringLiteral("Edited %1").arg(n++));
    QApplication::sendPostedEvents();
  }
  state.counters["records"] = dialog.listAll()->topLevelItemCount();
}
BENCHMARK(BM_TranslationFirstFieldEdit)->Unit(benchmark::kMillisecond);
// ---- end of sub-editors ----
// ---- profile editor save ----
//  - BM_ProfileEditorSaveWrites: the save of a profile with full lists (16
//    audio tracks, subtitles, genres, features, studios, locks, regions,
//    price and purchase) among the 10,000 profiles: the writes alone.
//  - BM_ProfileEditorSaveShown: the same until the main window shows it
//    (collection-type tabs, collection list, the profile selected).
ProfileEditorValues fullValues() {
  ProfileEditorValues v;
  for (int n = 0; n < 16; ++n) v.audio[size_t(n)] = {QStringLiteral("Language %1").arg(n), "DTS", "5.1"};
  for (int i = 0; i < 20; ++i) {
    v.subtitles << QStringLiteral("Subtitle %1").arg(i);
    v.genres << QStringLiteral("Genre %1").arg(i);
    v.features << QStringLiteral("Feature %1").arg(i);
    v.studios.push_back({QStringLiteral("Studio %1").arg(i), "Studio"});
  }
  v.aspectRatio = "2.35";
  v.standard = ProfileEditorValues::Standard::PAL;
  v.offeredLocks = {"Title", "Overview", "AudioTracks"};
  v.checkedLocks = {"Title", "Overview"};
  v.regions[2] = true;
  v.price = "9.5";
  v.purchaseDate = "2024-05-06";
  return v;
}

void BM_ProfileEditorSaveWrites(benchmark::State& state) {
  buildRecordEditorData();
  const ProfileEditorValues v = fullValues();
  EditedRow row = EditedRow::Open(*CurrentDatabase, "Profiles", "Key_5");
  for (auto _ : state) {
    const ProfileSaveResult r = SaveProfileEditor(row, false, "Key_5", v);
    if (!r.ok) state.SkipWithError(r.message.toUtf8().constData());
  }
}
BENCHMARK(BM_ProfileEditorSaveWrites)->Unit(benchmark::kMillisecond);

void BM_ProfileEditorSaveShown(benchmark::State& state) {
  buildRecordEditorData();
  const ProfileEditorValues v = fullValues();
  EditedRow row = EditedRow::Open(*CurrentDatabase, "Profiles", "Key_5");
  for (auto _ : state) {
    const ProfileSaveResult r = SaveProfileEditor(row, false, "Key_5", v);
    if (!r.ok) state.SkipWithError(r.message.toUtf8().constData());
    ShowSavedRecord(r, false);
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ProfileEditorSaveShown)->Unit(benchmark::kMillisecond);
// ---- end of profile editor save ----
}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Widgets, [] {
    closeEditor();
    delete window;
    CurrentDatabase.reset();
    delete scratch;
  });
}
