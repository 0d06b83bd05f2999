#pragma once
// The episode assignment window's work without its window: which episodes a
// disc profile holds (Profile2Episodes), the series tree with its seasons,
// the two episode lists in their order and the layout of the right frame.
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// A series with its seasons in number order ("1", "2", "10", names after them).
struct SeriesTreeNode {
  QString seriesId;
  QString title;  // the display title, as the collection list shows it
  QStringList seasons;
};
// Every series ordered by the sort text the main window's list sorts by (an
// empty sort title counts as the title), series without episodes included.
std::vector<SeriesTreeNode> SeriesTree();

struct EpisodeListRow {
  QString episodeId;
  QString series;  // display title of the series (assigned list only)
  QString season;  // (assigned list only)
  QString number;  // "#": the EpisodeNo as stored
  QString title;   // GetEpisodeTitle
};
// The episodes the profile holds, ordered by series (its display title), then
// in episode order (season, then number: EpisodeOrder.h). An assignment whose
// episode or series is gone gives no row.
std::vector<EpisodeListRow> AssignedEpisodes(const QString& profileId);
// The episodes of one season that are not among assigned (IDs compared
// exactly), in episode number order.
std::vector<EpisodeListRow> AvailableEpisodes(const QString& seriesId, const QString& season,
                                              const QSet<QString>& assigned);

// Writes or removes one assignment; a pair already there (or not there) is
// passed over silently.
void AssignEpisode(const QString& profileId, const QString& episodeId);
void UnassignEpisode(const QString& profileId, const QString& episodeId);

// The right frame of the window, in twips: both lists across the frame's
// width, the available one half the frame's height tall, the buttons on a
// row below it, the assigned list down to the window's inner height. No
// height comes out negative. "Remove Assignment" never runs into "Add
// Assignment", nor "Done" (right-aligned where there is room) into either.
struct AssignFrameLayout {
  QRect labelEpisodes, listEpisodes, cbAdd, cbRemove, cbDone, labelAssigned, listAssigned;
};
AssignFrameLayout ComputeAssignFrameLayout(int frameWidth, int frameHeight, int innerHeight, QSize button,
                                           QSize doneButton, QSize label);
// The smallest window, in twips, whose right frame (four fifths of the
// window beside the series tree, less the split bar) holds the button row
// within its edges and the labels, lists and buttons one under the other.
QSize AssignWindowMinimumTwips(QSize button, QSize doneButton);
// Column widths of the two lists for their widths ("#", "Episode Title";
// "Series", "Season", "#", "Episode Title").
std::vector<int> AvailableColumnWidths(int listWidth);
std::vector<int> AssignedColumnWidths(int listWidth);
