#pragma once
// The work behind the main window's add and remove commands, free of any
// window: the next episode number from the episode list's row texts, the draw
// of a free profile ID, the blank episode row and the removal of a season or
// a whole series.
#include <QString>
#include <QStringList>
#include <optional>

class Database;
class QRandomGenerator;
class QWidget;

// The number for a new episode of a season whose episodes carry the stored
// numbers (EpisodeNo, in the order the episode list shows them). None: "01".
// Otherwise the highest of them compared as numbers (each part of "12+13"
// counts) + 1, at least two digits ("09" -> "10", "99" -> "100"). When none
// is a number the user is asked (default the last one); a numeric answer is
// written the same way, another answer as typed. nullopt ends the command:
// Cancel, an empty answer, or an answer that an episode carries already (told).
std::optional<QString> NextEpisodeNumber(const QStringList& numbers, QWidget* owner = nullptr);
// The stored EpisodeNo of every episode of the season; those that are no
// number come last, in text order.
QStringList SeasonEpisodeNumbers(const QString& seriesId, const QString& season);

// "TRV" and a number below 2^31 that no profile carries yet.
QString DrawProfileId(Database& db, QRandomGenerator& random);

// Writes the blank episode row (no-date air date, every other column empty)
// under a free EpisodeID (FreeHandMadeEpisodeID) and returns it. A number the season
// has already is refused ("Episode number already exists!"); a failure is
// traced, told as "Error updating" without the database's own words; both
// answer nullopt.
std::optional<QString> AddBlankEpisodeRow(Database& db, const QString& seriesId, const QString& season,
                                          const QString& episodeNo);

// Deletes every episode of the season (or, with season nullopt, of the series
// together with its TVSeries row, its locks and the records "Delete all TV
// data" kept for it, SourceRecord.h) in one transaction. A failure
// rolls everything back, is shown and traced, and gives false.
bool RemoveSeasonEpisodes(const QString& seriesId, const QString& season);
bool RemoveWholeSeries(const QString& seriesId);
