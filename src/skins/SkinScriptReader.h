#pragma once
// The reader of a script's own text that the page reader runs over a script
// element's text, a handler, a "javascript:" address and a script's "data:"
// address: it tells where a value's mark stands (code, a string, a template
// string, a comment, a regular expression), as a browser's script tokenizer
// reads the classic script, including its HTML-like comments. What it cannot
// know for sure does not matter, since each value is written in a form that
// stays one value in any spot.
#include <QString>
#include <QStringView>
#include <vector>

#include "skins/SkinValuePlaces.h"

namespace skin_places {

using Place = SkinValuePlace;

class PlaceScriptReader {
 public:
  void reset() { *this = PlaceScriptReader(); }
  void feed(QStringView text);
  Place::Within within();

 private:
  enum State { Code, Single, Double, Template, Line, Block, Regex, RegexClass };
  State state_ = Code;
  bool escaped_ = false, slash_ = false, star_ = false, dollar_ = false;
  bool regexAllowed_ = true;  // a "/" here starts a regular expression, not a division
  std::vector<int> templates_;  // the braces open in each "${" of a template string
  QString word_;
  // The code's last characters ("<!-" begins an HTML-like comment, "-->"
  // at a line's start is one), whether only blanks came on this line yet.
  QString recent_;
  bool lineStart_ = true, dashesAtLineStart_ = false;
  // A "+" or "-" just read after an operand ("i++ /" divides), and for each
  // open "(" whether "if", "while", "for" or "with" came before it (after
  // its ")" a "/" begins a regular expression).
  QChar lastOperator_;
  bool operatorAfterOperand_ = false, keywordBefore_ = false;
  std::vector<bool> parens_;

  static bool lineEnd(QChar c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }
  static bool wordChar(QChar c);
  static bool keywordBeforeExpression(const QString& w);
  void endWord();
  // A "/" just read that the next character explains.
  void settle();
  void step(QChar c);
  void code(QChar c);
};

}  // namespace skin_places
