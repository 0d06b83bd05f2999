/*
 * Carries out the add and remove menu commands on the main window: it asks the user, has the
 * database changed, then brings the lists and detail panes into line. The constructor ties menu
 * items to the methods, which take their target from the selected rows or from the globals
 * CurrentID and CurrentSeriesID. In the removals the question comes first, the database second and
 * the list row last, because the row supplies the key. Where a list or tab change would set off a
 * reload at the wrong moment, its signals are blocked and the refresh is called directly.
 */
#include "commands/AddRemoveMenu.h"

#include <QAction>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSet>
#include <QTabBar>
#include <QTreeWidget>

#include "commands/AddRemoveCommands.h"
#include "commands/RecordCommands.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/RecordOps.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"
#include "commands/MenuSelection.h"

namespace {

using menusel::keyOf;
using menusel::seasonText;
using menusel::selectedItem;

// Closing the box counts as a no, since only an explicit Yes passes.
bool yes(const QString& text, const QString& title) {
  return prompts().message(text, MsgButtons::YesNo, MsgIcon::Exclamation, title) == MsgResult::Yes;
}

}  // namespace

// Handed out by reference so that each draw advances the one shared state; a copy would repeat the
// same numbers.
QRandomGenerator& ProfileIdRandom() {
  static QRandomGenerator random(QRandomGenerator::system()->generate());
  return random;
}

AddRemoveMenu::AddRemoveMenu(frmMain* window) : QObject(window), window_(window) {
  // Several items may lead to the same method. Only methods without parameters fit this table,
  // which is why mRemoveProfile is connected separately below.
  const std::pair<const char*, void (AddRemoveMenu::*)()> items[] = {
      {"mNewProfile", &AddRemoveMenu::AddProfile},
      {"mAddProfile", &AddRemoveMenu::AddProfile},
      {"mAddNewSeason", &AddRemoveMenu::AddSeason},
      {"mAddSeason", &AddRemoveMenu::AddSeason},
      {"mAddBlankEpisode", &AddRemoveMenu::AddBlankEpisode},
      {"mAddColType", &AddRemoveMenu::AddCollectionType},
      {"mRemoveProfileInEdit", &AddRemoveMenu::RemoveProfileFromEditMenu},
      {"mRemoveSelected", &AddRemoveMenu::RemoveSelected},
      {"mRemoveTVSeries", &AddRemoveMenu::RemoveSeries},
      {"mRemoveSeries", &AddRemoveMenu::RemoveSeries},
      {"mRemoveTVSeason", &AddRemoveMenu::RemoveSeason},
      {"mRemoveSeason", &AddRemoveMenu::RemoveSeason},
      {"mRemoveEpisode", &AddRemoveMenu::RemoveEpisode},
      {"mRemoveTVEpisode", &AddRemoveMenu::RemoveEpisode},
      {"mRemoveColType", &AddRemoveMenu::RemoveCollectionType},
  };
  // A name the window does not know gives null and is passed over, so the other items still get
  // connected.
  for (const auto& [name, run] : items)
    if (QAction* a = window->menuItem(QLatin1String(name))) connect(a, &QAction::triggered, this, run);
  // The lambda looks up the selected row when the item is triggered, not when the connection is
  // made.
  if (QAction* a = window->menuItem(QStringLiteral("mRemoveProfile")))
    connect(a, &QAction::triggered, this,
            [this] { RemoveProfile(selectedItem(window_->ui().listSeries)); });
}

void AddRemoveMenu::AddProfile() {
  TraceLog(QStringLiteral("AddProfile()"), 2);
  // The ID is only drawn here and no profile is written. The globals are set before the editor
  // opens, so they already name the new profile by then.
  const QString id = DrawProfileId(CurrentDb(), ProfileIdRandom());
  CurrentID = id;
  CurrentIDIsEpisode = false;
  window_->ShowProfileEditor(id, false);
}

