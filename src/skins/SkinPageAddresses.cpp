#include <QHash>

#include "skins/SkinPageReader.h"
#include "skins/SkinPlaceChars.h"

namespace skin_places {

// An address attribute. A "javascript:" address the skin begins is a script;
// any other is written whole at the page's writing, where the scheme of each
// address it holds (list) is judged. In a "data:" address the skin begins, a
// value in the data of a page (HTML, or svg and XML read as XML) is written
// for its place in that page; any other value there percent-encoded. The
// data ends at the first "#" (after it, the address's fragment).
void PlacePageReader::address(const QString& value, const std::vector<PlaceMark>& marks, const Place& p,
                              PlaceAddresses list) {
  const QString skinStart = placeAddressRead(QStringView(value).left(marks.front().start), false);
  const qsizetype scheme = placeSchemeLength(skinStart);
  const QString schemeName = skinStart.left(scheme).toLower();
  if (schemeName == QLatin1String("javascript:")) {
    QString address = placeAddressRead(value, true);
    const QString script = QString::fromUtf8(QByteArray::fromPercentEncoding(address.mid(11).toUtf8()));
    Place q = p;
    q.language = Place::Language::Script;
    PlaceScriptReader reader;
    const std::vector<PlaceMark> inScript = placeMarks(script, prefix, count);
    const std::vector<Place> places = within(reader, script, inScript, q);
    QHash<int, Place> byIndex;
    for (size_t k = 0; k < inScript.size(); ++k) byIndex.insert(inScript[k].index, places[k]);
    written(value, marks, PlaceEscape::Attribute, [&](const PlaceMark& m) { return byIndex.value(m.index, q); });
    return;
  }
  Place q = p;
  q.address = true;
  auto text = std::make_shared<SkinPageText>();
  const PlaceWriter outer = out;
  out.text = text.get();
  if (schemeName != QLatin1String("data:")) {
    written(value, marks, PlaceEscape::None, [&q](const PlaceMark&) { return q; });
  } else {
    // The skin's "data:" and media type up to the comma; a value there
    // percent-encoded. Then the data.
    const qsizetype dataStart = value.indexOf(u':') + 1;
    qsizetype comma = value.indexOf(u',', dataStart);
    if (comma < 0) comma = value.size();
    const QString type = value.mid(dataStart, comma - dataStart).trimmed().toLower();
    Place percent = q;
    percent.percent = true;
    std::vector<PlaceMark> head, data;
    for (const PlaceMark& m : marks) (m.start < comma ? head : data).push_back(m);
    const QStringView headText = QStringView(value).left(std::min(comma + 1, value.size()));
    written(headText, head, PlaceEscape::None, [&percent](const PlaceMark&) { return percent; });
    const QString body = value.mid(comma + 1);
    const QString mime = type.section(u';', 0, 0).trimmed();
    const bool base64 = type.endsWith(QLatin1String("base64"));
    const bool xmlType = XmlDataType(mime);
    // A value in the media type could make the data a page.
    const bool page = !head.empty() || xmlType || mime == QLatin1String("text/html");
    // The marks of the data where they stand in it, those of the page (up to
    // the first "#") and those of the fragment after it.
    qsizetype hash = body.indexOf(u'#');
    if (hash < 0) hash = body.size();
    std::vector<PlaceMark> inBody, inPageText, inFragment;
    for (PlaceMark m : data) {
      m.start -= comma + 1;
      m.end -= comma + 1;
      inBody.push_back(m);
      if (m.start < hash) {
        inPageText.push_back(m);
      } else {
        m.start -= hash;
        m.end -= hash;
        inFragment.push_back(m);
      }
    }
    if (data.empty() || comma >= value.size()) {
      out.literal(body);
    } else if (base64 || !page) {
      written(body, inBody, PlaceEscape::None, [&](const PlaceMark&) { return base64 ? placeDropped() : percent; });
    } else {
      const QString pageText = body.left(hash);
      if (!inPageText.empty()) {
        Place inPage = q;
        inPage.language = Place::Language::Page;
        PlaceFindings inner(count);
        const QByteArray bytes = DataPercentDecoded(pageText);
        std::shared_ptr<const SkinPageText> innerText =
            xmlType ? xmlPage(bytes, inner) : innerPage(QString::fromUtf8(bytes), inner);
        addInPage(inPageText, inPage, inner);
        // A page that cannot be read is written as the skin wrote it, a blank
        // for each value.
        if (innerText) out.group(SkinPageText::Piece::Kind::Data, innerText);
        else out.literal(placeWithoutMarks(pageText, prefix, count, u" "));
      } else {
        out.literal(pageText);
      }
      written(QStringView(body).mid(hash), inFragment, PlaceEscape::None, [&percent](const PlaceMark&) { return percent; });
    }
  }
  out = outer;
  out.group(SkinPageText::Piece::Kind::Address, text);
  out.text->pieces.back().addresses = list;
}

}  // namespace skin_places
