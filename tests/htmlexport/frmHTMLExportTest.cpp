// The export window through the controls a user touches.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "support/AccessibleNames.h"
#include "HTMLExportFixture.h"
#include "htmlexport/frmHTMLExport.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "skins/CollectionMarkup.h"

namespace {

// Drives the export window with mouse and keyboard and checks what comes of it in the controls,
// the prompts, the stored settings and the written pages. The fixture supplies two skins and three
// profiles. The window takes its starting state from the stored settings, so a test stores what it
// needs before it makes the window, either with ShowHTMLExportWindow or directly from
// LoadHTMLExportOptions. Where a click may ask something, a ScriptedPrompts scope has to be in
// place first: it gives the answers in order and records each request.
struct WindowFixture : HTMLExportCollection {
  WindowFixture() {
    // Of the two skins only this one holds the Episodes tag, which is what the episode controls
    // depend on.
    skin("Series", "<html><TRV NAME=\"Episodes\"/></html>");
    skin("Film", "<html><DP NAME=\"TITLE\"/></html>");
    // Three different types but only two media, so the type list gets three rows and the media
    // list two. The DVD profile comes first, yet the tests expect Blu-ray in the first media row.
    profile("Key_1", "A", "Owned", "DVD");
    profile("Key_2", "B", "Ordered", "Blu-ray");
    profile("Key_3", "C", "Wishlist", "DVD");
  }
};

TEST(frmHTMLExport, ShowsTheOptionsAndKeepsOtherWindowsDisabledUntilExit) {
  WindowFixture c;
  c.store("HTML_Skin", "Film");
  // The value 2 is the one that ticks opUseMyProfilerScans below.
  c.store("HTML_CoverSource", "2");
  // Ordered is left out of the stored order on purpose: the collection has a profile of that type,
  // so it must still turn up in the list.
  c.store("HTML_ColTypesOrder", "Owned|Wishlist");
  c.store("HTML_ExcludedColTypes", "Ordered");
  QWidget other;
  other.show();
  // The QPointer becomes null once the window is deleted, which is how the test later sees that
  // Cancel destroyed it and did not merely hide it.
  QPointer<frmHTMLExport> w = ShowHTMLExportWindow(&other);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "HTML Collection Export");
  EXPECT_FALSE(other.isEnabled());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(ShowHTMLExportWindow(&other), w.data());  // one window at a time

  EXPECT_EQ(w->comboSkin()->currentText(), "Film");
  EXPECT_TRUE(w->opUseMyProfilerScans()->isChecked());
  QStringList types;
  for (int i = 0; i < w->listColTypes()->count(); ++i)
    types << w->listColTypes()->item(i)->text() + (w->listColTypes()->item(i)->checkState() == Qt::Checked ? "+" : "-");
  // The stored order gives Owned and Wishlist, both ticked; Ordered, missing from that order,
  // follows at the end, and is unticked because it is among the excluded types.
  EXPECT_EQ(types, (QStringList{"Owned+", "Wishlist+", "Ordered-"}));
  ASSERT_EQ(w->listMediaTypes()->topLevelItemCount(), 2);
  EXPECT_EQ(w->listMediaTypes()->topLevelItem(0)->text(frmHTMLExport::MediumColumn), "Blu-ray");
  EXPECT_EQ(w->listMediaTypes()->topLevelItem(0)->text(frmHTMLExport::SkinColumn), "<use default>");
  // The column constants are logical indexes. Where a column is shown is a separate matter, so
  // this asks for the visual position: the medium must be leftmost.
  EXPECT_EQ(w->listMediaTypes()->header()->visualIndex(frmHTMLExport::MediumColumn), 0);
  EXPECT_EQ(ColumnHeaderNames(w->listMediaTypes()), QStringList({"Name", "Skin"}));

  QTest::mouseClick(w->cbCancel(), Qt::LeftButton);
  // The window goes through a deferred delete, which has to be delivered before the pointer can
  // read null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
  EXPECT_TRUE(other.isEnabled());
}

