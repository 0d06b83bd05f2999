/*
 * Turns menu clicks into database changes. The constructor wires each action to a method, and the
 * methods share one course: take the selection from the window's lists, stop if no database is
 * open or nothing fits, ask the user, call a function of RecordCommands, then reload the affected
 * lists. SetLocks, SetCollectionType, the free RenameSeason and DuplicateEpisodeRows report their
 * own failures, so the methods just stop on them; the link methods catch DbError themselves.
 * Season, lock and IMDb link commands also depend on the globals CurrentSeriesID, CurrentID and
 * CurrentIDIsEpisode matching what the window shows.
 */
#include "commands/RecordMenu.h"

#include <QAction>
#include <QListWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "commands/AddRemoveCommands.h"
#include "commands/RecordCommands.h"
#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/AuditHooks.h"
#include "database/RecordOps.h"
#include "display/DisplayText.h"
#include "display/DisplayWidgets.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"
#include "commands/MenuSelection.h"

namespace {

using menusel::isGroupHeader;
using menusel::keyOf;
using menusel::profileIdOf;
using menusel::seasonText;
using menusel::selectedItem;

// The profile IDs of the list's rows, first to last (only the selected ones when onlySelected).
QStringList profileIds(QTreeWidget* list, bool onlySelected) {
  // Rows without a profile ID are skipped. A profile shown in several groups is listed once per
  // row, so callers remove the duplicates.
  QStringList ids;
  for (QTreeWidgetItemIterator it(list, onlySelected ? QTreeWidgetItemIterator::Selected : QTreeWidgetItemIterator::All);
       *it; ++it)
    if (const QString id = profileIdOf(*it); !id.isEmpty()) ids << id;
  return ids;
}

// Serves the link writes, which do not go through the transaction helper of RecordCommands and so
// have no message of their own. It must run inside the catch block's reach of e.
void showUpdateError(const DbError& e, const QString& traceName, QWidget* owner) {
  TraceLog(traceName + QStringLiteral(": ") + e.message(), 1);
  prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, owner);
}

}  // namespace

RecordMenu::RecordMenu(frmMain* window) : QObject(window), window_(window) {
  // A menu item the window does not have is skipped without notice. Passing this as context ends
  // the connection when the RecordMenu is destroyed, so the lambdas cannot run on a dead object.
  auto on = [this](const char* name, auto run) {
    if (QAction* a = window_->menuItem(QLatin1String(name))) connect(a, &QAction::triggered, this, run);
  };
  on("mMoveSelected", [this] { MoveSelected(); });
  on("mRenameCollectionType", [this] { RenameCollectionType(); });
  on("mRenameSeason", [this] { RenameSeason(); });
  on("mDuplicateEpisode", [this] { DuplicateEpisode(); });
  on("mLockSeason", [this] { LockSeason(true); });
  on("mUnlockSeason", [this] { LockSeason(false); });
  on("mLockSelectedProfiles", [this] { LockSelectedProfiles(true); });
  on("mUnlockSelectedProfiles", [this] { LockSelectedProfiles(false); });
  on("mSearchIMDb", [this] { SearchIMDb(); });
  on("mSetIMDb", [this] { SetIMDbLink(); });
  // The episode item shares SetIMDbLink with mSetIMDb, which works on CurrentID. Without this test
  // it would set the number of a profile whenever no episode is the current record.
  on("mSetIMDbLinkEpisode", [this] {
    if (window_->ui().listEpisodes->topLevelItemCount() > 0 && CurrentIDIsEpisode) SetIMDbLink();
  });
  on("mSetLink", [this] { SetLink(false); });
  on("mSetEpisodeLink", [this] { SetLink(true); });
  // The collection list and the episode list prepare these two with the
  // record's "Entire" lock; a click flips it.
  for (const char* name : {"mLockProfile", "mLockEpisode"})
    if (QAction* a = window_->menuItem(QLatin1String(name)))
      connect(a, &QAction::triggered, this, [this, a](bool checkedNow) {
        // Qt flips a checkable action before it emits triggered. This puts back the state from
        // before the click, so that ToggleLockItem starts from the real lock state. setChecked
        // does not emit triggered, so the handler is not entered again.
        a->setChecked(!checkedNow);
        window_->ToggleLockItem(a);
      });
}

