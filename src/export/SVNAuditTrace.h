#pragma once
// The audit trail: every change of a profile rewrites the profile's own
// collection file inside a Subversion working copy (SVNAuditPath) and commits
// it. All of it is gated by SVNAuditEnabled; svn runs one process at a time.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Process.h"

// The folder path of an ID below the database folder: every character but "."
// followed by "/" ("0123.4" -> "0/1/2/3/4/"); "" for an empty ID.
QString IDToAuditPath(const QString& id);

// Serves the audit doors of database/AuditHooks with the audit trail.
void InstallSVNAuditTrace();

// The program that runs svn (RunAndWait by default); tests install a counting
// one. Returns the previous runner; an empty function restores the default.
using SvnRunner = std::function<ProcessResult(const QString& program, const QStringList& arguments,
                                              const ProcessOptions& options)>;
SvnRunner SetSvnRunner(SvnRunner runner);

// The operations behind the doors (gated by SVNAuditEnabled).
void SvnAuditProfile(const QString& profileId, const QString& comment);
void SvnAuditEpisodeProfiles(const QString& episodeId, const QString& comment);
void SvnWriteProfileAuditFile(const QString& profileId);
void SvnCommitDatabaseAudit(const QString& comment);
void SvnDeleteProfileAudit(const QString& profileId);
void SvnAddDatabaseAuditFolder();
void SvnDeleteDatabaseAuditFolder(const QString& database);

// The history of a path in the working copy, as "svn log --xml" tells it.
struct AuditLogEntry {
  QString revision;
  QString author;
  QString date;      // local time, "yyyy-MM-dd HH:mm:ss"
  QString message;
  QStringList files;  // the changed files' names, with verbose logs only
};
// Reads the entries of a log in the order given (HEAD:1 is newest first).
std::vector<AuditLogEntry> ParseAuditLog(const QByteArray& xml);
// Runs "svn log --xml -r HEAD:1" on a working-copy path (verbose: with the
// changed paths); nullopt and error set when svn fails.
std::optional<std::vector<AuditLogEntry>> ReadAuditLog(const QString& path, bool verbose, QString* error);

// "Show Audit Trail": the log of a profile's audit file in the list window.
void ShowProfileAuditLog(const QString& profileId);
// "Show Database Audit Trail": the log of the open database's audit folder.
void ShowDatabaseAuditLog();
// The path a log command shows; "" when there is none (no database, a
// refused ID, no SVNAuditPath).
QString ProfileAuditFilePath(const QString& profileId);
QString DatabaseAuditFolderPath();
