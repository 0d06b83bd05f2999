/*
 * Links the main window's selection and menu commands to one profile editor at a time. The
 * commands take a record key from the selection, or an empty one for a new episode, and pass it
 * through hooks() to ShowProfileEditor, which creates the editor or raises the open one. The
 * selection is read afresh on each call, so an editor works from the snapshot taken when it was
 * created.
 */
#include "editors/ProfileEditorController.h"

#include <QAction>
#include <QListWidget>
#include <QTabBar>

#include "core/Globals.h"
#include "core/Trace.h"
#include "editors/frmEditProfile.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

ProfileEditorController::ProfileEditorController(frmMain& w) : QObject(&w), w_(w) {
  const auto connectItem = [this](const char* name, void (ProfileEditorController::*command)()) {
    if (QAction* item = w_.menuItem(QLatin1String(name)))
      connect(item, &QAction::triggered, this, [this, command] { (this->*command)(); });
  };
  // "Edit Profile..." and "Edit Episode..." reach the editor through the main
  // commands' openers (with their guards), which call ShowProfileEditor.
  connectItem("mAddNewEpisode", &ProfileEditorController::AddEpisode);
  connectItem("mNewEpisode", &ProfileEditorController::AddEpisode);
}

MainWindowHooks& ProfileEditorController::hooks() { return w_; }

frmEditProfile* ProfileEditorController::editor() const { return editor_.data(); }

// A list item counts only when it is both current and selected, since a Qt list can keep a current
// item after its selection was cleared. Fields without such an item stay at their defaults, which
// the commands test for.
ProfileEditorFacts ProfileEditorController::ProfileEditorContext() const {
  ProfileEditorFacts f;
  const auto& u = w_.ui();
  if (u.tabColList) {
    QTabBar* tabs = u.tabColList->bar();
    if (tabs->currentIndex() >= 0) f.tabCaption = tabs->tabText(tabs->currentIndex());
  }
  if (QTreeWidgetItem* row = u.listSeries ? u.listSeries->currentItem() : nullptr; row && row->isSelected()) {
    f.listRowSelected = true;
    f.listKey = row->data(0, NodeKeyRole).toString();
    f.listRowIsGroup = row->data(0, NodeTagRole).toString() == QLatin1String("OrderCategory");
  }
  if (QListWidgetItem* season = u.listSeasons ? u.listSeasons->currentItem() : nullptr; season && season->isSelected())
    f.season = season->text();
  if (u.listEpisodes) {
    if (QTreeWidgetItem* row = u.listEpisodes->currentItem(); row && row->isSelected())
      f.episodeKey = row->data(0, NodeKeyRole).toString();
  }
  return f;
}

bool ProfileEditorController::ShowProfileEditor(const QString& id, bool isEpisode) {
  TraceLog(QStringLiteral("ShowProfileEditor(%1, %2)").arg(id).arg(isEpisode), 2);
  // The QPointer turns null once a closed editor is deleted, so it tells whether one is open. An
  // open editor keeps its record; id and isEpisode change nothing then.
  if (editor_) {
    editor_->raise();
    editor_->activateWindow();
    return true;
  }
  auto* editor = new frmEditProfile(&w_, id, isEpisode, ProfileEditorContext());
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // The main window takes no input while the editor is open; being modal to
  // it (not disabling it, which would disable the windows it owns) keeps the
  // editor itself usable, and every way the editor closes gives it back.
  editor->setWindowModality(Qt::WindowModal);
  editor_ = editor;
  connect(editor, &QObject::destroyed, this, [this] { w_.activateWindow(); });
  editor->show();
  editor->Fill();
  return true;
}

void ProfileEditorController::EditProfile() {
  const ProfileEditorFacts f = ProfileEditorContext();
  if (!f.listRowSelected || f.listRowIsGroup) return;
  // Only the part of the key before the first '|' is the ID: "A|B" gives "A", and a key without
  // '|' is taken whole.
  const QString id = f.listKey.section(QLatin1Char('|'), 0, 0);
  if (id.isEmpty()) return;
  hooks().ShowProfileEditor(id, false);
}

void ProfileEditorController::EditEpisode() {
  const ProfileEditorFacts f = ProfileEditorContext();
  if (f.episodeKey.isEmpty()) return;
  CurrentID = f.episodeKey;
  CurrentIDIsEpisode = true;
  hooks().ShowProfileEditor(f.episodeKey, true);
}

void ProfileEditorController::AddEpisode() {
  // The empty ID stands for an episode that has no row yet; its series and season come from the
  // selection.
  CurrentID.clear();
  CurrentIDIsEpisode = true;
  hooks().ShowProfileEditor(QString(), true);
}
