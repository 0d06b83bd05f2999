#pragma once
// The headshot import wizard: each new image of a source folder beside the
// headshot of its name in the headshot folder, to copy it over that headshot,
// add it as an alternative or make a shown alternative the primary, with an
// optional second copy into another folder. One per program, modeless, owned
// by the main window; the drop box and the batch tools reach it through
// CompareWindow().
#include <QPointer>
#include <QWidget>
#include <functional>

#include "headshots/WizardWork.h"
#include "headshots/frmDropBox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmCompare : public QWidget {
  Q_OBJECT
 public:
  explicit frmCompare(QWidget* owner = nullptr);
  ~frmCompare() override;

  // Re-reads the list from the disk and sets the count text.
  void UpdateSourceImageList();
  // Copies a source image of the list as targetName or its next free
  // alternative (the additional copy too); 0 for the primary, else the
  // alternative's number. Raises FileError.
  int CopyAlternative(const QString& targetName, const QString& sourceFile);
  // Shows a source image beside its headshot.
  void LoadImage(const QString& file);
  void EnableEditMode(bool enable);

  QString SourcePath() const { return sourcePath_; }
  QString HeadshotName() const { return headshotName_; }
  int NextAlternative() const { return nextAlternative_; }
  QString ImageEditor() const { return imageEditor_; }

  QPushButton* cbMakePrimary() const { return cbMakePrimary_; }
  QPushButton* cbCopyImage() const { return cbCopyImage_; }
  QPushButton* cbCopyAlternative() const { return cbCopyAlternative_; }
  QPushButton* cbEditImage() const { return cbEditImage_; }
  QPushButton* cbOpenImage() const { return cbOpenImage_; }
  QPushButton* cbReload() const { return cbReload_; }
  QPushButton* cbSetSourcePath() const { return cbSetSourcePath_; }
  QPushButton* cbDropBox() const { return cbDropBox_; }
  QPushButton* cbMore() const { return cbMore_; }
  QPushButton* cbExit() const { return cbExit_; }
  QLabel* picExisting() const { return picExisting_; }
  QLabel* picNew() const { return picNew_; }
  QLabel* labelImageSizeExisting() const { return sizeExisting_; }
  QLabel* labelImageSizeNew() const { return sizeNew_; }
  QLabel* labelImageCount() const { return labelCount_; }
  QLabel* labelEditorName() const { return labelEditorName_; }
  QLabel* labelClickHere() const { return labelClickHere_; }
  QCheckBox* checkNoResizeLeft() const { return noResizeLeft_; }
  QCheckBox* checkNoResizeRight() const { return noResizeRight_; }
  QCheckBox* checkAlsoCopyTo() const { return alsoCopy_; }
  QLineEdit* textCopyFolder() const { return textCopyFolder_; }
  QListWidget* FileListImages() const { return list_; }
  frmDropBox* dropBox() const { return dropBox_.data(); }

 signals:
  // A new source folder is shown (the batch tools follow it).
  void SourcePathChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QString entry() const;  // the list's current file name, "" when none
  QString entryPath() const;
  WizardFolders folders() const;
  // The folders with the shown image's own folder as the source.
  WizardFolders shownFolders() const;
  // Empties both pictures and their sizes and disables the copy commands.
  void showNoImage();
  void showPicture(QLabel* box, QLabel* sizeLabel, const QString& file, bool fit);
  // Shows a headshot (or the free name of one) on the left and keeps its
  // stamp, taken before it is read, for the copy commands' check.
  void showExisting(const QString& file, bool fit);
  // The file "<< Copy Image" writes: the headshot or alternative shown.
  QString copyTarget() const;
  void entryClicked();
  void browseAlternatives();
  void copyImage();
  void copyAsAlternative();
  void makePrimary();
  void deleteSelected();
  void setSourceFolder();
  void setAdditionalCopyFolder();
  void alsoCopyTicked(bool ticked);
  void setImageEditor();
  void editImage();
  void openImage();
  void reloadImage();
  void openDropBox();
  void failed(const QString& title, const QString& text);
  // Says once that the folder of "also copy to..." is gone, while it is.
  void tellMissingAdditionalFolder();

  QString sourcePath_, headshotName_, currentSourceImage_;
  // The source image shown on the right (full path), "" when none: the copy
  // commands write this file, not whatever the list's current entry is now.
  QString shownSource_;
  // The headshot file shown on the left (or the free name) and its stamp
  // when it was shown: the copy writes over nothing else unasked.
  QString shownTarget_;
  FileStamp shownTargetStamp_;
  QString additionalCopyFolder_, imageEditor_;
  bool askOnDelete_ = true;
  bool additionalGoneTold_ = false;  // the user knows the additional folder is gone
  bool mouseOnList_ = false;  // a mouse button is down on the list
  int nextAlternative_ = 1;

  QLabel *labelExisting_, *sizeExisting_, *picExisting_, *labelNew_, *sizeNew_, *picNew_, *labelCount_;
  QLabel *labelEditor_, *labelEditorName_, *labelClickHere_;
  QPushButton *cbMakePrimary_, *cbCopyImage_, *cbCopyAlternative_, *cbEditImage_, *cbOpenImage_, *cbReload_;
  QPushButton *cbSetSourcePath_, *cbDropBox_, *cbMore_, *cbExit_;
  QCheckBox *noResizeLeft_, *noResizeRight_, *alsoCopy_;
  QLineEdit* textCopyFolder_;
  QListWidget* list_;
  QPointer<frmDropBox> dropBox_;
};

// The wizard window while it is open, else nullptr.
frmCompare* CompareWindow();
// Tools > "Headshot Import Wizard...": shows the wizard (made when closed,
// brought to the front when open), owned by owner.
frmCompare* ShowHeadshotWizard(QWidget* owner);
