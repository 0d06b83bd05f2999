#pragma once
// What the two DVD Profiler exports share: the choice of collection types and
// the flag look-ups of locks and features.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "platform/Db.h"

// The condition on ColType chosen for an export.
struct CollectionTypeFilter {
  bool cancelled = false;  // the user cancelled the question: export nothing
  QString where;           // "" or " WHERE ColType IN (?, ...)"
  DbParams params;         // the types, bound
};

// "All" and "" select every profile; the four combined entries of the list
// ("Owned, Ordered", ...) select their types; any other text is one type. An
// empty filter asks the user first (Cancel sets cancelled). Types compare
// without case ("Wishlist" finds "WishList").
CollectionTypeFilter ChooseCollectionTypeFilter(const QString& filter);
CollectionTypeFilter CollectionTypeFilterFor(const QString& filter);

// "True" when values holds value (compared exactly), else "False"; lower case
// with lowerCase.
QString HasRecordValue(const QStringList& values, const QString& value, bool lowerCase);

// The lock names of one profile or episode. Names compare without case, and
// "AudioFormats" counts as "AudioTracks", "AdditionalInfos" as "AdditionalInfo".
class ProfileLocks {
 public:
  ProfileLocks() = default;
  explicit ProfileLocks(const QStringList& names);
  bool has(const QString& lockName) const;
  // "True"/"False" ("true"/"false" with lowerCase).
  QString flag(const QString& lockName, bool lowerCase) const;

 private:
  static QString canonical(const QString& name);
  QStringList names_;
};

// The first column of every row of the query, as text.
QStringList ColumnValues(Database& db, const QString& sql, const DbParams& params);

// The row of a small look-up table (currencies, retailers, users) that the
// exports read for nearly every profile, kept per key once read: the columns
// asked for as the query found them. Keys are kept as written, so a key in
// another letter case is read once more, with the same result.
class LookupRows {
 public:
  // sql selects the row of one key (one "?"); columns are read from it.
  LookupRows(Database& db, QString sql, QStringList columns);
  // The values, in the order of the columns; nullptr when no row has the key.
  const QVariantList* find(const QString& key);

 private:
  Database& db_;
  QString sql_;
  QStringList columns_;
  QHash<QString, std::optional<QVariantList>> rows_;
};

// A look-up value as text ("" for NULL), as Recordset::text gives it.
inline QString LookupText(const QVariantList& row, int i) {
  const QVariant& v = row.at(i);
  return v.isNull() ? QString("") : v.toString();
}

// The look-ups of one export run.
struct ExportLookups {
  explicit ExportLookups(Database& db);
  LookupRows currencies;  // CurrencyName, CurrencySymbol
  LookupRows retailers;   // Type, Website
  LookupRows users;       // EmailAddress, PhoneNumber
};

// A string literal as text, made once per thread: a literal keeps its
// address, so the names and queries an export uses for every profile are
// converted once per run, not once per use.
const QString& LiteralText(const char* literal);
