/*
 * Turns a list, a recordset or plain rows of text into one string and puts it on the clipboard.
 * Each source is first read into a CopyTable of captions, types, shown flags and rows, so the
 * output code does not depend on where the data came from. A CopyTextWriter then writes that table
 * as divided columns, XML, HTML or BBCode, and has to be called in the order begin, row for each
 * row, end, because it remembers whether a row was written. The interactive copies ask for a
 * divider first, and the answer also chooses the form; the XML copies ask nothing.
 */
#include "shell/ClipboardExport.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTreeWidget>

#include "core/Translate.h"
#include "core/XMLBasic.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

// Goes character by character, so the ampersand of an entity just written is not escaped again. A
// carriage return becomes a character reference because an XML parser would otherwise turn CR LF
// into a single LF. Apostrophes can stay, as attribute values here stand in double quotes.
QString xmlEscape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (const QChar c : s) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      case '\r': out += QStringLiteral("&#13;"); break;
      default: out += c;
    }
  }
  return out;
}

// A column beyond the end of the flags counts as shown, so a table with short or empty flags loses
// no cells.
bool shown(const CopyTable& t, int column) { return column < int(t.shown.size()) ? t.shown[size_t(column)] : true; }

// The shown cells of a line: the header or one row.
QStringList shownCells(const CopyTable& t, const QStringList& cells) {
  // Empty cells are kept, so the columns stay aligned between rows: with flags true, false, true
  // the cells a, b, c give a, c.
  QStringList out;
  for (int c = 0; c < cells.size(); ++c)
    if (shown(t, c)) out << cells[c];
  return out;
}

// The BBCode form is the HTML form of the unescaped cells with its tags
// written in square brackets.
QString bbcodeTags(QString text) {
  static const char* const tags[][2] = {{"<table>", "[table]"}, {"</table>", "[/table]"}, {"<tr>", "[tr]"},
                                        {"</tr>", "[/tr]"},       {"<td>", "[td]"},         {"</td>", "[/td]"},
                                        {"<b>", "[b]"},           {"</b>", "[/b]"}};
  for (const auto& tag : tags) text.replace(QLatin1String(tag[0]), QLatin1String(tag[1]));
  return text;
}

// The writer is taken as an rvalue because row() changes its state: one writer serves for one pass
// over one table.
QString writeWhole(CopyTextWriter&& w, const CopyTable& t) {
  QString out = w.begin();
  for (const QStringList& row : t.rows) out += w.row(row);
  return out + w.end();
}

// Gives the text a user would read, in the system's locale. A null gives an empty string, and type
// 0 falls through to the plain stored text.
QString recordText(const QVariant& v, int type) {
  if (v.isNull()) return QString();
  switch (type) {
    case DaoType::dbDate: {
      const QDateTime dt = fromDbDate(v.toString());
      if (!dt.isValid()) return v.toString();
      // A time of exactly midnight is taken as a date without a time, so only the date is written.
      if (dt.time() == QTime(0, 0)) return QLocale::system().toString(dt.date(), QLocale::ShortFormat);
      return QLocale::system().toString(dt, QLocale::ShortFormat);
    }
    case DaoType::dbDouble: case DaoType::dbSingle: case DaoType::dbCurrency:
      // Only a value really held as a double is formatted for the locale; one held in another
      // form, such as text, passes unchanged.
      return v.typeId() == QMetaType::Double ? QLocale::system().toString(v.toDouble()) : v.toString();
    case DaoType::dbBoolean:
      return v.toLongLong() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return v.toString();
  }
}
}  // namespace

// Reads top-level rows only, with columns in their logical order even if the user has moved them.
// A null list gives an empty table.
CopyTable TableOfList(const QTreeWidget* list) {
  CopyTable t;
  if (!list) return t;
  const QTreeWidgetItem* header = list->headerItem();
  for (int c = 0; c < list->columnCount(); ++c) {
    t.captions << header->text(c);
    bool ok = false;
    // The column's type is kept as a number in the header item's data; a header without one gets
    // type 0, meaning plain text.
    const int type = header->data(c, NodeTagRole).toInt(&ok);
    t.types.push_back(ok ? type : 0);
    // A column narrowed to zero width counts as hidden too.
    t.shown.push_back(!list->isColumnHidden(c) && list->columnWidth(c) > 0);
  }
  for (int r = 0; r < list->topLevelItemCount(); ++r) {
    const QTreeWidgetItem* row = list->topLevelItem(r);
    QStringList cells;
    const int n = std::min(row->columnCount(), list->columnCount());
    // A row may have fewer columns than the list, and its cells then simply end earlier. A row
    // with no columns still yields one empty cell.
    for (int c = 0; c < std::max(1, n); ++c) cells << row->text(c);
    t.rows.push_back(cells);
  }
  return t;
}

