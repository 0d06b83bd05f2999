#include "skins/SkinPageReader.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "skins/SkinPlaceChars.h"

namespace skin_places {

// The marks of text in order (a word of prefix, digits and "x").
std::vector<PlaceMark> placeMarks(QStringView text, const QString& prefix, int count) {
  std::vector<PlaceMark> marks;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(prefix, from);
    if (at < 0) return marks;
    qsizetype k = at + prefix.size();
    qint64 index = 0;
    while (k < text.size() && placeAsciiDigit(text[k]) && index < count) index = index * 10 + (text[k++].unicode() - u'0');
    if (k < text.size() && text[k] == u'x' && k > at + prefix.size() && index < count) {
      marks.push_back({int(index), at, k + 1});
      from = k + 1;
    } else {
      from = at + 1;
    }
  }
}

QString placeWithoutMarks(const QString& text, const QString& prefix, int count, QStringView instead) {
  if (!text.contains(prefix)) return text;
  QString out;
  qsizetype from = 0;
  for (const PlaceMark& m : placeMarks(text, prefix, count)) {
    out += QStringView(text).mid(from, m.start - from);
    out += instead;
    from = m.end;
  }
  out += QStringView(text).mid(from);
  return out;
}

Place placeDropped() {
  Place p;
  p.markup = Place::Markup::Dropped;
  return p;
}

