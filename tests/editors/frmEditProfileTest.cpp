// The profile editor's window: what it shows of a record and how the field
// table edits, driven through the controls a user touches.
#include "EditorFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/frmEditProfile.h"
#include "support/AccessibleNames.h"

namespace {
// The columns of the field table as shown: Name, then Value.
constexpr int kTableNameColumn = 0;
constexpr int kTableValueColumn = 1;

// Owns one real, shown editor window for the length of a test. The pointers its helpers return
// belong to that window, so they must not outlive this object. Records and translations have to be
// in the database before it is constructed, because the constructor also runs Fill(). Its default
// facts carry no series, which is what a new episode test relies on.
struct ShownEditor {
  std::unique_ptr<frmEditProfile> w;
  ShownEditor(const QString& id, bool isEpisode, const ProfileEditorFacts& facts = {}) {
    w = std::make_unique<frmEditProfile>(nullptr, id, isEpisode, facts);
    // Shown before anything is checked, because a child widget's isVisible() stays false as long
    // as its window is hidden.
    w->show();
    // setFocus() moves the keyboard focus only inside the active window. Tests that leave a box by
    // focusing another control depend on this.
    w->activateWindow();
    w->Fill();
    // Lets pending show and layout events run, so that sizes, row rectangles and visibility are
    // settled when the test reads them.
    QApplication::processEvents();
  }
  const EditProfileControls& ui() const { return w->ui(); }
  QTreeWidget* table() const { return ui().listProfileTable; }
  // Finds the row through FieldOfRow, not through the text in the name column, because that text
  // may be translated: "Runtime" can be shown as "Laufzeit". Gives nullptr when the field has no
  // row. Apart from shown(), the helpers pass the result on unchecked, so their callers must name
  // a field that has a row.
  QTreeWidgetItem* row(const QString& field) const {
    for (int i = 0; i < table()->topLevelItemCount(); ++i)
      if (frmEditProfile::FieldOfRow(table()->topLevelItem(i)) == field) return table()->topLevelItem(i);
    return nullptr;
  }
  // The "<no row>" text keeps a missing row apart from an empty value. Without it a check for ""
  // would also pass when the field was not listed at all.
  QString shown(const QString& field) const { return row(field) ? row(field)->text(kTableValueColumn) : "<no row>"; }
  // The cell editor is a child of the table's viewport. Hidden ones are skipped because an item
  // view deletes a closed editor later, so an old one can still be found among the children for a
  // while. nullptr therefore means that no cell is open.
  QLineEdit* inPlaceEditor() const {
    for (QLineEdit* e : table()->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  // The current item decides which row a following F2 opens, so this has to come before the key is
  // sent.
  void select(const QString& field) const {
    table()->setCurrentItem(row(field));
    table()->setFocus();
  }
  // Gives the middle of a cell in viewport coordinates, so clicks must go to table()->viewport()
  // and not to the table. The row rectangle supplies only y; x comes from the header section, as
  // in a column starting at 100 and 80 wide, which gives 140. The row is not scrolled into view
  // first.
  QPoint cell(const QString& field, int column) const {
    const QRect r = table()->visualItemRect(row(field));
    const int left = table()->header()->sectionViewportPosition(column);
    return {left + table()->header()->sectionSize(column) / 2, r.center().y()};
  }
  // Opens the field's editor with F2, types text and presses Enter.
  void typeInPlace(const QString& field, const QString& text) const {
    select(field);
    QTest::keyClick(table(), Qt::Key_F2);
    QLineEdit* e = inPlaceEditor();
    // An ASSERT returns from this helper only, which is why the helper is void; the calling test
    // carries on after the failure.
    ASSERT_NE(e, nullptr) << field.toStdString();
    // Replaces the whole content of the cell, whatever value it was opened with.
    e->setText(text);
    // Return goes to the editor itself. The edit may close it, so the pointer is not used again;
    // callers look for a reopened cell with a new inPlaceEditor() call.
    QTest::keyClick(e, Qt::Key_Return);
    // The edit is taken through a posted call, and its message through another.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  }
  // Returns the captions as shown, in list order. Expectations therefore depend on both the
  // language and the order of the list.
  QStringList checked(QListWidget* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
  }
};

}  // namespace

// Checks a filled profile from top to bottom: the field table first, then the lists, combos and
// frames around it. The episode test below repeats the counts and the visibility checks with the
// values for an episode.
TEST_F(EditorTest, ProfileShowsEveryFieldNameLeftAndItsLists) {
  addFullProfile();
  ShownEditor e("Key_0123.4", false);
  EXPECT_EQ(e.w->windowTitle(), "Edit Profile");
  // Asserted, not just expected, because row 0 is dereferenced below.
  ASSERT_EQ(e.table()->topLevelItemCount(), 30);
  // The name column on the left, read by a screen reader in the order shown.
  EXPECT_EQ(e.table()->header()->visualIndex(kTableNameColumn), 0);
  EXPECT_EQ(ColumnHeaderNames(e.table()), QStringList({"Name", "Value"}));
  EXPECT_EQ(e.table()->topLevelItem(0)->text(kTableNameColumn), "ProfileID");
  // Long text is represented by "..." in its cell. The dots do not tell whether there is any text:
  // Notes holding an empty string shows them too.
  EXPECT_EQ(e.shown("Overview"), "...");
  EXPECT_EQ(e.shown("Released"), "");
  // Matching the time alone keeps the check independent of how the locale writes the date.
  EXPECT_TRUE(e.shown("LastEdited").contains("13:14:15"));
  EXPECT_TRUE(e.ui().cbOK->isEnabled());

  // Stops the test if rows are missing, since rows 0 to 2 are dereferenced next. An episode has
  // the same 16 rows.
  ASSERT_EQ(e.ui().listAudio->topLevelItemCount(), 16);
  EXPECT_EQ(e.ui().listAudio->topLevelItem(0)->text(0), "English");
  EXPECT_EQ(e.ui().listAudio->topLevelItem(1)->text(1), "");
  EXPECT_EQ(e.ui().listAudio->topLevelItem(2)->text(1), "DTS");
  EXPECT_EQ(e.checked(e.ui().listRegions), QStringList({"0", "1/A"}));
  EXPECT_EQ(e.ui().listLocks->count(), 43);
  EXPECT_EQ(e.checked(e.ui().listLocks), QStringList({"Audio Tracks", "Medium"}));
  EXPECT_TRUE(e.ui().oHDDetail->isChecked());
  EXPECT_TRUE(e.ui().comboHDDetails->isEnabled());
  EXPECT_EQ(e.ui().comboHDDetails->currentText(), "");
  EXPECT_TRUE(e.ui().cWidescreen->isChecked());
  EXPECT_EQ(e.ui().comboRatio->currentText(), "2.35");
  EXPECT_EQ(e.ui().comboStudios->currentText(), "Warner");
  EXPECT_EQ(e.ui().comboStudioType->currentText(), "Studio");
  EXPECT_EQ(e.ui().comboPurchasePlace->currentText(), "Shop B");
  EXPECT_EQ(e.ui().comboSRP->currentText(), "USD");
  EXPECT_EQ(e.ui().textPurchaseDate->text(), "");
  // These seven controls are the ones an episode must hide, so this list and the one in the next
  // test belong together. The object name in the message tells which of them failed, as the line
  // number is the same for each.
  for (QWidget* w : std::initializer_list<QWidget*>{e.ui().cbEditBoxSet, e.ui().frameSRP, e.ui().framePurchaseInfo,
                                                    e.ui().frameRegions, e.ui().cbEditDiscs, e.ui().cbAssignEpisodes,
                                                    e.ui().cbEditCurrencies})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
}

// The counterpart of the profile test: 13 fields instead of 30 and 24 locks instead of 43, while
// the audio list keeps its 16 rows.
TEST_F(EditorTest, EpisodeHidesTheProfileOnlyControls) {
  addEpisode();
  ShownEditor e("Key_S101", true);
  EXPECT_EQ(e.w->windowTitle(), "Edit Episode");
  EXPECT_EQ(e.table()->topLevelItemCount(), 13);
  EXPECT_EQ(e.ui().listLocks->count(), 24);
  EXPECT_EQ(e.ui().listAudio->topLevelItemCount(), 16);
  for (QWidget* w : std::initializer_list<QWidget*>{e.ui().cbEditBoxSet, e.ui().frameSRP, e.ui().framePurchaseInfo,
                                                    e.ui().frameRegions, e.ui().cbEditDiscs, e.ui().cbAssignEpisodes,
                                                    e.ui().cbEditCurrencies})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  // An episode that is already stored has its key, so its cast can be edited, unlike that of the
  // new episode below.
  EXPECT_TRUE(e.ui().cbEditCast->isEnabled());
}

// An empty id opens a new record. With no series in the facts, the message already appears while
// the window is being constructed, and the table stays empty.
TEST_F(EditorTest, NewEpisodeWithoutSeriesSaysSoAndKeepsSaveOff) {
  ShownEditor e("", true);
  EXPECT_EQ(messages(), QStringList({"No series selected!"}));
  EXPECT_EQ(prompts.asked[0].title, "");
  EXPECT_EQ(e.table()->topLevelItemCount(), 0);
  EXPECT_FALSE(e.ui().cbOK->isEnabled());
  EXPECT_FALSE(e.ui().cbEditCast->isEnabled());  // needs the key a new episode gets on its save
  EXPECT_TRUE(e.ui().cbCancel->isEnabled());
}

// Tries each way of opening a cell on fields that must stay fixed, for a profile and for an
// episode. Each pass builds its own window, so a cell left open at the end goes away with it.
TEST_F(EditorTest, KeysStampsNamesAndOtherButtonsStartNoEdit) {
  addFullProfile();
  addEpisode();
  for (bool episode : {false, true}) {
    ShownEditor e(episode ? "Key_S101" : "Key_0123.4", episode);
    // Profiles keep their key and their edit stamp fixed, episodes their own key and that of their
    // series.
    const QStringList fixed = episode ? QStringList{"EpisodeID", "SeriesID"} : QStringList{"ProfileID", "LastEdited"};
    for (const QString& f : fixed) {
      e.select(f);
      // F2 and the click are both sent before the check, so neither way may open the cell.
      QTest::keyClick(e.table(), Qt::Key_F2);
      QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell(f, kTableValueColumn));
      EXPECT_EQ(e.inPlaceEditor(), nullptr) << f.toStdString();
    }
    // A click on the name column and a right click on the value start nothing either.
    const QString title = episode ? "EpisodeTitle" : "Title";
    QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell(title, kTableNameColumn));
    QTest::mouseClick(e.table()->viewport(), Qt::RightButton, {}, e.cell(title, kTableValueColumn));
    EXPECT_EQ(e.inPlaceEditor(), nullptr);
    // A left click on the value does.
    QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell(title, kTableValueColumn));
    // This also shows that cell() really hits the row, so the clicks above were refused and did
    // not simply miss.
    EXPECT_NE(e.inPlaceEditor(), nullptr);
  }
}

