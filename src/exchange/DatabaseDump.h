#pragma once
// The database dump: one XML file (root "TRVDatabase") holding every row of the
// 32 tables, column by column with each column's type, and the restore that
// fills an open database from it. The restore is also how a collection kept by
// the Windows program moves here: its "Database Tables as XML" dump restores
// into a new database.
#include <QString>
#include <QStringList>

class Database;

// The 32 tables in dump order ("DBInfo" stands for DbInfo).
const QStringList& DumpTableOrder();

struct DumpWriteResult {
  bool complete = false;   // every table written (false after Cancel or a failure)
  bool written = false;    // the file was written (a cancelled dump is still well-formed)
  QString error;           // why nothing was written
};
// Writes the dump of db to file, streaming, through a temporary file that
// replaces file only when the dump is whole XML. Reports to progress() and
// stops after the current row when ProgressAborted is set.
DumpWriteResult WriteDatabaseDump(Database& db, const QString& file);

struct RestoreResult {
  enum Status { Restored, NotADump, Malformed, Cancelled, Failed } status = Failed;
  QString message;       // why the old data were kept (empty after Restored)
  int rowsInserted = 0;  // rows handed to the database (rowsSkipped of them were skipped)
  int rowsRefused = 0;   // rows refused: unknown table or column, a value the column cannot take
  int rowsSkipped = 0;   // rows the database skipped: a repeated key, a reference to a missing row
};
// Restores the dump in xmlFile into db: checks the root before it deletes
// anything, empties the 31 tables (DbInfo keeps its rows and gains the names it
// lacks) and inserts every row in one transaction, which is committed only
// after a complete parse; a malformed file, a failure or Cancel rolls it back.
// Table and column names are checked against the schema and every value is
// bound by the column's type; a row that names an unknown column or holds a
// value its column cannot take is refused (traced) and the restore goes on.
RestoreResult RestoreDatabaseDump(Database& db, const QString& xmlFile);

// The File-menu operations on CurrentDatabase, with the progress window and
// the main window. ExportTables writes plain XML and leaves the progress
// window open and the editing menus locked for its caller (which packs a
// ".7z"); it returns whether the dump is complete.
bool ExportTables(const QString& file);
// Restores a ".xml" or ".7z" dump; the caller has had the loss of data confirmed.
void ImportTables(const QString& file);

// The File menu's commands once the file is chosen: Export > "Database Tables
// as XML..." (a ".7z" name is packed through the temporary folder) and Import >
// "Database Tables XML..." (a file that does not exist is refused with "Entered
// file does not exist"). An empty name does nothing.
void ExportTablesToChosenFile(const QString& file);
void ImportTablesFromChosenFile(const QString& file);
