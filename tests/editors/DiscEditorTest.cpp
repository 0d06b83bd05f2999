// The disc editor: the list and its boxes, numbering on Add and Remove, the
// two values of a side, and the save.
#include "RecordEditorFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/DiscEditing.h"
#include "editors/frmEditDiscs.h"

namespace {
QStringList numbers(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
  return out;
}
// Gives -1 when no row is selected, as happens once the list is empty.
int selectedIndex(QTreeWidget* list) {
  const auto s = list->selectedItems();
  return s.isEmpty() ? -1 : list->indexOfTopLevelItem(s.first());
}
}  // namespace

struct DiscTest : RecordEditorTest {
  void SetUp() override {
    RecordEditorTest::SetUp();
    // The disc rows belong to this profile, and saving discs also stamps it, so it exists before
    // any test adds a disc.
    addProfile("P", "Heat");
  }
  // Texts are derived from the number: disc 2 gets ID2 and L2. Odd numbers are dual sided (no %
  // 2), so neighbouring discs differ in that box. The side B columns are left to the table's
  // defaults.
  void addDisc(int no, const QString& description, const QString& location = "") {
    sql("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, LabelSideA, DualSided, Location) "
        "VALUES ('P', ?, ?, 'ID' || ?, 'L' || ?, ?, ?)",
        {no, description, no, no, no % 2, location});
  }
};

TEST_F(DiscTest, RemoveRenumbersAndShowsTheNeighbourAddNumbersAfterTheLast) {
  addDisc(1, "One", "Shelf 1");
  addDisc(2, "Two", "Shelf 2");
  addDisc(3, "Three", "Shelf 3");
  frmEditDiscs w("P", nullptr);
  QTreeWidget* list = w.listDiscs();
  // The first disc is selected on opening and fills the boxes; number 1 is odd, hence the ticked
  // box.
  EXPECT_EQ(selectedIndex(list), 0);
  EXPECT_EQ(w.comboDescription()->currentText(), "One");
  EXPECT_TRUE(w.checkDS()->isChecked());
  EXPECT_EQ(w.textDiscIDSideA()->text(), "ID1");

  QTest::mouseClick(w.cbRemoveDisc(), Qt::LeftButton);  // disc 1
  EXPECT_EQ(numbers(list), QStringList({"1", "2"}));
  EXPECT_EQ(selectedIndex(list), 0);
  EXPECT_EQ(w.textLocation()->text(), "Shelf 2");  // the former disc 2, now row 1
  // Only the number was renewed. Row 1 still carries the content of the former disc 2, which is
  // even and so not dual sided.
  EXPECT_FALSE(w.checkDS()->isChecked());

  QTest::mouseClick(w.cbAddDisc(), Qt::LeftButton);
  EXPECT_EQ(numbers(list), QStringList({"1", "2", "3"}));
  EXPECT_EQ(selectedIndex(list), 2);
  EXPECT_EQ(w.textLocation()->text(), "");
  EXPECT_EQ(w.comboDescription()->currentText(), "");
  // Column 0 holds the number, so the check for empty cells starts at 1.
  for (int c = 1; c < list->columnCount(); ++c) EXPECT_EQ(list->topLevelItem(2)->text(c), "") << c;

  QTest::mouseClick(w.cbRemoveDisc(), Qt::LeftButton);  // the last row: its neighbour before it shows
  // The removed row was index 2 and none follows it, so index 1 is shown. That is the former disc
  // 3, still with its own location.
  EXPECT_EQ(selectedIndex(list), 1);
  EXPECT_EQ(w.textLocation()->text(), "Shelf 3");

  // Removing every disc empties the boxes; typing then writes nothing.
  QTest::mouseClick(w.cbRemoveDisc(), Qt::LeftButton);
  QTest::mouseClick(w.cbRemoveDisc(), Qt::LeftButton);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_EQ(w.textLocation()->text(), "");
  EXPECT_FALSE(w.checkDS()->isChecked());
  // With no disc selected there is no record to take the text, and typing must not create one.
  w.textSlot()->setText("9");
  EXPECT_TRUE(w.rows().empty());
}

