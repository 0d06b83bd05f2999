#pragma once
// The database layer: a collection is one SQLite file with the extension
// ".mdb". What the program needs of a DAO workspace, database and recordset is
// here, with Jet's behaviour where the program relies on it:
//  - text compares without case for every letter (our own NOCASE collation);
//  - execute() skips a row that breaks a key or a unique index silently
//    (traced at level 1) and applies the others, as "INSERT OR IGNORE" and
//    "UPDATE OR IGNORE" do; a statement that breaks a reference changes
//    nothing; type, length and syntax errors raise DbError; executeChecked()
//    raises for every failure;
//  - Recordset::addNew()/edit()/update() raise on a key violation.
// Every value from a file, a download or a user goes in as a bound parameter.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// DAO field type codes (they also appear in the database dump's "Type" attributes).
namespace DaoType {
enum : int {
  dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6,
  dbDouble = 7, dbDate = 8, dbText = 10, dbLongBinary = 11, dbMemo = 12
};
}

// The stored form of dates: "yyyy-MM-dd HH:mm:ss"; "1899-12-30 00:00:00" is no date.
extern const char* const kDbDateFormat;
QString toDbDate(const QDateTime& dt);
QString toDbDate(const QDate& d);
QDateTime fromDbDate(const QString& s);  // invalid for an unparseable text
QDateTime noDate();                       // 1899-12-30 00:00:00

class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, int code = 0, const QString& sql = QString());
  QString message() const { return message_; }
  int code() const { return code_; }  // SQLite's extended result code, 0 for our own checks
  QString sql() const { return sql_; }
  bool isConstraint() const;
  // The storage failed under the database (a full disk, an I/O error, no
  // memory, a damaged or vanished file): whatever runs next cannot succeed,
  // and SQLite may have ended the open transaction with it.
  bool isStorageFailure() const;
  bool isDiskFull() const;
  // Another connection held the file longer than the busy timeout.
  bool isBusy() const;
  // Stopped by the interrupt check (the user closed the progress window).
  bool isInterrupted() const;
 private:
  QString message_;
  int code_;
  QString sql_;
};

using DbParams = std::vector<QVariant>;

class Database;

// A forward-only result set. Values come back as QVariant: qlonglong for
// integers (also Booleans 0/1), double, QString (dates as stored text), null for NULL.
// A recordset may outlive its database: every use after the database closed
// raises DbError.
struct TableDef;

// A prepared statement's columns: their names as SQLite gives them and the DAO
// types found so far. Kept with the statement in the cache, so a query run
// once per profile reads them once; read again when SQLite prepared the
// statement anew for a changed schema.
struct StatementColumns {
  int reprepares = 0;  // SQLite's count of new preparations when these were read
  std::vector<QByteArray> names;
  std::vector<int> types;  // kTypeUnknown until asked
  static constexpr int kTypeUnknown = -1;
};

class Recordset {
 public:
  Recordset() = default;
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  ~Recordset();

  bool eof() const { return eof_; }
  // Before the first row (after movePrevious() from it, or no rows at all).
  bool bof() const;
  void moveNext();
  // Moving back, to the ends or to a bookmark reads the whole result into
  // memory once (a snapshot); the rows stay as they were when it was read.
  void moveFirst();
  void moveLast();
  void movePrevious();
  // The number of rows of the result (read whole for it).
  int recordCount();
  // The first (next) row from the first (from the one after the current) on
  // for which the test holds; without one the recordset stands where it stood
  // and noMatch() is true.
  bool findFirst(const std::function<bool(const Recordset&)>& test);
  bool findNext(const std::function<bool(const Recordset&)>& test);
  // As above for a field that equals a value (text without case, as "=").
  bool findFirst(const QString& field, const QVariant& value);
  bool findNext(const QString& field, const QVariant& value);
  bool noMatch() const { return noMatch_; }
  // The position of the current row, to come back to with setBookmark().
  int bookmark();
  void setBookmark(int mark);
  int fieldCount() const;
  QString fieldName(int i) const;
  int fieldIndex(const QString& name) const;  // -1 when absent (names compare without case)
  QVariant value(int i) const;
  QVariant value(const QString& name) const;  // throws DbError for an unknown field
  QString text(const QString& name) const;    // value as text, "" for NULL
  QString text(int i) const;
  qlonglong integer(const QString& name) const;
  // For passes over many rows: a text column's UTF-8 bytes as the database
  // holds them, without a copy, valid until the recordset moves ("" for
  // NULL; a number as its text). Not for a snapshot (moved back).
  QByteArrayView utf8(int i) const;
  // An integer column without a QVariant (0 for NULL).
  qlonglong integer(int i) const;
  bool boolean(const QString& name) const;
  bool boolean(int i) const;
  // The index of a field, found once for a loop over the rows; throws
  // DbError for an unknown field.
  int requireField(const QString& name) const;
  // DAO type code of a column, from the schema of the table it comes from;
  // dbText for expressions.
  int fieldType(int i) const;