// Follows typed values into the record, Row(), which holds edits until the save. Some input is
// rewritten, some is kept with a warning, and some is refused with the cell opened again.
TEST_F(EditorTest, InPlaceEditsPadEpisodeNumbersCheckUPCsAndRefuseBadDates) {
  addFullProfile();
  addEpisode();
  {
    ShownEditor e("Key_S101", true);
    // A single digit gets a leading zero, "7" becoming "07", while "12" below already has two
    // digits and stays as typed.
    e.typeInPlace("EpisodeNo", "7");
    EXPECT_EQ(e.shown("EpisodeNo"), "07");
    EXPECT_EQ(e.w->Row().value("EpisodeNo").toString(), "07");
    e.typeInPlace("EpisodeNo", "12");
    EXPECT_EQ(e.w->Row().value("EpisodeNo").toString(), "12");
    // The earlier value is kept for comparison, because a refused date must leave it alone and not
    // clear it.
    const QVariant aired = e.w->Row().value("Airdate");
    e.typeInPlace("Airdate", "someday");
    EXPECT_EQ(e.w->Row().value("Airdate"), aired);
    EXPECT_NE(e.shown("Airdate"), "someday");
    ASSERT_EQ(messages().size(), 1);  // said why, the cell open again
    EXPECT_TRUE(messages()[0].contains("Airdate")) << messages()[0].toStdString();
    ASSERT_NE(e.inPlaceEditor(), nullptr);
    // The refused cell is open again, and Esc gives it up before the window is destroyed.
    QTest::keyClick(e.inPlaceEditor(), Qt::Key_Escape);
  }
  // messages() is built from the recorded prompts, so clearing them makes the counts below start
  // at zero.
  prompts.asked.clear();
  ShownEditor e("Key_0123.4", false);
  // A valid number, entered with hyphens. Digits in odd places add up to 14, times 3 is 42; the
  // even ones before the check digit add 16, giving 58. The check digit 2 brings that to 60, a
  // multiple of ten.
  e.typeInPlace("UPC", "0-36000-29145-2");
  EXPECT_TRUE(messages().isEmpty());
  // The same number with check digit 3 reaches 61, so it is reported as invalid.
  e.typeInPlace("UPC", "036000291453");
  EXPECT_EQ(messages(), QStringList({"Entered UPC is invalid"}));
  EXPECT_EQ(prompts.asked.back().title, "Invalid UPC");
  EXPECT_EQ(e.w->Row().value("UPC").toString(), "036000291453");  // kept all the same
  e.typeInPlace("Runtime", "abc");
  EXPECT_EQ(messages().size(), 2);  // refused, and said why
  // Refused text leaves the field null and does not turn it into 0.
  EXPECT_TRUE(e.w->Row().value("Runtime").isNull());
  ASSERT_NE(e.inPlaceEditor(), nullptr);
  // The reopened cell has to be closed first, or the next inPlaceEditor() call could find it
  // instead of a fresh one.
  QTest::keyClick(e.inPlaceEditor(), Qt::Key_Escape);
  e.typeInPlace("Runtime", "171");
  EXPECT_EQ(e.shown("Runtime"), "171");
  // Nothing reaches the database before the save.
  EXPECT_EQ(db().scalar("SELECT UPC FROM Profiles").toString(), "036000291452");
}

