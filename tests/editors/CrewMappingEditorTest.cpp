// The crew role mapping editor: the tree from the stored text and back,
// adding, moving and dropping, names the stored text cannot hold, and the
// question on closing.
#include "RecordEditorFixture.h"

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include "database/CrewMapping.h"
#include "database/DbInfo.h"
#include "editors/CrewMappingEditing.h"
#include "editors/frmEditCrewCats.h"

namespace {
// Flattens the two levels of the tree into one string per category, so a single comparison checks
// names, grouping and order. Roles A and C under X give "X(A,C)"; a category without roles gives
// "Y()".
QStringList shown(QTreeWidget* tree) {
  QStringList out;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* c = tree->topLevelItem(i);
    QStringList roles;
    for (int j = 0; j < c->childCount(); ++j) roles << c->child(j)->text(0);
    out << c->text(0) + "(" + roles.join(",") + ")";
  }
  return out;
}
QString selected(QTreeWidget* tree) {
  const auto s = tree->selectedItems();
  return s.isEmpty() ? "<none>" : s.first()->text(0);
}
// With role left at -1 the category itself is chosen; otherwise role counts from 0 inside that
// category. Both the current item and the selection are set, so code that goes by either one sees
// the same node. The indices must exist, as the item is used unchecked.
void select(QTreeWidget* tree, int category, int role = -1) {
  QTreeWidgetItem* item = tree->topLevelItem(category);
  if (role >= 0) item = item->child(role);
  tree->clearSelection();
  tree->setCurrentItem(item);
  item->setSelected(true);
}
}  // namespace

struct CrewMappingTest : RecordEditorTest {
  void SetUp() override {
    RecordEditorTest::SetUp();
    // C follows B in the text but belongs to X, so grouping by category changes the order: the
    // tree reads X(A,C), Y(B).
    WriteDbInfo("CrewMapping", "A=X|B=Y|C=X");
  }
};

TEST_F(CrewMappingTest, TreeGroupsRolesUnderTheirCategoriesAndWritesThemBackInTreeOrder) {
  // Four pieces are dropped while parsing: the empty one between the two bars, "bad" without "=",
  // "=Z" without a role and "D=" without a category. X and Y remain, and writing them back puts C
  // directly after A.
  const CrewMappingTree tree = ParseCrewMappingTree("A=X|B=Y|C=X||bad|=Z|D=");
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(BuildCrewMappingText(tree), "A=X|C=X|B=Y");
  frmEditCrewCats w(nullptr);
  EXPECT_EQ(shown(w.treeCats()), QStringList({"X(A,C)", "Y(B)"}));
  EXPECT_EQ(selected(w.treeCats()), "X");
  EXPECT_EQ(w.treeCats()->topLevelItem(0)->foreground(0).color(), QColor(0, 128, 0));
  EXPECT_TRUE(w.treeCats()->topLevelItem(1)->isExpanded());
}

