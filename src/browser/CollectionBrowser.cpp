/*
 * Runs the collection side of the main window: the profile or series list, the season and episode
 * lists, the collection tabs, sorting and the back and forward history. Signals and filtered
 * events enter through small handlers, mostly wrapped in guarded, which rebuild a list or show the
 * chosen row in the other panes. GetMovieNames fills the list in movie mode and UpdateSeriesNames
 * in TV mode, and ChangeMode switches between them. A series leads on to its seasons, a season to
 * its episodes, and the first episode to its credits. Sort order and last tab are kept in the
 * database, while the nesting and grouping flags live on the window and steer each rebuild.
 */
#include "browser/CollectionBrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "database/TitleRules.h"
#include "platform/Collation.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "platform/TextChars.h"
#include "shell/ClipboardExport.h"
#include "shell/CoverPicture.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
// A row of the collection list that sorts its columns as the database
// compares text: without case for every letter ("alpha" beside "Alpha").
class CollectionItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The column is asked of the tree the row sits in, so one operator serves whichever column is
  // being sorted. A row outside a tree has no sort column and compares by column 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return compareNoCase(text(column), other.text(column)) < 0;
  }
};

// Builds a row that belongs to nobody until AddRows hands it to the list. The five sub texts go to
// columns 1 to 5, so sub[0] becomes column 1. Key and tag are stored as data on column 0, which is
// where keyOf and tagOf read them.
QTreeWidgetItem* makeItem(const CollectionRow& row) {
  auto* item = new CollectionItem;
  item->setText(0, row.text);
  for (int i = 0; i < 5; ++i)
    if (!row.sub[size_t(i)].isEmpty()) item->setText(i + 1, row.sub[size_t(i)]);
  item->setData(0, NodeKeyRole, row.key);
  item->setData(0, NodeTagRole, row.tag);
  if (!row.toolTip.isEmpty()) item->setToolTip(0, row.toolTip);
  // Group headings stand out in bold red. ToggleColorList later sets the text colour of rows too,
  // so the colour is no lasting mark of a heading.
  if (row.header) {
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
    item->setForeground(0, QColor(Qt::red));
  }
  return item;
}

// A null row gives an empty string, so a caller may pass the result of currentItem() or
// topLevelItem() without testing it first.
QString keyOf(const QTreeWidgetItem* item) { return item ? item->data(0, NodeKeyRole).toString() : QString(); }
QString tagOf(const QTreeWidgetItem* item) { return item ? item->data(0, NodeTagRole).toString() : QString(); }

// Restores the list and the mouse pointer however a rebuild ends.
struct RebuildScope {
  QWidget* list;
  explicit RebuildScope(QWidget* l) : list(l) {
    // Hiding the list spares repainting while rows are removed, added and sorted. Override cursors
    // stack in Qt, so the one set here needs exactly one restore, which the destructor performs
    // even when a database error leaves the block early.
    list->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~RebuildScope() {
    QApplication::restoreOverrideCursor();
    list->show();
  }
};

bool isNavigationKey(int key) {
  switch (key) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
  }
}
}  // namespace

// The browser is a QObject child of the window, which therefore owns and deletes it. The toolbar
// and menu connections made at the end expect the window's widgets, including the menus of the two
// history buttons, to exist already.
CollectionBrowser::CollectionBrowser(frmMain& w) : QObject(&w), w_(w) {
  setObjectName(QStringLiteral("CollectionBrowser"));
  const auto& u = w_.ui();
  // Sorting is done by explicit sortItems calls. A header click is therefore routed to
  // ColumnClicked, which also stores the order and handles the box set nesting.
  StopAutoSort(u.listSeries);
  // Ctrl and Shift clicks select several rows for the commands on the selected profiles.
  u.listSeries->setSelectionMode(QAbstractItemView::ExtendedSelection);
  u.listSeries->header()->setSectionsClickable(true);
  u.listSeries->header()->setSortIndicatorShown(false);
  connect(u.listSeries->header(), &QHeaderView::sectionClicked, this, [this](int c) {
    guarded("listSeries_ColumnClick", [&] { ColumnClicked(c); });
  });
  // Mouse events arrive at the viewport and key events at the list itself, so each of the two
  // lists needs the filter on both objects. Mouse tracking delivers moves without a pressed
  // button, which the focus-follows-mouse step in eventFilter depends on.
  u.listSeries->viewport()->installEventFilter(this);
  u.listSeries->viewport()->setMouseTracking(true);
  u.listSeries->installEventFilter(this);
  u.listEpisodes->viewport()->installEventFilter(this);
  u.listEpisodes->viewport()->setMouseTracking(true);
  u.listEpisodes->installEventFilter(this);
  u.listSeasons->viewport()->installEventFilter(this);
  u.tabColList->bar()->installEventFilter(this);
  // The window announces its teardown before its widgets go, and the filters have to be off by
  // then, since eventFilter reads those widgets.
  connect(&w_, &frmMain::tearingDown, this, &CollectionBrowser::DetachFromWindow);
  connect(u.listSeries, &QTreeWidget::itemDoubleClicked, this, [this] { mainWindow().ShowProfileInfo(); });
  connect(u.listEpisodes, &QTreeWidget::itemDoubleClicked, this, [this] {
    TraceLog(QStringLiteral("listEpisodes_DblClick()"), TraceLevel::Enter);
    QTreeWidgetItem* row = w_.ui().listEpisodes->currentItem();
    if (!row) return;
    mainWindow().ShowProfileInfo();
    mainWindow().ProfileWindowFollow(keyOf(row), true);
  });
  // The current row also changes while UpdateSeasons clears and refills the list. The flag keeps
  // those changes from loading episodes, and a row of -1 means that no season is current.
  connect(u.listSeasons, &QListWidget::currentRowChanged, this, [this](int row) {
    if (fillingSeasons_ || row < 0) return;
    guarded("listSeasons_Click", [&] { UpdateEpisodes(CurrentSeriesID, w_.ui().listSeasons->item(row)->text()); });
  });
  buildToolbar();
  connectMenus();
  w_.GetBBCodeImage = [this] { return GetBBCodeImage(); };
}

