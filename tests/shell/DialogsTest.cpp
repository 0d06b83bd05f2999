// The progress window, the input dialog, the list utilities and the About box.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "shell/frmAbout.h"
#include "shell/frmProgress.h"
#include "shell/frmSQLUserInput.h"

namespace {
// Exercises the shell's small windows and list helpers by driving real widgets with simulated keys
// and clicks. Tests that read or store settings, or run a query, use this guard, which sets the
// global CurrentDatabase to an in-memory database with the full schema and clears it again at the
// end. The entry points that would open a modal dialog run under ScriptedPrompts, which replies
// from a queue and records what was asked. Several tests check global state, such as
// ProgressAborted and progress(), that outlives a single window.
struct OpenDb {
  OpenDb() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  ~OpenDb() { CurrentDatabase.reset(); }
};

// ---------------------------------------------------------------- progress window

TEST(ProgressWindow, StepsSubStepsAndDuplicateKeys) {
  frmProgress p;
  p.Show("Import", true);
  // Show makes this window the one that progress() returns, which is how running code reaches it
  // without a pointer.
  EXPECT_EQ(&progress(), &p);
  EXPECT_FALSE(ProgressAborted);
  p.AddSubInfo("before any step");  // nothing to hang it on
  EXPECT_EQ(p.treeDetails()->topLevelItemCount(), 0);
  p.AddInfo("Casablanca", "TRV0001");
  p.AddSubInfo("Cast");
  p.AddSubInfo("Crew");
  // Starting a new step also finishes the one before it: its box and those of its sub-steps are
  // ticked and it folds up.
  p.AddInfo("Casablanca again", "TRV0001");  // the key is taken: a generated one
  ASSERT_EQ(p.treeDetails()->topLevelItemCount(), 2);
  QTreeWidgetItem* first = p.treeDetails()->topLevelItem(0);
  QTreeWidgetItem* second = p.treeDetails()->topLevelItem(1);
  EXPECT_EQ(frmProgress::NodeKey(first), "TRV0001");
  EXPECT_EQ(frmProgress::NodeKey(second), "K0");
  EXPECT_EQ(first->checkState(0), Qt::Checked);  // finished and folded
  EXPECT_FALSE(first->isExpanded());
  EXPECT_EQ(first->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(first->child(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(second->checkState(0), Qt::Unchecked);
  // An empty key is generated as well. The counter moves only for generated keys, so K1 follows K0
  // although TRV0001 was added first.
  p.AddInfo("third", "");
  EXPECT_EQ(frmProgress::NodeKey(p.treeDetails()->topLevelItem(2)), "K1");
}

// Without details there is no log to read, so steps are ignored and UnloadForm closes the window
// even though automatic closing is off.
TEST(ProgressWindow, UnloadWithoutDetailsClosesAtOnceAndKeepsTheSetting) {
  OpenDb db;
  WriteDbInfo("ProgressWindowAutoClose", "0");
  frmProgress p;
  p.Show("Export", false);
  p.AddInfo("ignored", "");
  EXPECT_EQ(p.treeDetails()->topLevelItemCount(), 0);
  p.UnloadForm();
  EXPECT_FALSE(p.isVisible());
  // The flag is set by a normal close too, so after a run it does not tell whether the user broke
  // it off.
  EXPECT_TRUE(ProgressAborted);
  EXPECT_EQ(ReadDbInfo("ProgressWindowAutoClose", "missing"), "0");
  // Once closed, the window is no longer the current one, and progress() must not lead to it.
  EXPECT_NE(&progress(), &p);
}

// With details shown and automatic closing off, the window stays so that the log can be read.
// UnloadForm adds a ticked "Finished!" line and shows the Close button, and the abort flag is set
// only when that button closes the window.
TEST(ProgressWindow, UnloadWithDetailsStaysOpenUntilClosed) {
  OpenDb db;
  frmProgress p;
  p.Show("Import", true);
  p.AddInfo("one", "");
  p.UnloadForm();
  EXPECT_TRUE(p.isVisible());
  EXPECT_FALSE(ProgressAborted);
  EXPECT_FALSE(p.cbClose()->isHidden());
  QTreeWidgetItem* last = p.treeDetails()->topLevelItem(p.treeDetails()->topLevelItemCount() - 1);
  EXPECT_EQ(last->text(0), "Finished!");
  EXPECT_EQ(last->checkState(0), Qt::Checked);
  // The fallback "missing" would come back if nothing had been stored, so this shows that the
  // unticked state is written as well.
  EXPECT_EQ(ReadDbInfo("ProgressWindowAutoClose", "missing"), "0");
  QTest::mouseClick(p.cbClose(), Qt::LeftButton);
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(ProgressAborted);
  // The next run opens it again with the abort cleared.
  p.Show("Again", false);
  EXPECT_FALSE(ProgressAborted);
}

// The tick is saved by UnloadForm and read again when the window is next shown with details.
TEST(ProgressWindow, TickedCloseWhenFinishedIsStoredPerDatabase) {
  OpenDb db;
  frmProgress p;
  p.Show("Import", true);
  EXPECT_FALSE(p.chkCloseWhenFinished()->isChecked());
  p.chkCloseWhenFinished()->setChecked(true);
  p.UnloadForm();
  EXPECT_FALSE(p.isVisible());
  EXPECT_EQ(ReadDbInfo("ProgressWindowAutoClose", ""), "1");
  p.Show("Import", true);
  EXPECT_TRUE(p.chkCloseWhenFinished()->isChecked());
  // Replaces the database while the window is open; ShowDetails then reads the setting again and
  // finds none, so the box is unticked.
  CurrentDatabase = Database::openMemory();  // another database: its own value
  CreateSchema(*CurrentDatabase);
  p.ShowDetails(true);
  EXPECT_FALSE(p.chkCloseWhenFinished()->isChecked());
}

TEST(ProgressWindow, EscAbortsTheRun) {
  frmProgress p;
  p.Show("Import", true);
  p.AddInfo("one", "");
  // The key goes to the details tree, which would hold the focus, and still has to reach the
  // window.
  QTest::keyClick(p.treeDetails(), Qt::Key_Escape);
  EXPECT_FALSE(p.isVisible());
  EXPECT_TRUE(ProgressAborted);
  p.AddInfo("after close", "");  // no effect once closed
  p.ItemDone();
  // The count is zero because closing also removed the step "one", not only because the late call
  // was ignored.
  EXPECT_EQ(p.treeDetails()->topLevelItemCount(), 0);
}

// The values are set through progress() and read back from the window, since callers do not hold a
// pointer to it. SetValue does not touch the label; the caller supplies the text "2/3" itself.
TEST(ProgressWindow, BarAndCounterAreTheCallers) {
  frmProgress p;
  p.Show("Export", false);
  progress().SetMax(3);
  progress().SetValue(2);
  progress().SetLabel("2/3");
  EXPECT_EQ(progress().Value(), 2);
  EXPECT_EQ(p.labelProgress()->text(), "2/3");
  EXPECT_LT(p.height(), 100);  // bar only
  p.ShowDetails(true);
  EXPECT_GT(p.height(), 300);
}

// ---------------------------------------------------------------- input dialog

TEST(InputDialog, OkOnEmptyIsEmptyCancelAndCloseBoxAreNull) {
  {
    // Callers tell OK from cancel by null against empty: a confirmed empty field gives a QString
    // that is empty but not null, so isEmpty() alone cannot detect a cancel.
    frmSQLUserInput d;
    d.PrepareText("Name?", "New", "", false);
    d.show();
    QTest::mouseClick(d.cbOK(), Qt::LeftButton);
    EXPECT_FALSE(d.OutputString.isNull());
    EXPECT_TRUE(d.OutputString.isEmpty());
  }
  {
    // Cancel discards the preset text as well and leaves the result null.
    frmSQLUserInput d;
    d.PrepareText("Name?", "New", "preset", false);
    d.show();
    QTest::mouseClick(d.cbCancel(), Qt::LeftButton);
    EXPECT_TRUE(d.OutputString.isNull());
  }
  {
    frmSQLUserInput d;
    d.PrepareCombo("Pick", "List", {"a"}, "");
    d.show();
    d.close();
    EXPECT_TRUE(d.OutputString.isNull());
  }
}

// The filter works on each typed character: from "12a 3" only the letter is dropped, and the blank
// stays in the result "12 3".
TEST(InputDialog, DigitsOnlyDropsLettersAndKeepsBlanks) {
  frmSQLUserInput d;
  d.PrepareText("Number", "Digits", "", true);
  d.show();
  QTest::keyClicks(d.textInput(), "12a 3");
  QTest::mouseClick(d.cbOK(), Qt::LeftButton);
  EXPECT_EQ(d.OutputString, "12 3");
}

TEST(InputDialog, DefaultIsSelectedSoTypingReplacesIt) {
  frmSQLUserInput d;
  // PrepareText has to put the echo mode back to Normal, or a reused dialog would hide ordinary
  // input.
  d.textInput()->setEchoMode(QLineEdit::Password);  // an earlier caller's mask
  d.PrepareText("Name?", "New", "old", false);
  d.show();
  EXPECT_EQ(d.textInput()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(d.windowTitle(), "New");
  EXPECT_TRUE(d.comboVarValues()->isHidden());
  QTest::keyClicks(d.textInput(), "new");
  QTest::mouseClick(d.cbOK(), Qt::LeftButton);
  EXPECT_EQ(d.OutputString, "new");
}

TEST(InputDialog, ComboValuesFirstSelectedAndDefault) {
  // The bar separates the entries and the commas belong to them, so this makes eight choices and
  // "Owned, Ordered" is one of them.
  const QString source = "All|Owned|Ordered|Wishlist|Owned, Ordered, Wishlist|Owned, Ordered|Owned, Wishlist|Ordered, Wishlist";
  frmSQLUserInput d;
  d.PrepareCombo("Show", "Filter", source.split('|'), "");
  EXPECT_EQ(d.comboVarValues()->count(), 8);
  EXPECT_EQ(d.comboVarValues()->currentText(), "All");
  // Preparing again replaces the old choices. An empty default picks the first entry, and an empty
  // list leaves no text at all.
  d.PrepareCombo("Show", "Filter", source.split('|'), "Owned");
  EXPECT_EQ(d.comboVarValues()->currentText(), "Owned");
  d.PrepareCombo("Show", "Filter", {}, "");
  EXPECT_EQ(d.comboVarValues()->count(), 0);
  EXPECT_EQ(d.comboVarValues()->currentText(), "");
}

// "Selected" begins with the word SELECT, yet the text must be split as a plain list. The doubled
// bar yields an empty choice, which is kept in its place.
TEST(InputDialog, ValueListIsNeverRunAsQuery) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  p.answer("Selected");
  EXPECT_EQ(InputCombo("Which?", "Tags", "Selected|Unselected||Other", nullptr, ""), "Selected");
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].kind, PromptRequest::InputCombo);
  EXPECT_EQ(p.asked[0].choices, QStringList({"Selected", "Unselected", "", "Other"}));
}

TEST(InputDialog, QueryListFillsFromTheFirstColumnAndFailsLikeCancel) {
  OpenDb db;
  CurrentDatabase->execute("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Bob', 'SELECT 1')");
  CurrentDatabase->execute("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Ann', 'SELECT 2')");
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // No answer is queued, so the scripted prompt returns the default, Bob. The choices come in the
  // order of the query, Ann before Bob.
  EXPECT_EQ(InputComboQuery("User", "Users", "SELECT Name FROM SQLQueries ORDER BY Name", nullptr, "Bob"), "Bob");
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].choices, QStringList({"Ann", "Bob"}));
  // A query that does not run: the message, then no value.
  const QString r = InputComboQuery("User", "Users", "SELECT Nope FROM Nowhere", nullptr, "x");
  EXPECT_TRUE(r.isNull());
  // Only the error message was added to the record: the combo box is not shown when its query
  // fails.
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].kind, PromptRequest::Message);
  // The title is compared letter for letter, so the test needs the same spelling as the program.
  EXPECT_EQ(p.asked[1].title, "An Error occured");
  // A query that writes is refused the same way.
  EXPECT_TRUE(InputComboQuery("User", "Users", "DELETE FROM SQLQueries", nullptr, "").isNull());
  // Both rows are still there, so the DELETE was refused before it took effect.
  EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM SQLQueries").toInt(), 2);
}

