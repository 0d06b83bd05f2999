#include "database/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <unistd.h>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/CrewMapping.h"
#include "database/AuditHooks.h"
#include "database/DbInfo.h"
#include "core/Translate.h"
#include "database/Schema.h"
#include "platform/Prompts.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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

bool syncFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite)) return false;
  return ::fsync(f.handle()) == 0;
}

}  // namespace

void CloseCurrentDatabase() { CurrentDatabase.reset(); }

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

bool OpenDatabase(const QString& path) {
  CurrentID.clear();
  TraceLog(QStringLiteral("OpenDatabase(%1)").arg(path), TraceLevel::Enter);
  const QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile()) {
    prompts().message(Translate("Databasefile does not exist!"), MsgButtons::OK, MsgIcon::None);
    return false;
  }
  InstallSchemaTypes();
  const QString file = fi.absoluteFilePath();
  // Reopening the open file: let go of it first, so its lock passes to the new handle.
  if (isOpenHere(file)) CloseCurrentDatabase();
  std::unique_ptr<Database> db;
  try {
    db = Database::open(file);
  } catch (const DbError& e) {
    refuseNotACollection(file, e.message());
    return false;
  }
  CurrentDatabase = std::move(db);

  const QString schema = ReadDbInfo(QStringLiteral("Schema"), QString());
  bool isNumber = false;
  const int version = schema.trimmed().toShort(&isNumber);
  if (schema.isEmpty() || !isNumber) {
    CloseCurrentDatabase();
    refuseNotACollection(file, QStringLiteral("no schema version (%1)").arg(schema));
    return false;
  }
  if (version > kSchemaVersion.toInt()) {
    CloseCurrentDatabase();
    prompts().message(Translate("Database version too high!") + kCrLf +
                          Translate("Please update the program with the latest version."),
                      MsgButtons::OK, MsgIcon::Information);
    return false;
  }
  if (version < kSchemaVersion.toInt()) {
    bool upgraded = false;
    try {
      upgraded = UpgradeSchema(version);
    } catch (const DbError& e) {
      TraceLog(QStringLiteral("OpenDatabase: upgrade failed: %1").arg(e.message()), TraceLevel::Error);
      prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation);
    }
    // A refused or half-done upgrade must not stay open for work.
    if (!upgraded) {
      CloseCurrentDatabase();
      return false;
    }
  }

  // An import stopped by a crash may have left some indexes unbuilt.
  try {
    CreateMissingIndexes(*CurrentDatabase);
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("OpenDatabase: missing indexes not made: %1").arg(e.message()), TraceLevel::Error);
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
  WriteINIString(QStringLiteral("Main"), QStringLiteral("DatabasePath"), DatabaseFolder, SettingsFile);
  return true;
}

bool CreateDatabase(const QString& path) {
  TraceLog(QStringLiteral("CreateDatabase(%1)").arg(path), TraceLevel::Enter);
  if (QFileInfo::exists(path)) {
    prompts().message(Translate("Database with this name already exists!"), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  CurrentID.clear();
  InstallSchemaTypes();
  {
    std::unique_ptr<Database> db;
    try {
      db = Database::create(path);
      CreateSchema(*db);
    } catch (...) {
      db.reset();
      QFile::remove(path);  // nothing was there before: leave no half-made file
      throw;
    }
    CurrentDatabase = std::move(db);
  }
  OpenDatabase(path);
  WriteDbInfo(QStringLiteral("Owner"), LoginName(), QStringLiteral("Collection owner"));
  CoverFolder = UserDataFolder + QStringLiteral("Images/");
  IsProfiler3Database = true;
  WriteDbInfo(QStringLiteral("Profiler3"), QStringLiteral("True"), QString());
  return true;
}

bool IsDatabaseLocked(const QString& path) {
  if (!isDatabaseLockedByOther(path) && !isOpenHere(path)) return false;
  prompts().message(Translate("Database seems to be open in another application or instance") + kCrLf +
                        Translate("Please close all open instances first"),
                    MsgButtons::OK, MsgIcon::Exclamation, Translate("Open database connection"));
  return true;
}

bool CompactDatabase(const QString& path) {
  TraceLog(QStringLiteral("CompactDatabase(%1)").arg(path), TraceLevel::Enter);
  if (IsDatabaseLocked(path)) return false;
  const QFileInfo fi(path);
  if (!fi.isFile()) return false;
  const QString file = fi.absoluteFilePath();
  // The compacted copy is written beside the file and replaces it by a rename,
  // so a failure at any point leaves the original whole.
  const QString fresh = file + QStringLiteral("_compact");
  QString error;
  try {
    if (QFileInfo::exists(fresh) && !QFile::remove(fresh))
      throw DbError(QStringLiteral("Cannot remove the leftover file '%1'.").arg(fresh));
    {
      auto source = Database::open(file);  // holds the lock while it is copied
      source->vacuumInto(fresh);
    }
    {
      auto check = Database::open(fresh);
      const QString result = check->scalar(QStringLiteral("PRAGMA quick_check")).toString();
      if (result != QLatin1String("ok")) throw DbError(QStringLiteral("The compacted copy is damaged: %1").arg(result));
    }
    QFile::setPermissions(fresh, QFile::permissions(file));
    if (!syncFile(fresh)) throw DbError(QStringLiteral("Cannot write '%1' to disk.").arg(fresh));
    std::error_code ec;
    // rename(2) replaces the old file in one step.
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(file).toStdString(), ec);
    if (ec) throw DbError(QString::fromStdString(ec.message()));
  } catch (const DbError& e) {
    error = e.message();
  }
  if (error.isEmpty()) return true;
  if (QFileInfo(fresh).isFile()) QFile::remove(fresh);
  TraceLog(QStringLiteral("CompactDatabase: %1").arg(error), TraceLevel::Error);
  prompts().message(Translate("Could not compact database!") + kCrLf + error + kCrLf +
                        Translate("The database file was left unchanged."),
                    MsgButtons::OK, MsgIcon::Exclamation);
  return false;
}

bool RenameDatabaseFile(const QString& oldPath, const QString& newPath) {
  if (IsDatabaseLocked(oldPath)) return false;
  if (QFileInfo::exists(newPath)) {
    prompts().message(QStringLiteral("%1 '%2' %3").arg(Translate("Database with name"), DatabaseBaseName(newPath),
                                                        Translate("does already exist!")),
                      MsgButtons::OK, MsgIcon::Information);
    return false;
  }
  QFile f(oldPath);
  if (!f.rename(newPath)) {
    TraceLog(QStringLiteral("RenameDatabaseFile: %1").arg(f.errorString()), TraceLevel::Error);
    prompts().message(f.errorString(), MsgButtons::OK, MsgIcon::Exclamation, Translate("Could not rename database!"));
    return false;
  }
  return true;
}

bool DeleteDatabaseFile(const QString& path, QString* error) {
  QFile f(path);
  if (f.remove()) return true;
  if (error) *error = f.exists() ? f.errorString() : QStringLiteral("File not found: %1").arg(path);
  return false;
}