// With a screen reader listening, the window's controls are asked for while
// they are made; each still reads as the control it is, with its caption.
TEST(frmHTMLExport, ScreenReadersReadEachControlAsWhatItIs) {
  WindowFixture c;
  c.store("HTML_Skin", "Film");
  // This must come before the window is made, or its controls would not be asked for during
  // construction. The setting is application-wide, so the guard switches it off again however the
  // test ends.
  QAccessible::setActive(true);
  const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
  QWidget other;
  other.show();
  QPointer<frmHTMLExport> w = ShowHTMLExportWindow(&other);
  ASSERT_TRUE(w);
  // Guards run in reverse order, so the window is deleted first, while accessibility is still
  // active and the other window still exists. If the window is already gone the pointer is null
  // and the delete does nothing.
  const auto closed = qScopeGuard([&] { delete w.data(); });
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.data());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "HTML Collection Export");

  const struct {
    QWidget* control;
    QAccessible::Role role;
    const char* name;
  } cases[] = {
      {w->textExportPath(), QAccessible::EditableText, "Export Path"},
      {w->checkGenerateEpisodes(), QAccessible::CheckBox, "Generate Episode HTML"},
      {w->opUseLocalCoverScans(), QAccessible::RadioButton, "Copy local cover scans"},
      {w->opSortByColNo(), QAccessible::RadioButton, "Collection Number"},
      {w->chkGenerateCrosslinks(), QAccessible::CheckBox, "Generate Crosslinks"},
      {w->listColTypes(), QAccessible::List, "Include in Export"},
      {w->cbStart(), QAccessible::Button, "Start"},
  };
  for (const auto& k : cases) {
    QAccessibleInterface* control = QAccessible::queryAccessibleInterface(k.control);
    ASSERT_NE(control, nullptr) << k.name;
    EXPECT_EQ(control->role(), k.role) << k.name;
    EXPECT_EQ(control->text(QAccessible::Name), k.name);
  }
  // Nothing inside reads as a window of its own.
  std::vector<QAccessibleInterface*> open{window};
  // Walks the whole accessibility tree with a stack instead of recursion. The root is taken off
  // without a check, since it is rightly a Window; only its descendants are tested, each before it
  // is pushed.
  while (!open.empty()) {
    QAccessibleInterface* node = open.back();
    open.pop_back();
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      // A child index may yield no interface, and such a child has nothing to test or descend
      // into.
      if (!child) continue;
      EXPECT_NE(child->role(), QAccessible::Window) << child->text(QAccessible::Name).toStdString();
      open.push_back(child);
    }
  }
}

// Two conditions are at work: the tick box needs a skin with episodes, while the episode skin list
// needs that and the tick. Film disables both, Series enables both, and clearing the tick disables
// only the list.
TEST(frmHTMLExport, EpisodeControlsFollowTheSkinAndTheTick) {
  WindowFixture c;
  c.store("HTML_Skin", "Film");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  EXPECT_FALSE(w.checkGenerateEpisodes()->isEnabled());
  EXPECT_FALSE(w.comboSkinEpisode()->isEnabled());
  w.comboSkin()->setCurrentIndex(w.comboSkin()->findText("Series"));
  EXPECT_TRUE(w.checkGenerateEpisodes()->isEnabled());
  EXPECT_TRUE(w.comboSkinEpisode()->isEnabled());
  QTest::mouseClick(w.checkGenerateEpisodes(), Qt::LeftButton);
  EXPECT_FALSE(w.checkGenerateEpisodes()->isChecked());
  EXPECT_FALSE(w.comboSkinEpisode()->isEnabled());
  w.comboSkin()->setCurrentIndex(w.comboSkin()->findText("Film"));
  EXPECT_FALSE(w.checkGenerateEpisodes()->isEnabled());
}

