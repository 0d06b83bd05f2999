// The SQL query window's result list for a careless join: the credits of a
// collection joined with themselves, cut to 100,000 and to 3,000,000 rows,
// notes of 100,000 characters each joined with the titles (160 notes,
// 25,600 rows of long text), and 40 columns of texts of 20,000 characters
// beside the titles (25,600 rows far wider than a page's share of the text
// budget; argument -1). Measures the time from "Send Query" to the first
// rows drawn (the whole result counted for the caption), a scroll to the
// far end of the rows the list offers and, for the wide rows, to a row in
// their middle, and the peak memory of each run (the process's peak is set
// back before each size: run the sizes alone, or smallest first, for
// figures of their own).
#include <benchmark/benchmark.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "BenchMain.h"
#include "browser/QueryResultList.h"
#include "browser/frmSQLQuery.h"
#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"

namespace {
constexpr int kCredits = 1750;  // 3,062,500 pairs

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

void openCollection() {
  if (CurrentDatabase) return;
  UserDataFolder = folder().path() + "/";
  SettingsFile = UserDataFolder + "Settings.ini";
  const QString path = folder().path() + "/credits.mdb";
  CurrentDatabase = Database::create(path);
  CreateSchema(*CurrentDatabase);
  Transaction t(*CurrentDatabase);
  CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, SortTitle) VALUES ('Key_1', 'Heat', 'Heat')");
  CurrentDatabase->executeChecked(
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsUncredited, IsVoice, IsCast, "
                     "IsCreditOnly) SELECT 'First Last ' || (100000 + i), 'Role ' || i, 'Key_1', i, 0, 0, 0, 1, 0 FROM n")
          .arg(kCredits));
  CurrentDatabase->executeChecked(
      "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 160) "
      "INSERT INTO Profiles (ProfileID, Title, SortTitle) SELECT 'Key_' || i, 'Film ' || i, 'Film ' || i FROM n");
  CurrentDatabase->executeChecked(
      "UPDATE Profiles SET Notes = ProfileID || ': ' || substr(replace(hex(zeroblob(50000)), '00', 'long note '), 1, "
      "100000)");
  CurrentDatabase->executeChecked(
      "UPDATE Profiles SET Eastereggs = ProfileID || ': ' || substr(replace(hex(zeroblob(10000)), '00', 'wide text '), 1, "
      "20000)");
  t.commit();
}

// The statement of each benchmark's argument: 0 the notes joined with the
// titles, -1 forty texts of 20,000 characters beside the titles, else the
// credits joined with themselves cut to that many rows.
QString statementFor(qint64 rows) {
  if (rows == 0) return QStringLiteral("SELECT a.Notes, b.Title FROM Profiles a, Profiles b");
  if (rows < 0) {
    QStringList columns;
    for (int k = 1; k <= 40; ++k) columns << QStringLiteral("a.Eastereggs AS n%1").arg(k);
    return QStringLiteral("SELECT %1, b.Title FROM Profiles a, Profiles b").arg(columns.join(QStringLiteral(", ")));
  }
  return QStringLiteral("SELECT a.Name, b.Name, b.Role FROM CastCrew a, CastCrew b LIMIT %1").arg(rows);
}

// VmHWM of the process in MB, and setting it back to the present size.
double peakMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_FirstRowsShown(benchmark::State& state) {
  openCollection();
  const qint64 rows = state.range(0);
  const QString sql = statementFor(rows);
  resetPeak();
  qint64 held = 0, shown = 0, chars = 0;
  for (auto _ : state) {
    frmSQLQuery q;
    q.resize(900, 600);
    q.show();
    QCoreApplication::processEvents();
    q.textQuery()->setPlainText(sql);
    q.SendQuery();
    QueryResultView* list = q.listQueryResult();
    list->viewport()->repaint();
    held = list->result()->rowsHeld();
    chars = list->result()->charsHeld();
    shown = list->model()->rowCount();
    if (list->result()->recordCount() != (rows > 0 ? rows : 25600)) state.SkipWithError("wrong count");
  }
  state.counters["peak_MB"] = peakMB();
  state.counters["held_rows"] = double(held);
  state.counters["held_chars"] = double(chars);
  state.counters["listed_rows"] = double(shown);
}
BENCHMARK(BM_FirstRowsShown)->Arg(100000)->Arg(3000000)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The list scrolled to a row (its last offered row, or the one in the
// middle): the rows shown there read from the statement run anew (a long
// step over the rows before them), each run after a query of its own that
// holds none of them.
void scrollTo(benchmark::State& state, bool toTheEnd) {
  openCollection();
  const qint64 rows = state.range(0);
  frmSQLQuery q;
  q.resize(900, 600);
  q.show();
  q.textQuery()->setPlainText(statementFor(rows));
  q.SendQuery();
  QueryResultView* list = q.listQueryResult();
  QueryResultModel* m = list->result();
  resetPeak();
  const auto shown = [&] {
    const int top = std::max(0, list->rowAt(0));
    const int bottom = list->rowAt(list->viewport()->height() - 1);
    for (int r = top; r <= (bottom < 0 ? m->rowCount() - 1 : bottom); ++r)
      if (!m->rowCells(r)) return false;
    return true;
  };
  for (auto _ : state) {
    state.PauseTiming();
    q.SendQuery();
    const int target = toTheEnd ? m->rowCount() - 1 : m->rowCount() / 2;
    state.ResumeTiming();
    list->scrollTo(m->index(target, 0), QAbstractItemView::PositionAtTop);
    do {
      list->viewport()->repaint();
      QCoreApplication::processEvents();
    } while (!shown());
  }
  state.counters["peak_MB"] = peakMB();
  state.counters["held_rows"] = double(m->rowsHeld());
  state.counters["held_chars"] = double(m->charsHeld());
}

void BM_ScrollToTheEnd(benchmark::State& state) { scrollTo(state, true); }
BENCHMARK(BM_ScrollToTheEnd)->Arg(100000)->Arg(3000000)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ScrollToTheMiddle(benchmark::State& state) { scrollTo(state, false); }
BENCHMARK(BM_ScrollToTheMiddle)->Arg(-1)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, BenchApp::Widgets); }
