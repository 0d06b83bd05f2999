#include "browser/QueryResultList.h"

#include <QAccessible>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "platform/Db.h"
#include "shell/ListUtilities.h"

namespace {
// What a row costs in memory, in characters: its texts and a little for
// each cell and the row around them.
qint64 rowChars(const QStringList& cells) {
  qint64 n = 16;
  for (const QString& c : cells) n += c.size() + 8;
  return n;
}

// The largest number of rows a view can take.
constexpr qint64 kMostListed = INT_MAX - 1;
// Rows a result read in runs always has room for, however many columns it
// has: its cells are cut shorter the more columns there are.
constexpr qint64 kRowsAlwaysHeld = 512;
// Pages read before and after the first wanted one that is not held.
constexpr qint64 kPagesAround = 8;
}  // namespace

QueryResultModel::QueryResultModel(QObject* parent) : QAbstractTableModel(parent), readTimer_(new QTimer(this)) {
  readTimer_->setSingleShot(true);
  connect(readTimer_, &QTimer::timeout, this, &QueryResultModel::readWanted);
}

void QueryResultModel::reset(const QStringList& captions, std::vector<int> types) {
  ++generation_;
  readTimer_->stop();
  wanted_.clear();
  asked_.clear();
  stopped_.clear();
  captions_ = captions;
  types_ = std::move(types);
  boldFirst_ = false;
  whole_ = true;
  rows_.clear();
  tips_.clear();
  query_.reset();
  database_ = nullptr;
  count_ = 0;
  listed_ = 0;
  runs_.clear();
  runRows_ = 0;
  runChars_ = 0;
}

void QueryResultModel::Clear() {
  beginResetModel();
  reset({}, {});
  endResetModel();
}

void QueryResultModel::ShowTables(const QStringList& captions, std::vector<QStringList> rows,
                                  std::vector<QStringList> tips) {
  beginResetModel();
  reset(captions, {});
  boldFirst_ = true;
  count_ = qint64(rows.size());
  listed_ = int(rows.size());
  rows_ = std::move(rows);
  tips_ = std::move(tips);
  endResetModel();
}

std::function<bool(const QStringList&)> QueryResultModel::firstRows(std::vector<QStringList>& rows) const {
  const Limits limits = limits_;
  auto chars = std::make_shared<qint64>(0);
  return [limits, &rows, chars](const QStringList& cells) {
    // The rows end before the one that would pass a limit.
    const qint64 n = rowChars(cells);
    if (qint64(rows.size()) >= limits.heldRows || *chars + n > limits.heldChars) return false;
    rows.push_back(cells);
    *chars += n;
    return true;
  };
}

QStringList QueryResultModel::cutCells(const QStringList& cells) const {
  // Most rows have no long cell: they are kept as they are (shared).
  if (std::none_of(cells.begin(), cells.end(), [this](const QString& c) { return c.size() > cellChars_; })) return cells;
  QStringList cut;
  cut.reserve(cells.size());
  for (const QString& cell : cells) cut << ShortenedText(cell, cellChars_);
  return cut;
}

void QueryResultModel::keepRun(qint64 first, std::vector<QStringList> rows) {
  // Kept in runs that each lie inside one page, so that a page at a time
  // makes room, and a page's rows are told apart from the others'.
  for (size_t from = 0; from < rows.size();) {
    const qint64 at = first + qint64(from);
    const size_t to = std::min(rows.size(), from + size_t(pageRows_ - at % pageRows_));
    Run run;
    run.rows.assign(std::make_move_iterator(rows.begin() + qsizetype(from)),
                    std::make_move_iterator(rows.begin() + qsizetype(to)));
    for (const QStringList& r : run.rows) run.chars += rowChars(r);
    run.used = ++useClock_;
    runRows_ += qint64(run.rows.size());
    runChars_ += run.chars;
    runs_[at] = std::move(run);
    from = to;
  }
}

