/*
 * Lets the user tick entries in a list and runs one operation on them, with Mode choosing both the
 * source of the list and the operation: an online update, a file import or an export. Form_Load
 * fills the list through loadList; cbUpdate_Click takes a snapshot of the rows and hands it to
 * runMode, whose answer decides whether the window closes. Loading, file dialogs and runs let
 * window events through, so the window can be closed or deleted in the middle; a QPointer to
 * itself is checked after such waits before members are used again. Form_Unload hands control back
 * to the main window once, on close or destruction.
 */
#include "tvdata/frmUpdateTVData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QListWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/GuardedOperation.h"
#include "core/Progress.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVSeriesFile.h"

namespace {

// While a pool's list is fetched: a busy bar with Cancel, above the disabled
// main window (a window of its own: a child would be disabled with it).
class PoolBusy {
 public:
  // Shows the dialog for as long as the object lives; leaving the scope of the caller removes it,
  // whichever way the fetch ended.
  explicit PoolBusy(const QString& caption) {
    dialog_.setObjectName(QStringLiteral("PoolBusy"));
    dialog_.setWindowTitle(caption);
    dialog_.setLabelText(tr_("Getting the list of offered files...") + u'\n' +
                         tr_("Without an answer the server is given up after %1 seconds.").arg(PoolTimeoutSeconds()));
    dialog_.setCancelButtonText(tr_("Cancel"));
    // An equal minimum and maximum make Qt show a moving busy bar, as the length of the fetch is
    // unknown.
    dialog_.setRange(0, 0);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    if (QPushButton* cancel = dialog_.findChild<QPushButton*>()) cancel->setObjectName(QStringLiteral("cbCancel"));
    if (QProgressBar* bar = dialog_.findChild<QProgressBar*>()) bar->setAccessibleName(caption);
    if (QWidget* owner = mainWindow().widget()) {
      // Asking for the ID forces the native window into being; before that windowHandle() would be
      // null and could not be given a transient parent.
      dialog_.winId();
      if (QWindow* ownerWindow = owner->window()->windowHandle())
        dialog_.windowHandle()->setTransientParent(ownerWindow);
    }
    dialog_.show();
    dialog_.raise();
  }
  // Stops the fetch when the user cancels here, or when the window that
  // waits for the list is closed (or gone).
  PoolStop stop(const QPointer<frmUpdateTVData>& waiting) {
    // The function holds a pointer to this object, so it may be called only while the PoolBusy
    // lives. The order of the tests matters: a deleted window is recognised before its method
    // would be called.
    return [this, waiting] { return dialog_.wasCanceled() || !waiting || waiting->closedWhileLoading(); };
  }

 private:
  QProgressDialog dialog_;
};
}  // namespace

frmUpdateTVData::frmUpdateTVData(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName(QStringLiteral("frmUpdateTVData"));
  // Captions are stored in English here and translated in Form_Load, so Form_Load has to run
  // before the window is shown to the user.
  auto make = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  labelInfo_ = new QLabel(this);
  labelInfo_->setObjectName(QStringLiteral("labelInfo"));
  labelInfo_->setFont(QFont(QStringLiteral("Arial")));
  labelInfo_->setWordWrap(true);
  labelInfo_->setTextFormat(Qt::PlainText);
  listSeries_ = new QTreeWidget(this);
  listSeries_->setObjectName(QStringLiteral("listSeries"));
  listSeries_->setAccessibleName(tr_("TV Series"));
  listSeries_->setRootIsDecorated(false);
  listSeries_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listSeries_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows keep the order in which the list sources deliver them.
  listSeries_->setSortingEnabled(false);
  listSeries_->setContextMenuPolicy(Qt::NoContextMenu);
  listSeries_->header()->setSectionsClickable(false);
  listSeries_->header()->setStretchLastSection(false);
  // Without tracking, Qt reports mouse moves only while a button is held, and the focus change in
  // eventFilter would not follow plain movement.
  listSeries_->viewport()->setMouseTracking(true);
  listSeries_->viewport()->installEventFilter(this);
  chkIncludeAllInfo_ = new QCheckBox(QStringLiteral("Include all info (including personal info)"), this);
  chkIncludeAllInfo_->setObjectName(QStringLiteral("chkIncludeAllInfo"));
  chkIncludeAllInfo_->hide();
  cbCheckAll_ = make("cbCheckAll", "Check All");
  cbUncheckAll_ = make("cbUncheckAll", "Uncheck All");
  cbClearTVSeries_ = make("cbClearTVSeries", "Delete all TV data");
  cbUpdate_ = make("cbUpdate", "Update");
  cbCancel_ = make("cbCancel", "Cancel");

  auto* box = new QVBoxLayout(this);
  box->addWidget(labelInfo_);
  box->addWidget(listSeries_, 1);
  box->addWidget(chkIncludeAllInfo_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cbCheckAll_, cbUncheckAll_, cbClearTVSeries_}) buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {cbUpdate_, cbCancel_}) buttons->addWidget(b);
  box->addLayout(buttons);
  resize(560, 520);

  connect(cbCheckAll_, &QPushButton::clicked, this, &frmUpdateTVData::cbCheckAll_Click);
  connect(cbUncheckAll_, &QPushButton::clicked, this, &frmUpdateTVData::cbUncheckAll_Click);
  connect(cbClearTVSeries_, &QPushButton::clicked, this, &frmUpdateTVData::cbClearTVSeries_Click);
  connect(cbUpdate_, &QPushButton::clicked, this, &frmUpdateTVData::cbUpdate_Click);
  connect(cbCancel_, &QPushButton::clicked, this, &QWidget::close);
  // A tick change arrives as a change of column 0; changes of the sort text in column 1 are of no
  // interest.
  connect(listSeries_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int column) {
            if (column == 0) listSeries_ItemCheck(item);
          });
}

