/*
 * Turns database credits into rows of the appearances list and lays out that list's columns. For a
 * person, GetAppearances asks FindAppearances, which resolves the common name, gathers its aliases
 * and runs the episode and movie queries for each form of the name; the rows then become list
 * items sorted on a hidden key column. The fills for an episode's profiles and for a box set's
 * children go through oneColumn first, which reduces the layout to one caption and empties the
 * list. The main window's AppearancesListMode remembers which layout stands, so a repeated fill of
 * the same kind keeps the columns. The tags and keys put into the items are what the click
 * handlers read later.
 */
#include "display/Appearances.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/EpisodeOrder.h"
#include "database/TitleRules.h"
#include "display/DisplayWidgets.h"
#include "platform/Collation.h"
#include "platform/Db.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmListView.h"
#include "shell/frmMain.h"

namespace {
// Text colours of the role column: green for a cast credit, light blue for a crew credit.
const QColor kCastRole(0, 192, 0), kCrewRole(128, 128, 255);

// Sorts without case as the collection list does; on the hidden sort column
// the movie rows (their key begins with a blank) come first.
class AppearanceItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the text of the column being sorted, so one item class serves the hidden key and the
  // visible columns. Texts equal without case fall back to the exact comparison, which gives "abc"
  // and "ABC" a fixed order instead of leaving them tied.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QString a = text(col), b = other.text(col);
    const bool blankA = a.startsWith(QLatin1Char(' ')), blankB = b.startsWith(QLatin1Char(' '));
    // Exactly one side begins with a blank here, and that side is the smaller one: " Zulu" (a
    // movie) sorts before "Alpha - ..." (an episode).
    if (blankA != blankB) return blankA;
    const int c = compareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
  }
};

// The text must end in a blank, because the FROM clause is appended to it directly. The title
// fields are selected for GetProfileTitle, GetProfileSortTitle and GetEpisodeTitle, which are
// handed the whole record.
const QString kEpisodeSelect = QStringLiteral(
    "SELECT s.OriginalTitle, s.Title, s.SortTitle, s.OriginalSortTitle, s.SeriesID, c.Role, c.Name, e.EpisodeTitle, "
    "e.EpisodeOriginalTitle, e.Season, e.EpisodeNo, c.IsCast, e.EpisodeID, c.BirthYear, c.IsVoice, c.IsUncredited ");
// In LIKE the underscore stands for one character of whatever kind, so this drops divider rows
// whose role begins with "[Div". It starts with a blank and AND, and so must follow an existing
// WHERE clause.
const QString kRoleNotDivider = QStringLiteral(" AND c.Role NOT LIKE '_Div%'");

// Appends the episode credits of one exact form of the name. With IncludeAssignedEpisodesOnly the
// extra join on Profile2Episodes keeps just the episodes that are assigned to a profile.
void addEpisodes(std::vector<AppearanceRow>& out, const QString& name, const QString& birthYear) {
  const QString sql =
      kEpisodeSelect +
      (IncludeAssignedEpisodesOnly
           ? QStringLiteral("FROM TVCastCrew c, TVSeries s, Episodes e, Profile2Episodes ep WHERE c.Name = ? AND "
                            "s.SeriesID = e.SeriesID AND c.EpisodeID = e.EpisodeID AND c.EpisodeID = ep.EpisodeID")
           : QStringLiteral("FROM TVCastCrew c, TVSeries s, Episodes e WHERE c.Name = ? AND s.SeriesID = e.SeriesID AND "
                            "c.EpisodeID = e.EpisodeID")) +
      kRoleNotDivider;
  for (Recordset rs = CurrentDatabase->openRecordset(sql, {name}); !rs.eof(); rs.moveNext()) {
    // The year is tested here and not in the SQL because "0" has to match NULL, an empty text and
    // "0" alike.
    if (!BirthYearMatches(birthYear, rs.value(QStringLiteral("BirthYear")))) continue;
    AppearanceRow r;
    r.isEpisode = true;
    r.isCast = rs.boolean(QStringLiteral("IsCast"));
    r.title = GetProfileTitle(rs, true, false);
    r.tag = rs.text(QStringLiteral("EpisodeID"));
    r.roleText = AppearanceRoleText(rs.text(QStringLiteral("Role")), r.isCast, rs.boolean(QStringLiteral("IsVoice")),
                                    rs.boolean(QStringLiteral("IsUncredited")));
    r.seriesId = rs.text(QStringLiteral("SeriesID"));
    r.episodeTitle = GetEpisodeTitle(rs);
    r.episodeId = rs.text(QStringLiteral("EpisodeID"));
    r.season = rs.text(QStringLiteral("Season"));
    r.creditedName = rs.text(QStringLiteral("Name"));
    // The key is series sort title, season key and episode key joined by " - ", so episodes group
    // by series and then run in season and episode order. It has no leading blank of its own,
    // unlike the key of a movie.
    r.sortKey = GetProfileSortTitle(rs, true) + QStringLiteral(" - ") + EpisodeNumberKey(r.season) +
                QStringLiteral(" - ") + EpisodeNumberKey(rs.text(QStringLiteral("EpisodeNo")));
    out.push_back(std::move(r));
  }
}

