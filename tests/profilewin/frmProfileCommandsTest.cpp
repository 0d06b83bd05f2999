// The profile window's commands through the controls a user touches: events
// and loans, the review box, the tag tree and its popup.
#include "ProfileWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "core/DateText.h"
#include "mainwin/TrovalanWindow.h"
#include "profilewin/ProfileWindowController.h"
#include "profilewin/ProfileWindowWrites.h"
#include "profilewin/frmProfile.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "shell/frmListView.h"

namespace {

// Opens the main window, brings up the profile window through its menu command and loads one
// record into it. The main window is owned here, while f is a plain pointer that this struct does
// not delete. The helpers drive the controls as a user would, so the tests can check both the
// widgets and the database rows behind them.
struct Window {
  std::unique_ptr<TrovalanWindow> w = std::make_unique<TrovalanWindow>();
  frmProfile* f = nullptr;
  explicit Window(const QString& id, bool episode = false) {
    w->shutdownOnClose = false;
    setMainWindow(w.get());
    w->show();
    // The menu command has to run before window() is read, as the tests work on the window it
    // brings up.
    w->menuItem("mProfileInformation")->trigger();
    f = w->profileWindow().window();
    if (episode) f->GetEpisodeInfo(id);
    else f->GetProfileInfo(id);
  }
  // The destructor body runs before the members are destroyed, so the global main window pointer
  // is cleared while w still exists and never points to a deleted window.
  ~Window() { setMainWindow(nullptr); }
  // Tabs are counted from 1 here and from 0 in the tab bar, so tab(5) selects index 4.
  void tab(int n) const { f->Tabs->bar()->setCurrentIndex(n - 1); }
  // Sets both states, so the ticked users are exactly those named. An empty list unticks all of
  // them.
  void tickUsers(const QStringList& users) const {
    for (int i = 0; i < f->listUsers->count(); ++i)
      f->listUsers->item(i)->setCheckState(users.contains(f->listUsers->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
  }
  QStringList tickedUsers() const {
    QStringList out;
    for (int i = 0; i < f->listUsers->count(); ++i)
      if (f->listUsers->item(i)->checkState() == Qt::Checked) out << f->listUsers->item(i)->text();
    return out;
  }
  // Nodes are found by their full path, since two nodes may show the same name. Returns null when
  // the tree has no such path, which the tests also use to check that a node is gone. Look a node
  // up again after a removal instead of keeping its pointer.
  QTreeWidgetItem* node(const QString& path) const {
    for (QTreeWidgetItemIterator it(f->treeTags); *it; ++it)
      if ((*it)->data(0, NodeTagRole).toString() == path) return *it;
    return nullptr;
  }
  void click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton); }
};

}  // namespace

