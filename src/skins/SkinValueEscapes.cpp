/*
 * Rewrites values so that they keep their meaning where they are placed: in HTML or XML text and
 * attributes, web addresses, scripts and style sheets. The places have different rules, so a value
 * must go through the function for its own place, and once only, since a second pass would escape
 * the escapes. HtmlAttributeText works the other way and decodes references with the gumbo parser;
 * placeXmlText runs it before it escapes again. The functions share no state.
 */
#include "skins/SkinValueEscapes.h"

#include <gumbo.h>

#include <QByteArray>
#include <QUrl>

#include "skins/SkinPlaceChars.h"

namespace skin_places {

namespace {

// True for the ASCII signs except "_"; the gaps between the four ranges are the digits and the
// letters.
bool placePunctuation(char16_t u) {
  return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60 && u != u'_') ||
         (u >= 0x7B && u <= 0x7E);
}

// The length of a complete character reference ("&amp;", "&#39;", "&#x27;")
// at text[at], or 0.
qsizetype placeReferenceLength(const QString& text, qsizetype at) {
  // The caller has already seen the "&" at this position.
  qsizetype k = at + 1;
  const qsizetype n = text.size();
  if (k < n && text[k] == u'#') {
    ++k;
    const bool hex = k < n && (text[k] == u'x' || text[k] == u'X');
    if (hex) ++k;
    const qsizetype digits = k;
    while (k < n && (hex ? QStringView(u"0123456789abcdefABCDEF").contains(text[k]) : placeAsciiDigit(text[k])))
      ++k;
    // Without a digit, as in "&#;" or "&#x;", it is no reference.
    if (k == digits) return 0;
  } else {
    const qsizetype letters = k;
    while (k < n && (placeAsciiLetter(text[k]) || placeAsciiDigit(text[k]))) ++k;
    if (k == letters) return 0;
  }
  // The closing ";" is required: "&amp;" gives 5, "&amp" gives 0. The name is not looked up, so
  // "&foo;" counts as well.
  return k < n && text[k] == u';' ? k + 1 - at : 0;
}

// The length of a tag of the value's own markup at text[at] (up to its ">",
// quoted attribute values read as such), or 0.
qsizetype placeTagLength(const QString& text, qsizetype at) {
  const qsizetype n = text.size();
  // A letter or "/" must follow at once, so the "<" in "a < b" is plain text.
  if (at + 1 >= n || !(placeAsciiLetter(text[at + 1]) || text[at + 1] == u'/')) return 0;
  // Null while outside quotes. Inside them a ">" does not end the tag, so <a title=">"> is read to
  // its last character and gives 13.
  QChar quote;
  for (qsizetype k = at + 1; k < n; ++k) {
    const QChar c = text[k];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'<') {
      return 0;
    } else if (c == u'>') {
      return k + 1 - at;
    }
  }
  // The text ended before the tag did, so the caller treats the "<" as an ordinary character.
  return 0;
}

}  // namespace

QString placeEscaped(QStringView text, PlaceEscape escape, bool xml) {
  if (escape == PlaceEscape::None) return text.toString();
  const bool attribute = escape == PlaceEscape::Attribute;
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    // In this switch "continue" means the character has been replaced, and "break" leads to the
    // line below that copies it unchanged.
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); continue;
      case u'<': out += QLatin1String("&lt;"); continue;
      case u'>': out += QLatin1String("&gt;"); continue;
      case u'"':
        if (attribute) {
          out += QLatin1String("&quot;");
          continue;
        }
        break;
      // XML does not define "nbsp" by itself, so there the character stays as it is.
      case 0xA0:
        if (!xml) {
          out += QLatin1String("&nbsp;");
          continue;
        }
        break;
      // An XML parser turns a bare carriage return into a line feed; as a reference it survives.
      case u'\r':
        if (xml) {
          out += QLatin1String("&#13;");
          continue;
        }
        break;
      case u'\t':
      case u'\n':
        // An XML parser reads a bare tab or line feed in an attribute as a blank, so these are
        // written as references too.
        if (xml && attribute) {
          out += QLatin1String("&#") + QString::number(c.unicode()) + u';';
          continue;
        }
        break;
      default: break;
    }
    out += c;
  }
  return out;
}

