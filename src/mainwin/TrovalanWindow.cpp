#include "mainwin/TrovalanWindow.h"

#include "shell/Startup.h"

// ---- includes: browser ----
// ---- includes: display ----
// ---- includes: skins ----
// ---- includes: export ----
// ---- includes: people ----
// ---- end of includes ----

TrovalanWindow::TrovalanWindow() {
  // ---- construction: browser ----

  // ---- construction: display ----

  // ---- construction: skins ----

  // ---- construction: export ----

  // ---- construction: people ----

  // ---- end of construction ----
}

TrovalanWindow::~TrovalanWindow() = default;

// ---- forwards: browser ----

// ---- forwards: display ----

// ---- forwards: skins ----

// ---- forwards: export ----

// ---- forwards: people ----

// ---- end of forwards ----

void InstallTrovalanWindow() {
  startupServices().makeMainWindow = [] { return std::unique_ptr<frmMain>(new TrovalanWindow); };
}
