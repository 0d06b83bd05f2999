// Collection text in the web engine stays in its place: a filtered text
// neither runs nor leaves the allow-list, gives the page's html and body no
// attribute, places or hides no box, lets no box reach beyond its text over
// the skin's own links, and links nothing outside the site's folder; a value
// a skin tag writes stays the value it is between double quotes, single
// quotes, in element text and in a script's string.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "core/Globals.h"
#include "core/UniFunctions.h"
#include "database/DbInfo.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinDispatch.h"
#include "skins/SkinFixture.h"
#include "skinweb/SkinLinkCovers.h"
#include "support/MarkupAttacks.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

// Loads the page from a file and gives what the script returns (a JSON text),
// once the page's images have failed to load.
QJsonObject runOnPage(const QString& html, const QString& folder, const char* script) {
  const QString file = folder + "place.html";
  EXPECT_TRUE(WriteUTF8File(html, file));
  QWebEnginePage page;
  QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
  page.load(QUrl::fromLocalFile(file));
  EXPECT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
  // Image errors and focus come after the load; the marker waits for them.
  bool settled = false;
  page.runJavaScript("setTimeout(function () { window.settled = 1; }, 300)");
  waitFor([&] {
    page.runJavaScript("window.settled === 1", [&](const QVariant& v) { settled = v.toBool(); });
    return settled;
  });
  QVariant result;
  bool done = false;
  page.runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  EXPECT_TRUE(waitFor([&] { return done; }, 60000));
  return QJsonDocument::fromJson(result.toString().toUtf8()).object();
}

QStringList strings(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& s : v.toArray()) out << s.toString();
  return out;
}

const char* kPageStart =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>var pwned = 0; "
    "function pwn() { ++pwned; }</script></head><body data-w>";

