#pragma once
// Where a skin's page puts each tag's value, and the value written for that
// place. The page's markup is read by the HTML5 parser the program links
// (gumbo), which follows the browser's tokenizer and tree builder: each tag
// is replaced by an inert mark (letters and digits), the marked page is
// parsed once, and each mark is looked up in the tree (element text, which
// attribute of which element, a raw-text element, a comment, foreign
// content). Inside a script or a style the script's or style's own reader
// tells a string from code; what it cannot know for sure does not matter,
// since every value is written in a form that stays one value in any spot.
// ParseSkin reads a skin's places once per skin (SkinPlacesOfPage in
// SkinParser.h) and writes each value through SkinValueWriter.
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct SkinValuePlace {
  // What the page's markup makes of the place.
  enum class Markup {
    Text,               // element text (HTML, svg or math)
    EscapableRawText,   // the text of title or textarea: references decoded, no tags
    RawText,            // xmp, iframe, noembed, noframes, noscript, plaintext, a CDATA section
    Attribute,          // an attribute's value
    TagName,            // the name of a tag
    AttributeName,      // an attribute's name
    Comment,            // a comment or a doctype
    ScriptElement,      // the text of a script element
    StyleElement,       // the text of a style element
    Dropped,            // somewhere the parser drops (an end tag, an ignored tag)
  };
  // What reads an attribute's text besides the markup: a script (an "on..."
  // handler, a "javascript:" address), a style, or a page (srcdoc).
  enum class Language { None, Script, Style, Page };
  // Where inside that script or style the reader puts it: outside any
  // string, in a string (either quote), a template string, a comment, a
  // regular expression, an unquoted "url(...)".
  enum class Within { Code, Quoted, Template, Comment, Regex, Url };

  Markup markup = Markup::Text;
  QString element;    // the element's name (lower case); for text, its parent's
  QString ns;         // "html", "svg" or "math"
  QString attribute;  // the attribute's name (lower case)
  char16_t quote = 0; // the attribute's quote; 0 when unquoted
  Language language = Language::None;
  Within within = Within::Code;
  // The page decodes character references before the script or style reads
  // the text (attributes; script and style elements inside svg and math).
  bool decoded = false;
  // The skin's text just before ends in "&" and letters, digits or "#": a
  // value that began with a letter or digit could finish a reference.
  bool afterReference = false;
  // An address attribute (href, src, action, ...): attributeId names the
  // attribute (a page's values in one attribute share it) and schemeBefore
  // is the attribute's text (references decoded) since its start or since
  // the value before.
  bool address = false;
  int attributeId = -1;
  QString schemeBefore;
  // srcdoc: the value's place in the page the attribute holds.
  std::shared_ptr<const SkinValuePlace> inner;

  // The place as the parser has it, as far as the value's form depends on
  // it: "text", "text html:script", "attribute svg:circle onclick",
  // "comment", "srcdoc html:iframe srcdoc > text", ... (for the tests that
  // compare it with another parser's).
  QString describe() const;
};

// The places of a page's values: the value of tag k stands at tags[k] (its
// start and length in page). Linear in the length of the page.
std::vector<SkinValuePlace> ReadSkinPlaces(const QString& page, const std::vector<std::pair<qsizetype, qsizetype>>& tags);

// A tag's value (an HTML text: values escaped by HtmlText, and the program's
// own markup) written for its place, so that it stays what it is there:
// - element text: the value's markup as it is, every other ASCII character
//   but letters, digits, "_" and blanks as a character reference (references
//   kept), so a page looks the same and a value that a script read by any
//   misjudgment would still be no code there;
// - title and textarea, a comment: the same, its markup too;
// - raw text (xmp, iframe, noembed, noframes, noscript, plaintext, CDATA):
//   as it is but "<", ">" and "]" (such text shows references as written);
// - a plain attribute's value: as element text, its markup too, and blanks
//   where the attribute is unquoted;
// - an address attribute's value (href, src, ...): its quotes (and,
//   unquoted, blanks, "<", ">", "=", "`") as references; where it would make
//   the scheme "javascript:", "vbscript:" or "data:" (read as the browser
//   reads it: references decoded, tabs and line ends dropped, blanks and
//   controls before it dropped, any letter case), after "./";
// - a script (element, handler, "javascript:" address): ScriptValueText of
//   what the script reads (references decoded where the page decodes them),
//   between double quotes where the script's reader puts it outside any
//   string; then for the markup around it;
// - a style (attribute or element): StyleValueText of the value's text;
// - srcdoc: the value for its place in the attribute's page, then for the
//   attribute;
// - a tag's name, or a place the parser drops: nothing; an attribute's
//   name: only letters, digits, "_" and "-".
// script marks a value that is itself a script (the header variables):
// where the skin puts it outside any string of a script it stays code,
// escaped only for the markup around it; elsewhere it is a value like any
// other. The writer follows the values of one address attribute from one to
// the next, as the browser reads them together.
class SkinValueWriter {
 public:
  QString write(const QString& value, const SkinValuePlace& place, bool script = false);

  // The form text of value at an address attribute's place.
  QString address(const QString& value, const QString& text, const SkinValuePlace& place);

 private:
  int attributeId_ = -1;
  bool schemeOpen_ = false;
  QString schemeStart_;
};
// A value of HTML text as element text (see above).
QString SkinValueAsText(const QString& value);
// One value written on its own (no values before it in its attribute).
QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script = false);

// A text as the inside of a script string between any quotes, in a template
// string, a regular expression or a comment: every character but ASCII
// letters, digits, "_" and non-ASCII characters other than blanks and line
// ends (U+00A0, U+2028, ...) as a "\uXXXX" escape. The script reads the same
// text; in code it is one name or an error, never an operator.
QString ScriptValueText(const QString& text);
// A text as the inside of a CSS string, "url(...)", a comment or one word
// of a declaration: every character but ASCII letters, digits, "_" and
// non-ASCII characters as a hexadecimal escape ("\27 ").
QString StyleValueText(const QString& text);
// The text of an attribute's value with its character references decoded as
// a browser decodes them.
QString HtmlAttributeText(const QString& value);
