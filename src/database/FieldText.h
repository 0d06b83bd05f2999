#pragma once
// Typed text turned into the value a column stores, by the rules that every
// editor of single fields shares: a whole-number column takes a whole number
// (32 bits), a date column a date as the user may type it, a yes/no column a
// flag, a money or decimal column a number; text columns take the text.
#include <QString>
#include <QVariant>
#include <optional>

// The stored value of the typed text for a column of that DAO type, or
// nullopt when the column cannot hold it (the empty text included, for every
// column that is not text).
std::optional<QVariant> StoredValueFromText(int daoType, const QString& text);
// A date as the user may type it: the stored form, ISO forms, or the locale's
// short and long forms. Returns the stored form, or "" for no date.
QString StoredDateFromText(const QString& typed);
// Whether the text is longer than a Text(size) column holds (size 0: no limit).
bool TextTooLong(const QString& text, int size);
