/*
 * Runs the menu items that open an editor on whatever the user has selected. RunOpener copies the
 * selected rows and the current IDs into an OpenerFacts, GuardOpener turns these into an
 * OpenerStep without touching a window, and openWindow takes an Open step to the matching hook of
 * the main window. Items are told apart by name, so a new one needs an entry in OpenerItems, a
 * case in openWindow and, if it depends on a selection, a case in GuardOpener. For episodes and
 * new series openWindow also changes the globals that name the current record or series before it
 * calls the hook.
 */
#include "commands/EditorOpeners.h"

#include <QApplication>
#include <QTreeWidget>
#include <exception>

#include "core/Globals.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/MenuCaptions.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"
#include "shell/frmProgress.h"

SelectedRow SelectedRowOf(const QTreeWidget* list) {
  SelectedRow row;
  if (!list) return row;
  QTreeWidgetItem* item = list->currentItem();
  // In Qt the current item need not be selected, for instance after a Ctrl-click that deselects
  // it, so the first selected item is taken instead.
  if (!item || !item->isSelected()) {
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    item = selected.isEmpty() ? nullptr : selected.first();
  }
  if (!item) return row;
  // The row holds copies of the strings, so it stays valid if the list is rebuilt while an editor
  // opens.
  row.selected = true;
  row.key = item->data(0, NodeKeyRole).toString();
  row.text = item->text(0);
  row.tag = item->data(0, NodeTagRole).toString();
  return row;
}

const QStringList& OpenerItems() {
  static const QStringList items = {
      "mEditProfile",    "mEditProfileContext", "mEditTVEpisode", "mEditEpisode",   "mEditSeriesMain",
      "mEditSeries",     "mEditCastTool",       "mEditCrewTool",  "mEditCrewMapping", "mEditCurrencies",
      "mEditRetailers",  "mEditTranslation",    "mEditUsers",     "mAssignEpisodes", "mAssignEps",
      "mAddNewSeries",   "mAddSeries"};
  return items;
}

namespace {

OpenerStep open(const QString& id) { return {OpenerStep::Open, id, {}, {}}; }
OpenerStep nothing() { return {}; }
OpenerStep refuse(const char* message, const char* title) {
  return {OpenerStep::Refuse, {}, QString::fromUtf8(message), QString::fromUtf8(title)};
}

struct TableEditor {
  const char* item;
  const char* query;
  const char* caption;
};
const TableEditor kTableEditors[] = {
    {"mEditCurrencies", "SELECT * FROM Currencies", "Edit Currencies"},
    {"mEditRetailers", "SELECT * FROM Retailers", "Edit Retailers"},
    {"mEditTranslation", "SELECT * FROM Translation ORDER BY OriginalString", "Edit Translation"},
    {"mEditUsers", "SELECT * FROM Users", "Edit Users"},
};
// The result points into the static table and stays valid; null means that the item is not a table
// editor.
const TableEditor* tableEditor(const QString& item) {
  for (const TableEditor& e : kTableEditors)
    if (item == QLatin1String(e.item)) return &e;
  return nullptr;
}

QString englishCaption(const QString& item) {
  for (const MenuCaption& e : MainMenuTable())
    if (item == QLatin1String(e.name)) return QString::fromUtf8(e.caption);
  return item;
}

// Opens the item's window on step.id; false when no window is attached (a bare frame).
bool openWindow(frmMain& w, const QString& item, const OpenerStep& step) {
  if (item == QLatin1String("mEditProfile") || item == QLatin1String("mEditProfileContext"))
    return w.ShowProfileEditor(step.id, false);
  if (item == QLatin1String("mEditTVEpisode") || item == QLatin1String("mEditEpisode")) {
    // The episode becomes the shown record, unless there is no editor to show it.
    const QString oldId = CurrentID;
    // The ID and the episode flag describe one record, so they are saved, set and put back as a
    // pair.
    const bool oldIsEpisode = CurrentIDIsEpisode;
    CurrentID = step.id;
    CurrentIDIsEpisode = true;
    if (w.ShowProfileEditor(step.id, true)) return true;
    CurrentID = oldId;
    CurrentIDIsEpisode = oldIsEpisode;
    return false;
  }
  if (item == QLatin1String("mEditSeriesMain") || item == QLatin1String("mEditSeries"))
    return w.ShowSeriesEditor(step.id);
  if (item == QLatin1String("mAddNewSeries") || item == QLatin1String("mAddSeries")) {
    // A new series: no series is the current one while it is made.
    CurrentSeriesID.clear();
    return w.ShowSeriesEditor(QString());
  }
  // For these two items step.id is the CurrentID that RunOpener read, so CurrentIDIsEpisode still
  // describes the same record.
  if (item == QLatin1String("mEditCastTool") || item == QLatin1String("mEditCrewTool"))
    return w.ShowCastCrewEditor(step.id, CurrentIDIsEpisode, item == QLatin1String("mEditCastTool"));
  if (item == QLatin1String("mEditCrewMapping")) return w.ShowCrewMappingEditor();
  if (const TableEditor* e = tableEditor(item)) {
    if (!w.ShowRecordEditor(QString::fromLatin1(e->query), {}, QString(), Translate(QString::fromUtf8(e->caption)),
                            nullptr, false))
      return false;
    if (item == QLatin1String("mEditUsers")) w.ProfileWindowUpdateUsers();
    return true;
  }
  if (item == QLatin1String("mAssignEpisodes")) return w.ShowAssignEpisodes(step.id, &w, false);
  if (item == QLatin1String("mAssignEps")) return w.ShowAssignEpisodes(step.id, &w, true);
  return false;
}

// A window other than the main and the progress window is shown.
bool otherWindowShown(frmMain& w) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &w && top != w.progressWindow() && top->isWindow() && top->isVisible()) return true;
  return false;
}

}  // namespace

