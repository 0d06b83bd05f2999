// The skin editor window as the user works it: the skin list, the unsaved
// changes question, new and removed skins, images, the tag catalogue and the
// caret's tag, colours and the stored window size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "platform/Prompts.h"
#include "skins/SkinFiles.h"
#include "shell/SaveQuestion.h"
#include "skins/frmEditSkin.h"
#include "support/TestSupport.h"

namespace {

// Gives a test its own user data, scripted answers to prompts and an empty CurrentSkin, and puts
// the old CurrentSkin back at the end. Declare it before any frmEditSkin, so that the window is
// destroyed first, while the folder and the prompts still exist.
struct Fixture {
  TempUserData user;
  ScriptedPrompts prompts;
  // Must stay below prompts, since it is built from a reference to it: members are built in this
  // order and destroyed in reverse.
  ScriptedPrompts::Scope scope{prompts};
  // Copied by the member initialiser, which runs before the constructor's body clears the global.
  QString oldSkin = CurrentSkin;
  Fixture() { CurrentSkin.clear(); }
  ~Fixture() { CurrentSkin = oldSkin; }

  // Writes one skin folder and returns its path with a slash at the end, so callers append
  // "Skin.html" or "Images/" directly. It sets up the disk alone; a test sets CurrentSkin itself,
  // before it builds the window.
  QString skin(const QString& name, const QByteArray& bytes, const QString& file = "Skin.html") {
    const QString folder = SkinsFolder() + name + "/";
    QDir().mkpath(folder + "Images");
    writeBytes(folder + file, bytes);
    return folder;
  }
  // Collects the texts of message boxes, leaving out other prompts such as those for a name or a
  // file. The list grows until prompts.asked is cleared, so tests that compare it whole clear it
  // between steps.
  QStringList messages() const {
    QStringList texts;
    for (const auto& r : prompts.asked)
      if (r.kind == PromptRequest::Message) texts << r.text;
    return texts;
  }
};

// Finds a top-level entry by its exact text, case included; null when there is none.
QTreeWidgetItem* entry(QTreeWidget* list, const QString& text) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text) return list->topLevelItem(i);
  return nullptr;
}
QStringList entries(QTreeWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(0);
  return texts;
}
// Sends real mouse events to the viewport, so the window's own handlers run as for a user. A
// failed ASSERT leaves this helper alone, and the calling test goes on.
void click(QTreeWidget* list, const QString& text, bool twice = false) {
  QTreeWidgetItem* item = entry(list, text);
  ASSERT_TRUE(item) << text.toStdString();
  // An item scrolled out of sight has a rectangle outside the viewport, and a click there would
  // miss it.
  list->scrollToItem(item);
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
// Puts the caret at pos with a click into the text, as the user does.
void clickCaret(SkinTextBox* box, int pos) {
  QTextCursor c(box->document());
  c.setPosition(pos);
  // The pixel to the right puts the point just past the caret's line, in the left half of the
  // character at pos, so the click resolves to pos and not to the position before it.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(c).center() + QPoint(1, 0));
  // Fails here when the click lands elsewhere, rather than in a later check that relies on the
  // caret.
  ASSERT_EQ(box->textCursor().position(), pos);
}
// Reads the character format stored in the document. Colours laid on by a QSyntaxHighlighter live
// in the block's layout and would not show up here.
QColor boxColourAt(SkinTextBox* box, int pos) {
  QTextCursor c(box->document());
  c.setPosition(pos + 1);  // the format of the character before the cursor
  return c.charFormat().foreground().color();
}
QString selected(SkinTextBox* box) { return box->textCursor().selectedText(); }

}  // namespace

