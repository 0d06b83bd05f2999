// The box-set editor: what it offers and lists, the refusal of a child that
// would make the box set contain itself, and its save.
#include "RecordEditorFixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/BoxSetEditing.h"
#include "editors/ProfileEditorController.h"
#include "editors/frmEditBoxSet.h"
#include "editors/frmEditProfile.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"

namespace {
QStringList ids(const std::vector<BoxSetEntry>& entries) {
  QStringList out;
  for (const BoxSetEntry& e : entries) out << e.id;
  return out;
}
QStringList ids(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->data(0, NodeTagRole).toString();
  return out;
}
QTreeWidgetItem* rowOf(QTreeWidget* list, const QString& id) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, NodeTagRole).toString() == id) return list->topLevelItem(i);
  return nullptr;
}
}  // namespace

struct BoxSetTest : RecordEditorTest {
  void SetUp() override {
    RecordEditorTest::SetUp();
    // E is the edited box set; A holds B, and E is a child of B.
    addProfile("E", "Edited Set");
    addProfile("A", "Alpha Set");
    addProfile("B", "Beta Set");
    addProfile("C1", "Charlie");
    addProfile("C2", "Delta", "Wish");
    addProfile("OLD", "Old Child", "Wish");
    addProfile("X", "Xray");
    sql("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('A', 'B'), ('B', 'E'), ('E', 'OLD')");
  }
};

TEST_F(BoxSetTest, OffersProfilesOfNoBoxSetAndListsEveryPresentChild) {
  BoxSetLists all = LoadBoxSetLists("E", "");
  EXPECT_EQ(ids(all.children), QStringList({"OLD"}));
  // Not E itself, not B or E (children of a box set), sorted by sort title.
  EXPECT_EQ(ids(all.available), QStringList({"A", "C1", "C2", "X"}));
  EXPECT_EQ(all.available[0].year, "2001");

  BoxSetLists owned = LoadBoxSetLists("E", "Owned");
  EXPECT_EQ(ids(owned.available), QStringList({"A", "C1", "X"}));
  EXPECT_EQ(ids(owned.children), QStringList({"OLD"}));  // a child of another type stays listed
}

