// The award editor's rules without a window: buttons per node, roles, song
// quotes and the save of a tree into Awards.
#include "PeopleFixture.h"
#include "people/AwardEditing.h"

namespace {

// Hangs a node under parent; callers pass nullptr for a node at the top. The third argument of
// AddAwardNode is left empty, so a node here is described by its text and tag alone. The tag, not
// the text, says what kind of entry it is.
QTreeWidgetItem* node(QTreeWidget& tree, QTreeWidgetItem* parent, const QString& text, const QString& tag) {
  return AddAwardNode(&tree, parent, QString(), text, tag);
}

// A category with its won and nominated groups.
struct Category {
  // The lost member is the group shown as "Nominated"; its tag is "Lost" and its entries are saved
  // with Won = 0.
  QTreeWidgetItem *cat, *won, *lost;
};
// The braces in the return evaluate from left to right, so the won group is added before the
// nominated one, and rows read from the tree come in that order.
Category category(QTreeWidget& tree, const QString& name) {
  QTreeWidgetItem* c = node(tree, nullptr, name, "Category(ForEditing)");
  return {c, node(tree, c, "Won", "Won"), node(tree, c, "Nominated", "Lost")};
}

// Flattens the whole table, not just one award and year, so a save that touches rows of another
// award or year shows up as a difference.
QStringList storedRows(Database& db) {
  QStringList out;
  // Won and MovieYear are not sort keys. Rows that differ only in them come in no fixed order, so
  // test data has to differ in one of the five sorted columns.
  for (Recordset rs = db.openRecordset("SELECT * FROM Awards ORDER BY Award, Year, Category, MovieTitle, Nominee");
       !rs.eof(); rs.moveNext())
    out << QStringList{rs.text("Award"), rs.text("Year"),    rs.text("Category"), rs.text("MovieTitle"),
                       rs.text("Won"),   rs.text("Nominee"), rs.text("MovieYear")}
               .join("|");
  return out;
}

}  // namespace

// Builds one node of each kind and compares the full button state with a table. The state depends
// on the node's tag and, for titles, on what the title already holds.
TEST(AwardEditingRules, ButtonsFollowTheNodeKind) {
  QTreeWidget tree;
  const Category c = category(tree, "Best Song");
  QTreeWidgetItem* bare = node(tree, c.won, "Bare Film", "Movie|1999");
  QTreeWidgetItem* withNominee = node(tree, c.won, "Film", "Movie|");
  QTreeWidgetItem* nominee = node(tree, withNominee, "Jane Doe", "Nominee");
  QTreeWidgetItem* withSong = node(tree, c.lost, "Musical", "Movie|2001");
  QTreeWidgetItem* song = node(tree, withSong, "\"Tune\"", "Song");
  QTreeWidgetItem* other = node(tree, nullptr, "Odd", "Something");

  // The rows below are filled by position, so the order of these fields must match the order of
  // the columns there.
  struct Row {
    const char* what;
    QTreeWidgetItem* node;
    // buttons: Remove Entry, Add Movie, Add Person, Add Song
    bool remove, movie, person, songBtn;
    // menu: Add Movie, Add Person, Add Function, Add Song, separator, Remove
    bool mMovie, mPerson, mFunction, mSong, mDash, mRemove;
    // Whether the film year box is open, and the year it shows, which is the part of a title's tag
    // after the bar: "Movie|1999" gives "1999".
    bool yearBox;
    QString year;
  };
  // Groups can't be removed. A title without children takes a person or a song, one with nominees
  // takes only more people, and one with a song takes neither, since its nominees belong under the
  // song. The Add Movie button also works from titles, songs and nominees, while the menu entry
  // for it appears on the groups only.
  const Row rows[] = {
      {"category", c.cat, true, false, false, false, false, false, false, false, false, true, false, ""},
      {"won group", c.won, false, true, true, false, true, true, false, false, false, false, false, ""},
      {"nominated group", c.lost, false, true, true, false, true, true, false, false, false, false, false, ""},
      {"title without children", bare, true, true, true, true, false, true, false, true, true, true, true, "1999"},
      {"title with nominees", withNominee, true, true, true, false, false, true, false, false, true, true, true, ""},
      {"title with a song", withSong, true, true, false, false, false, false, false, false, true, true, true, "2001"},
      {"song", song, true, true, true, false, false, true, false, false, true, true, false, ""},
      {"nominee", nominee, true, true, false, false, false, false, true, false, true, true, false, ""},
      {"other tag", other, true, false, false, false, false, false, false, false, true, true, false, ""},
  };
  for (const Row& r : rows) {
    const TreeButtonState s = EnableTreeButtons(r.node);
    SCOPED_TRACE(r.what);
    EXPECT_EQ(s.removeEntry, r.remove);
    EXPECT_EQ(s.addMovie, r.movie);
    EXPECT_EQ(s.addPerson, r.person);
    EXPECT_EQ(s.addSong, r.songBtn);
    EXPECT_EQ(s.mAddMovie, r.mMovie);
    EXPECT_EQ(s.mAddPerson, r.mPerson);
    EXPECT_EQ(s.mAddFunction, r.mFunction);
    EXPECT_EQ(s.mAddSong, r.mSong);
    EXPECT_EQ(s.mDash, r.mDash);
    EXPECT_EQ(s.mRemove, r.mRemove);
    EXPECT_EQ(s.movieYearEnabled, r.yearBox);
    EXPECT_EQ(s.movieYear, r.year);
  }
  // No selected node is a valid input and gives the disabled state.
  EXPECT_EQ(EnableTreeButtons(nullptr), DisableTreeButtons());
  // The disabled state is not all false: its separator flag stays set, so it can't be replaced by
  // a zeroed structure.
  EXPECT_TRUE(DisableTreeButtons().mDash);
  EXPECT_FALSE(DisableTreeButtons().removeEntry);
}

