#pragma once
// Copies of report lists and query results for the clipboard: divided text
// (any divider, "tab" for a tab), an HTML table, a BBCode table or the
// program's "ListData" XML. The forms are plain functions over a table of
// texts; only the Copy... entry points ask the user and touch the clipboard.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QTreeWidget;
class Recordset;

struct CopyTable {
  QStringList captions;       // column captions (field names of a query result)
  std::vector<int> types;     // DAO field type per column (0: plain text)
  std::vector<bool> shown;    // a list column counts as shown when its width is above 0
  std::vector<QStringList> rows;  // a row may have fewer cells than there are columns
};

// The columns and rows of a report list in its current order; a column's field
// type is the number its header carries in NodeTagRole.
CopyTable TableOfList(const QTreeWidget* list);
// Every record of rs from the first on: field names, types and values as the
// locale writes them (dates as dates, "" for Null), or with asStored as the
// values' own text ("" for Null). rs ends after its last record.
CopyTable TableOfRecordset(Recordset& rs, bool asStored = false);

// Rows of texts under their column names, every column shown as text.
CopyTable TableOfTexts(const QStringList& columns, const QList<QStringList>& rows);

// The forms. Divided text, HTML and BBCode hold the shown columns only; the
// XML form holds every column. HTML cells are escaped; the BBCode form is
// built from the unescaped cells.
QString DividedText(const CopyTable& t, const QString& divider);
QString HTMLTable(const CopyTable& t);
QString BBCodeTable(const CopyTable& t);
QString ListDataXML(const CopyTable& t, const QString& rootName);

// One of those forms written a row at a time, for rows that are read one by
// one and never held together: begin(), then row() for each row in order,
// then end() give the same text as the form of the whole table. The form is
// given, or chosen by the divider as CopyText chooses it; columns gives the
// captions, types and shown columns (its rows are not used).
class CopyTextWriter {
 public:
  enum class Form { Divided, HTML, BBCode, XML };
  CopyTextWriter(const CopyTable& columns, const QString& divider, const QString& rootName);
  CopyTextWriter(const CopyTable& columns, Form form, const QString& divider, const QString& rootName);
  QString begin() const;
  QString row(const QStringList& cells);
  QString end() const;

 private:
  CopyTable columns_;
  Form form_;
  QString divider_, rootName_;
  bool anyRow_ = false;
};

// Asks for the divider; "tab" in any case becomes a tab; nullopt after Cancel.
std::optional<QString> AskColumnDivider();
// The text of the form that divider chooses ("xml", "html", "bbcode" in any
// case, else divided text).
QString CopyText(const CopyTable& t, const QString& divider, const QString& rootName);

QString ListViewToXML(const QTreeWidget* list);
QString RecordsetToXML(Recordset& rs, const QString& rootName);
// With two or more columns asks for the divider (Cancel copies nothing); one
// column copies its lines divided by a blank without asking.
void CopyListViewToClipboard(const QTreeWidget* list);
void CopyListViewXMLToClipboard(const QTreeWidget* list);
// A result without records copies nothing and asks nothing.
void CopyRecordsetToClipboard(Recordset& rs);
void CopyTableToClipboard(const CopyTable& t);
void CopyTableXMLToClipboard(const CopyTable& t, const QString& rootName);
// Puts text on the clipboard in place of what it held.
void PutTextOnClipboard(const QString& text);
void CopyRecordsetXMLToClipboard(Recordset& rs, const QString& rootName);
