#pragma once
// The File menu's side-file commands and the export lock. Each command asks
// what it must (a question, a file through its dialog of FileDialogs, an info
// name), hands the answers as values to the side-file operation, which
// reports its own failures, and then refreshes what the operation changed.
// Cancel anywhere ends a command without effect or message.
#include <QString>
#include <QStringList>

class frmMain;

// Import > "Additional Infos...": "Import finished." only after an import.
void ImportAdditionalInfosCommand();
// Import > "Translation File...": the main window is re-captioned from the
// imported translations and its tabs rebuilt.
void ImportStringsCommand();
// Import > "SQL Queries...": asks whether queries of the same name may be
// overwritten (No ends); afterwards the filter box lists the imported queries.
void ImportSQLCommand();
// Import > "IMDb Links...": "Import finished." only after an import.
void ImportIMDbLinksCommand();
// Import > "IMDb Data...": names the supported list files and offers their
// download page (Cancel ends), then the open dialog and the list import
// (importer, the main window's ImportIMDbData); false from it: the import is
// not available yet.
void ImportIMDbDataCommand();
// The download page of the list files: the scheme and host of the IMDb
// address setting with path "/interfaces" and fragment "plain"; "" unless
// the setting is an http(s) address.
QString IMDbDataPageUrl(const QString& imdbAddress);

// Export > "Additional Infos...": the info name to export (empty: every
// name), then the save dialog.
void ExportAdditionalInfosCommand();
// Export > "Translation File...", "SQL Queries...", "IMDb Links...",
// "DVD Profiler 2.x Collection File..." (the export then asks for the
// collection types) and "Collection as StoreIt Text File...": the save
// dialog, then the export.
void ExportStringsCommand();
void ExportSQLCommand();
void ExportIMDbLinksCommand();
void ExportProfiler2Command();
void ExportStoreItCommand();
// Export > "Database Tables as XML..." and Import > "Database Tables XML..."
// (the warning that all data will be replaced comes first).
void ExportDatabaseTablesCommand();
void ImportDatabaseTablesCommand();

// The menu items that a running export locks, in order (the profile window's
// tag tree follows them).
const QStringList& ExportLockedItems();
// Locks (busy) or unlocks the items of w and the profile window's tag tree.
// Calls do not nest: the first unlock ends the lock. The Edit menu stays
// off without an open database.
void SetExportLock(frmMain& w, bool busy);
