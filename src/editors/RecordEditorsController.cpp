/*
 * Opens the record editors on behalf of the main window and its popup menus. The two popup
 * handlers take the ID from the selected row of their list and pass it, with the shared
 * AdditionalInfoQuery, to ShowRecordEditor, which hands it to the generic editor. The crew mapping
 * and audio track editors are opened directly, with the main window as the fallback owner for the
 * audio one.
 */
#include "editors/RecordEditorsController.h"

#include <QAction>
#include <QTreeWidget>

#include "core/Translate.h"
#include "editors/frmEditAudio.h"
#include "editors/frmEditCrewCats.h"
#include "editors/frmEditMultiUse.h"
#include "shell/ListUtilities.h"
#include "shell/MainWindowLayout.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

QString AdditionalInfoQuery() {
  return QStringLiteral("SELECT InfoName, InfoValue, InfoType, ProfileID FROM AdditionalInfo WHERE ProfileID = ?");
}

// The main window is also the QObject parent and so deletes the controller. A menu item that is
// not found is left unconnected.
RecordEditorsController::RecordEditorsController(frmMain& w) : QObject(&w), w_(w) {
  if (QAction* item = w_.menuItem(QStringLiteral("mSetAdditionalInfo")))
    connect(item, &QAction::triggered, this, &RecordEditorsController::SetAdditionalInfo);
  if (QAction* item = w_.menuItem(QStringLiteral("mSetAdditionalInfoEpisode")))
    connect(item, &QAction::triggered, this, &RecordEditorsController::SetAdditionalInfoEpisode);
}

// Without an owner the main window takes its place. The result is true whatever the user did in
// the editor, so it does not tell whether anything was saved.
bool RecordEditorsController::ShowRecordEditor(const QString& query, const QVariantList& values,
                                               const QString& recordId, const QString& caption, QWidget* owner,
                                               bool isEpisode) {
  ShowMultiUseEditor(query, DbParams(values.begin(), values.end()), recordId, caption, isEpisode,
                     owner ? owner : &w_);
  return true;
}

bool RecordEditorsController::ShowCrewMappingEditor() {
  frmEditCrewCats dialog(&w_);
  dialog.exec();
  return true;
}

void RecordEditorsController::EditAudioTrack(QTreeWidget* audioList) {
  EditAudioTrackRow(audioList, audioList ? audioList->window() : &w_);
}

namespace {
// In a tree widget the current item need not be selected, for example after a Ctrl+click that
// deselects it. The current item is therefore used only while selected, otherwise the first
// selected one.
QTreeWidgetItem* selectedRow(QTreeWidget* list) {
  if (!list) return nullptr;
  QTreeWidgetItem* item = list->currentItem();
  if (item && item->isSelected()) return item;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}
}  // namespace

void RecordEditorsController::SetAdditionalInfo() {
  QTreeWidgetItem* row = selectedRow(w_.ui().listSeries);
  if (!row || row->data(0, NodeTagRole).toString() == QLatin1String("OrderCategory")) return;
  // The ID is the part of the key before the first bar: "A1|x" gives "A1", and a key without a bar
  // is taken whole.
  const QString id = row->data(0, NodeKeyRole).toString().section(QLatin1Char('|'), 0, 0);
  if (id.isEmpty()) return;
  ShowRecordEditor(AdditionalInfoQuery(), {id}, id, Translate(QStringLiteral("Edit Additional Info")), &w_, false);
}

void RecordEditorsController::SetAdditionalInfoEpisode() {
  QTreeWidgetItem* row = selectedRow(w_.ui().listEpisodes);
  // Here the whole key is the ID, with no part cut off.
  const QString id = row ? row->data(0, NodeKeyRole).toString() : QString();
  if (id.isEmpty()) return;
  ShowRecordEditor(AdditionalInfoQuery(), {id}, id, Translate(QStringLiteral("Edit Additional Info")), &w_, true);
}
