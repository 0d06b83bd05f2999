/*
 * Lists the jpg files of the global HeadshotFolder that match pattern_, previews the clicked one
 * and runs file operations on them. A letter click or a filter edit replaces pattern_ and calls
 * RefreshList, while a click on an image goes to LoadImage, which also works out the primary file
 * name that makePrimary later uses. Operations that delete or rename work on disk first and then
 * re-read the list. File paths are made by plain concatenation, so HeadshotFolder has to end with
 * a separator.
 */
#include "headshots/frmManageHeadshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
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
#include "headshots/HeadshotTools.h"
#include "headshots/WizardWork.h"
#include "platform/Prompts.h"
#include "shell/CoverPicture.h"
#include "shell/Twips.h"

namespace {
// Settings are read and written under this exact text; with another spelling, values already saved
// would no longer be found.
const QString kManageHeadshotsSection = QStringLiteral("HeadhotWizard");
// Becomes null by itself when the window is deleted on close, which is how ShowManageHeadshots
// knows to make a new one.
QPointer<frmManageHeadshots> theManager;
// In twips. The constructor and LoadImage both use this size for the picture box.
constexpr double kManagerPictureWidth = 4000, kManagerPictureHeight = 5055;
}  // namespace

QStringList HeadshotFolderImages(const QString& folder, const QString& pattern) {
  // An empty path would make QDir list the current directory.
  if (folder.isEmpty()) return {};
  return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

// With "smi" this gives "smi*.jpg", or "*smi*.jpg" for a substring; an empty text matches every
// jpg. Wildcards typed by the user keep their meaning, since the text goes in unescaped.
QString HeadshotFilterPattern(const QString& text, bool substring) {
  return (substring ? QStringLiteral("*") : QString()) + text + QStringLiteral("*.jpg");
}

frmManageHeadshots* ManageHeadshotsWindow() { return theManager.data(); }

// The owner counts only when a window is created; a window already open keeps the one it has.
frmManageHeadshots* ShowManageHeadshots(QWidget* owner) {
  if (!theManager) {
    theManager = new frmManageHeadshots(owner);
    theManager->setAttribute(Qt::WA_DeleteOnClose);
  }
  theManager->show();
  theManager->raise();
  theManager->activateWindow();
  return theManager;
}

frmManageHeadshots::frmManageHeadshots(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  setObjectName(QStringLiteral("frmManageHeadshots"));
  setWindowTitle(QStringLiteral("Manage Headshots"));
  setFixedSize(PixelsFromTwips(12300), PixelsFromTwips(6900));

  letters_ = new QListWidget(this);
  letters_->setAccessibleName(tr_("Initials"));
  SetTwipsGeometry(letters_, 120, 120, 700, 6600);
  letters_->addItem(QStringLiteral("*"));
  for (char c = 'A'; c <= 'Z'; ++c) letters_->addItem(QString(QLatin1Char(c)));
  labelFilter_ = new QLabel(tr_("Filter"), this);
  SetTwipsGeometry(labelFilter_, 960, 150, 700, 285);
  filter_ = new QLineEdit(this);
  labelFilter_->setBuddy(filter_);
  SetTwipsGeometry(filter_, 1700, 120, 2000, 330);
  substring_ = new QCheckBox(tr_("Substring"), this);
  SetTwipsGeometry(substring_, 960, 500, 2740, 300);
  list_ = new QListWidget(this);
  list_->setAccessibleName(tr_("Headshots"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetTwipsGeometry(list_, 960, 880, 2740, 5500);
  // Lets eventFilter see the Delete key while the list has the focus.
  list_->installEventFilter(this);
  count_ = new QLabel(this);
  SetTwipsGeometry(count_, 960, 6450, 2740, 285);

  labelExisting_ = new QLabel(tr_("Existing Headshot in Headshot Folder"), this);
  SetTwipsGeometry(labelExisting_, 3900, 120, 4200, 285);
  picture_ = new QLabel(this);
  picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  picture_->setFrameShape(QFrame::Box);
  SetTwipsGeometry(picture_, 3900, 500, kManagerPictureWidth, kManagerPictureHeight);
  size_ = new QLabel(this);
  SetTwipsGeometry(size_, 3900, 5650, 4000, 285);
  noResize_ = new QCheckBox(tr_("Do not resize"), this);
  SetTwipsGeometry(noResize_, 3900, 6000, 4000, 300);

  double top = 500;
  // Stacks the buttons through top, captured by reference: 450 high at steps of 560, so they start
  // at 500, 1060, 1620 and so on. The order of the calls below is therefore the order on screen.
  auto button = [&](const char* caption) {
    auto* b = new QPushButton(tr_(caption), this);
    SetTwipsGeometry(b, 8100, top, 4080, 450);
    top += 560;
    return b;
  };
  cbMakePrimary_ = button("Make Primary");
  cbRemoveDuplicates_ = button("Remove Duplicates");
  cbRemoveTrailingSpaces_ = button("Remove Trailing Spaces");
  cbRenameAliase_ = button("Rename Aliases to Common Names");
  cbRenameAlternatives_ = button("Rename Alternatives (name1->name_1)");
  cbExit_ = new QPushButton(tr_("Exit"), this);
  SetTwipsGeometry(cbExit_, 8100, 6300, 4080, 450);
  // Stays off until LoadImage is given a file name with an underscore.
  cbMakePrimary_->setEnabled(false);

  // Letter and filter text share pattern_, so whichever was used last decides the list. "A" gives
  // "A*.jpg", and "*" gives "**.jpg", which matches all names.
  connect(letters_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    pattern_ = item->text() + QStringLiteral("*.jpg");
    RefreshList();
  });
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    pattern_ = HeadshotFilterPattern(text, substring_->isChecked());
    RefreshList();
  });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    list_->setToolTip(item->text());
    LoadImage(HeadshotFolder + item->text());
  });
  connect(cbMakePrimary_, &QPushButton::clicked, this, [this] { makePrimary(); });
  connect(cbRemoveDuplicates_, &QPushButton::clicked, this, [this] { removeDuplicates(); });
  connect(cbRemoveTrailingSpaces_, &QPushButton::clicked, this, [this] { runRenameTool(&RemoveTrailingSpaces); });
  connect(cbRenameAliase_, &QPushButton::clicked, this, [this] { runRenameTool(&RenameAlias); });
  connect(cbRenameAlternatives_, &QPushButton::clicked, this, [this] { runRenameTool(&RenameAlternatives); });
  connect(cbExit_, &QPushButton::clicked, this, [this] { close(); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // F5 works while the focus is on this window or one of its children, not elsewhere in the
  // program.
  f5->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f5, &QShortcut::activated, this, [this] {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RefreshList();
    QApplication::restoreOverrideCursor();
  });

  noResize_->setChecked(GetINIString(kManageHeadshotsSection, QStringLiteral("NoResizeImageLeft"), QStringLiteral("1"), SettingsFile).toInt() != 0);
  // pattern_ still has its initial "*.jpg" here, so the first list shows all images.
  if (!HeadshotFolder.isEmpty() && QFileInfo(HeadshotFolder).isDir()) RefreshList();
  bool ok = false;
  // A value that can't be read as a boolean counts as True. The result is written back at once, so
  // the key exists afterwards in the -1 or 0 form.
  askOnDelete_ = ToBoolean(GetINIString(kManageHeadshotsSection, QStringLiteral("AskOnDelete"), QStringLiteral("True"), SettingsFile), &ok);
  if (!ok) askOnDelete_ = true;
  WriteINIString(kManageHeadshotsSection, QStringLiteral("AskOnDelete"), askOnDelete_ ? QStringLiteral("-1") : QStringLiteral("0"), SettingsFile);
}

