#pragma once
// Reading the SQL query window's result list as the user sees it.
#include <QAbstractItemModel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "browser/QueryResultList.h"
#include "browser/frmSQLQuery.h"

// Runs the statement as the user does: typed, then "Send Query".
inline void SendTyped(frmSQLQuery* q, const QString& statement) {
  q->textQuery()->setPlainText(statement);
  q->findChild<QPushButton*>("cbSendQuery")->click();
}

inline int ResultRows(const QueryResultView* list) { return list->model()->rowCount(); }
inline int ResultColumns(const QueryResultView* list) { return list->model()->columnCount(); }
inline QString ResultCell(const QueryResultView* list, int row, int column) {
  return list->model()->index(row, column).data().toString();
}
inline QString ResultCaption(const QueryResultView* list, int column) {
  return list->model()->headerData(column, Qt::Horizontal).toString();
}
// Every row's cells, the empty ones included (a row not read yet shows empty cells).
inline QList<QStringList> ResultTable(const QueryResultView* list) {
  QList<QStringList> rows;
  for (int r = 0; r < ResultRows(list); ++r) {
    QStringList cells;
    for (int c = 0; c < ResultColumns(list); ++c) cells << ResultCell(list, r, c);
    rows << cells;
  }
  return rows;
}
