/*
 * Shows a profile's video formats, audio tracks and subtitles, and passes clicks on them to the
 * main window. The constructor creates the controls once, and Layout places the frames and lists
 * again on each resize. Right presses reach the pane through PressFilter and open a lock menu or,
 * over the audio list, the Tools menu. Its Edit entry has the main window change the list, after
 * which StoreAudioSlots writes the rows back. That write requires filledFor to equal CurrentID.
 */
#include "display/ProfileAV.h"

#include <QCursor>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "display/DisplayWidgets.h"
#include "platform/Db.h"
#include "shell/ShellWidgets.h"
#include "shell/Twips.h"

namespace {
// The parent given here owns the widget, so the pane never deletes its controls itself.
template <typename T>
T* make(QWidget* parent, const char* name) {
  T* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QFont listFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPointSizeF(8.25);
  return f;
}

// Hands right presses to a callback and swallows them; all other events pass through unchanged.
// The filter is a child of the owner, so a callback that captures the owner does not outlive it.
class PressFilter : public QObject {
 public:
  PressFilter(QObject* owner, std::function<void(QMouseEvent*)> onRight) : QObject(owner), onRight_(std::move(onRight)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
      onRight_(static_cast<QMouseEvent*>(e));
      return true;
    }
    return false;
  }

 private:
  std::function<void(QMouseEvent*)> onRight_;
};
}  // namespace

