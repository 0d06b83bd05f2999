/*
 * Shows a new picture from a source folder on the right and the headshot of the same name on the
 * left, and copies the right one over the left one or beside it as a numbered alternative.
 * LoadImage starts each comparison: it clears both sides, then fills shownSource_, headshotName_
 * and the target with its stamp, and the copy commands work from these members rather than from
 * the list. nextAlternative_ ties browsing, copying and Make Primary together by telling which
 * file of the name is on the left. The file work itself is done by the free functions of
 * WizardWork, whose FileError the commands here catch and show through failed().
 */
#include "headshots/frmCompare.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "headshots/HeadshotStore.h"
#include "headshots/frmComparerTools.h"
#include "headshots/frmDropBox.h"
#include "platform/Prompts.h"
#include "shell/CoverPicture.h"
#include "shell/Twips.h"

namespace {
// Reads and writes share this section name, so a change of it would leave settings already stored
// unread.
const QString kCompareSection = QStringLiteral("HeadhotWizard");

// Becomes null by itself when the closed window is deleted, so no caller can reach a wizard that
// is gone.
QPointer<frmCompare> theWizard;

// Both helpers take the key as Latin-1 text and work on SettingsFile, so a key must be plain
// Latin-1.
QString ini(const char* key, const QString& def) { return GetINIString(kCompareSection, QString::fromLatin1(key), def, SettingsFile); }
void writeIni(const char* key, const QString& value) { WriteINIString(kCompareSection, QString::fromLatin1(key), value, SettingsFile); }

// The size of both picture boxes in twips. showPicture goes back to it before each picture, so the
// size a box had for the last one does not carry over.
constexpr double kPictureWidth = 4000, kPictureHeight = 5055;
}  // namespace

// Null while no wizard is open.
frmCompare* CompareWindow() { return theWizard.data(); }

// Keeps to one wizard: a second call brings the open one to the front, and its owner argument then
// has no effect.
frmCompare* ShowHeadshotWizard(QWidget* owner) {
  if (!theWizard) {
    theWizard = new frmCompare(owner);
    // Closing has to delete the window, as theWizard would otherwise stay set and the next call
    // would show the old window with its old state.
    theWizard->setAttribute(Qt::WA_DeleteOnClose);
    // Tools left open from an earlier wizard work on this one's folder.
    if (frmComparerTools* tools = ComparerToolsWindow()) tools->FollowWizard(theWizard);
  }
  theWizard->show();
  // show() alone does not lift a window that is already visible behind others.
  theWizard->raise();
  theWizard->activateWindow();
  return theWizard;
}

