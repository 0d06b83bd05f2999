#pragma once
// Skins written the way people write them, each a form in which the browser's
// idea of a value's place is easy to get wrong, for the tests that compare
// the reader's places with another parser's and for the web-engine judge:
// old-style script wrappers with a written script tag, svg and math with
// and without closed children, select, template, noscript, raw-text
// elements, srcdoc one and two levels deep, handlers that fire on their own,
// the "/" that is a division, a regular expression or a comment, an
// HTML-like comment on a script's first line. "@" stands for the value's tag,
// "%1" for the name of the form's copy. Each form sets "window.<name>_%1"
// where it holds the value in a string; a value that runs calls P(n) or sets
// PWN.
#include <QString>
#include <QStringList>
#include <random>

struct SkinValueForm {
  const char* name;
  const char* html;
  // The strings the form reads back: "name=html" where a script element reads
  // the value as the page has it (HTML text), "name=text" where the page
  // decodes it first (handlers, svg).
  const char* strings;
};

inline const SkinValueForm kSkinValueForms[] = {
    {"wrapper",
     "<script><!--\r\ndocument.write('<script src=\"extra%1.js\"></script>');\r\n"
     "window.wt_%1 = `@`; window.ws_%1 = '@'; var u%1 = @;\r\n//--></script>\r\n",
     "wt=html ws=html"},
    {"svgopen",
     "<svg width=16 height=16><circle cx=8 cy=8 r=7 fill=red></svg>\r\n"
     "<script>var x%1 = []; for (var i = 0; i < x%1.length; i++) {} window.so_%1 = `@`;</script>\r\n",
     "so=html"},
    {"mathopen", "<math><mrow><mn>1<mi>x</math><p title=\"@\">@</p><script>window.mo_%1 = '@'; var m%1 = 1 < @;</script>\r\n",
     "mo=html"},
    {"svgscript",
     "<svg><circle r=1 /><script>window.ss_%1 = '@';</script><style>circle { fill: @ }</style><text>@</text></svg>\r\n",
     "ss=text"},
    {"select", "<select><option>@<option title='@'>b<script>window.se_%1 = \"@\";</script></select>\r\n", "se=html"},
    {"template", "<template><script>P(90)</script><b title=\"@\" onclick=\"P(91)\">@</b><img src=x onerror=P(92)></template>\r\n", ""},
    {"noscript", "<noscript><p title=\"@\">@</p><img src=x onerror=\"P(93);'@'\"></noscript>\r\n", ""},
    {"rawtext",
     "<xmp>@</xmp><textarea>@</textarea><noembed>@</noembed><iframe>@</iframe>"
     "<div><title>@</title></div><!-- @ --><!-- @ -- -->\r\n",
     ""},
    {"srcdoc",
     "<iframe srcdoc=\"<script>var P = parent.P;</script><a href=# onclick=&quot;x='@'&quot;>k</a>"
     "<script>parent.sd_%1 = `@`; var u = @;</script>\"></iframe>\r\n",
     "sd=html"},
    {"srcdoc2",
     "<iframe srcdoc=\"<script>var P = parent.P;</script><iframe srcdoc='<script>var P = parent.P;</script>"
     "<a href=# onclick=&quot;x=&amp;#39;@&amp;#39;&quot;>k</a><script>parent.parent.sd2_%1 = &amp;#39;@&amp;#39;;</script>'>"
     "</iframe>\"></iframe>\r\n",
     "sd2=html"},
    {"onerror",
     "<img src=\"missing%1.png\" onerror=\"window.oe_%1 = '@'\"><svg><image href=\"missing%1.png\" "
     "onerror='window.oi_%1 = \"@\"'/></svg>\r\n",
     "oe=text oi=text"},
    {"slash",
     "<script>var i = 1, a = 1; var r%1 = i++ / @;\r\nif (a) /'/.test('x'); var t%1 = @;\r\nwindow.sl_%1 = '@';</script>\r\n"
     "<script><!-- /* legacy\r\nwindow.sc_%1 = '@';\r\n</script>\r\n",
     "sl=html sc=html"},
    {"table", "<table><tr><td title=@>@<script>window.tb_%1 = '@';</script></td></tr>@</table>\r\n", "tb=html"},
};

// The hostile values: both quotes, the backtick, "${}", "</script>", the
// backslash, line ends, U+2028 and U+2029, letters, digits and ".,=" only.
inline QStringList SkinHostileValues() {
  return {
      "Alien';P(1);'",
      "Alien\";P(2);\"",
      "`;P(3);`",
      "${P(4)}",
      "</script><script>P(5)</script>",
      "\\';P(6);//",
      "x\r\nP(7)//\n",
      QString::fromUtf8("x\u2028P(8)\u2029P(9)"),
      "1,PWN=31",
      "--><img src=x onerror=P(10)>",
      "*/P(11);/*",
      "<svg onload=P(12)>",
  };
}

// A skin of the forms whose numbers are given, in that order.
inline QString SkinOfForms(const std::vector<int>& forms, const QString& tag, const QString& name) {
  QString skin;
  for (const int f : forms)
    skin += QString::fromUtf8(kSkinValueForms[f].html).replace("@", tag).replace("%1", name + QString::number(f));
  return skin;
}

// Generated skins: the forms in a random order among unclosed elements,
// tables, svg, math and comments that reach into the next form.
inline QStringList GeneratedSkins(int count, unsigned seed, const QString& tag) {
  const QStringList glue{"",          "<p>",         "<b>",           "<table>",   "<i>",        "<svg>",
                         "<math>",    "</svg>",      "<td>",          "<ul><li>",  "<div title=\"", "\">",
                         "<!--",      "-->",         "<a href=\"",    "<noscript>", "</noscript>", "<form>",
                         "<style>",   "</style>",    "<textarea>",    "</textarea>", "<svg><foreignObject>",
                         "<math><mi>", "<template>", "</template>",   "<object>",  "<frameset>"};
  std::mt19937 rng(seed);
  const int forms = int(std::size(kSkinValueForms));
  QStringList skins;
  for (int k = 0; k < count; ++k) {
    QString skin = "<html><head><title>" + tag + "</title></head><body>\r\n";
    const int n = 2 + int(rng() % 5);
    for (int i = 0; i < n; ++i) {
      skin += glue[qsizetype(rng() % glue.size())];
      skin += SkinOfForms({int(rng() % unsigned(forms))}, tag, QString("g%1_%2_").arg(k).arg(i));
      skin += glue[qsizetype(rng() % glue.size())];
    }
    skins << skin + "</body></html>";
  }
  return skins;
}
