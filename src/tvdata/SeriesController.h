#pragma once
// Attaches the series editor and the episode assignment window to the main
// window: its openers ShowSeriesEditor and ShowAssignEpisodes (the Edit menu's,
// the popups' and the Tools menu's items reach them through the main
// commands' openers; the profile editor's "Episodes" button too).
#include <QObject>
#include <QPointer>
#include <QString>

class frmMain;
class frmEditSeries;
class frmAssignEpisodes;
class QWidget;

class SeriesController : public QObject {
  Q_OBJECT
 public:
  explicit SeriesController(frmMain* window);
  ~SeriesController() override;

  // The series editor on a series ("" for a new one), modal to the main
  // window; an open editor is brought forward. Always true.
  bool ShowSeriesEditor(const QString& seriesId);
  // The assignment window on the profile (a grouped row's key "ID|n" is cut
  // at "|"), owned by owner (the main window when nullptr); modal to it when
  // asked. No profile: nothing happens. Always true.
  bool ShowAssignEpisodes(const QString& profileId, QWidget* owner, bool modal);

  frmEditSeries* seriesEditor() const;
  frmAssignEpisodes* assignWindow() const;

 private:
  frmMain* window_;
  QPointer<frmEditSeries> editor_;
  QPointer<frmAssignEpisodes> assign_;
};