TEST_F(BoxSetTest, RefusesAProfileThatHoldsTheBoxSetAndEndsOnStoredCycles) {
  EXPECT_FALSE(CanAssignToBoxSet("E", "A"));  // A > B > E
  EXPECT_FALSE(CanAssignToBoxSet("E", "B"));
  EXPECT_TRUE(CanAssignToBoxSet("E", "C1"));
  // A cycle among other profiles (P > Q > P) is walked once and ends.
  addProfile("P", "P");
  addProfile("Q", "Q");
  sql("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('P', 'Q'), ('Q', 'P')");
  EXPECT_TRUE(CanAssignToBoxSet("E", "P"));

  frmEditBoxSet w("E", "", nullptr);
  rowOf(w.listProfiles(), "A")->setSelected(true);
  QTest::mouseClick(w.cbAssignChild(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({"Unable to assign boxset content"}));
  EXPECT_EQ(prompts.asked.back().title, "Unable to assign boxset content");
  EXPECT_EQ(ids(w.listChilds()), QStringList({"OLD"}));
  EXPECT_NE(rowOf(w.listProfiles(), "A"), nullptr);
}

TEST_F(BoxSetTest, SaveReplacesTheRowsClearsMD5AndAudits) {
  CurrentIDIsEpisode = true;  // whatever the main window shows
  frmEditBoxSet w("E", "", nullptr);
  // Double clicks move like the buttons; a profile moved back returns to its sorted place.
  QTreeWidgetItem* old = rowOf(w.listChilds(), "OLD");
  old->setSelected(true);
  QTest::mouseClick(w.cbRemoveChild(), Qt::LeftButton);
  EXPECT_EQ(ids(w.listProfiles()), QStringList({"A", "C1", "C2", "OLD", "X"}));
  for (const char* id : {"C2", "C1"}) {
    w.listProfiles()->clearSelection();
    rowOf(w.listProfiles(), id)->setSelected(true);
    emit w.listProfiles()->itemDoubleClicked(rowOf(w.listProfiles(), id), 0);
  }
  // Assigned profiles go to the end, in the order they were assigned.
  EXPECT_EQ(ids(w.listChilds()), QStringList({"C2", "C1"}));
  EXPECT_TRUE(w.Save());
  EXPECT_EQ(rows("SELECT BoxSetID, ChildID FROM BoxSet WHERE BoxSetID = 'E' ORDER BY rowid"),
            QStringList({"E,C2", "E,C1"}));
  EXPECT_EQ(rows("SELECT MD5, LastEdited FROM Profiles WHERE ProfileID = 'E'"),
            QStringList({",2001-02-03 04:05:06"}));
  EXPECT_EQ(rows("SELECT MD5 FROM Profiles WHERE ProfileID = 'C1'"), QStringList({"abc"}));
  EXPECT_EQ(audit, QStringList({"AuditProfile E Edit Boxset Info"}));
}

TEST_F(BoxSetTest, AFailedSaveSaysWhyAndKeepsTheStoredRows) {
  frmEditBoxSet w("E", "", nullptr);
  w.show();
  rowOf(w.listProfiles(), "C1")->setSelected(true);
  w.AssignSelected();
  failWritesOf("Profiles");
  QTest::mouseClick(w.cbOK(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Error updating");
  EXPECT_TRUE(prompts.asked[0].text.contains("disk refused"));
  EXPECT_EQ(rows("SELECT ChildID FROM BoxSet WHERE BoxSetID = 'E'"), QStringList({"OLD"}));
  EXPECT_TRUE(audit.isEmpty());
}

TEST_F(BoxSetTest, WholeTitlesAreShownSoTheDiscsOfASeriesCanBeToldApart) {
  const QString title = "Stargate SG-1: The Complete Series, Season 10, Disc %1";
  addProfile("D1", title.arg(1));
  addProfile("D2", title.arg(2));
  sql("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('E', 'D2')");
  frmEditBoxSet w("E", "", nullptr);
  w.show();
  QApplication::processEvents();
  for (QTreeWidget* list : {w.listProfiles(), w.listChilds()}) {
    for (const char* id : {"D1", "D2"}) {
      QTreeWidgetItem* row = rowOf(list, id);
      if (!row) continue;
      SCOPED_TRACE(id);
      const int needed = list->fontMetrics().horizontalAdvance(row->text(0));
      EXPECT_GE(list->columnWidth(0), needed);
      EXPECT_EQ(row->toolTip(0), row->text(0));
    }
  }
  // A row moved over is shown whole in its new list too.
  rowOf(w.listProfiles(), "D1")->setSelected(true);
  QTest::mouseClick(w.cbAssignChild(), Qt::LeftButton);
  EXPECT_GE(w.listChilds()->columnWidth(0), w.listChilds()->fontMetrics().horizontalAdvance(title.arg(1)));
}

TEST_F(BoxSetTest, EscWithChangedChildrenAsksAndYesStoresThem) {
  frmEditBoxSet w("E", "", nullptr);
  w.show();
  rowOf(w.listProfiles(), "C1")->setSelected(true);
  QTest::mouseClick(w.cbAssignChild(), Qt::LeftButton);
  prompts.button(MsgResult::Cancel);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(messages(), QStringList({"There are unsaved changes! Save now?"}));
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(rows("SELECT ChildID FROM BoxSet WHERE BoxSetID = 'E'"), QStringList({"OLD"}));
  prompts.button(MsgResult::Yes);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(rows("SELECT ChildID FROM BoxSet WHERE BoxSetID = 'E' ORDER BY 1"), QStringList({"C1", "OLD"}));
}

// A six-disc set stored in another order than its discs' titles (5, 6, 2, 1,
// 4, 3), as real collections hold them. Opened as a user opens it (Edit
// Profile, "Boxset...") and saved with nothing changed, it keeps every row,
// its order and the set's import mark; a change keeps the stored order with
// the user's moves (a removed disc leaves its place, an assigned one goes to
// the end).
TEST_F(BoxSetTest, TheStoredOrderIsListedAndAnUnchangedSaveWritesNothing) {
  addProfile("SET", "Six Discs", "Owned", "md5-of-the-import");
  const QStringList stored = {"D5", "D6", "D2", "D1", "D4", "D3"};
  for (const QString& id : stored) {
    addProfile(id, "Six Discs: Disc " + id.mid(1));
    sql("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('SET', ?)", {id});
  }
  const QString everyRow = "SELECT rowid, BoxSetID, ChildID FROM BoxSet ORDER BY rowid";
  const QString setRow = "SELECT MD5, LastEdited FROM Profiles WHERE ProfileID = 'SET'";
  const QStringList rowsBefore = rows(everyRow);
  const QStringList setBefore = rows(setRow);
  ASSERT_EQ(setBefore, QStringList({"md5-of-the-import,2001-02-03 04:05:06"}));

  auto main = std::make_unique<TrovalanWindow>();
  main->shutdownOnClose = false;
  main->show();
  main->ShowProfileEditor("SET", false);
  frmEditProfile* editor = main->profileEditor().editor();
  ASSERT_NE(editor, nullptr);
  QStringList listed;
  OnNextModal([&listed](QWidget* modal) {
    auto* boxSet = qobject_cast<frmEditBoxSet*>(modal);
    ASSERT_NE(boxSet, nullptr);
    listed = ids(boxSet->listChilds());
    QTest::mouseClick(boxSet->cbOK(), Qt::LeftButton);
  });
  QTest::mouseClick(editor->ui().cbEditBoxSet, Qt::LeftButton);
  EXPECT_EQ(listed, stored);
  EXPECT_EQ(rows(everyRow), rowsBefore);
  EXPECT_EQ(rows(setRow), setBefore);
  EXPECT_TRUE(audit.isEmpty()) << audit.join("|").toStdString();
  EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();

  // A change: D2 leaves, C1 comes; the rest keeps its stored order.
  OnNextModal([](QWidget* modal) {
    auto* boxSet = qobject_cast<frmEditBoxSet*>(modal);
    ASSERT_NE(boxSet, nullptr);
    rowOf(boxSet->listChilds(), "D2")->setSelected(true);
    QTest::mouseClick(boxSet->cbRemoveChild(), Qt::LeftButton);
    boxSet->listProfiles()->clearSelection();
    rowOf(boxSet->listProfiles(), "C1")->setSelected(true);
    QTest::mouseClick(boxSet->cbAssignChild(), Qt::LeftButton);
    QTest::mouseClick(boxSet->cbOK(), Qt::LeftButton);
  });
  QTest::mouseClick(editor->ui().cbEditBoxSet, Qt::LeftButton);
  EXPECT_EQ(rows("SELECT ChildID FROM BoxSet WHERE BoxSetID = 'SET' ORDER BY rowid"),
            QStringList({"D5", "D6", "D1", "D4", "D3", "C1"}));
  EXPECT_EQ(rows("SELECT MD5 FROM Profiles WHERE ProfileID = 'SET'"), QStringList({""}));
  EXPECT_EQ(audit, QStringList({"AuditProfile SET Edit Boxset Info"}));
  editor->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
