// The headshot import wizard: the image pair, browsing the alternatives, the
// copy commands, deleting, the settings, the editor; and the drop box.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>

#include "HeadshotFixture.h"
#include "core/Files.h"
#include "core/INIFile.h"
#include "headshots/HeadshotStore.h"
#include "headshots/HeadshotTools.h"
#include "headshots/WizardWork.h"
#include "headshots/frmCompare.h"
#include "headshots/frmComparerTools.h"
#include "headshots/frmDropBox.h"
#include "mainwin/TrovalanWindow.h"
#include "support/LayoutCheck.h"
#include "support/TestSupport.h"

namespace {

struct Wizard : HeadshotTest {
  QString source;  // the source folder, without "/"
  frmCompare* w = nullptr;
  void SetUp() override {
    HeadshotTest::SetUp();
    source = user.path() + "new";
    QDir().mkpath(source);
  }
  void TearDown() override {
    if (CompareWindow()) delete CompareWindow();
    HeadshotTest::TearDown();
  }
  void ini(const char* key, const QString& value) { WriteINIString("HeadhotWizard", key, value, SettingsFile); }
  QString ini(const char* key) { return GetINIString("HeadhotWizard", key, "<none>", SettingsFile); }
  void open() {
    ini("LastFolder", source);
    w = ShowHeadshotWizard(nullptr);
  }
  QString newImage(const QString& name, int seed = 5) {
    writeBytes(source + "/" + name, pictureBytes(seed));
    return source + "/" + name;
  }
  // Clicks the list entry as a user does.
  void click(const QString& name) {
    QListWidget* list = w->FileListImages();
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
  }
  void clickLeft() { QTest::mouseClick(w->picExisting(), Qt::LeftButton, {}, QPoint(3, 3)); }
  QString leftSize() { return w->labelImageSizeExisting()->text(); }
};

TEST(WizardNames, HeadshotNamesAndSizeTexts) {
  struct {
    const char* source;
    const char* headshot;
  } names[] = {{"Ride Varo.jpg", "Ride Varo.jpg"},   {"Ride Varo_2.jpg", "Ride Varo.jpg"},
               {"Ride Varo_new.jpg", "Ride Varo.jpg"}, {"/a/b/Ride Varo.JPG", "Ride Varo.jpg"},
               {"Ride Varo_2.JPG", "Ride Varo.jpg"},  {"x.Jpg", "x.jpg"}};
  for (const auto& n : names) EXPECT_EQ(HeadshotNameOfSource(n.source), n.headshot) << n.source;

  struct {
    QSize size;
    qint64 bytes;
    const char* sign;
    const char* text;
  } sizes[] = {{{100, 50}, 1024, ".", "100 x 50 / 1 kBytes"},
               {{100, 50}, 1075, ".", "100 x 50 / 1 kBytes"},
               {{100, 50}, 1076, ".", "100 x 50 / 1.1 kBytes"},
               {{100, 50}, 1076, ",", "100 x 50 / 1,1 kBytes"},
               {{640, 480}, 36352, ".", "640 x 480 / 35.5 kBytes"},
               {{1, 1}, 0, ".", "1 x 1 / 0 kBytes"}};
  for (const auto& s : sizes) EXPECT_EQ(ImageSizeText(s.size, s.bytes, s.sign), s.text) << s.text;
  // The pixel size of a real file, not one less.
  TempUserData user;
  writeBytes(user.file("big.jpg"), pictureBytes(1, "JPG", 640, 480));
  EXPECT_TRUE(ImageFileSizeText(user.file("big.jpg")).startsWith("640 x 480 / "));

  struct {
    const char* source;
    const char* suggestion;
  } drops[] = {{"http://img.test/pics/Ride Varo.jpg", "Ride Varo"},
               {"C:\\pics\\Ride Varo.JPG", "Ride Varo"},
               {"/home/u/pics/Ride Varo.JPG", "Ride Varo"},
               {"/home/u/photo.Jpg", "photo.Jpg"},
               {"http://img.test/Zozo%20Vuzu.jpg", "Zozo Vuzu"},
               {"https://img.test/a/Big%20Person3.jpg?w=200#top", "Big Person3"},
               {"file:///home/u/Ann%20Lee.JPG", "Ann Lee"},
               {"/home/u/100%25 Real.jpg", "100%25 Real"},
               {"http://img.test/face.png", ""},
               {"", ""}};
  for (const auto& d : drops) EXPECT_EQ(DropNameSuggestion(d.source), d.suggestion) << d.source;
}

TEST_F(Wizard, EachSourceImageShowsItsHeadshot) {
  put("Ride Varo.jpg", 1);
  for (const char* n : {"Ride Varo.jpg", "Ride Varo_2.jpg", "Ride Varo_new.jpg", "Ann Lee.jpg"}) newImage(n);
  open();
  EXPECT_EQ(w->labelImageCount()->text(), "4 Images");
  EXPECT_FALSE(w->cbCopyAlternative()->isEnabled());
  EXPECT_FALSE(w->cbMakePrimary()->isEnabled());
  for (const char* n : {"Ride Varo.jpg", "Ride Varo_2.jpg", "Ride Varo_new.jpg"}) {
    click(n);
    EXPECT_EQ(w->HeadshotName(), "Ride Varo.jpg") << n;
    EXPECT_FALSE(w->picExisting()->pixmap().isNull()) << n;
    EXPECT_EQ(w->cbCopyImage()->text(), "<< Replace Image");
    EXPECT_TRUE(w->cbCopyAlternative()->isEnabled());
    EXPECT_TRUE(leftSize().startsWith("8 x 6 / ")) << leftSize().toStdString();
  }
  click("Ann Lee.jpg");
  EXPECT_TRUE(w->picExisting()->pixmap().isNull());
  EXPECT_EQ(w->cbCopyImage()->text(), "<< Copy Image");
  EXPECT_FALSE(w->cbCopyAlternative()->isEnabled());
  EXPECT_EQ(leftSize(), "");
  EXPECT_FALSE(w->picNew()->pixmap().isNull());

  // An entry whose file vanished re-reads the list.
  QFile::remove(source + "/Ride Varo_new.jpg");
  click("Ride Varo_new.jpg");
  EXPECT_EQ(w->labelImageCount()->text(), "3 Images");
}

TEST_F(Wizard, LeftClicksBrowseTheAlternatives) {
  put("Ride Varo.jpg", 1);
  writeBytes(folder + "Ride Varo_1.jpg", pictureBytes(2, "JPG", 10, 10));
  writeBytes(folder + "Ride Varo_3.jpg", pictureBytes(3, "JPG", 12, 10));
  newImage("Ride Varo.jpg");
  open();
  clickLeft();  // nothing shown yet: nothing happens
  EXPECT_EQ(w->NextAlternative(), 1);
  click("Ride Varo.jpg");
  QStringList seen;
  QList<bool> primaryOn;
  for (int i = 0; i < 3; ++i) {
    clickLeft();
    seen << leftSize().section(" / ", 0, 0);
    primaryOn << w->cbMakePrimary()->isEnabled();
  }
  EXPECT_EQ(seen, QStringList({"10 x 10", "8 x 6", "10 x 10"}));  // _1, the primary, _1: _3 lies past the gap
  EXPECT_EQ(primaryOn, QList<bool>({true, false, true}));
}

// The copy commands as the user gives them; "also copy to..." on.
TEST_F(Wizard, CopyCommands) {
  const QString extra = user.path() + "upload";
  QDir().mkpath(extra);
  ini("AdditionalCopyFolder", extra);
  ini("CheckAlsoCopy", "1");
  put("Ride Varo.jpg", 1);
  put("Ride Varo_1.jpg", 2);
  put("Ride Varo_3.jpg", 3);
  newImage("Ride Varo_x.jpg", 7);
  newImage("Bo.JPG", 8);
  open();
  EXPECT_TRUE(w->checkAlsoCopyTo()->isChecked());

  // Copy as Alternative fills the gap, shows it, offers Make Primary.
  click("Ride Varo_x.jpg");
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_EQ(readBytes(folder + "Ride Varo_2.jpg"), pictureBytes(7));
  EXPECT_EQ(readBytes(extra + "/Ride Varo_2.jpg"), pictureBytes(7));
  EXPECT_TRUE(w->cbMakePrimary()->isEnabled());
  EXPECT_EQ(w->NextAlternative(), 3);
  // Make Primary on "_2" swaps contents.
  QTest::mouseClick(w->cbMakePrimary(), Qt::LeftButton);
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(7));
  EXPECT_EQ(readBytes(folder + "Ride Varo_2.jpg"), pictureBytes(1));
  EXPECT_FALSE(w->cbMakePrimary()->isEnabled());
  // The copy button on the shown "_2" overwrites "_2" only.
  click("Bo.JPG");
  click("Ride Varo_x.jpg");
  clickLeft();
  clickLeft();
  ASSERT_EQ(w->NextAlternative(), 3);
  newImage("Ride Varo_x.jpg", 9);
  // The additional folder's "_2" is another picture than the "_2" replaced
  // (Make Primary swapped the headshot folder's only): asked first.
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  EXPECT_EQ(readBytes(folder + "Ride Varo_2.jpg"), pictureBytes(9));
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(7));
  EXPECT_EQ(readBytes(folder + "Ride Varo_1.jpg"), pictureBytes(2));
  EXPECT_EQ(readBytes(extra + "/Ride Varo_2.jpg"), pictureBytes(9));
  EXPECT_EQ(messages().size(), 1);
  prompts.asked.clear();
  // Ctrl+Left in the list on a new name creates its primary, named ".jpg" in lower case.
  click("Bo.JPG");
  QTest::keyClick(w->FileListImages(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(readBytes(folder + "Bo.jpg"), pictureBytes(8));
  EXPECT_FALSE(QFileInfo::exists(folder + "Bo.JPG"));
  EXPECT_EQ(w->cbCopyImage()->text(), "<< Copy Image");
  EXPECT_TRUE(messages().isEmpty());

  // A missing extra folder is told (and skipped); a source gone behind the window's back is told.
  QDir(extra).removeRecursively();
  QFile::remove(source + "/Bo.JPG");
  QTest::keyClick(w->FileListImages(), Qt::Key_Left, Qt::ControlModifier);
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[0].startsWith("The folder for the additional copies is not there: " + extra));
  EXPECT_EQ(readBytes(folder + "Bo.jpg"), pictureBytes(8));
  EXPECT_TRUE(w->isEnabled());
}

