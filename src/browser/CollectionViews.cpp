// The collection browser's grouped and filtered views, the filter box and the
// random title (the list controller's second half).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <memory>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include "browser/CollectionBrowser.h"

#include "core/StoppableStatements.h"
#include "browser/SQLQueryWork.h"
#include "browser/frmFilterTags.h"
#include "browser/frmSQLQuery.h"
#include "core/Globals.h"
#include "core/SQLHelpers.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/CoverPicture.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

namespace {
// The key stored in an item's first column: "ProfileID|group" in views, the bare SeriesID in the
// series list, empty for a group header or a null item. Callers cut it at "|" to get the profile.
QString viewKeyOf(const QTreeWidgetItem* item) { return item ? item->data(0, NodeKeyRole).toString() : QString(); }
}  // namespace

// Taken afresh from the tabs and menu ticks at each call, so a view follows the settings of that
// moment. Index 0 is the "All" tab and -1 means no current tab; both set allTab. Captions are
// translated, so the stored type has to be won back with ReverseTranslate.
ViewScope CollectionBrowser::viewScope() const {
  ViewScope s;
  QTabBar* tabs = w_.ui().tabColList->bar();
  const int tab = tabs->currentIndex();
  s.allTab = tab <= 0;
  if (!s.allTab) s.type = ReverseTranslate(tabs->tabText(tab));
  s.useCustom = isChecked("mUseCustomTitle");
  s.useOriginal = isChecked("mUseOriginalTitle");
  s.nested = w_.BoxsetNestingActive;
  return s;
}

// The entry selected in the display pane that a flat view lists; "" when none.
QString CollectionBrowser::paneSelection(const QString& category) const {
  const auto& u = w_.ui();
  // The pane's list is found by object name and may be either widget class. Being current is not
  // enough, as an item can stay current after its selection is cleared, so both are tested.
  auto listText = [](QWidget* pane, const char* name) -> QString {
    if (auto* l = pane->findChild<QListWidget*>(QString::fromLatin1(name)))
      return l->currentItem() && l->currentItem()->isSelected() ? l->currentItem()->text() : QString();
    if (auto* t = pane->findChild<QTreeWidget*>(QString::fromLatin1(name)))
      return t->currentItem() && t->currentItem()->isSelected() ? t->currentItem()->text(0) : QString();
    return QString();
  };
  // Subtitles, features and audio formats are shown translated and must be turned back into stored
  // values for the query; studio names are used as they appear.
  if (category == QLatin1String("Subtitle")) return ReverseTranslate(listText(u.AV, "listSubtitles"));
  if (category == QLatin1String("Feature")) return ReverseTranslate(listText(u.Details, "listFeatures"));
  if (category == QLatin1String("AudioFormat")) return ReverseTranslate(listText(u.AV, "listAudio"));
  if (category == QLatin1String("Studio")) return listText(u.Details, "listStudios");
  return QString();
}

// Shows an entry without running it: with signals blocked, the index change does not count as a
// choice by the user. An index beyond the end is ignored, for example while the box is still
// empty.
void CollectionBrowser::showFilterEntry(int index) {
  QComboBox* combo = w_.ui().comboFilter;
  if (index >= combo->count()) return;
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(index);
}

// Each order has two actions, one named by item and one by context, and both get the same tick. A
// category that matches no entry clears them all, which is how ShowViewRows uses it with an empty
// string.
void CollectionBrowser::tickOrder(const QString& category) {
  for (const auto& o : kOrderItems) {
    const bool on = category == QLatin1String(o.category);
    for (const char* name : {o.item, o.context})
      if (QAction* a = item(name)) a->setChecked(on);
  }
}

// Replaces the list's content with the rows of a view and shows the details of the first one. It
// clears the order ticks, so a caller that wants one set has to do it afterwards.
void CollectionBrowser::ShowViewRows(const std::vector<CollectionRow>& rows) {
  const auto& u = w_.ui();
  ReportList* list = u.listSeries;
  tickOrder(QString());
  StopAutoSort(list);
  list->clear();
  // A null listedTab_ marks the content as a view instead of a tab's plain list; the closing
  // callback in tagFilter relies on this. The tab the view was made for goes into viewTab_.
  listedTab_ = QString();
  viewTab_ = u.tabColList->bar()->tabText(u.tabColList->bar()->currentIndex());
  u.listAppearences->clear();
  AddRows(rows);
  w_.ShowListedCount();
  if (isChecked("mcolorlist")) ColorListRows(list, true);
  list->setColumnWidth(1, PixelsFromTwips(WidthTwips(list) / 4.0));
  // Width 0 hides these columns while their texts stay in the items.
  for (int c = 2; c <= 4; ++c) list->setColumnWidth(c, 0);
  QTreeWidgetItem* first = list->topLevelItem(0);
  if (!first) return;
  list->setCurrentItem(first);
  const QString key = viewKeyOf(first);
  // Cuts the group number off the key, so "ABC|7" gives "ABC". In a grouped view the first row is
  // a header, whose key and ID are empty.
  mainWindow().GetProfileInfos(key.section(QLatin1Char('|'), 0, 0), false, false);
  mainWindow().UpdateCredits(key.section(QLatin1Char('|'), 0, 0));
  ShowCover(key, u.picCover, true);
  if (QLabel* cover = mainWindow().CoverWindowPicture()) ShowCover(QString(), cover, false);
}

