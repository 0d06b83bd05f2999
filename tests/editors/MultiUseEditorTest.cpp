// The generic record editor over the lookup tables and a record's additional
// infos: Add and Remove, editing fields, refused writes, and the audit entry.
#include "RecordEditorFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/MultiUseRecords.h"
#include "editors/RecordChecks.h"
#include "support/AccessibleNames.h"
#include "support/LayoutCheck.h"
#include "editors/frmEditMultiUse.h"

namespace {
// The columns of the field list as shown: Name, then Value.
constexpr int kFieldNameColumn = 0;
// These are logical columns, the ones text() takes. The header may show them in another order,
// which one of the tests checks separately.
constexpr int kFieldValueColumn = 1;

QStringList texts(QTreeWidget* list, int column = 0) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out;
}
// Each entry of the record list carries its record's position in UserRole. It must stay in step
// with the rows when one is removed.
QStringList tags(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    out << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
  return out;
}
// Gives null when no field has that name. The tests look a row up again after an edit instead of
// keeping the item, so they do not depend on the list keeping its items.
QTreeWidgetItem* field(frmEditMultiUse& w, const QString& name) {
  for (int i = 0; i < w.listCurrent()->topLevelItemCount(); ++i)
    if (w.listCurrent()->topLevelItem(i)->text(kFieldNameColumn) == name) return w.listCurrent()->topLevelItem(i);
  return nullptr;
}
QString selectedText(QTreeWidget* list) {
  const auto s = list->selectedItems();
  return s.isEmpty() ? "<none>" : s.first()->text(0);
}
// The in-place editor of the Value cell while one is open.
QLineEdit* openEditor(frmEditMultiUse& w) {
  // The editor is a child of the viewport, and a closed one may linger there until it is deleted,
  // hence the test for visibility.
  for (QLineEdit* e : w.listCurrent()->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}
// Types text into the in-place editor of the Value cell and presses Enter.
void typeValue(frmEditMultiUse& w, const QString& name, const QString& text) {
  // The text is set in one go and replaces what the cell held; Enter then commits it. Whether it
  // is stored or refused is left to the caller to check.
  w.EditField(field(w, name));
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : w.listCurrent()->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  // This leaves only the helper when it fails, so the test itself continues after a missing
  // editor.
  ASSERT_NE(editor, nullptr) << name.toStdString();
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  // Work that follows the commit may be posted rather than done inside the key press. It runs
  // here, so the caller can check the stored value, the message or a reopened editor right away.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}
}  // namespace

TEST_F(RecordEditorTest, AddNamesTheFirstFreeEntryAndFillsTheTablesOwnFields) {
  // With Entry 1 and Entry 3 present the first gap is used, so the new retailer is Entry 2 and not
  // Entry 4. A new translation starts with both texts equal, and a new user starts as active.
  struct Case {
    const char* query;
    const char* existing;  // SQL run first, "" for none
    const char* expectName;
    const char* check;     // the added row
    const char* expectRow;
  } cases[] = {
      // A currency's key is held in prices of 5 characters: the name fits them.
      {"SELECT * FROM Currencies", "", "Entr1", "SELECT CurrencyID, CurrencyName FROM Currencies", "Entr1,<null>"},
      {"SELECT * FROM Retailers",
       "INSERT INTO Retailers (Name) VALUES ('Entry 1'), ('Entry 3')", "Entry 2",
       "SELECT Name FROM Retailers WHERE Name = 'Entry 2'", "Entry 2"},
      {"SELECT * FROM Translation ORDER BY OriginalString", "", "Entry 1",
       "SELECT OriginalString, UserString FROM Translation", "Entry 1,Entry 1"},
      {"SELECT * FROM Users", "", "Entry 1", "SELECT UserID, IsActive FROM Users", "Entry 1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    if (*c.existing) sql(c.existing);
    frmEditMultiUse w(c.query, {}, "", "Edit", false, nullptr);
    w.show();
    QTest::mouseClick(w.cbAdd(), Qt::LeftButton);
    EXPECT_EQ(selectedText(w.listAll()), c.expectName);
    // The first field is the one the record list shows, so both lists must give the new name.
    EXPECT_EQ(w.listCurrent()->topLevelItem(0)->text(kFieldValueColumn), c.expectName);
    // value(0) gives an empty string when the query finds nothing, so a missing row fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(rows(c.check).value(0), c.expectRow);
  }
  EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RecordEditorTest, RemoveLowersTheLaterPositionsAndShowsTheNextRecord) {
  sql("INSERT INTO Currencies (CurrencyID) VALUES ('A'), ('B'), ('C'), ('D'), ('E')");
  frmEditMultiUse w("SELECT * FROM Currencies", {}, "", "Edit Currencies", false, nullptr);
  w.show();
  EXPECT_EQ(selectedText(w.listAll()), "A");
  // Index 2 is C. After its removal D and E move up by one.
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(2));
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  EXPECT_EQ(texts(w.listAll()), QStringList({"A", "B", "D", "E"}));
  // The positions of D and E went from 3 and 4 down to 2 and 3. Had they stayed, E would point
  // past the last of the four records.
  EXPECT_EQ(tags(w.listAll()), QStringList({"0", "1", "2", "3"}));
  EXPECT_EQ(selectedText(w.listAll()), "D");  // the one that moved up
  EXPECT_EQ(w.listCurrent()->topLevelItem(0)->text(kFieldValueColumn), "D");
  // Index 3 is now E, the last record, so no later one can move up into its place.
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(3));
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  EXPECT_EQ(selectedText(w.listAll()), "D");  // the last removed: the new last
  EXPECT_EQ(rows("SELECT CurrencyID FROM Currencies ORDER BY 1"), QStringList({"A", "B", "D"}));
}

