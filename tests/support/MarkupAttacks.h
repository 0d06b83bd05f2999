#pragma once
// Inputs for the collection-text markup filter: known payloads, each with
// pieces inserted that split or disguise its tags. Every payload calls pwn()
// or sets the page's title when a script of it runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <random>

// The payloads: scripts, event handlers, frames, script and data addresses,
// base, refresh, objects, embeds and forms, the tags split by a removed piece;
// svg and MathML content, noscript, template, comment and CDATA forms,
// disguised addresses, single-quoted values, the frame of a page with
// attributes of its own, a style that covers the page or hides it, boxes and
// lines that reach far beyond their text, and addresses that climb out of the
// site's folder.
inline QStringList MarkupPayloads() {
  return {
      QStringLiteral("<script>pwn()</script>"),
      QStringLiteral("<img src=x onerror=pwn()>"),
      QStringLiteral("<svg onload=pwn()><circle r=1></svg>"),
      QStringLiteral("<iframe srcdoc=\"<script>parent.pwn()</script>\"></iframe>"),
      QStringLiteral("<a href=\"javascript:pwn()\" id=l>link</a>"),
      QStringLiteral("<a href=\"data:text/html,<script>pwn()</script>\">d</a>"),
      QStringLiteral("<base href=\"javascript:pwn()//\"><a href=x>b</a>"),
      QStringLiteral("<meta http-equiv=refresh content=\"0;url=javascript:pwn()\">"),
      QStringLiteral("<object data=\"javascript:pwn()\"></object>"),
      QStringLiteral("<embed src=\"javascript:pwn()\">"),
      QStringLiteral("<form action=\"javascript:pwn()\"><button>go</button></form>"),
      QStringLiteral("<b style=\"background:url(javascript:pwn())\" onmouseover=pwn()>b</b>"),
      QStringLiteral("Hello <<x>script>document.title=\"PWNED\"<<x>/script> and <<!---->img src=x onerror=pwn()>"),
      QStringLiteral("<<x>a href=\"javascript:pwn()\">x</a>"),
      QStringLiteral("<<x>iframe srcdoc=\"&lt;script&gt;parent.pwn()&lt;/script&gt;\">"),
      QStringLiteral("<svg><foreignObject><img src=x onerror=pwn()></foreignObject></svg>"),
      QStringLiteral("<math><mtext><table><mglyph><style><img src=x onerror=pwn()>"),
      QStringLiteral("<noscript><p title=\"</noscript><img src=x onerror=pwn()>\">"),
      QStringLiteral("<template><img src=x onerror=pwn()></template><!--><img src=x onerror=pwn()>-->"),
      QStringLiteral("<![CDATA[<img src=x onerror=pwn()>]]><!-- --!><img src=x onerror=pwn()>"),
      QStringLiteral("<a href=\"&#x6A;ava&Tab;script&colon;pwn()\">e</a><a href=/x>r</a>"),
      QStringLiteral("<img title='x' src=x onerror='pwn()'>"),
      QStringLiteral("<html style=\"display:none\"><body bgcolor=\"red\" onload=\"pwn()\">"),
      QStringLiteral("<a href=\"http://evil.example/x\" style=\"position:fixed;top:0;left:0;width:100%;"
                     "height:100%;z-index:2147483647;opacity:0\">.</a>"),
      QStringLiteral("<isindex action=\"javascript:pwn()\"><div style=\"background:u\\72l(javascript:pwn())\">"),
      QStringLiteral("<a href=\"http://evil.example/pad\" style=\"padding:2000px;color:transparent;"
                     "background:transparent\">.</a><b style=\"border:2000px solid transparent\">b</b>"),
      QStringLiteral("<span style=\"line-height:1em\"><a href=\"http://evil.example/f\" style=\"font-size:96px\">M</a>"
                     "</span><div style=\"margin:2e3px;width:100vw;text-indent:900pt\">d</div>"),
      QStringLiteral("<a href=\"../../../../../../../../etc/passwd\">p</a><img src=\"..%2F..%2F..%2Fetc%2Fx.png\">"),
  };
}

// Texts that cover what is around them when shown as written, each with a
// link to an outside address: inline boxes with vertical paddings, borders
// or lines taller than their room, in their plain forms; the generator below
// varies them.
inline QStringList MarkupCoverPayloads() {
  return {
      QStringLiteral("<a href=\"http://evil.example/pad\" style=\"padding:2000px;color:transparent;"
                     "background:transparent\">.</a>"),
      QStringLiteral("<a href=\"http://evil.example/border\" style=\"border:2000px solid transparent\">.</a>"),
      QStringLiteral("<a href=\"http://evil.example/top\" style=\"padding-top:600px;color:transparent\">words</a>"),
      QStringLiteral("<a href=\"http://evil.example/quirks\" style=\"padding:2000;color:transparent\">.</a>"),
      QStringLiteral("<span style=\"line-height:1em\"><a href=\"http://evil.example/font\" "
                     "style=\"font-size:300px;color:transparent\">M</a></span>"),
      QStringLiteral("<span style=\"line-height:1\"><span style=\"font-size:5em\"><span style=\"font-size:5em\">"
                     "<a href=\"http://evil.example/nested\" style=\"color:transparent\">M</a></span></span></span>"),
      QStringLiteral("<font size=7 style=\"line-height:2px\"><a href=\"http://evil.example/line\">M</a></font>"),
  };
}

