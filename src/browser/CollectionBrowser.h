#pragma once
// The collection browser on the main window's widgets: the collection list by
// collection-type tab (plain, box-set nested, sorted, coloured), the TV series
// with their seasons and episodes, the mode switch, the selection of a row
// with the back/forward history, and the toolbar. The rows come from the
// plain functions of CollectionRows; what is shown for a record goes through
// the main window's operations (display, skins, awards, profile window).
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "browser/CollectionRows.h"
#include "browser/GroupedViews.h"
#include "browser/NavigationHistory.h"

class frmMain;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class Recordset;

// The View menu's groupings, each with its item in the list's popup.
struct OrderItem {
  const char* item;
  const char* context;
  const char* category;
};
inline constexpr OrderItem kOrderItems[] = {{"mOrderByCaseType", "mOrderByCaseTypeContext", "CaseType"},
                                            {"mOrderByGenre", "mOrderByGenreContext", "Genre"},
                                            {"mOrderByLocality", "mOrderByLocalityContext", "Locality"},
                                            {"mOrderByRating", "mOrderByRatingContext", "Rating"},
                                            {"mOrderbyMedium", "mOrderbyMediumContext", "Medium"}};

class CollectionBrowser : public QObject {
  Q_OBJECT
 public:
  explicit CollectionBrowser(frmMain& w);

  // Collection list (movies mode).
  void GetMovieNames();
  void ListTitle(const Recordset& rs, int& group, int indent);
  // Appends rows in one batch (sorting stays as it is).
  void AddRows(const std::vector<CollectionRow>& rows);
  void ReOrderSeriesList(int column, int order);
  int sortColumn() const { return sortColumn_; }
  int sortOrder() const { return sortOrder_; }

  // Tabs and the last selection.
  void LoadTabs();
  void ReloadColTypeTabs();
  void GetLastSelectedItem();
  void ShowFilterBox();

  // Mode switch and the View menu's mode commands.
  void ChangeMode(bool movies);
  void MoviesClicked();
  void TVShowsClicked();

  // TV navigation.
  void UpdateSeriesNames();
  void UpdateSeasons(const QString& seriesId);
  // The series editor's refresh: selects the series row by key (exact) and
  // lists its seasons; its tool tip, a null text without such a row.
  QString SelectSeriesRow(const QString& seriesId);
  void ClearHeadshot();
  void UpdateEpisodes(const QString& seriesId, const QString& season);
  void UpdateEpisodeList(Recordset& rs);
  void LoadEpisode(const QString& episodeId);
  void SelectEpisodeByKey(const QString& episodeId);

  // Selection and history.
  void UpdateSeriesList(QTreeWidgetItem* item);
  // Shows the profile of the list row keyed profileId (the current row when it is that one).
  void UpdateSeriesList(const QString& profileId);
  void ShowMovie(const QString& profileId, bool addToHistory);
  void AddHistoryBack(const QString& key, const QString& text, bool clearForward);
  void AddHistoryForward(const QString& key, const QString& text);
  void StepBack();
  void StepForward();
  void ChooseBack(int index);
  void ChooseForward(int index);
  const NavigationHistory& history() const { return history_; }
  QString GetBBCodeImage() const;

  // The list's events.
  void ColumnClicked(int column);
  void TabReleased(bool leftButton);
  void ToggleColorList();
  void ToggleBoxsetView();

  // Grouped and filtered views, the filter box and the random title.
  void SpecialProfileOrder(const QString& category);
  void UpdateFilters();
  void FilterChosen(const QString& entry);
  void SelectRandomTitle();
  // The tool windows: the tag filter (created on demand, shown or only
  // loaded) and the SQL query window (opened or closed with the toolbar button).
  class frmFilterTags* tagFilter(bool create);
  void ShowTagFilter();
  void UpdateCollectionList(QTreeWidget* tree, bool singleNode);
  void ShowSQLQueryWindow(bool show);
  // The random source of SelectRandomTitle: draws 0 <= r < 1 (tests script it).
  std::function<double()> random;
  // Shows rows built by a view: rows replace the list, the count label, the
  // colours and widths of a grouped view, then the first row's profile.
  void ShowViewRows(const std::vector<CollectionRow>& rows);

  QToolButton* toolButton(const char* name) const;
  // Stops listening to the window's controls (when the window starts its
  // teardown): the events the teardown sends must not reach a half-gone window.
  void DetachFromWindow();
  // The base address of the catalogue service's cover images.
  static QString CoverImageBaseAddress();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool tvMode() const;
  bool isChecked(const char* item) const;
  QAction* item(const char* name) const;
  void connectMenus();
  void buildToolbar();
  void syncHistoryMenus();
  void popup(const char* menuName);
  void listRowReleased(bool rightButton);
  // The current row when it is selected; else the first selected row made the
  // current one, or null (and nothing shown) when no row is selected.
  QTreeWidgetItem* followSelection();
  void episodeReleased(bool rightButton);
  void colorIfChecked();
  void clearPicture(const char* which);
  ViewScope viewScope() const;
  QString paneSelection(const QString& category) const;
  // Ticks the grouping the list shows (none for "").
  void tickOrder(const QString& category);
  // Shows the filter box's entry index without running it.
  void showFilterEntry(int index);
  // Runs a handler of a user's action: a database failure is traced and shown.
  template <typename F>
  void guarded(const char* where, F f);

  frmMain& w_;
  NavigationHistory history_;
  int sortColumn_ = 2;
  int sortOrder_ = 0;
  bool fillingSeasons_ = false;
  bool detached_ = false;  // the window is being torn down
  quint64 selectionSerial_ = 0;
  // The tab caption whose plain list the collection list shows; null while it
  // shows anything else (series, a grouped or filtered view).
  QString listedTab_;
  // The tab a grouped or filtered view is shown under (null while none is).
  QString viewTab_;
};