TEST_F(RecordEditorTest, FieldsEditInPlaceExceptTheIDAndARefusedWriteKeepsTheRecord) {
  sql("INSERT INTO Currencies (CurrencyID, CurrencyName) VALUES ('USD', 'Dollar'), ('EUR', 'Euro')");
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('P', 'Heat')");
  // This price makes USD a currency in use, which is why removing it further down is refused.
  sql("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('P', 9.5, 'USD')");
  frmEditMultiUse w("SELECT * FROM Currencies", {}, "", "Edit Currencies", false, nullptr);
  w.show();
  // Name shown left of Value, and read in that order by a screen reader.
  QStringList shown;
  // Walks the columns from left to right as shown and asks the header which logical column stands
  // at each place. Reading the header texts by index alone would not notice a changed order.
  for (int v = 0; v < w.listCurrent()->header()->count(); ++v)
    shown << w.listCurrent()->headerItem()->text(w.listCurrent()->header()->logicalIndex(v));
  EXPECT_EQ(shown, QStringList({"Name", "Value"}));
  EXPECT_EQ(ColumnHeaderNames(w.listCurrent()), shown);
  // The window opens on the first record, so this edits the dollar.
  typeValue(w, "CurrencyName", "US Dollar");
  EXPECT_EQ(rows("SELECT CurrencyName FROM Currencies WHERE CurrencyID = 'USD'"), QStringList({"US Dollar"}));
  // The first field relists the records and selects the edited one.
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(1));
  typeValue(w, "CurrencyID", "GBP");
  EXPECT_EQ(texts(w.listAll()), QStringList({"USD", "GBP"}));
  EXPECT_EQ(selectedText(w.listAll()), "GBP");
  // Changing the key keeps the rest of the record: the former EUR still has its name.
  EXPECT_EQ(field(w, "CurrencyName")->text(kFieldValueColumn), "Euro");
  // A key already taken is refused, and a currency a price uses is kept.
  typeValue(w, "CurrencyID", "USD");
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(0));
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  ASSERT_EQ(messages().size(), 2);
  // Both refusals, the duplicate key and the currency in use, come under the same title.
  for (const PromptRequest& r : prompts.asked) EXPECT_EQ(r.title, "Error updating");
  EXPECT_EQ(rows("SELECT CurrencyID FROM Currencies ORDER BY 1"), QStringList({"GBP", "USD"}));
  EXPECT_EQ(texts(w.listAll()), QStringList({"USD", "GBP"}));

  // The ProfileID row of additional infos never edits.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('P', 'Rating', 'good')");
  // InfoName comes first in the query and so serves as the name in the record list. The ID is
  // passed twice, as the query's parameter and as the record the window belongs to.
  frmEditMultiUse infos(
      "SELECT InfoName, InfoValue, InfoType, ProfileID FROM AdditionalInfo WHERE ProfileID = ?", {"P"}, "P",
      "Edit Additional Info", false, nullptr);
  infos.show();
  infos.EditField(field(infos, "ProfileID"));
  // Neither of the two ways to edit may open, the in-place editor or the box for longer texts.
  for (QLineEdit* e : infos.listCurrent()->viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(e->isVisible());
  EXPECT_FALSE(infos.textMultiLine()->isVisible());
}

