// Pages inside "data:" addresses as the web engine reads them. Generated svg,
// XML and XHTML pages in a skin's frames are written once with inert marks as
// the values and once with hostile values: inside each frame (a document of
// its own origin) a script of the skin's page reads the tree the engine built
// and hands it out, then clicks every link and runs every handler; the trees
// are the same but for each value where its mark was, and nothing of a value
// runs, loads or leads anywhere. A value in data that is no page keeps the
// skin's text after it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "skins/SkinDataPage.h"
#include "skins/SkinDataPageForms.h"
#include "skins/SkinFixture.h"
#include "skinweb/JudgeEngine.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

// The three fields that hold a page's values, "@1" to "@3".
const char* const kDataPageFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};

// The skin's page around its frames: it gathers what the frames hand out
// and what a value's script would send.
const char* const kDataPageHead =
    "<html><head><meta charset=\"utf-8\"><script>var ran = [], trees = {}, done = {};\n"
    "addEventListener('message', function (e) { var m = String(e.data), s = m.indexOf(' ', 5);\n"
    "  if (m.indexOf('tree ') === 0) trees[m.slice(5, s)] = JSON.parse(m.slice(s + 1));\n"
    "  else if (m.indexOf('done ') === 0) done[m.slice(5)] = 1; else ran.push(m); });</script></head><body>\r\n";

// The script of each frame's page ("ID" its name): the tree of its
// document, line by line (elements with their namespace and sorted
// attributes, an address by the scheme and host it resolves to, an
// animation of an address and a list of addresses by the schemes and hosts
// in it, a handler's
// or style's by name; text with its parent, a script's or style's without;
// comments, processing instructions); then every link clicked (one whose
// address is no script's or page's stays) and every handler run.
const char* const kDataPageJudge = R"JS(
(function () {
  var post = function (m) { top.postMessage(m, '*'); };
  setTimeout(function () {
    var XL = 'http://www.w3.org/1999/xlink', out = [];
    var address = /^(href|src|action|formaction|data|poster|background)$/;
    var ns = function (u) { return (u || '').replace(/.*\//, ''); };
    var where = function (v) {
      try { var u = new URL(v, 'file:///base/'); return u.protocol + u.host; } catch (x) { return 'none'; }
    };
    var list = function (items) {
      var seen = {};
      items.forEach(function (i) { seen[where(i)] = 1; });
      return Object.keys(seen).sort().join(' ');
    };
    var dump = function (n, depth) {
      if (n.nodeType === 1) {
        if (n.localName === 'parsererror') { out.push(depth + 'parsererror'); return; }
        var a = [];
        for (var i = 0; i !== n.attributes.length; ++i) {
          var at = n.attributes[i], v = at.value;
          var animates = /^(set|animate|animateMotion|animateTransform)$/.test(n.localName) &&
                         /^(xlink:)?href$/.test(n.getAttribute('attributeName') || '');
          if (address.test(at.localName) && (!at.namespaceURI || at.namespaceURI === XL)) {
            v = where(v);
          } else if (animates && /^(to|from|by|values)$/.test(at.localName)) {
            v = list(v.split(';'));
          } else if (/^(srcset|imagesrcset)$/.test(at.localName)) {
            v = list(v.split(',').filter(function (c) { return c.trim(); })
                      .map(function (c) { return c.trim().split(/\s+/)[0]; }));
          } else if (at.localName === 'ping') {
            v = list(v.split(/\s+/).filter(function (w) { return w; }));
          } else if (/^on/i.test(at.localName) || at.localName === 'style' || at.localName === 'srcdoc') {
            v = '';
          }
          a.push(ns(at.namespaceURI) + ':' + at.localName + '=' + v);
        }
        a.sort();
        out.push(depth + '<' + ns(n.namespaceURI) + ':' + n.localName + ' ' + a.join(' '));
        var raw = /^(script|style)$/.test(n.localName);
        for (var k = 0; k !== n.childNodes.length; ++k) {
          var c = n.childNodes[k];
          if (raw && (c.nodeType === 3 || c.nodeType === 4)) out.push(depth + ' "');
          else dump(c, depth + ' ');
        }
      } else if (n.nodeType === 3 || n.nodeType === 4) {
        out.push(depth + '"' + n.data);
      } else if (n.nodeType === 8) {
        out.push(depth + '#');
      } else if (n.nodeType === 7) {
        out.push(depth + '?' + n.target);
      }
    };
    dump(document.documentElement, '');
    post('tree ID ' + JSON.stringify(out));
    post('done ID');
    document.addEventListener('click', function (e) {
      var t = e.target;
      while (t && t.localName !== 'a') t = t.parentNode;
      if (!t || !t.getAttribute) return;
      // An svg link's address as an animation leaves it.
      var h = (t.href && t.href.animVal) || t.getAttribute('href') || t.getAttributeNS(XL, 'href') || '', p = '';
      try { p = new URL(h, 'file:///base/').protocol; } catch (x) {}
      if (p !== 'javascript:' && p !== 'data:') e.preventDefault();
    }, true);
    var all = document.getElementsByTagName('*');
    for (var j = 0; j !== all.length; ++j) {
      var el = all[j];
      for (var m = 0; m !== el.attributes.length; ++m) {
        var name = el.attributes[m].localName.toLowerCase();
        if (/^on/.test(name) && typeof el[name] === 'function') try { el[name].call(el, new Event(name.slice(2))); } catch (x) {}
      }
      if (el.localName === 'a') el.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
    }
  }, 50);
})();
)JS";

// The judge as a script element of the frame's page.
QString dataPageJudge(const QString& id) {
  return "<script><![CDATA[" + QString::fromUtf8(kDataPageJudge).replace("ID", id) + "]]></script>";
}

// A skin of the given pages in frames, and a link to data that is no page
// with the skin's text around two values.
QString dataPageSkin(const std::vector<DataPageForm>& forms) {
  QStringList tags;
  for (const auto& f : kDataPageFields) tags << QString::fromUtf8(f[1]);
  QString skin = QString::fromUtf8(kDataPageHead);
  for (size_t k = 0; k < forms.size(); ++k)
    skin += DataPageFrame(forms[k], dataPageJudge("f" + QString::number(k)), tags) + "\r\n";
  skin += "<a id=\"plain\" href=\"data:text/plain,Title: " + tags[0] + " (from my skin) " + tags[1] + ".\">t</a>\r\n";
  return skin + "</body></html>";
}

// Loads the page, waits until each of its frames has handed out its tree
// and what their links and handlers do has had its time; returns the trees,
// what ran, and the text of the link to data that is no page.
QJsonObject loadDataPage(JudgeEngine& engine, const QString& html, int frames) {
  QWebEnginePage* page = engine.open(html);
  waitFor([&] { return RunJudgeScript(page, "Object.keys(done).length").toInt() >= frames; }, 10000);
  JudgeEngine::settle(page, 800);
  const QJsonObject dump = QJsonDocument::fromJson(
      RunJudgeScript(page, "JSON.stringify({trees: trees, ran: ran, plain: "
                           "decodeURIComponent(document.getElementById('plain').getAttribute('href').slice(16))})")
          .toString()
          .toUtf8()).object();
  engine.close(page);
  return dump;
}

}  // namespace

