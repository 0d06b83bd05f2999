#pragma once
// The escapers of a skin's pages, one of each: the forms a value takes in
// each place (SkinPageWriter.cpp picks the form for the place) and the
// escapes of the text the page writer writes from the skin's tree.
#include <QString>
#include <QStringView>

// A value of HTML text as element text: its markup as it is, every other
// ASCII character but letters, digits, "_" and blanks as a character
// reference (its complete references kept).
QString SkinValueAsText(const QString& value);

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

namespace skin_places {

// How the skin's own text is escaped where the page is written from its
// tree: not at all (the text of script, style and the raw-text elements, of
// comments), as text, or as an attribute's value.
enum class PlaceEscape { None, Text, Attribute };

// Text escaped as the page's serialisation escapes it: "&", "<" and ">" as
// references, and in an attribute (always between double quotes) the double
// quote; in HTML also U+00A0; in XML (xml) CR too, and in an attribute tab
// and line feed, so that XML's reader reads each back as it was.
QString placeEscaped(QStringView text, PlaceEscape escape, bool xml);

// A value of HTML text with every ASCII character but letters, digits, "_"
// and blanks (blanks too with blanks) as a reference; its complete
// references kept, and its tags where tags.
QString placeMarkupText(const QString& value, bool tags, bool blanks);

// A value of HTML text as the text of an XML page or an attribute's value
// there: its text (references decoded; its markup is text there) with every
// ASCII character but letters, digits, "_" and blanks (in an attribute,
// blanks too) as a character reference, and CR always: the XML parser reads
// the same text back.
QString placeXmlText(const QString& value, bool attribute);

// A text for an attribute: every character of the markup as a reference.
QString placeAttributeEscaped(const QString& text, char16_t quote);

// Every character of a text but ASCII letters and digits percent-encoded.
QString placePercentEncoded(const QString& text);

// The data of a page in a "data:" address: its markup stays readable, what
// the address would drop or end at ("#", "%", blanks, line ends) and every
// character beyond ASCII percent-encoded.
QString placeDataEncoded(const QString& text);

// A "data:" address that a style holds, written anew: every character but
// ASCII letters, digits and "-._~!$*+,;=:@/?[]{}|^" percent-encoded, and
// "%" and "#" too in its data (data), so that it stays one address, as it
// was, in a string or an unquoted "url(...)" of any style, and in any markup
// around the style.
QString placeStyleAddressEncoded(QStringView text, bool data);

}  // namespace skin_places