TEST_F(RecordEditorTest, AdditionalInfosOfferMissingNamesRefuseListedOnesAndAuditOnceOnClose) {
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('P', 'Heat'), ('Q', 'Ronin')");
  // Rating exists for both profiles and Shelf only for Q. That leaves Shelf as the one known name
  // to offer for P.
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('P', 'Rating', 'good'), "
      "('Q', 'Rating', 'fine'), ('Q', 'Shelf', '3')");
  const QString query = "SELECT InfoName, InfoValue, InfoType, ProfileID FROM AdditionalInfo WHERE ProfileID = ?";
  {
    frmEditMultiUse w(query, {"P"}, "P", "Edit Additional Info", false, nullptr);
    w.show();
    ASSERT_TRUE(w.additionalInfoMode());
    // The choices are only suggestions: Rating is not among them but can still be entered, and is
    // refused after the question. Hence asked[0] is the input and asked[1] the refusal.
    prompts.answer("Rating");
    QTest::mouseClick(w.cbAdd(), Qt::LeftButton);
    EXPECT_EQ(prompts.asked[0].choices, QStringList({"Shelf"}));  // names P lacks
    EXPECT_EQ(prompts.asked[0].defaultValue, "Entry 1");
    EXPECT_EQ(prompts.asked[1].text, "Additional Info with name Rating already exists!");
    prompts.answer("Shelf");
    QTest::mouseClick(w.cbAdd(), Qt::LeftButton);
    EXPECT_TRUE(w.textMultiLine()->isVisible());  // straight into the value
    // Add is off while the box for the value is open, so no second record can be started in the
    // middle of the first.
    EXPECT_FALSE(w.cbAdd()->isEnabled());
    w.textMultiLine()->setPlainText("top\nleft");
    QTest::mouseClick(w.cbOKMultiLine(), Qt::LeftButton);
    EXPECT_EQ(rows("SELECT InfoName, InfoValue FROM AdditionalInfo WHERE ProfileID = 'P' ORDER BY 1"),
              QStringList({"Rating,good", "Shelf,top\nleft"}));
    // The value is already in the table, but the audit entry waits until the window closes.
    // Several changes in one session therefore give a single entry.
    EXPECT_TRUE(audit.isEmpty());
    QTest::mouseClick(w.cbExit(), Qt::LeftButton);
    EXPECT_EQ(audit, QStringList({"AuditProfile P Edit Additional Infos"}));
  }
  audit.clear();
  {  // No change, no entry.
    frmEditMultiUse w(query, {"Q"}, "Q", "Edit Additional Info", true, nullptr);
    w.show();
    w.close();
    EXPECT_TRUE(audit.isEmpty());
  }
  {  // An episode's: the opener says so, whatever the main window shows.
    CurrentIDIsEpisode = false;
    // The fifth argument, true here, marks the record as an episode's. It wins over
    // CurrentIDIsEpisode, which is false, and decides which audit entry is written.
    frmEditMultiUse w(query, {"Q"}, "Q", "Edit Additional Info", true, nullptr);
    w.show();
    prompts.answer("Comedy");
    w.EditField(field(w, "InfoType"));
    // InfoType is asked for in a prompt with a list instead of being typed into the cell, so the
    // answer has to be queued before EditField.
    EXPECT_EQ(prompts.asked.back().kind, PromptRequest::InputCombo);
    EXPECT_EQ(rows("SELECT InfoType FROM AdditionalInfo WHERE ProfileID = 'Q' AND InfoName = 'Rating'"),
              QStringList({"Comedy"}));
    w.close();
    EXPECT_EQ(audit, QStringList({"AuditEpisodeProfiles Q Edit Episode Additional Infos"}));
  }
}

