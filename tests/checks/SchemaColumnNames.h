#pragma once
// Finds table and column names that the program's sources spell out but the
// schema does not have, or not in the table they are read from: in SQL text
// and in the literal field names read from or written to a row. A renamed
// column otherwise fails only when a user reaches the statement.
//
// The reading is textual. A string literal (adjacent literals joined) is SQL
// text when it holds an SQL word in capitals and reads as no sentence; its
// words are checked unless they are SQL's own (keywords, functions,
// collations, parameters, the "%1" of a text filled in by code) or names the
// SQL of the same folder defines (AS names, table aliases, common table
// expressions). A column must be one of the table its qualifier names
// ("e.Season" with "Episodes e") or, unqualified, of a table the text names,
// when the text is a statement or a piece with a FROM of its own and leaves no
// table to code ("FROM %1", "FROM " + table, a FROM clause that code
// continues); otherwise of any table.
//
// A field name is a literal (or either literal of "cond ? A : B") passed to a
// row's own functions (rs.text("Title"), row.setValue("ColType", v)) or passed
// right after a record set to a function whose next parameter is named as a
// column (FlagColumn(rs, "IsVoice")); it must be a column or a name the SQL of
// its folder defines. The rows are the variables, parameters and members
// declared as Recordset or EditedRow in the file or in a header of its folder
// that it includes (ctx.record of a context struct). Where the text says which
// tables a row holds, the name must be a column of one of them or a result
// name its SQL gives: a record set assigned from SQL text (in place, or in the
// variable it is given) that names its tables and leaves none to code, or
// from openTable("Episodes"); an edited row opened on a named table
// (EditedRow::Blank(db, "Episodes")). An edited row whose table the code
// chooses holds one of the tables the folder opens edited rows on.
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class Database;

// What SQL text may name, in lower case.
struct SqlNames {
  QSet<QString> tables;
  QSet<QString> columns;  // of every table
  QMap<QString, QSet<QString>> tableColumns;  // of each table and view
  QSet<QString> indexes;
  // The schema table and the table-valued pragma functions, with their
  // columns: known to a file only where its SQL names them.
  QMap<QString, QSet<QString>> systemTables;
  QSet<QString> functions;
  QSet<QString> collations;
  QSet<QString> keywords;
  // Functions that take a record set and then the name of one of its
  // columns (FlagColumn(rs, "IsVoice")), known by their parameters' names.
  QSet<QString> columnHelpers;
};

// Adds the tables with their columns and the indexes that db holds as it stands.
void AddSchemaNames(SqlNames& names, Database& db);
// Adds what the connection of db knows: its functions (SQLite's and the
// program's), collations, the system tables, SQLite's keywords.
void AddConnectionNames(SqlNames& names, Database& db);

struct SourceLiteral {
  int line;      // where the first of the joined literals starts
  QString text;  // escapes decoded
};
// The string literals of a C++ source text, adjacent ones joined, without
// those of comments and preprocessor lines.
QList<SourceLiteral> StringLiterals(const QString& source);

// Whether a literal is SQL text or a piece of it.
bool IsSqlText(const QString& text);

// Adds the column helpers a header declares for every file.
void AddColumnHelpers(SqlNames& names, const QString& source);

struct SourceFile {
  QString name;
  QString text;
};
struct UnknownNames {
  QStringList faults;  // "File.cpp:12: SQL Titel", "File.cpp:40: field Titel"
  int sqlTexts = 0;    // what was read
  int fields = 0;
};
// The names in the files of one folder that nothing defines. What the SQL of
// one file defines counts for all of them, as they share expressions; a
// column helper counts in the file that defines it, or everywhere when a
// header (".h") declares it.
UnknownNames FindUnknownNames(const QList<SourceFile>& folder, const SqlNames& names);

// A title's child rows are read through ChildRows in their stored order. A
// table of such rows, as ChildRows reads it: its owner column and the terms
// of its stored order (lower case, unqualified).
struct ChildTable {
  QString table;
  QString owner;
  QStringList order;
};
// The SQL texts of a folder that read one owner's child rows (the owner
// column compared with a value: "ProfileID = ?", "b.BoxSetID = ?") in a SELECT
// or a piece of one with its FROM (no DELETE, UPDATE or INSERT) and give them
// an order other than the stored one: an ORDER BY that is not
// the stored order or a leading part of it, a LIMIT without an ORDER BY (a
// row by its place), or an order that code adds to the text. A read without
// an order (a test for a row, ticks, a count) is no list. Each fault is
// "File.cpp:12: Discs".
QStringList FindChildRowReads(const QList<SourceFile>& folder, const SqlNames& names,
                              const QList<ChildTable>& childTables);
