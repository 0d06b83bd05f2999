// The award window in both modes, driven as a user drives it: lists, keys,
// buttons and the save question; and the award commands of the main window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "PeopleFixture.h"
#include "core/INIFile.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmProgress.h"
#include "people/AwardCommands.h"
#include "people/frmAwardBrowser.h"
#include "support/LayoutCheck.h"

namespace {

// Base of the window tests. It stores two awards, opens the editor on them and lets each test
// queue its answers in prompts before the action that asks. The questions asked are kept in
// prompts.asked, and rows() shows what reached the table.
struct AwardEditorTest : PeopleTest {
  void SetUp() override {
    PeopleTest::SetUp();
    // The nominee texts cover both stored forms: 'X, Y' loads as two nominees under a title,
    // '"Tune": Z' as a song with one nominee below it. A film year of 0 stands for none given.
    sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
        "('Oscar', 2005, 'Best Picture', 'Film A', 1, 'X, Y', 2004), "
        "('Oscar', 2005, 'Best Song', 'Musical', 0, '\"Tune\": Z', 2004), "
        "('Oscar', 2006, 'Best Picture', 'Film B', 1, 'W', 0), "
        "('Globe', 2005, 'Best Director', 'Film A', 0, 'X', 0)");
  }
  // The window goes before the base fixture takes down its own state. As a member it would
  // otherwise live until the fixture object is destroyed, which is after TearDown.
  void TearDown() override {
    editor.reset();
    PeopleTest::TearDown();
  }
  // The editor, shown; the first award (Globe) and its first year are loaded.
  frmAwardBrowser& open(bool browse = false) {
    // A second call builds the new window before the assignment destroys the old one. Tests that
    // need the old window gone first call editor.reset() themselves.
    editor = std::make_unique<frmAwardBrowser>();
    // The unique_ptr owns the window. If closing deleted it as well, the pointer would dangle and
    // tests could not look at the window after close().
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    editor->SetBrowseMode(browse);
    editor->show();
    return *editor;
  }
  QTreeWidget* tree() { return editor->treeAwards(); }
  // Finds the first node at any depth whose text matches exactly, or null. A reload replaces the
  // nodes, so tests look them up again instead of keeping pointers across one.
  QTreeWidgetItem* item(const QString& text) {
    const QList<QTreeWidgetItem*> found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Looks up by object name and gives null for an unknown name, which the tests use without a
  // check.
  QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(name); }
  QAction* entry(const char* name) { return editor->findChild<QAction*>(name); }
  // Keys go to the tree itself, not to the window, so the shortcuts are tested as they arrive with
  // the tree in use.
  void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(tree(), Qt::Key(k), m); }
  // The stored rows of one award and year, without those two columns. Unlike the tree, they are
  // sorted, so expected lists follow the sort order and not the order of entry.
  QStringList rows(const QString& award, int year) {
    QStringList out;
    for (Recordset rs = db().openRecordset("SELECT * FROM Awards WHERE Award = ? AND Year = ? "
                                           "ORDER BY Category, MovieTitle, Nominee",
                                           {award, year});
         !rs.eof(); rs.moveNext())
      out << QStringList{rs.text("Category"), rs.text("MovieTitle"), rs.text("Won"), rs.text("Nominee"),
                         rs.text("MovieYear")}
                 .join("|");
    return out;
  }
  // Makes an unsaved change to the loaded tree: a title under the first category's won group.
  void change() {
    // AddMovie works on the current node, so a group has to be selected first, and its answer has
    // to be queued before the call.
    tree()->setCurrentItem(tree()->topLevelItem(0)->child(0));
    prompts.answer("Changed Film");
    editor->AddMovie();
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_FALSE(editor->TreeSaved());
  }
  std::unique_ptr<frmAwardBrowser> editor;
};

// Records what the import shows in the progress window, its lines included.
struct ImportProgress : PeopleProgress {
  // Keeps the text and ignores the second argument. The "Info " prefix lets tests tell these lines
  // from the other events in the same list.
  void AddInfo(const QString& t, const QString&) override { events << "Info " + t; }
};

}  // namespace

