/*
 * Creates the subsystem controllers on top of the frame and passes the window's public operations
 * on to them. A call goes through a controller pointer to the object that does the work, and its
 * result comes back unchanged. The pointers are not tested for null, so an operation can be used
 * only once the constructor has reached its controller; a controller that calls the window while
 * it is being built depends on that order. A few operations go to free functions instead, and the
 * two settings methods also run the frame's own version. InstallTrovalanWindow makes the startup
 * build this window.
 */
#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
#include "browser/CollectionBrowser.h"
#include "browser/ViewMenuOptions.h"
#include "browser/frmSettings.h"
#include "shell/ClipboardExport.h"
#include "shell/CoverPicture.h"
#include "shell/Hyperlink.h"
#include "shell/frmAbout.h"
#include "shell/frmEncryption.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include "shell/ShellWidgets.h"
// ---- includes: display ----
#include "display/Appearances.h"
#include "display/CreditCommands.h"
#include "display/CreditLists.h"
#include "display/ProfileDisplay.h"
// ---- includes: skins ----
#include "skins/WebPaneController.h"
// ---- includes: export ----
#include "core/GuardedOperation.h"
#include "core/Translate.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "export/SVNAuditTrace.h"
#include "export/StoreItExport.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
// ---- includes: html export ----
#include "htmlexport/frmHTMLExport.h"
// ---- includes: people ----
#include "people/AwardsPane.h"
#include "people/PeopleCommands.h"
// ---- includes: credit editor ----
#include "editors/CastCrewEditorController.h"
// ---- includes: editors ----
#include "editors/ProfileEditorController.h"
// ---- includes: sub-editors ----
#include "editors/RecordEditorsController.h"
// ---- includes: TV data ----
#include "tvdata/TVDataController.h"
// ---- includes: series editor and episode assignment ----
#include "tvdata/SeriesController.h"
// ---- includes: profile window ----
#include "profilewin/ProfileWindowController.h"
#include "exchange/IMDbImportController.h"
// ---- includes: commands ----
#include "commands/MainCommands.h"
#include "commands/AddRemoveMenu.h"
#include "commands/RecordCommands.h"
#include "commands/RecordMenu.h"
// ---- includes: headshots ----
#include "headshots/HeadshotCommands.h"
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----
  browser_ = new CollectionBrowser(*this);
  // The pointer is not kept, so no method of this class can reach the object later; whatever it
  // does, it does through the window it is given.
  new ViewMenuOptions(*this);
  // The connection is made only when the menu item is found, so a window without that item is
  // still built and merely lacks the command. The other menu connections below follow the same
  // pattern.
  if (QAction* settings = menuItem(QStringLiteral("mSettings")))
    connect(settings, &QAction::triggered, this, [this] { ShowSettings(this); });
  // The lambda captures nothing and looks up the active window at the moment it is called, so it
  // does not depend on this window still existing. The owner it passes is null when no window of
  // the program is active.
  frmAbout::EncryptionPad() = [] { ShowEncryptionPad(QApplication::activeWindow()); };

  // ---- construction: display ----
  display_ = new ProfileDisplay(*this);

  // ---- construction: skins ----
  webPane_ = new WebPaneController(*this);

  // ---- construction: export ----
  // The DVD Profiler 3.x and Trovalan collection files go through the TV
  // data window (its controller connects them); the 2.x and StoreIt exports
  // are File-menu commands (src/commands).
  // The audit trail's history: the profile of the selected collection-list
  // row (its key cut at the first "|"), or the whole database.
  if (QAction* profileLog = menuItem(QStringLiteral("mShowAuditTrail")))
    connect(profileLog, &QAction::triggered, this, [this] {
      // In a Qt tree the current item need not be a selected one, so both are checked. After the
      // selection is cleared the command does nothing, instead of showing the log of the row that
      // last was current.
      QTreeWidgetItem* row = ui().listSeries ? ui().listSeries->currentItem() : nullptr;
      if (!row || !row->isSelected()) return;
      const QString key = row->data(0, NodeKeyRole).toString();
      // A key such as "A1|S|2" gives "A1", a key without a bar is used whole, and a row without a
      // key opens nothing.
      if (!key.isEmpty()) ShowProfileAuditLog(key.section(QLatin1Char('|'), 0, 0));
    });
  if (QAction* databaseLog = menuItem(QStringLiteral("mSVNAuditTrailDatabase")))
    connect(databaseLog, &QAction::triggered, this, [] { ShowDatabaseAuditLog(); });

  // ---- construction: html export ----
  // File > Export > "Collection as HTML...": the export window, modeless,
  // keeps this window disabled until it closes.
  if (QAction* htmlExport = menuItem(QStringLiteral("mExportHTMLCollection")))
    connect(htmlExport, &QAction::triggered, this, [this] { ShowHTMLExportWindow(this); });

  // ---- construction: people ----
  people_ = std::make_unique<PeopleController>(this);

  // ---- construction: credit editor ----
  castCrewEditor_ = new CastCrewEditorController(this);
  // ---- construction: editors ----
  profileEditor_ = new ProfileEditorController(*this);
  // ---- construction: sub-editors ----
  recordEditors_ = new RecordEditorsController(*this);

  // ---- construction: TV data ----
  tvData_ = std::make_unique<TVDataController>(this);

  // ---- construction: series editor and episode assignment ----
  series_ = new SeriesController(this);
  // ---- construction: profile window ----
  profileWindow_ = new ProfileWindowController(*this);
  // ---- construction: IMDb list import ----
  imdbImport_ = std::make_unique<IMDbImportController>();

  // ---- construction: commands ----
  commands_ = new MainCommands(this);

  // ---- construction: add and remove commands ----
  addRemove_ = new AddRemoveMenu(this);
  recordCommands_ = new RecordMenu(this);

  // ---- construction: headshots ----
  headshots_ = new HeadshotController(this);

  // ---- end of construction ----
}