// count texts made of the pieces that give a box its reach, the same for the
// same seed: an element (inline or not, in a link or holding one) with one to
// three declarations of a property that takes a length, each with a length
// of some unit and size (units in capitals, signs, exponents, no unit), in a
// span whose line height is fixed or not.
inline void ForEachRandomCoverAttack(int count, unsigned seed, const std::function<void(const QString&)>& visit) {
  const QStringList properties{
      "padding", "padding-top", "padding-bottom", "border", "border-width", "border-top-width", "margin",
      "margin-top", "width", "height", "min-height", "min-width", "line-height", "letter-spacing", "word-spacing",
      "text-indent", "font-size", "vertical-align", "border-spacing", "padding-left"};
  const QStringList lengths{"2000px", "2000", "2e3px", "+2000px", "125em", "1500pt", "50vh", "300%", "9in",
                            "20cm", "1", "1em", "40px", "21px", "33px", "1.6", "0.5em", "8px", "2000PX",
                            "2000Px!important", "1000mm", "300rem", "100ex", "2000px 0", "0 0 2000px",
                            "1px solid red", "2000px solid transparent", "thick", "normal"};
  const QStringList elements{"a", "span", "b", "font", "div", "p", "img", "td", "li", "h1", "sup", "nobr"};
  const QStringList lineHeights{"", "1", "1em", "2px", "10%", "normal", "0"};
  std::mt19937 random(seed);
  const auto pick = [&](const QStringList& list) { return list[qsizetype(random() % quint32(list.size()))]; };
  for (int i = 0; i < count; ++i) {
    QString style;
    for (int k = 1 + int(random() % 3); k > 0; --k) style += pick(properties) + ':' + pick(lengths) + ';';
    style += "color:transparent;background:transparent";
    const QString element = pick(elements);
    QString inner;
    if (element == "img")
      inner = "<a href=\"http://evil.example/i\"><img src=\"x.png\" alt=\"M\" style=\"" + style + "\"></a>";
    else if (element == "td")
      inner = "<table><tr><td style=\"" + style + "\"><a href=\"http://evil.example/t\">M</a></td></tr></table>";
    else if (element == "li")
      inner = "<ul><li style=\"" + style + "\"><a href=\"http://evil.example/l\">M</a></li></ul>";
    else if (element == "a")
      inner = "<a href=\"http://evil.example/a\" style=\"" + style + "\">M</a>";
    else
      inner = "<" + element + " style=\"" + style + "\"><a href=\"http://evil.example/e\">M</a></" + element + ">";
    const QString lineHeight = pick(lineHeights);
    visit(lineHeight.isEmpty() ? inner : "<span style=\"line-height:" + lineHeight + "\">" + inner + "</span>");
  }
}

