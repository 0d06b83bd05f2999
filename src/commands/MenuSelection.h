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

// Whether a collection-list row is the header of a group.
inline bool isGroupHeader(const QTreeWidgetItem* item) {
  return item->data(0, NodeTagRole).toString() == QLatin1String("OrderCategory");
}
// The profile of a collection-list row: its key cut before the first "|"; "" for a group header.
inline QString profileIdOf(const QTreeWidgetItem* item) {
  return item && !isGroupHeader(item) ? keyOf(item).section(u'|', 0, 0) : QString();
}

// The season list's current entry; "" when none.
inline QString seasonText(const QListWidget* seasons) {
  const QListWidgetItem* item = seasons ? seasons->currentItem() : nullptr;
  return item ? item->text() : QString();
}

}  // namespace menusel
