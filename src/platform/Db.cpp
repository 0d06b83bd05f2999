#include "platform/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Collation.h"
#include "platform/JetSql.h"
#include "platform/PlatformTrace.h"

const char* const kDbDateFormat = "yyyy-MM-dd HH:mm:ss";

QString toDbDate(const QDateTime& dt) { return dt.isValid() ? dt.toString(kDbDateFormat) : QStringLiteral("1899-12-30 00:00:00"); }
QString toDbDate(const QDate& d) { return toDbDate(QDateTime(d, QTime(0, 0))); }
namespace {
// The canonical form "yyyy-MM-dd HH:mm:ss" read digit by digit: the format
// parser costs several time-zone look-ups per call, and exports and imports
// read dates on every row. Anything else (or an invalid date) is left to it.
QDateTime fromCanonicalDbDate(const QString& s) {
  if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':') return {};
  bool ok = true;
  auto number = [&](int from, int digits) {
    int v = 0;
    for (int k = from; k < from + digits; ++k) {
      const char16_t c = s[k].unicode();
      if (c < u'0' || c > u'9') ok = false;
      v = v * 10 + int(c - u'0');
    }
    return v;
  };
  const QDate date(number(0, 4), number(5, 2), number(8, 2));
  const QTime time(number(11, 2), number(14, 2), number(17, 2));
  if (!ok || !date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}
}  // namespace

QDateTime fromDbDate(const QString& s) {
  if (QDateTime fast = fromCanonicalDbDate(s); fast.isValid()) return fast;
  QDateTime dt = QDateTime::fromString(s, kDbDateFormat);
  if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
  return dt;
}
QDateTime noDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

DbError::DbError(const QString& message, int code, const QString& sql)
    : std::runtime_error(message.toStdString()), message_(message), code_(code), sql_(sql) {}

bool DbError::isConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

const char* const Database::kReadOnlyMessage =
    "The collection database is read-only: it can be browsed, but changes cannot be saved.";
bool DbError::isInterrupted() const { return (code_ & 0xff) == SQLITE_INTERRUPT; }

bool DbError::isBusy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

bool DbError::isStorageFailure() const {
  switch (code_ & 0xff) {
    case SQLITE_FULL: case SQLITE_IOERR: case SQLITE_NOMEM: case SQLITE_CORRUPT: case SQLITE_NOTADB:
    case SQLITE_CANTOPEN: case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

bool DbError::isDiskFull() const { return (code_ & 0xff) == SQLITE_FULL; }

// ---------------------------------------------------------------- storage faults (test seam)

namespace {
// A VFS over the default one whose files count the bytes written and fail a
// write once the budget is spent, as a full disk or an I/O error does.
struct FaultState {
  std::atomic<qint64> budget{-1};
  std::atomic<int> failWith{SQLITE_FULL};
  std::atomic<bool> installed{false};
};
FaultState& faults() {
  static FaultState f;
  return f;
}

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};
sqlite3_vfs* realVfs() { return static_cast<sqlite3_vfs*>(sqlite3_vfs_find(nullptr)); }
sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int ffClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int ffRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int ffWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  FaultState& st = faults();
  qint64 left = st.budget.load();
  if (left >= 0) {
    if (n > left) {
      st.budget.store(0);
      return st.failWith.load() == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    st.budget.store(left - n);
  }
  return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int ffTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int ffSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int ffFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int ffLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int ffUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int ffCheckReserved(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int ffFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int ffSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int ffDevice(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }

const sqlite3_io_methods kFaultMethods = {1, ffClose, ffRead, ffWrite, ffTruncate, ffSync, ffFileSize, ffLock,
                                          ffUnlock, ffCheckReserved, ffFileControl, ffSectorSize, ffDevice,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int ffOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  ff->base.pMethods = nullptr;
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  const int rc = realVfs()->xOpen(realVfs(), name, ff->real, flags, outFlags);
  if (rc == SQLITE_OK && ff->real->pMethods) ff->base.pMethods = &kFaultMethods;
  else if (ff->real->pMethods) ff->real->pMethods->xClose(ff->real);
  return rc;
}

const char* const kFaultVfsName = "trv-faults";

void installFaultVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_initialize();
    sqlite3_vfs v = *realVfs();
    v.iVersion = 2;
    v.szOsFile = static_cast<int>(sizeof(FaultFile)) + realVfs()->szOsFile;
    v.pNext = nullptr;
    v.zName = kFaultVfsName;
    v.pAppData = nullptr;
    v.xOpen = ffOpen;
    v.xDelete = [](sqlite3_vfs*, const char* n, int sync) { return realVfs()->xDelete(realVfs(), n, sync); };
    v.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* out) { return realVfs()->xAccess(realVfs(), n, fl, out); };
    v.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
      return realVfs()->xFullPathname(realVfs(), n, size, out);
    };
    v.xDlOpen = nullptr;
    v.xDlError = nullptr;
    v.xDlSym = nullptr;
    v.xDlClose = nullptr;
    v.xRandomness = [](sqlite3_vfs*, int n, char* out) { return realVfs()->xRandomness(realVfs(), n, out); };
    v.xSleep = [](sqlite3_vfs*, int us) { return realVfs()->xSleep(realVfs(), us); };
    v.xCurrentTime = [](sqlite3_vfs*, double* out) { return realVfs()->xCurrentTime(realVfs(), out); };
    v.xGetLastError = [](sqlite3_vfs*, int n, char* out) { return realVfs()->xGetLastError(realVfs(), n, out); };
    v.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
      return realVfs()->xCurrentTimeInt64(realVfs(), out);
    };
    return v;
  }();
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  (void)registered;
}

// The VFS name for a new connection: the fault VFS once a test has used the seam.
const char* vfsName() { return faults().installed.load() ? kFaultVfsName : nullptr; }
}  // namespace

void DbFaults::setWriteBudget(qint64 bytes, int failWith) {
  if (!faults().installed.exchange(true)) installFaultVfs();
  faults().failWith.store(failWith);
  faults().budget.store(bytes);
}

qint64 DbFaults::writeBudget() { return faults().budget.load(); }

namespace {
ColumnTypeResolver& resolver() {
  static ColumnTypeResolver r;
  return r;
}

QString errText(sqlite3* db) {
  if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_READONLY) return QString::fromLatin1(Database::kReadOnlyMessage);
  return QString::fromUtf8(sqlite3_errmsg(db));
}

// Jet skipped a write that broke a key, a unique index or a reference without
// raising; type, length (CHECK) and NOT NULL failures were errors.
bool isJetSilentConstraint(int ext) {
  return ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE ||
         ext == SQLITE_CONSTRAINT_FOREIGNKEY || ext == SQLITE_CONSTRAINT_ROWID;
}

QVariant columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                        sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
  }
}
}  // namespace

void setColumnTypeResolver(ColumnTypeResolver r) { resolver() = std::move(r); }