  // Writing through a recordset opened by Database::openTable(): the row is
  // written on update(), which raises DbError on any failure (keys included).
  void addNew();
  void edit();
  void setValue(const QString& name, const QVariant& v);
  void update();
  void cancelUpdate();

 private:
  friend class Database;
  void step();
  // Gives the statement back to the cache it came from (reset, bindings
  // cleared), or frees it when it is the recordset's own, the database is
  // gone, the cache is full or holds the same text again.
  void releaseStatement() noexcept;
  void checkOpen() const;  // throws once the database is closed
  void takeSnapshot();     // reads the whole result into rows_
  void moveTo(int row);    // in the snapshot; -1 before the first, size() after the last
  bool findFrom(int row, const std::function<bool(const Recordset&)>& test);
  int columnCount() const;
  Database* db_ = nullptr;
  std::weak_ptr<const int> alive_;  // expires when the database closes
  sqlite3_stmt* stmt_ = nullptr;
  bool eof_ = true;
  bool ownsStmt_ = true;
  QString table_;  // set for table recordsets
  enum class Mode { None, AddNew, Edit } mode_ = Mode::None;
  std::vector<std::pair<QString, QVariant>> pending_;
  qlonglong rowid_ = 0;
  StatementColumns& columns() const;  // of stmt_, read again after SQLite prepared it anew
  mutable std::unique_ptr<StatementColumns> columns_;
  QString sql_;  // the text the statement is cached by (a recordset of openRecordset)
  std::shared_ptr<const TableDef> def_;        // of a table recordset, for update()
  qlonglong defSchema_ = 0;                  // the schema version def_ was read at
  int pos_ = -1;  // the current row's number (0 for the first)
  bool snapshot_ = false;
  std::vector<std::vector<QVariant>> rows_;  // the snapshot, hidden rowid included
  bool noMatch_ = false;
};

struct FieldDef {
  QString name;
  QString sqlType;   // INTEGER, TEXT, REAL, BLOB
  int daoType = DaoType::dbText;
  int size = 0;      // Text(n): n; 0 otherwise
  bool notNull = false;
  bool primaryKey = false;
};

struct IndexDef {
  QString name;
  QStringList fields;
  bool unique = false;
  bool primary = false;
};

struct TableDef {
  QString name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;
  const FieldDef* field(const QString& name) const;  // case-insensitive, nullptr when absent
};

