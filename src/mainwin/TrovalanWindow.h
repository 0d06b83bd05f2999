#pragma once
// The main window as the program runs it: the shell's frame (frmMain) with
// every subsystem above the shell attached. Each subsystem keeps its work in a
// controller class of its own folder; this class creates them on the frame's
// widgets and forwards the main window's public operations (MainWindowHooks)
// to them, so that frmMain stays a frame and the subsystems never call each
// other directly.
#include <memory>

#include "shell/frmMain.h"

class TrovalanWindow : public frmMain {
  Q_OBJECT
 public:
  TrovalanWindow();
  ~TrovalanWindow() override;

  // ---- Collection browser (src/browser) ----

  // ---- end of collection browser ----

  // ---- Profile display (src/display) ----

  // ---- end of profile display ----

  // ---- Skins and the web pane (src/skins) ----
  void EnableWebSkin(bool enable) override;
  bool DisplaySkin(const QString& id, bool isEpisode, const QString& backId) override;
  void ShowSelectionAgain() override;

  // ---- end of skins ----

  // ---- Exports (src/export) ----

  // ---- end of exports ----

  // ---- People and awards (src/people) ----

  // ---- end of people and awards ----

 private:
  // ---- controllers: browser ----

  // ---- controllers: display ----

  // ---- controllers: skins ----
  class WebPaneController* webPane_ = nullptr;  // owned by the window (QObject parent)

  // ---- controllers: export ----

  // ---- controllers: people ----

  // ---- end of controllers ----
};

// Installs TrovalanWindow as the window the start builds.
void InstallTrovalanWindow();
