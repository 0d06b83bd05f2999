#pragma once
// The profile display of the main window: puts the selected profile or
// episode into the caption, media icon, links and the pane of the selected
// display tab (GetProfileInfos), empties the display, switches the panes, and
// keeps the lock popups of the panes. TrovalanWindow creates it on the
// frame's widgets and forwards the main window's operations to it.
#include <QObject>
#include <QString>

class frmMain;
class Appearances;
class CreditCommands;
class CreditLists;
class ProfileAV;
class ProfileDetails;
class QAction;
class QTreeWidget;

class ProfileDisplay : public QObject {
  Q_OBJECT
 public:
  // Puts the two panes into the frame's places for them.
  explicit ProfileDisplay(frmMain& w);

  ProfileDetails* Details() const { return details_; }
  ProfileAV* AV() const { return av_; }
  CreditLists& Credits() const { return *credits_; }
  Appearances& AppearancesList() const { return *appearances_; }
  CreditCommands& Commands() const { return *commands_; }

  void GetProfileInfos(const QString& id, bool isEpisode, bool withRelated);
  void ClearAllProfileInfos();
  // What ClearAllProfileInfos empties but the season and episode lists.
  void ClearShownRecord();
  void ClearProfileInfos();
  void EnableTab(int index);
  // A click on display tab index (1 Cast/Crew, 2 Details, 3 Audio/Video).
  void TabClicked(int index);
  void ClearAppearences(QTreeWidget* list);

  // Lock popups: the check mark of item says whether CurrentID has the lock,
  // and the name becomes the one the next toggle acts on.
  void SetLockInMenu(const QString& lockName, QAction* item);
  void ShowLockMenu(const QString& lockName);
  // Flips item's check mark and adds or removes the pending lock of CurrentID.
  void ToggleLockItem(QAction* item);
  QString PendingLockName() const { return pendingLock_; }

  // Presses on the main window's cover: left flips front and back (also in
  // the cover window), right opens the cover window.
  void CoverPressed(Qt::MouseButton button);
  // The cover window's picture while it is shown, else nullptr.
  class QLabel* CoverWindowPicture() const;

  // The caption the main window shows when no record is shown.
  static QString MainWindowTitle();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool detached_ = false;  // the main window is being torn down
  void FillDetailsFirstHalf(const QString& id);
  void FillAudioVideo(const QString& id);
  void FillDetailsSecondHalf(const QString& id, bool isEpisode, const class Recordset& record);
  // The episodes the disc holds (and, with withRelated, the box set's children).
  void FillRelatedLists(const QString& id, bool withRelated);
  void ShowMediaIcon(const QString& medium);

  frmMain& w_;
  CreditLists* credits_;
  Appearances* appearances_;
  CreditCommands* commands_;
  ProfileDetails* details_;
  ProfileAV* av_;
  QString pendingLock_;
};

// Whether the record has the lock; "AudioTracks" and "AudioFormats" count as one lock.
bool RecordHasLock(const QString& id, const QString& lockName);
// A simple picture for a media-type key (the keys of MediaIconKeys).
class QPixmap;
QPixmap MediaIconPixmap(const QString& key);
