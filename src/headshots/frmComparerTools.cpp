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
QString tr_(const char* s) { return Translate(QString::fromUtf8(s)); }
QPointer<frmComparerTools> theTools;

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
  }
  theTools->show();
  theTools->raise();
  theTools->activateWindow();
  return theTools;
}

frmComparerTools::frmComparerTools(frmCompare* wizard)
    : QWidget(nullptr, Qt::Dialog), wizard_(wizard), sourcePath_(wizard ? wizard->SourcePath() : QString()) {
  setObjectName(QStringLiteral("frmComparerTools"));
  setWindowTitle(tr_("Tools"));
  double top = 120;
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
    if (prompts().message(tr_("Do you really want to copy copy all images as alternatives?") + QStringLiteral("\r\n") +
                              tr_("It is recommended, that you first call all other functions in this tool window!"),
                          MsgButtons::YesNo, MsgIcon::Exclamation, tr_("Copy all?"), std::nullopt, this) != MsgResult::No)
      CopyAll(false);
  });
  connect(cbCopyWhereNone_, &QPushButton::clicked, this, [this] {
    if (prompts().message(tr_("Do you really want to copy copy all images where currently none exists in headshot folder?"),
                          MsgButtons::YesNo, MsgIcon::Exclamation, tr_("Copy all?"), std::nullopt, this) != MsgResult::No)
      CopyAll(true);
  });
  connect(cbClose_, &QPushButton::clicked, this, [this] { close(); });
}

bool frmComparerTools::sourceRefused() {
  if (!IsInsideHeadshotFolder(sourcePath_)) return false;
  prompts().message(HeadshotFolderAsSourceText(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Tools"), std::nullopt, this);
  return true;
}

void frmComparerTools::refreshWizard() {
  if (wizard_) wizard_->UpdateSourceImageList();
}

template <typename Tool>
void frmComparerTools::runRenameTool(Tool tool) {
  if (sourcePath_.isEmpty() || sourceRefused()) return;
  const QPointer<frmComparerTools> self(this);
  setEnabled(false);
  const RenameResult result = tool(sourcePath_);
  if (!self) return;
  setEnabled(true);
  refreshWizard();
  ReportRenameFailures(result, this);
}

void frmComparerTools::removeIdenticals() {
  if (sourceRefused()) return;
  if (prompts().message(tr_("This will delete all files in the source path which have an identical file in Headshot folder!") +
                            QStringLiteral("\r\n") + tr_("Proceed?"),
                        MsgButtons::YesNo, MsgIcon::Exclamation, tr_("Removal of images"), std::nullopt, this) != MsgResult::Yes)
    return;
  if (!wizard_ || sourcePath_.isEmpty()) return;
  // The walk goes over the list as it stands now, whatever happens to the wizard meanwhile.
  const QStringList entries = listEntries(wizard_->FileListImages());
  const QPointer<frmComparerTools> self(this);
  setEnabled(false);
  RemoveIdenticalImages(sourcePath_, entries);
  if (!self) return;
  refreshWizard();
  setEnabled(true);
}

void frmComparerTools::CopyAll(bool onlyWhereNone) {
  if (!wizard_ || sourceRefused()) return;
  const QPointer<frmCompare> wizard = wizard_;
  CopyAllImages(listEntries(wizard_->FileListImages()), onlyWhereNone,
                [wizard](const QString& target, const QString& entry) {
                  return wizard ? wizard->CopyAlternative(target, entry) : 0;
                },
                this);
}

void frmComparerTools::closeEvent(QCloseEvent* e) {
  if (wizard_ && wizard_->isVisible()) wizard_->activateWindow();
  e->accept();
}
