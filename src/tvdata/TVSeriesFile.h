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
// A stored episode of the series that an episode of the element names by its
// "EpisodeID" is that episode, whatever season and number the user gave it:
// without a lock the element's season and number come back to it, with one
// the stored ones stay. IDs compare without case, as the database's keys do.
// An ID that more than one episode of the element carries names none of
// them: they count as episodes without an ID. A stored episode whose own
// season and number join to the same text as the element's episode (season
// 1 episode 11 and season 11 episode 1) is another episode and is not named
// so. An ID of the form a collection builds (the series key followed by a
// season and a number, whatever they are, or that with "_2", "_3" ...),
// which another collection may have given to another episode, or built from
// a season and number the user has changed since, names a stored episode
// only when its titles and cast as stored agree with the element's, as far
// as the element gives them, or when its title, original title or cast picks
// that one out (no other stored episode of the series and no other episode
// of the element has that text): so an episode the element renumbered, then
// retitled or gave another cast, keeps its row. A lock keeps the file from
// writing a part, it never makes a part that differs agree. Only an ID that
// no collection builds (one of the online data or of a file's own source)
// names its episode by itself. Any other episode of the element is found by
// its series, season and number among the stored episodes that no episode
// of the element names by its ID: those stored under that number and the
// one under the joined ID of series, season and number whatever the user
// made of its season and number, none twice; a stored episode under one
// number and under another number's joined ID goes to the one whose titles
// and cast pick it out. A row the import made for an episode of a file
// (below) is that episode's: the episode of a later file that carries the
// ID it was made for, or gives it as its "SourceEpisodeID", finds the row,
// whatever its titles, cast, season and number, unless another episode of
// the file names the row by the row's own ID. An episode takes a row the
// titles and cast pick out: the one whose titles and cast are its own, else
// the one that alone shares its title, original title or cast with it and
// with no other episode of the element (a text several stored episodes or
// several episodes of the element share tells none apart, also when all but
// one of them are found).
// Else the lone episode of a real number and the lone stored episode of that
// number are the same episode, whatever their titles and whatever the joined
// ID of that number names; where no episode is stored under the number, the
// one under its joined ID is. An episode whose ID of that form names another
// stored episode of the series takes neither the lone stored episode of its
// number nor one that only a text of the number's stored episodes picks
// out: the ID and the number tell of two episodes (two renumbered episodes
// back under their old numbers with their old titles, one cast for all),
// and it arrives as an episode of its own. Nothing is handed on by
// elimination: a stored episode not found stays as it is, and finds its
// episode again when a later file brings it back. A stored episode whose own
// ID, or the ID it was made for, another episode of the element carries is
// not taken by its number alone, nor by a text only its number's stored
// episodes tell apart: that episode's titles and cast did not decide, but
// the ID tells of it. A stored episode found so keeps its ID, and is found
// the same way by the next import. So importing a
// file again updates the same rows and never moves one episode's data onto
// another's row, and a file imported after another (with IDs or without)
// puts each episode back on its own row. What is not found arrives as an
// episode of its own: under the "EpisodeID" the element gives it when no
// episode or profile has that ID and no other episode of the element carries
// it, else under the joined ID, or with "_2", "_3" ... when another episode
// has it or another episode of the element carries it. A new row under
// another ID than the element's (the ID names another stored episode whose
// titles and cast did not decide, or is taken) keeps the element's ID in
// MetaInfo ("SourceEpisodeID"), as does one whose episode gives a
// "SourceEpisodeID": a later revision finds that row where the row its ID
// names is not the episode by titles and cast, so the episode is set apart
// once, whatever revisions follow. The kept ID goes with the
// row (removal, "Delete all TV data"), through the database dump and the
// collection's own file.
// One transaction: a missing required element or a failing statement leaves
// the series as it was, false with the reason in *reason (shown when reason is
// nullptr). The caller shows the progress window; this adds one line per
// series and one sub line per season.
bool ImportTVSeries(const XmlNode& series, bool localised, QString* reason = nullptr);
