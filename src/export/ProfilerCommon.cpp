/*
 * Builds the condition that limits an export to the chosen collection types, answers lock and
 * feature look-ups as true or false text, and caches what an export would otherwise read or
 * convert again for each profile. ChooseCollectionTypeFilter settles the filter text, asking if
 * need be, and hands it to CollectionTypeFilterFor. ExportLookups groups three LookupRows over one
 * Database, which must outlive them because they keep a reference to it.
 */
#include "export/ProfilerCommon.h"

#include <unordered_map>

#include "core/MainWindowHooks.h"
#include "core/Translate.h"
#include "shell/frmSQLUserInput.h"

CollectionTypeFilter CollectionTypeFilterFor(const QString& filter) {
  CollectionTypeFilter f;
  QStringList types;
  if (filter == QLatin1String("Owned, Ordered")) types = {QStringLiteral("Owned"), QStringLiteral("Ordered")};
  else if (filter == QLatin1String("Owned, Wishlist")) types = {QStringLiteral("Owned"), QStringLiteral("Wishlist")};
  else if (filter == QLatin1String("Ordered, Wishlist"))
    types = {QStringLiteral("Ordered"), QStringLiteral("Wishlist")};
  else if (filter == QLatin1String("Owned, Ordered, Wishlist"))
    types = {QStringLiteral("Owned"), QStringLiteral("Ordered"), QStringLiteral("Wishlist")};
  else if (filter != QLatin1String("All") && !filter.isEmpty())
    types = {filter};
  if (types.isEmpty()) return f;
  QStringList marks;
  // One mark and one parameter are added per type, so their counts match: "Owned, Ordered" gives "
  // WHERE ColType IN (?, ?)" with Owned and Ordered bound in that order.
  for (const QString& t : types) {
    marks << QStringLiteral("?");
    f.params.emplace_back(t);
  }
  f.where = QStringLiteral(" WHERE ColType IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  return f;
}

CollectionTypeFilter ChooseCollectionTypeFilter(const QString& filter) {
  QString chosen = filter;
  if (chosen.isEmpty()) {
    chosen = InputCombo(Translate(QStringLiteral("Enter filter for collection type:")),
                        Translate(QStringLiteral("Filter collection type")),
                        QStringLiteral("All|Owned|Ordered|Wishlist|Owned, Ordered, Wishlist|Owned, Ordered|"
                                       "Owned, Wishlist|Ordered, Wishlist"),
                        mainWindow().widget(), QString());
    // Only a null answer counts as Cancel; an empty one goes on and selects every profile.
    if (chosen.isNull()) {
      CollectionTypeFilter f;
      f.cancelled = true;
      return f;
    }
  }
  return CollectionTypeFilterFor(chosen);
}

QString HasRecordValue(const QStringList& values, const QString& value, bool lowerCase) {
  const bool found = values.contains(value, Qt::CaseSensitive);
  if (lowerCase) return found ? QStringLiteral("true") : QStringLiteral("false");
  return found ? QStringLiteral("True") : QStringLiteral("False");
}

ProfileLocks::ProfileLocks(const QStringList& names) {
  for (const QString& n : names) names_ << canonical(n);
}

// Stored names and names asked for both pass through here, so a lock stored as "AudioFormats"
// becomes "audiotracks" and is found by has("AudioTracks").
QString ProfileLocks::canonical(const QString& name) {
  const QString l = name.toLower();
  if (l == QLatin1String("audioformats")) return QStringLiteral("audiotracks");
  if (l == QLatin1String("additionalinfos")) return QStringLiteral("additionalinfo");
  return l;
}

bool ProfileLocks::has(const QString& lockName) const { return names_.contains(canonical(lockName)); }

QString ProfileLocks::flag(const QString& lockName, bool lowerCase) const {
  const bool on = has(lockName);
  if (lowerCase) return on ? QStringLiteral("true") : QStringLiteral("false");
  return on ? QStringLiteral("True") : QStringLiteral("False");
}

QStringList ColumnValues(Database& db, const QString& sql, const DbParams& params) {
  QStringList out;
  for (Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) out << rs.value(0).toString();
  return out;
}

LookupRows::LookupRows(Database& db, QString sql, QStringList columns)
    : db_(db), sql_(std::move(sql)), columns_(std::move(columns)) {}

// Queries a key on first use and answers from rows_ afterwards. A key without a row is kept as an
// empty optional, so a miss is not queried again either. The pointer leads into the hash: use it
// before the next find, whose insertion may move the entries.
const QVariantList* LookupRows::find(const QString& key) {
  auto it = rows_.find(key);
  if (it == rows_.end()) {
    std::optional<QVariantList> row;
    Recordset rs = db_.openRecordset(sql_, {key});
    if (!rs.eof()) {
      row.emplace();
      for (const QString& c : columns_) row->append(rs.value(c));
    }
    it = rows_.insert(key, std::move(row));
  }
  return it->has_value() ? &**it : nullptr;
}

ExportLookups::ExportLookups(Database& db)
    : currencies(db, QStringLiteral("SELECT * FROM Currencies WHERE CurrencyID = ?"),
                 {QStringLiteral("CurrencyName"), QStringLiteral("CurrencySymbol")}),
      retailers(db, QStringLiteral("SELECT * FROM Retailers WHERE Name = ?"),
                {QStringLiteral("Type"), QStringLiteral("Website")}),
      users(db, QStringLiteral("SELECT * FROM Users WHERE UserID = ?"),
            {QStringLiteral("EmailAddress"), QStringLiteral("PhoneNumber")}) {}

// The map is keyed by address, not by characters, so a reused buffer would get its first text
// back. The reference stays valid while the map grows, since unordered_map does not move its
// elements.
const QString& LiteralText(const char* literal) {
  static thread_local std::unordered_map<const char*, QString> texts;
  auto it = texts.find(literal);
  if (it == texts.end()) it = texts.emplace(literal, QString::fromLatin1(literal)).first;
  return it->second;
}