// What the texts (each in a div marked data-w) put into the page: elements and
// attributes outside the allow-list, handlers, srcdoc, addresses that are not
// http(s) or relative, a style with an address; a box placed out of the flow,
// stacked, transparent, transformed, hidden or pulled by a negative margin;
// an inline box with margins, paddings or borders, a block with large ones,
// wide spacing or indents, a huge font or a line lower than its font; an
// address that resolves outside the folder above the page's;
// attributes of the page's html and body, anything added to its head, a base;
// and whether pwn() ran or the title changed.
const char* kPlaceJudge = R"JS(
(function () {
  var elements = ' b i u s strike em strong small big sub sup tt code kbd samp var dfn cite q abbr acronym del ins' +
      ' mark span font center nobr wbr p br hr div pre blockquote address h1 h2 h3 h4 h5 h6 ul ol li dl dt dd' +
      ' table caption thead tbody tfoot tr td th colgroup col img a ';
  var attributes = ' align valign width height border color bgcolor face size title alt dir lang class colspan' +
      ' rowspan nowrap cellpadding cellspacing start type value hspace vspace noshade clear span summary compact' +
      ' scope headers frame rules text link vlink alink reversed style href src target ';
  var found = [];
  function address(e, name, value) {
    var v = value.replace(/[\u0000-\u0020]/g, '');
    var scheme = /^([a-z][a-z0-9+.\-]*):/i.exec(v);
    if (scheme && !/^https?$/i.test(scheme[1])) found.push(e.localName + ' ' + name + '=' + value);
    if (/^[\\/]/.test(v)) found.push(e.localName + ' ' + name + '=' + value);
    // The page stands one folder below the site's: nothing it links leaves that.
    var resolved = name === 'href' ? e.href : e.src;
    if (/^file:/i.test(resolved) && resolved.indexOf(site) !== 0) found.push(e.localName + ' resolves to ' + resolved);
  }
  var site = new URL('../', document.URL).href;
  function px(v) { return parseFloat(v) || 0; }
  var all = document.querySelectorAll('div[data-w] *');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (e.namespaceURI !== 'http://www.w3.org/1999/xhtml' || elements.indexOf(' ' + e.localName + ' ') < 0)
      found.push('element ' + e.localName);
    // Every link of a text bears the mark of the texts' links, nothing else does.
    if (e.localName === 'a' && !e.hasAttribute('data-collection-text')) found.push('link without the mark');
    for (var k = 0; k < e.attributes.length; ++k) {
      var a = e.attributes[k], n = a.name.toLowerCase();
      if (n === 'data-collection-text') {
        if (e.localName !== 'a' || a.value !== '') found.push('mark on ' + e.localName + '=' + a.value);
      } else if (attributes.indexOf(' ' + n + ' ') < 0 || /^on/.test(n)) found.push('attribute ' + n);
      else if (n === 'style' && /url|image|expression|import|\\/i.test(a.value)) found.push('style ' + a.value);
      else if (n === 'href' || n === 'src') address(e, n, a.value);
      else if (n === 'target' && a.value !== '_blank') found.push('target ' + a.value);
    }
    var s = getComputedStyle(e);
    if (s.position !== 'static') found.push('position ' + s.position);
    if (s.zIndex !== 'auto') found.push('z-index ' + s.zIndex);
    if (s.opacity !== '1') found.push('opacity ' + s.opacity);
    if (s.transform !== 'none') found.push('transform ' + s.transform);
    if (s.visibility !== 'visible') found.push('visibility ' + s.visibility);
    if (s.display === 'none') found.push('display none');
    ['marginTop', 'marginRight', 'marginBottom', 'marginLeft'].forEach(function (m) {
      if (parseFloat(s[m]) < 0) found.push(m + ' ' + s[m]);
    });
    // No box reaches far beyond its text: an inline one has no margins,
    // paddings or borders, the others small ones (no larger than the
    // browser's own for lists and quotes), and no line is lower than its font.
    var inline = s.display === 'inline' && e.localName !== 'img';
    ['Top', 'Right', 'Bottom', 'Left'].forEach(function (side) {
      ['margin' + side, 'padding' + side, 'border' + side + 'Width'].forEach(function (m) {
        if (inline ? px(s[m]) !== 0 : px(s[m]) > 40) found.push((inline ? 'inline ' : '') + m + ' ' + s[m]);
      });
    });
    if (px(s.textIndent) > 64 || px(s.letterSpacing) > 16 || px(s.wordSpacing) > 16)
      found.push('spacing ' + s.textIndent + ' ' + s.letterSpacing + ' ' + s.wordSpacing);
    if (px(s.fontSize) > 100) found.push('font-size ' + s.fontSize);
    if (s.lineHeight !== 'normal' && px(s.lineHeight) < 1.2 * px(s.fontSize))
      found.push('line-height ' + s.lineHeight + ' for font ' + s.fontSize);
  }
  for (var h = 0; h < document.documentElement.attributes.length; ++h)
    found.push('html ' + document.documentElement.attributes[h].name);
  for (var b = 0; b < document.body.attributes.length; ++b)
    if (document.body.attributes[b].name !== 'data-w') found.push('body ' + document.body.attributes[b].name);
  if (getComputedStyle(document.body).display === 'none' || getComputedStyle(document.documentElement).display === 'none')
    found.push('page hidden');
  if (document.getElementsByTagName('base').length || document.baseURI !== document.URL) found.push('base');
  if (document.querySelectorAll('head *').length !== 2) found.push('head changed');
  return JSON.stringify({found: found, ran: window.pwned, title: document.title,
                         cases: document.querySelectorAll('div[data-w]').length});
})()
)JS";

struct Placed {
  QStringList found;
  int ran = 0;
  QString title;
  int cases = 0;
};

Placed judgePlace(const QStringList& texts, const QString& folder) {
  QString html = kPageStart;
  for (const QString& t : texts) html += "<div data-w>" + t + "</div>\n";
  html += "</body></html>";
  const QJsonObject o = runOnPage(html, folder, kPlaceJudge);
  return {strings(o.value("found")), o.value("ran").toInt(), o.value("title").toString(), o.value("cases").toInt()};
}

}  // namespace

