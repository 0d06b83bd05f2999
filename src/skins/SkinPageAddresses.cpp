// The page reader's addresses: an address attribute, a "javascript:"
// address, and the "data:" addresses a skin begins, whose data is judged as
// the browser uses it where the address stands (a page, a script's source,
// a style sheet's source).
#include <QHash>
#include <QRegularExpression>
#include <optional>

#include "skins/SkinPageReader.h"
#include "skins/SkinPlaceChars.h"

namespace skin_places {

namespace {

// The text of a "data:" address's data as the browser reads it (tabs and
// line ends dropped; at the address's end, blanks and controls too), then
// decoded as the data's processor decodes it.
QByteArray placeDataBytes(QStringView data, bool end) {
  QString read;
  read.reserve(data.size());
  for (const QChar c : data)
    if (c != u'\t' && c != u'\n' && c != u'\r') read += c;
  while (end && !read.isEmpty() && read.back().unicode() <= 0x20) read.chop(1);
  return DataPercentDecoded(read);
}

// Whether an encoding's name (a media type's charset, an element's charset
// attribute) names UTF-16, whose text this reader does not read.
bool placeUtf16Name(QString name) {
  name = name.trimmed().toLower();
  if (name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'') && name.back() == name.front())
    name = name.mid(1, name.size() - 2);
  return placeTagIs(name, {"utf-16", "utf-16le", "utf-16be", "unicode", "unicodefeff", "unicodefffe", "csunicode",
                           "ucs-2", "iso-10646-ucs-2"});
}

// The charset parameter of a media type (lower case, without blanks), or "".
QString placeTypeCharset(const QString& type) {
  for (const QString& parameter : type.split(u';').mid(1)) {
    const QString p = parameter.trimmed();
    if (p.startsWith(QLatin1String("charset="))) return p.mid(8);
  }
  return QString();
}

// A keyword as the page matches it: ASCII letters in small letters, every
// other character as it stands.
QString placeKeyword(QString word) {
  for (QChar& c : word) c = placeLower(c);
  return word;
}

// The use a link names for an address it loads ahead (preload, prefetch,
// modulepreload) by its "as" (none where it has none): a style sheet's
// source, a script's (a worker's and a worklet's too), or a page or a
// resource of its own media type (a document, a frame's page, an image,
// audio, video), like the elements that load them. Any other ("fetch", a
// font, a text track, a manifest, JSON, a kind the browser does not know,
// none) is read by whatever uses the data later, so its language cannot be
// told. A module preloaded is a script where "as" names nothing.
PlaceDataUse placeAheadUse(const std::optional<QString>& as, bool module) {
  const QString use = placeKeyword(as.value_or(QString()));
  if (module && use.isEmpty()) return PlaceDataUse::Script;
  if (use == QLatin1String("style")) return PlaceDataUse::Style;
  if (placeTagIs(use, {"script", "worker", "sharedworker", "serviceworker", "audioworklet", "paintworklet"}))
    return PlaceDataUse::Script;
  if (placeTagIs(use, {"document", "iframe", "frame", "image", "audio", "video"})) return PlaceDataUse::ByType;
  return PlaceDataUse::Unknown;
}

}  // namespace