TEST_F(DiscTest, ASideKeepsDiscIDAndLabelApartAndSaveStoresThemSo) {
  frmEditDiscs w("P", nullptr);
  QTest::mouseClick(w.cbAddDisc(), Qt::LeftButton);
  QTest::keyClicks(w.textDiscIDSideA(), "D1");
  QTreeWidgetItem* row = w.listDiscs()->topLevelItem(0);
  // Columns 3 and 4 stand for sides A and B. The cell shows only an X once the side has a value,
  // while the tooltip gives the disc ID with the label in brackets. "D1 ()" is an ID without a
  // label and " ()" a side with neither.
  EXPECT_EQ(row->text(3), "X");
  EXPECT_EQ(row->toolTip(3), "D1 ()");
  EXPECT_EQ(row->text(4), "");
  EXPECT_EQ(row->toolTip(4), " ()");
  QTest::mouseClick(w.cbAddDisc(), Qt::LeftButton);
  // The bar inside both values shows that neither is split there or runs over into the other box.
  QTest::keyClicks(w.textLabelSideB(), "Bonus|Extra");
  QTest::keyClicks(w.textDiscIDSideB(), "D2|b");
  w.checkDLB()->click();
  QTest::keyClicks(w.comboDescription()->lineEdit(), "b");  // completes to the second entry
  // rows() already holds the completed text, not the single letter typed, before anything is
  // saved.
  EXPECT_EQ(w.rows()[1].descriptionA, "Bonus Materials");
  EXPECT_EQ(row->text(3), "X");  // the first disc kept its side A
  QTest::mouseClick(w.cbOK(), Qt::LeftButton);

  // Columns are joined by commas, so "1,,D1,,,,0" is disc 1 with the ID of side A and nothing
  // else. The two values of a side sit in separate columns.
  EXPECT_EQ(rows("SELECT DiscNo, Description, DiscIDSideA, LabelSideA, DiscIDSideB, LabelSideB, DualLayeredSideB "
                 "FROM Discs WHERE ProfileID = 'P' ORDER BY DiscNo"),
            QStringList({"1,,D1,,,,0", "2,Bonus Materials,,,D2|b,Bonus|Extra,1"}));
  frmEditDiscs again("P", nullptr);
  EXPECT_EQ(again.textDiscIDSideA()->text(), "D1");
  // The editor opens on the first disc, so the second has to be selected before its boxes can be
  // read.
  again.listDiscs()->setCurrentItem(again.listDiscs()->topLevelItem(1));
  EXPECT_EQ(again.textLabelSideB()->text(), "Bonus|Extra");
  EXPECT_EQ(again.textDiscIDSideB()->text(), "D2|b");
}

TEST_F(DiscTest, SaveStampsTheProfileStoresDescriptionsUntranslatedAndNumbersWithoutClash) {
  addDisc(1, "Main Feature");
  addDisc(3, "Three");
  // The user sees Hauptfilm in the box, but the table must go on holding Main Feature.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Main Feature', 'Hauptfilm')");
  UseUserDefinedStrings = true;
  frmEditDiscs w("P", nullptr);
  EXPECT_EQ(w.comboDescription()->currentText(), "Hauptfilm");
  QTest::mouseClick(w.cbAddDisc(), Qt::LeftButton);
  // Discs 1 and 3 are listed, so the new number is 3 + 1. Row count plus one would give 3, which
  // is taken. Adding does not close the gap at 2.
  EXPECT_EQ(w.listDiscs()->topLevelItem(2)->text(0), "4");  // after the highest, not the row count
  w.comboDescription()->setCurrentIndex(0);
  // Setting the index from code does not send activated, which Qt keeps for a choice made by the
  // user, so the signal is sent by hand.
  emit w.comboDescription()->activated(0);
  // The stored time may have lost its milliseconds. A save at 10:00:05.7 stored as 10:00:05 would
  // otherwise count as earlier than the time taken just before it.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  EXPECT_TRUE(w.Save());
  EXPECT_EQ(rows("SELECT DiscNo, Description FROM Discs WHERE ProfileID = 'P' ORDER BY DiscNo"),
            QStringList({"1,Main Feature", "3,Three", "4,Main Feature"}));
  // After the save the MD5 is an empty string rather than NULL, which rows() would show as <null>.
  EXPECT_EQ(rows("SELECT MD5 FROM Profiles WHERE ProfileID = 'P'"), QStringList({""}));
  EXPECT_GE(fromDbDate(db().scalar("SELECT LastEdited FROM Profiles WHERE ProfileID = 'P'").toString()), before);
  EXPECT_EQ(audit, QStringList({"AuditProfile P Edit Discs"}));
}

