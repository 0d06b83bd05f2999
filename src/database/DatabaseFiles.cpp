#include "database/DatabaseFiles.h"

#include <optional>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileStamp.h"
#include "core/Files.h"
#include "core/FilesLinks.h"
#include "core/FilesWriteThrough.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/CrewMapping.h"
#include "database/AuditHooks.h"
#include "database/DbInfo.h"
#include "core/Translate.h"
#include "database/Schema.h"
#include "database/SchemaUpgrade.h"
#include "platform/Collation.h"
#include "platform/Prompts.h"

namespace {

bool sameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return fa.absoluteFilePath() == fb.absoluteFilePath();
}

bool isOpenHere(const QString& path) { return CurrentDatabase && sameFile(CurrentDatabase->path(), path); }

// A file that is no collection of ours: said once, clearly, and nothing of it stays open.
void refuseNotACollection(const QString& path, const QString& detail) {
  TraceLog(QStringLiteral("OpenDatabase: %1 refused: %2").arg(path, detail), TraceLevel::Error);
  prompts().message(QStringLiteral("'%1' %2").arg(QDir::toNativeSeparators(path),
                                                 Translate("is not a Trovalan collection database.")),
                    MsgButtons::OK, MsgIcon::Exclamation);
}

SchemaUpgrader& upgrader() {
  static SchemaUpgrader u;
  return u;
}

// An empty file with the permissions of original: the compacted copy has
// them from its first byte (a private collection never shows as 0644).
void createPrivateCopyTarget(const QString& path, const QString& original) {
  struct stat st {};
  if (::stat(QFile::encodeName(original).constData(), &st) != 0)
    throw DbError(QStringLiteral("Cannot read the permissions of '%1'.").arg(original));
  QString error;
  if (!CreateEmptyFile(path, st.st_mode & 07777, &error))
    throw DbError(QStringLiteral("Cannot create '%1': %2").arg(path, error));
}

}  // namespace

namespace {

// SQLite's file change counter (bytes 24 to 27 of the file, big-endian): it
// moves with every transaction that writes the file, whichever program
// commits it. nullopt when the header cannot be read.
std::optional<quint32> fileChangeCounter(const QString& path) {
  QFile f;
  if (!OpenRegularFile(f, path)) return std::nullopt;
  const QByteArray head = f.read(28);
  if (head.size() < 28) return std::nullopt;
  const auto* b = reinterpret_cast<const unsigned char*>(head.constData() + 24);
  return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

const QString kClosedAtCounter = QStringLiteral("ClosedAtChangeCounter");

// The file OpenDatabase opened completely; a refused or half-opened file is
// closed without a word written into it.
QString& openedFile() {
  static QString file;
  return file;
}

// Notes in DbInfo the change counter the file has once this write is done,
// so that the next open can tell whether anybody else wrote it meanwhile.
void noteCounterAtClose(Database& db) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::optional<quint32> before = fileChangeCounter(db.path());
    if (!before) return;
    if (ReadDbInfo(kClosedAtCounter, QString()) == QString::number(*before)) return;  // unchanged since
    // The write below is one more transaction: one more step of the counter.
    WriteDbInfo(kClosedAtCounter, QString::number(quint32(*before + 1)),
                QStringLiteral("SQLite's change counter when this program last closed the file"));
    if (fileChangeCounter(db.path()) == quint32(*before + 1)) return;
  }
}

}  // namespace

namespace {
// Before the open database is let go: its change counter for the next open.
void noteCloseOfCurrent() {
  const QString opened = std::exchange(openedFile(), QString());
  if (CurrentDatabase && !CurrentDatabase->isReadOnly() && !opened.isEmpty() && CurrentDatabase->path() == opened &&
      CurrentDatabase->transactionDepth() == 0) {
    try {
      noteCounterAtClose(*CurrentDatabase);
    } catch (const std::exception& e) {
      TraceLog(QStringLiteral("CloseCurrentDatabase: change counter not noted: %1").arg(QString::fromUtf8(e.what())),
               TraceLevel::Error);
    }
  }
}
}  // namespace

void CloseCurrentDatabase() {
  noteCloseOfCurrent();
  CurrentDatabase.reset();
  CurrentID.clear();
}

