#pragma once
// What a user sees of a window's layout: no two visible controls overlap, and
// none reaches outside the control that holds it or outside the window. The
// check reads the shown window, whatever code placed its controls.
//
// Controls are the visible widgets below the window. A widget that only holds
// others (a plain widget, frame, group box, tab or stacked page, split panel)
// is checked against its neighbours and its own children are checked in
// turn; a control of its own (button, label, edit, list, tree, combo box,
// spin box, tab bar, web pane and the like) is checked whole, its inner parts
// (scroll bars, headers, viewports) are not. Controls of no size are not seen
// and are passed over.
#include <QSize>
#include <QString>
#include <QStringList>

class QTableView;
class QTreeWidget;
class QWidget;

// The faults at the window's present size, one line each, naming controls by
// object name (else class and text): "overlap: A and B", "leaves FrameRight:
// cbRemoveEpisode", "leaves the window: cbDone", "cut caption: tabs
// \"Details\"" (a tab too narrow for its caption, which is then shown cut
// short). Empty when the layout is sound.
QStringList LayoutFaults(QWidget* window);

// The cells of a list's column whose text the user cannot read whole: the
// column, or the part of it that the list's visible area shows, is narrower
// than the text ("cut cell: listSeries # \"12115\"", each text once).
QStringList CutCells(const QTreeWidget* list, int column);
QStringList CutCells(const QTableView* list, int column);

// Shows the window, checks it at its present (default) size and at the
// smallest size it lets the user give it (a resize to 1 x 1, which the window
// bounds by its minimum size), then gives it its size back. Each fault is
// prefixed with the size it was seen at ("640x480: overlap: A and B").
QStringList LayoutFaultsAtDefaultAndSmallest(QWidget* window);

// The size the window takes when the user drags it as small as it goes.
QSize SmallestWindowSize(QWidget* window);
