#pragma once
// Cross-links: the table Alias ties every credited form of a name (alias) to
// one common name per birth year. These are the two shared ways to add links.

#include <QString>

// Links aliasName to commonName for the birth year after checking the rules of
// the table: a common name that is itself an alias is replaced by its own
// common name; an alias that is already a common name is linked in reverse
// (and the aliases of the requested common name follow it); an alias linked
// elsewhere, or in use when the common name must be replaced, is refused.
// A refusal shows a message unless silent and always writes a level-16 trace.
void AddAliasLink(const QString& commonName, const QString& aliasName, int birthYear, bool silent,
                  const QString& comment);

// The normalised form of a credited name: joined initials split ("J.R. Smith"
// -> "J. R. Smith"), "Jr"/"Sr" written ", Jr." and a leading title dropped.
QString NameVariant(const QString& name);
// Links name silently as an alias of NameVariant(name) when that differs.
void AddNameVariants(const QString& name, int birthYear);
