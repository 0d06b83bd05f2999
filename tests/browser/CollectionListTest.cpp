// The collection list: rows of the plain and nested list, the tabs, sorting,
// the mode switch, selection, history and the cover.
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "platform/Collation.h"
#include "shell/CoverPicture.h"
#include "shell/ListUtilities.h"

namespace {
// The pointer leads into the vector passed in, so that vector must be kept in a variable while the
// row is used. Null means the key is not listed.
const CollectionRow* find(const std::vector<CollectionRow>& rows, const QString& key) {
  for (const auto& r : rows)
    if (r.key == key) return &r;
  return nullptr;
}
// Gives the position rather than the row, so that a test can look at the rows that follow; -1 when
// the key is absent.
int indexOf(const std::vector<CollectionRow>& rows, const QString& key) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].key == key) return int(i);
  return -1;
}
}  // namespace

// Works on BuildMovieRows alone, without a window: it reads the current database and returns
// finished rows, where nesting shows as order and indentation.
TEST(CollectionRows, PlainAndNestedRows) {
  BrowserCollection c;
  c.fill();
  MovieListRequest owned;
  owned.allTab = false;
  owned.type = "Owned";
  owned.ownedTab = true;
  const auto nested = BuildMovieRows(owned);
  // The child of the inner box set stands under it, one level deeper, though its own type is WishList.
  const int top = indexOf(nested, "Key_4");
  // Must stop the test on -1: converted to size_t and increased by one it becomes 0, and the
  // checks below would quietly read the first rows.
  ASSERT_GE(top, 0);
  EXPECT_EQ(nested[size_t(top) + 1].key, "Key_5");
  // Each level adds five spaces: Inner at level one has five, Child at level two has ten.
  EXPECT_EQ(nested[size_t(top) + 1].text, "     Inner");
  EXPECT_EQ(nested[size_t(top) + 2].key, "Key_6");
  EXPECT_EQ(nested[size_t(top) + 2].text, "          Child");
  // The second sub column carries the whole path from the outermost box set down, whereas the
  // first text has just the indented title.
  EXPECT_EQ(nested[size_t(top) + 2].sub[1], "Top - Inner - Child");
  // A nested child shows the last five characters of its number, so "123456" becomes "23456".
  EXPECT_EQ(nested[size_t(top) + 2].sub[0], "23456");
  EXPECT_EQ(nested[size_t(top) + 2].sub[4], "");  // no date: blank for children as for their parents
  EXPECT_EQ(nested[size_t(top) + 2].toolTip, "Child");
  // A child follows its box set whatever its own type is, so the tab's type filter applies to the
  // top level alone.
  EXPECT_EQ(find(nested, "Key_7")->text, "     Side");  // an Ordered child in the Owned tab
  // Children are not listed at the top level, and no key stands twice.
  QSet<QString> keys;
  for (const auto& r : nested) {
    EXPECT_FALSE(keys.contains(r.key)) << r.key.toStdString();
    keys.insert(r.key);
  }
  // Plain rows.
  const CollectionRow* alpha = find(nested, "Key_1");
  // Numbers are padded on the left to five characters, so "7" gets four spaces and sorts before
  // "10" as text.
  EXPECT_EQ(alpha->sub[0], "    7");
  EXPECT_EQ(alpha->sub[2], "1979");
  EXPECT_EQ(alpha->sub[3], "2005-06-07");
  EXPECT_EQ(alpha->sub[4], "");  // 1899-12-30 is no date in a plain row
  const CollectionRow* beta = find(nested, "Key_2");
  // Stops the test before the pointer is used. A query that joined purchases strictly would lose
  // this row.
  ASSERT_TRUE(beta);  // no purchase row, still listed
  EXPECT_EQ(beta->sub[0], "123456");
  EXPECT_EQ(beta->sub[3], "");
  EXPECT_EQ(beta->sub[4], "2001-02-03");
  EXPECT_EQ(beta->toolTip, "Beta");
  EXPECT_FALSE(find(nested, "Key_3"));  // Ordered

  // A request left at its defaults covers all types and nests, so nesting is the one thing to
  // switch off here.
  MovieListRequest flatAll;
  flatAll.nested = false;
  const auto flat = BuildMovieRows(flatAll);
  EXPECT_EQ(flat.size(), 15u);
  // In the flat list the same profile loses its indentation and keeps its full six-character
  // number.
  EXPECT_EQ(find(flat, "Key_6")->text, "Child");
  EXPECT_EQ(find(flat, "Key_6")->sub[0], "123456");
}