// One press of the button writes one event for each ticked user, in list order, so Ann's borrowing
// opens the loan that then blocks Bob's. The later steps use the row and the loan this leaves
// behind.
TEST_F(ProfileWindowTest, EventsAndLoansThroughTheButtons) {
  addProfile("P1", "Heat");
  addUsers();
  Window m("P1");
  m.tab(5);
  m.tickUsers({"Ann", "Bob"});
  m.f->comboEventType->setEditText("Borrowed");
  m.f->dateEvent->setDate(QDate(2024, 3, 5));
  m.f->textEventComment->setText("for the weekend");
  m.click(m.f->cbAddEvent);

  // Ann borrows it; Bob is refused; no lock, no audit.
  EXPECT_EQ(one("SELECT UserID || ' ' || EventTimeStamp || ' ' || Comment FROM Events"),
            "Ann 2024-03-05 00:00:00 for the weekend");
  EXPECT_EQ(one("SELECT UserID FROM LoanInfo WHERE ProfileID = 'P1'"), "Ann");
  EXPECT_EQ(messages(), QStringList({"Already loaned: Currently loaned to Ann'"}));
  EXPECT_TRUE(audits.isEmpty());
  // Ann's event is stored, yet the refusal for Bob skips the finishing step, so the digest keeps
  // the value the profile was added with.
  EXPECT_EQ(one("SELECT MD5 FROM Profiles"), "abc");
  ASSERT_EQ(m.f->listEvents->topLevelItemCount(), 1);
  QTreeWidgetItem* row = m.f->listEvents->topLevelItem(0);
  // The day is not today, so the new row shows the date alone.
  EXPECT_EQ(row->text(0), "2024-03-05");
  EXPECT_EQ(row->text(1), "Borrowed");
  EXPECT_EQ(row->text(2), "Ann");

  // Choosing "Returned" ticks the borrower alone; Bob then returns it for Ann.
  m.tickUsers({"Bob"});
  const int returned = m.f->comboEventType->findText("Returned");
  m.f->comboEventType->setCurrentIndex(returned);
  // Setting the index in code does not emit activated, which Qt sends only for a user's choice. It
  // is emitted by hand so that the window reacts as it would to a click.
  emit m.f->comboEventType->activated(returned);
  EXPECT_EQ(m.tickedUsers(), QStringList({"Ann"}));
  // Bob is ticked again to show that the return need not come from the borrower.
  m.tickUsers({"Bob"});
  m.f->dateEvent->setDate(QDate::currentDate());
  m.click(m.f->cbAddEvent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LoanInfo"), 0);
  // This time nothing was refused, so the change is finished, and the only audit entry so far
  // belongs to the return.
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Events"}));
  // Today: the present time, shown with date and time.
  const QString stamp = one("SELECT EventTimeStamp FROM Events WHERE EventType = 'Returned'");
  EXPECT_NE(stamp.right(8), "00:00:00");
  // The row just added becomes the current one, so it is found without relying on its position.
  QTreeWidgetItem* today = m.f->listEvents->currentItem();
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->text(0), GeneralDateText(QVariant(stamp)));

  // Clicking a row ticks its user and fills day, type and comment.
  m.tickUsers({});
  // The click goes to the viewport, because that is the widget of an item view that receives mouse
  // events. The users were unticked first, so Ann's tick can only come from the click.
  QTest::mouseClick(m.f->listEvents->viewport(), Qt::LeftButton, {}, m.f->listEvents->visualItemRect(row).center());
  EXPECT_EQ(m.tickedUsers(), QStringList({"Ann"}));
  EXPECT_EQ(m.f->dateEvent->date(), QDate(2024, 3, 5));
  EXPECT_EQ(m.f->comboEventType->currentText(), "Borrowed");
  EXPECT_EQ(m.f->textEventComment->text(), "for the weekend");

  // Shown again, rows use the general date format; Remove deletes the selected one.
  m.f->GetProfileInfo("P1");
  // Loading the record again fills the list anew from the database, so the rows are fetched from
  // the list here and the earlier row pointers are not used again.
  ASSERT_EQ(m.f->listEvents->topLevelItemCount(), 2);
  // The same event showed "2024-03-05" when it was added. Read back from the table, it goes
  // through the general date format.
  EXPECT_EQ(m.f->listEvents->topLevelItem(0)->text(0), GeneralDateText(QVariant("2024-03-05 00:00:00")));
  m.f->listEvents->setCurrentItem(m.f->listEvents->topLevelItem(0));
  m.click(m.f->cbRemoveEvent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events"), 1);
  EXPECT_EQ(m.f->listEvents->topLevelItemCount(), 1);
}

TEST_F(ProfileWindowTest, AddWithoutUsersStillFinishesAndAnEmptyTypeWritesNothing) {
  addProfile("P1", "Heat");
  addUsers();
  AutoLockEvents = true;
  Window m("P1");
  m.tab(5);
  // With nobody ticked there is no event to write, but the finishing step still runs: the digest
  // is cleared, the lock is set and one audit entry is made.
  m.tickUsers({});
  m.click(m.f->cbAddEvent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events"), 0);
  EXPECT_EQ(one("SELECT MD5 FROM Profiles"), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE LockName = 'Events'"), 1);
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Events"}));

  audits.clear();
  m.tickUsers({"Ann"});
  // An empty type stops the command earlier than an empty user list does. Nothing is written, no
  // audit follows, and the focus moves to the type box.
  m.f->comboEventType->setEditText("");
  // A widget reports focus only inside the active window. The focus is first put on the comment
  // box, so that finding it on the type box proves the command moved it.
  QApplication::setActiveWindow(m.f);
  m.f->textEventComment->setFocus();
  m.click(m.f->cbAddEvent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events"), 0);
  EXPECT_TRUE(audits.isEmpty());
  EXPECT_TRUE(m.f->comboEventType->hasFocus());

  // Enter in the type box adds; a translated type is stored untranslated.
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('Watched', 'Gesehen')");
  UseUserDefinedStrings = true;
  m.f->comboEventType->setFocus();
  m.f->comboEventType->setEditText("Gesehen");
  QTest::keyClick(m.f->comboEventType, Qt::Key_Return);
  EXPECT_EQ(one("SELECT EventType FROM Events"), "Watched");
  EXPECT_EQ(m.f->listEvents->topLevelItem(0)->text(1), "Gesehen");

  // Ctrl+C copies the list (asking for the divider first).
  const size_t asked = prompts.asked.size();
  QTest::keyClick(m.f->listEvents, Qt::Key_C, Qt::ControlModifier);
  // The test asks only that at least one more prompt appeared, not how many or with which answer.
  EXPECT_GT(prompts.asked.size(), asked);
}

TEST_F(ProfileWindowTest, AnEventOnAnEpisodeAuditsItsProfilesAndOpensNoLoan) {
  addProfile("P1", "Box");
  addEpisode("E1");
  addUsers();
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E1')");
  Window m("E1", true);
  m.tab(5);
  // Two users borrow the same episode in one press. On a profile the second would be refused, but
  // here both events are stored because no loan is opened.
  m.tickUsers({"Ann", "Bob"});
  m.f->comboEventType->setEditText("Borrowed");
  m.click(m.f->cbAddEvent);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Events WHERE ProfileID = 'E1'"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LoanInfo"), 0);
  // One entry covers both events: the finishing step runs once for the press of the button, not
  // once for each user.
  EXPECT_EQ(audits, QStringList({"AuditEpisodeProfiles E1 Edit Episode Events"}));
  EXPECT_EQ(one("SELECT MD5 FROM Profiles"), "abc");
}

TEST_F(ProfileWindowTest, ReviewBoxTakesOneDigitAndWritesOnce) {
  addProfile("P1", "Heat");
  sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('P1', 3, 5, 6, 1)");
  Window m("P1");
  m.tab(5);
  // The review box takes keys and commits when it loses the focus, so the window has to be active
  // for the steps below.
  QApplication::setActiveWindow(m.f);
  QTest::mousePress(m.f->ReviewFilm, Qt::LeftButton);
  QLineEdit* box = m.f->textReview;
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), "3");
  // Saves a picture only when the environment variable names a folder. An ordinary run skips it.
  if (!qEnvironmentVariableIsEmpty("TRV_SHOT")) m.f->grab().save(qEnvironmentVariable("TRV_SHOT") + "/events-review.png");
  // The letter, the blank and the Backspace are all ignored, so the old mark stays. A digit then
  // replaces it instead of being appended: "3" becomes "7", not "37".
  QTest::keyClicks(box, "a ");
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "3");
  QTest::keyClick(box, Qt::Key_7);
  EXPECT_EQ(box->text(), "7");
  // Escape closes the box without committing: the bar and the row keep 3, and there is no audit
  // entry.
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(m.f->ReviewFilm->value(), 3);
  EXPECT_EQ(one("SELECT Film FROM Reviews"), "3");
  EXPECT_TRUE(audits.isEmpty());

  QTest::mousePress(m.f->ReviewFilm, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_8);
  QTest::keyClick(box, Qt::Key_Return);
  // Return closes the box, and a box that loses the focus commits as well. Pending events are
  // handled before the checks, so a second write would show as a second audit entry.
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(m.f->ReviewFilm->value(), 8);
  EXPECT_EQ(m.f->ReviewFilm->property("barColor").value<QColor>(), QColor(0, 200, 0));
  // Only the film mark was edited. The stored 3, 5, 6, 1 becomes 8, 5, 6, 1, so the other three
  // marks must be written back unchanged.
  EXPECT_EQ(one("SELECT Film || Video || Audio || Extras FROM Reviews"), "8561");
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Reviews"}));
  EXPECT_EQ(one("SELECT MD5 FROM Profiles"), "");

  // Leaving the box commits too; an empty box changes nothing.
  QTest::mousePress(m.f->ReviewExtras, Qt::LeftButton);
  QTest::keyClick(box, Qt::Key_2);
  // Moving the focus to another control stands in for a user clicking elsewhere. The 2 is stored
  // without Return.
  m.f->textEventComment->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(one("SELECT Extras FROM Reviews"), "2");
  EXPECT_EQ(audits.size(), 2);
  QTest::mousePress(m.f->ReviewVideo, Qt::LeftButton);
  // Return on an empty box must not be taken as 0: the video bar keeps 5 and the audit count stays
  // at 2.
  box->clear();
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(m.f->ReviewVideo->value(), 5);
  EXPECT_EQ(audits.size(), 2);
}

