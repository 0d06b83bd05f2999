/*
 * Turns a list kind and an owner's ID into the one SELECT that reads that owner's rows in stored
 * order. A definition per kind supplies the table, the owner column and an optional filter; the
 * table's name alone then decides the sort. The readers build on each other, from statement text
 * to open recordset to plain string list, so a change to a definition or an order reaches them
 * all.
 */
#include "database/ChildRows.h"

namespace {

// The strings go into the SQL text as they stand; only the owner's ID is bound as a parameter.
struct ChildListDef {
  const char* table;
  const char* owner;
  const char* filter;  // further condition, or nullptr
};

ChildListDef childListDef(ChildList list) {
  switch (list) {
    case ChildList::Genres: return {"Genres", "ProfileID", nullptr};
    case ChildList::Studios: return {"Studios", "ProfileID", nullptr};
    // A row whose Type is NULL meets neither this filter nor its counterpart, so only the
    // unfiltered Studios kind returns it.
    case ChildList::StudiosOnly: return {"Studios", "ProfileID", "Type <> 'Media Company'"};
    case ChildList::MediaCompanies: return {"Studios", "ProfileID", "Type = 'Media Company'"};
    case ChildList::Subtitles: return {"Subtitles", "ProfileID", nullptr};
    case ChildList::Audio: return {"AudioFormats", "ProfileID", nullptr};
    case ChildList::Regions: return {"Regions", "ProfileID", nullptr};
    case ChildList::Features: return {"Features", "ProfileID", nullptr};
    case ChildList::Discs: return {"Discs", "ProfileID", nullptr};
    case ChildList::Tags: return {"Tags", "ProfileID", nullptr};
    case ChildList::Events: return {"Events", "ProfileID", nullptr};
    case ChildList::BoxSetContents: return {"BoxSet", "BoxSetID", nullptr};
    case ChildList::Cast: return {"CastCrew", "ProfileID", "IsCast = 1"};
    case ChildList::Crew: return {"CastCrew", "ProfileID", "IsCast = 0"};
    case ChildList::EpisodeCast: return {"TVCastCrew", "EpisodeID", "IsCast = 1"};
    case ChildList::EpisodeCrew: return {"TVCastCrew", "EpisodeID", "IsCast = 0"};
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return {"Genres", "ProfileID", nullptr};
}

}  // namespace

// Table names compare without case, as SQLite does. The rowid after a position column settles
// ties, so rows with equal positions keep a fixed order.
QString ChildRowsOrder(const QString& table) {
  if (table.compare(QLatin1String("CastCrew"), Qt::CaseInsensitive) == 0 ||
      table.compare(QLatin1String("TVCastCrew"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Position, rowid");
  if (table.compare(QLatin1String("AudioFormats"), Qt::CaseInsensitive) == 0) return QStringLiteral("OrderPos, rowid");
  if (table.compare(QLatin1String("Discs"), Qt::CaseInsensitive) == 0) return QStringLiteral("DiscNo");
  // An event's ID is drawn at random (and is its row's number): events stand
  // in the order of their time.
  if (table.compare(QLatin1String("Events"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("EventTimeStamp, UserID, EventType, EventID");
  return QStringLiteral("rowid");
}

// For Cast with "*" this gives "SELECT * FROM CastCrew WHERE ProfileID = ? AND IsCast = 1 ORDER BY
// Position, rowid".
QString ChildRowsSql(ChildList list, const QString& columns) {
  const ChildListDef d = childListDef(list);
  QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(columns, QLatin1String(d.table), QLatin1String(d.owner));
  if (d.filter) sql += QStringLiteral(" AND ") + QLatin1String(d.filter);
  return sql + QStringLiteral(" ORDER BY ") + ChildRowsOrder(QLatin1String(d.table));
}

Recordset OpenChildRows(Database& db, ChildList list, const QString& ownerId, const QString& columns) {
  return db.openRecordset(ChildRowsSql(list, columns), {ownerId});
}

// Only the first selected column is read; an owner without rows gives an empty list.
QStringList ChildValues(Database& db, ChildList list, const QString& ownerId, const QString& column) {
  QStringList values;
  Recordset rs = OpenChildRows(db, list, ownerId, column);
  for (; !rs.eof(); rs.moveNext()) values << rs.text(0);
  return values;
}