QStringList RecordMenu::selectedProfileIds() const {
  // A profile selected in two groups of a grouped view is acted on once.
  QStringList ids = profileIds(window_->ui().listSeries, true);
  ids.removeDuplicates();
  return ids;
}

QStringList RecordMenu::tabTypes() const {
  const QTabBar* tabs = window_->ui().tabColList->bar();
  QStringList types;
  // Starts at 1 because the first tab is "All". The captions are translated back since the
  // database stores the untranslated names.
  for (int i = 1; i < tabs->count(); ++i) types << ReverseTranslate(tabs->tabText(i));
  return types;
}

void RecordMenu::MoveSelected() {
  TraceLog(QStringLiteral("mMoveSelected_Click()"), 2);
  if (!CurrentDatabase) return;
  const QTabBar* tabs = window_->ui().tabColList->bar();
  QStringList choices;
  // The choices keep their translated captions, as the user sees them; the answer is translated
  // back below.
  for (int i = 0; i < tabs->count(); ++i)
    if (ReverseTranslate(tabs->tabText(i)) != QLatin1String("All")) choices << tabs->tabText(i);
  const auto answer = prompts().inputCombo(tr_("Set collection type for all selected:"), tr_("Collection Type"),
                                           choices, QString(), window_);
  if (!answer) return;
  // Trimming comes before ReverseTranslate so that a blank around the caption does not spoil the
  // lookup.
  const auto type = CollectionTypeOfName(ReverseTranslate(answer->trimmed()), tabTypes());
  if (!type) {
    SayAllIsNoCollectionType(window_);
    return;
  }
  // The selection is read only now, after the prompt has closed. With nothing selected the call
  // succeeds without a change and the lists are merely reloaded.
  if (!SetCollectionType(selectedProfileIds(), *type, QStringLiteral("mMoveSelected_Click()"))) return;
  // The tabs come first, because the move can bring a new type into being or empty an old one, and
  // the list is then filled to match.
  window_->ReloadColTypeTabs();
  window_->GetMovieNames();
}

void RecordMenu::RenameCollectionType() {
  if (!CurrentDatabase) return;
  QTabBar* tabs = window_->ui().tabColList->bar();
  // "All" is no collection type; the first tab is always "All".
  if (tabs->currentIndex() <= 0) return;
  const auto answer = prompts().inputText(tr_("Enter new collection type name:"), tr_("Collection Type"),
                                          tabs->tabText(tabs->currentIndex()), false, window_);
  // A cancelled prompt and an empty answer both become "" and end the command.
  const QString typed = answer ? ReverseTranslate(answer->trimmed()) : QString();
  if (typed.isEmpty()) return;
  // The name of another type merges into it (its spelling kept: one tab); "All" is refused.
  const auto type = CollectionTypeOfName(typed, tabTypes());
  if (!type) {
    SayAllIsNoCollectionType(window_);
    return;
  }
  const QString name = *type;
  // Every profile the list shows, selected or not; the user learns how many first.
  QStringList ids = profileIds(window_->ui().listSeries, false);
  ids.removeDuplicates();
  // "No" is the default button, since the change can reach many profiles at once. An empty list
  // needs no question.
  if (!ids.isEmpty() &&
      prompts().message(tr_("The collection type of %1 profiles will be set to '%2'.")
                                .arg(QString::number(ids.size()), Translate(name)) +
                            u'\n' + tr_("Continue?"),
                        MsgButtons::YesNo, MsgIcon::Question, tr_("Collection Type"), MsgResult::No,
                        window_) != MsgResult::Yes)
    return;
  if (!SetCollectionType(ids, name, QStringLiteral("mRenameCollectionType_Click()"))) return;
  window_->ReloadColTypeTabs();
  const QString caption = Translate(name);
  // After the reload the renamed type may sit at another position, so its tab is looked up by
  // caption. If no tab bears it, the current one stays.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) {
      // With the signals blocked, setting the index does not start the tab bar's change handlers;
      // the list is loaded once, by GetMovieNames below. The blocker ends with this block.
      const QSignalBlocker block(tabs);
      tabs->setCurrentIndex(i);
      break;
    }
  window_->GetMovieNames();
}

