#pragma once
// Where a skin's page puts each tag's value, read from the skin's own markup
// as a browser reads it, and the value written for that place. ParseSkin is
// the one caller: it hands the reader the skin's text between its tags and
// writes each tag's value through SkinValueForPlace.
#include <QString>
#include <QStringView>
#include <memory>

struct SkinValuePlace {
  // What the page's markup makes of the place.
  enum class Markup {
    Text,           // element text, and the text of title, textarea, xmp and the like
    Attribute,      // an attribute's value
    TagName,        // the name of a tag ("<" just before the value)
    InTag,          // inside a tag, outside any attribute's value
    Comment,        // a comment, a doctype or another "<!...>" / "<?...>"
    ScriptElement,  // the text of a script element
    StyleElement,   // the text of a style element
  };
  // What reads an attribute's text besides the markup: a script (an "on..."
  // handler, a "javascript:" address), a style, or a page (srcdoc).
  enum class Language { None, Script, Style, Page };
  // Where inside that script or style: outside any string, in a string
  // (either quote), a template string, a comment, a regular expression, an
  // unquoted "url(...)".
  enum class Within { Code, Quoted, Template, Comment, Regex, Url };

  Markup markup = Markup::Text;
  char16_t quote = 0;  // the attribute's quote; 0 when unquoted
  Language language = Language::None;
  Within within = Within::Code;
  // The browser decodes character references before the script reads the
  // text (attributes, script elements inside svg and math).
  bool decoded = false;
  // An address attribute's value (href, src, action, ...) whose scheme the
  // text before the value leaves open: nothing before it but blanks and
  // controls, or the first letters of a scheme (lower case, at most ten) in
  // schemeStart. A value that would make the scheme "javascript:",
  // "vbscript:" or "data:" there is written after "./", so the browser reads
  // a path relative to the page.
  bool schemeOpen = false;
  QString schemeStart;
};

// Reads a skin's page from left to right, the skin's own text in pieces with
// the tags' values between them. Linear in the length of the page.
class SkinPlaceReader {
 public:
  SkinPlaceReader();
  ~SkinPlaceReader();
  SkinPlaceReader(const SkinPlaceReader&) = delete;
  SkinPlaceReader& operator=(const SkinPlaceReader&) = delete;

  // The skin's own text up to the next value.
  void read(QStringView skinText);
  // The place where a value goes next.
  SkinValuePlace place();
  // The value (as the tag made it) was written at place through
  // SkinValueForPlace; script is the same flag.
  void written(const SkinValuePlace& place, const QString& value, bool script);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// A tag's value (an HTML text: values escaped by HtmlText, and the program's
// own markup) written for its place, so that it stays what it is there:
// - element text: as it is;
// - an attribute's value: its quotes (and, unquoted, blanks, "<", ">", "=",
//   "`") as references, so nothing ends the attribute; where it would make
//   the scheme of an address "javascript:", "vbscript:" or "data:" (read as
//   the browser reads it: references decoded, tabs and line ends dropped,
//   blanks and controls before it dropped, any letter case), after "./";
// - a script: as the string text of ScriptStringText, between double quotes
//   where the skin put it outside any string, then for the attribute. An
//   "on..." handler or a "javascript:" address reads the value with its
//   references decoded (as the browser decodes the attribute before the
//   script reads it); a script element reads it as it is, references kept;
// - a style (attribute or element): the value's text (references decoded) as
//   StyleStringText, then for the attribute: it ends neither a string, nor
//   "url(...)", nor the declaration, and outside a string it is one word;
// - srcdoc: the value as the page's text, escaped for the attribute;
// - a comment: "-", "!", "]" and ">" as references; inside a tag outside any value:
//   only letters, digits, "_" and "-"; a tag's name: nothing.
// script marks a value that is itself a script (the header variables): where
// the skin puts it outside any string of a script it stays code, escaped only
// for the markup around it; elsewhere it is a value like any other.
QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script = false);

// A text as the inside of a script string between any quotes, in a template
// string, comment or regular expression: every character but ASCII letters,
// digits, the blank, "_-.,:?=!@#+~" and non-ASCII characters other than U+2028
// and U+2029 as a "\uXXXX" escape (quotes, backslash, "<", ">", "&", "%",
// "$", "/", line ends among them). The script reads the same text.
QString ScriptStringText(const QString& text);
// A text as the inside of a CSS string or "url(...)": every character but
// ASCII letters, digits, "_-.,#%", the blank (not in an unquoted "url(...)")
// and non-ASCII characters as a hexadecimal escape ("\27 ").
QString StyleStringText(const QString& text, bool url = false);
// The text of an attribute's value with its character references decoded as
// a browser decodes them.
QString HtmlAttributeText(const QString& value);
