#pragma once
// Per-database settings in the table DbInfo of CurrentDatabase. Every read
// queries the table (no cache), so a setting written by one window is seen at
// once by every other.
#include <QString>

// The stored value of the setting (names compare without case); "" for a Null
// value; def when the setting has no row or cannot be read (no database open,
// no table DbInfo: the failure goes to the trace log). Never raises.
QString ReadDbInfo(const QString& name, const QString& def = QString());
// Replaces the setting in one transaction (a failure keeps the old value and
// raises DbError); an empty value removes it. False, with nothing done, when no
// database is open; True otherwise. While the open collection is read-only the
// setting is kept in memory (and read back from there) until the program ends.
bool WriteDbInfo(const QString& name, const QString& value, const QString& comment = QString());

// A flag text as the program stores flags: "True"/"False", "1"/"0", "-1",
// "Yes"/"No" (any case, blanks ignored); def for anything else.
bool ParseFlag(const QString& text, bool def);
// ReadDbInfo read as a flag: def when the setting has no row or is not a flag.
bool ReadDbInfoBool(const QString& name, bool def);
