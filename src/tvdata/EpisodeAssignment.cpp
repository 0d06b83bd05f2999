/*
 * Reads and writes the links between a disc profile and its episodes, and computes the geometry of
 * the window that edits them. A series and season picked from the tree go to AvailableEpisodes
 * together with the IDs already assigned, so that those are left out. The lists are snapshots:
 * after AssignEpisode or UnassignEpisode they have to be read again to show the change. The layout
 * functions keep no state and work in twips; the minimum size is worked out from the same offsets
 * as the frame layout, so the two must change together.
 */
#include "tvdata/EpisodeAssignment.h"

#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "database/EpisodeOrder.h"
#include "database/TitleRules.h"
#include "platform/Collation.h"
#include "platform/Db.h"

namespace {
// A strict "less", as std::stable_sort requires: texts that compareNoCase finds equal are
// equivalent and keep their earlier order.
bool lessText(const QString& a, const QString& b) { return compareNoCase(a, b) < 0; }
}  // namespace

// The SQL order only settles ties, since the stable sort on the sort texts decides last. Seasons
// are read with a separate SeasonsOfSeries call for each series.
std::vector<SeriesTreeNode> SeriesTree() {
  Database& d = CurrentDb();
  const QString order = mainWindow().UseOriginalTitle()
                            ? QStringLiteral("OriginalSortTitle, OriginalTitle, SortTitle, Title")
                            : QStringLiteral("SortTitle, Title");
  std::vector<SeriesTreeNode> nodes;
  // The main window's sort text: an empty sort title sorts by the title.
  std::vector<QString> sortTexts;
  for (Recordset rs = d.openRecordset(QStringLiteral("SELECT * FROM TVSeries ORDER BY ") + order); !rs.eof();
       rs.moveNext()) {
    // Pushed in step with nodes: index i must mean the same series in both vectors.
    sortTexts.push_back(GetProfileSortTitle(rs, true));
    SeriesTreeNode node{rs.text(QStringLiteral("SeriesID")), GetProfileTitle(rs, true, false), {}};
    node.seasons = SeasonsOfSeries(d, node.seriesId);
    nodes.push_back(std::move(node));
  }
  // Indexes are sorted instead of nodes, because moving nodes would part them from their sort
  // texts. Texts "b", "A" give byText 1, 0.
  std::vector<size_t> byText(nodes.size());
  for (size_t i = 0; i < byText.size(); ++i) byText[i] = i;
  std::stable_sort(byText.begin(), byText.end(),
                   [&sortTexts](size_t a, size_t b) { return lessText(sortTexts[a], sortTexts[b]); });
  std::vector<SeriesTreeNode> sorted;
  sorted.reserve(nodes.size());
  // Each index occurs once in byText, so no node is moved from twice.
  for (size_t i : byText) sorted.push_back(std::move(nodes[i]));
  return sorted;
}

std::vector<EpisodeListRow> AssignedEpisodes(const QString& profileId) {
  std::vector<EpisodeListRow> rows;
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT p.EpisodeID, e.EpisodeNo, s.Title, e.EpisodeTitle, e.Season, s.OriginalTitle, "
                     "e.EpisodeOriginalTitle FROM Profile2Episodes p, Episodes e, TVSeries s "
                     "WHERE p.ProfileID = ? AND e.SeriesID = s.SeriesID AND p.EpisodeID = e.EpisodeID "
                     "ORDER BY ") +
          EpisodeOrderSql(QStringLiteral("e")) + QStringLiteral(", p.EpisodeID"),
      {profileId});
  for (; !rs.eof(); rs.moveNext())
    rows.push_back({rs.text(QStringLiteral("EpisodeID")), GetProfileTitle(rs, true, false),
                    rs.text(QStringLiteral("Season")), rs.text(QStringLiteral("EpisodeNo")), GetEpisodeTitle(rs)});
  // Sorted again because the display title may differ from the stored columns. Full ties keep the
  // query's order, which ends on EpisodeID.
  std::stable_sort(rows.begin(), rows.end(), [](const EpisodeListRow& a, const EpisodeListRow& b) {
    if (const int c = compareNoCase(a.series, b.series)) return c < 0;
    // Two series with equal display titles reach this line too, so their episodes mix by season
    // and number.
    return CompareEpisodes(a.season, a.number, b.season, b.number) < 0;
  });
  return rows;
}

std::vector<EpisodeListRow> AvailableEpisodes(const QString& seriesId, const QString& season,
                                              const QSet<QString>& assigned) {
  std::vector<EpisodeListRow> rows;
  Recordset rs = CurrentDb().openRecordset(
      QStringLiteral("SELECT EpisodeID, EpisodeNo, EpisodeTitle, EpisodeOriginalTitle FROM Episodes "
                     "WHERE SeriesID = ? AND Season = ?"),
      {seriesId, season});
  std::vector<std::pair<QString, EpisodeListRow>> numbered;  // the stored number beside its row
  for (; !rs.eof(); rs.moveNext()) {
    const QString id = rs.text(QStringLiteral("EpisodeID"));
    if (assigned.contains(id)) continue;
    const QString number = rs.text(QStringLiteral("EpisodeNo"));
    numbered.push_back({number, {id, {}, {}, number, GetEpisodeTitle(rs)}});
  }
  // The query has no ORDER BY, so the order comes from this sort.
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return CompareEpisodeNumbers(a.first, b.first) < 0; });
  for (auto& n : numbered) rows.push_back(std::move(n.second));
  return rows;
}