QString DatabaseBaseName(const QString& path) { return QFileInfo(path).completeBaseName(); }

QString LoginName() {
  for (const char* var : {"USER", "USERNAME", "LOGNAME"}) {
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty()) return v;
  }
  return QString();
}

void SetSchemaUpgrader(SchemaUpgrader u) { upgrader() = std::move(u); }

bool UpgradeSchema(int fromVersion) {
  if (upgrader()) return upgrader()(fromVersion);
  prompts().message(Translate("Database version too old!") + kCrLf +
                        QStringLiteral("%1 %2").arg(Translate("This program cannot upgrade a database of schema"))
                            .arg(fromVersion),
                    MsgButtons::OK, MsgIcon::Exclamation);
  return false;
}

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString damagedText(const QString& path) {
  return Translate("The database") + QLatin1Char(' ') + native(path) + QLatin1Char(' ') + Translate("is damaged.");
}

// The copy a compaction writes beside the file; one left by a crash is removed
// by the next compaction or open of the file.
QString compactCopyOf(const QString& file) { return file + QStringLiteral("_compact"); }

// The file a compaction of path replaces: a link's is the file it leads to
// (compacted in its own folder; the link stays a link). path itself when it
// is no link to a regular file.
QString compactedFileOf(const QString& path) {
  return ReplacedFilePath(path, LinkAtTarget::WriteThrough).value_or(QFileInfo(path).absoluteFilePath());
}

void removeLeftoverCompactCopy(const QString& path) {
  const QString file = compactedFileOf(path);
  const QString copy = compactCopyOf(file);
  if (!QFileInfo::exists(copy) && !QFileInfo::exists(copy + "-journal")) return;
  // Another instance holding the file may be compacting it right now.
  if (isDatabaseLockedByOther(file)) return;
  for (const QString& f : {copy, copy + QStringLiteral("-journal")}) {
    if (QFileInfo::exists(f) && DeleteFile(f))
      TraceLog(QStringLiteral("Removed the leftover compaction copy %1").arg(f), TraceLevel::Info);
  }
}

}  // namespace

QString StorageFailureText(const DbError& e, const QString& path) {
  switch (e.code() & 0xff) {
    case 13:  // SQLITE_FULL
      return Translate("The disk is full.") + kCrLf + native(path);
    case 8:  // SQLITE_READONLY
      return Translate("The database file cannot be written.") + kCrLf + native(path);
    case 11: case 26:  // SQLITE_CORRUPT, SQLITE_NOTADB
      return damagedText(path);
    default:
      return Translate("The database file could not be read or written.") + kCrLf + native(path) + kCrLf + e.message();
  }
}

bool CollectionRefusedWrite(const DbError& e) {
  return e.isStorageFailure() || e.isBusy() || (CurrentDatabase && CurrentDatabase->transactionEnded());
}

QString RefusedWriteText(const DbError& e, const Database& db) {
  return e.isStorageFailure() ? StorageFailureText(e, db.path()) : e.message();
}

QString RefusedWriteText(const DbError& e) {
  return CurrentDatabase ? RefusedWriteText(e, *CurrentDatabase) : e.message();
}

DatabaseRefusal CheckDatabaseFile(Database& db, const QString& path) {
  // A damaged file is refused before anything is written to it.
  QString check;
  try {
    check = db.scalar(QStringLiteral("PRAGMA quick_check")).toString();
  } catch (const DbError& e) {
    check = e.message();
  }
  if (check != QLatin1String("ok")) {
    TraceLog(QStringLiteral("OpenDatabase: %1 is damaged: %2").arg(path, check), TraceLevel::Error);
    prompts().message(damagedText(path), MsgButtons::OK, MsgIcon::Exclamation);
    return DatabaseRefusal::Damaged;
  }
  QString schema;
  try {
    if (db.hasTable(QStringLiteral("DbInfo")))
      schema = db.scalar(QStringLiteral("SELECT InfoValue FROM DbInfo WHERE InfoName = 'Schema'"), {}, QString())
                   .toString();
  } catch (const DbError&) {
    schema.clear();
  }
  bool isNumber = false;
  const int version = schema.trimmed().toShort(&isNumber);
  if (schema.isEmpty() || !isNumber) {
    refuseNotACollection(path, QStringLiteral("no schema version (%1)").arg(schema));
    return DatabaseRefusal::NotACollection;
  }
  if (version > kSchemaVersion.toInt()) {
    prompts().message(Translate("Database version too high!") + kCrLf +
                          Translate("Please update the program with the latest version."),
                      MsgButtons::OK, MsgIcon::Information);
    return DatabaseRefusal::TooNew;
  }
  return DatabaseRefusal::None;
}