// Defaulted here and not in the header, because the unique_ptr members point to classes the header
// only declares, and deleting them needs the full types included above. Those three controllers
// are destroyed before the frame's own destructor runs, and so before Qt deletes the window's
// remaining children. Once that destructor runs, virtual calls reach the frame's versions and no
// longer the forwards below.
TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----
void TrovalanWindow::GetMovieNames() { browser_->GetMovieNames(); }
void TrovalanWindow::ShowMovie(const QString& profileId, bool addToHistory) {
  browser_->ShowMovie(profileId, addToHistory);
}
void TrovalanWindow::ChangeMode(bool movies) { browser_->ChangeMode(movies); }
void TrovalanWindow::ReloadColTypeTabs() { browser_->ReloadColTypeTabs(); }
void TrovalanWindow::GetLastSelectedItem() { browser_->GetLastSelectedItem(); }
void TrovalanWindow::UpdateSeriesNames() { browser_->UpdateSeriesNames(); }
void TrovalanWindow::UpdateEpisodes(const QString& seriesId, const QString& season) {
  browser_->UpdateEpisodes(seriesId, season);
}
void TrovalanWindow::LoadTabs() { browser_->LoadTabs(); }
void TrovalanWindow::UpdateSeasons(const QString& seriesId) { browser_->UpdateSeasons(seriesId); }
// The caller's own recordset is handed on, not a copy, so whatever the browser does to it is seen
// by the caller after the call.
void TrovalanWindow::UpdateEpisodeList(Recordset& rs) { browser_->UpdateEpisodeList(rs); }
void TrovalanWindow::UpdateSeriesList(const QString& profileId) { browser_->UpdateSeriesList(profileId); }
void TrovalanWindow::AddHistoryBack(const QString& key, const QString& text, bool clearForward) {
  browser_->AddHistoryBack(key, text, clearForward);
}
void TrovalanWindow::SelectEpisodeByKey(const QString& episodeId) { browser_->SelectEpisodeByKey(episodeId); }
// The group number goes down by reference, so a value the browser writes to it reaches the
// caller's variable and can carry over from one title to the next; the indent is a plain copy.
void TrovalanWindow::ListTitle(const Recordset& rs, int& group, int indent) { browser_->ListTitle(rs, group, indent); }
void TrovalanWindow::ShowFilterBox() { browser_->ShowFilterBox(); }
void TrovalanWindow::SpecialProfileOrder(const QString& category) { browser_->SpecialProfileOrder(category); }
void TrovalanWindow::UpdateFilters() { browser_->UpdateFilters(); }
void TrovalanWindow::ShowTagFilter() { browser_->ShowTagFilter(); }
void TrovalanWindow::UpdateCollectionList(QTreeWidget* tree, bool singleNode) {
  browser_->UpdateCollectionList(tree, singleNode);
}
void TrovalanWindow::ShowSQLQueryWindow(bool show) { browser_->ShowSQLQueryWindow(show); }
// The leading "::" selects the shell's free function. Without it the name would find this method
// again and the call would recurse without end. CopyListViewToClipboard and GetLockNames need it
// for the same reason.
void TrovalanWindow::ShowCover(const QString& key, QLabel* picture, bool newProfile) {
  ::ShowCover(key, picture, newProfile);
}
void TrovalanWindow::CopyListViewToClipboard(QTreeWidget* list) { ::CopyListViewToClipboard(list); }