void QueryResultModel::adopt(std::vector<QStringList> rows) {
  if (qint64(rows.size()) >= count_) {
    whole_ = true;
    rows_ = std::move(rows);
    return;
  }
  whole_ = false;
  // A cell as long as the list shows it, shorter where many columns would
  // leave room for few rows.
  cellChars_ = int(std::clamp<qint64>(limits_.heldChars / (kRowsAlwaysHeld * std::max(1, columnCount())) - 8, 16,
                                      kShownChars + 1));
  // A page holds as many rows as a quarter of the budget holds at the
  // most that a row holds cut (down to one row): the pages the list shows
  // at once and a read beside them fit the budget together, however wide
  // the rows are.
  const qint64 widest = 16 + qint64(columnCount()) * (cellChars_ + 8);
  pageRows_ = int(std::clamp<qint64>(limits_.heldChars / (4 * widest), 1, std::max(1, limits_.pageRows)));
  for (QStringList& r : rows) r = cutCells(r);
  keepRun(0, std::move(rows));
}

void QueryResultModel::ShowQuery(const QString& statement, const DbParams& params, const QString& stopCaption) {
  RowQuery query;
  query.statement = statement;
  query.params = params;
  RowQueryColumns columns;
  std::vector<QStringList> rows;
  // The rows the list shows first, then the rest counted without reading them.
  const qint64 count = ReadRowQuery(query, 0, firstRows(rows), true, stopCaption, &columns);
  beginResetModel();
  reset(columns.captions, columns.types);
  query.columns = int(columns.captions.size());
  query_ = query;
  database_ = CurrentDatabase.get();
  count_ = count;
  listed_ = int(std::min({count_, qint64(limits_.listedStep), kMostListed}));
  adopt(std::move(rows));
  endResetModel();
}

CopyTable QueryResultModel::columnsTable() const {
  CopyTable t;
  t.captions = captions_;
  t.types = types_;
  t.types.resize(size_t(captions_.size()), 0);
  t.shown.assign(size_t(captions_.size()), true);
  return t;
}

qint64 QueryResultModel::rowsHeld() const { return whole_ ? qint64(rows_.size()) : runRows_; }

qint64 QueryResultModel::charsHeld() const {
  if (!whole_) return runChars_;
  qint64 n = 0;
  for (const QStringList& r : rows_) n += rowChars(r);
  return n;
}

const QStringList* QueryResultModel::heldRow(int row) const {
  if (row < 0) return nullptr;
  if (whole_) return size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
  auto it = runs_.upper_bound(row);
  if (it == runs_.begin()) return nullptr;
  --it;
  const qint64 at = row - it->first;
  if (at >= qint64(it->second.rows.size())) return nullptr;
  it->second.used = ++useClock_;
  return &it->second.rows[size_t(at)];
}

qint64 QueryResultModel::firstNotHeld(qint64 from, qint64 to) const {
  for (qint64 row = from; row < to;) {
    auto it = runs_.upper_bound(row);
    if (it == runs_.begin()) return row;
    --it;
    const qint64 end = it->first + qint64(it->second.rows.size());
    if (row >= end) return row;
    row = end;
  }
  return -1;
}

std::optional<QStringList> QueryResultModel::rowCells(int row) const {
  if (const QStringList* cells = heldRow(row)) return *cells;
  return std::nullopt;
}

std::optional<QString> QueryResultModel::cellValue(int row, int column, const QString& stopCaption) const {
  const QStringList* cells = heldRow(row);
  if (!cells) return std::nullopt;
  if (column < 0 || column >= cells->size()) return QString();
  const QString held = cells->at(column);
  if (whole_ || held.size() < cellChars_ - 1 || !query_) return held;
  // Held cut: the row as the statement reads it now.
  if (CurrentDatabase.get() != database_) throw DbError(QStringLiteral("The collection of this result is closed."));
  QString value = held;
  ReadRowQuery(*query_, row, [&](const QStringList& read) {
    if (column < read.size()) value = read[column];
    return false;
  }, false, stopCaption);
  return value;
}

int QueryResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : listed_; }

int QueryResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(captions_.size());
}

