#pragma once
// Program-wide state: set at start-up and when a database opens, read everywhere.
#include <QString>
#include <memory>

#include "platform/Db.h"

// The line end of the Windows text files the program reads and writes.
inline const QString kCrLf = QStringLiteral("\r\n");

// Folders and files (paths use "/"; folder values keep their trailing "/").
inline QString UserDataFolder;   // <Documents>/Trovalan/
inline QString TempDataFolder;   // private per-user scratch folder, deleted at shutdown
inline QString ProgramFolder;    // where html/ and the default Settings.ini live
inline QString SettingsFile;     // UserDataFolder + "Settings.ini"
inline QString DatabaseFolder;   // [Main] "DatabasePath"
inline QString CurrentDatabaseFile;
inline QString HeadshotFolder;
inline QString CoverFolder;

// The one open database; owned by the database subsystem.
inline std::unique_ptr<Database> CurrentDatabase;
// A worker thread's own read connection to the open database: while set,
// CurrentDb() on that thread answers with it (see ParallelExport).
inline thread_local Database* ThreadDatabase = nullptr;
// The open database; raises DbError "No open database!" when none is open, so
// an operation started without one says so instead of using a null database.
inline Database& CurrentDb() {
  if (ThreadDatabase) return *ThreadDatabase;
  if (!CurrentDatabase) throw DbError(QStringLiteral("No open database!"));
  return *CurrentDatabase;
}
inline QString DatabaseName;          // base name of the open database file
inline bool IsProfiler3Database = false;

// The record shown in the main window and the series selected in TV mode.
inline QString CurrentID;
inline bool CurrentIDIsEpisode = false;
inline QString CurrentSeriesID;
inline QString CurrentColType;
inline QString CurrentSkin;

inline bool ProgressAborted = false;
// True while the profile window is loaded; the main window and the list
// window ask it to follow their selection only then.
inline bool ProfileWindowOpen = false;
// The signal (SIGTERM, SIGHUP, SIGINT) that asked the program to end; 0 while
// none has. Long operations stop at their next record, as when the progress
// window is closed, and no further command-file line runs.
inline int TerminationSignal = 0;
inline bool IsLoading = false;

// The trace mask: 0 when the program starts, 1 just before the settings are read.
inline quint32 DebugLevel = 0;

// Major, minor and revision joined by ".".
inline const QString AppVersion = QStringLiteral(TRV_APP_VERSION);

// Locale values, read once at start-up.
inline QString DecimalSeparator = QStringLiteral(".");
inline QString LongDateFormat;

// Per-database flags, loaded from DbInfo when a database opens.
inline bool HighlightHeadshots = false;
inline bool DoNotResizeHeadshots = false;
inline bool ShowLoanDueOnStartUp = false;
inline bool AutoLock = false;
inline bool IncludeMovies = true;
inline bool IncludeTV = true;
inline bool IncludeAssignedEpisodesOnly = false;
inline bool UseUserDefinedStrings = false;
inline bool TraceStrings = false;
inline bool ShowMediaIcon = false;
inline bool AdditionalInfosInProfilerExport = false;
inline bool AwardsInProfilerExport = false;
inline bool AutoLockEvents = false;
inline bool RemoveBirthYears = false;
inline bool ShowProgressDetails = true;
inline bool ShowMoreProgressDetails = false;
inline bool UseProfilerColTypes = true;
inline QString LocalLanguage;
inline QString AlternateLocalLanguage;
inline int DescFormat = 1;
inline int LoanDueDays = 14;

// Audit trail settings, read from [SVNAudit] at start-up. The program paths
// stay plain paths: the audit trail starts them with an argument list.
inline QString SVNExePath;
inline bool SVNAuditEnabled = false;
inline QString SVNAuditPath;
inline QString SVNTortProcExePath;
// [Main] "URLHeadshots": base address of the online headshot pool.
inline QString URLHeadshots;
// The cover pane shows the front cover (false: the back cover).
inline bool ShowFrontCover = true;
