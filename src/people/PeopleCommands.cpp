/*
 * Handlers behind the main window's people menu, and the controller that ties them to menu items.
 * The command functions follow one pattern: check the database or ask first, do the work through a
 * helper, then report the outcome. The controller connects menu names to these functions, passes
 * the selected credit to the alias dialog, and keeps at most one award window through a QPointer.
 * While that window exists its two menu items are disabled, and its destroyed signal enables them
 * again. An event filter on the main window lets the award window refuse a close.
 */
#include "people/PeopleCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Translate.h"
#include "exchange/AliasFiles.h"
#include "exchange/ExchangeSupport.h"
#include "import/ImportExport.h"
#include "people/AwardCommands.h"
#include "people/AwardsPane.h"
#include "people/frmAwardBrowser.h"
#include "people/frmCrossLinks.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

namespace {
}  // namespace

// On false, name and birthYear keep the caller's values. The year is kept as text, and toInt turns
// an empty or non-numeric one into 0.
bool SelectedCreditOfList(const QTreeWidget* list, QString& name, int& birthYear) {
  if (!list) return false;
  const QList<QTreeWidgetItem*> s = list->selectedItems();
  if (s.isEmpty()) return false;
  name = s.first()->data(0, NodeTagRole).toString();
  birthYear = s.first()->data(1, NodeTagRole).toString().toInt();
  return true;
}

bool SelectedCreditOfTree(const QTreeWidget* tree, QString& name, int& birthYear) {
  if (!tree) return false;
  const QList<QTreeWidgetItem*> s = tree->selectedItems();
  if (s.isEmpty() || s.first()->data(0, NodeKeyRole).toString().isEmpty()) return false;
  const QString tag = s.first()->data(0, NodeTagRole).toString();
  // A tag "Name|1950" gives "Name" and 1950. Without a second part, section returns an empty
  // string and the year becomes 0.
  name = tag.section(u'|', 0, 0);
  birthYear = tag.section(u'|', 1, 1).toInt();
  return true;
}

void ExportAliasCommand() {
  if (!ExchangeDatabaseOpen()) return;
  const QString file = ChooseExportFile(tr_("Please enter the name for the Alias file for export"), QStringLiteral("Alias"),
                                        {{tr_("Compressed Alias XML File"), QStringLiteral("*.7z")},
                                         {tr_("Alias XML File"), QStringLiteral("*.xml")},
                                         {tr_("Alias File"), QStringLiteral("*.cfg")}},
                                        QStringLiteral("7z"));
  if (file.isEmpty()) return;
  QString error;
  // A false result with an empty error ends without any message; only a filled error text is
  // shown.
  if (ExportAliasToFile(file, &error))
    prompts().message(tr_("Export to alias file completed"), MsgButtons::OK, MsgIcon::None, tr_("Finished"),
                      std::nullopt, mainWindow().widget());
  else if (!error.isEmpty())
    prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, mainWindow().widget());
}

void ImportAliasCommand() {
  // The import changes the database, so it asks for a writable one, where the export is content
  // with an open one.
  if (!ExchangeDatabaseWritable()) return;
  const QString file = prompts().openFile(tr_("Please select the Alias file for import"), QStringLiteral("Alias"),
                                          tr_("Alias File") + QStringLiteral(" (*.cfg *.7z *.xml)"),
                                          mainWindow().widget());
  if (file.isEmpty()) return;
  QString error;
  if (ImportAliasFromFile(file, true, &error))
    prompts().message(tr_("Import finished."), MsgButtons::OK, MsgIcon::Information, tr_("Done"), std::nullopt,
                      mainWindow().widget());
  else if (!error.isEmpty())
    prompts().message(error, MsgButtons::OK, MsgIcon::Exclamation, tr_("Invalid file"), std::nullopt,
                      mainWindow().widget());
}

void RemoveUnneededBirthYearsCommand() {
  if (prompts().message(tr_("Do you really want to remove unneeded birth years from database?"),
                        MsgButtons::YesNoCancel, MsgIcon::Question, tr_("Remove unneeded birth years"), std::nullopt,
                        mainWindow().widget()) != MsgResult::Yes)
    return;
  progress().Show(tr_("Remove unneeded birth years"), ShowProgressDetails);
  RemoveUnneededBirthYears();
  progress().UnloadForm();
}