// Goes through the ways of leaving the value combo one after another on the same window: Esc,
// Return, moving the focus, a mouse choice and a text that is too long. Each part starts from the
// value the part before it left in the record.
TEST_F(EditorTest, ValueComboOffersUsedValuesOnceAndWritesOnlyWhenLeftOrChosen) {
  addFullProfile();
  // Adds a second medium, a repeat of the profile's own "DVD", a NULL and an empty text. The combo
  // should offer just "Blu-ray" and "DVD": the repeat is merged, and the two blanks are left out.
  sql("INSERT INTO Profiles (ProfileID, Title, Medium) VALUES ('K2', 'A', 'Blu-ray'), ('K3', 'B', 'DVD'), "
      "('K4', 'C', NULL), ('K5', 'D', '')");
  ShownEditor e("Key_0123.4", false);
  QComboBox* box = e.ui().comboProfileValue;
  // Opens the combo on the Medium row and leaves it open, so that each part below can choose its
  // own way out.
  const auto open = [&] {
    e.select("Medium");
    QTest::keyClick(e.table(), Qt::Key_F2);
    QApplication::processEvents();
  };
  const auto entries = [&] {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  };
  open();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(entries(), QStringList({"Blu-ray", "DVD"}));
  EXPECT_EQ(box->currentText(), "DVD");
  // Sets the edit text without touching the entries, as typing a value that is not in the list
  // would.
  box->lineEdit()->setText("HD DVD");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(e.w->Row().value("Medium").toString(), "DVD");

  open();
  EXPECT_EQ(entries(), QStringList({"Blu-ray", "DVD"}));  // each once, also reopened
  box->lineEdit()->setText("HD DVD");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(e.w->Row().value("Medium").toString(), "HD DVD");
  EXPECT_EQ(e.shown("Medium"), "HD DVD");

  // Up and Down move through the entries without writing; leaving writes.
  open();
  QTest::keyClick(box, Qt::Key_Up);
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(e.w->Row().value("Medium").toString(), "HD DVD");
  // Read from the box, not fixed in the test, because the record's "HD DVD" came from typing and
  // the entry the keys end on depends on where they started. It must be read before the focus
  // leaves, while the box is still open.
  const QString moved = box->currentText();
  // Moving the focus to another control is what counts as leaving here; no Return is sent.
  e.ui().textPrice->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(e.w->Row().value("Medium").toString(), moved);

  // A choice with the mouse writes at once.
  open();
  box->showPopup();
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // a release right after the popup opened counts for nothing
  QAbstractItemView* view = box->view();
  // Entry 0 is "Blu-ray", which differs from what was typed before, so the value expected below
  // can be told apart from it.
  const QModelIndex entry = view->model()->index(0, 0);
  const QPoint first = view->visualRect(entry).center();
  view->setCurrentIndex(entry);  // as the pointer moving over it does
  ASSERT_TRUE(view->isVisible());
  // visualRect() works in viewport coordinates, so the click goes to the viewport of the popup's
  // view.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(e.w->Row().value("Medium").toString(), "Blu-ray");

  // A text too long for the column is refused with a message.
  open();
  // One character more than the 255 the field can hold.
  box->lineEdit()->setText(QString(256, 'm'));
  QTest::keyClick(box, Qt::Key_Return);
  // The refusal is reported through posted calls, as with an in-place edit, so several rounds are
  // needed before the message is there.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  EXPECT_EQ(e.w->Row().value("Medium").toString(), "Blu-ray");
  // This is the first message of the whole test, so none of the earlier ways of leaving the box
  // said anything.
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains("Medium")) << messages()[0].toStdString();
}