// Appends the movie credits of one exact form of the name. The episode fields of the row stay
// empty, and the click handlers recognise a movie by that empty episode title.
void addMovies(std::vector<AppearanceRow>& out, const QString& name, const QString& birthYear) {
  const QString sql = QStringLiteral(
                          "SELECT m.Title, m.SortTitle, m.OriginalSortTitle, m.CustomTitle, m.CustomSortTitle, c.ProfileID, "
                          "c.Role, c.Name, m.OriginalTitle, c.IsCast, c.BirthYear, c.IsVoice, c.IsUncredited "
                          "FROM CastCrew c, Profiles m WHERE c.Name = ? AND c.ProfileID = m.ProfileID") +
                      kRoleNotDivider;
  for (Recordset rs = CurrentDatabase->openRecordset(sql, {name}); !rs.eof(); rs.moveNext()) {
    if (!BirthYearMatches(birthYear, rs.value(QStringLiteral("BirthYear")))) continue;
    AppearanceRow r;
    r.isCast = rs.boolean(QStringLiteral("IsCast"));
    r.title = GetProfileTitle(rs, false, false);
    r.tag = rs.text(QStringLiteral("ProfileID"));
    r.roleText = AppearanceRoleText(rs.text(QStringLiteral("Role")), r.isCast, rs.boolean(QStringLiteral("IsVoice")),
                                    rs.boolean(QStringLiteral("IsUncredited")));
    r.creditedName = rs.text(QStringLiteral("Name"));
    // The leading blank is what AppearanceItem looks for to place movies ahead of episodes;
    // without it both kinds would mix by title.
    r.sortKey = QLatin1Char(' ') + GetProfileSortTitle(rs, false);
    out.push_back(std::move(r));
  }
}

QStringList validOrder(const QStringList& stored) {
  // Four whole numbers 1-5; anything else counts as the default order.
  if (stored.size() != 4) return {"1", "2", "3", "4"};
  for (const QString& s : stored) {
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    // One bad entry rejects the whole order: {"2", "1", "6", "4"} gives the default, while {"2",
    // "1", "4", "3"} passes unchanged.
    if (!ok || n < 1 || n > 5) return {"1", "2", "3", "4"};
  }
  return stored;
}

// Prepares the main list for a one-column fill and leaves it empty. The layout is rebuilt when the
// mode differs from the one standing, so showing another episode or box set keeps the present
// column.
void oneColumn(frmMain& w, int mode, const char* caption) {
  QTreeWidget* list = w.ui().listAppearences;
  if (w.AppearancesListMode != mode) {
    w.ClearAppearences(list);
    list->setHeaderLabels({Translate(QString::fromLatin1(caption))});
    list->setColumnWidth(0, PixelsFromTwips(0.9 * WidthTwips(list)));
    // The one column takes the list's width whenever it is laid out.
    list->header()->setStretchLastSection(true);
  }
  w.AppearancesListMode = mode;
  // A screen reader reads the list by what it shows now ("Boxset Childs").
  list->setAccessibleName(Translate(QString::fromLatin1(caption)));
  list->clear();
}
}  // namespace

// A cast role is shown as stored, while a crew role goes through Translate. Example: cast role
// "Narrator" with both marks gives "Narrator (voice) (uncredited)" in the untranslated language.
// With an empty role the mark would begin with a blank, which the final trim removes.
QString AppearanceRoleText(const QString& role, bool isCast, bool isVoice, bool isUncredited) {
  QString text = isCast ? role : Translate(role);
  if (isCast && isVoice) text += QLatin1Char(' ') + Translate(QStringLiteral("(voice)"));
  if (isUncredited) text += QLatin1Char(' ') + Translate(QStringLiteral("(uncredited)"));
  return text.trimmed();
}

bool BirthYearMatches(const QString& asked, const QVariant& stored) {
  const QString r = stored.isNull() ? QString() : stored.toString();
  // Asked "0" accepts NULL, empty and "0". A year such as "1950" needs the same text, so a credit
  // stored without a year does not match it.
  if (asked == QLatin1String("0")) return r.isEmpty() || r == QLatin1String("0");
  return r == asked;
}

