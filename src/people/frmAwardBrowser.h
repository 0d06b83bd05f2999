#pragma once
// The award window in two modes. Browse mode ("Award Browser"): a small tool
// window with the award and year lists; a chosen year goes to the main
// window's awards pane. Edit mode ("Award Editor"): the tree of one award year
// with the commands that change it and write it back whole.
//
// The rules behind the commands (node kinds, buttons per node, roles, song
// quotes, the save) are plain functions in AwardEditing; this window holds the
// controls and runs them.
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/Db.h"
#include "platform/Prompts.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct TreeButtonState;

class frmAwardBrowser : public QWidget {
  Q_OBJECT
 public:
  // What browse mode does with a chosen award year (fill the main window's pane).
  using ShowAwardYear = std::function<void(const QString& award, const QString& year)>;
  explicit frmAwardBrowser(QWidget* owner = nullptr, ShowAwardYear showYear = {});
  ~frmAwardBrowser() override;

  // Called before the window is shown; the lists are filled when it is first shown.
  void SetBrowseMode(bool flag);
  bool BrowseMode() const { return browseMode_; }

  // The commands of the buttons, keys and context menu.
  void AddAward();
  void AddYear();
  void RemoveAward();
  void RemoveYear();
  void SaveAwardToFile();
  void AddCategory();
  void AddMovie();
  void AddPerson();
  void AddSong();
  void AddFunction();
  void RemoveNode();
  // Starts editing the selected node's text (not for a won or nominated group).
  void RenameNode();
  void ReloadAwardTree();
  void EnableTreeButtons(QTreeWidgetItem* node);
  void DisableTreeButtons();
  // Yes (saved or nothing to save), No (changes dropped) or Cancel.
  MsgResult AskSaveChanges();
  // Writes the loaded award year back; false when nothing is loaded or the
  // save failed (then the user is told why and the tree stays unsaved).
  bool SaveAwardTree();

  bool TreeSaved() const { return treeSaved_; }
  const QString& LoadedAward() const { return loadedAward_; }
  const QString& LoadedYear() const { return loadedYear_; }

  QComboBox* comboAwards() const { return comboAwards_; }
  QComboBox* comboYears() const { return comboYears_; }
  QTreeWidget* treeAwards() const { return tree_; }
  QLineEdit* textMovieYear() const { return textMovieYear_; }
  QCheckBox* checkAlwaysOnTop() const { return checkAlwaysOnTop_; }
  QMenu* contextMenu() const { return mContext_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void loadWindow();
  void awardChosen();
  void yearChosen();
  void applyButtons(const TreeButtonState& s);
  // The state of an award or year without a tree: nothing to act on.
  void showNoTree(bool emptyYears);
  // Deletes the rows of combo's current entry (sql with params) and drops the
  // entry: the first one left is chosen, else no tree is shown (no years
  // either when the last award went). A refusal is shown as failure.
  void removeCurrent(QComboBox* combo, const QString& sql, const DbParams& params, const QString& failure);
  void layoutEditMode();
  QTreeWidgetItem* selected() const;
  QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text, const QString& tag,
                           const QColor& colour, bool bold);
  // Selects a node just added (its parent expanded); the tree has changed.
  void selectAdded(QTreeWidgetItem* node);
  QString nextKey();
  void renamed(const QModelIndex& index, const QString& text);
  void movieYearEdited(const QString& text);
  // Shows a database failure; false.
  bool failed(const QString& what, const QString& reason);

  bool browseMode_ = false;
  bool loaded_ = false;
  int nodeCounter_ = 0;
  bool treeSaved_ = true;
  bool switchCancelled_ = false;
  QString loadedAward_;
  QString loadedYear_;
  QString loadedDatabase_;  // the collection the tree was read from
  int handledKey_ = 0;  // a key the tree acted on when pressed; its release is the tree's too
  ShowAwardYear showYear_;

  QComboBox* comboAwards_;
  QComboBox* comboYears_;
  QTreeWidget* tree_;
  QGroupBox* frameAddAward_;
  QPushButton *cbAddAward_, *cbAddYear_, *cbRemoveYear_, *cbRemoveAward_;
  QGroupBox* frameMovieYear_;
  QLineEdit* textMovieYear_;
  QGroupBox* frameTreeEdit_;
  QPushButton *cbAddCategory_, *cbAddMovie_, *cbAddPerson_, *cbAddSong_, *cbRemoveNode_;
  QPushButton *cbSave_, *cbSaveToFile_, *cbDone_;
  QCheckBox* checkAlwaysOnTop_;
  QMenu* mContext_;
  QAction *mAddMovie_, *mAddPerson_, *mAddFunction_, *mAddSong_, *mdash_, *mRemoveNode_;
};