TEST_F(AwardEditorTest, LoadsListsAndTheFirstYear) {
  frmAwardBrowser& w = open();
  EXPECT_EQ(w.windowTitle(), "Award Editor");
  EXPECT_EQ(w.comboAwards()->count(), 2);
  EXPECT_EQ(w.comboAwards()->currentText(), "Globe");
  EXPECT_EQ(w.comboYears()->currentText(), "2005");
  EXPECT_EQ(w.LoadedAward(), "Globe");
  EXPECT_EQ(w.LoadedYear(), "2005");
  // The stored film year of this title is 0, and its tag carries the award year 2005 instead. The
  // won group is listed although it is empty, because the editor needs it as a place for new
  // entries.
  EXPECT_EQ(dumpTree(tree()), (QStringList{"Best Director [Category(ForEditing)]", "  Won [Won] #008000",
                                           "  Nominated [Lost] #800000", "    Film A [Movie|2005] #0000ff",
                                           "      X [Nominee]"}));
  EXPECT_TRUE(w.TreeSaved());
  // These three states are those of a selected category: it can be removed, but a title needs one
  // of its groups.
  EXPECT_TRUE(button("cbAddCategory")->isEnabled());
  EXPECT_TRUE(button("cbRemoveNode")->isEnabled());
  EXPECT_FALSE(button("cbAddMovie")->isEnabled());

  // Choosing an award also loads its first year. No question comes up, because the tree has no
  // changes.
  w.comboAwards()->setCurrentIndex(1);
  EXPECT_EQ(w.comboYears()->count(), 2);
  EXPECT_EQ(w.LoadedAward(), "Oscar");
  EXPECT_EQ(w.LoadedYear(), "2005");
  ASSERT_TRUE(item("\"Tune\""));
  EXPECT_EQ(item("\"Tune\"")->parent()->text(0), "Musical");
  EXPECT_TRUE(prompts.asked.empty());
}

// One session from new category to second save. Each step builds on the selection and the nodes
// left by the step before, so the order of the blocks matters.
TEST_F(AwardEditorTest, EditingWithKeys) {
  frmAwardBrowser& w = open();
  w.comboAwards()->setCurrentIndex(1);  // Oscar 2005
  tree()->setFocus();
  tree()->setCurrentItem(item("Best Picture"));

  // F4: a category with its won group selected; nothing to save yet.
  prompts.answer("  New Cat  ");
  // The question is answered while the key is handled, so the answer must already be queued.
  key(Qt::Key_F4);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::InputCombo);
  // The suggestions are the Oscar categories only; "Best Director" of the Globe is not among them.
  EXPECT_EQ(prompts.asked[0].choices, (QStringList{"Best Picture", "Best Song"}));
  ASSERT_TRUE(item("New Cat"));
  // With the won group selected, F5 can add a title at once.
  EXPECT_EQ(tree()->currentItem(), item("New Cat")->child(0));
  EXPECT_EQ(tree()->currentItem()->data(0, AwardTagRole), "Won");
  // A category without entries gives no row, so the stored data would be the same.
  EXPECT_TRUE(w.TreeSaved());
  EXPECT_TRUE(button("cbAddMovie")->isEnabled());
  EXPECT_TRUE(button("cbAddPerson")->isEnabled());

  // F5: a title under the group; F6: two nominees under the title.
  prompts.answer("Film C");
  key(Qt::Key_F5);
  ASSERT_TRUE(item("Film C"));
  EXPECT_EQ(tree()->currentItem(), item("Film C"));
  EXPECT_EQ(item("Film C")->data(0, AwardTagRole), "Movie|");
  EXPECT_FALSE(w.TreeSaved());
  prompts.answer("X and Y");
  // " and " separates names, so one answer gives two nodes. The title stays selected, ready for
  // more nominees.
  key(Qt::Key_F6);
  ASSERT_EQ(item("Film C")->childCount(), 2);
  EXPECT_EQ(item("Film C")->child(1)->text(0), "Y");
  EXPECT_EQ(tree()->currentItem(), item("Film C"));
  // A title with nominees takes no song: F7 asks nothing.
  const size_t asked = prompts.asked.size();
  key(Qt::Key_F7);
  EXPECT_EQ(prompts.asked.size(), asked);

  // F7 on a title without children: the song gets one pair of quotes.
  prompts.answer("Film D");
  // The current node is the title "Film C", yet the new title goes beside it, under the same
  // group, as the saved rows show.
  key(Qt::Key_F5);
  prompts.answer("Tune 2");
  key(Qt::Key_F7);
  ASSERT_TRUE(item("\"Tune 2\""));
  EXPECT_EQ(item("\"Tune 2\"")->parent(), item("Film D"));

  // Ctrl+S saves the tree.
  key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(w.TreeSaved());
  // A song without nominees is stored with its colon and nothing after it. Both new titles have an
  // empty year in their tags and are stored with film year 0.
  EXPECT_EQ(rows("Oscar", 2005), (QStringList{"Best Picture|Film A|1|X, Y|2004",
                                              "Best Song|Musical|0|\"Tune\": Z|2004", "New Cat|Film C|1|X, Y|0",
                                              "New Cat|Film D|1|\"Tune 2\":|0"}));

  // F2 on a group: refused.
  tree()->setCurrentItem(item("New Cat")->child(1));
  key(Qt::Key_F2);
  // While a text is edited, the view holds a line edit inside its viewport; none there means that
  // editing did not start.
  EXPECT_FALSE(tree()->viewport()->findChild<QLineEdit*>());
  // F2 on the category: the new text loses its outer blanks; the tree has changed.
  tree()->setCurrentItem(item("New Cat"));
  key(Qt::Key_F2);
  auto* editorLine = tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editorLine);
  editorLine->setText("  Renamed  ");
  QTest::keyClick(editorLine, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits an edit ended by Return afterwards
  // item() matches exactly, so finding the node proves that the blanks were cut.
  EXPECT_TRUE(item("Renamed"));
  EXPECT_FALSE(w.TreeSaved());

  // Up selects the parent.
  tree()->setCurrentItem(item("Film C")->child(0));
  key(Qt::Key_Up);
  EXPECT_EQ(tree()->currentItem(), item("Film C"));
  key(Qt::Key_Up);
  EXPECT_EQ(tree()->currentItem(), item("Renamed")->child(0));
  // The won group is selected now: titles can be added to it, but it can't be removed.
  EXPECT_TRUE(button("cbAddMovie")->isEnabled());
  EXPECT_FALSE(button("cbRemoveNode")->isEnabled());

  // Del removes after Yes only.
  tree()->setCurrentItem(item("Film D"));
  prompts.button(MsgResult::No);
  key(Qt::Key_Delete);
  EXPECT_TRUE(item("Film D"));
  prompts.button(MsgResult::Yes);
  key(Qt::Key_Delete);
  EXPECT_FALSE(item("Film D"));
  // The song went with its title; the removal takes the whole branch.
  EXPECT_FALSE(item("\"Tune 2\""));
  EXPECT_EQ(messages().last(), "Do you really want to remove selected data with all its subentries?");

  key(Qt::Key_S, Qt::ControlModifier);
  // The renamed category replaces the old one in the table, since a save deletes the rows of the
  // year before it writes the tree.
  EXPECT_EQ(rows("Oscar", 2005), (QStringList{"Best Picture|Film A|1|X, Y|2004",
                                              "Best Song|Musical|0|\"Tune\": Z|2004", "Renamed|Film C|1|X, Y|0"}));
}