TEST(AwardEditingRules, RolesAndSongQuotes) {
  struct Split {
    QString text, name, role;
  };
  // A role is split off with or without a blank before the bracket. Brackets in the wrong order,
  // as in ")odd(", are no role, and the text stays whole as the name.
  for (const Split& s : {Split{"Jane Doe (Writer)", "Jane Doe", "Writer"}, Split{"Jane Doe", "Jane Doe", ""},
                         Split{"Jane Doe (Music/Lyrics)", "Jane Doe", "Music/Lyrics"},
                         Split{"Jane Doe )odd(", "Jane Doe )odd(", ""}, Split{"Jane(Writer)", "Jane", "Writer"}}) {
    const NomineeRole r = SplitNomineeRole(s.text);
    EXPECT_EQ(r.name, s.name) << s.text.toStdString();
    EXPECT_EQ(r.role, s.role) << s.text.toStdString();
  }
  EXPECT_EQ(NomineeWithRole("Jane Doe", "Writer"), "Jane Doe (Writer)");
  // Commas in a role become slashes and the blanks after them go. A stored row joins its nominees
  // with ", ", so a role written this way adds no comma of its own to that list.
  EXPECT_EQ(NomineeWithRole("Jane Doe", "Music, Lyrics"), "Jane Doe (Music/Lyrics)");
  EXPECT_EQ(NomineeWithRole("Jane Doe", "Music,Lyrics, Score"), "Jane Doe (Music/Lyrics/Score)");
  EXPECT_EQ(NomineeWithRole("Jane Doe", ""), "Jane Doe");

  // Outer blanks are cut and only the missing quotes are added, so a title already quoted is not
  // quoted twice. A lone quote ends as an empty quoted title of two characters, not three.
  for (const auto& [typed, stored] : std::vector<std::pair<QString, QString>>{{"Tune", "\"Tune\""},
                                                                              {"\"Tune\"", "\"Tune\""},
                                                                              {"  Tune ", "\"Tune\""},
                                                                              {"\"Tune", "\"Tune\""},
                                                                              {"Tune\"", "\"Tune\""},
                                                                              {"\"", "\"\""}})
    EXPECT_EQ(QuotedSongTitle(typed), stored) << typed.toStdString();
}

