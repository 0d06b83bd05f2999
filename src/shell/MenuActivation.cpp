#include "shell/MenuActivation.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

namespace {

// An item whose choice runs a command: not a separator or a submenu.
bool isCommandItem(const QAction* a) { return a && a->isEnabled() && a->isVisible() && !a->isSeparator() && !a->menu(); }

// The item a key in the open menu chooses, or nullptr when the key chooses none.
QAction* itemChosenByKey(QMenu* menu, const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return menu->activeAction();
    case Qt::Key_Space:
      return menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu) ? menu->activeAction()
                                                                                          : nullptr;
    default: break;
  }
  // An access key chooses the one item it names (several: Qt moves between them).
  const Qt::KeyboardModifiers mods = key->modifiers();
  if ((mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier) || key->text().size() != 1)
    return nullptr;
  if (menu->style()->styleHint(QStyle::SH_Menu_KeyboardSearch, nullptr, menu) && mods == Qt::NoModifier) return nullptr;
  const QChar c = key->text().at(0).toUpper();
  QAction* named = nullptr;
  int count = 0;
  for (QAction* a : menu->actions()) {
    if (!a->isEnabled() || a->isSeparator() || menu->actionGeometry(a).isNull()) continue;
    const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
    if (!mnemonic.isEmpty() && (mnemonic[0].toCombined() & 0xffff) == int(c.unicode())) {
      named = a;
      ++count;
    }
  }
  return count == 1 ? named : nullptr;
}

class ChoiceAfterActivation : public QObject {
 public:
  explicit ChoiceAfterActivation(QMenu* menu) : QObject(menu) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || delivering_) return false;
    QAction* chosen = nullptr;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        pressed_ = menu->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
        return false;
      case QEvent::MouseButtonRelease: {
        const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (pressed_ && menu->actionAt(at) == menu->activeAction()) chosen = menu->activeAction();
        pressed_ = false;
        break;
      }
      case QEvent::KeyPress: chosen = itemChosenByKey(menu, static_cast<QKeyEvent*>(e)); break;
      default: return false;
    }
    if (!isCommandItem(chosen)) return false;
    // The menu handles the choice as always (it closes itself and the menus
    // above it) while the item's signals are held; then the item triggers.
    QPointer<QAction> item(chosen);
    QPointer<QMenu> guard(menu);
    const bool wasChecked = chosen->isChecked();
    const bool wasBlocked = chosen->blockSignals(true);
    delivering_ = true;
    QCoreApplication::sendEvent(menu, e);
    delivering_ = false;
    if (!item) return true;
    item->blockSignals(wasBlocked);
    // A checkable item changed its mark already: the trigger below changes it.
    if (item->isChecked() != wasChecked) {
      const bool held = item->blockSignals(true);
      item->setChecked(wasChecked);
      item->blockSignals(held);
    }
    if (!guard || !guard->isVisible()) TriggerAfterActivation(item);
    return true;
  }

 private:
  bool delivering_ = false;
  bool pressed_ = false;
};

}  // namespace

void TriggerAfterActivation(QAction* item) {
  if (!item) return;
  QPointer<QAction> guarded(item);
  QMetaObject::invokeMethod(
      item,
      [guarded] {
        if (guarded && guarded->isEnabled()) guarded->trigger();
      },
      Qt::QueuedConnection);
}

void ChooseMenuItemsAfterActivation(QMenu* menu) {
  if (menu) menu->installEventFilter(new ChoiceAfterActivation(menu));
}