TEST(frmHTMLExport, UpAndDownMoveTheSelectedTypeWithItsTick) {
  WindowFixture c;
  c.store("HTML_ColTypesOrder", "Owned|Wishlist|Ordered");
  c.store("HTML_ExcludedColTypes", "Wishlist");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  // Writes each row as its type followed by + or - for the tick, so one comparison covers both the
  // order and the ticks that must travel with the rows.
  const auto order = [&] {
    QStringList s;
    for (int i = 0; i < w.listColTypes()->count(); ++i)
      s << w.listColTypes()->item(i)->text() + (w.listColTypes()->item(i)->checkState() == Qt::Checked ? "+" : "-");
    return s;
  };
  QTest::mouseClick(w.cbColTypeUp(), Qt::LeftButton);  // nothing selected
  EXPECT_EQ(order(), (QStringList{"Owned+", "Wishlist-", "Ordered+"}));
  w.listColTypes()->setCurrentRow(1);
  QTest::mouseClick(w.cbColTypeUp(), Qt::LeftButton);
  EXPECT_EQ(order(), (QStringList{"Wishlist-", "Owned+", "Ordered+"}));
  // The selection has to move along with the row; otherwise the next click would move whichever
  // type took its place.
  EXPECT_EQ(w.listColTypes()->currentRow(), 0);
  QTest::mouseClick(w.cbColTypeUp(), Qt::LeftButton);  // already first
  EXPECT_EQ(order(), (QStringList{"Wishlist-", "Owned+", "Ordered+"}));
  // Wishlist goes from row 0 to 1 to 2, and the third click finds it last and changes nothing.
  QTest::mouseClick(w.cbColTypeDown(), Qt::LeftButton);
  QTest::mouseClick(w.cbColTypeDown(), Qt::LeftButton);
  QTest::mouseClick(w.cbColTypeDown(), Qt::LeftButton);  // already last
  EXPECT_EQ(order(), (QStringList{"Owned+", "Ordered+", "Wishlist-"}));
  QTest::mouseClick(w.cbSaveSettings(), Qt::LeftButton);
  // The order keeps every type, excluded ones too, so an unticked type does not lose its place;
  // the ticks are stored separately as the list of excluded types.
  EXPECT_EQ(c.stored("HTML_ColTypesOrder"), "Owned|Ordered|Wishlist");
  EXPECT_EQ(c.stored("HTML_ExcludedColTypes"), "Wishlist");
}

TEST(frmHTMLExport, ClickingAMediumAsksForItsSkin) {
  WindowFixture c;
  // Gone is not a skin of this collection. The window must still show it and offer it as the
  // default value, although it is not among the choices.
  c.store("HTML_MediaSkins", "DVD=Gone");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  // One reply for each click below: Cancel for DVD, Film for Blu-ray, then an empty answer for
  // DVD.
  prompts.cancel().answer("Film").answer("");
  QTreeWidget* list = w.listMediaTypes();
  QTreeWidgetItem* dvd = list->topLevelItem(1);
  ASSERT_EQ(dvd->text(frmHTMLExport::MediumColumn), "DVD");
  const auto click = [&](QTreeWidgetItem* row) {
    // An item view receives its mouse events on the viewport, and visualItemRect is in viewport
    // coordinates, so the click must go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
  };
  click(dvd);  // Cancel
  EXPECT_EQ(dvd->text(frmHTMLExport::SkinColumn), "Gone");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Select Skin for media type DVD");
  EXPECT_EQ(prompts.asked[0].title, "Skin Selection");
  EXPECT_EQ(prompts.asked[0].choices, (QStringList{"<use default>", "Film", "Series"}));
  EXPECT_EQ(prompts.asked[0].defaultValue, "Gone");
  click(list->topLevelItem(0));
  EXPECT_EQ(list->topLevelItem(0)->text(frmHTMLExport::SkinColumn), "Film");
  click(dvd);
  // Unlike Cancel, which left Gone in place, an empty answer takes the medium's own skin away.
  EXPECT_EQ(dvd->text(frmHTMLExport::SkinColumn), "<use default>");
  QTest::mouseClick(w.cbSaveSettings(), Qt::LeftButton);
  // Only a medium with a skin of its own is stored, so DVD, now back on the default, drops out
  // altogether.
  EXPECT_EQ(c.stored("HTML_MediaSkins"), "Blu-ray=Film");
}

