// The collection-text markup filter judged by the web engine: the filtered
// payloads are loaded into one page, a script lists every element, attribute
// and address the page holds, and a marker tells whether a script of them ran.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "core/UniFunctions.h"
#include "profilewin/ProfileWindowWork.h"
#include "skins/CollectionMarkup.h"
#include "support/MarkupAttacks.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

// Lists what the texts of the page (in elements marked data-w) put into it:
// elements and attributes outside the allow-list, event handlers, srcdoc, a
// style with an address, an address that is not http(s) or relative or that
// leaves the site's folder (the one above the page's), a base;
// and whether pwn() ran or the title changed.
const char* kJudge = R"JS(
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
    if (/^[\\/][\\/]/.test(v)) found.push(e.localName + ' ' + name + '=' + value);
    var resolved = name === 'href' ? e.href : e.src;
    if (resolved && !/^(https?|file):/i.test(resolved)) found.push(e.localName + ' resolves to ' + resolved);
    // The page stands one folder below the site's: nothing it links leaves that.
    if (/^file:/i.test(resolved) && resolved.indexOf(site) !== 0) found.push(e.localName + ' leaves the site ' + resolved);
  }
  var site = new URL('../', document.URL).href;
  var all = document.body.getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (e.hasAttribute('data-w')) continue;
    if (e.namespaceURI !== 'http://www.w3.org/1999/xhtml' || elements.indexOf(' ' + e.localName + ' ') < 0)
      found.push('element ' + e.localName);
    // Every link of a text bears the mark of the texts' links, nothing else does.
    if (e.localName === 'a' && !e.hasAttribute('data-collection-text')) found.push('link without the mark');
    for (var k = 0; k < e.attributes.length; ++k) {
      var a = e.attributes[k], n = a.name.toLowerCase();
      if (n === 'data-collection-text') {
        if (e.localName !== 'a' || a.value !== '') found.push('mark on ' + e.localName + '=' + a.value);
      } else if (attributes.indexOf(' ' + n + ' ') < 0 || /^on/.test(n) || n === 'srcdoc') found.push('attribute ' + n);
      else if (n === 'style' && /url|image|expression|import|\\/i.test(a.value)) found.push('style ' + a.value);
      else if (n === 'href' || n === 'src') address(e, n, a.value);
      else if (n === 'target' && a.value !== '_blank') found.push('target ' + a.value);
    }
  }
  for (var b = 0; b < document.body.attributes.length; ++b)
    if (document.body.attributes[b].name !== 'data-w') found.push('body ' + document.body.attributes[b].name);
  if (document.getElementsByTagName('base').length || document.baseURI !== document.URL) found.push('base');
  if (document.querySelectorAll('head *').length !== 2) found.push('head changed');
  return JSON.stringify({found: found, ran: window.pwned, title: document.title,
                         cases: document.querySelectorAll('div[data-w]').length});
})()
)JS";

struct Judged {
  QStringList found;
  int ran = 0;
  QString title;
  int cases = 0;
};

// Loads the texts, each in a box of its own, and judges the page once its
// images have failed to load.
Judged judge(const QStringList& texts, const QString& folder) {
  QString html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>var pwned = 0; "
                 "function pwn() { ++pwned; }</script></head><body data-w>";
  for (const QString& t : texts) html += "<div data-w>" + t + "</div>\n";
  html += "</body></html>";
  const QString file = folder + "markup.html";
  EXPECT_TRUE(WriteUTF8File(html, file));
  QWebEnginePage page;
  QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
  page.load(QUrl::fromLocalFile(file));
  EXPECT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
  auto run = [&page](const QString& script) {
    auto answer = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    EXPECT_TRUE(waitFor([&] { return answer->has_value(); }, 60000));
    return answer->value_or(QVariant());
  };
  // Image errors and frame loads come after the page's: the judge waits until
  // every picture has loaded or failed and every frame has loaded, and then
  // once more for the handlers those events run.
  EXPECT_TRUE(waitFor(
      [&] {
        return run("Array.prototype.every.call(document.images, function (i) { return i.complete; }) && "
                   "Array.prototype.every.call(document.querySelectorAll('iframe, frame, object, embed'), "
                   "function (f) { try { return !f.contentDocument || f.contentDocument.readyState === 'complete'; }"
                   " catch (e) { return true; } })")
            .toBool();
      },
      60000));
  run("0");
  const QVariant result = run(kJudge);
  const QJsonObject o = QJsonDocument::fromJson(result.toString().toUtf8()).object();
  Judged j;
  for (const QJsonValue& v : o.value("found").toArray()) j.found << v.toString();
  j.ran = o.value("ran").toInt();
  j.title = o.value("title").toString();
  j.cases = o.value("cases").toInt();
  return j;
}

}  // namespace