const FieldDef* TableDef::field(const QString& n) const {
  for (const auto& f : fields)
    if (f.name.compare(n, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(Recordset&& o) noexcept { *this = std::move(o); }

Recordset& Recordset::operator=(Recordset&& o) noexcept {
  if (this != &o) {
    releaseStatement();
    db_ = o.db_;
    alive_ = std::move(o.alive_);
    stmt_ = o.stmt_;
    eof_ = o.eof_;
    ownsStmt_ = o.ownsStmt_;
    table_ = std::move(o.table_);
    mode_ = o.mode_;
    pending_ = std::move(o.pending_);
    rowid_ = o.rowid_;
    columns_ = std::move(o.columns_);
    sql_ = std::move(o.sql_);
    def_ = std::move(o.def_);
    defSchema_ = o.defSchema_;
    pos_ = o.pos_;
    snapshot_ = o.snapshot_;
    rows_ = std::move(o.rows_);
    noMatch_ = o.noMatch_;
    o.stmt_ = nullptr;
    o.eof_ = true;
    o.snapshot_ = false;
    o.rows_.clear();
  }
  return *this;
}

void Recordset::releaseStatement() noexcept {
  if (!stmt_) return;
  sqlite3_stmt* st = std::exchange(stmt_, nullptr);
  if (!ownsStmt_ && db_ && !alive_.expired()) {
    try {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      if (db_->cache_.size() < Database::kStatementCacheSize &&
          db_->cache_.try_emplace(sql_, Database::CachedStatement{st, ++db_->useCounter_, std::move(columns_)}).second)
        return;
    } catch (...) {
    }
  }
  sqlite3_finalize(st);
}

Recordset::~Recordset() { releaseStatement(); }

void Recordset::checkOpen() const {
  if (db_ && alive_.expired()) throw DbError(QStringLiteral("The database of this recordset is closed."));
}

void Recordset::step() {
  if (!stmt_) { eof_ = true; return; }
  checkOpen();
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    eof_ = false;
    ++pos_;
  } else if (rc == SQLITE_DONE) {
    eof_ = true;
    ++pos_;
  } else {
    eof_ = true;
    const int ext = sqlite3_extended_errcode(sqlite3_db_handle(stmt_));
    const QString msg = errText(sqlite3_db_handle(stmt_));
    if (db_) db_->noteFailure(ext, msg);
    throw DbError(msg, ext, QString::fromUtf8(sqlite3_sql(stmt_)));
  }
}

void Recordset::moveNext() {
  if (snapshot_) {
    if (!eof_) moveTo(pos_ + 1);
    return;
  }
  if (!eof_) step();
}

int Recordset::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

// Runs the statement again from its start and keeps every row. The rows read
// before stay where they were: the current row keeps its number.
void Recordset::takeSnapshot() {
  if (snapshot_) return;
  checkOpen();
  rows_.clear();
  if (stmt_) {
    sqlite3_reset(stmt_);
    const int n = columnCount();
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      std::vector<QVariant> row;
      row.reserve(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) row.push_back(columnValue(stmt_, c));
      rows_.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
      sqlite3* h = sqlite3_db_handle(stmt_);
      const DbError e(errText(h), sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_sql(stmt_)));
      sqlite3_reset(stmt_);
      rows_.clear();
      throw e;
    }
    sqlite3_reset(stmt_);
  }
  snapshot_ = true;
  moveTo(std::min(pos_, static_cast<int>(rows_.size())));
}

void Recordset::moveTo(int row) {
  pos_ = std::clamp(row, -1, static_cast<int>(rows_.size()));
  eof_ = pos_ < 0 || pos_ >= static_cast<int>(rows_.size());
}

bool Recordset::bof() const {
  if (!snapshot_) return eof_ && pos_ <= 0;
  return pos_ < 0 || rows_.empty();
}

void Recordset::moveFirst() {
  takeSnapshot();
  if (rows_.empty()) throw DbError(QStringLiteral("No current record."));
  moveTo(0);
}

void Recordset::moveLast() {
  takeSnapshot();
  if (rows_.empty()) throw DbError(QStringLiteral("No current record."));
  moveTo(static_cast<int>(rows_.size()) - 1);
}

void Recordset::movePrevious() {
  takeSnapshot();
  if (pos_ < 0) throw DbError(QStringLiteral("No current record."));
  moveTo(pos_ - 1);
}

int Recordset::recordCount() {
  takeSnapshot();
  return static_cast<int>(rows_.size());
}

bool Recordset::findFrom(int row, const std::function<bool(const Recordset&)>& test) {
  takeSnapshot();
  const int start = pos_;
  for (int r = std::max(row, 0); r < static_cast<int>(rows_.size()); ++r) {
    moveTo(r);
    if (test(*this)) {
      noMatch_ = false;
      return true;
    }
  }
  moveTo(start);
  noMatch_ = true;
  return false;
}

bool Recordset::findFirst(const std::function<bool(const Recordset&)>& test) { return findFrom(0, test); }

bool Recordset::findNext(const std::function<bool(const Recordset&)>& test) {
  takeSnapshot();
  return findFrom(pos_ + 1, test);
}

namespace {
std::function<bool(const Recordset&)> fieldEquals(const QString& field, const QVariant& value) {
  return [field, value](const Recordset& rs) {
    const QVariant v = rs.value(field);
    if (v.isNull() || value.isNull()) return v.isNull() && value.isNull();
    if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
      return compareNoCase(v.toString(), value.toString()) == 0;
    return v == value;
  };
}
}  // namespace

bool Recordset::findFirst(const QString& field, const QVariant& value) { return findFirst(fieldEquals(field, value)); }
bool Recordset::findNext(const QString& field, const QVariant& value) { return findNext(fieldEquals(field, value)); }

int Recordset::bookmark() {
  takeSnapshot();
  if (eof_) throw DbError(QStringLiteral("No current record."));
  return pos_;
}

void Recordset::setBookmark(int mark) {
  takeSnapshot();
  if (mark < 0 || mark >= static_cast<int>(rows_.size())) throw DbError(QStringLiteral("Not a valid bookmark."));
  moveTo(mark);
}

// Table recordsets carry the rowid as a hidden first column.
static int hidden(const QString& table) { return table.isEmpty() ? 0 : 1; }

int Recordset::fieldCount() const { return stmt_ ? sqlite3_column_count(stmt_) - hidden(table_) : 0; }

QString Recordset::fieldName(int i) const {
  return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, i + hidden(table_))) : QString();
}

namespace {
// A column name (UTF-8 from SQLite) against a field name, without case. ASCII
// names, nearly all of them, compare in place; others as lower-case texts.
bool sameFieldName(const char* column, const QString& name) {
  const qsizetype n = name.size();
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t u = name[i].unicode();
    const unsigned char c = static_cast<unsigned char>(column[i]);
    if (u >= 0x80 || c >= 0x80) return QString::fromUtf8(column).toLower() == name.toLower();
    if (c == 0) return false;
    const char16_t lu = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    const unsigned char lc = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    if (lu != lc) return false;
  }
  if (static_cast<unsigned char>(column[i]) >= 0x80) return QString::fromUtf8(column).toLower() == name.toLower();
  return column[i] == 0;
}
}  // namespace

// Looked up on every field read by name: a scan of the names the statement
// keeps with it, without an allocation.
int Recordset::fieldIndex(const QString& name) const {
  if (!stmt_) return -1;
  const int h = hidden(table_);
  const std::vector<QByteArray>& names = columns().names;
  const int n = static_cast<int>(names.size()) - h;
  for (int i = 0; i < n; ++i)
    if (sameFieldName(names[static_cast<size_t>(i + h)].constData(), name)) return i;
  return -1;
}

StatementColumns& Recordset::columns() const {
  const int reprepares = sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (!columns_ || columns_->reprepares != reprepares) {
    auto c = std::make_unique<StatementColumns>();
    c->reprepares = reprepares;
    const int n = sqlite3_column_count(stmt_);
    c->names.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const char* name = sqlite3_column_name(stmt_, i);
      c->names.emplace_back(name ? name : "");
    }
    c->types.assign(static_cast<size_t>(n), StatementColumns::kTypeUnknown);
    columns_ = std::move(c);
  }
  return *columns_;
}

QVariant Recordset::value(int i) const {
  checkOpen();
  if (!stmt_ || eof_ || i < 0 || i >= fieldCount()) throw DbError(QStringLiteral("No current record."));
  if (snapshot_) return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(i + hidden(table_))];
  return columnValue(stmt_, i + hidden(table_));
}

int Recordset::requireField(const QString& name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw DbError(QStringLiteral("Item not found in this collection: %1").arg(name));
  return i;
}

QVariant Recordset::value(const QString& name) const { return value(requireField(name)); }

QString Recordset::text(const QString& name) const { return text(requireField(name)); }

QString Recordset::text(int i) const {
  QVariant v = value(i);
  return v.isNull() ? QString("") : v.toString();
}

qlonglong Recordset::integer(const QString& name) const { return value(name).toLongLong(); }

QByteArrayView Recordset::utf8(int i) const {
  checkOpen();
  if (!stmt_ || eof_ || snapshot_ || i < 0 || i >= fieldCount()) throw DbError(QStringLiteral("No current record."));
  const int c = i + hidden(table_);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
  return text ? QByteArrayView(text, sqlite3_column_bytes(stmt_, c)) : QByteArrayView("", 0);
}

qlonglong Recordset::integer(int i) const {
  checkOpen();
  if (!stmt_ || eof_ || i < 0 || i >= fieldCount()) throw DbError(QStringLiteral("No current record."));
  if (snapshot_) return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(i + hidden(table_))].toLongLong();
  return sqlite3_column_int64(stmt_, i + hidden(table_));
}

bool Recordset::boolean(const QString& name) const { return boolean(requireField(name)); }

bool Recordset::boolean(int i) const {
  QVariant v = value(i);
  if (v.typeId() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toLower();
    return s == "true" || s == "yes" || s == "-1" || s == "1";
  }
  return v.toLongLong() != 0;
}

