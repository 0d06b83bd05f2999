#include "skins/SkinDataPage.h"

#include <QHash>
#include <vector>

#include "core/XmlInput.h"
#include "skins/SkinValueEscapes.h"

namespace skin_places {

namespace {

const QString kXmlPageSvg = QStringLiteral("http://www.w3.org/2000/svg");
const QString kXmlPageXhtml = QStringLiteral("http://www.w3.org/1999/xhtml");
const QString kXmlPageMath = QStringLiteral("http://www.w3.org/1998/Math/MathML");
const QString kXmlPageXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kXmlPageXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

QString xmlPageNsName(const QString& uri) {
  if (uri == kXmlPageSvg) return QStringLiteral("svg");
  if (uri == kXmlPageXhtml) return QStringLiteral("html");
  if (uri == kXmlPageMath) return QStringLiteral("math");
  return QStringLiteral("xml");
}

// What an XML page's reader has read of the page and written.
class XmlPageWalker {
 public:
  XmlPageWalker(XmlInput& in, XmlPagePlaces& places) : in_(in), places_(places) {}
  // False when the bytes gave no text (then nothing is written).
  bool run();

 private:
  // An element open at the reader's place.
  struct Open {
    QString written;           // its name as written ("" when written as text)
    QString shown;             // the name its tags show as text
    QString local, ns;         // as the place's rules read them
    std::vector<QString> declared;  // the prefixes it declares
    bool language = false;     // a script or style element
  };
  // Text read but not yet written: it is written once the next piece of
  // markup is read whole, and left to the rest of the page when that piece
  // holds a fault.
  struct Pending {
    QString text;
    bool cdata = false;
    bool reference = false;  // an entity reference the parser left (text: its name)
  };

  QString prefixOf(QStringView qualified) const {
    const qsizetype colon = qualified.indexOf(u':');
    return colon < 0 ? QString() : qualified.left(colon).toString();
  }
  QString uriOf(const QString& prefix) const {
    if (prefix == QLatin1String("xml")) return kXmlPageXml;
    const auto it = scopes_.constFind(prefix);
    return it == scopes_.constEnd() || it->empty() ? QString() : it->back();
  }
  void flush();
  void startElement();
  void endElement();
  void markupRead();

