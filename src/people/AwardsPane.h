#pragma once
// The main window's awards pane (labelAwards over treeAwards): the awards of
// the title, episode or person on display as a tree, the drill-down on a
// click and the copies of the rows behind the tree.
//
// The tree builds, the person query and the click rules are plain functions;
// AwardsPane holds the two widgets and runs them.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "database/AwardTree.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class Recordset;

// Rebuilds tree with the awards of a title or episode: award, won and
// nominated groups, categories (" (year)" unless year 0), song or episode
// titles and nominees; empty groups removed, every node expanded.
void BuildTitleAwardTree(QTreeWidget* tree, const std::vector<AwardRow>& rows);
// The same for a person: categories always with " (year)", then the title
// (tag "Movie|" and its year) unless "[no specific film title]".
void BuildPersonAwardTree(QTreeWidget* tree, const std::vector<AwardRow>& rows);

// The awards whose nominee text holds the name; with a birth year (not 0)
// first those that name "name (year)", the name alone when they give none.
// The name is bound and LIKE's wildcards in it match only themselves.
std::vector<AwardRow> QueryPersonAwards(const QString& name, const QString& birthYear);

// What a click on a node of the pane asks for.
struct AwardClick {
  enum Kind { None, Person, AwardYear, Title } kind = None;
  QString name;       // Person: the name to search; Title: the title
  QString year;       // Person: a role or birth year ("0" for none); AwardYear and Title: the year
  QString award;      // AwardYear: the award
  QString category;   // AwardYear: the category to bring into view
  bool askForName = false;  // Person: the text joins several names, the user edits it first
  QString editText;         // Person: what the edit offers
};
AwardClick ClassifyAwardClick(const QTreeWidgetItem* item);

// The columns and rows of the kept awards as text (Won as "True"/"False").
QStringList AwardColumns();
QList<QStringList> AwardRowsAsText(const std::vector<AwardRow>& rows);

class AwardsPane : public QObject {
  Q_OBJECT
 public:
  AwardsPane(QLabel* label, QTreeWidget* tree, QObject* parent = nullptr);

  // The awards of a title (an empty title only clears the pane); keeps them.
  void GetAwards(const QString& title, const QString& year);
  // The awards of an episode (the series title and the episode title found in
  // the nominees); the rows kept before stay kept.
  void GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle);
  // The awards of a person (its common name); keeps them.
  void FindAwardsForActor(const QString& name, const QString& birthYear);
  // The drill-down of a click on a node.
  void NodeClicked(QTreeWidgetItem* item);
  // The award year into the tree with the label "award from year" (award browser).
  void ShowAwardYear(const QString& award, const QString& year, const QString& category);

  // "Copy to Clipboard" and "Copy XML to Clipboard" (root "Awards") of the
  // kept rows through the main window; nothing before rows were kept.
  void CopyToClipboard();
  void CopyXMLToClipboard();

 private:
  void setLabel(const QString& text);
  QLabel* label_;
  QTreeWidget* tree_;
};
