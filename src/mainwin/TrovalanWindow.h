#pragma once
// The main window as the program runs it: the shell's frame (frmMain) with
// every subsystem above the shell attached. Each subsystem keeps its work in a
// controller class of its own folder; this class creates them on the frame's
// widgets and forwards the main window's public operations (MainWindowHooks)
// to them, so that frmMain stays a frame and the subsystems never call each
// other directly.
#include <memory>

#include "shell/frmMain.h"

class CollectionBrowser;
class ProfileDisplay;

class TrovalanWindow : public frmMain {
  Q_OBJECT
 public:
  TrovalanWindow();
  ~TrovalanWindow() override;

  // ---- Collection browser (src/browser) ----
  CollectionBrowser& browser() { return *browser_; }
  void GetMovieNames() override;
  void ShowMovie(const QString& profileId, bool addToHistory) override;
  void ChangeMode(bool movies) override;
  void ReloadColTypeTabs() override;
  void GetLastSelectedItem() override;
  void UpdateSeriesNames() override;
  void UpdateEpisodes(const QString& seriesId, const QString& season) override;
  void LoadTabs() override;
  void UpdateSeasons(const QString& seriesId) override;
  void UpdateEpisodeList(Recordset& rs) override;
  void UpdateSeriesList(const QString& profileId) override;
  void AddHistoryBack(const QString& key, const QString& text, bool clearForward) override;
  void SelectEpisodeByKey(const QString& episodeId) override;
  void ListTitle(const Recordset& rs, int& group, int indent) override;
  void ShowFilterBox() override;
  void SpecialProfileOrder(const QString& category) override;
  void UpdateFilters() override;
  void ShowTagFilter() override;
  void UpdateCollectionList(QTreeWidget* tree, bool singleNode) override;
  void ShowSQLQueryWindow(bool show) override;
  // The shell's cover picture and clipboard export, for the display.
  void ShowCover(const QString& key, QLabel* picture, bool newProfile) override;
  void CopyListViewToClipboard(QTreeWidget* list) override;
  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----
  ProfileDisplay& display() { return *display_; }
  void GetProfileInfos(const QString& id, bool isEpisode, bool withRelated = false) override;
  void ClearAllProfileInfos() override;
  void ClearProfileInfos() override;
  void EnableTab(int index) override;
  void ClearAppearences(QTreeWidget* list) override;
  void SetLockInMenu(const QString& lockName, QAction* item) override;
  void ShowLockMenu(const QString& lockName) override;
  void ToggleLockItem(QAction* item) override;
  void UpdateCredits(const QString& profileId) override;
  void UpdateTVCredits(const QString& seriesId, const QString& season, const QString& episodeTitle,
                       const QString& episodeId) override;
  void LoadHeadShot(const QString& name, bool reset, const QString& birthYear) override;
  void GetAppearances(const QString& name, const QString& birthYear, QTreeWidget* list, bool inMainWindow) override;
  void GetEpisodeProfiles(const QString& episodeId) override;
  void GetBoxsetProfiles(const QString& boxSetId) override;
  QLabel* CoverWindowPicture() override;
  void AddAlias(const QString& name, int birthYear) override;
  QString GetCreditNameFromActiveList() override;
  // ---- end of profile display ----

  // ---- Skins and the web pane (src/skins) ----
  void EnableWebSkin(bool enable) override;
  bool DisplaySkin(const QString& id, bool isEpisode, const QString& backId) override;
  void ShowSelectionAgain() override;

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----
  void GetAwards(const QString& title, const QString& year) override;
  void GetEpisodeAwards(const QString& seriesTitle, const QString& episodeTitle) override;
  void FindAwardsForActor(const QString& name, const QString& birthYear) override;
  void CopyRecordsetToClipboard(const QStringList& columns, const QList<QStringList>& rows) override;
  void CopyRecordsetXMLToClipboard(const QStringList& columns, const QList<QStringList>& rows,
                                   const QString& rootName) override;

  // ---- end of people and awards ----

