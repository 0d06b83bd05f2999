#pragma once
// The collection database schema, version "90": 32 tables, their keys and
// references, the 37 named indexes, and the first DbInfo row.
//
// Storage rules: STRICT tables; every TEXT column COLLATE NOCASE (the
// program's own, which folds every letter); Text(n) is TEXT with
// CHECK(length(col) <= n); memo TEXT; integer and long INTEGER; yes/no
// INTEGER 0/1 (default 0); dates TEXT "yyyy-MM-dd HH:mm:ss" (a CHECK refuses
// any other form); money REAL;
// every key column NOT NULL; references as foreign keys.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Db.h"

// The schema version this program writes and reads.
inline const QString kSchemaVersion = QStringLiteral("90");

// The 32 table names in creation order (the 12 database tables, then the 20 profile tables).
const QStringList& SchemaTables();
// The 20 profile tables ("Profiles" to "Tags"), in creation order.
const QStringList& ProfileTables();
// The 37 named indexes in creation order.
const QStringList& SchemaIndexNames();
// Column names of a table in declaration order (empty for an unknown table; case-insensitive).
QStringList SchemaColumns(const QString& table);
// The canonical spelling of a table or column name ("" when unknown).
QString SchemaTableName(const QString& table);
QString SchemaColumnName(const QString& table, const QString& column);

// DAO type and Text size of a column; nullopt for an unknown table or column.
std::optional<ColumnTypeInfo> ColumnType(const QString& table, const QString& column);
bool IsKnownColumn(const QString& table, const QString& column);
bool IsKnownTable(const QString& table);

// Installs the column type table into the database layer (idempotent; done
// at start-up wherever this library is linked, and again by CreateSchema and
// the database open).
void InstallSchemaTypes();

// Builds the whole schema in an empty database in one transaction: the 32
// tables, the named indexes, the lookup indexes and DbInfo "Schema" = "90".
// Raises DbError when a statement fails (nothing stays done then).
void CreateSchema(Database& db);
// The pieces, for the schema upgrade: the profile tables, the named indexes
// (and the lookup indexes), each raising on the first failure.
void CreateProfileTables(Database& db);
void CreateIndexes(Database& db);
// Makes every index of the schema (named and lookup) that the database lacks,
// as a batch import that builds some of them at its end leaves them when it
// is killed. Raises DbError when one cannot be made.
void CreateMissingIndexes(Database& db);
// The CREATE TABLE statement of one table (empty for an unknown table).
QString TableDdl(const QString& table);
