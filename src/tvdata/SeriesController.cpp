/*
 * Opens the series editor and the episode assignment window for the main window and keeps at most
 * one of each: while one exists, a further request only raises it and ignores the new arguments.
 * Both are held in QPointers, which turn null by themselves once the window is destroyed, so the
 * next request builds a new one.
 */
#include "tvdata/SeriesController.h"

#include <QTreeWidget>

#include "core/Trace.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ShellWidgets.h"
#include "shell/frmMain.h"
#include "tvdata/frmAssignEpisodes.h"
#include "tvdata/frmEditSeries.h"

SeriesController::SeriesController(frmMain* window) : QObject(window), window_(window) {}

SeriesController::~SeriesController() = default;

frmEditSeries* SeriesController::seriesEditor() const { return editor_.data(); }
frmAssignEpisodes* SeriesController::assignWindow() const { return assign_.data(); }

bool SeriesController::ShowSeriesEditor(const QString& seriesId) {
  TraceLog(QStringLiteral("ShowSeriesEditor(%1)").arg(seriesId), TraceLevel::Enter);
  if (editor_) {
    editor_->raise();
    editor_->activateWindow();
    return true;
  }
  editor_ = OpenSeriesEditor(seriesId);
  return true;
}

bool SeriesController::ShowAssignEpisodes(const QString& profileId, QWidget* owner, bool modal) {
  TraceLog(QStringLiteral("ShowAssignEpisodes(%1)").arg(profileId), TraceLevel::Enter);
  // "ABC|2" gives "ABC", and an ID without "|" stays whole.
  const QString id = profileId.section(QLatin1Char('|'), 0, 0);
  if (id.isEmpty()) return true;
  if (assign_) {
    assign_->raise();
    assign_->activateWindow();
    return true;
  }
  QString listText;
  // Qt's current item can be unselected, so listText is filled only when the row is selected too.
  if (QTreeWidget* list = window_->ui().listSeries)
    if (QTreeWidgetItem* row = list->currentItem(); row && row->isSelected()) listText = row->text(0);
  auto* w = new frmAssignEpisodes(id, listText, owner ? owner : window_);
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (modal) w->setWindowModality(Qt::WindowModal);
  // The data is loaded before assign_ is set and the window shown: a DbError leaves assign_ null,
  // and close() disposes of the window through WA_DeleteOnClose.
  try {
    w->Form_Load();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("ShowAssignEpisodes: ") + e.message(), TraceLevel::Error);
    w->close();
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, QString(), std::nullopt, window_);
    return true;
  }
  assign_ = w;
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}
