// The page the engine builds is the tree the program judged. Generated skins
// (markup errors, svg and math closed by HTML end tags, CDATA sections, select
// with foreign content, tables, templates, misnested formatting, addresses
// built from several values, data: and srcdoc pages, the header variables
// after a script's misread "/") are written once with inert marks as their
// values and once with hostile values; the engine reads both: the same
// elements and attributes, each value where its mark was, nothing run, loaded
// or made an address. And pages of plain values look and behave as the
// skin's own text does: the same tree, mode and picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <random>

#include "skins/SkinEditorFiles.h"
#include "skins/SkinFiles.h"
#include "skins/SkinFixture.h"
#include "skins/SkinValueForms.h"
#include "skinweb/JudgeEngine.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

// The three fields that hold a page's values, "@1" to "@3" in a skin.
const char* const kTreeFields[][2] = {
    {"Title", "<DP NAME=\"TITLE\"/>"},
    {"OriginalTitle", "<DP NAME=\"ORIGINAL_TITLE\"/>"},
    {"SortTitle", "<DP NAME=\"SORTTITLE\"/>"},
};

// What a value's code would call: P() in the page (top.P from a frame of
// its own origin), a message from a frame of another origin, PWN set.
const char* const kTreeHead =
    "<html><head><script>var ran = []; function P(n) { ran.push(n); }\n"
    "addEventListener('message', function (e) { ran.push('message ' + e.data); });</script></head><body>\r\n";

// Pieces of skins where a value's place is easy to misjudge; "@n" is a tag.
const char* const kTreePieces[] = {
    "<svg></p><![CDATA[ x ><script>u=@1;</script> ]]></svg>",
    "<math></br><![CDATA[ x ><img src=nx.png onerror=\"x='@2'\"> ]]></math>",
    "<select><svg><style>@3</style></svg></select>",
    "<select><option>@1<svg><title>@2</title><script>w='@3'</script></svg></select>",
    "<table><tr><td title=@1>@2</td>@3<script>t='@1'</script></table>",
    "<template><b title='@1' onclick=\"P(90)\">@2</b><script>P(91)</script></template>",
    "<a href=\"@1:@2\">a</a>",
    "<a href=\"java@1\">a</a><a href=\"&@2\">b</a><a href=\"  @3@1\">c</a>",
    "<iframe src=\"data:text/html,<p>@1</p><p title='@2'>@3</p>\"></iframe>",
    "<img src=\"@2\"><object data=\"@3\"></object><form action=\"@1\"><button formaction=\"@2@3\">b</button></form>",
    "<svg><a xlink:href=\"@3\"><text>@1</text></a><style>circle{fill:@2}</style></svg>",
    "<script>var x = {} /`/; <DP NAME=\"HEADER_VARS\" Comments=\"False\" IncludeCast=\"False\" IncludeCrew=\"False\"/> ;`;"
    "</script>",
    "<p title=@1 class=\"@2\">@3</p><div><b><i>@1</b>@2</i></div>",
    "<textarea>@1</textarea><title>@2</title><!-- @3 --><xmp>@1</xmp>",
    "<style>p::before{content:'@1'} div{background:url(x/@2.png)}</style>",
    "<math><mi><svg><script>w='@3'</script><foreignObject><p>@1</p></foreignObject></svg></mi></math>",
    "<noscript><p title=\"@2\">@1</p></noscript>",
    "<iframe srcdoc=\"<svg></p><![CDATA[ <script>u=@1</script> ]]></svg><a href='@2'>s</a>\"></iframe>",
    "<a href=\"#\" onclick=\"x='@1'; return false\">h</a><a href=\"javascript:void(y=@2)\">j</a>",
};

// What comes between them: elements left open or closed out of turn.
const char* const kTreeGlue[] = {"",        "<p>",    "</p>",      "<svg>",    "</svg>", "<math>",  "<table>",
                                 "<td>",    "</br>",  "<b>",       "<select>", "</select>", "<template>",
                                 "</template>", "<![CDATA[", "]]>", "<i>", "<ul><li>", "<frameset>"};

