#include "display/DisplayWidgets.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTreeWidget>

#include "core/MainWindowHooks.h"

#include "display/DisplayText.h"
#include "platform/Prompts.h"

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

LinkLabel::LinkLabel(QWidget* parent) : ClickLabel(parent) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(57, 107, 165));
  setPalette(p);
  setCursor(Qt::PointingHandCursor);
}

void LinkLabel::InitHyperlink(const QString& caption, const QString& target) {
  setText(caption);
  target_ = target;
  setToolTip(PlainToolTip(target));
}

bool OpenHyperlink(const QString& target) {
  QString t = target.trimmed();
  if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) t.prepend(QStringLiteral("http://"));
  if (!IsWebAddress(t)) return false;
  return prompts().openUrl(t);
}

void DisplayCheckBox::mousePressEvent(QMouseEvent* e) { e->accept(); }
void DisplayCheckBox::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void DisplayCheckBox::keyPressEvent(QKeyEvent* e) { e->ignore(); }

QString PlainToolTip(const QString& text) {
  return Qt::mightBeRichText(text) ? QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>") : text;
}

bool CtrlAloneHeld() {
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  return prompts().ctrlHeld() && !(mods & (Qt::ShiftModifier | Qt::AltModifier));
}

namespace {
class CopyKeyFilter : public QObject {
 public:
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
