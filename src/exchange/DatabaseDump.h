#pragma once
// The database dump: one XML file (root "TRVDatabase") holding every row of the
// 32 tables, column by column with each column's type, and the restore that
// fills an open database from it. The restore is also how a collection kept by
// the Windows program moves here: its "Database Tables as XML" dump restores
// into a new database.
#include <QString>
#include <QStringList>

class Database;

// The 32 tables in dump order ("DBInfo" stands for DbInfo), then any other
// table of the schema.
const QStringList& DumpTableOrder();
// The tables of the schema (dump names, in dump order) that are not among
// tablesRead, the names of a dump's "Table" elements (matched without regard
// to case). A restore refuses a dump that lacks one; every writer so far
// writes each of its tables, so a table the schema gains later must not be
// asked of the dumps written before it.
QStringList DumpMissingTables(const QStringList& tablesRead);

struct DumpWriteResult {
  bool complete = false;   // every table written and the file replaced
  bool written = false;    // the file was written (only a complete dump is)
  bool stopped = false;    // stopped (ProgressAborted): nothing was written
  bool stoppedToClose = false;  // stopped by what ends the program or switches the collection
  int tablesStarted = 0;   // tables begun, the one the stop came in included
  int tablesTotal = 0;
  QString error;           // why nothing was written after a failure
};
// Writes the dump of db to file, streaming, through a temporary file that
// replaces file only when every table has been written (the dump then ends
// with its end mark). Reports to progress() and stops after the current row
// when ProgressAborted is set; a stopped dump leaves the file at the name as
// it was (absent when it was absent).
DumpWriteResult WriteDatabaseDump(Database& db, const QString& file);

struct RestoreResult {
  // Incomplete: a dump cut off (it ends inside the root, or lacks a table of
  // the schema, or a dump of this program's format lacks its end mark or
  // counts other tables or rows than it holds): nothing was changed.
  enum Status { Restored, NotADump, Malformed, Incomplete, Cancelled, Failed } status = Failed;
  QString message;       // why the old data were kept (empty after Restored)
  int rowsInserted = 0;  // rows handed to the database (rowsSkipped of them were skipped)
  int rowsRefused = 0;   // rows refused: unknown table or column, a value the column cannot take
  int rowsSkipped = 0;   // rows the database skipped: a repeated key, a reference to a missing row
};
// Restores the dump in xmlFile into db: checks the root before it deletes
// anything, empties the 31 tables (DbInfo keeps its rows and gains the names it
// lacks) and inserts every row in one transaction, which is committed only
// after a complete parse of a whole dump; a malformed or cut-off file, a
// failure or Cancel rolls it back.
// Table and column names are checked against the schema and every value is
// bound by the column's type; a row that names an unknown column or holds a
// value its column cannot take is refused (traced) and the restore goes on.
RestoreResult RestoreDatabaseDump(Database& db, const QString& xmlFile);

// The File-menu operations on CurrentDatabase, with the progress window and
// the main window. ExportTables writes plain XML and leaves the progress
// window open and the editing menus locked for its caller (which packs a
// ".7z" and tells the user of a stop).
DumpWriteResult ExportTables(const QString& file);
// Restores a ".xml" or ".7z" dump; the caller has had the loss of data confirmed.
void ImportTables(const QString& file);

// The File menu's commands once the file is chosen: Export > "Database Tables
// as XML..." (a ".7z" name is packed through the temporary folder, the packing
// part of the job; a stopped export, also one stopped while it packs, leaves
// the chosen file as it was and says so: in a message after the
// progress window's Stop, in the trace log and the progress window when the
// program ends or the collection is switched, which no message may hold up) and Import >
// "Database Tables XML..." (a file that does not exist is refused with "Entered
// file does not exist"). An empty name does nothing.
void ExportTablesToChosenFile(const QString& file);
void ImportTablesFromChosenFile(const QString& file);