// Calls f and turns a DbError into a log entry and a message box titled with the handler's name,
// so a failed query ends just that user action. Exceptions of other types pass through to the
// caller.
template <typename F>
void CollectionBrowser::guarded(const char* where, F f) {
  try {
    f();
  } catch (const DbError& e) {
    TraceLog(QString::fromLatin1(where) + QStringLiteral("(): ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QString::fromLatin1(where), std::nullopt,
                      &w_);
  }
}

QAction* CollectionBrowser::item(const char* name) const { return w_.menuItem(QString::fromLatin1(name)); }

// A menu item that does not exist counts as unticked, so a caller needs no null test of its own.
bool CollectionBrowser::isChecked(const char* name) const {
  QAction* a = item(name);
  return a && a->isChecked();
}

bool CollectionBrowser::tvMode() const { return w_.IsTVMode(); }

QToolButton* CollectionBrowser::toolButton(const char* name) const {
  return w_.ui().toolMain->findChild<QToolButton*>(QString::fromLatin1(name));
}

// Adds the three text buttons and connects the history buttons. The object names matter:
// toolButton finds a button by them, and ChangeMode uses that to relabel the mode button.
void CollectionBrowser::buildToolbar() {
  QToolBar* bar = w_.ui().toolMain;
  auto add = [&](const char* name, const char* text, bool twoState) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setCheckable(twoState);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
  };
  QToolButton* sql = add("SQL", "SQL", true);
  QToolButton* info = add("ProfileInfo", "Info", true);
  QToolButton* mode = add("ChangeMode", "Mode", false);
  // toggled, not clicked: a screen reader toggles the button without a click.
  connect(sql, &QToolButton::toggled, this, [](bool pressed) { mainWindow().ShowSQLQueryWindow(pressed); });
  connect(info, &QToolButton::toggled, this, [](bool pressed) {
    if (pressed) mainWindow().ShowProfileInfo();
    else mainWindow().UnloadProfileInfo();
  });
  // Passing the present TV state as the wanted movie state makes this a switch: in TV mode the
  // argument is true, which asks for movies, and the other way round.
  connect(mode, &QToolButton::clicked, this, [this] {
    guarded("toolMain_ButtonClick", [&] { ChangeMode(tvMode()); });
  });
  const auto& u = w_.ui();
  u.MoveBack->setToolTip(QStringLiteral("Go back one profile in navigation history"));
  u.MoveForward->setToolTip(QStringLiteral("Go forward one profile in navigation history"));
  connect(u.MoveBack, &QToolButton::clicked, this, [this] { guarded("toolMain_ButtonClick", [&] { StepBack(); }); });
  connect(u.MoveForward, &QToolButton::clicked, this,
          [this] { guarded("toolMain_ButtonClick", [&] { StepForward(); }); });
  connect(u.MoveBack->menu(), &QMenu::triggered, this, [this](QAction* a) {
    // The position is read out of the action first, because ChooseBack ends in syncHistoryMenus,
    // which clears this menu together with its actions.
    const int k = a->property("historyIndex").toInt();
    guarded("toolMain_ButtonMenuClick", [&] { ChooseBack(k); });
  });
  connect(u.MoveForward->menu(), &QMenu::triggered, this, [this](QAction* a) {
    const int k = a->property("historyIndex").toInt();
    guarded("toolMain_ButtonMenuClick", [&] { ChooseForward(k); });
  });
}

void CollectionBrowser::connectMenus() {
  // Connects a menu item by name and skips one the window does not have. The name is captured as a
  // bare pointer and used again as the message title when the item fires, so it has to outlive the
  // connection, as a string literal does.
  auto on = [this](const char* name, auto f) {
    if (QAction* a = item(name)) connect(a, &QAction::triggered, this, [this, name, f] { guarded(name, f); });
  };
  struct Sort { const char* asc; const char* desc; int column; };
  // The column is the one handed to ReOrderSeriesList. Title is given as 0 there, which that
  // method replaces by 2, the column whose text orders titles.
  static const Sort sorts[] = {{"mOrderTitleAsc", "mOrderTitleDesc", 0},
                               {"mOrderColNoAsc", "mOrderColNoDesc", 1},
                               {"mOrderProdYearAsc", "mOrderProdYearDesc", 3},
                               {"mOrderPDateAsc", "mOrderPDateDesc", 4},
                               {"mOrderRDateAsc", "mOrderRDateDesc", 5}};
  for (const Sort& s : sorts) {
    const int column = s.column;
    on(s.asc, [this, column] { ReOrderSeriesList(column, 0); });
    on(s.desc, [this, column] { ReOrderSeriesList(column, 1); });
  }
  // A grouping can be chosen from two items, one of them in a context menu. Each handler tests the
  // tick of the item that fired, not of its twin.
  for (const auto& o : kOrderItems) {
    const QString category = QString::fromLatin1(o.category);
    for (const char* name : {o.item, o.context}) {
      // The tick tells the list: unticked, the grouping ends at once.
      on(name, [this, category, name] {
        if (isChecked(name)) SpecialProfileOrder(category);
        else GetMovieNames();
      });
    }
  }
  on("mSelectRandom", [this] { SelectRandomTitle(); });
  on("mSQLQuery", [] { mainWindow().ShowSQLQueryWindow(true); });
  // The activated signal comes from a choice by the user, not from setting the index in code, so a
  // rebuild that resets the shown entry does not start a filter.
  connect(w_.ui().comboFilter, &QComboBox::activated, this, [this](int index) {
    const QString entry = w_.ui().comboFilter->itemText(index);
    guarded("comboFilter_Click", [&] { FilterChosen(entry); });
  });
  w_.ui().comboFilter->installEventFilter(this);
  on("mcolorlist", [this] { ToggleColorList(); });
  on("mBoxsetView", [this] { ToggleBoxsetView(); });
  on("mMovies", [this] { MoviesClicked(); });
  on("mTVShows", [this] { TVShowsClicked(); });
  const auto& u = w_.ui();
  struct Grid { const char* name; ReportList* list; };
  // The profile list appears twice because two menu items toggle its grid lines. Each toggle reads
  // the list's present state, so the two items cannot drift apart.
  const Grid grids[] = {{"mToggleGridLinesAp", u.listAppearences}, {"mToogleGridlinesCast", u.ListCast},
                        {"mToogleGridlinesCrew", u.ListCrew},      {"mToogleGridlinesEp", u.listEpisodes},
                        {"mToogleGridlinesProfile", u.listSeries}, {"mToogleGridlinesSeries", u.listSeries}};
  for (const Grid& g : grids) {
    ReportList* list = g.list;
    on(g.name, [list] { list->setGridLines(!list->GridLines()); });
  }
}

// ---- collection list ----

void CollectionBrowser::AddRows(const std::vector<CollectionRow>& rows) {
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(rows.size()));
  for (const CollectionRow& row : rows) items.append(makeItem(row));
  w_.ui().listSeries->addTopLevelItems(items);
}

void CollectionBrowser::colorIfChecked() {
  if (isChecked("mcolorlist")) ColorListRows(w_.ui().listSeries, false);
}

