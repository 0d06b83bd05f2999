/*
 * Builds two ordered dictionaries once, on first use, and converts text with them. Both directions
 * start from one shared, constant set of tables, so a change to the table constructor affects
 * encoding, decoding and the key lists together. Encoding looks up each UTF-16 unit in indexes
 * derived from the character table, while decoding cuts out candidate spans and looks them up in
 * the entity table.
 */
#include "core/XMLEntities.h"

#include <array>

void EntityTable::insert(const QString& key, const QString& value) {
  // The first value for a key wins; a repeat changes neither its value nor its place.
  if (index_.contains(key)) return;
  // Must run before the append: the size at this moment is the position the new entry will get.
  index_.insert(key, entries_.size());
  entries_.append({key, value});
}

QString EntityTable::value(const QString& key) const {
  const auto it = index_.constFind(key);
  return it == index_.constEnd() ? QString() : entries_.at(*it).second;
}

QStringList EntityTable::keys() const {
  QStringList k;
  k.reserve(entries_.size());
  for (const auto& e : entries_) k.append(e.first);
  return k;
}

namespace {

// The Windows-1252 codes from 128 to 159 whose characters the tables hold.
struct W1252 {
  int code;
  char16_t ch;
};
constexpr std::array<W1252, 22> kW = {{{128, 0x20AC}, {131, 0x0192}, {132, 0x201E}, {133, 0x2026}, {134, 0x2020},
                                       {135, 0x2021}, {136, 0x02C6}, {137, 0x2030}, {138, 0x0160}, {139, 0x2039},
                                       {140, 0x0152}, {142, 0x017D}, {145, 0x2018}, {146, 0x2019}, {147, 0x201C},
                                       {148, 0x201D}, {149, 0x2022}, {153, 0x2122}, {154, 0x0161}, {155, 0x203A},
                                       {156, 0x0153}, {158, 0x017E}}};

QString ref(int n) { return QStringLiteral("&#") + QString::number(n) + QLatin1Char(';'); }
QString ch(char16_t c) { return QString(QChar(c)); }

struct Tables {
  EntityTable toChar;
  EntityTable toEntity;
  // Fast lookup for encoding: the entity of a UTF-16 unit, null when none.
  QHash<char16_t, QString> encode;
  std::array<QString, 256> encodeLow;

  Tables() {
    toChar.insert(QStringLiteral("&amp;"), QStringLiteral("&"));
    toChar.insert(QStringLiteral("&apos;"), QStringLiteral("'"));
    toChar.insert(QStringLiteral("&quot;"), QStringLiteral("\""));
    for (int n = 123; n <= 126; ++n) toChar.insert(ref(n), ch(char16_t(n)));
    for (const W1252& w : kW) toChar.insert(ref(w.code), ch(w.ch));
    for (int n = 161; n <= 255; ++n) toChar.insert(ref(n), ch(char16_t(n)));
    // These six also decode by their Unicode number, so "&#138;" and "&#352;" both give U+0160.
    // Encoding writes the kW form, "&#138;".
    for (char16_t c : {u'\u0161', u'\u0160', u'\u0153', u'\u0152', u'\u0178', u'\u0192'}) toChar.insert(ref(c), ch(c));
    toChar.insert(QStringLiteral("&lt;"), QStringLiteral("<"));
    toChar.insert(QStringLiteral("&gt;"), QStringLiteral(">"));

    toEntity.insert(QStringLiteral("&"), QStringLiteral("&amp;"));
    toEntity.insert(QStringLiteral("'"), QStringLiteral("&apos;"));
    toEntity.insert(QStringLiteral("\""), QStringLiteral("&quot;"));
    toEntity.insert(ch(0x16), QStringLiteral("-"));
    for (int n = 123; n <= 126; ++n) toEntity.insert(ch(char16_t(n)), ref(n));
    for (const W1252& w : kW) toEntity.insert(ch(w.ch), ref(w.code));
    for (int n = 161; n <= 255; ++n) toEntity.insert(ch(char16_t(n)), ref(n));
    // kW has no entry for code 159, so this character is written by its Unicode number, as
    // "&#376;".
    toEntity.insert(ch(0x0178), ref(0x0178));
    toEntity.insert(QStringLiteral("<"), QStringLiteral("&lt;"));
    toEntity.insert(QStringLiteral(">"), QStringLiteral("&gt;"));

    // Each key is a single UTF-16 unit, so its first unit is the whole key. A longer key would be
    // filed under its first unit alone.
    for (const auto& e : toEntity.entries()) {
      const char16_t c = e.first.at(0).unicode();
      if (c < 256)
        encodeLow[c] = e.second;
      else
        encode.insert(c, e.second);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

const EntityTable& EntityToChar() { return tables().toChar; }
const EntityTable& CharToEntity() { return tables().toEntity; }
void InitXMLEntities() { (void)tables(); }

QString XMLEncode(const QString& text) {
  const Tables& t = tables();
  QString out;
  out.reserve(text.size() + text.size() / 8 + 8);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const QString* entity = nullptr;
    if (u < 256) {
      // A null string marks a unit without an entity. Surrogate halves are not keys either, so
      // pairs pass through intact.
      if (!t.encodeLow[u].isNull()) entity = &t.encodeLow[u];
    } else {
      const auto it = t.encode.constFind(u);
      if (it != t.encode.constEnd()) entity = &*it;
    }
    if (entity)
      out += *entity;
    else
      out += c;
  }
  // Has to follow the loop, which would turn the "&" of these references into "&amp;". A lone CR
  // or LF stays as it is.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("&#13;&#10;"));
  return out;
}

QString XMLDecodeEntities(const QString& text) {
  const EntityTable& table = tables().toChar;
  qsizetype amp = text.indexOf(QLatin1Char('&'));
  if (amp < 0) return text;
  QString out;
  out.reserve(text.size());
  // Start of the source text not yet written; spans that match no key are copied later with the
  // text around them.
  qsizetype copied = 0;
  while (amp >= 0) {
    const qsizetype semi = text.indexOf(QLatin1Char(';'), amp);
    // After a failed lookup the search resumes one unit on, so in "&&amp;" the span at 0 fails,
    // the one at 1 matches, and the result is "&&".
    qsizetype next = amp + 1;
    // Six units is the length of the longest keys, such as "&quot;" and "&#353;".
    if (semi >= 0 && semi - amp + 1 <= 6) {
      const QString c = table.value(text.mid(amp, semi - amp + 1));
      if (!c.isNull()) {
        out += QStringView(text).mid(copied, amp - copied);
        out += c;
        copied = semi + 1;
        next = semi + 1;
      }
    }
    amp = text.indexOf(QLatin1Char('&'), next);
  }
  out += QStringView(text).mid(copied);
  return out;
}
