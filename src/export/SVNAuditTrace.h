#pragma once
// The audit trail: every change of a profile rewrites the profile's own
// collection file inside a Subversion working copy (SVNAuditPath) and commits
// it. All of it is gated by SVNAuditEnabled; svn runs one process at a time.
#include <QString>
#include <QStringList>
#include <functional>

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