TEST(frmEditSkin, OpensOnTheCurrentSkinColouredAndUnchanged) {
  Fixture f;
  const QString mine = f.skin("My Skin", "<DP NAME=\"TITLE\">\r\n<b>x</b>\r\n");
  writeBytes(mine + "Images/logo.JPG", "jpg");
  // The lower-case file name still makes this folder a skin, while "Plain" below has no skin file
  // and must stay out of the list.
  f.skin("Other", "<p/>", "skin.html");
  QDir().mkpath(SkinsFolder() + "Plain");
  CurrentSkin = "My Skin";
  {
    frmEditSkin w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Edit Skin");
    EXPECT_EQ(entries(w.ListSkins()), (QStringList{"My Skin", "Other"}));
    ASSERT_TRUE(w.ListSkins()->currentItem());
    EXPECT_TRUE(w.ListSkins()->currentItem()->isSelected());
    EXPECT_EQ(w.ListSkins()->currentItem()->text(0), "My Skin");
    // The box holds one "\n" where the file has "\r\n", so every caret position in these tests
    // counts a line break as one character.
    EXPECT_EQ(w.textSkin()->toPlainText(), "<DP NAME=\"TITLE\">\n<b>x</b>\n");
    EXPECT_FALSE(w.TextChanged());
    EXPECT_EQ(w.CurrentSkinFolder(), mine);
    // Offsets in the text: 0 is the "<" of the DP tag, 4 the "N" of NAME, 10 the "T" of the value
    // TITLE, and 18 the "<" of "<b>", after the ">" at 16 and the line break at 17.
    EXPECT_EQ(boxColourAt(w.textSkin(), 0), QColor(0, 128, 0));
    EXPECT_EQ(boxColourAt(w.textSkin(), 4), QColor(255, 0, 0));
    EXPECT_EQ(boxColourAt(w.textSkin(), 10), QColor(0, 0, 0));
    EXPECT_EQ(boxColourAt(w.textSkin(), 18), QColor(0, 0, 255));
    EXPECT_EQ(w.textSkin()->textCursor().position(), 0);
    ASSERT_EQ(w.listImages()->count(), 1);
    EXPECT_EQ(w.listImages()->item(0)->text(), "logo.JPG");
    EXPECT_EQ(w.tabSkin()->currentIndex(), 0);
    EXPECT_EQ(w.tabSkin()->tabText(1), "Preview");
    EXPECT_EQ(w.TabTags()->tabText(0), "Skin Tags");
    EXPECT_EQ(w.listTags()->topLevelItemCount(), 97);
    EXPECT_EQ(w.ListSkins()->headerItem()->text(0), "Available Skins");
  }
  CurrentSkin = "my skin";  // the name must match exactly
  frmEditSkin w;
  EXPECT_EQ(w.ListSkins()->selectedItems().size(), 0);
  EXPECT_EQ(w.textSkin()->toPlainText(), "");
  EXPECT_EQ(w.CurrentSkinFolder(), "");
  EXPECT_TRUE(f.messages().isEmpty());
}

TEST(frmEditSkin, UnsavedChangesAreAskedBeforeAnotherSkin) {
  // Each answer gets a new fixture and window, as Yes rewrites the file that the other two must
  // leave alone.
  for (const MsgResult answer : {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}) {
    SCOPED_TRACE(int(answer));
    Fixture f;
    const QString a = f.skin("A", "<p>a</p>");
    f.skin("B", "<p>b</p>");
    CurrentSkin = "A";
    frmEditSkin w;
    w.show();
    // The caret stands at 0 after loading, so the letter goes in front of the text.
    QTest::keyClicks(w.textSkin(), "Z");
    EXPECT_TRUE(w.TextChanged());
    // Replies are queued before the action that asks, because the question is put and answered
    // while the click is being handled.
    f.prompts.button(answer);
    click(w.ListSkins(), "B");
    ASSERT_EQ(f.messages(), QStringList{"There are unsaved changes! Save now?"});
    EXPECT_EQ(f.prompts.asked.at(0).title, "Save Changes?");
    EXPECT_EQ(f.prompts.asked.at(0).buttons, MsgButtons::YesNoCancel);
    // By the time of the question the click may have moved the list to B; after Cancel the list,
    // text and folder must all agree on A again.
    if (answer == MsgResult::Cancel) {
      EXPECT_EQ(w.textSkin()->toPlainText(), "Z<p>a</p>");
      EXPECT_TRUE(w.TextChanged());
      EXPECT_EQ(w.ListSkins()->currentItem()->text(0), "A");
      EXPECT_TRUE(w.ListSkins()->currentItem()->isSelected());
      EXPECT_EQ(w.CurrentSkinFolder(), a);
    } else {
      EXPECT_EQ(w.textSkin()->toPlainText(), "<p>b</p>");
      EXPECT_FALSE(w.TextChanged());
    }
    // Saving writes a UTF-8 byte order mark that the fixture's file lacks, so the mark also shows
    // whether a save took place. The typed letter must not be a hexadecimal digit: in "\xBFZ" the
    // escape ends at Z, but an A would be read as part of it.
    EXPECT_EQ(readBytes(a + "Skin.html"), answer == MsgResult::Yes ? QByteArray("\xEF\xBB\xBFZ<p>a</p>") : "<p>a</p>");
  }
}

