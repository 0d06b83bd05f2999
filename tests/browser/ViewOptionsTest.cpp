// The per-database view settings that the browser reads, the list fonts and
// the View menu's options and commands.
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "shell/DatabaseSettings.h"
#include "shell/ListFonts.h"
#include "shell/SplitPanel.h"
#include "shell/frmListView.h"

// Each w.open() reads the stored settings again, so the test changes a key, opens the same window
// once more and checks what came of it.
TEST(ViewSettings, FontsLanguageAndFolders) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  WriteDbInfo("FontName", "DejaVu Sans");
  WriteDbInfo("FontSize", "9.5");
  WriteDbInfo("CoverPath", s.dir.path() + "/not/mounted/");
  // The language source has to be in place before open(), which stores "de-DE" from it. It is
  // reset right afterwards so that later tests do not run as German.
  SetUserLanguageSource([] { return QLocale::German; });
  BrowserWindow w;
  w.open();
  SetUserLanguageSource({});
  EXPECT_EQ(ReadDbInfo("LocalLanguage"), "de-DE");
  const auto controls = FontControls(w);
  // The count keeps the loop below from passing on an empty or shortened list.
  EXPECT_EQ(controls.size(), 12);
  for (QWidget* ctl : controls) {
    EXPECT_EQ(ctl->font().family(), "DejaVu Sans") << ctl->objectName().toStdString();
    EXPECT_DOUBLE_EQ(ctl->font().pointSizeF(), 9.5);
    EXPECT_FALSE(ctl->font().bold());
  }
  // A missing stored folder is replaced for this run only.
  EXPECT_EQ(CoverFolder, UserDataFolder + "Images/Covers/");
  EXPECT_TRUE(QDir(CoverFolder).exists());
  EXPECT_EQ(ReadDbInfo("CoverPath"), s.dir.path() + "/not/mounted/");
  // The stored default has no trailing "/", while HeadshotFolder has one, as the checks below
  // show.
  EXPECT_EQ(ReadDbInfo("HeadshotPath"), UserDataFolder + "Images/Headshots");
  // A Headshot Folder stored with blanks around it (as earlier versions kept
  // what was typed) is the folder without them, never a folder " " under
  // wherever the program runs; one that names a file is replaced for the run.
  const QString pics = s.dir.path() + "/pics";
  // The folder has to exist, or it would be replaced for the run like the missing cover folder
  // above.
  QDir().mkpath(pics);
  WriteDbInfo("HeadshotPath", " " + pics + " ");
  w.open();
  EXPECT_EQ(HeadshotFolder, pics + "/");
  writeBytes(s.dir.path() + "/notes.txt", "notes");
  WriteDbInfo("HeadshotPath", s.dir.path() + "/notes.txt");
  w.open();
  EXPECT_EQ(HeadshotFolder, UserDataFolder + "Images/Headshots/");

  const QString old = DecimalSeparator;
  DecimalSeparator = ",";
  // The size is stored with a point even while DecimalSeparator is a comma. The window had 9.5
  // before, so 8.25 in the list shows that this open() applied a new size.
  WriteDbInfo("FontSize", "8.25");
  // The "x" is no column number; it does not get into the column order, which comes out as 1, 2,
  // 3, 4.
  WriteDbInfo("AppearancesOrderColumns", "1,x,3,4");
  w.open();
  // Put back as soon as open() has run, since the separator is global.
  DecimalSeparator = old;
  EXPECT_DOUBLE_EQ(w.ui().listSeries->font().pointSizeF(), 8.25);
  EXPECT_EQ(w.AppearancesColumnOrder, (QStringList{"1", "2", "3", "4"}));
  // Zero and text that is no number both give the default size of 8.25.
  EXPECT_DOUBLE_EQ(ParseFontSize("0"), 8.25);
  EXPECT_DOUBLE_EQ(ParseFontSize("abc"), 8.25);
}

