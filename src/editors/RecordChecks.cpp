#include "editors/RecordChecks.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/Trace.h"
#include "core/Translate.h"

namespace {

bool isTextType(int daoType) { return daoType == DaoType::dbText || daoType == DaoType::dbMemo; }

QString fieldWord(const QString& field) { return Translate(field); }
}  // namespace

int FieldTextLimit(Database& db, const QString& table, const QString& field) {
  const TableDef def = db.tableDef(table);
  const FieldDef* f = def.field(field);
  if (!f || !isTextType(f->daoType)) return 0;
  int limit = f->size;
  // Columns of other tables that refer to this one must take its values too.
  for (const QString& other : db.tableNames()) {
    // Table names come from the database itself, never from outside text.
    Recordset rs = db.openRecordset(QStringLiteral("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?)"),
                                    {other});
    for (; !rs.eof(); rs.moveNext()) {
      if (rs.value(0).toString().compare(def.name, Qt::CaseInsensitive) != 0 ||
          rs.value(2).toString().compare(f->name, Qt::CaseInsensitive) != 0)
        continue;
      const TableDef otherDef = db.tableDef(other);  // the field below points into it
      const FieldDef* from = otherDef.field(rs.value(1).toString());
      if (from && isTextType(from->daoType) && from->size > 0 && (limit == 0 || from->size < limit)) limit = from->size;
    }
  }
  return limit;
}

QString CheckFieldValue(Database& db, const QString& table, const QString& field, const QVariant& value,
                        qlonglong ownRowId) {
  const TableDef def = db.tableDef(table);
  const FieldDef* f = def.field(field);
  if (!f) return QString();
  const QString name = fieldWord(f->name);
  // Unique on its own: the whole key, or the one field of a unique index.
  const auto keyFields = std::count_if(def.fields.begin(), def.fields.end(), [](const FieldDef& k) { return k.primaryKey; });
  bool unique = f->primaryKey && keyFields == 1;
  for (const IndexDef& index : def.indexes)
    if ((index.unique || index.primary) && index.fields.size() == 1 &&
        index.fields.front().compare(f->name, Qt::CaseInsensitive) == 0)
      unique = true;
  // No value: Null, a blank outside text columns, or an empty key text.
  const bool blank = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                                        (!isTextType(f->daoType) || unique));
  if (blank) {
    if (f->notNull || f->primaryKey || (unique && !value.isNull())) return tr_("This field needs a value:") + u' ' + name;
    return QString();
  }
  switch (f->daoType) {
    case DaoType::dbByte:
    case DaoType::dbInteger:
    case DaoType::dbLong:
    case DaoType::dbBoolean: {
      bool ok = false;
      value.toString().trimmed().toLongLong(&ok);
      if (!ok && value.typeId() != QMetaType::Bool)
        return tr_("This field takes a whole number:") + u' ' + name + QStringLiteral(" = \"") + value.toString() +
               u'"';
      break;
    }
    case DaoType::dbCurrency:
    case DaoType::dbSingle:
    case DaoType::dbDouble: {
      bool ok = false;
      value.toString().trimmed().toDouble(&ok);
      if (!ok)
        return tr_("This field takes a number:") + u' ' + name + QStringLiteral(" = \"") + value.toString() + u'"';
      break;
    }
    default: break;
  }
  if (isTextType(f->daoType)) {
    const int limit = FieldTextLimit(db, table, field);
    if (limit > 0 && value.toString().size() > limit)
      return tr_("The text is too long for this field:") + u' ' + name + QStringLiteral(" (%1 ").arg(limit) +
             tr_("characters at most") + u')';
  }
  if (unique) {
    // Names come from the table's definition, the value is bound.
    const qlonglong others =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ? AND rowid <> ?").arg(def.name, f->name),
                  {value, ownRowId})
            .toLongLong();
    if (others > 0)
      return tr_("Another record already has this value:") + u' ' + name + QStringLiteral(" = \"") +
             value.toString() + u'"';
  }
  return QString();
}

QString RefusalMessage(const DbError& e, const QString& where) {
  TraceLog(where + e.message(), TraceLevel::Error);
  if (!e.isConstraint()) return e.message();
  const QString raw = e.message();
  static const QRegularExpression column(QStringLiteral("constraint failed: (?:\\w+\\.)?(\\w+)"));
  static const QRegularExpression checked(QStringLiteral("CHECK constraint failed: .*?\"?(\\w+)\"?\\s*\\)?\\s*(<=|IN|IS|GLOB)"));
  const QRegularExpressionMatch m = column.match(raw);
  const QString field = m.hasMatch() ? fieldWord(m.captured(1)) : QString();
  if (raw.contains(QLatin1String("NOT NULL constraint failed")))
    return tr_("This field needs a value:") + u' ' + field;
  if (raw.contains(QLatin1String("UNIQUE constraint failed")) ||
      raw.contains(QLatin1String("PRIMARY KEY constraint failed")))
    return tr_("Another record already has this value:") + u' ' + field;
  if (raw.contains(QLatin1String("FOREIGN KEY constraint failed")))
    return tr_("The value refers to an entry that does not exist, or other records still use this entry.");
  if (raw.contains(QLatin1String("CHECK constraint failed"))) {
    static const QRegularExpression length(QStringLiteral("length\\(\"?(\\w+)\"?\\)\\s*<=\\s*(\\d+)"));
    if (const QRegularExpressionMatch l = length.match(raw); l.hasMatch())
      return tr_("The text is too long for this field:") + u' ' + fieldWord(l.captured(1)) +
             QStringLiteral(" (%1 ").arg(l.captured(2)) + tr_("characters at most") + u')';
    if (const QRegularExpressionMatch c = checked.match(raw); c.hasMatch())
      return tr_("This field cannot hold the value:") + u' ' + fieldWord(c.captured(1));
    return tr_("A value does not fit its field.");
  }
  // Any other refusal (a trigger's) carries its own words.
  return raw;
}
