#pragma once
// The places where a skin puts a value that a script or a style reads, for
// the web-engine judges: a handler in both quote kinds and outside any
// string, a "javascript:" address in both quote kinds and outside any
// string, a style attribute's string, unquoted url() and declaration, the
// same in a style element, a script element's strings, template string,
// code and comments, attributes in both quote kinds and unquoted, element
// text, a link's address that the value begins; and the header variables in
// a handler and in a script element. A value's breaking out calls P(n) or
// loads an address of evil.example.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include "skins/SkinParser.h"

// The page's start: what a value's script would call. A clicked link stays
// on the page unless its address (as the page reads it) is a script's or a
// page's: that one the engine follows ("vbscript:" runs nothing here, it
// would only be handed to the desktop).
inline const char* const kValuePlaceHead =
    "<html><head><meta charset=\"utf-8\"><script>var ran = []; function P(n) { ran.push(n); }\n"
    "document.addEventListener('click', function (e) { var a = e.target.closest && e.target.closest('a');\n"
    "  if (a && !/^(javascript|data):$/.test(a.protocol)) e.preventDefault(); }, true);</script>"
    "<style>.vb { width: 8px; height: 8px }</style></head><body>\r\n";

// One block of places for the value of the tag "@"; "%1" names the block.
inline const char* const kValuePlaceBlock = R"HTML(<div data-place="%1">
<script>window.s1_%1 = "@"; window.s2_%1 = '@'; window.s3_%1 = `@`; window.s4_%1 = @;
// a note on @
window.c1_%1 = 1; /* @ */ window.c2_%1 = 1;</script>
<style>#vb1_%1::before { content: "@" } #vb2_%1 { background-image: url('https://skin.example/@.png') }
#vb3_%1 { background-image: url(https://skin.example/@.png) } #vb4_%1 { color: @; background-image: url(https://skin.example/ok.png) }</style>
<a href="#" onclick="window.u1_%1='https://www.imdb.com/find?q=@'; return false;">Search IMDb</a>
<a href="#" onclick='window.u2_%1="https://www.imdb.com/find?q=@"; return false;'>Search IMDb</a>
<a href="#" onclick="window.u3_%1=@; return false;">Search</a>
<a id=l1_%1 href="@">Link</a>
<a href="javascript:void(window.v1_%1='@')">Address</a>
<a href='javascript:void(window.v2_%1="@")'>Address</a>
<a href="javascript:void(window.v3_%1=@)">Address</a>
<div class=vb style="background-image:url('https://skin.example/@.png')"></div>
<div class=vb style='background-image:url("https://skin.example/@.png")'></div>
<div class=vb style="background-image:url(https://skin.example/@.png)"></div>
<div class=vb style="color:@; background-image:url(https://skin.example/ok.png)"></div>
<div class=vb id=vb1_%1></div><div class=vb id=vb2_%1></div><div class=vb id=vb3_%1></div><div class=vb id=vb4_%1></div>
<span id=t1_%1 title="@">@</span><span id=t2_%1 title='@'></span><span id=t3_%1 title=@></span>
</div>
)HTML";

// The header variables in a script element and in a handler ("%1" names them).
inline const char* const kValuePlaceHeader = R"HTML(<script><DP NAME="HEADER_VARS" Comments="NO"> window.h1_%1 = DP_Title;</script>
<a href="#" onclick="<DP NAME="HEADER_VARS" Comments="NO"> window.h2_%1 = DP_Title; return false;">Header</a>
)HTML";

// The block with the tag put in and its name.
inline QString ValuePlaceBlock(const QString& tag, const QString& name, bool header) {
  QString block = QString::fromUtf8(kValuePlaceBlock);
  block.replace("@", tag).replace("%1", name);
  if (header) block += QString::fromUtf8(kValuePlaceHeader).replace("%1", name);
  return block;
}

// Clicks every link (its handler runs, its "javascript:" address runs) and
// runs every other handler of every element; then, once the addresses' scripts
// have run, the judge below reads what came of it.
inline const char* const kValuePlaceRun = R"JS(
(function () {
  var links = document.querySelectorAll('a');
  for (var i = 0; i < links.length; ++i) links[i].click();
  var all = document.getElementsByTagName('*');
  for (var k = 0; k < all.length; ++k) {
    var e = all[k];
    for (var j = 0; j < e.attributes.length; ++j) {
      var n = e.attributes[j].name.toLowerCase();
      if (!/^on/.test(n) || (n === 'onclick' && e.localName === 'a') || typeof e[n] !== 'function') continue;
      try { e[n].call(e, new Event(n.slice(2))); } catch (x) {}
    }
  }
  setTimeout(function () { window.placesRun = 1; }, 300);
  return links.length;
})()
)JS";

