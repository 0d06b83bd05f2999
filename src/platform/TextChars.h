#pragma once
// A text counted in characters as the database counts them (SQLite's own
// length()): a surrogate pair is one character, and no cut halves it.
#include <QString>
#include <QStringView>

// The number of characters of the text.
inline qsizetype CharCount(QStringView text) {
  qsizetype n = text.size();
  for (qsizetype i = 1; i < text.size(); ++i)
    if (text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) --n;
  return n;
}

// The UTF-16 offset chars characters after the offset from (the text's end
// at most).
inline qsizetype CharsAdvance(QStringView text, qsizetype from, qint64 chars) {
  qsizetype at = from;
  for (qint64 k = 0; k < chars && at < text.size(); ++k)
    at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
  return at;
}

// The text's first n characters (the whole text where it has no more).
inline QString FirstChars(const QString& text, qint64 n) {
  if (n >= text.size()) return text;
  return text.left(CharsAdvance(text, 0, n));
}
