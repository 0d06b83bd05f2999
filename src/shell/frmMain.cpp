#include "shell/frmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QShortcut>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/LongJob.h"
#include "database/Loans.h"
#include "shell/DatabaseSettings.h"
#include "shell/ShellWidgets.h"
#include "shell/MenuCaptions.h"
#include "shell/SaveQuestion.h"
#include "shell/ShellText.h"
#include "shell/Shutdown.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/ListUtilities.h"
#include "shell/frmAbout.h"
#include "shell/frmListView.h"
#include "shell/frmProgress.h"
#include "database/frmSwitchDatabase.h"

MenuServices& menuServices() {
  static MenuServices s;
  return s;
}

frmMain::frmMain() {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Trovalan"));
  BuildMainMenus(this);
  layout_ = new MainWindowLayout(this);
  // Below this size the panes cannot keep their controls whole and apart at
  // the default split shares (the details pane alone needs some 540 pixels of
  // height): the window is not made smaller than that.
  setMinimumSize(PixelsFromTwips(12000), PixelsFromTwips(9000));
  if (QAction* movies = menuItem(QStringLiteral("mMovies"))) movies->setChecked(true);
  copyShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this);
  copyShortcut_->setContext(Qt::WindowShortcut);
  connect(copyShortcut_, &QShortcut::activated, this, &frmMain::CopyBBCodeImage);
  if (QAction* about = menuItem(QStringLiteral("mAbout")))
    connect(about, &QAction::triggered, this, [this] { ShowAbout(this); });
  if (QAction* commandFile = menuItem(QStringLiteral("mCommandFile")))
    connect(commandFile, &QAction::triggered, this, [this] {
      if (menuServices().runCommandFile) menuServices().runCommandFile(this);
    });
  if (QAction* import = menuItem(QStringLiteral("mUpdateMovieData")))
    connect(import, &QAction::triggered, this, [] {
      if (menuServices().importProfilerData) menuServices().importProfilerData();
    });
  if (QAction* sw = menuItem(QStringLiteral("mSwitchDatabase")))
    connect(sw, &QAction::triggered, this, &frmMain::SwitchDatabase);
  using Service = std::function<void()> MenuServices::*;
  const std::pair<const char*, Service> services[] = {{"mExportDatabaseTables", &MenuServices::exportDatabaseTables},
                                                       {"mImportDatabaseTables", &MenuServices::importDatabaseTables}};
  for (const auto& entry : services) {
    const Service service = entry.second;
    if (QAction* a = menuItem(QString::fromLatin1(entry.first)))
      connect(a, &QAction::triggered, this, [service] {
        if (menuServices().*service) (menuServices().*service)();
      });
  }
  if (QAction* loans = menuItem(QStringLiteral("mShowLoanDue")))
    connect(loans, &QAction::triggered, this, [this] { ShowLoansDue(true); });
  if (QAction* exit = menuItem(QStringLiteral("mExit"))) connect(exit, &QAction::triggered, this, &QWidget::close);
  progressWindow_ = std::make_unique<frmProgress>();
  setDefaultProgress(progressWindow_.get());
  setMainWindow(this);
  OnLongJobsStartOrEnd(this, [this] { applyAvailability(); });
}

void frmMain::SetEnabled(bool enabled) {
  enabledWanted_ = enabled;
  if (!applyAvailability()) setEnabled(enabled);
}

bool frmMain::applyAvailability() {
  const bool waitsForJob = !enabledWanted_ && LongJobRunning();
  if (waitsForJob == lockedForJob_) return lockedForJob_;
  // Locked before the window is enabled, and unlocked only once the window
  // is disabled (or enabled as asked): nothing else is usable between.
  if (waitsForJob) {
    lockForJob(true);
    setEnabled(true);
  } else {
    setEnabled(enabledWanted_);
    lockForJob(false);
  }
  return true;
}