// Rebuilds the movie list for the selected tab in four steps: remember the selection, fill, sort
// by the stored order, then select again and show one row. Calling it again for the same tab is
// therefore a refresh that keeps the user's place, while another tab starts at its first row.
void CollectionBrowser::GetMovieNames() {
  TraceLog(QStringLiteral("GetMovieNames()"), TraceLevel::Enter);
  const auto& u = w_.ui();
  ReportList* list = u.listSeries;
  QTabBar* tabs = u.tabColList->bar();
  const int tab = tabs->currentIndex();
  const QString listed = tab < 0 ? QString() : tabs->tabText(tab);
  // A refresh of the same tab keeps the profiles the user had selected, also
  // as a grouped view ends (its rows name a profile as "ID|group", its
  // headers none).
  QStringList keptKeys;
  QString keptCurrent;
  // Takes the part of the key before the bar: "123|4" and "123" both give "123", so a profile
  // listed in several groups is remembered once.
  const auto profileOf = [](const QTreeWidgetItem* row) { return keyOf(row).section(QLatin1Char('|'), 0, 0); };
  // A null listedTab_ means the rows do not come from this method, and viewTab_ then names the tab
  // they belong to. With both null, as after a series list, no selection is kept.
  const QString shownTab = listedTab_.isNull() ? viewTab_ : listedTab_;
  if (!shownTab.isNull() && shownTab == listed) {
    for (QTreeWidgetItem* row : list->selectedItems())
      if (const QString id = profileOf(row); !id.isEmpty() && !keptKeys.contains(id)) keptKeys << id;
    if (QTreeWidgetItem* row = list->currentItem(); row && row->isSelected()) keptCurrent = profileOf(row);
  }
  {
    // The block ends before the selection is restored, so the list is visible and the pointer
    // normal again while the chosen profile loads.
    RebuildScope scope(list);
    list->clear();
    u.listAppearences->clear();
    MovieListRequest request;
    // The first tab, or no tab at all, lists the whole collection. The other tabs carry translated
    // captions, so the type is translated back before it goes into the request.
    request.allTab = tab <= 0;
    if (!request.allTab) {
      request.type = ReverseTranslate(tabs->tabText(tab));
      request.ownedTab = request.type == ReverseTranslate(QStringLiteral("Owned"));
    }
    CurrentColType = tab < 0 ? QStringLiteral("All") : tabs->tabText(tab);
    bool ok = false;
    // A stored value that is missing, not a number or out of range falls back to column 2
    // ascending. A stored key of 9, for example, fails the upper bound of 5 and becomes 2.
    int key = ReadDbInfo(QStringLiteral("ProfilesSortKey"), QStringLiteral("2")).toInt(&ok);
    if (!ok || key < 0 || key > 5) key = 2;
    int order = ReadDbInfo(QStringLiteral("ProfilesSortOrder"), QStringLiteral("0")).toInt(&ok);
    if (!ok || (order != 0 && order != 1)) order = 0;
    // Box set nesting holds just for the title order ascending. With a stored key of 3, or a
    // descending order, the flag is dropped here and the list is built flat.
    if (key != 2 || order != 0) w_.BoxsetNestingActive = false;
    w_.GroupedViewActive = false;
    request.nested = w_.BoxsetNestingActive;
    AddRows(BuildMovieRows(request));
    w_.ShowListedCount();
    tickOrder(QString());
    showFilterEntry(0);
    // The nested list is sorted in place. ReOrderSeriesList would see the nesting flag, clear it
    // and call back into this method for a flat list. The flat branch can use it, since both flags
    // it tests are false by now.
    if (request.nested) {
      sortColumn_ = key;
      sortOrder_ = order;
      list->sortItems(sortColumn_, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
      colorIfChecked();
    } else {
      ReOrderSeriesList(key, order);
    }
  }
  // Null is reserved for "not listed by this method", so a tab with a null caption is recorded as
  // an empty string instead.
  listedTab_ = listed.isNull() ? QStringLiteral("") : listed;
  viewTab_ = QString();
  QTreeWidgetItem* shown = nullptr;
  // Every remembered profile that is still listed is selected again, including each of its rows if
  // it has several. The row to show is the former current one, or else the first that was kept.
  if (!keptKeys.isEmpty()) {
    QTreeWidgetItem* firstKept = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = list->topLevelItem(i);
      const QString key = profileOf(row);
      if (!keptKeys.contains(key)) continue;
      row->setSelected(true);
      if (!firstKept) firstKept = row;
      if (key == keptCurrent) shown = row;
    }
    if (!shown) shown = firstKept;
    if (shown) {
      // Makes the row current without touching the selection. The plain setCurrentItem would
      // reduce the restored multiple selection to this one row.
      list->setCurrentItem(shown, 0, QItemSelectionModel::NoUpdate);
      list->scrollToItem(shown);
    }
  }
  // Reached with nothing kept: the first row is selected and shown. An empty list leaves shown
  // null, and no profile is loaded.
  if (!shown && (shown = list->topLevelItem(0))) list->setCurrentItem(shown);
  if (shown) UpdateSeriesList(shown);
}

void CollectionBrowser::ListTitle(const Recordset& rs, int& group, int indent) {
  AddRows({ListTitleRow(rs, group, indent)});
}

