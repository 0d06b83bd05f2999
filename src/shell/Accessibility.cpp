#include "shell/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

namespace {
QString withoutMnemonics(QString text) {
  // "&&" stands for one "&"; a single "&" marks the access key.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// A window made of a plain widget: Qt reports it as a client area ("filler").
class AccessibleWindow : public QAccessibleWidget {
 public:
  explicit AccessibleWindow(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
};

// One tab of a tab strip, addressed by its index as Qt's own tab interface does.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleTab(QTabBar* bar, int index) : bar_(bar), index_(index) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = bar_->currentIndex() == index_;
    s.focusable = bar_->focusPolicy() != Qt::NoFocus;
    s.focused = s.selected && bar_->hasFocus();
    s.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
    s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
    s.offscreen = !bar_->rect().intersects(bar_->tabRect(index_));
    return s;
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = bar_->tabRect(index_);
    return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    switch (t) {
      case QAccessible::Name: {
        const QString name = bar_->accessibleTabName(index_);
        return name.isEmpty() ? withoutMnemonics(bar_->tabText(index_)) : name;
      }
      case QAccessible::Description: return bar_->tabToolTip(index_);
      default: return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid() && bar_->isTabEnabled(index_)) bar_->setCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  int index() const { return index_; }

 private:
  QPointer<QTabBar> bar_;
  int index_;
};

// A tab strip: its tabs first, then its own buttons (the scroll arrows).
class AccessibleTabBar : public QAccessibleWidget {
 public:
  explicit AccessibleTabBar(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~AccessibleTabBar() override {
    for (QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return bar()->count() + buttons().size(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index < bar()->count()) {
      auto it = tabs_.constFind(index);
      if (it == tabs_.constEnd()) it = tabs_.insert(index, QAccessible::registerAccessibleInterface(new AccessibleTab(bar(), index)));
      return QAccessible::accessibleInterface(*it);
    }
    const QList<QAbstractButton*> b = buttons();
    index -= bar()->count();
    return index < b.size() ? QAccessible::queryAccessibleInterface(b[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c) return -1;
    if (!c->object()) {
      for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == c) return it.key() < bar()->count() ? it.key() : -1;
      return -1;
    }
    const int i = buttons().indexOf(qobject_cast<QAbstractButton*>(c->object()));
    return i < 0 ? -1 : bar()->count() + i;
  }

 private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
  QList<QAbstractButton*> buttons() const { return bar()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly); }
  mutable QHash<int, QAccessible::Id> tabs_;
};

// A popup menu that no menu bar or menu holds: the right-click popups.
bool isFreePopup(QWidget* w) {
  auto* menu = qobject_cast<QMenu*>(w);
  return menu && menu->isVisible() && menu->menuAction()->associatedObjects().isEmpty();
}

// The application: its windows as Qt lists them, then the open free popups.
class AccessibleApplication : public QAccessibleApplication {
 public:
  int childCount() const override { return QAccessibleApplication::childCount() + popups().size(); }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QWidget*> p = popups();
    index -= windows;
    return index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    const int i = QAccessibleApplication::indexOfChild(c);
    if (i >= 0 || !c) return i;
    const int p = popups().indexOf(qobject_cast<QWidget*>(c->object()));
    return p < 0 ? -1 : QAccessibleApplication::childCount() + p;
  }

 private:
  static QList<QWidget*> popups() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (isFreePopup(w)) out << w;
    return out;
  }
};

bool isPlainWindow(QWidget* w) {
  if (!w->isWindow() || qobject_cast<QDialog*>(w) || qobject_cast<QMainWindow*>(w) || qobject_cast<QMenu*>(w))
    return false;
  // Qt's own controls are windows only until a layout takes them: a label or
  // a check box made without a parent is asked for when its text is set, and
  // the answer is kept for good, so it keeps Qt's own interface.
  if (QByteArrayView(w->metaObject()->className()).startsWith("Q")) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen: return true;
    default: return false;
  }
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (object == qApp) return className == QLatin1String(qApp->metaObject()->className()) ? new AccessibleApplication : nullptr;
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  // Asked first with the object's own class: a window of the program's own making.
  if (className == QLatin1String(object->metaObject()->className()) && isPlainWindow(w)) return new AccessibleWindow(w);
  if (className == QLatin1String("QTabBar")) return new AccessibleTabBar(static_cast<QTabBar*>(w));
  return nullptr;
}
}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(factory);
}