// Builds the widgets, then the connections, then reads the settings. The order counts: a stored
// tick of "also copy to..." has to reach alsoCopyTicked, which needs the connection as well as
// both folder paths.
frmCompare::frmCompare(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmCompare"));
  setWindowTitle(tr_("Headshot Import Wizard"));
  setFixedSize(PixelsFromTwips(14085), PixelsFromTwips(6810));

  // A null text makes an empty label, which is filled later, such as the size and count lines.
  auto label = [this](const char* text, double l, double t, double w, double h) {
    auto* c = new QLabel(text ? tr_(text) : QString(), this);
    SetTwipsGeometry(c, l, t, w, h);
    return c;
  };
  auto button = [this](const QString& text, double l, double t, double w, double h) {
    auto* b = new QPushButton(text, this);
    SetTwipsGeometry(b, l, t, w, h);
    return b;
  };
  auto picture = [this](double l, double t) {
    auto* p = new QLabel(this);
    p->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p->setFrameShape(QFrame::Box);
    SetTwipsGeometry(p, l, t, kPictureWidth, kPictureHeight);
    return p;
  };

  // Left column: the headshot of the name.
  labelExisting_ = label("Existing Headshot in Headshot Folder", 120, 60, 4000, 255);
  cbMakePrimary_ = button(tr_("Make Primary"), 120, 330, 1800, 375);
  noResizeLeft_ = new QCheckBox(tr_("Do not resize"), this);
  SetTwipsGeometry(noResizeLeft_, 2200, 360, 1900, 300);
  picExisting_ = picture(120, 780);
  sizeExisting_ = label(nullptr, 120, 5880, 4000, 255);
  // A QLabel has no clicked signal, so clicks on the picture arrive through eventFilter, which
  // browses the alternatives.
  picExisting_->installEventFilter(this);

  // Commands.
  // The long caption wraps onto two lines inside the button.
  cbSetSourcePath_ = button(QString(), 4260, 120, 2640, 600);
  const QString sourceCaption = tr_("Set Source Folder of new headshots");
  // The button's own text is empty because a child label draws the caption; without this name a
  // screen reader would have nothing to read.
  cbSetSourcePath_->setAccessibleName(sourceCaption);
  auto* sourceText = new QLabel(sourceCaption, cbSetSourcePath_);
  sourceText->setWordWrap(true);
  sourceText->setAlignment(Qt::AlignCenter);
  // The label covers nearly the whole button, so clicks must pass through it to reach the button.
  sourceText->setAttribute(Qt::WA_TransparentForMouseEvents);
  sourceText->setGeometry(cbSetSourcePath_->rect().adjusted(4, 2, -4, -2));
  cbCopyImage_ = button(QStringLiteral("<< ") + tr_("Copy Image"), 4260, 1000, 2640, 450);
  cbCopyAlternative_ = button(tr_("<< Copy as Alternative"), 4260, 1500, 2640, 450);
  cbEditImage_ = button(tr_("Edit Right Image"), 4260, 2150, 2640, 450);
  // Three lines one below the other, none reaching into the next.
  labelEditor_ = label("assigned Editor:", 4260, 2650, 2640, 240);
  labelEditorName_ = label(nullptr, 4260, 2900, 2640, 240);
  labelClickHere_ = label("Click here to change Editor", 4260, 3150, 2640, 240);
  labelClickHere_->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline"));
  labelClickHere_->setCursor(Qt::PointingHandCursor);
  labelClickHere_->installEventFilter(this);
  cbOpenImage_ = button(tr_("Open Right Image"), 4260, 3550, 2640, 450);
  cbOpenImage_->setToolTip(tr_("Open right image in default application"));
  cbReload_ = button(tr_("Reload Image"), 4260, 4050, 2640, 450);
  alsoCopy_ = new QCheckBox(tr_("also copy to..."), this);
  alsoCopy_->setToolTip(QStringLiteral("e.g. for collecting newly added headshots in a separate folder for ftp upload"));
  SetTwipsGeometry(alsoCopy_, 4260, 4700, 2640, 300);
  textCopyFolder_ = new QLineEdit(this);
  textCopyFolder_->setAccessibleName(alsoCopy_->text());
  // The path is only shown here. A click in the field opens the folder chooser, so a typed path
  // can't get past the checks of setAdditionalCopyFolder.
  textCopyFolder_->setReadOnly(true);
  SetTwipsGeometry(textCopyFolder_, 4260, 5050, 2640, 330);
  textCopyFolder_->installEventFilter(this);

  // Right column: the new image.
  labelNew_ = label("New Headshot in Source Folder", 7020, 60, 4000, 255);
  noResizeRight_ = new QCheckBox(this);
  SetTwipsGeometry(noResizeRight_, 7020, 360, 400, 300);
  noResizeRight_->setToolTip(tr_("Do not resize"));
  picNew_ = picture(7020, 780);
  sizeNew_ = label(nullptr, 7020, 5880, 4000, 255);

  // The source folder's images.
  list_ = new QListWidget(this);
  list_->setAccessibleName(tr_("Source Folder Images"));
  // Several entries can be selected, but that serves deleteSelected only; the pictures and the
  // other commands follow the one current entry.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetTwipsGeometry(list_, 11160, 120, 2805, 5600);
  list_->installEventFilter(this);
  labelCount_ = label(nullptr, 11160, 5800, 2805, 255);
  cbDropBox_ = button(tr_("Image Drop Box"), 7020, 6270, 2000, 420);
  cbMore_ = button(tr_("More"), 11160, 6270, 1300, 420);
  cbExit_ = button(tr_("Exit"), 12665, 6270, 1300, 420);

  // Both wait for a picture: the alternative copy until LoadImage finds a stored headshot, Make
  // Primary until an alternative is on the left.
  cbMakePrimary_->setEnabled(false);
  cbCopyAlternative_->setEnabled(false);

  connect(list_, &QListWidget::itemClicked, this, [this] { entryClicked(); });
  // An entry reached with the keyboard is shown as a clicked one is, so the
  // pictures always belong to the selected entry; a click shows its entry
  // when the button is released.
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
    // The press changes the current entry before itemClicked comes on release; without the flag a
    // single click would load the picture twice.
    if (!current || mouseOnList_) return;
    currentSourceImage_ = entryPath();
    list_->setToolTip(entry());
    LoadImage(currentSourceImage_);
  });
  // Mouse events go to the viewport and key events to the list itself, so each needs the filter.
  list_->viewport()->installEventFilter(this);
  connect(cbCopyImage_, &QPushButton::clicked, this, [this] { copyImage(); });
  connect(cbCopyAlternative_, &QPushButton::clicked, this, [this] { copyAsAlternative(); });
  connect(cbMakePrimary_, &QPushButton::clicked, this, [this] { makePrimary(); });
  connect(cbEditImage_, &QPushButton::clicked, this, [this] { editImage(); });
  connect(cbOpenImage_, &QPushButton::clicked, this, [this] { openImage(); });
  connect(cbReload_, &QPushButton::clicked, this, [this] { reloadImage(); });
  connect(cbSetSourcePath_, &QPushButton::clicked, this, [this] { setSourceFolder(); });
  // Any tick (a click, the space key, a screen reader's toggle, the stored
  // setting) needs a folder to copy to.
  connect(alsoCopy_, &QCheckBox::toggled, this, [this](bool ticked) { alsoCopyTicked(ticked); });
  connect(cbDropBox_, &QPushButton::clicked, this, [this] { openDropBox(); });
  connect(cbMore_, &QPushButton::clicked, this, [this] { ShowComparerTools(this); });
  connect(cbExit_, &QPushButton::clicked, this, [this] { close(); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, [this] { UpdateSourceImageList(); });

  // Settings.
  additionalCopyFolder_ = ini("AdditionalCopyFolder", QString());
  // Only a full path names the same folder wherever the program is started.
  if (!QDir::isAbsolutePath(additionalCopyFolder_)) additionalCopyFolder_.clear();
  textCopyFolder_->setText(additionalCopyFolder_);
  noResizeLeft_->setChecked(ini("NoResizeImageLeft", QStringLiteral("1")).toInt() != 0);
  noResizeRight_->setChecked(ini("NoResizeImageRight", QStringLiteral("1")).toInt() != 0);
  // Only read here and applied further down, because ticking the box compares the additional
  // folder with sourcePath_, which is not known yet.
  const bool alsoCopy = ini("CheckAlsoCopy", QStringLiteral("0")).toInt() != 0;
  sourcePath_ = ini("LastFolder", QString());
  while (sourcePath_.size() > 1 && sourcePath_.endsWith(QLatin1Char('/'))) sourcePath_.chop(1);
  if (IsInsideHeadshotFolder(sourcePath_)) sourcePath_.clear();  // never the headshot folder itself
  // This runs alsoCopyTicked at once, so a stored folder that is missing or refused opens the
  // folder chooser before the wizard is shown, and the tick may be taken back.
  if (alsoCopy) alsoCopy_->setChecked(true);
  // A folder that is not there disables the commands but stays in sourcePath_, so closeEvent
  // stores it again and it is found once its drive is back.
  if (sourcePath_.isEmpty() || !QFileInfo(sourcePath_).isDir()) {
    EnableEditMode(false);
  } else {
    UpdateSourceImageList();
    EnableEditMode(true);
  }
  bool ok = false;
  // Text that is no Boolean leaves the question on. The value is written back as "-1" or "0", so
  // the default "True" is stored as "-1".
  askOnDelete_ = ToBoolean(ini("AskOnDelete", QStringLiteral("True")), &ok);
  if (!ok) askOnDelete_ = true;
  writeIni("AskOnDelete", askOnDelete_ ? QStringLiteral("-1") : QStringLiteral("0"));
  imageEditor_ = ini("ImageEditor", QString());
  labelEditorName_->setText(QFileInfo(imageEditor_).fileName());
  if (!sourcePath_.isEmpty() && !QFileInfo(sourcePath_).isDir()) labelCount_->setText(QString());
}

