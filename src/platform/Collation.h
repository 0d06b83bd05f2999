#pragma once
// Text in a collection compares without case for every letter, not only
// ASCII ("É" = "é"); accents stay significant ("e" <> "é"). It sorts like a
// dictionary: by the letters without accents and case first ("Arger",
// "Ärger", "Arges", "Éclair", "Zorro"), then by the accents.
struct sqlite3;
class QString;

// Registers NOCASE (in place of SQLite's ASCII-only one) and a LIKE that folds case the same way.
void registerNoCaseCollation(sqlite3* db);
// The version of that order; a database whose indexes were built with another
// one is reindexed when it opens.
inline constexpr const char* kNoCaseCollationVersion = "2";
// The comparison the collation uses: <0, 0, >0.
int compareNoCase(const QString& a, const QString& b);
// The text as that comparison's "=" sees it: two texts are equal for the
// collation exactly when their keys are (a hash key for IDs).
QString NoCaseKey(const QString& text);
