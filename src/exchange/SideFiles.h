#pragma once
// Four more side files of a collection's own data, each plain or packed with
// 7-Zip: IMDb link files ("ID|value" lines), language files (XML root
// "Strings" or "original|translation" lines), saved query files (XML root
// "SQLQueries") and additional info files (XML root "AdditionalInfos").
//
// Every operation returns whether it succeeded; failures go to *error when
// the caller takes them (command files), else to the user.
#include <QString>

// The "IMDb" infos (not "n/a", not Null) as "ID|value" lines ordered by ID;
// an ID or value holding "|" or a line break is left out and listed (one
// message) before the rest is written.
bool ExportIMDbLinks(const QString& file, QString* error = nullptr);
// Asks whether to import only links of records the database holds (Yes),
// every link (No) or nothing (Cancel: false). An empty value removes the
// entry; a line without "|" is skipped. False for a missing file.
bool ImportIMDbLinks(const QString& file, QString* error = nullptr);

// The translations that differ from their original, as text ("original|
// translation" lines; an original holding "|" and a line break in either are
// left out and listed before the rest is written) or XML.
bool ExportStringsToFile(const QString& file, QString* error = nullptr);
// Replaces the table Translation with the file's strings (the first of two
// lines with one original wins; a text line's translation is all after its
// first "|"). The whole file is read and checked first;
// the table is replaced in one transaction. A line refused for a value longer
// than its column keeps what was stored for its original, and is listed. A
// missing file does nothing.
bool ImportStringsFromFile(const QString& file, QString* error = nullptr);

// Every saved query (no declaration, no banner; statements with LF).
bool ExportSQLToFile(const QString& file, QString* error = nullptr);
// Adds the file's queries, replacing those of the same name, in one
// transaction; a query without its name or statement is skipped. A missing
// file does nothing.
bool ImportSQLFromFile(const QString& file, QString* error = nullptr);

// The infos of one name, or of every name for an empty infoName.
bool ExportAdditionalInfos(const QString& file, const QString& infoName, QString* error = nullptr);
// Writes the file's infos for the records the database holds (every ID with
// [Settings] "ImportAllAdditionalInfos"), except records locked "Entire" or
// "AdditionalInfo"; one transaction; then the audit files of the processed
// profiles (and of the disc profiles holding a processed episode) are
// rewritten and committed once ("Import Additional Infos"). A row that holds
// the file's value and type already is left as it is.
bool ImportAdditionalInfos(const QString& file, QString* error = nullptr);
