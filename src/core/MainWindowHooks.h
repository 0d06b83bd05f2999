#pragma once
// The main window's public operations as the lower layers see them. The
// database open, the imports and the record operations call these; the real
// main window (src/shell) installs itself at start-up, tests install a
// recording double, and without either every call does nothing.
#include <QString>
#include <QStringList>
#include <QVariantList>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class Recordset;

// ---- profile editor: what it reads of the main window ----
// The main window's selection as the profile editor's openers and its fill
// read it, taken once when a command opens the editor.
struct ProfileEditorFacts {
  QString tabCaption;        // the selected collection-type tab's caption, as shown
  bool listRowSelected = false;
  QString listKey;           // key of the collection list's selected row (a series in TV mode)
  bool listRowIsGroup = false;  // that row is a group header of a grouped view
  QString season;            // the selected season, "" when none
  QString episodeKey;        // key of the episode list's selected row, "" when none
};
// ---- end of profile editor ----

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
  // withRelated: also the box set's children in the appearances list (the collection list's selection).
  virtual void GetProfileInfos(const QString& /*id*/, bool /*isEpisode*/, bool /*withRelated*/ = false) {}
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
  // Shows the tag filter window.
  virtual void ShowTagFilter() {}
  // Lists the profiles of the checked tags of tree (singleNode: of its selected node's tag).
  virtual void UpdateCollectionList(QTreeWidget* /*tree*/, bool /*singleNode*/) {}

  // Profile window: shows it on the selected record, or closes it.
  virtual void ShowProfileInfo() {}
  virtual void UnloadProfileInfo() {}

  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----
  // Empties the audio/video pane.
  virtual void ClearProfileInfos() {}
  // Shows the display pane of a tab (1 Cast/Crew, 2 Details, 3 Audio/Video).
  virtual void EnableTab(int /*index*/) {}
  // Removes every column and row of an appearances list and turns its sorting off.
  virtual void ClearAppearences(QTreeWidget* /*list*/) {}
  // Checks item when the shown record (CurrentID) has the lock and makes the
  // name the one the lock commands act on.
  virtual void SetLockInMenu(const QString& /*lockName*/, QAction* /*item*/) {}
  // Flips the lock item's check mark and adds or removes that lock of CurrentID.
  virtual void ToggleLockItem(QAction* /*item*/) {}
  // Credit lists and crew tree of a profile, or of an episode (by its ID, or
  // by series, season and episode title when the ID is empty).
  virtual void UpdateCredits(const QString& /*profileId*/) {}
  virtual void UpdateTVCredits(const QString& /*seriesId*/, const QString& /*season*/,
                               const QString& /*episodeTitle*/, const QString& /*episodeId*/) {}
  // The person's headshot in picActor; reset starts at the primary file.
  virtual void LoadHeadShot(const QString& /*name*/, bool /*reset*/, const QString& /*birthYear*/) {}
  // The person selected in the active credit control (the cast list after a
  // cast credit was chosen, else the crew tree or the crew list): the name,
  // "|" and the birth year; either part may be empty.
  virtual QString GetCreditNameFromActiveList() { return QStringLiteral("|"); }
  // Every title crediting any form of the person's name. birthYear "0" for
  // none. list: listAppearences (inMainWindow, nullptr means it too) or the
  // list window's MultiList.
  virtual void GetAppearances(const QString& /*name*/, const QString& /*birthYear*/, QTreeWidget* /*list*/,
                              bool /*inMainWindow*/) {}
  // Asks for the common name of a credited name and stores the tie.
  virtual void AddAlias(const QString& /*name*/, int /*birthYear*/) {}
  // The appearances list as the disc profiles holding an episode, or a box set's children.
  virtual void GetEpisodeProfiles(const QString& /*episodeId*/) {}
  virtual void GetBoxsetProfiles(const QString& /*boxSetId*/) {}
  // The cover window's picture while the window is shown, else nullptr.
  virtual QLabel* CoverWindowPicture() { return nullptr; }
  // Operations the display calls that other parts of the main window build
  // (collection browser, people and awards, editors, profile window).
  // Rebuilds the collection list grouped by a category's values ("Genre", "Studio", ...).
  virtual void SpecialProfileOrder(const QString& /*category*/) {}
  // Asks for the column divider and copies the list's visible columns.
  virtual void CopyListViewToClipboard(QTreeWidget* /*list*/) {}
  // Asks for the IMDb number of CurrentID and completes the details pane's
  // link; true only for a number that is neither empty nor "n/a".
  virtual bool SetIMDbLink() { return false; }
  // The audio-track editor on the list's selected row (modal; writes only the row).
  virtual void EditAudioTrack(QTreeWidget* /*audioList*/) {}
  // The profile's cover (key cut at "|"; newProfile false keeps the last path) in a picture.
  virtual void ShowCover(const QString& /*key*/, QLabel* /*picture*/, bool /*newProfile*/) {}
  // Fills the episode list from rs (Episodes rows), from its current row on, in its order.
  virtual void UpdateEpisodeList(Recordset& /*rs*/) {}
  // The awards pane for a title, an episode or a person.
  virtual void GetAwards(const QString& /*title*/, const QString& /*year*/) {}
  virtual void GetEpisodeAwards(const QString& /*seriesTitle*/, const QString& /*episodeTitle*/) {}
  virtual void FindAwardsForActor(const QString& /*name*/, const QString& /*birthYear*/) {}
  // Profile window: an open one follows a record (nothing while closed) or is emptied.
  virtual void ProfileWindowFollow(const QString& /*id*/, bool /*isEpisode*/) {}
  virtual void ProfileWindowClear() {}
  // ---- end of profile display ----

  // ---- Skins and the web pane (src/skins) ----
  // Switches the web pane in place of the ordinary display panes (true) or back.
  virtual void EnableWebSkin(bool /*enable*/) {}
  // Renders the profile or episode into the web pane through CurrentSkin
  // (backId: the profile its Back button returns to); true when the skin's own
  // page was shown.
  virtual bool DisplaySkin(const QString& /*id*/, bool /*isEpisode*/, const QString& /*backId*/) { return false; }
  // Shows the selection again: the collection list's selected row in movies
  // mode, the episode list's selected episode in TV mode.
  virtual void ShowSelectionAgain() {}
  // Shows a profile of the collection list (its ordinary panes, or the web
  // pane while the skin is on).
  virtual void UpdateSeriesList(const QString& /*profileId*/) {}
  // The profile window, when open, shows the episode.
  virtual void GetEpisodeInfo(const QString& /*episodeId*/) {}

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----
  // (The awards pane's GetAwards, GetEpisodeAwards and FindAwardsForActor and
  // AddAlias are declared with the profile display, which calls them.)
  // Clipboard copies of rows of text under their column names (divided text,
  // HTML, BBCode or XML as the user chooses; XML with the root element named).
  virtual void CopyRecordsetToClipboard(const QStringList& /*columns*/, const QList<QStringList>& /*rows*/) {}
  virtual void CopyRecordsetXMLToClipboard(const QStringList& /*columns*/, const QList<QStringList>& /*rows*/,
                                           const QString& /*rootName*/) {}

  // ---- end of people and awards ----

  // ---- Windows opened on a record (src/editors, src/tvdata, src/exchange) ----
  // Each returns false only for a frame without the editors (the shell's bare
  // frmMain; the menu item then says so); true otherwise, whatever the user
  // then does in the window.
  // The profile editor on a profile or an episode ("" with isEpisode false:
  // a new profile is made by the caller first and handed over by ID).
  virtual bool ShowProfileEditor(const QString& /*id*/, bool /*isEpisode*/) { return false; }
  // The main window's selection as the profile editor reads it.
  virtual ProfileEditorFacts ProfileEditorContext() { return {}; }
  // The credit editor on the cast (isCast) or crew of a profile or an episode.
  virtual bool ShowCastCrewEditor(const QString& /*id*/, bool /*isEpisode*/, bool /*isCast*/) { return false; }
  // The generic record editor on the rows of query (values bound in order),
  // for the record recordId (audited as an episode when isEpisode), captioned
  // caption, owned by owner (the main window when nullptr).
  virtual bool ShowRecordEditor(const QString& /*query*/, const QVariantList& /*values*/,
                                const QString& /*recordId*/, const QString& /*caption*/, QWidget* /*owner*/,
                                bool /*isEpisode*/) {
    return false;
  }
  virtual bool ShowCrewMappingEditor() { return false; }
  // The series editor ("" for a new series) and the episode assignment window.
  virtual bool ShowSeriesEditor(const QString& /*seriesId*/) { return false; }
  virtual bool ShowAssignEpisodes(const QString& /*profileId*/, QWidget* /*owner*/, bool /*modal*/) { return false; }
  // ---- series editor (src/tvdata) ----
  // After a save: selects the collection list's row whose key is seriesId
  // (exact), scrolls it into view, makes it CurrentSeriesID and lists its
  // seasons; returns that row's tool tip, a null text when no row has the key.
  virtual QString SelectSeriesRow(const QString& /*seriesId*/) { return {}; }
  // Empties the headshot picture (picActor).
  virtual void ClearHeadshot() {}
  // ---- end of series editor ----
  // The TV data window in one of its six modes.
  virtual bool ShowTVDataWindow(int /*mode*/) { return false; }
  // Imports one IMDb list file (plain or ".gz").
  virtual bool ImportIMDbData(const QString& /*file*/) { return false; }
  // The profile window's tag tree follows the export lock; its user list is
  // read again after the users were edited. Nothing while it is closed.
  virtual void ProfileWindowEnableTags(bool /*enable*/) {}
  virtual void ProfileWindowUpdateUsers() {}
  // ---- end of windows opened on a record ----

  // ---- Add, remove, lock and link commands (src/commands) ----
  // Asks for a season name and adds it to the season list (nothing stored).
  virtual void AddSeason() {}
  // Removes the profile of a collection-list row after asking (none or a group header: nothing).
  virtual void RemoveProfile(QTreeWidgetItem* /*item*/) {}
  // Remove the selected episode, the current season or the selected series after asking.
  virtual void RemoveEpisode() {}
  virtual void RemoveSeason() {}
  virtual void RemoveSeries() {}
  // The lock captions "Lock Profiles..." offers, translated, joined by "|".
  virtual QString GetLockNames() { return {}; }
  // ---- end of add, remove, lock and link commands ----
};

MainWindowHooks& mainWindow();
// Installs w (not owned); nullptr restores the do-nothing default.
void setMainWindow(MainWindowHooks* w);