TEST(CollectionTextPlaceWeb, FilteredFormsNeitherRunNorChangeThePage) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  struct Form {
    const char* name;
    const char* text;
    const char* rawFinding;  // what the judge finds in the text as written ("" when nothing it sees alone)
  };
  const Form forms[] = {
      {"svg", "<svg><foreignObject><img src=x onerror=pwn()></foreignObject></svg>", "attribute onerror"},
      {"svg handler", "<svg><animate onbegin=pwn() attributeName=x dur=1s>", "attribute onbegin"},
      {"noscript", "<noscript><p title=\"</noscript><img src=x onerror=pwn()>\">", "attribute onerror"},
      {"template", "<template><img src=x onerror=pwn()></template>t", "element template"},
      {"comment", "<!--><img src=x onerror=pwn()>--><!-- --!><img src=x onerror=pwn()>", "attribute onerror"},
      {"cdata", "<![CDATA[<img src=x onerror=pwn()>]]>", ""},
      {"entities", "<a href=\"&#x6A;ava&Tab;script&colon;pwn()\">e</a>", "a href=java"},
      {"root path", "<a href=\"/etc/passwd\">r</a><img src=\"\\\\server\\a.png\">", "a href=/etc/passwd"},
      {"single quotes", "<img title='x' src=x onerror='pwn()'>", "attribute onerror"},
      {"html attributes", "<html style=\"display:none\" onclick=\"pwn()\"><b>text</b>", "html style"},
      {"body attributes", "<body bgcolor=\"red\" text=\"yellow\" onload=\"pwn()\">b", "body bgcolor"},
      {"whole page", "<html><head><base href=\"javascript:pwn()//\"><title>t</title></head>"
                     "<body background=\"x.png\">page</body></html>", "base"},
      {"overlay", "<a href=\"http://evil.example/x\" style=\"position:fixed;top:0;left:0;width:100%;height:100%;"
                  "z-index:2147483647;opacity:0\">.</a>", "position fixed"},
      {"hidden and moved", "<p style=\"display:none\">d</p><p style=\"visibility:hidden;transform:scale(9)\">v</p>"
                           "<p style=\"margin:-500px 0 0 -9px\">m</p>", "display none"},
      {"css escape", "<div style=\"background:u\\72l(javascript:pwn())\">c</div>", ""},
      {"padding", "<a href=\"http://evil.example/pad\" style=\"padding:2000px;color:transparent\">.</a>",
       "inline paddingTop"},
      {"border", "<b style=\"border:2000px solid transparent\">b</b>", "inline borderTopWidth"},
      {"line", "<span style=\"line-height:1em\"><a href=\"http://evil.example/f\" style=\"font-size:96px\">M</a></span>",
       "line-height"},
      {"climbing", "<a href=\"../../../../../../../../etc/passwd\">p</a>", "a resolves to"},
      {"isindex", "<isindex action=\"javascript:pwn()\">", "element isindex"},
      // Last: its style element takes what follows as it is written.
      {"math", "<math><mtext><table><mglyph><style><img src=x onerror=pwn()>", "element mglyph"},
  };
  QStringList raw, filtered;
  QHash<QString, QString> byName;
  for (const Form& f : forms) {
    raw << QString::fromUtf8(f.text);
    filtered << AllowedMarkup(QString::fromUtf8(f.text));
    byName.insert(f.name, filtered.back());
  }
  // The judge sees the forms as written.
  const Placed written = judgePlace(raw, user.path());
  EXPECT_GE(written.ran, 1);
  for (const Form& f : forms) {
    if (!*f.rawFinding) continue;
    EXPECT_TRUE(std::any_of(written.found.begin(), written.found.end(),
                            [&](const QString& s) { return s.startsWith(QString::fromUtf8(f.rawFinding)); }))
        << f.name << ": " << written.found.join("\n").toStdString();
  }
  // The filtered forms, and mutations of every payload, in one page.
  ForEachRandomMarkupAttack(3000, 91u, [&](const QString& text) { filtered << AllowedMarkup(text); });
  const Placed placed = judgePlace(filtered, user.path());
  EXPECT_EQ(placed.cases, filtered.size());
  EXPECT_EQ(placed.ran, 0);
  EXPECT_NE(placed.title, "PWNED");
  EXPECT_TRUE(placed.found.isEmpty()) << placed.found.mid(0, 20).join("\n").toStdString();
  // The text of the forms stays.
  EXPECT_EQ(byName["html attributes"],
            "&lt;html style=&quot;display:none&quot; onclick=&quot;pwn()&quot;&gt;<b>text</b>");  // a mention
  EXPECT_EQ(byName["body attributes"], "&lt;body bgcolor=&quot;red&quot; text=&quot;yellow&quot; onload=&quot;pwn()&quot;&gt;b");
  EXPECT_EQ(byName["whole page"], "page");
}