TEST(ViewOptions, ShowDescription) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  c.db().execute("UPDATE Profiles SET Description = 'Special Edition' WHERE ProfileID = 'Key_2'");
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // Cancelling the question for the format leaves the option unchecked and the titles plain.
  p.cancel();
  w.trigger("mShowDescription");
  EXPECT_FALSE(w.menuItem("mShowDescription")->isChecked());
  EXPECT_EQ(w.row("Key_2")->text(0), "Beta");
  p.answer("Title - Description");
  w.trigger("mShowDescription");
  EXPECT_TRUE(w.menuItem("mShowDescription")->isChecked());
  // The choice is stored as a number, here "2" for "Title - Description".
  EXPECT_EQ(ReadDbInfo("DescFormat"), "2");
  EXPECT_EQ(w.row("Key_2")->text(0), "Beta - Special Edition");
  w.trigger("mShowDescription");  // off: no question, plain titles again
  // Three triggers but two questions: one cancelled, one answered, and none for switching off.
  EXPECT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(w.row("Key_2")->text(0), "Beta");
}

TEST(ViewOptions, GotoProfile) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  c.db().execute("UPDATE Profiles SET OriginalTitle = 'Zorro' WHERE ProfileID = 'Key_10'");
  BrowserWindow w;
  w.open();
  // With this option on, the choices offer the original title, so "Zorro" can be picked and leads
  // to Key_10.
  w.check("mUseOriginalTitle", true);
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  p.answer("Zorro");
  w.trigger("mGotoProfile");
  ASSERT_EQ(p.asked.size(), 1u);
  const QStringList choices = p.asked[0].choices;
  EXPECT_TRUE(choices.contains("Zorro"));
  EXPECT_FALSE(choices.contains("Delta"));
  EXPECT_EQ(choices.last(), "Zorro");
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_10");
  p.answer("beta");  // other letter case: nothing
  // The selection moves away from Key_10 first; staying on Key_1 then shows that "beta" did not
  // find "Beta".
  w.list()->setCurrentItem(w.row("Key_1"));
  w.trigger("mGotoProfile");
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_1");
  EXPECT_EQ(FindProfileByTitle("Mom's Film", false, false), "Key_8");
  // Quotes in the text are part of the title looked for, so this matches no profile and gives an
  // empty key, while "Mom's Film" above is found.
  EXPECT_EQ(FindProfileByTitle("x' OR '1'='1", false, false), "");
}

TEST(ViewOptions, GotoProfileLetsTheUserChooseAmongTitlesOfOneName) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  c.profile("Key_54", "Sabrina", "Owned", "20", 1954);
  c.profile("Key_95", "Sabrina", "Owned", "21", 1995);
  BrowserWindow w;
  w.open();
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // Two answers are queued because two questions follow: first the title, then which of the
  // profiles that share it.
  p.answer("Sabrina").answer("Sabrina (1995)");
  w.trigger("mGotoProfile");
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].kind, PromptRequest::InputCombo);
  EXPECT_EQ(p.asked[1].choices, (QStringList{"Sabrina (1954)", "Sabrina (1995)"}));
  ASSERT_TRUE(w.list()->currentItem());
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_95");
  // Picking the other year as well shows that the answer decides, not the order of the matches.
  p.answer("Sabrina").answer("Sabrina (1954)");
  w.trigger("mGotoProfile");
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_54");
  // Cancel at the choice goes nowhere; a title of its own goes straight to its profile.
  p.answer("Sabrina").cancel();
  w.trigger("mGotoProfile");
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_54");
  // Cleared so that the count below covers "Beta" alone: a title held by one profile needs no
  // second question.
  p.asked.clear();
  p.answer("Beta");
  w.trigger("mGotoProfile");
  EXPECT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_2");
}

