// The profile editor around its field table, through the controls a user
// touches: the lists, covers, cast and crew through the clipboard, the
// currency editor, Save and Cancel.
#include "RecordEditorFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QRegularExpression>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "core/DateText.h"
#include "core/NullMainWindow.h"
#include "editors/frmEditMultiUse.h"
#include "editors/frmEditProfile.h"
#include "support/TestSupport.h"

namespace {
// Keeps one profile editor open for a scope. The window deletes itself when it closes and the
// QPointer then turns null, so a test reads e.w == nullptr as "Save or Cancel closed the window";
// an editor that refused to save still has e.w set. The destructor closes a window that is still
// open, which lets a test end at a failed check without leaving one behind.
struct Editor {
  QPointer<frmEditProfile> w;
  Editor(const QString& id, bool isEpisode, const ProfileEditorFacts& facts = {}) {
    w = new frmEditProfile(nullptr, id, isEpisode, facts);
    // With this attribute close() posts the deletion instead of doing it at once. A test that
    // wants to see e.w turn null has to send the DeferredDelete events first.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->Fill();
    QApplication::processEvents();
  }
  ~Editor() {
    if (w) w->close();
    // Sent by hand because processEvents() does not deliver DeferredDelete events outside an event
    // loop. Without this the window would live on into the code after the scope.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const EditProfileControls& ui() const { return w->ui(); }
  static QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static QStringList checked(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
    return out;
  }
};
}  // namespace

TEST_F(RecordEditorTest, ListsTakeTheBoxesTextsAndRegionsExcludeEachOther) {
  addFullProfile("P");
  Editor e("P", false);
  const auto& u = e.ui();
  // The list starts with Crime and Drama. Two rounds give Drama three times, so the button does
  // not filter duplicates; the box is filled in both rounds because adding empties it.
  for (int i = 0; i < 2; ++i) {
    u.comboGenres->setEditText("Drama");
    QTest::mouseClick(u.cbAddGenre, Qt::LeftButton);
  }
  EXPECT_EQ(Editor::texts(u.listGenres), QStringList({"Crime", "Drama", "Drama", "Drama"}));
  EXPECT_EQ(u.comboGenres->currentText(), "");
  QTest::mouseClick(u.cbAddGenre, Qt::LeftButton);  // empty: nothing
  EXPECT_EQ(u.listGenres->count(), 4);
  u.comboSubtitles->setEditText("French");
  // Return in the box adds the entry just as the button does for genres.
  QTest::keyClick(u.comboSubtitles->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Editor::texts(u.listSubtitles), QStringList({"German", "French"}));  // at the end
  u.listFeatures->clearSelection();
  QTest::mouseClick(u.cbRemoveFeature, Qt::LeftButton);  // none selected: nothing
  EXPECT_EQ(u.listFeatures->count(), 1);

  // With no studio selected the button starts a new row, and the name typed afterwards goes into
  // that row. The type is set before the click and is taken over too.
  u.listStudios->clearSelection();
  u.listStudios->setCurrentItem(nullptr);
  u.comboStudioType->setEditText("Media Company");
  QTest::mouseClick(u.cbAddStudio, Qt::LeftButton);
  QTest::keyClicks(u.comboStudios->lineEdit(), "Acme");
  QTreeWidgetItem* last = u.listStudios->topLevelItem(u.listStudios->topLevelItemCount() - 1);
  EXPECT_EQ(last->text(0), "Acme");
  EXPECT_EQ(last->text(1), "Media Company");

  // Regions: 0 clears the others, another clears 0.
  EXPECT_EQ(Editor::checked(u.listRegions), QStringList({"0", "1/A"}));
  // Item 0 is region "0", so item 3 is "3/C". Ticking it unticks 0 and leaves 1/A alone: regions
  // other than 0 can be combined.
  u.listRegions->item(3)->setCheckState(Qt::Checked);
  EXPECT_EQ(Editor::checked(u.listRegions), QStringList({"1/A", "3/C"}));
  u.listRegions->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(Editor::checked(u.listRegions), QStringList({"0"}));

  // A purchase type offers its retailers; Ctrl+period gives today.
  u.comboPurchaseType->setCurrentIndex(u.comboPurchaseType->findText("Online"));
  // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so the test
  // emits it to have the retailers of "Online" loaded.
  emit u.comboPurchaseType->activated(u.comboPurchaseType->currentIndex());
  QStringList places;
  for (int i = 0; i < u.comboPurchasePlace->count(); ++i) places << u.comboPurchasePlace->itemText(i);
  EXPECT_EQ(places, QStringList({"Shop A", "Shop B"}));
  // A text that is no date, so that the shortcut is seen to replace the content and not to add to
  // it.
  u.textPurchaseDate->setText("x");
  QTest::keyClick(u.textPurchaseDate, Qt::Key_Period, Qt::ControlModifier);
  EXPECT_EQ(u.textPurchaseDate->text(), GeneralDateText(QDateTime(QDate::currentDate(), QTime(0, 0))));
  // Without Ctrl the period is an ordinary character and lands at the end of the date.
  QTest::keyClick(u.textPurchaseDate, Qt::Key_Period);
  EXPECT_TRUE(u.textPurchaseDate->text().endsWith("."));
}

TEST_F(RecordEditorTest, StudioBoxesChangedWithoutTypingReachTheSelectedStudioAndTheSave) {
  addFullProfile("P");
  Editor e("P", false);
  const auto& u = e.ui();
  QTreeWidget* studios = u.listStudios;
  ASSERT_EQ(studios->topLevelItem(1)->text(0), "Regency");
  // Item views take mouse events on their viewport, so the click goes there, at the centre of the
  // row. It selects the studio and loads its name into the box.
  QTest::mouseClick(studios->viewport(), Qt::LeftButton, {}, studios->visualItemRect(studios->topLevelItem(1)).center());
  EXPECT_EQ(u.comboStudios->currentText(), "Regency");
  // As a screen reader sets a box's text: no key is typed.
  u.comboStudios->lineEdit()->setText("Regency Films");
  u.comboStudioType->setEditText("Studio");
  EXPECT_EQ(studios->topLevelItem(1)->text(0) + "|" + studios->topLevelItem(1)->text(1), "Regency Films|Studio");
  // The change went into the selected row; no third studio was started.
  EXPECT_EQ(studios->topLevelItemCount(), 2);
  QTest::mouseClick(u.cbOK, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A null pointer means that Save closed the window. If it stayed open, the messages shown to the
  // user explain the failure.
  EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
  EXPECT_EQ(rows("SELECT Studio, Type FROM Studios WHERE ProfileID = 'P' ORDER BY 1"),
            QStringList({"Regency Films,Studio", "Warner,Studio"}));
}

TEST_F(RecordEditorTest, TheStudioNameBoxShowsTheStartOfALongName) {
  addFullProfile("P");
  const QString longName = "Regency Enterprises and Warner Bros. Pictures International Distribution";
  // An UPDATE keeps the row where it is, so the long name stays at the top of the list, which
  // shows the stored order.
  sql("UPDATE Studios SET Studio = ? WHERE Studio = 'Warner'", {longName});  // the first one stored
  Editor e("P", false);
  const auto& u = e.ui();
  QTreeWidget* studios = u.listStudios;
  ASSERT_EQ(studios->topLevelItem(0)->text(0), longName);
  // As the window opens with it, and as a click on its row shows it again.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(u.comboStudios->currentText(), longName);
    EXPECT_EQ(u.comboStudios->lineEdit()->cursorPosition(), 0);
    // Moves the cursor to the end, so that position 0 in the second pass can come only from the
    // click and not from the first pass.
    u.comboStudios->lineEdit()->end(false);
    QTest::mouseClick(studios->viewport(), Qt::LeftButton, {}, studios->visualItemRect(studios->topLevelItem(0)).center());
  }
}

TEST_F(RecordEditorTest, CoversAreCopiedUnderTheRecordsNameInsideTheCoverFolder) {
  // The folder and the file name are simply joined, so the folder needs its closing slash.
  CoverFolder = dir.path() + "/covers/";
  QDir().mkpath(CoverFolder);
  const QString image = dir.path() + "/picked.jpg";
  writeBytes(image, "new image");
  // One cover command: the profile, its button as a pointer to member, and the file expected.
  // "Key_12345" gives "12345f.jpg" because the "Key_" prefix is dropped and f stands for the
  // front; "TRV77" has no such prefix and is kept whole, with s for the spine.
  struct Case {
    const char* id;
    QPushButton* EditProfileControls::*button;
    const char* file;
  } cases[] = {{"Key_12345", &EditProfileControls::cbAddFrontCover, "12345f.jpg"},
               {"TRV77", &EditProfileControls::cbAddSpine, "TRV77s.jpg"}};
  for (const Case& c : cases) {
    addProfile(c.id, "Film");
    Editor e(c.id, false);
    // The answer is queued before the click, since the command asks for the image while the click
    // is still being handled.
    prompts.answer(image);
    QTest::mouseClick(e.ui().*c.button, Qt::LeftButton);
    EXPECT_EQ(readBytes(CoverFolder + c.file), "new image") << c.file;
  }
  // An existing image and No: unchanged.
  writeBytes(CoverFolder + "12345b.jpg", "old");
  Editor e("Key_12345", false);
  // Two answers in the order of the questions: the picked image, then No to overwriting.
  prompts.answer(image).button(MsgResult::No);
  QTest::mouseClick(e.ui().cbAddBackCover, Qt::LeftButton);
  EXPECT_EQ(readBytes(CoverFolder + "12345b.jpg"), "old");
  EXPECT_EQ(prompts.asked.back().text, "Overwrite existing image?");
  // The three are 12345f.jpg and TRV77s.jpg from the loop and the untouched 12345b.jpg. A fourth
  // would be a leftover of the copy.
  EXPECT_EQ(QDir(CoverFolder).entryList(QDir::Files).size(), 3);  // no temporary file left
  // CoverFolder is shared by the whole program, so it is emptied before the next test, whose
  // temporary folder is another one.
  CoverFolder.clear();
}

TEST_F(RecordEditorTest, ACoverThatCannotBeWrittenKeepsTheOldOne) {
  // A folder the user may not write: the copy fails and the old image stays.
  CoverFolder = dir.path() + "/covers/";
  QDir().mkpath(CoverFolder);
  writeBytes(CoverFolder + "12345f.jpg", "old");
  const QString image = dir.path() + "/picked.jpg";
  writeBytes(image, "new image");
  // The child runs as another user: it needs the execute bit to reach into this folder and the
  // read bit for the image. Without them the copy would fail at reading, and the test would not
  // get as far as the write it is about.
  QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther);
  QFile::setPermissions(image, QFile::permissions(image) | QFile::ReadOther);
  // The write bit is missing for everyone, while listing and reading still work, so the existing
  // cover is found and the overwrite question is asked.
  QFile::setPermissions(CoverFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  addProfile("Key_12345", "Film");
  // The window is shown here; the child only presses the button (a child
  // process cannot paint: the painting threads stay behind).
  Editor e("Key_12345", false);
  prompts.answer(image).button(MsgResult::Yes);
  // The failing step is reported through the exit code, because an expectation that fails inside
  // the child process would not count in this one: 1 for wrong questions, 2 for a wrong title on
  // the last message, 3 for a changed image.
  const int code = RunUnprivileged([&] {
    e.ui().cbAddFrontCover->click();
    // Asked to overwrite, then told that the copy failed.
    if (messages().size() != 2 || messages()[0] != "Overwrite existing image?") return 1;
    if (prompts.asked.back().title != "AddCover") return 2;
    return readBytes(CoverFolder + "12345f.jpg") == "old" ? 0 : 3;
  });
  // The owner gets the write bit back so that the temporary folder can be removed, and so that the
  // folder is usable whatever the child returned.
  QFile::setPermissions(CoverFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(CoverFolder + "12345f.jpg"), "old");
  EXPECT_EQ(QDir(CoverFolder).entryList(QDir::Files), QStringList({"12345f.jpg"}));  // no temporary file left
  CoverFolder.clear();
}

TEST_F(RecordEditorTest, PasteTakesOwnAndOutsideCastAndRefusesWhatIsNoList) {
  addProfile("P", "Heat");
  // The cast already stored shows two things below: a refused paste leaves it alone, and an
  // accepted one replaces it instead of adding to it.
  sql("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast) VALUES ('P', 'Old Actor', 'Cop', 1, 1)");
  Editor e("P", false);
  QClipboard* clip = QApplication::clipboard();
  const auto paste = [&](const QString& text) {
    clip->setText(text);
    QTest::mouseClick(e.ui().cbPasteCastCrew, Qt::LeftButton);
  };
  const QString cast = "SELECT Name, Role FROM CastCrew WHERE ProfileID = 'P' AND IsCast = 1 ORDER BY Position";
  // Three ways to be no list: text that is not XML, the right root without a list of people, and a
  // document type declaration, which is refused even though an actor list follows it.
  for (const char* bad : {"plain words", "<CastInformation><Title>x</Title></CastInformation>",
                          "<!DOCTYPE CastInformation [<!ENTITY a 'b'>]><CastInformation><Actors/></CastInformation>"})
    paste(bad);
  // One message for each refusal. The cast is as before and the audit trail has no entry, so the
  // clipboard is judged before the stored rows are touched.
  EXPECT_EQ(messages(), QStringList(3, "Clipboard content is not a valid cast or crew data!"));
  EXPECT_EQ(rows(cast), QStringList({"Old Actor,Cop"}));
  EXPECT_TRUE(audit.isEmpty());

  paste("<CastInformation><TRVCast><CastMember><Name>Al Pacino</Name><Role>Hanna</Role></CastMember></TRVCast>"
        "</CastInformation>");
  // Old Actor is gone: the pasted list takes the place of the stored one.
  EXPECT_EQ(rows(cast), QStringList({"Al Pacino,Hanna"}));
  // The outside form, as DVD Profiler writes it.
  paste("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CastInformation><Title>Hulk</Title><Actors>"
        "<Actor FirstName=\"Bill\" MiddleName=\"\" LastName=\"Bixby\" BirthYear=\"1934\" Role=\"Banner\" "
        "CreditedAs=\"\" Voice=\"false\" Uncredited=\"false\"/></Actors></CastInformation>");
  // The name is put together from its parts. The empty middle name leaves no second blank: "Bill",
  // "" and "Bixby" give "Bill Bixby".
  EXPECT_EQ(rows(cast), QStringList({"Bill Bixby,Banner"}));
  // One entry for each of the two accepted pastes and none for the three refused ones.
  EXPECT_EQ(audit, QStringList({"AuditProfile P Paste Cast", "AuditProfile P Paste Cast"}));
  EXPECT_EQ(prompts.asked.back().text, "Cast successfully imported");

  // A new episode has no key to paste under.
  sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Show', 'Show')");
  // An episode that is not stored yet has an empty id. The facts name the series and season it was
  // started from, in place of a main window.
  ProfileEditorFacts facts;
  facts.listRowSelected = true;
  facts.listKey = "Key_S";
  facts.season = "1";
  Editor n("", true, facts);
  n.w->PasteCastCrew();
  EXPECT_EQ(prompts.asked.back().text, "No EpisodeID available! Pasting not possible yet");
}

TEST_F(RecordEditorTest, ACurrencyAddedInItsEditorIsOfferedAndTheChosenOnesStay) {
  addFullProfile("P");
  Editor e("P", false);
  EXPECT_EQ(e.ui().comboSRP->currentText(), "USD");
  EXPECT_EQ(e.ui().comboPriceCur->currentText(), "EUR");
  // Armed before the click, because the click returns only after the currency window has closed.
  // The lambda does what a user would do in it: add one record and close.
  OnNextModal([](QWidget* w) {
    auto* editor = qobject_cast<frmEditMultiUse*>(w);
    ASSERT_NE(editor, nullptr);
    editor->Add();
    editor->close();
  });
  QTest::mouseClick(e.ui().cbEditCurrencies, Qt::LeftButton);
  QStringList offered;
  for (int i = 0; i < e.ui().comboSRP->count(); ++i) offered << e.ui().comboSRP->itemText(i);
  // The box is refilled after the window closes. The order ignores case: "Entr1" comes before
  // "EUR" because n sorts before u, while a comparison by character code would put the capital U
  // first.
  EXPECT_EQ(offered, QStringList({"Entr1", "EUR", "USD"}));
  // Refilling a box could lose its choice, so both currencies are checked again.
  EXPECT_EQ(e.ui().comboSRP->currentText(), "USD");
  EXPECT_EQ(e.ui().comboPriceCur->currentText(), "EUR");
}

TEST_F(RecordEditorTest, CancelOrTheCloseBoxRemoveWhatANewProfileStoredAndSaveKeepsIt) {
  CoverFolder = dir.path() + "/";
  // Stores what the editor's side commands write before the profile itself exists: a disc row and
  // a spine image. For "Key_N0" the image is "N0s.jpg"; remove() changes the string it is called
  // on, hence the copy of id.
  const auto storeDisc = [&](const QString& id) {
    sql("INSERT INTO Discs (ProfileID, DiscNo) VALUES (?, 1)", {id});
    writeBytes(CoverFolder + QString(id).remove("Key_") + "s.jpg", "spine");
  };
  for (int way = 0; way < 3; ++way) {
    const QString id = QString("Key_N%1").arg(way);
    Editor e(id, false);
    // No profile has this id, which makes the record a new one. The clean-up below depends on
    // that: for a stored profile Cancel keeps the disc.
    ASSERT_TRUE(e.w->IsNewRecord());
    storeDisc(id);  // as the disc editor and the spine command would
    // The three ways out of the window without saving: the button, the close box and Escape. They
    // have to end in the same clean-up, or disc rows and images would stay behind without a
    // profile.
    if (way == 0) QTest::mouseClick(e.ui().cbCancel, Qt::LeftButton);
    if (way == 1) e.w->close();
    if (way == 2) QTest::keyClick(e.w, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Discs WHERE ProfileID = ?", {id}), QStringList({"0"})) << way;
    EXPECT_FALSE(QFile::exists(CoverFolder + QString(id).remove("Key_") + "s.jpg"));
  }
  addProfile("Key_Old", "Old");
  {
    Editor e("Key_Old", false);
    storeDisc("Key_Old");
    QTest::mouseClick(e.ui().cbCancel, Qt::LeftButton);
  }
  // The profile was stored before its editor opened, so its disc survives a Cancel. Removing it
  // here would destroy data the user already had.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Discs WHERE ProfileID = 'Key_Old'"), QStringList({"1"}));
  // A new profile saved keeps its discs when its window closes.
  {
    Editor e("Key_Saved", false);
    storeDisc("Key_Saved");
    // The title is put into the editor's row directly instead of being typed; Save stores it, as
    // the last query of this test shows.
    e.w->Row().setValue("Title", "Saved");
    QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr);
  }
  // Save closes the window too, so the clean-up has to tell a saved new profile from an abandoned
  // one.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Discs WHERE ProfileID = 'Key_Saved'"), QStringList({"1"}));
  EXPECT_EQ(rows("SELECT Title FROM Profiles WHERE ProfileID = 'Key_Saved'"), QStringList({"Saved"}));
  CoverFolder.clear();
}

TEST_F(RecordEditorTest, TickingRegionOneAndSavingStoresOne) {
  addProfile("Key_R", "Heat");
  {
    Editor e("Key_R", false);
    QListWidget* regions = e.ui().listRegions;
    // Found by its label and not by position, and the match has to be exact.
    const QList<QListWidgetItem*> one = regions->findItems("1/A", Qt::MatchExactly);
    ASSERT_EQ(one.size(), 1);
    one[0]->setCheckState(Qt::Checked);
    QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
  }
  // The list shows "1/A", but the table holds the bare number.
  EXPECT_EQ(rows("SELECT Region FROM Regions WHERE ProfileID = 'Key_R'"), QStringList({"1"}));
}

namespace {
// The main window's refresh runs pending events, as the real one does while
// it shows the saved record.
struct RefreshingMain : NullMainWindow {
  // The ids passed to ShowMovie, one entry for each refresh. A second entry would mean that the
  // record was saved twice.
  QStringList shown;
  void ShowMovie(const QString& id, bool) override {
    shown << id;
    // Delivers what is waiting in the queue while the editor's save is still on the stack. This is
    // how the second click of a double click can reach a button whose save has not returned.
    QApplication::processEvents();
  }
};
}  // namespace

TEST_F(RecordEditorTest, ADoubleClickOnSaveStoresOnceAndTheWindowGoesQuietly) {
  addProfile("Key_D", "Heat");
  RefreshingMain main;
  // Set before the editor opens, and reset to null further down while main still exists, so that
  // no pointer to a local object remains.
  setMainWindow(&main);
  {
    Editor e("Key_D", false);
    QPushButton* ok = e.ui().cbOK;
    const QPointF at = QPointF(ok->rect().center());
    const auto post = [&](QEvent::Type type, Qt::MouseButtons held) {
      // Posted and not sent: the four events wait in the queue together, so the refresh during the
      // first save finds the second click there. postEvent() takes ownership of the event, which
      // therefore must come from new.
      QCoreApplication::postEvent(
          ok, new QMouseEvent(type, at, ok->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    // Qt reports the second press of a double click as MouseButtonDblClick, and a button treats it
    // as a press, so the release after it would click once more.
    post(QEvent::MouseButtonDblClick, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr);
  }
  setMainWindow(nullptr);
  // One refresh and one audit entry: the second click neither saved again nor brought up a
  // message.
  EXPECT_EQ(main.shown, QStringList({"Key_D"}));
  EXPECT_EQ(audit, QStringList({"AuditProfile Key_D Add/modify"}));
}

namespace {
// Every row of every table in the order stored (a table's row order is the
// order of its lists), so that a Save that touches any row, or moves one, is
// seen. With stamps set aside, the profile P's own stamps of a save
// (LastEdited and MD5), which a save of a change sets.
QStringList storedInOrder(RecordEditorTest& t, bool stampsAside = false) {
  QStringList out;
  // Walks the tables the database itself lists, so a row written to an unexpected table shows up
  // in the comparison too.
  for (const QString& table : t.db().tableNames()) {
    QStringList columns;
    for (const FieldDef& f : t.db().tableDef(table).fields)
      columns << (stampsAside && table == "Profiles" && (f.name == "LastEdited" || f.name == "MD5")
                      ? QString("CASE WHEN ProfileID = 'P' THEN 'stamp' ELSE %1 END").arg(f.name)
                      : "\"" + f.name + "\"");
    // A row comes out as, for example, "Genres: P,Western". Ordering by rowid makes a row that was
    // deleted and inserted again appear at another place when others follow it.
    for (const QString& row : t.rows(QString("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(columns.join(','), table)))
      out << table + ": " + row;
  }
  return out;
}

void setTicked(QCheckBox* box, bool on) {
  // Clicks only when the state differs, since a click on a box that is already right would turn it
  // over.
  if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
}

// Chooses the video values as a user does: the four boxes, the ratio typed,
// a standard option clicked ("" leaves the options as they are) and, for HD,
// an entry of its list picked.
void chooseVideo(const EditProfileControls& u, const QString& flags, const QString& ratio, const QString& standard,
                 const QString& hd = {}) {
  // A letter that is missing from flags unticks its box, so the four boxes end as described
  // whatever was loaded: "WA" gives 1,0,0,1 in the order W, P, F, A.
  setTicked(u.cWidescreen, flags.contains('W'));
  setTicked(u.cPanScan, flags.contains('P'));
  setTicked(u.cFullFrame, flags.contains('F'));
  setTicked(u.cAnamorph, flags.contains('A'));
  // Emptied with keys, as a user would, so an empty ratio also removes a stored one.
  u.comboRatio->lineEdit()->selectAll();
  QTest::keyClick(u.comboRatio->lineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(u.comboRatio->lineEdit(), ratio);
  if (standard == "NTSC") QTest::mouseClick(u.oNTSC, Qt::LeftButton);
  if (standard == "PAL") QTest::mouseClick(u.oPAL, Qt::LeftButton);
  if (standard == "HD") {
    // The option comes first: the list of HD entries is disabled in an editor where no option is
    // chosen.
    QTest::mouseClick(u.oHDDetail, Qt::LeftButton);
    u.comboHDDetails->setCurrentIndex(u.comboHDDetails->findText(hd));
  }
}
}  // namespace

TEST_F(RecordEditorTest, ASaveRewritesOnlyWhatWasEditedAndKeepsTheStoredOrder) {
  const struct {
    const char* what;
    // The video values chosen and saved in a first editor: flags (W, P, F,
    // A), ratio, standard, HD entry, PAL clicked last; then the row they are
    // stored as.
    const char *flags, *ratio, *standard, *hd;
    // Clicks PAL after an HD entry was picked. The row then holds PAL and not 1080i, so the entry
    // left in the list must not win over the option.
    bool thenPAL;
    // The whole row as storedInOrder() prints it: profile, ratio, standard, then the four flags.
    // Empty means that no row may be written at all.
    const char* stored;
    bool addGenre;  // the one edit of the second editor before its Save
  } cases[] = {
      {"NTSC only", "", "", "NTSC", "", false, "VideoFormat: P,,NTSC,0,0,0,0", false},
      {"HD 1080p, 1.85, Pan & Scan", "P", "1.85", "HD", "1080p", false, "VideoFormat: P,1.85,1080p,0,1,0,0", false},
      {"an HD entry, then PAL", "WA", "", "HD", "1080i", true, "VideoFormat: P,,PAL,1,0,0,1", false},
      {"nothing chosen", "", "", "", "", false, "", false},
      {"a genre added", "WA", "2.35", "", "", false, "VideoFormat: P,2.35,,1,0,0,1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows of the case before (a row another one refers to goes in a later pass).
    for (int pass = 0; pass < 3; ++pass)
      for (const QString& table : db().tableNames()) db().execute(QString("DELETE FROM \"%1\"").arg(table));
    addFullProfile("P");
    // Lists stored out of key order, a place without a type, an empty text
    // where others hold none (Null), and a bit of everything else a profile holds.
    sql("INSERT INTO Genres (ProfileID, Genre) VALUES ('P', 'Suspense/Thriller'), ('P', 'Action')");
    // German is stored by addFullProfile, so Danish follows it although it sorts earlier. A save
    // that sorted the list would show up.
    sql("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('P', 'Danish')");
    sql("INSERT INTO Features (ProfileID, Feature) VALUES ('P', 'Commentary')");
    sql("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('P', 'Acme', 'Studio')");
    sql("UPDATE PurchaseInfo SET PurchasePlace = 'Corner' WHERE ProfileID = 'P'");
    // rows() prints Null as "<null>" and an empty text as nothing, so a save that turned one into
    // the other is noticed.
    sql("UPDATE AudioFormats SET Channels = '' WHERE ProfileID = 'P' AND OrderPos = 3");
    sql("UPDATE Profiles SET CustomTitle = 'Mine', Notes = 'a' || char(13) || char(10) || 'b', Rating = 'R', "
        "Released = '1995-12-15 00:00:00', Runtime = 171, ProdYear = 1995 WHERE ProfileID = 'P'");
    sql("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES ('P', 'Al', 'Cop', 1, 1, 1940)");
    sql("INSERT INTO Discs (ProfileID, DiscNo, Description) VALUES ('P', 1, 'Main')");
    sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('P', 'Shelf', '3')");
    // A second profile, which the save of P has to leave alone. Its stamps are not set aside in
    // the comparison.
    addProfile("Other", "Ronin");
    // The audio lock as the lock list stores it.
    sql("UPDATE Locks SET LockName = 'AudioTracks' WHERE LockName = 'audiotracks'");
    {  // The video values, chosen through the editor.
      // This editor and its Save prepare the data. The comparison starts after it, so the second
      // save meets values in the form the editor itself stores.
      Editor e("P", false);
      chooseVideo(e.ui(), c.flags, c.ratio, c.standard, c.hd);
      if (c.thenPAL) QTest::mouseClick(e.ui().oPAL, Qt::LeftButton);
      QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
    }
    EXPECT_EQ(storedInOrder(*this).filter(QRegularExpression("^VideoFormat: ")),
              QString(c.stored).isEmpty() ? QStringList() : QStringList({c.stored}));
    // The stamps are set aside only for the case with an edit. In the others even LastEdited and
    // MD5 have to stay, so a Save without changes must not touch the profile row.
    const QStringList before = storedInOrder(*this, c.addGenre);
    // Guards the comparison below: two empty lists would be equal as well.
    ASSERT_GT(before.size(), 20);
    {
      Editor e("P", false);
      // "Corner" was stored without a purchase type, so the box has to show a place that no type
      // brought in.
      EXPECT_EQ(e.ui().comboPurchasePlace->currentText(), "Corner");
      // Crime and Drama come from addFullProfile, the other two from the insert above. Action
      // stays last, which shows the stored order instead of a sorted one.
      EXPECT_EQ(Editor::texts(e.ui().listGenres), QStringList({"Crime", "Drama", "Suspense/Thriller", "Action"}));
      if (c.addGenre) {
        e.ui().comboGenres->setEditText("Western");
        QTest::mouseClick(e.ui().cbAddGenre, Qt::LeftButton);
      }
      QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
    }
    QStringList expected = before;
    if (c.addGenre) {  // after the genres stored before
      // Ends one past the last genre row, which is where the new genre belongs: the rows stored
      // before keep their places and the new one follows them.
      qsizetype after = 0;
      for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i].startsWith("Genres: ")) after = i + 1;
      expected.insert(after, "Genres: P,Western");
    }
    EXPECT_EQ(storedInOrder(*this, c.addGenre), expected);
  }
}

TEST_F(RecordEditorTest, ANewProfileOrOneWithoutVideoDataStoresOnlyTheVideoValuesChosen) {
  addProfile("Key_Old", "Old");
  // The values chosen and the row they should give. Flags that were not ticked are stored as 0
  // once a row is written; a ratio or standard that was not chosen is an empty text and not Null,
  // which rows() would print as "<null>".
  const struct {
    const char* id;
    const char *flags, *ratio, *standard, *hd;
    const char* stored;  // AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9; "" for no row
  } cases[] = {{"Key_New1", "", "", "", "", ""},
               {"Key_New2", "A", "", "", "", ",,0,0,0,1"},
               {"Key_Old", "A", "", "", "", ",,0,0,0,1"},
               {"Key_New3", "", "1.78", "", "", "1.78,,0,0,0,0"},
               {"Key_New4", "", "", "HD", "720p", ",720p,0,0,0,0"},
               {"Key_New5", "", "", "PAL", "", ",PAL,0,0,0,0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + std::string(" ") + c.flags + c.ratio + c.standard);
    Editor e(c.id, false);
    const auto& u = e.ui();
    // Empty boxes and no option, as nothing was chosen yet.
    EXPECT_EQ(u.comboRatio->currentText(), "");
    EXPECT_EQ(u.comboHDDetails->currentText(), "");
    EXPECT_FALSE(u.comboHDDetails->isEnabled());
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{u.oNTSC, u.oPAL, u.oHDDetail, u.cWidescreen,
                                                                      u.cPanScan, u.cFullFrame, u.cAnamorph})
      EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // Key_Old was stored with a title; the new profiles get theirs here.
    if (e.w->IsNewRecord()) e.w->Row().setValue("Title", "New");
    chooseVideo(u, c.flags, c.ratio, c.standard, c.hd);
    QTest::mouseClick(u.cbOK, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
    // The profile is stored in all six cases, also in the first, where no video row may appear
    // beside it.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Profiles WHERE ProfileID = ?", {c.id}), QStringList({"1"}));
    EXPECT_EQ(rows("SELECT AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9 FROM VideoFormat "
                   "WHERE ProfileID = ?",
                   {c.id}),
              QString(c.stored).isEmpty() ? QStringList() : QStringList({c.stored}));
  }
}

TEST_F(RecordEditorTest, ListsShowTheStoredOrderAndASaveKeepsItWithNewEntriesWherePut) {
  addProfile("P", "Heat");
  sql("INSERT INTO Genres (ProfileID, Genre) VALUES ('P', 'Suspense/Thriller'), ('P', 'Music'), ('P', 'Romance')");
  sql("INSERT INTO Subtitles (ProfileID, Subtitle) VALUES ('P', 'German'), ('P', 'English'), ('P', 'Dutch')");
  sql("INSERT INTO Features (ProfileID, Feature) VALUES ('P', 'Trailer'), ('P', 'Commentary')");
  sql("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('P', 'Warner', 'Studio'), ('P', 'Regency', 'Media Company'), "
      "('P', 'Acme', 'Studio')");
  // Reads a table in rowid order, which is the order the editor's lists show.
  const auto inOrder = [this](const char* table, const char* columns) {
    return rows(QString("SELECT %1 FROM %2 WHERE ProfileID = 'P' ORDER BY rowid").arg(columns, table));
  };
  // Noted before the editor opens. Comparing the texts alone would not tell a kept row from one
  // deleted and inserted again.
  const QStringList genreRowids = rows("SELECT rowid FROM Genres WHERE ProfileID = 'P' ORDER BY rowid");
  const QStringList studioRowids = rows("SELECT rowid FROM Studios WHERE ProfileID = 'P' ORDER BY rowid");
  {
    Editor e("P", false);
    const auto& u = e.ui();
    EXPECT_EQ(Editor::texts(u.listGenres), QStringList({"Suspense/Thriller", "Music", "Romance"}));
    EXPECT_EQ(Editor::texts(u.listSubtitles), QStringList({"German", "English", "Dutch"}));
    EXPECT_EQ(Editor::texts(u.listFeatures), QStringList({"Trailer", "Commentary"}));
    QStringList studios;
    for (int i = 0; i < u.listStudios->topLevelItemCount(); ++i) studios << u.listStudios->topLevelItem(i)->text(0);
    EXPECT_EQ(studios, QStringList({"Warner", "Regency", "Acme"}));
    // Genres: one added goes to the end.
    u.comboGenres->setEditText("Western");
    QTest::mouseClick(u.cbAddGenre, Qt::LeftButton);
    EXPECT_EQ(Editor::texts(u.listGenres), QStringList({"Suspense/Thriller", "Music", "Romance", "Western"}));
    // Subtitles: one added, then moved to the top with Ctrl+Up.
    u.comboSubtitles->setEditText("Czech");
    QTest::keyClick(u.comboSubtitles->lineEdit(), Qt::Key_Return);
    // Czech was added as the fourth entry, so it is row 3. Three steps bring it to the top, and
    // the fourth shows that Ctrl+Up there changes nothing.
    u.listSubtitles->setCurrentRow(3);
    for (int i = 0; i < 4; ++i) QTest::keyClick(u.listSubtitles, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Editor::texts(u.listSubtitles), QStringList({"Czech", "German", "English", "Dutch"}));
    // Features: the first removed.
    u.listFeatures->setCurrentRow(0);
    QTest::mouseClick(u.cbRemoveFeature, Qt::LeftButton);
    // Studios: one added at the end, and Acme moved above Regency.
    QTest::mouseClick(u.cbAddStudio, Qt::LeftButton);
    QTest::keyClicks(u.comboStudios->lineEdit(), "Zeta");
    QTest::mouseClick(u.listStudios->viewport(), Qt::LeftButton, {},
                      u.listStudios->visualItemRect(u.listStudios->topLevelItem(2)).center());
    // Acme goes from third to second place, and Regency moves down by one.
    QTest::keyClick(u.listStudios, Qt::Key_Up, Qt::ControlModifier);
    studios.clear();
    for (int i = 0; i < u.listStudios->topLevelItemCount(); ++i) studios << u.listStudios->topLevelItem(i)->text(0);
    EXPECT_EQ(studios, QStringList({"Warner", "Acme", "Regency", "Zeta"}));
    QTest::mouseClick(u.cbOK, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(e.w, nullptr) << messages().join("|").toStdString();
  }
  EXPECT_EQ(inOrder("Genres", "Genre"), QStringList({"Suspense/Thriller", "Music", "Romance", "Western"}));
  EXPECT_EQ(inOrder("Subtitles", "Subtitle"), QStringList({"Czech", "German", "English", "Dutch"}));
  EXPECT_EQ(inOrder("Features", "Feature"), QStringList({"Commentary"}));
  EXPECT_EQ(inOrder("Studios", "Studio, Type"),
            QStringList({"Warner,Studio", "Acme,Studio", "Regency,Media Company", "Zeta,Studio"}));
  // The rows of entries that kept their place are the rows stored before.
  EXPECT_EQ(rows("SELECT rowid FROM Genres WHERE ProfileID = 'P' ORDER BY rowid").mid(0, 3), genreRowids);
  // Only Warner is compared: it kept the first place, while Acme and Regency changed theirs and
  // may have been written anew.
  EXPECT_EQ(rows("SELECT rowid FROM Studios WHERE ProfileID = 'P' ORDER BY rowid").value(0), studioRowids.value(0));
  EXPECT_EQ(rows("SELECT rowid FROM Features WHERE ProfileID = 'P'"),
            rows("SELECT rowid FROM Features WHERE Feature = 'Commentary'"));
}

TEST_F(RecordEditorTest, ASaveTheDatabaseRefusesIsNamedInThePlainWordsOfItsField) {
  addFullProfile("P");
  // A currency key longer than a price can hold, as an older file may have it.
  sql("INSERT INTO Currencies (CurrencyID) VALUES ('Entry 1')");
  Editor e("P", false);
  QComboBox* currency = e.ui().comboPriceCur;
  currency->setCurrentIndex(currency->findText("Entry 1"));
  ASSERT_EQ(currency->currentText(), "Entry 1");
  QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
  ASSERT_FALSE(messages().isEmpty());
  // The message names the field and its limit instead of passing on the database's own error text.
  EXPECT_EQ(messages().back(), "The text is too long for this field: CurrencyID (5 characters at most)");
  // A refused save leaves the window open, so the user's input is not lost, and the stored EUR is
  // still there.
  EXPECT_TRUE(e.w->isVisible());
  EXPECT_EQ(rows("SELECT CurrencyID FROM PurchaseInfo WHERE ProfileID = 'P'"), QStringList({"EUR"}));
}

TEST_F(RecordEditorTest, AScreenReadersToggleTicksRegionsAndLocksAndTheSaveStoresThem) {
  addFullProfile("P");  // regions 0 and 1, the locks Medium and Audio Tracks
  Editor e("P", false);
  // The entry of list that reads as name, through the list's accessible children.
  const auto entry = [](QListWidget* list, const QString& name) -> QAccessibleInterface* {
    // The interface can be null, in which case the loop is skipped and the caller's check reports
    // it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; a && i < a->childCount(); ++i)
      if (a->child(i)->text(QAccessible::Name) == name) return a->child(i);
    return nullptr;
  };
  const struct {
    QListWidget* list;
    const char* name;
    // The state when this entry's turn comes, not at the start: the cases share one editor. 1/A is
    // still ticked after 2/B, because 2/B took away region 0 alone.
    bool tickedBefore;
  } cases[] = {// Ticked as Space ticks: region 2 takes region 0's tick away, as a click does.
               {e.ui().listRegions, "2/B", false}, {e.ui().listRegions, "1/A", true},
               {e.ui().listLocks, "Title", false}, {e.ui().listLocks, "Medium", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* a = entry(c.list, c.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->state().checked, c.tickedBefore);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Carried out through the accessibility interface without mouse or key, so the rule that
    // regions exclude each other has to hang on the tick itself.
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Checked on both sides: what the screen reader is told and what the list holds must agree.
    EXPECT_EQ(a->state().checked, !c.tickedBefore);
    EXPECT_EQ(Editor::checked(c.list).contains(c.name), !c.tickedBefore);
  }
  QTest::mouseClick(e.ui().cbOK, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Regions 0 and 1 were stored. Ticking 2/B removed 0, and toggling 1/A removed 1, which leaves
  // 2.
  EXPECT_EQ(rows("SELECT Region FROM Regions WHERE ProfileID = 'P' ORDER BY 1"), QStringList({"2"}));
  // Title was ticked and Medium unticked. "Bogus" was not touched through the list and survives
  // the save.
  EXPECT_EQ(rows("SELECT LockName FROM Locks WHERE ProfileID = 'P' ORDER BY 1"),
            QStringList({"AudioTracks", "Bogus", "Title"}));
}

// An audio track opens its window however it is reached: a click on the row,
// Enter on the current row, or a screen reader's Press or Toggle on a cell of
// the row (read through the list's accessible cells, its header first).
TEST_F(RecordEditorTest, AnAudioTrackOpensByAClickByEnterAndByAScreenReadersAction) {
  addFullProfile("P");
  Editor e("P", false);
  QTreeWidget* audio = e.ui().listAudio;
  ASSERT_GE(audio->topLevelItemCount(), 3);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(audio);
  ASSERT_NE(list, nullptr);
  QStringList header;
  // The header cells count as the first children, one for each of the three columns.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->child(i)->role(), QAccessible::ColumnHeader);
    header << list->child(i)->text(QAccessible::Name);
  }
  EXPECT_EQ(header, QStringList({"Content", "Encoding", "Channels"}));
  // The cell of the third row's Encoding column ("DTS").
  const auto cell = [&] { return list->child(3 * 3 + 1); };
  ASSERT_EQ(cell()->text(QAccessible::Name), "DTS");
  const auto act = [&](const QString& action) {
    // The cell is looked up anew for each action. A check that fails here leaves only this lambda;
    // the window then does not open and the test fails on the empty opened.
    QAccessibleInterface* c = cell();
    ASSERT_TRUE(c && c->actionInterface());
    ASSERT_TRUE(c->actionInterface()->actionNames().contains(action));
    c->actionInterface()->doAction(action);
  };
  const struct {
    const char* way;
    std::function<void()> open;
  } ways[] = {
      {"click", [&] {
         QTest::mouseClick(audio->viewport(), Qt::LeftButton, {},
                           audio->visualItemRect(audio->topLevelItem(2)).center());
       }},
      {"Enter", [&] {
         // Keyboard focus takes effect in the active window, so the test waits for that before it
         // sets the focus and presses Return.
         e.w->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(e.w));
         audio->setFocus();
         audio->setCurrentItem(audio->topLevelItem(2));
         QTest::keyClick(audio, Qt::Key_Return);
       }},
      {"Press", [&] { act(QAccessibleActionInterface::pressAction()); }},
      {"Toggle", [&] { act(QAccessibleActionInterface::toggleAction()); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    // Starts each way from the first track, so that a click or a screen reader's action has to
    // move the current row itself.
    audio->setCurrentItem(audio->topLevelItem(0));
    QString opened;
    // Reads the encoding the window shows and leaves with Cancel, so the track is unchanged for
    // the next way. The parts are found by object name.
    OnNextModal([&](QWidget* track) {
      opened = track->objectName() + " " + track->findChild<QComboBox*>("comboCompression")->currentText();
      track->findChild<QPushButton*>("cbCancel")->click();
    });
    way.open();
    QApplication::processEvents();
    // "DTS" is the encoding of the third track, so the window was opened on the row acted on and
    // not on the one that was current before.
    EXPECT_EQ(opened, "frmEditAudio DTS");
    EXPECT_EQ(audio->currentItem(), audio->topLevelItem(2));
  }
}
