#pragma once
// The children of a box set: which profiles the box-set editor offers and
// lists, whether a profile may become a child without the box set coming to
// contain itself, and the save that replaces the box set's rows.
#include <QString>
#include <QStringList>
#include <vector>

struct BoxSetEntry {
  QString id;         // ProfileID
  QString title;      // as the main window shows it, with the description
  QString year;       // ProdYear, "" for none
  QString sortTitle;  // the list's hidden sort key
};

struct BoxSetLists {
  std::vector<BoxSetEntry> children;   // the box set's present children (any type), in stored order
  std::vector<BoxSetEntry> available;  // no child of any box set, not the box set, of colType when given
};

// Reads both lists of the box set boxSetId; colType "" offers every type.
BoxSetLists LoadBoxSetLists(const QString& boxSetId, const QString& colType);

// False when candidateId holds boxSetId anywhere below it in the stored
// box-set rows (assigning it would make the box set contain itself). Stored
// cycles among other profiles are walked once per profile.
bool CanAssignToBoxSet(const QString& boxSetId, const QString& candidateId);

// Replaces the box set's rows by (boxSetId, child) in list order and clears
// the box set's MD5, in one transaction; then audits "Edit Boxset Info".
// When the stored rows already are childIds in that order nothing is written
// and false is returned. Raises DbError with nothing changed when a statement
// fails.
bool SaveBoxSetChildren(const QString& boxSetId, const QStringList& childIds);