// ---- forwards: display ----
void TrovalanWindow::GetProfileInfos(const QString& id, bool isEpisode, bool withRelated) {
  // The default for withRelated belongs to the declaration in this class. C++ takes default
  // arguments from the static type, so a call through a reference to a base class uses what that
  // base declares, even though this override runs.
  display_->GetProfileInfos(id, isEpisode, withRelated);
}
void TrovalanWindow::ClearAllProfileInfos() { display_->ClearAllProfileInfos(); }
void TrovalanWindow::ClearProfileInfos() { display_->ClearProfileInfos(); }
void TrovalanWindow::EnableTab(int index) { display_->EnableTab(index); }
void TrovalanWindow::ClearAppearences(QTreeWidget* list) { display_->ClearAppearences(list); }
void TrovalanWindow::SetLockInMenu(const QString& lockName, QAction* item) { display_->SetLockInMenu(lockName, item); }
void TrovalanWindow::ShowLockMenu(const QString& lockName) { display_->ShowLockMenu(lockName); }
void TrovalanWindow::ToggleLockItem(QAction* item) { display_->ToggleLockItem(item); }
// The display divides its work further: credits and headshots are reached through Credits(), the
// appearance, episode and box set lists through AppearancesList(), and alias and active-list
// requests through Commands(). A new forward of this group has to pick the right one of them.
void TrovalanWindow::UpdateCredits(const QString& profileId) { display_->Credits().UpdateCredits(profileId); }
void TrovalanWindow::UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                                     const QString& episodeId) {
  display_->Credits().UpdateTVCredits(seriesId, season, episodeTitle, episodeId);
}
// Loading a headshot is the work of the display's credit lists, while ClearHeadshot goes to the
// browser; neither passes through the HeadshotController made in the constructor.
void TrovalanWindow::LoadHeadShot(const QString& name, bool reset, const QString& birthYear) {
  display_->Credits().LoadHeadShot(name, reset, birthYear);
}
void TrovalanWindow::GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list, bool inMainWindow) {
  display_->AppearancesList().GetAppearances(name, birthYear, list, inMainWindow);
}
void TrovalanWindow::GetEpisodeProfiles(const QString& episodeId) {
  display_->AppearancesList().GetEpisodeProfiles(episodeId);
}
void TrovalanWindow::GetBoxsetProfiles(const QString& boxSetId) { display_->AppearancesList().GetBoxsetProfiles(boxSetId); }
QLabel* TrovalanWindow::CoverWindowPicture() { return display_->CoverWindowPicture(); }
// The birth year is a number here, but text in LoadHeadShot, GetAppearances and
// FindAwardsForActor, so a caller holding the text form has to convert it first.
void TrovalanWindow::AddAlias(const QString& name, int birthYear) { display_->Commands().AddAlias(name, birthYear); }
QString TrovalanWindow::GetCreditNameFromActiveList() { return display_->Commands().GetCreditNameFromActiveList(); }

// ---- forwards: skins ----
void TrovalanWindow::EnableWebSkin(bool enable) { webPane_->EnableWebSkin(enable); }
bool TrovalanWindow::DisplaySkin(const QString& id, bool isEpisode, const QString& backId) {
  return webPane_->DisplaySkin(id, isEpisode, backId);
}
void TrovalanWindow::ShowSelectionAgain() { webPane_->ShowSelectionAgain(); }

// ---- forwards: export ----

// ---- forwards: people ----
void TrovalanWindow::GetAwards(const QString& title, const QString& year) { people_->awards().GetAwards(title, year); }
void TrovalanWindow::GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle) {
  people_->awards().GetEpisodeAwards(seriesTitle, episodeTitle);
}
void TrovalanWindow::FindAwardsForActor(const QString& name, const QString& birthYear) {
  people_->awards().FindAwardsForActor(name, birthYear);
}
// Needs no controller: the column names and the rows are joined into one table, the form that both
// clipboard functions take. The XML variant below differs only in passing a root name along.
void TrovalanWindow::CopyRecordsetToClipboard(const QStringList& columns, const QList<QStringList>& rows) {
  CopyTableToClipboard(TableOfTexts(columns, rows));
}
void TrovalanWindow::CopyRecordsetXMLToClipboard(const QStringList& columns, const QList<QStringList>& rows,
                                                 const QString& rootName) {
  CopyTableXMLToClipboard(TableOfTexts(columns, rows), rootName);
}