// Nothing goes into the database: the new season is just a list row until an episode is stored
// under its name.
void AddRemoveMenu::AddSeason() {
  TraceLog(QStringLiteral("AddSeason()"), 2);
  QListWidget* seasons = window_->ui().listSeasons;
  const auto name = prompts().inputText(tr_("Enter new season name"), tr_("New Season"), QString(), false, window_);
  if (!name || name->isEmpty() || !seasons) return;
  // The comparison is exact, so "Season 1" and "season 1" count as two names. A name already
  // listed ends the command without a message.
  for (int i = 0; i < seasons->count(); ++i)
    if (seasons->item(i)->text() == *name) return;
  seasons->addItem(*name);
  seasons->setCurrentRow(seasons->count() - 1);
}

void AddRemoveMenu::AddBlankEpisode() {
  TraceLog(QStringLiteral("mAddBlankEpisode_Click()"), 2);
  const MainWindowWidgets& ui = window_->ui();
  QTreeWidgetItem* series = selectedItem(ui.listSeries);
  if (!series) {
    prompts().message(tr_("No series selected!"), MsgButtons::OK, MsgIcon::Information, QString(), std::nullopt,
                      window_);
    return;
  }
  const QString seriesId = keyOf(series);
  const QString season = seasonText(ui.listSeasons);
  // The numbers come from the database and not from the rows on screen. A nullopt means the user
  // cancelled or has been told why, so the command just ends.
  const auto number = NextEpisodeNumber(SeasonEpisodeNumbers(seriesId, season), window_);
  if (!number) return;
  const auto id = AddBlankEpisodeRow(CurrentDb(), seriesId, season, *number);
  if (!id) return;
  // The list has to be refilled first, since the row to select by the new key does not exist in it
  // before.
  window_->UpdateEpisodes(seriesId, season);
  window_->SelectEpisodeByKey(*id);
}

void AddRemoveMenu::AddCollectionType() {
  TraceLog(QStringLiteral("mAddColType_Click()"), 2);
  const auto answer =
      prompts().inputText(tr_("Enter new Collection Type Name:"), tr_("Collection Type"), QString(), false, window_);
  // Cancel and an answer of blanks alone both end up as an empty name.
  const QString name = answer ? answer->trimmed() : QString();
  if (name.isEmpty()) return;
  QTabBar* tabs = window_->ui().tabColList->bar();
  QStringList types;
  // Tab 0 is left out, so entry n of types belongs to tab n + 1. The captions are translated back
  // so that they compare with the typed name whatever the display language.
  for (int i = 1; i < tabs->count(); ++i) types << ReverseTranslate(tabs->tabText(i));
  const auto type = CollectionTypeOfName(ReverseTranslate(name), types);
  if (!type) {
    SayAllIsNoCollectionType(window_);
    return;
  }
  // A type that has its tab already gets no second one: its tab is listed.
  if (const int existing = int(types.indexOf(*type)); existing >= 0) {
    {
      // The blocker ends with this scope. The list is then loaded once by the call below instead
      // of by the tab change; a match at entry 2 selects tab 3.
      const QSignalBlocker block(tabs);
      tabs->setCurrentIndex(existing + 1);
    }
    window_->GetMovieNames();
    return;
  }
  // Selecting the new tab must not rebuild the list: it still shows the old tab's rows.
  const QSignalBlocker block(tabs);
  tabs->setCurrentIndex(tabs->addTab(name));
}