// Keeps what is already markup in the value, namely complete references and, with tags set,
// complete tags, and writes other ASCII signs as numbers. "a&b &amp;" becomes "a&#38;b &amp;".
// With blanks set, blanks become numbers too.
QString placeMarkupText(const QString& value, bool tags, bool blanks) {
  QString out;
  out.reserve(value.size() + value.size() / 2);
  for (qsizetype k = 0; k < value.size(); ++k) {
    const QChar c = value[k];
    const char16_t u = c.unicode();
    if (u == u'&') {
      if (const qsizetype n = placeReferenceLength(value, k)) {
        out += QStringView(value).mid(k, n);
        // The loop adds the last step itself, hence one less than the length.
        k += n - 1;
        continue;
      }
    } else if (u == u'<' && tags) {
      if (const qsizetype n = placeTagLength(value, k)) {
        out += QStringView(value).mid(k, n);
        k += n - 1;
        continue;
      }
    }
    // An "&" or "<" that began nothing complete also arrives here and is written as a number.
    if (placePunctuation(u) || (blanks && placeHtmlBlank(c))) {
      out += QLatin1String("&#") + QString::number(u) + u';';
    } else {
      out += c;
    }
  }
  return out;
}

QString placeXmlText(const QString& value, bool attribute) {
  // Decoded first, because XML knows just a few of HTML's named references. "&amp;" becomes "&"
  // here and "&#38;" below.
  const QString text = HtmlAttributeText(value);
  QString out;
  out.reserve(text.size() + text.size() / 2);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (placePunctuation(u) || u == u'\r' || (attribute && placeHtmlBlank(c)))
      out += QLatin1String("&#") + QString::number(u) + u';';
    else
      out += c;
  }
  return out;
}

// Both kinds of quote are replaced whichever one surrounds the value. A quote of 0 stands for an
// attribute without quotes, where blanks, "=" and "`" have to be replaced as well.
QString placeAttributeEscaped(const QString& text, char16_t quote) {
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QLatin1String("&quot;"); continue;
      case u'\'': out += QLatin1String("&#39;"); continue;
      case u'&': out += QLatin1String("&amp;"); continue;
      case u'<': out += QLatin1String("&lt;"); continue;
      case u'>': out += QLatin1String("&gt;"); continue;
      case u'=':
      case u'`':
      case u' ':
      case u'\t':
      case u'\n':
      case u'\r':
      case u'\f':
        if (!quote) {
          out += QLatin1String("&#") + QString::number(c.unicode()) + u';';
          continue;
        }
        break;
      default: break;
    }
    out += c;
  }
  return out;
}

// The last argument has even "-", ".", "_" and "~" encoded, which Qt would leave, so only ASCII
// letters and digits remain: "a-b" becomes "a%2Db".
QString placePercentEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("-._~")));
}