QVariant QueryResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  if (role == Qt::FontRole) {
    if (!boldFirst_ || index.column() != 0) return QVariant();
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QVariant();
  const QStringList* cells = heldRow(index.row());
  if (!cells) {
    // Read once the event that asks has been answered: a paint or a screen
    // reader's question never waits for the collection.
    const qint64 page = pageOf(index.row());
    if (!stopped_.count(page)) {
      wanted_.insert(page);
      asked_.insert(page);
      if (!readTimer_->isActive()) readTimer_->start(0);
    }
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  }
  // A row of the table list may have fewer cells than there are columns.
  if (index.column() >= cells->size()) return QVariant();
  if (role == Qt::ToolTipRole && !tips_.empty()) {
    const QStringList& tips = tips_[size_t(index.row())];
    return index.column() < tips.size() ? QVariant(tips[index.column()]) : QVariant();
  }
  return ShortenedText(cells->at(index.column()), kShownChars);
}

QVariant QueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size()) return QVariant();
  if (role == Qt::DisplayRole) return captions_[section];
  if (role == NodeTagRole && size_t(section) < types_.size()) return types_[size_t(section)];
  return QVariant();
}

bool QueryResultModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && listed_ < std::min(count_, kMostListed);
}

void QueryResultModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  const int more = int(std::min({count_, kMostListed, qint64(listed_) + limits_.listedStep}));
  beginInsertRows(QModelIndex(), listed_, more - 1);
  listed_ = more;
  endInsertRows();
}

void QueryResultModel::readWanted() {
  if (whole_ || !query_) {
    wanted_.clear();
    return;
  }
  // Never beside another statement (a job lets events through between its
  // steps), nor beneath a handler that waits: once those have ended.
  if (LongJobRunning() || EventDeliveryDepth() > 1) {
    readTimer_->start(50);
    return;
  }
  // A result of a collection that is closed now reads nothing more.
  if (CurrentDatabase.get() != database_) {
    wanted_.clear();
    return;
  }
  // The first wanted row that is not held; the other wanted rows are read next.
  const qint64 pageRows = pageRows_;
  qint64 target = -1;
  while (!wanted_.empty() && target < 0) {
    const qint64 page = *wanted_.begin();
    target = firstNotHeld(page * pageRows, std::min(count_, (page + 1) * pageRows));
    if (target < 0) wanted_.erase(wanted_.begin());
  }
  if (target < 0) {
    // Every row asked for is held: the pages asked for may make room again.
    asked_.clear();
    return;
  }
  // Each read runs the statement anew (a sorted one sorts the whole result
  // again), so it takes some pages before and after the wanted row too
  // that are not held, up to half of the rows and of the text that may be
  // held, and no more than leaves the pages asked for held beside it: no
  // read drops rows the list still waits for. It takes the wanted row
  // whatever its length. It goes through the whole texts (cut only as they
  // are held): at most four times the text held.
  const auto after = runs_.upper_bound(target);
  const qint64 heldBefore = after == runs_.begin() ? 0 : std::prev(after)->first + qint64(std::prev(after)->second.rows.size());
  const qint64 heldAfter = after == runs_.end() ? count_ : after->first;
  const auto [askedChars, askedRows] = heldInAskedPages();
  const qint64 mostRows = std::max<qint64>(1, limits_.heldRows / 2);
  const qint64 mostKeptRows = std::max<qint64>(1, std::min(mostRows, limits_.heldRows - askedRows));
  const qint64 mostKept = std::max<qint64>(1, std::min(limits_.heldChars / 2, limits_.heldChars - askedChars));
  const qint64 mostRead = limits_.heldChars * 4;
  qint64 first = target - std::min({target - heldBefore, kPagesAround * pageRows, mostRows / 2});
  const qint64 end = std::min({heldAfter, count_, first + mostRows, (target / pageRows + 1 + kPagesAround) * pageRows});
  std::vector<QStringList> rows;
  qint64 at = first, kept = 0, read = 0;
  bool wantsMore = true;  // still true when the result ended before the rows asked for
  const QPointer<QueryResultModel> self(this);
  const quint64 generation = generation_;
  const RowQuery query = *query_;
  reading_ = true;
  try {
    ReadRowQuery(query, first, [&](const QStringList& cells) {
      QStringList cut = cutCells(cells);
      const qint64 n = rowChars(cut);
      const bool full = kept + n > mostKept || qint64(rows.size()) >= mostKeptRows || read >= mostRead;
      // Rows before the wanted one that fill the budget give way to it;
      // after it, the read ends where the budget does.
      if (full && at < target) {
        rows.clear();
        kept = read = 0;
        first = at;
      } else if (full && at > target) {
        wantsMore = false;
        return false;
      }
      read += rowChars(cells);
      rows.push_back(std::move(cut));
      kept += n;
      ++at;
      wantsMore = at < end;
      return wantsMore;
    }, false, StopCaption());
  } catch (const DbError& e) {
    // The list may have gone, or shown another result, while the read let events through.
    if (!self) return;
    reading_ = false;
    if (generation != generation_) return;
    if (e.isInterrupted() && CurrentDatabase.get() == database_) {
      // Stopped: the list stays where the user went, and the rows it waits
      // for are not read again (the progress window again) until it moves.
      stopped_.insert(wanted_.begin(), wanted_.end());
      stopped_.insert(pageOf(target));
      wanted_.clear();
      emit readStopped();
      return;
    }
    Clear();
    emit readFailed(e.message());
    return;
  }
  if (!self) return;
  reading_ = false;
  if (generation != generation_) return;
  // Rows that are no longer there (the collection changed) stay empty.
  if (wantsMore) rows.resize(size_t(end - first));
  const qint64 last = first + qint64(rows.size());
  keepRun(first, std::move(rows));
  dropRunsBeyondLimits(first, last, pageOf(target));
  const int columns = columnCount();
  if (first < listed_ && columns > 0)
    emit dataChanged(index(int(first), 0), index(int(std::min<qint64>(listed_, last) - 1), columns - 1));
  if (!wanted_.empty()) readTimer_->start(0);
}

