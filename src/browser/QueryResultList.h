#pragma once
// The result list of the SQL query window. A result that fits in memory is
// held whole; a larger one (millions of rows from a careless join) is read
// in pages as the list shows them, each read running the statement anew, so
// that no statement stays open while the user works (an open statement
// would hold the collection's file against every write) and the memory held
// stays bounded by a few pages, whatever the result's size. The list offers
// its rows a step at a time as it is scrolled to its end, as Qt's SQL models
// do, so that the view's own rows stay bounded too.
#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "browser/SQLQueryWork.h"
#include "shell/ClipboardExport.h"

class Database;
class QTimer;

class QueryResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Limits {
    int pageRows = 1000;                  // rows read together
    qint64 heldRows = 100000;             // a result of up to this many rows is held whole,
    qint64 heldChars = qint64(32) << 20;  // when its text is no more than this; pages held at most this much
    int listedStep = 1000000;             // rows the list offers at a time
  };

  explicit QueryResultModel(QObject* parent = nullptr);
  void setLimits(const Limits& limits) { limits_ = limits; }
  const Limits& limits() const { return limits_; }

  // The table list: rows held whole with each cell's tool tip, the first
  // column in bold.
  void ShowTables(const QStringList& captions, std::vector<QStringList> rows, std::vector<QStringList> tips);
  // Runs a row query of the window (a long job with the caption) and shows
  // its result: the first rows, held, and the number of rows of the whole
  // result, counted to its end. Throws DbError (stopped:
  // isInterrupted()); the list shows what it showed before then.
  void ShowQuery(const QString& statement, const DbParams& params, const QString& stopCaption);
  // No rows and no columns.
  void Clear();

  // The rows of the whole result (of the table list: its tables).
  qint64 recordCount() const { return count_; }
  bool holdsWholeResult() const { return whole_; }
  bool isQueryResult() const { return query_.has_value(); }
  QStringList captions() const { return captions_; }
  // The captions with each column's field type (0 for the table list).
  CopyTable columnsTable() const;
  // A row's cells as far as they are read; nullopt while the row is not.
  std::optional<QStringList> rowCells(int row) const;
  // Rows held in memory now.
  qint64 rowsHeld() const;

  // Sorts the rows by a column's text: in memory when the result is held
  // whole (stable, as a report list sorts), else by the database (a long
  // job). Throws DbError; the order stays as it was then.
  void SortByColumn(int column, Qt::SortOrder order, const QString& stopCaption);
  // Hands every row in the list's order to each: from memory, or read again
  // from the collection (a long job). Throws DbError (a stop, a closed
  // collection) and whatever each throws.
  void ForEachRow(const std::function<void(const QStringList&)>& each, const QString& stopCaption) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 signals:
  // Reading rows for the list failed or was stopped: the list shows no
  // result now.
  void readFailed(const QString& message, bool stopped);

 private:
  struct Page {
    std::vector<QStringList> rows;
    qint64 chars = 0;
    mutable quint64 used = 0;
  };
  void reset(const QStringList& captions, std::vector<int> types);
  // Rows of a first read: held whole when they are the whole result, else
  // as the first pages.
  void adopt(std::vector<QStringList> rows, qint64 chars);
  void readWanted();
  void dropPagesBeyondLimits(const std::set<qint64>& kept);
  const QStringList* heldRow(int row) const;
  // Rows read from the first on under the limits of a result held whole.
  std::function<bool(const QStringList&)> firstRows(std::vector<QStringList>& rows, qint64& chars) const;

  Limits limits_;
  QStringList captions_;
  std::vector<int> types_;
  bool boldFirst_ = false;
  bool whole_ = true;
  std::vector<QStringList> rows_;  // held whole
  std::vector<QStringList> tips_;  // of the table list
  std::optional<RowQuery> query_;
  const Database* database_ = nullptr;  // what the result was read from
  qint64 count_ = 0;
  int listed_ = 0;
  std::unordered_map<qint64, Page> pages_;
  qint64 pageChars_ = 0;
  mutable quint64 useClock_ = 0;
  mutable std::set<qint64> wanted_;
  QTimer* readTimer_;
  quint64 generation_ = 0;  // counts the results shown
};

// The view of the result list: rows of one text line under column headers,
// selected whole.
class QueryResultView : public QTableView {
  Q_OBJECT
 public:
  explicit QueryResultView(QWidget* parent = nullptr);
  QueryResultModel* result() const { return result_; }
  // The columns as the list shows them: captions, field types, and which
  // are shown (wider than 0).
  CopyTable shownColumns() const;

 protected:
  // Ctrl+C is the window's: it copies on the key's release, after asking
  // for the divider, so the view's own copy of the current cell is left out.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QueryResultModel* result_;
};