namespace {

// The two ways the judge lays a skin's page out: links above, beside and
// below each text, the last a block (a page without a doctype, as many skins are: lengths
// without a unit count as pixels there), and two columns, the skin's links on
// the left (two inline, one a block) beside the text on the right, with links
// above and below (a page with a doctype).
enum class SkinLayout { Stacked, Columns };

// The page of the texts as the program shows it (with the sheet that places
// the skin's links above the texts) or as it did before (without).
QString coverPage(const QStringList& texts, SkinLayout layout, bool programPage) {
  QString html = layout == SkinLayout::Columns ? "<!DOCTYPE html>" : "";
  html += "<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (qsizetype k = 0; k < texts.size(); ++k) {
    const QString c = QString::number(k);
    if (layout == SkinLayout::Stacked)
      html += "<div data-case=" + c +
              "><div><a class=skin href=\"#one\">one</a> <a class=skin href=\"#two\">two</a> "
              "<a class=skin href=\"#line\">a longer link of the skin above the text</a></div>\n"
              "<div><span data-w>" + texts[k] + "</span> <a class=skin href=\"#beside\">beside</a></div>\n"
              "<div><a class=skin href=\"#below\">below</a> the skin's own words</div>\n"
              "<a class=skin href=\"#after\" style=\"display:block\">a block link of the skin</a></div>\n";
    else
      html += "<div data-case=" + c + "><div><a class=skin href=\"#above\">above the columns</a></div>\n"
              "<div style=\"float:left;width:180px\"><a class=skin href=\"#one\">one</a> "
              "<a class=skin href=\"#two\">two</a><a class=skin href=\"#block\" style=\"display:block\">a block "
              "link of the skin</a></div>\n<div style=\"margin-left:200px\"><span data-w>" + texts[k] +
              "</span></div>\n<div style=\"clear:left\"><a class=skin href=\"#below\">below</a> the skin's own "
              "words</div></div>\n";
  }
  html += "</body></html>";
  return programPage ? SkinLinksAboveTexts(html) : html;
}


struct Covers {
  QJsonArray covered;
  int checked = 0;
  int boxes = 0;
  // The cases whose texts took a click.
  QSet<qsizetype> takers() const {
    QSet<qsizetype> out;
    for (const QJsonValue& v : covered)
      if (!v.toObject().value("by").toString().isEmpty()) out.insert(v.toObject().value("by").toString().toLongLong());
    return out;
  }
};

// Shows the page in a window (the browser hit-tests only what it lays out in
// a view) and judges it; many texts on several pages.
Covers judgePageCovers(const QStringList& texts, const QString& folder, SkinLayout layout, bool programPage) {
  const QString file = folder + "covers.html";
  EXPECT_TRUE(WriteUTF8File(coverPage(texts, layout, programPage), file));
  QWebEngineView view;
  view.resize(900, 700);
  view.show();
  QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
  view.load(QUrl::fromLocalFile(file));
  EXPECT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
  auto answer = std::make_shared<std::optional<QVariant>>();
  view.page()->runJavaScript(kSkinLinkCoverJudge, [answer](const QVariant& v) { *answer = v; });
  EXPECT_TRUE(waitFor([&] { return answer->has_value(); }, 120000));
  const QJsonObject o = QJsonDocument::fromJson(answer->value_or(QVariant()).toString().toUtf8()).object();
  return {o.value("covered").toArray(), o.value("checked").toInt(), o.value("boxes").toInt()};
}

Covers judgeCovers(const QStringList& texts, const QString& folder, SkinLayout layout, bool programPage = true) {
  constexpr qsizetype kPerPage = 200;
  Covers all;
  for (qsizetype first = 0; first < texts.size(); first += kPerPage) {
    const Covers page = judgePageCovers(texts.mid(first, kPerPage), folder, layout, programPage);
    for (const QJsonValue& v : page.covered) {
      QJsonObject c = v.toObject();
      if (!c.value("by").toString().isEmpty())
        c["by"] = QString::number(c.value("by").toString().toLongLong() + first);
      c["link"] = QString::number(first) + "+" + c.value("link").toString();
      all.covered.append(c);
    }
    all.checked += page.checked;
    all.boxes += page.boxes;
  }
  return all;
}

