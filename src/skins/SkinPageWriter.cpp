#include <QRegularExpression>
#include <QString>
#include <vector>

#include "skins/SkinAddressRule.h"
#include "skins/SkinDataPage.h"
#include "skins/SkinPlaceChars.h"
#include "skins/SkinStyleReader.h"
#include "skins/SkinValueEscapes.h"
#include "skins/SkinValuePlaces.h"

namespace skin_places {

namespace {

// Whether a text is a plain CSS colour and nothing else: "#" and 3, 4, 6 or
// 8 hexadecimal digits, or rgb(), rgba(), hsl() or hsla() of plain numbers
// and percentages (its name in any case), or a word of letters (a colour's
// keyword, as StyleValueText writes it too).
bool placePlainColour(const QString& text) {
  static const QString number = QStringLiteral("[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)%?");
  static const QRegularExpression colour(
      QRegularExpression::anchoredPattern(QStringLiteral("#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})|[a-z]+|"
                                                         "(?:rgba?|hsla?)\\( *N(?: *, *N){2}(?: *, *N)? *\\)|"
                                                         "(?:rgba?|hsla?)\\( *N(?: +N){2}(?: */ *N)? *\\)")
                                              .replace(u'N', number)),
      QRegularExpression::CaseInsensitiveOption);
  return colour.match(text).hasMatch();
}

// What a script or style reads of a value written at the place.
QString placeLanguageText(const QString& value, const Place& place, bool script) {
  if (place.language == Place::Language::Style) {
    const QString text = HtmlAttributeText(value);
    // In a style sheet's "data:" address, outside its data.
    if (place.percent) return placePercentEncoded(text);
    if (place.colour && place.within == Place::Within::Code && placePlainColour(text)) return text;
    return StyleValueText(text);
  }
  if (script && place.within == Place::Within::Code) return value;
  const QString text = ScriptValueText(place.decoded ? HtmlAttributeText(value) : value);
  if (place.within != Place::Within::Code) return text;
  // Outside any string: one string. Its first character is escaped too, so
  // that in a string after all (a misjudged spot) its text is no keyword.
  if (text.isEmpty() || text[0] == u'\\') return u'"' + text + u'"';
  const qsizetype first = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
  QString out = QStringLiteral("\"");
  for (qsizetype k = 0; k < first; ++k) {
    out += QLatin1String("\\u");
    placeHex(out, text[k].unicode(), 4);
  }
  return out + text.mid(first) + u'"';
}

// A form that begins with a letter or digit after the skin's "&" and
// letters: its first character as a reference, so it finishes none.
QString placeAfterReference(QString form, const Place& place) {
  if (place.afterReference && !form.isEmpty() &&
      (placeAsciiLetter(form[0]) || placeAsciiDigit(form[0])))
    form.replace(0, 1, QLatin1String("&#") + QString::number(form[0].unicode()) + u';');
  return form;
}

QString placeForm(const QString& value, const Place& place, bool script) {
  switch (place.markup) {
    case Place::Markup::TagName:
    case Place::Markup::AttributeName:
    case Place::Markup::Dropped: return QString();
    case Place::Markup::Text:
      if (place.xml) return placeXmlText(value, false);
      return placeAfterReference(SkinValueAsText(value), place);
    case Place::Markup::EscapableRawText:
      return placeAfterReference(placeMarkupText(value, false, false), place);
    case Place::Markup::RawText: {
      // Nothing but its end tag ends raw text, and it shows references as
      // they are: only "<", ">" and "]" go on one.
      QString out = value;
      out.replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;")).replace(u']', QLatin1String("&#93;"));
      return out;
    }
    case Place::Markup::Comment: {
      // In XML a comment may not hold "--": an empty value leaves a blank
      // between the skin's dashes.
      const QString form = placeMarkupText(value, false, false);
      return place.xml && form.isEmpty() ? QStringLiteral(" ") : form;
    }
    case Place::Markup::ScriptElement:
    case Place::Markup::StyleElement: {
      const QString text = placeLanguageText(value, place, script);
      // In a "data:" address the data is encoded whole.
      if (!place.decoded || place.inData) return text;
      // Inside svg or math the page decodes the text first.
      return placeAfterReference(placeEscaped(text, PlaceEscape::Text, place.xml), place);
    }
    case Place::Markup::Attribute:
      // The data of a "data:" address: a page, a script or a style sheet.
      if (place.address && place.inner)
        return placeAttributeEscaped(placeDataEncoded(placeForm(value, *place.inner, script)), place.quote);
      switch (place.language) {
        case Place::Language::Page: {
          const QString inner = place.inner ? placeForm(value, *place.inner, script) : QString();
          return placeAfterReference(placeAttributeEscaped(inner, place.quote), place);
        }
        case Place::Language::Script:
        case Place::Language::Style:
          return placeAfterReference(placeAttributeEscaped(placeLanguageText(value, place, script), place.quote), place);
        case Place::Language::None: break;
      }
      if (place.address) {
        // An address's text, its references decoded, written for the
        // attribute (the export finds the program's own addresses in the
        // pages it writes); the whole address is judged where it is written.
        const QString text = HtmlAttributeText(value);
        return placeAttributeEscaped(place.percent ? placePercentEncoded(text) : text, place.quote ? place.quote : u'"');
      }
      if (place.xml) return placeXmlText(value, true);
      return placeAfterReference(placeMarkupText(value, false, !place.quote), place);
  }
  return QString();
}

// Writes a page's pieces; for an address, its text as the browser reads it
// too (references decoded), and where its first value not of the program's
// own comes (-1: none).
struct PlacePageOut {
  const std::vector<const SkinValue*>& values;
  QString out;
  QString read;
  qsizetype firstValue = -1;

