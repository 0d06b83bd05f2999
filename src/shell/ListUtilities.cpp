/*
 * Helpers that work on the widgets passed to them: pruning and colouring trees, completing combo
 * box text, moving list entries, ending cell edits and blocking other windows. Most keep no state.
 * The exceptions are ComboCompleter, which lives as long as its combo box and remembers the last
 * kind of key, and DisableOtherForms, which keeps its window list and an active flag between the
 * call that starts exclusive mode and the one that ends it.
 */
#include "shell/ListUtilities.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTreeWidget>
#include <vector>

#include "core/MainWindowHooks.h"
#include "shell/ScreenReaderBus.h"

namespace {
// Puts an item ahead of its descendants, so that reading out backwards meets children before their
// parent.
void collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
  out.push_back(item);
  for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), out);
}

// A QPointer becomes null when its window is destroyed, so a window that is gone by the time
// exclusive mode ends is skipped.
std::vector<QPointer<QWidget>>& disabledForms() {
  static std::vector<QPointer<QWidget>> forms;
  return forms;
}
bool& exclusiveActive() {
  static bool active = false;
  return active;
}

// Watches the keys typed into a combo box and completes its text on every edit.
class ComboCompleter : public QObject {
 public:
  explicit ComboCompleter(QComboBox* combo) : QObject(combo), combo_(combo) {
    // Qt's built-in completer is removed so that it does not compete with AutoCompleteCombo over
    // the same text.
    combo->setCompleter(nullptr);
    combo->installEventFilter(this);
    if (QLineEdit* edit = combo->lineEdit()) {
      edit->installEventFilter(this);
      // textEdited fires for the user's edits and not for setText, so a completion does not start
      // another one. The key press reaches eventFilter first, which means deleting_ already
      // describes the key behind this edit.
      QObject::connect(edit, &QLineEdit::textEdited, this, [this] { AutoCompleteCombo(combo_, deleting_); });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      deleting_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    } else if (e->type() == QEvent::FocusIn && watched == combo_ && combo_->lineEdit()) {
      combo_->lineEdit()->selectAll();
    }
    return false;
  }

 private:
  QComboBox* combo_;
  bool deleting_ = false;
};
}  // namespace

void PruneAwardTree(QTreeWidget* tree, bool prune, bool byResult) {
  if (!tree) return;
  std::vector<QTreeWidgetItem*> nodes;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) collect(tree->topLevelItem(i), nodes);
  // Going backwards allows deletion during the walk: a deleted node has no children left, and no
  // later step touches it again. A parent whose last child was just removed counts as childless
  // when its turn comes, so it can go in the same pass if its own tag or key qualifies.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    QTreeWidgetItem* node = *it;
    node->setExpanded(true);
    if (!prune || node->childCount() > 0) continue;
    bool remove;
    if (byResult) {
      const QString tag = node->data(0, NodeTagRole).toString();
      remove = tag == QLatin1String("Nominated") || tag == QLatin1String("Won") || tag == QLatin1String("Lost");
    } else {
      remove = !node->data(0, NodeKeyRole).toString().isEmpty();
    }
    if (remove) delete node;
  }
}

void ColorListRows(QTreeWidget* list, bool keepBold) {
  if (!list) return;
  const QColor text = list->palette().color(QPalette::WindowText);
  for (int n = 0; n < list->topLevelItemCount(); ++n) {
    QTreeWidgetItem* row = list->topLevelItem(n);
    if (keepBold && row->font(0).bold()) continue;
    // n starts at 0, so rows 0, 2, 4 are the first, third and fifth on screen and take the text
    // colour. Skipped bold rows still count, which keeps the alternation tied to the position.
    const QColor c = (n % 2 == 0) ? text : EvenRowColor();
    for (int col = 0; col < std::max(1, list->columnCount()); ++col) row->setForeground(col, c);
  }
  list->viewport()->update();
}

void ClearListView(QTreeWidget* list) {
  if (!list) return;
  list->clear();
  list->setColumnCount(0);
}

int ListedRecordCount(const QTreeWidget* list) {
  if (!list) return 0;
  QSet<QString> records;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QString key = list->topLevelItem(i)->data(0, NodeKeyRole).toString().section(QLatin1Char('|'), 0, 0);
    if (!key.isEmpty()) records.insert(key);
  }
  return int(records.size());
}

