#pragma once
// The classes of characters the readers of a skin's page (SkinPageReader.h)
// and its escapers (SkinValueEscapes.h) go by: ASCII only, whatever the
// locale.
#include <QChar>
#include <QString>
#include <initializer_list>

namespace skin_places {

// A blank of HTML, CSS and the address parser: space, tab, line feed, form
// feed, carriage return.
inline bool placeHtmlBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }
inline bool placeAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool placeAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool placeHexDigit(QChar c) {
  return placeAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
inline QChar placeLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

// Appends code in upper-case hexadecimal, at least digits long.
inline void placeHex(QString& out, uint code, int digits) {
  out += QString::number(code, 16).toUpper().rightJustified(digits, u'0');
}

// Whether name is one of names.
inline bool placeTagIs(const QString& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

}  // namespace skin_places
