#pragma once
// The StoreIt text file: one tab-separated main line per profile, followed
// by its cast, crew, events, awards, additional infos and audio tracks lines;
// UTF-8 with a byte-order mark, CR LF line ends.
#include <QString>

// Writes CurrentDatabase's collection to file. True when the file is
// complete; a stop by the user keeps the profiles written so far; a failure
// keeps the previous file and is shown ("ExportStoreIt") and traced.
bool ExportStoreIt(const QString& file);

// Double quotes become single quotes, tabs two blanks.
QString CleanStoreItText(const QString& text);
// "YES" for true, "" otherwise.
QString BoolToYes(bool flag);