// Runs the same refusal through six fields that share comboProfileValue. Since it is one box for
// all of them, it must come back on the right row and must not carry text over to the next field.
TEST_F(EditorTest, AComboValueTheFieldRefusesOpensAgainWithTheTypedText) {
  addFullProfile();
  ShownEditor e("Key_0123.4", false);
  QComboBox* box = e.ui().comboProfileValue;
  // 260 characters, five over the limit of 255 named in the message.
  const QString typed = QString(260, 'r');
  for (const char* field : {"Rating", "RatingSystem", "CaseType", "Medium", "Locality", "CountryOfOrigin"}) {
    SCOPED_TRACE(field);
    prompts.asked.clear();
    // Both the record and the cell are remembered, because a refused text could leak into one
    // without the other.
    const QVariant before = e.w->Row().value(field);
    const QString shownBefore = e.shown(field);
    e.select(field);
    QTest::keyClick(e.table(), Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(box->isVisible());
    box->lineEdit()->setText(typed);
    QTest::keyClick(box, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QString("The text is too long for this field: %1 (255 characters at most)").arg(field));
    // Open again on the field's row with the typed text; the field keeps its value.
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), typed);
    // The box alone does not show which field it belongs to, so the table's current row is checked
    // as well.
    EXPECT_EQ(frmEditProfile::FieldOfRow(e.table()->currentItem()), field);
    EXPECT_EQ(e.w->Row().value(field), before);
    EXPECT_EQ(e.shown(field), shownBefore);
    // Esc gives the typed text up.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(e.w->Row().value(field), before);
  }
}