frmCompare::~frmCompare() {
  // The drop box was made without a parent, so no other widget deletes it along with the wizard.
  if (dropBox_) delete dropBox_.data();
}

// The current entry, which need not be a selected one; empty when there is none.
QString frmCompare::entry() const {
  const QListWidgetItem* item = list_->currentItem();
  return item ? item->text() : QString();
}

// Without a current entry this is just the folder and "/", so callers make sure of an entry first.
QString frmCompare::entryPath() const { return sourcePath_ + QLatin1Char('/') + entry(); }

// The folders as set now, for files named relative to the present source folder.
WizardFolders frmCompare::folders() const { return {sourcePath_, additionalCopyFolder_, alsoCopy_->isChecked()}; }

// The folders for copying the picture on show, which may still come from the source folder chosen
// before. With "D:/a/Ride.jpg" on show and sourcePath_ already "D:/b", the source is "D:/a";
// folders() would look for the file in "D:/b".
WizardFolders frmCompare::shownFolders() const {
  WizardFolders f = folders();
  f.source = QFileInfo(shownSource_).path();
  return f;
}

// Reads the folder again and makes the entry of the same name current once more. When that file is
// gone, no entry is current, while the pictures stay as they are.
void frmCompare::UpdateSourceImageList() {
  const QString current = entry();
  // Re-reading keeps the shown image; it does not load entries again.
  const QSignalBlocker quiet(list_);
  list_->clear();
  if (!sourcePath_.isEmpty()) list_->addItems(SourceImages(sourcePath_));
  const QList<QListWidgetItem*> same = list_->findItems(current, Qt::MatchExactly);
  // NoUpdate makes the entry current without selecting it, so after a re-read nothing is marked
  // for deletion until the user selects it.
  if (!same.isEmpty()) list_->setCurrentItem(same.first(), QItemSelectionModel::NoUpdate);
  labelCount_->setText(ImageCountText(list_->count()));
}