TEST_F(AwardEditorTest, CategoriesAreComparedByName) {
  frmAwardBrowser& w = open();
  // The answers are used up in order, one for each AddCategory call below.
  prompts.answer("X").answer("XN").answer("X");
  w.AddCategory();
  w.AddCategory();
  EXPECT_TRUE(item("X"));
  EXPECT_TRUE(item("XN"));
  w.AddCategory();
  EXPECT_EQ(messages(), QStringList{"Category already exists!"});
  // Best Director, X and XN: the repeated name added nothing.
  EXPECT_EQ(tree()->topLevelItemCount(), 3);
}

TEST_F(AwardEditorTest, RoleOfANominee) {
  frmAwardBrowser& w = open();
  QTreeWidgetItem* x = item("X");
  // Sets the text behind the editor's back, so the tree still counts as saved and the checks below
  // see only what AddFunction does.
  x->setText(0, "Jane Doe (Writer)");
  tree()->setCurrentItem(x);
  EXPECT_TRUE(entry("mAddFunction")->isVisible());

  prompts.cancel();
  w.AddFunction();
  // The question offers the present role, taken from the brackets in the node's text.
  EXPECT_EQ(prompts.asked.back().defaultValue, "Writer");
  EXPECT_EQ(x->text(0), "Jane Doe (Writer)");
  EXPECT_TRUE(w.TreeSaved());

  prompts.answer("Music, Lyrics");
  w.AddFunction();
  EXPECT_EQ(x->text(0), "Jane Doe (Music/Lyrics)");
  EXPECT_FALSE(w.TreeSaved());
  // A confirmed empty text removes the role and its brackets, whereas the cancelled question above
  // left both alone.
  prompts.answer("");
  w.AddFunction();
  EXPECT_EQ(x->text(0), "Jane Doe");
}

TEST_F(AwardEditorTest, FilmYearBox) {
  frmAwardBrowser& w = open();
  QLineEdit* box = w.textMovieYear();
  // A nominee: the box is empty and closed.
  tree()->setCurrentItem(item("X"));
  EXPECT_FALSE(box->isEnabled());
  // A title: its year, at most four digits, written into the title's tag and counted as a change.
  tree()->setCurrentItem(item("Film A"));
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->text(), "2005");
  box->setFocus();
  box->selectAll();
  // The letter is dropped, and the digits after the fourth are refused: 1, 9, 9, 9 stay and 1, 2,
  // 3 are lost. The selected old year is overwritten by the first key.
  QTest::keyClicks(box, "19a99123");
  EXPECT_EQ(box->text(), "1999");
  EXPECT_EQ(item("Film A")->data(0, AwardTagRole), "Movie|1999");
  EXPECT_FALSE(w.TreeSaved());
  QTest::keyClick(box, Qt::Key_Backspace);
  // The tag follows each key press, so it also holds a half-typed year.
  EXPECT_EQ(item("Film A")->data(0, AwardTagRole), "Movie|199");
  ASSERT_TRUE(w.SaveAwardTree());
  // A year of three digits is saved as it stands; the box limits the length but asks for no full
  // year.
  EXPECT_EQ(rows("Globe", 2005), QStringList{"Best Director|Film A|0|X|199"});
}

