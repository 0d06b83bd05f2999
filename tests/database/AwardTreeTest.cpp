// The nominee text and the tree of one award and year.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "RecordOpsFixture.h"
#include "database/AwardTree.h"

// An empty text gives an empty list, not a list of one empty name, while a gap between two commas
// does keep its empty entry. A comma before Jr or Sr, with or without a full stop and in either
// case, does not separate: it is dropped and the suffix stays with the name, so "John Smith, Jr.,
// Jane Doe & Max Mustermann" gives three names. Slashes and parentheses belong to the name.
TEST(SplitNominees, Separators) {
  struct Case { const char* text; QStringList expected; };
  const Case cases[] = {
      {"", {}},
      {"John Smith", {"John Smith"}},
      {"A, B and C", {"A", "B", "C"}},
      {"A; B & C", {"A", "B", "C"}},
      {"A,B", {"A", "B"}},
      {"John Smith, Jr., Jane Doe & Max Mustermann", {"John Smith Jr.", "Jane Doe", "Max Mustermann"}},
      {"Sammy Davis, jr, Frank Sinatra, Sr", {"Sammy Davis jr", "Frank Sinatra Sr"}},
      {"Black And White", {"Black And White"}},  // " and " counts in lower case only
      {"Ride Varo (Writer/Lyrics), Tom Ruiz (1961)", {"Ride Varo (Writer/Lyrics)", "Tom Ruiz (1961)"}},
      {"A, , B", {"A", "", "B"}},
      {"A ,B", {"A ", "B"}},  // blanks next to a separator stay
  };
  for (const Case& k : cases) EXPECT_EQ(SplitNominees(k.text), k.expected) << k.text;
}

namespace {

// A copy by value of one tree item and all below it, so the checks can index children without
// going through Qt's item and role calls each time.
struct Node {
  QString text, key, tag;
  QColor colour;
  bool bold;
  std::vector<Node> children;
};

Node describe(QTreeWidgetItem* item) {
  Node n{item->text(0), item->data(0, AwardKeyRole).toString(), item->data(0, AwardTagRole).toString(),
         item->foreground(0).color(), item->font(0).bold(), {}};
  for (int i = 0; i < item->childCount(); ++i) n.children.push_back(describe(item->child(i)));
  return n;
}

// "text[tag]" of every node, indented by depth.
QStringList outline(QTreeWidget& tree) {
  QStringList out;
  // The lambda calls itself, which needs a named type to capture by reference; with auto it could
  // not refer to itself here.
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out << QString(depth * 2, ' ') + item->text(0) + "[" + item->data(0, AwardTagRole).toString() + "]";
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i), 0);
  return out;
}

struct AwardFill : ::testing::Test {
  MemoryCollection c;
  QTreeWidget tree;
  // The defaults put a film of 2001 into the Oscars of 2002. The two years differ on purpose, so
  // that a movie tag shows which of them it was built from.
  void add(const QString& category, const QString& movie, bool won, const QVariant& nominee,
           const QVariant& movieYear = 2001, const QString& award = "Oscar", int year = 2002) {
    c.db().executeChecked(
        "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {award, year, category, movie, won ? 1 : 0, nominee, movieYear});
  }
};

}  // namespace