// The buttons for the source folder and for leaving are not in the list, so a folder can still be
// chosen while the rest is off.
void frmCompare::EnableEditMode(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{cbEditImage_, cbOpenImage_, cbReload_, cbMore_, list_, cbDropBox_})
    w->setEnabled(enable);
  // The copy button copies the picture shown: with none there is nothing to copy.
  cbCopyImage_->setEnabled(enable && !shownSource_.isEmpty());
}

// Raises FileError before the box is touched, so a file that does not load leaves the former
// picture in place; callers that want it gone clear it themselves. The size text gives the file's
// own pixels, not the fitted ones: 300 x 400 pixels in 1536 bytes read "300 x 400 / 1.5 kBytes"
// with "." as decimal sign.
void frmCompare::showPicture(QLabel* box, QLabel* sizeLabel, const QString& file, bool fit) {
  QString reason;
  const QImage image = ReadImageFile(file, &reason);
  if (image.isNull()) throw FileError(reason);
  SetTwipsGeometry(box, TwipsFromPixels(box->x()), TwipsFromPixels(box->y()), kPictureWidth, kPictureHeight);
  PutPicture(box, image);
  if (fit) FitPicture(box, true);
  if (sizeLabel) sizeLabel->setText(ImageSizeText(image.size(), QFileInfo(file).size(), DecimalSeparator));
}

// Target and stamp are set before the picture is read. A change during the reading then shows up
// as a different stamp, and a file that does not load still counts as the one the window stands
// for.
void frmCompare::showExisting(const QString& file, bool fit) {
  shownTarget_ = file;
  shownTargetStamp_ = StampOf(file);
  showPicture(picExisting_, sizeExisting_, file, fit);
}

// The file that Copy Image writes, which is the one on the left. nextAlternative_ is one ahead of
// the alternative shown, and 1 stands for the primary: with "Ride Varo.jpg" and a value of 3 the
// target is "Ride Varo_2.jpg".
QString frmCompare::copyTarget() const {
  return HeadshotFolder +
         (nextAlternative_ == 1 ? headshotName_ : HeadshotAlternative(headshotName_, nextAlternative_ - 1));
}