bool OpenDatabase(const QString& path) {
  CurrentID.clear();
  TraceLog(QStringLiteral("OpenDatabase(%1)").arg(path), TraceLevel::Enter);
  const QFileInfo fi(path);
  if (const std::optional<QString> special = NotRegularFileReason(path)) {
    prompts().message(*special, MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  if (!fi.exists() || !fi.isFile()) {
    prompts().message(Translate("Databasefile does not exist!"), MsgButtons::OK, MsgIcon::None);
    return false;
  }
  InstallSchemaTypes();
  const QString file = fi.absoluteFilePath();
  // Reopening the open file: let go of it first, so its lock passes to the new handle.
  if (isOpenHere(file)) CloseCurrentDatabase();
  removeLeftoverCompactCopy(file);
  // Read before this program writes anything into the file.
  const std::optional<quint32> counterAtOpen = fileChangeCounter(file);
  std::unique_ptr<Database> db;
  try {
    db = Database::open(file);
  } catch (const DbError& e) {
    if (e.isStorageFailure() && (e.code() & 0xff) != 26 /* SQLITE_NOTADB */) {
      TraceLog(QStringLiteral("OpenDatabase: %1: %2").arg(file, e.message()), TraceLevel::Error);
      prompts().message(StorageFailureText(e, file), MsgButtons::OK, MsgIcon::Exclamation);
    } else {
      refuseNotACollection(file, e.message());
    }
    return false;
  }
  // From here the file replaces the open database. A refusal or a failure
  // at any later step (a full disk, a settings write, an upgrade) undoes the
  // open as a whole: no database stays open, half or whole.
  const QString previousFile = CurrentDatabaseFile;
  const bool wasOpen = static_cast<bool>(CurrentDatabase);
  auto closeAll = [&] {
    const bool menus = wasOpen || CurrentDatabase;
    CloseCurrentDatabase();
    CurrentDatabaseFile = previousFile;
    DatabaseName.clear();
    IsProfiler3Database = false;
    if (menus) {
      try {
        mainWindow().EnableDBMenues(false);
      } catch (...) {
      }
    }
  };
  if (CheckDatabaseFile(*db, file) != DatabaseRefusal::None) {
    db.reset();
    closeAll();
    return false;
  }
  noteCloseOfCurrent();  // the collection open so far is let go here
  CurrentDatabase = std::move(db);
  auto undo = [&](const QString& reason) {
    closeAll();
    if (!reason.isEmpty()) {
      TraceLog(QStringLiteral("OpenDatabase: %1 not opened: %2").arg(file, reason), TraceLevel::Error);
      prompts().message(Translate("The database could not be opened.") + kCrLf + reason, MsgButtons::OK,
                        MsgIcon::Exclamation);
    }
    return false;
  };
  try {
    const int version = ReadDbInfo(QStringLiteral("Schema"), QString()).trimmed().toShort();
    if (version < kSchemaVersion.toInt() && CurrentDatabase->isReadOnly()) {
      prompts().message(Translate("Database version too old!") + kCrLf +
                            Translate("The database file is read-only, so it cannot be upgraded."),
                        MsgButtons::OK, MsgIcon::Exclamation);
      return undo(QString());
    }
    if (version < kSchemaVersion.toInt()) {
      bool upgraded = false;
      try {
        upgraded = UpgradeSchema(version);
      } catch (const DbError& e) {
        TraceLog(QStringLiteral("OpenDatabase: upgrade failed: %1").arg(e.message()), TraceLevel::Error);
        return undo(e.isStorageFailure() ? StorageFailureText(e, file) : e.message());
      }
      // A refused or half-done upgrade must not stay open for work.
      if (!upgraded) return undo(QString());
    }

    const bool readOnly = CurrentDatabase->isReadOnly();
    if (readOnly) {
      // Said once per file and run; its settings live in memory meanwhile.
      static QSet<QString> told;
      if (!told.contains(file)) {
        told.insert(file);
        prompts().message(Translate("This collection is read-only: you can browse it, but changes cannot be saved."),
                          MsgButtons::OK, MsgIcon::Information, Translate("Read-only collection"), std::nullopt,
                          mainWindow().widget());
      }
    } else {
      // An import stopped by a crash may have left some indexes unbuilt.
      try {
        CreateMissingIndexes(*CurrentDatabase);
      } catch (const DbError& e) {
        if (e.isStorageFailure()) throw;
        TraceLog(QStringLiteral("OpenDatabase: missing indexes not made: %1").arg(e.message()), TraceLevel::Error);
      }
    }
    if (!readOnly && TagsKeyedByName(*CurrentDatabase)) {
      // Tags keyed by their last name are keyed by their whole path, once, in
      // one transaction with every row kept; a failure leaves the file as it
      // was and refuses the open.
      KeyTagsByPath(*CurrentDatabase);
    }
    if (!readOnly && ReadDbInfo(QStringLiteral("CollationVersion"), QString()) != QLatin1String(kNoCaseCollationVersion)) {
      // Indexes built with an earlier sort order are built again, once.
      CurrentDatabase->executeChecked(QStringLiteral("REINDEX NOCASE"));
      WriteDbInfo(QStringLiteral("CollationVersion"), QString::fromLatin1(kNoCaseCollationVersion),
                  QStringLiteral("Sort order of the indexes"));
    } else if (!readOnly && counterAtOpen) {
      // Another SQLite program that wrote the file sorted what it wrote by
      // SQLite's own NOCASE, not by ours: those rows sit out of order in our
      // indexes until they are built again.
      const QString closedAt = ReadDbInfo(kClosedAtCounter, QString());
      if (!closedAt.isEmpty() && closedAt != QString::number(*counterAtOpen)) {
        TraceLog(QStringLiteral("OpenDatabase: %1 was written by another program since it was last closed here "
                                "(change counter %2, %3 at the close); its indexes are built again.")
                     .arg(file, QString::number(*counterAtOpen), closedAt),
                 TraceLevel::Error);
        CurrentDatabase->executeChecked(QStringLiteral("REINDEX NOCASE"));
      }
    }
    LoadCrewMapping();
    mainWindow().LoadDatabaseSettings();
    mainWindow().TranslateMainWindow(true);
    mainWindow().EnableDBMenues(true);
    CurrentDatabaseFile = file;
    mainWindow().SetFilterCountToolTip(CurrentDatabaseFile);
    DatabaseName = DatabaseBaseName(file);
    AddDatabaseAuditFolder();
    mainWindow().GetLastSelectedItem();
    mainWindow().FitCollectionListColumn();
    if (ShowLoanDueOnStartUp) mainWindow().ShowLoansDue(false);
    IsProfiler3Database = ReadDbInfoBool(QStringLiteral("Profiler3"), false);
    if (!SettingsFile.isEmpty() &&
        !WriteINIString(QStringLiteral("Main"), QStringLiteral("DatabasePath"), DatabaseFolder, SettingsFile)) {
      // A settings file that is a pipe, a device or a folder is neither read
      // nor written; that is no fault of the database, which opens all the same.
      const std::optional<QString> special = NotRegularFileReason(SettingsFile);
      if (!special) return undo(Translate("The settings file could not be written.") + kCrLf + native(SettingsFile));
      TraceLog(QStringLiteral("OpenDatabase: ") + *special, TraceLevel::Error);
      prompts().message(*special, MsgButtons::OK, MsgIcon::Exclamation, Translate("Settings"));
    }
  } catch (const DbError& e) {
    return undo(e.isStorageFailure() ? StorageFailureText(e, file) : e.message());
  } catch (const std::exception& e) {
    return undo(QString::fromUtf8(e.what()));
  }
  openedFile() = CurrentDatabase->path();
  return true;
}

bool CheckWritableDatabase(QString* error) {
  if (!CurrentDatabase) {
    if (error) *error = QStringLiteral("No open database!");
    else prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  if (!CurrentDatabase->isReadOnly()) return true;
  const QString text = Translate(QString::fromLatin1(Database::kReadOnlyMessage));
  TraceLog(QStringLiteral("CheckWritableDatabase: refused: ") + text, TraceLevel::Error);
  if (error) *error = text;
  else
    prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, Translate("Read-only collection"), std::nullopt,
                      mainWindow().widget());
  return false;
}

bool CreateDatabase(const QString& path) {
  TraceLog(QStringLiteral("CreateDatabase(%1)").arg(path), TraceLevel::Enter);
  // A link there, also one that leads nowhere (a drive not mounted), takes the name.
  if (NameTaken(path)) {
    prompts().message(Translate("Database with this name already exists!"), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  CurrentID.clear();
  InstallSchemaTypes();
  // The new database is made under a name of its own beside the file and
  // takes the file's name once it is whole: a creation cut short (a crash, a
  // kill) leaves no file that blocks the name or opens as no collection.
  const QFileInfo fi(path);
  const QString making = fi.absolutePath() + QStringLiteral("/.") + fi.completeBaseName() +
                         QStringLiteral(".creating-%1.").arg(::getpid()) +
                         (fi.suffix().isEmpty() ? QStringLiteral("mdb") : fi.suffix());
  auto removeMaking = [&making] {
    for (const QString& f : {making, making + QStringLiteral("-journal")})
      if (IsPlainFile(f)) DeleteFile(f);
  };
  try {
    removeMaking();  // what a killed creation of this process number left
    {
      std::unique_ptr<Database> db = Database::create(making);
      CreateSchema(*db);
    }
    if (!SyncFile(making)) throw DbError(QStringLiteral("Cannot write '%1' to disk.").arg(making));
    // The file takes its name only while nothing has it, not even a link.
    if (QString error; !MoveEntry(making, fi.absoluteFilePath(), &error)) {
      if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw DbError(QStringLiteral("Database already exists."));
      throw DbError(QStringLiteral("Could not create '%1': %2").arg(path, error));
    }
  } catch (...) {
    removeMaking();
    throw;
  }
  OpenDatabase(path);
  WriteDbInfo(QStringLiteral("Owner"), LoginName(), QStringLiteral("Collection owner"));
  CoverFolder = UserDataFolder + QStringLiteral("Images/");
  IsProfiler3Database = true;
  WriteDbInfo(QStringLiteral("Profiler3"), QStringLiteral("True"), QString());
  return true;
}

namespace {
void warnLocked() {
  prompts().message(Translate("Database seems to be open in another application or instance") + kCrLf +
                        Translate("Please close all open instances first"),
                    MsgButtons::OK, MsgIcon::Exclamation, Translate("Open database connection"));
}

// The database file held exclusively for compaction, renaming or deletion;
// nullptr after the warning when any instance (this one included) has it open.
std::unique_ptr<DatabaseFileLock> lockExclusively(const QString& path) {
  std::unique_ptr<DatabaseFileLock> lock;
  if (!isOpenHere(path)) lock = DatabaseFileLock::acquire(path, DatabaseFileLock::Exclusive);
  if (!lock) warnLocked();
  return lock;
}
}  // namespace

bool IsDatabaseLocked(const QString& path) {
  if (!isDatabaseLockedByOther(path) && !isOpenHere(path)) return false;
  warnLocked();
  return true;
}

bool CompactDatabase(const QString& path) {
  TraceLog(QStringLiteral("CompactDatabase(%1)").arg(path), TraceLevel::Enter);
  const QFileInfo fi(path);
  if (!fi.isFile()) return false;
  // The user named the file: through a link, the file the link leads to is
  // compacted and the link stays (as every write of a named file goes).
  QString error;
  const std::optional<QString> real = ReplacedFilePath(fi.absoluteFilePath(), LinkAtTarget::WriteThrough, &error);
  if (!real) {
    prompts().message(Translate("Could not compact database!") + kCrLf + error, MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  const QString file = *real;
  // Held until the new file has replaced the old one: no instance opens it
  // meanwhile, through whichever path (a link shares its file's lock).
  const auto exclusive = lockExclusively(file);
  if (!exclusive) return false;
  // The compacted copy is written beside the file (in the same folder, so the
  // rename is one step) and replaces it by a rename, so a failure at any
  // point leaves the original whole.
  const QString fresh = compactCopyOf(file);
  FileStamp before;
  try {
    for (const QString& f : {fresh, fresh + QStringLiteral("-journal")})
      if (QFileInfo::exists(f) && !DeleteFile(f))
        throw DbError(QStringLiteral("Cannot remove the leftover file '%1'.").arg(f));
    {
      std::unique_ptr<Database> source;
      try {
        source = Database::open(file, Database::Lock::None);  // the exclusive lock is held above
      } catch (const DbError& e) {
        if (e.isStorageFailure() && (e.code() & 0xff) != 26 /* SQLITE_NOTADB */) throw;
        refuseNotACollection(file, e.message());
        return false;
      }
      // Whatever opening refuses (damaged, foreign, newer) is left untouched.
      if (CheckDatabaseFile(*source, file) != DatabaseRefusal::None) return false;
      before = StampOf(file);
      createPrivateCopyTarget(fresh, file);
      source->vacuumInto(fresh);
    }
    {
      auto check = Database::open(fresh, Database::Lock::None);
      const QString result = check->scalar(QStringLiteral("PRAGMA quick_check")).toString();
      if (result != QLatin1String("ok")) throw DbError(QStringLiteral("The compacted copy is damaged: %1").arg(result));
    }
    QFile::setPermissions(fresh, QFile::permissions(file));
    if (!SyncFile(fresh)) throw DbError(QStringLiteral("Cannot write '%1' to disk.").arg(fresh));
    // The file is checked again just before it is replaced: one that another
    // program wrote or put there meanwhile is kept.
    if (!IsPlainFile(file) || !(StampOf(file) == before))
      throw DbError(QStringLiteral("'%1' was changed while it was compacted.").arg(native(file)));
    // rename(2) replaces the old file in one step.
    if (QString why; !RenameReplacing(fresh, file, &why)) throw DbError(why);
  } catch (const DbError& e) {
    error = e.message();
  }
  if (error.isEmpty()) return true;
  if (QFileInfo(fresh).isFile()) DeleteFile(fresh);
  TraceLog(QStringLiteral("CompactDatabase: %1").arg(error), TraceLevel::Error);
  prompts().message(Translate("Could not compact database!") + kCrLf + error + kCrLf +
                        Translate("The database file was left unchanged."),
                    MsgButtons::OK, MsgIcon::Exclamation);
  return false;
}

bool RenameDatabaseFile(const QString& oldPath, const QString& newPath) {
  const auto exclusive = lockExclusively(oldPath);
  if (!exclusive) return false;
  // A link there, also one that leads nowhere (a drive not mounted), takes
  // the name, as it does for a new database.
  if (NameTaken(newPath)) {
    prompts().message(QStringLiteral("%1 '%2' %3").arg(Translate("Database with name"), DatabaseBaseName(newPath),
                                                        Translate("does already exist!")),
                      MsgButtons::OK, MsgIcon::Information);
    return false;
  }
  // The entry moves as it is: a link as the link it is, a file with its bytes
  // untouched. A collection is never copied, and nothing that took the name
  // meanwhile is replaced.
  if (QString why; !MoveEntry(oldPath, newPath, &why)) {
    TraceLog(QStringLiteral("RenameDatabaseFile: %1").arg(why), TraceLevel::Error);
    prompts().message(why, MsgButtons::OK, MsgIcon::Exclamation, Translate("Could not rename database!"));
    return false;
  }
  return true;
}

bool DeleteDatabaseFile(const QString& path, QString* error) {
  const auto exclusive = isOpenHere(path) ? nullptr : DatabaseFileLock::acquire(path, DatabaseFileLock::Exclusive);
  if (!exclusive) {
    if (error) *error = Translate("Database seems to be open in another application or instance");
    return false;
  }
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
    if (error) *error = QStringLiteral("File not found: %1").arg(path);
    return false;
  }
  return DeleteFile(path, error);
}

