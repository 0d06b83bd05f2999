#pragma once
// One row of Profiles or Episodes as an editor holds it between its load and
// its save: the values in the table's column order, each column's type and
// size from the table definition. Typed text goes in through setText, which
// refuses what the column cannot hold (the number and date rules of the single
// field edit) and leaves the value as it was.
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/Db.h"

class EditedRow {
 public:
  enum class SetResult { Stored, Invalid, TooLong, NoSuchField };

  EditedRow() = default;
  // The row of table (its key column equal to id); a new, empty row (every
  // value Null) when there is none.
  static EditedRow Open(Database& db, const QString& table, const QString& id);
  // A new, empty row of table.
  static EditedRow Blank(Database& db, const QString& table);

  const QString& table() const { return table_; }
  // The table's key column (ProfileID, EpisodeID).
  const QString& keyColumn() const { return key_; }
  // True when no stored row was found: the save adds one.
  bool isNew() const { return isNew_; }
  int count() const { return int(fields_.size()); }
  const FieldDef& field(int i) const { return fields_[size_t(i)]; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  // -1 when the table has no such column (names compare without case).
  int indexOf(const QString& name) const;
  QVariant value(int i) const { return values_[size_t(i)]; }
  QVariant value(const QString& name) const;
  const std::vector<QVariant>& values() const { return values_; }

  // Sets a value as it is (defaults of a new row, values read elsewhere).
  void setValue(const QString& name, const QVariant& value);
  // Sets a column from typed text; anything but Stored leaves it unchanged.
  SetResult setText(const QString& name, const QString& text);
  // The value as the editor's field table shows it: "" for Null and for the
  // no-date; dates in the locale's form with their time of day; the long
  // texts Overview, Notes and Eastereggs always "...".
  QString displayText(int i) const;
  QString displayText(const QString& name) const;

 private:
  QString table_;
  QString key_;
  bool isNew_ = true;
  std::vector<FieldDef> fields_;
  std::vector<QVariant> values_;
};
