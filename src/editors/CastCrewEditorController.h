#pragma once
// Attaches the credit editor to the main window: the cast list's "Edit
// Cast..." and the crew list's "Edit Crew..." open it on the shown record.
#include <QObject>
#include <QString>

class frmMain;

class CastCrewEditorController : public QObject {
  Q_OBJECT
 public:
  explicit CastCrewEditorController(frmMain* window);
  // The credit editor on a record, opened by the main window.
  bool ShowCastCrewEditor(const QString& id, bool isEpisode, bool isCast);

 private:
  frmMain* window_;
};
