/*
 * Shows the crew mapping as a two-level tree, categories with their crew types below, and edits it
 * in memory. The commands and drops change tree_, set changed_ and have FillCrewTree rebuild the
 * whole widget, while a rename runs the other way, from the edited item into tree_. CrewNodeRef
 * index pairs link the two sides, so widget and tree_ must keep the same order. Nothing is stored
 * before done() asks on closing.
 */
#include "editors/frmEditCrewCats.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Trace.h"
#include "core/Translate.h"
#include "database/DbInfo.h"
#include "editors/EditorWindowPlace.h"
#include "editors/RecordChecks.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/SaveQuestion.h"
#include "shell/Twips.h"

namespace {
// Section for the window's place only. The ReadDbInfo key in the constructor has the same text but
// is a separate literal, so changing one leaves the other as it is.
const QString kEditCrewCatsSection = QStringLiteral("CrewMapping");
const QColor kCategoryColour(0, 128, 0);
}  // namespace

CrewCategoryTree::CrewCategoryTree(QWidget* parent) : QTreeWidget(parent) {
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
}

void CrewCategoryTree::dragEnterEvent(QDragEnterEvent* e) {
  if (e->source() == this)
    e->acceptProposedAction();
  else
    e->ignore();
}

// Besides a foreign source this refuses empty space, because a drop needs an item under the
// pointer as its target.
void CrewCategoryTree::dragMoveEvent(QDragMoveEvent* e) {
  if (e->source() == this && itemAt(e->position().toPoint()))
    e->acceptProposedAction();
  else
    e->ignore();
}

// The dragged node is taken to be the current item, since the event itself names only the source
// widget. With a move action left in place, Qt's own drag code would delete the dragged rows after
// the drop, on top of the rebuild.
void CrewCategoryTree::dropEvent(QDropEvent* e) {
  QTreeWidgetItem* target = itemAt(e->position().toPoint());
  QTreeWidgetItem* dragged = currentItem();
  // Nothing moves the items here (the window rebuilds the tree), so the drag
  // hears of no move.
  e->setDropAction(Qt::IgnoreAction);
  if (e->source() != this || !target || !dragged) {
    e->ignore();
    return;
  }
  e->accept();
  if (onDrop) onDrop(dragged, target);
}

frmEditCrewCats::frmEditCrewCats(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEditCrewCats"));
  MarkAsksBeforeClosing(this);
  setWindowTitle(tr_("Edit Crew Category Mapping"));
  setSizeGripEnabled(true);
  resize(PixelsFromTwips(4050), PixelsFromTwips(7065));
  treeCats_ = new CrewCategoryTree(this);
  treeCats_->setObjectName(QStringLiteral("treeCats"));
  treeCats_->setAccessibleName(tr_("Crew Categories"));
  treeCats_->setHeaderHidden(true);
  // A screen reader reads the hidden header too: it names the column, not "1".
  treeCats_->setHeaderLabels({treeCats_->accessibleName()});
  // A rename starts with the platform's edit key or a click on an item already selected;
  // FillCrewTree must also give the items the editable flag.
  treeCats_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  treeCats_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(treeCats_);
  mTreeTools_ = new QMenu(this);
  mTreeTools_->setObjectName(QStringLiteral("mTreeTools"));
  mTreeTools_->setAccessibleName(tr_("Crew Categories"));
  const auto item = [this](const char* name, const char* caption, void (frmEditCrewCats::*slot)()) {
    QAction* a = mTreeTools_->addAction(tr_(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  mAddCrewType_ = item("mAddCrewType", "Add Crew Type", &frmEditCrewCats::AddCrewType);
  mAddCat_ = item("mAddCat", "Add Category", &frmEditCrewCats::AddCategory);
  mMoveCrewType_ = item("mMoveCrewType", "Move to...", &frmEditCrewCats::MoveCrewType);
  mRemove_ = item("mRemove", "Remove", &frmEditCrewCats::RemoveNode);
  // The menu's state is set just before it opens, as the selection may have changed since the last
  // time. The position comes in viewport coordinates, so the viewport does the mapping.
  connect(treeCats_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    UpdateMenu();
    mTreeTools_->popup(treeCats_->viewport()->mapToGlobal(pos));
  });
  // Qt emits itemChanged for changes made by code as well as by the user; filling_ keeps the
  // former out of renamed().
  connect(treeCats_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    if (!filling_) renamed(item);
  });
  // Index pairs are taken now and captured instead of the item pointers, which a rebuild before
  // the queued call would leave dangling.
  treeCats_->onDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    const CrewNodeRef from = refOf(dragged), onto = refOf(target);
    // The tree is rebuilt once the drop has returned to the drag.
    QMetaObject::invokeMethod(
        this,
        [this, from, onto] {
          const CrewNodeRef at = DropCrewNode(tree_, from, onto);
          if (!at.valid()) return;
          changed_ = true;
          FillCrewTree(at);
        },
        Qt::QueuedConnection);
  };

  RestoreWindowPlace(this, kEditCrewCatsSection);
  tree_ = ParseCrewMappingTree(ReadDbInfo(QStringLiteral("CrewMapping"), QString()));
  // A role index of -1 means the category itself, so {0, -1} selects the first category; an empty
  // mapping selects nothing.
  FillCrewTree(tree_.empty() ? CrewNodeRef{} : CrewNodeRef{0, -1});
}