// The text before a colon becomes a Song node in two cases: when it is quoted, as with "Falling
// Slowly", or when the row has no specific film, as with Pilot. Under a film, the unquoted "John
// Smith: Writer" stays one nominee. A NULL nominee adds nothing below its film.
TEST_F(AwardFill, SongTitleAndFilmlessNominations) {
  add("Best Song", "Film A", true, "\"Falling Slowly\": Ride Varo, Tom Ruiz");
  add("Best Song", "Film B", false, "\"Only a Title\":");
  add("Best Writing", "Film C", false, "John Smith: Writer");
  add("TV Series", kNoSpecificFilmTitle, true, "Pilot: John Smith and Jane Doe");
  add("TV Series", kNoSpecificFilmTitle, false, "Anna Berg, Carl Dorn");
  add("TV Series", kNoSpecificFilmTitle, false, "Episode 2: Eve Fox");
  add("Best Picture", "Film D", true, QVariant(), 0);
  add("Other Award", "Film E", true, "Nobody", 2001, "Golden Globe");

  // With the last argument false, a Won or Nominated node stays even if nothing lies below it,
  // which is why each category in the list shows both.
  FillAwardTree("Oscar", "2002", "", &tree, false);
  const QStringList expected = {
      "Best Picture[Category(ForEditing)]",
      "  Won[Won]",
      "    Film D[Movie|2002]",  // MovieYear 0: the award's year
      "  Nominated[Lost]",
      "Best Song[Category(ForEditing)]",
      "  Won[Won]",
      "    Film A[Movie|2001]",
      "      \"Falling Slowly\"[Song]",
      "        Ride Varo[Nominee]",
      "        Tom Ruiz[Nominee]",
      "  Nominated[Lost]",
      "    Film B[Movie|2001]",
      "      \"Only a Title\"[Song]",
      "Best Writing[Category(ForEditing)]",
      "  Won[Won]",
      "  Nominated[Lost]",
      "    Film C[Movie|2001]",
      "      John Smith: Writer[Nominee]",
      "TV Series[Category(ForEditing)]",
      "  Won[Won]",
      "    Pilot[Song]",
      "      John Smith[Nominee]",
      "      Jane Doe[Nominee]",
      "  Nominated[Lost]",
      "    Anna Berg[Nominee]",
      "    Carl Dorn[Nominee]",
      "    Episode 2[Song]",
      "      Eve Fox[Nominee]",
  };
  EXPECT_EQ(outline(tree), expected);
  // Eight rows were added, and the Golden Globe one is not part of this award.
  EXPECT_EQ(AwardsRecordset.size(), 7u);

  // Keys, colours and bold type.
  const Node song = describe(tree.topLevelItem(1));
  // Keys grow from the parent's key: "N" and the category, then "NX" for the won node or "N" for
  // the lost one. Item 1 is Best Song because the categories are sorted and Best Picture comes
  // first.
  EXPECT_EQ(song.key, "NBest Song");
  EXPECT_TRUE(song.bold);
  EXPECT_EQ(song.children[0].key, "NBest SongNX");
  EXPECT_EQ(song.children[0].colour, QColor(0, 128, 0));
  EXPECT_EQ(song.children[1].key, "NBest SongN");
  EXPECT_EQ(song.children[1].colour, QColor(128, 0, 0));
  const Node& film = song.children[0].children[0];
  EXPECT_EQ(film.colour, QColor(0, 0, 255));
  EXPECT_EQ(film.children[0].key, film.key + "Song");
  EXPECT_EQ(film.children[0].colour, QColor(0, 192, 0));
  EXPECT_TRUE(film.children[0].children[0].key.startsWith("Nom"));

  // Every key is unique, also for two title parts under one result node.
  QSet<QString> keys;
  // The set drops repeated keys, so its size equals the number of nodes walked only if no key
  // occurs twice.
  int nodes = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++nodes) keys.insert((*it)->data(0, AwardKeyRole).toString());
  EXPECT_EQ(keys.size(), nodes);
}

TEST_F(AwardFill, RemoveEmptyOnAndOff) {
  add("Best Picture", "Film D", true, "Producer");
  FillAwardTree("Oscar", "2002", "", &tree, false);
  EXPECT_EQ(outline(tree), QStringList({"Best Picture[Category(ForEditing)]", "  Won[Won]", "    Film D[Movie|2001]",
                                        "      Producer[Nominee]", "  Nominated[Lost]"}));
  // The tree still holds the nodes of the first fill. The expected outline lists the category
  // once, so a fill replaces what was there as well as leaving out the empty Nominated node.
  FillAwardTree("Oscar", "2002", "", &tree, true);
  EXPECT_EQ(outline(tree), QStringList({"Best Picture[Category(ForEditing)]", "  Won[Won]", "    Film D[Movie|2001]",
                                        "      Producer[Nominee]"}));
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) EXPECT_TRUE((*it)->isExpanded() || (*it)->childCount() == 0);
}

// One row exists for Oscar 2002, so an empty tree means that the arguments did not match it. If
// the year or the award were pasted into the SQL text, the two values with OR would make the
// condition true and bring the row back.
TEST_F(AwardFill, EmptyAwardYearAndYearIsAValue) {
  add("Best Picture", "Film D", true, "Producer");
  FillAwardTree("Oscar", "1990", "", &tree, true);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  FillAwardTree("Oscar", "2002 OR 1=1", "", &tree, true);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  FillAwardTree("Oscar", "", "", &tree, true);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  FillAwardTree("Oscar' OR ''='", "2002", "", &tree, true);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(AwardFill, ScrollsToTheNamedCategory) {
  // Each category makes six rows: itself, one result node, the film and three nominees. The 240
  // rows cannot fit into a widget 120 pixels high, so reaching category 33 takes real scrolling.
  // The two-digit numbers make the text order equal to the number order.
  for (int i = 0; i < 40; ++i)
    add(QString("Category %1").arg(i, 2, 10, QChar('0')), "Film", i % 2 == 0, "A, B, C");
  tree.resize(300, 120);
  tree.setAccessibleName("Awards");
  tree.setHeaderHidden(true);  // as the main window's awards tree
  tree.show();
  FillAwardTree("Oscar", "2002", "Category 33", &tree, true);
  QTreeWidgetItem* target = FindAwardNode(&tree, "NCategory 33");
  ASSERT_NE(target, nullptr);
  // visualItemRect is relative to the viewport, so an item scrolled out of view has a rectangle
  // outside it. The check on the first node below proves that the view moved at all.
  const QRect r = tree.visualItemRect(target);
  EXPECT_TRUE(tree.viewport()->rect().contains(r.topLeft())) << r.top();
  EXPECT_FALSE(tree.viewport()->rect().contains(tree.visualItemRect(tree.topLevelItem(0)).topLeft()));

  // The view is still scrolled down from the fill before, so this one has to bring it back to the
  // top.
  FillAwardTree("Oscar", "2002", "", &tree, true);  // without a category: the first node
  EXPECT_TRUE(tree.viewport()->rect().contains(tree.visualItemRect(tree.topLevelItem(0)).topLeft()));
}
