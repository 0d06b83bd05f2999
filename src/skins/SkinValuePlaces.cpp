#include "skins/SkinValuePlaces.h"

#include <gumbo.h>

#include <QByteArray>
#include <vector>

// The reader follows the states of the HTML tokenizer that decide where a
// text lands (tags, attributes, comments, the raw text of script, style and
// the like, svg and math), and inside a script or a style the states of
// their own tokenizers that decide whether a text is code, a string, a
// comment or an address. It reads only the skin's text and, where it matters
// for what follows, the values as written; every value is written so that
// it leaves the state of every tokenizer as it found it, so the skin's own
// text that follows is read as the skin wrote it.

// The reader's parts; the reader's state holds them, so they have a name.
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
    if (wordChar(c)) {
      word_ += c;
      return;
    }
    endWord();
    if (c.isSpace()) {
      if (lineEnd(c)) regexAllowed_ = true;
      return;
    }
    switch (c.unicode()) {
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
      case u')':
      case u']': regexAllowed_ = false; break;
      default: regexAllowed_ = true;
    }
  }
};

// ---- the style's tokenizer ----

class PlaceStyleReader {
 public:
  void reset() { *this = PlaceStyleReader(); }
  void feed(QStringView text) {
    for (const QChar c : text) step(c);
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

 private:
  enum State { Code, Single, Double, Comment, UrlStart, Url };
  State state_ = Code;
  bool escaped_ = false, slash_ = false, star_ = false;
  QString word_;

  static bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\f'; }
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
      case Code:
        if (escaped_) {
          escaped_ = false;
          word_ += c;
        } else if (c == u'\\') {
          escaped_ = true;
        } else if (placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'-' || c == u'_' || c.unicode() >= 0x80) {
          word_ += c;
        } else {
          if (c == u'(' && word_.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0) state_ = UrlStart;
          else if (c == u'"') state_ = Double;
          else if (c == u'\'') state_ = Single;
          else if (c == u'/') slash_ = true;
          word_.clear();
        }
        break;
      case Single:
      case Double:
        if (escaped_) escaped_ = false;
        else if (c == u'\\') escaped_ = true;
        else if (c == (state_ == Single ? u'\'' : u'"') || lineEnd(c)) state_ = Code;
        break;
      case Comment:
        if (star_ && c == u'/') state_ = Code;
        star_ = c == u'*';
        break;
      case UrlStart:
        if (placeHtmlBlank(c)) break;
        if (c == u'"') state_ = Double;
        else if (c == u'\'') state_ = Single;
        else if (c == u')') state_ = Code;
        else {
          state_ = Url;
          escaped_ = c == u'\\';
        }
        break;
      case Url:
        if (escaped_) escaped_ = false;
        else if (c == u'\\') escaped_ = true;
        else if (c == u')') state_ = Code;
        break;
    }
  }
};

// ---- the page's tokenizer ----

enum class PlaceHtml {
  Data,
  TagOpen,
  EndTagOpen,
  TagName,
  BeforeAttrName,
  AttrName,
  AfterAttrName,
  BeforeAttrValue,
  AttrDouble,
  AttrSingle,
  AttrUnquoted,
  AfterAttrQuoted,
  SelfClosing,
  Declaration,      // after "<!"
  DeclarationDash,  // after "<!-"
  CdataOpen,        // matching "[CDATA[" after "<!" in svg or math
  Cdata,
  BogusComment,
  CommentStart,
  CommentStartDash,
  Comment,
  CommentEndDash,
  CommentEnd,
  CommentEndBang,
  RawText,    // script, style, textarea, title, xmp, ... up to their end tag
  PlainText,  // plaintext: the rest of the page
};

enum class PlaceRaw { None, Script, Style };

bool placeTagIs(const QString& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == QLatin1String(n)) return true;
  return false;
}

// ---- the scheme of an address ----