std::pair<qint64, qint64> QueryResultModel::heldInAskedPages() const {
  qint64 chars = 0, rows = 0;
  for (const auto& [first, run] : runs_) {
    if (!asked_.count(pageOf(first))) continue;
    chars += run.chars;
    rows += qint64(run.rows.size());
  }
  return {chars, rows};
}

void QueryResultModel::dropRunsBeyondLimits(qint64 keptFrom, qint64 keptTo, qint64 readPage) {
  while (runChars_ > limits_.heldChars || runRows_ > limits_.heldRows) {
    auto oldest = runs_.end();
    bool oldestAsked = true;
    for (auto it = runs_.begin(); it != runs_.end(); ++it) {
      const qint64 page = pageOf(it->first);
      if ((it->first >= keptFrom && it->first < keptTo) || page == readPage) continue;
      const bool asked = asked_.count(page) > 0;
      if (oldest == runs_.end() || (oldestAsked && !asked) ||
          (asked == oldestAsked && it->second.used < oldest->second.used)) {
        oldest = it;
        oldestAsked = asked;
      }
    }
    if (oldest == runs_.end()) return;
    runChars_ -= oldest->second.chars;
    runRows_ -= qint64(oldest->second.rows.size());
    runs_.erase(oldest);
  }
}

void QueryResultModel::SortByColumn(int column, Qt::SortOrder order, const QString& stopCaption) {
  if (column < 0 || column >= captions_.size()) return;
  if (!whole_) {
    if (!query_) return;
    if (CurrentDatabase.get() != database_)
      throw DbError(QStringLiteral("The collection of this result is closed."));
    RowQuery sorted = *query_;
    sorted.sortColumn = column;
    sorted.descending = order == Qt::DescendingOrder;
    std::vector<QStringList> rows;
    try {
      ReadRowQuery(sorted, 0, firstRows(rows), false, stopCaption);
    } catch (const DbError& e) {
      // Not sorted (a statement the database cannot sort as a whole): said
      // as such, and the list stays as it was.
      if (e.isInterrupted()) throw;
      throw DbError(Translate(QStringLiteral("The result cannot be sorted:")) + QStringLiteral("\r\n") + e.message(),
                    e.code(), e.sql());
    }
    beginResetModel();
    ++generation_;
    readTimer_->stop();
    wanted_.clear();
    asked_.clear();
    stopped_.clear();
    runs_.clear();
    runRows_ = 0;
    runChars_ = 0;
    query_ = sorted;
    adopt(std::move(rows));
    endResetModel();
    return;
  }
  // As a report list sorts its rows: by the cells' texts, case counting,
  // rows of equal text in the order they were in; a row without that cell
  // (the table list) counts as an empty text.
  std::vector<size_t> sequence(rows_.size());
  std::iota(sequence.begin(), sequence.end(), size_t(0));
  const auto less = [this, column](size_t a, size_t b) {
    const QStringList& x = rows_[a];
    const QStringList& y = rows_[b];
    return QStringView(column < x.size() ? x[column] : QString()).compare(column < y.size() ? y[column] : QString()) < 0;
  };
  if (order == Qt::AscendingOrder) std::stable_sort(sequence.begin(), sequence.end(), less);
  else std::stable_sort(sequence.begin(), sequence.end(), [&less](size_t a, size_t b) { return less(b, a); });
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newRow(rows_.size());
  for (size_t i = 0; i < sequence.size(); ++i) newRow[sequence[i]] = int(i);
  std::vector<QStringList> rows(rows_.size());
  std::vector<QStringList> tips(tips_.size());
  for (size_t i = 0; i < sequence.size(); ++i) {
    rows[i] = std::move(rows_[sequence[i]]);
    if (!tips_.empty()) tips[i] = std::move(tips_[sequence[i]]);
  }
  rows_ = std::move(rows);
  tips_ = std::move(tips);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  for (const QModelIndex& i : before) after << index(newRow[size_t(i.row())], i.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void QueryResultModel::ForEachRow(const std::function<void(const QStringList&)>& each,
                                  const QString& stopCaption) const {
  if (whole_) {
    for (const QStringList& row : rows_) each(row);
    return;
  }
  if (!query_) return;
  if (CurrentDatabase.get() != database_) throw DbError(QStringLiteral("The collection of this result is closed."));
  ReadRowQuery(*query_, 0, [&each](const QStringList& cells) {
    each(cells);
    return true;
  }, false, stopCaption);
}

QueryResultView::QueryResultView(QWidget* parent) : QTableView(parent), result_(new QueryResultModel(this)) {
  setModel(result_);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView* columns = horizontalHeader();
  columns->setSectionsMovable(true);
  columns->setStretchLastSection(false);
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

CopyTable QueryResultView::shownColumns() const {
  CopyTable t = result_->columnsTable();
  for (int c = 0; c < int(t.shown.size()); ++c) t.shown[size_t(c)] = !isColumnHidden(c) && columnWidth(c) > 0;
  return t;
}

void QueryResultView::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Copy)) {
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

void QueryResultView::announceCurrent() {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || !hasFocus() || !QAccessible::isActive()) return;
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
  QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
  QAccessibleInterface* cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
  if (!cell) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(table->indexOfChild(cell));
  QAccessible::updateAccessibility(&event);
}

void QueryResultView::focusInEvent(QFocusEvent* e) {
  QTableView::focusInEvent(e);
  // After the list itself has been told of (which follows this event): the
  // cell the user is on, as a move to it tells.
  const QPersistentModelIndex current = currentIndex();
  QTimer::singleShot(0, this, [this, current] {
    if (current == currentIndex()) announceCurrent();
  });
}

void QueryResultView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  result_->ReadStoppedRowsAgain();
  QTableView::currentChanged(current, previous);
}

void QueryResultView::scrollContentsBy(int dx, int dy) {
  result_->ReadStoppedRowsAgain();
  QTableView::scrollContentsBy(dx, dy);
}

void QueryResultView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
  QTableView::dataChanged(topLeft, bottomRight, roles);
  // The text of the cell the user is on has come: it is told again.
  const QModelIndex current = currentIndex();
  if (current.isValid() && current.row() >= topLeft.row() && current.row() <= bottomRight.row() &&
      current.column() >= topLeft.column() && current.column() <= bottomRight.column())
    announceCurrent();
}
