/*
 * Follows script source one character at a time, closely enough to tell whether the current spot
 * lies in code, a string, a template, a comment or a regular expression. feed passes characters to
 * step, which advances the current state and hands those in plain code to code; within settles
 * what is still pending and reports the place. State carries over between calls, so a script can
 * be fed in pieces, in order. Much of the bookkeeping serves one question, whether a "/" divides
 * or starts a regular expression, and regexAllowed_ holds the current answer.
 */
#include "skins/SkinScriptReader.h"

#include "skins/SkinPlaceChars.h"

namespace skin_places {

void PlaceScriptReader::feed(QStringView text) {
  for (const QChar c : text) step(c);
}

// This is more than a query: settle ends the word being gathered and decides a waiting slash.
// Asking between "re" and "turn" therefore keeps "return" from being recognised.
Place::Within PlaceScriptReader::within() {
  settle();
  switch (state_) {
    case Code: return Place::Within::Code;
    case Single:
    case Double: return Place::Within::Quoted;
    case Template: return Place::Within::Template;
    case Line:
    case Block: return Place::Within::Comment;
    case Regex:
    case RegexClass: return Place::Within::Regex;
  }
  return Place::Within::Code;
}

// Digits count, so a number is an operand just like a name; the backslash covers escapes inside
// identifiers.
bool PlaceScriptReader::wordChar(QChar c) {
  return placeAsciiLetter(c) || placeAsciiDigit(c) || c == u'_' || c == u'$' || c == u'\\' || c.unicode() >= 0x80;
}

// After these words an expression begins, so the slash in "return /a/" opens a regular expression,
// while the one in "x /a" divides.
bool PlaceScriptReader::keywordBeforeExpression(const QString& w) {
  static const char* const words[] = {"return", "typeof", "instanceof", "in",   "of",    "new",   "delete",
                                      "void",   "throw",  "case",       "do",   "else",  "yield", "await"};
  for (const char* k : words)
    if (w == QLatin1String(k)) return true;
  return false;
}

void PlaceScriptReader::endWord() {
  // Runs on characters that end no word too, so an empty word must leave the flags as they are.
  if (word_.isEmpty()) return;
  regexAllowed_ = keywordBeforeExpression(word_);
  keywordBefore_ = word_ == QLatin1String("if") || word_ == QLatin1String("while") || word_ == QLatin1String("for") ||
                   word_ == QLatin1String("with");
  word_.clear();
}

// Without a following character a waiting slash cannot become a comment, so regexAllowed_ alone
// decides it.
void PlaceScriptReader::settle() {
  endWord();
  if (!slash_) return;
  slash_ = false;
  if (regexAllowed_) {
    state_ = Regex;
    escaped_ = false;
  } else {
    regexAllowed_ = true;  // a division
  }
}

void PlaceScriptReader::step(QChar c) {
  // A slash is judged only when the next character arrives. Unless that character makes it a
  // comment, it goes on to the switch below and is handled in the state just chosen.
  if (slash_) {
    slash_ = false;
    if (c == u'/') {
      state_ = Line;
      return;
    }
    if (c == u'*') {
      state_ = Block;
      star_ = false;
      return;
    }
    if (regexAllowed_) {
      state_ = Regex;
      escaped_ = false;
    } else {
      regexAllowed_ = true;
    }
  }
  switch (state_) {
    case Code: code(c); break;
    case Single:
    case Double:
      if (escaped_) escaped_ = false;
      else if (c == u'\\') escaped_ = true;
      else if (c == (state_ == Single ? u'\'' : u'"')) {
        state_ = Code;
        // A closed string is an operand, so a slash after it divides.
        regexAllowed_ = false;
      } else if (lineEnd(c)) {
        state_ = Code;
        regexAllowed_ = true;
      }
      break;
    case Template:
      if (escaped_) {
        escaped_ = false;
        dollar_ = false;
      } else if (c == u'\\') {
        escaped_ = true;
      } else if (c == u'`') {
        state_ = Code;
        regexAllowed_ = false;
      } else if (dollar_ && c == u'{') {
        // Each open substitution has its own count of nested braces, starting at 0.
        templates_.push_back(0);
        state_ = Code;
        regexAllowed_ = true;
        dollar_ = false;
      } else {
        dollar_ = c == u'$';
      }
      break;
    case Line:
      if (lineEnd(c)) {
        state_ = Code;
        regexAllowed_ = true;
        lineStart_ = true;
        recent_.clear();
      }
      break;
    case Block:
      if (star_ && c == u'/') {
        state_ = Code;
        star_ = false;
      } else {
        star_ = c == u'*';
      }
      break;
    case Regex:
      if (escaped_) escaped_ = false;
      else if (c == u'\\') escaped_ = true;
      else if (c == u'[') state_ = RegexClass;
      else if (c == u'/') {
        state_ = Code;
        regexAllowed_ = false;
      } else if (lineEnd(c)) {
        state_ = Code;
        regexAllowed_ = true;
      }
      break;
    case RegexClass:
      if (escaped_) escaped_ = false;
      else if (c == u'\\') escaped_ = true;
      else if (c == u']') state_ = Regex;
      else if (lineEnd(c)) {
        state_ = Code;
        regexAllowed_ = true;
      }
      break;
  }
}
void PlaceScriptReader::code(QChar c) {
  // HTML-like comments of a classic script: "<!--" anywhere, "-->" where
  // only blanks came before it on its line.
  const bool dashes = dashesAtLineStart_;
  recent_ = (recent_ + c).right(3);
  if (c == u'-' && recent_ == QLatin1String("<!-")) {
    state_ = Line;
    return;
  }
  if (c == u'>' && dashes && recent_ == QLatin1String("-->")) {
    state_ = Line;
    return;
  }
  if (c == u'-' && lineStart_) dashesAtLineStart_ = true;
  else if (c != u'-') dashesAtLineStart_ = false;
  if (lineEnd(c)) lineStart_ = true;
  else if (!c.isSpace()) lineStart_ = false;
  if (wordChar(c)) {
    word_ += c;
    return;
  }
  endWord();
  if (c.isSpace()) {
    if (lineEnd(c)) regexAllowed_ = true;
    return;
  }
  // Only a "(" that directly follows the keyword counts; blanks returned earlier, so "if (" works
  // too.
  const bool afterKeyword = keywordBefore_;
  keywordBefore_ = false;
  if (c == u'+' || c == u'-') {
    // "++" or "--" after an operand leaves an operand.
    const bool postfix = lastOperator_ == c && operatorAfterOperand_;
    operatorAfterOperand_ = !postfix && !regexAllowed_;
    lastOperator_ = postfix ? QChar() : c;
    regexAllowed_ = !postfix;
    return;
  }
  lastOperator_ = QChar();
  switch (c.unicode()) {
    case u'(':
      parens_.push_back(afterKeyword);
      regexAllowed_ = true;
      return;
    case u')':
      // The stack remembers which parentheses belong to if, while, for or with. After "if (a)" a
      // statement follows and a slash opens a regular expression; after "f(a)" it divides.
      regexAllowed_ = !parens_.empty() && parens_.back();
      if (!parens_.empty()) parens_.pop_back();
      return;
    case u'\'': state_ = Single; escaped_ = false; break;
    case u'"': state_ = Double; escaped_ = false; break;
    case u'`': state_ = Template; escaped_ = false; dollar_ = false; break;
    case u'/': slash_ = true; break;
    case u'{':
      if (!templates_.empty()) ++templates_.back();
      regexAllowed_ = true;
      break;
    case u'}':
      if (!templates_.empty()) {
        // At 0 this brace closes the substitution and the template goes on. In "${ {b:1} }" the
        // inner pair takes the count to 1 and back to 0, and the last brace ends it.
        if (templates_.back() == 0) {
          templates_.pop_back();
          state_ = Template;
          escaped_ = false;
          dollar_ = false;
          return;
        }
        --templates_.back();
      }
      regexAllowed_ = true;
      break;
    case u']': regexAllowed_ = false; break;
    default: regexAllowed_ = true;
  }
}

}  // namespace skin_places
