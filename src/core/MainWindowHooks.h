#pragma once
// The main window's public operations as the lower layers see them, split by
// the part of the main window that answers them: the frame (src/shell), the
// collection browser, the profile display, the web pane, the awards, the
// clipboard exports, the record editors, the TV data windows, the profile
// window and the menu commands. Every operation is pure: the real main window
// (frmMain for the frame's own, TrovalanWindow in src/mainwin for the rest)
// must answer each one, so a forgotten forward stops the build.
// MainWindowHooks gathers them all; the real main window installs itself at
// start-up, tests install a double made from NullMainWindow
// (core/NullMainWindow.h), and without either every call does nothing.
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

// ---- The frame (src/shell) ----
// What the database open, the imports and the long operations ask of the frame.
class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  virtual QWidget* widget() = 0;  // owner for dialogs, nullptr without a main window
  // Per-database view settings and flags from DbInfo, and back.
  virtual void LoadDatabaseSettings() = 0;
  virtual void SaveDatabaseSettings() = 0;
  virtual void EnableDBMenues(bool enable) = 0;
  // Re-captions the main window through the translation table (forward) or back to the design texts.
  virtual void TranslateMainWindow(bool toUser) = 0;
  virtual void SetFilterCountText(const QString& text) = 0;
  // The open database file's full path, shown as the filter-count label's tool tip.
  virtual void SetFilterCountToolTip(const QString& path) = 0;
  // Gives the collection list's first column its share (0.78) of the list's width.
  virtual void FitCollectionListColumn() = 0;
  virtual void ShowLoansDue(bool showAlways) = 0;
  virtual void SetCaption(const QString& caption) = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

// What the title and name rules read: the mode and the checked state of the
// View menu choices.
class ViewHooks {
 public:
  virtual ~ViewHooks() = default;
  virtual bool IsTVMode() const = 0;
  virtual bool UseOriginalTitle() const = 0;
  virtual bool UseCustomTitle() const = 0;
  virtual bool ShowDescription() const = 0;
  virtual bool ReverseCreditName() const = 0;
};
// ---- end of the frame ----

// ---- Collection browser (src/browser) ----
class BrowserHooks {
 public:
  virtual ~BrowserHooks() = default;
  virtual void GetLastSelectedItem() = 0;
  virtual void ShowMovie(const QString& profileId, bool addToHistory) = 0;
  virtual void GetMovieNames() = 0;
  virtual void ReloadColTypeTabs() = 0;
  virtual void UpdateSeriesNames() = 0;
  virtual void ChangeMode(bool movies) = 0;
  virtual void UpdateEpisodes(const QString& seriesId, const QString& season) = 0;
  virtual void UpdateFilters() = 0;
  // Captions of the display tabs and the first collection-type tab, then ReloadColTypeTabs.
  virtual void LoadTabs() = 0;
  // Lists the seasons of a series and selects the first (its episodes follow).
  virtual void UpdateSeasons(const QString& seriesId) = 0;
  // Records a shown record as the current entry of the back history.
  virtual void AddHistoryBack(const QString& key, const QString& text, bool clearForward) = 0;
  // Selects the episode's row in the episode list and shows the episode.
  virtual void SelectEpisodeByKey(const QString& episodeId) = 0;
  // Adds a group row for the profile rs stands on (key "ID|group") and counts group on.
  virtual void ListTitle(const Recordset& rs, int& group, int indent) = 0;
  // Shows or hides the filter box as View "Show Filter" and the mode say, and sizes the list.
  virtual void ShowFilterBox() = 0;
  // Opens (true) or closes the SQL query window.
  virtual void ShowSQLQueryWindow(bool show) = 0;
  // Shows the tag filter window.
  virtual void ShowTagFilter() = 0;
  // Lists the profiles of the checked tags of tree (singleNode: of its selected node's tag).
  virtual void UpdateCollectionList(QTreeWidget* tree, bool singleNode) = 0;
  // Rebuilds the collection list grouped by a category's values ("Genre", "Studio", ...).
  virtual void SpecialProfileOrder(const QString& category) = 0;
  // Fills the episode list from rs (Episodes rows), from its current row on, in its order.
  virtual void UpdateEpisodeList(Recordset& rs) = 0;
  // Shows a profile of the collection list (its ordinary panes, or the web
  // pane while the skin is on).
  virtual void UpdateSeriesList(const QString& profileId) = 0;
  // For the series editor, after a save: selects the collection list's row
  // whose key is seriesId (exact), scrolls it into view, makes it
  // CurrentSeriesID and lists its seasons; returns that row's tool tip, a null
  // text when no row has the key.
  virtual QString SelectSeriesRow(const QString& seriesId) = 0;
  // Empties the headshot picture (picActor).
  virtual void ClearHeadshot() = 0;
};
// ---- end of collection browser ----