TEST_F(AwardEditorTest, SaveQuestionOnYearChange) {
  struct Case {
    MsgResult answer;
    QString yearShown;
    bool saved;
  };
  // Yes and No both move on to 2006 and differ only in what is stored. Cancel puts the list back
  // to 2005 and keeps the changed tree.
  for (const Case& c : {Case{MsgResult::Yes, "2006", true}, Case{MsgResult::No, "2006", false},
                        Case{MsgResult::Cancel, "2005", false}}) {
    SCOPED_TRACE(defaultButtonLabel(c.answer).toStdString());
    // The Yes pass stores the changed title, so it is removed before the window of the next pass
    // reads the year.
    sql("DELETE FROM Awards WHERE MovieTitle = 'Changed Film'");
    frmAwardBrowser& w = open();
    w.comboAwards()->setCurrentIndex(1);  // Oscar 2005
    change();
    prompts.asked.clear();
    prompts.button(c.answer);
    // The question comes up inside this call, which returns only when it is settled.
    w.comboYears()->setCurrentIndex(1);
    EXPECT_EQ(messages(), QStringList{"Current changes are not saved. Save now?"});
    EXPECT_EQ(w.comboYears()->currentText(), c.yearShown);
    EXPECT_EQ(w.LoadedYear(), c.yearShown);
    EXPECT_EQ(rows("Oscar", 2005).join(";").contains("Changed Film"), c.saved);
    // After Yes or No the tree shows 2006, which has no such title. Only Cancel leaves the node in
    // place.
    EXPECT_EQ(item("Changed Film") != nullptr, c.answer == MsgResult::Cancel);
    EXPECT_EQ(w.TreeSaved(), c.answer != MsgResult::Cancel);
    if (c.answer == MsgResult::Cancel) {
      // The next choice is not swallowed.
      prompts.button(MsgResult::No);
      w.comboYears()->setCurrentIndex(1);
      EXPECT_EQ(w.LoadedYear(), "2006");
    }
  }
}

TEST_F(AwardEditorTest, SaveQuestionOnClosing) {
  for (MsgResult answer : {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}) {
    SCOPED_TRACE(defaultButtonLabel(answer).toStdString());
    sql("DELETE FROM Awards WHERE MovieTitle = 'Changed Film'");
    frmAwardBrowser& w = open();
    change();
    prompts.button(answer);
    // close() returns false when the window refuses to close, which is what Cancel brings about.
    const bool closed = w.close();
    EXPECT_EQ(closed, answer != MsgResult::Cancel);
    EXPECT_EQ(w.isVisible(), answer == MsgResult::Cancel);
    EXPECT_EQ(rows("Globe", 2005).join(";").contains("Changed Film"), answer == MsgResult::Yes);
  }
}

TEST_F(AwardEditorTest, RemovalSettlesChangesFirst) {
  frmAwardBrowser& w = open();  // Globe 2005
  change();
  // Cancel at the save question: nothing removed, the tree kept.
  prompts.button(MsgResult::Cancel);
  w.RemoveAward();
  // The removal question is missing from the list: Cancel at the save question ends the command
  // before it. The text asked for by change() is not listed either, as messages() leaves out input
  // questions.
  EXPECT_EQ(messages(), QStringList{"Current changes are not saved. Save now?"});
  EXPECT_EQ(rows("Globe", 2005).size(), 1);
  EXPECT_TRUE(item("Changed Film"));
  // No drops the changes, Yes removes the award; it does not come back.
  prompts.button(MsgResult::No).button(MsgResult::Yes);
  w.RemoveAward();
  EXPECT_TRUE(rows("Globe", 2005).isEmpty());
  EXPECT_EQ(w.comboAwards()->count(), 1);
  EXPECT_EQ(w.LoadedAward(), "Oscar");
  prompts.asked.clear();
  // The loaded tree is now that of the Oscar. Saving it must not write the removed award back from
  // anything still held for the Globe.
  w.SaveAwardTree();
  EXPECT_TRUE(rows("Globe", 2005).isEmpty());
  EXPECT_TRUE(messages().isEmpty());

  // Removing the last year leaves the award listed and an empty tree.
  prompts.button(MsgResult::Yes);
  w.RemoveYear();
  EXPECT_EQ(w.comboYears()->currentText(), "2006");
  prompts.button(MsgResult::Yes);
  w.RemoveYear();
  EXPECT_EQ(w.comboYears()->count(), 0);
  // The award stays in the list although the table has no row for it any more, so a new year can
  // be added to it.
  EXPECT_EQ(w.comboAwards()->count(), 1);
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
  EXPECT_FALSE(button("cbAddCategory")->isEnabled());
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards").toInt(), 0);
}