// Enters dates under two locales and checks the stored form. An accepted date is then typed again
// exactly as the cell shows it, so that display and input cannot drift apart.
TEST_F(EditorTest, ADateIsReadBackInEveryFormTheFieldShowsAndTheMessageShowsTheForm) {
  // A default constructed QLocale is the current default. It is put back at the end, because
  // setDefault() applies to the whole process and would reach later tests.
  const QLocale previous;
  addFullProfile();
  // The same text can be good in one locale and refused in the other. "11/12/1992" is 12 November
  // in the American one and refused in the German one, and "12.11.1992" is the other way round. A
  // missing time is stored as 00:00:00, and the year 92 as 1992.
  const struct {
    QLocale locale;
    const char* typed;
    const char* stored;  // "" when refused
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "11/12/1992", "1992-11-12 00:00:00"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "11/12/92", "1992-11-12 00:00:00"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "Nov 12, 1992", "1992-11-12 00:00:00"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "November 12, 1992", "1992-11-12 00:00:00"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "11/12/1992 13:14:15", "1992-11-12 13:14:15"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1992-11-12", "1992-11-12 00:00:00"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "12.11.1992", ""},
      {QLocale(QLocale::German, QLocale::Germany), "12.11.1992", "1992-11-12 00:00:00"},
      {QLocale(QLocale::German, QLocale::Germany), "12.11.1992 13:14:15", "1992-11-12 13:14:15"},
      {QLocale(QLocale::German, QLocale::Germany), "11/12/1992", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
    // Set before the window is built, so the window is created and filled under the locale being
    // tested.
    QLocale::setDefault(c.locale);
    prompts.asked.clear();
    ShownEditor e("Key_0123.4", false);
    e.typeInPlace("Released", c.typed);
    // An empty stored text marks a case that must be refused.
    if (*c.stored) {
      EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
      EXPECT_EQ(e.w->Row().value("Released").toString(), c.stored);
      // What the field shows reads back as the same date.
      const QString shown = e.shown("Released");
      // For a value with a time, this passes only if the cell shows the time too; otherwise
      // 13:14:15 would come back as 00:00:00.
      e.typeInPlace("Released", shown);
      EXPECT_TRUE(messages().isEmpty()) << shown.toStdString();
      EXPECT_EQ(e.w->Row().value("Released").toString(), c.stored) << shown.toStdString();
    } else {
      ASSERT_EQ(messages().size(), 1);
      // Builds the example date the message should give, with a four digit year. The American
      // "M/d/yy" becomes "M/d/yyyy", so 12/31/2024. A format that already has "yyyy" is doubled to
      // eight letters by the first replace, and the second brings it back to four.
      const QString example = c.locale.toString(QDate(2024, 12, 31), c.locale.dateFormat(QLocale::ShortFormat).replace("yy", "yyyy").replace("yyyyyyyy", "yyyy"));
      EXPECT_TRUE(messages()[0].contains("a date such as " + example)) << messages()[0].toStdString();
      // The ISO form is offered beside the locale's own.
      EXPECT_TRUE(messages()[0].contains("2024-12-31")) << messages()[0].toStdString();
      if (QLineEdit* again = e.inPlaceEditor()) QTest::keyClick(again, Qt::Key_Escape);
    }
  }
  QLocale::setDefault(previous);
}

// Opens the Notes box twice, once to cancel and once to accept, and compares the record after
// each.
TEST_F(EditorTest, MultiLineBoxCoversTheTableAndKeepsSaveOffWhileOpen) {
  addFullProfile();
  sql("UPDATE Profiles SET Notes = 'old notes'");
  ShownEditor e("Key_0123.4", false);
  QPlainTextEdit* box = e.ui().textMultiLineEdit;
  QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell("Notes", kTableValueColumn));
  ASSERT_TRUE(box->isVisible());
  // The box must have the full size of the table, so no other row can be clicked while it is open.
  EXPECT_EQ(box->geometry().size(), e.table()->size());
  EXPECT_EQ(box->toPlainText(), "old notes");
  // Save is off because the text in the box has not been taken into the record yet. It comes back
  // on as soon as the box closes.
  EXPECT_FALSE(e.ui().cbOK->isEnabled());
  box->setPlainText("changed");
  QTest::mouseClick(e.ui().cbCancelMultiLine, Qt::LeftButton);
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(e.ui().cbOK->isEnabled());
  EXPECT_EQ(e.w->Row().value("Notes").toString(), "old notes");

  QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell("Notes", kTableValueColumn));
  box->setPlainText("");
  // Accepting an emptied box stores an empty text, not NULL. The isNull() check is needed for
  // this, since toString() gives "" for both.
  QTest::mouseClick(e.ui().cbOKMultiLine, Qt::LeftButton);
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(e.w->Row().value("Notes").isNull());
  EXPECT_EQ(e.w->Row().value("Notes").toString(), "");
  EXPECT_EQ(e.shown("Notes"), "...");
}