// The picture of the source is never lost to "also copy to...": a source
// holding "P.jpg" (red) and "P_3.jpg" (blue) beside the headshots P, P_1 and
// P_2. The additional folder is refused when it is the source or the
// headshot folder, however the path reaches it; Copy All as Alternatives
// then gives each picture a name of its own and changes no file of the source.
TEST_F(Wizard, TheAdditionalFolderIsNeverTheSourceOrTheHeadshotFolder) {
  put("P.jpg", 1);
  put("P_1.jpg", 2);
  put("P_2.jpg", 3);
  newImage("P.jpg", 4);    // red
  newImage("P_3.jpg", 5);  // blue
  QDir().mkpath(user.path() + "sub");
  ASSERT_TRUE(QFile::link(source, user.path() + "sourcelink"));
  const auto sourceBefore = folderSnapshot(source), headshotsBefore = folderSnapshot(folder);
  open();
  // Ticked as a screen reader ticks it, which the picker follows as a click does.
  const auto tick = [&] {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w->checkAlsoCopyTo());
    ASSERT_NE(box, nullptr);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  };
  const auto refusedAsExtra = [&](const QString& picked) {
    prompts.asked.clear();
    prompts.answer(picked);
    tick();
    EXPECT_EQ(messages().size(), 1) << picked.toStdString();
    EXPECT_TRUE(messages().value(0).startsWith("The folder for the additional copies cannot be the source folder or "
                                               "the headshot folder"))
        << messages().value(0).toStdString();
    EXPECT_FALSE(w->checkAlsoCopyTo()->isChecked()) << picked.toStdString();
    EXPECT_EQ(w->textCopyFolder()->text(), "") << picked.toStdString();
  };
  refusedAsExtra(source);

  prompts.asked.clear();
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(tools->cbCopyAllAlternative(), Qt::LeftButton);
  EXPECT_EQ(folderSnapshot(source), sourceBefore);
  auto expected = headshotsBefore;
  expected.insert("P_3.jpg", sourceBefore.value("P.jpg"));
  expected.insert("P_4.jpg", sourceBefore.value("P_3.jpg"));
  EXPECT_EQ(folderSnapshot(folder), expected);

  for (const QString& picked : {source + "/", user.path() + "sub/../new", user.path() + "sourcelink", folder,
                                folder.chopped(1), folder + "."})
    refusedAsExtra(picked);
  EXPECT_EQ(ini("AdditionalCopyFolder"), "<none>");

  // A folder stored by an earlier session, or one that became the source
  // later, makes no copy at all: every copy is refused and said so once.
  const QString extra = user.path() + "upload";
  QDir().mkpath(extra);
  writeBytes(extra + "/Q.jpg", pictureBytes(6));
  prompts.asked.clear();
  prompts.answer(extra);
  tick();
  ASSERT_TRUE(w->checkAlsoCopyTo()->isChecked());
  EXPECT_EQ(w->textCopyFolder()->text(), extra);
  prompts.answer(extra);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  ASSERT_EQ(w->SourcePath(), extra);
  const auto extraBefore = folderSnapshot(extra), headshotsNow = folderSnapshot(folder);
  prompts.asked.clear();
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(tools->cbCopyAllAlternative(), Qt::LeftButton);
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].endsWith("1 image could not be copied:\r\nQ.jpg: The folder for the additional copies "
                                     "cannot be the source folder or the headshot folder."))
      << messages()[1].toStdString();
  EXPECT_EQ(folderSnapshot(extra), extraBefore);
  EXPECT_EQ(folderSnapshot(folder), headshotsNow);
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An alternative takes a number that is free in the headshot folder and in
// the additional folder; a different file of the additional folder is
// replaced only when the user says so, an identical one without a question.
TEST_F(Wizard, NoCopyOverwritesAFileOfTheAdditionalFolderUnasked) {
  const QString extra = user.path() + "upload";
  QDir().mkpath(extra);
  writeBytes(extra + "/P.jpg", pictureBytes(8));
  writeBytes(extra + "/P_1.jpg", pictureBytes(9));  // an upload waiting, of another picture
  ini("AdditionalCopyFolder", extra);
  ini("CheckAlsoCopy", "1");
  put("P.jpg", 1);
  newImage("P_new.jpg", 4);
  open();
  ASSERT_TRUE(w->checkAlsoCopyTo()->isChecked());
  click("P_new.jpg");
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_EQ(files(), QStringList({"P.jpg", "P_2.jpg"}));
  EXPECT_EQ(readBytes(folder + "P_2.jpg"), pictureBytes(4));
  EXPECT_EQ(readBytes(extra + "/P_2.jpg"), pictureBytes(4));
  EXPECT_EQ(readBytes(extra + "/P_1.jpg"), pictureBytes(9));
  EXPECT_EQ(w->NextAlternative(), 3);
  EXPECT_TRUE(messages().isEmpty());

  // Replace Image: the additional folder's "P.jpg" differs; No keeps it.
  const QString question = "This file exists already and holds another picture: " + extra + "/P.jpg\r\nReplace it?";
  click("P_new.jpg");
  prompts.button(MsgResult::No);
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({question}));
  EXPECT_EQ(readBytes(folder + "P.jpg"), pictureBytes(4));
  EXPECT_EQ(readBytes(extra + "/P.jpg"), pictureBytes(8));
  prompts.asked.clear();
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({question}));
  EXPECT_EQ(readBytes(extra + "/P.jpg"), pictureBytes(4));
  prompts.asked.clear();
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  EXPECT_TRUE(messages().isEmpty());
  // The copy of the headshot being replaced is replaced with it, unasked.
  newImage("P_new.jpg", 6);
  click("P_new.jpg");
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(readBytes(folder + "P.jpg"), pictureBytes(6));
  EXPECT_EQ(readBytes(extra + "/P.jpg"), pictureBytes(6));
}