// Sorts the flat list by a column, 0 standing for the title, with order 0 ascending and any other
// value descending. The result is stored in movie mode, where GetMovieNames reads it back at the
// next rebuild.
void CollectionBrowser::ReOrderSeriesList(int column, int order) {
  TraceLog(QStringLiteral("ReOrderSeriesList(%1, %2)").arg(column).arg(order), TraceLevel::Enter);
  ReportList* list = w_.ui().listSeries;
  // Nested and grouped rows cannot be reordered as they stand, so the list is first rebuilt flat.
  // GetMovieNames clears both flags and calls this method again with the stored order. That inner
  // call skips this branch, and the order asked for here is applied after it returns.
  if (w_.BoxsetNestingActive || w_.GroupedViewActive) {
    w_.BoxsetNestingActive = false;
    GetMovieNames();
  }
  if (column == 0) column = 2;
  // A sort by something other than the title gives its column a quarter of the list width, after
  // the columns shown by an earlier sort are closed, so the user sees the values that decide the
  // order.
  if (column != 2) {
    for (int c = 1; c <= 4; ++c) list->setColumnWidth(c, 0);
    list->setColumnWidth(column, PixelsFromTwips(WidthTwips(list) / 4.0));
  }
  sortColumn_ = column;
  sortOrder_ = order ? 1 : 0;
  list->sortItems(sortColumn_, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (isChecked("mMovies")) {
    WriteDbInfo(QStringLiteral("ProfilesSortKey"), QString::number(sortColumn_));
    WriteDbInfo(QStringLiteral("ProfilesSortOrder"), QString::number(sortOrder_));
  }
  colorIfChecked();
}

// Each click on a known column flips the direction, also when the column changes. From a nested
// list, a click on Title first rebuilds it flat in ascending order and then flips to descending. A
// second click flips back to ascending and, with the box set view ticked, nests the list again.
void CollectionBrowser::ColumnClicked(int column) {
  ReportList* list = w_.ui().listSeries;
  const bool movies = !tvMode();
  if (movies && w_.BoxsetNestingActive) {
    w_.BoxsetNestingActive = false;
    GetMovieNames();
  }
  // The caption is translated back, so the lookup works in any display language. A column whose
  // caption is not in the table is ignored, though a nested list has been flattened by then.
  const QString header = ReverseTranslate(list->headerItem()->text(column));
  static const QStringList headers{QStringLiteral("#"), QStringLiteral("Title"), QStringLiteral("Year"),
                                   QStringLiteral("P.Date"), QStringLiteral("Released")};
  static const int columns[] = {1, 2, 3, 4, 5};
  const int at = headers.indexOf(header);
  if (at < 0) return;
  sortColumn_ = columns[at];
  sortOrder_ = sortOrder_ ? 0 : 1;
  list->sortItems(sortColumn_, sortOrder_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Stored first: the nested list reads the order back.
  if (movies) {
    WriteDbInfo(QStringLiteral("ProfilesSortKey"), QString::number(sortColumn_));
    WriteDbInfo(QStringLiteral("ProfilesSortOrder"), QString::number(sortOrder_));
  }
  if (header == QLatin1String("Title") && sortOrder_ == 0 && movies && isChecked("mBoxsetView")) {
    w_.BoxsetNestingActive = true;
    GetMovieNames();
  }
  colorIfChecked();
}

void CollectionBrowser::ToggleColorList() {
  // The check mark has been inverted by the click already.
  if (isChecked("mcolorlist")) {
    ColorListRows(w_.ui().listSeries, false);
    return;
  }
  // Unticked: columns 0 and 1 of the top-level rows return to the palette's text colour, with no
  // need to rebuild the list.
  ReportList* list = w_.ui().listSeries;
  const QColor text = list->palette().color(QPalette::WindowText);
  for (int n = 0; n < list->topLevelItemCount(); ++n) {
    QTreeWidgetItem* row = list->topLevelItem(n);
    row->setForeground(0, text);
    row->setForeground(1, text);
  }
  list->viewport()->update();
}

// The flag may already agree with the tick, and then nothing is rebuilt. In TV mode just the flag
// changes, and the next movie list takes it into account.
void CollectionBrowser::ToggleBoxsetView() {
  const bool on = isChecked("mBoxsetView");
  if (w_.BoxsetNestingActive == on) return;
  w_.BoxsetNestingActive = on;
  if (isChecked("mMovies")) GetMovieNames();
}

// ---- tabs ----

void CollectionBrowser::LoadTabs() {
  TraceLog(QStringLiteral("LoadTabs()"), TraceLevel::Enter);
  QTabBar* main = w_.ui().tabMain->bar();
  const int current = main->currentIndex();
  const QStringList captions{Translate(QStringLiteral("Cast/Crew")), Translate(QStringLiteral("Details")),
                             Translate(QStringLiteral("Audio/Video"))};
  // The three tabs stay; only their captions are set again, so the chosen pane stays chosen.
  while (main->count() > 3) main->removeTab(main->count() - 1);
  for (int i = 0; i < 3; ++i) {
    if (i < main->count()) main->setTabText(i, captions[i]);
    else main->addTab(captions[i]);
  }
  if (current >= 0) main->setCurrentIndex(current);
  QTabBar* tabs = w_.ui().tabColList->bar();
  if (tabs->count() == 0) tabs->addTab(QString());
  tabs->setTabText(0, Translate(QStringLiteral("All")));
  ReloadColTypeTabs();
}

// Rebuilds the tabs after the first one: the collection types in movie mode, none in TV mode.
// Without an open database movie mode has just the "All" tab.
void CollectionBrowser::ReloadColTypeTabs() {
  TraceLog(QStringLiteral("ReloadColTypeTabs()"), TraceLevel::Enter);
  QTabBar* tabs = w_.ui().tabColList->bar();
  // The selection is remembered by caption, because positions shift when types come or go. "Owned"
  // moving from position 1 to 2 is found again, and a type that is gone leaves the first tab
  // selected.
  const QString selected = tabs->currentIndex() > 0 ? tabs->tabText(tabs->currentIndex()) : QString();
  // Removing and adding tabs changes the current index several times. Blocked signals keep those
  // passing states from whoever listens to the tab bar.
  const QSignalBlocker block(tabs);
  if (tabs->count() == 0) tabs->addTab(QString());
  while (tabs->count() > 1) tabs->removeTab(tabs->count() - 1);
  if (!tvMode()) {
    tabs->setTabText(0, Translate(QStringLiteral("All")));
    if (CurrentDatabase) {
      for (const QString& type : CollectionTypeTabs(UseProfilerColTypes)) tabs->addTab(Translate(type));
    }
  } else {
    tabs->setTabText(0, Translate(QStringLiteral("TV")));
  }
  // The tab selected before stays selected while it exists.
  int index = 0;
  if (!selected.isEmpty())
    for (int i = 1; i < tabs->count(); ++i)
      if (tabs->tabText(i) == selected) index = i;
  tabs->setCurrentIndex(index);
  ShowFilterBox();
}

// The filter box needs both its own tick and movie mode. The pane is laid out again afterwards
// because the box takes room from the list or gives it back.
void CollectionBrowser::ShowFilterBox() {
  const auto& u = w_.ui();
  u.comboFilter->setVisible(isChecked("mShowFilter") && isChecked("mMovies"));
  w_.mainLayout().ResizeCollectionPane();
}

// Returns to the row stored by its whole key. With no stored key, an empty list or a row that is
// no longer listed, the present selection stays.
void CollectionBrowser::GetLastSelectedItem() {
  TraceLog(QStringLiteral("GetLastSelectedItem()"), TraceLevel::Enter);
  ReportList* list = w_.ui().listSeries;
  const QString key = ReadDbInfo(QStringLiteral("LastSelectedItem"), QString());
  if (key.isEmpty() || list->topLevelItemCount() == 0) return;
  QTreeWidgetItem* found = nullptr;
  for (int i = 0; i < list->topLevelItemCount() && !found; ++i)
    if (keyOf(list->topLevelItem(i)) == key) found = list->topLevelItem(i);
  if (!found) return;
  list->clearSelection();
  // Going to the end first makes the view come back from below, so the row lands at the upper edge
  // with its followers beneath it, unless it is already visible near the end.
  list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
  list->setCurrentItem(found);
  list->scrollToItem(found);
  AddHistoryBack(keyOf(found), found->text(0), true);
  UpdateSeriesList(found);
}

// ---- mode switch ----

void CollectionBrowser::ChangeMode(bool movies) {
  // Switches the whole window between movies (true) and TV shows (false). Menu ticks change first,
  // since later steps read them: ShowFilterBox and the storing of the sort order both ask whether
  // mMovies is ticked. The list is filled last, when panes, tabs and history are ready for the new
  // mode.
  TraceLog(QStringLiteral("ChangeMode(%1)").arg(movies ? "True" : "False"), TraceLevel::Enter);
  const auto& u = w_.ui();
  // setChecked does not emit triggered, so ticking the mode items here does not run MoviesClicked
  // or TVShowsClicked again.
  auto check = [this](const char* name, bool on) {
    if (QAction* a = item(name)) a->setChecked(on);
  };
  auto enable = [this](const char* name, bool on) {
    if (QAction* a = item(name)) a->setEnabled(on);
  };
  auto show = [this](const char* name, bool on) {
    if (QAction* a = item(name)) a->setVisible(on);
  };
  check("mTVShows", !movies);
  check("mMovies", movies);
  u.listSeasons->setVisible(!movies);
  // The medium picture is shown just when it holds an image, so no empty frame appears for a
  // profile without one.
  u.picMedium->setVisible(movies && !u.picMedium->pixmap().isNull());
  u.listEpisodes->setVisible(!movies);
  u.picCover->setVisible(movies);
  enable("mAssignEpisodes", movies);
  enable("mProfileInfoContext", movies);
  show("mAssignEps", movies);
  enable("mSpecialSorting", movies);
  enable("mShowFilter", movies);
  show("mNewEpisode", !movies);
  // Hidden for both modes at first. In movie mode LoadTabs reaches ShowFilterBox, which brings it
  // back if its own tick is set.
  u.comboFilter->setVisible(false);
  show("mNewProfile", movies);
  show("mEditProfile", movies);
  show("mEditSeriesMain", !movies);
  show("mRemoveProfileInEdit", movies);
  show("mAddNewSeries", !movies);
  show("mRemoveTVSeries", !movies);
  show("mAddNewSeason", !movies);
  show("mRemoveTVSeason", !movies);
  show("mAddNewEpisode", !movies);
  show("mAddBlankEpisode", !movies);
  show("mRemoveEpisode", !movies);
  show("mDuplicateEpisode", !movies);
  show("mEditSelected", movies);
  w_.mainLayout().ResizeCollectionPane();

  mainWindow().ClearAllProfileInfos();
  mainWindow().ProfileWindowClear();

  // The entries hold keys of movie rows, so the history starts empty after a switch. Syncing at
  // once also empties the drop-down menus and disables both buttons.
  history_.clear();
  syncHistoryMenus();
  w_.mainLayout().SetToolButtonVisible(u.MoveBack, movies);
  w_.mainLayout().SetToolButtonVisible(u.MoveForward, movies);

  if (movies) {
    LoadTabs();
  } else {
    if (w_.CurrentTab != 1) mainWindow().EnableTab(1);
    ReloadColTypeTabs();
    if (isChecked("mSkinEnable")) u.Split1->setPosition(w_.SavedSplit1Position);
  }
  w_.mainLayout().ResizeSeasonPane();
  w_.mainLayout().ResizeEpisodePane();
  mainWindow().EnableWebSkin(isChecked("mSkinEnable"));
  if (!movies) {
    if (w_.CurrentTab != 1) {
      w_.CurrentTab = 1;
      u.tabMain->bar()->setCurrentIndex(0);
      mainWindow().EnableTab(1);
      mainWindow().ClearProfileInfos();
    }
    mainWindow().GetProfileInfos(QString(), false, false);
  }
  u.ListCast->clear();
  u.ListCrew->clear();
  u.treeCrew->clear();
  clearPicture("picActor");
  // The button names the mode it would lead to, not the present one.
  QToolButton* mode = toolButton("ChangeMode");
  if (movies) {
    GetMovieNames();
    if (mode) mode->setText(QStringLiteral("TV Shows"));
  } else {
    UpdateSeriesNames();
    if (mode) mode->setText(QStringLiteral("Movies"));
  }
}

void CollectionBrowser::MoviesClicked() {
  ChangeMode(true);
  QTabBar* tabs = w_.ui().tabColList->bar();
  bool ok = false;
  // The stored tab counts from 1. A stored 3 selects the tab at index 2; if just two tabs are
  // left, the value is out of range and the first tab is taken.
  int index = ReadDbInfo(QStringLiteral("TabColList"), QStringLiteral("1")).toInt(&ok);
  if (!ok || index < 1 || index > tabs->count()) index = 1;
  // ChangeMode listed the selected tab already; only another tab lists again.
  if (index - 1 == tabs->currentIndex()) return;
  tabs->setCurrentIndex(index - 1);
  GetMovieNames();
}

void CollectionBrowser::TVShowsClicked() {
  QTabBar* tabs = w_.ui().tabColList->bar();
  // The tab has to be stored before ChangeMode, which removes the type tabs. The count test leaves
  // the stored value alone when TV mode is already on, where a single tab would overwrite it with
  // 1.
  if (tabs->count() > 1) WriteDbInfo(QStringLiteral("TabColList"), QString::number(tabs->currentIndex() + 1));
  ChangeMode(false);
  ClearListView(w_.ui().listAppearences);
}

// ---- TV navigation ----

void CollectionBrowser::UpdateSeriesNames() {
  TraceLog(QStringLiteral("UpdateSeriesNames()"), TraceLevel::Enter);
  ReportList* list = w_.ui().listSeries;
  QTreeWidgetItem* first = nullptr;
  {
    RebuildScope scope(list);
    list->clear();
    // Null in both names tells GetMovieNames that the list holds series, so the next movie list
    // does not look for their keys among the profiles.
    listedTab_ = QString();
    viewTab_ = QString();
    const std::vector<CollectionRow> rows = BuildSeriesRows();
    AddRows(rows);
    // Taken before the sort, so this is the first row BuildSeriesRows delivered, wherever the sort
    // then places it. Sorting moves items without replacing them, and the pointer stays good.
    first = list->topLevelItem(0);
    sortColumn_ = 2;
    sortOrder_ = 0;
    list->sortItems(2, Qt::AscendingOrder);
    colorIfChecked();
    w_.ShowListedCount();
  }
  if (first) {
    list->setCurrentItem(first);
    CurrentSeriesID = keyOf(first);
    UpdateSeasons(CurrentSeriesID);
    AddHistoryBack(CurrentSeriesID, first->text(0), true);
  }
}

// Selects a series and loads its seasons, then returns the row's tooltip. The result is null when
// the series is not listed and empty, but not null, when it has no tooltip, so a caller can tell
// the two apart.
QString CollectionBrowser::SelectSeriesRow(const QString& seriesId) {
  ReportList* list = w_.ui().listSeries;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (keyOf(row) != seriesId) continue;
    list->setCurrentItem(row);
    row->setSelected(true);
    list->scrollToItem(row);
    CurrentSeriesID = keyOf(row);
    UpdateSeasons(CurrentSeriesID);
    const QString tip = row->toolTip(0);
    return tip.isNull() ? QStringLiteral("") : tip;
  }
  return {};
}

void CollectionBrowser::ClearHeadshot() { clearPicture("picActor"); }

// Refills the seasons of a series and goes on to the episodes of the first one. The caller sets
// CurrentSeriesID beforehand, because the episodes are loaded for that series. A series without
// seasons leaves the lists below empty.
void CollectionBrowser::UpdateSeasons(const QString& seriesId) {
  TraceLog(QStringLiteral("UpdateSeasons(%1)").arg(seriesId), TraceLevel::Enter);
  const auto& u = w_.ui();
  fillingSeasons_ = true;
  u.listSeasons->clear();
  u.listEpisodes->clear();
  u.ListCast->clear();
  u.ListCrew->clear();
  u.treeCrew->clear();
  QStringList seasons;
  // If the query fails, the flag must be lowered before the error travels on; left raised, it
  // would make later clicks on a season do nothing.
  try {
    seasons = SeasonsOf(seriesId);
  } catch (...) {
    fillingSeasons_ = false;
    throw;
  }
  u.listSeasons->addItems(seasons);
  if (!seasons.isEmpty()) u.listSeasons->setCurrentRow(0);
  fillingSeasons_ = false;
  // Called once by hand, since the flag suppressed the signal that selecting the first season
  // sent.
  if (!seasons.isEmpty()) UpdateEpisodes(CurrentSeriesID, seasons.first());
}

// Lists the episodes of a season, then selects and shows the first. With the skin on, the skin
// page and profile window take over; otherwise the credits and the episode's profiles are filled.
// An empty season stops after the list and the picture are cleared.
void CollectionBrowser::UpdateEpisodes(const QString& seriesId, const QString& season) {
  TraceLog(QStringLiteral("UpdateEpisodes(%1, %2)").arg(seriesId, season), TraceLevel::Enter);
  if (!CurrentDatabase) return;
  const auto& u = w_.ui();
  Recordset rs = OpenSeasonEpisodes(seriesId, season);
  UpdateEpisodeList(rs);
  u.listAppearences->clear();
  clearPicture("picActor");
  QTreeWidgetItem* first = u.listEpisodes->topLevelItem(0);
  if (!first || !tvMode()) return;
  u.listEpisodes->setCurrentItem(first);
  const QString key = keyOf(first);
  if (isChecked("mSkinEnable")) {
    mainWindow().DisplaySkin(key, true, QString());
    mainWindow().ProfileWindowFollow(key, true);
  } else {
    mainWindow().UpdateTVCredits(QString(), QString(), QString(), key);
    mainWindow().GetEpisodeProfiles(key);
  }
}

// Reads the recordset from its present position to the end, so the caller must not have moved past
// rows it wants listed. Automatic sorting is off to keep the rows in the order of the query.
void CollectionBrowser::UpdateEpisodeList(Recordset& rs) {
  TraceLog(QStringLiteral("UpdateEpisodeList(RSTemp)"), TraceLevel::Enter);
  ReportList* list = w_.ui().listEpisodes;
  StopAutoSort(list);
  list->clear();
  QList<QTreeWidgetItem*> items;
  for (; !rs.eof(); rs.moveNext()) {
    const EpisodeRow e = EpisodeRowOf(rs);
    auto* row = new QTreeWidgetItem(QStringList{e.number, e.title});
    row->setData(0, NodeKeyRole, e.key);
    row->setData(0, NodeTagRole, e.tag);
    // The tag on column 1 carries the season, beside the episode's own tag on column 0.
    row->setData(1, NodeTagRole, e.season);
    items.append(row);
  }
  list->addTopLevelItems(items);
}

// Shows one episode without changing the list's selection. The skin path returns early because it
// replaces the credits and details. On the plain path credits are loaded just while the first pane
// is current.
void CollectionBrowser::LoadEpisode(const QString& episodeId) {
  TraceLog(QStringLiteral("LoadEpisode(%1)").arg(episodeId), TraceLevel::Enter);
  if (isChecked("mSkinEnable")) {
    mainWindow().DisplaySkin(episodeId, true, QString());
    mainWindow().ProfileWindowFollow(episodeId, true);
    return;
  }
  if (w_.CurrentTab == 1) mainWindow().UpdateTVCredits(QString(), QString(), QString(), episodeId);
  mainWindow().GetProfileInfos(episodeId, true, false);
  clearPicture("picActor");
  mainWindow().GetEpisodeProfiles(episodeId);
}

// Selects an episode by key and shows its credits and details. A key that is not in the list
// changes nothing, so the season holding the episode has to be listed first.
void CollectionBrowser::SelectEpisodeByKey(const QString& episodeId) {
  ReportList* list = w_.ui().listEpisodes;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (keyOf(row) != episodeId) continue;
    list->setCurrentItem(row);
    list->scrollToItem(row);
    mainWindow().UpdateTVCredits(QString(), QString(), QString(), episodeId);
    mainWindow().GetProfileInfos(episodeId, true, true);
    return;
  }
}

