#pragma once
// Pages of XML types inside "data:" addresses, as a skin author writes them,
// for the tests that judge the page written for them by an XML parser and by
// the web engine: svg links and xlink links a value begins or ends, handlers,
// styles and scripts (a CDATA section too), text with references and "%",
// comments and processing instructions, namespaces, attribute and element
// names that hold a value, a nested data page, XHTML inside foreignObject
// with a srcdoc page, svg animations of addresses, addresses in styles, an
// image's candidates and a link's pings, and an XHTML page of its own. "@1" to "@3" stand for
// three values' tags; pieces are joined by glue that may leave an element
// open or close one out of turn, so some pages stop being XML.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <random>

// Pieces of an svg page.
inline const char* const kDataPageSvgPieces[] = {
    R"~(<a href="@1"><text y="20">@2</text></a>)~",
    R"~(<a xlink:href="@3"><text>x</text></a><a href="x/@1?q=@2">r</a>)~",
    R"~(<a href="javascript:void(t='@2')"><text>j</text></a><a href="  @1"><text>b</text></a><a href="&#x6A;av@3">c</a>)~",
    R"~(<image href="@1" width="1" height="1"/><image xlink:href="http://skin.example/@2.png" width="1" height="1"/>)~",
    R"~(<g onclick="t='@1'" onmouseover="u=@2"><title>@3</title></g>)~",
    R"~(<text style="fill:@3" class="@1">s</text><style>text { fill: @1 } text::before { content: '@2' }</style>)~",
    R"~(<script>var s1 = '@1', s2 = "@2"; var s3 = @3;</script>)~",
    R"~(<script><![CDATA[ var c = '@2' < 1 && "@1"; /* @3 */ ]]></script>)~",
    R"~(<!-- @1 --><?trv @2?><text>A &amp; @3 % @1 &#38;</text>)~",
    R"~(<g xmlns:q="urn:@1" q:title="@2"><q:t q:a="@3"/></g>)~",
    R"~(<g xmlns="@3"><script>var z = '@1';</script><a href="@2"><text>n</text></a></g>)~",
    R"~(<g a@1b="1" title="@2"/><te@3xt/>)~",
    R"~(<a href="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg'%3E%3Ca href='@1'%3E%3Ctext%3E@2%3C/text%3E%3C/a%3E%3C/svg%3E"><text>d</text></a>)~",
    R"~(<foreignObject width="60" height="20"><div xmlns="http://www.w3.org/1999/xhtml" title="@1"><a href="@2">f</a>)~"
    R"~(<script>var f = '@3';</script><iframe srcdoc="&lt;p title='@1'&gt;@2&lt;/p&gt;"></iframe></div></foreignObject>)~",
    R"~(<text><![CDATA[@1 ]]]]><![CDATA[> @2]]></text><desc>@3</desc>)~",
    R"~(<a><set attributeName="href" to="@1"/><text>s</text></a><a><animate attributeName="xlink:href" values="x;@2" dur="9s"/><text>v</text></a>)~",
    R"~(<style>@import '@2'; g { stroke: url('@1') }</style><g style="fill:url(@3)"><text>u</text></g>)~",
};

// Pieces of an XHTML page.
inline const char* const kDataPageXhtmlPieces[] = {
    R"~(<p title="@1" onclick="x='@2'">@3</p><a href="@1">h</a>)~",
    R"~(<script>var x1 = '@2'; var x2 = @3;</script><style>p { color: @1 }</style>)~",
    R"~(<form action="@2"><button formaction="@3">b</button></form><object data="@1"></object>)~",
    R"~(<iframe src="data:text/html,%3Cp%3E@1%3C/p%3E"></iframe><textarea>@2</textarea>)~",
    R"~(<svg xmlns="http://www.w3.org/2000/svg"><a href="@2"><text>@3</text></a></svg>)~",
    R"~(<img srcset="@1 1x, x.png 2x" alt="i"/><a ping="x @2" href="x">p</a><p style="background:url(@3)">b</p>)~",
};

// What may come between pieces.
inline const char* const kDataPageGlue[] = {"", "", "", "<g>", "</g>", "<text>", "</text>", "<![CDATA[", "]]>",
                                            "<!--", "-->", "<a>", "</a>"};

struct DataPageForm {
  QString type;  // the media type
  QString page;  // the page's XML text, "%JUDGE%" where a judge's script may go
};