// Grouped and flat views are built straight from the category. "Filter" instead looks up the saved
// query named in the filter box, has its parameters filled in by PrepareQuery and runs it. In both
// cases ShowViewRows comes only after the rows are complete, so an early return or an error leaves
// the old list standing.
void CollectionBrowser::SpecialProfileOrder(const QString& category) {
  TraceLog(QStringLiteral("SpecialProfileOrder(%1)").arg(category), TraceLevel::Enter);
  const auto& u = w_.ui();
  if (category != QLatin1String("Filter")) {
    QString value;
    const bool flat = category == QLatin1String("Subtitle") || category == QLatin1String("Feature") ||
                      category == QLatin1String("AudioFormat") || category == QLatin1String("Studio");
    if (flat) {
      value = paneSelection(category);
      if (value.isEmpty()) return;  // started without an entry chosen in its pane
    }
    w_.GroupedViewActive = true;
    ShowViewRows(BuildSpecialView(category, viewScope(), value));
    // Must follow ShowViewRows, which clears all ticks.
    tickOrder(category);
    return;
  }
  const QString name = u.comboFilter->currentText();
  QString statement;
  try {
    statement = SavedQueryStatement(name);
    // A null statement means the name was not found. Throwing here leads to the same message as a
    // broken query, while a query saved with empty text is not null and passes on to PrepareQuery.
    if (statement.isNull()) throw DbError(QStringLiteral("No saved query named ") + name);
    const BoundSQL bound = PrepareQuery(statement);
    if (bound.cancelled || bound.sql.isEmpty()) return;
    CurrentColType = u.tabColList->bar()->tabText(u.tabColList->bar()->currentIndex());
    w_.GroupedViewActive = true;
    // Declared outside the inner block so that the rows outlive the StoppableStatements object,
    // which is destroyed before the list is filled. Only the running of the query can be stopped,
    // not the filling.
    std::vector<CollectionRow> rows;
    if (!CurrentDatabase) return;
    {
      // A filter that runs long can be stopped from the progress window.
      StoppableStatements stoppable(*CurrentDatabase, Translate(QStringLiteral("Filter")) + QStringLiteral(": ") + name);
      rows = BuildQueryView(bound.sql, bound.params);
    }
    ShowViewRows(rows);
  } catch (const DbError& e) {
    if (e.isInterrupted()) return;  // stopped by the user: the list stays as it was
    TraceLog(QStringLiteral("SpecialProfileOrder, Invalid SQL query: ") + statement, TraceLevel::Error);
    prompts().message(Translate(QStringLiteral("SQL Query is invalid!")), MsgButtons::OK, MsgIcon::Exclamation,
                      Translate(QStringLiteral("SQL Query invalid!")), std::nullopt, &w_);
  } catch (const std::exception& e) {
    // Failures other than a DbError get the same message. DbError has its own handler because a
    // stop by the user must be told apart from an invalid query.
    TraceLog(QStringLiteral("SpecialProfileOrder, Invalid SQL query: ") + statement, TraceLevel::Error);
    prompts().message(Translate(QStringLiteral("SQL Query is invalid!")), MsgButtons::OK, MsgIcon::Exclamation,
                      Translate(QStringLiteral("SQL Query invalid!")), std::nullopt, &w_);
  }
}

void CollectionBrowser::UpdateFilters() {
  TraceLog(QStringLiteral("UpdateFilters()"), TraceLevel::Enter);
  QComboBox* combo = w_.ui().comboFilter;
  // Clearing and filling change the current index, which would otherwise be signalled as if the
  // user had chosen a filter.
  const QSignalBlocker block(combo);
  combo->clear();
  // This entry has to stay at index 0, which showFilterEntry(0) selects when the tag window
  // closes.
  combo->addItem(Translate(QStringLiteral("Clear Filter")));
  combo->addItem(Translate(QStringLiteral("Filter Profiles by Tags")));
  combo->addItems(FilterQueryNames());
  combo->addItem(Translate(QStringLiteral("Add/Edit Filter")));
}

// The fixed entries are compared in their untranslated form, and any other text counts as the name
// of a saved query. SpecialProfileOrder reads that name from the box itself, not from entry, so
// the box must already show the chosen entry.
void CollectionBrowser::FilterChosen(const QString& entry) {
  TraceLog(QStringLiteral("comboFilter_Click()"), TraceLevel::Enter);
  const QString chosen = ReverseTranslate(entry);
  if (chosen == QLatin1String("Clear Filter")) {
    GetMovieNames();
  } else if (chosen == QLatin1String("Add/Edit Filter")) {
    mainWindow().ShowSQLQueryWindow(true);
  } else if (chosen == QLatin1String("Filter Profiles by Tags")) {
    if (tvMode()) ChangeMode(true);
    mainWindow().ShowTagFilter();
  } else if (!entry.isEmpty()) {
    SpecialProfileOrder(QStringLiteral("Filter"));
  }
}