// Covers a window that is deleted without having been closed; after a normal close the call does
// nothing.
frmUpdateTVData::~frmUpdateTVData() { Form_Unload(); }

void frmUpdateTVData::Form_Load() {
  TraceLog(QStringLiteral("frmUpdateTVData.Form_Load(%1)").arg(Mode), TraceLevel::Enter);
  // Has to come before loadList, which replaces the caption of cbUpdate_ in some modes with a text
  // that is already translated.
  for (QPushButton* b : {cbCancel_, cbUpdate_, cbCheckAll_, cbUncheckAll_, cbClearTVSeries_})
    b->setText(Translate(b->text()));
  chkIncludeAllInfo_->setText(Translate(chkIncludeAllInfo_->text()));
  // Loading waits in event loops: the user may close the window meanwhile
  // (its Cancel button is there for a screen reader before it is shown).
  // A closed window ends the loading quietly; a deleted one is not touched.
  QPointer<frmUpdateTVData> self(this);
  // Tells closeEvent that a close now interrupts the loading, which it records in
  // closedWhileLoading_.
  loading_ = true;
  try {
    loadList();
  } catch (const std::exception& e) {
    // The deleted window is tested first, because closedWhileLoading_ is a member and can be read
    // only while the window exists.
    if (!self || closedWhileLoading_) return;
    // The list stays empty (or as far as it came); the user is told why.
    const QString message = QString::fromUtf8(e.what());
    TraceLog(QStringLiteral("frmUpdateTVData.Form_Load: ") + message, TraceLevel::Error);
    prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, windowTitle(), std::nullopt,
                      mainWindow().widget());
  }
  if (!self) return;
  loading_ = false;
  listSeries_->clearSelection();
}

