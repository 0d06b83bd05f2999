#pragma once
// The crew role mapping editor: categories with their roles in a tree; the
// user adds, renames, moves (by command or by dragging) and removes them, and
// on closing decides whether the changed mapping is stored.
#include <QDialog>
#include <QTreeWidget>
#include <functional>

#include "editors/CrewMappingEditing.h"

class QAction;
class QMenu;

// The tree of the editor: drops come only from itself and are handed to the
// window, which rebuilds the tree; a drop from elsewhere is ignored.
class CrewCategoryTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CrewCategoryTree(QWidget* parent);
  std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onDrop;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};

class frmEditCrewCats : public QDialog {
  Q_OBJECT
 public:
  explicit frmEditCrewCats(QWidget* owner);

  QTreeWidget* treeCats() const { return treeCats_; }
  QMenu* mTreeTools() const { return mTreeTools_; }
  QAction* mAddCrewType() const { return mAddCrewType_; }
  QAction* mAddCat() const { return mAddCat_; }
  QAction* mMoveCrewType() const { return mMoveCrewType_; }
  QAction* mRemove() const { return mRemove_; }
  const CrewMappingTree& mapping() const { return tree_; }
  bool isChanged() const { return changed_; }

  void AddCategory();
  void AddCrewType();
  void MoveCrewType();
  void RemoveNode();
  // The drop of one node onto another (as a drag inside the tree ends).
  void DropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
  // Enables the popup's items for the selection (as a right click does).
  void UpdateMenu();

  void done(int result) override;

 private:
  void FillCrewTree(CrewNodeRef select);
  CrewNodeRef refOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* itemOf(CrewNodeRef ref) const;
  CrewNodeRef selection() const;
  void renamed(QTreeWidgetItem* item);
  bool refuseName(const QString& name);

  CrewMappingTree tree_;
  bool changed_ = false;
  int filling_ = 0;
  bool finished_ = false;
  CrewCategoryTree* treeCats_;
  QMenu* mTreeTools_;
  QAction *mAddCrewType_, *mAddCat_, *mMoveCrewType_, *mRemove_;
};