TEST(frmEditSkin, NewAndClosingAskToo) {
  Fixture f;
  const QString a = f.skin("A", "<p>\r\na</p>");
  CurrentSkin = "A";
  frmEditSkin w;
  w.show();
  QTest::keyClicks(w.textSkin(), "Z");
  // No name is queued for New, since Cancel to the unsaved changes question has to stop it before
  // it asks for one.
  f.prompts.cancel();
  QTest::mouseClick(w.cbNew(), Qt::LeftButton);
  ASSERT_EQ(f.prompts.asked.size(), 1u);  // Cancel: no name is asked
  f.prompts.cancel();
  QTest::mouseClick(w.cbCancel(), Qt::LeftButton);
  EXPECT_TRUE(w.isVisible());
  f.prompts.button(MsgResult::Yes);
  w.close();
  EXPECT_FALSE(w.isVisible());
  // One question each from New, the Cancel button and the final close.
  EXPECT_EQ(f.messages().size(), 3);
  // Saved with the file's own line breaks.
  EXPECT_EQ(readBytes(a + "Skin.html"), "\xEF\xBB\xBFZ<p>\r\na</p>");
}

// Ending the program asks the skin editor as its own Close does: Cancel keeps
// it open (and the program running), Yes stores the text.
TEST(frmEditSkin, EndingTheProgramAsksAboutUnsavedChanges) {
  Fixture f;
  const QString a = f.skin("A", "<p>a</p>");
  CurrentSkin = "A";
  frmEditSkin w;
  w.show();
  QTest::keyClicks(w.textSkin(), "Z");
  f.prompts.cancel();
  // False means a window refused to close. The text stays changed, so the second call asks again
  // and this time gets Yes.
  EXPECT_FALSE(CloseWindowsThatAsk());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(f.messages(), QStringList{"There are unsaved changes! Save now?"});
  f.prompts.button(MsgResult::Yes);
  EXPECT_TRUE(CloseWindowsThatAsk());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(readBytes(a + "Skin.html"), "\xEF\xBB\xBFZ<p>a</p>");
}

TEST(frmEditSkin, NewSkinsAreCheckedAndStartWithTheStarterText) {
  Fixture f;
  f.skin("A", "<p>a</p>");
  frmEditSkin w;
  w.show();
  // The second entry shows that names are compared without regard to case; the last two would lead
  // out of the skin's own folder level.
  const struct {
    const char* name;
    const char* message;
  } refused[] = {{"A", "Skin with this name already exists!"},
                 {"a", "Skin with this name already exists!"},
                 {"../x", "This name cannot be used for a skin!"},
                 {"a/b", "This name cannot be used for a skin!"}};
  for (const auto& r : refused) {
    // Without this the messages of earlier names would still be in the list compared below.
    f.prompts.asked.clear();
    f.prompts.answer(r.name);
    QTest::mouseClick(w.cbNew(), Qt::LeftButton);
    EXPECT_EQ(f.messages(), QStringList{r.message}) << r.name;
  }
  // Looks for the folder that "../x" would have made if it had been taken as a path.
  EXPECT_FALSE(QFileInfo::exists(f.user.path() + "x"));
  EXPECT_EQ(entries(w.ListSkins()), QStringList{"A"});
  f.prompts.asked.clear();
  // An empty name drops the request without a message and without a new skin.
  f.prompts.answer("");
  QTest::mouseClick(w.cbNew(), Qt::LeftButton);
  EXPECT_TRUE(f.messages().isEmpty());

  f.prompts.answer("Fresh");
  QTest::mouseClick(w.cbNew(), Qt::LeftButton);
  EXPECT_EQ(entries(w.ListSkins()), (QStringList{"A", "Fresh"}));
  EXPECT_EQ(w.ListSkins()->currentItem()->text(0), "Fresh");
  EXPECT_TRUE(w.ListSkins()->currentItem()->isSelected());
  EXPECT_EQ(w.CurrentSkinFolder(), SkinsFolder() + "Fresh/");
  EXPECT_TRUE(w.textSkin()->toPlainText().startsWith("<HTML>\n<HEAD>\n"));
  EXPECT_TRUE(w.textSkin()->toPlainText().contains("Copy all images used by the skin into folder<br/>"));
  // The starter text counts as unchanged, so leaving the new skin at once asks nothing.
  EXPECT_FALSE(w.TextChanged());
  EXPECT_TRUE(QFileInfo(SkinsFolder() + "Fresh/Images").isDir());
  EXPECT_TRUE(f.messages().isEmpty());
}