TEST_F(DiscTest, CancelWritesNothingAndAFailedSaveKeepsTheStoredDiscs) {
  addDisc(1, "One");
  // All rows of the database are compared, so a stray write to another table would show as well.
  const QStringList stored = DumpAllRows(db());
  {
    frmEditDiscs w("P", nullptr);
    w.show();
    QTest::mouseClick(w.cbAddDisc(), Qt::LeftButton);
    prompts.button(MsgResult::No);  // asked about the added disc: dropped
    QTest::mouseClick(w.cbCancel(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_EQ(DumpAllRows(db()), stored);
  // The question from the first window must not count among the messages checked below.
  prompts.asked.clear();
  frmEditDiscs w("P", nullptr);
  w.show();
  QTest::mouseClick(w.cbRemoveDisc(), Qt::LeftButton);
  // The failure hits the stamp on the profile, not the Discs table. Disc One being stored
  // afterwards shows that both writes stand or fall together.
  failWritesOf("Profiles");
  QTest::mouseClick(w.cbOK(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(prompts.asked[0].title, "Error updating");
  EXPECT_EQ(rows("SELECT Description FROM Discs WHERE ProfileID = 'P'"), QStringList({"One"}));
  // The audit entry belongs to a successful save only.
  EXPECT_TRUE(audit.isEmpty());
}

TEST_F(DiscTest, EscWithChangedDiscsAsksAndOnlyNoDropsThem) {
  addDisc(1, "One", "Shelf 1");
  frmEditDiscs w("P", nullptr);
  w.show();
  QTest::keyClick(&w, Qt::Key_Escape);  // nothing changed: closes without a question
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(messages().isEmpty());
  // Closing only hid the window, so the same object is shown again for the second part.
  w.show();
  w.listDiscs()->setCurrentItem(w.listDiscs()->topLevelItem(0));
  w.textLocation()->setFocus();
  w.textLocation()->selectAll();
  QTest::keyClicks(w.textLocation(), "Box 2");
  // Esc leaves the box for the list first, then asks.
  QTest::keyClick(w.textLocation(), Qt::Key_Escape);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(w.isVisible());
  // focusWidget() of the window gives the child that has or would get the focus, so the check does
  // not need the window to be active.
  EXPECT_EQ(w.focusWidget(), w.listDiscs());
  // Cancel keeps both the window and the typed text, which is why the Cancel button further down
  // has to ask once more.
  prompts.button(MsgResult::Cancel);
  QTest::keyClick(w.listDiscs(), Qt::Key_Escape);
  EXPECT_EQ(messages(), QStringList({"There are unsaved changes! Save now?"}));
  EXPECT_TRUE(w.isVisible());
  prompts.button(MsgResult::No);
  QTest::mouseClick(w.cbCancel(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(rows("SELECT Location FROM Discs WHERE ProfileID = 'P'"), QStringList({"Shelf 1"}));
}

TEST_F(DiscTest, EscInADescriptionLeavesTheComboFirstAndItsTextIsKept) {
  addDisc(1, "One", "Shelf 1");
  frmEditDiscs w("P", nullptr);
  w.show();
  w.listDiscs()->setCurrentItem(w.listDiscs()->topLevelItem(0));
  // Both sides' boxes are editable combos. The keys go to the line edit inside, so Esc has to be
  // handled there too and must neither close the window nor restore the old text.
  for (QComboBox* combo : {w.comboDescription(), w.comboDescriptionB()}) {
    SCOPED_TRACE(combo->objectName().toStdString());
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "Qz");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.focusWidget(), w.listDiscs());
  }
  // A text set without typing (a screen reader, a picked entry) is the disc's too.
  w.comboDescriptionB()->setEditText("Extras");
  // Read before the save and without Enter or a change of focus, so the text must have reached the
  // record as soon as it was set.
  EXPECT_EQ(w.rows()[0].descriptionA, "Qz");
  EXPECT_EQ(w.rows()[0].descriptionB, "Extras");
  QTest::mouseClick(w.cbOK(), Qt::LeftButton);
  EXPECT_EQ(rows("SELECT Description, DescriptionSideB FROM Discs WHERE ProfileID = 'P'"),
            QStringList({"Qz,Extras"}));
}
