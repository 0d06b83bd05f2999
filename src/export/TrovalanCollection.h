#pragma once
// The program's own collection file: every profile with every table that
// belongs to it, its awards and its assigned episodes. The whole collection
// goes under the root "TRVCollection" (plain, or packed when the target ends
// in ".7z"); a profile's own file has its "Profile" element as root.
#include <QString>

class QXmlStreamWriter;
class Recordset;

// Writes the whole collection of CurrentDatabase to file, with the progress
// window; the user can stop it between two profiles (the file then holds the
// profiles written so far). True when the file is complete (and packed).
// Failures are shown and traced; the previous file stays unless the run ended
// well or was stopped. A database error propagates after the run is undone.
bool ExportTrovalanCollection(const QString& file);

// Writes one file per profile into folder ("123.xml" for "Key_123",
// "TRV51234.xml" for "TRV51234"). True when every profile was written.
bool ExportTrovalanCollectionFiles(const QString& folder);

// Writes the file of the profile on the current row of profiles (a recordset
// of Profiles rows), with "Profile" as root. True when the file is complete
// on disk; otherwise the reason goes to *error and the old file stays. With
// syncNow false the file replaces the old one without waiting for the disk
// (bulk runs sync once at their end, see SyncFileSystem).
bool ExportSingleTrovalanCollectionFile(const Recordset& profiles, const QString& file, bool showDetail,
                                        QString* error = nullptr, bool syncNow = true);

// Writes the "Profile" element of the current row of profiles onto writer.
// With showDetail the profile's title becomes a progress step first.
void ExportSingleTrovalanCollection(QXmlStreamWriter& writer, const Recordset& profiles, bool showDetail);