std::vector<AppearanceRow> FindAppearances(const QString& name, const QString& birthYear) {
  std::vector<AppearanceRow> out;
  if (name.isEmpty() || !CurrentDatabase || (!IncludeTV && !IncludeMovies)) return out;
  bool ok = false;
  const int year = birthYear.toInt(&ok);
  // Text that is not a number counts as year 0 for this lookup, while BirthYearMatches still
  // compares the original text.
  const QString common = GetCommonName(name, ok ? year : 0);
  QStringList aliases;
  for (Recordset rs = CurrentDatabase->openRecordset(QStringLiteral("SELECT DISTINCT AliasName FROM Alias WHERE CommonName = ?"),
                                                     {common});
       !rs.eof(); rs.moveNext()) {
    const QString alias = rs.text(QStringLiteral("AliasName"));
    // The common name is searched separately below, so an alias that differs from it merely in
    // case is left out; otherwise its credits could be listed twice.
    if (alias.compare(common, Qt::CaseInsensitive) != 0 && compareNoCase(alias, common) != 0) aliases << alias;
  }
  if (IncludeTV) {
    addEpisodes(out, common, birthYear);
    for (const QString& a : aliases) addEpisodes(out, a, birthYear);
  }
  if (IncludeMovies) {
    addMovies(out, common, birthYear);
    for (const QString& a : aliases) addMovies(out, a, birthYear);
  }
  return out;
}

Appearances::Appearances(frmMain& w) : QObject(&w), w_(w) { setObjectName(QStringLiteral("Appearances")); }

void Appearances::GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list, bool inMainWindow) {
  TraceLog(QStringLiteral("GetAppearances(%1, %2, ListView , %3)")
               .arg(name, birthYear, inMainWindow ? QStringLiteral("True") : QStringLiteral("False")),
           TraceLevel::Enter);
  if (!list) list = w_.ui().listAppearences;
  // Leaves before the list is hidden or cleared, so whatever it showed stays in place.
  if (name.isEmpty() || (!IncludeTV && !IncludeMovies)) return;
  list->hide();
  // Automatic sorting has to be off while rows are added; the one sort at the end puts them in
  // order.
  StopAutoSort(list);
  try {
    QHeaderView* header = list->header();
    // The five columns already stand in the main list, so they are kept as the user arranged them
    // and their positions are noted, counted from 1. If Role was dragged to the front, the order
    // becomes 2, 1, 3, 4.
    if (inMainWindow && w_.AppearancesListMode == 1 && list->columnCount() == 5) {
      QStringList order;
      for (int i = 0; i < 4; ++i) order << QString::number(header->visualIndex(i) + 1);
      w_.AppearancesColumnOrder = order;
    } else {
      if (!inMainWindow) {
        if (frmListView* window = ListViewWindow(true)) window->show();
      }
      w_.ClearAppearences(list);
      list->setHeaderLabels({Translate(QStringLiteral("Movie/Series")), Translate(QStringLiteral("Role")),
                             Translate(QStringLiteral("Episode Title")), Translate(QStringLiteral("Credited as")),
                             QStringLiteral("Sort")});
      const int width = PixelsFromTwips(WidthTwips(list) * 0.98 / 4);
      for (int i = 0; i < 4; ++i) list->setColumnWidth(i, width);
      list->setColumnWidth(4, 0);
      list->setColumnHidden(4, true);
      // Must come before the loop below, which indexes four entries and converts each to a number
      // without further checks.
      w_.AppearancesColumnOrder = validOrder(w_.AppearancesColumnOrder);
      // Moves each column to its stored place, from 1-based to 0-based. With 2, 1, 3, 4 column 0
      // goes to place 1, which pushes column 1 to place 0, where the next step leaves it.
      for (int i = 0; i < 4; ++i) header->moveSection(header->visualIndex(i), w_.AppearancesColumnOrder[i].toInt() - 1);
    }
    list->clear();
    if (inMainWindow) {
      w_.AppearancesListMode = 1;
      list->setAccessibleName(Translate(QStringLiteral("Appearances")));
    }
    const std::vector<AppearanceRow> rows = FindAppearances(name, birthYear);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(rows.size()));
    for (const AppearanceRow& r : rows) {
      auto* item = new AppearanceItem;
      item->setText(0, r.title);
      item->setToolTip(0, PlainToolTip(r.title));
      item->setData(0, NodeTagRole, r.tag);
      item->setText(1, r.roleText);
      item->setToolTip(1, PlainToolTip(r.roleText));
      item->setForeground(1, r.isCast ? kCastRole : kCrewRole);
      item->setText(2, r.episodeTitle);
      item->setText(3, r.creditedName);
      item->setToolTip(3, PlainToolTip(r.creditedName));
      item->setData(3, NodeTagRole, r.isEpisode ? QStringLiteral("Episode") : QStringLiteral("Movie"));
      item->setText(4, r.sortKey);
      if (r.isEpisode) {
        // Only episodes carry these keys. A double click reads the series ID, season and episode
        // ID back from exactly these columns and roles.
        item->setData(1, NodeKeyRole, r.seriesId);
        item->setToolTip(2, PlainToolTip(r.episodeTitle));
        item->setData(2, NodeKeyRole, r.episodeId);
        item->setData(2, NodeTagRole, r.season);
      }
      items << item;
    }
    list->addTopLevelItems(items);
  } catch (const std::exception& e) {
    TraceLog(QStringLiteral("GetAppearances: ") + QString::fromUtf8(e.what()), TraceLevel::Error);
  }
  // Shown and sorted on every exit, also after a failure.
  list->sortItems(4, Qt::AscendingOrder);
  list->header()->setSortIndicator(4, Qt::AscendingOrder);
  // The header click handler flips this value, so the first click after a fill sorts descending,
  // whichever column is clicked.
  list->setProperty(kAppearancesOrder, int(Qt::AscendingOrder));
  list->show();
}

