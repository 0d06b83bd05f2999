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
  void UpdateSeriesList() override;
  void AddHistoryBack(const QString& key, const QString& text, bool clearForward) override;
  void SelectEpisodeByKey(const QString& episodeId) override;
  void ListTitle(const Recordset& rs, int& group, int indent) override;
  void ShowFilterBox() override;
  void SpecialProfileOrder(const QString& category) override;
  void UpdateFilters() override;
  void ShowTagFilter() override;
  void UpdateCollectionList(QTreeWidget* tree, bool singleNode) override;
  void ShowSQLQueryWindow(bool show) override;
  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----

  // ---- end of profile display ----

  // ---- Skins and the web pane (src/skins) ----

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----

  // ---- end of people and awards ----

 private:
  // ---- controllers: browser ----
  CollectionBrowser* browser_ = nullptr;  // child of the window

  // ---- controllers: display ----

  // ---- controllers: skins ----

  // ---- controllers: export ----

  // ---- controllers: people ----

  // ---- end of controllers ----
};

// Installs TrovalanWindow as the window the start builds.
void InstallTrovalanWindow();