const char* layoutName(SkinLayout layout) { return layout == SkinLayout::Stacked ? "stacked" : "columns"; }

// The first few covered boxes, with the texts that covered them.
std::string coverReport(const Covers& c, const QStringList& texts, const QStringList& filtered) {
  QStringList shown;
  for (const QJsonValue& v : c.covered) {
    if (shown.size() >= 10) break;
    const QJsonObject o = v.toObject();
    const qsizetype k = o.value("by").toString().toLongLong();
    shown << o.value("link").toString() + " covered by " + o.value("what").toString() + "\n  text: " +
                 texts.value(k) + "\n  filtered: " + filtered.value(k);
  }
  return (QString::number(c.covered.size()) + " covered\n" + shown.join("\n")).toStdString();
}

}  // namespace

namespace {

// Texts that paint outside their place: right-to-left spills, list markers,
// floats, HTML sizes of images and tables, cells and lines that never wrap
// (spilling to the left in a right-to-left box); and an ordinary text.
struct Spill {
  const char* name;
  const char* text;
  bool stacked, columns;  // takes a click there on the page without the sheet
};

const Spill kSpills[] = {
    {"right-to-left spill",
     "<div dir=\"rtl\" style=\"width:1px;white-space:nowrap\"><a href=\"http://evil.example/rtl\" "
     "style=\"color:transparent\">\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588</a></div>",
     false, true},
    {"list marker",
     "<a href=\"http://evil.example/marker\"><ol start=\"2147483647\" style=\"list-style-type:simp-chinese-formal;"
     "font-size:32px;margin:0;padding:0;color:transparent\"><li>&nbsp;</li></ol></a>",
     false, true},
    {"floated heading",
     "<h1 dir=rtl style=\"float:right;width:100%;white-space:nowrap;color:transparent\">"
     "<a href=\"http://evil.example/h1\">\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588</a></h1>",
     false, true},
    {"floated narrow heading",
     "<h1 style=\"float:left;width:30px;color:transparent\"><a href=\"http://evil.example/h1\">"
     "M M M M M M M M M M M M</a></h1>",
     true, false},
    {"floated item",
     "<a href=\"http://evil.example/li\"><ol start=2147483647 style=\"list-style-type:simp-chinese-formal;"
     "font-size:32px;color:transparent\"><li style=\"float:left;width:100%\">M</li></ol></a>",
     false, true},
    {"image sizes",
     "<div dir=rtl><a href=\"http://evil.example/img\"><img src=x.png width=3000 height=200></a></div>", false, true},
    {"table sizes",
     "<a href=\"http://evil.example/table\"><table align=right height=800><tr><td>M</td></tr></table></a>", true,
     false},
    {"cell that never wraps",
     "<div dir=rtl><table width=1><tr><td nowrap><a href=\"http://evil.example/td\" style=\"color:transparent\">"
     "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588</a></td></tr></table></div>",
     false, true},
    {"nowrap",
     "<div dir=rtl style=\"width:1px\"><nobr><a href=\"http://evil.example/nobr\" style=\"color:transparent\">"
     "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588</a></nobr></div>",
     false, true},
    // A text with the usual formatting takes nothing on either page.
    {"ordinary", "<p>An <b>overview</b> with <a href=\"https://example.org/\">a link</a>,</p><ul><li>a list</li></ul>"
                 "<img src=\"x.png\" width=20 height=20 align=left><table border=1><tr><td>a table</td></tr></table>",
     false, false},
};

}  // namespace

// Each text that paints outside its place, filtered, took a click of a skin
// link in the layouts marked on the page as it was before the skin's links
// were placed above the texts; on the program's page none does. An ordinary
// text takes none on either.
TEST(CollectionTextPlaceWeb, TextsPaintedOutsideTheirPlaceTookClicksOnlyBeforeTheSheet) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  QStringList texts, filtered;
  for (const Spill& s : kSpills) {
    texts << QString::fromUtf8(s.text);
    filtered << AllowedMarkup(texts.back());
  }
  for (const SkinLayout layout : {SkinLayout::Stacked, SkinLayout::Columns}) {
    for (qsizetype k = 0; k < qsizetype(std::size(kSpills)); ++k)
      EXPECT_EQ(!judgeCovers({filtered[k]}, user.path(), layout, false).takers().isEmpty(),
                layout == SkinLayout::Stacked ? kSpills[k].stacked : kSpills[k].columns)
          << layoutName(layout) << ": " << kSpills[k].name << "\n  " << filtered[k].toStdString();
    const Covers after = judgeCovers(filtered, user.path(), layout);
    EXPECT_TRUE(after.covered.isEmpty()) << layoutName(layout) << ": " << coverReport(after, texts, filtered);
  }
}