// Draws a row, then in TV mode a season, then an episode if any are listed. When random holds a
// function all draws come from it in that order, so a fixed sequence of numbers gives a repeatable
// choice.
void CollectionBrowser::SelectRandomTitle() {
  const auto& u = w_.ui();
  std::function<double()> draw = random;
  if (!draw) {
    // Seeded anew from the clock at each use of the command.
    auto gen = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    draw = [gen] { return gen->generateDouble(); };
  }
  ReportList* list = u.listSeries;
  // Header rows of a grouped view name no profile: the draw is among profile rows only.
  std::vector<QTreeWidgetItem*> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (!viewKeyOf(list->topLevelItem(i)).isEmpty()) rows.push_back(list->topLevelItem(i));
  if (rows.empty()) return;
  QTreeWidgetItem* row = rows[size_t(DrawIndex(draw(), int(rows.size())))];
  list->clearSelection();
  list->setCurrentItem(row);
  // Going to the last row first makes the next call scroll upwards, which brings the chosen row to
  // the top edge of the view where the list is long enough. The episode list below uses the same
  // two steps.
  list->scrollToItem(list->topLevelItem(list->topLevelItemCount() - 1));
  list->scrollToItem(row);
  if (!tvMode()) {
    const QString id = viewKeyOf(row).section(QLatin1Char('|'), 0, 0);
    mainWindow().UpdateCredits(id);
    ShowCover(id, u.picCover, true);
    if (QLabel* cover = mainWindow().CoverWindowPicture()) ShowCover(QString(), cover, false);
    // With its related lists, as a click shows it: a box set lists its children.
    u.listAppearences->clear();
    mainWindow().GetProfileInfos(id, false, true);
  } else {
    CurrentSeriesID = viewKeyOf(row);
    UpdateSeasons(CurrentSeriesID);
    clearPicture("picActor");
    mainWindow().GetAwards(row->text(0), QString());
    const int seasons = u.listSeasons->count();
    if (seasons > 0) {
      // The flag is raised while the season changes by program; the episodes are then loaded by
      // the direct call below.
      fillingSeasons_ = true;
      u.listSeasons->setCurrentRow(DrawIndex(draw(), seasons));
      fillingSeasons_ = false;
      UpdateEpisodes(viewKeyOf(row), u.listSeasons->currentItem()->text());
    }
  }
  // Done in both modes, with whatever rows the episode list holds by now.
  ReportList* episodes = u.listEpisodes;
  const int k = episodes->topLevelItemCount();
  if (k > 0) {
    QTreeWidgetItem* episode = episodes->topLevelItem(DrawIndex(draw(), k));
    episodes->clearSelection();
    episodes->setCurrentItem(episode);
    episodes->scrollToItem(episodes->topLevelItem(k - 1));
    episodes->scrollToItem(episode);
    u.listAppearences->clear();
    mainWindow().UpdateTVCredits(QString(), QString(), QString(), viewKeyOf(episode));
  }
}

// Asks for the window without creating it first, because afterwards a new window could not be told
// from an old one. The callbacks are attached only when this call created it. They capture this,
// so they must not run once the browser is gone. With create false the result can be null.
frmFilterTags* CollectionBrowser::tagFilter(bool create) {
  const bool existed = TagFilterWindow(false) != nullptr;
  frmFilterTags* window = TagFilterWindow(create);
  if (window && !existed) {
    window->showRows = [this](const std::vector<CollectionRow>& rows) { ShowViewRows(rows); };
    window->scope = [this] { return viewScope(); };
    // Closed on the plain list (nothing filtered): the filter box says so.
    window->onClosed = [this] {
      if (!detached_ && !listedTab_.isNull()) showFilterEntry(0);
    };
  }
  return window;
}

void CollectionBrowser::ShowTagFilter() {
  frmFilterTags* window = tagFilter(true);
  window->show();
  window->raise();
}

// Creates the window if needed, since it does the work on the tree, but does not show it.
void CollectionBrowser::UpdateCollectionList(QTreeWidget* tree, bool singleNode) {
  tagFilter(true)->UpdateCollectionList(tree, singleNode);
}

// Hiding asks only for an existing window, so none is created just to be closed. The button may be
// missing, in which case the window works without it.
void CollectionBrowser::ShowSQLQueryWindow(bool show) {
  QToolButton* button = toolButton("SQL");
  if (!show) {
    if (frmSQLQuery* window = SQLQueryWindow(false)) window->close();
    return;
  }
  frmSQLQuery* window = SQLQueryWindow(true);
  // The button follows the window without asking for it again.
  window->onClosed = [button = QPointer<QToolButton>(button)] {
    if (!button) return;
    const QSignalBlocker quiet(button.data());
    button->setChecked(false);
  };
  if (button) {
    const QSignalBlocker quiet(button);
    button->setChecked(true);
  }
  window->show();
  window->raise();
}