// Resolves the DAO type and Text size of a column; installed by the schema
// module so the layer can report what a plain SQLite column cannot say.
struct ColumnTypeInfo { int daoType = DaoType::dbText; int size = 0; };
using ColumnTypeResolver = std::function<std::optional<ColumnTypeInfo>(const QString& table, const QString& column)>;
void setColumnTypeResolver(ColumnTypeResolver r);

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // How an open takes the lock file: shared (every instance that works with
  // the database) or not at all (the caller holds it exclusively).
  enum class Lock { Shared, None };
  // Opens an existing file (never creates one). Throws DbError with a clear
  // message for a missing file, one that is not an SQLite database, or one
  // that another instance holds exclusively (compacting it). A file the user
  // may not write (or in a folder the user may not write) opens read-only.
  static std::unique_ptr<Database> open(const QString& path, Lock lock = Lock::Shared);
  // A second, read-only connection to the file of an open database, for a
  // worker thread that reads beside the program's own connection (which
  // holds the lock file). Throws DbError as open() does.
  static std::unique_ptr<Database> openReader(const QString& path);
  // Creates a new empty database file; refuses an existing file.
  static std::unique_ptr<Database> create(const QString& path);
  // A private in-memory database (tests, scratch work).
  static std::unique_ptr<Database> openMemory();

  QString path() const { return path_; }
  // True when the file was opened read-only: every write raises DbError
  // with kReadOnlyMessage.
  bool isReadOnly() const { return readOnly_; }
  static const char* const kReadOnlyMessage;
  // How long a writer waits for another instance's write to end.
  static constexpr int kBusyTimeoutMs = 5000;
  sqlite3* handle() const { return db_; }
  // True while a transaction is open on this connection.
  bool inTransaction() const;

  // Runs one statement (or several separated by ";") as Jet's Execute does.
  // Returns the number of rows changed.
  int execute(const QString& sql, const DbParams& params = {});
  // Raises on every failure, constraint violations included.
  int executeChecked(const QString& sql, const DbParams& params = {});
  Recordset openRecordset(const QString& sql, const DbParams& params = {});
  // Runs SQL that came from a user or a saved query (Jet syntax, translated)
  // as a row source: only one SELECT (or WITH ... SELECT, VALUES) is
  // accepted; a statement that writes is refused with a clear DbError.
  Recordset openReadOnly(const QString& jetSql, const DbParams& params = {});
  // Runs SQL that came from a user (Jet syntax, translated) as one statement
  // that may change the database, as execute() runs it, and returns the
  // number of rows changed. Only the one statement runs: a text that holds
  // another statement after it (anything but blanks, ";" and comments) is
  // refused with a clear DbError and runs nothing.
  int executeJetStatement(const QString& jetSql, const DbParams& params = {});
  // True when the first statement of Jet SQL (translated) would change the
  // database or the connection (INSERT, UPDATE, DELETE, CREATE, ATTACH,
  // PRAGMA ...), so the query window can ask before it runs. Throws DbError
  // for a statement that does not compile.
  bool statementWrites(const QString& jetSql);
  // A recordset over a table (optionally filtered) that supports addNew/edit/update.
  Recordset openTable(const QString& table, const QString& where = QString(), const DbParams& params = {});
  // First column of the first row, or def when there is no row.
  QVariant scalar(const QString& sql, const DbParams& params = {}, const QVariant& def = QVariant());

  qlonglong lastInsertRowId() const;
  int changes() const;

  std::vector<QString> tableNames() const;
  bool hasTable(const QString& name) const;
  TableDef tableDef(const QString& name) const;

  // Transactions nest: the outermost is BEGIN/COMMIT, inner ones savepoints.
  // When SQLite ends the transaction itself (a full disk, an I/O error), the
  // open scopes only unwind: begin(), commit() and every write raise the
  // error that ended it until the outermost scope has rolled back, so no
  // savepoint opens a new outer transaction by accident.
  void begin();
  void commit();
  void rollback();
  // The depth SQLite is in: 0 once SQLite has ended the transaction.
  int transactionDepth() const;
  // True while scopes are open over a transaction that SQLite ended.
  bool transactionEnded() const;

  // Writes a compacted copy (VACUUM INTO); the caller swaps files.
  void vacuumInto(const QString& target);

  // Prepared statements are cached per SQL text (the least recently used
  // ones are finalised once the cache is full). The pointer is for immediate
  // use: do not keep it past the next call into the layer. nullptr for a text
  // without a statement.
  sqlite3_stmt* prepareCached(const QString& sql);
  static constexpr size_t kStatementCacheSize = 256;

  // While set, shouldStop is asked every few thousand steps of a running
  // statement; true interrupts it (DbError::isInterrupted()). An empty
  // function removes it.
  void setInterruptCheck(std::function<bool()> shouldStop);

 private:
  static std::unique_ptr<Database> openFile(const QString& path, Lock lock, bool readOnly);
  Database() = default;
  // Lists the files this database holds among HeldDatabaseFiles (once it is
  // open), until it is destroyed.
  void noteHeldFiles();
  // Marks the file as open here for other instances (see
  // IsFileOfAnOpenCollection), until the database is destroyed.
  void markFileOpen();
  void configure();
  void bindAll(sqlite3_stmt* st, const DbParams& params, const QString& sql);
  int runOne(sqlite3_stmt* st, const QString& sql, bool jetSemantics);
  // Runs a statement whose rows broke a key again with "OR IGNORE", so the
  // other rows are applied; -1 when the statement cannot be run that way.
  int runIgnoringKeyBreaches(sqlite3_stmt* st);
  DbError errorOf(const QString& sql) const;

  int executeText(const QString& sql, const DbParams& params, bool jetSemantics);
  // The one statement of translated SQL, compiled (rowSource: refusing what
  // changes the connection); refuses a further statement after it.
  sqlite3_stmt* prepareOneStatement(const QString& sql, bool rowSource);

  sqlite3* db_ = nullptr;
  QString path_;
  bool readOnly_ = false;
  std::function<bool()> interruptCheck_;
  std::unique_ptr<class DatabaseFileLock> lock_;
  bool marked_ = false;
  quint64 markedDevice_ = 0, markedInode_ = 0;
  struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    quint64 lastUse = 0;
    std::unique_ptr<StatementColumns> columns;
  };
  std::unordered_map<QString, CachedStatement> cache_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  quint64 useCounter_ = 0;
  void checkNotEnded(const QString& sql) const;
  void noteFailure(int code, const QString& message);
  int depth_ = 0;            // open scopes (Transaction objects, begin() calls)
  QString endedBy_;          // the error that ended the transaction under open scopes
  int endedCode_ = 0;
  friend class Recordset;
};