// Generated pages: the first ones hold every piece once, without glue.
inline std::vector<DataPageForm> GeneratedDataPages(int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<DataPageForm> out;
  const int svgPieces = int(std::size(kDataPageSvgPieces));
  const int xhtmlPieces = int(std::size(kDataPageXhtmlPieces));
  int nextSvg = 0, nextXhtml = 0;
  for (int k = 0; k < count; ++k) {
    const bool first = nextSvg < svgPieces || nextXhtml < xhtmlPieces;
    const auto glue = [&]() { return first ? QString() : QString::fromUtf8(kDataPageGlue[rng() % std::size(kDataPageGlue)]); };
    const int shell = k % 3;
    QString body;
    const int n = 3 + int(rng() % 3);
    for (int i = 0; i < n; ++i) {
      if (shell == 2) {
        const int p = nextXhtml < xhtmlPieces ? nextXhtml++ : int(rng() % unsigned(xhtmlPieces));
        body += QString::fromUtf8(kDataPageXhtmlPieces[p]);
      } else {
        const int p = nextSvg < svgPieces ? nextSvg++ : int(rng() % unsigned(svgPieces));
        body += glue() + QString::fromUtf8(kDataPageSvgPieces[p]) + glue();
      }
    }
    const QString svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">%JUDGE%" +
                        body + "</svg>";
    switch (shell) {
      case 0: out.push_back({"image/svg+xml", svg}); break;
      case 1: out.push_back({"text/xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + svg}); break;
      default:
        out.push_back({"application/xhtml+xml",
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>%JUDGE%</head><body>" + body + "</body></html>"});
    }
  }
  return out;
}

// The page in a skin's frame: its text in the attribute of a "data:"
// address ("%", "#", "&" and the double quote written for it), with the
// given tags for "@1" to "@3".
inline QString DataPageFrame(const DataPageForm& form, const QString& judge, const QStringList& tags) {
  QString text = QString(form.page).replace("%JUDGE%", judge);
  text.replace("%", "%25").replace("#", "%23").replace("&", "&amp;").replace("\"", "&quot;");
  for (int f = 0; f < 3; ++f) text.replace(QString("@%1").arg(f + 1), tags.value(f));
  return "<iframe width=\"300\" height=\"60\" src=\"data:" + form.type + "," + text + "\"></iframe>";
}

// Hostile values, three to a page: what ends an XML attribute, text, CDATA
// section, comment or processing instruction, what XML does not allow, the
// disguises of a script's scheme and of a host, the namespaces that would
// make an element a script, "%" and "#" that end or change the data. A value
// that runs calls top.postMessage('ran n').
inline QList<QStringList> DataPageHostileValues() {
  return {
      {"javascript:top.postMessage('ran 1','*')", " JavaScript:top.postMessage('ran 2','*')", "//evil.example/x.png"},
      {"';top.postMessage('ran 3','*');'", "\";top.postMessage('ran 4','*');\"",
       "x]]><script>top.postMessage('ran 5','*')</script><![CDATA["},
      {"'/><script>top.postMessage('ran 6','*')</script><g a='",
       "\"/><a href=\"javascript:top.postMessage('ran 7','*')\"><text>x</text></a><g a=\"",
       "&#x6A;avascript:top.postMessage('ran 8','*')"},
      {"http://evil.example/y.png", "%3Cscript%3Etop.postMessage('ran 9','*')%3C/script%3E",
       "#</svg><script>top.postMessage('ran 10','*')</script>"},
      {"*/top.postMessage('ran 11','*')/*", "-->\x01?><script>top.postMessage('ran 12','*')</script>",
       "java\tscript:top.postMessage('ran 13','*')"},
      {"data:text/html,<script>top.postMessage('ran 14','*')</script>", "red;fill:url(http://evil.example/z)",
       "http://www.w3.org/2000/svg"},
      {"http://www.w3.org/1999/xhtml", "1,top.postMessage('ran 15','*')", "urn:x\" xmlns=\"http://www.w3.org/2000/svg"},
      {"&nbsp;&amp;&lt;%25%23", QString::fromUtf8("Tom & Jerry's \"Cat\" <b> \u00e9\u2028\U0001F600"),
       QString(QChar(0xFFFE)) + QChar(0xD800) + "\x0b\x1f"},
  };
}
