/*
 * Passes two audit folder requests, each as a name and a database, to one replaceable function;
 * while none is set, they do nothing.
 */
#include "database/DatabaseAuditHooks.h"

#include "core/Globals.h"

namespace {
DatabaseAuditHook& hook() {
  static DatabaseAuditHook h;
  return h;
}
}  // namespace

// Returns the previous hook so that the caller can restore it.
DatabaseAuditHook SetDatabaseAuditHook(DatabaseAuditHook h) {
  DatabaseAuditHook old = std::move(hook());
  hook() = std::move(h);
  return old;
}

void AddDatabaseAuditFolder() {
  if (hook()) hook()(QStringLiteral("AddDatabaseAuditFolder"), DatabaseName);
}

void DeleteDatabaseAuditFolder(const QString& database) {
  if (hook()) hook()(QStringLiteral("DeleteDatabaseAuditFolder"), database);
}
