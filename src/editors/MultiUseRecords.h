#pragma once
// The rows that the generic record editor maintains: the result of its
// caller's query over one table, held in the query's order, each record
// written back on its own as soon as one of its fields changes.
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/Db.h"

class MultiUseRecords {
 public:
  // Runs query (a SELECT over one table, values bound in order) and holds
  // its rows. Raises DbError for a query that does not run or names no table.
  void open(Database& db, const QString& query, const DbParams& values);

  const QString& table() const { return table_; }
  int fieldCount() const { return int(fields_.size()); }
  const QString& fieldName(int field) const { return fields_[size_t(field)].name; }
  int fieldIndex(const QString& name) const;  // -1 when absent (names compare without case)
  bool isMemo(int field) const { return fields_[size_t(field)].daoType == DaoType::dbMemo; }
  int count() const { return int(rows_.size()); }
  QVariant value(int pos, int field) const { return rows_[size_t(pos)].values[size_t(field)]; }
  // As the editor lists it: "" for Null and for "00:00:00", "True"/"False" for a yes/no value.
  QString text(int pos, int field) const;

  // Writes one field of the record at pos from the typed text (a number or
  // yes/no column reads it as one). Raises DbError naming the field and keeps
  // the held value when the column cannot take it or the database refuses it.
  void setText(int pos, int field, const QString& text);
  // The most characters a text field may hold (also for the columns that
  // refer to it); 0 for no limit.
  int textLimit(int field) const;
  // Adds a record with the values given by field name; returns its position
  // (the end). Raises DbError with nothing added when the write fails.
  int add(const std::vector<std::pair<QString, QVariant>>& values);
  // Deletes the record at pos; the later ones move one place down. Raises
  // DbError and keeps it when the database refuses.
  void remove(int pos);

 private:
  struct Field {
    QString name;
    int daoType = DaoType::dbText;
  };
  struct Row {
    qlonglong rowid = 0;
    std::vector<QVariant> values;
  };
  Row readRow(qlonglong rowid) const;

  Database* db_ = nullptr;
  QString table_;
  std::vector<Field> fields_;
  std::vector<Row> rows_;
};