TEST_F(CrewMappingTest, AddCategoryGoesBeforeACategoryAfterARolesCategoryElseLast) {
  // The last two cases reach the same tree by different rules. With Y selected, N goes before Y;
  // with role C of X selected, N goes after X. Both places are index 1.
  struct Case {
    int category, role;
    const char* expect;
  } cases[] = {
      {-1, -1, "X(A,C)|Y(B)|N()"},
      {1, -1, "X(A,C)|N()|Y(B)"},
      {0, 1, "X(A,C)|N()|Y(B)"},
  };
  for (const Case& c : cases) {
    // Each case opens its own window. AddCategory changes the tree of that window but not the
    // stored text, so the next case starts from X(A,C), Y(B) again.
    frmEditCrewCats w(nullptr);
    // The window opens with the first category selected, so the case without a selection has to
    // clear it.
    if (c.category < 0)
      w.treeCats()->clearSelection();
    else
      select(w.treeCats(), c.category, c.role);
    // The answer is queued first, because AddCategory asks for the name while it runs.
    prompts.answer("N");
    w.AddCategory();
    EXPECT_EQ(shown(w.treeCats()).join("|"), c.expect) << c.category << "," << c.role;
    EXPECT_EQ(selected(w.treeCats()), "N");
    EXPECT_TRUE(w.isChanged());
  }
  // Names that are ignored or refused leave the tree alone.
  frmEditCrewCats w(nullptr);
  // Five names are tried but three messages are expected: "9th" and the empty name are ignored
  // silently, while "X" is taken and the last two hold a separator of the stored text.
  prompts.asked.clear();
  for (const char* name : {"9th", "X", "", "A=B", "P|Q"}) {
    prompts.answer(name);
    w.AddCategory();
  }
  EXPECT_EQ(messages(), QStringList({"Category does already exist!", "A name may not contain \"=\" or \"|\".",
                                     "A name may not contain \"=\" or \"|\"."}));
  EXPECT_EQ(shown(w.treeCats()), QStringList({"X(A,C)", "Y(B)"}));
  EXPECT_FALSE(w.isChanged());
  // A category is checked under the name it has now.
  w.treeCats()->topLevelItem(1)->setText(0, "Z");
  w.treeCats()->clearSelection();
  // The stored text still has a category Y, but the tree now calls it Z, so Y is free. With
  // nothing selected it goes last.
  prompts.answer("Y");
  w.AddCategory();
  EXPECT_EQ(shown(w.treeCats()).join("|"), "X(A,C)|Z(B)|Y()");
}

TEST_F(CrewMappingTest, MovingAndDroppingRolesAndCategories) {
  // A CrewNodeRef is a category index and a role index, where role -1 means the category itself.
  struct Case {
    CrewNodeRef dragged, target;
    const char* expect;
  } cases[] = {
      {{0, 0}, {0, 1}, "X(C,A)|Y(B)"},   // a role onto a role lands after it
      {{1, 0}, {0, 0}, "X(A,B,C)|Y()"},  // in that role's category
      {{0, 1}, {1, -1}, "X(A)|Y(B,C)"},  // onto a category: its last role
      {{1, -1}, {0, 1}, "Y(B)|X(A,C)"},  // a category goes before the role's category
  };
  for (const Case& c : cases) {
    CrewMappingTree tree = ParseCrewMappingTree("A=X|B=Y|C=X");
    // Taking the node out shifts those behind it. In the first case A leaves position 0, C moves
    // up to 0, and A goes in after it at 1, giving X(C,A).
    DropCrewNode(tree, c.dragged, c.target);
    QStringList out;
    for (const auto& cat : tree) out << cat.name + "(" + cat.roles.join(",") + ")";
    EXPECT_EQ(out.join("|"), c.expect);
  }
  frmEditCrewCats w(nullptr);
  QTreeWidget* t = w.treeCats();
  // The same move through the window: A of X is dropped on B of Y and lands after it. The
  // selection must follow the moved node.
  w.DropNode(t->topLevelItem(0)->child(0), t->topLevelItem(1)->child(0));
  EXPECT_EQ(shown(t), QStringList({"X(C)", "Y(B,A)"}));
  EXPECT_EQ(selected(t), "A");
  // A drop that comes from outside the tree changes nothing.
  QMimeData data;
  data.setText("key0");
  // No drag is running, so the event has no source widget, which is what marks it as coming from
  // elsewhere. The event only points to the mime data, so data has to outlive it.
  QDropEvent drop(t->visualItemRect(t->topLevelItem(0)).center(), Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(t->viewport(), &drop);
  // Anything the drop posted has to run before the comparison, or a late change to the tree would
  // go unnoticed.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(shown(t), QStringList({"X(C)", "Y(B,A)"}));

  // Move to... offers the other categories, sorted; with one category it is off.
  select(t, 1, 1);
  // No context menu is opened here, so the state of its actions is brought up to date by hand
  // after the selection changes.
  w.UpdateMenu();
  EXPECT_TRUE(w.mMoveCrewType()->isEnabled());
  prompts.answer("X");
  w.MoveCrewType();
  // A is in Y at this point, so only X is offered. The moved role becomes the last one of X.
  EXPECT_EQ(prompts.asked.back().choices, QStringList({"X"}));
  EXPECT_EQ(shown(t), QStringList({"X(C,A)", "Y(B)"}));
  select(t, 1);
  prompts.button(MsgResult::Yes);
  w.RemoveNode();
  EXPECT_EQ(prompts.asked.back().text, "Delete Category Y?");
  select(t, 0, 0);
  w.UpdateMenu();
  EXPECT_FALSE(w.mMoveCrewType()->isEnabled());
}

TEST_F(CrewMappingTest, ClosingWithChangesAsksAndYesStoresAndAppliesTheMapping) {
  // Called for its effect on the mapping in use, so that the lookup in CrewCategories at the end
  // shows what the save changed.
  ParseCrewMapping("A=X|B=Y|C=X");
  {
    frmEditCrewCats w(nullptr);
    w.show();
    w.close();  // no change: no question
    EXPECT_TRUE(prompts.asked.empty());
  }
  frmEditCrewCats w(nullptr);
  w.show();
  select(w.treeCats(), 1, 0);
  prompts.answer("Gaffer");
  w.AddCrewType();  // before the selected role
  EXPECT_EQ(shown(w.treeCats()), QStringList({"X(A,C)", "Y(Gaffer,B)"}));
  // Cancel must keep the window open and leave the stored text as it was. The change is still
  // pending, so the next close asks again.
  prompts.button(MsgResult::Cancel);
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(ReadDbInfo("CrewMapping"), "A=X|B=Y|C=X");
  prompts.button(MsgResult::Yes);
  w.close();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(prompts.asked.back().text, "Changes have been made. Save the changes?");
  // The whole tree is written in its order, category by category. That moves C=X ahead of Y, and
  // Gaffer stands before B as it does in the tree.
  EXPECT_EQ(ReadDbInfo("CrewMapping"), "A=X|C=X|Gaffer=Y|B=Y");
  EXPECT_EQ(CrewCategories.value("Gaffer"), "Y");
}

namespace {
// F2 on the selected node, the text typed, Enter.
void renameWithF2(QTreeWidget* tree, const QString& text) {
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F2);
  // An item view makes its in-place editor a child of the viewport. A closed editor can still be
  // there waiting for deletion, so only a visible one counts.
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  // A failed ASSERT leaves this helper only; the calling test runs on.
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
}
}  // namespace