  void write(const SkinPageText& page) {
    for (const SkinPageText::Piece& p : page.pieces) {
      switch (p.kind) {
        case SkinPageText::Piece::Kind::Literal: out += p.text; break;
        case SkinPageText::Piece::Kind::Value: {
          const SkinValue* v = size_t(p.value) < values.size() ? values[size_t(p.value)] : nullptr;
          if (v) out += placeForm(v->text, p.place, v->script);
          break;
        }
        case SkinPageText::Piece::Kind::Srcdoc: out += placeAttributeEscaped(written(*p.inner), u'"'); break;
        case SkinPageText::Piece::Kind::Data: out += data(*p.inner); break;
        case SkinPageText::Piece::Kind::Address: out += address(p); break;
        case SkinPageText::Piece::Kind::StyleAddress: out += styleAddress(p); break;
      }
    }
  }
  QString written(const SkinPageText& page) const {
    PlacePageOut inner{values, {}, {}, -1};
    inner.write(page);
    return inner.out;
  }
  // The page of a "data:" address, percent-encoded.
  QString data(const SkinPageText& page) const {
    return placeDataEncoded(page.xml ? XmlPageCharacters(written(page)) : written(page));
  }
  // An address attribute: its skin's text (references decoded) and values,
  // escaped for the attribute; each address it holds after "./" where a
  // value would give its scheme or host, or where it is a "javascript:"
  // address that holds a value not in a script's form (values that split
  // the list where the skin's text did not).
  QString address(const SkinPageText::Piece& group) const {
    QString text, read;
    // Where the values not of the program's own stand in read, and those
    // not written for a place in a script.
    std::vector<std::pair<qsizetype, qsizetype>> ofValues, noScript;
    for (const SkinPageText::Piece& p : group.inner->pieces) {
      QString piece;
      switch (p.kind) {
        case SkinPageText::Piece::Kind::Literal: piece = p.text; break;
        case SkinPageText::Piece::Kind::Value: {
          const SkinValue* v = size_t(p.value) < values.size() ? values[size_t(p.value)] : nullptr;
          if (!v) break;
          // In a "javascript:" address of a list, for its place in the
          // script: letters, digits and escapes (a script of the program's
          // too), so the list is split where the skin splits it.
          if (p.place.language == Place::Language::Script) piece = placeLanguageText(v->text, p.place, false);
          else piece = HtmlAttributeText(v->text);
          if (p.place.percent) piece = placePercentEncoded(piece);
          if (!v->own) ofValues.emplace_back(read.size(), read.size() + piece.size());
          if (p.place.language != Place::Language::Script) noScript.emplace_back(read.size(), read.size() + piece.size());
          break;
        }
        case SkinPageText::Piece::Kind::Data: piece = data(*p.inner); break;
        case SkinPageText::Piece::Kind::Srcdoc:
        case SkinPageText::Piece::Kind::Address:
        case SkinPageText::Piece::Kind::StyleAddress: piece = written(*p.inner); break;
      }
      read += piece;
      text += placeAttributeEscaped(piece, u'"');
    }
    if (ofValues.empty() && noScript.empty()) return text;
    // Where "./" goes: before each address whose scheme or host a value
    // gives, and each "javascript:" address a value not in a script's form
    // stands in.
    std::vector<qsizetype> relative;
    size_t v = 0, w = 0;
    for (const auto& [a, b] : placeAddressSpans(read, group.addresses)) {
      const QString whole = placeAddressRead(QStringView(read).mid(a, b - a), true);
      while (w < noScript.size() && noScript[w].second <= a) ++w;
      if (w < noScript.size() && noScript[w].first < b &&
          whole.left(placeSchemeLength(whole)).compare(QLatin1String("javascript:"), Qt::CaseInsensitive) == 0) {
        relative.push_back(a);
        continue;
      }
      while (v < ofValues.size() && ofValues[v].second <= a && ofValues[v].first < a) ++v;
      if (v == ofValues.size() || ofValues[v].first > b) continue;
      const qsizetype first = std::max(a, ofValues[v].first);
      if (!placeStartSettles(placeAddressRead(QStringView(read).mid(a, first - a), false)) &&
          placeAddressLeaves(whole))
        relative.push_back(a);
    }
    if (relative.empty()) return text;
    QString out;
    qsizetype from = 0;
    for (const qsizetype at : relative) {
      out += placeAttributeEscaped(read.mid(from, at - from), u'"') + QLatin1String("./");
      from = at;
    }
    return out + placeAttributeEscaped(read.mid(from), u'"');
  }
  // An address a style reads: the style's text and values as written, after
  // "./" where a value would give it its scheme or host (the style's escapes
  // decoded).
  QString styleAddress(const SkinPageText::Piece& group) const {
    // In the data of a "data:" address the data is encoded whole.
    const PlaceEscape escape = group.place.inData                             ? PlaceEscape::None
                               : group.place.markup == Place::Markup::Attribute ? PlaceEscape::Attribute
                               : group.place.decoded                          ? PlaceEscape::Text
                                                                              : PlaceEscape::None;
    QString text, read;
    qsizetype first = -1;
    for (const SkinPageText::Piece& p : group.inner->pieces) {
      if (p.kind == SkinPageText::Piece::Kind::Literal) {
        text += placeEscaped(p.text, escape, group.place.xml);
        read += placeStyleDecoded(p.text);
      } else if (p.kind == SkinPageText::Piece::Kind::Value) {
        const SkinValue* v = size_t(p.value) < values.size() ? values[size_t(p.value)] : nullptr;
        if (!v) continue;
        if (!v->own && first < 0) first = read.size();
        const QString form = placeForm(v->text, p.place, v->script);
        text += form;
        read += p.place.percent ? form : HtmlAttributeText(v->text);
      } else if (p.kind == SkinPageText::Piece::Kind::Data) {
        // A style sheet's data, written anew.
        const QString data = placeStyleAddressEncoded(written(*p.inner), true);
        text += data;
        read += data;
      }
    }
    if (first >= 0 && !placeStartSettles(placeAddressRead(QStringView(read).left(first), false)) &&
        placeAddressLeaves(placeAddressRead(read, true)))
      return QLatin1String("./") + text;
    return text;
  }
};

}  // namespace

}  // namespace skin_places

QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script) {
  return skin_places::placeForm(value, place, script);
}

QString WriteSkinPage(const SkinPageText& page, const std::vector<const SkinValue*>& values) {
  skin_places::PlacePageOut out{values, {}, {}, -1};
  out.write(page);
  return out.out;
}