// Turns an item into its place in tree_: the third crew type of the second category gives {1, 2},
// the category itself {1, -1}. A null item gives the default reference, which callers test with
// valid().
CrewNodeRef frmEditCrewCats::refOf(const QTreeWidgetItem* item) const {
  if (!item) return {};
  if (QTreeWidgetItem* parent = item->parent())
    return {treeCats_->indexOfTopLevelItem(parent), parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))};
  return {treeCats_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), -1};
}

// Inverse of refOf(). An index outside the tree yields null, because Qt's item lookups return null
// for it.
QTreeWidgetItem* frmEditCrewCats::itemOf(CrewNodeRef ref) const {
  QTreeWidgetItem* category = ref.valid() ? treeCats_->topLevelItem(ref.category) : nullptr;
  if (!category || !ref.isRole()) return category;
  return category->child(ref.role);
}

CrewNodeRef frmEditCrewCats::selection() const {
  const QList<QTreeWidgetItem*> s = treeCats_->selectedItems();
  return s.isEmpty() ? CrewNodeRef{} : refOf(s.first());
}

// Deletes and recreates all items in the order of tree_, so item pointers held by a caller are
// dead afterwards. Callers pass the position the node has after their change, not before.
void frmEditCrewCats::FillCrewTree(CrewNodeRef select) {
  // A counter rather than a flag, so that an inner section that ends does not unmute an outer one.
  ++filling_;
  treeCats_->clear();
  QList<QTreeWidgetItem*> categories;
  for (const CrewMappingCategory& c : tree_) {
    auto* node = new QTreeWidgetItem({c.name});
    node->setForeground(0, kCategoryColour);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    for (const QString& role : c.roles) {
      auto* child = new QTreeWidgetItem(node, {role});
      child->setFlags(child->flags() | Qt::ItemIsEditable);
    }
    categories << node;
  }
  treeCats_->addTopLevelItems(categories);
  PruneAwardTree(treeCats_, false, false);
  if (QTreeWidgetItem* item = itemOf(select)) {
    // Both states are needed: selection() reads the selected items, while dropEvent() reads the
    // current one.
    treeCats_->setCurrentItem(item);
    item->setSelected(true);
    treeCats_->scrollToItem(item);
  }
  --filling_;
}

// Moving needs a crew type and at least one other category to receive it. The other entries stay
// enabled, and their methods deal with a missing selection themselves.
void frmEditCrewCats::UpdateMenu() {
  const CrewNodeRef s = selection();
  mMoveCrewType_->setEnabled(s.isRole() && tree_.size() > 1);
}