// ---- selection and history ----

void CollectionBrowser::clearPicture(const char* which) {
  if (auto* pic = w_.findChild<QLabel*>(QString::fromLatin1(which))) pic->clear();
}

// Shows a row of the main list in the other panes: in TV mode its seasons and awards, in movie
// mode its skin page or its credits and details. The covers come last, after waiting events have
// run. A null row, or a list without a current row, just clears CurrentID.
void CollectionBrowser::UpdateSeriesList(QTreeWidgetItem* row) {
  TraceLog(QStringLiteral("UpdateSeriesList(Item)"), TraceLevel::Enter);
  CurrentID.clear();
  const auto& u = w_.ui();
  if (!row || !u.listSeries->currentItem()) return;
  // Numbers this selection, so that it can be recognised as outdated after the events below have
  // run.
  const quint64 serial = ++selectionSerial_;
  QString id;
  bool shown = false;
  if (tvMode()) {
    CurrentSeriesID = keyOf(row);
    UpdateSeasons(CurrentSeriesID);
    clearPicture("picActor");
    GetSeriesYears(CurrentSeriesID, tagOf(row));
    mainWindow().GetAwards(tagOf(row), QString());
  } else {
    // Grouped rows have keys such as "123|4"; the panes want the profile alone, here "123".
    id = keyOf(row).section(QLatin1Char('|'), 0, 0);
    if (isChecked("mSkinEnable")) shown = mainWindow().DisplaySkin(id, false, QString());
    if (shown) {
      mainWindow().ProfileWindowFollow(id, false);
    } else {
      u.listAppearences->clear();
      if (w_.CurrentTab == 1) mainWindow().UpdateCredits(id);
      else clearPicture("picActor");
      mainWindow().GetProfileInfos(id, false, true);
    }
  }
  // Pending window events run once; a selection made meanwhile is the newer
  // one, and its cover is the one that stays.
  try {
    // An event handled here may select another row and run this method again. If this call had
    // number 7 and the inner one 8, the test below ends call 7, and the newer cover is not painted
    // over. The row is not used from here on, since an event may also rebuild the list and delete
    // it.
    QCoreApplication::processEvents();
    if (serial != selectionSerial_) return;
    if (!shown) {
      ShowCover(id, u.picCover, true);
      // The cover must not run into the episode list. With its top at pixel 200, its bottom at 500
      // and the list at 450, the new height is 250 pixels in twips less a gap of 100, and at least
      // 15 twips.
      if (u.listEpisodes->isVisible()) {
        const int coverBottom = u.picCover->y() + u.picCover->height();
        if (coverBottom > u.listEpisodes->y()) {
          const double h = TwipsFromPixels(u.listEpisodes->y() - u.picCover->y()) - 100;
          SetTwipsGeometry(u.picCover, TwipsFromPixels(u.picCover->x()), TwipsFromPixels(u.picCover->y()),
                           WidthTwips(u.picCover), std::max(15.0, h));
        }
      }
    }
    if (QLabel* cover = mainWindow().CoverWindowPicture()) ShowCover(QString(), cover, false);
  } catch (...) {
    // A failure here is logged and goes no further: the selection and its details are already in
    // place, and a missing picture should not undo them.
    TraceLog(QStringLiteral("UpdateSeriesList: the cover could not be shown"), TraceLevel::Error);
  }
}