void AddRemoveMenu::RemoveProfile(QTreeWidgetItem* item) {
  TraceLog(QStringLiteral("RemoveProfile(listItem)"), 2);
  if (!item || menusel::isGroupHeader(item)) return;
  const QString title = item->text(0).trimmed();
  // Cuts the group off the key: "ID|7" gives "ID", and a key without a bar stays whole.
  const QString id = keyOf(item).section(u'|', 0, 0);
  if (!yes(tr_("Removing profile") + tr_(" '") + title + tr_("' ") + tr_("will delete all associated data!") + u'\n' +
               tr_("Delete Profile?"),
           tr_("Delete Profile?")))
    return;
  DeleteProfile(id, true);
  // Fetched now because the item is deleted further down and cannot be asked after that.
  QTreeWidget* list = item->treeWidget();
  // With no other row selected, the row below (at the end the one above) becomes the selected one.
  QTreeWidgetItem* neighbour = nullptr;
  if (list) {
    const int at = list->indexOfTopLevelItem(item);
    // Past the last row topLevelItem gives null, which leads to the row above being tried.
    neighbour = list->topLevelItem(at + 1);
    if (!neighbour && at > 0) neighbour = list->topLevelItem(at - 1);
    // A grouped view lists a profile once per group ("ID|1", "ID|7"): every row of it goes.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
      QTreeWidgetItem* other = list->topLevelItem(i);
      if (other == item || keyOf(other).section(u'|', 0, 0) != id) continue;
      // The neighbour may itself be a row of the same profile; it is forgotten here so that no
      // pointer to a deleted row remains.
      if (other == neighbour) neighbour = nullptr;
      delete other;
    }
    if (!neighbour) {
      // Looks again now that the profile's other rows are gone. With the item at row 2 and its
      // twin at row 3, the twin was the first neighbour; the former row 4 has moved up to 3 and is
      // taken now.
      const int now = list->indexOfTopLevelItem(item);
      neighbour = list->topLevelItem(now + 1);
      if (!neighbour && now > 0) neighbour = list->topLevelItem(now - 1);
    }
  }
  // The item goes last, as its position was needed to find the neighbour.
  delete item;
  window_->ShowListedCount();
  const MainWindowWidgets& ui = window_->ui();
  QTreeWidgetItem* next = selectedItem(list);
  // In a multiple selection another chosen row may still be selected, and that one is then shown
  // instead of the neighbour.
  if (!next && neighbour) {
    list->setCurrentItem(neighbour);
    next = neighbour;
  }
  if (next) {
    const QString key = keyOf(next);
    window_->GetProfileInfos(key, false, true);
    window_->ShowCover(key, ui.picCover, true);
    window_->UpdateCredits(key);
    next->setSelected(true);
  } else {
    // No row is left to show, so the panes are given an empty key.
    window_->GetProfileInfos(QString(), false, false);
    window_->UpdateCredits(QString());
    window_->ShowCover(QString(), ui.picCover, true);
  }
}

void AddRemoveMenu::RemoveProfileFromEditMenu() {
  // CurrentID may name an episode, which this command must not treat as a profile. With a profile
  // current but no row selected, RemoveProfile gets null and does nothing.
  if (!CurrentID.isEmpty() && !CurrentIDIsEpisode) {
    RemoveProfile(selectedItem(window_->ui().listSeries));
    return;
  }
  prompts().message(tr_("Please select a profile first!"), MsgButtons::OK, MsgIcon::Information,
                    tr_("Select profile"), std::nullopt, window_);
}

void AddRemoveMenu::RemoveSelected() {
  if (prompts().message(tr_("Do you really want to delete selected profiles?"), MsgButtons::YesNo,
                        MsgIcon::Question, tr_("Delete Profiles"), std::nullopt, window_) != MsgResult::Yes)
    return;
  // The rows chosen before the first removal: a neighbour that a removal
  // selects is not one of them. A profile selected in two groups of a grouped
  // view is asked about once (the removal takes all its rows).
  QTreeWidget* list = window_->ui().listSeries;
  QList<QTreeWidgetItem*> chosen;
  QSet<QString> ids;
  for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    if (!item || !item->isSelected()) continue;
    const QString id = keyOf(item).section(u'|', 0, 0);
    // One row for each ID is also needed for the pointers: RemoveProfile deletes all rows of the
    // profile, so a second pointer to one of them would be left dangling. Empty IDs are not
    // counted as repeats.
    if (!id.isEmpty() && ids.contains(id)) continue;
    ids.insert(id);
    chosen << item;
  }
  // Each profile is asked about again by RemoveProfile, and a no there skips just that one.
  for (QTreeWidgetItem* item : chosen) RemoveProfile(item);
}