// "<< Copy Image" and "<< Replace Image" write only over what the window
// showed: a headshot stored under the shown name since (a download, Remove
// Duplicates moving a unique alternative down) is replaced only on Yes to a
// question that names it; No leaves it and shows it.
TEST_F(Wizard, ACopyNeverOverwritesAHeadshotStoredSinceItWasShown) {
  struct Case {
    const char* name;
    std::function<void()> shown;      // what the user looks at before the copy
    std::function<void()> meanwhile;  // what reaches the headshot folder meanwhile
    QString target;                   // the file the copy writes
    QString question;                 // "" when none is asked
  };
  const QString stored = user.path() + "picked.jpg";
  writeBytes(stored, pictureBytes(7));
  const std::vector<Case> cases = {
      {"a download stores the free name", [] {},
       [&] { EXPECT_EQ(StoreImageFile(stored, "Ann Lee", folder), folder + "Ann Lee.jpg"); }, "Ann Lee.jpg",
       "This file was stored after the window showed its name as free: "},
      {"Remove Duplicates moves a unique alternative into the shown one",
       [&] {
         put("Ann Lee.jpg", 1);
         put("Ann Lee_1.jpg", 1);  // the primary's duplicate, shown
         put("Ann Lee_2.jpg", 7);  // unique: moved down to "_1"
       },
       [] { EXPECT_EQ(RemoveDuplicateHeadshots(HeadshotFolder).deleted, 1); }, "Ann Lee_1.jpg",
       "This file has changed since the window showed it: "},
      {"nothing happens", [&] { put("Ann Lee.jpg", 1); }, [] {}, "Ann Lee.jpg", ""},
  };
  newImage("Ann Lee_new.jpg", 4);
  for (const Case& c : cases) {
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
      SCOPED_TRACE(std::string(c.name) + (answer == MsgResult::Yes ? ", Yes" : ", No"));
      for (const QString& name : files()) QFile::remove(folder + name);
      c.shown();
      open();
      click("Ann Lee_new.jpg");
      if (c.target.endsWith("_1.jpg")) clickLeft();
      c.meanwhile();
      const QByteArray before = readBytes(folder + c.target);
      prompts.asked.clear();
      prompts.button(answer);
      QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
      if (c.question.isEmpty()) {
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(readBytes(folder + c.target), pictureBytes(4));
      } else {
        EXPECT_EQ(messages(), QStringList({c.question + folder + c.target + "\r\nReplace it?"}));
        EXPECT_EQ(readBytes(folder + c.target), answer == MsgResult::Yes ? pictureBytes(4) : before);
        // The window shows what the name holds now, so a second press asks no more.
        prompts.asked.clear();
        if (answer == MsgResult::No) {
          EXPECT_EQ(w->cbCopyImage()->text(), "<< Replace Image");
          QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
          EXPECT_TRUE(messages().isEmpty());
          EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(4));
        }
      }
      prompts.script.clear();
      delete CompareWindow();
    }
  }
}