TEST(CollectionRows, IncludeInOwnedAndQuotedTypes) {
  BrowserCollection c;
  c.fill();
  // The setting is a list of types separated by "|", which the Owned tab shows beside its own.
  WriteDbInfo("IncludeInOwned", "Ordered|WishList");
  MovieListRequest owned;
  owned.allTab = false;
  owned.type = "Owned";
  owned.ownedTab = true;
  owned.nested = false;
  const auto rows = BuildMovieRows(owned);
  // Six Owned, four Ordered and three WishList profiles make 13 of the 15.
  EXPECT_EQ(rows.size(), 13u);  // all but the two "Mom's" profiles
  // One order over all three types.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(compareNoCase(rows[i - 1].sub[1], rows[i].sub[1]), 0);
  MovieListRequest mom;
  mom.allTab = false;
  // The apostrophe would end a quoted SQL text early if the type were put into the query as it
  // stands.
  mom.type = "Mom's";
  mom.nested = false;
  EXPECT_EQ(BuildMovieRows(mom).size(), 2u);
}

TEST(CollectionRows, BoxSetCycleStops) {
  BrowserCollection c;
  c.profile("Key_A", "A", "Owned");
  c.profile("Key_B", "B", "Owned");
  c.profile("Key_C", "C", "Owned");
  c.child("Key_A", "Key_B");
  // A loop that no top-level profile reaches: B -> C -> B cannot be stored
  // (a child has one box set), so the loop is the profile holding itself.
  c.child("Key_C", "Key_C");
  MovieListRequest all;
  const auto rows = BuildMovieRows(all);
  // Key_C is recorded as a child, so it is no top-level row, and no box set listed here leads to
  // it. What counts is that the build ends and returns A with B beneath it.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, "Key_A");
  EXPECT_EQ(rows[1].key, "Key_B");
}

TEST(CollectionRows, TabsFollowTheData) {
  // With profilerTypes set, the three standard tabs come first even without profiles, followed by
  // the other types found. Without it, just the types present get a tab, in alphabetical order and
  // once each.
  struct Case { QStringList types; bool profilerTypes; QStringList tabs; };
  const Case cases[] = {
      {{"Owned", "Owned"}, true, {"Owned", "Ordered", "WishList"}},
      {{"Owned", "Owned"}, false, {"Owned"}},
      {{"owned"}, true, {"Owned", "Ordered", "WishList", "owned"}},
      {{"Mom's", "Owned", "Box"}, false, {"Box", "Mom's", "Owned"}},
  };
  // The collection is created inside the loop, so each case starts on an empty database and the
  // previous one is put back at the end of the pass.
  for (const Case& k : cases) {
    BrowserCollection c;
    int n = 0;
    for (const QString& t : k.types) c.profile(QString("Key_%1").arg(++n), "T", t);
    EXPECT_EQ(CollectionTypeTabs(k.profilerTypes), k.tabs) << k.types.join(",").toStdString();
  }
  // A type spelt only "owned" is listed by its own tab and by "Owned".
  BrowserCollection c;
  c.profile("Key_1", "T", "owned");
  MovieListRequest r;
  r.allTab = false;
  r.type = "Owned";
  // The query compares types without regard to case, while the tab list tells "owned" from
  // "Owned"; hence one profile answers to both tabs.
  EXPECT_EQ(BuildMovieRows(r).size(), 1u);
  r.type = "owned";
  EXPECT_EQ(BuildMovieRows(r).size(), 1u);
}