TEST_F(AwardEditorTest, NothingIsSavedWithoutALoadedYear) {
  sql("DELETE FROM Awards");
  frmAwardBrowser& w = open();
  EXPECT_EQ(w.comboAwards()->count(), 0);
  EXPECT_FALSE(button("cbAddCategory")->isEnabled());
  w.AddYear();
  EXPECT_EQ(messages(), QStringList{"Select award first!"});
  // The refused command leaves the entry buttons on, so a tree can be filled with no award or year
  // behind it. The steps below do just that.
  EXPECT_TRUE(button("cbAddCategory")->isEnabled());
  EXPECT_TRUE(button("cbRemoveNode")->isEnabled());
  prompts.answer("Cat").answer("Film");
  w.AddCategory();
  w.AddMovie();
  EXPECT_FALSE(w.TreeSaved());
  prompts.asked.clear();
  tree()->setFocus();
  key(Qt::Key_S, Qt::ControlModifier);
  // Without a loaded year the save returns false and says nothing, and closing asks no question,
  // although the tree has changes.
  EXPECT_FALSE(w.SaveAwardTree());
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards").toInt(), 0);
}

TEST_F(AwardEditorTest, AddAwardAndYear) {
  frmAwardBrowser& w = open();
  // A listed award is selected, a new one listed (the table gets it with the first save).
  prompts.answer("Oscar");
  w.AddAward();
  EXPECT_EQ(w.comboAwards()->currentText(), "Oscar");
  // Still two: a name already listed is selected and not added again.
  EXPECT_EQ(w.comboAwards()->count(), 2);
  prompts.answer(" Emmy ");
  w.AddAward();
  EXPECT_EQ(w.comboAwards()->currentText(), "Emmy");
  EXPECT_EQ(w.comboYears()->count(), 0);
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
  EXPECT_FALSE(button("cbAddCategory")->isEnabled());
  // Years: not a number does nothing; a new one gives an empty tree to fill.
  prompts.answer("19x5");
  w.AddYear();
  EXPECT_EQ(w.comboYears()->count(), 0);
  prompts.answer("2010");
  w.AddYear();
  EXPECT_EQ(w.LoadedAward(), "Emmy");
  EXPECT_EQ(w.LoadedYear(), "2010");
  EXPECT_TRUE(button("cbAddCategory")->isEnabled());
  // Each call selects what the next one needs: the category its won group, then the new title,
  // under which the song goes. No node has to be selected by hand.
  prompts.answer("Drama").answer("Show").answer("Pilot");
  w.AddCategory();
  w.AddMovie();
  w.AddSong();
  ASSERT_TRUE(w.SaveAwardTree());
  EXPECT_EQ(rows("Emmy", 2010), QStringList{"Drama|Show|1|\"Pilot\":|0"});
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(AwardEditorTest, FailedSaveKeepsTheTreeUnsaved) {
  frmAwardBrowser& w = open();
  tree()->setCurrentItem(item("Film A"));
  // The title stays selected after each call, so all names land under it. With the "X" already
  // there, the joined text has 1 + 2 + 558 = 561 characters, more than the column takes.
  for (int i = 0; i < 30; ++i) {
    prompts.answer(QString("Nominee number %1").arg(i));
    w.AddPerson();
  }
  prompts.asked.clear();
  prompts.button(MsgResult::Yes);  // the save question
  // Yes asks for a save, the save fails and the window stays open, since closing would lose the
  // changes.
  EXPECT_FALSE(w.close());
  // The save question and the failure message, in that order.
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].startsWith("The award year could not be saved:"));
  EXPECT_FALSE(w.TreeSaved());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(rows("Globe", 2005), QStringList{"Best Director|Film A|0|X|0"});
}

TEST_F(AwardEditorTest, ATreeReadBeforeADatabaseSwitchIsNotSavedIntoTheOtherDatabase) {
  frmAwardBrowser& w = open();
  change();
  const QString before = CurrentDatabaseFile;
  // Only the name changes; the connection of the fixture stays the same. The refusal therefore
  // rests on the file name the tree was read under.
  CurrentDatabaseFile = "/elsewhere/Other.mdb";
  prompts.asked.clear();
  EXPECT_FALSE(w.SaveAwardTree());
  // Put back before the first ASSERT, which would leave the test at once and pass the wrong name
  // on to later tests.
  CurrentDatabaseFile = before;
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_TRUE(messages().last().startsWith("The award year could not be saved:"));
  EXPECT_FALSE(w.TreeSaved());
  EXPECT_EQ(rows("Globe", 2005), QStringList{"Best Director|Film A|0|X|0"});
  // Back in its own database, it saves.
  EXPECT_TRUE(w.SaveAwardTree());
}

