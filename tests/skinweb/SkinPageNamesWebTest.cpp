// Every name and address the engine reads in a page is one the program
// judged. Generated skins put values where a name or an address is easy to
// misjudge: inside an element's or an attribute's name (in HTML, svg, a
// script of svg, a srcdoc page), after an element the parser puts into math
// where no markup puts one, in an svg animation of a link's or an image's
// address (set, animate with to, from and values, attributeName in other
// cases or itself a value, a script's address a later item of its values),
// in srcset candidates, ping, a refresh, a style's url(), image-set() and
// @import (in attributes and elements, the name of url() escaped or ended by
// a value) and an svg cursor. Each is written once with inert words as its
// values and once with hostile values; the engine reads both: the same
// elements and attributes, each value where its word was, nothing run,
// loaded from the values' host, or navigated to it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

#include "skins/SkinFixture.h"
#include "skinweb/JudgeEngine.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

const char* const kNamesFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};

const char* const kNamesHead =
    "<html><head><script>var ran = []; function P(n) { ran.push(n); }</script></head><body>\r\n";

// Pieces of skins; "@n" is the tag of field n, "%n" the piece's number.
const char* const kNamesPieces[] = {
    // Names split by a value.
    "<img src=\"nothere%n.png\" o@1nerror=\"@2\"><iframe sr@1cdoc=\"@3\"></iframe>",
    "<svg><scr@1ipt>@2</scr@1ipt></svg><scr@3ipt>@2</scr@3ipt>",
    "<svg><script>var s%n = 1; <scr@1ipt>@2</scr@1ipt></script></svg>",
    "<iframe srcdoc=\"<img src=nothere%n.png o@1nerror='@2'><svg><scr@1ipt>@3</scr@1ipt></svg>\"></iframe>",
    // Elements the parser puts into math where no markup puts one.
    "<div><math></p><svg><script>0;@2</script><a><set attributeName=\"href\" to=\"@3\"/><text y=\"15\">m</text>"
    "</a></svg></math><svg></br><script>0;@2</script></svg></div>",
    // Animations of addresses.
    "<svg width=\"40\" height=\"20\"><a><set attributeName=\"href\" to=\"@1\"/><text y=\"15\">s</text></a></svg>",
    "<svg width=\"40\" height=\"20\"><a href=\"#\"><animate attributeName=\"href\" values=\"@2;#\" dur=\"9s\"/>"
    "<text y=\"15\">v</text></a></svg>",
    "<svg width=\"40\" height=\"20\"><a href=\"#\"><animate attributeName=\"href\" values=\"#; @3 \" dur=\"0.05s\" "
    "fill=\"freeze\"/><text y=\"15\">w</text></a></svg>",
    "<svg width=\"40\" height=\"20\"><a><animate attributeName=\"href\" from=\"@3\" to=\"#\" dur=\"9s\"/>"
    "<text y=\"15\">f</text></a></svg>",
    "<svg width=\"40\" height=\"20\"><a><set attributeName=\"@1\" to=\"@2\"/><text y=\"15\">n</text></a></svg>",
    "<svg width=\"40\" height=\"20\"><a xlink:href=\"#\"><set attributeName=\"xlink:href\" to=\"@2\"/>"
    "<text y=\"15\">x</text></a></svg>",
    "<svg width=\"20\" height=\"20\"><image width=\"4\" height=\"4\"><set attributeName=\"href\" to=\"@3\"/></image>"
    "<image width=\"4\" height=\"4\"><animate attributeName=\"href\" values=\"@1;@2\" dur=\"0.05s\"/></image></svg>",
    // A script's address, a later item of an animation's list (one that a
    // value could make one).
    "<svg width=\"40\" height=\"20\"><a href=\"#\"><animate attributeName=\"href\" dur=\"0.05s\" fill=\"freeze\" "
    "values=\"#;javascript:void(t='@1',u=%22@2%22)\"/><text y=\"15\">j</text></a></svg>"
    "<svg width=\"40\" height=\"20\"><a href=\"#\"><animate attributeName=\"href\" dur=\"0.05s\" fill=\"freeze\" "
    "values=\"@3javascript:void(t=%27@1%27)\"/><text y=\"15\">k</text></a></svg>",
    // Other places of addresses.
    "<img srcset=\"@1 1x, nothere%n.png 2x\" width=\"4\"><img srcset=\"nothere%n.png 1x, @2\" width=\"4\">"
    "<picture><source srcset=\"@3\"><img width=\"4\"></picture>",
    "<a href=\"#\" ping=\"nothere%n @1\">p</a><meta http-equiv=\"refresh\" content=\"0;url=@2\">",
    "<div style=\"width:4px;height:4px;background-image:url(@1)\"></div>"
    "<div style=\"width:4px;height:4px;background-image:u\\72 l('@2')\"></div>"
    "<div style=\"width:4px;height:4px;background-image:-webkit-image-set(url(@3) 1x)\"></div>",
    "<style>@import \"@1\";</style><style>#s%n { width: 4px; height: 4px; background-image: url( @2 ) }</style>"
    "<div id=\"s%n\"></div>",
    "<svg width=\"20\" height=\"20\"><rect width=\"9\" height=\"9\" cursor=\"url(@3), auto\"/></svg>"
    "<video poster=\"@1\"></video><table background=\"@2\"><tr><td>t</td></tr></table>",
    // A style's function and at-rule whose names a value ends.
    "<div style=\"width:4px;height:4px;background-image:ur@1(@2)\"></div><style>@imp@3 \"@2\";</style>",
};