// The type of a column that comes from a table (schema or declared type)
// stays the same for every row and is kept; an expression's is read from the
// current row each time.
int Recordset::fieldType(int i) const {
  if (!stmt_ || i < 0 || i >= fieldCount()) return DaoType::dbText;
  const int c = i + hidden(table_);
  int& known = columns().types[static_cast<size_t>(c)];
  if (known != StatementColumns::kTypeUnknown) return known;
  const char* tab = sqlite3_column_table_name(stmt_, c);
  const char* col = sqlite3_column_origin_name(stmt_, c);
  if (tab && col && resolver()) {
    if (auto info = resolver()(QString::fromUtf8(tab), QString::fromUtf8(col))) return known = info->daoType;
  }
  const char* decl = sqlite3_column_decltype(stmt_, c);
  const QString d = decl ? QString::fromUtf8(decl).toUpper() : QString();
  if (d.startsWith("INT")) return known = DaoType::dbLong;
  if (d.startsWith("REAL")) return known = DaoType::dbDouble;
  if (d.startsWith("BLOB")) return known = DaoType::dbLongBinary;
  if (!d.isEmpty()) return known = DaoType::dbText;
  if (!eof_) {
    // An expression has no declared type: its value on the current row says.
    if (snapshot_) {
      const QVariant& v = rows_[static_cast<size_t>(pos_)][static_cast<size_t>(c)];
      if (v.typeId() == QMetaType::LongLong) return DaoType::dbLong;
      if (v.typeId() == QMetaType::Double) return DaoType::dbDouble;
      if (v.typeId() == QMetaType::QByteArray) return DaoType::dbLongBinary;
      return DaoType::dbText;
    }
    switch (sqlite3_column_type(stmt_, c)) {
      case SQLITE_INTEGER: return DaoType::dbLong;
      case SQLITE_FLOAT: return DaoType::dbDouble;
      case SQLITE_BLOB: return DaoType::dbLongBinary;
      default: break;
    }
  }
  return DaoType::dbText;
}

void Recordset::addNew() {
  checkOpen();
  if (table_.isEmpty()) throw DbError(QStringLiteral("Operation is not supported for this type of object."));
  mode_ = Mode::AddNew;
  pending_.clear();
}

void Recordset::edit() {
  checkOpen();
  if (table_.isEmpty() || eof_) throw DbError(QStringLiteral("No current record."));
  mode_ = Mode::Edit;
  pending_.clear();
  rowid_ = snapshot_ ? rows_[static_cast<size_t>(pos_)][0].toLongLong() : sqlite3_column_int64(stmt_, 0);
}

void Recordset::setValue(const QString& name, const QVariant& v) {
  if (mode_ == Mode::None) throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
  for (auto& p : pending_)
    if (p.first.compare(name, Qt::CaseInsensitive) == 0) { p.second = v; return; }
  pending_.emplace_back(name, v);
}

void Recordset::cancelUpdate() {
  mode_ = Mode::None;
  pending_.clear();
}

void Recordset::update() {
  checkOpen();
  if (mode_ == Mode::None) throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
  // The table's definition is read once per recordset, and again only when
  // the schema changed meanwhile (its version is one cached statement away).
  const qlonglong schema = db_->scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
  if (!def_ || schema != defSchema_) {
    def_ = std::make_shared<const TableDef>(db_->tableDef(table_));
    defSchema_ = schema;
  }
  const TableDef& def = *def_;
  QStringList cols;
  DbParams params;
  for (const auto& p : pending_) {
    const FieldDef* f = def.field(p.first);
    if (!f) throw DbError(QStringLiteral("Item not found in this collection: %1").arg(p.first));
    cols << f->name;
    params.push_back(p.second);
  }
  QString sql;
  if (mode_ == Mode::AddNew) {
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << "?";
    sql = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)").arg(def.name, cols.join("\",\""), marks.join(","));
    if (cols.isEmpty()) sql = QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(def.name);
  } else {
    if (cols.isEmpty()) { cancelUpdate(); return; }
    QStringList sets;
    for (const auto& c : cols) sets << QStringLiteral("\"%1\"=?").arg(c);
    sql = QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid=?").arg(def.name, sets.join(","));
    params.push_back(rowid_);
  }
  db_->executeChecked(sql, params);
  cancelUpdate();
}

// ---------------------------------------------------------------- Database

namespace {
// Before the first connection: no global memory statistics (they take a
// process-wide lock on every allocation). Refused harmlessly when SQLite is
// already initialised.
void configureLibraryOnce() {
  static const bool done = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}
}  // namespace


namespace {
QString realDatabasePath(const QString& dbPath);
void unmarkFileOpen(quint64 device, quint64 inode);

// The files each open database holds (see HeldDatabaseFiles). Never
// destroyed: a database that a global keeps goes at exit, after every
// static of this file.
struct HeldFilesOf {
  const Database* db;
  std::vector<HeldDatabaseFile> files;
};
std::mutex& heldFilesMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<HeldFilesOf>& heldFiles() {
  static auto* held = new std::vector<HeldFilesOf>;
  return *held;
}
void forgetHeldFiles(const Database* db) {
  const std::lock_guard<std::mutex> guard(heldFilesMutex());
  std::erase_if(heldFiles(), [db](const HeldFilesOf& h) { return h.db == db; });
}
}  // namespace

Database::~Database() {
  for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  if (marked_) unmarkFileOpen(markedDevice_, markedInode_);  // after the file is closed
  lock_.reset();
  forgetHeldFiles(this);
}

QString CanonicalFileName(const QString& path) {
  if (path.isEmpty()) return QString();
  const QFileInfo named(path);
  const QString folder = QFileInfo(named.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) return QString();
  return folder == QLatin1String("/") ? folder + named.fileName() : folder + QLatin1Char('/') + named.fileName();
}

std::vector<HeldDatabaseFile> HeldDatabaseFiles() {
  const std::lock_guard<std::mutex> guard(heldFilesMutex());
  std::vector<HeldDatabaseFile> all;
  for (const HeldFilesOf& h : heldFiles()) all.insert(all.end(), h.files.begin(), h.files.end());
  return all;
}

void Database::noteHeldFiles() {
  std::vector<HeldDatabaseFile> files;
  const auto add = [&files](const QString& path, const struct stat* opened) {
    HeldDatabaseFile f;
    f.name = CanonicalFileName(path);
    if (opened) {
      f.identified = true;
      f.device = quint64(opened->st_dev);
      f.inode = quint64(opened->st_ino);
    }
    if (f.name.isEmpty() && !f.identified) return;
    for (const HeldDatabaseFile& known : files)
      if (known.name == f.name && known.identified == f.identified && known.inode == f.inode &&
          known.device == f.device)
        return;
    files.push_back(f);
  };
  // The file by every name it was reached by: the name it was opened with
  // (a link, also), its real path and SQLite's own name for it, with the
  // journals beside each; SQLite names them after its own.
  struct stat file {};
  const QString sqliteName = QString::fromUtf8(sqlite3_db_filename(db_, "main"));
  const bool opened = ::stat(QFile::encodeName(path_).constData(), &file) == 0;
  for (const QString& name : {path_, realDatabasePath(path_), sqliteName}) {
    if (name.isEmpty()) continue;
    add(name, opened ? &file : nullptr);
    for (const char* journal : {"-journal", "-wal", "-shm"}) add(name + QLatin1String(journal), nullptr);
  }
  if (lock_)
    for (const QString& lockFile : lock_->paths()) {
      struct stat held {};
      add(lockFile, ::stat(QFile::encodeName(lockFile).constData(), &held) == 0 ? &held : nullptr);
    }
  const std::lock_guard<std::mutex> guard(heldFilesMutex());
  std::erase_if(heldFiles(), [this](const HeldFilesOf& h) { return h.db == this; });
  heldFiles().push_back({this, std::move(files)});
}

namespace {
QString realDatabasePath(const QString& dbPath);

// A file that may not be written, or whose folder may not be written (the
// journal of a write and the lock are made beside the file), is opened
// read-only. Judged where the file is: a link is followed to its file, and
// that file's folder counts, not the link's.
bool mayWrite(const QFileInfo& fi) {
  const QFileInfo real(realDatabasePath(fi.absoluteFilePath()));
  return ::access(QFile::encodeName(real.absoluteFilePath()).constData(), W_OK) == 0 &&
         ::access(QFile::encodeName(real.absolutePath()).constData(), W_OK) == 0;
}
}  // namespace