void AssignEpisode(const QString& profileId, const QString& episodeId) {
  CurrentDb().execute(QStringLiteral("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES (?, ?)"),
               {profileId, episodeId});
}

void UnassignEpisode(const QString& profileId, const QString& episodeId) {
  CurrentDb().execute(QStringLiteral("DELETE FROM Profile2Episodes WHERE ProfileID = ? AND EpisodeID = ?"),
               {profileId, episodeId});
}

namespace {
constexpr int kButtonGap = 100;
// The series tree takes a fifth of the window; the split bar is this wide.
constexpr double kFrameShare = 0.8;
constexpr int kSplitBar = 75;
// Each list keeps at least this much height at the smallest window.
constexpr int kMinListHeight = 600;
}  // namespace

QSize AssignWindowMinimumTwips(QSize button, QSize doneButton) {
  // The button row from the left edge of the frame to Done's right margin.
  const int row = std::max(5000, 2000 + button.width() + kButtonGap) + button.width() + kButtonGap +
                  doneButton.width() + kButtonGap;
  // Scales the row up from the frame's share to the whole window. With 1500 wide buttons and a
  // 1200 wide Done, row is 5000 + 1500 + 100 + 1200 + 100 = 7900, and 7975 / 0.8 rounds up to
  // 9969, plus 30 is 9999.
  const int width = static_cast<int>(std::ceil((row + kSplitBar) / kFrameShare)) + 30;
  // 250 above the first list (half the frame), then the buttons' row of 400
  // with the second label, then the second list.
  const int height = std::max(2 * kMinListHeight, 2 * (250 + std::max(400, button.height() + 25) + kMinListHeight));
  // The height is doubled because the first list takes half the frame. At 2500 that list ends at
  // 250 + 1250 = 1500, the second starts at 1900, and 600 remain for it.
  return QSize(width, height);
}

AssignFrameLayout ComputeAssignFrameLayout(int frameWidth, int frameHeight, int innerHeight, QSize button,
                                           QSize doneButton, QSize label) {
  AssignFrameLayout l;
  const int width = std::max(0, frameWidth);
  l.labelEpisodes = QRect(0, 50, label.width(), label.height());
  l.listEpisodes = QRect(0, 250, width, std::max(0, frameHeight / 2));
  // Uses top() + height() because QRect::bottom() is one less than that sum.
  const int buttonsTop = l.listEpisodes.top() + l.listEpisodes.height();
  l.cbAdd = QRect(l.labelEpisodes.left() + 2000, buttonsTop, button.width(), button.height());
  // Stays at 5000 until Add grows into it: a 1500 wide button needs only 3600, a 3500 wide one
  // pushes Remove to 5600.
  l.cbRemove = QRect(std::max(l.labelEpisodes.left() + 5000, l.cbAdd.left() + l.cbAdd.width() + kButtonGap), buttonsTop,
                     button.width(), button.height());
  const int afterRemove = l.cbRemove.left() + l.cbRemove.width() + kButtonGap;
  // In a frame too narrow for the row, Done keeps clear of Remove and runs past the right edge
  // instead.
  l.cbDone = QRect(std::max(afterRemove, width - doneButton.width() - kButtonGap), buttonsTop, doneButton.width(),
                   doneButton.height());
  // Counted from the top of the buttons, not their bottom: the label shares their row, in the 2000
  // twips left of Add.
  const int assignedLabelTop = buttonsTop + 200;
  l.labelAssigned = QRect(l.listEpisodes.left(), assignedLabelTop, label.width(), label.height());
  const int assignedTop = assignedLabelTop + 200;
  l.listAssigned = QRect(l.listEpisodes.left(), assignedTop, width, std::max(0, innerHeight - assignedTop));
  return l;
}

namespace {
// Each share is rounded by itself, and a negative list width gives zero widths.
std::vector<int> shares(int listWidth, std::initializer_list<double> parts) {
  std::vector<int> widths;
  for (double part : parts) widths.push_back(static_cast<int>(std::lround(std::max(0, listWidth) * part)));
  return widths;
}
}  // namespace

// The shares add up to 0.95, leaving a twentieth of the list free: 1000 gives 150 and 800.
std::vector<int> AvailableColumnWidths(int listWidth) { return shares(listWidth, {0.15, 0.8}); }
// The order of the shares is the order of the columns; together they take nine tenths of the
// width.
std::vector<int> AssignedColumnWidths(int listWidth) { return shares(listWidth, {0.25, 0.15, 0.1, 0.4}); }
