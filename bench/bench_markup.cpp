// The collection-text markup filter.
//
// BM_MarkupGeneratedAttacks runs the filter on generated attacks (the payloads
// of tests/support/MarkupAttacks.h with pieces inserted at every position,
// then 200,000 random ones, 50,000 generated boxes and lines that reach
// beyond their text and 50,000 that paint outside it: right-to-left lines,
// list markers, floats, HTML sizes of images, tables and cells, lines that
// never wrap) and has every result judged by html5lib, an HTML5
// parser that is not the filter's own (Debian's python3-html5lib, in Python):
// read inside a page's body, no result may hold an element or attribute
// outside the allow-list, an event handler, a style that places or hides a
// box, lets it reach far beyond its text (a margin, padding or border of an
// inline element, a length above a small size, a line lower than its font) or
// loads something, or an address that is not http(s) or relative to the page
// or that climbs out of the site's folder from a page one folder below it,
// or a link without the mark of the texts' links, which the page's sheet
// leaves under the skin's own links ("outside"); read as the body of a whole page, no result may give
// the page's html or body element an attribute or its head an element
// ("frame"); and the filter must give every result back unchanged
// ("unstable"). Any count above 0 fails the program (exit code 1), and so
// does a payload as written that the judge does not find at fault.
//
// The other benchmarks give the filter's time on an overview and on one
// construct repeated 100,000 times (attributes on one tag, nested and
// misnested tags, tags of a whole page), beside 100,000 plain characters:
// the time grows with the size of the text only.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "../tests/support/MarkupAttacks.h"
#include "BenchMain.h"
#include "skins/CollectionMarkup.h"