// The answer depends only on the item and the facts: Open carries the record, Nothing ends
// silently and Refuse carries a message. With the profile row's key "12|Drama", mEditProfile opens
// on "12"; on a group header it does nothing, and without a selection it refuses.
OpenerStep GuardOpener(const QString& item, const OpenerFacts& f) {
  const SelectedRow& row = f.profileRow;
  if (item == QLatin1String("mEditProfile")) {
    if (!row.selected) return refuse("Please select a profile or episode first!", "Select profile or episode");
    return row.isGroupHeader() ? nothing() : open(row.profileId());
  }
  if (item == QLatin1String("mEditProfileContext") || item == QLatin1String("mAssignEpisodes"))
    return !row.selected || row.isGroupHeader() ? nothing() : open(row.profileId());
  if (item == QLatin1String("mAssignEps")) {
    // No selection and a group header end silently here; only a selected row with an empty first
    // column gets the message.
    if (!row.selected || row.isGroupHeader()) return nothing();
    if (row.text.isEmpty()) return refuse("Select profile first!", "No Profile Selected");
    return open(row.profileId());
  }
  // The episode key is used whole, not cut at "|" as a profile row's key is.
  if (item == QLatin1String("mEditTVEpisode") || item == QLatin1String("mEditEpisode"))
    return f.episodeRow.selected && !f.episodeRow.key.isEmpty() ? open(f.episodeRow.key) : nothing();
  // Without a selected series there is nothing to edit (Add Series makes a new one).
  if ((item == QLatin1String("mEditSeriesMain") || item == QLatin1String("mEditSeries")) &&
      f.currentSeriesId.isEmpty())
    return refuse("Please select a series first!", "Select series");
  if (item == QLatin1String("mEditSeriesMain") || item == QLatin1String("mEditSeries")) return open(f.currentSeriesId);
  if (item == QLatin1String("mEditCastTool") || item == QLatin1String("mEditCrewTool"))
    return f.currentId.isEmpty() ? nothing() : open(f.currentId);
  // The names still left need no record: the table editors, the crew mapping and the new-series
  // items, for which openWindow does not read step.id. This test must stay behind the others, or
  // it would open items whose selection has not been checked.
  if (OpenerItems().contains(item)) return open(QString());
  return nothing();
}

void SayNotAvailableYet(const QString& caption) {
  QString shown = Translate(caption);
  // The dots go only after translating, because the caption is looked up with them; in English
  // "IMDb Data..." is shown as "IMDb Data is not available yet."
  if (shown.endsWith(QLatin1String("..."))) shown.chop(3);
  prompts().message(shown + u' ' + Translate(QStringLiteral("is not available yet.")), MsgButtons::OK,
                    MsgIcon::Information, QStringLiteral("Trovalan"), std::nullopt, mainWindow().widget());
}

void RunOpener(frmMain& w, const QString& item) {
  OpenerFacts facts;
  facts.profileRow = SelectedRowOf(w.ui().listSeries);
  facts.episodeRow = SelectedRowOf(w.ui().listEpisodes);
  facts.currentId = CurrentID;
  facts.currentSeriesId = CurrentSeriesID;
  const OpenerStep step = GuardOpener(item, facts);
  if (step.kind == OpenerStep::Refuse) {
    prompts().message(Translate(step.message), MsgButtons::OK, MsgIcon::Information, Translate(step.title),
                      std::nullopt, &w);
    return;
  }
  if (step.kind != OpenerStep::Open) return;
  const bool creditEditor = item == QLatin1String("mEditCastTool") || item == QLatin1String("mEditCrewTool");
  // Gives the main window back to the user when no editor holds it.
  const auto release = [&](const QString& why) {
    TraceLog(item + QStringLiteral(": ") + why, TraceLevel::Error);
    // The window is enabled before the message is shown, so it does not stay disabled behind the
    // box.
    w.SetEnabled(true);
    if (creditEditor && CurrentDatabase) w.EnableDBMenues(true);
    prompts().message(Translate(QStringLiteral("The window could not be opened.")) + QStringLiteral("\r\n") + why,
                      MsgButtons::OK, MsgIcon::Exclamation, Translate(englishCaption(item)), std::nullopt, &w);
  };
  bool attached = false;
  // Qt does not support exceptions that leave a slot, and this function runs from a menu item's
  // signal, so an editor that fails with a standard exception is reported here.
  try {
    attached = openWindow(w, item, step);
  } catch (const std::exception& e) {
    release(QString::fromUtf8(e.what()));
    return;
  }
  if (!attached) {
    SayNotAvailableYet(englishCaption(item));
    return;
  }
  // A hook can return true and still leave the main window disabled with nothing else on screen,
  // which would lock the user out. A disabled main window is left alone while another window is
  // shown, since that one may be the editor holding it.
  if (!w.isEnabled() && !otherWindowShown(w)) release(Translate(QStringLiteral("No window is open.")));
}