// Checks the save in two stages: first the rows read from the tree, then the table after they were
// written. A fault in the walk thus shows apart from a fault in the SQL.
TEST_F(PeopleTest, SaveWalkTurnsTreeShapesIntoRows) {
  // Only the first row has both the award and the year saved below, so it alone must go. The
  // others share just one of the two and must survive.
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Oscar', 2000, 'Old', 'Gone', 1, 'Someone', 0), ('Oscar', 2001, 'Kept', 'Other Year', 0, 'Z', 0), "
      "('Globe', 2000, 'Kept', 'Other Award', 0, 'Z', 0)");
  QTreeWidget tree;
  // A title with an empty film year and two nominees.
  const Category a = category(tree, "  Best Picture ");
  // The outer blanks are cut on the way to the row, and a tag with nothing after the bar is stored
  // as film year 0.
  QTreeWidgetItem* film = node(tree, a.lost, " Film A ", "Movie|");
  node(tree, film, "X", "Nominee");
  node(tree, film, "Y (Music/Lyrics)", "Nominee");
  // A title of 1999 with a song and its nominees.
  const Category b = category(tree, "Best Song");
  QTreeWidgetItem* musical = node(tree, b.won, "Musical", "Movie|1999");
  QTreeWidgetItem* song = node(tree, musical, "\"Tune\"", "Song");
  node(tree, song, "X", "Nominee");
  node(tree, song, "Y", "Nominee");
  // Nominees and a song straight under a group.
  const Category c = category(tree, "Honorary");
  // Nominees without a title are not joined: each gets a row of its own, with the placeholder
  // title.
  node(tree, c.won, "X", "Nominee");
  node(tree, c.won, "Y", "Nominee");
  QTreeWidgetItem* loose = node(tree, c.lost, "\"Pilot\"", "Song");
  node(tree, loose, "Z", "Nominee");
  // A category without entries and a title without nominees.
  category(tree, "Empty");
  const Category e = category(tree, "Lonely");
  node(tree, e.lost, "Alone", "Movie|2000");

  // The rows stand in tree order. Nominees of one title are joined with ", ", a song goes in front
  // of its nominees as "\"Tune\": X, Y", and the category "Empty" gives no row at all. A title
  // without nominees still gives one, with an empty nominee text.
  const std::vector<SavedAwardRow> expected = {
      {"Film A", "Best Picture", false, "X, Y (Music/Lyrics)", 0},
      {"Musical", "Best Song", true, "\"Tune\": X, Y", 1999},
      {kNoSpecificFilmTitle, "Honorary", true, "X", 0},
      {kNoSpecificFilmTitle, "Honorary", true, "Y", 0},
      {kNoSpecificFilmTitle, "Honorary", false, "\"Pilot\": Z", 0},
      {"Alone", "Lonely", false, "", 2000},
  };
  EXPECT_EQ(AwardTreeRows(&tree), expected);

  QString error;
  ASSERT_TRUE(SaveAwardTree(&tree, "Oscar", "2000", &error)) << error.toStdString();
  EXPECT_EQ(storedRows(db()), (QStringList{
                                  "Globe|2000|Kept|Other Award|0|Z|0",
                                  "Oscar|2000|Best Picture|Film A|0|X, Y (Music/Lyrics)|0",
                                  "Oscar|2000|Best Song|Musical|1|\"Tune\": X, Y|1999",
                                  "Oscar|2000|Honorary|[no specific film title]|0|\"Pilot\": Z|0",
                                  "Oscar|2000|Honorary|[no specific film title]|1|X|0",
                                  "Oscar|2000|Honorary|[no specific film title]|1|Y|0",
                                  "Oscar|2000|Lonely|Alone|0||2000",
                                  "Oscar|2001|Kept|Other Year|0|Z|0",
                              }));

  // An emptied year: its rows are deleted and none written.
  tree.clear();
  // An empty tree is not an error: the save succeeds and clears that award and year.
  ASSERT_TRUE(SaveAwardTree(&tree, "Oscar", "2000", &error));
  EXPECT_EQ(storedRows(db()), (QStringList{"Globe|2000|Kept|Other Award|0|Z|0", "Oscar|2001|Kept|Other Year|0|Z|0"}));
}