// ---- forwards: credit editor ----
bool TrovalanWindow::ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) {
  return castCrewEditor_->ShowCastCrewEditor(id, isEpisode, isCast);
}
// ---- forwards: editors ----
bool TrovalanWindow::ShowProfileEditor(const QString& id, bool isEpisode) {
  return profileEditor_->ShowProfileEditor(id, isEpisode);
}
ProfileEditorFacts TrovalanWindow::ProfileEditorContext() { return profileEditor_->ProfileEditorContext(); }
// ---- forwards: sub-editors ----
bool TrovalanWindow::ShowRecordEditor(const QString& query, const QVariantList& values, const QString& recordId,
                                      const QString& caption, QWidget* owner, bool isEpisode) {
  return recordEditors_->ShowRecordEditor(query, values, recordId, caption, owner, isEpisode);
}
bool TrovalanWindow::ShowCrewMappingEditor() { return recordEditors_->ShowCrewMappingEditor(); }
void TrovalanWindow::EditAudioTrack(QTreeWidget* audioList) { recordEditors_->EditAudioTrack(audioList); }

// ---- forwards: TV data ----
bool TrovalanWindow::ShowTVDataWindow(int mode) { return tvData_->ShowTVDataWindow(mode); }

// ---- forwards: IMDb list import ----
bool TrovalanWindow::ImportIMDbData(const QString& file) { return imdbImport_->ImportIMDbData(file); }

// ---- forwards: commands ----
void TrovalanWindow::EnableExport(bool busy) { commands_->EnableExport(busy); }

// ---- forwards: series editor and episode assignment ----
bool TrovalanWindow::ShowSeriesEditor(const QString& seriesId) { return series_->ShowSeriesEditor(seriesId); }
bool TrovalanWindow::ShowAssignEpisodes(const QString& profileId, QWidget* owner, bool modal) {
  return series_->ShowAssignEpisodes(profileId, owner, modal);
}
// Declared with the series editor in the header, yet this call and ClearHeadshot are carried out
// by the browser, not by the SeriesController.
QString TrovalanWindow::SelectSeriesRow(const QString& seriesId) { return browser_->SelectSeriesRow(seriesId); }
void TrovalanWindow::ClearHeadshot() { browser_->ClearHeadshot(); }
// ---- forwards: profile window ----
void TrovalanWindow::ShowProfileInfo() { profileWindow_->ShowProfileInfo(); }
void TrovalanWindow::UnloadProfileInfo() { profileWindow_->UnloadProfileInfo(); }
void TrovalanWindow::ProfileWindowFollow(const QString& id, bool isEpisode) { profileWindow_->Follow(id, isEpisode); }
void TrovalanWindow::ProfileWindowClear() { profileWindow_->Clear(); }
void TrovalanWindow::LoadDatabaseSettings() {
  // The profile window takes the collection's lists first: the settings then
  // fill the collection list, and the title it selects is followed as at start.
  profileWindow_->Reload();
  // The class name in front is needed: a plain call would be virtual and come straight back to
  // this override.
  frmMain::LoadDatabaseSettings();
}
// The order is the reverse of loading: the frame stores its settings first, then the profile
// window adds its own. A subsystem with settings per database has to be added to both methods.
void TrovalanWindow::SaveDatabaseSettings() {
  frmMain::SaveDatabaseSettings();
  profileWindow_->StoreSettings();
}
void TrovalanWindow::GetEpisodeInfo(const QString& episodeId) { profileWindow_->GetEpisodeInfo(episodeId); }
void TrovalanWindow::ProfileWindowUpdateUsers() { profileWindow_->UpdateUsers(); }
void TrovalanWindow::ProfileWindowEnableTags(bool enable) { profileWindow_->EnableTags(enable); }

// ---- end of forwards ----

void InstallTrovalanWindow() {
  // Only stores a factory; no window is made at this point. It has to be in place before the
  // startup asks for the main window. Each call of it builds a new window and hands the ownership
  // to the caller as a frmMain pointer, which deletes the whole object correctly because the
  // destructor is virtual.
  startupServices().makeMainWindow = [] { return std::unique_ptr<frmMain>(new TrovalanWindow); };
}

// ---- forwards: add, remove, lock and link commands ----
void TrovalanWindow::AddSeason() { addRemove_->AddSeason(); }
// The caller names the tree item to remove here. RemoveEpisode, RemoveSeason and RemoveSeries take
// no argument, so the AddRemoveMenu has to find their target itself.
void TrovalanWindow::RemoveProfile(QTreeWidgetItem* item) { addRemove_->RemoveProfile(item); }
void TrovalanWindow::RemoveEpisode() { addRemove_->RemoveEpisode(); }
void TrovalanWindow::RemoveSeason() { addRemove_->RemoveSeason(); }
void TrovalanWindow::RemoveSeries() { addRemove_->RemoveSeries(); }
QString TrovalanWindow::GetLockNames() { return ::GetLockNames(); }
bool TrovalanWindow::SetIMDbLink() { return recordCommands_->SetIMDbLink(); }
// ---- end of forwards: add, remove, lock and link commands ----
