#pragma once
// The file level of the collection database: the one way a database file
// becomes CurrentDatabase, creating, compacting, renaming and deleting
// database files, and the lock test that guards them against other instances.
#include <QString>
#include <functional>

class Database;
class DbError;

// Makes the file the open database and loads everything kept per database
// (crew mapping, the main window's settings and captions, menus, last item,
// overdue loans). False after a refusal that has been shown to the user: a
// missing file, a file that is not a collection, a schema above 90, or a schema
// below 90 that could not be upgraded. A refused database is closed again.
// Opened for writing, a collection whose tags are still keyed by their last
// name is keyed by their path first (KeyTagsByPath); its failure refuses too.
bool OpenDatabase(const QString& path);
// Creates a new database file with the whole schema, opens it and writes
// "Owner" (the login name) and "Profiler3". False when a file exists there.
// Raises DbError when the file cannot be made (no partly made file is left).
bool CreateDatabase(const QString& path);
// Compacts a database file that no one holds open, into a new file that then
// replaces the old one; a failure leaves the old file whole and says so.
// True when the file was compacted.
bool CompactDatabase(const QString& path);
// True, after the warning "Database seems to be open in another application or
// instance", when another live instance (or this one) holds the file open. A
// stale lock file left by a crash does not count.
bool IsDatabaseLocked(const QString& path);
// Renames a database file unless it is held open (warning) or anything has
// the new name (also a link that leads nowhere); reports a failure. A link is
// renamed as the link it is; nothing is ever copied. True when renamed.
bool RenameDatabaseFile(const QString& oldPath, const QString& newPath);
// Deletes a database file (not its audit folder); on failure error gets the reason.
bool DeleteDatabaseFile(const QString& path, QString* error);

// What opening refuses before anything is written to the file: a damaged
// file (PRAGMA quick_check), a file that is not a collection, a schema above
// 90. The refusal has been shown to the user. Compaction refuses the same.
enum class DatabaseRefusal { None, Damaged, NotACollection, TooNew };
DatabaseRefusal CheckDatabaseFile(Database& db, const QString& path);
// The message for a storage failure under a database file: "The disk is
// full." with the file's path, a read-only or damaged file, an I/O error.
QString StorageFailureText(const DbError& e, const QString& path);
// True when the open collection refused a write: its storage failed (a full
// disk, an I/O error, a read-only or vanished file), another holder kept its
// lock, or SQLite ended the open transaction. Nothing more can be stored
// then: an import stops at that write, and what it says is RefusedWriteText.
bool CollectionRefusedWrite(const DbError& e);
// The one message for such a refusal: StorageFailureText with the path of
// db (by default the open collection), else the error's own text.
QString RefusedWriteText(const DbError& e, const Database& db);
QString RefusedWriteText(const DbError& e);

// Closes the open database (CurrentDatabase = none, CurrentID cleared).
void CloseCurrentDatabase();
// True when a database is open and may be written; otherwise says "No open
// database!" or that the collection is read-only (into *error when the
// caller takes it, as a command file does, else to the user), traces it and
// returns false. Every command and import that changes the collection asks
// it first, before it asks for or reads its file: a job that cannot write
// says so once, before it starts.
bool CheckWritableDatabase(QString* error = nullptr);
// The base name of a database file ("my.films" for "/x/my.films.mdb").
QString DatabaseBaseName(const QString& path);
// The login name: USER, then USERNAME, then LOGNAME.
QString LoginName();

// The schema upgrade of a database below version 90, called by OpenDatabase
// with the stored version; true when the database is now at 90. Until the
// upgrade ladder is installed (SetSchemaUpgrader), such a database is refused
// with a message.
using SchemaUpgrader = std::function<bool(int fromVersion)>;
void SetSchemaUpgrader(SchemaUpgrader upgrader);
bool UpgradeSchema(int fromVersion);

