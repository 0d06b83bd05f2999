// The progress window in a long loop: reporting every item must cost little,
// because window events are let through at most every 50 ms.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "core/Globals.h"
#include "shell/frmProgress.h"
#include "BenchMain.h"

static void BM_ProgressBarOnly(benchmark::State& state) {
  frmProgress p;
  for (auto _ : state) {
    p.Show("Export", false);
    p.SetMax(static_cast<int>(state.range(0)));
    for (int i = 1; i <= state.range(0) && !ProgressAborted; ++i) {
      p.AddInfo("Title", QString());
      p.SetValue(i);
      p.Pump();
    }
    p.UnloadForm();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProgressBarOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ProgressStepTree(benchmark::State& state) {
  frmProgress p;
  for (auto _ : state) {
    p.Show("Import", true);
    for (int i = 1; i <= state.range(0) && !ProgressAborted; ++i) p.AddInfo(QStringLiteral("Title %1").arg(i), QString());
    p.close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProgressStepTree)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Widgets);
}
