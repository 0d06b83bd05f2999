#pragma once
// Small value helpers shared by every subsystem: the locale's decimal
// separator and long date, the DVD Profiler localities, flag conversions,
// UPC/EAN codes, number text and lists of texts.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// Locality number (after the last "." of a DVD Profiler ID) -> its name.
inline QMap<int, QString> Localities;

// DecimalSeparator and LongDateFormat (Globals.h) from QLocale::system().
void InitDecimalSeparator();
void InitLongDateFormat();
// A long date picture without its weekday part: everything up to and
// including the first ", " is dropped; a picture without ", " stays whole.
QString LongDatePictureWithoutWeekday(const QString& picture);
// The date in LongDateFormat.
QString FormatLongDate(const QDate& date);
// Empties Localities and fills its 51 entries.
void InitLocalities();

// A flag as the program stores and reads it: a Boolean; a number (true when
// not 0, so -1 and 1 are true); a text "True"/"False", "Yes"/"No" (any case,
// blanks around ignored) or a number. ok is set to false, and false returned,
// for anything else (also the empty text).
bool ToBoolean(const QVariant& value, bool* ok = nullptr);
// 1 when the value reads as true, else 0 (settings store flags as "1"/"0").
int BoolToInt(const QVariant& value);
// "X" when the text reads as true, else "" (flag columns of lists).
QString BoolToX(const QString& text);
// Whether the text is "x" or "X".
bool IsX(const QString& text);
// "True" for "x"/"X", else "False".
QString XToBoolText(const QString& text);

// Whether the text reads as a number (optional blanks around, an optional
// sign, digits with at most one "." or DecimalSeparator, an optional exponent).
bool IsNumericText(const QString& text);
// A 12-digit code grouped 1-5-5-1 (UPC-A), a 13-digit code 1-6-6 (EAN-13),
// hyphens dropped first; any other text comes back unchanged.
QString FormatUPC(const QString& text);
// Whether the GS1 check digit (the last digit) is right; blanks and hyphens
// are ignored. A text that is no number (also "") counts as valid; a number
// with other characters than digits (sign, point, exponent) is not valid.
bool IsValidUPC(const QString& text);
// A whole number without its leading zeros ("007" -> "7", "-05" -> "-5");
// any other text (fractions, letters, "") comes back unchanged.
QString NormalizeNumber(const QString& text);

// A copy sorted ascending by character codes.
QStringList SortArray(const QStringList& list);
// Whether some element equals the text exactly.
bool ArrayContains(const QStringList& list, const QString& text);
// Appends the text as a new last element.
void AppendToArray(QStringList& list, const QString& text);

// text as a window line or trace line shows it: at most maxChars characters
// (a surrogate pair is not split), "…" marking a cut.
QString ShortenedText(const QString& text, int maxChars = 200);