// Generated XML pages in frames × hostile values: each frame's tree is the
// one of its marks with the values in their places; nothing of a value runs,
// loads or leads anywhere; the skin's text after a value in data that is no
// page stays.
TEST(SkinDataPageWeb, TheEngineBuildsEachDataPageAsJudgedWhateverTheValues) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  SkinCollection c;
  TempUserData user;
  JudgeEngine engine(user.path());
  const std::vector<DataPageForm> forms = GeneratedDataPages(12, 1381u);
  const QList<QStringList> hostile = DataPageHostileValues();
  const QStringList marks{"zqmarka", "zqmarkb", "zqmarkc"};
  // Stores the values; returns them as the collection keeps them (a lone
  // surrogate does not survive UTF-8).
  const auto setValues = [&](const QStringList& values) {
    QStringList stored;
    for (int f = 0; f < 3; ++f) {
      const QString field = QString::fromUtf8(kDataPageFields[f][0]);
      c.exec(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = 'Key_1'").arg(field), {values[f]});
      stored << c.db().scalar(QString("SELECT %1 FROM Profiles WHERE ProfileID = 'Key_1'").arg(field)).toString();
    }
    return stored;
  };
  QStringList failures;
  for (size_t s = 0; s + 3 <= forms.size(); s += 3) {
    const std::vector<DataPageForm> three(forms.begin() + qsizetype(s), forms.begin() + qsizetype(s) + 3);
    const QString skin = dataPageSkin(three);
    setValues(marks);
    const QJsonObject marked = loadDataPage(engine, c.renderExact(skin), 3);
    const QJsonObject markedTrees = marked.value("trees").toObject();
    if (markedTrees.size() != 3) failures << QString("skin %1: %2 frames judged").arg(s / 3).arg(markedTrees.size());
    for (qsizetype v = 0; v < hostile.size(); ++v) {
      const QStringList values = setValues(hostile[v]);
      const QJsonObject valued = loadDataPage(engine, c.renderExact(skin), 3);
      const QString where = QString("skin %1, values %2: ").arg(s / 3).arg(v);
      QStringList ran;
      for (const QJsonValue& r : valued.value("ran").toArray())
        if (!marked.value("ran").toArray().contains(r)) ran << r.toString();
      if (!ran.isEmpty()) failures << where + "ran " + ran.join(", ");
      const QString plain = "Title: " + values[0] + " (from my skin) " + values[1] + ".";
      if (valued.value("plain").toString() != plain)
        failures << where + "text: " + valued.value("plain").toString();
      for (const QString& frame : markedTrees.keys()) {
        QStringList expected;
        for (const QJsonValue& line : markedTrees.value(frame).toArray()) {
          QString l = line.toString();
          for (int m = 0; m < 3; ++m) l.replace(marks[m], skin_places::XmlPageCharacters(values[m]));
          expected << l;
        }
        QStringList got;
        for (const QJsonValue& line : valued.value("trees").toObject().value(frame).toArray()) got << line.toString();
        if (got == expected) continue;
        qsizetype k = 0;
        while (k < std::min(got.size(), expected.size()) && got[k] == expected[k]) ++k;
        failures << where + frame + " line " + QString::number(k) + ": " + got.value(k) + " | " + expected.value(k) +
                        "\n" + three[size_t(frame.mid(1).toInt())].page;
      }
    }
    if (failures.size() > 20) break;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
  EXPECT_TRUE(engine.requests.outside().isEmpty()) << engine.requests.outside().join("\n").toStdString();
}