// "also copy to..." ticked while its folder is gone (a removed stick): the
// first copy says so, the copies go into the headshot folder only, and no
// more is said until the folder has been back and gone again. A file picked
// as the folder is refused.
TEST_F(Wizard, AGoneAdditionalFolderIsToldOnce) {
  const QString extra = user.path() + "stick";
  QDir().mkpath(extra);
  ini("AdditionalCopyFolder", extra);
  ini("CheckAlsoCopy", "1");
  newImage("Ann_new.jpg", 4);
  newImage("Bo_new.jpg", 5);
  open();
  ASSERT_TRUE(w->checkAlsoCopyTo()->isChecked());
  ASSERT_TRUE(QDir(extra).removeRecursively());
  const QString told = "The folder for the additional copies is not there: " + extra +
                       "\r\nImages are copied into the headshot folder only until it is back or another folder is chosen.";
  click("Ann_new.jpg");
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  click("Bo_new.jpg");
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  click("Bo_new.jpg");
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({told}));
  EXPECT_EQ(files(), QStringList({"Ann.jpg", "Bo.jpg", "Bo_1.jpg"}));
  EXPECT_FALSE(QFileInfo::exists(extra));
  // Back, the copies go there again; gone again, that is said again.
  QDir().mkpath(extra);
  click("Ann_new.jpg");
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo(extra + "/Ann_1.jpg").isFile());
  ASSERT_TRUE(QDir(extra).removeRecursively());
  prompts.asked.clear();
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({told}));
  // What is picked in its place is an existing folder: a file is none.
  const QString file = user.path() + "notes.txt";
  writeBytes(file, "notes");
  prompts.asked.clear();
  prompts.answer(file);
  QTest::mouseClick(w->textCopyFolder(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({"This is no folder: " + file}));
  EXPECT_EQ(w->textCopyFolder()->text(), extra);
  EXPECT_EQ(ini("AdditionalCopyFolder"), extra);
}

// "<< Copy Image" can be used exactly while a picture is shown: not at
// opening, not after a new source folder with nothing shown, not after a
// source that is no picture.
TEST_F(Wizard, CopyImageIsOnOnlyWhileAPictureShows) {
  newImage("Ann.jpg");
  const QString other = user.path() + "other";
  QDir().mkpath(other);
  writeBytes(other + "/Bo.jpg", pictureBytes(2));
  writeBytes(other + "/Cy.jpg", "no picture");
  open();
  EXPECT_EQ(w->labelImageCount()->text(), "1 Image");
  const auto consistent = [&](const char* step) {
    EXPECT_EQ(w->cbCopyImage()->isEnabled(), !w->picNew()->pixmap().isNull()) << step;
  };
  EXPECT_FALSE(w->cbCopyImage()->isEnabled());
  prompts.answer(other);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  EXPECT_EQ(w->labelImageCount()->text(), "2 Images");
  EXPECT_FALSE(w->cbCopyImage()->isEnabled());
  click("Bo.jpg");
  EXPECT_TRUE(w->cbCopyImage()->isEnabled());
  click("Cy.jpg");
  consistent("no picture");
  // The image last clicked is shown again from its own folder.
  click("Bo.jpg");
  prompts.answer(source);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  consistent("new source, Bo still shown");
}

TEST_F(Wizard, CopyAlternativeNumbers) {
  WizardFolders f{source, QString(), false};
  newImage("Ride Varo.jpg", 4);
  EXPECT_EQ(CopyAlternative(f, "Ride Varo.jpg", "Ride Varo.jpg"), 0);
  put("Ride Varo_1.jpg", 2);
  put("Ride Varo_2.jpg", 3);
  EXPECT_EQ(CopyAlternative(f, "Ride Varo.jpg", "Ride Varo.jpg"), 3);
  EXPECT_EQ(readBytes(folder + "Ride Varo_3.jpg"), pictureBytes(4));
  EXPECT_THROW(CopyAlternative(f, "Bo.jpg", "Bo.jpg"), FileError);
  EXPECT_FALSE(QFileInfo::exists(folder + "Bo.jpg"));
}