TEST(CollectionRows, EpisodeAndColumnTexts) {
  struct Case { QString in, out; };
  // Of a double episode the part before "+" is kept, then padded to three characters: "12+13"
  // gives " 12". Leading zeros stay, and four digits are not cut.
  for (const Case& k : {Case{"12+13", " 12"}, Case{"7", "  7"}, Case{"1001", "1001"}, Case{"05+06", " 05"}})
    EXPECT_EQ(EpisodeNumberText(k.in), k.out) << k.in.toStdString();
  // The flag decides about numbers longer than five characters: true keeps "123456" whole, false
  // keeps its last five. Shorter ones are padded either way.
  EXPECT_EQ(ColNoText("7", true), "    7");
  EXPECT_EQ(ColNoText("123456", true), "123456");
  EXPECT_EQ(ColNoText("123456", false), "23456");
  // A date loses its time of day, 1899-12-30 becomes blank with or without a time, and text that
  // is no date passes through unchanged.
  for (const Case& k : {Case{"1899-12-30 00:00:00", ""}, Case{"1899-12-30", ""}, Case{"", ""},
                        Case{"2001-02-03 04:05:06", "2001-02-03"}, Case{"soon", "soon"}})
    EXPECT_EQ(ListDateText(k.in), k.out) << k.in.toStdString();
}

TEST(NavigationHistoryModel, LimitsAndExamples) {
  NavigationHistory h;
  for (int i = 1; i <= 25; ++i) h.addBack(QString("K%1").arg(i), QString("T%1").arg(i), true);
  // The limit is 20 visible entries plus the hidden newest one. Of K1 to K25 the four oldest drop
  // out, which leaves K5 at the front.
  EXPECT_EQ(h.back().size(), 21u);
  int visible = 0;
  for (const auto& e : h.back()) visible += e.visible;
  EXPECT_EQ(visible, 20);
  EXPECT_EQ(h.back().front().key, "K5");
  // The newest entry is the profile on display, kept in the list but not offered as a place to go
  // back to.
  EXPECT_FALSE(h.back().back().visible);
  EXPECT_TRUE(h.backEnabled());
  // K10 is still in the list, so it is taken from its old place and appended; the count stays at
  // 21.
  h.addBack("K10", "T10", true);  // moves to the end, no key twice
  EXPECT_EQ(h.back().size(), 21u);
  EXPECT_EQ(h.back().back().key, "K10");
  QSet<QString> keys;
  for (const auto& e : h.back()) keys.insert(e.key);
  EXPECT_EQ(keys.size(), 21);

  auto keysOf = [](const std::vector<HistoryEntry>& v) {
    QStringList k;
    for (const auto& e : v) k << e.key;
    return k.join("");
  };
  NavigationHistory n;
  n.addBack("A", "a", true);
  // A single entry is the current one, so there is nothing to go back to until a second arrives.
  EXPECT_FALSE(n.backEnabled());
  for (const char* k : {"B", "C", "D", "E"}) n.addBack(k, k, true);
  QStringList shown;
  // Stands in for the browser's display step: the history reports the key to show through this
  // callback.
  auto show = [&](const QString& k) { shown << k; };
  // From ABCDE the last entry, E, moves to the forward list; D is now last, becomes hidden and is
  // shown.
  n.stepBack(show);
  EXPECT_EQ(shown.last(), "D");
  EXPECT_EQ(keysOf(n.back()), "ABCD");
  EXPECT_FALSE(n.back().back().visible);
  EXPECT_EQ(keysOf(n.forward()), "E");
  n.stepForward(show);
  EXPECT_EQ(shown.last(), "E");
  EXPECT_EQ(keysOf(n.back()), "ABCDE");
  EXPECT_TRUE(n.forward().empty());
  EXPECT_FALSE(n.forwardEnabled());

  // The index counts from the oldest entry, starting at 0, so 1 is B. The entries after it move
  // over one by one from the end, which gives "EDC": the nearest one forward is last.
  n.chooseBack(1, show);
  EXPECT_EQ(shown.last(), "B");
  EXPECT_EQ(keysOf(n.forward()), "EDC");
  EXPECT_EQ(keysOf(n.back()), "AB");
  EXPECT_FALSE(n.back().back().visible);
  // Index 1 of "EDC" is D. C is passed on the way and returns to the back list first, then D,
  // which leaves E alone ahead.
  n.chooseForward(1, show);  // D
  EXPECT_EQ(shown.last(), "D");
  EXPECT_EQ(keysOf(n.back()), "ABCD");
  EXPECT_EQ(keysOf(n.forward()), "E");
  n.addBack("F", "F", true);  // a new choice empties the forward list
  EXPECT_TRUE(n.forward().empty());
  EXPECT_FALSE(n.forwardEnabled());
}

