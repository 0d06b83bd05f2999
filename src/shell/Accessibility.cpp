#include "shell/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QHash>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTreeWidget>
#include <QWindow>

#include "core/Translate.h"
#include "shell/MenuActivation.h"
#include "shell/ScreenReaderBus.h"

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
  QString text(QAccessible::Text t) const override {
    // A bar without a name of its own reads with the name of the control that
    // holds it (a tab widget, the program's tab strip).
    QWidget* holder = bar()->parentWidget();
    if (t == QAccessible::Name && bar()->accessibleName().isEmpty() && holder &&
        (holder->inherits("QTabWidget") || holder->inherits("TabStrip")))
      return holder->accessibleName();
    return QAccessibleWidget::text(t);
  }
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

// One entry of a CheckList, addressed by its row: read with its text and its
// tick; Toggle ticks or unticks it (the list's handlers hear of it as of a
// Space), Press makes it the current, selected entry.
class AccessibleCheckEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleCheckEntry(QListWidget* list, int row) : list_(list), row_(row) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  bool isValid() const override { return list_ && row_ < list_->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessible::Role role() const override {
    return isValid() && checkable() ? QAccessible::CheckBox : QAccessible::ListItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const QListWidgetItem* item = list_->item(row_);
    s.checkable = checkable();
    s.checked = item->checkState() == Qt::Checked;
    s.selectable = true;
    s.selected = item->isSelected();
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->currentRow() == row_;
    s.disabled = !list_->isEnabled() || !(item->flags() & Qt::ItemIsEnabled);
    s.invisible = !list_->isVisible() || item->isHidden();
    s.offscreen = !list_->viewport()->rect().intersects(list_->visualItemRect(item));
    return s;
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QRect r = list_->visualItemRect(list_->item(row_));
    return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    if (t == QAccessible::Name) return list_->item(row_)->text();
    if (t == QAccessible::Description) return list_->item(row_)->toolTip();
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override {
    if (!isValid()) return {};
    return checkable() ? QStringList{toggleAction(), pressAction()} : QStringList{pressAction()};
  }
  void doAction(const QString& name) override {
    if (!isValid() || !list_->isEnabled()) return;
    QListWidgetItem* item = list_->item(row_);
    if (!(item->flags() & Qt::ItemIsEnabled)) return;
    if (name == toggleAction() && checkable())
      item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    else if (name == pressAction() || name == toggleAction())
      list_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool checkable() const { return list_->item(row_)->flags() & Qt::ItemIsUserCheckable; }
  QPointer<QListWidget> list_;
  int row_;
};

// A CheckList: its entries as check boxes (rows addressed by index, as the tabs are).
class AccessibleCheckList : public QAccessibleWidget {
 public:
  explicit AccessibleCheckList(QListWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~AccessibleCheckList() override {
    for (QAccessible::Id id : std::as_const(entries_)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return list()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= list()->count()) return nullptr;
    auto it = entries_.constFind(index);
    if (it == entries_.constEnd())
      it = entries_.insert(index, QAccessible::registerAccessibleInterface(new AccessibleCheckEntry(list(), index)));
    return QAccessible::accessibleInterface(*it);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
      if (QAccessible::accessibleInterface(it.value()) == c) return it.key() < list()->count() ? it.key() : -1;
    return -1;
  }

 private:
  QListWidget* list() const { return static_cast<QListWidget*>(widget()); }
  mutable QHash<int, QAccessible::Id> entries_;
};

constexpr char kRowsOpenOnPress[] = "trovalanRowsOpenOnPress";

// The shown columns of a list, in the order they are shown (logical indexes).
QList<int> shownColumns(const QTreeWidget* list) {
  QList<int> out;
  const QHeaderView* header = list->header();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (logical >= 0 && !header->isSectionHidden(logical)) out << logical;
  }
  return out;
}

// One header cell or one cell of a list whose rows open on a click, addressed
// by its place as shown: row -1 is the header. Press and Toggle on a cell
// make its row the current one and click it.
class AccessibleOpeningCell : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleOpeningCell(QTreeWidget* list, int row, int shownColumn) : list_(list), row_(row), shown_(shownColumn) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface && row_ >= 0 ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  bool isValid() const override {
    return list_ && shown_ < shownColumns(list_).size() && row_ < list_->topLevelItemCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.invisible = !list_->isVisible() || (row_ < 0 && list_->isHeaderHidden());
    if (row_ < 0) return s;
    const QTreeWidgetItem* item = list_->topLevelItem(row_);
    s.selectable = true;
    s.selected = item->isSelected();
    s.focusable = true;
    s.focused = list_->hasFocus() && list_->currentItem() == item;
    s.disabled = !list_->isEnabled() || !(item->flags() & Qt::ItemIsEnabled);
    s.offscreen = !list_->viewport()->rect().intersects(list_->visualItemRect(item));
    return s;
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    const QHeaderView* header = list_->header();
    const int x = header->sectionViewportPosition(column());
    const int w = header->sectionSize(column());
    if (row_ < 0) return QRect(header->mapToGlobal(QPoint(x, 0)), QSize(w, header->height()));
    const QRect r = list_->visualItemRect(list_->topLevelItem(row_));
    return QRect(list_->viewport()->mapToGlobal(QPoint(x, r.top())), QSize(w, r.height()));
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return QString();
    return row_ < 0 ? list_->headerItem()->text(column()) : list_->topLevelItem(row_)->text(column());
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override {
    return isValid() && row_ >= 0 ? QStringList{pressAction(), toggleAction()} : QStringList();
  }
  void doAction(const QString& name) override {
    if (!isValid() || row_ < 0 || !list_->isEnabled() || (name != pressAction() && name != toggleAction())) return;
    QTreeWidgetItem* item = list_->topLevelItem(row_);
    if (!(item->flags() & Qt::ItemIsEnabled)) return;
    list_->setCurrentItem(item, column(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit list_->itemClicked(item, column());
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  int column() const { return shownColumns(list_).value(shown_, 0); }
  QPointer<QTreeWidget> list_;
  int row_;
  int shown_;
};

// A list whose rows open on a click: its header cells, then the cells of its
// rows, in the order they are shown.
class AccessibleOpeningList : public QAccessibleWidget {
 public:
  explicit AccessibleOpeningList(QTreeWidget* list) : QAccessibleWidget(list, QAccessible::Tree) {}
  ~AccessibleOpeningList() override {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override {
    const int columns = int(shownColumns(list()).size());
    return columns * (list()->topLevelItemCount() + (list()->isHeaderHidden() ? 0 : 1));
  }
  QAccessibleInterface* child(int index) const override {
    const int columns = int(shownColumns(list()).size());
    if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
    const int row = index / columns - (list()->isHeaderHidden() ? 0 : 1);
    const int shown = index % columns;
    const quint64 key = (quint64(quint32(row + 1)) << 32) | quint32(shown);
    auto it = cells_.constFind(key);
    if (it == cells_.constEnd())
      it = cells_.insert(key, QAccessible::registerAccessibleInterface(new AccessibleOpeningCell(list(), row, shown)));
    return QAccessible::accessibleInterface(*it);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    const int columns = int(shownColumns(list()).size());
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
      if (QAccessible::accessibleInterface(it.value()) != c) continue;
      const int row = int(it.key() >> 32) - 1;
      const int shown = int(it.key() & 0xffffffffu);
      const int index = (row + (list()->isHeaderHidden() ? 0 : 1)) * columns + shown;
      return shown < columns && index >= 0 && index < childCount() ? index : -1;
    }
    return -1;
  }

 private:
  QTreeWidget* list() const { return static_cast<QTreeWidget*>(widget()); }
  mutable QHash<quint64, QAccessible::Id> cells_;
};

// The menu item (of a menu bar or a menu) that opens menu and that the user can see; null when none.
QAction* visibleItemOf(QMenu* menu) {
  QAction* action = menu->menuAction();
  if (!action->isVisible()) return nullptr;
  for (QObject* o : action->associatedObjects())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return action;
  return nullptr;
}

// A popup menu that no visible item of a menu bar or menu opens: the
// right-click popups (some of them hang under hidden items of the Tools menu).
bool isFreePopup(QWidget* w) {
  auto* menu = qobject_cast<QMenu*>(w);
  return menu && menu->isVisible() && !visibleItemOf(menu);
}

// The items of a menu bar or menu that the user can see: hidden items (the
// internal popup holders) are not read.
QList<QAction*> visibleActions(const QWidget* owner) {
  QList<QAction*> out;
  for (QAction* a : owner->actions())
    if (a->isVisible()) out << a;
  return out;
}

// One item of a menu bar or menu.
class AccessibleMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleMenuItem(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  bool isValid() const override { return owner_ && action_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.disabled = !action_->isEnabled();
    s.invisible = !owner_->isVisible();
    s.focusable = !action_->isSeparator();
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    s.hasPopup = action_->menu() != nullptr;
    QAction* active = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(owner_.data())) active = menu->activeAction();
    else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) active = bar->activeAction();
    s.focused = active == action_;
    return s;
  }
  QRect rect() const override {
    if (!isValid()) return QRect();
    QRect r;
    if (auto* menu = qobject_cast<QMenu*>(owner_.data())) r = menu->actionGeometry(action_);
    else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) r = bar->actionGeometry(action_);
    return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return QString();
    switch (t) {
      case QAccessible::Name: return withoutMnemonics(action_->text());
      case QAccessible::Description: return action_->toolTip() == withoutMnemonics(action_->text()) ? QString() : action_->toolTip();
      case QAccessible::Accelerator: return action_->shortcut().toString(QKeySequence::NativeText);
      default: return QString();
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_.data()); }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && action_ && action_->menu() ? QAccessible::queryAccessibleInterface(action_->menu()) : nullptr;
  }
  int childCount() const override { return action_ && action_->menu() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* c) const override {
    return c && action_ && action_->menu() && c->object() == action_->menu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override {
    if (!action_ || !action_->isEnabled() || action_->isSeparator()) return {};
    return {action_->menu() ? showMenuAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    if (!isValid() || !action_->isEnabled()) return;
    if (name == pressAction()) {
      // The press returns at once; the command runs right after it, so a
      // screen reader waits for no long job and can still choose Exit.
      TriggerAfterActivation(action_);
    } else if (name == showMenuAction()) {
      if (action_->menu() && action_->menu()->isVisible()) action_->menu()->hide();
      else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) bar->setActiveAction(action_);
      else if (auto* menu = qobject_cast<QMenu*>(owner_.data())) menu->setActiveAction(action_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> owner_;
  QPointer<QAction> action_;
};

// The interface of an item, made once per action (Qt's cache drops it with the action).
QAccessibleInterface* menuItemInterface(QWidget* owner, QAction* action) {
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(action);
  if (!item) {
    item = new AccessibleMenuItem(owner, action);
    QAccessible::registerAccessibleInterface(item);
  }
  return item;
}

// A menu bar or a menu: its visible items.
class AccessibleMenuContainer : public QAccessibleWidget {
 public:
  AccessibleMenuContainer(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
  int childCount() const override { return int(visibleActions(widget()).size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = visibleActions(widget());
    return index >= 0 && index < actions.size() ? menuItemInterface(widget(), actions[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    return c ? int(visibleActions(widget()).indexOf(qobject_cast<QAction*>(c->object()))) : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      if (auto* menu = qobject_cast<QMenu*>(widget())) return withoutMnemonics(menu->title());
      return Translate(QStringLiteral("Menu bar"));
    }
    return QAccessibleWidget::text(t);
  }
  QAccessibleInterface* parent() const override {
    // A menu opened from a visible item belongs to that item; a free popup to the application.
    if (auto* menu = qobject_cast<QMenu*>(widget())) {
      if (QAction* item = visibleItemOf(menu)) {
        for (QObject* o : item->associatedObjects())
          if (auto* holder = qobject_cast<QWidget*>(o); holder && (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)))
            return menuItemInterface(holder, item);
      }
      return QAccessible::queryAccessibleInterface(qApp);
    }
    return QAccessibleWidget::parent();
  }
};

// The application: its shown windows (never a hidden one, such as the web
// engine's offscreen windows), then the open free popups.
class AccessibleApplication : public QAccessibleApplication {
 public:
  int childCount() const override { return int(windows().size() + popups().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QObject*> w = windows();
    if (index < 0) return nullptr;
    if (index < w.size()) return QAccessible::queryAccessibleInterface(w[index]);
    const QList<QWidget*> p = popups();
    index -= int(w.size());
    return index < p.size() ? QAccessible::queryAccessibleInterface(p[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    if (!c) return -1;
    const QList<QObject*> w = windows();
    const int i = int(w.indexOf(c->object()));
    if (i >= 0) return i;
    const int p = int(popups().indexOf(qobject_cast<QWidget*>(c->object())));
    return p < 0 ? -1 : int(w.size()) + p;
  }

 private:
  static QList<QObject*> windows() {
    QList<QObject*> out;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
      if (!w->isVisible() || w->type() == Qt::Popup || w->type() == Qt::Desktop) continue;
      if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object()) out << root->object();
    }
    return out;
  }
  static QList<QWidget*> popups() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (isFreePopup(w)) out << w;
    return out;
  }
};

// Qt reads a combo box on Linux by its shown text alone ("Watched", "Clear
// Filter"): this one reads its name (its own accessible name, else the text
// of its label or the title of its frame) and gives the shown text as its
// value. Its list and its edit box are its children, as in Qt's own.
class AccessibleComboBox : public QAccessibleWidget {
 public:
  explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value)
      return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    if (t == QAccessible::Name) {
      const QString name = QAccessibleWidget::text(t);
      return name.isEmpty() ? text(QAccessible::Value) : name;
    }
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0 && box()->view()) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable() && box()->lineEdit())
      return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  QStringList actionNames() const override {
    return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
  }
  void doAction(const QString& action) override {
    if (action == QAccessibleActionInterface::showMenuAction() || action == QAccessibleActionInterface::pressAction()) {
      if (box()->view() && box()->view()->isVisible()) box()->hidePopup();
      else box()->showPopup();
    }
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
  // The program's list of entries to tick, also while it has no parent yet.
  if (className == QLatin1String("CheckList")) return new AccessibleCheckList(static_cast<QListWidget*>(w));
  if (w->property(kRowsOpenOnPress).toBool() && qobject_cast<QTreeWidget*>(w))
    return new AccessibleOpeningList(static_cast<QTreeWidget*>(w));
  // Asked first with the object's own class: a window of the program's own making.
  if (className == QLatin1String(object->metaObject()->className()) && isPlainWindow(w)) return new AccessibleWindow(w);
  if (className == QLatin1String("QComboBox")) return new AccessibleComboBox(static_cast<QComboBox*>(w));
  if (className == QLatin1String("QTabBar")) return new AccessibleTabBar(static_cast<QTabBar*>(w));
  if (className == QLatin1String("QMenu")) return new AccessibleMenuContainer(w, QAccessible::PopupMenu);
  if (className == QLatin1String("QMenuBar")) return new AccessibleMenuContainer(w, QAccessible::MenuBar);
  return nullptr;
}

// Qt reads a list, tree or table by its own accessible name only (a line
// edit or a combo box also takes its label's text or its frame's title): one
// without a name takes, as it is first shown, the title of the frame it is
// drawn in or the text of the label that names it. A tree's hidden header
// takes its name each time the tree is shown.
class ListNamer : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Polish && e->type() != QEvent::Show) return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (!view) return false;
    if (e->type() == QEvent::Show) {  // the name may have come (or changed with the language) since
      nameHiddenHeader(view);
      return false;
    }
    if (view->accessibleName().isEmpty() && view->parentWidget()) {
      QString name;
      if (auto* frame = qobject_cast<QGroupBox*>(view->parentWidget())) name = frame->title();
      for (QLabel* label : view->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (name.isEmpty() && label->buddy() == view) name = label->text();
      if (!name.isEmpty()) view->setAccessibleName(withoutMnemonics(name));
    }
    nameHiddenHeader(view);
    return false;
  }

 private:
  // Qt reads the header cells of a tree whose header is hidden too: a column
  // nobody captioned reads as its number ("1"). It reads with the tree's name.
  static void nameHiddenHeader(QAbstractItemView* view) {
    auto* tree = qobject_cast<QTreeView*>(view);
    QAbstractItemModel* model = tree ? tree->model() : nullptr;
    if (!model || !tree->isHeaderHidden() || view->accessibleName().isEmpty()) return;
    for (int column = 0; column < model->columnCount(); ++column)
      if (model->headerData(column, Qt::Horizontal).toString() == QString::number(column + 1) &&
          model->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString() != view->accessibleName())
        model->setHeaderData(column, Qt::Horizontal, view->accessibleName(), Qt::AccessibleTextRole);
  }
};
}  // namespace

void InstallAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(factory);
  InstallScreenReaderBus();
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new ListNamer);
}

void RowsOpenOnPress(QTreeWidget* list) {
  if (!list) return;
  list->setProperty(kRowsOpenOnPress, true);
  // An interface Qt made before (a screen reader already asked) is dropped,
  // so that the next question gets this one.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(list); made && !dynamic_cast<AccessibleOpeningList*>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
