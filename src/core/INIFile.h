#pragma once
#include <QString>
#include <QVariant>

// One key of "Settings.ini" (every caller passes SettingsFile). Sections and
// keys match without regard to case; the whole file is read on every call and
// rewritten whole on every write. Lines that are not key lines (comments,
// blank lines, lines with a leading blank) are kept as they are.

// The value of key in section; defaultValue, unchanged, when the section or
// the key is missing. A key with nothing after "=" reads as "".
QString GetINIString(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
// The key's value as a whole number; defaultValue when it is missing or not a
// whole number.
int GetINIInt(const QString& section, const QString& key, int defaultValue, const QString& file);
// As GetINIString for a default of any type: the default comes back as it was
// passed (a number stays a number) when the key is missing, else the text.
QVariant GetINIVariant(const QString& section, const QString& key, const QVariant& defaultValue, const QString& file);
// Sets key to value in section, adding the key at the end of the section or
// the section at the end of the file when missing. The file is replaced only
// once the new text is completely written, so a failed write keeps the old
// settings; a file that exists but cannot be read is left alone. Returns
// false when nothing was written.
bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file);
// The text after the first startDelimiter up to the next endDelimiter (else
// up to the next CR LF, else to the end), delimiters matched without regard
// to case; a null string when startDelimiter does not occur.
QString GetDelimitedValue(const QString& text, const QString& startDelimiter, const QString& endDelimiter);
