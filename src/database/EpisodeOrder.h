#pragma once
// The order of episodes wherever they are listed or written for people: by
// season, then by episode number. Both are text. A text that begins with a
// digit goes by the whole number it begins with ("2" before "10", a double
// episode "12+13" as 12), ties by the text itself ("01" before "1"); a text
// that begins with no digit ("Pilot", "Special") comes after the numbered
// ones, by text. Text compares as the collection's NOCASE does.
//
// The one rule has three forms, for the three ways lists are sorted: SQL
// terms for a query, a comparison for lists sorted in memory, and a text key
// for lists that sort on a text column. Keep them together.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// <0, 0 or >0: a before, beside or after b under the rule above (for a season
// or an episode number alike).
int CompareEpisodeNumbers(const QString& a, const QString& b);
// By season, then by number.
int CompareEpisodes(const QString& seasonA, const QString& numberA, const QString& seasonB, const QString& numberB);
// The same order as a text that compareNoCase sorts the same way.
QString EpisodeNumberKey(const QString& text);
// SQL ORDER BY terms for one text column under the rule ("e.EpisodeNo").
QString EpisodeNumberOrderSql(const QString& column);
// SQL ORDER BY terms for the Season and EpisodeNo columns of a table (its
// alias, or "" for the bare column names), season first.
QString EpisodeOrderSql(const QString& alias = QString());

// The number a new episode of a season gets: one after the highest whole
// number among the season's numbers (each part of a double episode "12+13"
// counts), two digits up to "99" and then as many as it needs; "01" for a
// season without episodes. nullopt when no number is a whole number (or the
// next would not fit in 32 bits).
std::optional<QString> NextEpisodeNumberAfter(const QStringList& numbers);
// The seasons of a series (each distinct Season of its episodes) in the order
// above, as every list of seasons shows them.
QStringList SeasonsOfSeries(Database& db, const QString& seriesId);
// The stored EpisodeNo of every episode of a season, in episode order.
QStringList SeasonEpisodeNumbersOf(Database& db, const QString& seriesId, const QString& season);

// Whether the season of the series has an episode of that number already.
bool EpisodeNumberTaken(Database& db, const QString& seriesId, const QString& season, const QString& number);

// The ID built for an episode: series + season + number, cut to what the
// EpisodeID column holds (a season or number as long as its own column holds
// would not fit beside the series' key).
QString BuiltEpisodeID(const QString& seriesId, const QString& season, const QString& number);
// A free EpisodeID for a new episode: the built ID as always when no episode
// has it, else that with "_2", "_3", ... appended (the first that is free; the
// built ID gives way to the suffix where the two would not fit the column).
// Keys compare without case, as the database's do. A caller that asks for
// many IDs of one base while no episode goes away may keep nextSuffix (0 at
// first) between the calls: the search for "_<n>" starts there.
// alsoTaken, when given, names further IDs that are not free.
QString FreeEpisodeID(Database& db, const QString& seriesId, const QString& season, const QString& number,
                      int* nextSuffix = nullptr, const std::function<bool(const QString&)>& alsoTaken = {});

// Whether a row of the user's still names the ID as an episode's: a disc, a
// lock, a tag, an event ... that "Delete all TV data" left for the episode the
// import brings back, or another record's (what the TV import keeps of what a
// file said of an episode is not the user's). An episode stored under that ID
// would take them.
bool UserRowsNameEpisodeID(Database& db, const QString& id);
// A free EpisodeID for an episode made by hand (added blank, copied, or new in
// the editor): as FreeEpisodeID, and none that a row of the user's still
// names. After "Delete all TV data" such an episode takes no disc or lock of
// a deleted one whose ID it would have had (season "1" episode "12" and
// season "11" episode "2" spell the same).
QString FreeHandMadeEpisodeID(Database& db, const QString& seriesId, const QString& season, const QString& number);