// ---- the browser on the main window ----

TEST(CollectionBrowser, SortMenusAndHeaderClicks) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  BrowserWindow w;
  w.open();
  ASSERT_TRUE(w.BoxsetNestingActive);
  EXPECT_EQ(w.list()->topLevelItemCount(), 15);
  // "alpha" stands beside "Alpha", as the database compares.
  const QStringList keys = w.keys();
  // The two titles are equal when case is ignored, so either may come first; the check asks just
  // that they be neighbours.
  EXPECT_EQ(std::abs(keys.indexOf("Key_1") - keys.indexOf("Key_3")), 1) << keys.join(",").toStdString();

  w.show();
  // Nesting belongs to the ascending title order. Any other order tested here flattens the list,
  // because children could not stay under their box sets.
  w.trigger("mOrderProdYearDesc");
  EXPECT_FALSE(w.BoxsetNestingActive);
  EXPECT_EQ(w.row("Key_6")->text(0), "Child");  // flat
  EXPECT_EQ(w.list()->topLevelItem(0)->text(3), "2007");
  // Of the extra columns just the one sorted by remains visible, at a quarter of the list's width;
  // the others shrink to zero.
  for (int col : {1, 2, 4}) EXPECT_EQ(w.list()->columnWidth(col), 0) << col;
  EXPECT_NEAR(w.list()->columnWidth(3), w.list()->width() / 4.0, 1.5);
  // The stored key is the column number, 3 for the year, and the order is 1 for descending and 0
  // for ascending.
  EXPECT_EQ(ReadDbInfo("ProfilesSortKey"), "3");
  EXPECT_EQ(ReadDbInfo("ProfilesSortOrder"), "1");

  w.trigger("mOrderTitleAsc");
  // Title order is stored as column 2, which holds the title path, although the header clicked for
  // it is column 0.
  EXPECT_EQ(ReadDbInfo("ProfilesSortKey"), "2");
  EXPECT_EQ(ReadDbInfo("ProfilesSortOrder"), "0");
  // Two clicks on "Title": descending, then ascending, which nests again.
  w.b->ColumnClicked(0);
  EXPECT_EQ(ReadDbInfo("ProfilesSortOrder"), "1");
  EXPECT_FALSE(w.BoxsetNestingActive);
  w.b->ColumnClicked(0);
  EXPECT_TRUE(w.BoxsetNestingActive);
  EXPECT_EQ(ReadDbInfo("ProfilesSortOrder"), "0");
  EXPECT_EQ(w.row("Key_6")->text(0), "          Child");
}