TEST(frmEditSkin, RemoveAsksDeletesOnlyThatSkinAndSavesNothingAfter) {
  Fixture f;
  const QString a = f.skin("A", "<p>a</p>");
  const QString b = f.skin("B", "<p>b</p>");
  CurrentSkin = "A";
  frmEditSkin w;
  w.show();
  f.prompts.button(MsgResult::No);
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  ASSERT_EQ(f.messages(), QStringList{"Do you really want to delete skin\nA and its data?"});
  EXPECT_TRUE(QFileInfo::exists(a + "Skin.html"));

  // Leaves an unsaved change in the box, so that the removal and the Save below are tried with
  // text that a save could write back.
  QTest::keyClicks(w.textSkin(), "Z");
  f.prompts.button(MsgResult::Yes);
  QTest::mouseClick(w.cbRemove(), Qt::LeftButton);
  EXPECT_FALSE(QFileInfo::exists(a));
  EXPECT_TRUE(QFileInfo::exists(b + "Skin.html"));
  EXPECT_EQ(entries(w.ListSkins()), QStringList{"B"});
  EXPECT_EQ(w.CurrentSkinFolder(), "");
  EXPECT_EQ(w.textSkin()->toPlainText(), "");
  EXPECT_EQ(w.listImages()->count(), 0);
  // With no skin chosen, Save must not bring the deleted folder back.
  QTest::mouseClick(w.cbSave(), Qt::LeftButton);
  EXPECT_FALSE(QFileInfo::exists(a));
}

TEST(frmEditSkin, ImagesAreAddedRemovedRefreshedAndInserted) {
  Fixture f;
  // The empty paragraph gives the insertions below a known place: position 3, between "<p>" and
  // "</p>".
  const QString images = f.skin("A", "<p></p>") + "Images/";
  CurrentSkin = "A";
  QTemporaryDir source;
  writeBytes(source.path() + "/logo.JPG", "first");
  frmEditSkin w;
  w.show();
  // Qt matches a window's shortcuts only while that window is active, and key steps follow.
  QApplication::setActiveWindow(&w);
  f.prompts.answer(source.path() + "/logo.JPG");
  QTest::mouseClick(w.cbAddImage(), Qt::LeftButton);
  EXPECT_EQ(f.prompts.asked.at(0).text, "Add File to Skin Folder");
  EXPECT_EQ(readBytes(images + "logo.JPG"), "first");
  ASSERT_EQ(w.listImages()->count(), 1);

  // New contents under the same name let the bytes in the skin folder tell a kept file from an
  // overwritten one.
  writeBytes(source.path() + "/logo.JPG", "second");
  // Replies are used in the order queued: first the file's path, then the answer about
  // overwriting.
  f.prompts.answer(source.path() + "/logo.JPG").button(MsgResult::No);
  QTest::mouseClick(w.cbAddImage(), Qt::LeftButton);
  EXPECT_EQ(f.messages(), QStringList{"File with this name already exists!\nOverwrite existing file?"});
  EXPECT_EQ(readBytes(images + "logo.JPG"), "first");
  f.prompts.answer(source.path() + "/logo.JPG").button(MsgResult::Yes);
  QTest::mouseClick(w.cbAddImage(), Qt::LeftButton);
  EXPECT_EQ(readBytes(images + "logo.JPG"), "second");

  // Files put there by others show after F5.
  writeBytes(images + "x.png", "png");
  EXPECT_EQ(w.listImages()->count(), 1);
  QTest::keyClick(w.textSkin(), Qt::Key_F5);
  ASSERT_EQ(w.listImages()->count(), 2);

  clickCaret(w.textSkin(), 3);
  auto doubleClick = [&](QListWidgetItem* item) {
    const QPoint at = w.listImages()->visualItemRect(item).center();
    QTest::mouseClick(w.listImages()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.listImages()->viewport(), Qt::LeftButton, {}, at);
  };
  // Taken after F5, as a refresh may rebuild the list and leave earlier item pointers dangling.
  QListWidgetItem* logo = w.listImages()->item(0);
  doubleClick(logo);
  EXPECT_EQ(w.textSkin()->toPlainText(), "<p><img src=\"$DPIMAGES.logo.JPG\"/></p>");
  QListWidgetItem* png = w.listImages()->item(1);
  doubleClick(png);
  // The first image went in as a whole img tag, this one as its bare reference, right behind the
  // first because the caret had moved past it.
  EXPECT_EQ(w.textSkin()->toPlainText(), "<p><img src=\"$DPIMAGES.logo.JPG\"/>$DPIMAGES.x.png</p>");
  EXPECT_TRUE(w.TextChanged());

  f.prompts.asked.clear();
  // No answers the first click on Remove, Yes the second; value(1) below is therefore the second
  // question.
  f.prompts.button(MsgResult::No).button(MsgResult::Yes);
  w.listImages()->setCurrentItem(png);
  QTest::mouseClick(w.cbRemoveImage(), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo::exists(images + "x.png"));
  QTest::mouseClick(w.cbRemoveImage(), Qt::LeftButton);
  EXPECT_EQ(f.messages().value(1), "Do you really want to remove file x.png?");
  EXPECT_FALSE(QFileInfo::exists(images + "x.png"));
  EXPECT_EQ(w.listImages()->count(), 1);
}

