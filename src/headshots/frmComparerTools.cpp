/*
 * Runs batch commands on the folder that the bound wizard currently shows, one button per command.
 * A click reads the folder from the wizard, refuses it if it lies inside the headshot folder, asks
 * for confirmation before deleting or copying, and hands the work to free functions. Renaming and
 * removal lock both windows, then have the wizard re-read its list before failures are reported;
 * copying goes back through the wizard's own CopyAlternative. Either window can vanish while a
 * prompt or command runs, so both are held by QPointer and checked again afterwards.
 */
#include "headshots/frmComparerTools.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

#include "core/Translate.h"
#include "headshots/HeadshotStore.h"
#include "headshots/HeadshotTools.h"
#include "headshots/WizardWork.h"
#include "headshots/frmCompare.h"
#include "platform/Prompts.h"
#include "shell/Twips.h"

namespace {
// Becomes null by itself when closing deletes the window, so the next ShowComparerTools builds a
// new one.
QPointer<frmComparerTools> theTools;

// Copies the names out, so a walk over them does not depend on the list widget staying unchanged.
QStringList listEntries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}
}  // namespace

frmComparerTools* ComparerToolsWindow() { return theTools.data(); }

frmComparerTools* ShowComparerTools(frmCompare* wizard) {
  if (!theTools) {
    theTools = new frmComparerTools(wizard);
    theTools->setAttribute(Qt::WA_DeleteOnClose);
  } else {
    theTools->FollowWizard(wizard);
  }
  theTools->show();
  theTools->raise();
  theTools->activateWindow();
  return theTools;
}

// The parent is null, so destroying the wizard does not destroy this window with it.
frmComparerTools::frmComparerTools(frmCompare* wizard)
    : QWidget(nullptr, Qt::Dialog) {
  setObjectName(QStringLiteral("frmComparerTools"));
  setWindowTitle(tr_("Tools"));
  double top = 120;
  // Each call moves top down 540 twips, leaving a gap of 90 below a 450 high button. Six buttons
  // take top from 120 to 3360, so Close sits at 3420 and the window is 4000 high.
  auto button = [&](const char* caption) {
    auto* b = new QPushButton(tr_(caption), this);
    SetTwipsGeometry(b, 120, top, 4200, 450);
    top += 540;
    return b;
  };
  cbRemoveIdenticals_ = button("Remove Identical Images");
  cbRemoveTrailingSpaces_ = button("Remove Trailing Spaces");
  cbRenameAlternatives_ = button("Rename Alternatives (name1->name_1)");
  cbRenameAliase_ = button("Rename Aliases to Common Names");
  cbCopyAllAlternative_ = button("Copy All as Alternatives");
  cbCopyWhereNone_ = button("Copy Where None Exists");
  cbClose_ = new QPushButton(tr_("Close"), this);
  SetTwipsGeometry(cbClose_, 2900, top + 60, 1420, 450);
  setFixedSize(PixelsFromTwips(4440), PixelsFromTwips(top + 640));

  connect(cbRemoveIdenticals_, &QPushButton::clicked, this, [this] { removeIdenticals(); });
  connect(cbRemoveTrailingSpaces_, &QPushButton::clicked, this, [this] { runRenameTool(&RemoveTrailingSpaces); });
  connect(cbRenameAlternatives_, &QPushButton::clicked, this, [this] { runRenameTool(&RenameAlternatives); });
  connect(cbRenameAliase_, &QPushButton::clicked, this, [this] { runRenameTool(&RenameAlias); });
  connect(cbCopyAllAlternative_, &QPushButton::clicked, this, [this] {
    // Checked before the question, so nobody confirms a copy that would then be refused.
    if (sourceRefused()) return;
    if (askAboutSource(tr_("Do you really want to copy copy all images as alternatives?"),
                       tr_("It is recommended, that you first call all other functions in this tool window!"),
                       tr_("Copy all?")) == MsgResult::Yes)
      CopyAll(false);
  });
  connect(cbCopyWhereNone_, &QPushButton::clicked, this, [this] {
    if (sourceRefused()) return;
    if (askAboutSource(tr_("Do you really want to copy copy all images where currently none exists in headshot folder?"),
                       QString(), tr_("Copy all?")) == MsgResult::Yes)
      CopyAll(true);
  });
  connect(cbClose_, &QPushButton::clicked, this, [this] { close(); });
  FollowWizard(wizard);
}

QString frmComparerTools::SourcePath() const { return wizard_ ? wizard_->SourcePath() : QString(); }