namespace {

bool judgedFaults = false;

// The judge, run as "python3 -c <script> <file>": the file holds a JSON
// object of the results and of controls (the payloads as written, each of
// which the judge must find at fault); the script prints its counts and a few
// examples as JSON.
const char* kHtml5libJudge = R"PY(
import json, re, sys
from multiprocessing import Pool
from urllib.parse import urljoin, urlsplit
import html5lib

ELEMENTS = set("""b i u s strike em strong small big sub sup tt code kbd samp var dfn cite q abbr acronym del ins
    mark span font center nobr wbr p br hr div pre blockquote address h1 h2 h3 h4 h5 h6 ul ol li dl dt dd table
    caption thead tbody tfoot tr td th colgroup col img a""".split())
ATTRIBUTES = set("""align valign width height border color bgcolor face size title alt dir lang class colspan rowspan
    nowrap cellpadding cellspacing start type value hspace vspace noshade clear span summary compact scope headers
    frame rules text link vlink alink reversed style href src target""".split())
MARK = "data-collection-text"  # every link of a text bears it, nothing else does
PLACING = re.compile(r"^(position|top|left|right|bottom|inset.*|z-index|opacity|transform.*|display|visibility|"
                     r"clip.*|filter|content|cursor|pointer-events|behavior|-moz-binding|mask.*|translate|scale|rotate)$")

INLINE = set("""b i u s strike em strong small big tt code font nobr a sub sup kbd samp var dfn cite q abbr acronym
    del ins mark span br wbr""".split())
BOX = re.compile(r"^(margin|padding|border)(-(top|right|bottom|left))?(-width)?$|^border-spacing$")
SIZE = re.compile(r"^(min-|max-)?(width|height)$")
PIXELS = {"": 1, "px": 1, "pt": 4 / 3, "pc": 16, "em": 16, "rem": 16, "ex": 8, "ch": 8, "in": 96, "cm": 96 / 2.54,
          "mm": 96 / 25.4}
REACH = {"text-indent": 32, "letter-spacing": 8, "word-spacing": 8, "vertical-align": 16}
SITE = "http://site.example/site/Profiles/page.html"  # a page one folder below the site's

def bad_address(value):
    v = re.sub(r"[\x00-\x20]", "", value).lower()
    if v.startswith("/") or v.startswith("\\"):
        return True
    m = re.match(r"^([a-z][a-z0-9+.\-]*):", v)
    if bool(m) and m.group(1) not in ("http", "https"):
        return True
    # No ".." leaves the site's folder, however the address writes it.
    v = re.sub(r"%2f|%5c", "/", re.sub(r"%2e", ".", v.replace("\\", "/")))
    joined = urlsplit(urljoin(SITE, v))
    return joined.netloc == "site.example" and not joined.path.startswith("/site/")

def reaches_far(tag, name, value):
    """A length that lets the element's box reach far beyond its text."""
    if (BOX.match(name) or SIZE.match(name) or name == "text-indent") and tag in INLINE:
        return True
    v = re.sub(r"[a-z]+\([^)]*\)|#[0-9a-f]+", " ", value.lower())
    lengths = re.findall(r"(?<![a-z0-9.-])\+?(\d*\.?\d+)([a-z%]*)", v)
    if name == "font-size":
        if "larger" in v.split():
            return True
        for number, unit in lengths:
            n = float(number)
            if (unit == "%" and n > 100) or (unit == "em" and n > 1) or (unit in ("ex", "ch") and n > 0):
                return True
            if unit not in ("%", "em", "ex", "ch") and (unit not in PIXELS or n * PIXELS[unit] > 32):
                return True
        return False
    if name == "line-height":
        return any(unit != "" or float(number) < 1.2 for number, unit in lengths)
    limit = 20 if BOX.match(name) else 32 if SIZE.match(name) else REACH.get(name)
    if limit is None:
        return False
    for number, unit in lengths:
        n = float(number)
        if unit == "%":
            if not SIZE.match(name) and name != "vertical-align" and n > 0 or n > 100:
                return True
        elif unit not in PIXELS or n * PIXELS[unit] > limit:
            return True
    return False

def bad_style(tag, value):
    if re.search(r"url|image|expression|import|\\|/\*|@", value, re.I):
        return True
    for declaration in value.split(";"):
        if ":" not in declaration:
            continue
        name, v = declaration.split(":", 1)
        name = name.strip().lower()
        if PLACING.match(name):
            return True
        if name.startswith("margin") and re.search(r"(^|[\s,(])-[\d.]", v):
            return True
        if reaches_far(tag, name, v):
            return True
    return False

def outside(text):
    fragment = html5lib.parseFragment(text, container="div", namespaceHTMLElements=False)
    for e in fragment.iter():
        if e is fragment:
            continue
        if not isinstance(e.tag, str) or e.tag not in ELEMENTS:
            return "element %r" % (e.tag,)
        if e.tag == "a" and MARK not in e.attrib:
            return "link without the mark"
        for name, value in e.attrib.items():
            if name == MARK:
                if e.tag != "a" or value != "":
                    return "mark on %r" % (e.tag,)
                continue
            if not isinstance(name, str) or name not in ATTRIBUTES:
                return "attribute %r" % (name,)
            if name == "style" and bad_style(e.tag, value):
                return "style %r" % value
            if name in ("href", "src") and bad_address(value):
                return "address %r" % value
            if name == "target" and value != "_blank":
                return "target %r" % value
    return None

def frame(text):
    page = html5lib.parse("<!DOCTYPE html><html><head></head><body>" + text + "</body></html>",
                          namespaceHTMLElements=False)
    head, body = page.find("head"), page.find("body")
    if page.attrib:
        return "html %r" % (page.attrib,)
    if body.attrib:
        return "body %r" % (body.attrib,)
    if len(head):
        return "head %r" % ([c.tag for c in head],)
    return None

def judge(text):
    return (outside(text), frame(text))

if __name__ == "__main__":
    given = json.load(open(sys.argv[1], encoding="utf-8"))
    texts = sorted(set(given["results"]))
    counts = {"judged": len(texts), "outside": 0, "frame": 0, "controlsMissed": 0}
    examples = []
    for control in given["controls"]:
        if judge(control) == (None, None):
            counts["controlsMissed"] += 1
            examples.append("control not found at fault: %r" % control)
    with Pool(3) as pool:
        for text, (o, f) in zip(texts, pool.imap(judge, texts, chunksize=256)):
            for key, found in (("outside", o), ("frame", f)):
                if found:
                    counts[key] += 1
                    if len(examples) < 10:
                        examples.append("%s: %s in %r" % (key, found, text[:300]))
    counts["examples"] = examples
    print(json.dumps(counts))
)PY";

