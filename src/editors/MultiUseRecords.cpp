/*
 * Edits the rows of a query one at a time, each tied to its database row by row ID. open loads the
 * fields and rows and must succeed before the other operations, which address cells by position in
 * those lists. Changes are checked first, then written, and only then taken into the list, so a
 * refused change raises DbError and leaves the row in memory as it was. After a write the row is
 * read again, so the list shows what the database holds.
 */
#include "editors/MultiUseRecords.h"

#include <QRegularExpression>

#include "core/Translate.h"
#include "database/DbInfo.h"
#include "editors/RecordChecks.h"

void MultiUseRecords::open(Database& db, const QString& query, const DbParams& values) {
  db_ = &db;
  static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\"?(\\w+)\"?"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch head = select.match(query);
  const QRegularExpressionMatch source = from.match(query);
  // The query must begin with SELECT and name an existing table after its first FROM, as that
  // table receives every write.
  if (!head.hasMatch() || !source.hasMatch() || !db.hasTable(source.captured(1)))
    throw DbError(QStringLiteral("The records to edit come from no table: %1").arg(query));
  // Takes the schema's spelling of the name in place of the query's, since later statements are
  // built from it.
  table_ = db.tableDef(source.captured(1)).name;
  // The same rows with their row IDs, so that each one is written back alone.
  const QString withRowId = query.left(head.capturedEnd()) + QStringLiteral("rowid AS __rowid, ") +
                            query.mid(head.capturedEnd());
  Recordset rs = db.openRecordset(withRowId, values);
  fields_.clear();
  rows_.clear();
  for (int i = 1; i < rs.fieldCount(); ++i) fields_.push_back({rs.fieldName(i), rs.fieldType(i)});
  for (; !rs.eof(); rs.moveNext()) {
    Row row;
    row.rowid = rs.value(0).toLongLong();
    for (int i = 1; i < rs.fieldCount(); ++i) row.values.push_back(rs.value(i));
    rows_.push_back(std::move(row));
  }
}