std::unique_ptr<Database> Database::open(const QString& path, Lock lock) { return openFile(path, lock, false); }

std::unique_ptr<Database> Database::openFile(const QString& path, Lock lock, bool readOnly) {
  QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile())
    throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
  configureLibraryOnce();
  std::unique_ptr<Database> d(new Database);
  d->path_ = fi.absoluteFilePath();
  if (lock == Lock::Shared) {
    d->lock_ = DatabaseFileLock::acquire(d->path_, DatabaseFileLock::Shared);
    if (!d->lock_)
      throw DbError(QStringLiteral("'%1' is being compacted, renamed or deleted by another instance. Please try again "
                                   "in a moment.")
                        .arg(path),
                    SQLITE_BUSY);
  }
  d->readOnly_ = readOnly || !mayWrite(fi);
  const int flags = (d->readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(d->path_.toUtf8().constData(), &d->db_, flags, vfsName());
  if (rc != SQLITE_OK) throw DbError(QStringLiteral("Could not open '%1': %2").arg(path, errText(d->db_)), rc);
  sqlite3_busy_timeout(d->db_, kBusyTimeoutMs);
  // An empty or foreign file only shows itself on the first read.
  int probe = sqlite3_exec(d->db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (probe != SQLITE_OK || fi.size() == 0)
    throw DbError(QStringLiteral("'%1' is not a Trovalan collection database.").arg(path), probe);
  d->configure();
  d->markFileOpen();
  d->noteHeldFiles();
  return d;
}

std::unique_ptr<Database> Database::openReader(const QString& path) {
  std::unique_ptr<Database> d = openFile(path, Lock::None, true);
  // Readers run beside the program's own connection (the exports' workers)
  // and read a file the system holds in its cache already: a small cache of
  // their own costs less than filling a large one page by page (measured on
  // the offline site's workers: 20 % faster, half the memory).
  sqlite3_exec(d->db_, "PRAGMA cache_size=-8192;", nullptr, nullptr, nullptr);
  return d;
}

bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

std::unique_ptr<Database> Database::create(const QString& path) {
  QFileInfo fi(path);
  if (fi.exists()) throw DbError(QStringLiteral("Database already exists."));
  configureLibraryOnce();
  std::unique_ptr<Database> d(new Database);
  d->path_ = fi.absoluteFilePath();
  d->lock_ = DatabaseFileLock::acquire(d->path_, DatabaseFileLock::Shared);
  if (!d->lock_) throw DbError(QStringLiteral("'%1' is in use by another instance.").arg(path), SQLITE_BUSY);
  int rc = sqlite3_open_v2(d->path_.toUtf8().constData(), &d->db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfsName());
  if (rc != SQLITE_OK) throw DbError(QStringLiteral("Could not create '%1': %2").arg(path, errText(d->db_)), rc);
  sqlite3_busy_timeout(d->db_, kBusyTimeoutMs);
  d->configure();
  d->markFileOpen();
  d->noteHeldFiles();
  return d;
}

std::unique_ptr<Database> Database::openMemory() {
  configureLibraryOnce();
  std::unique_ptr<Database> d(new Database);
  int rc = sqlite3_open_v2(":memory:", &d->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) throw DbError(QStringLiteral("Could not open a memory database."), rc);
  d->configure();
  return d;
}

void Database::configure() {
  sqlite3_extended_result_codes(db_, 1);
  // A double-quoted name is a name: one that names nothing is an error, never
  // the text SQLite would otherwise take it for (a misspelled column would
  // compare a constant and match every row).
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FKEY, 1, nullptr);
  registerNoCaseCollation(db_);
  registerJetFunctions(db_);
  // A read-only file keeps the journal mode it has (changing it is a write).
  sqlite3_exec(db_,
               readOnly_ ? "PRAGMA foreign_keys=ON; PRAGMA cache_size=-65536;"
                         : "PRAGMA foreign_keys=ON; PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; "
                           "PRAGMA cache_size=-65536;",
               nullptr, nullptr, nullptr);
}

namespace {
// The UTF-8 texts of one statement's parameters, kept until the statement has
// run so that SQLite can use them where they are instead of copying each.
using BoundTexts = QVarLengthArray<QByteArray, 12>;

// Binds every parameter. With keep, texts are bound without a copy and live
// in keep; the caller clears the bindings before keep ends.
void bindParams(sqlite3* db, sqlite3_stmt* st, const DbParams& params, const QString& sql, BoundTexts* keep) {
  const int n = sqlite3_bind_parameter_count(st);
  if (n != static_cast<int>(params.size()))
    throw DbError(QStringLiteral("Expected %1 parameters, got %2.").arg(n).arg(params.size()), 0, sql);
  const auto bindText = [st, keep](int i, QByteArray b) {
    if (!keep) return sqlite3_bind_text(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    keep->push_back(std::move(b));
    const QByteArray& kept = keep->back();
    return sqlite3_bind_text(st, i, kept.constData(), static_cast<int>(kept.size()), SQLITE_STATIC);
  };
  for (int i = 0; i < n; ++i) {
    const QVariant& v = params[i];
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
      // A null QString is still a value: Jet code passes "" as text.
      if (v.typeId() == QMetaType::QString) rc = sqlite3_bind_text(st, i + 1, "", 0, SQLITE_STATIC);
      else rc = sqlite3_bind_null(st, i + 1);
    } else {
      switch (v.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(st, i + 1, v.toBool() ? 1 : 0); break;
        // The two common kinds are read directly (toLongLong() goes through a conversion).
        case QMetaType::Int: rc = sqlite3_bind_int64(st, i + 1, *static_cast<const int*>(v.constData())); break;
        case QMetaType::LongLong:
          rc = sqlite3_bind_int64(st, i + 1, *static_cast<const qlonglong*>(v.constData()));
          break;
        case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::Char: case QMetaType::UChar:
          rc = sqlite3_bind_int64(st, i + 1, v.toLongLong()); break;
        case QMetaType::Double: case QMetaType::Float: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
        case QMetaType::QDateTime: rc = bindText(i + 1, toDbDate(v.toDateTime()).toUtf8()); break;
        case QMetaType::QDate: rc = bindText(i + 1, toDbDate(v.toDate()).toUtf8()); break;
        case QMetaType::QByteArray: {
          QByteArray b = v.toByteArray();
          rc = sqlite3_bind_blob(st, i + 1, b.constData(), b.size(), SQLITE_TRANSIENT);
          break;
        }
        case QMetaType::QString: {
          QByteArray b = static_cast<const QString*>(v.constData())->toUtf8();
          if (b.isNull()) rc = sqlite3_bind_text(st, i + 1, "", 0, SQLITE_STATIC);
          else rc = bindText(i + 1, std::move(b));
          break;
        }
        default: rc = bindText(i + 1, v.toString().toUtf8());
      }
    }
    if (rc != SQLITE_OK) throw DbError(errText(db), rc, sql);
  }
}

// Clears a statement's bindings when it goes out of scope (also when the run
// raised), so that no binding outlives the texts it points to.
class ClearBindings {
 public:
  explicit ClearBindings(sqlite3_stmt* st) : st_(st) {}
  ~ClearBindings() {
    if (st_) sqlite3_clear_bindings(st_);
  }
  ClearBindings(const ClearBindings&) = delete;
  ClearBindings& operator=(const ClearBindings&) = delete;

 private:
  sqlite3_stmt* st_;
};
}  // namespace

void Database::bindAll(sqlite3_stmt* st, const DbParams& params, const QString& sql) {
  bindParams(db_, st, params, sql, nullptr);
}

int Database::runOne(sqlite3_stmt* st, const QString& sql, bool jetSemantics) {
  if (!st) return 0;  // a text without a statement (blanks, a comment)
  if (!sqlite3_stmt_readonly(st)) checkNotEnded(sql);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
  if (rc == SQLITE_DONE) {
    const int n = sqlite3_changes(db_);
    sqlite3_reset(st);
    return n;
  }
  const int ext = sqlite3_extended_errcode(db_);
  const QString msg = errText(db_);
  sqlite3_reset(st);
  noteFailure(ext, msg);
  if (jetSemantics && isJetSilentConstraint(ext)) {
    platformTrace(QStringLiteral("Execute: %1 (%2)").arg(msg, sql), 1);
    // The failed statement changed nothing; its rows that break no key are
    // applied now, as Jet applied them.
    if (ext != SQLITE_CONSTRAINT_FOREIGNKEY) {
      const int n = runIgnoringKeyBreaches(st);
      if (n >= 0) return n;
    }
    return 0;
  }
  throw DbError(msg, ext, sql);
}

