// What the main window's lists have selected, as the add, remove and record
// commands read it.
#pragma once

#include <QListWidget>
#include <QString>
#include <QTreeWidget>

#include "shell/ListUtilities.h"

namespace menusel {

// The current row when it is selected, else the first selected one; null when none.
inline QTreeWidgetItem* selectedItem(QTreeWidget* list) {
  if (!list) return nullptr;
  QTreeWidgetItem* item = list->currentItem();
  if (item && item->isSelected()) return item;
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

inline QString keyOf(const QTreeWidgetItem* item) { return item->data(0, NodeKeyRole).toString(); }

// The season list's current entry; "" when none.
inline QString seasonText(const QListWidget* seasons) {
  const QListWidgetItem* item = seasons ? seasons->currentItem() : nullptr;
  return item ? item->text() : QString();
}

}  // namespace menusel