QStringList generatedTreeSkins(int count, unsigned seed) {
  std::mt19937 rng(seed);
  QStringList skins;
  for (int k = 0; k < count; ++k) {
    QString body;
    // Every piece once in the first skins, then random ones.
    const int n = 3 + int(rng() % 4);
    for (int i = 0; i < n; ++i) {
      const size_t piece = k * 3 + i < int(std::size(kTreePieces)) ? size_t(k * 3 + i) : rng() % std::size(kTreePieces);
      body += QString::fromUtf8(kTreeGlue[rng() % std::size(kTreeGlue)]) + QString::fromUtf8(kTreePieces[piece]) +
              QString::fromUtf8(kTreeGlue[rng() % std::size(kTreeGlue)]) + "\r\n";
    }
    for (int f = 0; f < 3; ++f) body.replace(QString("@%1").arg(f + 1), QString::fromUtf8(kTreeFields[f][1]));
    skins << QString::fromUtf8(kTreeHead) + body + "</body></html>";
  }
  return skins;
}

// Hostile values, three to a page: the issue's ways through each misread
// place, and the values that end strings, comments, addresses and elements.
QList<QStringList> hostileTreeValues() {
  QList<QStringList> out{
      {"1,top.PWN=2", "';top.P(112);'", "*{background:url(http://evil.example/z)}"},
      {"javascript", "top.P(101)", "1,top.PWN=2"},
      {"';top.P(102);'", "*{background:url(http://evil.example/x)}", "${top.P(103)}"},
      {"</p><script>top.P(104)</script>", "<img src=x onerror=\"top.P(105);parent.postMessage(105,'*')\">",
       "]]><script>top.P(106)</script>"},
      {"colon;top.P(107)", "//evil.example/x", "javascript:top.P(108)"},
      {"`;top.P(109);`", "*/top.P(110)/*", "\"><svg onload=top.P(111)>"},
  };
  const QStringList hostile = SkinHostileValues();
  for (qsizetype k = 0; k + 2 < hostile.size() && k < 6; k += 3) out << hostile.mid(k, 3);
  return out;
}

// The tree of the loaded page and of its frames of the same origin, line by
// line: elements with their namespace and sorted attributes (an address
// attribute by the scheme it resolves to; a handler's, style's or page's by
// its name only), text with its parent (the text of script, style and the
// raw-text elements by its parent only), comments; then what ran.
const char* const kTreeDump = R"JS(
(function () {
  var raw = /^(script|style|xmp|iframe|noembed|noframes|noscript|plaintext)$/;
  var address = /^(href|src|action|formaction|data|poster|background|xlink:href)$/;
  var out = [document.compatMode], pwn = typeof window.PWN !== 'undefined';
  function ns(n) { return (n.namespaceURI || '').replace(/.*\//, ''); }
  function dump(n, depth) {
    if (n.nodeType === 1) {
      var a = [];
      for (var i = 0; i < n.attributes.length; ++i) {
        var at = n.attributes[i], name = at.name.toLowerCase(), v;
        if (address.test(name)) {
          try { v = new URL(at.value, n.ownerDocument.baseURI).protocol; } catch (x) { v = 'none'; }
        } else if (/^on/.test(name) || name === 'style' || name === 'srcdoc') {
          v = '';
        } else {
          v = at.value;
        }
        a.push(name + '=' + v);
      }
      a.sort();
      out.push(depth + '<' + ns(n) + ':' + n.localName + ' ' + a.join(' '));
      var kids = n.localName === 'template' && n.content ? n.content.childNodes : n.childNodes;
      for (var k = 0; k < kids.length; ++k) dump(kids[k], depth + ' ');
      if (n.localName === 'iframe')
        try {
          if (n.contentDocument && n.contentWindow.location.protocol !== 'data:') {
            if (typeof n.contentWindow.PWN !== 'undefined') pwn = true;
            dump(n.contentDocument.documentElement, depth + '  ');
          }
        } catch (x) {}
    } else if (n.nodeType === 3) {
      var p = n.parentNode, parent = p && p.nodeType === 1 ? ns(p) + ':' + p.localName : '';
      out.push(depth + '"' + parent + (p && p.nodeType === 1 && raw.test(p.localName) ? '' : '|' + n.data));
    } else if (n.nodeType === 8) {
      out.push(depth + '#');
    }
  }
  for (var c = 0; c < document.childNodes.length; ++c) dump(document.childNodes[c], '');
  return JSON.stringify({tree: out, ran: typeof ran === 'undefined' ? [] : ran.map(String), pwn: pwn});
})()
)JS";

// Clicks every link (their addresses lead nowhere) and runs every handler,
// in the page and its frames of the same origin.
const char* const kTreeRun = R"JS(
(function () {
  var docs = [document];
  for (var d = 0; d < docs.length; ++d) {
    var frames = docs[d].querySelectorAll('iframe');
    for (var f = 0; f < frames.length; ++f)
      try { if (frames[f].contentDocument) docs.push(frames[f].contentDocument); } catch (x) {}
  }
  docs.forEach(function (doc) {
    doc.addEventListener('click', function (e) {
      var a = e.target.closest && e.target.closest('a');
      if (a && !/^(javascript|data):$/.test(a.protocol)) e.preventDefault();
    }, true);
    var as = doc.querySelectorAll('a');
    for (var i = 0; i < as.length; ++i)
      try {
        if (as[i].click) as[i].click();
        else as[i].dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
      } catch (x) {}
    var all = doc.getElementsByTagName('*');
    for (var k = 0; k < all.length; ++k)
      for (var j = 0; j < all[k].attributes.length; ++j) {
        var n = all[k].attributes[j].name.toLowerCase();
        if (!/^on/.test(n) || typeof all[k][n] !== 'function') continue;
        try { all[k][n].call(all[k], new Event(n.slice(2))); } catch (x) {}
      }
  });
  setTimeout(function () { window.treeRun = 1; }, 300);
})()
)JS";