ProfileAV::ProfileAV(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("AV"));
  setFrameShape(QFrame::NoFrame);
  mframeVideo = make<QGroupBox>(this, "frameVideo");
  mframeVideo->setTitle(QStringLiteral("Video Formats"));
  // The frame and list positions set in this constructor are only starting values, replaced by the
  // Layout call at its end. Those of the check boxes and text fields inside the video frame are
  // final, as Layout does not touch them.
  SetTwipsGeometry(mframeVideo, 840, 240, 2295, 2535);
  mcPanScan = make<DisplayCheckBox>(mframeVideo, "cPanScan");
  // The doubled "&&" shows one ampersand; a single one would be taken as a shortcut marker.
  mcPanScan->setText(QStringLiteral("Pan && Scan"));
  SetTwipsGeometry(mcPanScan, 120, 240, 1695, 255);
  mcFullFrame = make<DisplayCheckBox>(mframeVideo, "cFullFrame");
  mcFullFrame->setText(QStringLiteral("Full Frame"));
  SetTwipsGeometry(mcFullFrame, 120, 510, 1695, 255);
  mcWidescreen = make<DisplayCheckBox>(mframeVideo, "cWidescreen");
  mcWidescreen->setText(QStringLiteral("Widescreen"));
  SetTwipsGeometry(mcWidescreen, 120, 780, 1815, 255);
  mcAnamorph = make<DisplayCheckBox>(mframeVideo, "cAnamorph");
  mcAnamorph->setText(QStringLiteral("anamorphic"));
  SetTwipsGeometry(mcAnamorph, 360, 1050, 1575, 255);
  mtextRatio = make<ClickLabel>(mframeVideo, "textRatio");
  SetTwipsGeometry(mtextRatio, 120, 1320, 1815, 285);
  mtextVideoFormat = make<ClickLabel>(mframeVideo, "textVideoFormat");
  SetTwipsGeometry(mtextVideoFormat, 120, 1620, 1815, 285);

  mframeAudio = make<QGroupBox>(this, "frameAudio");
  mframeAudio->setTitle(QStringLiteral("Audio Formats"));
  SetTwipsGeometry(mframeAudio, 120, 2880, 2895, 1095);
  mlistAudio = make<ReportList>(mframeAudio, "listAudio");
  mlistAudio->setFont(listFont());
  mlistAudio->setRootIsDecorated(false);
  mlistAudio->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SetTwipsGeometry(mlistAudio, 120, 240, 2655, 1455);
  // StoreAudioSlots reads these columns by index as Language, Compression and Channels, so their
  // order must not change on its own.
  mlistAudio->setHeaderLabels(
      {Translate(QStringLiteral("Content")), Translate(QStringLiteral("Encoding")), Translate(QStringLiteral("Channels"))});

  mframeSubtitles = make<QGroupBox>(this, "frameSubtitles");
  mframeSubtitles->setTitle(QStringLiteral("Subtitles"));
  SetTwipsGeometry(mframeSubtitles, 3240, 360, 2175, 3735);
  mListSubtitles = make<QListWidget>(mframeSubtitles, "listSubtitles");
  mListSubtitles->setFont(listFont());
  SetTwipsGeometry(mListSubtitles, 120, 240, 1935, 2580);

  mTools = new QMenu(QStringLiteral("Tools"), this);
  mTools->setObjectName(QStringLiteral("mTools"));
  mEdit = mTools->addAction(Translate(QStringLiteral("Edit")));
  mEdit->setObjectName(QStringLiteral("mEdit"));
  mLock = mTools->addAction(Translate(QStringLiteral("Lock")));
  mLock->setObjectName(QStringLiteral("mLock"));
  mLock->setCheckable(true);
  connect(mEdit, &QAction::triggered, this, [this] { EditAudio(); });
  // The item's check mark has flipped already when triggered; the toggle flips it back and acts.
  connect(mLock, &QAction::triggered, this, [this](bool checkedNow) {
    mLock->setChecked(!checkedNow);
    mainWindow().ToggleLockItem(mLock);
  });

  // The filter takes the right press from the list, so the list would not select the row
  // under the pointer: it is selected here, and the popup's Edit acts on that row.
  mlistAudio->viewport()->installEventFilter(new PressFilter(this, [this](QMouseEvent* e) {
    if (QTreeWidgetItem* row = mlistAudio->itemAt(e->position().toPoint())) mlistAudio->setCurrentItem(row);
    AudioRightPressed(e->globalPosition().toPoint());
  }));
  // An item view receives its mouse events through its viewport, so the filter sits there, while
  // the group boxes take theirs directly. A press on a check box or text field in the video frame
  // is accepted by that control and does not reach the frame's filter.
  mListSubtitles->viewport()->installEventFilter(new PressFilter(this, [this](QMouseEvent*) { LockPressed(mListSubtitles); }));
  mframeAudio->installEventFilter(new PressFilter(this, [this](QMouseEvent*) { LockPressed(mframeAudio); }));
  mframeSubtitles->installEventFilter(new PressFilter(this, [this](QMouseEvent*) { LockPressed(mframeSubtitles); }));
  mframeVideo->installEventFilter(new PressFilter(this, [this](QMouseEvent*) { LockPressed(mframeVideo); }));
  connect(mlistAudio, &QTreeWidget::itemDoubleClicked, this, [this] { AudioDoubleClicked(); });
  connect(mListSubtitles, &QListWidget::itemDoubleClicked, this, [this] { SubtitleDoubleClicked(); });
  InstallListCopyKey(mlistAudio);
  // Layout uses all the frames and lists, so it runs only once they exist.
  Layout();
}

void ProfileAV::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Layout();
}

// Stacks the three frames from top to bottom in twips. Audio starts at 100 + 2535 + 200 = 2835 and
// subtitles at 2835 + 2600 + 200 = 5635, taking what height is left: 3365 in a pane 9000 high. The
// minimum sizes keep a small pane from producing negative ones, so at a height of 5800 the
// subtitles still get 400 and run past the edge.
void ProfileAV::Layout() {
  const double W = WidthTwips(this), H = HeightTwips(this);
  SetTwipsGeometry(mframeVideo, 100, 100, 2295, 2535);
  const double audioTop = 100 + 2535 + 200;
  const double audioW = std::max(400.0, W - 400);
  SetTwipsGeometry(mframeAudio, 100, audioTop, audioW, 2600);
  SetTwipsGeometry(mlistAudio, 120, 240, audioW - 300, 2600 - 400);
  const double subsTop = audioTop + 2600 + 200;
  const double subsH = std::max(400.0, H - subsTop);
  SetTwipsGeometry(mframeSubtitles, 100, subsTop, 2175, subsH);
  SetTwipsGeometry(mListSubtitles, 120, 240, 1935, std::max(15.0, subsH - 300));
  // Read after the list has its new size. The columns take 35, 35 and 20 percent, leaving a tenth
  // of the width free.
  const double lw = WidthTwips(mlistAudio);
  mlistAudio->setColumnWidth(0, PixelsFromTwips(0.35 * lw));
  mlistAudio->setColumnWidth(1, PixelsFromTwips(0.35 * lw));
  mlistAudio->setColumnWidth(2, PixelsFromTwips(0.2 * lw));
}