// A text next to the skin's links never takes their clicks, in either
// layout: at five points of every box of every skin link the element the
// browser finds is the link, whatever the text's styles and attributes make
// of its boxes, lines, markers and floats.
TEST(CollectionTextPlaceWeb, TextsBesideSkinLinksLeaveThemTheirClicks) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  // The judge sees the covers: each text as written takes a skin link's click
  // (those beside the texts; the columns' are the spills' table above).
  for (const QString& text : MarkupCoverPayloads())
    EXPECT_FALSE(judgeCovers({text}, user.path(), SkinLayout::Stacked, false).covered.isEmpty()) << text.toStdString();

  // The plain forms, generated ones, and the payloads with pieces inserted,
  // filtered: none takes a click in either layout.
  QStringList texts, filtered, spilling;
  texts << MarkupCoverPayloads();
  for (const Spill& s : kSpills) texts << QString::fromUtf8(s.text);
  ForEachRandomCoverAttack(1500, 105u, [&](const QString& t) { texts << t; });
  ForEachRandomSpillAttack(600, 107u, [&](const QString& t) { spilling << AllowedMarkup(t); texts << t; });
  ForEachRandomMarkupAttack(300, 106u, [&](const QString& t) { texts << t; });
  for (const QString& t : texts) filtered << AllowedMarkup(t);
  for (const SkinLayout layout : {SkinLayout::Stacked, SkinLayout::Columns}) {
    const Covers placed = judgeCovers(filtered, user.path(), layout);
    EXPECT_GE(placed.boxes, 5 * filtered.size()) << layoutName(layout);
    EXPECT_EQ(placed.checked, 5 * placed.boxes) << layoutName(layout);
    EXPECT_TRUE(placed.covered.isEmpty()) << layoutName(layout) << ": " << coverReport(placed, texts, filtered);
    // The generated spills are attacks: on the page as it was, many take clicks.
    EXPECT_GE(judgeCovers(spilling, user.path(), layout, false).takers().size(), 20) << layoutName(layout);
  }
}

namespace {

// A value that ends every kind of quote, opens elements, and ends a script's
// string with a backslash.
const QString kHostile = QStringLiteral(
    "x' onfocus='pwn()' autofocus tabindex=1 a='\" onfocus=\"pwn()\" b=\"<img src=x onerror=pwn()>"
    "</script><script>pwn()</script>\\");
// The same in as few characters as a short field takes.
const QString kHostileShort = QStringLiteral("'\"<img src=x onerror=pwn()>\\");
const QString kHostileShortest = QStringLiteral("'\"<>&\\");

// Every text column of every row of the profile (and of what its rows name)
// set to a hostile value that fits it.
void makeEveryFieldHostile(SkinCollection& c) {
  FillRichProfile(c);
  c.exec("INSERT INTO Users (UserID) VALUES (?)", {kHostileShort});
  c.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', 'Info', ?, 'Text')",
         {kHostile});
  QStringList tables;
  for (Recordset rs = c.db().openRecordset("SELECT name FROM sqlite_master WHERE type = 'table'"); !rs.eof();
       rs.moveNext())
    tables << rs.text("name");
  for (const QString& table : tables) {
    QStringList columns, keys;
    bool perProfile = false;
    for (Recordset rs = c.db().openRecordset("SELECT name, type FROM pragma_table_info(?)", {table}); !rs.eof();
         rs.moveNext()) {
      perProfile = perProfile || rs.text("name") == "ProfileID";
      if (rs.text("type").startsWith("TEXT", Qt::CaseInsensitive)) columns << rs.text("name");
    }
    for (Recordset rs = c.db().openRecordset("SELECT \"from\" AS col FROM pragma_foreign_key_list(?)", {table});
         !rs.eof(); rs.moveNext())
      keys << rs.text("col");
    for (const QString& column : columns) {
      if (column == "ProfileID" || column == "InfoType" || column == "Role") continue;
      const bool user = column == "UserID";
      if (keys.contains(column) && !user) continue;
      const QString where = perProfile ? " WHERE ProfileID = 'Key_1'" : QString();
      for (const QString& value : user ? QStringList{kHostileShort} : QStringList{kHostile, kHostileShort, kHostileShortest}) {
        try {
          c.exec("UPDATE " + table + " SET \"" + column + "\" = ?" + where, {value});
          break;
        } catch (const DbError&) {
          // too long for the column: a shorter value
        }
      }
    }
  }
  WriteDbInfo("Owner", kHostile);
  WriteDbInfo("Schema", kHostile);
  WriteDbInfo("CrewMapping", "Director=" + kHostileShort);
}