  // ---- Credit editor (src/editors) ----
  bool ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) override;
  // ---- end of credit editor ----
  // ---- Record editors (src/editors) ----
  class ProfileEditorController& profileEditor() { return *profileEditor_; }
  bool ShowProfileEditor(const QString& id, bool isEpisode) override;
  ProfileEditorFacts ProfileEditorContext() override;
  // ---- end of record editors ----
  // ---- Sub-editors: generic record, crew mapping, audio track (src/editors) ----
  bool ShowRecordEditor(const QString& query, const QVariantList& values, const QString& recordId,
                        const QString& caption, QWidget* owner, bool isEpisode) override;
  bool ShowCrewMappingEditor() override;
  void EditAudioTrack(QTreeWidget* audioList) override;
  // ---- end of sub-editors ----

  // ---- TV data (src/tvdata) ----
  bool ShowTVDataWindow(int mode) override;
  class TVDataController& tvData() { return *tvData_; }
  // ---- end of TV data ----

  // ---- Series editor and episode assignment (src/tvdata) ----
  bool ShowSeriesEditor(const QString& seriesId) override;
  bool ShowAssignEpisodes(const QString& profileId, QWidget* owner, bool modal) override;
  QString SelectSeriesRow(const QString& seriesId) override;
  void ClearHeadshot() override;
  class SeriesController& seriesWindows() { return *series_; }
  // ---- end of series editor and episode assignment ----

  // ---- Profile window (src/profilewin) ----
  class ProfileWindowController& profileWindow() { return *profileWindow_; }
  // The frame's view settings, and the open profile window's along with them
  // (it follows a switch to another database).
  void LoadDatabaseSettings() override;
  void SaveDatabaseSettings() override;
  void ShowProfileInfo() override;
  void UnloadProfileInfo() override;
  void ProfileWindowFollow(const QString& id, bool isEpisode) override;
  void ProfileWindowClear() override;
  void GetEpisodeInfo(const QString& episodeId) override;
  void ProfileWindowUpdateUsers() override;
  void ProfileWindowEnableTags(bool enable) override;
  // ---- end of profile window ----

  // ---- IMDb list import (src/exchange) ----
  bool ImportIMDbData(const QString& file) override;
  // ---- end of IMDb list import ----

  // ---- Main window commands (src/commands) ----
  // Locks (busy) or unlocks the editing menus while an export runs.
  void EnableExport(bool busy) override;
  // ---- end of main window commands ----

  // ---- Add, remove, lock and link commands (src/commands) ----
  void AddSeason() override;
  void RemoveProfile(QTreeWidgetItem* item) override;
  void RemoveEpisode() override;
  void RemoveSeason() override;
  void RemoveSeries() override;
  QString GetLockNames() override;
  bool SetIMDbLink() override;
  // ---- end of add, remove, lock and link commands ----

 private:
  // ---- controllers: browser ----
  CollectionBrowser* browser_ = nullptr;  // child of the window

  // ---- controllers: display ----
  ProfileDisplay* display_ = nullptr;

  // ---- controllers: skins ----
  class WebPaneController* webPane_ = nullptr;  // owned by the window (QObject parent)

  // ---- controllers: export ----

  // ---- controllers: people ----
  std::unique_ptr<class PeopleController> people_;

  // ---- controllers: credit editor ----
  class CastCrewEditorController* castCrewEditor_ = nullptr;  // child of the window
  // ---- controllers: editors ----
  class ProfileEditorController* profileEditor_ = nullptr;  // child of the window
  // ---- controllers: sub-editors ----
  class RecordEditorsController* recordEditors_ = nullptr;  // child of the window

  // ---- controllers: TV data ----
  std::unique_ptr<class TVDataController> tvData_;

  // ---- controllers: series editor and episode assignment ----
  class SeriesController* series_ = nullptr;  // child of the window

  // ---- controllers: profile window ----
  class ProfileWindowController* profileWindow_ = nullptr;  // child of the window

  // ---- controllers: IMDb list import ----
  std::unique_ptr<class IMDbImportController> imdbImport_;

  // ---- controllers: commands ----
  class MainCommands* commands_ = nullptr;  // owned by the window (QObject parent)
  class AddRemoveMenu* addRemove_ = nullptr;  // owned by the window (QObject parent)
  class RecordMenu* recordCommands_ = nullptr;  // owned by the window (QObject parent)

  // ---- controllers: headshots ----
  class HeadshotController* headshots_ = nullptr;  // owned by the window (QObject parent)

  // ---- end of controllers ----
};

// Installs TrovalanWindow as the window the start builds.
void InstallTrovalanWindow();