// ProfilesByTitle is called directly, without a window. Its choices name only as much as is needed
// to tell the matches apart, and the profile key is not part of them.
TEST(ViewOptions, GotoProfileTellsTitlesOfOneNameAndYearApartByMediumAndNumber) {
  BrowserCollection c;
  c.fill();
  c.profile("Key_4010884259940.5", "Thor", "Owned", "12", 2011);
  c.profile("Key_4010884259941.5", "Thor", "Owned", "13", 2011);
  c.profile("Key_4010884259942.5", "Thor", "Owned", "13", 2011);
  c.profile("Key_4010884259943.5", "Thor", "Owned", "", 2011);
  c.profile("Key_4010884259944.5", "Thor", "Owned", "14", 1999);
  c.db().execute("UPDATE Profiles SET Medium = 'Blu-ray' WHERE Title = 'Thor' AND ColNo = '13'");
  c.db().execute("UPDATE Profiles SET Medium = 'DVD' WHERE Title = 'Thor' AND ColNo = '12'");
  QStringList choices;
  for (const TitleMatch& m : ProfilesByTitle("Thor", false, false)) {
    choices << m.choice;
    EXPECT_FALSE(m.choice.contains("Key_")) << m.choice.toStdString();
  }
  // The year alone is enough for 1999, so its number 14 is left out. Those of 2011 add medium and
  // number, and the two that are equal even there are counted (1) and (2). The one without a
  // number comes last and shows only its year.
  EXPECT_EQ(choices, (QStringList{"Thor (1999)", "Thor (2011) [DVD, #12]", "Thor (2011) [Blu-ray, #13] (1)",
                                  "Thor (2011) [Blu-ray, #13] (2)", "Thor (2011)"}));
}

TEST_F(ShownBrowser, CreditsFilterAndAppearances) {
  // The crew tree follows its option only while the Cast/Crew pane shows.
  w.mainLayout().EnableTab(2);
  const bool treeShown = !w.ui().treeCrew->isHidden();
  // Tab 2 hides the Cast/Crew pane, so this trigger changes the option but not the tree.
  w.trigger("mCrewTreeView");
  EXPECT_EQ(!w.ui().treeCrew->isHidden(), treeShown);
  w.mainLayout().EnableTab(1);
  w.trigger("mCrewTreeView");
  // Compared with the menu's check mark rather than a fixed state, so the test does not depend on
  // how the option started. The tree and the list take turns: one is hidden when the other shows.
  EXPECT_EQ(w.ui().treeCrew->isHidden(), !w.menuItem("mCrewTreeView")->isChecked());
  EXPECT_EQ(w.ui().ListCrew->isHidden(), w.menuItem("mCrewTreeView")->isChecked());

  CurrentID = "Key_2";
  CurrentIDIsEpisode = false;
  // Cleared so that the comparison below sees only what mReverseCredit calls.
  w.calls.clear();
  w.trigger("mReverseCredit");
  EXPECT_EQ(w.calls, QStringList{"UpdateCredits Key_2"});

  // "Show Filter" off lengthens the list by 500 twips; in TV mode the box stays hidden.
  ASSERT_FALSE(w.ui().comboFilter->isHidden());
  const int before = HeightTwips(w.ui().listSeries);
  w.trigger("mShowFilter");
  EXPECT_TRUE(w.ui().comboFilter->isHidden());
  // A twip is 1/1440 inch, so the tolerance of 15 is one pixel at 96 dots per inch.
  EXPECT_NEAR(HeightTwips(w.ui().listSeries) - before, 500, 15);
  // The filter is switched on again first, so that the box staying hidden below is due to the mode
  // and not to the option.
  w.trigger("mShowFilter");
  w.b->ChangeMode(false);
  w.b->ShowFilterBox();
  EXPECT_TRUE(w.ui().comboFilter->isHidden());
  w.b->ChangeMode(true);

  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  w.check("mSkinEnable", true);
  p.answer("Jane Doe");
  w.trigger("mFindApperances");
  frmListView* lv = ListViewWindow(false);
  ASSERT_TRUE(lv);
  EXPECT_EQ(lv->windowTitle(), "Jane Doe (3 entries)");
  EXPECT_TRUE(w.calls.contains("GetAppearances Jane Doe 0 0"));
  lv->close();
  w.check("mSkinEnable", false);
  p.answer("Jane Doe");
  w.trigger("mFindApperances");
  // The calls of the first search are still in the list, but that one ends in 0. Only a search
  // made with mSkinEnable off matches the 1 here.
  EXPECT_TRUE(w.calls.contains("GetAppearances Jane Doe 0 1"));
}