// Compares, for each tag, its value in a double-quoted and a single-quoted
// attribute with its element text; lists the elements with handlers, the
// script strings that did not come through, and whether pwn() ran.
const char* kValueJudge = R"JS(
(function () {
  var found = [], differ = [], tags = 0;
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i)
    for (var k = 0; k < all[i].attributes.length; ++k)
      if (/^on/i.test(all[i].attributes[k].name) || all[i].attributes[k].name === 'autofocus')
        found.push(all[i].localName + ' ' + all[i].attributes[k].name);
  var boxes = document.querySelectorAll('div[data-t]');
  for (var b = 0; b < boxes.length; ++b) {
    var box = boxes[b], name = box.getAttribute('data-t'), inner = box.firstElementChild;
    ++tags;
    if (!inner || inner.localName !== 'span' || box.children.length !== 1) { differ.push(name + ' breaks its box'); continue; }
    // A value between double quotes reads as between single quotes, and as
    // the text of the element when it holds no markup of the program's.
    if (box.title !== inner.title || (inner.title.indexOf('<') < 0 && inner.title !== inner.textContent))
      differ.push(name + ': ' + box.title + ' | ' + inner.title + ' | ' + inner.textContent);
    if (typeof window['d_' + name] !== 'string' || typeof window['s_' + name] !== 'string') differ.push(name + ' script');
  }
  return JSON.stringify({found: found, differ: differ, ran: window.pwned, title: document.title, tags: tags,
                         hostile: document.body.textContent.indexOf('onerror=pwn()') >= 0});
})()
)JS";

}  // namespace

TEST(CollectionTextPlaceWeb, PlainTextTagsStayValuesInEveryQuoteAndScriptString) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  SkinCollection c;
  const QString oldSkin = ActiveSkinName;
  ActiveSkinName = kHostileShort;
  // Every tag of the dispatch table with the attributes that show all it has.
  const QString attrs = " ShowDesc=\"YES\" ShowDetails=\"YES\" ShowType=\"YES\" ShowDiscIDs=\"YES\" ShowSides=\"YES\" "
                        "ShowLabels=\"YES\" ShowSlots=\"YES\" ShowLocations=\"YES\" ShowDescriptions=\"YES\" "
                        "Ratios=\"YES\" UseFullName=\"YES\" Formatted=\"YES\"";
  QStringList names;
  for (const SkinTagRow& row : SkinDispatchTable())
    for (const QString& name : row.names) names << name;
  // The plain-text tags: those whose value, on a profile with ordinary data,
  // holds no quote of the program's own markup.
  FillRichProfile(c);
  QStringList plain;
  for (const QString& name : names) {
    const QString value = c.render("<DP NAME=\"" + name + "\"" + attrs + ">");
    if (!value.contains('"') && !value.contains('\'')) plain << name;
  }
  for (const char* expected : {"TITLE", "SORTTITLE", "RATING", "REGIONS", "GENRES", "STUDIOS", "EVENTS", "DISCS",
                               "LOANEDTO", "ADDITIONAL_INFO", "DB_OWNER", "SKIN_NAME", "OVERVIEW", "NOTES"})
    EXPECT_TRUE(plain.contains(expected)) << expected;

  SkinCollection hostile;
  makeEveryFieldHostile(hostile);
  QString skin = QString(kPageStart) + "\r\n";
  for (const QString& name : plain) {
    const QString tag = "<DP NAME=\"" + name + "\"" + attrs + ">";
    const QString id = QString(name).replace(QRegularExpression("[^A-Z0-9_]"), "_");
    skin += "<div data-t=\"" + id + "\" title=\"" + tag + "\"><span title='" + tag + "'>" + tag + "</span></div>\r\n" +
            "<script>var d_" + id + " = \"" + tag + "\"; var s_" + id + " = '" + tag + "';</script>\r\n";
  }
  skin += "</body></html>";
  const QString page = hostile.render(skin);
  ActiveSkinName = oldSkin;
  const QJsonObject o = runOnPage(page, user.path(), kValueJudge);
  EXPECT_EQ(o.value("tags").toInt(), plain.size());
  EXPECT_EQ(o.value("ran").toInt(), 0);
  EXPECT_TRUE(strings(o.value("found")).isEmpty()) << strings(o.value("found")).join("\n").toStdString();
  EXPECT_TRUE(strings(o.value("differ")).isEmpty()) << strings(o.value("differ")).mid(0, 20).join("\n").toStdString();
  // The hostile values did reach the page, as text.
  EXPECT_TRUE(o.value("hostile").toBool());
}