// The listed signs stay readable. "%" and "#" are not among them and become "%25" and "%23", as a
// bare "#" would start the fragment of the address.
QString placeDataEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?<>[]{}|^`\"\\")));
}

QString placeStyleAddressEncoded(QStringView text, bool data) {
  // Quotes, parentheses and the backslash are missing from the list because they could end or
  // change an address in a style sheet; "(" becomes "%28".
  QByteArray keep = QByteArrayLiteral("!$*+,;=:@/?[]{}|^");
  // In data a "%" or "#" belongs to the content, so there they are left off the list and get
  // encoded.
  if (!data) keep += "%#";
  return QString::fromLatin1(QUrl::toPercentEncoding(text.toString(), keep));
}

}  // namespace skin_places

// Tags and references in the value stay: "<b>R&D</b>" becomes "<b>R&#38;D</b>".
QString SkinValueAsText(const QString& value) { return skin_places::placeMarkupText(value, true, false); }

QString ScriptValueText(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 2);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Letters, digits and "_"; beyond ASCII all but blanks and line ends.
    const bool plain = skin_places::placeAsciiLetter(c) || skin_places::placeAsciiDigit(c) || u == u'_' ||
                       (u >= 0x80 && !c.isSpace() && u != 0x2028 && u != 0x2029 && u != 0xFEFF && u != 0x85);
    if (plain) {
      out += c;
    } else {
      out += QLatin1String("\\u");
      skin_places::placeHex(out, u, 4);
    }
  }
  return out;
}

// Escapes ASCII other than letters, digits and "_" with a backslash and the hex code. "a b"
// becomes "a\20 b"; without the blank after it, the "b" would be read as another hex digit.
QString StyleValueText(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 2);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = skin_places::placeAsciiLetter(c) || skin_places::placeAsciiDigit(c) || u == u'_' || u >= 0x80;
    if (plain) {
      out += c;
    } else {
      // The blank after the digits ends the escape; the tokenizer drops it.
      out += u'\\';
      // A style sheet reads an escaped 0 as U+FFFD, so that character is written directly.
      skin_places::placeHex(out, u == 0 ? 0xFFFD : u, 1);
      out += u' ';
    }
  }
  return out;
}

namespace {

// Searches depth first for the first "a" element, as the parser puts the fragment below a root
// element of its own. Returns null when there is none.
const GumboNode* placeFirstElement(const GumboNode* node) {
  if (node->type != GUMBO_NODE_ELEMENT) return nullptr;
  if (node->v.element.tag == GUMBO_TAG_A) return node;
  const GumboVector& children = node->v.element.children;
  for (unsigned k = 0; k < children.length; ++k)
    if (const GumboNode* found = placeFirstElement(static_cast<const GumboNode*>(children.data[k]))) return found;
  return nullptr;
}

// A text of an attribute without the controls the parser below reads as
// U+FFFD (the page keeps them), decoded as the page decodes it.
QString placeDecodedAttribute(QStringView value) {
  // Without these three characters parsing would change nothing, so the cost is saved.
  if (!value.contains(u'&') && !value.contains(u'\r') && !value.contains(QChar(0))) return value.toString();
  // The parser of the page reads it as it reads the attribute; a double
  // quote, which would end it, is handed in as its reference.
  QString quoted = value.toString();
  quoted.replace(u'"', QLatin1String("&quot;"));
  // The "&" is left alone on purpose, since decoding it is the aim. The bytes must outlive the
  // parsed tree, which points into them.
  const QByteArray html = "<a x=\"" + quoted.toUtf8() + "\">";
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
  // The undecoded text is the result if no element or attribute is found.
  QString text = value.toString();
  if (const GumboNode* a = placeFirstElement(output->root)) {
    const GumboVector& attrs = a->v.element.attributes;
    // fromUtf8 copies the value, which has to happen before the tree is freed below.
    if (attrs.length > 0) text = QString::fromUtf8(static_cast<const GumboAttribute*>(attrs.data[0])->value);
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return text;
}

// The controls other than blanks and line ends: the page keeps them in an
// attribute as they are, and none of them goes on a reference.
bool placeKeptControl(QChar c) {
  // Leaves out 0, tab, line feed, form feed and carriage return, which go through the parser.
  const char16_t u = c.unicode();
  return (u >= 0x01 && u <= 0x08) || u == 0x0B || (u >= 0x0E && u <= 0x1F) || (u >= 0x7F && u <= 0x9F);
}

}  // namespace

// Cuts the value at the kept controls, decodes the pieces between them and puts the controls back
// unchanged. Cutting there splits no reference, because none can contain such a control.
QString HtmlAttributeText(const QString& value) {
  if (!value.contains(u'&') && !value.contains(u'\r') && !value.contains(QChar(0))) return value;
  QString text;
  qsizetype from = 0;
  for (qsizetype k = 0; k < value.size(); ++k) {
    if (!placeKeptControl(value[k])) continue;
    text += placeDecodedAttribute(QStringView(value).mid(from, k - from));
    text += value[k];
    from = k + 1;
  }
  // The piece after the last control, or the whole value if it had none.
  return text + placeDecodedAttribute(QStringView(value).mid(from));
}