// Sets title, columns and buttons for the mode and then fetches the rows. The online and import
// branches wait in event loops, so each of them checks the window again directly after its wait.
// Errors are left to Form_Load, which reports them.
void frmUpdateTVData::loadList() {
  const QString seriesName = QStringLiteral("Series Name"), sortName = QStringLiteral("Sort Name");
  switch (Mode) {
    case TVDataMode::OnlineTV: {
      setWindowTitle(tr_("Online Update Selected TV Series"));
      cbClearTVSeries_->show();
      setColumns(seriesName, sortName);
      // Stays 0 unless a list really arrives; the revision of the list is taken over only after
      // its rows were added.
      Revision = 0;
      QPointer<frmUpdateTVData> self(this);
      PoolBusy busy(windowTitle());
      const PoolList list = LoadTVPool(&TVUpdateURL, busy.stop(self));
      // Nothing of the window may be touched before this test, not even to store the server
      // address.
      if (!self || closedWhileLoading_) return;
      // Kept before looking at ok, so the address is known even when the list could not be had.
      ServerURL = list.serverUrl;
      if (!list.ok) break;
      addItems(list.items);
      Revision = list.revision;
      labelInfo_->setText(tr_("Series data which has been changed since your last update are pre-selected"));
      break;
    }
    case TVDataMode::OnlineData: {
      cbClearTVSeries_->hide();
      setColumns(QStringLiteral("Data File"), sortName);
      setWindowTitle(tr_("Online Update Selected Data"));
      Revision = 0;
      QPointer<frmUpdateTVData> self(this);
      PoolBusy busy(windowTitle());
      // Same course as for the series pool: wait, check the window, keep the address, and only
      // with a good list add rows and revision.
      const PoolList list = LoadDataPool(&DataUpdateURL, busy.stop(self));
      if (!self || closedWhileLoading_) return;
      ServerURL = list.serverUrl;
      if (!list.ok) break;
      addItems(list.items);
      Revision = list.revision;
      labelInfo_->setText(tr_("Data which has been changed since your last update are pre-selected"));
      break;
    }
    case TVDataMode::ImportTVFile: {
      setWindowTitle(tr_("Import Selected TV Series"));
      cbUpdate_->setText(tr_("Import"));
      setColumns(seriesName, sortName);
      cbClearTVSeries_->hide();
      QPointer<frmUpdateTVData> self(this);
      std::optional<XmlDocument> chosen = ChooseSeriesCollectionFile();  // asks: the window may close meanwhile
      if (!self || closedWhileLoading_) return;
      // The answer goes into a local first and is moved to the member only now that the window is
      // known to exist. The member keeps the document for the import run later.
      SeriesDocument = std::move(chosen);
      if (!SeriesDocument) return;  // the list stays empty; the opener closes the window
      addItems(SeriesFileItems(*SeriesDocument->root, mainWindow().UseOriginalTitle()));
      break;
    }
    case TVDataMode::ExportTVFile:
      labelInfo_->setText(tr_("When providing TV data for the online data pool, do not check ") +
                          QStringLiteral("\"Include all info\""));
      chkIncludeAllInfo_->show();
      // Restores the choice stored by the last export; without a stored value the default "0"
      // leaves the box unticked.
      chkIncludeAllInfo_->setChecked(ReadDbInfo(QStringLiteral("ExportTV_AllInfos"), QStringLiteral("0")).toInt() == 1);
      setWindowTitle(tr_("Export Selected TV Series"));
      cbUpdate_->setText(tr_("Export"));
      setColumns(seriesName, sortName);
      cbClearTVSeries_->hide();
      addItems(DatabaseSeriesItems());
      break;
    // Both profile exports offer the same list; they differ only when the run starts.
    case TVDataMode::ExportProfiler3:
    case TVDataMode::ExportTrovalan:
      setWindowTitle(tr_("Export Selected Profiles"));
      cbUpdate_->setText(tr_("Export"));
      setColumns(QStringLiteral("Title"), QStringLiteral("Sort Title"));
      cbClearTVSeries_->hide();
      addItems(DatabaseProfileItems());
      break;
    default:
      break;
  }
}

// The untranslated first heading also selects the accessible name, so a new heading needs its own
// case here or the list is announced as TV series.
void frmUpdateTVData::setColumns(const QString& first, const QString& second) {
  // A screen reader reads the list by what it lists.
  listSeries_->setAccessibleName(first == QLatin1String("Data File") ? tr_("Data Files")
                                 : first == QLatin1String("Title")   ? tr_("Profiles")
                                                                     : tr_("TV Series"));
  listSeries_->setColumnCount(2);
  listSeries_->setHeaderLabels({first, second});
  fitColumns();
}

// A viewport of 500 pixels gives the first column 450. The second gets 0: its sort text stays in
// the row but takes no room.
void frmUpdateTVData::fitColumns() {
  listSeries_->setColumnWidth(0, listSeries_->viewport()->width() * 9 / 10);
  listSeries_->setColumnWidth(1, 0);
}

// Rows are built without a parent and added in one call, which spares the list an update per row.
// The tick guard is on meanwhile, so ticks set from the data cannot be taken for clicks.
void frmUpdateTVData::addItems(const std::vector<TVDataItem>& items) {
  settingTicks_ = true;
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(items.size()));
  for (const TVDataItem& i : items) {
    auto* row = new QTreeWidgetItem({i.text, i.sortText});
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, i.ticked ? Qt::Checked : Qt::Unchecked);
    // Tag and key travel with the row under their own roles, and RunItems reads them back from
    // there.
    row->setData(0, TagRole, i.tag);
    row->setData(0, KeyRole, i.key);
    // Tool tips are rich text when they look like it: the list's texts come
    // from files and downloads, so they are shown exactly as written.
    row->setToolTip(0, Qt::convertFromPlainText(i.toolTip, Qt::WhiteSpaceNoWrap));
    rows << row;
  }
  listSeries_->addTopLevelItems(rows);
  settingTicks_ = false;
}

// Without the guard each changed row would enter listSeries_ItemCheck, which copies its state to
// the selected rows again and again.
void frmUpdateTVData::setAllTicks(bool ticked) {
  settingTicks_ = true;
  for (int i = 0; i < listSeries_->topLevelItemCount(); ++i)
    listSeries_->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  settingTicks_ = false;
}

