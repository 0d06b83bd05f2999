#include "editors/BoxSetEditing.h"

#include <QSet>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/ChildRows.h"
#include "database/TitleRules.h"
#include "platform/Db.h"

namespace {

BoxSetEntry entryOf(const Recordset& rs) {
  BoxSetEntry e;
  e.id = rs.text(QStringLiteral("ProfileID"));
  e.title = GetProfileTitle(rs, false, true);
  const QVariant year = rs.value(QStringLiteral("ProdYear"));
  e.year = year.isNull() ? QString() : year.toString();
  e.sortTitle = GetProfileSortTitle(rs, false);
  return e;
}

}  // namespace

BoxSetLists LoadBoxSetLists(const QString& boxSetId, const QString& colType) {
  BoxSetLists lists;
  if (!CurrentDatabase) return lists;
  Database& db = *CurrentDatabase;
  // The contents in their stored order: the order a Save writes back.
  for (const QString& child : ChildValues(db, ChildList::BoxSetContents, boxSetId, QStringLiteral("ChildID"))) {
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {child});
    if (!rs.eof()) lists.children.push_back(entryOf(rs));
  }
  QString sql = QStringLiteral(
      "SELECT * FROM Profiles WHERE ProfileID <> ? AND ProfileID NOT IN (SELECT ChildID FROM BoxSet)");
  DbParams params{boxSetId};
  if (!colType.isEmpty()) {
    sql += QStringLiteral(" AND ColType = ?");
    params.push_back(colType);
  }
  sql += QStringLiteral(" ORDER BY SortTitle, Title");
  for (Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) lists.available.push_back(entryOf(rs));
  return lists;
}

bool CanAssignToBoxSet(const QString& boxSetId, const QString& candidateId) {
  if (!CurrentDatabase) return true;
  Database& db = *CurrentDatabase;
  // Depth first over the stored rows; a profile already walked is not walked
  // again, so a stored cycle ends. IDs compare without case, as the keys do.
  QSet<QString> visited;
  QStringList pending{candidateId};
  const QString target = boxSetId.toCaseFolded();
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    if (visited.contains(id.toCaseFolded())) continue;
    visited.insert(id.toCaseFolded());
    QStringList children;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT ChildID FROM BoxSet WHERE BoxSetID = ?"), {id});
         !rs.eof(); rs.moveNext())
      children << rs.text(QStringLiteral("ChildID"));
    for (const QString& child : children) {
      if (child.toCaseFolded() == target) return false;
      pending << child;
    }
  }
  return true;
}

bool SaveBoxSetChildren(const QString& boxSetId, const QStringList& childIds) {
  Database& db = *CurrentDatabase;
  {
    Transaction tx(db);
    // The same contents in the same order: nothing to write, and the import
    // mark stays.
    if (ChildValues(db, ChildList::BoxSetContents, boxSetId, QStringLiteral("ChildID")) == childIds) return false;
    db.executeChecked(QStringLiteral("DELETE FROM BoxSet WHERE BoxSetID = ?"), {boxSetId});
    for (const QString& child : childIds)
      db.execute(QStringLiteral("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES (?, ?)"), {boxSetId, child});
    // The next import rewrites the box set, whatever record the main window shows.
    db.executeChecked(QStringLiteral("UPDATE Profiles SET MD5 = '' WHERE ProfileID = ?"), {boxSetId});
    tx.commit();
  }
  AuditProfile(boxSetId, QStringLiteral("Edit Boxset Info"));
  return true;
}
