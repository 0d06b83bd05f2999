#pragma once
// The TV series collection file: its writer (root "TRVTVCollection", one
// "Series" per series with seasons, episodes, cast and crew, and with all info
// each episode's personal data) and the import of one "Series" element, in the
// collection form or the online pool's single-series form.
#include <QString>
#include <QStringList>

class XmlNode;

// Writes the series, in the order given, into file (a ".7z" name in any case
// packs "<base name>.xml" into it). An episode the collection keeps under
// another ID than a file gave it carries that ID as "SourceEpisodeID" after
// its "EpisodeID", with all info or without. Each series is written to the file as soon
// as it is built; the target is replaced only once the whole file is written.
// Editing menus are locked and the progress window is shown while it runs;
// closing the progress window stops after the current series and keeps a file
// of the series written so far (false, the reason says so). No ID: nothing
// happens (true). On failure the reason goes into *reason, or is shown when
// reason is nullptr; a file of that name stays as it was.
bool ExportTVSeries(const QString& file, bool includeAllInfo, const QStringList& seriesIds,
                    QString* reason = nullptr);

// Merges one "Series" element into the open collection: the series row, its
// episodes with their cast and crew and, from the collection form, their
// personal data, each under the record's locks. localised selects the
// single-series form. Values the element does not carry keep what is stored.
// Which stored episode each episode of the element is decides MatchEpisodes
// (EpisodeMatching.h; the rules are written in docs/tv-episode-matching.md),
// comparing each with what its source last said of the stored ones (their
// records, SourceRecord.h), never with the user's values: a stored episode no
// episode finds stays as it is, so no note, disc or lock goes from one
// episode to another. Every episode's record then holds what this element
// said of it. A found episode without a lock takes the element's season and
// number; with one the stored ones stay. What is not found arrives as an
// episode of its own, under the "EpisodeID" the element gives it when no
// episode or profile has that ID and no data of the user's names it (an ID
// a record "Delete all TV data" left names only the episode that finds that
// record), else under the joined ID of series, season and number, or that
// with "_2", "_3" .... An episode's value longer than its column holds is
// cut to it (an ID: read as none) as the element is read, before anything
// compares it; the progress window says once per series how many. One
// transaction: a missing required element, a failing statement or the
// progress window's Stop (looked at after a bounded amount of work in every
// loop, counted by the episodes, IDs, cast names and credits gone through)
// leaves the series as it was, false with the reason in
// *reason (shown when reason is nullptr; a stop is not shown). The caller
// shows the progress window; this adds one line per series and one sub line
// per season.
bool ImportTVSeries(const XmlNode& series, bool localised, QString* reason = nullptr);