// ---- Profile display (src/display) ----
class DisplayHooks {
 public:
  virtual ~DisplayHooks() = default;
  virtual void ClearAllProfileInfos() = 0;
  // withRelated: also the box set's children in the appearances list (the collection list's selection).
  virtual void GetProfileInfos(const QString& id, bool isEpisode, bool withRelated = false) = 0;
  virtual void ShowLockMenu(const QString& lockName) = 0;
  // Empties the audio/video pane.
  virtual void ClearProfileInfos() = 0;
  // Shows the display pane of a tab (1 Cast/Crew, 2 Details, 3 Audio/Video).
  virtual void EnableTab(int index) = 0;
  // Removes every column and row of an appearances list and turns its sorting off.
  virtual void ClearAppearences(QTreeWidget* list) = 0;
  // Checks item when the shown record (CurrentID) has the lock and makes the
  // name the one the lock commands act on.
  virtual void SetLockInMenu(const QString& lockName, QAction* item) = 0;
  // Flips the lock item's check mark and adds or removes that lock of CurrentID.
  virtual void ToggleLockItem(QAction* item) = 0;
  // Credit lists and crew tree of a profile, or of an episode (by its ID, or
  // by series, season and episode title when the ID is empty).
  virtual void UpdateCredits(const QString& profileId) = 0;
  virtual void UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                               const QString& episodeId) = 0;
  // The person's headshot in picActor; reset starts at the primary file.
  virtual void LoadHeadShot(const QString& name, bool reset, const QString& birthYear) = 0;
  // The person selected in the active credit control (the cast list after a
  // cast credit was chosen, else the crew tree or the crew list): the name,
  // "|" and the birth year; either part may be empty.
  virtual QString GetCreditNameFromActiveList() = 0;
  // Every title crediting any form of the person's name. birthYear "0" for
  // none. list: listAppearences (inMainWindow, nullptr means it too) or the
  // list window's MultiList.
  virtual void GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list,
                              bool inMainWindow) = 0;
  // Asks for the common name of a credited name and stores the tie.
  virtual void AddAlias(const QString& name, int birthYear) = 0;
  // The appearances list as the disc profiles holding an episode, or a box set's children.
  virtual void GetEpisodeProfiles(const QString& episodeId) = 0;
  virtual void GetBoxsetProfiles(const QString& boxSetId) = 0;
  // The cover window's picture while the window is shown, else nullptr.
  virtual QLabel* CoverWindowPicture() = 0;
  // The profile's cover (key cut at "|"; newProfile false keeps the last path) in a picture.
  virtual void ShowCover(const QString& key, QLabel* picture, bool newProfile) = 0;
};
// ---- end of profile display ----

// ---- Skins and the web pane (src/skins) ----
class WebPaneHooks {
 public:
  virtual ~WebPaneHooks() = default;
  // Switches the web pane in place of the ordinary display panes (true) or back.
  virtual void EnableWebSkin(bool enable) = 0;
  // Renders the profile or episode into the web pane through CurrentSkin
  // (backId: the profile its Back button returns to); true when the skin's own
  // page was shown.
  virtual bool DisplaySkin(const QString& id, bool isEpisode, const QString& backId) = 0;
  // Shows the selection again: the collection list's selected row in movies
  // mode, the episode list's selected episode in TV mode.
  virtual void ShowSelectionAgain() = 0;
};
// ---- end of skins ----

// ---- People and awards (src/people) ----
// The awards pane for a title, an episode or a person.
class AwardsHooks {
 public:
  virtual ~AwardsHooks() = default;
  virtual void GetAwards(const QString& title, const QString& year) = 0;
  virtual void GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle) = 0;
  virtual void FindAwardsForActor(const QString& name, const QString& birthYear) = 0;
};
// ---- end of people and awards ----

// ---- Clipboard copies (src/shell's clipboard export) ----
class ClipboardHooks {
 public:
  virtual ~ClipboardHooks() = default;
  // Asks for the column divider and copies the list's visible columns.
  virtual void CopyListViewToClipboard(QTreeWidget* list) = 0;
  // Rows of text under their column names (divided text, HTML, BBCode or XML
  // as the user chooses; XML with the root element named).
  virtual void CopyRecordsetToClipboard(const QStringList& columns, const QList<QStringList>& rows) = 0;
  virtual void CopyRecordsetXMLToClipboard(const QStringList& columns, const QList<QStringList>& rows,
                                           const QString& rootName) = 0;
};
// ---- end of clipboard copies ----

