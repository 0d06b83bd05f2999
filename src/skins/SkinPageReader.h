#pragma once
// How the places of a skin's page are read. Each value's tag is replaced by
// a mark of lower-case letters and digits ("ktrv" and twelve random letters,
// then the tag's number and "x"; a page that holds the letters gets others) that no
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
//
// The parts: the reader of the page's tree (SkinPageReader.cpp), of its
// address attributes and "data:" addresses (SkinPageAddresses.cpp), of a
// script's and a style's own text (SkinScriptReader.h, SkinStyleReader.h),
// the address rule (SkinAddressRule.h), the reader of an XML page in a
// "data:" address (SkinDataPage.h); the page is written by
// SkinPageWriter.cpp with the escapers of SkinValueEscapes.h.
#include <gumbo.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

#include "skins/SkinAddressRule.h"
#include "skins/SkinDataPage.h"
#include "skins/SkinScriptReader.h"
#include "skins/SkinStyleReader.h"
#include "skins/SkinValueEscapes.h"
#include "skins/SkinValuePlaces.h"

namespace skin_places {

using Place = SkinValuePlace;

// A mark found in a text: the value's number and where the mark stands.
struct PlaceMark {
  int index;
  qsizetype start, end;
};

// The marks of text in order (a word of prefix, digits and "x").
std::vector<PlaceMark> placeMarks(QStringView text, const QString& prefix, int count);

// A text without its marks, or with instead for each (a blank: no two
// pieces of the text join).
QString placeWithoutMarks(const QString& text, const QString& prefix, int count, QStringView instead = {});

// What one page's parse found: the place of each mark found in it (only
// those, so that a page inside a page costs what it holds).
struct PlaceFindings {
  QHash<int, Place> places;
  void add(int index, const Place& place) {
    if (!places.contains(index)) places.insert(index, place);  // else an element the parser copied
  }
};

// A place the parser drops.
Place placeDropped();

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

// Another attribute of the element by its name in small letters; none where
// the element has no such attribute.
using PlaceSibling = XmlPageSibling;

// What the browser makes of a "data:" address by where it stands, and so
// the rules of a value in its data: a page or a resource of its own media
// type (frames, objects, links that navigate or show an image, images: a
// page of HTML, svg or XML is read as one, other data is percent-encoded), a
// script's source (read as script text), a style sheet's source (read as
// CSS), or a use that cannot be told (data loaded for no use the page names,
// such as a link's "fetch" or font loaded ahead, a text track: a value in
// the data is left out).
enum class PlaceDataUse { ByType, Script, Style, Unknown };

struct PlacePageReader {
  QString prefix;
  int count = 0;
  int depth = 0;
  PlaceFindings* findings = nullptr;
  PlaceWriter out;
  bool ended = false;                // a plaintext element took the rest of the page
  QSet<int> afterReference;          // the marks after a reference's start, in this page's text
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
               PlaceAddresses list = PlaceAddresses::One, PlaceDataUse use = PlaceDataUse::ByType);
  PlaceDataUse dataUse(const QString& attribute, bool animated, const QString& element, const QString& ns,
                       const PlaceSibling& sibling) const;
  void dataAddress(QStringView text, const std::vector<PlaceMark>& marks, const Place& q, PlaceDataUse use,
                   bool style);
  bool styleSheetAddress(QStringView address, const std::vector<PlaceMark>& marks, const Place& place, bool clipped,
                         SkinPageText& pieces);
  std::shared_ptr<const SkinPageText> languageData(QStringView data, bool end, bool script, const Place& place,
                                                   PlaceFindings& inner);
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
  QString escaped(QStringView text, PlaceEscape escape) const { return placeEscaped(text, escape, xml); }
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
    place.afterReference = afterReference.contains(mark.index);
    findings->add(mark.index, place);
  }
  // Adds the marks of an attribute that holds a page (place) with their
  // places in that page.
  void addInPage(const std::vector<PlaceMark>& marks, const Place& place, const PlaceFindings& inner) {
    for (const PlaceMark& m : marks) {
      Place q = place;
      q.inner = std::make_shared<const Place>(inner.places.value(m.index, placeDropped()));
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

}  // namespace skin_places
