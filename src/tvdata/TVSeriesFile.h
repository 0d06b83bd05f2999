#pragma once
// The TV series collection file: its writer (root "TRVTVCollection", one
// "Series" per series with seasons, episodes, cast and crew, and with all info
// each episode's personal data) and the import of one "Series" element, in the
// collection form or the online pool's single-series form.
#include <QString>
#include <QStringList>

class XmlNode;

// Writes the series, in the order given, into file (a ".7z" name in any case
// packs "<base name>.xml" into it). Each series is written to the file as soon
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
// A stored episode of the series that an episode of the element names by its
// "EpisodeID" is that episode, whatever season and number the user gave it:
// without a lock the element's season and number come back to it, with one
// the stored ones stay. IDs compare without case, as the database's keys do.
// A stored episode whose own season and number join to the same text as the
// element's episode (season 1 episode 11 and season 11 episode 1) is another
// episode and is not named so. An ID of the form built from series, season
// and number (the joined ID, or it with "_2", "_3" ...), which another
// collection may have given to another episode of that season and number,
// names a stored episode that shares its season and number with others (in
// the element or stored) only when their titles and cast agree, as far as
// the element gives them and the episode's locks leave them to it. Any other
// episode of the element (without an ID, or with one that names no stored
// episode so) is found by its series, season and number among the stored
// episodes that no episode of the element names by its ID, the one under the
// joined ID of series, season and number among them whatever the user made
// of its season and number, none twice: the one whose titles and cast are
// its own, else the one that alone shares its title, original title or cast
// with it and with no other episode of the element; within a real number the
// one stored episode left is the one episode left, whatever its titles.
// Unnumbered episodes of a season are found only by their titles or cast. A stored episode found so keeps its
// ID, and is found the same way by the next import. So importing a file
// again updates the same rows and never moves one episode's data onto
// another's row, and a file imported after another (with IDs or without)
// puts each episode back on its own row. What is not found arrives as an
// episode of its own: under the "EpisodeID" the element gives it when no
// episode or profile has that ID, else under the joined ID, or with "_2",
// "_3" ... when another episode has it or another episode of the element
// carries it.
// One transaction: a missing required element or a failing statement leaves
// the series as it was, false with the reason in *reason (shown when reason is
// nullptr). The caller shows the progress window; this adds one line per
// series and one sub line per season.
bool ImportTVSeries(const XmlNode& series, bool localised, QString* reason = nullptr);