void frmUpdateTVData::cbCheckAll_Click() { setAllTicks(true); }
void frmUpdateTVData::cbUncheckAll_Click() { setAllTicks(false); }

void frmUpdateTVData::listSeries_ItemCheck(QTreeWidgetItem* item) {
  if (settingTicks_ || !item) return;
  // A tick on one of several selected items applies to all of them.
  const Qt::CheckState state = item->checkState(0);
  // Each setCheckState below emits itemChanged and would lead back into this method. With rows 2,
  // 4 and 7 selected, a tick on row 4 sets the other two in one pass.
  settingTicks_ = true;
  for (QTreeWidgetItem* selected : listSeries_->selectedItems()) selected->setCheckState(0, state);
  settingTicks_ = false;
}

// Returns every row in list order, ticked or not, as plain values. The run therefore does not
// depend on the list widget, which may be gone before it ends.
std::vector<TVRunItem> frmUpdateTVData::RunItems() const {
  std::vector<TVRunItem> items;
  items.reserve(size_t(listSeries_->topLevelItemCount()));
  for (int i = 0; i < listSeries_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = listSeries_->topLevelItem(i);
    items.push_back({row->checkState(0) == Qt::Checked, row->data(0, KeyRole).toString(),
                     row->data(0, TagRole).toString(), row->text(0)});
  }
  return items;
}

void frmUpdateTVData::cbUpdate_Click() {
  // Window events go on during a run: a second click waits for nothing.
  if (running_) return;
  TraceLog(QStringLiteral("frmUpdateTVData.cbUpdate_Click(%1)").arg(Mode), TraceLevel::Enter);
  QPointer<frmUpdateTVData> self(this);
  running_ = true;
  // True means the window has done its work. On false running_ is reset, so the button works again
  // for another try.
  const bool close = runMode(RunItems());
  if (!self) return;
  if (!close) {
    running_ = false;
    return;
  }
  // running_ stays on during this wait as well, since events still arrive and a click could start
  // a second run. The window may be deleted here, hence the second check.
  WaitWhileProgressShown();
  if (!self) return;
  running_ = false;
  this->close();
}

// Carries out the run for the mode and returns whether the window should close. The window is
// disabled during the work and enabled afterwards only if it still exists. A false result stands
// for a choice the user can still change: nothing ticked, no file for the series export, or a
// refused data update.
bool frmUpdateTVData::runMode(const std::vector<TVRunItem>& items) {
  QPointer<frmUpdateTVData> self(this);
  const auto enableAgain = [&self] {
    if (self) self->setEnabled(true);
  };
  switch (Mode) {
    case TVDataMode::OnlineTV:
    case TVDataMode::ImportTVFile:
    case TVDataMode::OnlineData: {
      setEnabled(false);
      // Keeps this value when the run breaks off before giving its own result, so the window
      // closes in that case too.
      TVRunEnd end = TVRunEnd::Completed;
      // Used by the two online runs only; the file import takes its data from the chosen document.
      const QString url = Mode == TVDataMode::OnlineTV ? TVUpdateURL : DataUpdateURL;
      const int mode = Mode;
      const std::optional<XmlDocument>& file = SeriesDocument;
      const qint64 revision = Revision;
      const bool ran = RunGuarded(windowTitle(), [&] {
        if (mode == TVDataMode::OnlineTV) end = RunOnlineTVUpdate(items, url, revision);
        else if (mode == TVDataMode::OnlineData) end = RunDataUpdate(items, url, revision);
        else if (file) end = RunSeriesFileImport(items, *file->root);
      });
      // A run that did not go through may leave its progress display open, and cbUpdate_Click
      // waits for that display to go before it closes the window.
      if (!ran) progress().Close();
      enableAgain();
      // Two language files: the window stays for another choice.
      return end != TVRunEnd::Refused;
    }
    case TVDataMode::ExportTVFile: {
      QStringList ticked;
      for (const TVRunItem& i : items)
        if (i.ticked) ticked << i.tag;
      // Said before the file is asked for: a run without a series writes nothing.
      if (ticked.isEmpty()) {
        prompts().message(tr_("No TV series is ticked: tick the series to export."), MsgButtons::OK,
                          MsgIcon::Information, windowTitle(), std::nullopt, this);
        return false;
      }
      const QString file = chooseRunFile();
      if (!self) return false;
      if (file.isEmpty()) return false;  // the window stays
      // Read before the run, while the check box is known to exist; the lambda then works with the
      // copy.
      const bool allInfo = chkIncludeAllInfo_->isChecked();
      setEnabled(false);
      RunGuarded(windowTitle(), [&] {
        ExportTVSeries(file, allInfo, ticked);
        // Stored after the export in the same guarded step, so an export that raises an error
        // leaves the remembered choice as it was.
        WriteDbInfo(QStringLiteral("ExportTV_AllInfos"), allInfo ? QStringLiteral("1") : QStringLiteral("0"), QString());
      });
      enableAgain();
      return true;
    }
    case TVDataMode::ExportProfiler3:
    case TVDataMode::ExportTrovalan: {
      const QString file = chooseRunFile();
      if (!self) return false;
      if (file.isEmpty()) return true;  // Cancel closes the window in these modes
      const int mode = Mode;
      const QString operation = mode == TVDataMode::ExportProfiler3 ? QStringLiteral("DVD Profiler 3.x Collection File...")
                                                                    : QStringLiteral("Trovalan Collection File...");
      setEnabled(false);
      // Receives all rows with their ticks, unlike the series export, which is given only the tags
      // of the ticked ones.
      RunGuarded(operation, [&] { ExportChosenProfiles(file, items, mode); });
      enableAgain();
      return true;
    }
    default:
      return true;
  }
}