TEST(CollectionBrowser, TabsAndModeSwitch) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  // The stored tab number counts from 1, and this collection has five tabs, so 9 points past the
  // end.
  WriteDbInfo("TabColList", "9");
  BrowserWindow w;
  w.open();
  EXPECT_EQ(w.tabTexts(), (QStringList{"All", "Owned", "Ordered", "WishList", "Mom's"}));
  EXPECT_EQ(w.tabs()->currentIndex(), 0);  // a stored 9 selects "All"

  // The menu items of each mode.
  struct Item { const char* name; bool movies; bool visibleNotEnabled; };
  const Item items[] = {{"mAssignEpisodes", true, false}, {"mProfileInfoContext", true, false},
                        {"mAssignEps", true, true},       {"mSpecialSorting", true, false},
                        {"mShowFilter", true, false},     {"mNewEpisode", false, true},
                        {"mNewProfile", true, true},      {"mEditProfile", true, true},
                        {"mEditSeriesMain", false, true}, {"mRemoveProfileInEdit", true, true},
                        {"mAddNewSeries", false, true},   {"mRemoveTVSeries", false, true},
                        {"mAddNewSeason", false, true},   {"mRemoveTVSeason", false, true},
                        {"mAddNewEpisode", false, true},  {"mAddBlankEpisode", false, true},
                        {"mRemoveEpisode", false, true},  {"mDuplicateEpisode", false, true},
                        {"mEditSelected", true, true}};
  w.show();
  w.selectTab("Ordered");  // the third tab
  w.b->GetMovieNames();
  // Two entries make the Back button usable, so that the checks in the loop show the mode switch
  // really emptied the history.
  w.b->AddHistoryBack("Key_3", "alpha", true);
  w.b->AddHistoryBack("Key_7", "Side", true);
  // TV comes first so that the loop ends in movies mode, where the return to the earlier tab can
  // be checked.
  for (bool movies : {false, true}) {
    if (movies) w.trigger("mMovies");
    else w.trigger("mTVShows");
    EXPECT_EQ(w.IsTVMode(), !movies);
    for (const Item& i : items) {
      QAction* a = w.menuItem(i.name);
      ASSERT_TRUE(a) << i.name;
      const bool on = i.visibleNotEnabled ? a->isVisible() : a->isEnabled();
      // Covers both directions at once: an item must be on in its own mode and off in the other.
      EXPECT_EQ(on, i.movies == movies) << i.name << " movies=" << movies;
    }
    // isHidden looks at the widget's own flag, so the result does not depend on whether its
    // parents are on screen.
    EXPECT_EQ(w.ui().listSeasons->isHidden(), movies);
    EXPECT_EQ(w.ui().listEpisodes->isHidden(), movies);
    EXPECT_EQ(w.ui().picCover->isHidden(), !movies);
    EXPECT_EQ(w.ui().comboFilter->isHidden(), !movies);
    EXPECT_FALSE(w.ui().MoveForward->isEnabled());
    EXPECT_EQ(w.ui().MoveForward->menu()->actions().size(), 0);
    EXPECT_FALSE(w.ui().MoveBack->isEnabled());
    EXPECT_EQ(w.ui().MoveBack->isHidden(), !movies);
    // The button names the mode it would switch to, not the current one.
    EXPECT_EQ(w.b->toolButton("ChangeMode")->text(), movies ? "TV Shows" : "Movies");
    if (!movies) {
      EXPECT_EQ(w.tabTexts(), QStringList{"TV"});
    }
  }
  // Back through the View menu: the third tab again, with its profiles.
  EXPECT_EQ(ReadDbInfo("TabColList"), "3");
  EXPECT_EQ(w.tabs()->currentIndex(), 2);
  EXPECT_TRUE(w.row("Key_3"));
  EXPECT_FALSE(w.row("Key_1"));
}

TEST(CollectionBrowser, ShowMovieAndLastSelection) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  WriteDbInfo("LastSelectedItem", "Key_99");  // deleted meanwhile
  BrowserWindow w;
  w.open();
  w.b->GetLastSelectedItem();
  // Neither opening the window nor failing to find the stored profile may leave a history entry.
  EXPECT_TRUE(w.b->history().back().empty());

  w.selectTab("Owned");
  w.b->GetMovieNames();
  w.calls.clear();
  w.b->ShowMovie("Key_3", false);  // Ordered: switches to "All" and records it anyway
  EXPECT_EQ(w.tabs()->currentIndex(), 0);
  ASSERT_TRUE(w.list()->currentItem());
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_3");
  EXPECT_TRUE(w.calls.contains("GetProfileInfos Key_3 0"));
  EXPECT_TRUE(w.calls.contains("UpdateCredits Key_3"));
  ASSERT_FALSE(w.b->history().back().empty());
  EXPECT_EQ(w.b->history().back().back().key, "Key_3");

  // An unknown ID on "All" changes nothing shown.
  w.calls.clear();
  const size_t entries = w.b->history().back().size();
  w.b->ShowMovie("Key_404", true);
  // An empty record proves that the search fails before any details or credits are requested.
  EXPECT_TRUE(w.calls.isEmpty()) << w.calls.join(";").toStdString();
  EXPECT_EQ(w.b->history().back().size(), entries);

  // In TV mode ShowMovie switches to movies mode first.
  w.b->ChangeMode(false);
  w.b->ShowMovie("Key_2", true);
  EXPECT_FALSE(w.IsTVMode());
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_2");
  // The change from TV back to movies empties the history, so the entry for Key_2 stands alone.
  EXPECT_EQ(w.b->history().back().size(), 1u);

  // The stored last selection is found again.
  WriteDbInfo("LastSelectedItem", "Key_10");
  w.calls.clear();
  w.b->GetLastSelectedItem();
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_10");
  EXPECT_TRUE(w.calls.contains("GetProfileInfos Key_10 0"));
}

