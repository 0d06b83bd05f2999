#pragma once
// Attaches the profile window to the main window: View > "Profile
// Information", the collection list's popup item, the toolbar's "Info"
// button, and the main window's calls while the window is open (follow a
// record, clear, refill the users, lock the tags during an export).
#include <QObject>
#include <QPointer>

class frmMain;
class frmProfile;

class ProfileWindowController : public QObject {
  Q_OBJECT
 public:
  explicit ProfileWindowController(frmMain& w);
  ~ProfileWindowController() override;

  // Opens the window (or brings the open one forward) on the selection.
  void ShowProfileInfo();
  // "Profile Information" of the collection list's popup: the selected row.
  void ShowProfileInfoContext();
  // Closes the open window.
  void UnloadProfileInfo();
  // While the window is open: show a record, empty the panes, refill the
  // users, let the tag tree take input or not.
  void Follow(const QString& id, bool isEpisode);
  void Clear();
  void GetEpisodeInfo(const QString& episodeId);
  void UpdateUsers();
  void EnableTags(bool enable);
  // Another database opened: the open window shows its lists and no record
  // until the main window shows one.
  void Reload();
  // The open window's settings go into the open database (before it is let go).
  void StoreSettings();

  // The open window, nullptr while closed.
  frmProfile* window() const;

 private:
  frmProfile* open();
  void setInfoButton(bool pressed);
  template <typename F>
  void guarded(const char* where, F f);
  frmMain& w_;
  QPointer<frmProfile> window_;
};