TEST(frmHTMLExport, StartRefusesAMissingFolderAndSaysWhereToChooseASkin) {
  WindowFixture c;
  c.store("HTML_Skin", "Film");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  w.textExportPath()->setText(c.user.path() + "missing");
  QTest::mouseClick(w.cbStart(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Export Path does not exist!");
  EXPECT_EQ(prompts.asked[0].title, "");

  // No skin chosen: nothing is written, and the window says where to choose one.
  w.textExportPath()->setText(c.exportFolder());
  // Index -1 leaves the list without a choice although skins exist, which calls for a different
  // message than having no skins at all.
  w.comboSkin()->setCurrentIndex(-1);
  QTest::mouseClick(w.cbStart(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_EQ(prompts.asked[1].text, "The pages are made through a skin: choose one under \"Default Skin\".");
  EXPECT_EQ(prompts.asked[1].title, "HTML Collection Export");
  // The focus is moved to the list the message speaks of, so the user can choose at once.
  EXPECT_EQ(w.focusWidget(), w.comboSkin());
  EXPECT_TRUE(QDir(c.exportFolder()).isEmpty());

  // Start uses the controls as they stand (not saved): the pages are written.
  w.comboSkin()->setCurrentIndex(w.comboSkin()->findText("Film"));
  QTest::mouseClick(w.cbStart(), Qt::LeftButton);
  // Key_1 has the title A, and Film puts just the title into the body.
  EXPECT_EQ(ReadUTF8File(c.exportFolder() + "Profiles/1.html"), SkinLinksAboveTexts("<html><head></head><body>A</body></html>"));
  EXPECT_TRUE(w.isEnabled());
  // The run used the path typed into the window, but Save Settings was never clicked, so the
  // stored path must not have changed.
  EXPECT_EQ(c.stored("HTML_ExportPath"), "<none>");
}

// Without any skin the window also says how to make one.
TEST(frmHTMLExport, StartWithoutAnySkinSaysHowToMakeOne) {
  // Uses the plain collection because WindowFixture would add two skins. The empty list asserted
  // below is what brings up the longer message.
  HTMLExportCollection c;
  c.profile("Key_1", "A");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  ASSERT_EQ(w.comboSkin()->count(), 0);
  w.textExportPath()->setText(c.exportFolder());
  QTest::mouseClick(w.cbStart(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "The pages are made through a skin, and there is none yet. Make one with "
                                   "Edit > \"Skins...\" > \"New\", then choose it under \"Default Skin\".");
  EXPECT_TRUE(QDir(c.exportFolder()).isEmpty());
}

TEST(frmHTMLExport, BrowseReplacesThePathUnlessCancelled) {
  WindowFixture c;
  frmHTMLExport w(LoadHTMLExportOptions());
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  // The first Browse gets a folder and the second is cancelled, so the second must leave the
  // folder chosen by the first in the field.
  prompts.answer("/srv/www/").cancel();
  w.textExportPath()->setText("/old/");
  QTest::mouseClick(w.cbBrowseExportPath(), Qt::LeftButton);
  EXPECT_EQ(w.textExportPath()->text(), "/srv/www/");
  EXPECT_EQ(prompts.asked[0].text, "Browse for HTML Export folder");
  EXPECT_EQ(prompts.asked[0].defaultValue, "/old/");
  QTest::mouseClick(w.cbBrowseExportPath(), Qt::LeftButton);
  EXPECT_EQ(w.textExportPath()->text(), "/srv/www/");
}

TEST(frmHTMLExport, SaveSettingsKeepsAllOrNothing) {
  WindowFixture c;
  c.store("HTML_ExportPath", "/old/site/");
  c.store("HTML_SortByTitle", "1");
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  // The database refuses one of the later settings.
  c.exec("CREATE TRIGGER refuse BEFORE INSERT ON DbInfo WHEN NEW.InfoName = 'HTML_ColTypesOrder' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
  // RAISE(ABORT) undoes only the statement that fails; settings written before it would remain
  // unless the save takes them back as a whole. The path and the sort order are therefore changed
  // here, and both must read back with their old values although neither is the refused setting.
  w.textExportPath()->setText("/new/site/");
  QTest::mouseClick(w.opSortByColNo(), Qt::LeftButton);
  QTest::mouseClick(w.cbSaveSettings(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.asked[0].text.startsWith("The settings could not be saved")) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(prompts.asked[0].text.contains("disk I/O error"));
  EXPECT_EQ(c.stored("HTML_ExportPath"), "/old/site/");
  EXPECT_EQ(c.stored("HTML_SortByTitle"), "1");

  c.exec("DROP TRIGGER refuse");
  // The window still holds the edits after the failed save, so a second click is enough to store
  // them. The prompt count staying at 1 shows that this save raised no message.
  QTest::mouseClick(w.cbSaveSettings(), Qt::LeftButton);
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(c.stored("HTML_ExportPath"), "/new/site/");
  EXPECT_EQ(c.stored("HTML_SortByTitle"), "0");
}

TEST(frmHTMLExport, ChoosingTheDefaultSkinGivesTheEpisodesASkinToo) {
  WindowFixture c;
  CurrentSkin.clear();  // no skin chosen in the program yet
  const QString oldProgram = ProgramFolder;
  // The program folder is shared by the whole process, so the old value is kept and put back once
  // the export is done.
  ProgramFolder = FindProgramFolder();
  frmHTMLExport w(LoadHTMLExportOptions());
  w.show();
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  ASSERT_EQ(w.comboSkin()->currentText(), "");
  ASSERT_EQ(w.comboSkinEpisode()->currentText(), "");
  ASSERT_TRUE(w.checkGenerateEpisodes()->isChecked());
  // The user picks "Series" (the second skin) from the list with the keyboard.
  w.comboSkin()->setFocus();
  // Nothing is selected at first, so the first Down lands on Film and the second on Series. The
  // episode list starts out empty and must end at Series too, not stay empty or stop at Film.
  QTest::keyClick(w.comboSkin(), Qt::Key_Down);
  QTest::keyClick(w.comboSkin(), Qt::Key_Down);
  ASSERT_EQ(w.comboSkin()->currentText(), "Series");
  EXPECT_EQ(w.comboSkinEpisode()->currentText(), "Series");
  w.textExportPath()->setText(c.exportFolder());
  QTest::mouseClick(w.cbStart(), Qt::LeftButton);
  // The streamed text is evaluated only if the check fails, and then there is a first request to
  // read.
  EXPECT_TRUE(prompts.asked.empty()) << prompts.asked[0].text.toStdString();
  EXPECT_TRUE(QFileInfo::exists(c.exportFolder() + "Profiles/1.html"));
  ProgramFolder = oldProgram;

  // An episode skin the user chose stays when the default skin changes.
  w.comboSkinEpisode()->setFocus();
  // This is the user's own choice of episode skin, made by moving up from Series to Film.
  QTest::keyClick(w.comboSkinEpisode(), Qt::Key_Up);
  ASSERT_EQ(w.comboSkinEpisode()->currentText(), "Film");
  QTest::keyClick(w.comboSkin(), Qt::Key_Up);
  ASSERT_EQ(w.comboSkin()->currentText(), "Film");
  // The default skin goes to Film and back to Series. If the episode list still followed it, it
  // would now show Series; Film shows that the user's choice holds.
  QTest::keyClick(w.comboSkin(), Qt::Key_Down);
  EXPECT_EQ(w.comboSkinEpisode()->currentText(), "Film");
}

}  // namespace
