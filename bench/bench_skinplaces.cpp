// The places of a skin's values: one construct repeated until the page holds
// n characters, with a value's tag after each: handlers, script addresses
// and styles with strings, script and style elements, comments, attributes,
// element text, svg with children left open, a srcdoc page; and a handler and
// a script element each as one long piece with a value every few
// characters; and (AddressesAndNames) a construct with a tag in each place of
// an address in a list, an animation or a style, in names, and after
// "<noscript>" in a script's text; an svg page in a "data:" address, flat
// or deeply nested; (DataSources) the "data:" sources of scripts and style
// sheets (HTML and svg scripts, a link to a style sheet, @import of one in a
// style and in such a style sheet, links that load them ahead), or one long
// data script. BM_PlacesRead is what a skin costs once
// (the page parsed with its values' tags marked, each mark looked up, the
// page's text written from its tree); BM_PlacesReadAfterMarkLikeWords the
// same for a page that holds words like the marks followed by a long run of
// letters; BM_PlacesWrite what each page rendered through the skin costs on
// top of its values (the page written with each value for its place). All
// grow with the size of the page only.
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

// Values in srcset, ping, an svg animation's values and attributeName, an
// svg cursor, a style attribute's escaped url(), @import and image-set(), a
// script's string after "<noscript>", a refresh, names: "%" stands for a tag.
const QString kAddressesAndNames = QStringLiteral(
    "<img srcset=\"a.png 1x, % 2x\"><a href=\"#\" ping=\"x %\">p</a><svg><a><animate attributeName=\"href\" "
    "values=\"#; %\"/><set attributeName=\"%\" to=\"%\"/></a><rect cursor=\"url(%)\"/></svg>"
    "<div style=\"background:u\\72 l(x/%)\"></div><style>@import \"%\"; p{background:image-set('x/%' 1x)}</style>"
    "<script>s = '<noscript>%';</script><meta http-equiv=refresh content=\"9;url=%\"><p o%nclick=\"%\">%</p>"
    "<scr%ipt>%</scr%ipt>");

// Values in the data of scripts' and style sheets' "data:" sources: a
// script's string, comment and code, a style sheet's string and url(), an
// @import in a style sheet imported, and the sources links load ahead for a
// use they name (or none): "%" stands for a tag.
const QString kDataSources = QStringLiteral(
    "<script src=\"data:text/javascript,t='%';/*%*/u=%;\"></script><svg><script href=\"data:,v=`%`\"></script></svg>"
    "<link rel=stylesheet href=\"data:text/css,p::before{content:'%'}p{background:url(x/%)}\">"
    "<style>@import 'data:text/css,@import url(data:text/css,b{color:%});a{color:%}';</style>"
    "<link rel=preload as=style href=\"data:text/css,i{color:%}\" onload=\"this.rel='stylesheet'\">"
    "<link rel=\"dns-prefetch prefetch\" as=Script href=\"data:,w='%'\"><link rel=preload as=fetch href=\"data:,%\">");

// The construct repeated up to n characters, a tag at each "%".
PlacesPage placesPageOf(const QString& construct, qsizetype n) {
  PlacesPage page;
  while (page.text.size() < n)
    for (const QChar c : construct) {
      if (c != u'%') {
        page.text += c;
        continue;
      }
      page.tags.emplace_back(page.text.size(), kTag.size());
      page.text += kTag;
    }
  return page;
}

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