// An address attribute. Each address of it (list) that holds a value is
// read by the scheme the skin begins it with. A "javascript:" address is a
// script: the browser percent-decodes what follows the scheme and runs it,
// so each value in it is written for its place in that script. A "data:"
// address is read by dataAddress for the use the attribute gives it. The
// attribute is then written whole at the page's writing, where the scheme
// of each address it holds is judged; a lone "javascript:" address needs
// no judging and is written as the attribute holds it.
void PlacePageReader::address(const QString& value, const std::vector<PlaceMark>& marks, const Place& p,
                              PlaceAddresses list, PlaceDataUse use) {
  // The scheme (lower case, with its ":") the skin begins the address that
  // starts at a with, before the value at start; "" where it gives none.
  const auto skinScheme = [&](qsizetype a, qsizetype start) {
    const QString read = placeAddressRead(QStringView(value).mid(a, start - a), false);
    return read.left(placeSchemeLength(read)).toLower();
  };
  const QLatin1String javascript("javascript:");
  Place script = p;
  script.language = Place::Language::Script;
  // The places of the values of a "javascript:" address (from a up to b),
  // each where the script's reader puts it in the script the browser runs.
  const auto scriptPlaces = [&](qsizetype a, qsizetype b) {
    const QString address = placeAddressRead(QStringView(value).mid(a, b - a), true);
    const QString text = QString::fromUtf8(QByteArray::fromPercentEncoding(address.mid(javascript.size()).toUtf8()));
    PlaceScriptReader reader;
    const std::vector<PlaceMark> inScript = placeMarks(text, prefix, count);
    const std::vector<Place> places = within(reader, text, inScript, script);
    QHash<int, Place> byIndex;
    for (size_t k = 0; k < inScript.size(); ++k) byIndex.insert(inScript[k].index, places[k]);
    return byIndex;
  };
  if (list == PlaceAddresses::One && skinScheme(0, marks.front().start) == javascript) {
    const QHash<int, Place> places = scriptPlaces(0, value.size());
    written(value, marks, PlaceEscape::Attribute, [&](const PlaceMark& m) { return places.value(m.index, script); });
    return;
  }
  Place q = p;
  q.address = true;
  auto text = std::make_shared<SkinPageText>();
  const PlaceWriter outer = out;
  out.text = text.get();
  // The text from from up to to, its values each a value of the address.
  qsizetype from = 0;
  size_t k = 0;
  const auto upTo = [&](qsizetype to) {
    std::vector<PlaceMark> in;
    for (; k < marks.size() && marks[k].start < to; ++k) in.push_back({marks[k].index, marks[k].start - from, marks[k].end - from});
    written(QStringView(value).mid(from, to - from), in, PlaceEscape::None, [&q](const PlaceMark&) { return q; });
    from = to;
  };
  // Each address of the list that holds a value and that the skin begins
  // with "javascript:" or "data:".
  size_t first = 0;  // the first mark of the address
  for (const auto& [a, b] : placeAddressSpans(value, list)) {
    while (first < marks.size() && marks[first].start < a) ++first;
    if (first == marks.size() || marks[first].start >= b) continue;
    const QString scheme = skinScheme(a, marks[first].start);
    if (scheme != javascript && scheme != QLatin1String("data:")) continue;
    upTo(a);
    std::vector<PlaceMark> in;
    for (; k < marks.size() && marks[k].start < b; ++k) in.push_back({marks[k].index, marks[k].start - a, marks[k].end - a});
    const QStringView address = QStringView(value).mid(a, b - a);
    if (scheme == javascript) {
      const QHash<int, Place> places = scriptPlaces(a, b);
      written(address, in, PlaceEscape::None, [&](const PlaceMark& m) { return places.value(m.index, script); });
    } else {
      dataAddress(address, in, q, use, false);
    }
    from = b;
  }
  upTo(value.size());
  out = outer;
  out.group(SkinPageText::Piece::Kind::Address, text);
  out.text->pieces.back().addresses = list;
}

// The use of a "data:" address in an attribute (attribute: the one whose
// rules the value takes; animated: an svg animation's value of it) of an
// element: the source of an HTML or svg script is script; a link's by each
// of its kinds: a style sheet's ("stylesheet") is CSS, and one the link loads
// ahead (preload, prefetch, modulepreload) is what its "as" names
// (placeAheadUse; a handler that then makes the link a style sheet's finds
// it read as CSS); a text track's is WebVTT, whose language cannot be told,
// and so is a manifest's. Where a link's kinds name a language and a page or
// an image, the language holds; read as two languages, or as one and as
// data that cannot be told, the data is neither for sure. The element an
// animation animates, a link whose kinds (or, loading ahead, whose "as") a
// value gives, and a script or style sheet whose encoding a value gives (or
// names UTF-16) cannot be told.
PlaceDataUse PlacePageReader::dataUse(const QString& attribute, bool animated, const QString& element,
                                      const QString& ns, const PlaceSibling& sibling) const {
  if (animated) return PlaceDataUse::Unknown;
  const bool html = ns == QLatin1String("html");
  PlaceDataUse use = PlaceDataUse::ByType;
  if (element == QLatin1String("script") &&
      ((html && attribute == QLatin1String("src")) ||
       (ns == QLatin1String("svg") && attribute.section(u':', -1) == QLatin1String("href")))) {
    use = PlaceDataUse::Script;
  } else if (html && element == QLatin1String("track") && attribute == QLatin1String("src")) {
    return PlaceDataUse::Unknown;
  } else if (html && element == QLatin1String("link") && attribute == QLatin1String("href")) {
    const QString rel = sibling("rel").value_or(QString());
    if (rel.contains(prefix)) return PlaceDataUse::Unknown;
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\n\\f\\r]+"));
    bool style = false, script = false;
    for (const QString& word : placeKeyword(rel).split(blanks, Qt::SkipEmptyParts)) {
      PlaceDataUse kind = PlaceDataUse::ByType;
      if (word == QLatin1String("stylesheet")) {
        kind = PlaceDataUse::Style;
      } else if (placeTagIs(word, {"preload", "prefetch", "modulepreload"})) {
        const std::optional<QString> as = sibling("as");
        if (as && as->contains(prefix)) return PlaceDataUse::Unknown;
        kind = placeAheadUse(as, word == QLatin1String("modulepreload"));
      } else if (word == QLatin1String("manifest")) {
        kind = PlaceDataUse::Unknown;
      }
      if (kind == PlaceDataUse::Unknown) return kind;
      style = style || kind == PlaceDataUse::Style;
      script = script || kind == PlaceDataUse::Script;
    }
    if (style && script) return PlaceDataUse::Unknown;
    if (style) use = PlaceDataUse::Style;
    if (script) use = PlaceDataUse::Script;
  }
  if (use == PlaceDataUse::ByType) return use;
  const QString charset = sibling("charset").value_or(QString());
  if (charset.contains(prefix) || placeUtf16Name(charset)) return PlaceDataUse::Unknown;
  return use;
}

