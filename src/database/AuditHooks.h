#pragma once
// The record operations' doors into the audit trail. Each call goes to the
// installed hook: the program installs the svn audit trail at start
// (InstallSVNAuditTrace); without a hook nothing happens. Tests install a
// recording hook.
#include <QString>
#include <QStringList>
#include <functional>

// kind is "AuditProfile", "AuditEpisodeProfiles", "DeleteProfileAudit",
// "WriteProfileAuditFile" (id: the profile, no comment), "CommitDatabaseAudit"
// (id: the open database's name), "AddDatabaseAuditFolder" or
// "DeleteDatabaseAuditFolder" (id: the database name).
using AuditHook = std::function<void(const QString& kind, const QString& id, const QString& comment)>;
// Installs the hook (an empty function removes it); returns the previous one.
AuditHook SetAuditHook(AuditHook hook);

// Writes the profile's audit file with the comment as the change's message.
void AuditProfile(const QString& profileId, const QString& comment);
// Writes the audit file of every disc profile that holds the episode.
void AuditEpisodeProfiles(const QString& episodeId, const QString& comment);
// Rewrites the profile's audit file without committing it (bulk work: the
// collection import, the additional-info import), once its data is committed.
void WriteProfileAuditFile(const QString& profileId);
// Adds every new audit file of the open database and commits its folder in one
// revision with the comment (the end of a bulk run that wrote audit files).
void CommitDatabaseAudit(const QString& comment);
// Removes the profile's audit file from the audit trail.
void DeleteProfileAudit(const QString& profileId);
// Registers the open database's audit folder (named after DatabaseName).
void AddDatabaseAuditFolder();
// Removes the audit folder of a database by its name.
void DeleteDatabaseAuditFolder(const QString& database);

// A failed audit operation (svn refused, a file not written): shown at once in
// one message, or, while an AuditFailureScope is open, kept for the run that
// opened it to show at its end. The stored change it belongs to stays.
void ReportAuditFailure(const QString& text);

// Bulk runs (the imports) open one for their whole run: the failures of the
// per-profile audit files and of the final commit are gathered here.
class AuditFailureScope {
 public:
  AuditFailureScope();
  ~AuditFailureScope();
  AuditFailureScope(const AuditFailureScope&) = delete;
  AuditFailureScope& operator=(const AuditFailureScope&) = delete;
  const QStringList& failures() const { return failures_; }

 private:
  friend void ReportAuditFailure(const QString& text);
  QStringList failures_;
  AuditFailureScope* outer_;
};
