// The awards pane: trees from rows, the drill-down clicks and the copies.
#include <QLabel>

#include "PeopleFixture.h"
#include "people/AwardsPane.h"

namespace {

// Arguments follow the field order of AwardRow, since the braces fill it by position. Leaving out
// movieYear passes an invalid QVariant, which stands for a row without a film year.
AwardRow row(const QString& award, int year, const QString& category, const QString& title, bool won,
             const QString& nominee, QVariant movieYear = {}) {
  return {award, year, category, title, won, nominee, movieYear};
}

// The label and the tree are declared before the pane because the pane is built from their
// addresses; members are built in this order and destroyed in reverse.
struct Pane : PeopleTest {
  QLabel label;
  QTreeWidget tree;
  AwardsPane pane{&label, &tree};
  void SetUp() override {
    // The base has to run first: it opens the in-memory database and creates the Awards table that
    // the insert below fills.
    PeopleTest::SetUp();
    sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
        "('Oscar', 2005, 'Best Film', 'Crash', 1, 'Paul Haggis', 2004), "
        "('Oscar', 2005, 'Best Film', 'Munich', 0, 'Steven Spielberg', NULL), "
        "('Oscar', 2005, 'Best Story', 'Crash', 0, 'Jane Doe (Writer)', NULL), "
        "('12', 2006, 'Best Song', 'Crash', 1, '\"In the Deep\": Kathleen York, Michael Becker', NULL), "
        "('Globe', 0, 'Best (Story)', '[no specific film title]', 0, 'Jane Doe', NULL)");
  }
};

}  // namespace

// The levels are award, won or nominated, category with its year, song if there is one, then
// nominee. Commas and "&" split nominees, so "A & B" gives two leaves. Quoted text followed by a
// colon becomes a song node, even with no nominee after it, as "Tune" shows. The text ":not a
// song, C has no closing quote and is split at the comma like plain names. Year 0 drops the
// brackets after the category. The two equal Best Story rows stay two nodes, and the empty nominee
// adds no leaf.
TEST_F(Pane, TitleTreeFromRows) {
  BuildTitleAwardTree(&tree, {
      row("Oscar", 2005, "Best Film", "Crash", true, "Paul Haggis, Cathy Schulman"),
      row("Oscar", 2005, "Best Song", "Crash", false, "\"Song\": A & B"),
      row("Oscar", 0, "Best Score", "Crash", false, "\"Tune\":"),
      row("12", 2005, "Best Story", "Crash", true, "\":not a song, C"),
      row("12", 2005, "Best Story", "Crash", true, ""),
  });
  EXPECT_EQ(dumpTree(&tree), (QStringList{
      "Oscar",
      "  Won [Won] #008000",
      "    Best Film (2005) [Category] #0000ff",
      "      Paul Haggis [Nominee]",
      "      Cathy Schulman [Nominee]",
      "  Nominated [Nominated] #800000",
      "    Best Song (2005) [Category] #0000ff",
      "      \"Song\" #00c000",
      "        A [Nominee]",
      "        B [Nominee]",
      "    Best Score [Category] #0000ff",
      "      \"Tune\" #00c000",
      "12",
      "  Won [Won] #008000",
      "    Best Story (2005) [Category] #0000ff",
      "      \":not a song [Nominee]",
      "      C [Nominee]",
      "    Best Story (2005) [Category] #0000ff",
  }));
}

// Here the leaf is the film, tagged with the year used for it: Crash takes its MovieYear 2004,
// while Other has 0 there and falls back to the award year 2006. The placeholder title adds no
// leaf, so that category ends the branch. Unlike the title tree, year 0 is written out as "(0)".
TEST_F(Pane, PersonTreeEndsInYearAndSkipsMissingTitles) {
  BuildPersonAwardTree(&tree, {
      row("Globe", 0, "Best (Story)", kNoSpecificFilmTitle, false, "Jane Doe"),
      row("Oscar", 2005, "Best Film", "Crash", true, "Jane Doe", 2004),
      row("Oscar", 2006, "Best Film", "Other", true, "Jane Doe", 0),
  });
  EXPECT_EQ(dumpTree(&tree), (QStringList{
      "Globe",
      "  Nominated [Nominated] #800000",
      "    Best (Story) (0) [Category] #0000ff",
      "Oscar",
      "  Won [Won] #008000",
      "    Best Film (2005) [Category] #0000ff",
      "      Crash [Movie|2004]",
      "    Best Film (2006) [Category] #0000ff",
      "      Other [Movie|2006]",
  }));
}

TEST_F(Pane, PersonQueryBindsTheNameAndPrefersTheBirthYear) {
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES "
      "('Oscar', 2007, 'Best Film', 'Y', 0, 'Jane Doe (1950)'), ('Oscar', 2007, 'X', 'Z', 0, 'A 100% B'), "
      "('Oscar', 2007, 'X', 'W', 0, 'A 1000 B')");
  // The nominee "Jane Doe (1950)" is the one match with that year. Asked with "0", the name alone
  // also finds "Jane Doe (Writer)" and the plain "Jane Doe" from the fixture, which makes three.
  EXPECT_EQ(QueryPersonAwards("Jane Doe", "1950").size(), 1u);
  EXPECT_EQ(QueryPersonAwards("Jane Doe", "0").size(), 3u);
  EXPECT_EQ(QueryPersonAwards("Jane Doe", "1960").size(), 3u);  // none with that year: the name alone
  // The percent sign is matched literally. As a LIKE wildcard it would also find "A 1000 B" and
  // give two rows.
  EXPECT_EQ(QueryPersonAwards("100%", "").size(), 1u);
  // The quote and the semicolons are part of the name searched for, so the query runs and finds
  // nobody.
  EXPECT_EQ(QueryPersonAwards("O'Brien'; DROP TABLE Awards; --", "").size(), 0u);
}

