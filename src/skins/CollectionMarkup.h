#pragma once
// The HTML of the collection's own texts (overview, notes, easter eggs) as the
// web pane, the profile window's pages and the offline site show it.
#include <QString>

// Keeps the formatting markup that collection texts use and nothing else:
// - elements: text styling (b, i, u, s, em, strong, font, span, sub, sup, ...),
//   paragraphs and breaks (p, br, hr, div, headings, blockquote, pre), lists,
//   tables, images and links, and the frame of a text that is a whole page
//   (html, head, body);
// - attributes: layout and colours (align, width, color, face, size, ...),
//   titles and alternative texts, a style without anything it could load,
//   "href" of a link and "src" of an image when the address is http(s) or one
//   of the program's own (relative, as "blank.html?..." or "..\Images\..."),
//   and a link's target "_blank";
// - script, style, frames, objects, embeds, forms, "base", "meta" and "link"
//   go, and so do comments; the content of script, style, frame and object
//   elements goes with them, that of other unknown tags stays as text. A tag
//   of those that is never closed (an overview that mentions "<Title>") is
//   shown as the text it is, and what follows it stays.
// The text is read by an HTML5 parser, as a browser reads it, and the result
// is written anew: text escaped, each kept element from its name and its kept
// attributes, every value in double quotes. Nothing of the input reaches the
// result as markup, so no removed piece can join its neighbours into a tag.
// Line breaks ("\r\n") stay as written. The result read again gives itself.
QString AllowedMarkup(const QString& html);