TEST_F(RecordEditorTest, AFieldIsCheckedAgainstItsColumnAndRefusalsNameItInPlainWords) {
  sql("INSERT INTO Currencies (CurrencyID, CurrencyName) VALUES ('USD', 'Dollar'), ('EUR', 'Euro')");
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('P', 'Heat')");
  sql("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('P', 9.5, 'USD')");
  frmEditMultiUse w("SELECT * FROM Currencies", {}, "", "Edit Currencies", false, nullptr);
  w.show();
  // Every refusal below has to leave both columns exactly like this.
  const QStringList before = rows("SELECT CurrencyID, CurrencyName FROM Currencies ORDER BY 1");
  // One case for each rule: EURO12 has 6 characters where 5 fit, USD belongs to the other record,
  // and a key may not be empty.
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {{"EURO12", "The text is too long for this field: CurrencyID (5 characters at most)"},
               {"USD", "Another record already has this value: CurrencyID"},
               {"", "This field needs a value: CurrencyID"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Selected anew each time, because a refused value stays open in its cell from the case
    // before.
    w.listAll()->setCurrentItem(w.listAll()->topLevelItem(1));  // EUR
    typeValue(w, "CurrencyID", c.typed);
    ASSERT_FALSE(messages().isEmpty());
    // Only the beginning is compared, as a message may go on after the field's name.
    EXPECT_TRUE(messages().back().startsWith(c.said)) << messages().back().toStdString();
    EXPECT_EQ(rows("SELECT CurrencyID, CurrencyName FROM Currencies ORDER BY 1"), before);
  }
  // A currency a price uses stays, and the user reads why in the program's words.
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(0));  // USD
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  EXPECT_EQ(rows("SELECT CurrencyID, CurrencyName FROM Currencies ORDER BY 1"), before);
  // Three refusals from the loop and this one.
  ASSERT_EQ(messages().size(), 4);
  EXPECT_EQ(messages().back(), "Other records still use this entry: CurrencyID = \"USD\" (1 record of SRPInfo)");
  // The word would come from the database's own error text, which must not reach the user.
  for (const QString& m : messages()) EXPECT_FALSE(m.contains("constraint", Qt::CaseInsensitive)) << m.toStdString();
  // The column counts a surrogate pair as one character, and so does the check.
  const QString smile = QString::fromUcs4(U"\U0001F600");
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(1));  // EUR
  typeValue(w, "CurrencyID", "E" + smile.repeated(5));
  ASSERT_EQ(messages().size(), 5);
  EXPECT_TRUE(messages().back().startsWith("The text is too long for this field: CurrencyID")) << messages().back().toStdString();
  typeValue(w, "CurrencyID", "E" + smile.repeated(4));
  // The count stays at 5, so the text of exactly five characters was accepted without a message.
  EXPECT_EQ(messages().size(), 5) << messages().back().toStdString();
  EXPECT_EQ(rows("SELECT CurrencyID FROM Currencies ORDER BY 1"), QStringList({"E" + smile.repeated(4), "USD"}));
}