// Puts all that describes the comparison back together, so no button or target is left over from
// the last picture. The list and currentSourceImage_ are not touched.
void frmCompare::showNoImage() {
  shownSource_.clear();
  shownTarget_.clear();
  shownTargetStamp_ = FileStamp();
  headshotName_.clear();
  PutPicture(picNew_, QImage());
  sizeNew_->clear();
  PutPicture(picExisting_, QImage());
  sizeExisting_->clear();
  cbCopyImage_->setText(QStringLiteral("<< ") + tr_("Copy Image"));
  cbCopyImage_->setEnabled(false);
  cbCopyAlternative_->setEnabled(false);
  cbMakePrimary_->setEnabled(false);
  nextAlternative_ = 1;
}

// Loads the right picture first and looks for its headshot only when that worked. A missing source
// file clears both sides without a message; one that cannot be read is reported.
void frmCompare::LoadImage(const QString& file) {
  TraceLog(QStringLiteral("LoadImage(") + file + QLatin1Char(')'), TraceLevel::Enter);
  // Whatever was shown before goes: a source that does not load leaves no
  // picture and no copy command that could write it over a headshot.
  showNoImage();
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  try {
    showPicture(picNew_, sizeNew_, file, !noResizeRight_->isChecked());
  } catch (const std::exception& e) {
    showNoImage();
    failed(QStringLiteral("LoadImage"), QString::fromStdString(e.what()));
    return;
  }
  // Set only now that the picture has loaded, since the copy commands take a filled shownSource_
  // as proof that there is something to copy.
  shownSource_ = file;
  // Takes over the spelling of the stored file. "Ride Varo_2.JPG" gives "Ride Varo.jpg", and this
  // becomes the folder's own form if it differs in letter case.
  headshotName_ = StoredFileName(HeadshotFolder, HeadshotNameOfSource(file));
  cbCopyImage_->setEnabled(true);
  // A name that would be a hidden file has no headshot to show; a copy is refused.
  if (!IsUsableHeadshotName(headshotName_)) return;
  const QString primary = HeadshotFolder + headshotName_;
  // Recorded also when no such file exists: the stamp then says "absent", and copyImage can tell
  // when a file turns up under the name later.
  shownTarget_ = primary;
  shownTargetStamp_ = StampOf(primary);
  if (QFileInfo(primary).isFile()) {
    cbCopyImage_->setText(QStringLiteral("<< ") + tr_("Replace Image"));
    cbCopyAlternative_->setEnabled(true);
    try {
      showExisting(primary, !noResizeLeft_->isChecked());
    } catch (const std::exception& e) {
      // A stored headshot that does not load may still be replaced.
      failed(QStringLiteral("LoadImage"), QString::fromStdString(e.what()));
    }
  }
}

// Also runs for a click on the entry that is already current, which reloads it. If the file has
// gone, only the list is read again.
void frmCompare::entryClicked() {
  if (entry().isEmpty()) return;
  currentSourceImage_ = entryPath();
  list_->setToolTip(entry());
  if (!QFileInfo(currentSourceImage_).isFile()) {
    UpdateSourceImageList();
    return;
  }
  LoadImage(currentSourceImage_);
}

// Each click on the left picture goes one step on: primary, "_1", "_2" and back to the primary at
// the first number without a file. With "_1" and "_2" stored, nextAlternative_ runs 1, 2, 3, 1. A
// gap ends the round, so "_3" is not reached while "_2" is missing.
void frmCompare::browseAlternatives() {
  if (!IsUsableHeadshotName(headshotName_)) return;
  try {
    const QString alternative = HeadshotFolder + HeadshotAlternative(headshotName_, nextAlternative_);
    if (QFileInfo(alternative).isFile()) {
      showExisting(alternative, false);
      // Raised only after the picture loaded; after a failure the next click tries the same number
      // again.
      ++nextAlternative_;
      cbMakePrimary_->setEnabled(true);
      return;
    }
    nextAlternative_ = 1;
    cbMakePrimary_->setEnabled(false);
    const QString primary = HeadshotFolder + headshotName_;
    if (QFileInfo(primary).isFile()) {
      showExisting(primary, false);
    } else {
      // The primary went while the alternatives were shown: its name is free.
      shownTarget_ = primary;
      shownTargetStamp_ = StampOf(primary);
      PutPicture(picExisting_, QImage());
      sizeExisting_->clear();
    }
  } catch (const std::exception& e) {
    failed(QStringLiteral("LoadImage"), QString::fromStdString(e.what()));
  }
}

