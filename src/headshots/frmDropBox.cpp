/*
 * Turns a drop into a stored headshot. The drag handlers accept text or addresses, dropEvent
 * reduces the payload to a source string and queues handleDrop, and DropData enters the same path
 * directly. handleDrop asks for a name, takes the target folder from the compare window, stores
 * the image there and has that window reload its list. Since the waits can outlast this window,
 * its members are touched again only after a check that it still exists.
 */
#include "headshots/frmDropBox.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>

#include "core/Files.h"
#include "core/Name.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "headshots/HeadshotCommands.h"
#include "headshots/HeadshotStore.h"
#include "headshots/WizardWork.h"
#include "headshots/frmCompare.h"
#include "platform/Prompts.h"
#include "shell/Twips.h"

frmDropBox::frmDropBox(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmDropBox"));
  setWindowTitle(Translate(QStringLiteral("Drop Box")));
  setAcceptDrops(true);
  label_ = new QLabel(QStringLiteral("Drag and Drop here"), this);
  label_->setObjectName(QStringLiteral("labelDropHere"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  resize(PixelsFromTwips(2130), PixelsFromTwips(1725));
}

void frmDropBox::resizeEvent(QResizeEvent*) { label_->setGeometry(rect()); }

void frmDropBox::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasText() || e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void frmDropBox::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasText() || e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void frmDropBox::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  // Handled once the drop has ended: the name question and the fetch wait in
  // event loops of their own.
  const QString source = DroppedImageSource(e->mimeData());
  // The string is taken out before queuing because the mime data belongs to the drag and need not
  // outlive this event. With this as context, Qt discards the call if the window is destroyed
  // first.
  QMetaObject::invokeMethod(this, [this, source] { handleDrop(source); }, Qt::QueuedConnection);
}

void frmDropBox::DropData(const QMimeData* data) { handleDrop(DroppedImageSource(data)); }

void frmDropBox::handleDrop(const QString& source) {
  if (dropType_ != 0) return;
  if (busy_) {
    TraceLog(QStringLiteral("frmDropBox_OLEDragDrop: a drop is still being stored"), TraceLevel::Info);
    return;
  }
  // Turns away a second drop that arrives while the first one waits. The early returns below leave
  // it set only when the object holding it is already gone.
  busy_ = true;
  // The window may be closed (and deleted) while the question or the fetch waits.
  const QPointer<frmDropBox> self(this);
  try {
    const std::optional<QString> answer =
        prompts().inputText(Translate(QStringLiteral("Please enter name of person")),
                            Translate(QStringLiteral("CreditName")), DropNameSuggestion(source), false, this);
    if (!self) return;
    // A cancelled question (no value) and an empty name both end the drop without storing
    // anything.
    if (answer && !answer->isEmpty()) {
      frmCompare* wizard = CompareWindow();
      const QString folder = wizard ? wizard->SourcePath() : QString();
      if (folder.isEmpty()) {
        prompts().message(Translate(QStringLiteral("Please set source path to download the headshot into")),
                          MsgButtons::OK, MsgIcon::None, QString(), std::nullopt, this);
        if (!self) return;
      } else {
        QString error;
        const QString stored = StoreImageFile(source, GetCommonName(*answer, 0), folder, &error);
        // The compare window is looked up again, as it may have closed during the fetch. This
        // comes before the self check so that the list is refreshed even if the drop box itself is
        // gone.
        if (CompareWindow()) CompareWindow()->UpdateSourceImageList();
        if (!self) return;
        // Thrown to reach the handler below, which logs the text and shows it.
        if (stored.isEmpty() && !error.isEmpty()) throw FileError(error);
      }
    }
  } catch (const std::exception& e) {
    const QString text = QString::fromStdString(e.what());
    TraceLog(QStringLiteral("frmDropBox_OLEDragDrop: ") + text, TraceLevel::Error);
    if (!self) return;
    prompts().message(text, MsgButtons::OK, MsgIcon::Exclamation, Translate(QStringLiteral("An error occurred")),
                      std::nullopt, this);
    if (!self) return;
  }
  busy_ = false;
}
