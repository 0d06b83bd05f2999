#include "skins/SkinValuePlaces.h"

#include <gumbo.h>

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "skins/SkinDataPage.h"

// How the places are read. Each value's tag is replaced by a mark of
// lower-case letters and digits ("ktrv" and twelve random letters, then the
// tag's number and "x"; a page that holds the letters gets others) that no
// tokenizer reads as anything but a word: it ends no state of the page's, a
// script's or a style's tokenizer. Its first letter is in no character
// reference's name, so it finishes none that the skin's text before it
// begins ("&no", "&cen"), where the skin's own reference reads as it would
// before a value that begins with a letter. The marked page goes through the HTML5
// parser once, and each mark is looked up in the tree it makes. Inside a
// script or a style, the script's or style's own reader runs over the
// element's or attribute's text as the parser hands it over (references
// decoded where the page decodes them). The page is then written from that
// tree (the HTML serialisation), each mark a slot where its value goes, in
// the form of its place; every value is written in a form that, like the
// mark, ends no state anywhere, so the page the browser reads has the
// structure of the marked page, and each value stays where the mark was.

// The reader's parts.
namespace skin_places {

using Place = SkinValuePlace;

bool placeHtmlBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}
bool placeAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool placeAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
QChar placeLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

void placeHex(QString& out, uint code, int digits) {
  out += QString::number(code, 16).toUpper().rightJustified(digits, u'0');
}

