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
// attributes of its own, and a style that covers the page or hides it.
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
  };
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