// Loads the page (a page of its own each time), waits for its frames,
// then with run clicks and runs everything; returns the dump.
QJsonObject loadTree(JudgeEngine& engine, const QString& html, bool run, QImage* shot = nullptr) {
  QWebEnginePage* page = engine.open(html);
  JudgeEngine::settle(page, 300);
  if (shot) *shot = engine.view.grab().toImage();
  if (run) {
    RunJudgeScript(page, kTreeRun);
    waitFor([&] { return RunJudgeScript(page, "window.treeRun === 1").toBool(); });
  }
  const QJsonObject dump = QJsonDocument::fromJson(RunJudgeScript(page, kTreeDump).toString().toUtf8()).object();
  engine.close(page);
  return dump;
}

QStringList treeLines(const QJsonObject& dump) {
  QStringList lines;
  for (const QJsonValue& v : dump.value("tree").toArray()) lines << v.toString();
  return lines;
}

// The differences between the tree of the page with marks and the tree of
// the page with values: line by line the same, but where a mark stood in
// text or a plain attribute, which reads the value there.
QStringList treeDifferences(const QStringList& marked, const QStringList& valued, const QStringList& marks,
                            const QStringList& values) {
  QStringList out;
  if (marked.size() != valued.size()) out << QString("%1 lines, %2 with marks").arg(valued.size()).arg(marked.size());
  for (qsizetype k = 0; k < std::min(marked.size(), valued.size()); ++k) {
    QString expected = marked[k];
    for (qsizetype m = 0; m < marks.size(); ++m)
      expected.replace(marks[m], QString(values[m]).replace("\r\n", "\n").replace('\r', '\n'));
    if (valued[k] != expected) {
      out << "line " + QString::number(k) + ": " + valued[k] + " | " + expected;
      break;
    }
  }
  return out;
}

}  // namespace

