#include "browser/QueryResultList.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <numeric>

#include "core/Globals.h"
#include "core/LongJob.h"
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
}  // namespace

QueryResultModel::QueryResultModel(QObject* parent) : QAbstractTableModel(parent), readTimer_(new QTimer(this)) {
  readTimer_->setSingleShot(true);
  connect(readTimer_, &QTimer::timeout, this, &QueryResultModel::readWanted);
}

void QueryResultModel::reset(const QStringList& captions, std::vector<int> types) {
  ++generation_;
  readTimer_->stop();
  wanted_.clear();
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
  pages_.clear();
  pageChars_ = 0;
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

std::function<bool(const QStringList&)> QueryResultModel::firstRows(std::vector<QStringList>& rows,
                                                                    qint64& chars) const {
  const Limits limits = limits_;
  return [limits, &rows, &chars](const QStringList& cells) {
    const qint64 held = qint64(rows.size());
    // Whole pages only: past the limit of text the rows end with a page.
    if (held >= limits.heldRows || (chars >= limits.heldChars && held % limits.pageRows == 0)) return false;
    rows.push_back(cells);
    chars += rowChars(cells);
    return true;
  };
}

void QueryResultModel::adopt(std::vector<QStringList> rows, qint64 chars) {
  if (qint64(rows.size()) >= count_) {
    whole_ = true;
    rows_ = std::move(rows);
    return;
  }
  whole_ = false;
  const size_t pageRows = size_t(limits_.pageRows);
  for (size_t first = 0; first < rows.size(); first += pageRows) {
    Page& page = pages_[qint64(first / pageRows)];
    const size_t end = std::min(rows.size(), first + pageRows);
    page.rows.assign(std::make_move_iterator(rows.begin() + qsizetype(first)),
                     std::make_move_iterator(rows.begin() + qsizetype(end)));
    for (const QStringList& r : page.rows) page.chars += rowChars(r);
    page.used = ++useClock_;
  }
  pageChars_ = chars;
}

void QueryResultModel::ShowQuery(const QString& statement, const DbParams& params, const QString& stopCaption) {
  RowQuery query;
  query.statement = statement;
  query.params = params;
  RowQueryColumns columns;
  std::vector<QStringList> rows;
  qint64 chars = 0;
  // The rows the list shows first, then the rest counted without reading them.
  const qint64 count = ReadRowQuery(query, 0, firstRows(rows, chars), true, stopCaption, &columns);
  beginResetModel();
  reset(columns.captions, columns.types);
  query.columns = int(columns.captions.size());
  query_ = query;
  database_ = CurrentDatabase.get();
  count_ = count;
  listed_ = int(std::min({count_, qint64(limits_.listedStep), kMostListed}));
  adopt(std::move(rows), chars);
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

qint64 QueryResultModel::rowsHeld() const {
  if (whole_) return qint64(rows_.size());
  qint64 n = 0;
  for (const auto& [number, page] : pages_) n += qint64(page.rows.size());
  return n;
}

const QStringList* QueryResultModel::heldRow(int row) const {
  if (row < 0) return nullptr;
  if (whole_) return size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
  const auto it = pages_.find(row / limits_.pageRows);
  if (it == pages_.end()) return nullptr;
  it->second.used = ++useClock_;
  const size_t at = size_t(row % limits_.pageRows);
  return at < it->second.rows.size() ? &it->second.rows[at] : nullptr;
}

std::optional<QStringList> QueryResultModel::rowCells(int row) const {
  if (const QStringList* cells = heldRow(row)) return *cells;
  return std::nullopt;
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
    wanted_.insert(index.row() / limits_.pageRows);
    if (!readTimer_->isActive()) readTimer_->start(0);
    return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  }
  // A row of the table list may have fewer cells than there are columns.
  if (index.column() >= cells->size()) return QVariant();
  if (role == Qt::ToolTipRole && !tips_.empty()) {
    const QStringList& tips = tips_[size_t(index.row())];
    return index.column() < tips.size() ? QVariant(tips[index.column()]) : QVariant();
  }
  return cells->at(index.column());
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
  // The first run of wanted pages that are not held, and the pages around
  // it that are not held either (each read runs the statement anew, and a
  // sorted one sorts the whole result again), at most half as many rows as
  // may be held; the other wanted pages are read next.
  const qint64 pageRows = limits_.pageRows;
  const qint64 most = std::max<qint64>(1, limits_.heldRows / pageRows / 2);
  std::set<qint64> read;
  for (auto it = wanted_.begin(); it != wanted_.end();) {
    if (pages_.count(*it)) {
      it = wanted_.erase(it);
    } else if ((read.empty() || *it == *read.rbegin() + 1) && qint64(read.size()) < most) {
      read.insert(*it);
      it = wanted_.erase(it);
    } else {
      ++it;
    }
  }
  if (read.empty()) return;
  constexpr int kPagesAround = 8;
  const qint64 lastPage = (count_ - 1) / pageRows;
  for (int around = 0; around < kPagesAround; ++around) {
    const qint64 before = *read.begin() - 1;
    const qint64 after = *read.rbegin() + 1;
    if (before >= 0 && qint64(read.size()) < most && !pages_.count(before)) read.insert(before);
    if (after <= lastPage && qint64(read.size()) < most && !pages_.count(after)) read.insert(after);
  }
  const qint64 first = *read.begin() * pageRows;
  const qint64 end = std::min(count_, (*read.rbegin() + 1) * pageRows);
  if (end <= first) return;
  std::vector<QStringList> rows;
  qint64 at = first;
  const QPointer<QueryResultModel> self(this);
  const quint64 generation = generation_;
  const RowQuery query = *query_;
  try {
    ReadRowQuery(query, first, [&](const QStringList& cells) {
      rows.push_back(cells);
      return ++at < end;
    }, false, StopCaption());
  } catch (const DbError& e) {
    // The list may have gone, or shown another result, while the read let events through.
    if (!self || generation != generation_) return;
    Clear();
    emit readFailed(e.message(), e.isInterrupted());
    return;
  }
  if (!self || generation != generation_) return;
  // Rows that are no longer there (the collection changed) stay empty.
  rows.resize(size_t(end - first));
  for (qint64 number : read) {
    Page& page = pages_[number];
    const size_t from = size_t(number * pageRows - first);
    const size_t to = std::min(rows.size(), from + size_t(pageRows));
    page.rows.assign(std::make_move_iterator(rows.begin() + qsizetype(from)),
                     std::make_move_iterator(rows.begin() + qsizetype(to)));
    for (const QStringList& r : page.rows) page.chars += rowChars(r);
    pageChars_ += page.chars;
    page.used = ++useClock_;
  }
  dropPagesBeyondLimits(read);
  const int columns = columnCount();
  for (qint64 number : read) {
    const qint64 top = number * pageRows;
    if (top >= listed_ || columns == 0) continue;
    const qint64 bottom = std::min<qint64>(listed_, top + pageRows) - 1;
    emit dataChanged(index(int(top), 0), index(int(bottom), columns - 1));
  }
  if (!wanted_.empty()) readTimer_->start(0);
}

void QueryResultModel::dropPagesBeyondLimits(const std::set<qint64>& kept) {
  const auto tooMuch = [this] {
    return pageChars_ > limits_.heldChars || qint64(pages_.size()) * limits_.pageRows > limits_.heldRows;
  };
  while (tooMuch()) {
    auto oldest = pages_.end();
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if (!kept.count(it->first) && (oldest == pages_.end() || it->second.used < oldest->second.used)) oldest = it;
    if (oldest == pages_.end()) return;
    pageChars_ -= oldest->second.chars;
    pages_.erase(oldest);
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
    qint64 chars = 0;
    ReadRowQuery(sorted, 0, firstRows(rows, chars), false, stopCaption);
    beginResetModel();
    ++generation_;
    readTimer_->stop();
    wanted_.clear();
    pages_.clear();
    pageChars_ = 0;
    query_ = sorted;
    adopt(std::move(rows), chars);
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
