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
// The page is then written from that tree (SkinPageText), each value in its
// node. ParseSkin reads a skin's page once per skin (SkinPlacesOfPage in
// SkinParser.h) and writes each page through WriteSkinPage.
//
// ReadSkinPage is SkinPageReader.cpp (the reader's parts: SkinPageReader.h),
// WriteSkinPage and SkinValueForPlace SkinPageWriter.cpp, the forms of the
// values SkinValueEscapes.h.
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "skins/SkinValueEscapes.h"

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
  // An address attribute (href, src, action, ...): the browser reads the
  // address whole once the values are in (SkinPageText's address pieces).
  bool address = false;
  // Inside a "data:" address: written with every character but ASCII letters
  // and digits percent-encoded (its media type, data that is no page, the
  // fragment after "#").
  bool percent = false;
  // In the data of a "data:" address that is a script's or a style sheet's
  // source: the value in its language's form, the data then encoded whole.
  bool inData = false;
  // An svg presentation attribute read as a style (fill, stroke, ...): a
  // value outside any string that is a plain CSS colour is written as it
  // stands.
  bool colour = false;
  // In an XML page (svg or XML in a "data:" address): text and plain
  // attributes take the value's text (its references decoded) with every
  // character XML reads as markup as a character reference.
  bool xml = false;
  // srcdoc, and a "data:" address of a page, a script or a style sheet: the
  // value's place in the page, script or style sheet the attribute holds.
  std::shared_ptr<const SkinValuePlace> inner;

  // The place as the parser has it, as far as the value's form depends on
  // it: "text", "text html:script", "attribute svg:circle onclick",
  // "comment", "srcdoc html:iframe srcdoc > text", "data html:iframe src >
  // text", ... (for the tests that compare it with another parser's).
  QString describe() const;
};

// A page written from the tree the parser built of the skin (the HTML
// serialisation: elements and attributes from the tree, text and attribute
// values escaped, the text of script, style and the raw-text elements and of
// comments as the skin wrote it, the skin's doctype as written), with a slot
// where each value goes. Values are written into their nodes, never between
// the skin's bytes, so every HTML parser reads the elements the program
// judged, and a value stays in its text, attribute, script or style. No name
// holds a value: an attribute whose name holds one is left out with its
// value, an element whose name holds one is written as its tag's text.
struct SkinPageText {
  struct Piece {
    enum class Kind {
      Literal,  // text as written
      Value,    // the value of tag `value` written for `place`
      Address,  // an address attribute's value: `inner` holds its text
                // (references decoded) and values, judged whole when written
      Srcdoc,   // a srcdoc attribute's page (`inner`), escaped for the attribute
      Data,     // the data of a "data:" address (`inner`), percent-encoded
      StyleAddress,  // an address a style reads (`inner`: the style's text from
                     // its start, as the page hands it to the style, and values),
                     // judged whole when written; `place` says how the style is
                     // written in the page
    };
    // How an address attribute's text holds its addresses (Address pieces).
    enum class Addresses {
      One,          // the whole text
      Candidates,   // srcset: image candidates, each an address and its descriptors
      Words,        // ping, itemtype: addresses between blanks
      WordsCommas,  // archive: addresses between blanks or commas
      Items,        // an svg animation's values: items between ";"
      Refresh,      // a refresh's content: the address after the delay
    };
    Kind kind = Kind::Literal;
    Addresses addresses = Addresses::One;
    QString text;
    int value = -1;
    SkinValuePlace place;
    std::shared_ptr<const SkinPageText> inner;
  };
  std::vector<Piece> pieces;
  bool xml = false;  // an XML page: written with every character XML allows
};

// What a skin's page holds: the places of its values (the value of tag k
// stands at tags[k], its start and length in page) and the page written
// from its tree. Linear in the length of the page.
struct SkinPageLayout {
  std::vector<SkinValuePlace> places;  // the first place of each tag's value
  SkinPageText text;
};
SkinPageLayout ReadSkinPage(const QString& page, const std::vector<std::pair<qsizetype, qsizetype>>& tags);
// The places alone.
std::vector<SkinValuePlace> ReadSkinPlaces(const QString& page, const std::vector<std::pair<qsizetype, qsizetype>>& tags);