TEST_F(ShownBrowser, CtrlAndShiftClicksSelectSeveralRowsThatARefreshKeeps) {
  w.BoxsetNestingActive = false;  // flat, by title
  w.selectTab("Owned");
  w.b->GetMovieNames();
  auto click = [&](const QString& key, Qt::KeyboardModifiers modifiers) {
    // A failed assertion inside a lambda leaves the lambda, not the test; the checks that follow
    // the click still run.
    QTreeWidgetItem* r = w.row(key);
    ASSERT_TRUE(r) << key.toStdString();
    // Must come before the rectangle is read: it is given relative to the visible area, and a row
    // scrolled out of view would be clicked outside it.
    w.list()->scrollToItem(r);
    const QRect at = w.list()->visualItemRect(r);  // wider than the pane: the title's start
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, modifiers, QPoint(at.left() + 8, at.center().y()));
  };
  // Goes through the rows in list order, so the result does not depend on the order of the clicks.
  auto selected = [&] {
    QStringList keys;
    for (const QString& key : w.keys())
      if (w.row(key)->isSelected()) keys << key;
    return keys;
  };
  // Alpha, Beta, Delta, Inner, Theta, Top: the range clicks below rely on exactly this order, so a
  // wrong one ends the test here.
  ASSERT_EQ(w.keys(), (QStringList{"Key_1", "Key_2", "Key_10", "Key_5", "Key_14", "Key_4"}));
  click("Key_1", Qt::NoModifier);
  // The first click sets the anchor, and Shift selects everything from there to Key_10, including
  // Key_2 between them.
  click("Key_10", Qt::ShiftModifier);
  EXPECT_EQ(selected(), (QStringList{"Key_1", "Key_2", "Key_10"}));
  // Ctrl adds one row without touching the others and makes it current, which is why its details
  // are requested.
  click("Key_14", Qt::ControlModifier);
  EXPECT_EQ(selected(), (QStringList{"Key_1", "Key_2", "Key_10", "Key_14"}));
  EXPECT_TRUE(w.calls.contains("GetProfileInfos Key_14 0"));

  // A refresh of the tab keeps the rows that remain selected; the current one stays shown.
  c.db().executeChecked("UPDATE Profiles SET ColType = 'Ordered' WHERE ProfileID = 'Key_2'");
  w.calls.clear();
  w.b->GetMovieNames();
  EXPECT_EQ(selected(), (QStringList{"Key_1", "Key_10", "Key_14"}));
  ASSERT_TRUE(w.list()->currentItem());
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_14");
  EXPECT_TRUE(w.calls.contains("GetProfileInfos Key_14 0"));
  // Without the current row the first of the kept ones is shown.
  c.db().executeChecked("UPDATE Profiles SET ColType = 'Ordered' WHERE ProfileID = 'Key_14'");
  w.b->GetMovieNames();
  EXPECT_EQ(selected(), (QStringList{"Key_1", "Key_10"}));
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_1");
  // Another tab starts at its first row.
  w.selectTab("WishList");
  w.b->GetMovieNames();
  EXPECT_EQ(selected(), QStringList{w.keys().first()});
}