void frmCompare::failed(const QString& title, const QString& text) {
  TraceLog(title + QStringLiteral(": ") + text, TraceLevel::Error);
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, this);
}

// Tells of a missing additional folder once, not at each copy; the flag is reset when the folder
// is back or another is chosen. The copy into the headshot folder goes ahead either way.
void frmCompare::tellMissingAdditionalFolder() {
  const QString text = MissingAdditionalFolderText(folders());
  if (text.isEmpty()) {
    additionalGoneTold_ = false;  // when it goes again, that is said again
    return;
  }
  if (additionalGoneTold_) return;
  additionalGoneTold_ = true;
  TraceLog(QStringLiteral("CopyImage: ") + text, TraceLevel::Info);
  prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, tr_("also copy to..."), std::nullopt, this);
}

// Copies the picture on show over the file on the left, asking first if that file is no longer as
// it was shown.
void frmCompare::copyImage() {
  // Ctrl+Left gets here without the button, so its disabled state is no protection and the test is
  // needed.
  if (shownSource_.isEmpty() || headshotName_.isEmpty()) return;
  tellMissingAdditionalFolder();
  const QString target = copyTarget();
  try {
    // Comes before the question below, so nobody is asked about replacing a file whose name is
    // then refused.
    CheckHeadshotName(headshotName_);
    // What is there now must be what the window shows: a headshot stored
    // under this name since is replaced only when the user says so.
    const FileStamp shown = target == shownTarget_ ? shownTargetStamp_ : FileStamp();
    // A target other than the one shown is given the stamp of an absent file, so whatever is
    // stored there leads to the question. mid(3) takes the "<< " off the caption to make the
    // title.
    if (!MayWriteShownHeadshot(target, shown, cbCopyImage_->text().mid(3), this)) {
      // The window shows what the name holds now.
      const QString again = shownSource_;
      // Needs the copy of the path: LoadImage takes it by reference and clears shownSource_ first,
      // so passing that member would load nothing.
      LoadImage(again);
      list_->setFocus();
      return;
    }
    CopyIntoHeadshots(shownFolders(), QFileInfo(shownSource_).fileName(), target, this);
    // Also renews the stamp; without it the next copy would take this one for a change by someone
    // else and ask.
    showExisting(target, !noResizeLeft_->isChecked());
  } catch (const std::exception& e) {
    failed(tr_("Copy Image"), QString::fromStdString(e.what()));
  }
  // With the focus back on the list, the arrow keys and Ctrl+Left go on working from entry to
  // entry.
  list_->setFocus();
}

// For a file of the present source folder, unlike the button's command, which copies the picture
// on show. FileError is left to the caller. The "::" is needed because this method hides the free
// function of the same name.
int frmCompare::CopyAlternative(const QString& targetName, const QString& sourceFile) {
  tellMissingAdditionalFolder();
  const int n = ::CopyAlternative(folders(), targetName, sourceFile, this);
  if (n > 0) nextAlternative_ = n + 1;
  return n;
}

void frmCompare::copyAsAlternative() {
  if (headshotName_.isEmpty() || shownSource_.isEmpty()) return;
  tellMissingAdditionalFolder();
  try {
    // The result is 0 when the primary has gone since it was shown: the image then takes the free
    // primary name. A result of 2 means "_2" was written, and nextAlternative_ becomes 3 to match.
    const int n = ::CopyAlternative(shownFolders(), headshotName_, QFileInfo(shownSource_).fileName(), this);
    if (n > 0) nextAlternative_ = n + 1;
    const QString written = HeadshotFolder + (n > 0 ? HeadshotAlternative(headshotName_, n) : headshotName_);
    showExisting(written, !noResizeLeft_->isChecked());
    if (n > 0) cbMakePrimary_->setEnabled(true);
  } catch (const std::exception& e) {
    failed(tr_("<< Copy as Alternative"), QString::fromStdString(e.what()));
  }
  list_->setFocus();
}

