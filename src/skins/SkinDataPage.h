#pragma once
// The page inside a "data:" address of an XML type (svg, XHTML, XML and any
// "+xml" type). The browser reads such a page as XML, so it is read here as
// XML too (through XmlInput, from the bytes the address holds), and written
// from the tree read: each element with its name and namespace declarations
// as the skin wrote them, each attribute, text, comment and processing
// instruction written anew, escaped for XML. The place of each value in it is
// judged by the reader of the page that holds the address (SkinPageReader.cpp
// answers XmlPagePlaces), by the rules of every page: an address attribute's
// scheme comes from the skin alone, a handler, a script or a style element
// takes its language's form, everything else is text. A name that holds a
// value names nothing: such an attribute is left out with its value, such an
// element's tags are written as text, and a namespace a value would name is
// written without the value, so every name of the tree written is one the
// skin gave. Where the page stops being XML that can be read (a fault the
// browser stops at too, or a document type that declares entities), the rest
// of the skin's text is written as it stands, without its values.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace skin_places {

// The bytes of a "data:" address's data as the browser decodes them: its
// text in UTF-8, each "%" and two hexadecimal digits the byte they name, any
// other "%" as it stands.
QByteArray DataPercentDecoded(QStringView data);

// Whether a "data:" address's media type (lower case, without its
// parameters) is one the browser reads as XML.
bool XmlDataType(const QString& mime);

// Another attribute of an element by its name in small letters; none where
// the element has no such attribute.
using XmlPageSibling = std::function<std::optional<QString>(const char* name)>;

// What the reader of an XML page asks of the reader of the page that holds
// it. Element names are in lower case; ns is "svg", "html", "math", or "xml"
// for any other namespace or none.
class XmlPagePlaces {
 public:
  virtual ~XmlPagePlaces() = default;
  // Whether the text holds a value's mark; the text with a blank for each
  // mark (so that no two pieces of the skin's text join into a name).
  virtual bool marked(QStringView text) const = 0;
  virtual QString blanked(const QString& text) const = 0;
  // Text written as it stands.
  virtual void literal(QStringView text) = 0;
  // An element's text: the skin's text escaped for XML, each value as text.
  virtual void text(const QString& text, const QString& element, const QString& ns) = 0;
  // The text of a comment: each value written for a comment.
  virtual void comment(const QString& text) = 0;
  // A script or style element begins and ends; its own text in between is
  // read on by its language's reader.
  virtual void beginLanguage(bool script) = 0;
  virtual void languageText(const QString& text, const QString& element, const QString& ns) = 0;
  virtual void endLanguage() = 0;
  // An attribute, written ` written="value"` with each value the value holds
  // judged by the rules of an attribute named name (in lower case; an
  // attribute of the xlink namespace as "xlink:" and its local name).
  // sibling gives another attribute of the element (an animation's
  // attributeName) by its name in small letters.
  virtual void attribute(const QString& name, const QString& written, const QString& value, const QString& element,
                         const QString& ns, const XmlPageSibling& sibling) = 0;
};

// Reads an XML page from its bytes (their encoding as an XML parser finds
// it) and writes it through places as described above, in UTF-8 (an XML
// declaration is written without an encoding). False when none of it can be
// read as text (bytes not in their encoding), and then nothing is written.
bool WriteXmlPage(const QByteArray& bytes, XmlPagePlaces& places);

// A page written for XML with every character XML does not allow (controls
// other than tab, line feed and CR, lone surrogates, U+FFFE and U+FFFF) as
// U+FFFD.
QString XmlPageCharacters(const QString& page);

}  // namespace skin_places