TEST_F(ProfileWindowTest, AReviewOfAnEpisodeWithoutARowStoresAllFourBarsAndKeepsTheDigest) {
  addProfile("P1", "Box");
  addEpisode("E1");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E1')");
  Window m("E1", true);
  m.tab(5);
  QApplication::setActiveWindow(m.f);
  QTest::mousePress(m.f->ReviewAudio, Qt::LeftButton);
  QTest::keyClick(m.f->textReview, Qt::Key_4);
  // This is the Enter key of the number pad, which Qt reports apart from Return. Both have to
  // commit.
  QTest::keyClick(m.f->textReview, Qt::Key_Enter);
  // The episode had no review row, so the new one takes its marks from the four bars: the audio
  // mark just typed and zeros for the rest.
  EXPECT_EQ(one("SELECT Film || Video || Audio || Extras FROM Reviews WHERE ProfileID = 'E1'"), "0040");
  EXPECT_EQ(audits, QStringList({"AuditEpisodeProfiles E1 Edit Episode Reviews"}));
  EXPECT_EQ(one("SELECT MD5 FROM Profiles"), "abc");
}

TEST_F(ProfileWindowTest, TickingTagsStoresBranchesToldApartByTheirPaths) {
  addProfile("P1", "Heat");
  addProfile("P2", "Other");
  // P2's tags put paths into the tree that P1 does not carry, so P1 can tick them. Only the leaf
  // paths are stored, yet the tree also has nodes for their parents.
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('P2', 'Slasher', 'Genre/Horror/Slasher'), "
      "('P2', 'Dark', 'Lighting/Dark'), ('P1', 'Dark', 'Mood/Dark')");
  Window m("P1");
  QTreeWidgetItem* slasher = m.node("Genre/Horror/Slasher");
  ASSERT_NE(slasher, nullptr);
  // The item emits its change signal for a tick set in code too, so this runs the same handler as
  // a click. The handler stores the leaf with its two ancestors and ticks their nodes.
  slasher->setCheckState(0, Qt::Checked);  // as a user's click does
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1' AND FullyQualifiedName LIKE 'Genre%'"), 3);
  EXPECT_EQ(m.node("Genre")->checkState(0), Qt::Checked);
  EXPECT_EQ(m.node("Genre/Horror")->checkState(0), Qt::Checked);
  EXPECT_EQ(audits, QStringList({"AuditProfile P1 Edit Tags"}));  // the program's ticks wrote nothing more

  // Unticking a parent takes away that one row, so 3 rows become 2 and the children stay ticked.
  m.node("Genre")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1' AND FullyQualifiedName LIKE 'Genre%'"), 2);
  EXPECT_EQ(m.node("Genre/Horror")->checkState(0), Qt::Checked);

  // Mood/Dark is stored: Lighting/Dark, a tag of the same name under another path, is stored beside it.
  m.node("Lighting/Dark")->setCheckState(0, Qt::Checked);
  EXPECT_EQ(m.node("Lighting/Dark")->checkState(0), Qt::Checked);
  EXPECT_EQ(m.node("Lighting")->checkState(0), Qt::Checked);
  EXPECT_EQ(m.node("Mood/Dark")->checkState(0), Qt::Checked);
  // The two rows are Lighting/Dark and its parent Lighting, stored along with it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1' AND FullyQualifiedName LIKE 'Lighting%'"), 2);
  EXPECT_TRUE(messages().isEmpty());
  // One entry for each of the three ticks made here: Slasher on, Genre off, Lighting/Dark on.
  EXPECT_EQ(audits.size(), 3);
}

