#pragma once
// The headshot import wizard's batch tools ("More"): the three renaming tools
// on the source folder, the removal of source images the headshot folder
// already holds, and copying every source image across.
#include <QPointer>
#include <QWidget>

class QPushButton;
class frmCompare;

class frmComparerTools : public QWidget {
  Q_OBJECT
 public:
  explicit frmComparerTools(frmCompare* wizard);

  QString SourcePath() const { return sourcePath_; }
  QPushButton* cbRemoveIdenticals() const { return cbRemoveIdenticals_; }
  QPushButton* cbRemoveTrailingSpaces() const { return cbRemoveTrailingSpaces_; }
  QPushButton* cbRenameAlternatives() const { return cbRenameAlternatives_; }
  QPushButton* cbRenameAliase() const { return cbRenameAliase_; }
  QPushButton* cbCopyAllAlternative() const { return cbCopyAllAlternative_; }
  QPushButton* cbCopyWhereNone() const { return cbCopyWhereNone_; }
  QPushButton* cbClose() const { return cbClose_; }

  void CopyAll(bool onlyWhereNone);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  template <typename Tool>
  void runRenameTool(Tool tool);
  void removeIdenticals();
  void refreshWizard();
  // Tells the user and answers true when the source folder is (inside) the
  // headshot folder: the batch tools never work there.
  bool sourceRefused();

  QPointer<frmCompare> wizard_;
  QString sourcePath_;
  QPushButton *cbRemoveIdenticals_, *cbRemoveTrailingSpaces_, *cbRenameAlternatives_, *cbRenameAliase_;
  QPushButton *cbCopyAllAlternative_, *cbCopyWhereNone_, *cbClose_;
};

// Shows the tools window of the wizard (made when closed, else brought to the
// front). It stays open when the wizard closes.
frmComparerTools* ShowComparerTools(frmCompare* wizard);
frmComparerTools* ComparerToolsWindow();