void ProfileAV::AudioRightPressed(const QPoint& globalPos) {
  // One lock action serves every popup, so it is handed to the main window before the menu opens.
  mainWindow().SetLockInMenu(QString::fromLatin1(kAudioLockName), mLock);
  mTools->popup(globalPos);
}

void ProfileAV::EditAudio() {
  // The check below follows the edit, so it also catches a CurrentID that changed while the edit
  // was running.
  mainWindow().EditAudioTrack(mlistAudio);
  // The list belongs to the record it was filled for; after CurrentID moved
  // on (or a clear), writing it would replace another record's tracks.
  if (filledFor.isEmpty() || filledFor != CurrentID) {
    TraceLog(QStringLiteral("EditAudio: the audio list does not show %1; nothing stored").arg(CurrentID), TraceLevel::Error);
    return;
  }
  StoreAudioSlots(CurrentID, mlistAudio);
}

bool StoreAudioSlots(const QString& id, const ReportList* list) {
  // Row i stands for slot i + 1, so a list with any number of rows other than 16 is refused before
  // anything is deleted.
  if (!CurrentDatabase || id.isEmpty() || list->topLevelItemCount() != 16) return false;
  Database& db = *CurrentDatabase;
  try {
    // The delete and the inserts belong together: a failing statement throws past the commit, and
    // the caller gets false.
    Transaction tx(db);
    // Only slots 1 to 16 are replaced; rows of the profile at other positions stay.
    db.executeChecked(QStringLiteral("DELETE FROM AudioFormats WHERE ProfileID = ? AND OrderPos BETWEEN 1 AND 16"), {id});
    for (int i = 0; i < 16; ++i) {
      const QTreeWidgetItem* row = list->topLevelItem(i);
      // A row without content is an empty slot. It is skipped but keeps its number: with only the
      // first and third rows filled, OrderPos 1 and 3 are stored.
      if (row->text(0).isEmpty()) continue;
      // The list shows translated texts, so each is turned back before it is stored; otherwise the
      // data would depend on the display language.
      db.executeChecked(
          QStringLiteral("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) "
                         "VALUES (?, ?, ?, ?, ?)"),
          {id, i + 1, ReverseTranslate(row->text(0)), ReverseTranslate(row->text(1)), ReverseTranslate(row->text(2))});
    }
    tx.commit();
  } catch (const DbError& e) {
    TraceLog(QStringLiteral("EditAudio: ") + e.message(), TraceLevel::Error);
    return false;
  }
  return true;
}

// Maps the pressed control to the name of its lock. The subtitle list and its frame share one, and
// any other control does nothing.
void ProfileAV::LockPressed(QWidget* control) {
  if (control == mListSubtitles || control == mframeSubtitles) mainWindow().ShowLockMenu(QStringLiteral("Subtitles"));
  else if (control == mframeAudio) mainWindow().ShowLockMenu(QString::fromLatin1(kAudioLockName));
  else if (control == mframeVideo) mainWindow().ShowLockMenu(QStringLiteral("VideoFormats"));
}

void ProfileAV::AudioDoubleClicked() {
  QTreeWidgetItem* row = mlistAudio->currentItem();
  // The current row need not be selected, so both are checked before the order opens.
  if (row && row->isSelected()) mainWindow().SpecialProfileOrder(QStringLiteral("AudioFormat"));
}

void ProfileAV::SubtitleDoubleClicked() {
  QListWidgetItem* item = mListSubtitles->currentItem();
  // An item with empty text is no subtitle to order by, so a double click on it does nothing.
  if (item && item->isSelected() && !item->text().isEmpty()) mainWindow().SpecialProfileOrder(QStringLiteral("Subtitle"));
}