TEST_F(AwardEditorTest, WindowPlaceIsKeptAndAlwaysOnTop) {
  // Places are stored in fifteenths of a pixel: a width of 9000 opens as 600 pixels, a height of
  // 9750 as 650.
  WriteINIString("Awards", "Left", "1500", SettingsFile);
  WriteINIString("Awards", "Top", "1200", SettingsFile);
  WriteINIString("Awards", "Width", "9000", SettingsFile);
  WriteINIString("Awards", "Height", "9750", SettingsFile);
  frmAwardBrowser& w = open();
  EXPECT_EQ(w.width(), 600);
  EXPECT_EQ(w.height(), 650);
  // The tree takes the width the window gains; the buttons keep their
  // distance to the right edge; every control stays whole and apart.
  EXPECT_GT(tree()->width(), 320);
  EXPECT_EQ(LayoutFaults(&w).join("\n").toStdString(), "");
  // Both values are taken before the resize, as the reference for the two checks after it.
  const int treeWidth = tree()->width(), doneGap = w.width() - button("cbDone")->geometry().right();
  w.resize(700, 700);
  // Lets pending layout events run before anything is measured.
  QApplication::processEvents();
  EXPECT_GT(tree()->width(), treeWidth);
  EXPECT_EQ(w.width() - button("cbDone")->geometry().right(), doneGap);
  EXPECT_EQ(LayoutFaults(&w).join("\n").toStdString(), "");
  w.checkAlwaysOnTop()->setChecked(true);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt hides a window when its flags change, so the window has to be shown again after the box is
  // ticked.
  EXPECT_TRUE(w.isVisible());
  w.checkAlwaysOnTop()->setChecked(false);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  ASSERT_TRUE(w.close());
  // Closing writes the size in the same unit: 700 pixels × 15 = 10500.
  EXPECT_EQ(GetINIString("Awards", "Width", "", SettingsFile), "10500");
  EXPECT_EQ(GetINIString("Awards", "Height", "", SettingsFile), "10500");
  editor.reset();
  EXPECT_EQ(open().width(), 700);

  // Browse mode neither reads nor writes the place.
  editor.reset();
  WriteINIString("Awards", "Width", "3000", SettingsFile);
  frmAwardBrowser& b = open(true);
  EXPECT_EQ(b.windowTitle(), "Award Browser");
  // 3000 would open as 200 pixels, so any other width shows that the stored value was not used.
  EXPECT_NE(b.width(), 200);
  EXPECT_FALSE(tree()->isVisible());
  ASSERT_TRUE(b.close());
  EXPECT_EQ(GetINIString("Awards", "Width", "", SettingsFile), "3000");
}

// The award window places its controls itself: in both modes, at the size
// it opens with and at the smallest the user can drag it to, no control
// covers another or is cut off.
TEST_F(AwardEditorTest, ControlsStayWholeAndApartAtTheDefaultAndSmallestSize) {
  for (const bool browse : {false, true}) {
    // The old window is destroyed first, so it is not around while the new one is laid out and
    // measured.
    editor.reset();
    frmAwardBrowser& w = open(browse);
    // The faults are compared as text, so a failure prints which controls are at fault.
    EXPECT_EQ(LayoutFaultsAtDefaultAndSmallest(&w).join("\n").toStdString(), "") << (browse ? "browse" : "edit");
  }
}