// A "data:" address the skin begins (text: as the attribute holds it, or as
// a style hands it to the address parser), with a value where each of its
// marks stands, written into out. The skin's "data:" and media type up to
// the comma, a value there percent-encoded; then the data, up to the first
// "#", read for the address's use: a value in it for its place in the
// script, style sheet or page the data is (and the data written anew and
// encoded whole), percent-encoded in other data, left out in base64 data
// and where the use cannot be told; a value in the fragment after "#"
// percent-encoded. In a style (style) the skin's own text is written
// percent-encoded where a style's string or url() could not hold it.
void PlacePageReader::dataAddress(QStringView text, const std::vector<PlaceMark>& marks, const Place& q,
                                  PlaceDataUse use, bool style) {
  const auto literal = [&](QStringView s) {
    if (style) out.literal(placeStyleAddressEncoded(s, false));
    else out.literal(s);
  };
  // s with a value at each of its marks (at offset in text) for place.
  const auto withValues = [&](QStringView s, const std::vector<PlaceMark>& inS, qsizetype offset, const Place& place) {
    qsizetype from = 0;
    for (const PlaceMark& m : inS) {
      literal(s.mid(from, m.start - offset - from));
      add(m, place);
      Place w = place;
      w.afterReference = false;
      if (w.markup != Place::Markup::Dropped) out.value(m.index, w);
      from = m.end - offset;
    }
    literal(s.mid(from));
  };
  const qsizetype dataStart = text.indexOf(u':') + 1;
  qsizetype comma = text.indexOf(u',', dataStart);
  if (comma < 0) comma = text.size();
  QString type = text.mid(dataStart, comma - dataStart).toString().toLower();
  type.remove(u'\t').remove(u'\n').remove(u'\r');
  type = type.trimmed();
  Place percent = q;
  percent.percent = true;
  std::vector<PlaceMark> head, data;
  for (const PlaceMark& m : marks) (m.start < comma ? head : data).push_back(m);
  withValues(text.left(std::min(comma + 1, text.size())), head, 0, percent);
  const QStringView body = text.mid(std::min(comma + 1, text.size()));
  const QString mime = type.section(u';', 0, 0).trimmed();
  const bool base64 = type.endsWith(QLatin1String("base64"));
  const bool xmlType = XmlDataType(mime);
  // A value in the media type could make the data a page.
  const bool page = !head.empty() || xmlType || mime == QLatin1String("text/html");
  // The marks of the data where they stand in it, those of the data up to
  // the first "#" and those of the fragment after it.
  qsizetype hash = body.indexOf(u'#');
  if (hash < 0) hash = body.size();
  std::vector<PlaceMark> inData, inFragment;
  for (PlaceMark m : data) {
    m.start -= comma + 1;
    m.end -= comma + 1;
    if (m.start < hash) inData.push_back(m);
    else inFragment.push_back(m);
  }
  if (data.empty()) {
    literal(body);
    return;
  }
  const QStringView dataText = body.left(hash);
  const bool language = use == PlaceDataUse::Script || use == PlaceDataUse::Style;
  if (base64) {
    withValues(body, data, comma + 1, placeDropped());
    return;
  }
  if (inData.empty()) {
    literal(dataText);
  } else if (use == PlaceDataUse::Unknown) {
    withValues(dataText, inData, 0, placeDropped());
  } else if (!language && !page) {
    withValues(dataText, inData, 0, percent);
  } else {
    Place inPage = q;
    PlaceFindings inner;
    std::shared_ptr<const SkinPageText> innerText;
    if (language) {
      inPage.language = use == PlaceDataUse::Script ? Place::Language::Script : Place::Language::Style;
      // Data in UTF-16 is not read here as the browser reads it.
      if (!placeUtf16Name(placeTypeCharset(type)))
        innerText = languageData(dataText, hash == body.size(), use == PlaceDataUse::Script, q, inner);
    } else {
      inPage.language = Place::Language::Page;
      const QByteArray bytes = DataPercentDecoded(dataText);
      innerText = xmlType ? xmlPage(bytes, inner) : innerPage(QString::fromUtf8(bytes), inner);
    }
    addInPage(inData, inPage, inner);
    // Data that cannot be read is written as the skin wrote it, a blank for
    // each value.
    if (innerText) out.group(SkinPageText::Piece::Kind::Data, innerText);
    else literal(placeWithoutMarks(dataText.toString(), prefix, count, u" "));
  }
  withValues(body.mid(hash), inFragment, hash, percent);
}