  XmlInput& in_;
  XmlPagePlaces& places_;
  std::vector<Open> open_;
  std::vector<Pending> pending_;
  // The namespace each prefix names at the reader's place ("" the default),
  // as written: declarations innermost last.
  QHash<QString, std::vector<QString>> scopes_;
  qint64 done_ = 0;  // the offset up to which the page is read and written
};

// The reader stands after a piece of markup read whole: the page is written
// up to its end.
void XmlPageWalker::markupRead() {
  const qint64 at = in_.parser().characterOffset() - in_.textBase();
  const QString& text = in_.text();
  // The offset after a tag is its end; where the parser looked ahead, the
  // last ">" before the offset.
  const qint64 end = text.lastIndexOf(u'>', qMin<qint64>(at, text.size()) - 1) + 1 + in_.textBase();
  done_ = qMax(done_, end);
}

void XmlPageWalker::flush() {
  for (const Pending& p : pending_) {
    const bool language = !open_.empty() && open_.back().language;
    const Open* parent = open_.empty() ? nullptr : &open_.back();
    const QString element = parent ? parent->local : QString();
    const QString ns = parent ? parent->ns : QStringLiteral("xml");
    if (p.reference) {
      // A reference the browser resolves (an XHTML document type): written as read.
      places_.literal(QString(u'&' + p.text + u';'));
    } else if (language) {
      places_.languageText(p.text, element, ns);
    } else if (p.cdata && !places_.marked(p.text)) {
      places_.literal(QString(QLatin1String("<![CDATA[") + p.text + QLatin1String("]]>")));
    } else {
      places_.text(p.text, element, ns);
    }
  }
  pending_.clear();
}

// The attribute of no namespace that an element's attributes give under
// name (in small letters). XML keeps the case of names: the attribute is
// the one spelled as the browser reads it (svg's "attributeName").
std::optional<QString> xmlPageSibling(const QXmlStreamAttributes& attributes, const char* name) {
  const QString spelled =
      qstrcmp(name, "attributename") == 0 ? QStringLiteral("attributeName") : QString::fromLatin1(name);
  for (const QXmlStreamAttribute& a : attributes)
    if (a.namespaceUri().isEmpty() && a.qualifiedName() == spelled) return a.value().toString();
  return std::nullopt;
}

void XmlPageWalker::startElement() {
  const QXmlStreamReader& xml = in_.parser();
  const QString qualified = xml.qualifiedName().toString();
  Open e;
  // The namespaces the element declares, a blank for each value in them (no
  // value names a namespace); a prefix that holds a value is declared by
  // nothing (and the names that use it hold the value too).
  QString declarations;
  for (const QXmlStreamNamespaceDeclaration& d : xml.namespaceDeclarations()) {
    const QString prefix = d.prefix().toString();
    if (places_.marked(prefix)) continue;
    const QString uri = places_.blanked(d.namespaceUri().toString());
    declarations += QLatin1String(" xmlns") + (prefix.isEmpty() ? QString() : u':' + prefix) + QLatin1String("=\"") +
                    placeEscaped(uri, PlaceEscape::Attribute, true) + u'"';
    e.declared.push_back(prefix);
  }
  if (places_.marked(qualified)) {
    // A name a value would finish names nothing: its tags are written as
    // text (inside a script or style, not at all), its attributes and
    // declarations left out.
    e.shown = places_.blanked(qualified);
    e.declared.clear();
    e.local = e.shown.toLower();
    e.ns = QStringLiteral("xml");
    if (open_.empty() || !open_.back().language)
      places_.text(QString(u'<' + e.shown + u'>'), open_.empty() ? QString() : open_.back().local,
                   open_.empty() ? QStringLiteral("xml") : open_.back().ns);
    open_.push_back(std::move(e));
    return;
  }
  for (const QXmlStreamNamespaceDeclaration& d : xml.namespaceDeclarations()) {
    const QString prefix = d.prefix().toString();
    if (!places_.marked(prefix)) scopes_[prefix].push_back(places_.blanked(d.namespaceUri().toString()));
  }
  e.written = qualified;
  e.local = xml.name().toString().toLower();
  const QString uri = uriOf(prefixOf(qualified));
  e.ns = xmlPageNsName(uri);
  places_.literal(QString(u'<' + qualified + declarations));
  for (const QXmlStreamAttribute& a : xml.attributes()) {
    const QString written = a.qualifiedName().toString();
    // An attribute whose name holds a value is left out with its value.
    if (places_.marked(written)) continue;
    const QString prefix = prefixOf(written);
    const QString attributeUri = prefix.isEmpty() ? QString() : uriOf(prefix);
    QString name = written.toLower();
    if (attributeUri == kXmlPageXlink) name = QLatin1String("xlink:") + a.name().toString().toLower();
    places_.attribute(name, written, a.value().toString(), e.local, e.ns, [&xml](const char* other) {
      return xmlPageSibling(xml.attributes(), other);
    });
  }
  places_.literal(u">");
  if ((uri == kXmlPageSvg || uri == kXmlPageXhtml) &&
      (e.local == QLatin1String("script") || e.local == QLatin1String("style"))) {
    e.language = true;
    places_.beginLanguage(e.local == QLatin1String("script"));
  }
  open_.push_back(std::move(e));
}

void XmlPageWalker::endElement() {
  if (open_.empty()) return;
  Open e = std::move(open_.back());
  open_.pop_back();
  if (e.language) places_.endLanguage();
  for (const QString& prefix : e.declared) {
    auto it = scopes_.find(prefix);
    if (it != scopes_.end() && !it->empty()) it->pop_back();
  }
  if (!e.written.isEmpty()) {
    places_.literal(QString(QLatin1String("</") + e.written + u'>'));
  } else if (open_.empty() || !open_.back().language) {
    places_.text(QString(QLatin1String("</") + e.shown + u'>'), open_.empty() ? QString() : open_.back().local,
                 open_.empty() ? QStringLiteral("xml") : open_.back().ns);
  }
}

bool XmlPageWalker::run() {
  for (;;) {
    const QXmlStreamReader::TokenType token = in_.readNext();
    const QXmlStreamReader& xml = in_.parser();
    switch (token) {
      case QXmlStreamReader::Invalid: {
        // The rest of the page as the skin wrote it, a blank for each value:
        // the reader stopped at a fault (where the browser stops too) or at
        // what it refuses (a document type that declares entities).
        pending_.clear();
        const QString& text = in_.text();
        if (text.isEmpty()) return false;
        places_.literal(places_.blanked(text.mid(qsizetype(done_ - in_.textBase()))));
        return true;
      }
      case QXmlStreamReader::Characters:
        pending_.push_back({xml.text().toString(), xml.isCDATA(), false});
        continue;
      case QXmlStreamReader::EntityReference:
        pending_.push_back({xml.name().toString(), false, true});
        continue;
      case QXmlStreamReader::StartDocument:
        if (!xml.documentVersion().isEmpty())
          places_.literal(QString(QLatin1String("<?xml version=\"") + xml.documentVersion().toString() + u'"' +
                                  (xml.isStandaloneDocument() ? QLatin1String(" standalone=\"yes\"") : QLatin1String()) +
                                  QLatin1String("?>")));
        break;
      case QXmlStreamReader::DTD:
        flush();
        places_.literal(places_.blanked(xml.text().toString()));
        break;
      case QXmlStreamReader::StartElement:
        flush();
        startElement();
        break;
      case QXmlStreamReader::EndElement:
        flush();
        endElement();
        break;
      case QXmlStreamReader::Comment:
        flush();
        places_.literal(u"<!--");
        places_.comment(xml.text().toString());
        places_.literal(u"-->");
        break;
      case QXmlStreamReader::ProcessingInstruction: {
        flush();
        // Its data (an address, for a style sheet's) takes no value.
        const QString target = xml.processingInstructionTarget().toString();
        const QString data = places_.blanked(xml.processingInstructionData().toString());
        if (!places_.marked(target))
          places_.literal(QString(QLatin1String("<?") + target + (data.isEmpty() ? QString() : u' ' + data) +
                                  QLatin1String("?>")));
        break;
      }
      case QXmlStreamReader::EndDocument:
        flush();
        return true;
      case QXmlStreamReader::NoToken: break;
    }
    markupRead();
  }
}

}  // namespace

QByteArray DataPercentDecoded(QStringView data) {
  const QByteArray bytes = data.toUtf8();
  QByteArray out;
  out.reserve(bytes.size());
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (qsizetype k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '%' && k + 2 < bytes.size() && hex(bytes[k + 1]) >= 0 && hex(bytes[k + 2]) >= 0) {
      out += char(hex(bytes[k + 1]) * 16 + hex(bytes[k + 2]));
      k += 2;
    } else {
      out += bytes[k];
    }
  }
  return out;
}

bool XmlDataType(const QString& mime) {
  return mime == QLatin1String("text/xml") || mime == QLatin1String("application/xml") ||
         mime == QLatin1String("text/xsl") || mime.endsWith(QLatin1String("+xml"));
}

bool WriteXmlPage(const QByteArray& bytes, XmlPagePlaces& places) {
  XmlInput in;
  in.keepFrom(0);
  if (!in.openBytes(bytes)) return false;
  XmlPageWalker walker(in, places);
  return walker.run();
}

QString XmlPageCharacters(const QString& page) {
  QString out = page;
  const qsizetype n = out.size();
  for (qsizetype k = 0; k < n; ++k) {
    const char16_t u = out[k].unicode();
    bool allowed = u >= 0x20 || u == u'\t' || u == u'\n' || u == u'\r';
    if (u == 0xFFFE || u == 0xFFFF) allowed = false;
    if (QChar::isHighSurrogate(u)) {
      if (k + 1 < n && QChar::isLowSurrogate(out[k + 1].unicode())) {
        ++k;
        continue;
      }
      allowed = false;
    } else if (QChar::isLowSurrogate(u)) {
      allowed = false;
    }
    if (!allowed) out[k] = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

}  // namespace skin_places