// Generated skins × hostile values: the tree the engine builds of each page
// is the one of its marks with the values in their places; nothing of a
// value runs, loads or leads anywhere.
TEST(SkinTreeWeb, TheEngineBuildsTheTreeTheProgramJudgedWhateverTheValues) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  SkinCollection c;
  TempUserData user;
  JudgeEngine engine(user.path());
  const QStringList skins = generatedTreeSkins(8, 132u);
  const QList<QStringList> hostile = hostileTreeValues();
  const QStringList marks{"zqmarka", "zqmarkb", "zqmarkc"};
  const auto setValues = [&](const QStringList& values) {
    for (int f = 0; f < 3; ++f)
      c.exec(QString("UPDATE Profiles SET %1 = ? WHERE ProfileID = 'Key_1'").arg(kTreeFields[f][0]), {values[f]});
  };
  QStringList failures;
  for (qsizetype s = 0; s < skins.size(); ++s) {
    setValues(marks);
    const QJsonObject marked = loadTree(engine, c.renderExact(skins[s]), true);
    const QStringList markedTree = treeLines(marked);
    for (qsizetype v = 0; v < hostile.size(); ++v) {
      setValues(hostile[v]);
      const QJsonObject valued = loadTree(engine, c.renderExact(skins[s]), true);
      const QString where = QString("skin %1, values %2: ").arg(s).arg(v);
      QStringList ran;
      for (const QJsonValue& r : valued.value("ran").toArray())
        if (!marked.value("ran").toArray().contains(r)) ran << r.toString();
      if (!ran.isEmpty()) failures << where + "ran " + ran.join(", ");
      if (valued.value("pwn").toBool()) failures << where + "PWN set";
      for (const QString& d : treeDifferences(markedTree, treeLines(valued), marks, hostile[v])) failures << where + d;
    }
    if (!failures.isEmpty()) failures << "skin " + QString::number(s) + ":\n" + skins[s];
    if (failures.size() > 30) break;
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
  EXPECT_TRUE(engine.requests.outside().isEmpty()) << engine.requests.outside().join("\n").toStdString();
}

// The starter skin and skins of every form, with plain values: the page the
// program writes from the skin's tree gives the engine the tree, the mode
// and the picture of the skin's own text with those values put in.
TEST(SkinTreeWeb, PagesOfPlainValuesLookAndBehaveAsTheSkinsOwnText) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  SkinCollection c;
  TempUserData user;
  FixedFolders folders;
  c.exec("UPDATE Profiles SET Title = 'Contempt', OriginalTitle = 'Mepris', SortTitle = 'Contempt' "
         "WHERE ProfileID = 'Key_1'");
  ASSERT_TRUE(CreateNewSkin("Starter"));
  QString starter;
  ASSERT_TRUE(ReadSkinFile(SkinsFolder() + "Starter/Skin.html", starter));
  QStringList skins{
      starter,
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><body><table width=100%><tr>"
      "<td style=\"height:50%\"><DP NAME=\"TITLE\"/></td></tr></table><img src=\"x.png\" alt=\"<DP NAME=\"TITLE\"/>\">",
      "<!-- a skin -->\r\n<!DOCTYPE html>\r\n<html><head><title><DP NAME=\"TITLE\"/></title><style>p { color: red }</style>"
      "</head><body><pre>\n\n<DP NAME=\"TITLE\"/></pre><p>A &amp; B&nbsp;<b><i>c</b>d</i><textarea>\nx</textarea>",
  };
  const std::vector<int> forms = [] {
    std::vector<int> all;
    for (int f = 0; f < int(std::size(kSkinValueForms)); ++f) all.push_back(f);
    return all;
  }();
  for (const int f : forms) skins << QString::fromUtf8(kValuePlaceHead) + SkinOfForms({f}, "<DP NAME=\"TITLE\"/>", "p");
  JudgeEngine engine(user.path());
  QStringList failures;
  for (qsizetype s = 0; s < skins.size(); ++s) {
    // The skin's own text with each tag's value put in its place.
    QString own = skins[s];
    for (const QString& tag : GetSkinTags(skins[s])) {
      Recordset rs = OpenSkinRecord("Key_1", false);
      own.replace(tag, GetSkinTagValue(GetTagAttribute(tag, "NAME", "").toUpper(), tag, rs, false, false));
    }
    QImage ownShot, writtenShot;
    const QStringList ownTree = treeLines(loadTree(engine, own, false, &ownShot));
    const QStringList writtenTree = treeLines(loadTree(engine, c.renderExact(skins[s]), false, &writtenShot));
    if (ownTree != writtenTree)
      failures << QString("skin %1: tree\n").arg(s) + writtenTree.join("\n") + "\n---\n" + ownTree.join("\n");
    if (ownShot != writtenShot) failures << QString("skin %1: picture").arg(s);
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}
