#pragma once
// The program's own folder chooser: the ready volumes and their folders as a
// tree (sub-folders read when a folder is opened), a text box for typing a
// path, New Folder, OK and Cancel. CurrentFolder is the folder in and out:
// the chosen folder with a trailing "/" after OK, "" after Cancel.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmBrowseFolder : public QDialog {
  Q_OBJECT
 public:
  explicit frmBrowseFolder(QWidget* owner = nullptr);

  QString CurrentFolder() const { return currentFolder_; }
  // Stores the folder (with "/" appended) and, when it exists, opens the tree
  // down to it and selects it.
  void setCurrentFolder(const QString& path);

  QTreeWidget* treeFolders() const { return tree_; }
  QLineEdit* textFolder() const { return text_; }
  QPushButton* cbNewFolder() const { return newFolder_; }
  QPushButton* cbOK() const { return ok_; }
  QPushButton* cbCancel() const { return cancel_; }

  // Loads the sub-folders of node once and expands it; a folder that cannot
  // be read is reported (title "GetFolders") and the node stays closed.
  void GetFolders(QTreeWidgetItem* node);
  QTreeWidgetItem* nodeFor(const QString& key) const;
  void NewFolder();
  void OK();

 protected:
  void reject() override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QString currentFolder_;
  QTreeWidget* tree_;
  QLineEdit* text_;
  QPushButton* newFolder_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool settingText_ = false;
};

// Shows the picker modally and returns the chosen folder ("" after Cancel).
QString BrowseFolder(const QString& title, const QString& startFolder, QWidget* owner);
// Makes the program's prompts show this dialog for folder choices.
void InstallFolderPicker();