void RecordMenu::RenameSeason() {
  QListWidget* seasons = window_->ui().listSeasons;
  const QString oldName = seasonText(seasons);
  if (oldName.isEmpty() || !CurrentDatabase) return;
  const auto answer =
      prompts().inputText(tr_("Enter new season name:"), tr_("New season name"), oldName, false, window_);
  if (!answer || answer->isEmpty()) return;
  // Season names are compared without regard to letter case, and a match is allowed only after the
  // user agrees to the merge.
  for (int i = 0; i < seasons->count(); ++i)
    if (seasons->item(i)->text().compare(*answer, Qt::CaseInsensitive) == 0) {
      if (prompts().message(tr_("Season with this name is already present. Continuing will merge the episodes into "
                                "one season identifier! Continue?"),
                            MsgButtons::YesNo, MsgIcon::Question, tr_("Season already available"), std::nullopt,
                            window_) != MsgResult::Yes)
        return;
      break;  // one question is enough
    }
  // The leading :: is needed: inside this method the plain name would find the member
  // RenameSeason, which takes no arguments.
  if (!::RenameSeason(CurrentSeriesID, oldName, *answer)) return;
  window_->UpdateSeasons(CurrentSeriesID);
}

void RecordMenu::DuplicateEpisode() {
  TraceLog(QStringLiteral("mDuplicateEpisode_Click()"), 2);
  const MainWindowWidgets& ui = window_->ui();
  QTreeWidgetItem* episode = selectedItem(ui.listEpisodes);
  if (!episode || !CurrentDatabase) return;
  // The key is copied before any prompt opens, so the copy is made of the episode that was
  // selected at the click.
  const QString oldId = keyOf(episode);
  QTreeWidgetItem* series = selectedItem(ui.listSeries);
  if (!series) {
    prompts().message(tr_("No series selected!"), MsgButtons::OK, MsgIcon::Information, QString(), std::nullopt,
                      window_);
    return;
  }
  // The number is worked out from the season shown in the lists, while DuplicateEpisodeRows takes
  // series and season from the stored episode and checks there that the number is free.
  const auto number = NextEpisodeNumber(SeasonEpisodeNumbers(keyOf(series), seasonText(ui.listSeasons)), window_);
  if (!number) return;
  const auto newId = DuplicateEpisodeRows(CurrentDb(), oldId, *number);
  if (!newId) return;
  // The list must be refilled before the selection, as the new episode has no row in it until
  // then.
  window_->UpdateEpisodes(keyOf(series), seasonText(ui.listSeasons));
  window_->SelectEpisodeByKey(*newId);
}

void RecordMenu::LockSeason(bool lock) {
  const QString season = seasonText(window_->ui().listSeasons);
  if (season.isEmpty() || !CurrentDatabase) return;
  const QString question = lock ? tr_("This will lock the Field 'Season' in each associated episode!")
                                 : tr_("This will unlock the Field 'Season' in each associated episode!");
  if (prompts().message(question, MsgButtons::OKCancel, MsgIcon::None, tr_("Lock Season"), std::nullopt, window_) !=
      MsgResult::OK)
    return;
  // The IDs are collected before SetLocks opens its transaction. Each episode gets or loses its
  // own lock row; the season itself has none.
  SetLocks(SeasonEpisodeIds(CurrentSeriesID, season), QStringLiteral("SeasonName"), lock);
}

void RecordMenu::LockSelectedProfiles(bool lock) {
  if (!CurrentDatabase) return;
  const auto answer =
      lock ? prompts().inputCombo(tr_("Select lock for selected profiles:"), tr_("Lock Profiles"),
                                  GetLockNames().split(u'|'), tr_("Entire"), window_)
           : prompts().inputCombo(tr_("Select lock which should be removed for all selected profiles:"),
                                  tr_("Unlock Profiles"), GetLockNames().split(u'|'), tr_("Entire"), window_);
  if (!answer) return;
  // The answer is a translated caption or typed text; both become a stored name here. A name that
  // comes out empty ends the command, so no nameless lock is written.
  const QString lockName = LockNameOfAnswer(*answer);
  if (lockName.isEmpty()) return;
  SetLocks(selectedProfileIds(), lockName, lock);
}

