#pragma once
// A box set whose every list is stored in reverse alphabetical order (its
// events, which stand in the order of their time, in neither), for the tests that write a title's lists
// and read them back: every writer must keep the stored order, which the
// import takes from the file and the editors from the user.
#include <QString>
#include <QStringList>
#include <map>

#include "platform/Db.h"

using StoredLists = std::map<QString, QStringList>;

// The box set's ID ("Key_900"); its three children are Key_903, Key_902 and
// Key_901, stored in that order.
QString StoredOrderId();

// Writes the box set, its children, its users and every list of the box set
// into db (a collection database with the schema, without these profiles).
void FillStoredOrder(Database& db);

// The lists of a title as db holds them, each read in row order or by its
// position column: "Genres", "Studios", "MediaCompanies", "Subtitles",
// "Audio" (languages), "Regions", "Features", "Discs" (descriptions), "Tags"
// (full names), "Events" (user and type, by time), "BoxSet" (child IDs), "Cast"
// (names) and "Crew" (names).
StoredLists ReadStoredLists(Database& db, const QString& id);

// What FillStoredOrder stores, in the same form.
const StoredLists& ExpectedStoredLists();
