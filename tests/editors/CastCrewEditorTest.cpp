// The credit editor window as the user drives it: opening from the main
// window, keys, boxes, the series' existing entries, save, cancel and closing.
#include <QAccessible>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "CastCrewEditorFixture.h"
#include "shell/ListUtilities.h"
#include "shell/frmListView.h"

TEST_F(CastCrewEditorTest, OpensOnTheRecordInPositionOrderWithItsKindsBoxes) {
  // Stored positions 7, 3 and 9 are neither in order nor without gaps. The editor has to sort them
  // to 3, 7, 9 and number them 1, 2, 3. Carl is crew at position 1 and must not appear among the
  // cast.
  cast("Bob", "Band", 7);
  cast("Band", "[DivGroup]", 3);
  cast("Ann", "Singer", 9);
  cast("Carl", "Director", 1, "P1", false);
  frmEditCastCrew* e = open("P1", false, true);
  ASSERT_TRUE(e && e->isVisible());
  EXPECT_EQ(e->windowTitle(), "Edit Cast");
  // The group's caption as role shows empty; positions 1..n.
  EXPECT_EQ(shown(e), (QStringList{"Band|[DivGroup]|1||||", "Bob||2||||", "Ann|Singer|3||||"}));
  EXPECT_EQ(selectedRow(e), 0);
  EXPECT_EQ(e->textName()->text(), "Band");
  // The opener waits: the main window and its database menus are off.
  EXPECT_FALSE(win->isEnabled());
  EXPECT_FALSE(win->menuItem("mTools")->isEnabled());
  EXPECT_TRUE(e->isEnabled());

  struct Case {
    bool isEpisode, isCast;
  };
  // All four pairings of record kind and credit kind are opened in turn. Voice and credit-only
  // depend on cast, while regular and the series' existing entries depend on the episode.
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    // The previous editor is closed first, so that the checks below run on one opened for this
    // case.
    if (frmEditCastCrew* old = CastCrewEditorWindow()) old->close();
    frmEditCastCrew* w = open(c.isEpisode ? "E1" : "P1", c.isEpisode, c.isCast);
    const QString what = QString("episode %1 cast %2").arg(c.isEpisode).arg(c.isCast);
    EXPECT_EQ(w->checkIsVoice()->isVisible(), c.isCast) << what.toStdString();
    EXPECT_EQ(w->checkCreditOnly()->isVisible(), c.isCast) << what.toStdString();
    EXPECT_EQ(w->checkIsRegular()->isVisible(), c.isEpisode) << what.toStdString();
    EXPECT_EQ(w->cbPreviousCredits()->isVisible(), c.isEpisode) << what.toStdString();
    QTreeWidget* list = w->listCredits();
    EXPECT_TRUE(list->isColumnHidden(2));
    // A column counts as shown only if it is not hidden and also has a width, since a column of
    // width zero would be just as invisible to the user.
    EXPECT_EQ(!list->isColumnHidden(4) && list->columnWidth(4) > 0, c.isCast) << what.toStdString();
    EXPECT_EQ(!list->isColumnHidden(5) && list->columnWidth(5) > 0, c.isEpisode) << what.toStdString();
    EXPECT_EQ(!list->isColumnHidden(6) && list->columnWidth(6) > 0, c.isCast) << what.toStdString();
    EXPECT_EQ(w->checkIsRegular()->text(), "Regular");
  }
}

TEST_F(CastCrewEditorTest, EpisodeShowsItsOwnCreditsWithRegulars) {
  // Ann is inserted first but has position 2, so Bob must come out on top. The E2 credit belongs
  // to the same series and must still stay out of E1's list.
  tvCredit("E1", "Ann", "Cop", 2, true, true);
  tvCredit("E1", "Bob", "Thief", 1);
  tvCredit("E2", "Other", "Nobody", 1);
  frmEditCastCrew* e = open("E1", true, true);
  EXPECT_EQ(shown(e), (QStringList{"Bob|Thief|1||||", "Ann|Cop|2|||X|"}));
}

