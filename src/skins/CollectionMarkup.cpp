#include "skins/CollectionMarkup.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {
bool isTagSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

const QSet<QString>& allowedElements() {
  static const QSet<QString> set{
      // text styling
      QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"),
      QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("small"), QStringLiteral("big"),
      QStringLiteral("sub"), QStringLiteral("sup"), QStringLiteral("tt"), QStringLiteral("code"), QStringLiteral("kbd"),
      QStringLiteral("samp"), QStringLiteral("var"), QStringLiteral("dfn"), QStringLiteral("cite"), QStringLiteral("q"),
      QStringLiteral("abbr"), QStringLiteral("acronym"), QStringLiteral("del"), QStringLiteral("ins"),
      QStringLiteral("mark"), QStringLiteral("span"), QStringLiteral("font"), QStringLiteral("center"),
      QStringLiteral("nobr"), QStringLiteral("wbr"),
      // paragraphs and breaks
      QStringLiteral("p"), QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("div"), QStringLiteral("pre"),
      QStringLiteral("blockquote"), QStringLiteral("address"), QStringLiteral("h1"), QStringLiteral("h2"),
      QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
      // lists
      QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"), QStringLiteral("dl"), QStringLiteral("dt"),
      QStringLiteral("dd"),
      // tables
      QStringLiteral("table"), QStringLiteral("caption"), QStringLiteral("thead"), QStringLiteral("tbody"),
      QStringLiteral("tfoot"), QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"),
      QStringLiteral("colgroup"), QStringLiteral("col"),
      // images and links
      QStringLiteral("img"), QStringLiteral("a"),
      // the frame of a text that is a whole page
      QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("body")};
  return set;
}

// Elements that go together with what they hold: what they hold is script,
// style, another document or the fallback of something that loads.
const QSet<QString>& droppedWithContent() {
  static const QSet<QString> set{
      QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("iframe"),   QStringLiteral("frame"),
      QStringLiteral("frameset"), QStringLiteral("noframes"), QStringLiteral("object"),  QStringLiteral("applet"),
      QStringLiteral("noscript"), QStringLiteral("noembed"), QStringLiteral("template"), QStringLiteral("title"),
      QStringLiteral("textarea"), QStringLiteral("xmp"),     QStringLiteral("select"),   QStringLiteral("svg"),
      QStringLiteral("math")};
  return set;
}

const QSet<QString>& formattingAttributes() {
  static const QSet<QString> set{
      QStringLiteral("align"),   QStringLiteral("valign"),      QStringLiteral("width"),   QStringLiteral("height"),
      QStringLiteral("border"),  QStringLiteral("color"),       QStringLiteral("bgcolor"), QStringLiteral("face"),
      QStringLiteral("size"),    QStringLiteral("title"),       QStringLiteral("alt"),     QStringLiteral("dir"),
      QStringLiteral("lang"),    QStringLiteral("class"),       QStringLiteral("colspan"), QStringLiteral("rowspan"),
      QStringLiteral("nowrap"),  QStringLiteral("cellpadding"), QStringLiteral("cellspacing"),
      QStringLiteral("start"),   QStringLiteral("type"),        QStringLiteral("value"),   QStringLiteral("hspace"),
      QStringLiteral("vspace"),  QStringLiteral("noshade"),     QStringLiteral("clear"),   QStringLiteral("span"),
      QStringLiteral("summary"), QStringLiteral("compact"),     QStringLiteral("scope"),   QStringLiteral("headers"),
      QStringLiteral("frame"),   QStringLiteral("rules"),       QStringLiteral("text"),    QStringLiteral("link"),
      QStringLiteral("vlink"),   QStringLiteral("alink"),       QStringLiteral("reversed")};
  return set;
}

void appendCode(QString& out, uint code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
}

