#pragma once
// The audio/video pane of the main window (tab "Audio/Video"): the shown
// record's 16 audio track slots, subtitles and video format. GetProfileInfos
// fills it through the members below; the pane's own popup on the audio list
// edits one track (and then stores the slots again) or toggles the audio lock.
#include <QFrame>

class ClickLabel;
class DisplayCheckBox;
class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class ReportList;

class ProfileAV : public QFrame {
  Q_OBJECT
 public:
  explicit ProfileAV(QWidget* parent = nullptr);

  ReportList* listAudio() const { return mlistAudio; }
  QListWidget* listSubtitles() const { return mListSubtitles; }
  ClickLabel* textRatio() const { return mtextRatio; }
  ClickLabel* textVideoFormat() const { return mtextVideoFormat; }
  DisplayCheckBox* cAnamorph() const { return mcAnamorph; }
  DisplayCheckBox* cFullFrame() const { return mcFullFrame; }
  DisplayCheckBox* cPanScan() const { return mcPanScan; }
  DisplayCheckBox* cWidescreen() const { return mcWidescreen; }
  QGroupBox* frameAudio() const { return mframeAudio; }
  QGroupBox* frameSubtitles() const { return mframeSubtitles; }
  QGroupBox* frameVideo() const { return mframeVideo; }
  QMenu* toolsMenu() const { return mTools; }
  QAction* editItem() const { return mEdit; }
  QAction* lockItem() const { return mLock; }

  // The record whose tracks the audio list shows ("" after a clear). The
  // fill sets it; Edit writes only while it is still CurrentID.
  QString filledFor;

  // The user actions, callable directly.
  void AudioRightPressed(const QPoint& globalPos);
  void EditAudio();
  void LockPressed(QWidget* control);
  void AudioDoubleClicked();
  void SubtitleDoubleClicked();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();

  ReportList* mlistAudio;
  QListWidget* mListSubtitles;
  ClickLabel *mtextRatio, *mtextVideoFormat;
  DisplayCheckBox *mcAnamorph, *mcFullFrame, *mcPanScan, *mcWidescreen;
  QGroupBox *mframeAudio, *mframeSubtitles, *mframeVideo;
  QMenu* mTools;
  QAction *mEdit, *mLock;
};

// The one audio lock: stored as "AudioTracks"; "AudioFormats" counts as the same.
inline const char* const kAudioLockName = "AudioTracks";

// Stores the 16 slots of an audio list as the record's AudioFormats rows
// (OrderPos = slot, texts untranslated); empty slots write nothing. Tracks
// outside slots 1-16 stay. One transaction. Returns false (and writes
// nothing) unless the list holds exactly 16 rows.
bool StoreAudioSlots(const QString& id, const ReportList* list);