int MultiUseRecords::fieldIndex(const QString& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QString MultiUseRecords::text(int pos, int field) const {
  const QVariant v = value(pos, field);
  if (v.isNull()) return QString();
  // Yes/no values are shown as True or False, which typedValue reads back.
  if (fields_[size_t(field)].daoType == DaoType::dbBoolean)
    return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
  const QString s = v.toString();
  // A bare midnight time is shown as an empty cell.
  return s == QLatin1String("00:00:00") ? QString() : s;
}

MultiUseRecords::Row MultiUseRecords::readRow(qlonglong rowid) const {
  Row row;
  row.rowid = rowid;
  QStringList columns;
  // Asking for the columns in the order of the fields lets a value's index match its field's.
  for (const Field& f : fields_) columns << QLatin1Char('"') + f.name + QLatin1Char('"');
  // Field and table names come from the schema, never from outside text.
  Recordset rs = db_->openRecordset(
      QStringLiteral("SELECT %1 FROM \"%2\" WHERE rowid = ?").arg(columns.join(QLatin1Char(',')), table_), {rowid});
  // If the row is gone, each field gets Null, so the row still has as many values as there are
  // fields.
  for (int i = 0; i < int(fields_.size()); ++i) row.values.push_back(rs.eof() ? QVariant() : rs.value(i));
  return row;
}

namespace {
// Typed text as the column takes it: numbers and flags as such when they read
// as one (else as typed, which the column then refuses), "" as Null outside
// text columns.
QVariant typedValue(int daoType, const QString& text) {
  switch (daoType) {
    case DaoType::dbBoolean:
      // What the cell shows, "True" or "False"; anything else stays text,
      // which the check refuses with the field named.
      if (text.trimmed().isEmpty()) return QVariant();
      if (const std::optional<bool> flag = YesNoFromText(text)) return *flag;
      return text;
    case DaoType::dbByte: case DaoType::dbInteger: case DaoType::dbLong: {
      if (text.trimmed().isEmpty()) return QVariant();
      bool ok = false;
      const qlonglong n = text.trimmed().toLongLong(&ok);
      // " 12 " gives the number 12, while "12a" stays text for the check to refuse.
      return ok ? QVariant(n) : QVariant(text);
    }
    case DaoType::dbCurrency: case DaoType::dbSingle: case DaoType::dbDouble: {
      if (text.trimmed().isEmpty()) return QVariant();
      bool ok = false;
      const double d = text.trimmed().toDouble(&ok);
      return ok ? QVariant(d) : QVariant(text);
    }
    default:
      return text;
  }
}
}  // namespace

void MultiUseRecords::setText(int pos, int field, const QString& text) {
  // Position and field are not range-checked, so both must come from the current lists. The
  // reference lets the last line replace the row in place.
  Row& row = rows_[size_t(pos)];
  const QVariant value = typedValue(fields_[size_t(field)].daoType, text);
  // What the column would refuse is named before anything is written.
  if (const QString why = CheckFieldValue(*db_, table_, fieldName(field), value, row.rowid); !why.isEmpty())
    throw DbError(why);
  // An entry other records use keeps its key.
  if (const QVariant& old = row.values[size_t(field)]; !old.isNull() && old.toString().compare(value.toString(), Qt::CaseInsensitive) != 0) {
    const QString users = EntryUsers(*db_, table_, fieldName(field), old);
    if (!users.isEmpty())
      throw DbError(tr_("Other records still use this entry:") + u' ' + Translate(fieldName(field)) +
                    QStringLiteral(" = \"") + old.toString() + QStringLiteral("\" (") + users + u')');
  }
  // The row is looked up again by its ID, because it may have been deleted since it was loaded.
  Recordset rs = db_->openTable(table_, QStringLiteral("rowid = ?"), {row.rowid});
  if (rs.eof()) throw DbError(QStringLiteral("The record is no longer there."));
  rs.edit();
  rs.setValue(fieldName(field), value);
  rs.update();
  row = readRow(row.rowid);
}

int MultiUseRecords::textLimit(int field) const {
  // Gives 0 before open has set a database.
  return db_ ? FieldTextLimit(*db_, table_, fieldName(field)) : 0;
}

int MultiUseRecords::add(const std::vector<std::pair<QString, QVariant>>& values) {
  // Every value is checked before the first write, so one refused value means that no row is
  // added.
  for (const auto& [name, v] : values)
    if (const QString why = CheckFieldValue(*db_, table_, name, v); !why.isEmpty()) throw DbError(why);
  Recordset rs = db_->openTable(table_, QStringLiteral("0"));
  rs.addNew();
  for (const auto& [name, v] : values) rs.setValue(name, v);
  rs.update();
  // The row ID must be fetched before another insert replaces it. Reading the row back also brings
  // in columns that were not passed. The row goes to the end of the list, whatever the order of
  // the query.
  rows_.push_back(readRow(db_->lastInsertRowId()));
  return int(rows_.size()) - 1;
}

void MultiUseRecords::remove(int pos) {
  std::vector<std::pair<QString, QVariant>> fields;
  // The removal check gets the whole row as name and value pairs, built from the values last read
  // and not from a fresh query.
  for (size_t f = 0; f < fields_.size(); ++f) fields.emplace_back(fields_[f].name, rows_[size_t(pos)].values[f]);
  if (const QString why = CheckRemoval(*db_, table_, fields); !why.isEmpty()) throw DbError(why);
  db_->executeChecked(QStringLiteral("DELETE FROM \"%1\" WHERE rowid = ?").arg(table_), {rows_[size_t(pos)].rowid});
  // Runs after the database has accepted the deletion. Later rows move up by one, so positions
  // held for them must be lowered.
  rows_.erase(rows_.begin() + pos);
}