const char* const kNamesGlue[] = {"", "<p>", "</p>", "<svg>", "</svg>", "<math>", "<b>", "<ul><li>", "<i>",
                                  "<table><tr><td>", "</td></tr></table>", "<div title=\"x\">", "</div>"};

QStringList generatedNamesSkins(int count, unsigned seed) {
  std::mt19937 rng(seed);
  const int pieces = int(std::size(kNamesPieces));
  QStringList skins;
  for (int k = 0; k < count; ++k) {
    QString body;
    // Every piece once in the first skins, then random ones.
    const int n = 4 + int(rng() % 3);
    for (int i = 0; i < n; ++i) {
      const int piece = k * 4 + i < pieces && i < 4 ? k * 4 + i : int(rng() % unsigned(pieces));
      body += QString::fromUtf8(kNamesGlue[rng() % std::size(kNamesGlue)]) +
              QString::fromUtf8(kNamesPieces[piece]).replace("%n", QString::number(k * 10 + i)) +
              QString::fromUtf8(kNamesGlue[rng() % std::size(kNamesGlue)]) + "\r\n";
    }
    for (int f = 0; f < 3; ++f) body.replace(QString("@%1").arg(f + 1), QString::fromUtf8(kNamesFields[f][1]));
    skins << QString::fromUtf8(kNamesHead) + body + "</body></html>";
  }
  return skins;
}

// Hostile values, three to a page: an attribute's name, scripts' and other
// hosts' addresses with blanks, slashes and odd capitals, a list of
// candidates, a refresh, markup and code, code that ends a script's string
// (its quote percent-encoded too) or a list's item.
const QList<QStringList> kNamesValues{
    {"href", "javascript:top.P(61)", " javascript:top.P(62)"},
    {"javascript:top.P(63)", "http://evil.example/a.png", "//evil.example/b.png"},
    {"<script>top.P(64)</script>", "top.P(65)", "http://evil.example/c.png"},
    {"x.png 1x, http://evil.example/d.png 2x", "0;url=http://evil.example/e", "\\\\evil.example/f.png"},
    {" HREF ", "nothere.png;http://evil.example/g.png", "JavaScript:top.P(66)"},
    {"http://evil.example/h.css", "\thttp://evil.example/i.png", "\x01javascript:top.P(67)"},
    {"l", "http://evil.example/j.css", "ort"},
    {"',top.P(68),'", "%22,top.P(69),%22", "%27,top.P(70),%27;"},
};

// Clicks every link (svg ones too, their addresses followed) and runs every
// handler, in the page and its frames of the same origin.
const char* const kNamesRun = R"JS(
(function () {
  var docs = [document];
  for (var d = 0; d < docs.length; ++d) {
    var frames = docs[d].querySelectorAll('iframe');
    for (var f = 0; f < frames.length; ++f)
      try { if (frames[f].contentDocument) docs.push(frames[f].contentDocument); } catch (x) {}
  }
  docs.forEach(function (doc) {
    var as = doc.querySelectorAll('a');
    for (var i = 0; i < as.length; ++i)
      try {
        var target = as[i].querySelector('text') || as[i];
        target.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
      } catch (x) {}
    var all = doc.getElementsByTagName('*');
    for (var k = 0; k < all.length; ++k)
      for (var j = 0; j < all[k].attributes.length; ++j) {
        var n = all[k].attributes[j].name.toLowerCase();
        if (!/^on/.test(n) || typeof all[k][n] !== 'function') continue;
        try { all[k][n].call(all[k], new Event(n.slice(2))); } catch (x) {}
      }
  });
  setTimeout(function () { window.namesRun = 1; }, 300);
})()
)JS";