void AddRemoveMenu::RemoveEpisode() {
  TraceLog(QStringLiteral("RemoveEpisode()"), 2);
  QTreeWidget* list = window_->ui().listEpisodes;
  QTreeWidgetItem* item = selectedItem(list);
  if (!item) return;
  if (!yes(tr_("Remove Episode '") + item->text(1) + tr_("'?"), tr_("Delete Episode?"))) return;
  // The key is read from the row, so the database deletion has to come before the row is deleted.
  DeleteEpisode(keyOf(item));
  delete item;
  // Unlike RemoveProfile, this picks no neighbour itself: it shows whichever row is selected once
  // the deleted one is gone.
  if (QTreeWidgetItem* next = selectedItem(list)) {
    window_->GetProfileInfos(keyOf(next), true, true);
    next->setSelected(true);
    window_->UpdateTVCredits(QString(), QString(), QString(), keyOf(next));
  } else {
    // No episode is selected any more: none is shown (the series' lists stay).
    window_->GetProfileInfos(QString(), true, false);
    window_->UpdateTVCredits(QString(), QString(), QString(), QString());
  }
}

void AddRemoveMenu::RemoveSeason() {
  TraceLog(QStringLiteral("RemoveSeason()"), 2);
  QListWidget* seasons = window_->ui().listSeasons;
  const QString season = seasonText(seasons);
  if (season.isEmpty()) return;
  if (!yes(tr_("Removing season will delete all associated episodes!") + u'\n' + tr_("Delete Season?"),
           tr_("Delete Season?")))
    return;
  // On false the transaction was undone and the user told, so the season stays in the list.
  if (!RemoveSeasonEpisodes(CurrentSeriesID, season)) return;
  // takeItem hands the row over to the caller, which therefore has to delete it.
  delete seasons->takeItem(seasons->currentRow());
  // Without any season left there is no row to select, so the episode list is refreshed directly
  // with an empty season name.
  if (seasons->count() > 0)
    seasons->setCurrentRow(0);
  else
    window_->UpdateEpisodes(CurrentSeriesID, QString());
}

void AddRemoveMenu::RemoveSeries() {
  TraceLog(QStringLiteral("RemoveSeries()"), 2);
  const MainWindowWidgets& ui = window_->ui();
  QTreeWidgetItem* item = selectedItem(ui.listSeries);
  if (!item) return;
  if (!yes(tr_("Removing series") + tr_(" '") + item->text(0) + tr_("' ") + tr_("will delete all associated data!") +
               u'\n' + tr_("Delete Series?"),
           tr_("Delete Series?")))
    return;
  if (!RemoveWholeSeries(keyOf(item))) return;
  {
    // Keeps the clearing from sending selection changes for a series that no longer exists in the
    // database.
    const QSignalBlocker block(ui.listSeasons);
    ui.listSeasons->clear();
  }
  ui.listEpisodes->clear();
  delete item;
  // The removed series is shown nowhere and no command takes it: no row is
  // selected, and caption, awards, credits and the profile window are emptied.
  ui.listSeries->clearSelection();
  ui.listSeries->setCurrentItem(nullptr);
  // RemoveSeason takes its series from CurrentSeriesID, so the removed ID must not stay there.
  CurrentSeriesID.clear();
  CurrentID.clear();
  CurrentIDIsEpisode = false;
  window_->ClearAllProfileInfos();
  window_->ProfileWindowClear();
  window_->ShowListedCount();
}

void AddRemoveMenu::RemoveCollectionType() {
  const MainWindowWidgets& ui = window_->ui();
  QTabBar* tabs = ui.tabColList->bar();
  // Tabs 0 to 3 are fixed and index 4 is the first that can go. The test also catches -1, the
  // index of a bar without a current tab.
  if (tabs->currentIndex() < 4) {
    prompts().message(tr_("Removing of default collection types not possible!"), MsgButtons::OK,
                      MsgIcon::Information, tr_("Removing not possible"), std::nullopt, window_);
    return;
  }
  // Goes by the rows listed at the moment, so the list has to be showing the tab that is to be
  // removed.
  if (ui.listSeries->topLevelItemCount() > 0) {
    prompts().message(tr_("Removing of Collection Type not possible") + u'\n' +
                          tr_("There are still profiles assigned to it!"),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Removing not possible"), std::nullopt, window_);
    return;
  }
  {
    // Removing the current tab makes another one current. With that signal blocked, the list is
    // loaded once, by the call below, for the tab that is current then.
    const QSignalBlocker block(tabs);
    tabs->removeTab(tabs->currentIndex());
  }
  window_->GetMovieNames();
}
