/*
 * Reads a profile's discs into plain rows, offers the numbering and cell texts for them, and
 * writes the edited list back. Descriptions are translated on the way in and turned back on the
 * way out, while IDs, labels, location and slot pass through as they are. Saving replaces the
 * stored discs as a whole, so the caller must pass the complete list and not just the changed
 * rows. The functions share no state except the open database.
 */
#include "editors/DiscEditing.h"

#include <QDateTime>
#include <algorithm>

#include "core/Globals.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "database/AuditHooks.h"
#include "platform/Db.h"

std::vector<DiscRow> LoadDiscs(const QString& profileId) {
  std::vector<DiscRow> rows;
  // With no open database the result is an empty list, the same as for a profile without discs.
  if (!CurrentDatabase) return rows;
  // A flag column of an upgraded database may hold text ("True", "-1", ...).
  const auto flag = [](const Recordset& rs, const char* name) {
    return BoolToX(rs.text(QLatin1String(name))) == QLatin1String("X");
  };
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT * FROM Discs WHERE ProfileID = ? ORDER BY DiscNo"), {profileId});
       !rs.eof(); rs.moveNext()) {
    DiscRow r;
    r.number = int(rs.integer(QStringLiteral("DiscNo")));
    r.descriptionA = Translate(rs.text(QStringLiteral("Description")));
    r.descriptionB = Translate(rs.text(QStringLiteral("DescriptionSideB")));
    r.discIdA = rs.text(QStringLiteral("DiscIDSideA"));
    r.labelA = rs.text(QStringLiteral("LabelSideA"));
    r.discIdB = rs.text(QStringLiteral("DiscIDSideB"));
    r.labelB = rs.text(QStringLiteral("LabelSideB"));
    r.dualSided = flag(rs, "DualSided");
    r.dualLayeredA = flag(rs, "DualLayered");
    r.dualLayeredB = flag(rs, "DualLayeredSideB");
    r.flipper = flag(rs, "Flipper");
    r.location = rs.text(QStringLiteral("Location"));
    r.slot = rs.text(QStringLiteral("Slot"));
    rows.push_back(r);
  }
  return rows;
}

int NextDiscNumber(const std::vector<DiscRow>& rows) {
  // Starting from 0 gives 1 for an empty list; the numbers 1, 2 and 5 give 6, not the free 3.
  int highest = 0;
  for (const DiscRow& r : rows) highest = std::max(highest, r.number);
  return highest + 1;
}

void RenumberDiscs(std::vector<DiscRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) rows[i].number = int(i) + 1;
}

QString DiscSideMark(const QString& discId, const QString& label) {
  // The joined text is empty only when both parts are, so one test covers the two values.
  return (discId + label).isEmpty() ? QString() : QStringLiteral("X");
}

QString DiscSideToolTip(const QString& discId, const QString& label) {
  return discId + QStringLiteral(" (") + label + QLatin1Char(')');
}

void SaveDiscs(const QString& profileId, const std::vector<DiscRow>& rows) {
  Database& db = *CurrentDatabase;
  {
    Transaction tx(db);
    // Deleting first makes discs removed from the list disappear and keeps renumbered rows from
    // meeting their own old numbers.
    db.executeChecked(QStringLiteral("DELETE FROM Discs WHERE ProfileID = ?"), {profileId});
    for (const DiscRow& r : rows) {
      // The condition "0" matches no row: the recordset is opened only to add one.
      Recordset rs = db.openTable(QStringLiteral("Discs"), QStringLiteral("0"));
      rs.addNew();
      rs.setValue(QStringLiteral("ProfileID"), profileId);
      rs.setValue(QStringLiteral("DiscNo"), r.number);
      // LoadDiscs translated both descriptions; storing them as shown would put text of the
      // interface language into the database.
      rs.setValue(QStringLiteral("Description"), ReverseTranslate(r.descriptionA));
      rs.setValue(QStringLiteral("DescriptionSideB"), ReverseTranslate(r.descriptionB));
      rs.setValue(QStringLiteral("DiscIDSideA"), r.discIdA);
      rs.setValue(QStringLiteral("LabelSideA"), r.labelA);
      rs.setValue(QStringLiteral("DiscIDSideB"), r.discIdB);
      rs.setValue(QStringLiteral("LabelSideB"), r.labelB);
      rs.setValue(QStringLiteral("DualSided"), r.dualSided);
      rs.setValue(QStringLiteral("DualLayered"), r.dualLayeredA);
      rs.setValue(QStringLiteral("DualLayeredSideB"), r.dualLayeredB);
      rs.setValue(QStringLiteral("Flipper"), r.flipper);
      rs.setValue(QStringLiteral("Location"), r.location);
      rs.setValue(QStringLiteral("Slot"), r.slot);
      rs.update();
    }
    db.executeChecked(QStringLiteral("UPDATE Profiles SET LastEdited = ?, MD5 = '' WHERE ProfileID = ?"),
                      {toDbDate(QDateTime::currentDateTime()), profileId});
    tx.commit();
  }
  // Stands after the inner block so that the audit follows the commit; an error raised in the
  // block skips it.
  AuditProfile(profileId, QStringLiteral("Edit Discs"));
}
