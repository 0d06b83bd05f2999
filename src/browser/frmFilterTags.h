#pragma once
// The tag filter window: every tag as a tree with check boxes, NOT, AND and
// OR; each change refills the collection list (TagFilter does the work).
#include <QWidget>
#include <functional>
#include <vector>

#include "browser/CollectionRows.h"
#include "browser/TagFilter.h"

class QCheckBox;
class QRadioButton;
class QTreeWidget;

class frmFilterTags : public QWidget {
  Q_OBJECT
 public:
  explicit frmFilterTags(QWidget* owner = nullptr);

  QTreeWidget* treeTags() const { return tree_; }
  QCheckBox* checkNOT() const { return not_; }
  QRadioButton* opAND() const { return and_; }
  QRadioButton* opOR() const { return or_; }

  // Lists the profiles of the checked tags of tree, or with singleNode of the
  // tag of its selected node.
  void UpdateCollectionList(QTreeWidget* tree, bool singleNode);
  // Where the rows go (the main window's collection list).
  std::function<void(const std::vector<CollectionRow>&)> showRows;
  // The collection type of the selected tab, and the title choices.
  std::function<ViewScope()> scope;
  // Told when the window closes.
  std::function<void()> onClosed;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QTreeWidget* tree_;
  QCheckBox* not_;
  QRadioButton* and_;
  QRadioButton* or_;
};

// The one tag filter window, created (not shown) on demand; nullptr while
// closed when create is false.
frmFilterTags* TagFilterWindow(bool create = true);