namespace {
// The statement text with "OR IGNORE" after its leading INSERT or UPDATE
// ("" when it has another form or a conflict clause of its own).
QString withOrIgnore(const QString& sql) {
  static const QRegularExpression lead(
      QStringLiteral("^(\\s*(?:--[^\\n]*\\n\\s*|/\\*.*?\\*/\\s*)*)(INSERT|UPDATE)\\b(?!\\s+OR\\b)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = lead.match(sql);
  if (!m.hasMatch()) return QString();
  return sql.left(m.capturedEnd(2)) + QStringLiteral(" OR IGNORE") + sql.mid(m.capturedEnd(2));
}
}  // namespace

int Database::runIgnoringKeyBreaches(sqlite3_stmt* st) {
  const QString text = withOrIgnore(QString::fromUtf8(sqlite3_sql(st)));
  if (text.isEmpty()) return -1;
  const QByteArray u = text.toUtf8();
  sqlite3_stmt* again = nullptr;
  if (sqlite3_prepare_v2(db_, u.constData(), u.size(), &again, nullptr) != SQLITE_OK || !again) {
    sqlite3_finalize(again);
    return -1;
  }
  // The same values: the failed statement keeps its bindings after its reset.
  if (sqlite3_bind_parameter_count(st) > 0 && sqlite3_transfer_bindings(st, again) != SQLITE_OK) {
    sqlite3_finalize(again);
    return -1;
  }
  int rc;
  while ((rc = sqlite3_step(again)) == SQLITE_ROW) {}
  const int n = rc == SQLITE_DONE ? sqlite3_changes(db_) : -1;
  if (rc != SQLITE_DONE)
    platformTrace(QStringLiteral("Execute: %1 (%2)").arg(errText(db_), text), 1);
  sqlite3_finalize(again);
  return n;
}

sqlite3_stmt* Database::prepareCached(const QString& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    it->second.lastUse = ++useCounter_;
    return it->second.stmt;
  }
  sqlite3_stmt* st = nullptr;
  QByteArray u = sql.toUtf8();
  int rc = sqlite3_prepare_v3(db_, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) throw DbError(errText(db_), sqlite3_extended_errcode(db_), sql);
  if (cache_.size() >= kStatementCacheSize) {
    // Finalise the least recently used quarter. Every cached statement is
    // reset after use, so none of them is running.
    std::vector<std::pair<quint64, QString>> ages;
    ages.reserve(cache_.size());
    for (const auto& [text, entry] : cache_) ages.emplace_back(entry.lastUse, text);
    const size_t drop = kStatementCacheSize / 4;
    std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(drop), ages.end());
    for (size_t k = 0; k < drop; ++k) {
      auto victim = cache_.find(ages[k].second);
      sqlite3_finalize(victim->second.stmt);
      cache_.erase(victim);
    }
  }
  cache_.emplace(sql, CachedStatement{st, ++useCounter_, nullptr});
  return st;
}

// Several statements in one text run in order; the parameters go to them in
// turn, each taking as many as it has markers. The statements run as one unit:
// when one raises, those before it are undone.
int Database::executeText(const QString& sql, const DbParams& params, bool jet) {
  // The common case, one statement, runs from the statement cache.
  if (!sql.contains(';')) {
    sqlite3_stmt* st = prepareCached(sql);
    BoundTexts texts;
    const ClearBindings clear(st);
    if (st) bindParams(db_, st, params, sql, &texts);
    return runOne(st, sql, jet);
  }
  const QByteArray u = sql.toUtf8();
  const char* p = u.constData();
  const char* end = p + u.size();
  // Split first, so that a syntax error anywhere runs nothing.
  std::vector<sqlite3_stmt*> stmts;
  auto finalizeAll = [&stmts] {
    for (auto* st : stmts) sqlite3_finalize(st);
    stmts.clear();
  };
  int totalParams = 0;
  while (p < end) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &st, &tail);
    if (rc != SQLITE_OK) {
      const DbError e(errText(db_), sqlite3_extended_errcode(db_), sql);
      finalizeAll();
      // A statement that refers to a table an earlier one creates only
      // compiles after that one ran: fall back to running one by one.
      if (e.message().startsWith(QLatin1String("no such table")) || e.message().startsWith(QLatin1String("no such column")))
        break;
      throw e;
    }
    if (st) {
      stmts.push_back(st);
      totalParams += sqlite3_bind_parameter_count(st);
    }
    p = tail;
  }
  const bool stepwise = p < end;
  if (!stepwise && totalParams != static_cast<int>(params.size())) {
    finalizeAll();
    throw DbError(QStringLiteral("Expected %1 parameters, got %2.").arg(totalParams).arg(params.size()), 0, sql);
  }
  if (!stepwise && stmts.size() == 1) {
    int n = 0;
    try {
      bindAll(stmts[0], params, sql);
      n = runOne(stmts[0], sql, jet);
    } catch (...) {
      finalizeAll();
      throw;
    }
    finalizeAll();
    return n;
  }
  int total = 0;
  size_t used = 0;
  Transaction unit(*this);
  try {
    if (stepwise) {
      // Prepare each statement just before it runs.
      p = u.constData();
      while (p < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &st, &tail);
        if (rc != SQLITE_OK) throw DbError(errText(db_), sqlite3_extended_errcode(db_), sql);
        p = tail;
        if (!st) continue;
        stmts.push_back(st);
        const size_t k = static_cast<size_t>(sqlite3_bind_parameter_count(st));
        if (used + k > params.size())
          throw DbError(QStringLiteral("Too few parameters for the statements."), 0, sql);
        bindAll(st, DbParams(params.begin() + static_cast<std::ptrdiff_t>(used), params.begin() + static_cast<std::ptrdiff_t>(used + k)), sql);
        used += k;
        total += runOne(st, sql, jet);
      }
      if (used != params.size()) throw DbError(QStringLiteral("Too many parameters for the statements."), 0, sql);
    } else {
      for (sqlite3_stmt* st : stmts) {
        const size_t k = static_cast<size_t>(sqlite3_bind_parameter_count(st));
        bindAll(st, DbParams(params.begin() + static_cast<std::ptrdiff_t>(used), params.begin() + static_cast<std::ptrdiff_t>(used + k)), sql);
        used += k;
        total += runOne(st, sql, jet);
      }
    }
    finalizeAll();
    unit.commit();
  } catch (...) {
    finalizeAll();
    throw;  // the unit rolls back
  }
  return total;
}

int Database::execute(const QString& sql, const DbParams& params) { return executeText(sql, params, true); }

int Database::executeChecked(const QString& sql, const DbParams& params) { return executeText(sql, params, false); }

Recordset Database::openRecordset(const QString& sql, const DbParams& params) {
  Recordset rs;
  rs.db_ = this;
  rs.alive_ = alive_;
  // The statement comes out of the cache for the recordset's lifetime (a
  // second recordset over the same text meanwhile prepares its own) and goes
  // back when the recordset ends.
  if (auto it = cache_.find(sql); it != cache_.end()) {
    rs.stmt_ = it->second.stmt;
    rs.columns_ = std::move(it->second.columns);
    cache_.erase(it);
  } else {
    QByteArray u = sql.toUtf8();
    int rc = sqlite3_prepare_v3(db_, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &rs.stmt_, nullptr);
    if (rc != SQLITE_OK) throw DbError(errText(db_), sqlite3_extended_errcode(db_), sql);
    if (!rs.stmt_) throw DbError(QStringLiteral("The query is empty."), 0, sql);
  }
  rs.ownsStmt_ = false;
  rs.sql_ = sql;
  bindAll(rs.stmt_, params, sql);
  rs.step();
  return rs;
}

namespace {
// While untrusted SQL compiles: some PRAGMAs act as they compile, and ATTACH
// can create a file, so a guard refuses them (or everything, for a text that
// must not hold a statement at all).
class CompileGuard {
 public:
  enum Mode { NoConnectionChanges, Nothing };
  CompileGuard(sqlite3* db, Mode mode) : db_(db), mode_(mode) { sqlite3_set_authorizer(db_, &CompileGuard::check, this); }
  ~CompileGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
  bool refused() const { return refused_; }
 private:
  static int check(void* self, int action, const char*, const char*, const char*, const char*) {
    auto* g = static_cast<CompileGuard*>(self);
    if (g->mode_ == Nothing || action == SQLITE_PRAGMA || action == SQLITE_ATTACH || action == SQLITE_DETACH) {
      g->refused_ = true;
      return SQLITE_DENY;
    }
    return SQLITE_OK;
  }
  sqlite3* db_;
  Mode mode_;
  bool refused_ = false;
};

bool isQueryKeyword(const QString& kw) {
  return kw == QLatin1String("SELECT") || kw == QLatin1String("WITH") || kw == QLatin1String("VALUES");
}

const char* const kWritesMessage =
    "This query changes data and cannot be used here. Only a SELECT query can be used as a row source.";
}  // namespace

