/*
 * Lets the user move profiles between two lists, those still on offer and those assigned to one
 * box set, and stores the assigned side on request. The constructor builds the controls, fills
 * both lists from LoadBoxSetLists and keeps the ids it read in loaded_. The rows carry the state:
 * each item holds its profile id under NodeTagRole in column 0, and childIds reads the ids back
 * from top to bottom. Save and reject compare that result with loaded_, so a different order
 * counts as a change just as a different set does.
 */
#include "editors/frmEditBoxSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Trace.h"
#include "core/Translate.h"
#include "display/DisplayWidgets.h"
#include "editors/BoxSetEditing.h"
#include "editors/EditorWindowPlace.h"
#include "editors/RecordChecks.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/SaveQuestion.h"

namespace {

// The sort title sits in a column that setColumnWidths hides; the items keep it so that sortItems
// can order by it.
constexpr int kSortColumn = 2;

QTreeWidget* makeList(QWidget* parent, const char* name, const char* caption) {
  auto* list = new ReportList(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setFont(QFont(QStringLiteral("Arial")));
  list->setHeaderLabels({tr_(caption), tr_("Year"), tr_("SortTitle")});
  list->setAccessibleName(tr_(caption));
  // The order of the rows carries meaning, as the children are stored in the order shown, so a
  // header click must not rearrange them.
  list->header()->setSectionsClickable(false);
  return list;
}

QTreeWidgetItem* rowOf(const BoxSetEntry& e) {
  auto* item = new QTreeWidgetItem({e.title, e.year, e.sortTitle});
  // childIds and the assign check read the id back from here; a row without it would be saved as
  // an empty id.
  item->setData(0, NodeTagRole, e.id);
  item->setToolTip(0, PlainToolTip(e.title));
  return item;
}

// sorted: the offered profiles stand by title; the children keep the order
// they are given in (the stored order, then the user's).
void fillList(QTreeWidget* list, const std::vector<BoxSetEntry>& entries, bool sorted) {
  QList<QTreeWidgetItem*> rows;
  rows.reserve(int(entries.size()));
  for (const BoxSetEntry& e : entries) rows << rowOf(e);
  list->addTopLevelItems(rows);
  if (sorted) list->sortItems(kSortColumn, Qt::AscendingOrder);
}

// Null when nothing is selected. The lists allow a single selection, so the first item is the
// whole selection.
QTreeWidgetItem* selectedBoxSetRow(QTreeWidget* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}
}  // namespace

frmEditBoxSet::frmEditBoxSet(const QString& boxSetId, const QString& colType, QWidget* owner)
    : QDialog(owner), boxSetId_(boxSetId), colType_(colType) {
  setObjectName(QStringLiteral("frmEditBoxSet"));
  MarkAsksBeforeClosing(this);
  setWindowTitle(tr_("Assign Boxset Childs"));
  resize(760, 420);
  listProfiles_ = makeList(this, "listProfiles", "Available Profiles");
  listChilds_ = makeList(this, "listChilds", "Assigned Childs");
  cbAssignChild_ = new QPushButton(tr_("Assign") + QStringLiteral(" >>"), this);
  cbAssignChild_->setObjectName(QStringLiteral("cbAssignChild"));
  cbRemoveChild_ = new QPushButton(QStringLiteral("<< ") + tr_("Remove"), this);
  cbRemoveChild_->setObjectName(QStringLiteral("cbRemoveChild"));
  cbOK_ = new QPushButton(tr_("Save"), this);
  cbOK_->setObjectName(QStringLiteral("cbOK"));
  cbCancel_ = new QPushButton(tr_("Cancel"), this);
  cbCancel_->setObjectName(QStringLiteral("cbCancel"));

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(cbAssignChild_);
  middle->addWidget(cbRemoveChild_);
  middle->addStretch();
  auto* lists = new QHBoxLayout;
  lists->addWidget(listProfiles_, 1);
  lists->addLayout(middle);
  lists->addWidget(listChilds_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cbCancel_);
  buttons->addWidget(cbOK_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(buttons);

  connect(cbAssignChild_, &QPushButton::clicked, this, &frmEditBoxSet::AssignSelected);
  connect(cbRemoveChild_, &QPushButton::clicked, this, &frmEditBoxSet::RemoveSelected);
  // The signal's item is not needed: the press has already selected the row, and AssignSelected
  // works from the selection.
  connect(listProfiles_, &QTreeWidget::itemDoubleClicked, this, [this] { AssignSelected(); });
  connect(listChilds_, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelected(); });
  // accept() does not pass through reject(), so a successful save closes the dialog without the
  // question about changes.
  connect(cbOK_, &QPushButton::clicked, this, [this] {
    if (Save()) accept();
  });
  // reject is virtual, so Cancel ends up in the override below and may ask first.
  connect(cbCancel_, &QPushButton::clicked, this, &QDialog::reject);

  const BoxSetLists lists_ = LoadBoxSetLists(boxSetId_, colType_);
  fillList(listChilds_, lists_.children, false);
  fillList(listProfiles_, lists_.available, true);
  // Read from the filled list with the same function the later comparisons use, so an untouched
  // dialog compares equal.
  loaded_ = childIds();
  if (ColorListTicked()) {
    ColorListRows(listChilds_, true);
    ColorListRows(listProfiles_, true);
  }
  setColumnWidths();
}

void frmEditBoxSet::setColumnWidths() {
  for (QTreeWidget* list : {listProfiles_, listChilds_}) {
    // Whole titles, so that the discs of a series can be told apart: the
    // title column is as wide as its longest title (the list scrolls for the
    // rest), and at least its share of the list.
    const int w = list->viewport()->width();
    list->setColumnHidden(kSortColumn, true);
    // The year goes first because the title's share is what it leaves over. In a viewport of 300
    // with years needing 40, the year gets max(40, 60) = 60 and the title at least 240; a title
    // needing 400 gets 400.
    list->resizeColumnToContents(1);
    list->setColumnWidth(1, std::max(list->columnWidth(1), int(0.2 * w)));
    list->resizeColumnToContents(0);
    list->setColumnWidth(0, std::max(list->columnWidth(0), w - list->columnWidth(1)));
  }
}

// Qt holds the event back while the dialog is hidden, so the resize() in the constructor does not
// get here before the lists exist.
void frmEditBoxSet::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  setColumnWidths();
}

