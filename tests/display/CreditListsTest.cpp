// The Cast/Crew tab: lists, crew tree, box sets and discs, headshots, cover window.
#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "core/INIFile.h"
#include "database/CrewMapping.h"
#include "display/CreditLists.h"
#include "display/Headshots.h"
#include "display/frmCover.h"
#include "shell/ListUtilities.h"
#include "support/TestSupport.h"

namespace {
// Inserts straight into the table, so a row shows up in the lists only after a later
// UpdateCredits. The two booleans are bound as 1 or 0, and a year of 0 stands for no birth year.
// isCast decides between ListCast and ListCrew.
void credit(DisplayFixture& f, const QString& id, const QString& name, const QString& role, int pos, bool isCast,
            int year = 0, bool uncredited = false) {
  f.exec("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear, IsUncredited) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {id, name, role, pos, isCast ? 1 : 0, year, uncredited ? 1 : 0});
}

// setChecked changes the state without emitting the action's triggered signal, so the tests set
// their options first and call UpdateCredits afterwards.
void check(DisplayFixture& f, const char* item, bool on) { f.win->menuItem(item)->setChecked(on); }

// Flattens the tree in the order it is shown, parent before children, with two spaces for each
// level. A person below a category below a section comes out with four spaces, as in "    Ron
// (Producer (uncredited))". The walk is a std::function because the lambda has to call itself.
QStringList treeLines(QTreeWidget* tree) {
  QStringList out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* n, int depth) {
    out << QString(depth * 2, ' ') + n->text(0);
    for (int i = 0; i < n->childCount(); ++i) walk(n->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return out;
}

// Reads top-level items alone, which is enough for the flat lists. Nested nodes would be missed,
// so trees go through treeLines.
QStringList columnTexts(QTreeWidget* list, int col) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
  return out;
}
}  // namespace

// Four stored rows become five list rows, because the second captioned divider brings a spacer
// with it. The window is shown before the fill, since isVisible is false for children of a hidden
// window.
TEST(CreditLists, ListsShowDividersGroupsAndPositions) {
  DisplayFixture f;
  f.addProfile("Key_1", "One");
  credit(f, "Key_1", "Band", "[DivGroup]", 1, true);
  credit(f, "Key_1", "Ann", "Band", 2, true);
  credit(f, "Key_1", "Bob", "Singer", 7, true, 1960, true);
  credit(f, "Key_1", "Extras", "[Divider]", 1234, true);
  f.win->show();
  f.win->UpdateCredits("Key_1");
  const auto& u = f.win->ui();
  // The group opened by "Band" has no [DivEnd], so it is still open at "Extras" and that divider
  // is indented like the two people.
  EXPECT_EQ(columnTexts(u.ListCast, 0), (QStringList{"Band", "  Ann", "  Bob", "", "  Extras"}));
  // Positions are padded to three characters and longer ones keep their last three digits: 7
  // becomes "  7" and 1234 becomes "234". The spacer has none.
  EXPECT_EQ(columnTexts(u.ListCast, 2), (QStringList{"  1", "  2", "  7", "", "234"}));
  // The hidden data travels with the cells: column 1 carries the birth year and column 2 the flag
  // letters, here "c" for an uncredited row.
  EXPECT_EQ(u.ListCast->topLevelItem(2)->data(1, NodeTagRole).toString(), "1960");
  EXPECT_EQ(u.ListCast->topLevelItem(2)->data(2, NodeTagRole).toString(), "c");
  EXPECT_TRUE(u.ListCast->topLevelItem(0)->font(0).bold());
  EXPECT_EQ(u.ListCast->topLevelItem(0)->foreground(0).color(), QColor(128, 0, 0));
  EXPECT_TRUE(u.ListCast->topLevelItem(3)->data(0, NodeTagRole).toString().isEmpty());
  EXPECT_TRUE(u.ListCast->isVisible());
}

// Categories and roles follow the order of the mapping, not the positions: Production comes before
// Direction although Dee has position 1, and Pat at 3 comes before Eve at 2. "Unit B" opens a
// section with categories of its own, the group rows leave no node, and the section "Empty" is
// dropped because nobody is in it.
TEST(CreditLists, CrewTreeByCategory) {
  DisplayFixture f;
  // Fills the global CrewCategories from pairs of role and category, so it has to run before the
  // credits are filled. The global outlives the fixture, which is why the test clears it at its
  // end.
  ParseCrewMapping("Producer=Production|Executive Producer=Production|Director=Direction");
  f.addProfile("Key_1", "One");
  credit(f, "Key_1", "Dee", "Director", 1, false);
  credit(f, "Key_1", "Eve", "Executive Producer", 2, false);
  credit(f, "Key_1", "Pat", "Producer", 3, false);
  credit(f, "Key_1", "Unit B", "[Divider]", 4, false);
  credit(f, "Key_1", "Team", "[DivGroup]", 5, false);
  credit(f, "Key_1", "Ann Lee", "Caterer", 6, false);
  credit(f, "Key_1", "", "[DivEnd]", 7, false);
  credit(f, "Key_1", "Ron", "Producer", 8, false, 0, true);
  credit(f, "Key_1", "Empty", "[Divider]", 9, false);
  check(f, "mCrewTreeView", true);
  f.win->show();
  f.win->UpdateCredits("Key_1");
  // Caterer is not in the mapping, so Ann Lee hangs directly below the section with her role in
  // front. She comes after the section's categories even though her position 6 precedes Ron's 8.
  EXPECT_EQ(treeLines(f.win->ui().treeCrew),
            (QStringList{"Production", "  Pat (Producer)", "  Eve (Executive Producer)", "Direction", "  Dee (Director)",
                         "Unit B", "  Production", "    Ron (Producer (uncredited))", "  Caterer: Ann Lee"}));
  EXPECT_TRUE(f.win->ui().treeCrew->isVisible());
  EXPECT_FALSE(f.win->ui().ListCrew->isVisible());
  // The option takes effect with the next fill, hence the second UpdateCredits. It removes people
  // without a category from the tree and leaves the list alone.
  check(f, "mHideUnassignedCrew", true);
  f.win->UpdateCredits("Key_1");
  EXPECT_FALSE(treeLines(f.win->ui().treeCrew).contains("  Caterer: Ann Lee"));
  // Nine stored crew rows plus three spacers, one before each captioned divider: "Unit B", "Team"
  // and "Empty". The [DivEnd] row has no caption and adds none.
  EXPECT_EQ(f.win->ui().ListCrew->topLevelItemCount(), 12);  // the list keeps every row
  CrewCategories.clear();
}

// The children's credits are joined to those of the box in the order of their sort titles. Zulu is
// stored first with the lower key, so an order by key or by insertion would fail here.
TEST(CreditLists, BoxSetWithFullCredits) {
  DisplayFixture f;
  ParseCrewMapping("Director=Direction");
  check(f, "mShowFullBoxsetCredits", true);
  check(f, "mCrewTreeView", true);
  f.selectTab(1);
  f.addProfile("Key_B", "Box");
  f.addProfile("Key_C1", "Zulu", "SortTitle", {"Zulu"});
  f.addProfile("Key_C2", "Alpha", "SortTitle", {"Alpha"});
  f.exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_C1', 'Key_B'), ('Key_C2', 'Key_B')");
  credit(f, "Key_B", "Own Actor", "Hero", 1, true);
  // Each child gets a divider, a director and an actor. The key is part of the names, so the
  // expected texts show which child a row came from.
  for (const char* child : {"Key_C1", "Key_C2"}) {
    credit(f, child, QString(child) + " part", "[Divider]", 1, false);
    credit(f, child, "Dee", "Director", 2, false);
    credit(f, child, QString("Actor ") + child, "Role", 3, true);
  }
  f.win->UpdateCredits("Key_B");
  f.win->GetProfileInfos("Key_B", false, true);
  const auto& u = f.win->ui();
  EXPECT_EQ(u.listAppearences->headerItem()->text(0), "Boxset Childs");
  // A screen reader reads the list by what it shows now.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(u.listAppearences)->text(QAccessible::Name), "Boxset Childs");
  EXPECT_EQ(columnTexts(u.listAppearences, 0), (QStringList{"Alpha", "Zulu"}));
  // The box's own cast leads, then the children follow: Key_C2 is Alpha and therefore comes before
  // Key_C1, which is Zulu.
  EXPECT_EQ(columnTexts(u.ListCast, 0), (QStringList{"Own Actor", "Actor Key_C2", "Actor Key_C1"}));
  // Two crew rows from each of the two children make four, and the divider of the second child
  // adds one spacer.
  EXPECT_EQ(u.ListCrew->topLevelItemCount(), 5);  // every row of every child, a spacer included
  // The call to mid keeps the first three of the four literal lines, so the tree is expected to
  // hold the section of Key_C2 alone, while the list above holds the rows of both children.
  EXPECT_EQ(treeLines(u.treeCrew), (QStringList{"Key_C2 part", "  Direction", "    Dee (Director)", "Key_C1 part"}).mid(0, 3));
  // Shown again from the tab strip the children stay listed.
  f.selectTab(2);
  EXPECT_EQ(columnTexts(u.listAppearences, 0), (QStringList{"Alpha", "Zulu"}));
  CrewCategories.clear();
}

// The second fill adds to the first instead of replacing it, and a section with the same caption
// is not merged into the earlier one.
TEST(CreditLists, AppendingFillsNumberSectionsOn) {
  DisplayFixture f;
  ParseCrewMapping("Director=Direction");
  check(f, "mCrewTreeView", true);
  f.addProfile("Key_1", "One");
  credit(f, "Key_1", "Part 1", "[Divider]", 1, false);
  credit(f, "Key_1", "Dee", "Director", 2, false);
  f.win->UpdateCredits("Key_1");
  // Opens the same two rows again, so what the second pass adds can be told from the first by its
  // place and node key alone.
  Recordset more = f.db().openRecordset("SELECT * FROM CastCrew WHERE ProfileID = 'Key_1' ORDER BY Position");
  f.display().Credits().UpdateCreditControls(more, false, false, false);
  EXPECT_EQ(treeLines(f.win->ui().treeCrew),
            (QStringList{"Part 1", "  Direction", "    Dee (Director)", "Part 1", "  Direction", "    Dee (Director)"}));
  // Section keys have to stay distinct over both passes. If the count began afresh, the second
  // section would ask for the key that the first already has.
  EXPECT_NE(FindNodeByKey(f.win->ui().treeCrew, "N2"), nullptr);
  CrewCategories.clear();
}

// The credits of a disc with episodes are found through Profile2Episodes and Episodes to
// TVCastCrew, so all of these rows have to be linked by the same EpisodeID, here Key_S101.
TEST(CreditLists, DiscEpisodesAndEditEpisodeItem) {
  DisplayFixture f;
  f.addProfile("Key_D", "Disc");
  f.addProfile("Key_E", "Empty");
  f.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'S', 'S')");
  f.exec("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES ('Key_S101', 'Key_S', '1', '01', 'Pilot')");
  f.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_D', 'Key_S101')");
  f.exec("INSERT INTO TVCastCrew (EpisodeID, Name, Role, Position, IsCast) VALUES ('Key_S101', 'Guest', 'Cop', 1, 1)");
  credit(f, "Key_D", "Own", "Hero", 1, true);
  check(f, "mShowFullBoxsetCredits", true);
  f.selectTab(1);
  f.win->UpdateCredits("Key_D");
  f.win->GetProfileInfos("Key_D", false, true);
  // The window is not shown in this test, so isVisible would be false for every widget in it.
  // isHidden reports whether the list itself was hidden. The menu item is an action and has its
  // own visibility.
  EXPECT_FALSE(f.win->ui().listEpisodes->isHidden());
  EXPECT_TRUE(f.win->menuItem("mEditTVEpisode")->isVisible());
  EXPECT_TRUE(f.win->calls.contains("UpdateEpisodeList"));
  // With full credits on, the guest of the episode is listed and the disc's own cast row "Own" is
  // not.
  EXPECT_EQ(columnTexts(f.win->ui().ListCast, 0), QStringList{"Guest"});
  // A profile without episodes has to undo what the previous one switched on, both the list and
  // the menu item.
  f.win->GetProfileInfos("Key_E", false, true);
  EXPECT_TRUE(f.win->ui().listEpisodes->isHidden());
  EXPECT_FALSE(f.win->menuItem("mEditTVEpisode")->isVisible());
}