// Exchanges the alternative on the left with the primary, so the former primary lives on under the
// alternative's number. With nextAlternative_ at 3 that is number 2; at 1 the primary itself is
// shown and there is nothing to exchange.
void frmCompare::makePrimary() {
  if (!IsUsableHeadshotName(headshotName_) || nextAlternative_ <= 1) return;
  const QString alternative = HeadshotFolder + HeadshotAlternative(headshotName_, nextAlternative_ - 1);
  if (!SwapHeadshotFiles(HeadshotFolder + headshotName_, alternative)) {
    failed(tr_("Make Primary"), tr_("The images could not be exchanged."));
    return;
  }
  cbMakePrimary_->setEnabled(false);
  nextAlternative_ = 1;
  // The picture shown is the primary now.
  shownTarget_ = HeadshotFolder + headshotName_;
  // The primary's name now holds another file, so the old stamp would make the next copy ask.
  shownTargetStamp_ = StampOf(shownTarget_);
  list_->setFocus();
}

// Deletes the selected files, reads the list again and goes on at the place of the first one
// deleted. Files that could not be deleted are named together at the end.
void frmCompare::deleteSelected() {
  if (entry().isEmpty() || !QFileInfo(entryPath()).isFile()) return;
  if (askOnDelete_ && prompts().message(tr_("Delete all selected images?"), MsgButtons::YesNo, MsgIcon::Question,
                                        tr_("Delete Images"), std::nullopt, this) != MsgResult::Yes)
    return;
  int lowest = 0;
  QStringList failedFiles;
  // Runs upwards so that lowest ends as the smallest deleted row, and prepend puts the failed
  // names back in list order. With rows 2 and 5 deleted, lowest is 2, where the former row 3
  // stands after the re-read.
  for (int i = list_->count() - 1; i >= 0; --i) {
    QListWidgetItem* item = list_->item(i);
    if (!item->isSelected()) continue;
    if (DeleteFile(sourcePath_ + QLatin1Char('/') + item->text()))
      lowest = i;
    else
      failedFiles.prepend(item->text());
  }
  UpdateSourceImageList();
  if (!shownSource_.isEmpty() && !QFileInfo(shownSource_).isFile()) showNoImage();
  list_->clearSelection();
  // False when the deleted rows were the last ones: with rows 6 and 7 of 8 gone, six entries
  // remain and row 6 does not exist.
  if (lowest < list_->count()) {
    // The list's signals are on again here, so a change of the current entry loads its picture.
    list_->setCurrentRow(lowest);
    list_->item(lowest)->setSelected(true);
  }
  if (!failedFiles.isEmpty())
    failed(tr_("Delete Images"), tr_("These images could not be deleted:") + QStringLiteral("\r\n") + failedFiles.join(QStringLiteral("\r\n")));
}

void frmCompare::setSourceFolder() {
  QString folder = prompts().chooseFolder(tr_("New Headshot Source"), sourcePath_, this);
  if (folder.isEmpty()) return;
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  // The batch tools delete source images that the headshot folder holds: in
  // the headshot folder itself that would be every image.
  if (IsInsideHeadshotFolder(folder)) {
    prompts().message(HeadshotFolderAsSourceText(), MsgButtons::OK, MsgIcon::Exclamation, tr_("New Headshot Source"), std::nullopt, this);
    return;
  }
  sourcePath_ = folder;
  UpdateSourceImageList();
  // This path still names the picture of the former folder, as the re-read list sends no signal.
  // It stays on show and can be copied through shownFolders.
  LoadImage(currentSourceImage_);
  EnableEditMode(true);
  // Sent last, so that a receiver finds the path, the list and the buttons already up to date.
  emit SourcePathChanged();
}

// A cancelled choice or a refused folder returns before anything is changed, so the former folder
// stays in use. An accepted one is stored at once and does not wait for closeEvent.
void frmCompare::setAdditionalCopyFolder() {
  const QString title = tr_("Also copy images to following folder");
  const QString folder = prompts().chooseFolder(title, additionalCopyFolder_, this);
  if (folder.isEmpty()) return;
  if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
    prompts().message(tr_("This is no folder:") + QLatin1Char(' ') + folder, MsgButtons::OK, MsgIcon::Exclamation,
                      title, std::nullopt, this);
    return;
  }
  if (IsRefusedAdditionalFolder(folder, sourcePath_)) {
    prompts().message(AdditionalFolderRefusedText() + QStringLiteral("\r\n") + tr_("Please choose another folder."),
                      MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, this);
    return;
  }
  additionalCopyFolder_ = folder;
  additionalGoneTold_ = false;
  textCopyFolder_->setText(folder);
  writeIni("AdditionalCopyFolder", folder);
}