void frmEditBoxSet::moveRow(QTreeWidget* from, QTreeWidget* to, QTreeWidgetItem* row) {
  // Taking the row out does not delete it. It belongs to no list until addTopLevelItem below, and
  // it has to leave the old one first.
  from->takeTopLevelItem(from->indexOfTopLevelItem(row));
  // An assigned profile goes to the end of the children; one removed returns
  // to its place among the offered profiles.
  to->addTopLevelItem(row);
  if (to == listProfiles_) to->sortItems(kSortColumn, Qt::AscendingOrder);
  to->clearSelection();
  // The moved row becomes the selection on its new side, so the opposite button takes it straight
  // back.
  to->setCurrentItem(row);
  to->scrollToItem(row);
  setColumnWidths();
  colour();
}

void frmEditBoxSet::colour() {
  if (!ColorListTicked()) return;
  ColorListRows(listChilds_, true);
  ColorListRows(listProfiles_, true);
}

void frmEditBoxSet::AssignSelected() {
  QTreeWidgetItem* row = selectedBoxSetRow(listProfiles_);
  if (!row) return;
  if (!CanAssignToBoxSet(boxSetId_, row->data(0, NodeTagRole).toString())) {
    prompts().message(tr_("Unable to assign boxset content"), MsgButtons::OK, MsgIcon::Information,
                      tr_("Unable to assign boxset content"), std::nullopt, this);
    return;
  }
  moveRow(listProfiles_, listChilds_, row);
}

void frmEditBoxSet::RemoveSelected() {
  QTreeWidgetItem* row = selectedBoxSetRow(listChilds_);
  if (!row) return;
  moveRow(listChilds_, listProfiles_, row);
}

QStringList frmEditBoxSet::childIds() const {
  QStringList children;
  for (int i = 0; i < listChilds_->topLevelItemCount(); ++i)
    children << listChilds_->topLevelItem(i)->data(0, NodeTagRole).toString();
  return children;
}

void frmEditBoxSet::reject() {
  if (MayCloseOverChanges(this, childIds() != loaded_, [this] { return Save(); })) QDialog::reject();
}

bool frmEditBoxSet::Save() {
  const QStringList children = childIds();
  // Nothing changed: nothing is written.
  if (children == loaded_) return true;
  try {
    // The complete list goes over in its shown order. A DbError becomes a message and false, so
    // the Save button leaves the dialog open with the user's changes.
    SaveBoxSetChildren(boxSetId_, children);
  } catch (const DbError& e) {
    prompts().message(RefusalMessage(e, QStringLiteral("frmEditBoxSet.cbOK_Click(): ")), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"), std::nullopt, this);
    return false;
  }
  return true;
}

void OpenBoxSetEditor(const QString& boxSetId, const QString& colType, QWidget* owner) {
  // exec() returns when the dialog has closed, so the dialog can live on the stack.
  frmEditBoxSet dialog(boxSetId, colType, owner);
  dialog.exec();
}