void frmManageHeadshots::RefreshList() {
  list_->clear();
  list_->addItems(HeadshotFolderImages(HeadshotFolder, pattern_));
  count_->setText(ImageCountText(list_->count()));
}

// Updates the primary name and the button before reading the image, so both follow the file name
// even when the image can't be read; in that case the picture and size text are left alone.
void frmManageHeadshots::LoadImage(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  primaryFileName_ = name;
  if (name.contains(QLatin1Char('_'))) {
    // Everything from the first underscore on is dropped: "name_1.jpg" and "name_1_b.jpg" both
    // lead to "name.jpg".
    primaryFileName_ = name.section(QLatin1Char('_'), 0, 0) + QStringLiteral(".jpg");
    cbMakePrimary_->setEnabled(true);
  } else {
    cbMakePrimary_->setEnabled(false);
  }
  const QImage image = file.isEmpty() ? QImage() : ReadImageFile(file);
  if (image.isNull()) return;
  // Gives the label its full box again before each picture, so that fitting starts from the same
  // size. Its position is kept, converted from pixels because SetTwipsGeometry takes twips.
  SetTwipsGeometry(picture_, TwipsFromPixels(picture_->x()), TwipsFromPixels(picture_->y()), kManagerPictureWidth, kManagerPictureHeight);
  PutPicture(picture_, image);
  size_->setText(ImageSizeText(image.size(), QFileInfo(file).size(), DecimalSeparator));
  if (!noResize_->isChecked()) FitPicture(picture_, true);
}

