#pragma once
// The nominee text of the Awards table and the tree of one award and year that
// the awards pane, the award browser and the award editor show.
//
// Every node keeps its key in column 0 under KeyRole and its tag under TagRole.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <Qt>
#include <vector>

class Recordset;

class QTreeWidget;
class QTreeWidgetItem;

constexpr int AwardKeyRole = Qt::UserRole;
constexpr int AwardTagRole = Qt::UserRole + 1;

// The literal that stands in MovieTitle for a nomination without a film.
inline const QString kNoSpecificFilmTitle = QStringLiteral("[no specific film title]");

// The entries of a nominee text, in order. ", Jr" and ", Sr" stay with the name;
// ", ", "; ", " & ", " and " and "," separate entries.
QStringList SplitNominees(const QString& nominees);

// One row of Awards as the last fill read it.
struct AwardRow {
  QString award;
  int year = 0;
  QString category;
  QString movieTitle;
  bool won = false;
  QString nominee;
  QVariant movieYear;
};
// The rows of a recordset of Awards (every column), from its current row on.
std::vector<AwardRow> ReadAwardRows(Recordset& rs);
// The awards last shown in the main window's awards tree.
inline std::vector<AwardRow> AwardsRecordset;

// Fills tree with every nomination of the award and year (year must be a whole
// number; anything else gives an empty tree). category names the category to
// bring into view ("" for none); removeEmpty drops result nodes without children.
void FillAwardTree(const QString& award, const QString& year, const QString& category, QTreeWidget* tree,
                   bool removeEmpty);

// Adds a node under parent (a top-level node of tree when parent is null):
// its text, key and tag (each left unset when null), text colour (when valid)
// and bold face.
QTreeWidgetItem* AddAwardNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text,
                              const QString& tag, const QColor& colour = QColor(), bool bold = false);

// The node with that key, or nullptr.
QTreeWidgetItem* FindAwardNode(QTreeWidget* tree, const QString& key);
