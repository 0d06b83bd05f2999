#pragma once
// Alias files: the cross-links of the table Alias as XML (root "Aliases", the
// aliases under their common name and birth year), as ";"-separated text
// (alias;common name;comment;birth year) or as a ".7z" archive holding the XML
// file. The import offers every link to AddAliasLink, which refuses links that
// contradict the stored ones.
#include <QString>

// Writes every row of Alias to file; the form follows the extension ("xml" and
// "7z" XML, anything else text). The text form escapes nothing: a row whose
// names hold ";" or whose values hold a line break is left out of it and
// listed (one message) before the rest is written; a comment may hold ";".
// False with the reason (into *error when given, else shown) when nothing
// could be written.
bool ExportAliasToFile(const QString& file, QString* error = nullptr);
// Reads file ("7z", "xml" or text: "alias;common name;comment;birth year"
// lines; a line of more than four fields whose last one is a birth year has
// its comment in all those between the common name and the birth year). A
// missing file does nothing (true). Refused
// links and lines whose birth year is not a whole number from 0 to 32767 are
// reported as message boxes with showMessages, else traced; the import goes
// on. A name longer than its column leaves its entry out, listed with its line
// (one message at the end with showMessages, else traced); a link of a name to
// itself in another letter case is passed over (names compare without case).
// False when the file cannot be read, is no alias file or (text) holds no
// entry, which is said unless the import runs without messages.
bool ImportAliasFromFile(const QString& file, bool showMessages, QString* error = nullptr);