TEST_F(CastCrewEditorTest, AddingInsertsAfterTheSelectionWithoutTheSelectedFlags) {
  for (int i = 0; i < 5; ++i) cast(QString("N%1").arg(i + 1), "R", i + 1);
  frmEditCastCrew* e = open("P1", false, true);
  // Rows count from 0, so row 2 is N3 and the new credit is expected at row 3, in front of N4.
  clickRow(e, 2);
  EXPECT_EQ(e->textName()->text(), "N3");
  // Ticked before F5 so that there is a flag the new row could wrongly inherit.
  QTest::mouseClick(e->checkIsUncredited(), Qt::LeftButton);
  key(e->listCredits(), Qt::Key_F5);
  EXPECT_EQ(names(e), (QStringList{"N1", "N2", "N3", "", "N4", "N5"}));
  EXPECT_EQ(positions(e), (QStringList{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(selectedRow(e), 3);
  EXPECT_EQ(shown(e)[2], "N3|R|3|X|||");  // the box wrote the selected row
  EXPECT_EQ(shown(e)[3], "||4||||");      // the new credit starts with no flag
  EXPECT_FALSE(e->checkIsUncredited()->isChecked());
  // Typing goes into the new row.
  QTest::keyClicks(e->textName(), "Neu");
  EXPECT_EQ(names(e)[3], "Neu");

  // Moves, removes and adds keep the positions 1..n in the order shown.
  key(e->listCredits(), Qt::Key_Up, Qt::ControlModifier);
  // Two steps up take Neu from row 3 past N3 and N2 to row 1. The selection has to travel with it,
  // or the second key would move a different row.
  key(e->listCredits(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(names(e), (QStringList{"N1", "Neu", "N2", "N3", "N4", "N5"}));
  EXPECT_EQ(e->textName()->text(), "Neu");
  // Removing Neu at row 1 lets N2 slide into its place and become selected, so the following
  // Ctrl+Down moves N2 behind N3.
  key(e->listCredits(), Qt::Key_F6);
  EXPECT_EQ(e->textName()->text(), "N2");
  key(e->listCredits(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(names(e), (QStringList{"N1", "N3", "N2", "N4", "N5"}));
  EXPECT_EQ(positions(e), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(CastCrewEditorTest, NewCrewCreditTakesTheRoleShown) {
  cast("Carl", "Director", 1, "P1", false);
  frmEditCastCrew* e = open("P1", false, false);
  EXPECT_EQ(e->comboRole()->currentText(), "Director");
  EXPECT_GT(e->comboRole()->count(), 20);  // the crew roles of the mapping
  // The key is sent to the name box, not the list: F5 has to work from there as well. The new crew
  // row starts with the role Director, whereas a new cast row starts with an empty role.
  key(e->textName(), Qt::Key_F5);
  EXPECT_EQ(shown(e), (QStringList{"Carl|Director|1||||", "|Director|2||||"}));
}

TEST_F(CastCrewEditorTest, ANewCreditOrDividerNeverTakesTheFlagsOfTheSelectedOne) {
  const struct {
    bool isCast;
    bool episode;
  } cases[] = {{true, false}, {false, false}, {true, true}};
  // The cases share one database without mixing. The first two both use P1 but save under
  // different IsCast values, and the third saves to TVCastCrew under E1.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.isCast) + std::to_string(c.episode));
    const QString id = c.episode ? "E1" : "P1";
    if (c.episode) tvCredit(id, "Ann", "Lead", 1, c.isCast);
    else cast("Ann", "Lead", 1, id, c.isCast);
    frmEditCastCrew* e = open(id, c.episode, c.isCast);
    clickRow(e, 0);
    // Every flag the kind has ticked on the selected credit.
    for (QCheckBox* box : {e->checkIsUncredited(), e->checkIsVoice(), e->checkIsRegular(), e->checkCreditOnly()})
      if (box->isVisible()) QTest::mouseClick(box, Qt::LeftButton);
    // Proves that the flags were really set before testing that they are not inherited. In the
    // order U, V, R, C, profile cast ends in "|X|X||X", profile crew in "|X|||" and episode cast
    // in "|X|X|X|X".
    const QString flagged = shown(e)[0];
    EXPECT_TRUE(flagged.endsWith(c.isCast ? (c.episode ? "|X|X|X|X" : "|X|X||X") : (c.episode ? "|X||X|" : "|X|||")))
        << flagged.toStdString();
    // The selected row has a name, so F7 inserts a divider after it instead of turning the row
    // itself into one.
    key(e->listCredits(), Qt::Key_F7);
    EXPECT_EQ(shown(e)[1], "|[Divider]|2||||");
    for (QCheckBox* box : {e->checkIsUncredited(), e->checkIsVoice(), e->checkIsRegular(), e->checkCreditOnly()}) {
      EXPECT_FALSE(box->isChecked());
      EXPECT_FALSE(box->isEnabled());  // a divider carries no flag
    }
    QTest::keyClicks(e->textName(), "Guests");
    // A credit added while the flagged one is selected.
    clickRow(e, 0);
    // The new credit goes between Ann and the divider, which moves from position 2 to 3. Its boxes
    // must be enabled again, although they were disabled while the divider was selected.
    key(e->listCredits(), Qt::Key_F5);
    QTest::keyClicks(e->textName(), "Bob");
    EXPECT_EQ(shown(e)[1], c.isCast ? "Bob||2||||" : "Bob|Lead|2||||") << shown(e).join(" / ").toStdString();
    for (QCheckBox* box : {e->checkIsUncredited(), e->checkIsVoice(), e->checkIsRegular(), e->checkCreditOnly()}) {
      EXPECT_FALSE(box->isChecked());
      EXPECT_TRUE(box->isEnabled());
    }
    QTest::mouseClick(e->cbOK(), Qt::LeftButton);
    QApplication::processEvents();
    const QStringList rows = stored(id, c.episode, c.isCast);
    // An assertion rather than an expectation, because the lines below index three rows.
    ASSERT_EQ(rows.size(), 3) << rows.join(" / ").toStdString();
    // Uncredited is the one flag all three cases have, so it is the one looked for here.
    EXPECT_TRUE(rows[0].contains("|U")) << rows[0].toStdString();
    // Exact text without a trailing flag part, so any flag stored with the new credit would fail
    // the comparison.
    EXPECT_EQ(rows[1], c.isCast ? "2:Bob||0" : "2:Bob|Lead|0");
    EXPECT_EQ(rows[2], "3:Guests|[Divider]|0");
  }
}

TEST_F(CastCrewEditorTest, KeysOnTheEdgesOfTheList) {
  // An empty record opens with one empty credit; F7 makes it the divider.
  frmEditCastCrew* e = open("P1", false, true);
  EXPECT_EQ(shown(e), QStringList{"||1||||"});
  key(e->textName(), Qt::Key_F7);
  EXPECT_EQ(shown(e), QStringList{"|[Divider]|1||||"});
  // With a divider selected, the role box offers the bracketed divider kinds, starting with this
  // one.
  EXPECT_EQ(e->comboRole()->itemText(0), "[DivEpisode]");
  QTest::keyClicks(e->textName(), "Guests");
  // Enter on the last row adds, on another moves down.
  key(e->textName(), Qt::Key_Return);
  QTest::keyClicks(e->textName(), "Ann");
  EXPECT_EQ(names(e), (QStringList{"Guests", "Ann"}));
  clickRow(e, 0);
  // Ann already follows row 0, so Enter moves to her and the list stays at two rows.
  key(e->listCredits(), Qt::Key_Return);
  EXPECT_EQ(selectedRow(e), 1);
  EXPECT_EQ(e->textName()->text(), "Ann");
  EXPECT_EQ(names(e).size(), 2);
  // F7 elsewhere adds a divider after the selection.
  clickRow(e, 0);
  // Guests is a named row, so the divider is inserted after it. On the blank row at the start of
  // this test the same key converted the row in place.
  key(e->listCredits(), Qt::Key_F7);
  EXPECT_EQ(shown(e), (QStringList{"Guests|[Divider]|1||||", "|[Divider]|2||||", "Ann||3||||"}));

  // Ctrl+Up on the first row and Ctrl+Shift+Up move nothing.
  clickRow(e, 0);
  key(e->listCredits(), Qt::Key_Up, Qt::ControlModifier);
  clickRow(e, 2);
  key(e->listCredits(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(names(e), (QStringList{"Guests", "", "Ann"}));
  // Ctrl+Down on the last row neither.
  key(e->listCredits(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(names(e), (QStringList{"Guests", "", "Ann"}));

  // Removing the last row selects the new last one.
  key(e->listCredits(), Qt::Key_Delete);
  EXPECT_EQ(selectedRow(e), 1);
  // Removing the only row empties name and role, not the birth year or flags.
  key(e->listCredits(), Qt::Key_F6);
  key(e->listCredits(), Qt::Key_F6);
  key(e->listCredits(), Qt::Key_F5);
  EXPECT_EQ(shown(e), QStringList{"||1||||"});
  clickRow(e, 0);
  // Birth year and voice flag are given values other than their defaults, so that it can be seen
  // whether removing the row resets them.
  e->textBirthYear()->setText("1950");
  QTest::mouseClick(e->checkIsVoice(), Qt::LeftButton);
  key(e->listCredits(), Qt::Key_F6);
  EXPECT_EQ(e->listCredits()->topLevelItemCount(), 0);
  EXPECT_EQ(e->textName()->text(), "");
  EXPECT_EQ(e->comboRole()->currentText(), "");
  EXPECT_EQ(e->textBirthYear()->text(), "1950");
  EXPECT_TRUE(e->checkIsVoice()->isChecked());
}

TEST_F(CastCrewEditorTest, AfterRemoveAllTypingChangesNoRow) {
  cast("Ann", "Lead", 1);
  cast("Bob", "Cop", 2);
  frmEditCastCrew* e = open("P1", false, true);
  // The right click checks that the menu comes up over a row. The command itself is then run
  // through its action, not by a click in the menu.
  QTest::mouseClick(e->listCredits()->viewport(), Qt::RightButton, {},
                    e->listCredits()->visualItemRect(e->listCredits()->topLevelItem(0)).center());
  ASSERT_TRUE(e->mListContext()->isVisible());
  e->mListContext()->close();
  e->mRemoveAll()->trigger();
  EXPECT_EQ(e->listCredits()->topLevelItemCount(), 0);
  // With no row left, the boxes hold text that belongs to nothing. Typing into them must neither
  // reach a removed row nor create one.
  EXPECT_EQ(e->textName()->text(), "Ann");  // the boxes keep what they showed
  QTest::keyClicks(e->textName(), "xyz");
  QTest::keyClicks(e->textBirthYear(), "12");
  // Looks at the credits behind the list as well, since a stray row there would be saved even if
  // the list stayed empty.
  EXPECT_EQ(e->credits().count(), 0);
  key(e->textName(), Qt::Key_F5);
  // The next F5 numbers from 1 again, so nothing of the removed rows is still counted.
  EXPECT_EQ(positions(e), QStringList{"1"});
}

TEST_F(CastCrewEditorTest, SpecialCharactersGoToTheBoxThatHadTheFocus) {
  cast("Ann", "Lead", 1);
  frmEditCastCrew* e = open("P1", false, true);
  // An ASSERT in the lambda leaves the lambda, not the test. If a character is missing, the
  // comparison after the call fails too.
  const auto clickChar = [e](const QString& ch) {
    const auto found = e->listchars()->findItems(ch, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(e->listchars()->viewport(), Qt::LeftButton, {},
                      e->listchars()->visualItemRect(found.first()).center());
  };
  // Only characters that show: none inserts something unseen into a name.
  ASSERT_GT(e->listchars()->count(), 100);
  for (int i = 0; i < e->listchars()->count(); ++i) {
    const QString ch = e->listchars()->item(i)->text();
    ASSERT_FALSE(ch.isEmpty());
    // isPrint() alone would accept a blank, hence the second test. A character stored as a
    // surrogate pair would fail as well, since its halves do not count as printable.
    for (QChar c : ch) EXPECT_TRUE(c.isPrint() && !c.isSpace()) << "U+" << QString::number(c.unicode(), 16).toStdString();
  }
  e->activateWindow();
  // Focus is real only in an active window, and the target of a clicked character depends on which
  // box had it last.
  ASSERT_TRUE(QTest::qWaitForWindowActive(e));
  e->comboRole()->setFocus();
  // Puts the cursor at the end without selecting, so the character is appended: "Lead" becomes
  // "Leadé". With the text selected it would replace the role.
  e->comboRole()->lineEdit()->end(false);
  clickChar("é");
  EXPECT_EQ(shown(e)[0], "Ann|Leadé|1||||");
  // The birth-year box had it last: the character goes into the name.
  e->textBirthYear()->setFocus();
  QApplication::processEvents();
  // Moves the name's cursor without giving the name box the focus, so the birth-year box remains
  // the last one focused.
  e->textName()->end(false);
  clickChar("ß");
  EXPECT_EQ(shown(e)[0], "Annß|Leadé|1||||");
  EXPECT_EQ(e->textBirthYear()->text(), "0");
  // The birth-year box refuses letters and takes digits and ".".
  e->textBirthYear()->clear();
  // The letters are dropped one by one while the rest is kept: "1a9b.5" arrives as "19.5", in the
  // box and in the credit.
  QTest::keyClicks(e->textBirthYear(), "1a9b.5");
  EXPECT_EQ(e->textBirthYear()->text(), "19.5");
  EXPECT_EQ(e->credits().rows()[0].birthYear, "19.5");
}

TEST_F(CastCrewEditorTest, ExistingEntriesOfTheEditedEpisodesSeries) {
  // Ann as Cop is stored twice in E2 and must be offered once. Carl is crew and Zed is from series
  // S2, so neither belongs in the cast entries for E1, which leaves Ann and Bob.
  tvCredit("E2", "Ann", "Cop", 1);
  tvCredit("E2", "Ann", "Cop", 2);
  tvCredit("E2", "Bob", "Thief", 3);
  tvCredit("E2", "Carl", "Director", 1, false);
  exec("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES ('X1', 'S2')");
  tvCredit("X1", "Zed", "Other show", 1);
  // If the list followed this global instead of the series of E1, Zed would be offered.
  CurrentSeriesID = "S2";  // the main window's series is another one
  frmEditCastCrew* e = open("E1", true, true);
  QTest::mouseClick(e->cbPreviousCredits(), Qt::LeftButton);
  // A QPointer turns null when its object is destroyed, which is how the end of this window is
  // checked below.
  QPointer<frmListView> lv = e->findChild<frmListView*>();
  ASSERT_NE(lv, nullptr);
  EXPECT_TRUE(lv->isVisible());
  EXPECT_TRUE(lv->isEnabled());  // usable while the main window waits
  EXPECT_FALSE(win->isEnabled());
  EXPECT_EQ(lv->windowTitle(), "Existing Entries");
  ReportList* list = lv->MultiList();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0) + "|" + list->topLevelItem(0)->text(1), "Ann|Cop");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Bob");
  const QRect r = list->visualItemRect(list->topLevelItem(1));
  // Two clicks on the same entry are two picks. The first fills the blank starting row and the
  // second adds another, so Bob appears twice and repeated picks are not merged.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  // The empty row an empty list starts with takes the first pick.
  EXPECT_EQ(shown(e), (QStringList{"Bob|Thief|1||||", "Bob|Thief|2||||"}));
  EXPECT_EQ(e->textName()->text(), "Bob");
  // TearDown() does not reset this global, so the test does it itself.
  CurrentSeriesID.clear();
  // Closing the editor closes its list window.
  e->close();
  QApplication::processEvents();
  // processEvents() alone need not carry out deletions queued with deleteLater(), so they are
  // flushed here before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(lv, nullptr);
  // The pick callback must be gone together with the editor that used it.
  EXPECT_FALSE(listViewActions().addCredit);
}

TEST_F(CastCrewEditorTest, SeriesCreditsGetTheirOwnListWhileTheLoansDueAreShown) {
  tvCredit("E2", "Ann", "Cop", 1);
  // This is the shared list window, already in use for something else. The series entries must not
  // replace its title, headers or rows, so they need a window of their own.
  frmListView* loans = ListViewWindow();
  loans->MultiList()->setHeaderLabels({"Title"});
  loans->MultiList()->addTopLevelItem(new QTreeWidgetItem(QStringList{"Heat"}));
  loans->Present("Loans due");
  frmEditCastCrew* e = open("E1", true, true);
  QTest::mouseClick(e->cbPreviousCredits(), Qt::LeftButton);
  frmListView* entries = nullptr;
  // Finds the entries by title among all top-level windows and not through the editor, so that the
  // loans window would be caught if it had been reused.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* lv = qobject_cast<frmListView*>(w); lv && lv->isVisible() && lv->windowTitle() == "Existing Entries")
      entries = lv;
  ASSERT_NE(entries, nullptr);
  EXPECT_NE(entries, loans);
  EXPECT_TRUE(entries->isEnabled());
  ReportList* list = entries->MultiList();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  EXPECT_EQ(names(e), QStringList({"Ann"}));  // in the empty credit of the empty list
  // The loans stay as they were, also once the editor has closed.
  e->close();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(ListViewWindow(false), loans);
  EXPECT_TRUE(loans->isVisible());
  EXPECT_EQ(loans->windowTitle(), "Loans due");
  EXPECT_EQ(loans->MultiList()->topLevelItem(0)->text(0), "Heat");
  // Closing the editor leaves this window open, so the test closes it.
  loans->close();
}

TEST_F(CastCrewEditorTest, SaveStoresClosesAndRefreshesTheMainWindow) {
  cast("Ann", "Lead", 1);
  // Saving the cast of P1 must leave its crew alone, although both are in the same table under the
  // same ProfileID.
  cast("Carl", "Director", 1, "P1", false);
  frmEditCastCrew* e = open("P1", false, true);
  e->textName()->clear();
  QTest::keyClicks(e->textName(), "Anna");
  // Ann's row is the last one, so Enter adds the row that the next keys fill with Bob.
  key(e->textName(), Qt::Key_Return);
  QTest::keyClicks(e->textName(), "Bob");
  // Five digits go in and the first four are stored, "1987".
  e->textBirthYear()->setText("19875");
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(CastCrewEditorWindow(), nullptr);
  EXPECT_EQ(stored("P1", false, true), (QStringList{"1:Anna|Lead|0", "2:Bob||1987"}));
  EXPECT_EQ(stored("P1", false, false), QStringList{"1:Carl|Director|0"});
  // Comparing the whole list shows that the save caused exactly one refresh; the audit check below
  // does the same for its entry.
  EXPECT_EQ(win->calls, QStringList{"UpdateCredits(P1)"});
  EXPECT_EQ(audit, QStringList{"AuditProfile P1 Edit Credits"});
  EXPECT_TRUE(win->isEnabled());
  EXPECT_TRUE(win->menuItem("mTools")->isEnabled());

  // An episode: refreshed by its ID.
  CurrentID = "P1";  // the main window moved on; the editor keeps its record
  e = open("E1", true, false);
  // open() has just made E1 current, so the globals are turned back to the profile while the
  // editor is up. The save, refresh and audit entry must all use E1, the record the editor was
  // opened on.
  CurrentID = "P1";
  CurrentIDIsEpisode = false;
  QTest::keyClicks(e->textName(), "Dee");
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(stored("E1", true, false), QStringList{"1:Dee||0"});
  EXPECT_EQ(win->calls.last(), "UpdateTVCredits(,,,E1)");
  EXPECT_EQ(audit.last(), "AuditEpisodeProfiles E1 Edit Episode Credits");
}

TEST_F(CastCrewEditorTest, CancelAndTheCloseBoxWriteNothing) {
  cast("Ann", "Lead", 1);
  // The Cancel button and the window's close box have to behave alike, so both go through the same
  // steps. Nothing is saved in the first round, so the second starts from the same stored row.
  for (bool closeBox : {false, true}) {
    frmEditCastCrew* e = open("P1", false, true);
    QTest::keyClicks(e->textName(), "Changed");
    // Closing asks about the change; Cancel keeps the editor, No drops it.
    prompts.asked.clear();
    // Answers are used up in the order queued: Cancel for the first attempt to close, No for the
    // second.
    prompts.button(MsgResult::Cancel).button(MsgResult::No);
    for (int ask = 0; ask < 2; ++ask) {
      if (closeBox) e->close();
      else QTest::mouseClick(e->cbCancel(), Qt::LeftButton);
      QApplication::processEvents();
      // One more question per attempt; checked before back() is read, which needs a non-empty
      // list.
      ASSERT_EQ(prompts.asked.size(), size_t(ask + 1));
      EXPECT_EQ(prompts.asked.back().text, "There are unsaved changes! Save now?");
      if (ask == 0) {
        EXPECT_EQ(CastCrewEditorWindow(), e);
      }
    }
    EXPECT_EQ(CastCrewEditorWindow(), nullptr);
    EXPECT_EQ(stored("P1", false, true), QStringList{"1:Ann|Lead|0"});
    EXPECT_TRUE(win->calls.isEmpty());
    EXPECT_TRUE(win->isEnabled());
    EXPECT_TRUE(win->menuItem("mTools")->isEnabled());
  }
  EXPECT_TRUE(audit.isEmpty());
  // Saving the one empty credit of an empty crew stores nothing.
  frmEditCastCrew* e = open("P1", false, false);
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  EXPECT_TRUE(stored("P1", false, false).isEmpty());
}

TEST_F(CastCrewEditorTest, FailedSaveKeepsTheWindowAndTheStoredRows) {
  cast("Ann", "Lead", 1);
  // The trigger rejects one name, so Ann can be written and Boom, at position 2, fails. That makes
  // the save break off part of the way through.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON CastCrew WHEN NEW.Name = 'Boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  frmEditCastCrew* e = open("P1", false, true);
  key(e->listCredits(), Qt::Key_F5);
  QTest::keyClicks(e->textName(), "Boom");
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "Error updating");
  EXPECT_TRUE(prompts.asked[0].text.contains("refused"));
  EXPECT_EQ(CastCrewEditorWindow(), e);
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(names(e), (QStringList{"Ann", "Boom"}));
  // One row for Ann, as before: the failed save has neither lost her nor left anything of its own
  // behind.
  EXPECT_EQ(stored("P1", false, true), QStringList{"1:Ann|Lead|0"});
  // The editor is still open, so the main window has to go on waiting.
  EXPECT_FALSE(win->isEnabled());
}

TEST_F(CastCrewEditorTest, OpenedFromAnotherWindowOnlyBlocksThatWindow) {
  cast("Ann", "Lead", 1);
  QWidget opener(nullptr, Qt::Window);
  opener.show();
  CurrentID = "P1";
  // Opened directly and not through the main window, so the window passed here is the one that
  // waits.
  frmEditCastCrew* e = OpenCastCrewEditor("P1", false, true, &opener);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(opener.isEnabled());
  EXPECT_TRUE(e->isEnabled());
  EXPECT_TRUE(win->isEnabled());
  bool savedSignal = false;
  // Connected before OK is clicked, because the signal comes while the editor closes. Its argument
  // tells the opener whether anything was saved.
  QObject::connect(e, &frmEditCastCrew::closed, [&](bool saved) { savedSignal = saved; });
  e->textName()->clear();
  QTest::keyClicks(e->textName(), "Anna");
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(savedSignal);
  EXPECT_TRUE(opener.isEnabled());
  // The main window did not open this editor, so the save triggers no refresh there.
  EXPECT_TRUE(win->calls.isEmpty());
  EXPECT_EQ(stored("P1", false, true), QStringList{"1:Anna|Lead|0"});
}

TEST_F(CastCrewEditorTest, PopupItemsOpenTheEditorOnTheShownRecord) {
  cast("Ann", "Lead", 1);
  // Without a current record the command must do nothing, not open an editor on an empty ID.
  CurrentID.clear();
  win->menuItem("mEditCastTool")->trigger();
  EXPECT_EQ(CastCrewEditorWindow(), nullptr);
  CurrentID = "P1";
  CurrentIDIsEpisode = false;
  win->menuItem("mEditCastTool")->trigger();
  ASSERT_NE(CastCrewEditorWindow(), nullptr);
  EXPECT_TRUE(CastCrewEditorWindow()->isCast());
  EXPECT_EQ(CastCrewEditorWindow()->recordId(), "P1");
  CastCrewEditorWindow()->close();
  QApplication::processEvents();
  // Record and kind are changed together: the menu commands read both, and an episode ID looked up
  // as a profile would find no credits.
  CurrentID = "E1";
  CurrentIDIsEpisode = true;
  win->menuItem("mEditCrewTool")->trigger();
  ASSERT_NE(CastCrewEditorWindow(), nullptr);
  EXPECT_FALSE(CastCrewEditorWindow()->isCast());
  EXPECT_TRUE(CastCrewEditorWindow()->isEpisode());
}

TEST_F(CastCrewEditorTest, PickedSeriesCreditsAreStoredFromPositionOne) {
  tvCredit("E2", "Ann", "Cop", 1);
  tvCredit("E2", "Bob", "Thief", 2);
  frmEditCastCrew* e = open("E1", true, true);
  QTest::mouseClick(e->cbPreviousCredits(), Qt::LeftButton);
  frmListView* lv = e->findChild<frmListView*>();
  ASSERT_NE(lv, nullptr);
  ReportList* list = lv->MultiList();
  // The first pick has to fill the blank starting row. If it were added behind it, Ann would be
  // stored at position 2 and Bob at 3.
  for (int row : {0, 1})
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
  QTest::mouseClick(e->cbOK(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(stored("E1", true, true), (QStringList{"1:Ann|Cop|0", "2:Bob|Thief|0"}));
}

TEST_F(CastCrewEditorTest, AFlagChangedWithoutAClickIsStored) {
  // However the box changes, the row and the stored credit follow what it shows.
  const auto accessibleToggle = [](QCheckBox* box) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Toggles the box through the accessibility interface, with no mouse or key event involved.
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  // setChecked() emits toggled() but not clicked(), so an editor that listened to clicks alone
  // would show the tick and never store it.
  const auto setWithoutClick = [](QCheckBox* box) { box->setChecked(!box->isChecked()); };
  const auto spaceKey = [](QCheckBox* box) { QTest::keyClick(box, Qt::Key_Space); };
  const struct {
    const char* way;
    std::function<void(QCheckBox*)> toggle;
  } ways[] = {{"screen reader", accessibleToggle}, {"set by code", setWithoutClick}, {"space key", spaceKey}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    // Removes what the previous way saved, so that the credit starts without flags each time and a
    // toggle always means setting one.
    exec("DELETE FROM TVCastCrew");
    tvCredit("E1", "Ann", "Cop", 1);
    frmEditCastCrew* e = open("E1", true, true);
    ASSERT_FALSE(e->checkIsRegular()->isChecked());
    way.toggle(e->checkIsRegular());
    way.toggle(e->checkIsUncredited());
    EXPECT_TRUE(e->checkIsRegular()->isChecked());
    // U and R are set, V and C stay empty. The stored form of the same row is "UR".
    EXPECT_EQ(shown(e), QStringList{"Ann|Cop|1|X||X|"});
    QTest::mouseClick(e->cbOK(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(CastCrewEditorWindow(), nullptr);
    EXPECT_EQ(stored("E1", true, true), QStringList{"1:Ann|Cop|0|UR"});
  }
  // Showing another row sets the boxes without writing into either row.
  exec("DELETE FROM TVCastCrew");
  tvCredit("E1", "Ann", "Cop", 1, true, true);
  tvCredit("E1", "Bob", "Thief", 2);
  frmEditCastCrew* e = open("E1", true, true);
  // Ann is regular and Bob is not, so the box changes with each selection. If that change were
  // taken for an edit, visiting Bob and coming back would alter a flag in one of the rows.
  clickRow(e, 1);
  EXPECT_FALSE(e->checkIsRegular()->isChecked());
  clickRow(e, 0);
  EXPECT_TRUE(e->checkIsRegular()->isChecked());
  EXPECT_EQ(shown(e), (QStringList{"Ann|Cop|1|||X|", "Bob|Thief|2||||"}));
}

TEST_F(CastCrewEditorTest, EscLeavesABoxFirstThenAsksBeforeClosing) {
  cast("Ann", "Lead", 1);
  frmEditCastCrew* e = open("P1", false, true);
  EXPECT_EQ(e->cbMoveUp()->text(), "Up [Ctrl+Up]");
  e->activateWindow();
  for (QWidget* box : std::initializer_list<QWidget*>{e->textName(), e->comboRole(), e->textBirthYear()}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->setFocus();
    QApplication::processEvents();
    // The key goes to whichever widget has the focus, which for an editable combo box need not be
    // the box that was asked to take it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(e->listCredits()->hasFocus());
    EXPECT_TRUE(e->isVisible());
  }
  // Three times Esc and no question: leaving a box is not an attempt to close.
  EXPECT_TRUE(prompts.asked.empty());
  // Typed text stays in the row; Esc in the list asks, Cancel keeps the editor.
  e->textName()->setFocus();
  QApplication::processEvents();
  e->textName()->end(false);
  // Appended to "Ann", which gives "Annna". Esc in the box leaves the typed text in place and does
  // not undo it.
  QTest::keyClicks(e->textName(), "na");
  QTest::keyClick(e->textName(), Qt::Key_Escape);
  EXPECT_EQ(names(e), QStringList{"Annna"});
  prompts.button(MsgResult::Cancel);
  QTest::keyClick(e->listCredits(), Qt::Key_Escape);
  ASSERT_EQ(prompts.asked.size(), 1);
  EXPECT_EQ(prompts.asked[0].text, "There are unsaved changes! Save now?");
  EXPECT_EQ(CastCrewEditorWindow(), e);
  // The same key in the list asks again, and Yes saves and then closes, so the changed name ends
  // up in the database.
  prompts.button(MsgResult::Yes);
  QTest::keyClick(e->listCredits(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(CastCrewEditorWindow(), nullptr);
  EXPECT_EQ(stored("P1", false, true), QStringList{"1:Annna|Lead|0"});
}
