#include "tvdata/TVDataController.h"

#include <QAction>
#include <QTreeWidget>
#include <QWindow>

#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "database/DatabaseFiles.h"
#include "shell/frmMain.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/frmUpdateTVData.h"

frmUpdateTVData* OpenTVDataWindow(int mode) {
  TraceLog(QStringLiteral("OpenTVDataWindow(%1)").arg(mode), TraceLevel::Enter);
  // The updates and the series file import write into the collection: a
  // read-only one refuses them once, before any list or file is read.
  if ((mode == TVDataMode::OnlineTV || mode == TVDataMode::ImportTVFile || mode == TVDataMode::OnlineData) &&
      !CheckWritableDatabase())
    return nullptr;
  // A window of its own, kept above the main window: a child window would be
  // disabled with the main window.
  auto* w = new frmUpdateTVData;
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (QWidget* owner = mainWindow().widget()) {
    w->winId();
    if (QWindow* ownerWindow = owner->window()->windowHandle()) w->windowHandle()->setTransientParent(ownerWindow);
  }
  QPointer<frmUpdateTVData> open(w);
  w->SetMode(mode);
  mainWindow().SetEnabled(false);
  w->Form_Load();
  if (!open || open->closedWhileLoading()) return nullptr;
  if (mode >= TVDataMode::OnlineTV && mode <= TVDataMode::OnlineData && w->listSeries()->topLevelItemCount() == 0) {
    w->close();
    return nullptr;
  }
  if (QWidget* owner = mainWindow().widget()) w->move(owner->window()->geometry().center() - w->rect().center());
  w->show();
  w->raise();
  w->activateWindow();
  return w;
}

TVDataController::TVDataController(frmMain* window) {
  const auto connectItem = [this, window](const char* name, int mode) {
    if (QAction* a = window->menuItem(QLatin1String(name)))
      connect(a, &QAction::triggered, this, [this, mode] { ShowTVDataWindow(mode); });
  };
  connectItem("mUpdateTVInternet", TVDataMode::OnlineTV);
  connectItem("mOnlineUpdateData", TVDataMode::OnlineData);
  connectItem("mImportTVCollection", TVDataMode::ImportTVFile);
  connectItem("mExportTVSeries", TVDataMode::ExportTVFile);
  connectItem("mExportProfiler3Collection", TVDataMode::ExportProfiler3);
  connectItem("mExportTrovalanCollection", TVDataMode::ExportTrovalan);
}

TVDataController::~TVDataController() { delete tvData_.data(); }

bool TVDataController::ShowTVDataWindow(int mode) {
  // One at a time: an open window is brought to the front.
  if (tvData_) {
    tvData_->raise();
    tvData_->activateWindow();
    return true;
  }
  tvData_ = OpenTVDataWindow(mode);
  return true;
}

frmUpdateTVData* TVDataController::tvDataWindow() const { return tvData_; }
