#pragma once
// The Cast/Crew tab: fills the cast and crew lists and the crew tree from the
// credit tables (UpdateCredits, UpdateTVCredits, UpdateCreditControls) with
// dividers, groups, marks, positions and crew categories.
#include <QObject>
#include <QString>

class frmMain;
class QTreeWidget;
class QTreeWidgetItem;
class Recordset;

// Item data role that numbers tree nodes in the order they were added.
constexpr int NodeOrderRole = 0x0100 + 2;

class CreditLists : public QObject {
  Q_OBJECT
 public:
  explicit CreditLists(frmMain& w);

  void UpdateCredits(const QString& profileId);
  void UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                       const QString& episodeId);
  // One pass over rs (to its end). clearFirst false appends; isTV marks episode credits.
  void UpdateCreditControls(Recordset& rs, bool flag, bool clearFirst, bool isTV);
  // Of person nodes with the same text only the first added stays.
  void RemoveDuplicateCredits(bool flag);
  void LoadHeadShot(const QString& name, bool reset, const QString& birthYear);

 private:
  void Fill(Recordset& rs, bool clearFirst, bool isTV);
  void ShowControls();
  bool checked(const char* item) const;

  frmMain& w_;
  qint64 nodeCounter_ = 0;
};

// Adds "N" + section + category nodes (dark green) for every category of the
// crew mapping that the tree lacks, under the node "N" + section (top level for 0).
void AddCrewTreeCategories(QTreeWidget* tree, int section, qint64* counter = nullptr);
// The node with that key, or nullptr.
QTreeWidgetItem* FindNodeByKey(QTreeWidget* tree, const QString& key);
