#include "editors/CastCrewEditorController.h"

#include <QAction>

#include "core/Globals.h"
#include "editors/frmEditCastCrew.h"
#include "shell/frmMain.h"

CastCrewEditorController::CastCrewEditorController(frmMain* window) : QObject(window), window_(window) {
  const auto connectItem = [this](const char* name, bool isCast) {
    if (QAction* item = window_->menuItem(QLatin1String(name)))
      connect(item, &QAction::triggered, this, [this, isCast] {
        if (!CurrentID.isEmpty()) window_->ShowCastCrewEditor(CurrentID, CurrentIDIsEpisode, isCast);
      });
  };
  connectItem("mEditCastTool", true);
  connectItem("mEditCrewTool", false);
}

bool CastCrewEditorController::ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast) {
  if (!id.isEmpty()) OpenCastCrewEditor(id, isEpisode, isCast, window_);
  return true;
}
