#pragma once
// The HTML of the collection's own texts (overview, notes, easter eggs) as the
// web pane, the profile window's pages and the offline site show it.
#include <QString>

// Keeps the formatting markup that collection texts use and nothing else:
// - elements: text styling (b, i, u, s, em, strong, font, span, sub, sup, ...),
//   paragraphs and breaks (p, br, hr, div, headings, blockquote, pre), lists,
//   tables, images and links;
// - attributes: layout and colours (align, width, color, face, size, ...),
//   titles and alternative texts, "href" of a link and "src" of an image when
//   AllowedTextAddress accepts the address, a link's target "_blank", and a
//   style, of which only the declarations that format text and boxes in place
//   are kept (StyleDeclarationsInPlace, for the element it is on);
// - script, style, frames, objects, embeds, forms, svg, math, "base", "meta"
//   and "link" go, and so do comments; the content of script, style, frame,
//   object, svg and math elements goes with them, that of other unknown tags
//   stays as text. A tag of those that is never closed (an overview that
//   mentions "<Title>") is shown as the text it is, and what follows it stays;
// - the frame of a page (html, head, body) is never written, so a text never
//   changes the page it is shown in: a text that is a whole page gives its
//   content, and one that only mentions "<html>" (no "</html>" follows) shows
//   the tag as text;
// - every link is written with the attribute kCollectionTextMark, which no
//   text can write itself (SkinLinksAboveTexts leaves such links in place).
// The text is read as an HTML tokenizer reads it; each piece is written anew
// (text escaped, each kept tag from its name and its kept attributes) and the
// nesting made explicit, with at most a fixed depth of elements, so that the
// HTML5 parser that then builds the tree (Gumbo) has no misnested markup to
// mend: its time, and the filter's, stays linear in the size of the text
// however a construct repeats. The tree is written anew again: text escaped
// with both quote kinds, every value unquoted with every character that could
// end it escaped. The result therefore holds no quote character at all, so it
// cannot end an attribute of the page it is put into, and nothing of the input
// reaches it as markup, so no removed piece can join its neighbours into a
// tag. Line breaks ("\r\n") stay as written. The result read again gives itself.
QString AllowedMarkup(const QString& html);

// The attribute (without a value) that marks the links of collection texts.
inline constexpr const char* kCollectionTextMark = "data-collection-text";

// A page that a skin makes (the pane, the profile window's preview, the skin
// editor's preview, a page of the offline site), with a style sheet first in
// it (after its doctype, so the page keeps its mode) that places the skin's
// own links and controls one level above the page's flow, where they are
// laid out: positioned with no offset, stacked at level 1. A collection text
// is never positioned or stacked (the filter keeps no such declaration) and
// its links carry kCollectionTextMark, which the sheet leaves out; so
// whatever a text paints beyond its place (a list marker far to the left, a
// float, a right-to-left line, a large image or table) lies under the skin's
// links and never takes their clicks, in columns, tables or flows alike,
// unless the skin itself stacks the box that holds the text above the box of
// its links. The rule weighs nothing (":where"), so a skin's own rules on its
// links' position and stacking win; the page looks as it did.
QString SkinLinksAboveTexts(const QString& page);

// Whether an address from a collection text may reach a page: http(s) with a
// host, or one relative to the page ("blank.html?...", "../Images/a.jpg")
// that stays in the site's folder from the pages of collection texts, which
// sit one folder below it ("Profiles", "Episodes"): no ".." segment, written
// plainly or percent-encoded, climbs above that folder. Never another scheme
// (javascript:, data:, file:, ...), a host of its own ("//host"), a path from
// a root ("/etc", "\\server") or "http:" without a host, whatever blanks,
// control characters or letter cases disguise it.
bool AllowedTextAddress(const QString& address);

// The declarations of a style (an attribute's value, references decoded) of
// the element named (in lower case) that format text and boxes in place,
// written anew as "property: value; ...": colours, fonts, text alignment and
// spacing, margins, paddings and borders, widths, floats, list and table
// styles. Each declaration is checked on its own; one with a property outside
// that list (position, z-index, opacity, transform, display, visibility, ...),
// a negative number, a function other than a colour, an address, an escape or
// a comment is left out. So is every length that could make a box reach
// beyond its text and cover what the page shows around it: margins, paddings,
// borders, widths and heights of an inline element (any but blocks, table
// parts and images; an unnamed element counts as one), and elsewhere lengths
// above a small size (margins, paddings and borders 20px, widths and heights
// 32px or 100%, text indents 32px, letter and word spacing 8px, vertical
// alignment 16px), font sizes above 32px or larger than the parent's, line
// heights other than "normal" or a factor of 1.5 to 3, and units other than
// px, pt, pc, em, rem, ex, ch, in, cm, mm and %. "" when none is left.
QString StyleDeclarationsInPlace(const QString& style, const QString& element = QString());
