#pragma once
// Every text the program shows passes through Translate just before it is
// shown. Translations live in the table Translation (OriginalString, the
// English text as the program passes it; UserString, its translation) of the
// open collection database, so each collection carries its own language.
#include <QString>

// The text to show. Without a database, or with translation off
// (UseUserDefinedStrings), the text itself. A text not yet in the table is
// recorded once with an empty translation while TraceStrings is on. Never
// raises: any database error gives the text back. With reverse set it is
// ReverseTranslate(text, true) (whose errors do reach the caller).
QString Translate(const QString& text, bool reverse = false);

// The English source text of a shown text: the OriginalString of the first
// row whose UserString equals it, else the text itself. The null text comes
// back null, so a caller can still tell Cancel from an empty entry. Without
// force it returns the text unchanged while translation is off. Raises
// DbError when it has to look up and no database is open.
QString ReverseTranslate(const QString& text, bool force = false);

// Translate() of a text written in the program's own code.
inline QString tr_(const char* text) { return Translate(QString::fromUtf8(text)); }
inline QString tr_(const QString& text) { return Translate(text); }