TEST(CreditLists, HeadshotFiles) {
  DisplayFixture f;
  QTemporaryDir shots;
  // File names are appended directly to this global, so it needs the slash at its end.
  HeadshotFolder = shots.path() + "/";
  // ASSERT_TRUE needs a function returning void, and on failure it leaves just this lambda, not
  // the test around it.
  auto write = [&](const QString& name, int w = 40, int h = 60) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(HeadshotFolder + name, "JPG"));
  };
  f.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Annie L.', 'Ann Lee', 1960)");
  write("Ann Lee(1960).jpg");
  write("Credited Only.jpg");
  write("Bo Ray.jpg");
  write("Cy Yu(1970).jpg");
  // Annie L. is looked up under the common name Ann Lee from Alias. A file without a year serves a
  // person with one, as for Bo Ray and 1955, but not the reverse: Cy Yu with year 0 does not get
  // "Cy Yu(1970).jpg".
  struct Case { const char* name; const char* year; const char* file; } cases[] = {
      {"Annie L.", "1960", "Ann Lee(1960).jpg"},
      {"Credited Only", "0", "Credited Only.jpg"},
      {"Bo Ray", "1955", "Bo Ray.jpg"},
      {"Cy Yu", "0", ""},
      {"Cy Yu", "1970", "Cy Yu(1970).jpg"},
  };
  for (const auto& c : cases) {
    // ChooseHeadshotFile reads this global and can change it, so each case starts again from the
    // main picture.
    AlternateHeadshotIndex = 0;
    const QString found = ChooseHeadshotFile(c.name, c.year);
    EXPECT_EQ(found.isEmpty() ? QString() : QFileInfo(found).fileName(), c.file) << c.name;
  }
  write("Bo Ray_1.jpg");
  // Only the numbers 0 and 1 exist for Bo Ray. Index 2 finds no file, so the choice falls back to
  // "Bo Ray.jpg" and the index returns to 0, while index 1 below is kept because "Bo Ray_1.jpg"
  // exists.
  AlternateHeadshotIndex = 2;
  EXPECT_EQ(QFileInfo(ChooseHeadshotFile("Bo Ray", "0")).fileName(), "Bo Ray.jpg");
  EXPECT_EQ(AlternateHeadshotIndex, 0);
  AlternateHeadshotIndex = 1;
  f.win->LoadHeadShot("Bo Ray", false, "0");
  EXPECT_EQ(QFileInfo(CurrentHeadshotFile).fileName(), "Bo Ray_1.jpg");
  EXPECT_EQ(AlternateHeadshotIndex, 1);

  // An unreadable file: a message titled "DownloadHeadshot".
  writeBytes(HeadshotFolder + "Broken.jpg", "not an image");
  f.win->LoadHeadShot("Broken", true, "0");
  // Stops the test when nothing was asked, since back() on an empty container is undefined.
  ASSERT_FALSE(f.prompts.asked.empty());
  EXPECT_EQ(f.prompts.asked.back().title, "DownloadHeadshot");
  HeadshotFolder.clear();
}

