// The series editor: the ID of a new series, the in-place edits, the save of
// row and locks in one go, and the main window's series list after a save.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <QHeaderView>

#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "tvdata/SeriesController.h"
#include "tvdata/SeriesEditing.h"
#include "tvdata/frmEditSeries.h"
#include "SeriesWindowsFixture.h"
#include "support/AccessibleNames.h"
#include "support/LayoutCheck.h"

namespace {
// The columns of the series editor's list as shown: Name, then Value.
constexpr int kSeriesNameColumn = 0;
constexpr int kSeriesValueColumn = 1;

// Letters, digits, ampersands and parentheses stay with their capitals, while spaces, dots,
// quotes, colons, hyphens and the like drop out. So "Cat & Mouse (1940)" gives
// "Key_Cat&Mouse(1940)", and a title of dots alone leaves just the prefix.
TEST(NewSeriesId, ComesFromTheOriginalTitle) {
  const std::pair<const char*, const char*> cases[] = {
      {"The Hill-Top Inn: Season's End!", "Key_TheHillTopInnSeasonsEnd"},
      {"Cat & Mouse (1940)", "Key_Cat&Mouse(1940)"},
      {"...", "Key_"},
      {"\"Quoted\", sir?  <a/b>", "Key_Quotedsirab"},
  };
  for (const auto& [title, id] : cases) EXPECT_EQ(NewSeriesBaseID(QString::fromUtf8(title)), id) << title;
}

struct EditorTest : SeriesWindowsTest {
  // An empty ID opens the editor for a new series. The result is null when no editor is open, so
  // the tests assert it before use.
  frmEditSeries* open(const QString& id) {
    main().ShowSeriesEditor(id);
    return main().seriesWindows().seriesEditor();
  }
  // The list row of a column, found by its shown name.
  static QTreeWidgetItem* rowOf(frmEditSeries* e, const QString& shownName) {
    // The match is on the displayed text, so with translation switched on the caller has to pass
    // the translated name, such as "Titel" for "Title".
    QTreeWidget* list = e->listSeriesTable();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(kSeriesNameColumn) == shownName) return list->topLevelItem(i);
    return nullptr;
  }
  // Types a value into the row as the in-place editor hands it over.
  static void type(frmEditSeries* e, const QString& shownName, const QString& value) {
    QTreeWidgetItem* row = rowOf(e, shownName);
    ASSERT_NE(row, nullptr) << shownName.toStdString();
    // Setting the text makes the list emit its itemChanged signal during the call, so the tests
    // can read the editor's row straight afterwards.
    row->setText(kSeriesValueColumn, value);
  }
  QStringList locks(const QString& id) {
    QStringList out;
    // Sorted by name, so that results compare with a fixed list: "Entire" comes before "Title".
    for (Recordset rs = db().openRecordset("SELECT LockName FROM Locks WHERE ProfileID = ? ORDER BY LockName", {id});
         !rs.eof(); rs.moveNext())
      out << rs.text("LockName");
    return out;
  }
};