// Shows a profile again by its ID. The current row is tried first, so in a grouped view the row
// the user stands on is kept even if another group lists the same profile earlier. An ID that is
// not listed does nothing.
void CollectionBrowser::UpdateSeriesList(const QString& profileId) {
  ReportList* list = w_.ui().listSeries;
  const auto isProfile = [&](QTreeWidgetItem* row) {
    return row && keyOf(row).section(QLatin1Char('|'), 0, 0) == profileId;
  };
  QTreeWidgetItem* row = list->currentItem();
  for (int i = 0; i < list->topLevelItemCount() && !isProfile(row); ++i) row = list->topLevelItem(i);
  if (!isProfile(row)) return;
  if (list->currentItem() != row) list->setCurrentItem(row);
  UpdateSeriesList(row);
}

// Brings a profile into view from elsewhere, such as a history step, leaving TV mode first if
// needed. If the selected tab does not hold it, the first tab is listed and searched once more.
// There the tab index is 0, so the second call cannot repeat this, and an unknown ID ends with no
// current row.
void CollectionBrowser::ShowMovie(const QString& profileId, bool addToHistory) {
  TraceLog(QStringLiteral("ShowMovie(%1, %2)").arg(profileId, addToHistory ? "True" : "False"), TraceLevel::Enter);
  if (tvMode()) ChangeMode(true);
  const auto& u = w_.ui();
  ReportList* list = u.listSeries;
  list->clearSelection();
  // History entries of grouped and filtered views carry the whole row key ("ID|n"): that
  // row is taken when the list still holds it, else the first row of the ID.
  const QString id = profileId.section(QLatin1Char('|'), 0, 0);
  QTreeWidgetItem* found = nullptr;
  for (int i = 0; i < list->topLevelItemCount() && !found; ++i)
    if (keyOf(list->topLevelItem(i)) == profileId) found = list->topLevelItem(i);
  for (int i = 0; i < list->topLevelItemCount() && !found; ++i)
    if (keyOf(list->topLevelItem(i)).section(QLatin1Char('|'), 0, 0) == id) found = list->topLevelItem(i);
  u.listEpisodes->clear();
  // Emptied before the record is shown: showing a box set fills the appearances list with its children.
  u.listAppearences->clear();
  u.listSeasons->clear();
  if (found) {
    list->setCurrentItem(found);
    UpdateSeriesList(found);
    if (addToHistory) AddHistoryBack(keyOf(found), found->text(0), true);
    // The trip to the last row and back ends with the found row at the top of the view.
    list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
    list->scrollToItem(found, QAbstractItemView::PositionAtTop);
    list->setCurrentItem(found);
  } else if (u.tabColList->bar()->currentIndex() > 0) {
    u.tabColList->bar()->setCurrentIndex(0);
    GetMovieNames();
    ShowMovie(profileId, true);
  } else {
    list->setCurrentItem(nullptr);
  }
}

