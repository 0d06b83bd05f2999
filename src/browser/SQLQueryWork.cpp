#include "browser/SQLQueryWork.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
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

CopyTable RunRowQuery(const QString& statement, const DbParams& params, const QString& stopCaption) {
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  std::optional<StoppableStatements> stoppable;
  if (!stopCaption.isEmpty()) stoppable.emplace(*CurrentDatabase, stopCaption);
  Recordset rs = CurrentDatabase->openReadOnly(statement, params);
  return TableOfRecordset(rs, true);
}

void RunActionQuery(const QString& statement, const DbParams& params, const QString& stopCaption) {
  if (!CurrentDatabase) throw DbError(QStringLiteral("No database is open."));
  const QString sql = translateJetSql(statement);
  // An interrupted statement changes nothing: SQLite rolls it back (inside
  // a transaction the user began, that whole transaction).
  std::optional<StoppableStatements> stoppable;
  if (!stopCaption.isEmpty()) stoppable.emplace(*CurrentDatabase, stopCaption);
  CurrentDatabase->execute(sql, params);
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

bool SaveResultFile(const QString& path, const CopyTable& t, const QString& divider, QString* error) {
  QSaveFile file;
  if (!OpenSaveFile(file, path, error)) return false;
  QString text = t.captions.join(divider) + QStringLiteral("\r\n");
  for (const QStringList& row : t.rows) text += row.join(divider) + QStringLiteral("\r\n");
  file.write(text.toUtf8());
  if (!CommitSaveFile(file)) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

bool PrintPlainText(const QString& text, const QString& target) {
  QPrinter printer(QPrinter::HighResolution);
  if (target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
  } else if (!target.isEmpty()) {
    printer.setPrinterName(target);
  }
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(12);
  painter.setFont(font);
  const QFontMetrics metrics(font, &printer);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int lineHeight = metrics.lineSpacing();
  int y = metrics.ascent();
  for (const QString& line : QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
    if (y > page.height()) {
      printer.newPage();
      y = metrics.ascent();
    }
    painter.drawText(0, y, line);
    y += lineHeight;
  }
  return painter.end();
}