// A connection reads a double-quoted name as a name only. While this scope
// lives, one that names nothing is read as a text again, as the builds before
// read it: only for work that compiles a stored schema anew, which an earlier
// build may have stored so (the user's own index, check, view or trigger):
// the upgrade's table rebuilds (a rename checks every view and trigger of
// the file), compaction and a restore's rebuilt indexes.
class LegacyDoubleQuotes {
 public:
  explicit LegacyDoubleQuotes(Database& db);
  ~LegacyDoubleQuotes();
  LegacyDoubleQuotes(const LegacyDoubleQuotes&) = delete;
  LegacyDoubleQuotes& operator=(const LegacyDoubleQuotes&) = delete;

 private:
  sqlite3* db_;
  int dml_ = 0, ddl_ = 0;  // as they were
};

// RAII transaction scope: rolls back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.begin(); }
  ~Transaction() { if (!done_) { try { db_.rollback(); } catch (...) {} } }
  void commit() { db_.commit(); done_ = true; }
  void rollback() { db_.rollback(); done_ = true; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
 private:
  Database& db_;
  bool done_ = false;
};

// Test seam: storage faults. While a budget is set, the files of databases
// opened afterwards accept that many more bytes of writes; the write that
// goes past it fails as a full disk (code SQLITE_FULL) or an I/O error
// (code SQLITE_IOERR), exactly as SQLite reports a real one. A budget below 0
// lifts the limit.
namespace DbFaults {
void setWriteBudget(qint64 bytes, int failWith = 13 /* SQLITE_FULL */);
qint64 writeBudget();
}  // namespace DbFaults

// The lock-file path of a database file as Jet names it: the file name's
// extension replaced by "ldb" (a name without extension gets ".ldb"), beside
// the file a link leads to.
QString lockFilePathFor(const QString& dbPath);
// Where the lock lies instead when that name holds anything that is no lock
// file of this program (another collection, the database file itself, a
// link, a file of the user): the file's whole name followed by ".ldb"
// ("films.ldb.ldb" for "films.ldb", "a.mdb.ldb" for "a.mdb").
QString spareLockFilePathFor(const QString& dbPath);

// The lock on a database's lock file (flock): every instance that has the
// database open holds it shared; compaction, renaming and deletion need it
// exclusively. The kernel lets go of the lock of a process that ends, so a
// crash leaves nothing that blocks. A lock file is made only where nothing
// stands, holding a text that tells it as the program's own; a lock file of
// the program (also one that a killed instance left) is locked where it
// stands, and the last holder removes it. Nothing else is ever opened for
// writing, locked or removed as a lock.
class DatabaseFileLock {
 public:
  enum Mode { Shared, Exclusive };
  // nullptr when another holder's lock is in the way. In a folder where the
  // lock file cannot be made (read-only), a lock that holds nothing. Shared,
  // throws DbError when both names hold files of somebody else.
  static std::unique_ptr<DatabaseFileLock> acquire(const QString& dbPath, Mode mode);
  ~DatabaseFileLock();
  DatabaseFileLock(const DatabaseFileLock&) = delete;
  DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;
  // The lock files held (one, or both names for an exclusive lock).
  QStringList paths() const;

 private:
  DatabaseFileLock() = default;
  struct Held {
    int fd;
    QByteArray path;
  };
  std::vector<Held> held_;
};

// True when some instance (this one included) has that database file open.
bool isDatabaseLockedByOther(const QString& dbPath);

// ---- the files of the open databases ----
//
// A database open in this process (from its open or creation to its end)
// holds its file, the journals SQLite makes beside it while it writes
// ("-journal", "-wal", "-shm") and its lock file. The file module of core
// refuses every write, copy and replacement that would land on one of them,
// by whatever path it is named (the file's own, a link, a hard link).
struct HeldDatabaseFile {
  QString name;             // CanonicalFileName of the file: also a journal not made yet
  bool identified = false;  // a file held open: its device and inode as opened
  quint64 device = 0, inode = 0;
};
// Every such file of every database open now; none while only memory
// databases (or none) are open. Safe on any thread.
std::vector<HeldDatabaseFile> HeldDatabaseFiles();
// Whether the file at path itself (a link there is not followed) is a file
// of a collection that some instance of the program, this one or another,
// has open now: its database file (by any name, also a hard link), a
// journal name beside it ("-journal", "-wal", "-shm"; also one not made
// yet), or its lock file. Told by the locks the holders keep: every
// instance keeps a shared lock (flock) on the database file it has open and
// on its lock file; where the file system's flock is no lock of its own (a
// network file system), the lock file beside the database file tells. The
// probe holds a lock for a moment at most; it never makes, writes or removes
// a lock file, and a lock file that an ended instance left tells nothing.
bool IsFileOfAnOpenCollection(const QString& path);
// The real path of the folder of path followed by the name path gives its
// file, so one file has one name wherever it is named from (through a
// linked folder, a relative path), also a file not there yet; "" when the
// folder does not exist. A link at path itself is not followed.
QString CanonicalFileName(const QString& path);