// Four files in one run: a text file, an XML file, a type that is not read and an XML file with a
// foreign root. The bad ones must not stop the others.
TEST_F(AwardEditorTest, ImportOfChosenFiles) {
  ImportProgress progressWindow;
  const QString a = user.file("A.TXT"), b = user.file("B.XML"), doc = user.file("C.doc"), bad = user.file("D.xml");
  writeBytes(a, "Original Title|English Title|Sort Title|Year|Country|Award|Category|Winner?|Nominee(s)|MovieYear\r\n"
                "Film T|||2000||Text Award|Cat|X|Someone|\r\n");
  writeBytes(b, "<?xml version=\"1.0\"?><Awards><Award Name=\"Xml Award\" Year=\"2001\"><Category Name=\"C\">"
                "<Movie Name=\"Film X\">Jane</Movie></Category></Award></Awards>");
  writeBytes(doc, "not read");
  // An alias file: its root, on the third line, is not the award files' root.
  writeBytes(bad, "<?xml version=\"1.0\"?>\r\n<!-- aliases -->\r\n<Aliases Version=\"1\"/>\r\n");
  // The result is 1 although one file was refused; it tells that the run reached its end, not that
  // each file was imported.
  EXPECT_EQ(ImportAwardFiles({a, b, doc, bad}), 1);
  // The main window is disabled once and enabled once around the whole run, not once per file.
  EXPECT_EQ(window.calls, (QStringList{"SetEnabled 0", "SetEnabled 1"}));
  const QStringList labels = progressWindow.events.filter(QRegularExpression("^Label "));
  // The count covers each file passed in, also the one not read and the one refused.
  EXPECT_EQ(labels, (QStringList{"Label 0/4", "Label 1/4", "Label 2/4", "Label 3/4", "Label 4/4"}));
  EXPECT_EQ(progressWindow.events.first(), "Show Processing Award Files...");
  EXPECT_EQ(progressWindow.events.last(), "Unload");
  // A.TXT is read before B.XML.
  const int infoA = progressWindow.events.indexOf("Info " + a);
  const int infoB = progressWindow.events.indexOf("Info Xml Award");
  EXPECT_GE(infoA, 0);
  EXPECT_GT(infoB, infoA);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Award = 'Xml Award'").toInt(), 1);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Award = 'Text Award'").toInt(), 1);
  // Only the foreign root draws a message; the .doc file is passed over in silence.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text,
            "Invalid award file!\r\nThe root element is \"Aliases\"; this kind of file has the root \"Awards\".\r\n"
            "<Aliases Version=\"1\"/>\r\nLine 3");
  // In a run of several files the title is the bare file name.
  EXPECT_EQ(prompts.asked[0].title, "D.xml");
  EXPECT_TRUE(progressWindow.events.contains("Info Not imported: " + bad + " (Invalid award file!)"));

  // One file: the message is titled with its path.
  prompts.asked.clear();
  EXPECT_EQ(ImportAwardFiles({bad}), 1);
  EXPECT_EQ(prompts.asked.back().title, bad);
}

TEST_F(AwardEditorTest, ImportOfChosenFilesRefusesAFileWithItsReasonAndLine) {
  ImportProgress progressWindow;
  const int awardsBefore = db().scalar("SELECT COUNT(*) FROM Awards").toInt();
  const struct {
    const char* name;
    QByteArray bytes;
    QString message;
  } cases[] = {
      {"broken.xml", "<?xml version=\"1.0\"?>\r\n<Awards>\r\n<Award Name=\"A\">\r\n</Awards>\r\n",
       "Invalid award file!\r\nOpening and ending tag mismatch.\r\n</Awards>\r\nLine 4"},
      {"doctype.xml", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Awards [<!ENTITY x \"y\">]>\r\n<Awards/>\r\n",
       "Invalid award file!\r\nDocument type declarations are not accepted.\r\n"
       "<!DOCTYPE Awards [<!ENTITY x \"y\">]>\r\nLine 2"},
      {"empty.xml", "", "Invalid award file!\r\nPremature end of document.\r\n\r\nLine 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = user.file(c.name);
    writeBytes(file, c.bytes);
    prompts.asked.clear();
    EXPECT_EQ(ImportAwardFiles({file}), 1);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, c.message);
    EXPECT_TRUE(progressWindow.events.contains("Info Not imported: " + file + " (Invalid award file!)"));
  }
  // No rows were left behind, not even by the first file, whose award opens correctly before the
  // error.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards").toInt(), awardsBefore);
}

TEST_F(AwardEditorTest, ImportStopsWhenProgressIsClosed) {
  // Sets the abort flag at the first line the import reports, as if the user closed the window
  // while the first file was being read.
  struct Closing : ImportProgress {
    void AddInfo(const QString& t, const QString& k) override {
      ImportProgress::AddInfo(t, k);
      ProgressAborted = true;
    }
  } progressWindow;
  const QString a = user.file("a.txt"), b = user.file("b.txt");
  const QByteArray text = "h|h|h|h|h|Award|h|h|h|h\r\nFilm|||2000||T Award|Cat|X|Someone|\r\n";
  writeBytes(a, text);
  writeBytes(b, text);
  // 0 tells the caller that the run was stopped, unlike the 1 for a run that finished with refused
  // files.
  EXPECT_EQ(ImportAwardFiles({a, b}), 0);
  EXPECT_FALSE(progressWindow.events.contains("Info " + b));
  // The main window must be enabled again after a stop too, or it would stay locked.
  EXPECT_EQ(window.calls.last(), "SetEnabled 1");
}

TEST_F(AwardEditorTest, ExportCommandChoice) {
  // Cancel ends the command; an empty confirmed choice means all awards.
  prompts.cancel();
  ExportAwardCommand();
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].choices, (QStringList{"Globe", "Oscar"}));
  prompts.asked.clear();
  const QString all = user.file("all.xml");
  // The first answer is the award choice, left empty but confirmed; the second is the path for the
  // save dialog.
  prompts.answer("").answer(all);
  ExportAwardCommand();
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[1].kind, PromptRequest::SaveFile);
  const QByteArray written = readBytes(all);
  EXPECT_TRUE(written.contains("Globe"));
  EXPECT_TRUE(written.contains("Oscar"));
}