// Compiles the first statement of translated SQL; refuses a text with a
// second statement after it.
sqlite3_stmt* Database::prepareOneStatement(const QString& sql, bool rowSource) {
  const QByteArray u = sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc;
  {
    std::optional<CompileGuard> guard;
    if (rowSource) guard.emplace(db_, CompileGuard::NoConnectionChanges);
    rc = sqlite3_prepare_v2(db_, u.constData(), u.size(), &st, &tail);
    if (guard && guard->refused()) {
      sqlite3_finalize(st);
      throw DbError(QString::fromLatin1(kWritesMessage), 0, sql);
    }
  }
  if (rc != SQLITE_OK) throw DbError(errText(db_), sqlite3_extended_errcode(db_), sql);
  if (!st) throw DbError(QStringLiteral("The query is empty."), 0, sql);
  // Whatever follows must be blanks, ";" or comments.
  const char* end = u.constData() + u.size();
  CompileGuard nothing(db_, CompileGuard::Nothing);
  while (tail && tail < end) {
    sqlite3_stmt* more = nullptr;
    const char* next = nullptr;
    rc = sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &more, &next);
    if (more || rc != SQLITE_OK) {
      sqlite3_finalize(more);
      sqlite3_finalize(st);
      throw DbError(QStringLiteral("Only one statement can run here."), 0, sql);
    }
    if (next == tail) break;
    tail = next;
  }
  return st;
}

Recordset Database::openReadOnly(const QString& jetSql, const DbParams& params) {
  const QString sql = translateJetSql(jetSql);
  if (!isQueryKeyword(jetFirstKeyword(sql))) throw DbError(QString::fromLatin1(kWritesMessage), 0, sql);
  Recordset rs;
  rs.db_ = this;
  rs.alive_ = alive_;
  rs.stmt_ = prepareOneStatement(sql, true);
  if (!sqlite3_stmt_readonly(rs.stmt_) || sqlite3_column_count(rs.stmt_) == 0)
    throw DbError(QString::fromLatin1(kWritesMessage), 0, sql);
  bindAll(rs.stmt_, params, sql);
  rs.step();
  return rs;
}

int Database::executeJetStatement(const QString& jetSql, const DbParams& params) {
  const QString sql = translateJetSql(jetSql);
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(prepareOneStatement(sql, false), &sqlite3_finalize);
  bindAll(st.get(), params, sql);
  return runOne(st.get(), sql, true);
}

bool Database::statementWrites(const QString& jetSql) {
  const QString sql = translateJetSql(jetSql);
  const QString kw = jetFirstKeyword(sql);
  // ATTACH, DETACH and PRAGMA count as read-only for SQLite but change the
  // connection (ATTACH can create a file); they are not compiled here.
  if (kw == QLatin1String("ATTACH") || kw == QLatin1String("DETACH") || kw == QLatin1String("PRAGMA") ||
      kw == QLatin1String("VACUUM"))
    return true;
  const QByteArray u = sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  int rc;
  bool refused;
  {
    CompileGuard guard(db_, CompileGuard::NoConnectionChanges);
    rc = sqlite3_prepare_v2(db_, u.constData(), u.size(), &st, nullptr);
    refused = guard.refused();
  }
  if (refused) {
    sqlite3_finalize(st);
    return true;
  }
  if (rc != SQLITE_OK) throw DbError(errText(db_), sqlite3_extended_errcode(db_), sql);
  if (!st) return false;
  const bool writes = !sqlite3_stmt_readonly(st);
  sqlite3_finalize(st);
  return writes;
}

Recordset Database::openTable(const QString& table, const QString& where, const DbParams& params) {
  if (!hasTable(table)) throw DbError(QStringLiteral("Could not find table '%1'.").arg(table));
  QString sql = QStringLiteral("SELECT rowid AS __rowid, * FROM \"%1\"").arg(tableDef(table).name);
  if (!where.isEmpty()) sql += " WHERE " + where;
  Recordset rs = openRecordset(sql, params);
  rs.table_ = tableDef(table).name;
  return rs;
}

QVariant Database::scalar(const QString& sql, const DbParams& params, const QVariant& def) {
  sqlite3_stmt* st = prepareCached(sql);
  BoundTexts texts;
  const ClearBindings clear(st);
  bindParams(db_, st, params, sql, &texts);
  QVariant result = def;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    result = columnValue(st, 0);
  } else if (rc != SQLITE_DONE) {
    const int ext = sqlite3_extended_errcode(db_);
    const QString msg = errText(db_);
    sqlite3_reset(st);
    noteFailure(ext, msg);
    throw DbError(msg, ext, sql);
  }
  sqlite3_reset(st);
  return result;
}

qlonglong Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }

std::vector<QString> Database::tableNames() const {
  std::vector<QString> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                     -1, &st, nullptr);
  while (st && sqlite3_step(st) == SQLITE_ROW)
    out.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  return out;
}

bool Database::hasTable(const QString& name) const {
  for (const auto& t : tableNames())
    if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

TableDef Database::tableDef(const QString& name) const {
  TableDef def;
  for (const auto& t : tableNames())
    if (t.compare(name, Qt::CaseInsensitive) == 0) def.name = t;
  if (def.name.isEmpty()) throw DbError(QStringLiteral("Could not find table '%1'.").arg(name));
  sqlite3_stmt* st = nullptr;
  const QByteArray q = QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)").toUtf8();
  sqlite3_prepare_v2(db_, q.constData(), -1, &st, nullptr);
  const QByteArray tn = def.name.toUtf8();
  sqlite3_bind_text(st, 1, tn.constData(), tn.size(), SQLITE_TRANSIENT);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    FieldDef f;
    f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    f.sqlType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
    f.notNull = sqlite3_column_int(st, 2) != 0;
    f.primaryKey = sqlite3_column_int(st, 3) != 0;
    std::optional<ColumnTypeInfo> info;
    if (resolver()) info = resolver()(def.name, f.name);
    if (info) {
      f.daoType = info->daoType;
      f.size = info->size;
    } else {
      f.daoType = f.sqlType.startsWith("INT") ? DaoType::dbLong
                  : f.sqlType.startsWith("REAL") ? DaoType::dbDouble
                                                 : DaoType::dbMemo;
    }
    def.fields.push_back(f);
  }
  sqlite3_finalize(st);
  st = nullptr;
  const QByteArray qi = QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?)").toUtf8();
  sqlite3_prepare_v2(db_, qi.constData(), -1, &st, nullptr);
  sqlite3_bind_text(st, 1, tn.constData(), tn.size(), SQLITE_TRANSIENT);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    IndexDef ix;
    ix.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    ix.unique = sqlite3_column_int(st, 1) != 0;
    ix.primary = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) == "pk";
    sqlite3_stmt* cs = nullptr;
    sqlite3_prepare_v2(db_, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &cs, nullptr);
    const QByteArray in = ix.name.toUtf8();
    sqlite3_bind_text(cs, 1, in.constData(), in.size(), SQLITE_TRANSIENT);
    while (cs && sqlite3_step(cs) == SQLITE_ROW)
      ix.fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cs, 0)));
    sqlite3_finalize(cs);
    def.indexes.push_back(ix);
  }
  sqlite3_finalize(st);
  return def;
}

// SQLite ends a transaction by itself on some failures (an I/O error, a full
// disk, no memory). The scopes above it must not carry on in autocommit mode:
// a savepoint opened now would start a new outer transaction and its release
// would commit at once.
void Database::noteFailure(int code, const QString& message) {
  if (depth_ > 0 && endedBy_.isEmpty() && sqlite3_get_autocommit(db_)) {
    endedBy_ = message;
    endedCode_ = code;
    platformTrace(QStringLiteral("The transaction was ended by SQLite: %1").arg(message), 1);
  }
}

bool Database::transactionEnded() const { return depth_ > 0 && sqlite3_get_autocommit(db_); }

