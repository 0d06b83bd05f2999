#include "platform/JetSql.h"

#include <sqlite3.h>

void registerJetFunctions(sqlite3*) {}

QString translateJetSql(const QString& jetSql) { return jetSql; }
