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
// The text's length as the database counts it: in characters, a surrogate
// pair being one.
qsizetype TextLength(const QString& text);
// Whether the text is longer than a Text(size) column holds (size 0: no limit).
// The column counts characters: a surrogate pair is one.
bool TextTooLong(const QString& text, int size);
// As much of the text as a Text(size) column holds: its first size
// characters, counted as TextTooLong counts them, so that a surrogate pair is
// never halved; the text itself where it fits (size 0: no limit).
QString TextCutTo(const QString& text, int size);

// The Text(n) size of a table's column, from the schema; 0 for a column that
// is no Text(n) (or unknown): it holds a text of any length.
int TextColumnSize(const QString& table, const QString& column);
// The value, or as much of it as the table's text column holds (TextCutTo
// its size): a longer value is cut, the cut traced with the ID of the row it
// belongs to (ownerId) and counted in *cut, where given. Every import that
// stores a value from a file where the column may not hold it goes through it.
QString FitToColumn(const QString& table, const QString& column, const QString& value, const QString& ownerId,
                    int* cut = nullptr);
