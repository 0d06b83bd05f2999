#include "skins/SkinAddressRule.h"

#include "skins/SkinPlaceChars.h"

namespace skin_places {

// The attributes of HTML and svg whose value the browser reads as an address
// or a list of them (the obsolete ones too), and how the list is written.
bool placeAddressAttribute(const QString& name, PlaceAddresses* list) {
  PlaceAddresses kind = PlaceAddresses::One;
  if (placeTagIs(name, {"srcset", "imagesrcset"})) kind = PlaceAddresses::Candidates;
  else if (placeTagIs(name, {"ping", "itemtype", "attributionsrc"})) kind = PlaceAddresses::Words;
  else if (name == QLatin1String("archive")) kind = PlaceAddresses::WordsCommas;
  else if (!placeTagIs(name, {"href", "src", "action", "formaction", "data", "poster", "background", "xlink:href",
                              "cite", "longdesc", "manifest", "codebase", "classid", "icon", "itemid", "lowsrc",
                              "dynsrc", "profile", "usemap", "xml:base"}))
    return false;
  if (list) *list = kind;
  return true;
}


namespace {

bool placeSlash(QChar c) { return c == u'/' || c == u'\\'; }

}  // namespace

// An address (references decoded) as the address parser reads it: tabs and
// line ends dropped, blanks and controls at its start (and, with end, at its
// end) stripped.
QString placeAddressRead(QStringView text, bool end) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c != u'\t' && c != u'\n' && c != u'\r') out += c;
  qsizetype a = 0, b = out.size();
  while (a < b && out[a].unicode() <= 0x20) ++a;
  while (end && b > a && out[b - 1].unicode() <= 0x20) --b;
  return out.mid(a, b - a);
}

// The length of the scheme and its ":" at the start of an address so read, or 0.
qsizetype placeSchemeLength(QStringView v) {
  if (v.isEmpty() || !placeAsciiLetter(v[0])) return 0;
  for (qsizetype k = 1; k < v.size(); ++k) {
    const QChar c = v[k];
    if (c == u':') return k + 1;
    if (!(placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.')) return 0;
  }
  return 0;
}

// Whether the start of an address (so read) settles what it is before any
// value: it gives the scheme itself, or no text after it can give it one or a
// host of its own.
bool placeStartSettles(QStringView v) {
  if (v.isEmpty()) return false;
  if (placeSchemeLength(v) > 0) return true;
  if (placeAsciiLetter(v[0])) {
    for (const QChar c : v)
      if (!(placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.')) return true;
    return false;
  }
  if (placeSlash(v[0])) return v.size() >= 2 && !placeSlash(v[1]);
  return true;
}

// Whether a whole address (so read) has a scheme or a host of its own.
bool placeAddressLeaves(QStringView v) {
  return placeSchemeLength(v) > 0 || (v.size() >= 2 && placeSlash(v[0]) && placeSlash(v[1]));
}

namespace {

// The refresh's address in its content (text as the page reads it): after
// the delay and its separator, an optional "url=" and quote.
std::vector<std::pair<qsizetype, qsizetype>> placeRefreshAddress(QStringView t) {
  const qsizetype n = t.size();
  qsizetype k = 0;
  const auto blanks = [&] {
    while (k < n && placeHtmlBlank(t[k])) ++k;
  };
  const auto letter = [&](char16_t c) {
    if (k < n && placeLower(t[k]) == QChar(c)) {
      ++k;
      return true;
    }
    return false;
  };
  blanks();
  const qsizetype digits = k;
  while (k < n && placeAsciiDigit(t[k])) ++k;
  if (k == digits && !(k < n && t[k] == u'.')) return {};
  while (k < n && (placeAsciiDigit(t[k]) || t[k] == u'.')) ++k;
  if (k >= n || !(t[k] == u';' || t[k] == u',' || placeHtmlBlank(t[k]))) return {};
  blanks();
  if (k < n && (t[k] == u';' || t[k] == u',')) {
    ++k;
    blanks();
  }
  if (k >= n) return {};
  const qsizetype remainder = k;
  bool quotes = true;
  if (letter(u'u')) {
    quotes = false;
    if (letter(u'r') && letter(u'l')) {
      blanks();
      if (k < n && t[k] == u'=') {
        ++k;
        blanks();
        quotes = true;
      }
    }
  }
  if (!quotes) return {{remainder, n}};
  QChar quote;
  if (k < n && (t[k] == u'\'' || t[k] == u'"')) quote = t[k++];
  qsizetype end = quote.isNull() ? -1 : t.indexOf(quote, k);
  return {{k, end < 0 ? n : end}};
}

}  // namespace

// Where each address of an address attribute's text (as the page reads it)
// begins and ends, as the browser splits the list.
std::vector<std::pair<qsizetype, qsizetype>> placeAddressSpans(QStringView t, PlaceAddresses list) {
  using Addresses = PlaceAddresses;
  const qsizetype n = t.size();
  std::vector<std::pair<qsizetype, qsizetype>> spans;
  switch (list) {
    case Addresses::One: spans.emplace_back(0, n); break;
    case Addresses::Refresh: spans = placeRefreshAddress(t); break;
    case Addresses::Words:
    case Addresses::WordsCommas:
      for (qsizetype k = 0; k < n;) {
        const auto apart = [&](QChar c) { return placeHtmlBlank(c) || (list == Addresses::WordsCommas && c == u','); };
        while (k < n && apart(t[k])) ++k;
        const qsizetype a = k;
        while (k < n && !apart(t[k])) ++k;
        if (k > a) spans.emplace_back(a, k);
      }
      break;
    case Addresses::Items:
      for (qsizetype k = 0; k <= n; ++k) {
        qsizetype a = k;
        while (k < n && t[k] != u';') ++k;
        while (a < k && placeHtmlBlank(t[a])) ++a;
        if (k > a) spans.emplace_back(a, k);
      }
      break;
    case Addresses::Candidates:
      // Each candidate: blanks and commas, the address (its last commas
      // not), then descriptors up to a comma outside brackets.
      for (qsizetype k = 0;;) {
        while (k < n && (placeHtmlBlank(t[k]) || t[k] == u',')) ++k;
        if (k >= n) break;
        const qsizetype a = k;
        while (k < n && !placeHtmlBlank(t[k])) ++k;
        qsizetype b = k;
        while (b > a && t[b - 1] == u',') --b;
        spans.emplace_back(a, b);
        if (b < k) continue;
        for (bool bracket = false; k < n; ++k) {
          if (bracket) bracket = t[k] != u')';
          else if (t[k] == u'(') bracket = true;
          else if (t[k] == u',') {
            ++k;
            break;
          }
        }
      }
      break;
  }
  return spans;
}

}  // namespace skin_places