TEST(InputDialog, CancelIsNullThroughTheEntryPoints) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // Replies are used in the order they are queued: the first call is cancelled and the second is
  // confirmed with an empty text.
  p.cancel().answer("");
  EXPECT_TRUE(InputText("Name?", "New").isNull());
  const QString empty = InputText("Name?", "New");
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
}

// ---------------------------------------------------------------- list utilities

TEST(ListUtilities, AutoCompleteCompletesAndBackspaceDoesNot) {
  QComboBox c;
  c.setAccessibleName("Genre");
  c.setEditable(true);
  c.addItems({"Drama", "Documentary"});
  InstallComboAutoComplete(&c);
  // addItems has already selected Drama, so the field is emptied for the typing to start from
  // nothing.
  c.setEditText("");
  c.show();
  // Typing d finds Drama, the first entry that fits regardless of case, and selects the added
  // "rama". The next key replaces that selection, giving "Do", which then completes to
  // Documentary.
  QTest::keyClicks(c.lineEdit(), "d");
  EXPECT_EQ(c.lineEdit()->text(), "Drama");
  EXPECT_EQ(c.lineEdit()->selectedText(), "rama");
  QTest::keyClicks(c.lineEdit(), "o");
  EXPECT_EQ(c.lineEdit()->text(), "Documentary");
  EXPECT_EQ(c.lineEdit()->selectedText(), "cumentary");
  // Backspace removes the selected ending only. If it were completed again, the user could not
  // shorten the text.
  QTest::keyClick(c.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(c.lineEdit()->text(), "Do");
}

TEST(ListUtilities, SelectComboTextNeedsTheExactCase) {
  QComboBox c;
  c.addItems({"Owned", "Ordered"});
  // A text that differs in case matches nothing, and the current entry stays selected.
  SelectComboText(&c, "ordered");
  EXPECT_EQ(c.currentIndex(), 0);
  SelectComboText(&c, "Ordered");
  EXPECT_EQ(c.currentIndex(), 1);
}

TEST(ListUtilities, MoveListItemKeepsDataAndStopsAtTheEnds) {
  QListWidget l;
  for (const char* t : {"a", "b", "c"}) {
    auto* i = new QListWidgetItem(t, &l);
    i->setData(Qt::UserRole, QString(t).toUpper());
  }
  // True moves up and false moves down. Moving the first item up or the last one down does
  // nothing.
  MoveListItem(&l, 0, true);
  MoveListItem(&l, 2, false);
  EXPECT_EQ(l.item(0)->text(), "a");
  EXPECT_EQ(l.item(2)->text(), "c");
  // The order becomes a, c, b. The user data travels with c, and the current row follows it to 1.
  MoveListItem(&l, 2, true);
  EXPECT_EQ(l.item(1)->text(), "c");
  EXPECT_EQ(l.item(1)->data(Qt::UserRole).toString(), "C");
  EXPECT_EQ(l.currentRow(), 1);
}

TEST(ListUtilities, PruneAwardTree) {
  // Builds an award, a year and a result below each other, beside an empty group. The award and
  // year have keys, while the result has only a tag.
  auto build = [](QTreeWidget& t) {
    auto* award = new QTreeWidgetItem(&t, {"Oscar"});
    award->setData(0, NodeKeyRole, "A1");
    auto* year = new QTreeWidgetItem(award, {"1943"});
    year->setData(0, NodeKeyRole, "Y1");
    auto* won = new QTreeWidgetItem(year, {"Best Picture"});
    won->setData(0, NodeTagRole, "Won");
    auto* group = new QTreeWidgetItem(&t, {"Group"});  // no key, no tag
    group->setData(0, NodeKeyRole, "");
  };
  {
    QTreeWidget t;
    build(t);
    // With the first flag false nothing is removed, and the tree is only expanded.
    PruneAwardTree(&t, false, false);
    EXPECT_EQ(t.topLevelItemCount(), 2);
    EXPECT_TRUE(t.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(t.topLevelItem(0)->child(0)->isExpanded());
  }
  {
    QTreeWidget t;
    build(t);
    PruneAwardTree(&t, true, true);  // the result leaf goes; its parents keep their keys
    ASSERT_EQ(t.topLevelItemCount(), 2);
    EXPECT_EQ(t.topLevelItem(0)->child(0)->childCount(), 0);
  }
  {
    QTreeWidget t;
    build(t);
    PruneAwardTree(&t, true, false);  // keyed leaves go, and groups emptied by that
    ASSERT_EQ(t.topLevelItemCount(), 2);
    // The year has a key but is not a leaf, because the result below it remains; so it stays too.
    EXPECT_EQ(t.topLevelItem(0)->childCount(), 1);  // "Best Picture" has no key, so it stays
  }
}

TEST(ListUtilities, ColorListRowsKeepsBoldRows) {
  QTreeWidget l;
  l.setColumnCount(2);
  for (int i = 0; i < 4; ++i) new QTreeWidgetItem(&l, {QString::number(i), "x"});
  // Row 1 is one of the rows that would be coloured. Its bold font is what protects the red set
  // here.
  QFont bold = l.topLevelItem(1)->font(0);
  bold.setBold(true);
  l.topLevelItem(1)->setFont(0, bold);
  l.topLevelItem(1)->setForeground(0, Qt::red);
  ColorListRows(&l, true);
  EXPECT_EQ(l.topLevelItem(1)->foreground(0).color(), QColor(Qt::red));
  // Rows count from 0 in the widget, so index 3 is the fourth row and gets the even-row colour,
  // while index 2 has the normal text colour.
  EXPECT_EQ(l.topLevelItem(3)->foreground(1).color(), EvenRowColor());
  EXPECT_EQ(l.topLevelItem(2)->foreground(0).color(), l.palette().color(QPalette::WindowText));
  // Clears the columns along with the rows, so a list has to be given its headers again before
  // reuse.
  ClearListView(&l);
  EXPECT_EQ(l.topLevelItemCount(), 0);
  EXPECT_EQ(l.columnCount(), 0);
}

TEST(ListUtilities, DisableOtherFormsRestoresOnlyWhatItDisabled) {
  DisableOtherForms(nullptr, false);  // without an earlier True: nothing
  QWidget main, already, exclusive;
  main.show();
  already.show();
  exclusive.show();
  // This window was disabled by someone else before the call, so the restore must leave it
  // disabled. That requires remembering which windows were changed, not simply enabling them all.
  already.setEnabled(false);
  DisableOtherForms(&exclusive, true);
  EXPECT_FALSE(main.isEnabled());
  EXPECT_TRUE(exclusive.isEnabled());
  DisableOtherForms(&exclusive, false);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(already.isEnabled());
}

// ---------------------------------------------------------------- About and splash

TEST(AboutWindows, PlaceAndVersionTexts) {
  // The box is centred: (12000 - 6000) / 2 = 3000 from the left and (9000 - 3000) / 2 = 1500 from
  // the top.
  EXPECT_EQ(AboutBoxPlace(QRect(0, 0, 12000, 9000), 6000, 3000), QRect(3000, 1500, 6000, 3000));
  // The last part of the version string is the build number, and the parts before it are the
  // version shown.
  EXPECT_EQ(AboutVersionText("3.1.500"), "Version 3.1\r\n\r\nBuild: 500");
  EXPECT_EQ(SplashVersionText("3.1.500"), "Version 3.1");
  EXPECT_EQ(SplashBuildText("3.1.500"), "Build: 500");
}

TEST(AboutWindows, SplashClosesOnAKeyAndTheIconOpensThePad) {
  // Created on the heap because the splash deletes itself when it closes; the QPointer becomes
  // null once that has happened.
  auto* splash = new frmSplash;
  QPointer<frmSplash> alive(splash);
  splash->show();
  EXPECT_TRUE(splash->findChild<QLabel*>("labelBeta")->isHidden());
  QTest::keyClick(splash, Qt::Key_A);
  // Deferred deletion waits for an event loop, which does not run here, so the pending delete is
  // carried out by hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());

  int pads = 0;
  // The hook is shared by all About boxes and stands in for opening the real pad, so the test can
  // count the calls.
  frmAbout::EncryptionPad() = [&] { ++pads; };
  frmAbout box(nullptr);
  box.show();
  // Ctrl on the OK button must not open the pad; only the icon reacts to it.
  QTest::keyClick(box.findChild<QPushButton*>("cmdOK"), Qt::Key_Control);
  EXPECT_EQ(pads, 0);
  QTest::keyClick(box.findChild<QLabel*>("picIcon"), Qt::Key_Control);
  EXPECT_EQ(pads, 1);
  // The lambda refers to the local counter, so it must not stay installed after the test returns.
  frmAbout::EncryptionPad() = nullptr;
}
}  // namespace
