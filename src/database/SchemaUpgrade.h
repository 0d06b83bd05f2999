#pragma once
// The schema upgrade: a collection database whose stored schema version is
// below 90 is brought to 90 along one fixed ladder of steps, each run when the
// stored version is below its threshold. The whole ladder, "Schema" = "90"
// included, runs in one transaction with foreign keys switched off: the file
// ends in the schema-90 form of CreateSchema or stays exactly as it was.
//
// A title's tags are keyed by their whole path ("Watched/2010" and
// "Bought/2010" are two tags of the name "2010"). A collection made before
// that keys them by their last name under the same version; what the Tags
// table's key is, not the version, tells it, and the open re-keys it in place.
//
// Table, column and index names in the statements come from the ladder only;
// the file decides only which of them exist.
#include <QString>
#include <QStringList>

class Database;

// The upgrade of CurrentDatabase from the stored version (33 to 89). Below 69
// the user is asked first; No gives false with nothing changed (and, while the
// program starts up, asks the start to end: UpgradeDeclinedAtStart()). True
// when the ladder ran through. Raises DbError when a step fails; the database
// is then as it was before.
bool UpgradeSchemaLadder(int version);
// Installs UpgradeSchemaLadder as the database open's upgrade (SetSchemaUpgrader).
void InstallSchemaUpgrade();
// True when the last upgrade was declined while the program was starting up:
// the program ends without saving anything.
bool UpgradeDeclinedAtStart();

// True when the database's Tags table is keyed by a title and a tag's last
// name (ProfileID, TagName), read from the table's declared key.
bool TagsKeyedByName(Database& db);
// Keys the Tags table by a title and a tag's path, in one transaction: a row
// without a path gets its name as its path; a later row repeating a path that
// an earlier row of the title holds is the one that goes (traced); every other
// row stays, in stored order. Raises DbError when a step fails; the database
// is then as it was before.
void KeyTagsByPath(Database& db);

// The routines the ladder uses (the database must be inside the ladder's
// transaction with foreign keys off, as UpgradeSchemaLadder runs them).
// Removes the declared key (primary key and unique constraints) of a table; its
// named indexes stay.
void DropAutoIndexes(Database& db, const QString& table);
// Declares a primary key on a table that has none (raises when it has one, or
// when the rows break the key).
void AddPrimaryKey(Database& db, const QString& table, const QStringList& columns);
// Drops a column; where SQLite refuses, the table is rebuilt without it.
void DropColumn(Database& db, const QString& table, const QString& column);
// Replaces a text column by a yes/no column of the same name: yes where the old
// text equalled trueText (ignoring case), no for every other text and Null.
void ConvertColumnToYesNo(Database& db, const QString& table, const QString& column, const QString& trueText);
// The text flags of CastCrew, TVCastCrew, Awards, Discs and VideoFormat turned
// into yes/no columns in nine groups under the progress window (1/9 to 9/9),
// the two credit tables re-keyed.
void ConvertYesNoColumns(Database& db);
