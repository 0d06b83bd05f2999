#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
// ---- includes: display ----
// ---- includes: skins ----
#include "skins/WebPaneController.h"
// ---- includes: export ----
// ---- includes: people ----
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----

  // ---- construction: display ----

  // ---- construction: skins ----
  webPane_ = new WebPaneController(*this);

  // ---- construction: export ----

  // ---- construction: people ----

  // ---- end of construction ----
}

TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----

// ---- forwards: display ----

// ---- forwards: skins ----
void TrovalanWindow::EnableWebSkin(bool enable) { webPane_->EnableWebSkin(enable); }
bool TrovalanWindow::DisplaySkin(const QString& id, bool isEpisode, const QString& backId) {
  return webPane_->DisplaySkin(id, isEpisode, backId);
}
void TrovalanWindow::ShowSelectionAgain() { webPane_->ShowSelectionAgain(); }

// ---- forwards: export ----

// ---- forwards: people ----

// ---- end of forwards ----

void InstallTrovalanWindow() {
  startupServices().makeMainWindow = [] { return std::unique_ptr<frmMain>(new TrovalanWindow); };
}