// Returns an empty text for three cases: the dialog was cancelled, the window was closed
// meanwhile, or it was deleted. Callers must therefore check their own pointer first and only then
// judge the empty text.
QString frmUpdateTVData::chooseRunFile() {
  // The window waits while its file dialog is open: none of its buttons (a
  // screen reader reaches them past the dialog) acts meanwhile on the run the
  // answer is for. A window closed meanwhile gets no file.
  QPointer<frmUpdateTVData> self(this);
  setEnabled(false);
  const QString file = ChooseTVRunFile(Mode);
  if (!self) return QString();
  setEnabled(true);
  // A closed window still exists as an object but is no longer visible, which is how it is told
  // apart here.
  return isVisible() ? file : QString();
}

void frmUpdateTVData::cbClearTVSeries_Click() {
  // No is the preset answer, and anything other than Yes leaves the data alone.
  if (prompts().message(tr_("Do you really want to clear all TV data?"), MsgButtons::YesNo, MsgIcon::Exclamation,
                        tr_("Clear TV data"), MsgResult::No, this) != MsgResult::Yes)
    return;
  try {
    ClearAllTVData();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("cbClearTVSeries_Click: ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Clear TV data"), std::nullopt, this);
    return;
  }
  mainWindow().UpdateSeriesNames();
  // The lists can be reached only when the main window is a frmMain; with another widget behind
  // the hooks this part is skipped. They still show rows of the deleted data, so they are emptied
  // here.
  if (auto* main = dynamic_cast<frmMain*>(mainWindow().widget())) {
    const MainWindowWidgets& ui = main->ui();
    // The casts give the entries one common type, which the braced list needs for the loop.
    for (QTreeWidget* list : {static_cast<QTreeWidget*>(ui.listAppearences), static_cast<QTreeWidget*>(ui.ListCast),
                              static_cast<QTreeWidget*>(ui.ListCrew), ui.treeCrew,
                              static_cast<QTreeWidget*>(ui.listEpisodes)})
      if (list) list->clear();
    if (ui.listSeasons) ui.listSeasons->clear();
  }
}

// The leading colons select the free function; without them the method would call itself without
// end.
void frmUpdateTVData::ErrorConnecting(const QString& title, const QString& url) { ::ErrorConnecting(title, url); }

void frmUpdateTVData::closeEvent(QCloseEvent* e) {
  // Must be set before the base class goes on: the stop function of PoolBusy reads it to end the
  // fetch, and loadList reads it to leave quietly.
  if (loading_) closedWhileLoading_ = true;
  Form_Unload();
  QWidget::closeEvent(e);
}

void frmUpdateTVData::Form_Unload() {
  // Both closeEvent and the destructor come here. Without the flag, a late destruction would pull
  // the focus to the main window a second time, away from whatever the user is doing by then.
  if (unloaded_) return;
  unloaded_ = true;
  // Enabling comes first, because a disabled window can take neither activation nor focus.
  mainWindow().SetEnabled(true);
  if (QWidget* main = mainWindow().widget()) {
    main->activateWindow();
    main->setFocus();
  }
}

bool frmUpdateTVData::eventFilter(QObject* watched, QEvent* e) {
  if (watched == listSeries_->viewport()) {
    if (e->type() == QEvent::Resize) fitColumns();
    // The list takes the keyboard focus when the mouse moves over it.
    if (e->type() == QEvent::MouseMove && isActiveWindow()) listSeries_->setFocus();
  }
  return QWidget::eventFilter(watched, e);
}