TEST_F(ProfileWindowTest, TagPopupAddsAndRemovesTags) {
  addProfile("P1", "Heat");
  addProfile("P2", "Other");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('P2', 'Genre', 'Genre'), "
      "('P2', 'Horror', 'Genre/Horror'), ('P2', 'Mood', 'Mood'), ('P1', 'Mood', 'Mood')");
  Window m("P1");
  // This part runs only when pictures are wanted. It closes the popup again, so the steps after it
  // start the same way in either case.
  if (!qEnvironmentVariableIsEmpty("TRV_SHOT")) {
    // The popup as a right click opens it, over the window.
    m.tab(1);
    QApplication::setActiveWindow(m.f);
    m.f->treeTags->setCurrentItem(m.node("Mood"));
    const QRect node = m.f->treeTags->visualItemRect(m.node("Mood"));
    emit m.f->treeTags->customContextMenuRequested(node.center());
    QTest::qWait(300);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("TRV_SHOT") + "/tag-popup.png");
    popup->close();
  }
  // The answer is queued before the command is triggered, because the command asks for the name
  // while it runs.
  prompts.answer("Genre");
  m.f->mAddTag->trigger();
  EXPECT_EQ(messages(), QStringList({"Tag exists: Tag does already exist!"}));
  // The refused name adds no node, so the top level still holds just Genre and Mood.
  EXPECT_EQ(m.f->treeTags->topLevelItemCount(), 2);

  m.f->treeTags->setCurrentItem(m.node("Mood"));
  prompts.answer("Genre");
  // The name Genre was refused at the top level but is accepted under Mood, since the full path
  // Mood/Genre is new.
  m.f->mAddChildTag->trigger();
  QTreeWidgetItem* added = m.node("Mood/Genre");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->parent(), m.node("Mood"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE FullyQualifiedName = 'Mood/Genre'"), 0);  // stored when ticked
  // Adding a node changes only the tree. The tick is what writes the row for P1.
  added->setCheckState(0, Qt::Checked);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE ProfileID = 'P1' AND FullyQualifiedName = 'Mood/Genre'"), 1);

  // A node with children is refused; a leaf goes from every record after Yes.
  m.f->treeTags->setCurrentItem(m.node("Genre"));
  m.f->mRemoveTag->trigger();
  EXPECT_EQ(messages().last(), "Cannot be removed: Delete child nodes first");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE FullyQualifiedName = 'Genre'"), 1);
  m.f->treeTags->setCurrentItem(m.node("Mood/Genre"));
  prompts.button(MsgResult::Yes);
  // The entries from ticking are dropped here, so the later check for an empty list covers the
  // removal alone.
  audits.clear();
  m.f->mRemoveTag->trigger();
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags WHERE FullyQualifiedName = 'Mood/Genre'"), 0);
  EXPECT_EQ(m.node("Mood/Genre"), nullptr);
  EXPECT_TRUE(audits.isEmpty());
  // Removed, the path may be added again.
  prompts.answer("Genre");
  m.f->treeTags->setCurrentItem(m.node("Mood"));
  m.f->mAddChildTag->trigger();
  EXPECT_NE(m.node("Mood/Genre"), nullptr);
}