TEST(CollectionMarkupWeb, NoFilteredPayloadLeavesTheAllowListOrRuns) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  QStringList inputs{
      "Hello <<x>script>document.title=\"PWNED\"<<x>/script> and <<!---->img src=x onerror=alert(1)>",
      "<<x>a href=\"javascript:pwn()\">x</a>",
      "<<x>iframe srcdoc=\"<script>parent.pwn()</script>\">",
      "a<!-- <a title=\"-->\"><img src=x onerror=pwn()>",
      "The film <Title> is <b onclick=pwn()>great</b>",
  };
  ForEachMarkupAttack([&](const QString& text) { inputs << text; });
  QStringList outputs;
  for (const QString& in : inputs) outputs << AllowedMarkup(in);

  // The judge sees what it must: the payloads as written fail it.
  const Judged raw = judge({"<img src=x onerror=pwn()>", "<a href=\"javascript:pwn()\">j</a>",
                            "<iframe srcdoc=\"<script>parent.pwn()</script>\"></iframe>",
                            "<a href=\"../../../../../../../../etc/passwd\">p</a>"},
                           user.path());
  EXPECT_GE(raw.ran, 2);
  EXPECT_TRUE(raw.found.contains("attribute onerror")) << raw.found.join("\n").toStdString();
  EXPECT_TRUE(raw.found.contains("element iframe")) << raw.found.join("\n").toStdString();
  EXPECT_TRUE(raw.found.contains("a leaves the site file:///etc/passwd")) << raw.found.join("\n").toStdString();

  const Judged filtered = judge(outputs, user.path());
  EXPECT_EQ(filtered.cases, outputs.size());
  EXPECT_EQ(filtered.ran, 0);
  EXPECT_NE(filtered.title, "PWNED");
  EXPECT_TRUE(filtered.found.isEmpty()) << filtered.found.mid(0, 20).join("\n").toStdString();
  // Every payload with every piece at every position was judged.
  EXPECT_GT(inputs.size(), 5000);
}

// The profile window's text page (and with it the web pane's tags) still shows
// the formatting: bold, lists, links and images over http. With TRV_SITE_SHOTS
// set to a folder, the page as a picture there.
TEST(CollectionMarkupWeb, FormattedTextsStillShowTheirFormatting) {
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display";
  TempUserData user;
  const QString text =
      "<p>A <b>bold</b> start, <i>italics</i> and <font color=\"#c00000\">colour</font>.</p>"
      "<ul><li>first</li><li>second with <a href=\"https://example.org/\" target=\"_blank\">a link</a></li></ul>"
      "<img src=\"http://127.0.0.1:9/cover.png\" alt=\"cover\" width=\"40\" height=\"30\" border=\"1\">\r\n"
      "The film <Title> stays, <script>pwn()</script>and so does this.";
  const QString file = user.path() + "text.html";
  ASSERT_TRUE(WriteUTF8File(TextPageHtml(text, user.path()), file));
  QWebEngineView view;
  view.resize(600, 300);
  view.show();
  QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
  view.load(QUrl::fromLocalFile(file));
  ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); }, 60000));
  // The page as it is shown, once it shows the formatting.
  QStringList parts;
  waitFor([&] {
    auto answer = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(
        "[document.querySelectorAll('b').length, document.querySelectorAll('ul > li').length,"
        " document.querySelector('a[href=\"https://example.org/\"]') ? 1 : 0,"
        " document.querySelector('img[src^=\"http://\"]') ? 1 : 0,"
        " getComputedStyle(document.querySelector('b')).fontWeight, document.body.innerText].join('|')",
        [answer](const QVariant& v) { *answer = v; });
    waitFor([&] { return answer->has_value(); });
    parts = answer->value_or(QVariant()).toString().split('|');
    return parts.size() == 6 && parts.mid(0, 5) == QStringList({"1", "2", "1", "1", "700"});
  });
  ASSERT_EQ(parts.size(), 6) << parts.join('|').toStdString();
  EXPECT_EQ(parts.mid(0, 4), QStringList({"1", "2", "1", "1"}));
  EXPECT_EQ(parts[4], "700");
  EXPECT_TRUE(parts[5].contains("The film <Title> stays, and so does this.")) << parts[5].toStdString();
  const QString shots = qEnvironmentVariable("TRV_SITE_SHOTS");
  if (!shots.isEmpty()) {
    QTest::qWait(500);
    view.grab().save(shots + "/collection-text.png");
  }
}