void frmMain::lockForJob(bool lock) {
  if (lock == lockedForJob_) return;
  lockedForJob_ = lock;
  if (lock) {
    // Every item of the menus goes into one disabled group, which keeps each
    // item's own state for the end of the lock; File, Exit and Switch
    // Database stay out of it.
    jobLock_ = new QActionGroup(this);
    jobLock_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    const QSet<QString> usable = {QStringLiteral("mFile"), QStringLiteral("mExit"), QStringLiteral("mSwitchDatabase")};
    std::function<void(const QList<QAction*>&)> gather = [&](const QList<QAction*>& actions) {
      for (QAction* a : actions) {
        if (!usable.contains(a->objectName())) jobLock_->addAction(a);
        if (a->menu()) gather(a->menu()->actions());
      }
    };
    gather(menuBar()->actions());
    jobLock_->setEnabled(false);
    // The window's panes and controls (and windows it owns), not its menu bar.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != menuBar() && !w->testAttribute(Qt::WA_ForceDisabled)) {
        w->setEnabled(false);
        lockedWidgets_ << w;
      }
    copyShortcut_->setEnabled(false);
  } else {
    if (jobLock_) {
      jobLock_->setEnabled(true);
      for (QAction* a : jobLock_->actions()) jobLock_->removeAction(a);
      delete jobLock_.data();
    }
    for (const QPointer<QWidget>& w : std::as_const(lockedWidgets_))
      if (w) w->setEnabled(true);
    lockedWidgets_.clear();
    copyShortcut_->setEnabled(true);
  }
}

frmMain::~frmMain() {
  Q_EMIT tearingDown();
  progressWindow_.reset();
  if (&mainWindow() == this) setMainWindow(nullptr);
}

void frmMain::SwitchDatabase() {
  // A long job works on the open collection: it stops as its own Stop stops
  // it, and the switch goes on once it has ended.
  if (StopLongJobsAndRetry(this, switchWaitsForJob_, [this] { SwitchDatabase(); })) return;
  // The windows on the open collection's records and lists close first,
  // asking about their changes while that collection is still open; a Cancel
  // keeps it. Windows that follow the switch themselves stay.
  if (!LetGoOfCollection(this)) return;
  auto* chooser = new frmSwitchDatabase(this);
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  // Exit (shown when no database was open): the program ends as by its close box.
  connect(chooser, &frmSwitchDatabase::programExitRequested, this, &QWidget::close, Qt::QueuedConnection);
  chooser->show();
}

QAction* frmMain::menuItem(const QString& name) const {
  // Asked for per listed row (the title choices): an item once found is
  // remembered while it lives.
  QPointer<QAction>& item = menuItems_[name];
  if (!item) {
    const auto found = findChildren<QAction*>(name);
    item = found.isEmpty() ? nullptr : found.first();
  }
  return item.data();
}

QMenu* frmMain::menu(const QString& name) const { return findChild<QMenu*>(name); }

bool frmMain::checked(const char* name) const {
  QAction* a = menuItem(QString::fromLatin1(name));
  return a && a->isChecked();
}

void frmMain::CopyBBCodeImage() {
  QClipboard* cb = QApplication::clipboard();
  cb->clear();
  cb->setText(GetBBCodeImage ? GetBBCodeImage() : QString());
}

void frmMain::ApplySplitterPositions() {
  if (QWidget::layout()) QWidget::layout()->activate();
  const auto& u = ui();
  SplitPanel* panels[] = {u.Split1, u.Split2, u.Split3, u.Split4, u.Split5, u.Split6};
  for (int n = 1; n <= 6; ++n) {
    SplitPanel* p = panels[n - 1];
    const double extent = p->Horizontal() ? HeightTwips(p) : WidthTwips(p);
    const QString stored =
        GetINIString(QStringLiteral("Splitter"), QStringLiteral("Splitter%1").arg(n), QString(), SettingsFile).trimmed();
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // An empty or unreadable value takes the panel's default share, and so does one that
    // would leave a pane of a shown panel too small to use (a hidden one is checked
    // when it is shown).
    if (ok && p->isVisibleTo(this) && p->Collapses(value)) ok = false;
    double share = MainWindowLayout::DefaultShare(n) * extent;
    // The display pane starts wide enough for its three tabs' captions (up to 0.6 of the window).
    if (n == 3) share = std::max(share, std::min(0.6 * extent, double(TwipsFromPixels(u.tabMain->bar()->sizeHint().width() + 8))));
    p->setPosition(ok ? NearestInt(value) : NearestInt(share));
  }
  SavedSplit1Position = u.Split1->Position();
  if (!IsTVMode() && checked("mSkinEnable")) u.Split1->setPosition(u.Split1->Position() - WidthTwips(u.Split6));
  splitApplied_ = true;
}