// Captions are translated while fields keep their own names, so finding a row, checking a lock and
// editing a value must not depend on the shown text.
TEST_F(EditorTest, TranslatedCaptionsNamesAndLocksStillFindTheirFields) {
  addFullProfile();
  // One translation contains tags on purpose: the tooltip must show them as text, so they are
  // expected escaped as &lt;b&gt;.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Edit Profile', 'Profil bearbeiten'), "
      "('Audio Tracks', 'Tonspuren'), ('Medium', 'Medientyp'), ('Runtime', 'Laufzeit'), ('Save', 'Speichern'), "
      "('Copy to Clipboard. Not compatible to Profiler cast data!', 'Kopieren <b>intern</b>'), ('Audio', 'Ton')");
  // Has to be set before the window is constructed, as its captions are checked right afterwards.
  UseUserDefinedStrings = true;
  ShownEditor e("Key_0123.4", false);
  EXPECT_EQ(e.w->windowTitle(), "Profil bearbeiten");
  EXPECT_EQ(e.ui().cbOK->text(), "Speichern");
  EXPECT_EQ(e.ui().frameAudio->title(), "Ton");
  EXPECT_TRUE(e.ui().cbCopyCast->toolTip().contains("Kopieren &lt;b&gt;intern&lt;/b&gt;"));
  EXPECT_EQ(e.row("Runtime")->text(kTableNameColumn), "Laufzeit");
  // The same two locks as in the profile test, where Audio Tracks came before Medium. The
  // translated captions swap their places.
  EXPECT_EQ(e.checked(e.ui().listLocks), QStringList({"Medientyp", "Tonspuren"}));
  e.typeInPlace("Runtime", "95");
  EXPECT_EQ(e.w->Row().value("Runtime").toLongLong(), 95);
  EXPECT_EQ(e.ui().comboRatio->itemText(0), "2.35");
}