// The Python that has html5lib: Debian's, also when another one comes first on the path.
QString judgePython() { return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"); }

void BM_MarkupGeneratedAttacks(benchmark::State& state) {
  for (auto _ : state) {
    qint64 inputs = 0, unstable = 0;
    QJsonArray results;
    const auto check = [&](const QString& text) {
      ++inputs;
      const QString once = AllowedMarkup(text);
      results.append(once);
      if (AllowedMarkup(once) != once) {
        if (++unstable <= 5) fprintf(stderr, "unstable: %s\n  -> %s\n", qPrintable(text), qPrintable(once));
      }
    };
    ForEachMarkupAttack(check);
    ForEachRandomMarkupAttack(int(state.range(0)), 81u, check);
    for (const QString& text : MarkupCoverPayloads()) check(text);
    ForEachRandomCoverAttack(int(state.range(0)) / 4, 82u, check);
    ForEachRandomSpillAttack(int(state.range(0)) / 4, 83u, check);

    QJsonArray controls;
    for (const QString& payload : MarkupPayloads() + MarkupCoverPayloads()) controls.append(payload);
    QTemporaryDir folder;
    QFile file(folder.filePath("results.json"));
    const QJsonObject given{{"results", results}, {"controls", controls}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(given).toJson(QJsonDocument::Compact)) < 0) {
      state.SkipWithError("cannot write the results for the judge");
      judgedFaults = true;
      return;
    }
    file.close();
    QProcess judge;
    judge.start(judgePython(), {"-c", QString::fromUtf8(kHtml5libJudge), file.fileName()});
    if (!judge.waitForFinished(-1) || judge.exitStatus() != QProcess::NormalExit || judge.exitCode() != 0) {
      fprintf(stderr, "%s\n", judge.readAllStandardError().constData());
      state.SkipWithError("the html5lib judge did not run (python3-html5lib installed?)");
      judgedFaults = true;
      return;
    }
    const QJsonObject counts = QJsonDocument::fromJson(judge.readAllStandardOutput()).object();
    for (const QJsonValue& example : counts.value("examples").toArray())
      fprintf(stderr, "%s\n", qPrintable(example.toString()));
    const double outside = counts.value("outside").toDouble(), frame = counts.value("frame").toDouble();
    const double missed = counts.value("controlsMissed").toDouble();
    state.counters["inputs"] = double(inputs);
    state.counters["judged"] = counts.value("judged").toDouble();
    state.counters["outside"] = outside;
    state.counters["frame"] = frame;
    state.counters["unstable"] = double(unstable);
    state.counters["controlsMissed"] = missed;
    fprintf(stderr, "inputs %lld, judged %.0f (distinct), outside %.0f, frame %.0f, unstable %lld, controls missed %.0f\n",
            inputs, counts.value("judged").toDouble(), outside, frame, unstable, missed);
    if (outside > 0 || frame > 0 || unstable > 0 || missed > 0 || counts.value("judged").toDouble() < 1) {
      state.SkipWithError("the judge found results outside the allow-list");
      judgedFaults = true;
    }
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

// One construct 100,000 times (arg 0: plain characters, the yardstick).
enum MarkupRepeat {
  Characters, CharactersAndOneTag, Attributes, Nested, Misnested, FormattingKept, PageFrames, Styles, Elements
};

QString repeated(int kind, int n) {
  QString t;
  switch (kind) {
    case Characters: t = QString(n, QLatin1Char('x')); break;
    case CharactersAndOneTag: t = "<b>" + QString(n, QLatin1Char('x')) + "</b>"; break;
    case Attributes:  // one tag with n attributes
      t = "<b";
      for (int i = 0; i < n; ++i) t += " a" + QString::number(i);
      t += ">x</b>";
      break;
    case Nested: t = QString("<div>x").repeated(n); break;
    case Misnested:  // formatting elements that a closing block takes with it, again and again
      t = QString("<div>").repeated(n / 2);
      for (int i = 0; i < 1000; ++i) t += "<b title=" + QString::number(i) + ">";
      t += QString("</div>t").repeated(n / 2);
      break;
    case FormattingKept:  // distinct formatting elements left open
      for (int i = 0; i < n; ++i) t += "<font size=1 color=c" + QString::number(i) + ">x";
      break;
    case PageFrames:  // tags of a page with attributes of their own
      for (int i = 0; i < n; ++i) t += "<html a" + QString::number(i) + "><body b" + QString::number(i) + ">";
      t += "</body></html>";
      break;
    case Styles: t = QString("<span style=\"color:red;position:fixed;margin:-1px\">x</span>").repeated(n); break;
    case Elements: t = QString("<b>x</b>").repeated(n); break;
  }
  return t;
}

void BM_MarkupRepeated(benchmark::State& state) {
  const QString text = repeated(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(AllowedMarkup(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
  state.counters["characters"] = double(text.size());
}
BENCHMARK(BM_MarkupRepeated)
    ->ArgNames({"construct", "times"})
    ->Args({Characters, 100000})
    ->Args({CharactersAndOneTag, 100000})
    ->Args({Attributes, 10000})
    ->Args({Attributes, 100000})
    ->Args({Nested, 100000})
    ->Args({Misnested, 100000})
    ->Args({FormattingKept, 100000})
    ->Args({PageFrames, 100000})
    ->Args({Styles, 100000})
    ->Args({Elements, 10000})
    ->Args({Elements, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, BenchApp::Core);
  return judgedFaults ? 1 : result;
}
