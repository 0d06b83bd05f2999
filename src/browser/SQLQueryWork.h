#pragma once
// The work of the SQL query window without the window: the table list with
// field-type marks, the usage help and the filter template, running a typed
// statement, the saved queries, and writing a result to a file.
#include <QString>
#include <QStringList>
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
// Runs a row query read-only (a writing statement is refused with DbError).
// With a caption, the query is a long job: after a moment it shows the
// progress window, and its Stop, File > Exit and Switch Database interrupt
// it (DbError::isInterrupted()); no rows come back then.
CopyTable RunRowQuery(const QString& statement, const DbParams& params = {}, const QString& stopCaption = QString());
// Runs a statement without "select" as the user's own change of the
// database; stopped (as above, with a caption), it leaves the collection as
// it was.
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

// Writes the captions and rows of t (every column) joined by divider, one line
// each (CR LF), through a QSaveFile; false (error set) when the file cannot be
// written, the old file then stays as it was.
bool SaveResultFile(const QString& path, const CopyTable& t, const QString& divider, QString* error);

// Prints text in Courier New 12 on target (as Prompts::choosePrinter returns
// it: "" the default printer, a printer name, or a ".pdf" file); false when
// nothing could be printed.
bool PrintPlainText(const QString& text, const QString& target);
