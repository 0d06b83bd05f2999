/*
 * Passes each audit request, tagged with a kind string, to one hook shared by the whole program.
 * Failures come back through ReportAuditFailure, which adds the text to the innermost open scope
 * or, with none open, shows a message box.
 */
#include "database/AuditHooks.h"

#include "core/Globals.h"
#include "platform/Prompts.h"

namespace {
AuditFailureScope* openScope = nullptr;
// The local static is built on first use, so a hook can be installed before this file's other
// globals are initialised.
AuditHook& hook() {
  static AuditHook h;
  return h;
}
void call(const char* kind, const QString& id, const QString& comment) {
  if (hook()) hook()(QString::fromLatin1(kind), id, comment);
}
}  // namespace

AuditHook SetAuditHook(AuditHook h) {
  // The moved-from function is in an unspecified state until the next statement assigns it, so
  // nothing may call the hook in between.
  AuditHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}

void AuditProfile(const QString& profileId, const QString& comment) { call("AuditProfile", profileId, comment); }
void AuditEpisodeProfiles(const QString& episodeId, const QString& comment) {
  call("AuditEpisodeProfiles", episodeId, comment);
}
void WriteProfileAuditFile(const QString& profileId) { call("WriteProfileAuditFile", profileId, QString()); }
void CommitDatabaseAudit(const QString& comment) { call("CommitDatabaseAudit", DatabaseName, comment); }
void DeleteProfileAudit(const QString& profileId) { call("DeleteProfileAudit", profileId, QString()); }
void AddDatabaseAuditFolder() { call("AddDatabaseAuditFolder", DatabaseName, QString()); }
void DeleteDatabaseAuditFolder(const QString& database) { call("DeleteDatabaseAuditFolder", database, QString()); }

// Scopes nest through outer_ and must end in reverse order of their start, since the destructor
// restores that pointer unconditionally. An inner scope's failures are not handed to the outer
// one.
AuditFailureScope::AuditFailureScope() : outer_(openScope) { openScope = this; }
AuditFailureScope::~AuditFailureScope() { openScope = outer_; }

void ReportAuditFailure(const QString& text) {
  if (openScope) {
    openScope->failures_ << text;
    return;
  }
  prompts().message(QStringLiteral("The audit trail failed:\n") + text, MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Audit Trail"));
}