void CollectionBrowser::AddHistoryBack(const QString& key, const QString& text, bool clearForward) {
  history_.addBack(key, text, clearForward);
  syncHistoryMenus();
}

void CollectionBrowser::AddHistoryForward(const QString& key, const QString& text) {
  history_.addForward(key, text);
  syncHistoryMenus();
}

// The history picks the entry and hands its key to ShowMovie, which is told not to add it, so
// stepping is not itself recorded as a visit. The menus are synced afterwards because the step
// changes both lists.
void CollectionBrowser::StepBack() {
  history_.stepBack([this](const QString& key) { ShowMovie(key, false); });
  syncHistoryMenus();
}

void CollectionBrowser::StepForward() {
  history_.stepForward([this](const QString& key) { ShowMovie(key, false); });
  syncHistoryMenus();
}

void CollectionBrowser::ChooseBack(int index) {
  history_.chooseBack(index, [this](const QString& key) { ShowMovie(key, false); });
  syncHistoryMenus();
}

void CollectionBrowser::ChooseForward(int index) {
  history_.chooseForward(index, [this](const QString& key) { ShowMovie(key, false); });
  syncHistoryMenus();
}

// Rebuilds both drop-down menus and the enabled state of their buttons from the history. Call it
// after each change to history_, or the menus offer positions that no longer match.
void CollectionBrowser::syncHistoryMenus() {
  const auto& u = w_.ui();
  auto fill = [](QToolButton* button, const std::vector<HistoryEntry>& entries, bool enabled) {
    QMenu* menu = button->menu();
    menu->clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      QAction* a = menu->addAction(entries[i].text);
      a->setData(entries[i].key);
      // The position counts hidden entries too. With three entries and the second hidden, the
      // third still carries 2, the index ChooseBack and ChooseForward pass on to the history.
      a->setProperty("historyIndex", int(i));
      a->setVisible(entries[i].visible);
    }
    button->setEnabled(enabled);
  };
  // The history buttons are hidden in TV mode and stay disabled there.
  const bool movies = !tvMode();
  fill(u.MoveBack, history_.back(), movies && history_.backEnabled());
  fill(u.MoveForward, history_.forward(), movies && history_.forwardEnabled());
}

QString CollectionBrowser::CoverImageBaseAddress() { return QStringLiteral("http://www.invelos.com/mpimages/"); }

// Builds the image tag for the current profile, or an empty string for an episode. The "Key_"
// prefix is dropped, and the first two characters name the folder: "Key_7321" ends in
// 73/7321f.jpg.
QString CollectionBrowser::GetBBCodeImage() const {
  TraceLog(QStringLiteral("GetBBCodeImage()"), TraceLevel::Enter);
  if (CurrentIDIsEpisode) return QString();
  QString id = CurrentID;
  id.remove(QStringLiteral("Key_"));
  return QStringLiteral("[img]") + CoverImageBaseAddress() + FirstChars(id, 2) + QLatin1Char('/') + id +
         QStringLiteral("f.jpg[/img]");
}

// ---- events ----

void CollectionBrowser::popup(const char* menuName) {
  if (QMenu* m = w_.menu(QString::fromLatin1(menuName))) m->popup(QCursor::pos());
}

// Returns the row to act on after a click or key. A selected current row is returned as it is. If
// a Ctrl-click removed the last selection, the panes are emptied and null comes back. The serial
// is raised in that case, so a call of UpdateSeriesList still waiting on its events does not put a
// cover back.
QTreeWidgetItem* CollectionBrowser::followSelection() {
  ReportList* list = w_.ui().listSeries;
  QTreeWidgetItem* row = list->currentItem();
  if (!row || row->isSelected()) return row;
  // The shown row was deselected (a Ctrl-click): the first selected row in
  // list order becomes the current and shown one, the row the commands take.
  QTreeWidgetItem* first = nullptr;
  for (int i = 0; i < list->topLevelItemCount() && !first; ++i)
    if (list->topLevelItem(i)->isSelected()) first = list->topLevelItem(i);
  if (first) {
    // NoUpdate leaves the other selected rows as they are, for the commands that act on several
    // profiles.
    list->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    return first;
  }
  // Nothing is selected any more: nothing is shown, as no command has a target.
  ++selectionSerial_;
  w_.ui().listAppearences->clear();
  if (!tvMode()) {
    mainWindow().GetProfileInfos(QString(), false, false);
    ShowCover(QString(), w_.ui().picCover, true);
  }
  return nullptr;
}

