#pragma once
// Collection databases at an older schema version, for the upgrade tests and
// the upgrade benchmark. The builder starts from a new database (CreateSchema)
// with a few rows in every table and undoes, from 90 down, every step of the
// upgrade ladder whose threshold lies above the chosen version: the older
// table forms, the text flags, the roles with their "(voice)" and "(uncr.)"
// markers, the ratings in AdditionalInfo, the old medium names and so on. It
// knows the steps from their description only, not from the upgrade code.
//
// Beside the file it builds the database the upgrade must leave: the same new
// database with the same rows, less what the steps of that version lose (rows
// of dropped tables, columns that come back empty, cleared digests).
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/Db.h"

struct OldSchemaFixture {
  QString path;                        // the file at the older version (closed)
  std::unique_ptr<Database> expected;  // in memory: the current schema with the rows the upgrade keeps
};

// How the file keys a title's tags: by their last name, as every collection
// did before a title could carry two tags of one name (with a few rows the
// re-key must give their path or keep once), or by their path, as a new one does.
enum class TagsKey { ByName, ByPath };

// Writes the file (which must not exist). extraCredits adds that many
// generated CastCrew rows (plain roles, no flags) for large fixtures.
OldSchemaFixture MakeOldSchemaDatabase(const QString& path, int version, int extraCredits = 0,
                                       TagsKey tags = TagsKey::ByName);

// The schema by introspection: every table with its statement (from the first
// bracket on: columns in order, types, NOT NULL, checks, keys, references),
// its columns, keys, references and indexes, and every index statement; sorted.
QStringList DescribeSchema(Database& db);
// Every row of every table as text (Null told apart from ""), sorted per table.
QStringList DumpAllRows(Database& db);
