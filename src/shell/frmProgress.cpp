#include "shell/frmProgress.h"

#include "core/LongJob.h"
#include "core/ValueHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "core/Files.h"
#include "core/Globals.h"
#include "database/DbInfo.h"
#include "shell/ScreenReaderBus.h"
#include "shell/ShellText.h"
#include "shell/Twips.h"

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int PumpIntervalMs = 50;

// A test of the built program (tests/screenreader) acts on a job while it
// runs, at a step it chooses: TRV_TEST_HOLD_STEP names a file, and while that
// file holds the caption of the step the window shows, the job waits at its
// pump, answering the user and the screen reader as a pump does, until the
// file goes or the job is stopped. So a job whose length nothing else the
// test controls can set (a dump reads plain tables as fast as the machine
// goes) lasts as long as the test needs. Without the variable nothing is read
// and nothing waits.
const QString& testHoldFile() {
  static const QString file = qEnvironmentVariable("TRV_TEST_HOLD_STEP");
  return file;
}

QString heldStep() {
  // Read as any file a path names: a regular file only, so that nothing
  // else there can keep the job waiting.
  const std::optional<QByteArray> bytes = ReadRegularFile(testHoldFile());
  return bytes ? QString::fromUtf8(*bytes) : QString();
}
}  // namespace

frmProgress::frmProgress(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags((windowFlags() | Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowMinMaxButtonsHint);
  setModal(false);
  labelProgress_ = new QLabel(this);
  labelProgress_->setTextFormat(Qt::PlainText);
  labelProgress_->setObjectName(QStringLiteral("labelProgress"));
  labelProgress_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTwipsGeometry(labelProgress_, 3960, 0, 2535, 255);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setTextVisible(false);
  progress_->setAccessibleName(ShellTranslate(QStringLiteral("Progress")));
  progress_->setRange(0, 100);
  SetTwipsGeometry(progress_, 120, 240, 6375, 375);
  treeDetails_ = new QTreeWidget(this);
  treeDetails_->setObjectName(QStringLiteral("treeDetails"));
  treeDetails_->setHeaderHidden(true);
  treeDetails_->setAccessibleName(ShellTranslate(QStringLiteral("Steps")));
  treeDetails_->setHeaderLabels({treeDetails_->accessibleName()});
  treeDetails_->setUniformRowHeights(true);
  SetTwipsGeometry(treeDetails_, 45, 960, 6495, 3975);
  chkClose_ = new QCheckBox(this);
  chkClose_->setObjectName(QStringLiteral("chkCloseWhenFinished"));
  SetTwipsGeometry(chkClose_, 120, 5040, 3015, 255);
  cbClose_ = new QPushButton(this);
  cbClose_->setObjectName(QStringLiteral("cbClose"));
  SetTwipsGeometry(cbClose_, 5040, 5040, 1455, 375);
  connect(cbClose_, &QPushButton::clicked, this, &QDialog::close);
  setFixedWidth(PixelsFromTwips(6615));
  ShowDetails(false);
}

frmProgress::~frmProgress() {
  if (defaultProgress() == this) setDefaultProgress(nullptr);
  if (&::progress() == this) setProgress(nullptr);
}

void frmProgress::Show(const QString& caption, bool details) {
  chkClose_->setText(ShellTranslate(QStringLiteral("Close Window When Finished")));
  cbClose_->setText(ShellTranslate(QStringLiteral("Close")));
  cbClose_->hide();
  progress_->setValue(0);
  ResetProgressAborted();
  labelProgress_->clear();
  currentStep_ = currentSubStep_ = nullptr;
  ShowDetails(false);
  keyCounter_ = 0;
  treeDetails_->clear();
  usedKeys_.clear();
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Progress") : caption);
  holdAsked_ = false;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    move(a.center() - QPoint(width() / 2, height() / 2));
  }
  setProgress(this);
  show();
  ShowDetails(details);
  sincePump_.start();
  QApplication::processEvents();
}

void frmProgress::ShowDetails(bool show) {
  detailsShown_ = show;
  treeDetails_->setVisible(show);
  chkClose_->setVisible(show);
  if (show) chkClose_->setChecked(ReadDbInfo(QStringLiteral("ProgressWindowAutoClose"), QStringLiteral("0")).toInt() == 1);
  setFixedHeight(PixelsFromTwips(show ? 5925 : 1035));
}

QString frmProgress::NewNodeKey() { return QStringLiteral("K") + QString::number(keyCounter_++); }

bool frmProgress::keyInUse(const QString& key) const { return usedKeys_.contains(key); }

QString frmProgress::NodeKey(const QTreeWidgetItem* node) { return node ? node->data(0, KeyRole).toString() : QString(); }