// Reads from the current record to the end and leaves the recordset there, so a second call
// without moving back finds no rows. With asStored the cells keep their raw text, but the real
// field types still go into the table.
CopyTable TableOfRecordset(Recordset& rs, bool asStored) {
  CopyTable t;
  const int n = rs.fieldCount();
  for (int c = 0; c < n; ++c) {
    t.captions << rs.fieldName(c);
    t.types.push_back(rs.fieldType(c));
    t.shown.push_back(true);
  }
  for (; !rs.eof(); rs.moveNext()) {
    QStringList cells;
    for (int c = 0; c < n; ++c) cells << recordText(rs.value(c), asStored ? 0 : t.types[size_t(c)]);
    t.rows.push_back(cells);
  }
  return t;
}

CopyTable TableOfTexts(const QStringList& columns, const QList<QStringList>& rows) {
  CopyTable t;
  t.captions = columns;
  // Type 0 for each column keeps XML output from reformatting these texts.
  t.types.assign(size_t(columns.size()), 0);
  t.shown.assign(size_t(columns.size()), true);
  t.rows.assign(rows.begin(), rows.end());
  return t;
}

CopyTextWriter::CopyTextWriter(const CopyTable& columns, const QString& divider, const QString& rootName)
    : CopyTextWriter(columns, Form::Divided, divider, rootName) {
  // The words xml, html and bbcode, in any letter case, select a form instead of serving as a
  // divider. The other constructor takes the form as given, so there the same words would be
  // literal dividers.
  const QString form = divider.toLower();
  if (form == QLatin1String("xml")) form_ = Form::XML;
  else if (form == QLatin1String("html")) form_ = Form::HTML;
  else if (form == QLatin1String("bbcode")) form_ = Form::BBCode;
}

CopyTextWriter::CopyTextWriter(const CopyTable& columns, Form form, const QString& divider, const QString& rootName)
    : form_(form), divider_(divider), rootName_(rootName) {
  // Only the column descriptions are copied, not the rows, so a caller can pass rows one at a
  // time.
  columns_.captions = columns.captions;
  columns_.types = columns.types;
  columns_.shown = columns.shown;
}

QString CopyTextWriter::begin() const {
  switch (form_) {
    case Form::Divided: return shownCells(columns_, columns_.captions).join(divider_) + CRLF;
    // The root element is not opened here but by the first row, so that end() can still write a
    // self-closing root if no row came.
    case Form::XML: return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>") + CRLF;
    case Form::HTML: case Form::BBCode: break;
  }
  // BBCode is built as HTML without escaping, and its tags are changed to brackets at the end.
  const bool escape = form_ == Form::HTML;
  QString out = QStringLiteral("<table>") + CRLF + QStringLiteral("<tr>");
  for (const QString& caption : shownCells(columns_, columns_.captions))
    out += QStringLiteral("<td><b>") + (escape ? caption.toHtmlEscaped() : caption) + QStringLiteral("</b></td>");
  out += QStringLiteral("</tr>") + CRLF;
  return escape ? out : bbcodeTags(out);
}

QString CopyTextWriter::row(const QStringList& cells) {
  // Read before the flag is set, since the XML form opens the root element only on its first row.
  const bool first = !anyRow_;
  anyRow_ = true;
  switch (form_) {
    case Form::Divided: return shownCells(columns_, cells).join(divider_) + CRLF;
    case Form::XML: break;
    case Form::HTML: case Form::BBCode: {
      const bool escape = form_ == Form::HTML;
      QString out = QStringLiteral("<tr>");
      for (const QString& c : shownCells(columns_, cells))
        out += QStringLiteral("<td>") + (escape ? c.toHtmlEscaped() : c) + QStringLiteral("</td>");
      out += QStringLiteral("</tr>") + CRLF;
      return escape ? out : bbcodeTags(out);
    }
  }
  const CopyTable& t = columns_;
  QString values;
  // XML ignores the shown flags, so hidden columns are written too. Blank cells are left out and
  // cells without a caption are dropped: captions Name and Note with cells " Ann " and "" give an
  // Item with the single Value "Ann" under Name.
  for (int c = 0; c < cells.size() && c < t.captions.size(); ++c) {
    const QString text = cells[c].trimmed();
    if (text.isEmpty()) continue;
    const int type = c < int(t.types.size()) ? t.types[size_t(c)] : 0;
    const QString value = type ? FormatXMLValue(text, type) : text;
    values += CRLF + QStringLiteral("    <Value Name=\"") + xmlEscape(t.captions[c]) + QStringLiteral("\">") +
              xmlEscape(value) + QStringLiteral("</Value>");
  }
  QString out = first ? QLatin1Char('<') + rootName_ + QLatin1Char('>') : QString();
  // An XML row starts with its line break rather than ending with one, which is why end() begins
  // with a line break before closing the root.
  out += CRLF + QStringLiteral("  ");
  if (values.isEmpty()) out += QStringLiteral("<Item/>");
  else out += QStringLiteral("<Item>") + values + CRLF + QStringLiteral("  </Item>");
  return out;
}