// The headshot folder is never the source of new images: not from the last
// session's setting, not from the folder picker, nor a folder inside it or a
// link to it; so the batch tools never delete or copy its own images, also
// when the headshot folder setting comes to name the source while they are open.
TEST_F(Wizard, TheHeadshotFolderIsNeverTheSource) {
  put("Ann Lee.jpg", 1);
  put("Bo Vuzu.jpg", 2);
  put("Bo Vuzu_1.jpg", 3);
  const auto before = folderSnapshot(folder);
  ini("LastFolder", folder.chopped(1));
  w = ShowHeadshotWizard(nullptr);
  EXPECT_EQ(w->SourcePath(), "");
  EXPECT_EQ(w->FileListImages()->count(), 0);
  EXPECT_FALSE(w->cbMore()->isEnabled());

  newImage("Cy.jpg");
  prompts.answer(source);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  ASSERT_EQ(w->SourcePath(), source);
  QDir().mkpath(folder + "inner");
  ASSERT_TRUE(QFile::link(folder.chopped(1), user.path() + "link"));
  for (const QString& refused : {folder, folder + "inner", user.path() + "link", user.path() + "link/inner/"}) {
    prompts.asked.clear();
    prompts.answer(refused);
    QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList({HeadshotFolderAsSourceText()})) << refused.toStdString();
    EXPECT_EQ(w->SourcePath(), source) << refused.toStdString();
    EXPECT_EQ(w->FileListImages()->count(), 1);
  }
  EXPECT_EQ(folderSnapshot(folder), before);

  // The tools are open on the source when the headshot folder setting is
  // changed to that folder: every tool refuses, nothing is asked or changed.
  writeBytes(source + "/Cy_1.jpg", readBytes(source + "/Cy.jpg"));
  w->UpdateSourceImageList();
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(tools->isVisible());
  HeadshotFolder = source + "/";
  const auto sourceBefore = folderSnapshot(source);
  for (QPushButton* b : {tools->cbRemoveIdenticals(), tools->cbRemoveTrailingSpaces(), tools->cbRenameAlternatives(),
                         tools->cbRenameAliase(), tools->cbCopyAllAlternative(), tools->cbCopyWhereNone()}) {
    prompts.asked.clear();
    prompts.button(MsgResult::Yes);
    ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1u) << b->text().toStdString();
    EXPECT_EQ(prompts.asked[0].text, HeadshotFolderAsSourceText()) << b->text().toStdString();
    EXPECT_EQ(prompts.asked[0].title, "Tools");
    prompts.script.clear();
  }
  EXPECT_EQ(folderSnapshot(source), sourceBefore);
  EXPECT_EQ(folderSnapshot(folder), before);
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tools work on the folder the wizard shows: a source chosen while they
// are open is followed (More brings the same window up), their questions name
// that folder, and the folder shown before is left as it was.
TEST_F(Wizard, TheToolsFollowTheSourceTheWizardShows) {
  const QString a = source, b = user.path() + "other";
  QDir().mkpath(b);
  put("Kristin Kreuk.jpg", 3);
  newImage("Sarah Mahoney1.jpg", 1);
  newImage("Kristin Kreuk.jpg", 3);
  writeBytes(b + "/Jensen Ackles1.jpg", pictureBytes(4));
  writeBytes(b + "/Kristin Kreuk.jpg", pictureBytes(3));
  open();
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(tools->isVisible());
  EXPECT_EQ(tools->SourcePath(), a);

  prompts.answer(b);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  ASSERT_EQ(w->SourcePath(), b);
  EXPECT_EQ(tools->SourcePath(), b);
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  ASSERT_EQ(ComparerToolsWindow(), tools);

  const auto aBefore = folderSnapshot(a), headshotsBefore = folderSnapshot(folder);
  prompts.asked.clear();
  QTest::mouseClick(tools->cbRenameAlternatives(), Qt::LeftButton);
  EXPECT_EQ(SourceImages(b), QStringList({"Jensen Ackles_1.jpg", "Kristin Kreuk.jpg"}));
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(tools->cbRemoveIdenticals(), Qt::LeftButton);
  EXPECT_EQ(SourceImages(b), QStringList({"Jensen Ackles_1.jpg"}));
  EXPECT_EQ(w->labelImageCount()->text(), "1 Image");
  EXPECT_EQ(w->FileListImages()->item(0)->text(), "Jensen Ackles_1.jpg");
  EXPECT_EQ(messages(), QStringList({"This will delete all files in the source path which have an identical file in "
                                     "Headshot folder!\r\nSource folder: " + b + "\r\nProceed?"}));
  EXPECT_EQ(folderSnapshot(a), aBefore);
  EXPECT_EQ(folderSnapshot(folder), headshotsBefore);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(tools->isEnabled());

  // The copy questions name the folder too; No copies nothing, nor does a
  // question closed without an answer (its close box, the program ending).
  for (QPushButton* copy : {tools->cbCopyAllAlternative(), tools->cbCopyWhereNone()})
    for (const MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
      prompts.asked.clear();
      prompts.button(answer);
      QTest::mouseClick(copy, Qt::LeftButton);
      ASSERT_EQ(messages().size(), 1);
      EXPECT_TRUE(messages()[0].contains("\r\nSource folder: " + b)) << messages()[0].toStdString();
    }
  EXPECT_EQ(folderSnapshot(folder), headshotsBefore);
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A source that does not load as a picture shows nothing and offers no copy;
// nothing that is no picture reaches the headshot folder, by the copy
// buttons, Ctrl+Left or Copy All as Alternatives.
TEST_F(Wizard, ASourceThatIsNoPictureIsNeverCopied) {
  put("Ride Varo.jpg", 1);
  newImage("Ride Varo.jpg", 5);
  writeBytes(source + "/Ride Varo_bad.jpg", "plain text, no picture");
  open();
  click("Ride Varo.jpg");
  ASSERT_FALSE(w->picNew()->pixmap().isNull());
  click("Ride Varo_bad.jpg");
  EXPECT_EQ(messages().size(), 1);
  EXPECT_TRUE(w->picNew()->pixmap().isNull());
  EXPECT_TRUE(w->picExisting()->pixmap().isNull());
  EXPECT_EQ(w->labelImageSizeNew()->text(), "");
  EXPECT_FALSE(w->cbCopyImage()->isEnabled());
  EXPECT_FALSE(w->cbCopyAlternative()->isEnabled());
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  QTest::keyClick(w->FileListImages(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(files(), QStringList({"Ride Varo.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(1));

  // The keyboard moves the shown image with the selection.
  QTest::keyClick(w->FileListImages(), Qt::Key_Up);
  EXPECT_FALSE(w->picNew()->pixmap().isNull());
  EXPECT_TRUE(w->cbCopyImage()->isEnabled());
  prompts.asked.clear();
  QTest::keyClick(w->FileListImages(), Qt::Key_Down);
  EXPECT_EQ(messages().size(), 1);
  QTest::keyClick(w->FileListImages(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(1));

  prompts.asked.clear();
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(tools->cbCopyAllAlternative(), Qt::LeftButton);
  EXPECT_EQ(files(), QStringList({"Ride Varo.jpg", "Ride Varo_1.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ride Varo_1.jpg"), pictureBytes(5));
  ASSERT_EQ(messages().size(), 2);
  EXPECT_TRUE(messages()[1].startsWith("Finished copying images\r\n\r\n1 image could not be copied:\r\n"
                                       "Ride Varo_bad.jpg: This file is no picture: "))
      << messages()[1].toStdString();
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A source image whose headshot name would be empty or hidden ("_new.jpg"
// and " _x.jpg" belong to ".jpg" and " .jpg") is shown but never copied: the
// copy commands, Ctrl+Left and Copy All refuse it with the drop box's text
// and the headshot folder, its hidden files included, stays as it was.
TEST_F(Wizard, ANameThatWouldBeHiddenIsNeverWritten) {
  put("Ride Varo.jpg", 1);
  writeBytes(folder + "_1.jpg", pictureBytes(2));  // a stray file, as the fault wrote alternatives
  const auto before = folderSnapshot(folder);
  const struct {
    const char* source;
    const char* headshot;
  } cases[] = {{"_new.jpg", ".jpg"}, {" _x.jpg", " .jpg"}, {"_.jpg", ".jpg"}};
  for (const auto& c : cases) newImage(c.source, 6);
  open();
  for (const auto& c : cases) {
    prompts.asked.clear();
    click(c.source);
    EXPECT_FALSE(w->picNew()->pixmap().isNull()) << c.source;
    EXPECT_TRUE(w->picExisting()->pixmap().isNull()) << c.source;
    EXPECT_FALSE(w->cbCopyAlternative()->isEnabled()) << c.source;
    clickLeft();
    EXPECT_FALSE(w->cbMakePrimary()->isEnabled()) << c.source;
    QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
    QTest::keyClick(w->FileListImages(), Qt::Key_Left, Qt::ControlModifier);
    const QString refusal = QString("This name cannot be a file name: ") + c.headshot;
    EXPECT_EQ(messages(), QStringList({refusal, refusal})) << c.source;
    EXPECT_EQ(folderSnapshot(folder), before) << c.source;
  }
  EXPECT_THROW(CopyAlternative({source, QString(), false}, ".jpg", "_new.jpg"), FileError);
  EXPECT_THROW(CopyIntoHeadshots({source, QString(), false}, "_new.jpg", folder + " .jpg"), FileError);

  prompts.asked.clear();
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  prompts.button(MsgResult::Yes);
  QTest::mouseClick(tools->cbCopyAllAlternative(), Qt::LeftButton);
  EXPECT_EQ(messages().mid(1), QStringList({"Finished copying images\r\n\r\n3 images could not be copied:\r\n"
                                            " _x.jpg: This name cannot be a file name:  .jpg\r\n"
                                            "_.jpg: This name cannot be a file name: .jpg\r\n"
                                            "_new.jpg: This name cannot be a file name: .jpg"}));
  EXPECT_EQ(folderSnapshot(folder), before);
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The wizard and its tools show every control whole at their own size.
TEST_F(Wizard, TheWindowsLayOutAtTheirSize) {
  put("Ride Varo.jpg", 1);
  newImage("Ride Varo_2.jpg");
  open();
  EXPECT_EQ(LayoutFaults(w), QStringList());
  click("Ride Varo_2.jpg");
  EXPECT_EQ(LayoutFaults(w), QStringList());
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  frmComparerTools* tools = ComparerToolsWindow();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(LayoutFaults(tools), QStringList());
  tools->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A source's name matches the stored headshot's without regard to letter
// case or the Unicode form of its accents, and copies keep the stored name.
TEST_F(Wizard, SourceNamesMatchTheStoredHeadshotsName) {
  const QString composed = QString::fromUtf8("Zo\u00eb Varo.jpg");
  const QString decomposed = composed.normalized(QString::NormalizationForm_D);
  ASSERT_NE(composed, decomposed);
  put("Tom Hanks.jpg", 1);
  put(composed, 2);
  newImage("tom hanks.jpg", 5);
  newImage("TOM HANKS_2.jpg", 6);
  newImage(decomposed, 7);
  open();
  click("tom hanks.jpg");
  EXPECT_EQ(w->HeadshotName(), "Tom Hanks.jpg");
  EXPECT_EQ(w->cbCopyImage()->text(), "<< Replace Image");
  QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
  click("TOM HANKS_2.jpg");
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  click(decomposed);
  EXPECT_FALSE(w->picExisting()->pixmap().isNull());
  QTest::mouseClick(w->cbCopyAlternative(), Qt::LeftButton);
  EXPECT_EQ(files(), QStringList({"Tom Hanks.jpg", "Tom Hanks_1.jpg", composed, composed.chopped(4) + "_1.jpg"}));
  EXPECT_EQ(readBytes(folder + "Tom Hanks.jpg"), pictureBytes(5));
  EXPECT_EQ(readBytes(folder + "Tom Hanks_1.jpg"), pictureBytes(6));
  EXPECT_EQ(readBytes(folder + composed.chopped(4) + "_1.jpg"), pictureBytes(7));
}

// A copy that fails while writing (here at the process's file size limit)
// leaves the headshot it was to replace as it was, and no partial file.
TEST_F(Wizard, AFailedCopyKeepsTheExistingHeadshot) {
  put("Ride Varo.jpg", 1);
  writeBytes(source + "/Big.jpg", QByteArray(256 * 1024, 'b'));
  FileSizeLimit limit(64 * 1024);
  ASSERT_TRUE(limit.active());
  bool threw = false;
  try {
    CopyIntoHeadshots({source, QString(), false}, "Big.jpg", folder + "Ride Varo.jpg");
  } catch (const FileError&) {
    threw = true;
  }
  limit.release();
  EXPECT_TRUE(threw);
  EXPECT_EQ(readBytes(folder + "Ride Varo.jpg"), pictureBytes(1));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"Ride Varo.jpg"}));
}

TEST_F(Wizard, DeleteSelectsTheEntryAtTheFirstDeletedPosition) {
  for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) newImage(n);
  ini("AskOnDelete", "0");
  open();
  QListWidget* list = w->FileListImages();
  click("b.jpg");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(2)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualItemRect(list->item(4)).center());
  ASSERT_EQ(list->selectedItems().size(), 3);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(SourceImages(source), QStringList({"a.jpg", "d.jpg"}));
  EXPECT_EQ(list->currentItem()->text(), "d.jpg");
  EXPECT_TRUE(list->currentItem()->isSelected());
  EXPECT_EQ(w->labelImageCount()->text(), "2 Images");
}

TEST_F(Wizard, SettingsAtOpeningAndClosing) {
  w = ShowHeadshotWizard(nullptr);
  EXPECT_EQ(ini("AskOnDelete"), "-1");
  EXPECT_FALSE(w->cbCopyImage()->isEnabled());  // no source folder yet
  EXPECT_TRUE(w->cbSetSourcePath()->isEnabled());
  prompts.answer(source);
  QTest::mouseClick(w->cbSetSourcePath(), Qt::LeftButton);
  EXPECT_TRUE(w->cbReload()->isEnabled());
  EXPECT_EQ(w->labelImageCount()->text(), "0 Images");
  w->checkNoResizeLeft()->setChecked(false);
  QTest::mouseClick(w->cbExit(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CompareWindow(), nullptr);
  EXPECT_EQ(ini("NoResizeImageLeft"), "0");
  EXPECT_EQ(ini("NoResizeImageRight"), "1");
  EXPECT_EQ(ini("LastFolder"), source);
  EXPECT_EQ(ini("CheckAlsoCopy"), "0");

  // A stored tick whose folder is gone opens the folder picker; Cancel unticks.
  ini("CheckAlsoCopy", "1");
  ini("AdditionalCopyFolder", user.path() + "gone");
  prompts.asked.clear();
  prompts.cancel();
  w = ShowHeadshotWizard(nullptr);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::ChooseFolder);
  EXPECT_EQ(prompts.asked[0].text, "Also copy images to following folder");
  EXPECT_TRUE(w->checkAlsoCopyTo()->isChecked());  // a set but missing folder keeps the tick
}

TEST_F(Wizard, TheEditorGetsThePathAsItsOneArgument) {
  const QString script = user.path() + "editor.sh";
  const QString record = user.path() + "args.txt";
  writeBytes(script, ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\n").toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  newImage("Ride \"Red\" Varo.jpg");
  open();
  click("Ride \"Red\" Varo.jpg");
  prompts.cancel().cancel();
  QTest::mouseClick(w->cbEditImage(), Qt::LeftButton);
  QTest::mouseClick(w->cbEditImage(), Qt::LeftButton);
  EXPECT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::OpenFile);
  EXPECT_EQ(prompts.asked[0].choices, QStringList({"Applications (*)"}));
  EXPECT_EQ(ini("ImageEditor"), "");

  prompts.answer(script);
  QTest::mouseClick(w->cbEditImage(), Qt::LeftButton);
  EXPECT_EQ(w->labelEditorName()->text(), "editor.sh");
  EXPECT_EQ(ini("ImageEditor"), script);
  for (int i = 0; i < 100 && !QFileInfo::exists(record); ++i) QTest::qWait(20);
  QTest::qWait(50);
  EXPECT_EQ(QString::fromUtf8(readBytes(record)), source + "/Ride \"Red\" Varo.jpg\n");

  QTest::mouseClick(w->cbOpenImage(), Qt::LeftButton);
  ASSERT_EQ(prompts.opened.size(), 1u);
  EXPECT_EQ(prompts.opened[0], source + "/Ride \"Red\" Varo.jpg");
}

struct DropBox : Wizard {
  void drop(frmDropBox* box, QMimeData* data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
    QCoreApplication::processEvents();
    delete data;
  }
  QMimeData* text(const QString& t) {
    auto* d = new QMimeData;
    d->setText(t);
    return d;
  }
};

TEST_F(DropBox, DropsLandInTheSourceFolderUnderTheCommonName) {
  alias("Ride Varo", "Zozo M. Vuzu");
  server.set("/pics/Ride%20Varo.jpg", pictureBytes(3));
  open();
  QTest::mouseClick(w->cbDropBox(), Qt::LeftButton);
  frmDropBox* box = w->dropBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);

  prompts.answer("Ride Varo");
  drop(box, text(server.url("/pics/Ride Varo.jpg")));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Please enter name of person");
  EXPECT_EQ(prompts.asked[0].title, "CreditName");
  EXPECT_EQ(prompts.asked[0].defaultValue, "Ride Varo");
  EXPECT_EQ(SourceImages(source), QStringList({"Zozo M. Vuzu.jpg"}));
  EXPECT_EQ(w->labelImageCount()->text(), "1 Image");

  // A file: its copy as the first free alternative.
  const QString local = user.path() + "Ride Varo.JPG";
  writeBytes(local, pictureBytes(4));
  auto* files = new QMimeData;
  files->setUrls({QUrl::fromLocalFile(local)});
  prompts.answer("Ride Varo");
  drop(box, files);
  EXPECT_EQ(prompts.asked.back().defaultValue, "Ride Varo");
  EXPECT_EQ(SourceImages(source), QStringList({"Zozo M. Vuzu.jpg", "Zozo M. Vuzu_1.jpg"}));
  EXPECT_EQ(w->labelImageCount()->text(), "2 Images");

  // A 404 adds nothing.
  prompts.answer("Bo");
  drop(box, text(server.url("/pics/none.jpg")));
  EXPECT_EQ(w->labelImageCount()->text(), "2 Images");

  // Closing the wizard closes the drop box.
  QTest::mouseClick(w->cbExit(), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CompareWindow(), nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<frmDropBox*>(top) && top->isVisible());
}

// A drop while the first drop's fetch waits asks nothing and fetches nothing;
// the first lands as it would alone, and the box then takes the next drop.
TEST_F(DropBox, ASecondDropWhileAFetchWaitsIsRefused) {
  server.set("/pics/Ann.jpg", pictureBytes(3));
  server.set("/pics/Bo.jpg", pictureBytes(4));
  open();
  QTest::mouseClick(w->cbDropBox(), Qt::LeftButton);
  frmDropBox* box = w->dropBox();
  ASSERT_NE(box, nullptr);
  prompts.answer("Ann");
  prompts.answer("Bo");
  server.onRequest(1, [&](const TestHttpServer::Request&) { drop(box, text(server.url("/pics/Bo.jpg"))); });
  drop(box, text(server.url("/pics/Ann.jpg")));
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(paths(), QStringList({"/pics/Ann.jpg"}));
  EXPECT_EQ(SourceImages(source), QStringList({"Ann.jpg"}));
  drop(box, text(server.url("/pics/Bo.jpg")));
  EXPECT_EQ(SourceImages(source), QStringList({"Ann.jpg", "Bo.jpg"}));
}

// A drop that stores nothing says why, and leaves no file: an address that
// answers 404 or 500 or with a page, a file that is gone, a name that
// cleaning leaves empty or hidden.
TEST_F(DropBox, ADropThatStoresNothingSaysWhy) {
  server.set("/pics/page.jpg", "<html><body>Not here</body></html>");
  server.set("/pics/error.jpg", "oops", 500);
  server.set("/pics/ok.jpg", pictureBytes(3));
  open();
  QTest::mouseClick(w->cbDropBox(), Qt::LeftButton);
  frmDropBox* box = w->dropBox();
  ASSERT_NE(box, nullptr);
  const struct {
    QString source;
    const char* name;
  } cases[] = {{server.url("/pics/none.jpg"), "Ann"},  {server.url("/pics/error.jpg"), "Ann"},
               {server.url("/pics/page.jpg"), "Ann"},  {user.path() + "gone.jpg", "Ann"},
               {server.url("/pics/ok.jpg"), "../../../etc/x"}, {server.url("/pics/ok.jpg"), "?*"}};
  for (const auto& c : cases) {
    prompts.asked.clear();
    prompts.answer(c.name);
    drop(box, text(c.source));
    EXPECT_EQ(messages().size(), 1) << c.source.toStdString() << " " << c.name;
    EXPECT_TRUE(QDir(source).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
  }
  EXPECT_EQ(w->labelImageCount()->text(), "0 Images");
}

TEST_F(DropBox, WithoutASourceFolderNothingIsStored) {
  server.set("/pics/a.jpg", pictureBytes(3));
  w = ShowHeadshotWizard(nullptr);
  frmDropBox box;
  prompts.answer("Ride Varo");
  drop(&box, text(server.url("/pics/a.jpg")));
  EXPECT_EQ(messages(), QStringList({"Please set source path to download the headshot into"}));
  // Another drop type drops nothing.
  box.setDropType(1);
  prompts.asked.clear();
  drop(&box, text(server.url("/pics/a.jpg")));
  EXPECT_TRUE(prompts.asked.empty());
}

// Tools > "Headshot Import Wizard..." in the assembled main window: one
// wizard, owned by the main window, brought to the front when open.
TEST_F(Wizard, TheToolsMenuOpensOneWizard) {
  TrovalanWindow window;
  window.shutdownOnClose = false;
  window.show();
  window.menuItem("mHeadshotImport")->trigger();
  frmCompare* first = CompareWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->parentWidget(), &window);
  EXPECT_TRUE(window.isEnabled());
  window.menuItem("mHeadshotImport")->trigger();
  EXPECT_EQ(CompareWindow(), first);
  first->close();
}

// A file of the additional folder that is a link (to another headshot, to a
// source picture, to the very picture being copied) is no copy there: the
// user is asked, and Yes replaces the link by the copy; what it led to stays.
TEST_F(Wizard, TheAdditionalFolderReplacesALinkAndNeverWritesThroughIt) {
  const QString extra = user.path() + "upload";
  QDir().mkpath(extra);
  ini("AdditionalCopyFolder", extra);
  ini("CheckAlsoCopy", "1");
  put("Q.jpg", 2);
  newImage("other.jpg", 3);
  struct Case {
    const char* person;
    QString linkTo;
  };
  const Case cases[] = {{"P", folder + "Q.jpg"},                 // another headshot
                        {"R", source + "/other.jpg"},            // a source picture
                        {"S", source + "/S_new.jpg"}};           // the picture copied now: the same bytes
  for (const Case& k : cases) {
    newImage(QString(k.person) + "_new.jpg", 4);
    QFile::link(k.linkTo, extra + "/" + k.person + ".jpg");
  }
  const QByteArray q = readBytes(folder + "Q.jpg"), other = readBytes(source + "/other.jpg");
  open();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.person);
    const QString copy = extra + "/" + k.person + ".jpg";
    prompts.asked.clear();
    prompts.button(MsgResult::Yes);
    click(QString(k.person) + "_new.jpg");
    QTest::mouseClick(w->cbCopyImage(), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList({"This file exists already and holds another picture: " + copy +
                                       "\r\nReplace it?"}));
    EXPECT_EQ(readBytes(folder + k.person + ".jpg"), pictureBytes(4));
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(readBytes(copy), pictureBytes(4));
  }
  EXPECT_EQ(readBytes(folder + "Q.jpg"), q);
  EXPECT_EQ(readBytes(source + "/other.jpg"), other);
  EXPECT_EQ(readBytes(source + "/S_new.jpg"), pictureBytes(4));
}

}  // namespace