TEST_F(AwardEditorTest, MainWindowMenuCommands) {
  TrovalanWindow w;
  w.shutdownOnClose = false;
  w.show();
  QAction* browser = w.menuItem("mAwardBrowser");
  QAction* edit = w.menuItem("mEditAwards");
  ASSERT_TRUE(browser && edit);

  // Tools > Award Browser: a tool window of the main window; a chosen year fills its awards pane.
  browser->trigger();
  auto* b = w.findChild<frmAwardBrowser*>();
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->BrowseMode());
  EXPECT_TRUE(b->isVisible());
  // Both commands are off while either window is open, so browser and editor can't be open
  // together.
  EXPECT_FALSE(browser->isEnabled());
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_EQ(w.ui().labelAwards->text(), "Globe from 2005");
  b->comboAwards()->setCurrentIndex(1);
  EXPECT_EQ(w.ui().labelAwards->text(), "Oscar from 2005");
  // Unlike the editor's tree, the pane leaves out groups without entries: "Best Picture" has no
  // nominated group here.
  EXPECT_EQ(dumpTree(w.ui().treeAwards),
            (QStringList{"Best Picture [Category(ForEditing)]", "  Won [Won] #008000", "    Film A [Movie|2004] #0000ff",
                         "      X [Nominee]", "      Y [Nominee]", "Best Song [Category(ForEditing)]",
                         "  Nominated [Lost] #800000", "    Musical [Movie|2004] #0000ff", "      \"Tune\" [Song] #00c000",
                         "        Z [Nominee]"}));
  b->comboYears()->setCurrentIndex(1);
  EXPECT_EQ(w.ui().labelAwards->text(), "Oscar from 2006");
  EXPECT_TRUE(b->close());
  // The window deletes itself after closing through a deferred event. Outside an event loop that
  // event has to be sent by hand before the window can be found gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w.findChild<frmAwardBrowser*>());
  EXPECT_TRUE(browser->isEnabled());
  EXPECT_TRUE(edit->isEnabled());

  // Edit > Awards...: the editor, a window of its own.
  edit->trigger();
  frmAwardBrowser* e = nullptr;
  // The editor has no parent, so a search among the children of the main window would not find it.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<frmAwardBrowser*>(top); f && f->isVisible()) e = f;
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->BrowseMode());
  EXPECT_FALSE(e->parentWidget());
  EXPECT_FALSE(browser->isEnabled());
  // Closing the main window closes the editor first; Cancel at its question keeps both.
  e->treeAwards()->setCurrentItem(e->treeAwards()->topLevelItem(0)->child(0));
  prompts.answer("Changed Film");
  e->AddMovie();
  prompts.button(MsgResult::Cancel);
  // The Cancel given to the editor's question also stops the main window from closing.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(e->isVisible());
  prompts.button(MsgResult::No);
  EXPECT_TRUE(e->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(edit->isEnabled());

  // File > Import > Award Files...: the real progress window counts the files;
  // the main window's panes and commands wait while they are read (Exit and
  // Switch Database stay, to stop the job) and are enabled afterwards.
  const QString a = user.file("A.TXT"), x = user.file("B.XML");
  writeBytes(a, "h|h|h|h|h|Award|h|h|h|h\r\nFilm|||2000||Text Award|Cat|X|Someone|\r\n");
  writeBytes(x, "<?xml version=\"1.0\"?><Awards><Award Name=\"Xml Award\" Year=\"2001\"><Category Name=\"C\">"
                "<Movie Name=\"Film X\">Jane</Movie></Category></Award></Awards>");
  QStringList seen;
  frmProgress* shown = w.progressWindow();
  // Records what the user would see at each step of the bar, together with whether the panes and
  // the Edit menu are usable at that moment.
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [&](int v) {
    seen << QString("%1 %2 %3").arg(v).arg(shown->labelProgress()->text()).arg(w.centralWidget()->isEnabled() && w.menuItem("mEdit")->isEnabled() ? "enabled" : "disabled");
  });
  prompts.files({a, x});
  w.menuItem("mImportAwards")->trigger();
  EXPECT_EQ(prompts.asked.back().kind, PromptRequest::OpenFiles);
  seen.removeAll("0  enabled");  // the window's own reset when it opens
  // The bar moves before its label does, so step 1 is still seen with "0/2" and step 2 with "1/2".
  // The final "2/2" is read from the label afterwards.
  EXPECT_EQ(seen, (QStringList{"1 0/2 disabled", "2 1/2 disabled"}));
  EXPECT_EQ(shown->labelProgress()->text(), "2/2");
  EXPECT_TRUE(w.isEnabled());
  // One row from each file makes two.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Awards WHERE Award IN ('Text Award', 'Xml Award')").toInt(), 2);
  shown->close();
}