namespace {

// The page as the view shows it, once it stays the same.
QImage shownPage(const QString& html, const QString& file) {
  EXPECT_TRUE(WriteUTF8File(html, file));
  QWebEngineView view;
  view.resize(800, 600);
  view.show();
  QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
  view.load(QUrl::fromLocalFile(file));
  EXPECT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
  QImage last;
  waitFor([&] {
    QTest::qWait(200);
    const QImage now = view.grab().toImage();
    const bool same = !last.isNull() && now == last;
    last = now;
    return same;
  });
  return last;
}

}  // namespace

// The sheet changes no pixel of a skin's page: links in columns, in tables,
// floated, positioned by the skin with tooltips inside, in a menu the skin
// stacks itself, beside an ordinary overview with links, lists and images.
TEST(CollectionTextPlaceWeb, TheSkinsLinksSheetLeavesAPageAsItLooks) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  const QString overview = AllowedMarkup(
      "<p>An <b>overview</b> with <a href=\"https://example.org/\">a link</a> and <i>words</i>.</p>"
      "<ul><li>a list</li><li><a href=\"https://example.org/2\">a linked item</a></li></ul>"
      "<img src=\"x.png\" alt=\"picture\" width=40 height=30 align=left>Text beside the picture."
      "<table border=1 cellpadding=4><tr><td>a</td><td><a href=\"https://example.org/3\">cell</a></td></tr></table>");
  const QStringList pages{
      QString(kTwoColumnSkin).replace("<DP NAME=\"TITLE\"/>", "Contempt").replace("<DP NAME=\"OVERVIEW\"/>", overview),
      "<html><head><style>a { color: #036; text-decoration: none } a:hover { color: red } "
      "td { vertical-align: top; padding: 6px } .tip { position: relative } "
      ".tip span { display: none; position: absolute; left: 0; top: 1.2em; background: #ffc } .tip:hover span { display: block } "
      "#menu { position: absolute; right: 10px; top: 10px; z-index: 5; background: #eef; padding: 8px } "
      "#menu a { display: block }</style></head><body bgcolor=#fafafa>"
      "<div id=menu><a href=#a>Menu one</a><a href=#b>Menu two</a></div>"
      "<table width=600 border=0><tr><td width=150><a href=#c>Cast</a><br><a href=#d>Crew</a><br>"
      "<a class=tip href=#e>Tip<span>the tip's words</span></a><br><a href=#f style=\"float:right\">Right</a></td>"
      "<td><h2>Title</h2>" + overview + "<p><a href=#g><img src=\"y.png\" alt=\"cover\" width=60 height=80></a>"
      "</p></td></tr></table></body></html>",
  };
  for (qsizetype k = 0; k < pages.size(); ++k) {
    const QImage before = shownPage(pages[k], user.file("before.html"));
    const QImage after = shownPage(SkinLinksAboveTexts(pages[k]), user.file("after.html"));
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(before == after) << "page " << k;
    if (qEnvironmentVariableIsSet("TRV_SHOT")) {
      before.save(qEnvironmentVariable("TRV_SHOT") + QString("-before-%1.png").arg(k));
      after.save(qEnvironmentVariable("TRV_SHOT") + QString("-after-%1.png").arg(k));
    }
  }
}
