#pragma once
// The main window's public operations as the lower layers see them. The
// database open, the imports and the record operations call these; the real
// main window (src/shell) installs itself at start-up, tests install a
// recording double, and without either every call does nothing.
#include <QString>

class QAction;
class QLabel;
class QWidget;
class QTreeWidget;
class Recordset;

class MainWindowHooks {
 public:
  virtual ~MainWindowHooks() = default;
  virtual QWidget* widget() { return nullptr; }  // owner for dialogs, nullptr without a main window
  // Per-database view settings and flags from DbInfo, and back.
  virtual void LoadDatabaseSettings() {}
  virtual void SaveDatabaseSettings() {}
  virtual void EnableDBMenues(bool /*enable*/) {}
  // Re-captions the main window through the translation table (forward) or back to the design texts.
  virtual void TranslateMainWindow(bool /*toUser*/) {}
  virtual void GetLastSelectedItem() {}
  virtual void SetFilterCountText(const QString& /*text*/) {}
  // The open database file's full path, shown as the filter-count label's tool tip.
  virtual void SetFilterCountToolTip(const QString& /*path*/) {}
  // Gives the collection list's first column its share (0.78) of the list's width.
  virtual void FitCollectionListColumn() {}
  virtual void ClearAllProfileInfos() {}
  virtual void ShowLoansDue(bool /*showAlways*/) {}
  virtual void ShowMovie(const QString& /*profileId*/, bool /*addToHistory*/) {}
  virtual void GetProfileInfos(const QString& /*id*/, bool /*isEpisode*/) {}
  virtual void GetMovieNames() {}
  virtual void ReloadColTypeTabs() {}
  virtual void UpdateSeriesNames() {}
  virtual void ChangeMode(bool /*movies*/) {}
  virtual void UpdateEpisodes(const QString& /*seriesId*/, const QString& /*season*/) {}
  virtual void UpdateFilters() {}
  virtual void EnableExport(bool /*busy*/) {}
  virtual void ShowLockMenu(const QString& /*lockName*/) {}
  virtual void SetCaption(const QString& /*caption*/) {}
  virtual void SetEnabled(bool /*enabled*/) {}
  virtual bool IsTVMode() const { return false; }
  // Checked state of the View menu choices the title and name rules read.
  virtual bool UseOriginalTitle() const { return false; }
  virtual bool UseCustomTitle() const { return false; }
  virtual bool ShowDescription() const { return false; }
  virtual bool ReverseCreditName() const { return false; }

  // ---- Collection browser (src/browser) ----
  // Captions of the display tabs and the first collection-type tab, then ReloadColTypeTabs.
  virtual void LoadTabs() {}
  // Lists the seasons of a series and selects the first (its episodes follow).
  virtual void UpdateSeasons(const QString& /*seriesId*/) {}
  // Fills the episode list from rs (Episodes rows), from its current row on, in its order.
  virtual void UpdateEpisodeList(Recordset& /*rs*/) {}
  // Shows the record of the selected collection-list row again.
  virtual void UpdateSeriesList() {}
  // Records a shown record as the current entry of the back history.
  virtual void AddHistoryBack(const QString& /*key*/, const QString& /*text*/, bool /*clearForward*/) {}
  // Selects the episode's row in the episode list and shows the episode.
  virtual void SelectEpisodeByKey(const QString& /*episodeId*/) {}
  // Adds a group row for the profile rs stands on (key "ID|group") and counts group on.
  virtual void ListTitle(const Recordset& /*rs*/, int& /*group*/, int /*indent*/) {}
  // Shows or hides the filter box as View "Show Filter" and the mode say, and sizes the list.
  virtual void ShowFilterBox() {}
  // Opens (true) or closes the SQL query window.
  virtual void ShowSQLQueryWindow(bool /*show*/) {}
  // Rebuilds the collection list as the grouped or filtered view of category
  // ("Genre", "Rating", "Locality", "CaseType", "Medium", "Subtitle", "Feature",
  // "AudioFormat", "Studio", "Filter").
  virtual void SpecialProfileOrder(const QString& /*category*/) {}
  // Shows the tag filter window.
  virtual void ShowTagFilter() {}
  // Lists the profiles of the checked tags of tree (singleNode: of its selected node's tag).
  virtual void UpdateCollectionList(QTreeWidget* /*tree*/, bool /*singleNode*/) {}

  // Operations of other subsystems that the browser calls; each does nothing
  // until its subsystem overrides it.
  // Profile display: shows the pane of index (1 Cast/Crew, 2 Details, 3 Audio/Video).
  virtual void EnableTab(int /*index*/) {}
  // Resets the Audio/Video pane.
  virtual void ClearProfileInfos() {}
  // Checks item when the current record (CurrentID) carries the lock and keeps the lock name for the popup.
  virtual void SetLockInMenu(const QString& /*lockName*/, QAction* /*item*/) {}
  // Fills the cast and crew lists with the profile's credits.
  virtual void UpdateCredits(const QString& /*profileId*/) {}
  // Fills the credit lists with an episode's credits (by episodeId when the first three are empty).
  virtual void UpdateTVCredits(const QString& /*seriesId*/, const QString& /*season*/,
                               const QString& /*episodeTitle*/, const QString& /*episodeId*/) {}
  // Fills list with every credit of the person (birthYear "0": none); isMainList
  // when list is the main window's appearances list.
  virtual void GetAppearances(const QString& /*name*/, const QString& /*birthYear*/, QTreeWidget* /*list*/,
                              bool /*isMainList*/) {}
  // Lists the disc profiles that hold the episode in the appearances list.
  virtual void GetEpisodeProfiles(const QString& /*episodeId*/) {}
  // The picture box of the cover window while it is shown, else nullptr.
  virtual QLabel* CoverWindowPicture() { return nullptr; }
  // Skins: renders the record through CurrentSkin into the web pane; false when nothing was rendered.
  virtual bool DisplaySkin(const QString& /*id*/, bool /*isEpisode*/) { return false; }
  // Puts the web pane (true) or the display panes (false) beside the collection.
  virtual void EnableWebSkin(bool /*enable*/) {}
  // People and awards: the awards of a title in the awards pane.
  virtual void GetAwards(const QString& /*title*/, const QString& /*year*/) {}
  // Profile window: shows it on the selected record, closes it, lets an open one
  // follow a record (nothing while closed) or empties it.
  virtual void ShowProfileInfo() {}
  virtual void UnloadProfileInfo() {}
  virtual void ProfileWindowFollow(const QString& /*id*/, bool /*isEpisode*/) {}
  virtual void ProfileWindowClear() {}

  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----

  // ---- end of profile display ----

  // ---- Skins and the web pane (src/skins) ----

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----

  // ---- end of people and awards ----
};

MainWindowHooks& mainWindow();
// Installs w (not owned); nullptr restores the do-nothing default.
void setMainWindow(MainWindowHooks* w);