TEST_F(CrewMappingTest, F2RenamesInTheTreeAndRefusesANameTheMappingCannotHold) {
  frmEditCrewCats w(nullptr);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QTreeWidget* t = w.treeCats();
  w.DropNode(t->topLevelItem(1), t->topLevelItem(0)->child(0));  // Y(B) before X(A,C)
  // From here on index 0 is Y and index 1 is X, the reverse of the stored order. A rename that
  // went by the old positions would hit the wrong node.
  ASSERT_EQ(shown(t), QStringList({"Y(B)", "X(A,C)"}));
  // F2 renames; a name the mapping cannot hold, or one already used, is refused.
  select(t, 1, 0);
  renameWithF2(t, "Gaffer");
  EXPECT_EQ(shown(t), QStringList({"Y(B)", "X(Gaffer,C)"}));
  // Role names are unique across the whole mapping, not just within a category: B of Y cannot
  // become C, because X already has a C.
  const struct {
    int category, role;
    const char* typed;
    const char* said;
  } refused[] = {{0, -1, "X", "Category does already exist!"},
                 {0, 0, "C", "Crew type does already exist!"},
                 {1, 1, "C=D", "A name may not contain \"=\" or \"|\"."}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.typed);
    select(t, r.category, r.role);
    renameWithF2(t, r.typed);
    EXPECT_EQ(shown(t), QStringList({"Y(B)", "X(Gaffer,C)"}));
    // Guards the call to back(), which must not be made on an empty list.
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().back(), r.said);
  }
  prompts.button(MsgResult::Yes);
  w.close();
  EXPECT_EQ(ReadDbInfo("CrewMapping"), "B=Y|Gaffer=X|C=X");
}