// An attribute value as the browser takes it: character references decoded
// (numeric ones with or without ";"), then blanks and control characters
// (which browsers skip in an address) removed, in lower case.
QString decodedValue(const QString& value) {
  static const QHash<QString, QChar> named{
      {QStringLiteral("colon"), u':'}, {QStringLiteral("tab"), u'\t'},   {QStringLiteral("newline"), u'\n'},
      {QStringLiteral("sol"), u'/'},   {QStringLiteral("bsol"), u'\\'},  {QStringLiteral("quest"), u'?'},
      {QStringLiteral("num"), u'#'},   {QStringLiteral("period"), u'.'}, {QStringLiteral("amp"), u'&'},
      {QStringLiteral("lpar"), u'('},  {QStringLiteral("rpar"), u')'},   {QStringLiteral("commat"), u'@'}};
  QString decoded;
  const qsizetype n = value.size();
  for (qsizetype i = 0; i < n;) {
    if (value[i] == u'&' && i + 1 < n) {
      qsizetype j = i + 1;
      if (value[j] == u'#') {
        ++j;
        const bool hex = j < n && (value[j] == u'x' || value[j] == u'X');
        if (hex) ++j;
        const qsizetype digits = j;
        uint code = 0;
        while (j < n) {
          const char16_t ch = value[j].unicode();
          int d = -1;
          if (ch >= u'0' && ch <= u'9') d = ch - u'0';
          else if (hex && ch >= u'a' && ch <= u'f') d = ch - u'a' + 10;
          else if (hex && ch >= u'A' && ch <= u'F') d = ch - u'A' + 10;
          if (d < 0) break;
          code = std::min<uint>(code * (hex ? 16 : 10) + uint(d), 0x110000);
          ++j;
        }
        if (j > digits) {
          if (j < n && value[j] == u';') ++j;
          appendCode(decoded, code);
          i = j;
          continue;
        }
      } else {
        qsizetype k = j;
        while (k < n && value[k].isLetterOrNumber()) ++k;
        if (k < n && value[k] == u';') {
          const auto it = named.constFind(value.mid(j, k - j).toLower());
          if (it != named.constEnd()) {
            decoded += *it;
            i = k + 1;
            continue;
          }
        }
      }
    }
    decoded += value[i];
    ++i;
  }
  QString out;
  out.reserve(decoded.size());
  for (const QChar c : decoded)
    if (c.unicode() > 0x20) out += c.toLower();
  return out;
}

// An address that loads nothing but web pages and the program's own pages and
// images: http(s), or one without a scheme (relative to the page).
bool isAllowedAddress(const QString& value) {
  const QString v = decodedValue(value);
  if (v.startsWith(u"//") || v.startsWith(u"\\\\") || v.startsWith(u"/\\") || v.startsWith(u"\\/")) return false;
  const qsizetype colon = v.indexOf(u':');
  if (colon < 0) return true;
  for (qsizetype i = 0; i < colon; ++i)
    if (v[i] == u'/' || v[i] == u'?' || v[i] == u'#' || v[i] == u'\\') return true;  // the colon is in a path
  const QString scheme = v.left(colon);
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A style that only formats: nothing in it names an address, a script or another sheet.
bool isQuietStyle(const QString& value) {
  const QString v = decodedValue(value);
  for (const char* word : {"url", "image", "expression", "import", "binding", "behavior", "javascript", "src", "\\", "@", "&"})
    if (v.contains(QLatin1String(word))) return false;
  return true;
}

bool keepsAttribute(const QString& element, const QString& name, const QString& value) {
  if (name == QLatin1String("style")) return isQuietStyle(value);
  if (element == QLatin1String("a")) {
    if (name == QLatin1String("href")) return isAllowedAddress(value);
    if (name == QLatin1String("target")) return decodedValue(value) == QLatin1String("_blank");
  }
  if (element == QLatin1String("img") && name == QLatin1String("src")) return isAllowedAddress(value);
  return formattingAttributes().contains(name);
}

struct MarkupTag {
  QString name;     // as written
  QString rebuilt;  // "<name" and the kept attributes as written
  qsizetype end = 0;  // just past the tag
  bool closed = false, selfClosing = false, lostSomething = false;
};

// Reads the tag whose name starts at nameStart, attribute by attribute up to its ">".
MarkupTag readTag(const QString& html, qsizetype nameStart, const QString& element) {
  MarkupTag t;
  const qsizetype n = html.size();
  qsizetype p = nameStart;
  while (p < n && !isTagSpace(html[p]) && html[p] != u'/' && html[p] != u'>') ++p;
  t.name = html.mid(nameStart, p - nameStart);
  const QString lower = element.isNull() ? t.name.toLower() : element;
  t.rebuilt = QLatin1Char('<') + t.name;
  while (p < n) {
    while (p < n && (isTagSpace(html[p]) || html[p] == u'/')) ++p;
    if (p >= n) break;
    if (html[p] == u'>') {
      t.closed = true;
      t.selfClosing = html[p - 1] == u'/';
      ++p;
      break;
    }
    const qsizetype attrStart = p;
    ++p;  // a first "=" belongs to the name
    while (p < n && !isTagSpace(html[p]) && html[p] != u'/' && html[p] != u'>' && html[p] != u'=') ++p;
    const QString attrName = html.mid(attrStart, p - attrStart);
    qsizetype q = p;
    while (q < n && isTagSpace(html[q])) ++q;
    QString rawValue, value;
    bool hasValue = false;
    if (q < n && html[q] == u'=') {
      hasValue = true;
      ++q;
      while (q < n && isTagSpace(html[q])) ++q;
      const qsizetype valueStart = q;
      if (q < n && (html[q] == u'"' || html[q] == u'\'')) {
        const qsizetype close = html.indexOf(html[q], q + 1);
        q = close < 0 ? n : close + 1;
        value = html.mid(valueStart + 1, (close < 0 ? n : close) - valueStart - 1);
      } else {
        while (q < n && !isTagSpace(html[q]) && html[q] != u'>') ++q;
        value = html.mid(valueStart, q - valueStart);
      }
      rawValue = html.mid(valueStart, q - valueStart);
      p = q;
    }
    if (keepsAttribute(lower, attrName.toLower(), value))
      t.rebuilt += QLatin1Char(' ') + attrName + (hasValue ? QLatin1Char('=') + rawValue : QString());
    else
      t.lostSomething = true;
  }
  t.end = p;
  return t;
}

// Just past the end of a comment or other markup declaration that starts at i.
qsizetype pastDeclaration(const QString& html, qsizetype i) {
  const qsizetype n = html.size();
  if (html.mid(i, 4) == QLatin1String("<!--")) {
    // "<!-->" and "<!--->" are whole comments; otherwise up to "-->" or "--!>".
    if (html.mid(i + 4, 1) == QLatin1String(">")) return i + 5;
    if (html.mid(i + 4, 2) == QLatin1String("->")) return i + 6;
    const qsizetype a = html.indexOf(QLatin1String("-->"), i + 4), b = html.indexOf(QLatin1String("--!>"), i + 4);
    if (a < 0 && b < 0) return n;
    if (b < 0 || (a >= 0 && a < b)) return a + 3;
    return b + 4;
  }
  const qsizetype gt = html.indexOf(u'>', i + 1);
  return gt < 0 ? n : gt + 1;
}
}  // namespace

