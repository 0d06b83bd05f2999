/*
 * Reads style text one character at a time and notes where strings, comments and loaded addresses
 * lie. step deals with strings, comments and the inside of an unquoted url itself and passes the
 * rest to code, which gathers names; endWord then decides whether a finished name makes the coming
 * text an address. The state lasts between calls of feed, so a text may come in pieces.
 * placeStyleDecoded uses none of that state and takes a whole text.
 */
#include "skins/SkinStyleReader.h"

#include "skins/SkinPlaceChars.h"

namespace skin_places {

void PlaceStyleReader::feed(QStringView text) {
  for (const QChar c : text) {
    step(c);
    // pos_ moves on after step, so inside step and whatever it calls, pos_ is the index of c
    // itself.
    ++pos_;
  }
}

Place::Within PlaceStyleReader::within() const {
  switch (state_) {
    case Code: return Place::Within::Code;
    case Single:
    case Double: return Place::Within::Quoted;
    case Comment: return Place::Within::Comment;
    case UrlStart:
    case Url: return Place::Within::Url;
  }
  return Place::Within::Code;
}

qsizetype PlaceStyleReader::addressStart() const {
  if (state_ == UrlStart) return pos_;
  return (state_ == Url || state_ == Single || state_ == Double) ? addressStart_ : -1;
}

// The range is half open, since pos_ is at the closing character: in "url(a.png)" the address runs
// from 4 to 9. A string that is no address has -1 here and leaves no entry.
void PlaceStyleReader::endAddress() {
  if (addressStart_ >= 0) addresses_.push_back({addressStart_, pos_, sheet_});
  addressStart_ = -1;
}

void PlaceStyleReader::openString(State quote) {
  // The string of "url(": its address is a style sheet's where the url's is.
  const bool url = state_ == UrlStart;
  state_ = quote;
  escaped_ = false;
  const QString f = functions_.empty() ? QString() : functions_.back();
  const bool address = importing_ || f == QLatin1String("url") || f == QLatin1String("src") ||
                       f == QLatin1String("image-set") || f == QLatin1String("-webkit-image-set");
  addressStart_ = address ? pos_ + 1 : -1;
  // For "@import url(" endWord has already moved importing_ into sheet_, so the url's string keeps
  // sheet_; any other string sets it afresh.
  sheet_ = importing_ || (url && sheet_);
  importing_ = false;
}

void PlaceStyleReader::endWord(QChar c) {
  QString w = word_.toLower();
  // "url" counts below both as the function and, after "@", as an import, so this one replacement
  // covers both.
  if (!marks_.isEmpty() && w.contains(marks_)) w = QStringLiteral("url");
  if (c == u'(') {
    functions_.push_back(atWord_ ? QString() : w);
    if (!atWord_ && w == QLatin1String("url")) {
      state_ = UrlStart;
      sheet_ = importing_;
      importing_ = false;
    }
  } else if (atWord_ && !w.isEmpty()) {
    importing_ = w == QLatin1String("import") || w == QLatin1String("url");
  }
  word_.clear();
  atWord_ = false;
}

void PlaceStyleReader::step(QChar c) {
  if (slash_) {
    slash_ = false;
    if (c == u'*' && state_ == Code) {
      state_ = Comment;
      star_ = false;
      return;
    }
  }
  switch (state_) {
    case Code: code(c); break;
    case Single:
    case Double:
      if (escaped_) escaped_ = false;
      else if (c == u'\\') escaped_ = true;
      else if (c == (state_ == Single ? u'\'' : u'"') || lineEnd(c)) {
        state_ = Code;
        endAddress();
      }
      break;
    case Comment:
      if (star_ && c == u'/') state_ = Code;
      star_ = c == u'*';
      break;
    case UrlStart:
      if (placeHtmlBlank(c)) break;
      if (c == u'"') openString(Double);
      else if (c == u'\'') openString(Single);
      else if (c == u')') {
        state_ = Code;
        if (!functions_.empty()) functions_.pop_back();
      } else {
        state_ = Url;
        addressStart_ = pos_;
        // The address may begin with a backslash; the character after it, even a ")", is then part
        // of the address.
        escaped_ = c == u'\\';
      }
      break;
    case Url:
      if (escaped_) escaped_ = false;
      else if (c == u'\\') escaped_ = true;
      else if (c == u')') {
        endAddress();
        state_ = Code;
        if (!functions_.empty()) functions_.pop_back();
      }
      break;
  }
}

void PlaceStyleReader::code(QChar c) {
  if (hexDigits_ > 0) {
    // A hexadecimal escape in a name: up to six digits and one blank.
    if (placeHexDigit(c) && hexDigits_ < 6) {
      hex_ = hex_ * 16 + uint(QString(c).toUInt(nullptr, 16));
      ++hexDigits_;
      return;
    }
    // The escape ends here: c is no hexadecimal digit, or would be the seventh. For "\72", 7 * 16
    // + 2 = 114 gives "r". One blank after it belongs to the escape and is dropped; any other c is
    // read on below as usual.
    word_ += hex_ > 0 && hex_ < 0x10000 ? QChar(char16_t(hex_)) : QChar(0xFFFD);
    hexDigits_ = 0;
    if (placeHtmlBlank(c)) return;
  }
  if (escaped_) {
    escaped_ = false;
    if (placeHexDigit(c)) {
      hex_ = uint(QString(c).toUInt(nullptr, 16));
      hexDigits_ = 1;
    } else if (!lineEnd(c)) {
      word_ += c;
    }
    return;
  }
  if (c == u'\\') {
    escaped_ = true;
  } else if (placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'-' || c == u'_' || c.unicode() >= 0x80) {
    word_ += c;
  } else {
    // The name must end before c is looked at: in @import"a" it is endWord that sets importing_,
    // which openString then reads.
    endWord(c);
    if (state_ == UrlStart) return;
    if (c == u'"') openString(Double);
    else if (c == u'\'') openString(Single);
    else if (c == u'/') slash_ = true;
    else if (c == u'@') atWord_ = true;
    else if (c == u')' && !functions_.empty()) functions_.pop_back();
    else if (c == u';' || c == u'{' || c == u'}') importing_ = false;
  }
}

QString placeStyleDecoded(QStringView t) {
  if (!t.contains(u'\\')) return t.toString();
  QString out;
  const qsizetype n = t.size();
  for (qsizetype k = 0; k < n; ++k) {
    if (t[k] != u'\\') {
      out += t[k];
      continue;
    }
    if (++k >= n) break;
    if (placeHexDigit(t[k])) {
      uint code = 0;
      const qsizetype digits = k;
      while (k < n && k - digits < 6 && placeHexDigit(t[k])) code = code * 16 + uint(QString(t[k++]).toUInt(nullptr, 16));
      // k has to stop on the last character used, as the loop adds one: a blank after the digits
      // is used up ("\r\n" as one), otherwise k steps back to the last digit.
      if (k < n && t[k] == u'\r' && k + 1 < n && t[k + 1] == u'\n') ++k;
      else if (k >= n || !placeHtmlBlank(t[k])) --k;
      if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
      const char32_t c = code;
      out += QString::fromUcs4(&c, 1);
    } else if (t[k] == u'\r' && k + 1 < n && t[k + 1] == u'\n') {
      ++k;  // a line continued
    } else if (t[k] != u'\n' && t[k] != u'\f' && t[k] != u'\r') {
      out += t[k];
    }
  }
  return out;
}

}  // namespace skin_places
