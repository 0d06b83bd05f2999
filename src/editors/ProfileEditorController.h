#pragma once
// Attaches the profile editor to the main window: the Edit menu's and the
// popups' openers, the editor on a profile or an episode (shown owned by the
// main window, which takes no input while it is open), and the main window's
// selection as the editor reads it.
#include <QObject>
#include <QPointer>

#include "core/MainWindowHooks.h"

class frmMain;
class frmEditProfile;

class ProfileEditorController : public QObject {
  Q_OBJECT
 public:
  explicit ProfileEditorController(frmMain& w);

  // Opens the editor (or brings the open one forward); always true.
  bool ShowProfileEditor(const QString& id, bool isEpisode);
  // The main window's selection: tab, collection-list row, season, episodes.
  ProfileEditorFacts ProfileEditorContext() const;
  // The open editor, nullptr when none is.
  frmEditProfile* editor() const;

  // The menu commands.
  void EditProfile();
  void EditEpisode();
  void AddEpisode();

 private:
  // The main window's operations (its own ShowProfileEditor may be replaced).
  MainWindowHooks& hooks();
  frmMain& w_;
  QPointer<frmEditProfile> editor_;
};