QString AllowedMarkup(const QString& html) {
  QString out;
  out.reserve(html.size());
  const qsizetype n = html.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = html[i];
    if (c != u'<' || i + 1 >= n) {
      out += c;
      ++i;
      continue;
    }
    const QChar next = html[i + 1];
    if (next == u'!' || next == u'?') {
      i = pastDeclaration(html, i);
      continue;
    }
    if (next == u'/') {
      if (i + 2 < n && isAsciiLetter(html[i + 2])) {
        const MarkupTag t = readTag(html, i + 2, QStringLiteral("/"));  // an end tag keeps no attribute
        const QString name = t.name.toLower();
        if (t.closed && allowedElements().contains(name)) out += QStringLiteral("</") + t.name + QLatin1Char('>');
        i = t.end;
      } else if (i + 2 < n && html[i + 2] == u'>') {
        i += 3;
      } else if (i + 2 < n) {
        i = pastDeclaration(html, i);
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    if (!isAsciiLetter(next)) {
      out += c;
      ++i;
      continue;
    }
    const MarkupTag t = readTag(html, i + 1, QString());
    if (!t.closed) break;  // a tag cut off by the end of the text is no tag to a browser either
    const QString name = t.name.toLower();
    if (name == QLatin1String("plaintext")) break;  // everything after it would be its text
    if (droppedWithContent().contains(name)) {
      // Up to its end tag (to the end when it is not closed).
      const QRegularExpression end(QStringLiteral("</") + QRegularExpression::escape(name) + QStringLiteral("[\\s/>]"),
                                   QRegularExpression::CaseInsensitiveOption);
      const QRegularExpressionMatch m = end.match(html, t.end);
      if (!m.hasMatch()) break;
      const qsizetype gt = html.indexOf(u'>', m.capturedStart());
      i = gt < 0 ? n : gt + 1;
      continue;
    }
    if (allowedElements().contains(name)) {
      if (!t.lostSomething) out += html.mid(i, t.end - i);  // the tag as written
      else out += t.rebuilt + (t.selfClosing ? QStringLiteral("/>") : QStringLiteral(">"));
    }
    i = t.end;
  }
  return out;
}