// With "Key_TheHillTopInnSeasonsEnd" taken, the answer "2004" builds an ID that is taken as well,
// so the question comes again; "US version" then joins the bare base, not the refused "(2004)"
// form.
TEST_F(EditorTest, ATakenIdAsksForATraitThatAlwaysJoinsTheBaseId) {
  series("Key_TheHillTopInnSeasonsEnd", "Hill");
  series("Key_TheHillTopInnSeasonsEnd(2004)", "Hill 2004");
  series("Key_ABC", "ABC");
  struct Case {
    const char* base;
    QStringList traits;  // answers in turn; a null one is Cancel
    const char* id;
    int asked;
  };
  const Case cases[] = {
      {"Key_TheHillTopInnSeasonsEnd", {"2005"}, "Key_TheHillTopInnSeasonsEnd(2005)", 1},
      {"Key_TheHillTopInnSeasonsEnd", {"2004", "US version"}, "Key_TheHillTopInnSeasonsEnd(US version)", 2},
      {"Key_TheHillTopInnSeasonsEnd", {QString()}, "Key_TheHillTopInnSeasonsEnd()", 1},
      // The key ignores case: a stored "Key_ABC" takes "Key_Abc" too.
      {"Key_Abc", {"x'; DROP TABLE TVSeries; --"}, "Key_Abc(x'; DROP TABLE TVSeries; --)", 1},
      {"Key_Free", {}, "Key_Free", 0},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // value() yields a null string past the end of the list, so an extra question reads as Cancel
    // and shows up in the count instead of failing on the index.
    const QString id = UniqueSeriesID(c.base, [&] { return c.traits.value(asked++); });
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(asked, c.asked) << c.id;
  }
  // Finding an ID stores no series, and the SQL text given as a trait stayed plain data: the three
  // seeded rows are still there.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 3);
}

TEST_F(EditorTest, AddSeriesSavesTheNewSeriesAndTheMainWindowShowsIt) {
  series("Key_Zebra", "Zebra");
  series("Key_TheHillTopInnSeasonsEnd", "Other Inn");
  // Titles padded to two digits, "Aaa 00" to "Aaa 79", fill the list ahead of "Hill-Top Inn", so
  // the saved row can only come into view by scrolling.
  for (int i = 0; i < 80; ++i) series(QString("Key_A%1").arg(i), QString("Aaa %1").arg(i, 2, 10, QChar('0')));
  // The episodes are stored under the ID that the save will produce, before that series exists, so
  // the main window has seasons to show right after it.
  episode("E1", "Key_TheHillTopInnSeasonsEnd(2004)", "1", "1", "Pilot");
  episode("E2", "Key_TheHillTopInnSeasonsEnd(2004)", "2", "1", "Return");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won) VALUES ('Emmy', 2005, 'Drama', 'Hill-Top Inn', 1)");
  window->show();
  window->ChangeMode(false);
  // A picture and a current series are set beforehand so that the later checks can see both being
  // cleared or replaced.
  window->ui().picActor->setPixmap(QPixmap(8, 8));
  CurrentSeriesID = "Key_Zebra";

  trigger("mAddNewSeries");
  QPointer<frmEditSeries> editor = main().seriesWindows().seriesEditor();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
  // The shown columns share the list's width: the names are readable.
  QApplication::processEvents();
  const int shownWidth = editor->listSeriesTable()->viewport()->width();
  EXPECT_GE(editor->listSeriesTable()->columnWidth(kSeriesNameColumn), shownWidth / 4);  // "Name"
  EXPECT_GE(editor->listSeriesTable()->columnWidth(kSeriesValueColumn), shownWidth / 2);  // "Value"
  EXPECT_TRUE(CurrentSeriesID.isEmpty());
  // The ID row is never edited, also not on a new series.
  EXPECT_FALSE(rowOf(editor, "SeriesID")->flags() & Qt::ItemIsEditable);
  type(editor, "OriginalTitle", "The Hill-Top Inn: Season's End!");
  type(editor, "Title", "Hill-Top Inn");
  editor->checkLockTitle()->setChecked(true);
  // The answer has to be queued before the click, because the save started by the click asks for
  // the trait.
  answers.answer("2004");
  QTest::mouseClick(editor->cbOK(), Qt::LeftButton);
  QApplication::processEvents();

  // One question is enough: the base ID belongs to "Other Inn", while the form with "(2004)" is
  // free although episodes already use it.
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "Series ID exists");
  EXPECT_EQ(answers.asked[0].text, "SeriesID already exists! Add a distinguishing trait (e. g. Production Year)");
  const QString id = "Key_TheHillTopInnSeasonsEnd(2004)";
  EXPECT_FALSE(editor);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE SeriesID = ? AND Title = 'Hill-Top Inn'", {id}), 1);
  EXPECT_EQ(locks(id), QStringList{"Title"});
  // The main window: the rebuilt list with the series selected,
  // its seasons, no headshot, its title as caption and its awards.
  QTreeWidget* list = window->ui().listSeries;
  QTreeWidgetItem* row = list->currentItem();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->data(0, NodeKeyRole).toString(), id);
  EXPECT_TRUE(row->isSelected());
  QApplication::processEvents();
  EXPECT_GT(list->verticalScrollBar()->value(), 0);  // below eighty others
  EXPECT_EQ(CurrentSeriesID, id);
  QStringList seasons;
  for (int i = 0; i < window->ui().listSeasons->count(); ++i) seasons << window->ui().listSeasons->item(i)->text();
  EXPECT_EQ(seasons, (QStringList{"1", "2"}));
  EXPECT_TRUE(window->ui().picActor->pixmap().isNull());
  EXPECT_EQ(window->windowTitle(), "Hill-Top Inn");
  EXPECT_EQ(window->ui().labelAwards->text(), "Awards for 'Hill-Top Inn'");
  EXPECT_GT(window->ui().treeAwards->topLevelItemCount(), 0);
}