void frmProgress::AddInfo(const QString& text, const QString& key) {
  if (!detailsShown_) return;
  ItemDone();
  QString k = key;
  if (k.isEmpty() || keyInUse(k)) k = NewNodeKey();
  // A step shows a shortened text: laying out and painting a huge one (a
  // title of megabytes) would cost more than the whole work it reports.
  auto* node = new QTreeWidgetItem(treeDetails_, QStringList(ShortenedText(text)));
  node->setData(0, KeyRole, k);
  usedKeys_.insert(k);
  node->setCheckState(0, Qt::Unchecked);
  currentStep_ = node;
  currentSubStep_ = nullptr;
  Pump();
}

void frmProgress::ItemDone() {
  if (!detailsShown_ || !isVisible()) return;
  SubItemDone();
  if (currentStep_) {
    currentStep_->setCheckState(0, Qt::Checked);
    if (currentStep_->childCount() > 0) currentStep_->setExpanded(false);
  }
}

void frmProgress::ItemFailed() {
  if (!detailsShown_ || !isVisible() || !currentStep_) return;
  SubItemDone();
  currentStep_->setText(0, currentStep_->text(0) + QStringLiteral(" - ") + ShellTranslate(QStringLiteral("failed")));
  currentStep_->setCheckState(0, Qt::Unchecked);
  currentStep_->setForeground(0, QColor(192, 0, 0));
  // The next step does not tick it.
  currentStep_ = nullptr;
  currentSubStep_ = nullptr;
  Pump();
}

void frmProgress::SubItemDone() {
  if (!detailsShown_ || !isVisible()) return;
  if (currentSubStep_) currentSubStep_->setCheckState(0, Qt::Checked);
}

void frmProgress::AddSubInfo(const QString& text) {
  if (!detailsShown_) return;
  SubItemDone();
  if (!currentStep_) return;
  auto* node = new QTreeWidgetItem(currentStep_, QStringList(ShortenedText(text)));
  node->setCheckState(0, Qt::Unchecked);
  if (!currentStep_->isExpanded()) currentStep_->setExpanded(true);
  currentSubStep_ = node;
  Pump();
}

void frmProgress::SetMax(int max) { progress_->setMaximum(std::max(0, max)); }
void frmProgress::SetValue(int value) {
  progress_->setValue(std::clamp(value, progress_->minimum(), progress_->maximum()));
  // Over a range wider than the bar has pixels, the bar itself decides that
  // no step is worth a repaint and stands still; the next Pump() paints it.
  progress_->update();
}
int frmProgress::Value() const { return progress_->value(); }
void frmProgress::SetLabel(const QString& text) { labelProgress_->setText(text); }

void frmProgress::SetCaption(const QString& caption) {
  setWindowTitle(caption);
  holdAsked_ = false;
}

void frmProgress::holdWhileATestAsks() {
  if (holdAsked_) return;
  holdAsked_ = true;
  if (testHoldFile().isEmpty()) return;
  const QString step = windowTitle();
  while (!ProgressAborted && isVisible() && heldStep() == step) WaitForEventsUpTo(20);
}

void frmProgress::Pump() {
  holdWhileATestAsks();
  // Repainting for every item would slow a long loop down many times over.
  if (sincePump_.isValid() && sincePump_.elapsed() < PumpIntervalMs) return;
  sincePump_.restart();
  // The newest step comes into view; scrolling lays the whole tree out, so it
  // happens here, as often as the window is repainted, not for every step.
  QTreeWidgetItem* newest = currentSubStep_ ? currentSubStep_ : currentStep_;
  if (detailsShown_ && newest) treeDetails_->scrollToItem(newest);
  ProcessEventsAnsweringScreenReader();
}

void frmProgress::UnloadForm() {
  if (!isVisible()) return;
  AddInfo(ShellTranslate(QStringLiteral("Finished!")), QString());
  if (detailsShown_ && currentStep_) {
    currentStep_->setCheckState(0, Qt::Checked);
    treeDetails_->scrollToItem(currentStep_);
  }
  if (detailsShown_) {
    try {
      WriteDbInfo(QStringLiteral("ProgressWindowAutoClose"), chkClose_->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const DbError&) {
      // The window's own setting; the operation's result does not depend on it.
    }
    if (chkClose_->isChecked()) {
      close();
    } else {
      cbClose_->show();
      QApplication::processEvents();
    }
  } else {
    close();
  }
}

void frmProgress::finishClose() {
  ProgressAborted = true;
  detailsShown_ = false;
  treeDetails_->clear();
  usedKeys_.clear();
  currentStep_ = currentSubStep_ = nullptr;
  if (&::progress() == this) setProgress(nullptr);
}

void frmProgress::closeEvent(QCloseEvent* e) {
  finishClose();
  QDialog::closeEvent(e);
}

void frmProgress::reject() {
  finishClose();
  QDialog::reject();
}