void RecordMenu::SearchIMDb() {
  QTreeWidgetItem* row = selectedItem(window_->ui().listSeries);
  if (!row || isGroupHeader(row)) return;
  // The title kept in the row's data is preferred; the displayed text stands in when there is
  // none.
  QString title = row->data(0, NodeTagRole).toString();
  if (title.isEmpty()) title = row->text(0).trimmed();
  const QString address = ImdbSearchAddress(window_->urlIMDBStr, title);
  if (address.isEmpty()) {
    prompts().message(tr_("The IMDb address of the settings is no web address:") + u' ' + window_->urlIMDBStr,
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Search IMDb via title"), std::nullopt, window_);
    return;
  }
  prompts().openUrl(address);
}

bool RecordMenu::SetIMDbLink() {
  TraceLog(QStringLiteral("SetIMDbLink()"), 2);
  // Both globals are copied before the prompt opens. The write and the audit then concern the same
  // record even if the current one changes meanwhile.
  const QString id = CurrentID;
  const bool isEpisode = CurrentIDIsEpisode;
  if (id.isEmpty() || !CurrentDatabase) return false;
  // The ProfileID column of AdditionalInfo also holds episode IDs, so one query serves both kinds
  // of record.
  const QVariant stored = CurrentDb().scalar(
      QStringLiteral("SELECT InfoValue FROM AdditionalInfo WHERE InfoName = 'IMDb' AND ProfileID = ?"), {id});
  // Without a stored number the field starts with "tt", the prefix of IMDb title numbers.
  const auto answer = prompts().inputText(tr_("Please enter the IMDb Number for this title:"), tr_("IMDb Number"),
                                          stored.isValid() ? stored.toString() : QStringLiteral("tt"), false, window_);
  if (!answer) return false;
  try {
    ::SetAdditionalInfo(id, QStringLiteral("IMDb"), *answer, QString());
  } catch (const DbError& e) {
    showUpdateError(e, QStringLiteral("SetIMDbLink()"), window_);
    return false;
  }
  // "" and "n/a" are still written to the database; they just give no link to show.
  const bool usable = !answer->isEmpty() && *answer != QLatin1String("n/a");
  // The label is found by its object name and may be absent; the stored number is not affected by
  // that.
  if (auto* label = window_->findChild<LinkLabel*>(QStringLiteral("urlIMDB"))) {
    // No number (removed, or "n/a") hides the link.
    if (usable) label->InitHyperlink(QStringLiteral("IMDb"), ImdbAddress(window_->urlIMDBStr, *answer));
    label->setVisible(usable);
  }
  if (!isEpisode) AuditProfile(id, QStringLiteral("Set IMDb Link"));
  return usable;
}

void RecordMenu::SetLink(bool episode) {
  const MainWindowWidgets& ui = window_->ui();
  QTreeWidgetItem* row = selectedItem(episode ? ui.listEpisodes : ui.listSeries);
  // Profile rows go through profileIdOf, which gives "" for a group header, so a header ends the
  // command here.
  const QString id = !row ? QString() : episode ? keyOf(row) : profileIdOf(row);
  if (id.isEmpty() || !CurrentDatabase) return;
  const auto name = prompts().inputCombo(tr_("Enter Link Name"), tr_("Link Name"), LinkNames(), QString(), window_);
  if (!name || name->isEmpty()) return;
  // The URL already stored under this name is offered for editing.
  const auto url = prompts().inputText(tr_("Enter URL of Link"), tr_("Link URL"),
                                       GetAdditionalInfo(id, *name, QString()), false, window_);
  // StoreLink would ignore an empty URL anyway; stopping here also keeps the audit from recording
  // an edit that did not happen.
  if (!url || url->isEmpty()) return;
  try {
    StoreLink(id, *name, *url);
  } catch (const DbError& e) {
    showUpdateError(e, QStringLiteral("SetLink"), window_);
    return;
  }
  // Reached only after a successful write. An episode has its own audit call, because id is then
  // an EpisodeID and not a ProfileID.
  if (episode)
    AuditEpisodeProfiles(id, QStringLiteral("Edit Episode Link"));
  else
    AuditProfile(id, QStringLiteral("Edit Link"));
}