void frmMain::OpenCollapsedSplitters() {
  const auto& u = ui();
  SplitPanel* panels[] = {u.Split1, u.Split2, u.Split3, u.Split4, u.Split5, u.Split6};
  for (int n = 1; n <= 6; ++n) {
    SplitPanel* p = panels[n - 1];
    if (!p->isVisible() || !p->Collapses(p->Position())) continue;
    p->setPosition(NearestInt(MainWindowLayout::DefaultShare(n) * p->extent()));
    p->Layout();
  }
}

void frmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!splitApplied_) ApplySplitterPositions();
}

void frmMain::closeEvent(QCloseEvent* e) {
  // A long job still works on the collection and reports to windows that the
  // close takes away: it stops as its own Stop stops it, and the window
  // closes once the job has ended and nothing waits beneath the close.
  if (StopLongJobsAndRetry(this, closeWaitsForJob_, [this] { close(); })) {
    e->ignore();
    return;
  }
  // Editors with unsaved changes ask first, as their own Close does; a
  // Cancel there keeps the program running.
  if (!CloseWindowsThatAsk(this)) {
    e->ignore();
    return;
  }
  e->accept();
  if (shutdownOnClose) Form_Unload(*this);
}

void frmMain::LoadDatabaseSettings() { ::LoadDatabaseSettings(*this); }
void frmMain::SaveDatabaseSettings() { ::SaveDatabaseSettings(*this); }

void frmMain::EnableDBMenues(bool enable) {
  for (const char* name : {"mEdit", "mTools", "mSettings", "mUpdate", "mImport", "mExport", "mView"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) a->setEnabled(enable);
}

void frmMain::TranslateMainWindow(bool toUser) { ::TranslateMainWindow(this, !toUser, ShellCaptionTranslator()); }

void frmMain::SetFilterCountText(const QString& text) { ui().labelFilterCount->setText(text); }

void frmMain::ShowListedCount() {
  SetFilterCountText(ShellTranslate(QStringLiteral("Filtered:")) + QLatin1Char(' ') +
                     QString::number(ListedRecordCount(ui().listSeries)));
}

void frmMain::SetFilterCountToolTip(const QString& path) { ui().labelFilterCount->setToolTip(path); }

void frmMain::FitCollectionListColumn() {
  ui().listSeries->setColumnWidth(0, MainWindowLayout::TitleColumnWidth(ui().listSeries));
}

void frmMain::ShowLoansDue(bool showAlways) {
  const std::vector<OverdueLoan> loans = OverdueLoans();
  const bool show = !loans.empty() || showAlways;
  // The window is loaded only to be shown; one that is open already is refilled.
  frmListView* window = ListViewWindow(show);
  if (!window) return;
  ReportList* list = window->MultiList();
  ClearListView(list);
  list->setHeaderLabels(LoansDueHeaders());
  for (const OverdueLoan& loan : loans) {
    auto* row = new QTreeWidgetItem(list, QStringList{loan.title, loan.upc, loan.userId, loan.daysText});
    row->setToolTip(0, loan.title);
  }
  if (show) window->Present(LoansDueCaption());
}

bool frmMain::IsTVMode() const { return checked("mTVShows"); }
bool frmMain::UseOriginalTitle() const { return checked("mUseOriginalTitle"); }
bool frmMain::UseCustomTitle() const { return checked("mUseCustomTitle"); }
bool frmMain::ShowDescription() const { return checked("mShowDescription"); }
bool frmMain::ReverseCreditName() const { return checked("mReverseCredit"); }
