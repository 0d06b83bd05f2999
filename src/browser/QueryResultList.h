#pragma once
// The result list of the SQL query window. A result that fits in memory is
// held whole; a larger one (millions of rows from a careless join, or rows
// of long texts) is read in runs of rows as the list shows them, each read
// running the statement anew, so that no statement stays open while the
// user works (an open statement would hold the collection's file against
// every write) and the text held stays within a budget of characters,
// whatever the result's size or the length of its values: such rows are
// held with each cell cut to what the list shows of it. The list shows the
// beginning of a long cell, so that laying out and painting a cell costs the
// same whatever its length; copies, saved results and a click on a row take
// the whole values. The list offers its rows a step at a time as it is
// scrolled to its end, as Qt's SQL models do, so that the view's own rows
// stay bounded too.
#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <vector>

#include "browser/SQLQueryWork.h"
#include "shell/ClipboardExport.h"

class Database;
class QTimer;

class QueryResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Limits {
    int pageRows = 1000;                  // rows the list asks for together (fewer when
                                          // that many rows would not fit a quarter of heldChars)
    qint64 heldRows = 100000;             // a result of up to this many rows is held whole,
    qint64 heldChars = qint64(32) << 20;  // when its text is no more than this (characters); and
                                          // rows read in runs are held up to both at most
    int listedStep = 1000000;             // rows the list offers at a time
  };
  // How many characters of a cell the list shows (and its tool tip): a
  // longer text shows its beginning and "…".
  static constexpr int kShownChars = 1000;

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
  // A row's cells as held (read in runs, each cut to what the list shows of
  // it); nullopt while the row is not.
  std::optional<QStringList> rowCells(int row) const;
  // A cell's whole value: held, or read again from the collection when it
  // is held cut (a long job). nullopt while the row is not held. Throws
  // DbError.
  std::optional<QString> cellValue(int row, int column, const QString& stopCaption) const;
  // Rows held in memory now, and the characters they hold (as rowChars counts them).
  qint64 rowsHeld() const;
  qint64 charsHeld() const;
  // Whether rows are being read for the list (a long job).
  bool reading() const { return reading_; }
  // The rows whose read the user stopped are asked for again when the list
  // shows them next (the list has moved).
  void ReadStoppedRowsAgain() { stopped_.clear(); }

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
  // Reading rows for the list failed: the list shows no result now.
  void readFailed(const QString& message);
  // The user stopped reading rows for the list: the list stays as it was,
  // the rows not read show empty until it moves.
  void readStopped();

 private:
  // Rows read together, from the row it is kept under in runs_ on: each
  // run lies inside one page.
  struct Run {
    std::vector<QStringList> rows;
    qint64 chars = 0;
    mutable quint64 used = 0;
  };
  void reset(const QStringList& captions, std::vector<int> types);
  // Rows of a first read: held whole when they are the whole result, else
  // cut, as the first run.
  void adopt(std::vector<QStringList> rows);
  void keepRun(qint64 first, std::vector<QStringList> rows);
  QStringList cutCells(const QStringList& cells) const;
  void readWanted();
  // The page of a row, and the characters and rows held in the pages asked for.
  qint64 pageOf(qint64 row) const { return row / pageRows_; }
  std::pair<qint64, qint64> heldInAskedPages() const;
  // Drops the runs used longest ago while more is held than the limits
  // allow: first those of no page asked for, then those of pages asked for
  // before; never those of [keptFrom, keptTo) nor of the page being read.
  void dropRunsBeyondLimits(qint64 keptFrom, qint64 keptTo, qint64 readPage);
  const QStringList* heldRow(int row) const;
  // The first row of [from, to) that is not held; -1 when all are.
  qint64 firstNotHeld(qint64 from, qint64 to) const;
  // Rows read from the first on under the limits of a result held whole.
  std::function<bool(const QStringList&)> firstRows(std::vector<QStringList>& rows) const;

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
  std::map<qint64, Run> runs_;  // by their first rows; none overlaps another
  qint64 runRows_ = 0;
  qint64 runChars_ = 0;
  int cellChars_ = kShownChars + 1;  // of a cell held in a run
  int pageRows_ = 1000;              // rows of a page: as many as a quarter of the text budget holds
  mutable quint64 useClock_ = 0;
  mutable std::set<qint64> wanted_;  // pages of pageRows_ rows that the list asked for and are not held
  // The pages the list asked for since the reads began: none of their rows
  // makes room for another page while the list still waits for rows.
  mutable std::set<qint64> asked_;
  std::set<qint64> stopped_;  // pages whose read the user stopped, not asked for again meanwhile
  QTimer* readTimer_;
  quint64 generation_ = 0;  // counts the results shown
  bool reading_ = false;
};

// The view of the result list: rows of one text line under column headers,
// selected whole. A screen reader is told of the current cell whenever the
// list takes the focus, and again when the cell's row has been read.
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
  void focusInEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  // Tells a screen reader that the current cell has the focus.
  void announceCurrent();

  QueryResultModel* result_;
};
