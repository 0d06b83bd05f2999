/*
 * Supplies empty bodies for the main window's operations in two layers. The template takes its
 * base class as a parameter, so the same block for the parts around the frame can sit on different
 * bases; the class at the end puts it on MainWindowHooks and adds the frame's own operations.
 * These overrides keep no state and call nothing, so they may be called in any order. Because each
 * one is marked override, a signature changed in the base stops the build here until it is changed
 * to match.
 */
#pragma once
// The main window that does nothing: every operation returns at once (false,
// nullptr or an empty text where one is asked for). It stands in while no
// main window is installed, and test doubles derive from it and answer only
// the operations they watch.
#include "core/MainWindowHooks.h"

// The operations of the parts above the frame (browser, display, web pane,
// awards, clipboard, editors, TV data, profile window, commands), each doing
// nothing, over Base: NullMainWindow below, and the shell's frame without
// those parts (BareMainWindow).
template <class Base>
class NullSubsystems : public Base {
 public:
  using Base::Base;

  // ---- collection browser ----
  void GetLastSelectedItem() override {}
  void ShowMovie(const QString&, bool) override {}
  void GetMovieNames() override {}
  void ReloadColTypeTabs() override {}
  void UpdateSeriesNames() override {}
  void ChangeMode(bool) override {}
  void UpdateEpisodes(const QString&, const QString&) override {}
  void UpdateFilters() override {}
  void LoadTabs() override {}
  void UpdateSeasons(const QString&) override {}
  void AddHistoryBack(const QString&, const QString&, bool) override {}
  void SelectEpisodeByKey(const QString&) override {}
  // The int& keeps what the caller put in it: a counter at 5 is still 5 afterwards, so a loop must
  // not wait for this call to move it on.
  void ListTitle(const Recordset&, int&, int) override {}
  void ShowFilterBox() override {}
  void ShowSQLQueryWindow(bool) override {}
  void ShowTagFilter() override {}
  // The tree keeps the rows it already has; it is not even emptied.
  void UpdateCollectionList(QTreeWidget*, bool) override {}
  void SpecialProfileOrder(const QString&) override {}
  void UpdateEpisodeList(Recordset&) override {}
  void UpdateSeriesList(const QString&) override {}
  // The braces make a null QString, for which isEmpty() and isNull() are both true.
  QString SelectSeriesRow(const QString&) override { return {}; }
  void ClearHeadshot() override {}

  // ---- profile display ----
  void ClearAllProfileInfos() override {}
  // A default argument comes from the type the call is made through, not from the override that
  // runs, so this one has to agree with any default in the base.
  void GetProfileInfos(const QString&, bool, bool = false) override {}
  void ShowLockMenu(const QString&) override {}
  void ClearProfileInfos() override {}
  void EnableTab(int) override {}
  void ClearAppearences(QTreeWidget*) override {}
  void SetLockInMenu(const QString&, QAction*) override {}
  void ToggleLockItem(QAction*) override {}
  void UpdateCredits(const QString&) override {}
  void UpdateTVCredits(const QString&, const QString&, const QString&, const QString&) override {}
  void LoadHeadShot(const QString&, bool, const QString&) override {}
  // Not an empty text but the bare separator: split at "|" it yields two parts, both empty, where
  // "" would yield one.
  QString GetCreditNameFromActiveList() override { return QStringLiteral("|"); }
  void GetAppearances(const QString&, const QString&, QTreeWidget*, bool) override {}
  void AddAlias(const QString&, int) override {}
  void GetEpisodeProfiles(const QString&) override {}
  void GetBoxsetProfiles(const QString&) override {}
  // A caller has to test for null before it uses the label.
  QLabel* CoverWindowPicture() override { return nullptr; }
  void ShowCover(const QString&, QLabel*, bool) override {}

  // ---- web pane ----
  void EnableWebSkin(bool) override {}
  bool DisplaySkin(const QString&, bool, const QString&) override { return false; }
  void ShowSelectionAgain() override {}

  // ---- awards ----
  void GetAwards(const QString&, const QString&) override {}
  void GetEpisodeAwards(const QString&, const QString&) override {}
  void FindAwardsForActor(const QString&, const QString&) override {}

  // ---- clipboard ----
  void CopyListViewToClipboard(QTreeWidget*) override {}
  void CopyRecordsetToClipboard(const QStringList&, const QList<QStringList>&) override {}
  void CopyRecordsetXMLToClipboard(const QStringList&, const QList<QStringList>&, const QString&) override {}

  // ---- editors and TV data windows ----
  bool ShowProfileEditor(const QString&, bool) override { return false; }
  ProfileEditorFacts ProfileEditorContext() override { return {}; }
  bool ShowCastCrewEditor(const QString&, bool, bool) override { return false; }
  // Answers false without opening a window or reading the list of values, so a caller that goes on
  // only after true does nothing more.
  bool ShowRecordEditor(const QString&, const QVariantList&, const QString&, const QString&, QWidget*,
                        bool) override {
    return false;
  }
  bool ShowCrewMappingEditor() override { return false; }
  void EditAudioTrack(QTreeWidget*) override {}
  bool ShowSeriesEditor(const QString&) override { return false; }
  bool ShowAssignEpisodes(const QString&, QWidget*, bool) override { return false; }
  bool ShowTVDataWindow(int) override { return false; }
  bool ImportIMDbData(const QString&) override { return false; }

  // ---- profile window ----
  void ShowProfileInfo() override {}
  void UnloadProfileInfo() override {}
  void ProfileWindowFollow(const QString&, bool) override {}
  void ProfileWindowClear() override {}
  void GetEpisodeInfo(const QString&) override {}
  void ProfileWindowEnableTags(bool) override {}
  void ProfileWindowUpdateUsers() override {}

  // ---- menu commands ----
  void EnableExport(bool) override {}
  void AddSeason() override {}
  // The item stays in its tree and is not deleted, so its ownership is unchanged.
  void RemoveProfile(QTreeWidgetItem*) override {}
  void RemoveEpisode() override {}
  void RemoveSeason() override {}
  void RemoveSeries() override {}
  QString GetLockNames() override { return {}; }
  bool SetIMDbLink() override { return false; }
};

// An operation added to the hooks as a pure virtual needs a body in this class or in the template,
// or this class turns abstract and can no longer be created.
class NullMainWindow : public NullSubsystems<MainWindowHooks> {
 public:
  // ---- the frame ----
  QWidget* widget() override { return nullptr; }
  void LoadDatabaseSettings() override {}
  void SaveDatabaseSettings() override {}
  void EnableDBMenues(bool) override {}
  void TranslateMainWindow(bool) override {}
  void SetFilterCountText(const QString&) override {}
  void SetFilterCountToolTip(const QString&) override {}
  void FitCollectionListColumn() override {}
  void ShowLoansDue(bool) override {}
  void SetCaption(const QString&) override {}
  void SetEnabled(bool) override {}
  // From here on the functions are const, and must stay so: without it they would not match the
  // base and override would fail to compile.
  bool IsTVMode() const override { return false; }
  bool UseOriginalTitle() const override { return false; }
  bool UseCustomTitle() const override { return false; }
  bool ShowDescription() const override { return false; }
  // False means that the "Last, First Middle" order counts as switched off.
  bool ReverseCreditName() const override { return false; }
};