TEST(CreditLists, HeadshotSizesAndHighlighting) {
  DisplayFixture f;
  QTemporaryDir shots;
  HeadshotFolder = shots.path() + "/";
  QImage small(30, 40, QImage::Format_RGB32), wide(3000, 400, QImage::Format_RGB32);
  small.fill(Qt::blue);
  wide.fill(Qt::green);
  small.save(HeadshotFolder + "Small.jpg", "JPG");
  wide.save(HeadshotFolder + "Wide.jpg", "JPG");
  f.win->show();
  f.win->ApplySplitterPositions();
  // With resizing off, a picture that fits keeps its own size, 30 by 40. One wider than the frame
  // is still reduced, and its height shrinks too: kept in proportion, 3000 by 400 in a frame of
  // 300 would be 40 high.
  DoNotResizeHeadshots = true;
  QLabel* pic = f.win->ui().picActor;
  f.win->LoadHeadShot("Small", true, "0");
  EXPECT_EQ(pic->size(), QSize(30, 40));
  f.win->LoadHeadShot("Wide", true, "0");
  EXPECT_LE(pic->width(), f.win->ui().Frame4_1->width());
  EXPECT_LT(pic->height(), 400);

  // Names with a headshot file turn blue in both lists, Small in the cast and Wide in the crew.
  // Nobody has no file and keeps another colour. The flag is read during the fill, so it is set
  // before UpdateCredits.
  HighlightHeadshots = true;
  f.addProfile("Key_1", "One");
  credit(f, "Key_1", "Small", "Hero", 1, true);
  credit(f, "Key_1", "Nobody", "Villain", 2, true);
  credit(f, "Key_1", "Wide", "Director", 3, false);
  f.win->UpdateCredits("Key_1");
  const auto& u = f.win->ui();
  EXPECT_EQ(u.ListCast->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
  EXPECT_NE(u.ListCast->topLevelItem(1)->foreground(0).color(), QColor(0, 0, 255));
  EXPECT_EQ(u.ListCrew->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
  // The fixture does not reset these globals, so they would leak into the tests that run next.
  HighlightHeadshots = false;
  DoNotResizeHeadshots = false;
  HeadshotFolder.clear();
}

// A right press on the cover opens the window. A left press on the main window's cover and a click
// on the window's own picture flip the same ShowFrontCover, so the two together bring it back to
// true.
TEST(CreditLists, CoverWindow) {
  DisplayFixture f;
  f.win->show();
  ShowFrontCover = true;
  f.display().CoverPressed(Qt::RightButton);
  frmCover* cover = CoverWindow(nullptr, false);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->size(), QSize(PixelsFromTwips(8000), PixelsFromTwips(10500)));
  EXPECT_EQ(f.win->CoverWindowPicture(), cover->picCover());
  f.display().CoverPressed(Qt::LeftButton);
  EXPECT_FALSE(ShowFrontCover);
  QTest::mouseClick(cover->picCover(), Qt::LeftButton);
  EXPECT_TRUE(ShowFrontCover);
  // The size is written on closing, in twips rather than pixels, so 6000 and 9000 come back as
  // text after the conversion both ways.
  cover->resize(PixelsFromTwips(6000), PixelsFromTwips(9000));
  cover->close();
  EXPECT_EQ(GetINIString("CoverWindow", "Width", "", SettingsFile), "6000");
  EXPECT_EQ(GetINIString("CoverWindow", "Height", "", SettingsFile), "9000");
  // Deletes what is waiting for deleteLater, which otherwise needs a running event loop. The
  // closed window is then gone before the next press opens another.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Values that are not numbers read as the defaults; a maximized close writes nothing; Esc closes.
  WriteINIString("CoverWindow", "Width", "wide", SettingsFile);
  f.display().CoverPressed(Qt::RightButton);
  cover = CoverWindow(nullptr, false);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->width(), PixelsFromTwips(8000));
  cover->setWindowState(Qt::WindowMaximized);
  cover->close();
  // The unreadable text "wide" is still in the file, which shows that the maximized close did not
  // store a size over it.
  EXPECT_EQ(GetINIString("CoverWindow", "Width", "", SettingsFile), "wide");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f.display().CoverPressed(Qt::RightButton);
  cover = CoverWindow(nullptr, false);
  QTest::keyClick(cover, Qt::Key_Escape);
  EXPECT_FALSE(cover->isVisible());
}

TEST(CreditLists, ControlsAreShownAgainAfterAFailure) {
  DisplayFixture f;
  f.selectTab(1);
  f.win->show();
  const auto& u = f.win->ui();
  // Hidden by hand, so that their being visible afterwards must come from UpdateCredits.
  u.ListCast->hide();
  u.ListCrew->hide();
  // Moving the pointer out leaves CurrentDatabase null during the call. It has to be put back
  // before the fixture's exec, which dereferences it.
  auto keep = std::move(CurrentDatabase);
  f.win->UpdateCredits("Key_1");
  EXPECT_TRUE(u.ListCast->isVisible());
  EXPECT_TRUE(u.ListCrew->isVisible());
  CurrentDatabase = std::move(keep);
  // A failing query (the table is gone) ends the fill with the controls shown.
  u.ListCast->hide();
  f.exec("DROP TABLE CastCrew");
  f.win->UpdateCredits("Key_1");
  EXPECT_TRUE(u.ListCast->isVisible());
}