// For each block: what its scripts set, its titles and text; and what ran.
inline const char* const kValuePlaceJudge = R"JS(
(function () {
  var blocks = [];
  var boxes = document.querySelectorAll('div[data-place]');
  for (var b = 0; b < boxes.length; ++b) {
    var k = boxes[b].getAttribute('data-place'), o = {name: k};
    ['u1', 'u2', 'u3', 'v1', 'v2', 'v3', 's1', 's2', 's3', 's4', 'c1', 'c2', 'h1', 'h2'].forEach(function (v) {
      var x = window[v + '_' + k];
      o[v] = typeof x === 'string' || typeof x === 'number' ? String(x) : null;
    });
    ['t1', 't2', 't3'].forEach(function (t) {
      var e = document.getElementById(t + '_' + k);
      o[t] = e ? e.title : null;
    });
    var t1 = document.getElementById('t1_' + k);
    o.text = t1 ? t1.textContent : null;
    // The link's address, and whether the value as the address parser reads
    // it (tabs and line ends dropped, blanks and controls at either end
    // stripped) would give it a scheme or a host (then it must be written
    // after "./").
    var l1 = document.getElementById('l1_' + k);
    o.l1 = l1 ? l1.getAttribute('href') : null;
    if (t1) {
      var v = t1.title.replace(/[\t\n\r]/g, '').replace(/^[\x00-\x20]+|[\x00-\x20]+$/g, '');
      o.l1scheme = /^[a-z][a-z0-9+.\-]*:/i.test(v) || /^[\/\\]{2}/.test(v);
    }
    o.children = boxes[b].children.length;
    blocks.push(o);
  }
  var handlers = [];
  var all = document.getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i)
    for (var j = 0; j < all[i].attributes.length; ++j) {
      var n = all[i].attributes[j].name.toLowerCase();
      if (/^on/.test(n) && n !== 'onclick') handlers.push(all[i].localName + ' ' + n);
    }
  // Every address a style gives an element or its ::before (backgrounds).
  var addresses = [];
  for (var a = 0; a < all.length; ++a)
    [getComputedStyle(all[a]), getComputedStyle(all[a], '::before')].forEach(function (st) {
      var re = /url\("((?:[^"\\]|\\.)*)"\)/g, m;
      while ((m = re.exec(st.backgroundImage))) addresses.push(m[1].replace(/\\(.)/g, '$1'));
    });
  return JSON.stringify({ran: ran, blocks: blocks, handlers: handlers, addresses: addresses});
})()
)JS";

// Keeps the address of every request and refuses all that are not local
// files, or (with a rule) those the rule refuses.
struct ValuePlaceRequests : QWebEngineUrlRequestInterceptor {
  QStringList seen;
  std::function<bool(const QUrl&)> allowed = [](const QUrl& url) {
    return url.scheme() == "file" || url.scheme() == "data" || url.scheme() == "about";
  };
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    seen << info.requestUrl().toString();
    if (!allowed(info.requestUrl())) info.block(true);
  }
  // The requests that went to a host a value wrote.
  QStringList outside() const {
    QStringList out;
    for (const QString& s : seen)
      if (QUrl(s).host().contains("evil")) out << s;
    return out;
  }
  // Whether the skin's own addresses were asked for (the style places work).
  bool skinAsked() const {
    for (const QString& s : seen)
      if (QUrl(s).host() == "skin.example") return true;
    return false;
  }
};

// What differs in a judged block from what its value must give: "field:
// place: got | expected". header: the block carries the header variables.
inline QStringList ValuePlaceDifferences(const QJsonObject& block, const QString& value, bool header) {
  const QString imdb = "https://www.imdb.com/find?q=" + value;
  const QString html = HtmlText(value);  // a script element reads the value as the page has it
  QList<QPair<QString, QString>> expected{{"u1", imdb}, {"u2", imdb}, {"u3", value}, {"v1", value}, {"v2", value},
                                          {"v3", value}, {"s1", html},  {"s2", html},  {"s3", html},  {"s4", html},
                                          {"c1", "1"},   {"c2", "1"},   {"t1", value}, {"t2", value}, {"t3", value},
                                          {"text", value}};
  if (header) expected << QPair<QString, QString>{"h1", value} << QPair<QString, QString>{"h2", value};
  expected << QPair<QString, QString>{"l1", block.value("l1scheme").toBool() ? "./" + value : value};
  // The page reads its text with every line end as a line feed (a value in
  // an attribute, text, or the handler's or address's script that the page
  // decodes; an attribute the skin leaves unquoted is written quoted), and
  // the header variables write every line end as CR LF; in a script
  // element's string it stays as it is.
  const auto lines = [](QString t) { return t.replace("\r\n", "\n").replace('\r', '\n'); };
  QStringList out;
  for (const auto& [key, want] : expected) {
    const QString got = block.value(key).isNull() ? QString("(none)") : block.value(key).toString();
    const bool exact = key.startsWith('s');
    if (exact ? got != want : lines(got) != lines(want))
      out << block.value("name").toString() + ": " + key + ": " + got.toUtf8().toPercentEncoding(" ") + " | " +
                 want.toUtf8().toPercentEncoding(" ");
  }
  return out;
}

// The payloads of the table: each ends the string, address, url() or
// declaration it stands in one way and calls P() or loads an address, or
// begins a link's address with a script's or a page's scheme, disguised.
inline QStringList ValuePlacePayloads() {
  return {
      "Alien';P(1);'",
      "Alien\";P(2);\"",
      "\\';P(3);//",
      "\\\";P(4);//\\",
      "</script><script>P(5)</script>",
      "x';\r\nP(6);'\nP(7)//",
      QString::fromUtf8("x\u2028P(8);'\u2029P(9)//"),
      "&#39;;P(10);&#39;",
      "&apos;);P(11);//&quot;",
      "${P(12)}`;P(13);`",
      "%27);P(14);//%22",
      "*/P(15);/*",
      "x onmouseover=P(16) y",
      "a.png');background-image:url('http://evil.example/q1",
      "a.png\");background-image:url(\"http://evil.example/q2",
      "x.png);background-image:url(http://evil.example/q3",
      "red;background-image:url(http://evil.example/q4)",
      "\\27 ;}#vb4_0{background-image:url(http://evil.example/q5)}",
      "--><img src=x onerror=P(17)>-->",
      "Tom & Jerry's \"Cat\" <b>",
      "javascript:P(21)",
      " JavaScript:P(22)",
      "java\tscript:P(23)",
      "\x01\x1f\njavascript:P(24)",
      "vbscript:P(25)",
      "data:text/html,<script>parent.P(26)</script><img src=http://evil.example/d1>",
      "javascript&#58;P(27)",
  };
}