// A page that holds words like a mark's, a run of letters after them
// ("trvmark" and n letters "q"): the mark is found in one search of the page
// whatever it holds.
void BM_PlacesReadAfterMarkLikeWords(benchmark::State& state) {
  PlacesPage page = placesPage(QString(), kMixed, 30000);
  for (const char* word : {"trvmark", "TRVMARK", "trv"}) page.text += QLatin1String(word) + QString(state.range(0), u'q');
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPlaces(page.text, page.tags).size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesReadAddressesAndNames(benchmark::State& state) {
  const PlacesPage page = placesPageOf(kAddressesAndNames, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPlaces(page.text, page.tags).size());
  state.SetComplexityN(state.range(0));
}

// An svg page in a "data:" address, read as XML: its values in text, a
// CDATA script, a handler, a style and an address, repeated up to n
// characters (BM_PlacesReadSvgDataPage), or elements nested n / 40 deep with a
// value at the bottom (BM_PlacesReadDeepSvgDataPage), each declaring a
// namespace (BM_PlacesReadDeepNamespacesSvgDataPage: the page is read up to
// the element within too many declarations, the rest written as it stands).
PlacesPage svgDataPage(qsizetype n, bool deep, bool namespaces = false) {
  PlacesPage page;
  page.text = QStringLiteral("<iframe src=\"data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'>");
  const auto tag = [&page] {
    page.tags.emplace_back(page.text.size(), kTag.size());
    page.text += kTag;
  };
  if (deep) {
    const qsizetype levels = n / 40;
    const QString level = namespaces ? QStringLiteral("<g xmlns:p='urn:x' p:n='1'>") : QStringLiteral("<g class='level'>");
    for (qsizetype k = 0; k < levels; ++k) page.text += level;
    tag();
    for (qsizetype k = 0; k < levels; ++k) page.text += QStringLiteral("</g>");
  } else {
    while (page.text.size() < n) {
      page.text += QStringLiteral("<text>");
      tag();
      page.text += QStringLiteral("</text><script><![CDATA[ t = a < b ? '");
      tag();
      page.text += QStringLiteral("' : 1; ]]></script><g onclick='t=&quot;");
      tag();
      page.text += QStringLiteral("&quot;' style='fill:");
      tag();
      page.text += QStringLiteral("'/><a href='x/");
      tag();
      page.text += QStringLiteral("'><text>link</text></a>");
    }
  }
  page.text += QStringLiteral("</svg>\"></iframe>");
  return page;
}

void BM_PlacesReadSvgDataPage(benchmark::State& state) {
  const PlacesPage page = svgDataPage(state.range(0), false);
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPage(page.text, page.tags).places.size());
  state.SetComplexityN(state.range(0));
}
void BM_PlacesReadDeepSvgDataPage(benchmark::State& state) {
  const PlacesPage page = svgDataPage(state.range(0), true);
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPage(page.text, page.tags).places.size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesReadDeepNamespacesSvgDataPage(benchmark::State& state) {
  const PlacesPage page = svgDataPage(state.range(0), true, true);
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPage(page.text, page.tags).places.size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesReadDataSources(benchmark::State& state) {
  const PlacesPage page = placesPageOf(kDataSources, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPlaces(page.text, page.tags).size());
  state.SetComplexityN(state.range(0));
}
void BM_PlacesReadOneLongDataScript(benchmark::State& state) {
  PlacesPage page = placesPage(QStringLiteral("<script src=\"data:text/javascript,"),
                               QStringLiteral("u = /a'/ + `${b}` + %22"), state.range(0));
  page.text += QStringLiteral("\"></script>");
  for (auto _ : state) benchmark::DoNotOptimize(ReadSkinPlaces(page.text, page.tags).size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesWrite(benchmark::State& state) {
  const PlacesPage page = placesPage(QString(), kMixed, state.range(0));
  const SkinPageLayout layout = ReadSkinPage(page.text, page.tags);
  const SkinValue value{QStringLiteral("It&#39;s &quot;x&quot; &lt;y&gt; \\ &amp; z\u2028")};
  const std::vector<const SkinValue*> values(page.tags.size(), &value);
  for (auto _ : state) benchmark::DoNotOptimize(WriteSkinPage(layout.text, values).size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesWriteAddressesAndNames(benchmark::State& state) {
  const PlacesPage page = placesPageOf(kAddressesAndNames, state.range(0));
  const SkinPageLayout layout = ReadSkinPage(page.text, page.tags);
  const SkinValue value{QStringLiteral("x.png 1x, http://evil.example/y.png 2x;javascript:P(1)")};
  const std::vector<const SkinValue*> values(page.tags.size(), &value);
  for (auto _ : state) benchmark::DoNotOptimize(WriteSkinPage(layout.text, values).size());
  state.SetComplexityN(state.range(0));
}

void BM_PlacesWriteDataSources(benchmark::State& state) {
  const PlacesPage page = placesPageOf(kDataSources, state.range(0));
  const SkinPageLayout layout = ReadSkinPage(page.text, page.tags);
  const SkinValue value{QStringLiteral("x);} *{background:url(http://evil.example/c.png)} a{b:(\u2028';P(1);'")};
  const std::vector<const SkinValue*> values(page.tags.size(), &value);
  for (auto _ : state) benchmark::DoNotOptimize(WriteSkinPage(layout.text, values).size());
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PlacesRead)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadOneLongHandler)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadOneLongScript)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadAfterMarkLikeWords)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadAddressesAndNames)->Apply(placesArguments);
BENCHMARK(BM_PlacesWrite)->Apply(placesArguments);
BENCHMARK(BM_PlacesWriteAddressesAndNames)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadSvgDataPage)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadDeepSvgDataPage)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadDeepNamespacesSvgDataPage)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadDataSources)->Apply(placesArguments);
BENCHMARK(BM_PlacesReadOneLongDataScript)->Apply(placesArguments);
BENCHMARK(BM_PlacesWriteDataSources)->Apply(placesArguments);

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, BenchApp::Core); }
