#pragma once
// The main window's public operations as the lower layers see them. The
// database open, the imports and the record operations call these; the real
// main window (src/shell) installs itself at start-up, tests install a
// recording double, and without either every call does nothing.
#include <QString>

class QTreeWidget;
class QWidget;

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

  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----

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
  // Fills list with the person's appearances (clear: empty it first).
  virtual void GetAppearances(const QString& /*name*/, const QString& /*birthYear*/, QTreeWidget* /*list*/,
                              bool /*clear*/) {}
  // The profile window, when open, shows the episode.
  virtual void GetEpisodeInfo(const QString& /*episodeId*/) {}

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----

  // ---- end of people and awards ----
};

MainWindowHooks& mainWindow();
// Installs w (not owned); nullptr restores the do-nothing default.
void setMainWindow(MainWindowHooks* w);
