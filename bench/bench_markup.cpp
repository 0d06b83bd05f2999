// The collection-text markup filter on generated attacks (the payloads of
// tests/support/MarkupAttacks.h with pieces inserted at every position, then
// 200,000 random ones), judged by a fresh HTML5 parse of each result: the
// counters "outside" (results that parse to an element or attribute outside
// the allow-list, an event handler, srcdoc, a style with an address or an
// address that is not http(s) or relative) and "unstable" (results that the
// filter changes again) must be 0. Also the filter's speed on an overview.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QRegularExpression>
#include <QSet>

#include "../tests/support/MarkupAttacks.h"
#include "BenchMain.h"
#include "skins/CollectionMarkup.h"

namespace {

// The judge's own lists, written apart from the filter's.
bool judgeElement(const QString& name) {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (const QString& n : QStringLiteral("b i u s strike em strong small big sub sup tt code kbd samp var dfn cite q "
                                           "abbr acronym del ins mark span font center nobr wbr p br hr div pre "
                                           "blockquote address h1 h2 h3 h4 h5 h6 ul ol li dl dt dd table caption thead "
                                           "tbody tfoot tr td th colgroup col img a")
                                .split(' '))
      s.insert(n);
    return s;
  }();
  return set.contains(name);
}

bool judgeAttribute(const QString& name) {
  static const QSet<QString> set = [] {
    QSet<QString> s;
    for (const QString& n : QStringLiteral("align valign width height border color bgcolor face size title alt dir lang "
                                           "class colspan rowspan nowrap cellpadding cellspacing start type value hspace "
                                           "vspace noshade clear span summary compact scope headers frame rules text "
                                           "link vlink alink reversed style href src target")
                                .split(' '))
      s.insert(n);
    return s;
  }();
  return set.contains(name);
}

bool judgeAddress(const QString& value) {
  QString v = value;
  v.remove(QRegularExpression(QStringLiteral("[\\x00-\\x20]")));
  if (v.startsWith(QLatin1String("//")) || v.startsWith(QLatin1String("\\\\")) || v.startsWith(QLatin1String("/\\")) ||
      v.startsWith(QLatin1String("\\/")))
    return false;
  static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.\\-]*):"));
  const QRegularExpressionMatch m = scheme.match(v);
  return !m.hasMatch() || m.captured(1).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
         m.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Whether the HTML, read inside a page's body, holds anything outside the allow-list.
bool outsideAllowList(const QString& html) {
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.max_errors = 0;
  const QByteArray bytes = html.toUtf8();
  GumboOutput* output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
  bool bad = false;
  std::vector<const GumboNode*> todo{output->root};
  while (!todo.empty() && !bad) {
    const GumboNode* node = todo.back();
    todo.pop_back();
    if (node->type == GUMBO_NODE_TEMPLATE || node->type == GUMBO_NODE_CDATA) bad = true;
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& el = node->v.element;
    if (node != output->root) {
      const QString name = el.tag == GUMBO_TAG_UNKNOWN ? QString() : QString::fromLatin1(gumbo_normalized_tagname(el.tag));
      if (el.tag_namespace != GUMBO_NAMESPACE_HTML || !judgeElement(name)) bad = true;
      for (unsigned i = 0; i < el.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(el.attributes.data[i]);
        const QString attr = QString::fromUtf8(a->name), value = QString::fromUtf8(a->value);
        if (!judgeAttribute(attr)) bad = true;
        else if (attr == QLatin1String("style") && value.contains(QRegularExpression(
                                                       QStringLiteral("url|image|expression|import|\\\\"),
                                                       QRegularExpression::CaseInsensitiveOption)))
          bad = true;
        else if ((attr == QLatin1String("href") || attr == QLatin1String("src")) && !judgeAddress(value)) bad = true;
        else if (attr == QLatin1String("target") && value != QLatin1String("_blank")) bad = true;
      }
    }
    for (unsigned i = 0; i < el.children.length; ++i) todo.push_back(static_cast<const GumboNode*>(el.children.data[i]));
  }
  gumbo_destroy_output(&options, output);
  return bad;
}

void BM_MarkupGeneratedAttacks(benchmark::State& state) {
  for (auto _ : state) {
    qint64 inputs = 0, outside = 0, unstable = 0;
    const auto check = [&](const QString& text) {
      ++inputs;
      const QString once = AllowedMarkup(text);
      if (outsideAllowList(once)) {
        if (++outside <= 5) fprintf(stderr, "outside: %s\n  -> %s\n", qPrintable(text), qPrintable(once));
      }
      if (AllowedMarkup(once) != once) {
        if (++unstable <= 5) fprintf(stderr, "unstable: %s\n  -> %s\n", qPrintable(text), qPrintable(once));
      }
    };
    ForEachMarkupAttack(check);
    ForEachRandomMarkupAttack(int(state.range(0)), 81u, check);
    state.counters["inputs"] = double(inputs);
    state.counters["outside"] = double(outside);
    state.counters["unstable"] = double(unstable);
  }
}
BENCHMARK(BM_MarkupGeneratedAttacks)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);

// An overview with the usual formatting, and one without markup.
void BM_MarkupOverview(benchmark::State& state) {
  QString text;
  for (int i = 0; i < 5; ++i)
    text += state.range(0) ? QStringLiteral("<p>A <b>bold</b> line with <a href=\"https://x.org/\">a link</a>, "
                                            "<i>italics</i> &amp; more.</p>\r\n")
                           : QStringLiteral("A plain line of an overview, with words and more words.\r\n");
  for (auto _ : state) benchmark::DoNotOptimize(AllowedMarkup(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_MarkupOverview)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv, BenchApp::Core); }
