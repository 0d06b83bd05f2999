#pragma once
// What every benchmark program's main() does: make the application object
// (widgets on the offscreen platform, unless a platform is set), run the
// benchmarks chosen on the command line, then release what the benchmarks
// built and close the collection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <functional>
#include <memory>

#include "core/Globals.h"

enum class BenchApp { Core, Widgets };

inline int RunBenchmarks(int argc, char** argv, BenchApp kind, const std::function<void()>& cleanUp = {}) {
  std::unique_ptr<QCoreApplication> app;
  if (kind == BenchApp::Widgets) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (cleanUp) cleanUp();
  CurrentDatabase.reset();
  return 0;
}
