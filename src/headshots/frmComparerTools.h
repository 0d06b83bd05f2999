#pragma once
// The headshot import wizard's batch tools ("More"): the three renaming tools
// on the source folder, the removal of source images the headshot folder
// already holds, and copying every source image across. The tools always work
// on the folder the wizard shows at the moment of the click (a new source
// chosen in the wizard is followed at once) and their questions name it;
// while no wizard is open or it has no source folder, the commands are off.
#include <QPointer>
#include <QWidget>

#include "platform/Prompts.h"

class QPushButton;
class frmCompare;

class frmComparerTools : public QWidget {
  Q_OBJECT
 public:
  explicit frmComparerTools(frmCompare* wizard);

  // The wizard's source folder (without a trailing "/"), "" without a wizard.
  QString SourcePath() const;
  // Binds the window to a wizard (the one it was opened from, or the next one
  // opened while it stays open).
  void FollowWizard(frmCompare* wizard);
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
  // A question about the source folder: text, the folder's line, then more
  // (left out when empty).
  MsgResult askAboutSource(const QString& text, const QString& more, const QString& title);
  // The commands can be used only while a wizard shows a source folder.
  void updateCommands();
  // The wizard is locked while a command that lets events through runs, so
  // its source folder cannot change under the command.
  class WizardLock;

  QPointer<frmCompare> wizard_;
  QPushButton *cbRemoveIdenticals_, *cbRemoveTrailingSpaces_, *cbRenameAlternatives_, *cbRenameAliase_;
  QPushButton *cbCopyAllAlternative_, *cbCopyWhereNone_, *cbClose_;
};

// Shows the tools window of the wizard (made when closed, else brought to the
// front). It stays open when the wizard closes.
frmComparerTools* ShowComparerTools(frmCompare* wizard);
frmComparerTools* ComparerToolsWindow();