// Esc means something different depending on where the focus is. The first half checks that it
// leaves just the control being edited, the second that it closes the window, with each possible
// answer to the question about unsaved changes.
TEST_F(EditorTest, EscLeavesTheFieldBeingEditedAndClosingAsksAboutUnsavedChanges) {
  addFullProfile();
  sql("UPDATE Profiles SET Notes = 'old notes'");
  ShownEditor e("Key_0123.4", false);
  // Esc in the in-place editor leaves the field as it was.
  e.select("Title");
  QTest::keyClick(e.table(), Qt::Key_F2);
  QLineEdit* inPlace = e.inPlaceEditor();
  ASSERT_NE(inPlace, nullptr);
  // Real key presses, not setText(), so the editor goes through the same path as with a user.
  QTest::keyClicks(inPlace, "X");
  QTest::keyClick(inPlace, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(e.w->isVisible());
  EXPECT_EQ(e.w->Row().value("Title").toString(), "Heat");
  // Esc in the Notes box leaves the box; the typed text stays in the record.
  QTest::mouseClick(e.table()->viewport(), Qt::LeftButton, {}, e.cell("Notes", kTableValueColumn));
  QPlainTextEdit* notes = e.ui().textMultiLineEdit;
  ASSERT_TRUE(notes->isVisible());
  // Ctrl+End puts the cursor behind the existing text, so the typed part is appended to "old
  // notes".
  QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(notes, " and new");
  QTest::keyClick(notes, Qt::Key_Escape);
  EXPECT_TRUE(e.w->isVisible());
  EXPECT_FALSE(notes->isVisible());
  EXPECT_EQ(e.w->Row().value("Notes").toString(), "old notes and new");
  // Esc in a list's box leaves the box with its text.
  QLineEdit* genre = e.ui().comboGenres->lineEdit();
  genre->setFocus();
  QTest::keyClicks(genre, "Thriller");
  QTest::keyClick(genre, Qt::Key_Escape);
  EXPECT_TRUE(e.w->isVisible());
  EXPECT_EQ(genre->text(), "Thriller");
  // Leaving the three controls with Esc has not brought up the question yet.
  EXPECT_TRUE(messages().isEmpty());

  // Esc on the window asks; Cancel keeps it open, No closes without storing.
  prompts.button(MsgResult::Cancel);
  QTest::keyClick(e.table(), Qt::Key_Escape);
  EXPECT_EQ(messages(), QStringList({"There are unsaved changes! Save now?"}));
  EXPECT_TRUE(e.w->isVisible());
  prompts.button(MsgResult::No);
  // The changes are still there after Cancel, so this Esc leads to the question again, answered
  // with No this time.
  QTest::keyClick(e.table(), Qt::Key_Escape);
  EXPECT_FALSE(e.w->isVisible());
  EXPECT_EQ(db().scalar("SELECT Notes FROM Profiles").toString(), "old notes");

  // Yes stores the changes; an unchanged window closes without a question.
  ShownEditor again("Key_0123.4", false);
  QTest::mouseClick(again.table()->viewport(), Qt::LeftButton, {}, again.cell("Notes", kTableValueColumn));
  QTest::keyClick(again.ui().textMultiLineEdit, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(again.ui().textMultiLineEdit, "!");
  QTest::mouseClick(again.ui().cbOKMultiLine, Qt::LeftButton);
  prompts.button(MsgResult::Yes);
  // The Cancel button takes the same way out as Esc: it asks first, and Yes saves before closing.
  QTest::mouseClick(again.ui().cbCancel, Qt::LeftButton);
  EXPECT_FALSE(again.w->isVisible());
  EXPECT_EQ(db().scalar("SELECT Notes FROM Profiles").toString(), "old notes!");
  ShownEditor unchanged("Key_0123.4", false);
  // The earlier prompts are still recorded, so an unchanged count shows that this window asked
  // nothing.
  const size_t asked = prompts.asked.size();
  QTest::keyClick(unchanged.table(), Qt::Key_Escape);
  EXPECT_FALSE(unchanged.w->isVisible());
  EXPECT_EQ(prompts.asked.size(), asked);
}

// Covers refusals in the in-place editor for a text, a date and a number. In each case the record
// stays as it was, one message names the field and the expected kind of value, and the cell opens
// again with the typed text.
TEST_F(EditorTest, AValueTheFieldCannotHoldIsNamedAndStaysInTheReopenedCell) {
  addFullProfile();
  // Real starting values make the comparison meaningful: a refused entry that cleared the field or
  // stored 0 would differ from 1995.
  sql("UPDATE Profiles SET ProdYear = 1995, Released = '1995-12-15 00:00:00'");
  ShownEditor e("Key_0123.4", false);
  const struct {
    const char* field;
    QString typed;
    // Just a fragment of the message, the part that says what the field accepts.
    const char* said;
  } cases[] = {{"Title", QString(266, 't'), "characters at most"},
               {"Released", "31.02.2012", "a date"},
               {"ProdYear", "abc", "a whole number"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const QVariant before = e.w->Row().value(c.field);
    // Prompts are not cleared between the cases, so each one is measured against the count before
    // it and must add exactly one.
    const size_t asked = prompts.asked.size();
    e.typeInPlace(c.field, c.typed);
    EXPECT_EQ(e.w->Row().value(c.field), before);
    ASSERT_EQ(prompts.asked.size(), asked + 1);
    EXPECT_TRUE(prompts.asked.back().text.contains(c.field)) << prompts.asked.back().text.toStdString();
    EXPECT_TRUE(prompts.asked.back().text.contains(c.said)) << prompts.asked.back().text.toStdString();
    QLineEdit* again = e.inPlaceEditor();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), c.typed);
    EXPECT_EQ(frmEditProfile::FieldOfRow(e.table()->currentItem()), c.field);
    // Esc must close the reopened cell for good, without checking the bad text again, and leaves
    // the table ready for the next case.
    QTest::keyClick(again, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(e.inPlaceEditor(), nullptr);
  }
}