TEST(frmEditSkin, TheTitleTagAndItsAttributesFromTheCatalogue) {
  Fixture f;
  f.skin("A", "<p></p>");
  CurrentSkin = "A";
  frmEditSkin w;
  w.show();
  clickCaret(w.textSkin(), 3);
  click(w.listTags(), "TITLE", true);
  EXPECT_EQ(w.textSkin()->toPlainText(), "<p><DP NAME=\"TITLE\"></p>");
  // The tag starts at 3 and has 16 characters before its ">", so the caret belongs at 3 + 16 = 19.
  EXPECT_EQ(w.textSkin()->textCursor().position(), 19);  // before ">"
  EXPECT_EQ(w.AttributeInsertPos(), 19);
  EXPECT_EQ(w.TabTags()->currentIndex(), 1);
  EXPECT_EQ(w.listTags()->headerItem()->text(0), "Attributes");
  EXPECT_EQ(entries(w.listTags()), (QStringList{"ShowTitle", "ShowDesc", "UseOriginalTitleIfBlank"}));

  click(w.listTags(), "ShowDesc", true);
  EXPECT_EQ(w.textSkin()->toPlainText(), "<p><DP NAME=\"TITLE\" ShowDesc=\"NO\"></p>");
  // The value is left selected, so that typing replaces it.
  EXPECT_EQ(selected(w.textSkin()), "NO");
  click(w.listTags(), "ShowTitle", true);
  // The second attribute lands ahead of the first: both go in at AttributeInsertPos, right behind
  // the name, and not at the caret, which stood in the value of ShowDesc.
  EXPECT_EQ(w.textSkin()->toPlainText(), "<p><DP NAME=\"TITLE\" ShowTitle=\"YES\" ShowDesc=\"NO\"></p>");
  EXPECT_EQ(selected(w.textSkin()), "YES");
  // Accepts no focus widget at all, as on a platform where the test window never becomes active.
  EXPECT_TRUE(w.textSkin()->hasFocus() || !QApplication::focusWidget());

  // Back on the first page the tag is selected again.
  QTest::mouseClick(w.TabTags(), Qt::LeftButton, {}, w.TabTags()->tabRect(0).center());
  ASSERT_EQ(w.listTags()->topLevelItemCount(), 97);
  ASSERT_TRUE(w.listTags()->currentItem());
  EXPECT_EQ(w.listTags()->currentItem()->text(0), "TITLE");

  // Enter acts as a double click; CUSTOM_TITLE is written as a TRV tag.
  clickCaret(w.textSkin(), 0);
  w.listTags()->setCurrentItem(entry(w.listTags(), "CUSTOM_TITLE"));
  w.listTags()->setFocus();
  QTest::keyClick(w.listTags(), Qt::Key_Return);
  EXPECT_TRUE(w.textSkin()->toPlainText().startsWith("<TRV NAME=\"CUSTOM_TITLE\"><p>"));
  EXPECT_EQ(entries(w.listTags()).first(), "UseTitleIfBlank");
}