// Walks from a person to an award year, from there to a nominee and on to a title. The clicks
// refill the tree, so items are looked up again after them; a pointer from before a click must not
// be used afterwards.
TEST_F(Pane, ClicksDrillDown) {
  pane.FindAwardsForActor("Jane Doe", "0");
  EXPECT_EQ(label.text(), "Awards for Jane Doe");
  // Best Story (2005) of the Oscar holds the title Crash.
  QTreeWidgetItem* title = tree.findItems("Crash", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_TRUE(title);
  // In a person's tree the film hangs directly below its category, so the parent is the node that
  // opens the award year.
  QTreeWidgetItem* category = title->parent();
  EXPECT_EQ(category->text(0), "Best Story (2005)");

  pane.NodeClicked(category);
  EXPECT_EQ(label.text(), "Oscar from 2005");
  // The click loads the whole award year, not just the clicked category: Best Film with Crash and
  // Munich, and Best Story with Crash.
  EXPECT_EQ(AwardsRecordset.size(), 3u);
  ASSERT_GT(tree.topLevelItemCount(), 0);

  // A nominee with a role searches the name alone.
  QTreeWidgetItem* nominee = tree.findItems("Jane Doe (Writer)", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_TRUE(nominee);
  pane.NodeClicked(nominee);
  EXPECT_EQ(label.text(), "Awards for Jane Doe");
  EXPECT_TRUE(prompts.asked.empty());

  // "Best (Story)" is no year: year 0 with the whole text.
  QTreeWidgetItem* globe = tree.findItems("Best (Story) (0)", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_TRUE(globe);
  // The last pair of brackets holds the year and is cut off. The earlier "(Story)" belongs to the
  // category and stays.
  const AwardClick c = ClassifyAwardClick(globe);
  EXPECT_EQ(c.kind, AwardClick::AwardYear);
  EXPECT_EQ(c.year, "0");
  EXPECT_EQ(c.category, "Best (Story)");
  AwardClick story;
  {
    // This item has no parent and no year suffix. Its result is copied to the outer variable
    // because the item is gone after the block.
    QTreeWidgetItem item;
    item.setText(0, "Best (Story)");
    item.setData(0, AwardTagRole, "Category");
    story = ClassifyAwardClick(&item);
  }
  EXPECT_EQ(story.year, "0");
  EXPECT_EQ(story.category, "Best (Story)");

  // A title shows its awards.
  title = tree.findItems("Crash", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_TRUE(title);
  pane.NodeClicked(title);
  EXPECT_EQ(label.text(), "Awards for 'Crash'");
}

TEST_F(Pane, NomineeOfSeveralNamesIsEditedFirst) {
  // The item belongs to no tree, so refilling the pane's tree cannot delete it and the second
  // click below can use it again.
  QTreeWidgetItem item;
  item.setText(0, "Kathleen York and Michael Becker");
  item.setData(0, AwardTagRole, "Nominee");
  prompts.answer("Kathleen York");
  pane.NodeClicked(&item);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Edit string for substring search");
  EXPECT_EQ(prompts.asked[0].title, "Edit Entry");
  EXPECT_EQ(prompts.asked[0].defaultValue, "Kathleen York and Michael Becker");
  EXPECT_EQ(label.text(), "Awards for Kathleen York");
  // The edited name is searched as a substring, so it finds the song row whose nominee text also
  // names Michael Becker.
  EXPECT_EQ(AwardsRecordset.size(), 1u);

  prompts.cancel();
  // A marker text: if a cancelled prompt still started a search, the label would change.
  label.setText("kept");
  pane.NodeClicked(&item);
  EXPECT_EQ(label.text(), "kept");
}

TEST_F(Pane, AwardNamedLikeANumberAndAmpersandTitles) {
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES ('12', 2006, 'Best', 'Fast & Loose', 0, 'A')");
  pane.GetAwards("Crash", "");
  QStringList tops;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) tops << tree.topLevelItem(i)->text(0);
  // The Oscar rows were inserted first, yet "12" comes first: awards are ordered by name, and a
  // name made of digits is still shown as a name.
  EXPECT_EQ(tops, (QStringList{"12", "Oscar"}));
  pane.GetAwards("Fast & Loose", "2006");
  EXPECT_EQ(label.text(), "Awards for 'Fast & Loose'");
  // An empty title is no search: the heading loses its title part and the tree is emptied.
  pane.GetAwards("", "");
  EXPECT_EQ(label.text(), "Awards");
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(Pane, CopiesHandOverTheKeptRows) {
  // No search has run and SetUp cleared the kept rows, so neither copy reaches the main window.
  pane.CopyToClipboard();
  pane.CopyXMLToClipboard();
  EXPECT_TRUE(window.calls.isEmpty());

  pane.GetAwards("Munich", "");
  pane.GetEpisodeAwards("Some Series", "");  // an episode keeps the rows kept before
  pane.CopyToClipboard();
  pane.CopyXMLToClipboard();
  EXPECT_EQ(window.calls, (QStringList{"Copy Award,Year,Category,MovieTitle,Won,Nominee,MovieYear",
                                       "CopyXML Awards Award,Year,Category,MovieTitle,Won,Nominee,MovieYear"}));
  // The recorder keeps the rows of its latest call, here the XML copy. Won 0 is handed over as
  // "False" and the NULL film year as an empty text.
  EXPECT_EQ(window.copiedRows,
            (QList<QStringList>{{"Oscar", "2005", "Best Film", "Munich", "False", "Steven Spielberg", ""}}));
}