// True means refused, with the user already told, so callers just return without a message of
// their own.
bool frmEditCrewCats::refuseName(const QString& name) {
  if (IsStorableCrewName(name)) return false;
  prompts().message(tr_("A name may not contain \"=\" or \"|\"."), MsgButtons::OK, MsgIcon::Exclamation,
                    tr_("Invalid Name"), std::nullopt, this);
  return true;
}

// The test for an empty answer must stay first, since name.at(0) further down needs at least one
// character. A name starting with a digit is dropped without a message.
void frmEditCrewCats::AddCategory() {
  const std::optional<QString> answer =
      prompts().inputText(tr_("Enter name of new category"), tr_("Category Name"), QString(), false, this);
  if (!answer || answer->isEmpty()) return;
  const QString name = *answer;
  if (FindCrewCategory(tree_, name) >= 0) {
    prompts().message(tr_("Category does already exist!"), MsgButtons::OK, MsgIcon::Information,
                      tr_("Category exists"), std::nullopt, this);
    return;
  }
  if (name.at(0).isDigit()) return;
  if (refuseName(name)) return;
  const CrewNodeRef s = selection();
  const int at = NewCategoryIndex(tree_, s.category, s.isRole());
  tree_.insert(tree_.begin() + at, CrewMappingCategory{name, {}});
  changed_ = true;
  FillCrewTree({at, -1});
}

void frmEditCrewCats::AddCrewType() {
  const std::optional<QString> answer =
      prompts().inputText(tr_("Enter Name of new Crew Type"), tr_("Crew Type"), QString(), false, this);
  const CrewNodeRef s = selection();
  if (!answer || answer->isEmpty() || !s.valid()) return;
  if (refuseName(*answer)) return;
  QStringList& roles = tree_[size_t(s.category)].roles;
  // With a crew type selected the new one takes its place and pushes it down: selecting index 1
  // inserts at 1, and the old entry becomes 2. With a category selected it goes to the end.
  const int at = s.isRole() ? s.role : int(roles.size());
  roles.insert(at, *answer);
  changed_ = true;
  FillCrewTree({s.category, at});
}

void frmEditCrewCats::MoveCrewType() {
  const CrewNodeRef s = selection();
  if (!s.isRole()) return;
  QStringList names;
  for (size_t i = 0; i < tree_.size(); ++i)
    if (int(i) != s.category) names << tree_[i].name;
  if (names.isEmpty()) return;
  std::sort(names.begin(), names.end());
  const std::optional<QString> answer = prompts().inputCombo(tr_("Move crew type to category:"),
                                                             QStringLiteral("Category"), names, QString(), this);
  if (!answer || answer->isEmpty()) return;
  // The offered names are sorted and leave out the present category, so a position in that list
  // says nothing about tree_; the answer is looked up by name.
  const int target = FindCrewCategory(tree_, *answer);
  if (target < 0) {
    prompts().message(tr_("Category does not exist!"), MsgButtons::OK, MsgIcon::Exclamation,
                      tr_("Invalid Category"), std::nullopt, this);
    return;
  }
  // Taking the role out before appending it keeps the last index right for the selection: a target
  // with two roles then has three, and index 2 is selected.
  const QString role = tree_[size_t(s.category)].roles.takeAt(s.role);
  tree_[size_t(target)].roles << role;
  changed_ = true;
  FillCrewTree({target, int(tree_[size_t(target)].roles.size()) - 1});
}

// A crew type or an empty category goes at once; only a category that still holds crew types asks
// first, as they are removed with it. Afterwards nothing is selected, so a repeated call does
// nothing until a node is picked.
void frmEditCrewCats::RemoveNode() {
  const CrewNodeRef s = selection();
  if (!s.valid()) return;
  if (s.isRole()) {
    tree_[size_t(s.category)].roles.removeAt(s.role);
  } else {
    const CrewMappingCategory& c = tree_[size_t(s.category)];
    if (!c.roles.isEmpty() &&
        prompts().message(tr_("Delete Category") + u' ' + c.name + u'?', MsgButtons::YesNo, MsgIcon::Exclamation,
                          tr_("Delete Category?"), std::nullopt, this) != MsgResult::Yes)
      return;
    tree_.erase(tree_.begin() + s.category);
  }
  changed_ = true;
  FillCrewTree({});
}

