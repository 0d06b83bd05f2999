// The places of a skin's values: one construct repeated until the page holds
// n characters, with a value's tag after each: handlers, script addresses
// and styles with strings, script and style elements, comments, attributes,
// element text, svg with children left open, a srcdoc page; and a handler and
// a script element each as one long piece with a value every few
// characters. BM_PlacesRead is what a skin costs once (the page parsed with
// its values' tags marked, each mark looked up); BM_PlacesWrite what each
// page rendered through the skin costs on top of its values (each value
// written for its place). Both grow with the size of the page only.
#include <benchmark/benchmark.h>

#include <QString>

#include "BenchMain.h"
#include "skins/SkinValuePlaces.h"

namespace {

const QString kTag = QStringLiteral("<DP NAME=\"TITLE\"/>");

struct PlacesPage {
  QString text;
  std::vector<std::pair<qsizetype, qsizetype>> tags;
};

// The construct repeated up to n characters, a tag after each.
PlacesPage placesPage(const QString& start, const QString& construct, qsizetype n) {
  PlacesPage page;
  page.text = start;
  while (page.text.size() < n) {
    page.text += construct;
    page.tags.emplace_back(page.text.size(), kTag.size());
    page.text += kTag;
  }
  return page;
}

const QString kMixed = QStringLiteral(
    "<a href=\"#\" onclick=\"u='q=\"></a><a href='javascript:void(v=\"'></a>"
    "<div style=\"background:url('x/\"></div><script>var s = \"\";</script>"
    "<style>p::before{content:\"\"}</style><!-- --><svg><circle r=7></svg><iframe srcdoc=\"<b title='x'>\"></iframe>"
    "<span title=\"\">");

void placesArguments(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN);
}

void readPlaces(benchmark::State& state, const QString& start, const QString& construct) {
  const PlacesPage page = placesPage(start, construct, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPlaces(page.text, page.tags).size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesRead(benchmark::State& state) { readPlaces(state, QString(), kMixed); }
void BM_PlacesReadOneLongHandler(benchmark::State& state) {
  readPlaces(state, QStringLiteral("<a onclick=\""), QStringLiteral("u = 'a&amp;b' + '"));
}
void BM_PlacesReadOneLongScript(benchmark::State& state) {
  readPlaces(state, QStringLiteral("<script>"), QStringLiteral("u = /a'/ + `${b}` + \""));
}

void BM_PlacesWrite(benchmark::State& state) {
  const PlacesPage page = placesPage(QString(), kMixed, state.range(0));
  const std::vector<SkinValuePlace> places = ReadSkinPlaces(page.text, page.tags);
  const QString value = QStringLiteral("It&#39;s &quot;x&quot; &lt;y&gt; \\ &amp; z\u2028");
  for (auto _ : state) {
    SkinValueWriter writer;
    qsizetype written = 0;
    for (const SkinValuePlace& place : places) written += writer.write(value, place).size();
    benchmark::DoNotOptimize(written);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PlacesRead)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadOneLongHandler)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadOneLongScript)->Apply(placesArguments);
BENCHMARK(BM_PlacesWrite)->Apply(placesArguments);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, BenchApp::Core); }