TEST_F(RecordEditorTest, ARefusedValueStaysInEditWithTheTypedTextAndNeverShowsAsStored) {
  // EUROPE is one character too long for the currency key, and the original string of a
  // translation may not be empty. In both cases the name given by Add is what has to remain.
  const struct {
    const char* query;
    const char* caption;
    const char* field;
    const char* typed;
    const char* kept;
  } cases[] = {{"SELECT * FROM Currencies", "Edit Currencies", "CurrencyID", "EUROPE", "Entr1"},
               {"SELECT * FROM Translation ORDER BY OriginalString", "Edit Translation", "OriginalString", "",
                "Entry 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    prompts.asked.clear();
    frmEditMultiUse w(c.query, {}, "", c.caption, false, nullptr);
    w.show();
    QTest::mouseClick(w.cbAdd(), Qt::LeftButton);
    typeValue(w, c.field, c.typed);
    ASSERT_EQ(messages().size(), 1);
    // The edit is open again on the same field with the typed text; the cell
    // and the record list show what is stored.
    QLineEdit* editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), c.typed);
    EXPECT_EQ(w.listCurrent()->currentItem(), field(w, c.field));
    EXPECT_EQ(field(w, c.field)->text(kFieldValueColumn), c.kept);
    EXPECT_EQ(texts(w.listAll()), QStringList({c.kept}));
    // The columns come joined by commas, so section() cuts out the first one, the edited key.
    EXPECT_EQ(rows(QString(c.query)).value(0).section(',', 0, 0), c.kept);
    // Esc gives up the typed text: the stored value shows; a second Esc closes.
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    // The first Esc ends only the edit; the window must still be there.
    EXPECT_EQ(openEditor(w), nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(field(w, c.field)->text(kFieldValueColumn), c.kept);
    // Mended, the value is stored.
    typeValue(w, c.field, "NEW");
    EXPECT_EQ(field(w, c.field)->text(kFieldValueColumn), "NEW");
    EXPECT_EQ(rows(QString(c.query)).value(0).section(',', 0, 0), "NEW");
    // Still only the refusal from before: the mended value went in without a message.
    EXPECT_EQ(messages().size(), 1);
    // The window may go while a refused text is open in its cell: it is dropped.
    typeValue(w, c.field, c.typed);
    // Makes sure an editor really is open when the window is destroyed at the end of this turn.
    ASSERT_NE(openEditor(w), nullptr);
  }
  // The refused text that was open when the window went was not written on the way out.
  EXPECT_EQ(rows("SELECT CurrencyID FROM Currencies"), QStringList({"NEW"}));
}