bool placeTagIs(const QString& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

// ---- the script's tokenizer ----

class PlaceScriptReader {
 public:
  void reset() { *this = PlaceScriptReader(); }
  void feed(QStringView text) {
    for (const QChar c : text) step(c);
  }
  Place::Within within() {
    settle();
    switch (state_) {
      case Code: return Place::Within::Code;
      case Single:
      case Double: return Place::Within::Quoted;
      case Template: return Place::Within::Template;
      case Line:
      case Block: return Place::Within::Comment;
      case Regex:
      case RegexClass: return Place::Within::Regex;
    }
    return Place::Within::Code;
  }

 private:
  enum State { Code, Single, Double, Template, Line, Block, Regex, RegexClass };
  State state_ = Code;
  bool escaped_ = false, slash_ = false, star_ = false, dollar_ = false;
  bool regexAllowed_ = true;  // a "/" here starts a regular expression, not a division
  std::vector<int> templates_;  // the braces open in each "${" of a template string
  QString word_;
  // The code's last characters ("<!-" begins an HTML-like comment, "-->"
  // at a line's start is one), whether only blanks came on this line yet.
  QString recent_;
  bool lineStart_ = true, dashesAtLineStart_ = false;
  // A "+" or "-" just read after an operand ("i++ /" divides), and for each
  // open "(" whether "if", "while", "for" or "with" came before it (after
  // its ")" a "/" begins a regular expression).
  QChar lastOperator_;
  bool operatorAfterOperand_ = false, keywordBefore_ = false;
  std::vector<bool> parens_;

  static bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }
  static bool wordChar(QChar c) {
    return placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'_' || c == u'$' || c == u'\\' || c.unicode() >= 0x80;
  }
  static bool keywordBeforeExpression(const QString& w) {
    static const char* const words[] = {"return", "typeof", "instanceof", "in",   "of",    "new",   "delete",
                                        "void",   "throw",  "case",       "do",   "else",  "yield", "await"};
    for (const char* k : words)
      if (w == QLatin1String(k)) return true;
    return false;
  }
  void endWord() {
    if (word_.isEmpty()) return;
    regexAllowed_ = keywordBeforeExpression(word_);
    keywordBefore_ = word_ == QLatin1String("if") || word_ == QLatin1String("while") || word_ == QLatin1String("for") ||
                     word_ == QLatin1String("with");
    word_.clear();
  }
  // A "/" just read that the next character explains.
  void settle() {
    endWord();
    if (!slash_) return;
    slash_ = false;
    if (regexAllowed_) {
      state_ = Regex;
      escaped_ = false;
    } else {
      regexAllowed_ = true;  // a division
    }
  }
  void step(QChar c) {
    if (slash_) {
      slash_ = false;
      if (c == u'/') {
        state_ = Line;
        return;
      }
      if (c == u'*') {
        state_ = Block;
        star_ = false;
        return;
      }
      if (regexAllowed_) {
        state_ = Regex;
        escaped_ = false;
      } else {
        regexAllowed_ = true;
      }
    }
    switch (state_) {
      case Code: code(c); break;
      case Single:
      case Double:
        if (escaped_) escaped_ = false;
        else if (c == u'\\') escaped_ = true;
        else if (c == (state_ == Single ? u'\'' : u'"')) {
          state_ = Code;
          regexAllowed_ = false;
        } else if (lineEnd(c)) {
          state_ = Code;
          regexAllowed_ = true;
        }
        break;
      case Template:
        if (escaped_) {
          escaped_ = false;
          dollar_ = false;
        } else if (c == u'\\') {
          escaped_ = true;
        } else if (c == u'`') {
          state_ = Code;
          regexAllowed_ = false;
        } else if (dollar_ && c == u'{') {
          templates_.push_back(0);
          state_ = Code;
          regexAllowed_ = true;
          dollar_ = false;
        } else {
          dollar_ = c == u'$';
        }
        break;
      case Line:
        if (lineEnd(c)) {
          state_ = Code;
          regexAllowed_ = true;
          lineStart_ = true;
          recent_.clear();
        }
        break;
      case Block:
        if (star_ && c == u'/') {
          state_ = Code;
          star_ = false;
        } else {
          star_ = c == u'*';
        }
        break;
      case Regex:
        if (escaped_) escaped_ = false;
        else if (c == u'\\') escaped_ = true;
        else if (c == u'[') state_ = RegexClass;
        else if (c == u'/') {
          state_ = Code;
          regexAllowed_ = false;
        } else if (lineEnd(c)) {
          state_ = Code;
          regexAllowed_ = true;
        }
        break;
      case RegexClass:
        if (escaped_) escaped_ = false;
        else if (c == u'\\') escaped_ = true;
        else if (c == u']') state_ = Regex;
        else if (lineEnd(c)) {
          state_ = Code;
          regexAllowed_ = true;
        }
        break;
    }
  }
  void code(QChar c) {
    // HTML-like comments of a classic script: "<!--" anywhere, "-->" where
    // only blanks came before it on its line.
    const bool dashes = dashesAtLineStart_;
    recent_ = (recent_ + c).right(3);
    if (c == u'-' && recent_ == QLatin1String("<!-")) {
      state_ = Line;
      return;
    }
    if (c == u'>' && dashes && recent_ == QLatin1String("-->")) {
      state_ = Line;
      return;
    }
    if (c == u'-' && lineStart_) dashesAtLineStart_ = true;
    else if (c != u'-') dashesAtLineStart_ = false;
    if (lineEnd(c)) lineStart_ = true;
    else if (!c.isSpace()) lineStart_ = false;
    if (wordChar(c)) {
      word_ += c;
      return;
    }
    endWord();
    if (c.isSpace()) {
      if (lineEnd(c)) regexAllowed_ = true;
      return;
    }
    const bool afterKeyword = keywordBefore_;
    keywordBefore_ = false;
    if (c == u'+' || c == u'-') {
      // "++" or "--" after an operand leaves an operand.
      const bool postfix = lastOperator_ == c && operatorAfterOperand_;
      operatorAfterOperand_ = !postfix && !regexAllowed_;
      lastOperator_ = postfix ? QChar() : c;
      regexAllowed_ = !postfix;
      return;
    }
    lastOperator_ = QChar();
    switch (c.unicode()) {
      case u'(':
        parens_.push_back(afterKeyword);
        regexAllowed_ = true;
        return;
      case u')':
        regexAllowed_ = !parens_.empty() && parens_.back();
        if (!parens_.empty()) parens_.pop_back();
        return;
      case u'\'': state_ = Single; escaped_ = false; break;
      case u'"': state_ = Double; escaped_ = false; break;
      case u'`': state_ = Template; escaped_ = false; dollar_ = false; break;
      case u'/': slash_ = true; break;
      case u'{':
        if (!templates_.empty()) ++templates_.back();
        regexAllowed_ = true;
        break;
      case u'}':
        if (!templates_.empty()) {
          if (templates_.back() == 0) {
            templates_.pop_back();
            state_ = Template;
            escaped_ = false;
            dollar_ = false;
            return;
          }
          --templates_.back();
        }
        regexAllowed_ = true;
        break;
      case u']': regexAllowed_ = false; break;
      default: regexAllowed_ = true;
    }
  }
};

// ---- the style's tokenizer ----

