// The reader of a skin's places (SkinPlaceReader) with the value written at
// each place: one construct repeated until the page holds n characters, with
// a value after each: handlers, script addresses and styles with strings,
// script and style elements, comments, attributes and element text, and a
// handler and a script element each as one long piece with a value every few
// characters (the reader hands the text since the last value on, never the
// whole text again). The time grows with the size of the page only.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "BenchMain.h"
#include "skins/SkinValuePlaces.h"

namespace {

// The pieces of the page: the skin's text between two values.
QStringList placePieces(const QString& construct, qsizetype n) {
  QStringList pieces;
  qsizetype size = 0;
  while (size < n) {
    pieces << construct;
    size += construct.size();
  }
  return pieces;
}

void readPlaces(benchmark::State& state, const QString& start, const QString& construct) {
  const QStringList pieces = placePieces(construct, state.range(0));
  const QString value = QStringLiteral("It&#39;s &quot;x&quot; &lt;y&gt; \\ &amp; z\u2028");
  for (auto _ : state) {
    SkinPlaceReader reader;
    qsizetype written = 0;
    reader.read(start);
    for (const QString& piece : pieces) {
      reader.read(piece);
      const SkinValuePlace place = reader.place();
      written += SkinValueForPlace(value, place).size();
      reader.written(place, value, false);
    }
    benchmark::DoNotOptimize(written);
  }
  state.SetComplexityN(state.range(0));
}

void BM_PlacesMixed(benchmark::State& state) {
  readPlaces(state, QString(),
             QStringLiteral("<a href=\"#\" onclick=\"u='q=\"></a><a href='javascript:void(v=\"'></a>"
                            "<div style=\"background:url('x/\"></div><script>var s = \"\";</script>"
                            "<style>p::before{content:\"\"}</style><!-- --><span title=\"\">"));
}

void BM_PlacesOneLongHandler(benchmark::State& state) {
  readPlaces(state, QStringLiteral("<a onclick=\""), QStringLiteral("u = 'a&amp;b' + '"));
}

void BM_PlacesOneLongScript(benchmark::State& state) {
  readPlaces(state, QStringLiteral("<script>"), QStringLiteral("u = /a'/ + `${b}` + \""));
}

}  // namespace

BENCHMARK(BM_PlacesMixed)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_PlacesOneLongHandler)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN);
BENCHMARK(BM_PlacesOneLongScript)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, BenchApp::Core); }