void AutoCompleteCombo(QComboBox* combo, bool deleting) {
  if (!combo || deleting || !combo->lineEdit()) return;
  QLineEdit* edit = combo->lineEdit();
  const QString typed = edit->text();
  if (typed.isEmpty()) return;
  const QString lower = typed.toLower();
  for (int i = 0; i < combo->count(); ++i) {
    const QString entry = combo->itemText(i);
    if (entry.left(typed.size()).toLower() == lower) {
      // Listeners of the line edit are not told about the completed text, only about what the user
      // typed.
      const QSignalBlocker block(edit);
      edit->setText(entry);
      // Typing "dra" with an entry "Drama" shows "Drama" with the last two letters selected, so
      // the next key replaces them and typing goes on as if nothing had been added.
      edit->setSelection(typed.size(), entry.size() - typed.size());
      return;
    }
  }
}

void InstallComboAutoComplete(QComboBox* combo) {
  // The combo box owns the completer through its parent link, so nothing has to delete it.
  if (combo && combo->isEditable()) new ComboCompleter(combo);
}

void SelectComboText(QComboBox* combo, const QString& text) {
  if (!combo) return;
  const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i < 0) return;
  combo->setCurrentIndex(i);
  if (combo->isEditable()) combo->setEditText(text);
}

void DisableOtherForms(QWidget* form, bool disable) {
  auto& forms = disabledForms();
  if (disable) {
    forms.clear();
    exclusiveActive() = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // Windows that are already disabled are not recorded, so ending exclusive mode does not
      // enable a window that was disabled for another reason.
      if (w == form || !w->isEnabled()) continue;
      forms.emplace_back(w);
      SetWindowEnabled(w, false);
    }
    return;
  }
  // Ending without a matching start changes nothing.
  if (!exclusiveActive()) return;
  for (auto& w : forms) {
    if (w) SetWindowEnabled(w, true);
  }
  forms.clear();
  exclusiveActive() = false;
}

void MoveListItem(QListWidget* list, int index, bool up) {
  if (!list || index < 0 || index >= list->count()) return;
  const int target = up ? index - 1 : index + 1;
  if (target < 0 || target >= list->count()) return;
  QListWidgetItem* item = list->item(index);
  const QString text = item->text();
  const QVariant data = item->data(Qt::UserRole);
  // After the removal the later entries move up by one, so target is right in both directions:
  // entry 1 moved down goes in at 2, behind its former neighbour. Only the text and the
  // Qt::UserRole data are carried over to the new item.
  delete list->takeItem(index);
  auto* moved = new QListWidgetItem(text);
  moved->setData(Qt::UserRole, data);
  list->insertItem(target, moved);
  list->setCurrentRow(target);
}

void WaitForActiveFormClose() {
  QWidget* active = QApplication::activeWindow();
  if (!active) return;
  // The window is remembered by object name, or class name if it has none, and not by pointer, so
  // the loop stays valid after the window is deleted. Another visible window of the same name also
  // keeps the wait going.
  const QString kind = active->objectName().isEmpty() ? QString::fromLatin1(active->metaObject()->className())
                                                      : active->objectName();
  auto loaded = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      const QString name =
          w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
      if (name == kind && w->isVisible()) return true;
    }
    return false;
  };
  while (loaded()) {
    WaitForEventsUpTo(100);
  }
}

void StopAutoSort(QTreeWidget* list) {
  list->setSortingEnabled(false);
  // This has to follow setSortingEnabled, which switches the clickable sections off.
  list->header()->setSectionsClickable(true);
}

bool EndOpenEdit(QAbstractItemView* view, bool keep) {
  if (!view) return false;
  bool committed = false;
  // The delegate's editor is a direct child of the viewport (the view hands
  // anything else back untouched).
  for (QWidget* editor : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // An editor that is hidden counts as closed already and does not make the result true.
    if (!editor->isVisible()) continue;
    // commitData and closeEditor are the view's protected slots.
    if (keep) QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    committed = true;
  }
  return committed;
}

const QLineEdit* TypedCellEdit(const QAbstractItemView* view) {
  if (!view) return nullptr;
  // The search goes below direct children, so a line edit inside a composite editor is found too.
  // isModified is set by typing and cleared by setText, which tells the user's input from the text
  // the editor opened with.
  for (const QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible() && e->isModified()) return e;
  return nullptr;
}

void SetComboTextFromStart(QComboBox* combo, const QString& text) {
  if (!combo) return;
  combo->setEditText(text);
  // Setting the text leaves the cursor at its end, which would scroll a long name out of view on
  // the left.
  if (QLineEdit* edit = combo->lineEdit()) edit->setCursorPosition(0);
}
