#include "browser/SQLQueryWork.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <optional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/SQLHelpers.h"
#include "core/StoppableStatements.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/JetSql.h"
#include "platform/SafeFile.h"

std::vector<TableListRow> TableList() {
  std::vector<TableListRow> rows;
  if (!CurrentDatabase) return rows;
  for (const QString& table : CurrentDatabase->tableNames()) {
    if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) continue;
    TableListRow row;
    row.name = table;
    const TableDef def = CurrentDatabase->tableDef(table);
    for (const FieldDef& f : def.fields) {
      row.fields << f.name + FieldTypeMark(f.daoType);
      row.fieldNames << f.name;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

QString FieldTypeMark(int daoType) {
  switch (daoType) {
    case DaoType::dbInteger: case DaoType::dbLong: return QStringLiteral(" [int]");
    case DaoType::dbBoolean: return QStringLiteral(" [bool]");
    case DaoType::dbDate: return QStringLiteral(" [date]");
    case DaoType::dbDouble: return QStringLiteral(" [double]");
    default: return QString();
  }
}

QString UsageHelp() {
  const char* const lines[] = {"Usage:",
                               "Single quotes inside of values must be replaced by two single quotes",
                               "Example: Role = 'T'Pol' has to be Role = 'T''Pol'",
                               "Wildcard is the asterisk:",
                               "Example: SELECT Name FROM Cast WHERE Name LIKE 'An*'",
                               "Using variables: $VariableName$"};
  QStringList out;
  for (const char* line : lines) out << Translate(QLatin1String(line));
  return out.join(QStringLiteral("\r\n"));
}

QString FilterTemplate() {
  return QStringLiteral(
      "SELECT p.ProfileID, p.Title, p.ColNo, p.SortTitle, p.Originaltitle, p.OriginalSortTitle, p.CustomTitle, "
      "p.CustomSortTitle, p.Description FROM Profiles p WHERE p.Title LIKE '*$Substring$*'");
}

BoundSQL PrepareQuery(const QString& typed) { return ReplaceSQLVariables(NormalizeSQLBooleans(typed)); }

bool IsRowQuery(const QString& statement) { return statement.toLower().contains(QLatin1String("select")); }

QString StopCaption() { return Translate(QStringLiteral("Running the SQL query...")); }

QString QueryStoppedText() { return Translate(QStringLiteral("The query was stopped; it has no result.")); }

QString RowQuery::sql() const {
  if (sortColumn < 0 || sortColumn >= columns) return statement;
  // The statement's columns under names of their own (two may share one),
  // ordered by the text each cell shows. A statement that limits its rows
  // runs on its own (MATERIALIZED): merged into the sorting query, a limit
  // without an order of its own (TOP, LIMIT) would take the first rows of
  // the sorted tables instead of the rows of the result. Other statements
  // may be merged, which spares a copy of the whole result. What follows
  // the statement's last token (a ";", a comment, one left open) is left
  // out, so that it ends inside the brackets; the line break before the
  // closing bracket ends a line comment that is part of the statement.
  // The statement is joined to the texts, not filled in: a "%" of its own is
  // no place for an argument.
  QStringList names;
  for (int c = 1; c <= columns; ++c) names << QStringLiteral("c%1").arg(c);
  const QString head = jetStatementLimitsRows(statement) ? QStringLiteral("WITH trv_result(%1) AS MATERIALIZED (\n")
                                                         : QStringLiteral("WITH trv_result(%1) AS (\n");
  return head.arg(names.join(QStringLiteral(", "))) + jetStatementBody(statement) +
         QStringLiteral("\n) SELECT * FROM trv_result ORDER BY CAST(c%1 AS TEXT) COLLATE BINARY%2")
             .arg(QString::number(sortColumn + 1), descending ? QStringLiteral(" DESC") : QString());
}

qint64 ReadRowQuery(const RowQuery& query, qint64 first, const std::function<bool(const QStringList&)>& take,
                    bool countAll, const QString& stopCaption, RowQueryColumns* columns) {
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  std::optional<StoppableStatements> stoppable;
  if (!stopCaption.isEmpty()) stoppable.emplace(*CurrentDatabase, stopCaption);
  // Declared after the job: the statement ends before the job does.
  Recordset rs = CurrentDatabase->openReadOnly(query.sql(), query.params);
  const int n = rs.fieldCount();
  if (columns) {
    columns->captions.clear();
    columns->types.clear();
    for (int c = 0; c < n; ++c) {
      columns->captions << rs.fieldName(c);
      columns->types.push_back(rs.fieldType(c));
    }
  }
  qint64 row = 0;
  for (; row < first && !rs.eof(); rs.moveNext()) ++row;
  bool taking = true;
  QStringList cells;
  for (; !rs.eof(); rs.moveNext()) {
    if (!taking && !countAll) break;
    ++row;
    if (!taking) continue;
    cells.clear();
    for (int c = 0; c < n; ++c) {
      const QVariant v = rs.value(c);
      cells << (v.isNull() ? QString() : v.toString());
    }
    taking = take(cells);
  }
  return row;
}

void RunActionQuery(const QString& statement, const DbParams& params, const QString& stopCaption) {
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  // An interrupted statement changes nothing: SQLite rolls it back (inside
  // a transaction the user began, that whole transaction).
  std::optional<StoppableStatements> stoppable;
  if (!stopCaption.isEmpty()) stoppable.emplace(*CurrentDatabase, stopCaption);
  CurrentDatabase->executeJetStatement(statement, params);
}

QString ExistingQueryName(const QString& name) {
  if (!CurrentDatabase) return QString();
  Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT Name FROM SQLQueries"));
  for (; !rs.eof(); rs.moveNext()) {
    const QString stored = rs.text(QStringLiteral("Name"));
    if (stored.toLower() == name.toLower()) return stored;
  }
  return QString();
}

void StoreQuery(const QString& name, const QString& statement) {
  const QString existing = ExistingQueryName(name);
  if (!existing.isNull())
    CurrentDatabase->executeChecked(QStringLiteral("UPDATE SQLQueries SET SQLStatement = ? WHERE Name = ?"),
                                    {statement, existing});
  else
    CurrentDatabase->executeChecked(QStringLiteral("INSERT INTO SQLQueries (Name, SQLStatement) VALUES (?, ?)"),
                                    {name, statement});
}

void DeleteQuery(const QString& name) {
  CurrentDatabase->executeChecked(QStringLiteral("DELETE FROM SQLQueries WHERE Name = ?"), {name});
}

QStringList SavedQueryNames() {
  QStringList names;
  if (!CurrentDatabase) return names;
  Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT Name FROM SQLQueries ORDER BY Name"));
  for (; !rs.eof(); rs.moveNext()) names << rs.text(QStringLiteral("Name"));
  return names;
}

bool SaveResultFile(const QString& path, const QStringList& captions,
                    const std::function<void(const std::function<void(const QStringList&)>&)>& rows,
                    const QString& divider, QString* error) {
  QSaveFile file;
  if (!OpenSaveFile(file, path, error)) return false;
  // Written a piece at a time: a result of millions of rows is never held as one text.
  constexpr qsizetype kPiece = 1 << 20;
  QString text = captions.join(divider) + QStringLiteral("\r\n");
  bool written = true;
  rows([&](const QStringList& cells) {
    text += cells.join(divider) + QStringLiteral("\r\n");
    if (text.size() < kPiece) return;
    written = written && file.write(text.toUtf8()) >= 0;
    text.clear();
  });
  written = written && file.write(text.toUtf8()) >= 0;
  if (!written) {
    if (error) *error = file.errorString();
    return false;
  }
  return FinishSaveFile(file, error);
}

bool PrintPlainText(const QString& text, const QString& target, QString* error) {
  QPrinter printer(QPrinter::HighResolution);
  // A file is printed beside the chosen one, which it replaces once it is
  // whole: a failed print (a full disk) keeps the file that was there. It
  // has the pages a print into that file has.
  QSaveFile file;
  std::optional<QPdfWriter> pdf;
  QPagedPaintDevice* device = &printer;
  int resolution = printer.resolution();
  if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!OpenSaveFile(file, target, error)) return false;
    pdf.emplace(&file);
    pdf->setResolution(printer.resolution());
    pdf->setPageLayout(printer.pageLayout());
    device = &*pdf;
    resolution = pdf->resolution();
  } else if (!target.isEmpty()) {
    printer.setPrinterName(target);
  }
  QPainter painter;
  if (!painter.begin(device)) {
    if (error) *error = Translate(QStringLiteral("The printer could not be started."));
    return false;
  }
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(12);
  painter.setFont(font);
  const QFontMetrics metrics(font, device);
  const QRect page = device->pageLayout().paintRectPixels(resolution);
  const int lineHeight = metrics.lineSpacing();
  int y = metrics.ascent();
  for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
    if (y > page.height()) {
      device->newPage();
      y = metrics.ascent();
    }
    painter.drawText(0, y, line);
    y += lineHeight;
  }
  if (!painter.end()) {
    if (error) *error = Translate(QStringLiteral("The document could not be ended."));
    return false;
  }
  return !pdf || FinishSaveFile(file, error);
}
