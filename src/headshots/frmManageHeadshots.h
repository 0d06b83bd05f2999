#pragma once
// The headshot folder manager: the headshot folder's images by initial
// letter or name filter, each shown with its size; deleting, making an
// alternative the primary, removing duplicate alternatives and the three
// renaming tools on the headshot folder itself.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The images of folder matching pattern (letter case ignored), by name.
QStringList HeadshotFolderImages(const QString& folder, const QString& pattern);
// The list pattern of a filter text: text + "*.jpg", with "*" in front for a substring.
QString HeadshotFilterPattern(const QString& text, bool substring);

class frmManageHeadshots : public QWidget {
  Q_OBJECT
 public:
  explicit frmManageHeadshots(QWidget* owner = nullptr);

  void LoadImage(const QString& file);
  // Re-reads the list with the current pattern and sets the count.
  void RefreshList();

  QListWidget* listAlphabeth() const { return letters_; }
  QLineEdit* textFilter() const { return filter_; }
  QCheckBox* checkFilterSubstring() const { return substring_; }
  QListWidget* FileListImages() const { return list_; }
  QLabel* labelImageCount() const { return count_; }
  QLabel* picExisting() const { return picture_; }
  QLabel* labelImageSizeExisting() const { return size_; }
  QCheckBox* checkNoResizeLeft() const { return noResize_; }
  QPushButton* cbMakePrimary() const { return cbMakePrimary_; }
  QPushButton* cbRemoveDuplicates() const { return cbRemoveDuplicates_; }
  QPushButton* cbRemoveTrailingSpaces() const { return cbRemoveTrailingSpaces_; }
  QPushButton* cbRenameAliase() const { return cbRenameAliase_; }
  QPushButton* cbRenameAlternatives() const { return cbRenameAlternatives_; }
  QPushButton* cbExit() const { return cbExit_; }
  QString PrimaryFileName() const { return primaryFileName_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void deleteSelected();
  void makePrimary();
  void removeDuplicates();
  template <typename Tool>
  void runRenameTool(Tool tool);

  QString pattern_ = QStringLiteral("*.jpg");
  QString primaryFileName_;
  bool askOnDelete_ = true;
  QListWidget *letters_, *list_;
  QLabel *labelFilter_, *count_, *labelExisting_, *picture_, *size_;
  QLineEdit* filter_;
  QCheckBox *substring_, *noResize_;
  QPushButton *cbMakePrimary_, *cbRemoveDuplicates_, *cbRemoveTrailingSpaces_, *cbRenameAliase_, *cbRenameAlternatives_,
      *cbExit_;
};

// Tools > "Manage Headshots...": shows the manager (made when closed, else
// brought to the front), owned by owner.
frmManageHeadshots* ShowManageHeadshots(QWidget* owner);
frmManageHeadshots* ManageHeadshotsWindow();