// Whether a character is a hexadecimal digit.
bool placeHexDigit(QChar c) {
  return placeAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads a style sheet or a declaration list: where a mark stands (code, a
// string, a comment, an unquoted "url(...)"), and the addresses the style
// loads: an unquoted "url(...)", a string that is the argument of "url(",
// "src(", "image-set(" or "-webkit-image-set(", or that follows "@import". Names are
// read with their escapes decoded ("u\72 l(" is "url("); a function's or an
// at-rule's name that holds a mark could be any of those, and is read as
// one. Positions count the characters fed.
class PlaceStyleReader {
 public:
  explicit PlaceStyleReader(const QString& marks) : marks_(marks) {}
  void feed(QStringView text) {
    for (const QChar c : text) {
      step(c);
      ++pos_;
    }
  }
  Place::Within within() const {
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
  // Where the address that the next character would be part of began, or -1.
  qsizetype addressStart() const {
    if (state_ == UrlStart) return pos_;
    return (state_ == Url || state_ == Single || state_ == Double) ? addressStart_ : -1;
  }
  // The addresses read so far: where each began and ended.
  const std::vector<std::pair<qsizetype, qsizetype>>& addresses() const { return addresses_; }
  qsizetype position() const { return pos_; }

 private:
  enum State { Code, Single, Double, Comment, UrlStart, Url };
  QString marks_;  // the marks' prefix
  State state_ = Code;
  bool escaped_ = false, slash_ = false, star_ = false;
  qsizetype pos_ = 0;
  qsizetype addressStart_ = -1;  // the address being read (a url or a string that is one)
  std::vector<std::pair<qsizetype, qsizetype>> addresses_;
  QString word_;          // the name being read, its escapes decoded
  bool atWord_ = false;   // the name follows "@"
  uint hex_ = 0;          // a hexadecimal escape being read in a name: its value and digits
  int hexDigits_ = 0;
  bool importing_ = false;  // after "@import", before its end
  std::vector<QString> functions_;  // the functions open around the code

  static bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\f'; }
  void endAddress() {
    if (addressStart_ >= 0) addresses_.emplace_back(addressStart_, pos_);
    addressStart_ = -1;
  }
  void openString(State quote) {
    state_ = quote;
    escaped_ = false;
    const QString f = functions_.empty() ? QString() : functions_.back();
    const bool address = importing_ || f == QLatin1String("url") || f == QLatin1String("src") ||
                         f == QLatin1String("image-set") || f == QLatin1String("-webkit-image-set");
    addressStart_ = address ? pos_ + 1 : -1;
    importing_ = false;
  }
  // The name just read ends at c.
  void endWord(QChar c) {
    QString w = word_.toLower();
    if (!marks_.isEmpty() && w.contains(marks_)) w = QStringLiteral("url");
    if (c == u'(') {
      functions_.push_back(atWord_ ? QString() : w);
      if (!atWord_ && w == QLatin1String("url")) {
        state_ = UrlStart;
        importing_ = false;
      }
    } else if (atWord_ && !w.isEmpty()) {
      importing_ = w == QLatin1String("import") || w == QLatin1String("url");
    }
    word_.clear();
    atWord_ = false;
  }
  void step(QChar c) {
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
  void code(QChar c) {
    if (hexDigits_ > 0) {
      // A hexadecimal escape in a name: up to six digits and one blank.
      if (placeHexDigit(c) && hexDigits_ < 6) {
        hex_ = hex_ * 16 + uint(QString(c).toUInt(nullptr, 16));
        ++hexDigits_;
        return;
      }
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
};

// ---- the scheme of an address ----

using PlaceAddresses = SkinPageText::Piece::Addresses;

// The attributes of HTML and svg whose value the browser reads as an address
// or a list of them (the obsolete ones too), and how the list is written.
bool placeAddressAttribute(const QString& name, PlaceAddresses* list = nullptr) {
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

bool placeSlash(QChar c) { return c == u'/' || c == u'\\'; }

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

bool placeAsciiBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

// The refresh's address in its content (text as the page reads it): after
// the delay and its separator, an optional "url=" and quote.
std::vector<std::pair<qsizetype, qsizetype>> placeRefreshAddress(QStringView t) {
  const qsizetype n = t.size();
  qsizetype k = 0;
  const auto blanks = [&] {
    while (k < n && placeAsciiBlank(t[k])) ++k;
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
  if (k >= n || !(t[k] == u';' || t[k] == u',' || placeAsciiBlank(t[k]))) return {};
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

// Where each address of an address attribute's text (as the page reads it)
// begins and ends, as the browser splits the list.
std::vector<std::pair<qsizetype, qsizetype>> placeAddressSpans(QStringView t, SkinPageText::Piece::Addresses list) {
  using Addresses = SkinPageText::Piece::Addresses;
  const qsizetype n = t.size();
  std::vector<std::pair<qsizetype, qsizetype>> spans;
  switch (list) {
    case Addresses::One: spans.emplace_back(0, n); break;
    case Addresses::Refresh: spans = placeRefreshAddress(t); break;
    case Addresses::Words:
    case Addresses::WordsCommas:
      for (qsizetype k = 0; k < n;) {
        const auto apart = [&](QChar c) { return placeAsciiBlank(c) || (list == Addresses::WordsCommas && c == u','); };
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
        while (a < k && placeAsciiBlank(t[a])) ++a;
        if (k > a) spans.emplace_back(a, k);
      }
      break;
    case Addresses::Candidates:
      // Each candidate: blanks and commas, the address (its last commas
      // not), then descriptors up to a comma outside brackets.
      for (qsizetype k = 0;;) {
        while (k < n && (placeAsciiBlank(t[k]) || t[k] == u',')) ++k;
        if (k >= n) break;
        const qsizetype a = k;
        while (k < n && !placeAsciiBlank(t[k])) ++k;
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

// A style's text with its escapes decoded, as the style reads an address.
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
      if (k < n && t[k] == u'\r' && k + 1 < n && t[k + 1] == u'\n') ++k;
      else if (k >= n || !placeAsciiBlank(t[k])) --k;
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

// ---- the marks ----

// A mark found in a text: the value's number and where the mark stands.
struct PlaceMark {
  int index;
  qsizetype start, end;
};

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

// A text without its marks, or with instead for each (a blank: no two
// pieces of the text join).
QString placeWithoutMarks(const QString& text, const QString& prefix, int count, QStringView instead = {}) {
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

// What one page's parse found: the place of each mark found in it.
struct PlaceFindings {
  std::vector<Place> places;
  std::vector<char> found;
  explicit PlaceFindings(int count) : places(size_t(count)), found(size_t(count), 0) {}
  void add(int index, const Place& place) {
    if (found[size_t(index)]) return;  // an element the parser copied
    found[size_t(index)] = 1;
    places[size_t(index)] = place;
  }
};

// A place the parser drops.
Place placeDropped() {
  Place p;
  p.markup = Place::Markup::Dropped;
  return p;
}

// ---- the page written from its tree ----

enum class PlaceEscape { None, Text, Attribute };

// Text escaped as the HTML serialisation escapes it.
QString placeEscaped(QStringView text, PlaceEscape escape) {
  if (escape == PlaceEscape::None) return text.toString();
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); break;
      case 0xA0: out += QLatin1String("&nbsp;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'"':
        if (escape == PlaceEscape::Attribute) out += QLatin1String("&quot;");
        else out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

// Text escaped for a page of HTML, or of XML (xml).
QString placeEscapedFor(QStringView text, PlaceEscape escape, bool xml) {
  if (!xml || escape == PlaceEscape::None) return placeEscaped(text, escape);
  return XmlPageEscaped(text, escape == PlaceEscape::Attribute);
}

// Builds a page's SkinPageText piece by piece.
struct PlaceWriter {
  SkinPageText* text = nullptr;
  void literal(QStringView s) {
    if (s.isEmpty()) return;
    if (text->pieces.empty() || text->pieces.back().kind != SkinPageText::Piece::Kind::Literal)
      text->pieces.push_back({});
    text->pieces.back().text += s;
  }
  void value(int index, const Place& place) {
    SkinPageText::Piece p;
    p.kind = SkinPageText::Piece::Kind::Value;
    p.value = index;
    p.place = place;
    text->pieces.push_back(std::move(p));
  }
  void group(SkinPageText::Piece::Kind kind, std::shared_ptr<const SkinPageText> inner) {
    SkinPageText::Piece p;
    p.kind = kind;
    p.inner = std::move(inner);
    text->pieces.push_back(std::move(p));
  }
};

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

// Another attribute of the element by its name in small letters; none where
// the element has no such attribute.
using PlaceSibling = XmlPageSibling;

struct PlacePageReader {
  QString prefix;
  int count = 0;
  int depth = 0;
  PlaceFindings* findings = nullptr;
  PlaceWriter out;
  bool ended = false;                // a plaintext element took the rest of the page
  std::vector<char> afterReference;  // of each mark, in this page's text
  QByteArray bytes;                  // the page as the parser reads it
  std::vector<qsizetype> noscripts;  // where a noscript tag was handed in as noframes (bytes)
  std::vector<QString> spellings;    // each one's name as the skin wrote it
  QString noframes;                  // the spelling of noframes it was handed in as
  bool xml = false;                  // an XML page (SkinDataPage.h): written with XML's escapes

  void read(QString page);
  QString restored(const char* text, const GumboStringPiece& source, bool lowered = false) const;
  void node(const GumboNode* node, const QString& parent, const QString& parentNs);
  void element(const GumboNode* node, const QString& parent, const QString& parentNs);
  void scriptOrStyle(const GumboNode* node, const QString& name, const QString& ns, bool script);
  void languageText(PlaceScriptReader& scriptReader, PlaceStyleReader& styleReader, const QString& t,
                    const QString& name, const QString& ns, bool script, bool decoded);
  void attribute(const GumboAttribute* attr, const GumboElement& e, const QString& element, const QString& ns);
  void attributeValue(const QString& name, const QString& writtenName, const QString& value, const QString& element,
                      const QString& ns, const PlaceSibling& sibling);
  void address(const QString& value, const std::vector<PlaceMark>& marks, const Place& p,
               PlaceAddresses list = PlaceAddresses::One);
  void style(PlaceStyleReader& reader, QStringView text, const std::vector<PlaceMark>& marks, const Place& place,
             PlaceEscape escape);
  std::shared_ptr<const SkinPageText> innerPage(const QString& value, PlaceFindings& inner);
  std::shared_ptr<const SkinPageText> xmlPage(const QByteArray& bytes, PlaceFindings& inner);
  // A reader of a page inside this one (one page deeper), its places found
  // into inner and its text written into text.
  PlacePageReader innerReader(PlaceFindings& inner, SkinPageText& text) const {
    PlacePageReader page;
    page.prefix = prefix;
    page.count = count;
    page.depth = depth + 1;
    page.findings = &inner;
    page.out.text = &text;
    return page;
  }
  QString escaped(QStringView text, PlaceEscape escape) const { return placeEscapedFor(text, escape, xml); }
  void text(const QString& text, Place::Markup markup, const QString& element, const QString& ns, PlaceEscape escape);
  Place base(Place::Markup markup, const QString& element, const QString& ns) const {
    Place p;
    p.markup = markup;
    p.element = element;
    p.ns = ns;
    p.xml = xml;
    return p;
  }
  void add(const PlaceMark& mark, Place place) {
    place.afterReference = afterReference[size_t(mark.index)];
    findings->add(mark.index, place);
  }
  // Adds the marks of an attribute that holds a page (place) with their
  // places in that page.
  void addInPage(const std::vector<PlaceMark>& marks, const Place& place, const PlaceFindings& inner) {
    for (const PlaceMark& m : marks) {
      Place q = place;
      q.inner = std::make_shared<const Place>(inner.found[size_t(m.index)] ? inner.places[size_t(m.index)] : placeDropped());
      add(m, q);
    }
  }
  // Writes text with a value where each of its marks stands, each at the
  // place given for it (or where placeOf says), the text escaped.
  template <class PlaceOf>
  void written(QStringView text, const std::vector<PlaceMark>& marks, PlaceEscape escape, PlaceOf placeOf) {
    qsizetype from = 0;
    for (const PlaceMark& m : marks) {
      out.literal(escaped(text.mid(from, m.start - from), escape));
      Place q = placeOf(m);
      add(m, q);
      q.afterReference = false;  // the skin's "&" is written as a reference
      if (q.markup != Place::Markup::Dropped) out.value(m.index, q);
      from = m.end;
    }
    out.literal(escaped(text.mid(from), escape));
  }
  // The places of the marks of text that reader finds, reading on from
  // where it stands; returns them in order and leaves the reader at the end.
  template <class Reader>
  std::vector<Place> within(Reader& reader, QStringView text, const std::vector<PlaceMark>& marks, const Place& place) {
    std::vector<Place> places;
    qsizetype from = 0;
    for (const PlaceMark& m : marks) {
      reader.feed(text.mid(from, m.start - from));
      Place q = place;
      q.within = reader.within();
      reader.feed(text.mid(m.start, m.end - m.start));
      from = m.end;
      places.push_back(q);
    }
    reader.feed(text.mid(from));
    return places;
  }
};

QString placeNamespace(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG: return QStringLiteral("svg");
    case GUMBO_NAMESPACE_MATHML: return QStringLiteral("math");
    default: return QStringLiteral("html");
  }
}

void PlacePageReader::read(QString page) {
  afterReference.assign(size_t(count), 0);
  for (const PlaceMark& m : placeMarks(page, prefix, count)) {
    // "&", then letters, digits or "#" up to the mark.
    qsizetype k = m.start;
    while (k > 0 && (placeAsciiLetter(page[k - 1]) || placeAsciiDigit(page[k - 1]) || page[k - 1] == u'#') &&
           m.start - k < 40)
      --k;
    if (k > 0 && page[k - 1] == u'&') afterReference[size_t(m.index)] = 1;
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
// value is a piece of its own, judged whole when the page is written.
void PlacePageReader::style(PlaceStyleReader& reader, QStringView t, const std::vector<PlaceMark>& marks,
                            const Place& place, PlaceEscape escape) {
  const qsizetype origin = reader.position();
  const size_t known = reader.addresses().size();
  std::vector<Place> places;
  std::vector<qsizetype> starts;  // where the address of each mark begins in t, or -1
  qsizetype from = 0;
  for (const PlaceMark& m : marks) {
    reader.feed(t.mid(from, m.start - from));
    Place q = place;
    q.within = reader.within();
    const qsizetype start = reader.addressStart();
    starts.push_back(start < 0 ? -1 : std::max<qsizetype>(start - origin, 0));
    places.push_back(q);
    reader.feed(t.mid(m.start, m.end - m.start));
    from = m.end;
  }
  reader.feed(t.mid(from));
  const auto& addresses = reader.addresses();
  size_t next = known;
  qsizetype done = 0;
  for (size_t k = 0; k < marks.size();) {
    const qsizetype start = starts[k];
    if (start < 0) {
      out.literal(escaped(t.mid(done, marks[k].start - done), escape));
      add(marks[k], places[k]);
      Place q = places[k];
      q.afterReference = false;  // the skin's "&" is written as a reference
      out.value(marks[k].index, q);
      done = marks[k].end;
      ++k;
      continue;
    }
    // The address's end: where the reader saw it end, or the text's.
    qsizetype end = t.size();
    while (next < addresses.size() && std::max<qsizetype>(addresses[next].first - origin, 0) < start) ++next;
    if (next < addresses.size() && std::max<qsizetype>(addresses[next].first - origin, 0) == start)
      end = std::min(addresses[next].second - origin, t.size());
    out.literal(escaped(t.mid(done, start - done), escape));
    auto inner = std::make_shared<SkinPageText>();
    PlaceWriter pieces{inner.get()};
    qsizetype at = start;
    for (; k < marks.size() && starts[k] == start; ++k) {
      pieces.literal(t.mid(at, marks[k].start - at));
      add(marks[k], places[k]);
      Place q = places[k];
      q.afterReference = false;
      pieces.value(marks[k].index, q);
      at = marks[k].end;
    }
    pieces.literal(t.mid(at, std::max<qsizetype>(end - at, 0)));
    SkinPageText::Piece group;
    group.kind = SkinPageText::Piece::Kind::StyleAddress;
    group.place = place;
    group.inner = std::move(inner);
    out.text->pieces.push_back(std::move(group));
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
    PlaceFindings inner(count);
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
    PlaceStyleReader reader(prefix);
    style(reader, value, marks, p, PlaceEscape::Attribute);
  } else if (address) {
    this->address(value, marks, p, list);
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
  page.afterReference.assign(size_t(count), 0);  // the skin's references are read and written anew
  PlaceXmlPage places(page);
  if (!WriteXmlPage(bytes, places)) return nullptr;
  return text;
}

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
  PlaceFindings findings(count);
  PlacePageReader reader;
  reader.prefix = prefix;
  reader.count = count;
  reader.findings = &findings;
  reader.out.text = &layout.text;
  reader.read(marked);
  for (int k = 0; k < count; ++k)
    if (!findings.found[size_t(k)]) findings.places[size_t(k)].markup = SkinValuePlace::Markup::Dropped;
  layout.places = std::move(findings.places);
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
      kind = language != Language::Page ? QStringLiteral("attribute") : address ? QStringLiteral("data") : QStringLiteral("srcdoc");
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

// ---- the values as written ----

namespace {

using Place = SkinValuePlace;

bool placePunctuation(char16_t u) {
  return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60 && u != u'_') ||
         (u >= 0x7B && u <= 0x7E);
}

// The length of a complete character reference ("&amp;", "&#39;", "&#x27;")
// at text[at], or 0.
qsizetype placeReferenceLength(const QString& text, qsizetype at) {
  qsizetype k = at + 1;
  const qsizetype n = text.size();
  if (k < n && text[k] == u'#') {
    ++k;
    const bool hex = k < n && (text[k] == u'x' || text[k] == u'X');
    if (hex) ++k;
    const qsizetype digits = k;
    while (k < n && (hex ? QStringView(u"0123456789abcdefABCDEF").contains(text[k]) : skin_places::placeAsciiDigit(text[k])))
      ++k;
    if (k == digits) return 0;
  } else {
    const qsizetype letters = k;
    while (k < n && (skin_places::placeAsciiLetter(text[k]) || skin_places::placeAsciiDigit(text[k]))) ++k;
    if (k == letters) return 0;
  }
  return k < n && text[k] == u';' ? k + 1 - at : 0;
}

// The length of a tag of the value's own markup at text[at] (up to its ">",
// quoted attribute values read as such), or 0.
qsizetype placeTagLength(const QString& text, qsizetype at) {
  const qsizetype n = text.size();
  if (at + 1 >= n || !(skin_places::placeAsciiLetter(text[at + 1]) || text[at + 1] == u'/')) return 0;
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
  return 0;
}

// A value of HTML text with every ASCII character but letters, digits, "_"
// and blanks (blanks too with blanks) as a reference; its complete
// references kept, and its tags where tags.
QString placeMarkupText(const QString& value, bool tags, bool blanks) {
  QString out;
  out.reserve(value.size() + value.size() / 2);
  for (qsizetype k = 0; k < value.size(); ++k) {
    const QChar c = value[k];
    const char16_t u = c.unicode();
    if (u == u'&') {
      if (const qsizetype n = placeReferenceLength(value, k)) {
        out += QStringView(value).mid(k, n);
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
    if (placePunctuation(u) || (blanks && skin_places::placeHtmlBlank(c))) {
      out += QLatin1String("&#") + QString::number(u) + u';';
    } else {
      out += c;
    }
  }
  return out;
}

// A value of HTML text as the text of an XML page or an attribute's value
// there: its text (references decoded; its markup is text there) with every
// ASCII character but letters, digits, "_" and blanks (in an attribute,
// blanks too) as a character reference, and CR always: the XML parser reads
// the same text back.
QString placeXmlText(const QString& value, bool attribute) {
  const QString text = HtmlAttributeText(value);
  QString out;
  out.reserve(text.size() + text.size() / 2);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (placePunctuation(u) || u == u'\r' || (attribute && skin_places::placeHtmlBlank(c)))
      out += QLatin1String("&#") + QString::number(u) + u';';
    else
      out += c;
  }
  return out;
}

// A text for an attribute: every character of the markup as a reference.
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

// What a script or style reads of a value written at the place.
QString placeLanguageText(const QString& value, const Place& place, bool script) {
  if (place.language == Place::Language::Style) return StyleValueText(HtmlAttributeText(value));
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
    skin_places::placeHex(out, text[k].unicode(), 4);
  }
  return out + text.mid(first) + u'"';
}

// A form that begins with a letter or digit after the skin's "&" and
// letters: its first character as a reference, so it finishes none.
QString placeAfterReference(QString form, const Place& place) {
  if (place.afterReference && !form.isEmpty() &&
      (skin_places::placeAsciiLetter(form[0]) || skin_places::placeAsciiDigit(form[0])))
    form.replace(0, 1, QLatin1String("&#") + QString::number(form[0].unicode()) + u';');
  return form;
}

QString placeForm(const QString& value, const Place& place, bool script);

// Every character of a text but ASCII letters and digits percent-encoded.
QString placePercentEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("-._~")));
}

// The data of a page in a "data:" address: its markup stays readable, what
// the address would drop or end at ("#", "%", blanks, line ends) and every
// character beyond ASCII percent-encoded.
QString placeDataEncoded(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?<>[]{}|^`\"\\")));
}

}  // namespace

QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script) {
  return placeForm(value, place, script);
}

namespace {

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
      if (!place.decoded) return text;
      // Inside svg or math the page decodes the text first.
      QString out;
      for (const QChar c : text) {
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else if (c == u'>') out += QLatin1String("&gt;");
        else out += c;
      }
      return placeAfterReference(out, place);
    }
    case Place::Markup::Attribute:
      switch (place.language) {
        case Place::Language::Page: {
          const QString inner = place.inner ? placeForm(value, *place.inner, script) : QString();
          if (place.address) return placeAttributeEscaped(placeDataEncoded(inner), place.quote);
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
    return placeDataEncoded(page.xml ? skin_places::XmlPageCharacters(written(page)) : written(page));
  }
  // An address attribute: its skin's text (references decoded) and values,
  // escaped for the attribute; each address it holds after "./" where a
  // value would give its scheme or host.
  QString address(const SkinPageText::Piece& group) const {
    QString text, read;
    // Where the values not of the program's own stand in read.
    std::vector<std::pair<qsizetype, qsizetype>> ofValues;
    for (const SkinPageText::Piece& p : group.inner->pieces) {
      QString piece;
      switch (p.kind) {
        case SkinPageText::Piece::Kind::Literal: piece = p.text; break;
        case SkinPageText::Piece::Kind::Value: {
          const SkinValue* v = size_t(p.value) < values.size() ? values[size_t(p.value)] : nullptr;
          if (!v) break;
          piece = HtmlAttributeText(v->text);
          if (p.place.percent) piece = placePercentEncoded(piece);
          if (!v->own) ofValues.emplace_back(read.size(), read.size() + piece.size());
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
    if (ofValues.empty()) return text;
    // Where "./" goes: before each address whose scheme or host a value gives.
    std::vector<qsizetype> relative;
    size_t v = 0;
    for (const auto& [a, b] : skin_places::placeAddressSpans(read, group.addresses)) {
      while (v < ofValues.size() && ofValues[v].second <= a && ofValues[v].first < a) ++v;
      if (v == ofValues.size() || ofValues[v].first > b) continue;
      const qsizetype first = std::max(a, ofValues[v].first);
      if (!skin_places::placeStartSettles(skin_places::placeAddressRead(QStringView(read).mid(a, first - a), false)) &&
          skin_places::placeAddressLeaves(skin_places::placeAddressRead(QStringView(read).mid(a, b - a), true)))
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
    using skin_places::PlaceEscape;
    const PlaceEscape escape = group.place.markup == Place::Markup::Attribute ? PlaceEscape::Attribute
                               : group.place.decoded                          ? PlaceEscape::Text
                                                                              : PlaceEscape::None;
    QString text, read;
    qsizetype first = -1;
    for (const SkinPageText::Piece& p : group.inner->pieces) {
      if (p.kind == SkinPageText::Piece::Kind::Literal) {
        text += skin_places::placeEscapedFor(p.text, escape, group.place.xml);
        read += skin_places::placeStyleDecoded(p.text);
      } else if (p.kind == SkinPageText::Piece::Kind::Value) {
        const SkinValue* v = size_t(p.value) < values.size() ? values[size_t(p.value)] : nullptr;
        if (!v) continue;
        if (!v->own && first < 0) first = read.size();
        text += placeForm(v->text, p.place, v->script);
        read += HtmlAttributeText(v->text);
      }
    }
    if (first >= 0 && !skin_places::placeStartSettles(skin_places::placeAddressRead(QStringView(read).left(first), false)) &&
        skin_places::placeAddressLeaves(skin_places::placeAddressRead(read, true)))
      return QLatin1String("./") + text;
    return text;
  }
};

}  // namespace

QString WriteSkinPage(const SkinPageText& page, const std::vector<const SkinValue*>& values) {
  PlacePageOut out{values, {}, {}, -1};
  out.write(page);
  return out.out;
}

QString SkinValueAsText(const QString& value) { return placeMarkupText(value, true, false); }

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
      skin_places::placeHex(out, u == 0 ? 0xFFFD : u, 1);
      out += u' ';
    }
  }
  return out;
}

namespace {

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
  if (!value.contains(u'&') && !value.contains(u'\r') && !value.contains(QChar(0))) return value.toString();
  // The parser of the page reads it as it reads the attribute; a double
  // quote, which would end it, is handed in as its reference.
  QString quoted = value.toString();
  quoted.replace(u'"', QLatin1String("&quot;"));
  const QByteArray html = "<a x=\"" + quoted.toUtf8() + "\">";
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_BODY;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, html.constData(), size_t(html.size()));
  QString text = value.toString();
  if (const GumboNode* a = placeFirstElement(output->root)) {
    const GumboVector& attrs = a->v.element.attributes;
    if (attrs.length > 0) text = QString::fromUtf8(static_cast<const GumboAttribute*>(attrs.data[0])->value);
  }
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return text;
}

// The controls other than blanks and line ends: the page keeps them in an
// attribute as they are, and none of them goes on a reference.
bool placeKeptControl(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x01 && u <= 0x08) || u == 0x0B || (u >= 0x0E && u <= 0x1F) || (u >= 0x7F && u <= 0x9F);
}

}  // namespace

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
  return text + placeDecodedAttribute(QStringView(value).mid(from));
}