// The HTML elements that have no content and no end tag.
bool placeVoidElement(const QString& name) {
  return placeTagIs(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                           "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// The HTML elements whose text the page reads as it stands.
bool placeRawTextElement(const QString& name) {
  return placeTagIs(name, {"style", "script", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"});
}

// The doctype as the skin wrote it: after blanks, comments and processing
// instructions at the page's start, "<!doctype" up to the first ">".
QString placeDoctypeText(const QString& page) {
  qsizetype at = 0;
  const qsizetype n = page.size();
  for (;;) {
    while (at < n && (placeHtmlBlank(page[at]) || page[at] == QChar(0xFEFF))) ++at;
    const QStringView rest = QStringView(page).mid(at);
    if (rest.startsWith(QLatin1String("<!--"))) {
      if (rest.startsWith(QLatin1String("<!-->"))) {
        at += 5;
        continue;
      }
      if (rest.startsWith(QLatin1String("<!--->"))) {
        at += 6;
        continue;
      }
      qsizetype end = at + 4;
      for (;; ++end) {
        end = page.indexOf(QLatin1String("--"), end);
        if (end < 0) return QString();
        if (QStringView(page).mid(end + 2).startsWith(u'>')) {
          at = end + 3;
          break;
        }
        if (QStringView(page).mid(end + 2).startsWith(QLatin1String("!>"))) {
          at = end + 4;
          break;
        }
      }
    } else if (rest.startsWith(QLatin1String("<?"))) {
      const qsizetype end = page.indexOf(u'>', at);
      if (end < 0) return QString();
      at = end + 1;
    } else {
      break;
    }
  }
  if (!QStringView(page).mid(at).startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) return QString();
  const qsizetype end = page.indexOf(u'>', at);
  return end < 0 ? page.mid(at) : page.mid(at, end + 1 - at);
}

// A spelling of "noframes" in capitals and small letters that the page does
// not hold (as it is written); "noframes" where it holds them all.
QString placeNoframesSpelling(const QString& page) {
  for (uint k = 0; k < 256; ++k) {
    const uint caps = (k + 0x5A) & 0xFF;
    QString spelling = QStringLiteral("noframes");
    for (int c = 0; c < 8; ++c)
      if (caps & (1u << c)) spelling[c] = spelling[c].toUpper();
    if (!page.contains(spelling)) return spelling;
  }
  return QStringLiteral("noframes");
}

// Whether an HTML element written as a child of the element parent (of the
// namespace ns; node, where it is that element) is read as one: in HTML, and
// in the places of svg and math where HTML content goes.
bool placeHtmlAllowedIn(const QString& parent, const QString& ns, const GumboNode* node) {
  if (ns == QLatin1String("html")) return true;
  if (ns == QLatin1String("svg")) return placeTagIs(parent, {"foreignobject", "desc", "title"});
  if (placeTagIs(parent, {"mi", "mo", "mn", "ms", "mtext"})) return true;
  if (parent != QLatin1String("annotation-xml") || !node || node->type != GUMBO_NODE_ELEMENT) return false;
  const GumboAttribute* encoding = gumbo_get_attribute(&node->v.element.attributes, "encoding");
  const QString kind = encoding ? QString::fromUtf8(encoding->value).trimmed().toLower() : QString();
  return kind == QLatin1String("text/html") || kind == QLatin1String("application/xhtml+xml");
}

// The attributes a browser reads as a style: style, and in svg the
// presentation attributes that take an address ("url(...)").
bool placeStyleAttribute(const QString& name, const QString& ns) {
  return name == QLatin1String("style") ||
         (ns == QLatin1String("svg") && placeTagIs(name, {"cursor", "fill", "stroke", "filter", "mask", "clip-path",
                                                          "marker-start", "marker-mid", "marker-end"}));
}

// The svg elements that animate an attribute of another: their "to", "from",
// "by" and "values" are values of the attribute "attributeName" names.
bool placeAnimationElement(const QString& name, const QString& ns) {
  return ns == QLatin1String("svg") &&
         placeTagIs(name, {"set", "animate", "animatemotion", "animatetransform", "animatecolor"});
}

QString placeNamespace(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG: return QStringLiteral("svg");
    case GUMBO_NAMESPACE_MATHML: return QStringLiteral("math");
    default: return QStringLiteral("html");
  }
}

void PlacePageReader::read(QString page) {
  afterReference.clear();
  for (const PlaceMark& m : placeMarks(page, prefix, count)) {
    // "&", then letters, digits or "#" up to the mark.
    qsizetype k = m.start;
    while (k > 0 && (placeAsciiLetter(page[k - 1]) || placeAsciiDigit(page[k - 1]) || page[k - 1] == u'#') &&
           m.start - k < 40)
      --k;
    if (k > 0 && page[k - 1] == u'&') afterReference.insert(m.index);
  }
  // The browser runs scripts, so the text of a noscript element is raw text
  // to it. The parser reads a page as one without scripts would; it is
  // handed each noscript tag as noframes (as long a name), whose text it
  // reads as raw text in every place where the browser so reads noscript's.
  // What looks like a tag but is text (in a script, a comment, an attribute)
  // is written back as the skin wrote it: noframes is spelled in capitals and
  // small letters as the page spells nothing (restored).
  static const QRegularExpression noscript(QStringLiteral("</?(noscript)(?=[\\t\\n\\f\\r />]|$)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QString doctype = placeDoctypeText(page);
  std::vector<qsizetype> at;
  for (auto it = noscript.globalMatch(page); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    at.push_back(m.capturedStart(1));
    spellings.push_back(m.captured(1));
  }
  if (!at.empty()) noframes = placeNoframesSpelling(page);
  qsizetype bytesBefore = 0, from = 0;
  for (const qsizetype a : at) {
    page.replace(a, 8, noframes);
    bytesBefore += QStringView(page).mid(from, a - from).toUtf8().size();
    from = a;
    noscripts.push_back(bytesBefore);
  }
  bytes = page.toUtf8();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
  const GumboDocument& doc = output->document->v.document;
  if (doc.has_doctype) {
    // The doctype as written: its identifiers decide the page's mode.
    QString text = doctype;
    if (text.isEmpty()) {
      text = QLatin1String("<!DOCTYPE ") + QString::fromUtf8(doc.name);
      if (doc.public_identifier && *doc.public_identifier)
        text += QLatin1String(" PUBLIC \"") + QString::fromUtf8(doc.public_identifier) + u'"';
      if (doc.system_identifier && *doc.system_identifier)
        text += (doc.public_identifier && *doc.public_identifier ? QLatin1String(" \"") : QLatin1String(" SYSTEM \"")) +
                QString::fromUtf8(doc.system_identifier) + u'"';
      text += u'>';
    }
    written(text, placeMarks(text, prefix, count), PlaceEscape::None,
            [&](const PlaceMark&) { return base(Place::Markup::Comment, {}, {}); });
  }
  for (unsigned k = 0; k < doc.children.length; ++k)
    node(static_cast<const GumboNode*>(doc.children.data[k]), QString(), QStringLiteral("html"));
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

// A text of the tree, its source in the parser's page, as the skin wrote it:
// each noframes that stands for a noscript spelled as the skin spelled that.
// An attribute's name (lowered) is in small letters, as the parser has it.
QString PlacePageReader::restored(const char* text, const GumboStringPiece& source, bool lowered) const {
  QString t = QString::fromUtf8(text);
  const QString stands = lowered ? noframes.toLower() : noframes;
  if (noframes.isEmpty() || !t.contains(stands)) return t;
  // The noscripts in the text's source, in order.
  auto first = noscripts.end(), last = noscripts.end();
  if (source.data && source.data >= bytes.constData() && source.data <= bytes.constData() + bytes.size()) {
    const qsizetype start = source.data - bytes.constData();
    first = std::lower_bound(noscripts.begin(), noscripts.end(), start);
    last = std::lower_bound(first, noscripts.end(), start + qsizetype(source.length));
  }
  for (qsizetype at = t.indexOf(stands); at >= 0 && (first < last || !lowered); at = t.indexOf(stands, at + 8)) {
    const QString& spelling = first < last ? spellings[size_t(first++ - noscripts.begin())] : spellings.front();
    t.replace(at, 8, lowered ? spelling.toLower() : spelling);
  }
  return t;
}

void PlacePageReader::node(const GumboNode* n, const QString& parent, const QString& parentNs) {
  if (ended) return;
  switch (n->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: element(n, parent, parentNs); return;
    case GUMBO_NODE_COMMENT:
      out.literal(u"<!--");
      text(restored(n->v.text.text, n->v.text.original_text), Place::Markup::Comment, parent, parentNs,
           PlaceEscape::None);
      out.literal(u"-->");
      return;
    case GUMBO_NODE_CDATA:
      // Written as text: a parser that reads the place as HTML content
      // (foreign content closed) would read a CDATA section as a comment.
      text(restored(n->v.text.text, n->v.text.original_text), Place::Markup::Text, parent, parentNs,
           PlaceEscape::Text);
      return;
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE: {
      Place::Markup markup = Place::Markup::Text;
      PlaceEscape escape = PlaceEscape::Text;
      if (parentNs == QLatin1String("html")) {
        if (placeTagIs(parent, {"title", "textarea"})) markup = Place::Markup::EscapableRawText;
        else if (placeTagIs(parent, {"xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"}))
          markup = Place::Markup::RawText;
        if (placeRawTextElement(parent)) escape = PlaceEscape::None;
      }
      text(restored(n->v.text.text, n->v.text.original_text), markup, parent, parentNs, escape);
      return;
    }
    default: return;
  }
}

void PlacePageReader::text(const QString& t, Place::Markup markup, const QString& element, const QString& ns,
                           PlaceEscape escape) {
  const Place p = base(markup, element, ns);
  written(t, t.contains(prefix) ? placeMarks(t, prefix, count) : std::vector<PlaceMark>(), escape,
          [&](const PlaceMark&) { return p; });
}

void PlacePageReader::element(const GumboNode* n, const QString& parent, const QString& parentNs) {
  const GumboElement& e = n->v.element;
  const QString ns = placeNamespace(e.tag_namespace);
  QString name;
  if (e.tag != GUMBO_TAG_UNKNOWN) {
    name = QString::fromLatin1(gumbo_normalized_tagname(e.tag));
  } else if (e.original_tag.length > 0) {
    GumboStringPiece piece = e.original_tag;
    gumbo_tag_from_original_text(&piece);
    name = restored(QByteArray(piece.data, qsizetype(piece.length)).constData(), piece).toLower();
  }
  if (name == QLatin1String("noframes") && e.original_tag.data &&
      std::binary_search(noscripts.begin(), noscripts.end(),
                         qsizetype(e.original_tag.data - bytes.constData()) + (e.original_tag.data[1] == '/' ? 2 : 1)))
    name = QStringLiteral("noscript");
  if (ns == QLatin1String("html") && !placeHtmlAllowedIn(parent, parentNs, n->parent)) {
    // An HTML element the parser put into svg or math where no markup puts
    // one (the p or br of a "</p>" or "</br>" there, which has no content):
    // its tag would close the svg or math in every browser and move what
    // follows out of it. It is not written.
    return;
  }
  if (name.isEmpty() || name.contains(prefix)) {
    // A value in the element's name: its tag builds no element. It is
    // written as the text it is, its values as text, then its content; where
    // that text would be a script's or a style's (svg), neither.
    if (placeTagIs(parent, {"script", "style"})) return;
    if (e.original_tag.length > 0)
      text(restored(QByteArray(e.original_tag.data, qsizetype(e.original_tag.length)).constData(), e.original_tag),
           Place::Markup::Text, parent, parentNs, PlaceEscape::Text);
    for (unsigned k = 0; k < e.children.length; ++k)
      node(static_cast<const GumboNode*>(e.children.data[k]), parent, parentNs);
    return;
  }
  out.literal(QString(u'<' + name));
  for (unsigned k = 0; k < e.attributes.length; ++k)
    attribute(static_cast<const GumboAttribute*>(e.attributes.data[k]), e, name, ns);
  out.literal(u">");
  const bool html = ns == QLatin1String("html");
  if (html && placeVoidElement(name)) return;
  if ((html || ns == QLatin1String("svg")) && placeTagIs(name, {"script", "style"})) {
    scriptOrStyle(n, name, ns, name == QLatin1String("script"));
  } else {
    // The parser drops a line feed just after these start tags.
    if (html && placeTagIs(name, {"pre", "textarea", "listing"}) && e.children.length > 0) {
      const GumboNode* first = static_cast<const GumboNode*>(e.children.data[0]);
      if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
        out.literal(u"\n");
    }
    for (unsigned k = 0; k < e.children.length; ++k) node(static_cast<const GumboNode*>(e.children.data[k]), name, ns);
  }
  if (html && name == QLatin1String("plaintext")) {
    // Nothing after its start tag is markup any more.
    ended = true;
    return;
  }
  if (!ended) out.literal(QString(QLatin1String("</") + name + u'>'));
}

// A script or style element: the reader of its language over the text of
// its children, in order. Inside svg the text is written escaped, and the
// page decodes it before the script or style reads it.
void PlacePageReader::scriptOrStyle(const GumboNode* n, const QString& name, const QString& ns, bool script) {
  const GumboElement& e = n->v.element;
  PlaceScriptReader scriptReader;
  PlaceStyleReader styleReader(prefix);
  const bool html = ns == QLatin1String("html");
  for (unsigned k = 0; k < e.children.length; ++k) {
    const GumboNode* child = static_cast<const GumboNode*>(e.children.data[k]);
    if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE && child->type != GUMBO_NODE_CDATA) {
      node(child, name, ns);
      continue;
    }
    languageText(scriptReader, styleReader, restored(child->v.text.text, child->v.text.original_text), name, ns,
                 script, !html);
  }
}

// A script's or a style's own text as far as one node holds it, read on by
// the reader of its language; decoded: the page decodes its references
// (svg, math, an XML page), so it is written with them.
void PlacePageReader::languageText(PlaceScriptReader& scriptReader, PlaceStyleReader& styleReader, const QString& t,
                                   const QString& name, const QString& ns, bool script, bool decoded) {
  Place p = base(script ? Place::Markup::ScriptElement : Place::Markup::StyleElement, name, ns);
  p.language = script ? Place::Language::Script : Place::Language::Style;
  p.decoded = decoded;
  const std::vector<PlaceMark> marks = placeMarks(t, prefix, count);
  const PlaceEscape escape = decoded ? PlaceEscape::Text : PlaceEscape::None;
  if (!script) return style(styleReader, t, marks, p, escape);
  const std::vector<Place> places = within(scriptReader, t, marks, p);
  size_t next = 0;
  written(t, marks, escape, [&](const PlaceMark&) { return places[next++]; });
}

// The text of a style (an attribute's, or a style element's text as far as
// one node holds it) with a value where each of its marks stands, read by
// reader from where it stands: each address the style loads that holds a
// value is a piece of its own, judged whole when the page is written; a
// style sheet's "data:" address is read as styleSheetAddress reads it.
void PlacePageReader::style(PlaceStyleReader& reader, QStringView t, const std::vector<PlaceMark>& marks,
                            const Place& place, PlaceEscape escape) {
  const qsizetype origin = reader.position();
  const size_t known = reader.addresses().size();
  std::vector<Place> places;
  // Whether each mark is in an address, where that begins in t (before it:
  // less than 0), whether it is a style sheet's address.
  std::vector<char> inAddress, sheets;
  std::vector<qsizetype> starts;
  qsizetype from = 0;
  for (const PlaceMark& m : marks) {
    reader.feed(t.mid(from, m.start - from));
    Place q = place;
    q.within = reader.within();
    const qsizetype start = reader.addressStart();
    inAddress.push_back(start >= 0);
    starts.push_back(start - origin);
    sheets.push_back(start >= 0 && reader.addressSheet());
    places.push_back(q);
    reader.feed(t.mid(m.start, m.end - m.start));
    from = m.end;
  }
  reader.feed(t.mid(from));
  const auto& addresses = reader.addresses();
  size_t next = known;
  qsizetype done = 0;
  for (size_t k = 0; k < marks.size();) {
    if (!inAddress[k]) {
      out.literal(escaped(t.mid(done, marks[k].start - done), escape));
      add(marks[k], places[k]);
      Place q = places[k];
      q.afterReference = false;  // the skin's "&" is written as a reference
      out.value(marks[k].index, q);
      done = marks[k].end;
      ++k;
      continue;
    }
    // The address began in this text, or before it (clipped).
    const bool clipped = starts[k] < 0;
    const qsizetype start = std::max<qsizetype>(starts[k], 0);
    // The address's end: where the reader saw it end, or the text's.
    qsizetype end = t.size();
    while (next < addresses.size() && std::max<qsizetype>(addresses[next].start - origin, 0) < start) ++next;
    if (next < addresses.size() && std::max<qsizetype>(addresses[next].start - origin, 0) == start)
      end = std::min(addresses[next].end - origin, t.size());
    out.literal(escaped(t.mid(done, start - done), escape));
    size_t last = k;
    while (last < marks.size() && inAddress[last] && starts[last] == starts[k]) ++last;
    auto inner = std::make_shared<SkinPageText>();
    std::vector<PlaceMark> group(marks.begin() + qsizetype(k), marks.begin() + qsizetype(last));
    qsizetype at = std::max(end, group.back().end);
    for (PlaceMark& m : group) {
      m.start -= start;
      m.end -= start;
    }
    if (!sheets[k] || !styleSheetAddress(t.mid(start, at - start), group, places[k], clipped, *inner)) {
      PlaceWriter pieces{inner.get()};
      at = start;
      for (; k < last; ++k) {
        pieces.literal(t.mid(at, marks[k].start - at));
        add(marks[k], places[k]);
        Place q = places[k];
        q.afterReference = false;
        pieces.value(marks[k].index, q);
        at = marks[k].end;
      }
      pieces.literal(t.mid(at, std::max<qsizetype>(end - at, 0)));
    }
    k = last;
    SkinPageText::Piece piece;
    piece.kind = SkinPageText::Piece::Kind::StyleAddress;
    piece.place = place;
    piece.inner = std::move(inner);
    out.text->pieces.push_back(std::move(piece));
    done = std::max(end, at);
  }
  out.literal(escaped(t.mid(done), escape));
}

// The attribute of the element by its name in small letters; null where it
// has none.
const GumboAttribute* placeFindAttribute(const GumboElement& e, const char* name) {
  for (unsigned k = 0; k < e.attributes.length; ++k) {
    const auto* attr = static_cast<const GumboAttribute*>(e.attributes.data[k]);
    if (QString::fromUtf8(attr->name).toLower() == QLatin1String(name)) return attr;
  }
  return nullptr;
}

void PlacePageReader::attribute(const GumboAttribute* attr, const GumboElement& e, const QString& element,
                                const QString& ns) {
  QString writtenName = restored(attr->name, attr->original_name, true);
  QString name = writtenName.toLower();
  switch (attr->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      if (!name.startsWith(QLatin1String("xlink:"))) {
        name.prepend(QLatin1String("xlink:"));
        writtenName.prepend(QLatin1String("xlink:"));
      }
      break;
    case GUMBO_ATTR_NAMESPACE_XML:
      if (!writtenName.startsWith(QLatin1String("xml:"))) {
        name.prepend(QLatin1String("xml:"));
        writtenName.prepend(QLatin1String("xml:"));
      }
      break;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      if (writtenName != QLatin1String("xmlns") && !writtenName.startsWith(QLatin1String("xmlns:")))
        writtenName.prepend(QLatin1String("xmlns:"));
      break;
    default: break;
  }
  const QString value = restored(attr->value, attr->original_value);
  if (name.contains(prefix)) {
    // A value in the attribute's name: the attribute is none the program
    // judged (it could name a handler). It is left out, its values with it.
    for (const PlaceMark& m : placeMarks(name, prefix, count)) {
      Place p = base(Place::Markup::AttributeName, element, ns);
      p.attribute = name;
      add(m, p);
    }
    for (const PlaceMark& m : placeMarks(value, prefix, count)) add(m, placeDropped());
    return;
  }
  attributeValue(name, writtenName, value, element, ns, [&](const char* other) -> std::optional<QString> {
    const GumboAttribute* found = placeFindAttribute(e, other);
    if (!found) return std::nullopt;
    return restored(found->value, found->original_value);
  });
}

// An attribute's value, written for the attribute name names: a page
// (srcdoc), a handler, a style, an address, or plain text. sibling gives
// another attribute of the element by its name in small letters (an
// animation's attributeName, a meta's http-equiv).
void PlacePageReader::attributeValue(const QString& name, const QString& writtenName, const QString& value,
                                     const QString& element, const QString& ns, const PlaceSibling& sibling) {
  const std::vector<PlaceMark> marks =
      value.contains(prefix) ? placeMarks(value, prefix, count) : std::vector<PlaceMark>();
  out.literal(QString(u' ' + writtenName + QLatin1String("=\"")));
  Place p = base(Place::Markup::Attribute, element, ns);
  p.attribute = name;
  p.decoded = true;
  p.quote = u'"';
  // The attribute whose rules the value takes: its own, or for an svg
  // animation's values the one it animates. Where the animation's
  // attributeName holds a value, or names what could name another, the
  // animation takes no value.
  QString reads = name;
  bool noValue = false;
  if (placeAnimationElement(element, ns) &&
      placeTagIs(name, {"to", "from", "by", "values", "attributename"})) {
    const QString targetName = sibling("attributename").value_or(QString());
    if (targetName.contains(prefix)) {
      noValue = true;
    } else if (name != QLatin1String("attributename")) {
      reads = targetName.trimmed().toLower();
      if (placeTagIs(reads.section(u':', -1), {"attributename", "to", "from", "by", "values"})) noValue = true;
    }
  }
  const QString local = reads.section(u':', -1);
  PlaceAddresses list = PlaceAddresses::One;
  bool address = placeAddressAttribute(reads, &list) || placeAddressAttribute(local, &list);
  if (address && name == QLatin1String("values")) list = PlaceAddresses::Items;
  if (!address && element == QLatin1String("meta") && ns == QLatin1String("html") && name == QLatin1String("content")) {
    // A refresh's content names the page the browser goes to.
    const QString kind = sibling("http-equiv").value_or(QString());
    if (kind.contains(prefix) || kind.trimmed().compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0) {
      address = true;
      list = PlaceAddresses::Refresh;
    }
  }
  const auto same = [&p](const PlaceMark&) { return p; };
  if (marks.empty()) {
    out.literal(escaped(value, PlaceEscape::Attribute));
  } else if (noValue) {
    written(value, marks, PlaceEscape::Attribute, [](const PlaceMark&) { return placeDropped(); });
  } else if (name == QLatin1String("srcdoc")) {
    // The attribute's text is a page of its own.
    p.language = Place::Language::Page;
    PlaceFindings inner;
    std::shared_ptr<const SkinPageText> page = innerPage(value, inner);
    addInPage(marks, p, inner);
    if (page) out.group(SkinPageText::Piece::Kind::Srcdoc, page);
    else written(value, marks, PlaceEscape::Attribute, [](const PlaceMark&) { return placeDropped(); });
  } else if (local.startsWith(QLatin1String("on"))) {
    p.language = Place::Language::Script;
    PlaceScriptReader reader;
    const std::vector<Place> places = within(reader, value, marks, p);
    size_t next = 0;
    written(value, marks, PlaceEscape::Attribute, [&](const PlaceMark&) { return places[next++]; });
  } else if (placeStyleAttribute(local, ns)) {
    p.language = Place::Language::Style;
    p.colour = local != QLatin1String("style");
    PlaceStyleReader reader(prefix);
    style(reader, value, marks, p, PlaceEscape::Attribute);
  } else if (address) {
    this->address(value, marks, p, list, dataUse(reads, reads != name, element, ns, sibling));
  } else {
    written(value, marks, PlaceEscape::Attribute, same);
  }
  out.literal(u"\"");
}

// The page an attribute holds (srcdoc, a "data:" address of HTML), read as a
// page of its own and written from its tree. None deeper than three pages.
std::shared_ptr<const SkinPageText> PlacePageReader::innerPage(const QString& value, PlaceFindings& inner) {
  if (depth >= 3) return nullptr;
  auto text = std::make_shared<SkinPageText>();
  PlacePageReader page = innerReader(inner, *text);
  page.read(value);
  return text;
}

// The values' places in an XML page, judged by a page reader of their own

// with XML's escapes, by the rules of every page.
class PlaceXmlPage : public XmlPagePlaces {
 public:
  explicit PlaceXmlPage(PlacePageReader& page) : page_(page) {}
  bool marked(QStringView text) const override { return text.contains(page_.prefix); }
  QString blanked(const QString& text) const override {
    return placeWithoutMarks(text, page_.prefix, page_.count, u" ");
  }
  void literal(QStringView text) override { page_.out.literal(text); }
  void text(const QString& text, const QString& element, const QString& ns) override {
    page_.text(text, Place::Markup::Text, element, ns, PlaceEscape::Text);
  }
  void comment(const QString& text) override {
    page_.text(text, Place::Markup::Comment, QString(), QString(), PlaceEscape::None);
  }
  void beginLanguage(bool script) override { languages_.push_back({script, {}, PlaceStyleReader(page_.prefix)}); }
  void endLanguage() override {
    if (!languages_.empty()) languages_.pop_back();
  }
  // The page decodes the text before the script or style reads it.
  void languageText(const QString& text, const QString& element, const QString& ns) override {
    if (languages_.empty()) return this->text(text, element, ns);
    Language& l = languages_.back();
    page_.languageText(l.scriptReader, l.styleReader, text, element, ns, l.script, true);
  }
  void attribute(const QString& name, const QString& written, const QString& value, const QString& element,
                 const QString& ns, const XmlPageSibling& sibling) override {
    page_.attributeValue(name, written, value, element, ns, sibling);
  }

 private:
  struct Language {
    bool script;
    PlaceScriptReader scriptReader;
    PlaceStyleReader styleReader;
  };
  PlacePageReader& page_;
  std::vector<Language> languages_;
};

// The page of a "data:" address of an XML type, read as XML and written from
// its tree (SkinDataPage.h); none when it cannot be read, or deeper than
// three pages.
std::shared_ptr<const SkinPageText> PlacePageReader::xmlPage(const QByteArray& bytes, PlaceFindings& inner) {
  if (depth >= 3) return nullptr;
  auto text = std::make_shared<SkinPageText>();
  text->xml = true;
  PlacePageReader page = innerReader(inner, *text);
  page.xml = true;
  page.afterReference.clear();  // the skin's references are read and written anew
  PlaceXmlPage places(page);
  if (!WriteXmlPage(bytes, places)) return nullptr;
  return text;
}

}  // namespace skin_places

SkinPageLayout ReadSkinPage(const QString& page, const std::vector<std::pair<qsizetype, qsizetype>>& tags) {
  using namespace skin_places;
  const int count = int(tags.size());
  // A word no text of the page holds: random letters, checked once (a page
  // that held them is told by one more search, with other letters).
  QString prefix;
  do {
    prefix = QStringLiteral("ktrv");
    for (int k = 0; k < 12; ++k) prefix += QChar(u'a' + QRandomGenerator::global()->bounded(26));
  } while (page.contains(prefix, Qt::CaseInsensitive));
  QString marked;
  marked.reserve(page.size() + qsizetype(tags.size()) * (prefix.size() + 6));
  qsizetype last = 0;
  for (int k = 0; k < count; ++k) {
    marked += QStringView(page).mid(last, tags[size_t(k)].first - last);
    marked += prefix + QString::number(k) + u'x';
    last = tags[size_t(k)].first + tags[size_t(k)].second;
  }
  marked += QStringView(page).mid(last);
  SkinPageLayout layout;
  PlaceFindings findings;
  PlacePageReader reader;
  reader.prefix = prefix;
  reader.count = count;
  reader.findings = &findings;
  reader.out.text = &layout.text;
  reader.read(marked);
  layout.places.assign(size_t(count), placeDropped());
  for (auto it = findings.places.cbegin(); it != findings.places.cend(); ++it) layout.places[size_t(it.key())] = it.value();
  return layout;
}

std::vector<SkinValuePlace> ReadSkinPlaces(const QString& page, const std::vector<std::pair<qsizetype, qsizetype>>& tags) {
  return ReadSkinPage(page, tags).places;
}

QString SkinValuePlace::describe() const {
  QString kind;
  switch (markup) {
    case Markup::Text:
    case Markup::EscapableRawText:
    case Markup::RawText:
    case Markup::ScriptElement:
    case Markup::StyleElement: kind = QStringLiteral("text"); break;
    case Markup::Attribute:
      kind = address && inner              ? QStringLiteral("data")
             : language == Language::Page ? QStringLiteral("srcdoc")
                                          : QStringLiteral("attribute");
      break;
    case Markup::TagName: kind = QStringLiteral("tagname"); break;
    case Markup::AttributeName: kind = QStringLiteral("attributename"); break;
    case Markup::Comment: return QStringLiteral("comment");
    case Markup::Dropped: return QStringLiteral("dropped");
  }
  // Plain text is written the same under any element.
  if (markup == Markup::Text) return kind;
  QString out = kind;
  if (markup != Markup::TagName) out += u' ' + ns + u':' + element;
  if (markup == Markup::Attribute) out += u' ' + attribute;
  if (inner) out += QStringLiteral(" > ") + inner->describe();
  return out;
}