TEST(frmEditSkin, TheCaretChoosesThePageAndShowsItsPlace) {
  Fixture f;
  f.skin("A", "<dp name=\"title\" showdesc=\"NO\">\n<b>x</b>");
  CurrentSkin = "A";
  frmEditSkin w;
  w.show();
  const struct {
    int caret;
    int page;  // index of TabTags
    int insertPos;
    const char* label;
  } cases[] = {
      {0, 0, 0, "Line 0 Pos 0"},
      {20, 1, 16, "Line 0 Pos 20"},
      {31, 0, 0, "Line 0 Pos 31"},
      {35, 0, 0, "Line 1 Pos 3"},
  };
  for (const auto& c : cases) {
    clickCaret(w.textSkin(), c.caret);
    EXPECT_EQ(w.TabTags()->currentIndex(), c.page) << c.caret;
    EXPECT_EQ(w.AttributeInsertPos(), c.insertPos) << c.caret;
    EXPECT_EQ(w.labelLinePos()->text(), c.label);
  }
  clickCaret(w.textSkin(), 20);
  // The page writes the name in lower case; the catalogue's spelling comes back.
  EXPECT_EQ(w.CurrentTagName(), "TITLE");
  EXPECT_EQ(entries(w.listTags()), (QStringList{"ShowTitle", "ShowDesc", "UseOriginalTitleIfBlank"}));
  click(w.listTags(), "ShowTitle", true);
  EXPECT_TRUE(w.textSkin()->toPlainText().startsWith("<dp name=\"title\" ShowTitle=\"YES\" showdesc=\"NO\">"));
  // A DP tag without a name: the tag list, nothing to insert into.
  w.textSkin()->setPlainText("<DP ShowDesc=\"NO\">");
  clickCaret(w.textSkin(), 5);
  EXPECT_EQ(w.TabTags()->currentIndex(), 0);
  EXPECT_EQ(w.AttributeInsertPos(), 0);
}

TEST(frmEditSkin, WindowSizeIsKeptInTwipsOnlyInTheNormalState) {
  Fixture f;
  {
    frmEditSkin w;
    EXPECT_EQ(w.size(), QSize(1000, 667));
    w.show();
    w.showMaximized();
    w.close();
  }
  // "none" is the default passed in, so getting it back proves that closing the maximised window
  // stored no width.
  EXPECT_EQ(GetINIString("EditSkin", "Width", "none", SettingsFile), "none");
  {
    frmEditSkin w;
    w.show();
    w.resize(900, 600);
    w.close();
  }
  // At 15 twips to the pixel, 900 by 600 pixels become 13500 by 9000.
  EXPECT_EQ(GetINIString("EditSkin", "Width", "none", SettingsFile), "13500");
  EXPECT_EQ(GetINIString("EditSkin", "Height", "none", SettingsFile), "9000");
  frmEditSkin w;
  // The stored size is applied on construction, before the window is shown.
  EXPECT_EQ(w.size(), QSize(900, 600));
}

TEST(frmEditSkin, ASkinFileThatCannotBeReadIsNotLoaded) {
  Fixture f;
  const QString folder = f.skin("Locked", "<p>keep</p>");
  // Opens each folder from the skin upwards to other users, so that the file's own permissions are
  // what stops the read. The loop ends below the user folder itself, whose path here lacks the
  // closing slash of path(); the line after it opens that one.
  for (QString dir = folder; dir.startsWith(f.user.path()); dir = QFileInfo(dir).absolutePath())
    QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ExeOther | QFile::ReadOther);
  QFile::setPermissions(f.user.path(), QFile::permissions(f.user.path()) | QFile::ExeOther | QFile::ReadOther);
  // Leaves the owner write permission without read: a save could still replace the contents, which
  // the last check would notice.
  QFile::setPermissions(folder + "Skin.html", QFile::WriteOwner);
  CurrentSkin = "Locked";
  // Runs without privileges because root reads a file whatever its mode. The outcome comes back as
  // a number: 1 when something was loaded, 2 when the message is missing or wrong, 0 when typing
  // and Save were reached.
  const int code = RunUnprivileged([&] {
    frmEditSkin w;
    if (w.CurrentSkinFolder() != "" || w.textSkin()->toPlainText() != "") return 1;
    if (f.messages().size() != 1 || !f.messages().at(0).startsWith("The skin file cannot be read:")) return 2;
    QTest::keyClicks(w.textSkin(), "Z");
    QTest::mouseClick(w.cbSave(), Qt::LeftButton);
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readBytes(folder + "Skin.html"), "<p>keep</p>");
}