TEST(CollectionBrowser, TwentyFiveSelectionsInTheMenus) {
  BrowserSettings s;
  BrowserCollection c;
  // The titles are padded to two digits ("Title 02"), so their text order equals their number
  // order.
  for (int i = 1; i <= 25; ++i) c.profile(QString("Key_%1").arg(i), QString("Title %1").arg(i, 2, 10, QChar('0')), "Owned");
  BrowserWindow w;
  w.open();
  for (int i = 1; i <= 25; ++i) w.b->ShowMovie(QString("Key_%1").arg(i), true);
  const auto actions = w.ui().MoveBack->menu()->actions();
  // The menu keeps an action for the hidden newest entry too: 21 actions, of which 20 can be seen.
  EXPECT_EQ(actions.size(), 21);
  int visible = 0;
  for (QAction* a : actions) visible += a->isVisible();
  EXPECT_EQ(visible, 20);
  EXPECT_TRUE(w.ui().MoveBack->isEnabled());
  // Key_25 is on display, so one step back shows Key_24 and puts Key_25 into the forward menu as
  // its one entry.
  w.ui().MoveBack->click();
  EXPECT_EQ(w.list()->currentItem()->data(0, Qt::UserRole).toString(), "Key_24");
  EXPECT_TRUE(w.ui().MoveForward->isEnabled());
  EXPECT_EQ(w.ui().MoveForward->menu()->actions().size(), 1);
}

TEST(CollectionBrowser, TVNavigation) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  // Has to be stored before open(), which reads the mode along with the other settings.
  WriteDbInfo("ViewTVShows", "True");
  BrowserWindow w;
  w.open();
  ASSERT_TRUE(w.IsTVMode());
  ASSERT_EQ(w.list()->topLevelItemCount(), 2);
  // The first series of the query (by sort title) is current: "Another Show".
  EXPECT_EQ(CurrentSeriesID, "Key_S2");
  w.calls.clear();
  w.list()->setCurrentItem(w.row("Key_S1"));
  w.b->UpdateSeriesList(w.row("Key_S1"));
  EXPECT_EQ(w.ui().listSeasons->count(), 2);
  auto* eps = w.ui().listEpisodes;
  ASSERT_EQ(eps->topLevelItemCount(), 3);
  // Numeric order of EpisodeNo: "7", "12+13", "1001" (as text "1001" would come first).
  EXPECT_EQ(eps->topLevelItem(0)->text(0), "  7");
  EXPECT_EQ(eps->topLevelItem(1)->text(0), " 12");
  EXPECT_EQ(eps->topLevelItem(2)->text(0), "1001");
  // The second column keeps the season as hidden data beside the title; for "12+13" that is season
  // 1.
  EXPECT_EQ(eps->topLevelItem(1)->data(1, Qt::UserRole + 1).toString(), "1");
  // The first row in numeric order, episode 7 of season 1, is selected at once, hence the request
  // for "Key_S1" + "1" + "7".
  EXPECT_TRUE(w.calls.contains("UpdateTVCredits Key_S117"));
  EXPECT_TRUE(w.calls.contains("GetAwards Show One"));
  EXPECT_EQ(w.windowTitle(), "Show One");
  // Season 2: the title known only in its original form.
  w.ui().listSeasons->setCurrentRow(1);
  ASSERT_EQ(eps->topLevelItemCount(), 1);
  EXPECT_EQ(eps->topLevelItem(0)->text(1), "* Original Only");
  // SelectEpisodeByKey of another season selects nothing.
  w.calls.clear();
  // The episode exists but belongs to season 1, while the list holds season 2; the search covers
  // the loaded rows and does not change the season.
  w.b->SelectEpisodeByKey("Key_S117");
  EXPECT_TRUE(w.calls.isEmpty());
}

// The Seasons list of a series past ten seasons reads as numbers, a named
// season after them, and starts at the first.
TEST(CollectionBrowser, SeasonsListGoesByNumberNamesLast) {
  BrowserSettings s;
  BrowserCollection c;
  c.series("Key_T", "Tall Show");
  // Stored out of order on purpose. Sorted as text, "10", "11" and "12" would come before "2".
  for (const char* season : {"10", "2", "Specials", "1", "0", "11", "12"})
    c.episode("Key_T", season, "1", QString("Season ") + season);
  WriteDbInfo("ViewTVShows", "True");
  BrowserWindow w;
  w.open();
  ASSERT_TRUE(w.IsTVMode());
  QStringList seasons;
  for (int i = 0; i < w.ui().listSeasons->count(); ++i) seasons << w.ui().listSeasons->item(i)->text();
  EXPECT_EQ(seasons, (QStringList{"0", "1", "2", "10", "11", "12", "Specials"}));
  EXPECT_EQ(w.ui().listSeasons->currentRow(), 0);
  ASSERT_EQ(w.ui().listEpisodes->topLevelItemCount(), 1);
  // Each episode's title names its season, so this shows that the episodes loaded are those of the
  // season selected.
  EXPECT_EQ(w.ui().listEpisodes->topLevelItem(0)->text(1), "Season 0");
}

