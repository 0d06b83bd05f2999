#pragma once
// Which title a profile, series or episode shows and sorts by, and the caption
// texts the main window shows for the current record. Routines that take a
// recordset read its current row, and only the columns their path needs, so the
// profile routines also serve TVSeries rows when the custom title and the
// description are left out.
#include <QString>

class Recordset;

// The display title under fixed choices (the collection file writers and the
// HTML export pass their own).
QString FormatProfileTitle(const Recordset& rs, bool useOriginal, bool useCustom, bool withDescription);
// FormatProfileTitle under the main window's View menu choices.
QString GetProfileTitle(const Recordset& rs, bool noCustomTitle, bool withDescription);
QString FormatSortTitle(const Recordset& rs, bool useOriginal, bool useCustom);
QString GetProfileSortTitle(const Recordset& rs, bool noCustomTitle);
// "* " + the original title when only that is known.
QString GetEpisodeTitle(const Recordset& rs);
// "Title/Original/Custom (Year) - Medium".
QString GetProfileListText(const Recordset& rs);
// "Title/Original (Year)".
QString GetEpisodeListText(const Recordset& rs);
// Sets the main window's caption to caption + " (first-last)" airing years of the series.
void GetSeriesYears(const QString& seriesId, const QString& caption);
// The years text GetSeriesYears appends: "", " (1999)" or " (1995-2001)".
QString SeriesYearsText(const QString& seriesId);