TEST_F(EditorTest, RefusedSavesLeaveRowLocksAndWindowAsTheyWere) {
  // A new series without an original title.
  frmEditSeries* editor = open("");
  ASSERT_NE(editor, nullptr);
  type(editor, "Title", "Nameless");
  editor->cbOK_Click();
  // messages() joins title and text with ": ", so the leading colon means that the message has an
  // empty title.
  EXPECT_EQ(messages(), QStringList{": An original title for this series is needed!"});
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 0);
  editor->close();
  QApplication::processEvents();

  // An existing series whose required title was emptied: the database's
  // refusal is told, and neither the row nor its locks change.
  series("Key_S", "Show");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_S', 'Title')");
  // Forget the message from the first part, so that the count below covers this save alone.
  answers.asked.clear();
  editor = open("Key_S");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->checkLockTitle()->isChecked());
  type(editor, "Title", "");
  EXPECT_TRUE(editor->row().value("Title").isNull());
  // The sort title and both locks are changed along with the emptied title, so a save that wrote
  // only some of them would show up below.
  type(editor, "SortTitle", "Changed");
  editor->checkLockTitle()->setChecked(false);
  editor->checkLockEntireSeries()->setChecked(true);
  editor->cbOK_Click();
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].title, "Error updating");
  EXPECT_TRUE(answers.asked[0].text.contains("Title", Qt::CaseInsensitive)) << answers.asked[0].text.toStdString();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_FALSE(editor->checkLockTitle()->isChecked());
  EXPECT_EQ(locks("Key_S"), QStringList{"Title"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE SeriesID = 'Key_S' AND Title = 'Show' AND SortTitle = 'Show'"), 1);
  // Mended: a title that is given again lets the same window save.
  type(editor, "Title", "Show Two");
  editor->cbOK_Click();
  // The lock choices made before the refusal are what is saved now: "Title" unticked, "Entire"
  // ticked.
  EXPECT_EQ(locks("Key_S"), QStringList{"Entire"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE SeriesID = 'Key_S' AND Title = 'Show Two'"), 1);
}

TEST_F(EditorTest, EveryControlShowsWholeAndApartAtTheDefaultAndSmallestSize) {
  series("Key_S", "Show");
  frmEditSeries* editor = open("Key_S");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(LayoutFaultsAtDefaultAndSmallest(editor).join("\n").toStdString(), "");
}

TEST_F(EditorTest, AnEmptiedRequiredValueIsNamedAsTheListShowsIt) {
  series("Key_S", "Show");
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Title', 'Titel')");
  for (const bool translated : {false, true}) {
    // The switch is set before the editor opens, and the second pass finds the row unchanged
    // because the first save was refused.
    UseUserDefinedStrings = translated;
    answers.asked.clear();
    frmEditSeries* editor = open("Key_S");
    ASSERT_NE(editor, nullptr);
    const QString shown = translated ? "Titel" : "Title";
    type(editor, shown, "");
    QTest::mouseClick(editor->cbOK(), Qt::LeftButton);
    // The message has to use the name the user sees, "Titel" in the second pass, not the column's
    // own name.
    EXPECT_EQ(messages(), QStringList{"Error updating: The series needs a value for \"" + shown + "\"."});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE Title = 'Show'"), 1);
    editor->close();
    QApplication::processEvents();
  }
}

TEST_F(EditorTest, EditsReachTheirColumnThroughTranslatedNamesAndRefusedValuesKeepTheOldOne) {
  series("Key_S", "Show");
  // Only three names get a translation, so "OriginalTitle" is still found under its own name
  // further down.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Title', 'Titel'), ('SeriesID', 'Kennung'), "
      "('SortTitle', 'Sortiertitel')");
  UseUserDefinedStrings = true;
  frmEditSeries* editor = open("Key_S");
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(rowOf(editor, "Kennung")->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(rowOf(editor, "Titel")->flags() & Qt::ItemIsEditable);
  // The name stands in front of the value.
  EXPECT_EQ(editor->listSeriesTable()->header()->visualIndex(kSeriesNameColumn), 0);
  EXPECT_EQ(ColumnHeaderNames(editor->listSeriesTable()), QStringList({"Name", "Value"}));
  type(editor, "Titel", "Neu");
  EXPECT_EQ(editor->row().text("Title"), "Neu");
  EXPECT_EQ(editor->row().text("SortTitle"), "Show");
  // The limit lies at 255 characters: 256 are refused and both the cell and the row return to
  // "Neu", while the sort title of 255 is taken whole.
  type(editor, "Titel", QString(256, 'x'));
  EXPECT_EQ(rowOf(editor, "Titel")->text(kSeriesValueColumn), "Neu");
  EXPECT_EQ(editor->row().text("Title"), "Neu");
  type(editor, "Sortiertitel", QString(255, 'y'));
  EXPECT_EQ(editor->row().text("SortTitle"), QString(255, 'y'));
  // Editing an existing series never asks for an ID nor changes it.
  type(editor, "OriginalTitle", "Something else");
  // For a new series this original title would lead to "Key_Somethingelse"; here the ID stays
  // "Key_S" and no question is asked.
  editor->cbOK_Click();
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE SeriesID = 'Key_S' AND Title = 'Neu'"), 1);
}

TEST_F(EditorTest, TheLocksAreExactlyTheTickedOnesAndCancelWritesNothing) {
  series("Key_S", "Show");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_S', 'Entire'), ('Other', 'Title')");
  // The first pass starts with "Entire" already stored and must end with each lock once; the
  // second must remove both.
  for (const bool both : {true, false}) {
    frmEditSeries* editor = open("Key_S");
    ASSERT_NE(editor, nullptr);
    editor->checkLockTitle()->setChecked(both);
    editor->checkLockEntireSeries()->setChecked(both);
    editor->cbOK_Click();
    QApplication::processEvents();
    EXPECT_EQ(locks("Key_S"), both ? (QStringList{"Entire", "Title"}) : QStringList{});
  }
  EXPECT_EQ(locks("Other"), QStringList{"Title"});

  // Read after the two saves, so that the comparison at the end covers only what Cancel does.
  const QString caption = window->windowTitle();
  frmEditSeries* editor = open("Key_S");
  ASSERT_NE(editor, nullptr);
  type(editor, "Title", "Dropped");
  editor->checkLockTitle()->setChecked(true);
  QTest::mouseClick(editor->cbCancel(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(main().seriesWindows().seriesEditor());
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries WHERE Title = 'Show'"), 1);
  EXPECT_TRUE(locks("Key_S").isEmpty());
  EXPECT_EQ(window->windowTitle(), caption);
}

}  // namespace
