#include "editors/RecordChecks.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "core/Trace.h"
#include "core/Translate.h"
#include "database/FieldText.h"

namespace {

bool isTextType(int daoType) { return daoType == DaoType::dbText || daoType == DaoType::dbMemo; }

QString fieldWord(const QString& field) { return Translate(field); }
}  // namespace

// Starts from the column's own size and lowers it to the smallest size among the text columns that
// refer to it directly. A column of 50 with a referring column of 30 gives 30. An unknown field or
// a column of another type gives 0.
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
      // A limit of 0 means unlimited, so the first bounded column replaces it outright instead of
      // being compared with it; a plain minimum would keep the 0.
      if (from && isTextType(from->daoType) && from->size > 0 && (limit == 0 || from->size < limit)) limit = from->size;
    }
  }
  return limit;
}

// Tests run in a fixed order and the first objection is returned: blank, type, length, reference,
// uniqueness. The later steps rely on the blank test having returned already, so their queries
// never compare with Null. A field the table does not have gives no objection.
QString CheckFieldValue(Database& db, const QString& table, const QString& field, const QVariant& value,
                        qlonglong ownRowId) {
  const TableDef def = db.tableDef(table);
  const FieldDef* f = def.field(field);
  if (!f) return QString();
  const QString name = fieldWord(f->name);
  // Unique on its own: the whole key, or the one field of a unique index.
  const auto keyFields = std::count_if(def.fields.begin(), def.fields.end(), [](const FieldDef& k) { return k.primaryKey; });
  // A column of a key made of several does not count as unique by itself: with a key of two
  // columns, two rows may share the first value as long as the second differs.
  bool unique = f->primaryKey && keyFields == 1;
  for (const IndexDef& index : def.indexes)
    if ((index.unique || index.primary) && index.fields.size() == 1 &&
        index.fields.front().compare(f->name, Qt::CaseInsensitive) == 0)
      unique = true;
  // No value: Null, a blank outside text columns, or an empty key text.
  const bool blank = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                                        (!isTextType(f->daoType) || unique));
  if (blank) {
    // SQLite lets a unique index hold many Nulls but just one empty text. A unique column that is
    // neither NOT NULL nor part of the key therefore accepts Null here and refuses "". In a text
    // column that is not unique, "" is no blank at all and goes on to the tests below.
    if (f->notNull || f->primaryKey || (unique && !value.isNull())) return tr_("This field needs a value:") + u' ' + name;
    return QString();
  }
  switch (f->daoType) {
    case DaoType::dbBoolean:
      // A flag from the program (true, 1, 0) or the text the cell shows.
      if (value.typeId() == QMetaType::Bool) break;
      if (value.typeId() == QMetaType::QString) {
        if (!YesNoFromText(value.toString())) return YesNoRefusal(f->name, value.toString());
        break;
      }
      // Numbers must be exactly 0 or 1, so a -1 for true is refused.
      if (value.toLongLong() != 0 && value.toLongLong() != 1) return YesNoRefusal(f->name, value.toString());
      break;
    case DaoType::dbByte:
    case DaoType::dbInteger:
    case DaoType::dbLong: {
      bool ok = false;
      value.toString().trimmed().toLongLong(&ok);
      // A bool turns into the text "true" or "false", which does not parse as a number, so it is
      // let through by its type.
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
    if (TextTooLong(value.toString(), limit))
      return tr_("The text is too long for this field:") + u' ' + name + QStringLiteral(" (%1 ").arg(limit) +
             tr_("characters at most") + u')';
  }
  // A value that must name an entry of another table.
  {
    // NOCASE is needed because the foreign key may spell the column differently from the table's
    // definition, and an exact comparison would then skip the reference test.
    Recordset refs = db.openRecordset(
        QStringLiteral("SELECT \"table\", \"to\" FROM pragma_foreign_key_list(?) WHERE \"from\" = ? COLLATE NOCASE"),
        {def.name, f->name});
    for (; !refs.eof(); refs.moveNext()) {
      const QString target = refs.value(0).toString();
      // Table and column names cannot be bound as parameters, so they go into the statement in
      // quotes; the value itself is bound.
      const qlonglong found =
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(target, refs.value(1).toString()),
                    {value})
              .toLongLong();
      if (found == 0)
        return tr_("The value refers to an entry that does not exist:") + u' ' + name + QStringLiteral(" = \"") +
               value.toString() + QStringLiteral("\" (") + target + u')';
    }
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

// Logs the raw text first, then picks the wording from SQLite's constraint messages. Errors that
// are not constraint failures are returned as they came.
QString RefusalMessage(const DbError& e, const QString& where) {
  TraceLog(where + e.message(), TraceLevel::Error);
  if (!e.isConstraint()) return e.message();
  const QString raw = e.message();
  // Takes the column after an optional table name: "UNIQUE constraint failed: Events.ID" gives
  // "ID". When several columns are listed, the first is named.
  static const QRegularExpression column(QStringLiteral("constraint failed: (?:\\w+\\.)?(\\w+)"));
  // Takes the word just before the operator in the failed expression: "CHECK constraint failed:
  // "Flag" IN (0,1)" gives "Flag".
  static const QRegularExpression checked(QStringLiteral("CHECK constraint failed: .*?\"?(\\w+)\"?\\s*\\)?\\s*(<=|IN|IS|GLOB)"));
  const QRegularExpressionMatch m = column.match(raw);
  const QString field = m.hasMatch() ? fieldWord(m.captured(1)) : QString();
  if (raw.contains(QLatin1String("NOT NULL constraint failed")))
    return tr_("This field needs a value:") + u' ' + field;
  if (raw.contains(QLatin1String("UNIQUE constraint failed")) ||
      raw.contains(QLatin1String("PRIMARY KEY constraint failed")))
    return tr_("Another record already has this value:") + u' ' + field;
  // SQLite names neither table nor column here and uses the same text for a bad reference and for
  // an entry still in use, so the message has to offer both.
  if (raw.contains(QLatin1String("FOREIGN KEY constraint failed")))
    return tr_("The value refers to an entry that does not exist, or other records still use this entry.");
  if (raw.contains(QLatin1String("CHECK constraint failed"))) {
    // Must be tried before checked, which also matches a length rule but would lose the limit.
    // From length("Name") <= 50 this takes "Name" and 50.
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

std::optional<bool> YesNoFromText(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
      t.compare(Translate(QStringLiteral("True")), Qt::CaseInsensitive) == 0)
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
      t.compare(Translate(QStringLiteral("False")), Qt::CaseInsensitive) == 0)
    return false;
  return std::nullopt;
}

QString YesNoRefusal(const QString& field, const QString& text) {
  return tr_("This field takes True or False:") + u' ' + fieldWord(field) + QStringLiteral(" = \"") + text + u'"';
}

namespace {

// The picture of the short date as the editors show it: the user's short
// date with a four-digit year.
QString recordChecksShownDatePicture() {
  QString f = QLocale().dateFormat(QLocale::ShortFormat);
  // The test keeps a picture that already has four digits from growing to eight: "M/d/yy" becomes
  // "M/d/yyyy", while "dd.MM.yyyy" stays.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

// The long date of the locale without the day's name ("dddd, " and the like).
QString recordChecksLongDateWithoutDay(const QLocale& loc) {
  QString f = loc.dateFormat(QLocale::LongFormat);
  // Removes three or four d's and what follows up to the next d, M or y, so "dddd, MMMM d, yyyy"
  // becomes "MMMM d, yyyy". A day number has one or two d's and is kept.
  static const QRegularExpression dayName(QStringLiteral("d{3,4}[^dMy]*"));
  f.remove(dayName);
  return f.trimmed();
}

}  // namespace

// Tries StoredDateFromText first, then the locale's pictures in list order; the first that parses
// decides. Blank text gives nullopt, the same as unreadable text, so a caller that allows an empty
// date must test for it first.
std::optional<QString> EditorDateFromText(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // The stored form, ISO forms and the system locale's own forms.
  if (const QString stored = StoredDateFromText(t); !stored.isEmpty()) return stored;
  const QLocale loc;
  QStringList pictures{recordChecksShownDatePicture(), loc.dateFormat(QLocale::ShortFormat),
                       loc.dateFormat(QLocale::LongFormat)};
  const QString noDay = recordChecksLongDateWithoutDay(loc);
  pictures << noDay;
  QString shortMonths = noDay;
  // Adds "MMM d, yyyy" beside "MMMM d, yyyy", which lets "Dec 31, 2024" be read.
  if (shortMonths.contains(QLatin1String("MMMM"))) pictures << shortMonths.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
  for (const QString& picture : pictures) {
    // With the time of day, as the shown date carries it unless it is midnight.
    const QDateTime dt = loc.toDateTime(t, picture + QStringLiteral(" HH:mm:ss"));
    if (dt.isValid()) return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A date without a time is stored as midnight: 31 December 2024 becomes "2024-12-31 00:00:00".
    const QDate d = loc.toDate(t, picture);
    if (d.isValid()) return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
  }
  return std::nullopt;
}

QString EditorDateExpected() {
  // A day of 31 cannot be taken for a month, so the example shows the order of day and month.
  const QDate example(2024, 12, 31);
  const QString picture = recordChecksShownDatePicture();
  return tr_("a date such as") + u' ' + QLocale().toString(example, picture) + QStringLiteral(", ") +
         tr_("written") + u' ' + picture + QStringLiteral(", ") + tr_("or") + u' ' + example.toString(Qt::ISODate);
}

// Counts per referring column, so a table with two columns that refer to the entry is listed
// twice. Null gives "" at once, since a Null refers to nothing.
QString EntryUsers(Database& db, const QString& table, const QString& field, const QVariant& value) {
  if (value.isNull()) return QString();
  QStringList users;
  for (const QString& other : db.tableNames()) {
    // Table and column names come from the database itself; the value is bound.
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?)"), {other});
    for (; !rs.eof(); rs.moveNext()) {
      if (rs.value(0).toString().compare(table, Qt::CaseInsensitive) != 0 ||
          rs.value(2).toString().compare(field, Qt::CaseInsensitive) != 0)
        continue;
      const qlonglong n =
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(other, rs.value(1).toString()),
                    {value})
              .toLongLong();
      if (n > 0)
        users << QStringLiteral("%1 ").arg(n) + (n == 1 ? tr_("record of") : tr_("records of")) + u' ' + other;
    }
  }
  return users.join(QStringLiteral(", "));
}

// Fields nothing refers to yield no users and are passed over, so a caller may hand in the whole
// record. The first field still in use decides the message; later ones are not looked at.
QString CheckRemoval(Database& db, const QString& table, const std::vector<std::pair<QString, QVariant>>& fields) {
  for (const auto& [field, value] : fields) {
    const QString users = EntryUsers(db, table, field, value);
    if (!users.isEmpty())
      return tr_("Other records still use this entry:") + u' ' + fieldWord(field) + QStringLiteral(" = \"") +
             value.toString() + QStringLiteral("\" (") + users + u')';
  }
  return QString();
}