QString CopyTextWriter::end() const {
  switch (form_) {
    case Form::Divided: return QString();
    case Form::HTML: return QStringLiteral("</table>");
    case Form::BBCode: return QStringLiteral("[/table]");
    case Form::XML: break;
  }
  if (!anyRow_) return QLatin1Char('<') + rootName_ + QStringLiteral("/>") + CRLF;
  return CRLF + QStringLiteral("</") + rootName_ + QLatin1Char('>') + CRLF;
}

QString DividedText(const CopyTable& t, const QString& divider) {
  return writeWhole(CopyTextWriter(t, CopyTextWriter::Form::Divided, divider, QString()), t);
}

QString HTMLTable(const CopyTable& t) {
  return writeWhole(CopyTextWriter(t, CopyTextWriter::Form::HTML, QString(), QString()), t);
}

QString BBCodeTable(const CopyTable& t) {
  return writeWhole(CopyTextWriter(t, CopyTextWriter::Form::BBCode, QString(), QString()), t);
}

QString ListDataXML(const CopyTable& t, const QString& rootName) {
  return writeWhole(CopyTextWriter(t, CopyTextWriter::Form::XML, QString(), rootName), t);
}

// Returns nothing if the prompt gives no answer. Only "tab" is translated here; xml, html and
// bbcode go back as typed for CopyTextWriter to recognise.
std::optional<QString> AskColumnDivider() {
  const QString prompt = Translate(QStringLiteral("Which divider should be used for columns?")) + CRLF +
                         Translate(QStringLiteral("Enter 'tab' for tabulator;")) + CRLF +
                         Translate(QStringLiteral("'xml', 'html' or 'bbcode' for table"));
  std::optional<QString> answer = prompts().inputText(prompt, QStringLiteral("Divider"), QStringLiteral("|"), false);
  if (!answer) return std::nullopt;
  if (answer->compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0) return QStringLiteral("\t");
  return answer;
}

QString CopyText(const CopyTable& t, const QString& divider, const QString& rootName) {
  return writeWhole(CopyTextWriter(t, divider, rootName), t);
}

QString ListViewToXML(const QTreeWidget* list) { return ListDataXML(TableOfList(list), QStringLiteral("ListData")); }

QString RecordsetToXML(Recordset& rs, const QString& rootName) {
  return ListDataXML(TableOfRecordset(rs), rootName);
}

void CopyListViewToClipboard(const QTreeWidget* list) {
  if (!list) return;
  QString divider = QStringLiteral(" ");
  // A single column has nothing to divide, so no question is asked. Hidden columns count here, so
  // a list showing one of two columns still asks.
  if (list->columnCount() >= 2) {
    const std::optional<QString> asked = AskColumnDivider();
    if (!asked) return;
    divider = *asked;
  }
  PutTextOnClipboard(CopyText(TableOfList(list), divider, QStringLiteral("ListData")));
}

// A null or empty list still replaces the clipboard, with an XML text whose ListData root is
// empty.
void CopyListViewXMLToClipboard(const QTreeWidget* list) { PutTextOnClipboard(ListViewToXML(list)); }

void CopyRecordsetToClipboard(Recordset& rs) {
  // Checked first so that an empty recordset brings up no question. The rows are read before the
  // divider is asked for, so the recordset ends at its end even when the user cancels.
  if (rs.eof()) return;
  CopyTableToClipboard(TableOfRecordset(rs));
}

void CopyTableToClipboard(const CopyTable& t) {
  // With no rows, or no answer, the clipboard keeps what it held.
  if (t.rows.empty()) return;
  const std::optional<QString> divider = AskColumnDivider();
  if (!divider) return;
  PutTextOnClipboard(CopyText(t, *divider, QStringLiteral("Data")));
}

void CopyTableXMLToClipboard(const CopyTable& t, const QString& rootName) { PutTextOnClipboard(ListDataXML(t, rootName)); }

void CopyRecordsetXMLToClipboard(Recordset& rs, const QString& rootName) {
  PutTextOnClipboard(RecordsetToXML(rs, rootName));
}

void PutTextOnClipboard(const QString& text) {
  QClipboard* cb = QApplication::clipboard();
  cb->clear();
  cb->setText(text);
}