// Needs a current row whose file still exists, but then deletes all selected rows, not just the
// current one.
void frmManageHeadshots::deleteSelected() {
  const QListWidgetItem* current = list_->currentItem();
  if (!current || !QFileInfo(HeadshotFolder + current->text()).isFile()) return;
  if (askOnDelete_ && prompts().message(tr_("Delete all selected images?"), MsgButtons::YesNo, MsgIcon::Question,
                                        tr_("Delete Images"), std::nullopt, this) != MsgResult::Yes)
    return;
  int lowest = 0;
  QStringList failedFiles;
  // Only files are deleted here; the rows stay until RefreshList, so the indexes hold throughout.
  // Going upwards leaves the topmost deleted row in lowest: with rows 2, 4 and 5 deleted it ends
  // as 2. Prepending puts the failures back in list order.
  for (int i = list_->count() - 1; i >= 0; --i) {
    if (!list_->item(i)->isSelected()) continue;
    if (DeleteFile(HeadshotFolder + list_->item(i)->text()))
      lowest = i;
    else
      failedFiles.prepend(list_->item(i)->text());
  }
  RefreshList();
  // The row number now belongs to the image that followed the deleted one. If the deleted rows
  // were the last ones, say 4 and 5 of six, lowest is 4 with four rows left, and no row is set.
  if (lowest < list_->count()) {
    list_->setCurrentRow(lowest);
  }
  if (!failedFiles.isEmpty())
    prompts().message(tr_("These images could not be deleted:") + QStringLiteral("\r\n") + failedFiles.join(QStringLiteral("\r\n")),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Delete Images"), std::nullopt, this);
}

void frmManageHeadshots::makePrimary() {
  const QListWidgetItem* current = list_->currentItem();
  if (!current) return;
  const QString alternative = HeadshotFolder + current->text();
  const QString primary = HeadshotFolder + primaryFileName_;
  // An exchange needs both files, so without a primary the alternative is left under its own name.
  if (!QFileInfo(primary).isFile()) {
    prompts().message(tr_("There is no primary headshot") + QStringLiteral(" ") + primaryFileName_ +
                          QStringLiteral("; ") + tr_("nothing was changed."),
                      MsgButtons::OK, MsgIcon::Exclamation, tr_("Make Primary"), std::nullopt, this);
    return;
  }
  if (!SwapHeadshotFiles(primary, alternative)) {
    prompts().message(tr_("The images could not be exchanged."), MsgButtons::OK, MsgIcon::Exclamation, tr_("Make Primary"),
                      std::nullopt, this);
    return;
  }
  // The two names stay and their contents change places, so the list needs no refresh. Reloading
  // the alternative now shows the former primary image.
  LoadImage(alternative);
}

void frmManageHeadshots::removeDuplicates() {
  if (HeadshotFolder.isEmpty()) return;
  const QPointer<frmManageHeadshots> self(this);
  // Keeps the user from starting another operation here while this one runs. It is undone only
  // after the check that the window still exists.
  setEnabled(false);
  const DuplicateResult r = RemoveDuplicateHeadshots(HeadshotFolder);
  if (!self) return;
  setEnabled(true);
  // A stopped run leaves the list as it was, but failures and kept files are still reported.
  if (!r.stopped) RefreshList();
  ReportFileFailures(r.failed, this);
  ReportKeptFiles(r.kept, this);
}

// Takes any callable that accepts the folder and returns a RenameResult. The definition can live
// in this source file because the method is private and is instantiated only by the button
// handlers above.
template <typename Tool>
void frmManageHeadshots::runRenameTool(Tool tool) {
  if (HeadshotFolder.isEmpty()) return;
  const QPointer<frmManageHeadshots> self(this);
  const RenameResult r = tool(HeadshotFolder);
  if (!self) return;
  RefreshList();
  ReportRenameFailures(r, this);
}

bool frmManageHeadshots::eventFilter(QObject* watched, QEvent* e) {
  if (watched == list_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    deleteSelected();
    // Consumes the key so that the list doesn't handle it too. The filter sits on list_ alone, so
    // Delete still edits text in the filter box.
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

// The resize choice is saved only here, on closing. Once the event is accepted, a window made by
// ShowManageHeadshots is deleted, because it has WA_DeleteOnClose set.
void frmManageHeadshots::closeEvent(QCloseEvent* e) {
  WriteINIString(kManageHeadshotsSection, QStringLiteral("NoResizeImageLeft"), noResize_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                 SettingsFile);
  if (QWidget* main = mainWindow().widget()) main->activateWindow();
  e->accept();
}