// Common end of clicks and keys on the main list. The left button or a key records the row in the
// history and shows it. The right button loads nothing: it sets CurrentID, which the menu's
// commands work on, and opens the menu for the present mode.
void CollectionBrowser::listRowReleased(bool rightButton) {
  QTreeWidgetItem* row = followSelection();
  if (!row) return;
  if (!rightButton) {
    AddHistoryBack(keyOf(row), row->text(0), true);
    UpdateSeriesList(row);
    return;
  }
  CurrentID = tvMode() ? keyOf(row) : keyOf(row).section(QLatin1Char('|'), 0, 0);
  if (tvMode()) {
    popup("mSeriesTools");
  } else {
    // The lock item has to reflect the profile before the menu appears, so it is set first.
    mainWindow().SetLockInMenu(QStringLiteral("Entire"), item("mLockProfile"));
    popup("mProfileTools");
  }
}

void CollectionBrowser::episodeReleased(bool rightButton) {
  ReportList* list = w_.ui().listEpisodes;
  if (rightButton) {
    mainWindow().SetLockInMenu(QStringLiteral("Entire"), item("mLockEpisode"));
    popup("mEpisodeTools");
    return;
  }
  QTreeWidgetItem* row = list->currentItem();
  // A Ctrl-click can leave the current row deselected, and then no episode is loaded.
  if (row && row->isSelected()) LoadEpisode(keyOf(row));
}

// A left release lists the chosen tab; other buttons open the tab menu, which TV mode does not
// have.
void CollectionBrowser::TabReleased(bool leftButton) {
  QTabBar* tabs = w_.ui().tabColList->bar();
  if (!leftButton) {
    if (tvMode()) return;
    // "All" is no collection type: it cannot be renamed.
    if (QAction* rename = item("mRenameCollectionType")) rename->setVisible(tabs->currentIndex() > 0);
    popup("mColTabTools");
    return;
  }
  // Choosing a tab asks for nesting again while the view is ticked, even if a sort had ended it.
  // GetMovieNames drops the flag once more unless the stored order is title ascending.
  if (isChecked("mBoxsetView")) w_.BoxsetNestingActive = true;
  if (tabs->tabText(tabs->currentIndex()) != Translate(QStringLiteral("TV"))) GetMovieNames();
}

// Takes off the filters set in the constructor and in connectMenus; a widget given a filter there
// belongs in this list too. The flag also stops an event that still arrives while the window is
// being destroyed.
void CollectionBrowser::DetachFromWindow() {
  detached_ = true;
  const auto& u = w_.ui();
  for (QObject* o : {static_cast<QObject*>(u.listSeries->viewport()), static_cast<QObject*>(u.listSeries),
                     static_cast<QObject*>(u.listEpisodes->viewport()), static_cast<QObject*>(u.listEpisodes),
                     static_cast<QObject*>(u.listSeasons->viewport()), static_cast<QObject*>(u.tabColList->bar()),
                     static_cast<QObject*>(u.comboFilter)})
    o->removeEventFilter(this);
}

// Watches the lists, the tab bar and the filter box, and returns false throughout, so the widgets
// still handle their events themselves. Work is done on release rather than press, which starts
// one load for a click or key stroke.
bool CollectionBrowser::eventFilter(QObject* watched, QEvent* e) {
  if (detached_) return false;
  const auto& u = w_.ui();
  const QEvent::Type type = e->type();
  if (type == QEvent::MouseMove) {
    // The list under the pointer takes the focus, so keys and the wheel act on it without a click.
    // This is limited to the active window, so that a pointer passing over does not disturb
    // another one.
    if ((watched == u.listSeries->viewport() || watched == u.listEpisodes->viewport()) && w_.isActiveWindow()) {
      QWidget* list = static_cast<QWidget*>(watched)->parentWidget();
      if (list && !list->hasFocus()) list->setFocus();
    }
    return false;
  }
  if (type == QEvent::FocusIn && watched == u.comboFilter && u.comboFilter->count() == 0) {
    prompts().message(Translate(QStringLiteral("No Filter defined! Filters are created through 'Tools->SQL Query'.")),
                      MsgButtons::OK, MsgIcon::Information, Translate(QStringLiteral("No Filter defined")),
                      std::nullopt, &w_);
    return false;
  }
  if (type != QEvent::MouseButtonRelease && type != QEvent::KeyRelease) return false;
  const bool mouse = type == QEvent::MouseButtonRelease;
  const bool right = mouse && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton;
  if (watched == u.listSeries->viewport() && mouse) {
    guarded("listSeries_MouseUp", [&] { listRowReleased(right); });
  } else if (watched == u.listSeries && !mouse) {
    // A held arrow key sends repeated releases marked as auto-repeat. Those are skipped, so the
    // profile is loaded once, when the key is let go, and not for each row passed.
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_C && (k->modifiers() & Qt::ControlModifier)) {
      if (k->modifiers() & Qt::ShiftModifier) CopyListViewXMLToClipboard(u.listSeries);
      else CopyListViewToClipboard(u.listSeries);
    } else if ((isNavigationKey(k->key()) || k->key() == Qt::Key_Space) && !k->isAutoRepeat()) {
      // Ctrl+Space selects or deselects the current row as a Ctrl-click does.
      guarded("listSeries_KeyUp", [&] { listRowReleased(false); });
    }
  } else if (watched == u.listEpisodes->viewport() && mouse) {
    guarded("listEpisodes_MouseUp", [&] { episodeReleased(right); });
  } else if (watched == u.listEpisodes && !mouse) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Here Ctrl must be the sole modifier, so Ctrl+Shift+C, which copies the main list as XML,
    // does nothing on the episodes.
    if (k->key() == Qt::Key_C && k->modifiers() == Qt::ControlModifier) CopyListViewToClipboard(u.listEpisodes);
    else if (isNavigationKey(k->key()) && !k->isAutoRepeat()) {
      QTreeWidgetItem* row = u.listEpisodes->currentItem();
      if (row && row->isSelected()) guarded("listEpisodes_KeyUp", [&] { LoadEpisode(keyOf(row)); });
    }
  } else if (watched == u.listSeasons->viewport() && right) {
    popup("mSeasonTools");
  } else if (watched == u.tabColList->bar()) {
    // Just the left button lists the tab; the right and middle ones open its menu. A key release
    // on the tab bar counts as a left click, so moving along the tabs with the arrow keys lists
    // them as well.
    if (mouse) guarded("tabColList_MouseUp", [&] { TabReleased(!right && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton); });
    else guarded("tabColList_KeyUp", [&] { TabReleased(true); });
  }
  return false;
}