void EditCrossLinksCommand(QWidget* owner) {
  if (!ExchangeDatabaseOpen()) return;
  auto* window = new frmCrossLinks(owner);
  window->setAttribute(Qt::WA_DeleteOnClose);
  QEventLoop loop;
  // The window deletes itself on close, and its destroyed signal ends the local loop. Without
  // WA_DeleteOnClose a close would only hide it and this call would not return. After exec() the
  // pointer is no longer valid.
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  loop.exec();
}

// ---------------------------------------------------------------------------

PeopleController::PeopleController(frmMain* window)
    : QObject(window), window_(window),
      awards_(std::make_unique<AwardsPane>(window->ui().labelAwards, window->ui().treeAwards)) {
  // A menu name the window does not know is skipped without a message, so a missing item leaves
  // just that command unconnected.
  auto on = [this](const char* name, auto slot) {
    if (QAction* a = window_->menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, slot);
  };
  on("mEditAliasCast", [this] { EditAliasCast(); });
  on("mEditAliasCrew", [this] { EditAliasCrew(); });
  on("mEditCrossLinks", [this] { EditCrossLinksCommand(window_); });
  on("mExportAlias", [] { ExportAliasCommand(); });
  on("mImportAlias", [] { ImportAliasCommand(); });
  on("mRemoveUnneededBirthYears", [] { RemoveUnneededBirthYearsCommand(); });
  on("mCopyAwardsToClipboard", [this] { awards_->CopyToClipboard(); });
  on("mCopyAwardsXMLToClipboard", [this] { awards_->CopyXMLToClipboard(); });
  on("mAwardBrowser", [this] { OpenAwardWindow(true); });
  on("mEditAwards", [this] { OpenAwardWindow(false); });
  on("mExportAward", [] { ExportAwardCommand(); });
  on("mImportAwards", [] { ImportAwardFilesCommand(); });
  window_->installEventFilter(this);
  QTreeWidget* tree = window_->ui().treeAwards;
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
    if (QMenu* m = window_->menu(QStringLiteral("mAwardTools"))) m->popup(tree->viewport()->mapToGlobal(pos));
  });
}

PeopleController::~PeopleController() {
  if (awardWindow_) {
    // Cut first, so that the destroyed signal does not reach enableAwardMenus, which would use the
    // main window during teardown. Deleting also skips closeEvent and with it the question about
    // unsaved changes.
    awardWindow_->disconnect(this);
    delete awardWindow_.data();
  }
}

frmAwardBrowser* PeopleController::awardWindow() const { return awardWindow_.data(); }

void PeopleController::enableAwardMenus(bool enable) {
  for (const char* name : {"mAwardBrowser", "mEditAwards"})
    if (QAction* a = window_->menuItem(QString::fromLatin1(name))) a->setEnabled(enable);
}

void PeopleController::OpenAwardWindow(bool browseMode) {
  if (awardWindow_) {
    awardWindow_->raise();
    awardWindow_->activateWindow();
    return;
  }
  awardWindow_ = new frmAwardBrowser(browseMode ? window_ : nullptr, [this](const QString& award, const QString& year) {
    awards_->ShowAwardYear(award, year, QString());
  });
  // The mode must be set before show(), because the award window builds its layout and reads its
  // lists at the first show.
  awardWindow_->SetBrowseMode(browseMode);
  enableAwardMenus(false);
  connect(awardWindow_, &QObject::destroyed, this, [this] { enableAwardMenus(true); });
  awardWindow_->show();
}

bool PeopleController::eventFilter(QObject* watched, QEvent* e) {
  // close() returns false when the award window ignored its close event. Returning true then keeps
  // the event from the main window, which stays open.
  if (watched == window_ && e->type() == QEvent::Close && awardWindow_ && awardWindow_->isVisible() &&
      !awardWindow_->close()) {
    e->ignore();
    return true;
  }
  return QObject::eventFilter(watched, e);
}

void PeopleController::EditAliasCast() {
  QString name;
  int year = 0;
  if (SelectedCreditOfList(window_->ui().ListCast, name, year)) mainWindow().AddAlias(name, year);
}

void PeopleController::EditAliasCrew() {
  QString name;
  int year = 0;
  QAction* treeView = window_->menuItem(QStringLiteral("mCrewTreeView"));
  // The checked state of the menu item tells which crew view to read; when the item is missing,
  // the plain list is used.
  const bool ok = treeView && treeView->isChecked() ? SelectedCreditOfTree(window_->ui().treeCrew, name, year)
                                                    : SelectedCreditOfList(window_->ui().ListCrew, name, year);
  if (ok) mainWindow().AddAlias(name, year);
}