void frmComparerTools::FollowWizard(frmCompare* wizard) {
  // Binding the same wizard again only refreshes the buttons; connecting twice would run each
  // handler twice.
  if (wizard_ != wizard) {
    // Without this, the old wizard's destruction would later clear wizard_ although it already
    // points to the new one.
    if (wizard_) disconnect(wizard_, nullptr, this, nullptr);
    wizard_ = wizard;
    if (wizard_) {
      connect(wizard_, &frmCompare::SourcePathChanged, this, [this] { updateCommands(); });
      // The commands go off as the wizard goes.
      connect(wizard_, &QObject::destroyed, this, [this] {
        // When destroyed is emitted the frmCompare part is already gone, so updateCommands must
        // find null here and stop before calling SourcePath().
        wizard_ = nullptr;
        updateCommands();
      });
    }
  }
  updateCommands();
}

void frmComparerTools::updateCommands() {
  const bool usable = wizard_ && !wizard_->SourcePath().isEmpty();
  for (QPushButton* b : {cbRemoveIdenticals_, cbRemoveTrailingSpaces_, cbRenameAlternatives_, cbRenameAliase_,
                         cbCopyAllAlternative_, cbCopyWhereNone_})
    b->setEnabled(usable);
}

MsgResult frmComparerTools::askAboutSource(const QString& text, const QString& more, const QString& title) {
  QString question = text + QStringLiteral("\r\n") + tr_("Source folder:") + QLatin1Char(' ') + SourcePath();
  if (!more.isEmpty()) question += QStringLiteral("\r\n") + more;
  return prompts().message(question, MsgButtons::YesNo, MsgIcon::Exclamation, title, std::nullopt, this);
}

// Disables both windows for its lifetime and enables them again on every way out of the block. It
// keeps its own pointers, so it releases the very wizard it locked, and skips a window destroyed
// meanwhile.
class frmComparerTools::WizardLock {
 public:
  explicit WizardLock(frmComparerTools* tools) : tools_(tools), wizard_(tools->wizard_) {
    tools_->setEnabled(false);
    if (wizard_) wizard_->setEnabled(false);
  }
  ~WizardLock() {
    if (wizard_) wizard_->setEnabled(true);
    if (tools_) tools_->setEnabled(true);
  }
  WizardLock(const WizardLock&) = delete;
  WizardLock& operator=(const WizardLock&) = delete;

 private:
  QPointer<frmComparerTools> tools_;
  QPointer<frmCompare> wizard_;
};

bool frmComparerTools::sourceRefused() {
  if (!IsInsideHeadshotFolder(SourcePath())) return false;
  prompts().message(HeadshotFolderAsSourceText(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Tools"), std::nullopt, this);
  return true;
}

void frmComparerTools::refreshWizard() {
  if (wizard_) wizard_->UpdateSourceImageList();
}

// Tool is any callable that takes the folder and yields a RenameResult. The inner block ends the
// lock before the report, so the windows are usable again when failures are shown.
template <typename Tool>
void frmComparerTools::runRenameTool(Tool tool) {
  const QString folder = SourcePath();
  if (folder.isEmpty() || sourceRefused()) return;
  const QPointer<frmComparerTools> self(this);
  RenameResult result;
  {
    const WizardLock lock(this);
    result = tool(folder);
    // If this window died during the tool, no member may be touched; the lock's destructor copes
    // through its own pointers.
    if (!self) return;
    refreshWizard();
  }
  ReportRenameFailures(result, this);
}

void frmComparerTools::removeIdenticals() {
  const QString folder = SourcePath();  // "" without a wizard
  if (folder.isEmpty() || sourceRefused()) return;
  if (askAboutSource(tr_("This will delete all files in the source path which have an identical file in Headshot folder!"),
                     tr_("Proceed?"), tr_("Removal of images")) != MsgResult::Yes)
    return;
  // The wizard may have closed while the question was open.
  if (!wizard_) return;
  // The walk goes over the list as it stands now; the wizard stays locked meanwhile.
  const QStringList entries = listEntries(wizard_->FileListImages());
  const QPointer<frmComparerTools> self(this);
  IdenticalResult result;
  {
    const WizardLock lock(this);
    result = RemoveIdenticalImages(folder, entries);
    if (!self) return;
    refreshWizard();
  }
  ReportIdenticalFailures(result, this);
}

// Repeats the click handlers' folder check because it is public and can be called without them.
void frmComparerTools::CopyAll(bool onlyWhereNone) {
  if (!wizard_ || SourcePath().isEmpty() || sourceRefused()) return;
  const QPointer<frmCompare> wizard = wizard_;
  CopyAllImages(listEntries(wizard_->FileListImages()), onlyWhereNone,
                [wizard](const QString& target, const QString& entry) {
                  // Tested for every image, so once the wizard is gone the remaining calls copy
                  // nothing and return 0.
                  return wizard ? wizard->CopyAlternative(target, entry) : 0;
                },
                this);
}

void frmComparerTools::closeEvent(QCloseEvent* e) {
  if (wizard_ && wizard_->isVisible()) wizard_->activateWindow();
  e->accept();
}
