#pragma once
// The reader of a style's own text (a style element's, a style attribute's,
// an svg presentation attribute's, a style sheet's "data:" address): where a
// value's mark stands (code, a string, a comment, an unquoted "url(...)")
// and where each address the style loads begins and ends.
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

#include "skins/SkinValuePlaces.h"

namespace skin_places {

using Place = SkinValuePlace;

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
  void feed(QStringView text);
  Place::Within within() const;
  // An address the style loads: where it began and ended, and whether it is
  // a style sheet's (the address of an @import, or of an at-rule whose name
  // holds a mark and could be @import).
  struct Address {
    qsizetype start, end;
    bool sheet;
  };
  // Where the address that the next character would be part of began, or -1;
  // whether it is a style sheet's.
  qsizetype addressStart() const;
  bool addressSheet() const { return sheet_; }
  // The addresses read so far.
  const std::vector<Address>& addresses() const { return addresses_; }
  qsizetype position() const { return pos_; }

 private:
  enum State { Code, Single, Double, Comment, UrlStart, Url };
  QString marks_;  // the marks' prefix
  State state_ = Code;
  bool escaped_ = false, slash_ = false, star_ = false;
  qsizetype pos_ = 0;
  qsizetype addressStart_ = -1;  // the address being read (a url or a string that is one)
  bool sheet_ = false;           // it is a style sheet's
  std::vector<Address> addresses_;
  QString word_;          // the name being read, its escapes decoded
  bool atWord_ = false;   // the name follows "@"
  uint hex_ = 0;          // a hexadecimal escape being read in a name: its value and digits
  int hexDigits_ = 0;
  bool importing_ = false;  // after "@import", before its end
  std::vector<QString> functions_;  // the functions open around the code

  static bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\f'; }
  void endAddress();
  void openString(State quote);
  // The name just read ends at c.
  void endWord(QChar c);
  void step(QChar c);
  void code(QChar c);
};

// A style's text with its escapes decoded, as the style reads an address.
QString placeStyleDecoded(QStringView t);

}  // namespace skin_places
