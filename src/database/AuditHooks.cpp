#include "database/AuditHooks.h"

#include "core/Globals.h"

namespace {
AuditHook& hook() {
  static AuditHook h;
  return h;
}
void call(const char* kind, const QString& id, const QString& comment) {
  if (hook()) hook()(QString::fromLatin1(kind), id, comment);
}
}  // namespace

AuditHook SetAuditHook(AuditHook h) {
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