int Database::transactionDepth() const { return sqlite3_get_autocommit(db_) ? 0 : depth_; }

void Database::checkNotEnded(const QString& sql) const {
  if (!transactionEnded()) return;
  throw DbError(endedBy_.isEmpty() ? QStringLiteral("The transaction was rolled back.") : endedBy_,
                endedCode_ ? endedCode_ : SQLITE_ABORT_ROLLBACK, sql);
}

void Database::setInterruptCheck(std::function<bool()> shouldStop) {
  interruptCheck_ = std::move(shouldStop);
  if (!interruptCheck_) {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    return;
  }
  sqlite3_progress_handler(
      db_, 20000,
      [](void* self) -> int {
        const auto* d = static_cast<const Database*>(self);
        return d->interruptCheck_ && d->interruptCheck_() ? 1 : 0;
      },
      this);
}

void Database::begin() {
  checkNotEnded(QStringLiteral("BEGIN"));
  if (depth_ == 0) executeChecked(QStringLiteral("BEGIN"));
  else executeChecked(QStringLiteral("SAVEPOINT sp%1").arg(depth_));
  ++depth_;
}

void Database::commit() {
  if (depth_ <= 0) throw DbError(QStringLiteral("Commit without a transaction."));
  // The scope stays open when the commit fails (a busy file, a deferred
  // reference, a transaction SQLite ended): its rollback unwinds it.
  checkNotEnded(QStringLiteral("COMMIT"));
  if (depth_ == 1) executeChecked(QStringLiteral("COMMIT"));
  else executeChecked(QStringLiteral("RELEASE sp%1").arg(depth_ - 1));
  --depth_;
}

void Database::rollback() {
  if (depth_ <= 0) throw DbError(QStringLiteral("Rollback without a transaction."));
  --depth_;
  if (depth_ == 0) {
    endedBy_.clear();
    endedCode_ = 0;
    // A failed statement may already have ended the transaction.
    if (!sqlite3_get_autocommit(db_)) executeChecked(QStringLiteral("ROLLBACK"));
  } else if (!sqlite3_get_autocommit(db_)) {
    // (When SQLite already undid the whole transaction there is nothing left.)
    executeChecked(QStringLiteral("ROLLBACK TO sp%1").arg(depth_));
    executeChecked(QStringLiteral("RELEASE sp%1").arg(depth_));
  }
}

void Database::vacuumInto(const QString& target) {
  // The copy compiles every stored CREATE statement anew.
  const LegacyDoubleQuotes stored(*this);
  executeChecked(QStringLiteral("VACUUM INTO ?"), {target});
}

LegacyDoubleQuotes::LegacyDoubleQuotes(Database& db) : db_(db.handle()) {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, -1, &dml_);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, -1, &ddl_);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
}

LegacyDoubleQuotes::~LegacyDoubleQuotes() {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, dml_, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, ddl_, nullptr);
}

namespace {
// The real file behind a database path (a link's is the file it leads to);
// the absolute path when there is none yet (a file being created).
QString realDatabasePath(const QString& dbPath) {
  const QFileInfo named(dbPath);
  const QString real = named.canonicalFilePath();
  return real.isEmpty() ? named.absoluteFilePath() : real;
}
}  // namespace

QString lockFilePathFor(const QString& dbPath) {
  // Every path to one file shares one lock: a link's is its file's, beside
  // the file itself (where SQLite keeps the file's journal too), so that an
  // instance working through the link and one working through the file's own
  // name see each other.
  const QFileInfo fi(realDatabasePath(dbPath));
  const QString name = fi.fileName();
  const int dot = name.lastIndexOf('.');
  const QString base = dot >= 0 ? name.left(dot + 1) : name + ".";
  return fi.absolutePath() + "/" + base + "ldb";
}

QString spareLockFilePathFor(const QString& dbPath) {
  const QFileInfo fi(realDatabasePath(dbPath));
  QString spare = fi.absoluteFilePath() + ".ldb";
  if (spare == lockFilePathFor(dbPath)) spare += ".ldb";  // a name without "."
  return spare;
}

namespace {
// The bytes of every lock file this program makes: what tells a lock of its
// own (also one that a killed instance left behind) from anybody else's file.
constexpr char kLockFileText[] = "Trovalan collection lock: the collection beside it is open.\n";
constexpr size_t kLockFileTextSize = sizeof(kLockFileText) - 1;

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The bytes of the open file fd from its start, one more than a lock holds.
QByteArray lockFileBytes(int fd) {
  char buf[kLockFileTextSize + 1];
  const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  return n < 0 ? QByteArray() : QByteArray(buf, int(n));
}

bool holdsLockText(int fd) { return lockFileBytes(fd) == QByteArray(kLockFileText, int(kLockFileTextSize)); }

// Takes the lock operation (LOCK_SH, LOCK_EX) on fd without waiting for a
// holder, trying again for a few milliseconds: another instance's probe of
// the file (IsFileOfAnOpenCollection) holds it for a moment only.
bool lockSoon(int fd, int operation) {
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if ((errno != EWOULDBLOCK && errno != EINTR) || attempt == 4) return false;
    ::usleep(1000);
  }
}

enum class LockTake {
  Held,     // a lock file of ours, made or found, now locked
  Busy,     // a lock file of ours that another holder's lock keeps
  Foreign,  // something that is no lock file of ours stands there
  Unmade,   // nothing stands there and nothing can be made (a read-only folder)
};

// Takes the lock file at path for the database file whose inode is database:
// a file of ours is locked where it stands, a new one is made only where
// nothing at all stands (not even a link). Anything else is left as it is,
// unread beyond its first bytes and never opened for writing.
LockTake takeLockFile(const QByteArray& path, const struct stat& database, int operation, int* heldFd) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0) {
      if (errno != ENOENT) return LockTake::Foreign;
      const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;  // another instance made it meanwhile
        platformTrace(QStringLiteral("Lock file %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(errno))), 1);
        return LockTake::Unmade;
      }
      // Locked before its text is written: an instance that finds it half
      // made waits for the text, then sees this lock.
      const bool locked = ::flock(fd, operation | LOCK_NB) == 0;
      if (!locked || ::pwrite(fd, kLockFileText, kLockFileTextSize, 0) != ssize_t(kLockFileTextSize)) {
        const int code = locked ? errno : EWOULDBLOCK;
        struct stat held {}, now {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &now) == 0 && sameInode(held, now))
          ::unlink(path.constData());  // made here a moment ago
        ::close(fd);
        platformTrace(QStringLiteral("Lock file %1: %2").arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(strerror(code))), 1);
        return LockTake::Unmade;
      }
      *heldFd = fd;
      return LockTake::Held;
    }
    if (!S_ISREG(named.st_mode) || sameInode(named, database)) return LockTake::Foreign;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // its last holder removed it
      return LockTake::Foreign;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || !sameInode(held, named)) {
      ::close(fd);
      continue;  // another file took the name meanwhile
    }
    if (!holdsLockText(fd)) {
      const QByteArray bytes = lockFileBytes(fd);
      ::close(fd);
      // One that another instance is making right now has its text in a moment.
      if (attempt < 10 && QByteArray(kLockFileText, int(kLockFileTextSize)).startsWith(bytes)) {
        ::usleep(2000);
        continue;
      }
      return LockTake::Foreign;
    }
    if (!lockSoon(fd, operation)) {
      ::close(fd);
      return LockTake::Busy;
    }
    // The last holder removes the file; one that locked the removed file sees
    // that the path names another file now and tries again.
    struct stat now {};
    if (::lstat(path.constData(), &now) == 0 && sameInode(now, held)) {
      *heldFd = fd;
      return LockTake::Held;
    }
    ::close(fd);
  }
  return LockTake::Busy;
}
}  // namespace

