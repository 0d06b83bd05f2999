#pragma once
// The rows of the collection browser's lists, built from the open database
// without any window: the plain and box-set nested profile list of a
// collection-type tab, the group rows of grouped views, the TV series list,
// the seasons of a series and the episode rows. The controller
// (CollectionBrowser) puts them into the main window's lists.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class Recordset;

struct CollectionRow {
  QString key;      // CollectionItemKey
  QString text;     // column 1, leading blanks as indentation
  QString tag;      // original title, else title ("OrderCategory" on group headers)
  QString toolTip;
  std::array<QString, 5> sub;  // sub-items 1 to 5 (columns "#", "SortTitle", "Year", "P.Date", "Released")
  bool header = false;         // a bold red group header without a key
};

// Column "#": a ColNo right-aligned in 5 characters; a longer one whole in a
// plain row (plain) or cut to its last 5 characters (nested and group rows).
QString ColNoText(const QString& colNo, bool plain);
// A stored date as "yyyy-mm-dd"; the no-date value 1899-12-30 gives "" (no
// list shows it). A text that is no date stays as it is.
QString ListDateText(const QString& stored);
// Column 1 of an episode row: the number up to its first "+", right-aligned
// in 3 characters; a longer number is shown whole ("12+13" -> " 12", "1001" -> "1001").
QString EpisodeNumberText(const QString& episodeNo);

// The collection types that get tabs after "All", in order, untranslated:
// with useProfilerColTypes "Owned", "Ordered", "WishList" first, then every
// other stored type (exact comparison); a Null type gets no tab.
QStringList CollectionTypeTabs(bool useProfilerColTypes);

// What the plain list shows: every profile (allTab) or those of type, with the
// further types of DbInfo "IncludeInOwned" when type is "Owned" (ownedTab);
// nested lists box-set children under their box set (any type, 5 blanks per
// level, stopping at a profile already on its path) and leaves every child out
// of the top level. Title rules follow the main window's View choices.
struct MovieListRequest {
  bool allTab = true;
  QString type;
  bool ownedTab = false;
  bool nested = true;
};
std::vector<CollectionRow> BuildMovieRows(const MovieListRequest& request);

// One group row for the profile rs stands on: key "ProfileID|group", indent
// blanks before the title (no custom title, no description); group counts on.
CollectionRow ListTitleRow(const Recordset& rs, int& group, int indent);

// The TV series rows, in the order of the sort title of the View choices.
std::vector<CollectionRow> BuildSeriesRows();
// The distinct seasons of a series, as numbers in number order, names after them.
QStringList SeasonsOf(const QString& seriesId);

struct EpisodeRow {
  QString key;     // EpisodeID
  QString number;  // EpisodeNumberText
  QString tag;     // original episode title, else the title
  QString title;   // GetEpisodeTitle
  QString season;  // the tag of the title cell
};
EpisodeRow EpisodeRowOf(const Recordset& rs);
// The episodes of one season in the order of their numbers: those starting
// with a number by its value ("7", "12+13", "100"), the others after them by text.
Recordset OpenSeasonEpisodes(const QString& seriesId, const QString& season);