// Works at once, unlike the queued handler of onDrop, and rebuilds the tree before returning. Both
// item pointers are therefore invalid after a successful drop.
void frmEditCrewCats::DropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  const CrewNodeRef at = DropCrewNode(tree_, refOf(dragged), refOf(target));
  if (!at.valid()) return;
  changed_ = true;
  FillCrewTree(at);
}

// Takes an edited text into tree_ or puts the old one back. No rebuild is needed, because the item
// already shows the new text.
void frmEditCrewCats::renamed(QTreeWidgetItem* item) {
  const CrewNodeRef r = refOf(item);
  if (!r.valid()) return;
  QString& stored = r.isRole() ? tree_[size_t(r.category)].roles[r.role] : tree_[size_t(r.category)].name;
  const QString text = item->text(0);
  // Also stops changes that leave the text alone, so changed_ stays as it was.
  if (text == stored) return;
  // A second category or crew type of the same name would merge with the
  // first when the mapping is stored.
  bool taken = false;
  // Categories are compared with categories, crew types with those of all categories, both
  // ignoring case. The node itself is skipped, so "gaffer" can become "Gaffer" unless another crew
  // type has that name.
  for (size_t c = 0; c < tree_.size(); ++c) {
    if (!r.isRole() && int(c) != r.category && tree_[c].name.compare(text, Qt::CaseInsensitive) == 0) taken = true;
    if (r.isRole())
      for (int i = 0; i < tree_[c].roles.size(); ++i)
        if ((int(c) != r.category || i != r.role) && tree_[c].roles[i].compare(text, Qt::CaseInsensitive) == 0)
          taken = true;
  }
  if (taken)
    prompts().message(r.isRole() ? tr_("Crew type does already exist!") : tr_("Category does already exist!"),
                      MsgButtons::OK, MsgIcon::Information, r.isRole() ? tr_("Crew type exists") : tr_("Category exists"),
                      std::nullopt, this);
  // The order limits the user to one message: a taken name was reported above, an empty one is
  // undone silently, and only then may refuseName() speak. filling_ keeps setText() from calling
  // renamed() again.
  if (taken || text.isEmpty() || refuseName(text)) {
    ++filling_;
    item->setText(0, stored);
    --filling_;
    return;
  }
  stored = text;
  changed_ = true;
}

// QDialog's accept, reject and close box all end here. Returning without the base call keeps the
// window open, as after Cancel or a failed save; No goes on and drops the changes.
void frmEditCrewCats::done(int result) {
  if (!finished_) {
    // A name still being typed is part of the changes.
    EndOpenEdit(treeCats_, true);
    // Tested only after the open edit has ended, since that may run renamed() and set changed_.
    if (changed_) {
      const MsgResult answer =
          prompts().message(tr_("Changes have been made. Save the changes?"), MsgButtons::YesNoCancel,
                            MsgIcon::None, tr_("Save changes?"), std::nullopt, this);
      if (answer == MsgResult::Cancel) return;
      if (answer == MsgResult::Yes) {
        try {
          SaveCrewMappingTree(tree_);
        } catch (const DbError& e) {
          prompts().message(RefusalMessage(e, QStringLiteral("frmEditCrewCats.Form_Unload: ")), MsgButtons::OK, MsgIcon::Exclamation, tr_("Error updating"),
                            std::nullopt, this);
          return;
        }
      }
    }
    // Set only once closing is certain, so a cancelled attempt asks again next time, while a
    // further call after this one neither asks nor saves twice.
    finished_ = true;
    StoreWindowPlace(this, kEditCrewCatsSection);
  }
  QDialog::done(result);
}
