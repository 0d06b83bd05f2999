/*
 * Holds one table row in memory, built from the table's own definition, and converts between typed
 * text, stored values and shown text. Blank sets up the columns and Open fills them from the
 * database; nothing here writes back. Fields and values are parallel lists, so an index from
 * indexOf serves both.
 */
#include "editors/EditedRow.h"

#include <QLocale>

#include "core/DateText.h"
#include "database/FieldText.h"
#include "editors/RecordChecks.h"

EditedRow EditedRow::Blank(Database& db, const QString& table) {
  EditedRow row;
  const TableDef def = db.tableDef(table);
  row.table_ = def.name;
  row.fields_ = def.fields;
  // One Null per column keeps the values as long as the fields, which the indexed access elsewhere
  // relies on.
  row.values_.assign(row.fields_.size(), QVariant());
  for (const FieldDef& f : row.fields_)
    if (f.primaryKey) {
      // Only the first primary key column counts. A table without one leaves the key name empty,
      // and Open then returns the blank row without a query.
      row.key_ = f.name;
      break;
    }
  return row;
}

EditedRow EditedRow::Open(Database& db, const QString& table, const QString& id) {
  EditedRow row = Blank(db, table);
  if (row.key_.isEmpty()) return row;
  // Table and key column are the schema's own names, never outside text.
  Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(row.table_, row.key_), {id});
  if (rs.eof()) return row;
  row.isNew_ = false;
  for (size_t i = 0; i < row.fields_.size(); ++i) {
    // Columns are matched by name, not by position; one that the recordset lacks stays Null.
    const int column = rs.fieldIndex(row.fields_[i].name);
    if (column >= 0) row.values_[i] = rs.value(column);
  }
  return row;
}

int EditedRow::indexOf(const QString& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QVariant EditedRow::value(const QString& name) const {
  const int i = indexOf(name);
  return i < 0 ? QVariant() : values_[size_t(i)];
}

void EditedRow::setValue(const QString& name, const QVariant& value) {
  const int i = indexOf(name);
  // An unknown column name is ignored without a sign; setText reports it instead.
  if (i >= 0) values_[size_t(i)] = value;
}

EditedRow::SetResult EditedRow::setText(const QString& name, const QString& text) {
  const int i = indexOf(name);
  if (i < 0) return SetResult::NoSuchField;
  const FieldDef& f = fields_[size_t(i)];
  const bool isText = f.daoType == DaoType::dbText || f.daoType == DaoType::dbMemo;
  // The length is checked for text and memo columns only; other types are judged by whether their
  // text can be read.
  if (isText && TextTooLong(text, f.size)) return SetResult::TooLong;
  // Stays empty when the text cannot be read, so the old value is replaced only after a successful
  // conversion.
  std::optional<QVariant> stored;
  if (f.daoType == DaoType::dbDate) {
    // Every form the field table shows a date in is read back.
    if (const std::optional<QString> date = EditorDateFromText(text)) stored = QVariant(*date);
  } else if (f.daoType == DaoType::dbBoolean) {
    // A yes/no field takes what its cell shows, True or False.
    if (const std::optional<bool> flag = YesNoFromText(text)) stored = QVariant(qlonglong(*flag ? 1 : 0));
  } else {
    stored = StoredValueFromText(f.daoType, text);
  }
  if (!stored) return SetResult::Invalid;
  values_[size_t(i)] = *stored;
  return SetResult::Stored;
}

QString EditedRow::displayText(int i) const {
  const FieldDef& f = fields_[size_t(i)];
  const QString& n = f.name;
  // Tested before the Null check, so these three show "..." even when they hold nothing.
  if (n == QLatin1String("Eastereggs") || n == QLatin1String("Notes") || n == QLatin1String("Overview"))
    return QStringLiteral("...");
  const QVariant& v = values_[size_t(i)];
  if (v.isNull()) return QString();
  switch (f.daoType) {
    case DaoType::dbDate:
      return IsNoDate(v) ? QString() : GeneralDateText(v);
    case DaoType::dbBoolean:
      return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case DaoType::dbCurrency:
    case DaoType::dbSingle:
    case DaoType::dbDouble:
      return QLocale::system().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
      return v.toString();
  }
}

QString EditedRow::displayText(const QString& name) const {
  const int i = indexOf(name);
  return i < 0 ? QString() : displayText(i);
}