// The data of a "data:" address that is a script's or a style sheet's source
// (data: its text in the address, with marks; end: it ends the address),
// read as the browser reads it and written anew: the script's or style's
// own reader tells where each value stands. None where the data cannot be
// read (UTF-16), or deeper than three pages and sources.
std::shared_ptr<const SkinPageText> PlacePageReader::languageData(QStringView data, bool end, bool script,
                                                                  const Place& place, PlaceFindings& inner) {
  if (depth >= 3) return nullptr;
  const QByteArray bytes = placeDataBytes(data, end);
  if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")) return nullptr;
  const QString decoded = QString::fromUtf8(bytes);
  auto text = std::make_shared<SkinPageText>();
  PlacePageReader page = innerReader(inner, *text);
  page.afterReference.clear();
  Place p = page.base(script ? Place::Markup::ScriptElement : Place::Markup::StyleElement,
                      script ? QStringLiteral("script") : QStringLiteral("style"), place.ns);
  p.language = script ? Place::Language::Script : Place::Language::Style;
  p.decoded = true;  // the attribute's references are decoded before the address is read
  p.inData = true;
  const std::vector<PlaceMark> marks = placeMarks(decoded, prefix, count);
  if (script) {
    PlaceScriptReader reader;
    const std::vector<Place> places = page.within(reader, decoded, marks, p);
    size_t next = 0;
    page.written(decoded, marks, PlaceEscape::None, [&](const PlaceMark&) { return places[next++]; });
  } else {
    PlaceStyleReader reader(prefix);
    page.style(reader, decoded, marks, p, PlaceEscape::None);
  }
  return text;
}

// An address of a style sheet that a style loads (@import): its text in the
// style as the style holds it, with marks (marks: where they stand in it).
// Where it is a "data:" address the skin begins, its pieces are written into
// pieces as dataAddress writes them for a style sheet's source, and true is
// returned; false for any other address. Where the address began before the
// text the reader has (clipped: another node of the element), it cannot be
// read: its values are left out.
bool PlacePageReader::styleSheetAddress(QStringView address, const std::vector<PlaceMark>& marks, const Place& place,
                                        bool clipped, SkinPageText& pieces) {
  const PlaceWriter outer = out;
  out.text = &pieces;
  if (clipped) {
    for (const PlaceMark& m : marks) add(m, placeDropped());
    out.literal(placeWithoutMarks(address.toString(), prefix, count));
    out = outer;
    return true;
  }
  // The address as the style hands it to the address parser.
  const QString read = placeAddressRead(placeStyleDecoded(address), true);
  const std::vector<PlaceMark> inRead = placeMarks(read, prefix, count);
  const QString skinStart = placeAddressRead(QStringView(read).left(inRead.empty() ? 0 : inRead.front().start), false);
  const bool data = skinStart.left(placeSchemeLength(skinStart)).toLower() == QLatin1String("data:");
  if (data) dataAddress(read, inRead, place, PlaceDataUse::Style, true);
  out = outer;
  return data;
}

}  // namespace skin_places
