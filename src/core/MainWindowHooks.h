#pragma once
// The main window's public operations as the lower layers see them. The
// database open, the imports and the record operations call these; the real
// main window (src/shell) installs itself at start-up, tests install a
// recording double, and without either every call does nothing.
#include <QString>
#include <QStringList>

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

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----
  // The awards pane: a title's awards (an empty title clears it), an
  // episode's awards, a person's awards.
  virtual void GetAwards(const QString& /*title*/, const QString& /*year*/) {}
  virtual void GetEpisodeAwards(const QString& /*seriesTitle*/, const QString& /*episodeTitle*/) {}
  virtual void FindAwardsForActor(const QString& /*name*/, const QString& /*birthYear*/) {}
  // Clipboard copies of rows of text under their column names (divided text,
  // HTML, BBCode or XML as the user chooses; XML with the root element named).
  virtual void CopyRecordsetToClipboard(const QStringList& /*columns*/, const QList<QStringList>& /*rows*/) {}
  virtual void CopyRecordsetXMLToClipboard(const QStringList& /*columns*/, const QList<QStringList>& /*rows*/,
                                           const QString& /*rootName*/) {}
  // Asks for the common name of a credited name and birth year and stores the link.
  virtual void AddAlias(const QString& /*name*/, int /*birthYear*/) {}

  // ---- end of people and awards ----
};

MainWindowHooks& mainWindow();
// Installs w (not owned); nullptr restores the do-nothing default.
void setMainWindow(MainWindowHooks* w);