TEST_F(ProfileWindowTest, DoubleClickingATagFiltersTheCollectionListByThatPath) {
  addProfile("P1", "Heat");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('P1', 'Genre', 'Genre'), "
      "('P1', 'Horror', 'Genre/Horror')");
  Window m("P1");
  // Stands in for the main window and notes which path is current and whether the single flag is
  // set, so the test sees the request without a real list being filtered.
  struct Recorder : NullMainWindow {
    QStringList calls;
    void UpdateCollectionList(QTreeWidget* tree, bool single) override {
      calls << tree->currentItem()->data(0, NodeTagRole).toString() + (single ? " single" : "");
    }
  } recorder;
  setMainWindow(&recorder);
  QTreeWidgetItem* genre = m.node("Genre");
  ASSERT_NE(genre, nullptr);
  // Emitting the signal by hand does not select the item, and the recorder reads the tree's
  // current item, so it is set first.
  m.f->treeTags->setCurrentItem(genre);
  emit m.f->treeTags->itemDoubleClicked(genre, 0);
  // The recorder is a local object, so the real main window is put back before the recorder goes
  // out of scope.
  setMainWindow(m.w.get());
  EXPECT_EQ(recorder.calls, QStringList({"Genre single"}));
}

TEST_F(ProfileWindowTest, ABorrowingTwentyDaysAgoIsListedSixDaysOverdueByShowLoanDue) {
  addProfile("P1", "Heat");
  addUsers();
  Window m("P1");
  m.tab(5);
  m.tickUsers({"Ann"});
  m.f->comboEventType->setEditText("Borrowed");
  // A loan runs 14 days, so one begun 20 days ago is 20 - 14 = 6 days overdue today.
  m.f->dateEvent->setDate(QDate::currentDate().addDays(-20));
  m.click(m.f->cbAddEvent);
  ASSERT_EQ(count("SELECT COUNT(*) FROM LoanInfo WHERE ProfileID = 'P1' AND UserID = 'Ann'"), 1);

  m.w->menuItem("mShowLoanDue")->trigger();  // View > "Show Loan Due"
  frmListView* loans = ListViewWindow(false);
  ASSERT_NE(loans, nullptr);
  EXPECT_TRUE(loans->isVisible());
  EXPECT_EQ(loans->windowTitle(), "Titles due to be returned");
  ASSERT_EQ(loans->MultiList()->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = loans->MultiList()->topLevelItem(0);
  EXPECT_EQ(row->text(0), "Heat");
  EXPECT_EQ(row->text(2), "Ann");
  // The days are shown with leading zeros to three digits, so 6 appears as "006".
  EXPECT_EQ(row->text(3), "006");
}

TEST_F(ProfileWindowTest, DoubleClickingGenreListsOnlyTheTitlesTaggedExactlyGenre) {
  addProfile("P1", "Heat");
  addProfile("P2", "Ronin");
  addProfile("P3", "Alien");
  // P2 carries only the child path Genre/Horror, so it must be left out. P3 carries both paths and
  // has to appear once.
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('P1', 'Genre', 'Genre'), "
      "('P2', 'Horror', 'Genre/Horror'), ('P3', 'Genre', 'Genre'), ('P3', 'Horror', 'Genre/Horror')");
  Window m("P1");
  QTreeWidgetItem* genre = m.node("Genre");
  ASSERT_NE(genre, nullptr);
  QTreeWidget* tree = m.f->treeTags;
  QApplication::setActiveWindow(m.f);
  tree->setCurrentItem(genre);
  emit tree->itemDoubleClicked(genre, 0);
  QStringList listed;
  QTreeWidget* list = m.w->ui().listSeries;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    listed << list->topLevelItem(i)->data(0, NodeKeyRole).toString().section('|', 0, 0);
  EXPECT_EQ(listed, QStringList({"P1", "P3"}));
  // The four rows inserted above are still the only ones, so the double click has neither stored
  // nor removed a tag.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Tags"), 4);  // a double click ticks nothing
}
