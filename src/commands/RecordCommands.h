#pragma once
// The work behind the main window's move, rename, duplicate, lock and link
// commands, free of any window: the statements (each command's writes in one
// transaction, every value bound), the lock-name list and the IMDb addresses.
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class QWidget;

// The lock-name list of "Lock Profiles..." and "Unlock Profiles...": the
// captions translated, joined by "|".
QString GetLockNames();
// The stored lock name of the chooser's answer: turned back into its English
// caption, blanks removed ("Audio Tracks" -> "AudioTracks"); a typed name
// stays as typed (without blanks).
QString LockNameOfAnswer(const QString& answer);

// Adds (lock true) or removes the lock of every ID, in one transaction. A
// lock that is there already stays once; removing "AudioTracks" or
// "AdditionalInfo" also removes the other name of that lock. False after a
// failure, which is shown ("Error updating") and traced.
bool SetLocks(const QStringList& ids, const QString& lockName, bool lock);
// The EpisodeIDs of a season of a series.
QStringList SeasonEpisodeIds(const QString& seriesId, const QString& season);

// The collection type a typed name stands for, with the stored types (the
// tabs' untranslated names) to compare with. nullopt when the name is the
// "All" tab's (untranslated or translated, any letter case): "All" lists every
// profile and is no type. A name that differs from a stored type only in
// letter case is that type (its profiles merge with the type's, under one tab).
// Blanks around the name are no part of it.
std::optional<QString> CollectionTypeOfName(const QString& typed, const QStringList& storedTypes);
// Tells the user that "All" cannot name a collection type.
void SayAllIsNoCollectionType(QWidget* owner);

// Gives each profile the collection type (stored as given, "" included), in
// one transaction; a failure rolls back, is shown ("Error updating") and
// traced under traceName, and gives false.
bool SetCollectionType(const QStringList& profileIds, const QString& type, const QString& traceName);
// Gives every episode of the season the new name; EpisodeIDs stay. As above.
bool RenameSeason(const QString& seriesId, const QString& oldName, const QString& newName);

// The tables whose rows an episode's copy gets, in the order they are copied.
const QStringList& DuplicatedTables();
// Copies the rows of table that belong to oldId (EpisodeID in TVCastCrew,
// ProfileID elsewhere) so that they belong to newId.
void DuplicateData(Database& db, const QString& table, const QString& oldId, const QString& newId);
// Writes the copy of episode oldId numbered episodeNo (same series, season,
// runtime and rating; no title, texts or air date) with its rows of
// DuplicatedTables, in one transaction, under a free EpisodeID
// (FreeHandMadeEpisodeID), and returns that ID. A failure rolls everything back, is
// shown ("Error updating") and traced, and gives nullopt; so do a source
// episode that is gone and a number the season has already.
std::optional<QString> DuplicateEpisodeRows(Database& db, const QString& oldId, const QString& episodeNo);

// IMDb's title search on the host of base (the [Main] "URLIMDb" setting):
// scheme and host of base, "/find?q=", the title percent-encoded, ";tt=on".
// "" when base is no http(s) address.
QString ImdbSearchAddress(const QString& base, const QString& title);

// Stores a link (type "Link") of the record under name; an empty URL keeps
// what is stored.
void StoreLink(const QString& id, const QString& name, const QString& url);
// The link names in use, sorted.
QStringList LinkNames();
