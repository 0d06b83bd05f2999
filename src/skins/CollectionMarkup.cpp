#include "skins/CollectionMarkup.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>
#include <algorithm>
#include <vector>

// Gumbo reads the text: an HTML5 parser in C, packaged by Debian, that builds
// the tree as the parsing rules of the standard say. Where it strays from a
// browser no harm follows, since the browser never reads the input: it reads
// only what the writer below makes of Gumbo's tree, and that is plain text,
// kept elements and quoted values, which every HTML parser reads alike.

namespace {

const QSet<QString>& markupKeptElements() {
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

// Kept elements that have no end tag.
bool markupIsVoid(const QString& name) {
  return name == QLatin1String("br") || name == QLatin1String("hr") || name == QLatin1String("img") ||
         name == QLatin1String("col") || name == QLatin1String("wbr");
}

// Elements that go together with what they hold: what they hold is script,
// style, another document or the fallback of something that loads. (The
// frame of a whole page, html, head and body, is the page's own: a text shows
// inside it; a text that is a whole page keeps its frame.)
const QSet<QString>& markupDroppedWithContent() {
  static const QSet<QString> set{
      QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("iframe"),   QStringLiteral("frame"),
      QStringLiteral("frameset"), QStringLiteral("noframes"), QStringLiteral("object"),  QStringLiteral("applet"),
      QStringLiteral("noscript"), QStringLiteral("noembed"), QStringLiteral("template"), QStringLiteral("title"),
      QStringLiteral("textarea"), QStringLiteral("xmp"),     QStringLiteral("select"),   QStringLiteral("svg"),
      QStringLiteral("math")};
  return set;
}

// Of those, the ones whose content is code even when the text never closes them.
bool markupIsCode(const QString& name) { return name == QLatin1String("script") || name == QLatin1String("style"); }

const QSet<QString>& markupFormattingAttributes() {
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

// A value (character references already decoded by the parser) as an address
// parser sees its scheme: blanks and control characters, which it skips or
// strips, removed, in lower case.
QString markupAddressForm(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value)
    if (c.unicode() > 0x20) out += c.toLower();
  return out;
}

// An address that loads nothing but web pages and the program's own pages and
// images: http(s), or one without a scheme (relative to the page).
bool markupAllowedAddress(const QString& value) {
  const QString v = markupAddressForm(value);
  if (v.startsWith(u"//") || v.startsWith(u"\\\\") || v.startsWith(u"/\\") || v.startsWith(u"\\/")) return false;
  const qsizetype colon = v.indexOf(u':');
  if (colon < 0) return true;
  for (qsizetype i = 0; i < colon; ++i)
    if (v[i] == u'/' || v[i] == u'?' || v[i] == u'#' || v[i] == u'\\') return true;  // the colon is in a path
  const QString scheme = v.left(colon);
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A style that only formats: nothing in it names an address, a script or another sheet.
bool markupQuietStyle(const QString& value) {
  const QString v = markupAddressForm(value);
  for (const char* word : {"url", "image", "expression", "import", "binding", "behavior", "javascript", "src", "\\", "@", "&"})
    if (v.contains(QLatin1String(word))) return false;
  return true;
}

bool markupKeepsAttribute(const QString& element, const QString& name, const QString& value) {
  if (name == QLatin1String("style")) return markupQuietStyle(value);
  if (element == QLatin1String("a")) {
    if (name == QLatin1String("href")) return markupAllowedAddress(value);
    if (name == QLatin1String("target")) return markupAddressForm(value) == QLatin1String("_blank");
  }
  if (element == QLatin1String("img") && name == QLatin1String("src")) return markupAllowedAddress(value);
  return markupFormattingAttributes().contains(name);
}

// The input's "\r\n" goes to the parser as "\n\f": the parser would make it
// "\n" (the skins turn "\r\n" into breaks), and a form feed is a blank to the
// tokenizer wherever a line break is, so no tag reads differently. The text's
// own form feeds become blanks first, so every form feed after parsing is one
// of these marks.
QByteArray markupParserInput(const QString& text) {
  QString prepared = text;
  prepared.replace(QLatin1Char('\f'), QLatin1Char(' '));
  prepared.replace(QLatin1String("\r\n"), QLatin1String("\n\f"));
  return prepared.toUtf8();
}

void markupAppendText(QString& out, const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    switch (c.unicode()) {
      case u'\n':
        if (i + 1 < n && text[i + 1] == u'\f') {
          out += QLatin1String("\r\n");
          ++i;
        } else {
          out += c;
        }
        break;
      case u'\f': break;  // a mark whose line break the parser took (a "<pre>"'s first)
      case u'\r': out += QLatin1String("&#13;"); break;
      case u'&': out += QLatin1String("&amp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case 0xA0: out += QLatin1String("&nbsp;"); break;
      default: out += c;
    }
  }
}

void markupAppendValue(QString& out, const char* utf8) {
  for (const QChar c : QString::fromUtf8(utf8)) {
    switch (c.unicode()) {
      case u'\f': break;
      case u'\r': out += QLatin1String("&#13;"); break;
      case u'&': out += QLatin1String("&amp;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      default: out += c;
    }
  }
}

// A text shows inside a page's body, unless it is a whole page.
struct MarkupParse {
  GumboOutput* output = nullptr;
  bool page = false;
  explicit MarkupParse(const QByteArray& bytes)
      : page(bytes.toLower().contains(QByteArrayView("<html"))) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = page ? GUMBO_TAG_LAST : GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;  // a list of the text's faults, which nobody reads, would cost time and memory
    output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
  }
  // What is written: the whole document of a page, what the body holds of a text.
  const GumboVector* top() const {
    return page ? &output->document->v.document.children : &output->root->v.element.children;
  }
  ~MarkupParse() { gumbo_destroy_output(&kGumboDefaultOptions, output); }
  MarkupParse(const MarkupParse&) = delete;
  MarkupParse& operator=(const MarkupParse&) = delete;
};

enum class MarkupKind { Keep, Drop, Unwrap };

struct MarkupElement {
  MarkupKind kind = MarkupKind::Unwrap;
  QString name;  // lower case; empty for a tag the parser does not know
};

MarkupElement markupClassify(const GumboNode* node) {
  MarkupElement e;
  if (node->type == GUMBO_NODE_TEMPLATE) {
    e.kind = MarkupKind::Drop;
    e.name = QStringLiteral("template");
    return e;
  }
  const GumboElement& el = node->v.element;
  if (el.tag != GUMBO_TAG_UNKNOWN) e.name = QString::fromLatin1(gumbo_normalized_tagname(el.tag));
  if (el.tag_namespace != GUMBO_NAMESPACE_HTML) {
    e.kind = MarkupKind::Drop;  // svg and MathML content
    if (el.tag != GUMBO_TAG_SVG && el.tag != GUMBO_TAG_MATH) e.name.clear();
    return e;
  }
  if (markupDroppedWithContent().contains(e.name)) e.kind = MarkupKind::Drop;
  else if (markupKeptElements().contains(e.name)) e.kind = MarkupKind::Keep;
  return e;
}

// The elements that go with their content although the text never closes
// them (and whose content is not code): where their start tags begin in the input.
void markupUnclosed(const GumboNode* root, const QByteArray& bytes, std::vector<qsizetype>& starts, QSet<QString>& names) {
  std::vector<const GumboNode*> todo{root};
  while (!todo.empty()) {
    const GumboNode* node = todo.back();
    todo.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& el = node->v.element;
    if (node != root) {
      const MarkupElement e = markupClassify(node);
      if (e.kind == MarkupKind::Drop) {
        if (!e.name.isEmpty() && !markupIsCode(e.name) && el.original_tag.length > 0 &&
            el.original_end_tag.length == 0) {
          starts.push_back(el.original_tag.data - bytes.constData());
          names.insert(e.name);
        }
        continue;
      }
    }
    for (unsigned i = 0; i < el.children.length; ++i) todo.push_back(static_cast<const GumboNode*>(el.children.data[i]));
  }
}

// The input with those start tags, and every later start tag of the same
// names, turned into text.
QByteArray markupUnclosedAsText(const QByteArray& bytes, std::vector<qsizetype> starts, const QSet<QString>& names) {
  qsizetype first = bytes.size();
  for (const qsizetype s : starts) first = std::min(first, s);
  for (qsizetype i = bytes.indexOf('<', first); i >= 0; i = bytes.indexOf('<', i + 1)) {
    qsizetype end = i + 1;
    while (end < bytes.size() && ((bytes[end] >= 'a' && bytes[end] <= 'z') || (bytes[end] >= 'A' && bytes[end] <= 'Z')))
      ++end;
    const char after = end < bytes.size() ? bytes[end] : '>';
    const bool nameEnds = after == ' ' || after == '\t' || after == '\n' || after == '\f' || after == '/' || after == '>';
    if (end > i + 1 && nameEnds && names.contains(QString::fromLatin1(bytes.mid(i + 1, end - i - 1)).toLower()))
      starts.push_back(i);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  QByteArray out;
  out.reserve(bytes.size() + 3 * qsizetype(starts.size()));
  qsizetype from = 0;
  for (const qsizetype s : starts) {
    out += bytes.mid(from, s - from);
    out += "&lt;";
    from = s + 1;
  }
  out += bytes.mid(from);
  return out;
}

// Writes the parsed tree anew. Without elements, only the text.
QString markupWrite(const GumboVector* top, bool elements) {
  QString out;
  struct Frame {
    const GumboVector* children;
    unsigned next;
    QString close;
  };
  std::vector<Frame> stack{{top, 0, QString()}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.children->length) {
      out += top.close;
      stack.pop_back();
      continue;
    }
    const GumboNode* node = static_cast<const GumboNode*>(top.children->data[top.next++]);
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE: markupAppendText(out, QString::fromUtf8(node->v.text.text)); break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const MarkupElement e = markupClassify(node);
        if (e.kind == MarkupKind::Drop) break;
        const GumboElement& el = node->v.element;
        QString close;
        if (elements && e.kind == MarkupKind::Keep) {
          out += QLatin1Char('<') + e.name;
          for (unsigned i = 0; i < el.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(el.attributes.data[i]);
            if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
            const QString name = QString::fromUtf8(a->name);
            if (!markupKeepsAttribute(e.name, name, QString::fromUtf8(a->value))) continue;
            out += QLatin1Char(' ') + name + QLatin1String("=\"");
            markupAppendValue(out, a->value);
            out += QLatin1Char('"');
          }
          out += QLatin1Char('>');
          if (!markupIsVoid(e.name)) close = QLatin1String("</") + e.name + QLatin1Char('>');
          // The parser drops a line break just after "<pre>": one more keeps the text's own.
          if (e.name == QLatin1String("pre") && el.children.length > 0) {
            const auto* first = static_cast<const GumboNode*>(el.children.data[0]);
            if (first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) {
              const char* t = first->v.text.text;
              if (t[0] == '\f') ++t;  // the mark of a line break the parser took
              if (t[0] == '\n') out += t[1] == '\f' ? QLatin1String("\r\n") : QLatin1String("\n");
            }
          }
        }
        stack.push_back({&el.children, 0, close});
        break;
      }
      default: break;  // comments, CDATA, the document
    }
  }
  return out;
}

QString markupFilterOnce(const QString& text) {
  QByteArray bytes = markupParserInput(text);
  // Each round turns the unclosed tags of some names into text; there are
  // only so many names.
  for (int round = 0;; ++round) {
    const MarkupParse parse(bytes);
    std::vector<qsizetype> starts;
    QSet<QString> names;
    if (round < 20) markupUnclosed(parse.output->root, bytes, starts, names);
    if (starts.empty()) return markupWrite(parse.top(), true);
    bytes = markupUnclosedAsText(bytes, std::move(starts), names);
  }
}

// A text that the writer would give back unchanged: no markup, no reference,
// nothing the parser changes.
bool markupIsPlainText(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r') {
      if (i + 1 < n && text[i + 1] == u'\n') continue;
      return false;
    }
    if (c == u'\n' || c == u'\t') continue;
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'&' || c == 0xA0 || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
  }
  return true;
}
// More tags than a collection text has (5,000 nested ones take the parser a
// tenth of a second).
bool markupTooManyTags(const QString& text) {
  qsizetype tags = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i + 1 < n; ++i) {
    if (text[i] != u'<') continue;
    const char16_t c = text[i + 1].unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/' || c == u'!' || c == u'?')
      if (++tags > 4000) return true;
  }
  return false;
}
}  // namespace

QString AllowedMarkup(const QString& html) {
  if (markupIsPlainText(html)) return html;
  if (markupTooManyTags(html)) {
    // The parser's time grows with the square of the tags that are open at
    // once; a text with more tags than any overview has is shown as text.
    QString text = QString::fromUtf8(markupParserInput(html));
    text.remove(QChar(0));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    markupAppendText(out, text);
    return out;
  }
  // A tree that the parser would build otherwise from its own writing (an
  // element unwrapped inside a paragraph can leave one paragraph in another)
  // is read again until it stays; the result is then its own result.
  QString once = markupFilterOnce(html);
  for (int i = 0; i < 4; ++i) {
    QString again = markupFilterOnce(once);
    if (again == once) return once;
    once = std::move(again);
  }
  const MarkupParse parse(markupParserInput(once));
  return markupWrite(parse.top(), false);
}
