/*
 * Opens one profile window on demand and passes the main window's calls on to it. The menu actions
 * go through open(), which makes the window or reuses it, and then load the selected record. The
 * other calls act only while the window exists and ProfileWindowOpen is set, so callers need not
 * check first. Loading runs inside guarded(), which turns a database error into a trace line.
 */
#include "profilewin/ProfileWindowController.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/Trace.h"
#include "platform/Db.h"
#include "profilewin/frmProfile.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"

namespace {
// The key of the list's selected row, "" when none is selected.
QString selectedKey(QTreeWidget* list) {
  QTreeWidgetItem* row = list ? list->currentItem() : nullptr;
  // A tree can keep a current row that is not selected, so being current is not enough.
  if (!row || !row->isSelected()) return QString();
  return row->data(0, NodeKeyRole).toString();
}
}  // namespace

ProfileWindowController::ProfileWindowController(frmMain& w) : QObject(&w), w_(w) {
  if (QAction* a = w_.menuItem(QStringLiteral("mProfileInformation")))
    connect(a, &QAction::triggered, this, [this] { ShowProfileInfo(); });
  if (QAction* a = w_.menuItem(QStringLiteral("mProfileInfoContext")))
    connect(a, &QAction::triggered, this, [this] { ShowProfileInfoContext(); });
}

ProfileWindowController::~ProfileWindowController() = default;

frmProfile* ProfileWindowController::window() const { return window_; }

template <typename F>
void ProfileWindowController::guarded(const char* where, F f) {
  // Only DbError stops here; other exceptions pass on to the caller. Whatever f did before the
  // error stays done.
  try {
    f();
  } catch (const DbError& e) {
    TraceLog(QString::fromLatin1(where) + QStringLiteral(": ") + e.message(), TraceLevel::Error);
  }
}

void ProfileWindowController::setInfoButton(bool pressed) {
  // A missing toolbar or button is no error: the window works without it.
  QToolButton* info = w_.ui().toolMain ? w_.ui().toolMain->findChild<QToolButton*>(QStringLiteral("ProfileInfo")) : nullptr;
  if (!info) return;
  // The button's own handler opens and closes the window: not again here.
  const QSignalBlocker block(info);
  info->setChecked(pressed);
}

frmProfile* ProfileWindowController::open() {
  if (!window_) {
    // When the constructor throws, the assignment does not happen: window_ stays null and the
    // callers give up.
    guarded("frmProfile.Form_Load", [&] { window_ = new frmProfile(&w_); });
    if (!window_) return nullptr;
    // Set once for each window made, so that unloading it releases the toolbar button again.
    window_->onUnload = [this] { setInfoButton(false); };
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  setInfoButton(true);
  return window_;
}

void ProfileWindowController::ShowProfileInfo() {
  TraceLog(QStringLiteral("ShowProfileInfo()"), TraceLevel::Enter);
  frmProfile* f = open();
  if (!f) return;
  if (!w_.IsTVMode()) {
    const QString key = selectedKey(w_.ui().listSeries);
    // With no row selected the window still comes forward, but no record is loaded.
    if (!key.isEmpty()) guarded("GetProfileInfo", [&] { f->GetProfileInfo(key); });
  } else {
    const QString key = selectedKey(w_.ui().listEpisodes);
    if (!key.isEmpty()) guarded("GetEpisodeInfo", [&] { f->GetEpisodeInfo(key); });
  }
}

void ProfileWindowController::ShowProfileInfoContext() {
  frmProfile* f = open();
  if (!f) return;
  const QString key = selectedKey(w_.ui().listSeries);
  if (!key.isEmpty()) guarded("GetProfileInfo", [&] { f->GetProfileInfo(key); });
}

void ProfileWindowController::UnloadProfileInfo() {
  if (window_) window_->close();
}

void ProfileWindowController::Follow(const QString& id, bool isEpisode) {
  // The pointer turns null by itself once the window object is deleted; the flag must hold as
  // well. A closed window is not opened by following a record.
  if (!window_ || !ProfileWindowOpen) return;
  guarded(isEpisode ? "GetEpisodeInfo" : "GetProfileInfo", [&] {
    if (isEpisode) window_->GetEpisodeInfo(id);
    else window_->GetProfileInfo(id);
  });
}

void ProfileWindowController::Clear() {
  if (window_ && ProfileWindowOpen) window_->ShowNothing();
}

void ProfileWindowController::Reload() {
  if (window_ && ProfileWindowOpen) guarded("Reload", [&] { window_->Reload(); });
}

void ProfileWindowController::StoreSettings() {
  if (window_ && ProfileWindowOpen) window_->StoreSettings();
}

void ProfileWindowController::GetEpisodeInfo(const QString& episodeId) { Follow(episodeId, true); }

void ProfileWindowController::UpdateUsers() {
  if (window_ && ProfileWindowOpen) guarded("UpdateUserList", [&] { window_->UpdateUserList(); });
}

void ProfileWindowController::EnableTags(bool enable) {
  if (window_ && ProfileWindowOpen) window_->EnableTags(enable);
}
