#pragma once
// The database files' doors into the audit trail: each does nothing while the
// audit trail ("SVNAuditEnabled") is off, which it always is until the audit
// trail is wired in (SetDatabaseAuditHook); tests install a recording hook.
#include <QString>
#include <functional>

// kind is "AddDatabaseAuditFolder" (name = DatabaseName) or "DeleteDatabaseAuditFolder".
using DatabaseAuditHook = std::function<void(const QString& kind, const QString& databaseName)>;
// Installs the hook (an empty function removes it); returns the previous one.
DatabaseAuditHook SetDatabaseAuditHook(DatabaseAuditHook hook);

// Registers the open database's audit folder (named after DatabaseName).
void AddDatabaseAuditFolder();
// Removes the audit folder of a database by its name.
void DeleteDatabaseAuditFolder(const QString& database);
