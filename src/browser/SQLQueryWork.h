#pragma once
// The work of the SQL query window without the window: the table list with
// field-type marks, the usage help and the filter template, running a typed
// statement, the saved queries, and writing a result to a file.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/SQLHelpers.h"
#include "shell/ClipboardExport.h"

struct TableListRow {
  QString name;
  QStringList fields;      // the field names with their type marks (" [int]", ...)
  QStringList fieldNames;  // the field names alone (tool tips)
};
// Every table of the open database but SQLite's own, in the database's order.
std::vector<TableListRow> TableList();
// " [int]", " [bool]", " [date]", " [double]" or "" for a DAO field type.
QString FieldTypeMark(int daoType);
// The six translated lines of the usage help joined by CR LF.
QString UsageHelp();
// The template of a query that works as a collection filter.
QString FilterTemplate();

// The statement as the window runs it: yes/no words turned into True/False and
// the variables bound (cancelled when the user cancelled a variable prompt).
BoundSQL PrepareQuery(const QString& typed);
// True when the window runs the statement as a row query (it contains "select").
bool IsRowQuery(const QString& statement);
// A row query as the query window reads it: anew for each part of the
// result that it reads, so that no statement stays open between reads (an
// open statement would hold the collection's file against every write, the
// program's own included, and keep a closed collection's connection busy).
struct RowQuery {
  QString statement;  // as PrepareQuery gives it
  DbParams params;
  // The order the user chose by a column's text, ascending or descending
  // (-1: the statement's own order); columns is the statement's column count.
  int sortColumn = -1;
  bool descending = false;
  int columns = 0;
  // The statement as it runs: in the order chosen, when one is.
  QString sql() const;
};

struct RowQueryColumns {
  QStringList captions;    // the field names
  std::vector<int> types;  // their DAO types
};

// Runs query once, read-only (a writing statement is refused with DbError):
// steps over the first `first` rows without reading them, then hands each
// row's cells (the values' own text, "" for Null) to take while it returns
// true; with countAll it steps on to the end of the result without reading
// more. Returns the number of rows stepped over or handed (with countAll,
// or when the result ended first, the number of rows of the result).
// columns, when given, gets the result's columns. With a caption the run is
// a long job: after a moment it shows the progress window, and its Stop,
// File > Exit and Switch Database interrupt it (DbError::isInterrupted()).
qint64 ReadRowQuery(const RowQuery& query, qint64 first, const std::function<bool(const QStringList&)>& take,
                    bool countAll, const QString& stopCaption = QString(), RowQueryColumns* columns = nullptr);
// Runs a statement without "select" as the user's own change of the
// database, that one statement alone (a further statement after it is
// refused, and nothing runs); stopped (as above, with a caption), it leaves
// the collection as it was.
void RunActionQuery(const QString& statement, const DbParams& params = {}, const QString& stopCaption = QString());
// The progress window's caption while a query of the window runs, and what
// the window says of a query that was stopped.
QString StopCaption();
QString QueryStoppedText();

// The stored name that equals name without regard to case; null when none.
QString ExistingQueryName(const QString& name);
// Inserts the query, or replaces the statement of the query of that name.
void StoreQuery(const QString& name, const QString& statement);
void DeleteQuery(const QString& name);
QStringList SavedQueryNames();

// Writes the captions and the rows that rows hands to its argument (every
// column, in their order) joined by divider, one line each (CR LF), through
// a QSaveFile, a piece at a time; false (error set) when the file cannot be
// written, the old file then stays as it was. A DbError from rows (a stop)
// passes on, and the old file stays too.
bool SaveResultFile(const QString& path, const QStringList& captions,
                    const std::function<void(const std::function<void(const QStringList&)>&)>& rows,
                    const QString& divider, QString* error);

// Prints text in Courier New 12 on target (as Prompts::choosePrinter returns
// it: "" the default printer, a printer name, or a ".pdf" file); false, with
// the reason in *error when given, when nothing could be printed. A file is
// replaced only by a whole print (a file the user named: through a link to
// a regular file, never a file of the open collection); otherwise the file
// that was there stays as it was.
bool PrintPlainText(const QString& text, const QString& target, QString* error = nullptr);
