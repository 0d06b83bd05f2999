#pragma once
// Text in a collection compares without case for every letter, not only
// ASCII ("É" = "é"); accents stay significant ("e" <> "é").
struct sqlite3;
class QString;

// Registers NOCASE (in place of SQLite's ASCII-only one) and a LIKE that folds case the same way.
void registerNoCaseCollation(sqlite3* db);
// The comparison the collation uses: <0, 0, >0.
int compareNoCase(const QString& a, const QString& b);
