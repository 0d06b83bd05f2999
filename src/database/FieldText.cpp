/*
 * Turns typed text into stored values and measures text against the column sizes of the schema.
 * StoredValueFromText chooses the reading by DAO type and leaves dates to StoredDateFromText,
 * which tries the strictest form first. The size functions share one convention: 0 means no limit.
 */
#include "database/FieldText.h"

#include <QDate>
#include <QLocale>
#include <limits>

#include "core/Trace.h"
#include "core/ValueHelpers.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/TextChars.h"

QString StoredDateFromText(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return QString();
  // A text already in the stored form, such as "2020-01-31 18:30:00", is returned as typed once
  // both halves prove valid.
  if (t.size() == 19 && t.at(10) == QLatin1Char(' ')) {
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime tm = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
    if (d.isValid() && tm.isValid()) return t;
  }
  // ISO comes before the locale, so "2020-02-01" is read alike under any system setting.
  QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
  if (dt.isValid()) return toDbDate(dt);
  QDate d = QDate::fromString(t, Qt::ISODate);
  const QLocale loc = QLocale::system();
  if (!d.isValid()) d = loc.toDate(t, QLocale::ShortFormat);
  if (!d.isValid()) d = loc.toDate(t, QLocale::LongFormat);
  if (d.isValid()) return toDbDate(d);
  dt = loc.toDateTime(t, QLocale::ShortFormat);
  if (!dt.isValid()) dt = loc.toDateTime(t, QLocale::LongFormat);
  return dt.isValid() ? toDbDate(dt) : QString();
}

std::optional<QVariant> StoredValueFromText(int daoType, const QString& text) {
  switch (daoType) {
    case DaoType::dbByte:
    case DaoType::dbInteger:
    case DaoType::dbLong: {
      bool ok = false;
      const qlonglong n = text.trimmed().toLongLong(&ok, 10);
      // Parsing in 64 bits lets 3000000000 be read and then refused. The three whole-number types
      // share this 32-bit range.
      if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
      return QVariant(n);
    }
    case DaoType::dbDate: {
      const QString stored = StoredDateFromText(text);
      if (stored.isEmpty()) return std::nullopt;
      return QVariant(stored);
    }
    case DaoType::dbBoolean: {
      bool ok = false;
      const bool b = ToBoolean(text, &ok);
      if (!ok) return std::nullopt;
      return QVariant(qlonglong(b ? 1 : 0));
    }
    case DaoType::dbCurrency:
    case DaoType::dbSingle:
    case DaoType::dbDouble: {
      bool ok = false;
      // The locale's reading wins: where the dot groups thousands, "1.500" is 1500. The plain form
      // is tried only when the locale refuses the text.
      double v = QLocale::system().toDouble(text.trimmed(), &ok);
      if (!ok) v = text.trimmed().toDouble(&ok);
      if (!ok) return std::nullopt;
      return QVariant(v);
    }
    default:
      return QVariant(text);
  }
}

qsizetype TextLength(const QString& text) { return CharCount(text); }

// size() counts UTF-16 units and is never below the character count, so characters are counted
// only when the units exceed the limit. Ten surrogate pairs are 20 units but fit Text(10).
bool TextTooLong(const QString& text, int size) { return size > 0 && text.size() > size && CharCount(text) > size; }

QString TextCutTo(const QString& text, int size) { return size <= 0 ? text : FirstChars(text, size); }

int TextColumnSize(const QString& table, const QString& column) {
  const std::optional<ColumnTypeInfo> type = ColumnType(table, column);
  return type && type->daoType == DaoType::dbText ? type->size : 0;
}

QString FitToColumn(const QString& table, const QString& column, const QString& value, const QString& ownerId,
                    int* cut) {
  const int size = TextColumnSize(table, column);
  const QString kept = TextCutTo(value, size);
  // A cut only shortens the text, so equal lengths mean that nothing was lost.
  if (kept.size() == value.size()) return value;
  TraceLog(QStringLiteral("%1 of %2 (%3 characters) cut to %4 characters: \"%5\"")
               .arg(column, ownerId)
               .arg(TextLength(value))
               .arg(size)
               .arg(ShortenedText(value)),
           TraceLevel::Error);
  if (cut) ++*cut;
  return kept;
}