// A nominee text counts its characters as the column does: a surrogate pair
// is one, so 255 of them are stored, and one character more is refused.
TEST_F(PeopleTest, NomineesAreMeasuredAsTheColumnCountsThem) {
  // One code point outside the basic plane takes two QChars, so 255 of them make a QString of
  // length 510. A check on QString::size() would refuse the text saved below.
  const QString s = QString::fromUcs4(U"\U0001F600");
  QTreeWidget tree;
  const Category c = category(tree, "Pairs");
  QTreeWidgetItem* film = node(tree, c.won, "Film", "Movie|");
  node(tree, film, s.repeated(255), "Nominee");
  QString error;
  ASSERT_TRUE(SaveAwardTree(&tree, "Oscar", "2000", &error)) << error.toStdString();
  EXPECT_EQ(storedRows(db()), QStringList{"Oscar|2000|Pairs|Film|1|" + s.repeated(255) + "|0"});
  // The limit applies to the joined text. The new nominee brings ", X", which makes 255 + 3 = 258
  // characters.
  node(tree, film, "X", "Nominee");
  EXPECT_FALSE(SaveAwardTree(&tree, "Oscar", "2000", &error));
  EXPECT_TRUE(error.contains("255")) << error.toStdString();
}

// Goes through failures inside the database and refusals ahead of it, and compares the whole table
// with its first state after each group.
TEST_F(PeopleTest, FailedSaveChangesNothing) {
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES "
      "('Oscar', 2000, 'Old', 'Kept', 1, 'Someone', 0)");
  const QStringList before = storedRows(db());
  QTreeWidget tree;
  // This category comes first in the tree, so its good row is inserted before the refused one.
  // With the order swapped, the rollback of an insert would not be tested.
  const Category fine = category(tree, "Fine");
  node(tree, node(tree, fine.won, "Film", "Movie|"), "X", "Nominee");
  // The database refuses the second row (a category longer than the column):
  // the delete and the first insert are rolled back.
  const Category tooLong = category(tree, QString(300, 'c'));
  node(tree, tooLong.won, "Film", "Movie|");
  QString error;
  EXPECT_FALSE(SaveAwardTree(&tree, "Oscar", "2000", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(storedRows(db()), before);

  // Refused before anything runs: a nominee text longer than the column, a
  // year that is not a number (it never reaches the statement), no award.
  tree.clear();
  const Category many = category(tree, "Many");
  QTreeWidgetItem* film = node(tree, many.won, "Film", "Movie|");
  // Ten names of 16 characters, twenty of 17 and 29 separators of two make 160 + 340 + 58 = 558
  // characters, well over the 255 allowed.
  for (int i = 0; i < 30; ++i) node(tree, film, QString("Nominee number %1").arg(i), "Nominee");
  // Cleared so that the next check can't pass on the message left by the failure before it.
  error.clear();
  EXPECT_FALSE(SaveAwardTree(&tree, "Oscar", "2000", &error));
  EXPECT_TRUE(error.contains("255")) << error.toStdString();
  // One value that starts with a valid number, one empty and one with a letter inside: the whole
  // text has to be a number.
  for (const QString& year : {QString("2000 OR 1=1"), QString(""), QString("19x5")}) {
    error.clear();
    EXPECT_FALSE(SaveAwardTree(&tree, "Oscar", year, &error)) << year.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_FALSE(SaveAwardTree(&tree, "", "2000", &error));
  EXPECT_EQ(storedRows(db()), before);

  // Quotes in names are values, not SQL.
  tree.clear();
  node(tree, category(tree, "It's").won, "O'Brien's Film", "Movie|1999");
  ASSERT_TRUE(SaveAwardTree(&tree, "Critics' Prize", "2000", &error)) << error.toStdString();
  // Looks for one row rather than comparing the table, since the Oscar row from the start is still
  // stored. The nominee field is empty because the title has no children.
  EXPECT_TRUE(storedRows(db()).contains("Critics' Prize|2000|It's|O'Brien's Film|1||1999"));
}

TEST(AwardEditingRules, CategoryExistsComparesNamesNotKeys) {
  QTreeWidget tree;
  category(tree, "X");
  // "XN" would clash with the nominated group of "X" if keys were compared.
  EXPECT_TRUE(CategoryExists(&tree, "X"));
  EXPECT_FALSE(CategoryExists(&tree, "XN"));
  // "Won" is the text of a group below the category, so only top-level names count.
  EXPECT_FALSE(CategoryExists(&tree, "Won"));
}
