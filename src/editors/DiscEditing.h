#pragma once
// The discs of one profile as the disc editor holds them between its load
// and its save: every side's disc ID and label kept as two values.
#include <QString>
#include <vector>

struct DiscRow {
  int number = 0;  // DiscNo
  QString descriptionA, descriptionB;  // as shown (translated on load)
  QString discIdA, labelA, discIdB, labelB;
  bool dualSided = false, dualLayeredA = false, dualLayeredB = false, flipper = false;
  QString location, slot;
  bool operator==(const DiscRow&) const = default;
};

// The profile's discs in DiscNo order, descriptions translated.
std::vector<DiscRow> LoadDiscs(const QString& profileId);

// The number of a disc added after rows: one more than the highest number
// (1 for none), so that stored numbers with gaps never clash.
int NextDiscNumber(const std::vector<DiscRow>& rows);

// Numbers the rows 1 to n in list order.
void RenumberDiscs(std::vector<DiscRow>& rows);

// The text of a side's cell: "X" when the disc ID or the label is set.
QString DiscSideMark(const QString& discId, const QString& label);
// The side's tool tip: the disc ID, " (", the label and ")".
QString DiscSideToolTip(const QString& discId, const QString& label);

// Replaces the profile's discs by rows (descriptions stored untranslated),
// sets LastEdited and clears MD5, in one transaction; then audits "Edit
// Discs". Raises DbError with nothing changed when a statement fails.
void SaveDiscs(const QString& profileId, const std::vector<DiscRow>& rows);