// A tag's value as the page writer takes it.
struct SkinValue {
  QString text;        // HTML text: values escaped by HtmlText, the program's own markup
  bool script = false; // a script block of the program's (the header variables)
  bool own = false;    // an address of the program's own folders (it may give an address its scheme)
};

// The page with each value written for its place (below). Each address the
// browser reads (an address attribute, each of a list of them, a refresh's,
// an svg animation's of an address, a style's url(), image-set() string or
// @import) is read as the browser reads it once its values are in
// (references and a style's escapes decoded, tabs and line ends dropped,
// blanks and controls at either end stripped): where its scheme, or a host of
// its own ("//x"), would come from a value rather than from the skin's own
// text before the first value, the address is written after "./", so it
// stays relative; so is a "javascript:" address of a list that holds a
// value not written for its place in the script (values that split the list
// where the skin's text does not).
QString WriteSkinPage(const SkinPageText& page, const std::vector<const SkinValue*>& values);

// A tag's value (an HTML text: values escaped by HtmlText, and the program's
// own markup) written for its place, so that it stays what it is there:
// - in an XML page, text and a plain attribute's value: the value's text
//   (references decoded) with every ASCII character but letters, digits,
//   "_" and blanks as a character reference (markup of the value's shows as
//   text); the other places as below;
// - element text: the value's markup as it is, every other ASCII character
//   but letters, digits, "_" and blanks as a character reference (references
//   kept), so a page looks the same and a value that a script read by any
//   misjudgment would still be no code there; a CDATA section, written as
//   text, the same;
// - title and textarea, a comment: the same, its markup too;
// - raw text (xmp, iframe, noembed, noframes, noscript, plaintext): as it
//   is but "<", ">" and "]" (such text shows references as written);
// - a plain attribute's value: as element text, its markup too;
// - an address attribute's value: its text with references decoded, then
//   escaped for the attribute; in a "data:" address the skin begins, the
//   value judged as the browser uses the data there: a script's source (an
//   HTML or svg script; a script, module, worker or worklet a link loads
//   ahead) as script text and a style sheet's source (a link to a style
//   sheet, or one that loads a style sheet ahead, "as" any case) as CSS,
//   the value for its place there (below); otherwise for a page (HTML, svg
//   or XML) the value for its place in that page; the data then
//   percent-encoded whole; where its use cannot be told (an svg animation's
//   address, a link whose kind or "as" is a value, data a link loads ahead
//   for no use it names, a font's, a text track's, a manifest's), a value in
//   the data is left out; elsewhere in it (the media type, data that is no
//   page, the fragment after "#") the value percent-encoded;
// - a script (element, handler, "javascript:" address, each of a list):
//   ScriptValueText of what the script reads (references decoded where the
//   page decodes them), between double quotes where the script's reader
//   puts it outside any string; then for the markup around it;
// - a style (attribute or element): StyleValueText of the value's text; in
//   an svg presentation attribute (fill, stroke, ...) a value outside any
//   string that is a plain CSS colour ("#c00000", "rgb(0, 128, 0)", "red")
//   and nothing else as it stands; a style sheet's "data:" address that
//   @import loads is written anew, its data read as CSS as above;
// - srcdoc: the value for its place in the attribute's page, then for the
//   attribute;
// - a tag's name, an attribute's name, or a place the parser drops: nothing.
// script marks a value that is itself a script (the header variables):
// where the skin puts it outside any string of a script it stays code,
// escaped only for the markup around it (but in a "javascript:" address of
// a list, where it would split the list); elsewhere it is a value like any
// other.
QString SkinValueForPlace(const QString& value, const SkinValuePlace& place, bool script = false);