TEST(CoverPicture, FilesAndFit) {
  QTemporaryDir dir;
  CoverFolder = dir.path() + "/";
  ShowFrontCover = true;
  QImage square(100, 100, QImage::Format_RGB32);
  square.fill(Qt::blue);
  ASSERT_TRUE(square.save(CoverFolder + "123f.jpg", "JPG"));
  // Upper case in both the letter and the extension: the file must be found even where file names
  // are case-sensitive.
  ASSERT_TRUE(square.save(CoverFolder + "77F.JPG", "JPG"));
  {
    // The inner block ends the life of the file object, which closes it and writes its content to
    // disk before ShowCover reads it.
    QFile broken(CoverFolder + "55f.jpg");
    broken.open(QIODevice::WriteOnly);
    broken.write("not an image");
  }
  QLabel box;
  box.setGeometry(0, 0, 100, 10);  // 1500 twips wide
  // The part from "|" on does not belong to the file name: "Key_123|4" leads to 123f.jpg.
  ShowCover("Key_123|4", &box, true);
  EXPECT_FALSE(box.pixmap().isNull());
  // The box began 10 pixels (150 twips) high, so its height was set from the square picture. The
  // tolerance of 15 twips is one pixel.
  EXPECT_NEAR(HeightTwips(&box), 1450, 15);
  EXPECT_EQ(CoverBasePath(), CoverFolder + "123");
  ShowCover("Key_77", &box, true);
  EXPECT_FALSE(box.pixmap().isNull());
  // An unreadable image, a missing file, a key with a folder step and a key without a number must
  // all end in an empty box.
  for (const char* key : {"Key_55", "Key_404", "Key_../123", "Key_"}) {
    // A good cover is shown first each time; otherwise the box would still be empty from the
    // previous key and the check would prove nothing.
    ShowCover("Key_123", &box, true);
    ASSERT_FALSE(box.pixmap().isNull());
    ShowCover(key, &box, true);
    EXPECT_TRUE(box.pixmap().isNull()) << key;
  }
}

TEST(CollectionBrowser, BBCodeAndNewestCoverWins) {
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  QTemporaryDir covers;
  QImage img(40, 60, QImage::Format_RGB32);
  img.fill(Qt::red);
  // Belongs to Key_2. Key_1 has no file, so the picture at the end tells which of the two
  // selections won.
  img.save(covers.path() + "/2f.jpg", "JPG");
  BrowserWindow w;
  w.open();
  CoverFolder = covers.path() + "/";
  CurrentID = "Key_1234";
  CurrentIDIsEpisode = false;
  // The address is built from the current ID: 1234 gives the folder "12" and the file "1234f.jpg".
  EXPECT_EQ(w.b->GetBBCodeImage(), "[img]" + CollectionBrowser::CoverImageBaseAddress() + "12/1234f.jpg[/img]");
  CurrentIDIsEpisode = true;
  EXPECT_EQ(w.b->GetBBCodeImage(), "");
  CurrentIDIsEpisode = false;

  // A second selection runs inside the first one's pause: its cover stays.
  w.list()->setCurrentItem(w.row("Key_1"));
  // Queued now, but run when UpdateSeriesList below lets events through during its pause. Had it
  // not done so, Key_2 would not yet be selected at the final checks.
  QTimer::singleShot(0, &w, [&] {
    w.list()->setCurrentItem(w.row("Key_2"));
    w.b->UpdateSeriesList(w.row("Key_2"));
  });
  w.b->UpdateSeriesList(w.row("Key_1"));
  // The outer call finishes after the inner one. If it still went on to show its own cover,
  // Key_1's missing file would leave the box empty.
  EXPECT_FALSE(w.ui().picCover->pixmap().isNull());
  EXPECT_EQ(CurrentID, "Key_2");
}