// The attributes whose value is an address a link, a frame, a form or an
// object follows.
bool placeAddressAttribute(const QString& name) {
  return placeTagIs(name, {"href", "src", "action", "formaction", "data", "poster", "background", "xlink:href"});
}

enum class PlaceScheme { Open, Settled, Hostile };

// Reads more of an address (references decoded) into the scheme begun in
// start, as the address parser reads it: tabs and line ends dropped, blanks
// and controls before the address dropped, letters in lower case. Open while
// the text may still become a scheme; Hostile when it made "javascript:",
// "vbscript:" or "data:". A scheme longer than ten letters is none of these,
// so start never holds more.
PlaceScheme placeReadScheme(QString& start, QStringView text) {
  for (const QChar c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (start.isEmpty()) {
      if (c.unicode() <= 0x20) continue;
      if (!placeAsciiLetter(c)) return PlaceScheme::Settled;
      start += placeLower(c);
      continue;
    }
    if (c == u':')
      return start == QLatin1String("javascript") || start == QLatin1String("vbscript") || start == QLatin1String("data")
                 ? PlaceScheme::Hostile
                 : PlaceScheme::Settled;
    if (!(placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.') || start.size() >= 10)
      return PlaceScheme::Settled;
    start += placeLower(c);
  }
  return PlaceScheme::Open;
}

}  // namespace skin_places

struct SkinPlaceReader::State {
  skin_places::PlaceHtml html = skin_places::PlaceHtml::Data;
  // The tag being read.
  QString tagName;
  bool endTag = false;
  bool selfClosing = false;
  QString attrName;
  // The attribute value being read: what reads it, its text not yet handed
  // to that reader, and whether a value came in it yet.
  SkinValuePlace::Language attrLanguage = SkinValuePlace::Language::None;
  bool attrLanguageKnown = false;
  bool scriptAddress = false;
  QString attrPending;
  // An address attribute whose scheme is still open, and its letters so far.
  bool schemeOpen = false;
  QString schemeStart;
  // Raw text elements: the end tag that ends them, what reads their text,
  // how much of "</name" has been matched.
  QString rawEnd;
  skin_places::PlaceRaw raw = skin_places::PlaceRaw::None;
  qsizetype rawMatched = 0;
  bool rawAtEnd = false;
  // svg and math: elements open, and a script or style element open in them
  // (whose text is decoded as the page's text is).
  int foreignDepth = 0;
  skin_places::PlaceRaw foreignRaw = skin_places::PlaceRaw::None;
  QString foreignPending;
  qsizetype cdataMatched = 0;
  int cdataBrackets = 0;
  skin_places::PlaceScriptReader script;
  skin_places::PlaceStyleReader style;

  void step(QChar c);
  void startAttribute(skin_places::PlaceHtml valueState);
  void endAttribute();
  void endTagRead();
  void flushAttribute();
  void flushForeign();
  void foreignText(QChar c) {
    if (foreignRaw != skin_places::PlaceRaw::None) foreignPending += c;
  }
};

SkinPlaceReader::SkinPlaceReader() : s_(std::make_unique<State>()) {}
SkinPlaceReader::~SkinPlaceReader() = default;

void SkinPlaceReader::read(QStringView skinText) {
  for (const QChar c : skinText) s_->step(c);
}

void SkinPlaceReader::State::startAttribute(skin_places::PlaceHtml valueState) {
  html = valueState;
  attrPending.clear();
  scriptAddress = false;
  attrLanguageKnown = true;
  attrLanguage = SkinValuePlace::Language::None;
  schemeOpen = skin_places::placeAddressAttribute(attrName);
  schemeStart.clear();
  if (attrName.startsWith(QLatin1String("on"))) {
    attrLanguage = SkinValuePlace::Language::Script;
    script.reset();
  } else if (attrName == QLatin1String("style")) {
    attrLanguage = SkinValuePlace::Language::Style;
    style.reset();
  } else if (attrName == QLatin1String("srcdoc")) {
    attrLanguage = SkinValuePlace::Language::Page;
  } else {
    attrLanguageKnown = false;  // an address that starts with "javascript:" is a script
  }
}

void SkinPlaceReader::State::endAttribute() {
  attrPending.clear();
  schemeOpen = false;
  attrLanguageKnown = false;
  attrLanguage = SkinValuePlace::Language::None;
}

// Hands the attribute's text read since the last value to its reader.
void SkinPlaceReader::State::flushAttribute() {
  if (!attrLanguageKnown) {
    attrLanguageKnown = true;
    // What the address parser reads: no blanks or controls before it, no
    // tabs or line ends anywhere.
    QString address = HtmlAttributeText(attrPending);
    attrPending.clear();
    qsizetype k = 0;
    while (k < address.size() && address[k].unicode() <= 0x20) ++k;
    address.remove(0, k);
    address.remove(u'\t');
    address.remove(u'\n');
    address.remove(u'\r');
    if (address.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
      attrLanguage = SkinValuePlace::Language::Script;
      scriptAddress = true;
      script.reset();
      script.feed(QString::fromUtf8(QByteArray::fromPercentEncoding(address.mid(11).toUtf8())));
    }
    if (schemeOpen)
      schemeOpen = !scriptAddress && skin_places::placeReadScheme(schemeStart, address) == skin_places::PlaceScheme::Open;
    return;
  }
  if (attrPending.isEmpty()) return;
  QString text = HtmlAttributeText(attrPending);
  attrPending.clear();
  if (attrLanguage == SkinValuePlace::Language::Script) {
    if (scriptAddress) {
      text.remove(u'\t');
      text.remove(u'\n');
      text.remove(u'\r');
      text = QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
    }
    script.feed(text);
  } else if (attrLanguage == SkinValuePlace::Language::Style) {
    style.feed(text);
  } else if (schemeOpen) {
    schemeOpen = skin_places::placeReadScheme(schemeStart, text) == skin_places::PlaceScheme::Open;
  }
}

void SkinPlaceReader::State::flushForeign() {
  if (foreignPending.isEmpty()) return;
  const QString text = HtmlAttributeText(foreignPending);
  foreignPending.clear();
  if (foreignRaw == skin_places::PlaceRaw::Script) script.feed(text);
  else if (foreignRaw == skin_places::PlaceRaw::Style) style.feed(text);
}

// A tag's ">": what the text after it is.
void SkinPlaceReader::State::endTagRead() {
  html = skin_places::PlaceHtml::Data;
  const QString name = tagName;
  if (foreignDepth > 0) {
    if (endTag) {
      if (foreignRaw != skin_places::PlaceRaw::None && skin_places::placeTagIs(name, {"script", "style"})) {
        foreignPending.clear();
        foreignRaw = skin_places::PlaceRaw::None;
      }
      --foreignDepth;
    } else if (!selfClosing) {
      ++foreignDepth;
      if (name == QLatin1String("script")) {
        foreignRaw = skin_places::PlaceRaw::Script;
        script.reset();
      } else if (name == QLatin1String("style")) {
        foreignRaw = skin_places::PlaceRaw::Style;
        style.reset();
      }
    }
    return;
  }
  if (endTag) return;
  if (skin_places::placeTagIs(name, {"svg", "math"})) {
    if (!selfClosing) foreignDepth = 1;
    return;
  }
  raw = skin_places::PlaceRaw::None;
  if (name == QLatin1String("script")) {
    raw = skin_places::PlaceRaw::Script;
    script.reset();
  } else if (name == QLatin1String("style")) {
    raw = skin_places::PlaceRaw::Style;
    style.reset();
  } else if (name == QLatin1String("plaintext")) {
    html = skin_places::PlaceHtml::PlainText;
    return;
  } else if (!skin_places::placeTagIs(name, {"textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"})) {
    return;
  }
  html = skin_places::PlaceHtml::RawText;
  rawEnd = QStringLiteral("</") + name;
  rawMatched = 0;
  rawAtEnd = false;
}

void SkinPlaceReader::State::step(QChar c) {
  using H = skin_places::PlaceHtml;
  for (;;) {  // a state that hands the character on reads it again
    switch (html) {
      case H::Data:
        if (c == u'<') {
          if (foreignRaw != skin_places::PlaceRaw::None) flushForeign();
          html = H::TagOpen;
        } else {
          foreignText(c);
        }
        return;
      case H::TagOpen:
        if (c == u'!') {
          html = H::Declaration;
          cdataMatched = 0;
        } else if (c == u'/') {
          html = H::EndTagOpen;
        } else if (skin_places::placeAsciiLetter(c)) {
          tagName.clear();
          endTag = false;
          selfClosing = false;
          html = H::TagName;
          continue;
        } else if (c == u'?') {
          html = H::BogusComment;
        } else {
          html = H::Data;
          foreignText(u'<');
          continue;
        }
        return;
      case H::EndTagOpen:
        if (skin_places::placeAsciiLetter(c)) {
          tagName.clear();
          endTag = true;
          selfClosing = false;
          html = H::TagName;
          continue;
        }
        html = c == u'>' ? H::Data : H::BogusComment;
        return;
      case H::TagName:
        if (skin_places::placeHtmlBlank(c)) html = H::BeforeAttrName;
        else if (c == u'/') html = H::SelfClosing;
        else if (c == u'>') endTagRead();
        else tagName += skin_places::placeLower(c);
        return;
      case H::BeforeAttrName:
        if (skin_places::placeHtmlBlank(c)) return;
        if (c == u'/' || c == u'>') {
          html = H::AfterAttrName;
          continue;
        }
        attrName = QString(skin_places::placeLower(c));
        html = H::AttrName;
        return;
      case H::AttrName:
        if (skin_places::placeHtmlBlank(c) || c == u'/' || c == u'>') {
          html = H::AfterAttrName;
          continue;
        }
        if (c == u'=') html = H::BeforeAttrValue;
        else attrName += skin_places::placeLower(c);
        return;
      case H::AfterAttrName:
        if (skin_places::placeHtmlBlank(c)) return;
        if (c == u'/') html = H::SelfClosing;
        else if (c == u'=') html = H::BeforeAttrValue;
        else if (c == u'>') endTagRead();
        else {
          attrName = QString(skin_places::placeLower(c));
          html = H::AttrName;
        }
        return;
      case H::BeforeAttrValue:
        if (skin_places::placeHtmlBlank(c)) return;
        if (c == u'"') startAttribute(H::AttrDouble);
        else if (c == u'\'') startAttribute(H::AttrSingle);
        else if (c == u'>') endTagRead();
        else {
          startAttribute(H::AttrUnquoted);
          continue;
        }
        return;
      case H::AttrDouble:
      case H::AttrSingle:
        if (c == (html == H::AttrDouble ? u'"' : u'\'')) {
          endAttribute();
          html = H::AfterAttrQuoted;
        } else {
          attrPending += c;
        }
        return;
      case H::AttrUnquoted:
        if (skin_places::placeHtmlBlank(c)) {
          endAttribute();
          html = H::BeforeAttrName;
        } else if (c == u'>') {
          endAttribute();
          endTagRead();
        } else {
          attrPending += c;
        }
        return;
      case H::AfterAttrQuoted:
        if (skin_places::placeHtmlBlank(c)) html = H::BeforeAttrName;
        else if (c == u'/') html = H::SelfClosing;
        else if (c == u'>') endTagRead();
        else {
          html = H::BeforeAttrName;
          continue;
        }
        return;
      case H::SelfClosing:
        if (c == u'>') {
          selfClosing = true;
          endTagRead();
          return;
        }
        html = H::BeforeAttrName;
        continue;
      case H::Declaration:
        if (c == u'-') {
          html = H::DeclarationDash;
          return;
        }
        if (c == u'[' && foreignDepth > 0) {
          html = H::CdataOpen;
          cdataMatched = 1;
          return;
        }
        html = H::BogusComment;
        continue;
      case H::DeclarationDash:
        if (c == u'-') {
          html = H::CommentStart;
          return;
        }
        html = H::BogusComment;
        continue;
      case H::CdataOpen: {
        static const QString open = QStringLiteral("[CDATA[");
        if (c == open[cdataMatched]) {
          if (++cdataMatched == open.size()) {
            html = H::Cdata;
            cdataBrackets = 0;
            if (foreignRaw != skin_places::PlaceRaw::None) flushForeign();
          }
          return;
        }
        html = H::BogusComment;
        continue;
      }
      case H::Cdata:
        if (c == u'>' && cdataBrackets >= 2) {
          html = H::Data;
          return;
        }
        cdataBrackets = c == u']' ? cdataBrackets + 1 : 0;
        // The text of a script or style in it is read as it is written.
        if (foreignRaw == skin_places::PlaceRaw::Script) script.feed(QStringView(&c, 1));
        else if (foreignRaw == skin_places::PlaceRaw::Style) style.feed(QStringView(&c, 1));
        return;
      case H::BogusComment:
        if (c == u'>') html = H::Data;
        return;
      case H::CommentStart:
        if (c == u'-') html = H::CommentStartDash;
        else if (c == u'>') html = H::Data;
        else {
          html = H::Comment;
          continue;
        }
        return;
      case H::CommentStartDash:
        if (c == u'-') html = H::CommentEnd;
        else if (c == u'>') html = H::Data;
        else html = H::Comment;
        return;
      case H::Comment:
        if (c == u'-') html = H::CommentEndDash;
        return;
      case H::CommentEndDash:
        html = c == u'-' ? H::CommentEnd : H::Comment;
        return;
      case H::CommentEnd:
        if (c == u'>') html = H::Data;
        else if (c == u'!') html = H::CommentEndBang;
        else if (c != u'-') html = H::Comment;
        return;
      case H::CommentEndBang:
        if (c == u'>') html = H::Data;
        else html = c == u'-' ? H::CommentEndDash : H::Comment;
        return;
      case H::RawText:
        if (rawAtEnd) {
          rawAtEnd = false;
          if (skin_places::placeHtmlBlank(c) || c == u'/' || c == u'>') {
            raw = skin_places::PlaceRaw::None;
            tagName = rawEnd.mid(2);
            endTag = true;
            selfClosing = false;
            html = H::BeforeAttrName;
            if (c == u'>') endTagRead();
            else continue;
            return;
          }
          rawMatched = 0;
        }
        if (raw == skin_places::PlaceRaw::Script) script.feed(QStringView(&c, 1));
        else if (raw == skin_places::PlaceRaw::Style) style.feed(QStringView(&c, 1));
        if (skin_places::placeLower(c) == rawEnd[rawMatched]) {
          if (++rawMatched == rawEnd.size()) rawAtEnd = true;
        } else {
          rawMatched = c == u'<' ? 1 : 0;
        }
        return;
      case H::PlainText: return;
    }
  }
}

SkinValuePlace SkinPlaceReader::place() {
  using H = skin_places::PlaceHtml;
  State& s = *s_;
  SkinValuePlace p;
  switch (s.html) {
    case H::Data:
    case H::PlainText:
      if (s.foreignRaw != skin_places::PlaceRaw::None) {
        s.flushForeign();
        p.markup = s.foreignRaw == skin_places::PlaceRaw::Script ? SkinValuePlace::Markup::ScriptElement : SkinValuePlace::Markup::StyleElement;
        p.language = s.foreignRaw == skin_places::PlaceRaw::Script ? SkinValuePlace::Language::Script : SkinValuePlace::Language::Style;
        p.within = s.foreignRaw == skin_places::PlaceRaw::Script ? s.script.within() : s.style.within();
        p.decoded = true;
      }
      return p;
    case H::Cdata:
      if (s.foreignRaw != skin_places::PlaceRaw::None) {
        p.markup = s.foreignRaw == skin_places::PlaceRaw::Script ? SkinValuePlace::Markup::ScriptElement : SkinValuePlace::Markup::StyleElement;
        p.language = s.foreignRaw == skin_places::PlaceRaw::Script ? SkinValuePlace::Language::Script : SkinValuePlace::Language::Style;
        p.within = s.foreignRaw == skin_places::PlaceRaw::Script ? s.script.within() : s.style.within();
      } else {
        p.markup = SkinValuePlace::Markup::Comment;  // a CDATA section's text: nothing ends it but "]]>"
      }
      return p;
    case H::RawText:
      s.rawMatched = 0;
      s.rawAtEnd = false;
      if (s.raw == skin_places::PlaceRaw::Script) {
        p.markup = SkinValuePlace::Markup::ScriptElement;
        p.language = SkinValuePlace::Language::Script;
        p.within = s.script.within();
      } else if (s.raw == skin_places::PlaceRaw::Style) {
        p.markup = SkinValuePlace::Markup::StyleElement;
        p.language = SkinValuePlace::Language::Style;
        p.within = s.style.within();
      }
      return p;
    case H::TagOpen:
    case H::EndTagOpen:
    case H::TagName: p.markup = SkinValuePlace::Markup::TagName; return p;
    case H::BeforeAttrName:
    case H::AttrName:
    case H::AfterAttrName:
    case H::AfterAttrQuoted:
    case H::SelfClosing: p.markup = SkinValuePlace::Markup::InTag; return p;
    case H::BeforeAttrValue: s.startAttribute(H::AttrUnquoted); [[fallthrough]];
    case H::AttrDouble:
    case H::AttrSingle:
    case H::AttrUnquoted:
      s.flushAttribute();
      p.markup = SkinValuePlace::Markup::Attribute;
      p.quote = s.html == H::AttrDouble ? u'"' : s.html == H::AttrSingle ? u'\'' : 0;
      p.language = s.attrLanguage;
      p.decoded = true;
      if (p.language == SkinValuePlace::Language::Script) p.within = s.script.within();
      else if (p.language == SkinValuePlace::Language::Style) p.within = s.style.within();
      if (s.schemeOpen && p.language == SkinValuePlace::Language::None) {
        p.schemeOpen = true;
        p.schemeStart = s.schemeStart;
      }
      return p;
    default: p.markup = SkinValuePlace::Markup::Comment; return p;
  }
}

namespace {

// What a script or style reads of a value written at the place.
QString placeLanguageText(const QString& value, const SkinValuePlace& place, bool script) {
  switch (place.language) {
    case SkinValuePlace::Language::Script:
      if (script && place.within == SkinValuePlace::Within::Code) return value;
      if (place.within == SkinValuePlace::Within::Code)
        return u'"' + ScriptStringText(place.decoded ? HtmlAttributeText(value) : value) + u'"';
      return ScriptStringText(place.decoded ? HtmlAttributeText(value) : value);
    case SkinValuePlace::Language::Style:
      return StyleStringText(HtmlAttributeText(value), place.within == SkinValuePlace::Within::Url);
    case SkinValuePlace::Language::Page:
    case SkinValuePlace::Language::None: return value;
  }
  return value;
}

// Escapes for an attribute: all of the markup's characters, or (for a value
// of the program's markup and references) only those that could end it.
QString placeAttributeText(const QString& text, char16_t quote, bool all) {
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QLatin1String("&quot;"); continue;
      case u'\'': out += QLatin1String("&#39;"); continue;
      case u'&':
        if (all) {
          out += QLatin1String("&amp;");
          continue;
        }
        break;
      case u'<':
      case u'>':
        if (all || !quote) {
          out += c == u'<' ? QLatin1String("&lt;") : QLatin1String("&gt;");
          continue;
        }
        break;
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

}  // namespace

QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script) {
  switch (place.markup) {
    case SkinValuePlace::Markup::Text: return value;
    case SkinValuePlace::Markup::TagName: return QString();
    case SkinValuePlace::Markup::InTag: {
      QString out;
      for (const QChar c : value)
        if (skin_places::placeAsciiLetter(c) || skin_places::placeAsciiDigit(c) || c == u'_' || c == u'-') out += c;
      return out;
    }
    case SkinValuePlace::Markup::Comment: {
      QString out = value;
      out.replace(u'-', QLatin1String("&#45;"));
      out.replace(u'>', QLatin1String("&gt;"));
      out.replace(u']', QLatin1String("&#93;"));
      out.replace(u'!', QLatin1String("&#33;"));
      return out;
    }
    case SkinValuePlace::Markup::ScriptElement:
    case SkinValuePlace::Markup::StyleElement: {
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
      return out;
    }
    case SkinValuePlace::Markup::Attribute:
      if (place.language == SkinValuePlace::Language::None) {
        // Nothing of the value makes the address a script's or a page's.
        const QString text = placeAttributeText(value, place.quote, false);
        QString start = place.schemeStart;
        if (place.schemeOpen &&
            skin_places::placeReadScheme(start, HtmlAttributeText(value)) == skin_places::PlaceScheme::Hostile)
          return QLatin1String("./") + text;
        return text;
      }
      return placeAttributeText(placeLanguageText(value, place, script), place.quote, true);
  }
  return value;
}

void SkinPlaceReader::written(const SkinValuePlace& place, const QString& value, bool script) {
  State& s = *s_;
  const QString page = SkinValueForPlace(value, place, script);
  if (page.isEmpty()) return;
  switch (place.markup) {
    case SkinValuePlace::Markup::InTag:
      if (s.html == skin_places::PlaceHtml::AttrName) s.attrName += page.toLower();
      else {
        s.attrName = page.toLower();
        s.html = skin_places::PlaceHtml::AttrName;
      }
      return;
    case SkinValuePlace::Markup::Comment:
      // The value ends with none of "-", "!", "]" or ">".
      if (s.html == skin_places::PlaceHtml::Cdata) s.cdataBrackets = 0;
      else if (s.html == skin_places::PlaceHtml::Declaration || s.html == skin_places::PlaceHtml::DeclarationDash ||
               s.html == skin_places::PlaceHtml::CdataOpen)
        s.html = skin_places::PlaceHtml::BogusComment;
      else if (s.html != skin_places::PlaceHtml::BogusComment)
        s.html = skin_places::PlaceHtml::Comment;
      return;
    case SkinValuePlace::Markup::ScriptElement:
    case SkinValuePlace::Markup::StyleElement:
    case SkinValuePlace::Markup::Attribute:
      if (place.language == SkinValuePlace::Language::Script) s.script.feed(placeLanguageText(value, place, script));
      else if (place.language == SkinValuePlace::Language::Style) s.style.feed(placeLanguageText(value, place, script));
      if (place.schemeOpen) {
        // A value written after "./" settled the address; any other is read on.
        s.schemeStart = place.schemeStart;
        s.schemeOpen =
            skin_places::placeReadScheme(s.schemeStart, HtmlAttributeText(value)) == skin_places::PlaceScheme::Open;
      }
      return;
    default: return;
  }
}

QString ScriptStringText(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 4);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = skin_places::placeAsciiLetter(c) || skin_places::placeAsciiDigit(c) || (u >= 0x80 && u != 0x2028 && u != 0x2029) ||
                       QStringView(u" _-.,:?=!@#+~").contains(c);
    if (plain) {
      out += c;
    } else {
      out += QLatin1String("\\u");
      skin_places::placeHex(out, u, 4);
    }
  }
  return out;
}

QString StyleStringText(const QString& text, bool url) {
  QString out;
  out.reserve(text.size() + text.size() / 4);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = skin_places::placeAsciiLetter(c) || skin_places::placeAsciiDigit(c) || u >= 0x80 || QStringView(u"_-.,#%").contains(c) ||
                       (u == u' ' && !url);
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