void Appearances::GetEpisodeProfiles(const QString& episodeId) {
  TraceLog(QStringLiteral("GetEpisodeProfiles(%1)").arg(episodeId), TraceLevel::Enter);
  // Runs before the database test, so without an open database the list is left empty instead of
  // showing older rows.
  oneColumn(w_, 3, "Included in Profile");
  if (!CurrentDatabase) return;
  QTreeWidget* list = w_.ui().listAppearences;
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT p.ProfileID, m.Title, m.OriginalTitle, m.CustomTitle FROM Profile2Episodes p, Profiles m "
                          "WHERE p.EpisodeID = ? AND p.ProfileID = m.ProfileID"),
           {episodeId});
       !rs.eof(); rs.moveNext()) {
    auto* row = new AppearanceItem(list);
    row->setText(0, GetProfileTitle(rs, false, false));
    row->setToolTip(0, PlainToolTip(row->text(0)));
    row->setData(0, NodeTagRole, rs.text(QStringLiteral("ProfileID")));
  }
}

void Appearances::GetBoxsetProfiles(const QString& boxSetId) {
  TraceLog(QStringLiteral("GetBoxsetProfiles(%1)").arg(boxSetId), TraceLevel::Enter);
  oneColumn(w_, 4, "Boxset Childs");
  if (!CurrentDatabase) return;
  const QString custom = w_.UseCustomTitle() ? QStringLiteral("WHEN m.CustomSortTitle <> '' THEN m.CustomSortTitle "
                                                              "WHEN m.CustomTitle <> '' THEN m.CustomTitle ")
                                             : QString();
  const QString original = w_.UseOriginalTitle() ? QStringLiteral("WHEN m.OriginalSortTitle <> '' THEN m.OriginalSortTitle "
                                                                  "WHEN m.OriginalTitle <> '' THEN m.OriginalTitle ")
                                                 : QString();
  // Picks the first title that is not empty, in the order custom, original, normal, and within
  // each pair the sort title first. A NULL field fails its test and falls through to the next one.
  // With both options off, just SortTitle and Title are tried.
  const QString sortExpr = QStringLiteral("CASE ") + custom + original +
                           QStringLiteral("WHEN m.SortTitle <> '' THEN m.SortTitle WHEN m.Title <> '' THEN m.Title END");
  QTreeWidget* list = w_.ui().listAppearences;
  for (Recordset rs = CurrentDatabase->openRecordset(
           QStringLiteral("SELECT ") + sortExpr +
               QStringLiteral(" AS RealSort, b.ChildID, m.Title, m.OriginalTitle, m.CustomTitle FROM BoxSet b, Profiles m "
                              "WHERE b.BoxSetID = ? AND b.ChildID = m.ProfileID ORDER BY 1 COLLATE NOCASE"),
           {boxSetId});
       !rs.eof(); rs.moveNext()) {
    auto* row = new AppearanceItem(list);
    row->setText(0, GetProfileTitle(rs, false, false));
    row->setToolTip(0, PlainToolTip(row->text(0)));
    // The child's ProfileID goes into the same tag as in the other layouts, so the click handlers
    // can read a profile from column 0 in each of them.
    row->setData(0, NodeTagRole, rs.text(QStringLiteral("ChildID")));
  }
}
