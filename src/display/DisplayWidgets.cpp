/*
 * Adapts standard Qt controls to panes that show values instead of editing them. ClickLabel turns
 * mouse events into signals and accepts them, so they do not travel on to the parent widget.
 * LinkLabel adds the link look and keeps the target, but leaves opening it to the receiver of the
 * click.
 */
#include "display/DisplayWidgets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTreeWidget>

#include "core/MainWindowHooks.h"

#include "display/DisplayText.h"
#include "platform/Prompts.h"
#include "shell/Hyperlink.h"

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ClickLabel::mousePressEvent(QMouseEvent* e) {
  Q_EMIT pressed(e->button());
  e->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  Q_EMIT released(e->button());
  e->accept();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
  Q_EMIT doubleClicked();
  e->accept();
}

// The leading :: picks the shell's function, which the member of the same name would otherwise
// hide.
LinkLabel::LinkLabel(QWidget* parent) : ClickLabel(parent) { ::InitHyperlink(this, QString(), QString()); }

void LinkLabel::InitHyperlink(const QString& caption, const QString& target) {
  // The link look and hover of the shell; the click stays with the pane, which decides what opens.
  ::InitHyperlink(this, caption, QString());
  target_ = target;
  setToolTip(PlainToolTip(target));
}

bool OpenHyperlink(const QString& target) { return OpenLink(target.trimmed()); }

void DisplayCheckBox::mousePressEvent(QMouseEvent* e) { e->accept(); }
void DisplayCheckBox::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
// Ignored keys go on to the parent, so Space does not toggle the box and the pane can still act on
// keys.
void DisplayCheckBox::keyPressEvent(QKeyEvent* e) { e->ignore(); }

QString PlainToolTip(const QString& text) {
  // The "<qt>" wrapper makes Qt read the escaped text as rich text, so "<b>" appears literally and
  // not as "&lt;b&gt;".
  return Qt::mightBeRichText(text) ? QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>") : text;
}

bool CtrlAloneHeld() {
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  return prompts().ctrlHeld() && !(mods & (Qt::ShiftModifier | Qt::AltModifier));
}

namespace {
class CopyKeyFilter : public QObject {
 public:
  // The list owns its filter, so list_ stays valid as long as the filter exists.
  explicit CopyKeyFilter(QTreeWidget* list) : QObject(list), list_(list) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_C && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        mainWindow().CopyListViewToClipboard(list_);
        return true;
      }
    }
    return false;
  }

 private:
  QTreeWidget* list_;
};
}  // namespace

void InstallListCopyKey(QTreeWidget* list) { list->installEventFilter(new CopyKeyFilter(list)); }