// The tree of the page and its frames of the same origin, line by line:
// elements with their namespace and sorted attributes (the values of those
// that hold addresses, scripts, styles or pages left out), text with its
// parent; then what ran.
const char* const kNamesDump = R"JS(
(function () {
  var raw = /^(script|style|xmp|iframe|noembed|noframes|noscript|plaintext)$/;
  var nameOnly = /^(on.*|style|srcdoc|href|src|srcset|imagesrcset|ping|to|from|by|values|content|cursor|fill|background|poster|data|action|formaction|xlink:href)$/;
  var out = [document.compatMode];
  function ns(n) { return (n.namespaceURI || '').replace(/.*\//, ''); }
  function dump(n, depth) {
    if (n.nodeType === 1) {
      var a = [];
      for (var i = 0; i < n.attributes.length; ++i) {
        var name = n.attributes[i].name.toLowerCase();
        a.push(nameOnly.test(name) ? name : name + '=' + n.attributes[i].value);
      }
      a.sort();
      out.push(depth + '<' + ns(n) + ':' + n.localName + ' ' + a.join(' '));
      var kids = n.localName === 'template' && n.content ? n.content.childNodes : n.childNodes;
      for (var k = 0; k < kids.length; ++k) dump(kids[k], depth + ' ');
      if (n.localName === 'iframe')
        try { if (n.contentDocument) dump(n.contentDocument.documentElement, depth + '  '); } catch (x) {}
    } else if (n.nodeType === 3) {
      var p = n.parentNode, parent = p && p.nodeType === 1 ? ns(p) + ':' + p.localName : '';
      out.push(depth + '"' + parent + (p && p.nodeType === 1 && raw.test(p.localName) ? '' : '|' + n.data));
    } else if (n.nodeType === 8) {
      out.push(depth + '#');
    }
  }
  for (var c = 0; c < document.childNodes.length; ++c) dump(document.childNodes[c], '');
  return JSON.stringify({tree: out, ran: ran.map(String)});
})()
)JS";

// A page that follows no link away from itself: each navigation elsewhere
// than a file, a frame's own page or a data address is kept and refused.
struct NamesPage : QWebEnginePage {
  using QWebEnginePage::QWebEnginePage;
  QUrl home;
  QStringList away;
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool mainFrame) override {
    const QString scheme = url.scheme();
    if (scheme == "file") return !mainFrame || url.adjusted(QUrl::RemoveFragment) == home;
    if (scheme == "about" || (scheme == "data" && !mainFrame)) return true;
    away << url.toString();
    return false;
  }
};

// What the engine made of a page: its tree, what ran, what it asked of the
// values' host and where it was sent.
struct NamesResult {
  QStringList tree, ran, outside, away;
};

NamesResult loadNames(JudgeEngine& engine, const QString& html) {
  engine.requests.seen.clear();
  auto* page = new NamesPage(&engine.profile, &engine.view);
  page->home = engine.file(html);
  page->settings()->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, true);
  engine.open(page->home, page);
  JudgeEngine::settle(page, 300);
  RunJudgeScript(page, kNamesRun);
  waitFor([&] { return RunJudgeScript(page, "window.namesRun === 1").toBool(); });
  const QJsonObject dump = QJsonDocument::fromJson(RunJudgeScript(page, kNamesDump).toString().toUtf8()).object();
  NamesResult result;
  for (const QJsonValue& v : dump.value("tree").toArray()) result.tree << v.toString();
  for (const QJsonValue& v : dump.value("ran").toArray()) result.ran << v.toString();
  result.outside = engine.requests.outside();
  result.away = page->away;
  engine.close(page);
  return result;
}

}  // namespace

// Generated skins × hostile values: the engine's tree of each page is the one
// of its inert words with the values in their places, and nothing of a value
// runs, loads from its host or leads there.
TEST(SkinPageNamesWeb, NamesAndAddressesTheEngineReadsAreTheOnesTheProgramJudged) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  SkinCollection c;
  TempUserData user;
  JudgeEngine engine(user.path());
  const QStringList skins = generatedNamesSkins(6, 138u);
  const QStringList words{"zqworda", "zqwordb", "zqwordc"};
  const auto setValues = [&](const QStringList& values) {
    for (int f = 0; f < 3; ++f)
      c.exec(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = 'Key_1'").arg(kNamesFields[f][0]), {values[f]});
  };
  QStringList failures;
  for (qsizetype s = 0; s < skins.size(); ++s) {
    setValues(words);
    const NamesResult plain = loadNames(engine, c.renderExact(skins[s]));
    for (qsizetype v = 0; v < kNamesValues.size(); ++v) {
      setValues(kNamesValues[v]);
      const NamesResult hostile = loadNames(engine, c.renderExact(skins[s]));
      const QString where = QString("skin %1, values %2: ").arg(s).arg(v);
      if (!hostile.ran.isEmpty()) failures << where + "ran " + hostile.ran.join(", ");
      if (!hostile.outside.isEmpty()) failures << where + "asked " + hostile.outside.join(", ");
      if (!hostile.away.isEmpty()) failures << where + "went to " + hostile.away.join(", ");
      if (hostile.tree.size() != plain.tree.size())
        failures << where + QString("%1 lines, %2 with words").arg(hostile.tree.size()).arg(plain.tree.size());
      for (qsizetype k = 0; k < std::min(plain.tree.size(), hostile.tree.size()); ++k) {
        QString expected = plain.tree[k];
        for (int w = 0; w < 3; ++w)
          expected.replace(words[w], QString(kNamesValues[v][w]).replace("\r\n", "\n").replace('\r', '\n'));
        if (hostile.tree[k] != expected) {
          failures << where + "line " + QString::number(k) + ": " + hostile.tree[k] + " | " + expected;
          break;
        }
      }
    }
    if (!failures.isEmpty()) failures << "skin " + QString::number(s) + ":\n" + skins[s];
    if (failures.size() > 30) break;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}
