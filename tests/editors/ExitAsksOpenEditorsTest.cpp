// Ending the program while editors hold unsaved changes: File > Exit and the
// main window's close ask each open editor first, as the editor's own Close does.
#include "RecordEditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "editors/frmEditCastCrew.h"
#include "editors/frmEditProfile.h"
#include "mainwin/TrovalanWindow.h"

namespace {
frmEditProfile* openProfileEditor() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<frmEditProfile*>(w); e && e->isVisible()) return e;
  return nullptr;
}

// The main window shown, with the profile editor of Key_12 opened from it.
void openEditorUnderMainWindow(std::unique_ptr<TrovalanWindow>& w, QPointer<frmEditProfile>& e) {
  w = std::make_unique<TrovalanWindow>();
  w->shutdownOnClose = false;
  w->show();
  ASSERT_TRUE(w->ShowProfileEditor("Key_12", false));
  QApplication::processEvents();
  e = openProfileEditor();
  ASSERT_NE(e, nullptr);
}
}  // namespace

TEST_F(RecordEditorTest, ExitAsksEveryOpenEditorWithUnsavedChangesFirst) {
  addProfile("Key_12", "Heat");
  const struct {
    const char* way;
    MsgResult answer;
    bool mainStays;
    const char* title;  // stored afterwards
  } cases[] = {{"exit", MsgResult::Cancel, true, "Heat"},
               {"exit", MsgResult::No, false, "Heat"},
               {"close box", MsgResult::Cancel, true, "Heat"},
               {"close box", MsgResult::Yes, false, "Changed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.way) + " " + std::to_string(int(c.answer)));
    sql("UPDATE Profiles SET Title = 'Heat'");
    prompts.asked.clear();
    std::unique_ptr<TrovalanWindow> w;
    QPointer<frmEditProfile> e;
    ASSERT_NO_FATAL_FAILURE(openEditorUnderMainWindow(w, e));
    e->Row().setValue("Title", "Changed");
    prompts.button(c.answer);
    // What a screen reader does with the menu item: its action, not a click.
    if (QString(c.way) == "exit") w->menuItem("mExit")->trigger();
    else w->close();
    QApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, "There are unsaved changes! Save now?");
    EXPECT_EQ(w->isVisible(), c.mainStays);
    EXPECT_EQ(e && e->isVisible(), c.mainStays);
    EXPECT_EQ(rows("SELECT Title FROM Profiles WHERE ProfileID = 'Key_12'"), QStringList({c.title}));
    if (e) {
      prompts.button(MsgResult::No);
      e->close();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(RecordEditorTest, ExitAsksTheCreditEditorBeforeTheProfileEditorThatWaitsForIt) {
  addProfile("Key_12", "Heat");
  std::unique_ptr<TrovalanWindow> w;
  QPointer<frmEditProfile> e;
  ASSERT_NO_FATAL_FAILURE(openEditorUnderMainWindow(w, e));
  e->Row().setValue("Title", "Changed");
  QTest::mouseClick(e->ui().cbEditCast, Qt::LeftButton);
  QPointer<frmEditCastCrew> credits = CastCrewEditorWindow();
  ASSERT_NE(credits, nullptr);
  EXPECT_FALSE(e->isEnabled());
  QTest::keyClicks(credits->textName(), "Ann");
  const QString creditsTitle = credits->windowTitle(), profileTitle = e->windowTitle();
  // Yes for the credits, then No for the profile.
  prompts.button(MsgResult::Yes).button(MsgResult::No);
  w->menuItem("mExit")->trigger();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(prompts.asked.size(), 2u);
  // The same question twice: each names the window it is about.
  EXPECT_EQ(prompts.asked[0].title, "Save Changes? - " + creditsTitle);
  EXPECT_EQ(prompts.asked[1].title, "Save Changes? - " + profileTitle);
  EXPECT_NE(creditsTitle, profileTitle);
  EXPECT_EQ(credits, nullptr);
  EXPECT_FALSE(e && e->isVisible());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(rows("SELECT Name FROM CastCrew WHERE ProfileID = 'Key_12'"), QStringList({"Ann"}));
  EXPECT_EQ(rows("SELECT Title FROM Profiles WHERE ProfileID = 'Key_12'"), QStringList({"Heat"}));
}

TEST_F(RecordEditorTest, ExitAsksTheDiscEditorBeforeTheProfileEditorThatOwnsIt) {
  addProfile("Key_12", "Heat");
  std::unique_ptr<TrovalanWindow> w;
  QPointer<frmEditProfile> e;
  ASSERT_NO_FATAL_FAILURE(openEditorUnderMainWindow(w, e));
  e->Row().setValue("Title", "Changed");
  bool seen = false;
  OnNextModal([&](QWidget* discs) {
    seen = discs->objectName() == "frmEditDiscs";
    QTest::mouseClick(discs->findChild<QPushButton*>("cbAddDisc"), Qt::LeftButton);
    // Yes for the discs, then No for the profile.
    prompts.button(MsgResult::Yes).button(MsgResult::No);
    w->menuItem("mExit")->trigger();
  });
  QTest::mouseClick(e->ui().cbEditDiscs, Qt::LeftButton);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(seen);
  EXPECT_EQ(prompts.asked.size(), 2u);
  EXPECT_FALSE(e && e->isVisible());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(rows("SELECT DiscNo FROM Discs WHERE ProfileID = 'Key_12'"), QStringList({"1"}));
  EXPECT_EQ(rows("SELECT Title FROM Profiles WHERE ProfileID = 'Key_12'"), QStringList({"Heat"}));
}

// The audio track editor drops its texts on Cancel and by its close box; while
// the program ends it asks about them first, and the profile editor then asks
// about the track the answer put into its list.
TEST_F(RecordEditorTest, ExitAsksTheAudioTrackEditorBeforeTheProfileEditorThatOwnsIt) {
  addProfile("Key_12", "Heat");
  std::unique_ptr<TrovalanWindow> w;
  QPointer<frmEditProfile> e;
  ASSERT_NO_FATAL_FAILURE(openEditorUnderMainWindow(w, e));
  QTreeWidget* audio = e->ui().listAudio;
  bool seen = false;
  OnNextModal([&](QWidget* track) {
    seen = track->objectName() == "frmEditAudio";
    auto* language = track->findChild<QComboBox*>("comboLanguage");
    language->setEditText("German");
    // Yes for the track, then Yes for the profile.
    prompts.button(MsgResult::Yes).button(MsgResult::Yes);
    w->menuItem("mExit")->trigger();
  });
  // The track is opened with the keyboard: Enter on the chosen row, as a click.
  audio->setFocus();
  audio->setCurrentItem(audio->topLevelItem(0));
  QTest::keyClick(audio, Qt::Key_Return);
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(seen);
  EXPECT_EQ(prompts.asked.size(), 2u);
  EXPECT_FALSE(e && e->isVisible());
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(rows("SELECT OrderPos, Language FROM AudioFormats WHERE ProfileID = 'Key_12'"), QStringList({"1,German"}));
}
