#include "editors/CastCrewEditorController.h"

#include "editors/frmEditCastCrew.h"
#include "shell/frmMain.h"

CastCrewEditorController::CastCrewEditorController(frmMain* window) : QObject(window), window_(window) {
  // "Edit Cast..." and "Edit Crew..." reach the editor through the main
  // commands' openers, which call ShowCastCrewEditor.
}

bool CastCrewEditorController::ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) {
  if (!id.isEmpty()) OpenCastCrewEditor(id, isEpisode, isCast, window_);
  return true;
}