// ---- Windows opened on a record (src/editors, src/tvdata, src/exchange) ----
// Each opener returns false only for a frame without the editors (the shell's
// BareMainWindow; the menu item then says so); true otherwise, whatever the
// user then does in the window.
class EditorHooks {
 public:
  virtual ~EditorHooks() = default;
  // The profile editor on a profile or an episode ("" with isEpisode false:
  // a new profile is made by the caller first and handed over by ID).
  virtual bool ShowProfileEditor(const QString& id, bool isEpisode) = 0;
  // The main window's selection as the profile editor reads it.
  virtual ProfileEditorFacts ProfileEditorContext() = 0;
  // The credit editor on the cast (isCast) or crew of a profile or an episode.
  virtual bool ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) = 0;
  // The generic record editor on the rows of query (values bound in order),
  // for the record recordId (audited as an episode when isEpisode), captioned
  // caption, owned by owner (the main window when nullptr).
  virtual bool ShowRecordEditor(const QString& query, const QVariantList& values, const QString& recordId,
                                const QString& caption, QWidget* owner, bool isEpisode) = 0;
  virtual bool ShowCrewMappingEditor() = 0;
  // The audio-track editor on the list's selected row (modal; writes only the row).
  virtual void EditAudioTrack(QTreeWidget* audioList) = 0;
};

class TVDataHooks {
 public:
  virtual ~TVDataHooks() = default;
  // The series editor ("" for a new series) and the episode assignment window.
  virtual bool ShowSeriesEditor(const QString& seriesId) = 0;
  virtual bool ShowAssignEpisodes(const QString& profileId, QWidget* owner, bool modal) = 0;
  // The TV data window in one of its six modes.
  virtual bool ShowTVDataWindow(int mode) = 0;
  // Imports one IMDb list file (plain or ".gz").
  virtual bool ImportIMDbData(const QString& file) = 0;
};
// ---- end of windows opened on a record ----

// ---- Profile window (src/profilewin) ----
class ProfileWindowHooks {
 public:
  virtual ~ProfileWindowHooks() = default;
  // Shows it on the selected record, or closes it.
  virtual void ShowProfileInfo() = 0;
  virtual void UnloadProfileInfo() = 0;
  // An open one follows a record (nothing while closed) or is emptied.
  virtual void ProfileWindowFollow(const QString& id, bool isEpisode) = 0;
  virtual void ProfileWindowClear() = 0;
  // The open one shows the episode.
  virtual void GetEpisodeInfo(const QString& episodeId) = 0;
  // Its tag tree follows the export lock; its user list is read again after
  // the users were edited. Nothing while it is closed.
  virtual void ProfileWindowEnableTags(bool enable) = 0;
  virtual void ProfileWindowUpdateUsers() = 0;
};
// ---- end of profile window ----

// ---- Menu commands (src/commands) ----
class CommandHooks {
 public:
  virtual ~CommandHooks() = default;
  // Locks (busy) or unlocks the editing menus while an export runs.
  virtual void EnableExport(bool busy) = 0;
  // Asks for a season name and adds it to the season list (nothing stored).
  virtual void AddSeason() = 0;
  // Removes the profile of a collection-list row after asking (none or a group header: nothing).
  virtual void RemoveProfile(QTreeWidgetItem* item) = 0;
  // Remove the selected episode, the current season or the selected series after asking.
  virtual void RemoveEpisode() = 0;
  virtual void RemoveSeason() = 0;
  virtual void RemoveSeries() = 0;
  // The lock captions "Lock Profiles..." offers, translated, joined by "|".
  virtual QString GetLockNames() = 0;
  // Asks for the IMDb number of CurrentID and completes the details pane's
  // link; true only for a number that is neither empty nor "n/a".
  virtual bool SetIMDbLink() = 0;
};
// ---- end of menu commands ----

// Every operation of the main window.
class MainWindowHooks : public FrameHooks,
                        public ViewHooks,
                        public BrowserHooks,
                        public DisplayHooks,
                        public WebPaneHooks,
                        public AwardsHooks,
                        public ClipboardHooks,
                        public EditorHooks,
                        public TVDataHooks,
                        public ProfileWindowHooks,
                        public CommandHooks {};

MainWindowHooks& mainWindow();
// Enables or disables a window that a job locks; the main window through its
// own SetEnabled, which keeps Exit and Switch Database usable while a job
// runs, so that they can stop it.
void SetWindowEnabled(QWidget* w, bool enabled);
// Installs w (not owned); nullptr restores the do-nothing default.
void setMainWindow(MainWindowHooks* w);