void frmCompare::alsoCopyTicked(bool ticked) {
  if (!ticked) return;
  // A folder kept from before that is now the source or the headshot folder
  // is chosen anew, as a missing one is.
  const auto refused = [this] { return IsRefusedAdditionalFolder(additionalCopyFolder_, sourcePath_); };
  // The emptiness test comes first, so the later tests work on a real path.
  if (additionalCopyFolder_.isEmpty() || !QFileInfo(additionalCopyFolder_).isDir() || refused()) setAdditionalCopyFolder();
  // The folder is tested again as the chooser may have changed it. Unticking calls this method
  // once more, which ends at its first line. A missing folder stays ticked after a cancelled
  // choice; copies then skip it, and tellMissingAdditionalFolder says so.
  if (additionalCopyFolder_.isEmpty() || refused()) alsoCopy_->setChecked(false);
}

// The answer is stored as it comes: an empty one clears the editor, and editImage then stops.
void frmCompare::setImageEditor() {
  imageEditor_ = prompts().openFile(tr_("Select your image editing application:"), QString(),
                                    tr_("Applications") + QStringLiteral(" (*)"), this);
  writeIni("ImageEditor", imageEditor_);
  labelEditorName_->setText(QFileInfo(imageEditor_).fileName());
}

void frmCompare::editImage() {
  if (entry().isEmpty()) return;
  if (!QFileInfo(imageEditor_).isFile()) setImageEditor();
  if (imageEditor_.isEmpty()) return;
  labelEditorName_->setText(QFileInfo(imageEditor_).fileName());
  // The editor runs on its own and outlives the wizard. The path is passed as one argument, so
  // blanks in it need no quotes. Nothing here waits for the edit; Reload Image shows its result.
  if (!QProcess::startDetached(imageEditor_, {entryPath()}))
    failed(tr_("Edit Right Image"), tr_("The image editor could not be started:") + QLatin1Char(' ') + imageEditor_);
}

void frmCompare::openImage() {
  if (entry().isEmpty()) return;
  if (!prompts().openUrl(entryPath())) failed(tr_("Open Right Image"), tr_("The image could not be opened:") + QLatin1Char(' ') + entryPath());
}

// Reads the current entry from disk again, which also sets the left side back to the primary.
void frmCompare::reloadImage() {
  if (entry().isEmpty()) return;
  LoadImage(entryPath());
}

void frmCompare::openDropBox() {
  // An open drop box is used again, so there is at most one for this wizard.
  if (!dropBox_) {
    dropBox_ = new frmDropBox(nullptr);
    dropBox_->setAttribute(Qt::WA_DeleteOnClose);
  }
  dropBox_->setDropType(0);
  dropBox_->show();
  dropBox_->raise();
}

// Returning true ends an event here; whatever is not handled goes on to the base class.
bool frmCompare::eventFilter(QObject* watched, QEvent* e) {
  // Only notes the button's state and passes the event on, as the list still needs it to select
  // entries.
  if (watched == list_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) mouseOnList_ = true;
    if (e->type() == QEvent::MouseButtonRelease) mouseOnList_ = false;
    return QWidget::eventFilter(watched, e);
  }
  if (watched == list_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Delete) {
      deleteSelected();
      return true;
    }
    // Arrow keys can carry the keypad modifier, on macOS for instance, so it is masked out before
    // the test for Ctrl alone.
    if (k->key() == Qt::Key_Left && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      copyImage();
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonPress) {
    if (watched == picExisting_) {
      browseAlternatives();
      return true;
    }
    if (watched == labelClickHere_) {
      setImageEditor();
      return true;
    }
    if (watched == textCopyFolder_) {
      setAdditionalCopyFolder();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// Stores the settings that are not written when they change; the additional folder and the image
// editor were stored when they were chosen.
void frmCompare::closeEvent(QCloseEvent* e) {
  writeIni("NoResizeImageLeft", noResizeLeft_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  writeIni("NoResizeImageRight", noResizeRight_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  writeIni("LastFolder", sourcePath_);
  writeIni("CheckAlsoCopy", alsoCopy_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  if (dropBox_) dropBox_->close();
  if (QWidget* main = mainWindow().widget()) main->activateWindow();
  e->accept();
}