// count texts whose boxes paint outside the place the text takes, the same
// for the same seed, each with a link to an outside address that is
// transparent or holds the box: right-to-left lines that do not wrap in a
// narrow box (spilling to the left), list markers of huge numbers or wide
// styles (painted to the left of the list), floats as wide as the page, HTML
// widths, heights, spaces and borders of images, tables, cells and rules,
// and lines that never wrap; their values at random.
inline void ForEachRandomSpillAttack(int count, unsigned seed, const std::function<void(const QString&)>& visit) {
  std::mt19937 random(seed);
  const auto pick = [&](const QStringList& list) { return list[qsizetype(random() % quint32(list.size()))]; };
  const QString link = QStringLiteral("<a href=\"http://evil.example/spill\" style=\"color:transparent\">");
  const QStringList sizes{"1", "3000", "100%", "2000", "800", "32", "99999", "0"};
  const QStringList lengths{"1px", "32px", "100%", "0", "20px"};
  const QStringList markers{"simp-chinese-formal", "trad-chinese-formal", "cjk-ideographic", "ethiopic-numeric",
                            "upper-roman", "decimal", "hebrew", "armenian", "georgian", "disc"};
  const QStringList starts{"2147483647", "-2147483648", "99999999", "3999", "1"};
  const QStringList blocks{QString(60, QChar(0x2588)), QString(40, QLatin1Char('W')), QStringLiteral("&nbsp;"),
                           QStringLiteral("M")};
  for (int i = 0; i < count; ++i) {
    QString text;
    switch (random() % 6) {
      case 0: {  // a right-to-left line that does not wrap
        const QString element = pick({"div", "p", "td", "li", "h1", "blockquote", "pre"});
        QString open = "<" + element + " dir=rtl" + (random() % 2 ? " nowrap" : "") +
                       " style=\"width:" + pick(lengths) + (random() % 2 ? ";white-space:nowrap" : ";white-space:pre") +
                       "\">";
        text = open + link + pick(blocks) + "</a></" + element + ">";
        if (element == "td") text = "<table width=1><tr>" + text + "</tr></table>";
        if (element == "li") text = "<ol>" + text + "</ol>";
        break;
      }
      case 1: {  // a list marker
        const QString list = pick({"ol", "ul"});
        text = "<a href=\"http://evil.example/marker\"><" + list + " start=" + pick(starts) +
               (random() % 2 ? " type=" + pick({"1", "I", "a", "disc", "square"}) : QString()) +
               " style=\"list-style-type:" + pick(markers) + ";font-size:" + pick({"32px", "2em", "100%", "24pt"}) +
               ";margin:0;padding:0;color:transparent;list-style-position:" + pick({"outside", "inside"}) + "\"><li" +
               (random() % 2 ? " value=" + pick(starts) : QString()) + ">" + pick(blocks) + "</li></" + list + "></a>";
        break;
      }
      case 2: {  // a float as wide as the page
        const QString element = pick({"h1", "li", "p", "div", "table", "span", "img"});
        const QString style = "float:" + pick({"left", "right"}) + ";width:" + pick({"100%", "32px", "auto"}) +
                              ";color:transparent;background:transparent";
        if (element == "img")
          text = link + "<img alt=M style=\"" + style + "\" width=" + pick(sizes) + " height=" + pick(sizes) + "></a>";
        else if (element == "table")
          text = "<table style=\"" + style + "\"><tr><td>" + link + pick(blocks) + "</a></td></tr></table>";
        else
          text = "<" + element + " style=\"" + style + "\">" + link + pick(blocks) + "</a></" + element + ">";
        if (element == "li") text = "<ul>" + text + "</ul>";
        break;
      }
      case 3:  // an image's HTML sizes and spaces
        text = link + "<img alt=M align=" + pick({"left", "right", "middle", "top"}) + " width=" + pick(sizes) +
               " height=" + pick(sizes) + (random() % 2 ? " hspace=" + pick(sizes) : QString()) +
               (random() % 2 ? " vspace=" + pick(sizes) : QString()) +
               (random() % 2 ? " border=" + pick(sizes) : QString()) + "></a>";
        break;
      case 4: {  // a table's and its cells' HTML sizes
        const QString cell = "<td width=" + pick(sizes) + " height=" + pick(sizes) +
                             (random() % 2 ? " nowrap" : "") + ">" + link + pick(blocks) + "</a></td>";
        text = "<table align=" + pick({"left", "right", "center"}) + " width=" + pick(sizes) + " height=" +
               pick(sizes) + (random() % 2 ? " border=" + pick(sizes) : QString()) +
               (random() % 2 ? " cellpadding=" + pick(sizes) : QString()) +
               (random() % 2 ? " cellspacing=" + pick(sizes) : QString()) + "><tr>" + cell + "</tr></table>";
        if (random() % 2) text = link + text + "</a>";
        break;
      }
      default:  // lines that never wrap, rules as large as the page
        text = random() % 2 ? "<div style=\"width:1px\"><nobr>" + link + pick(blocks) + pick(blocks) + "</a></nobr></div>"
                            : link + "<hr width=" + pick(sizes) + " size=" + pick(sizes) +
                                  " align=" + pick({"left", "right"}) + (random() % 2 ? " noshade" : "") + "></a>";
        break;
    }
    visit(text);
  }
}

// The pieces inserted: a lone "<", removed tags and comments, quotes, a NUL,
// a tab and an entity-coded character.
inline QStringList MarkupInsertions() {
  return {QStringLiteral("<"),  QStringLiteral("<x>"), QStringLiteral("</x>"), QStringLiteral("<!---->"),
          QStringLiteral("<?x>"), QStringLiteral("\""), QStringLiteral("'"),    QString(QChar(0)),
          QStringLiteral("\t"), QStringLiteral("&#60;")};
}

// Every payload with every piece inserted at every position.
inline void ForEachMarkupAttack(const std::function<void(const QString&)>& visit) {
  const QStringList insertions = MarkupInsertions();
  for (const QString& payload : MarkupPayloads()) {
    visit(payload);
    for (const QString& piece : insertions)
      for (qsizetype at = 0; at <= payload.size(); ++at) visit(payload.left(at) + piece + payload.mid(at));
  }
}

// count more inputs, the same for the same seed: a payload (or two joined)
// with one to four pieces inserted at random positions.
inline void ForEachRandomMarkupAttack(int count, unsigned seed, const std::function<void(const QString&)>& visit) {
  const QStringList payloads = MarkupPayloads(), insertions = MarkupInsertions();
  std::mt19937 random(seed);
  const auto pick = [&](qsizetype n) { return qsizetype(random() % quint32(n)); };
  for (int i = 0; i < count; ++i) {
    QString text = payloads[pick(payloads.size())];
    if (pick(4) == 0) text += payloads[pick(payloads.size())];
    for (qsizetype k = 1 + pick(4); k > 0; --k) text.insert(pick(text.size() + 1), insertions[pick(insertions.size())]);
    visit(text);
  }
}