TEST_F(RecordEditorTest, AYesNoFieldTakesTrueOrFalseAndRefusesTheRestNamingTheField) {
  sql("INSERT INTO Users (UserID, IsActive) VALUES ('Abel', 1)");
  frmEditMultiUse w("SELECT * FROM Users", {}, "", "Edit Users", false, nullptr);
  w.show();
  // Numbers are refused, even the 1 that the table itself stores. Case and surrounding blanks do
  // not matter, so " TRUE " is taken as 1.
  const struct {
    const char* typed;
    const char* stored;  // "" when refused
  } cases[] = {{"5", ""},  {"-1", ""},     {"yes", ""},     {"abc", ""},    {"1", ""},
               {"false", "0"}, {" TRUE ", "1"}, {"False", "0"}, {"True", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Read anew for each case, since the accepted ones change it. From 1 they go to 0, 1, 0 and 1,
    // so each accepted text flips the stored value and a write that did not happen would be
    // noticed.
    const QString before = rows("SELECT IsActive FROM Users").value(0);
    prompts.asked.clear();
    typeValue(w, "IsActive", c.typed);
    if (*c.stored) {
      EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
      EXPECT_EQ(rows("SELECT IsActive FROM Users").value(0), c.stored);
      // The cell shows the value in one fixed spelling, however it was typed.
      EXPECT_EQ(field(w, "IsActive")->text(kFieldValueColumn), QString(c.stored) == "1" ? "True" : "False");
    } else {
      ASSERT_EQ(messages().size(), 1);
      EXPECT_EQ(messages()[0], QString("This field takes True or False: IsActive = \"%1\"").arg(c.typed));
      EXPECT_EQ(rows("SELECT IsActive FROM Users").value(0), before);
      // A refused text stays open in its cell; Esc drops it so that the next case starts with a
      // fresh edit.
      if (QLineEdit* editor = openEditor(w)) QTest::keyClick(editor, Qt::Key_Escape);
    }
  }
}

TEST_F(RecordEditorTest, AnEntryOtherRecordsUseSaysWhatUsesIt) {
  sql("INSERT INTO Users (UserID, IsActive) VALUES ('Abel Vazquez', 1), ('Bea', 1)");
  // Three loans to the same user give the "3 records of LoanInfo" in the message. One loan each
  // for three profiles is enough, as the count is of loans.
  for (const char* id : {"P1", "P2", "P3"}) {
    sql("INSERT INTO Profiles (ProfileID, Title) VALUES (?, 'Film')", {id});
    sql("INSERT INTO LoanInfo (ProfileID, UserID) VALUES (?, 'Abel Vazquez')", {id});
  }
  frmEditMultiUse w("SELECT * FROM Users", {}, "", "Edit Users", false, nullptr);
  w.show();
  const QString said = "Other records still use this entry: UserID = \"Abel Vazquez\" (3 records of LoanInfo)";
  // Neither removed nor renamed; a user nothing uses goes.
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  // The loans hold the user's name as their key, so renaming is refused for the same reason as
  // removing and with the same words.
  typeValue(w, "UserID", "Abel");
  EXPECT_EQ(messages(), QStringList({said, said}));
  EXPECT_EQ(rows("SELECT UserID FROM Users ORDER BY 1"), QStringList({"Abel Vazquez", "Bea"}));
  if (QLineEdit* editor = openEditor(w)) QTest::keyClick(editor, Qt::Key_Escape);
  w.listAll()->setCurrentItem(w.listAll()->topLevelItem(1));
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  EXPECT_EQ(rows("SELECT UserID FROM Users ORDER BY 1"), QStringList({"Abel Vazquez"}));
  // Removing Bea, whom no loan names, added no message to the two refusals.
  EXPECT_EQ(messages().size(), 2);
  // A value that names an entry missing from its table says which.
  EXPECT_EQ(CheckFieldValue(db(), "SRPInfo", "CurrencyID", "XYZ"),
            "The value refers to an entry that does not exist: CurrencyID = \"XYZ\" (Currencies)");
}

TEST_F(RecordEditorTest, TheValueColumnOpensWideEnoughAndNoControlsOverlap) {
  sql("INSERT INTO Retailers (Name, Type, Website) VALUES ('Amazon Marketplace', 'Online', 'www.drogerie.example')");
  frmEditMultiUse w("SELECT * FROM Retailers", {}, "", "Edit Retailers", false, nullptr);
  w.show();
  QApplication::processEvents();
  // Compared as joined text rather than by count, so a failure prints the faults themselves.
  EXPECT_EQ(LayoutFaults(&w).join("\n").toStdString(), "");
  QTreeWidget* list = w.listCurrent();
  const int value = list->columnWidth(0);
  EXPECT_GE(value, int(0.45 * list->width()));
  EXPECT_GE(value, list->fontMetrics().horizontalAdvance("Amazon Marketplace"));
  // Name and Value together fit the list: neither is cut off at the right.
  EXPECT_LE(value + list->columnWidth(1), list->viewport()->width());
}

namespace {
// Answers as ScriptedPrompts does, but takes the focus first, as the message
// box of the running program does when it opens.
struct FocusTakingPrompts : ScriptedPrompts {
  // Qt's item views commit an open in-place editor when it loses the focus. A question that takes
  // the focus can therefore store the typed value before it is answered, which plain scripted
  // prompts would not show.
  MsgResult message(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                    std::optional<MsgResult> def, QWidget* owner) override {
    // There may be no focus at all, for instance when none of the program's windows is active.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    return ScriptedPrompts::message(text, buttons, icon, title, def, owner);
  }
};
}  // namespace

TEST_F(RecordEditorTest, AValueBeingTypedWhenTheWindowClosesIsStoredOnlyOnYes) {
  FocusTakingPrompts asking;
  setPrompts(&asking);
  // A failed ASSERT returns from the test at once, so the fixture's prompts are put back by a
  // destructor. Declared after asking, it runs first, and no pointer to the destroyed object stays
  // behind.
  struct Restore {
    ScriptedPrompts& p;
    ~Restore() { setPrompts(&p); }
  } restore{prompts};
  // No and Cancel keep the stored "$" and differ only in whether the window stays; Yes stores the
  // text. In the last case Yes meets a value that is too long, so the question is followed by a
  // refusal (two requests) and the window stays open.
  const struct {
    const char* how;  // "exit": the window's own Exit; "close": its close, as File > Exit closes it
    MsgResult answer;
    const char *field, *typed;
    const char* stored;  // the field's value afterwards
    bool stays;
    size_t asked;  // the question, and a refusal
  } cases[] = {{"exit", MsgResult::No, "CurrencySymbol", "XY", "$", false, 1},
               {"close", MsgResult::No, "CurrencySymbol", "XY", "$", false, 1},
               {"exit", MsgResult::Cancel, "CurrencySymbol", "XY", "$", true, 1},
               {"close", MsgResult::Cancel, "CurrencySymbol", "XY", "$", true, 1},
               {"exit", MsgResult::Yes, "CurrencySymbol", "XY", "XY", false, 1},
               {"close", MsgResult::Yes, "CurrencySymbol", "XY", "XY", false, 1},
               // Yes on a value the field refuses: said, and typed on in its cell.
               {"close", MsgResult::Yes, "CurrencyID", "EUROPE", "USD", true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(int(c.answer)) + " " + c.field);
    // The Yes cases change the record, so each turn starts with a new one.
    sql("DELETE FROM Currencies");
    sql("INSERT INTO Currencies (CurrencyID, CurrencyName, CurrencySymbol) VALUES ('USD', 'Dollar', '$')");
    const QString storedValue = QString("SELECT %1 FROM Currencies").arg(c.field);
    asking.asked.clear();
    frmEditMultiUse w("SELECT * FROM Currencies", {}, "", "Edit Currencies", false, nullptr);
    w.show();
    w.activateWindow();
    // Keyboard focus goes only to a widget in the active window, and the whole test depends on the
    // editor having it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A click in the value cell, then typing without Enter.
    QTreeWidgetItem* row = field(w, c.field);
    ASSERT_NE(row, nullptr);
    const QRect cell = w.listCurrent()->visualItemRect(row);
    // The click needs a point inside the Value cell: the left edge of that column plus a few
    // pixels, at the middle of the row's height.
    const int valueX = w.listCurrent()->header()->sectionViewportPosition(kFieldValueColumn) + 5;
    QTest::mouseClick(w.listCurrent()->viewport(), Qt::LeftButton, {}, QPoint(valueX, cell.center().y()));
    QLineEdit* editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    // Without the focus, asking the question would not take it from the editor, and the case would
    // prove nothing.
    ASSERT_TRUE(editor->hasFocus());
    asking.button(c.answer);
    if (QString(c.how) == "exit") QTest::mouseClick(w.cbExit(), Qt::LeftButton);
    else w.close();
    QApplication::processEvents();
    EXPECT_EQ(asking.asked.size(), c.asked);
    EXPECT_EQ(asking.asked.at(0).text, "There are unsaved changes! Save now?");
    // The table is read after the window has handled the answer, so a value committed merely by
    // losing the focus would show here in the No and Cancel cases.
    EXPECT_EQ(rows(storedValue), QStringList({c.stored}));
    EXPECT_EQ(w.isVisible(), c.stays);
    if (c.stays) {  // the typed value is still in its cell
      QLineEdit* again = openEditor(w);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->text(), c.typed);
      // The item still holds the stored value; the typed one lives only in the editor above it.
      EXPECT_EQ(field(w, c.field)->text(kFieldValueColumn), c.stored);
      // After a Cancel or a refusal the window can still be left with No, which drops the typed
      // text and lets it close.
      asking.button(MsgResult::No);
      w.close();
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(rows(storedValue), QStringList({c.stored}));
    }
  }
}
