// Remove Duplicates over a headshot folder of 20,000 images: 5,000 primaries
// with three alternatives each (4-12 KB); one alternative in ten is a byte
// copy of its primary, one in ten has the primary's size and other bytes.
// The first pass removes the copies; the second finds nothing to remove.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "headshots/HeadshotTools.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Bytes of the given size that differ for every seed.
QByteArray content(int size, quint32 seed) {
  QByteArray b(size, Qt::Uninitialized);
  quint32 x = seed * 2654435761u + 1;
  for (int i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b[i] = char(x);
  }
  return b;
}

QString buildFolder() {
  const QString dir = folder().path() + "/Headshots/";
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  for (int p = 0; p < 5000; ++p) {
    const QString base = dir + QStringLiteral("Person %1").arg(p);
    const int size = 4096 + int((quint32(p) * 7919u) % 8192u);
    const QByteArray primary = content(size, quint32(p) * 4);
    writeFile(base + ".jpg", primary);
    for (int a = 1; a <= 3; ++a) {
      const int k = p * 3 + a;
      QByteArray bytes;
      if (k % 10 == 0)
        bytes = primary;  // a byte copy
      else if (k % 10 == 5)
        bytes = content(size, quint32(p) * 4 + quint32(a));  // same size, other bytes
      else
        bytes = content(4096 + int((quint32(k) * 104729u) % 8192u), quint32(p) * 4 + quint32(a));
      writeFile(base + QStringLiteral("_%1.jpg").arg(a), bytes);
    }
  }
  return dir;
}

void BM_RemoveDuplicates(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString dir = buildFolder();
    HeadshotFolder = dir;
    state.ResumeTiming();
    const DuplicateResult first = RemoveDuplicateHeadshots(dir);
    state.PauseTiming();
    state.counters["deleted"] = first.deleted;
    state.counters["contentReads"] = double(first.contentReads);
    state.ResumeTiming();
  }
}

void BM_RemoveDuplicatesNothingLeft(benchmark::State& state) {
  const QString dir = buildFolder();
  HeadshotFolder = dir;
  RemoveDuplicateHeadshots(dir);
  for (auto _ : state) {
    const DuplicateResult second = RemoveDuplicateHeadshots(dir);
    state.counters["deleted"] = second.deleted;
    state.counters["contentReads"] = double(second.contentReads);
  }
}

BENCHMARK(BM_RemoveDuplicates)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RemoveDuplicatesNothingLeft)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
