#pragma once
// The work of the cross-links editor on the table Alias: a person is a common
// name with a birth year (0 for none); its aliases are the rows of that pair.
// Every command binds its names and years; commands that change several rows
// run in one transaction.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct AliasPerson {
  QString name;
  int birthYear = 0;
  bool operator==(const AliasPerson&) const = default;
};

// Every (CommonName, BirthYear) pair of Alias, in the order the database gives.
std::vector<AliasPerson> ListAliasPersons();
// The alias names of one person.
QStringList GetAliasNames(const QString& commonName, int birthYear);
// Deletes one alias row (the alias of that birth year).
void RemoveAliasRow(const QString& aliasName, int birthYear);
// Deletes every row of one person.
void RemoveAliasPerson(const QString& commonName, int birthYear);
// Deletes every row of Alias.
void DeleteAllAliases();
// The common name whose alias name is for that birth year, or nullopt.
std::optional<QString> CommonNameOfAlias(const QString& aliasName, int birthYear);

// A typed birth year: a whole number from 0 to 32767 (leading zeros dropped).
std::optional<int> ParseBirthYear(const QString& text);

// Makes the alias newCommon of (oldCommon, birthYear) the common name: the old
// common name becomes its alias (with an empty comment) and the person's other
// aliases follow, each keeping its comment. One transaction. False with the
// reason when newCommon is empty or no alias of that person.
bool PromoteAlias(const QString& oldCommon, const QString& newCommon, int birthYear, QString* reason);

// Moves the person (commonName, oldYear) to newYear. Refused (false, reason)
// when one of its alias names already exists with the new year, or when the
// new year already has that common name; nothing changes then.
bool ChangeAliasBirthYear(const QString& commonName, int oldYear, int newYear, QString* reason);

// Rewrites every non-empty nominee with common names (SetCommonNameForNominees)
// under the progress window: "n/N" per row, stops after the current row once
// the window is closed (no message then), commits in batches so that rows
// adjusted before a stop stay. A rewrite longer than 255 characters leaves its
// row unchanged and is counted. Ends with "Adjusted n Nominee entries" unless
// stopped; nothing at all happens without a non-empty nominee.
struct NomineeAdjustment {
  int total = 0;
  int adjusted = 0;
  int tooLong = 0;
  bool stopped = false;
};
NomineeAdjustment AdjustNomineesToCommonNames();