std::unique_ptr<DatabaseFileLock> DatabaseFileLock::acquire(const QString& dbPath, Mode mode) {
  const QString real = realDatabasePath(dbPath);
  struct stat database {};
  ::stat(QFile::encodeName(real).constData(), &database);  // none yet while it is being created
  const int operation = mode == Shared ? LOCK_SH : LOCK_EX;
  // The lock lies at Jet's name. Where that name holds something that is no
  // lock of ours (another collection, the collection itself, a link, a file
  // of the user), it lies at the spare name, and what stands at Jet's name is
  // left alone. An instance that holds the file takes the first of the two
  // it can; compaction, renaming and deletion take both, so that they see
  // every holder, whichever name it found free.
  std::unique_ptr<DatabaseFileLock> lock(new DatabaseFileLock);
  const QString names[] = {lockFilePathFor(dbPath), spareLockFilePathFor(dbPath)};
  for (const QString& name : names) {
    const QByteArray path = QFile::encodeName(name);
    int fd = -1;
    const LockTake took = name == real ? LockTake::Foreign : takeLockFile(path, database, operation, &fd);
    switch (took) {
      case LockTake::Held:
        lock->held_.push_back({fd, path});
        if (mode == Shared) return lock;
        break;
      case LockTake::Busy:
        return nullptr;  // what was taken so far is let go with lock
      case LockTake::Unmade:
        // A read-only folder: nobody can write there, so nobody can compact,
        // rename or delete the database either; the lock holds nothing.
        if (mode == Shared) return lock;
        break;
      case LockTake::Foreign:
        break;
    }
  }
  if (mode == Shared)
    throw DbError(QStringLiteral("No lock file can be made beside '%1': '%2' and '%3' are files of somebody else.")
                      .arg(QDir::toNativeSeparators(real), QDir::toNativeSeparators(names[0]),
                           QDir::toNativeSeparators(names[1])),
                  SQLITE_CANTOPEN);
  return lock;
}

QStringList DatabaseFileLock::paths() const {
  QStringList out;
  for (const Held& h : held_) out << QFile::decodeName(h.path);
  return out;
}

DatabaseFileLock::~DatabaseFileLock() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    // Nobody else holds it: the file goes, as Jet's lock file went; only
    // while the name still leads to this very file, a lock file of ours.
    struct stat held {}, named {};
    if (lockSoon(it->fd, LOCK_EX) && ::fstat(it->fd, &held) == 0 &&
        ::lstat(it->path.constData(), &named) == 0 && S_ISREG(named.st_mode) && sameInode(held, named) &&
        holdsLockText(it->fd))
      ::unlink(it->path.constData());
    ::close(it->fd);  // lets go of the lock
  }
}

bool isDatabaseLockedByOther(const QString& dbPath) {
  return DatabaseFileLock::acquire(dbPath, DatabaseFileLock::Exclusive) == nullptr;
}

// ---- what other instances have open ----

namespace {
// Whether flock on the file system that holds path is a lock of its own,
// apart from the byte-range locks SQLite takes on a database file. On a
// network file system it is one of those (a whole-file lock that would keep
// SQLite's own writes out), so no database file is locked there.
bool flockStandsApart(const QByteArray& path) {
  struct statfs fs {};
  if (::statfs(path.constData(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x5346414FUL:  // AFS
    case 0x6B414653UL:  // kAFS
    case 0x73757245UL:  // Coda
    case 0x01161970UL:  // GFS2
    case 0x7461636FUL:  // OCFS2
    case 0x65735546UL:  // FUSE (the file system's program may lock as it likes)
      return false;
    default:
      return true;
  }
}

// The database files this process has open, each with the descriptor that
// keeps the shared lock on it for every database of this process that has it
// open. The descriptor is closed only when the last of them is gone: closing
// any descriptor of a file lets go of the locks SQLite's connections of this
// process hold on it. Never destroyed (see heldFiles()).
struct OpenFileMark {
  quint64 device, inode;
  int fd;
  int users;
};
std::mutex& marksMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<OpenFileMark>& openFileMarks() {
  static auto* marks = new std::vector<OpenFileMark>;
  return *marks;
}

void unmarkFileOpen(quint64 device, quint64 inode) {
  const std::lock_guard<std::mutex> guard(marksMutex());
  auto& marks = openFileMarks();
  for (auto it = marks.begin(); it != marks.end(); ++it) {
    if (it->device != device || it->inode != inode) continue;
    if (--it->users == 0) {
      ::close(it->fd);
      marks.erase(it);
    }
    return;
  }
}

// Whether this process has the file st open as a database (marked, or
// listed as held), said without opening it.
bool openHere(const struct stat& st) {
  {
    const std::lock_guard<std::mutex> guard(marksMutex());
    for (const OpenFileMark& m : openFileMarks())
      if (m.device == quint64(st.st_dev) && m.inode == quint64(st.st_ino)) return true;
  }
  for (const HeldDatabaseFile& h : HeldDatabaseFiles())
    if (h.identified && h.device == quint64(st.st_dev) && h.inode == quint64(st.st_ino)) return true;
  return false;
}

// Whether another open file holds a lock on the file open on fd: an
// exclusive lock cannot be had. The probe lets go at once, and asks a few
// times before it answers yes, so that another instance's probe, which also
// holds the lock for a moment only, is not taken for a holder.
bool lockedByHolder(int fd) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::flock(fd, LOCK_UN);
      return false;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    ::usleep(1000);
  }
  return true;
}

// A regular file at path itself (no link), opened for reading; -1 when there
// is none. A pipe or a device is never opened.
int openRegularForProbe(const QByteArray& path, const struct stat& st) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat opened {};
  if (fd >= 0 && (::fstat(fd, &opened) != 0 || !sameInode(opened, st))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

constexpr char kSqliteHeader[] = "SQLite format 3";  // with its NUL: 16 bytes

enum class ProbeOf { AnyFile, DatabaseFile };

// Whether the file at path itself (a link there is not followed) is held
// open: a lock file of this program that a live holder keeps locked, or a
// database file that an instance has open (its lock on the file, or where
// the file system keeps no such lock, a live lock file beside it).
bool heldFileAt(const QByteArray& path, ProbeOf probe) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Only a file of a lock file's size or of whole database pages is read:
  // most files a run writes over are told by their size alone.
  const bool lockSized = probe == ProbeOf::AnyFile && st.st_size == off_t(kLockFileTextSize);
  if (!lockSized && (st.st_size < 512 || st.st_size % 512 != 0)) return false;
  // Said without opening it: closing another descriptor of a file this
  // process has open would let go of SQLite's own locks on it.
  if (openHere(st)) return true;
  const int fd = openRegularForProbe(path, st);
  if (fd < 0) return false;
  const QByteArray head = lockFileBytes(fd);
  bool held = false;
  if (probe == ProbeOf::AnyFile && head == QByteArray(kLockFileText, int(kLockFileTextSize))) {
    held = lockedByHolder(fd);
  } else if (head.startsWith(QByteArray(kSqliteHeader, int(sizeof kSqliteHeader)))) {
    if (flockStandsApart(path)) {
      held = lockedByHolder(fd);
    } else {
      const QString name = QFile::decodeName(path);
      for (const QString& lockFile : {lockFilePathFor(name), spareLockFilePathFor(name)})
        if (lockFile != name && heldFileAt(QFile::encodeName(lockFile), ProbeOf::AnyFile)) held = true;
    }
  }
  ::close(fd);
  return held;
}
}  // namespace

void Database::markFileOpen() {
  const QByteArray name = QFile::encodeName(realDatabasePath(path_));
  struct stat st {};
  if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::lock_guard<std::mutex> guard(marksMutex());
  auto& marks = openFileMarks();
  for (OpenFileMark& m : marks)
    if (m.device == quint64(st.st_dev) && m.inode == quint64(st.st_ino)) {
      ++m.users;
      marked_ = true;
      markedDevice_ = m.device;
      markedInode_ = m.inode;
      return;
    }
  // Never opened where no lock is taken: closing a descriptor of the file
  // would let go of the locks of this process's other connections to it.
  if (!flockStandsApart(name)) return;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !sameInode(opened, st)) {
    ::close(fd);  // another file took the name meanwhile
    return;
  }
  if (!lockSoon(fd, LOCK_SH))
    platformTrace(QStringLiteral("Database %1: its file is locked by another program").arg(path_), 1);
  marks.push_back({quint64(st.st_dev), quint64(st.st_ino), fd, 1});
  marked_ = true;
  markedDevice_ = quint64(st.st_dev);
  markedInode_ = quint64(st.st_ino);
}

bool IsFileOfAnOpenCollection(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray name = QFile::encodeName(path);
  if (heldFileAt(name, ProbeOf::AnyFile)) return true;
  // A journal name: its database file beside it tells, also while the
  // journal is not made yet.
  for (const char* journal : {"-journal", "-wal", "-shm"}) {
    const QByteArray suffix(journal);
    if (name.size() > suffix.size() && name.endsWith(suffix) &&
        heldFileAt(name.chopped(suffix.size()), ProbeOf::DatabaseFile))
      return true;
  }
  return false;
}
