// The award query of a title or an episode.
#include <gtest/gtest.h>

#include "RecordOpsFixture.h"
#include "database/AwardQuery.h"

namespace {

// gtest builds a new fixture object for every test, so each test starts with its own collection
// and sees none of the rows another test added.
struct AwardQuery : ::testing::Test {
  MemoryCollection c;
  void add(const QString& title, int year, const QVariant& movieYear, const QString& category,
           const QString& nominee = "N", const QString& award = "Oscar") {
    // A default-constructed QVariant is bound as NULL, which lets a test tell a missing MovieYear
    // from a stored 0. Won is 0 in each row, as these tests do not look at it.
    c.db().executeChecked(
        "INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) VALUES (?, ?, ?, ?, 0, ?, ?)",
        {award, year, category, title, nominee, movieYear});
  }
  // The categories of the rows found, in the query's order.
  static QStringList categories(Recordset rs) {
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) out << rs.text("Category");
    return out;
  }
};

}  // namespace

// The category of each row states how its years relate to 2000, the year most cases ask for, so a
// failure names the rule it broke. For 2000 the award years 1999 to 2002 are in and 1998 and 2003
// are out. MovieYear can overrule this both ways: 1999 keeps a 2001 award out, and 2000 lets a
// 2010 award in.
TEST_F(AwardQuery, YearWindowAndRetry) {
  add("Alien", 2002, QVariant(), "Y+2 null");
  add("Alien", 2002, 0, "Y+2 zero");
  add("Alien", 0, QVariant(), "year 0");
  add("Alien", 2003, QVariant(), "Y+3 null");
  add("Alien", 2001, 1999, "Y+1 other MovieYear");
  add("Alien", 2001, 2001, "Y+1 own MovieYear");
  add("Alien", 1999, QVariant(), "Y-1 null");
  add("Alien", 1998, QVariant(), "Y-2 null");
  add("Alien", 2010, 2000, "later award, MovieYear Y");
  add("Other", 2000, 2000, "another title");
  add("Alien: Director's Cut", 2000, QVariant(), "cut");

  // These are the nine rows titled exactly "Alien". The expected result is the same list whenever
  // the given year is empty, 0 or no number, since the window then falls away.
  const QStringList all = {"Y+2 null", "Y+2 zero", "year 0", "Y+3 null", "Y+1 other MovieYear",
                           "Y+1 own MovieYear", "Y-1 null", "Y-2 null", "later award, MovieYear Y"};
  struct Case { const char* title; const char* year; QStringList expected; };
  const Case cases[] = {
      {"Alien", "2000",
       {"Y+2 null", "Y+2 zero", "year 0", "Y+1 own MovieYear", "Y-1 null", "later award, MovieYear Y"}},
      {"  Alien ", "2000",
       {"Y+2 null", "Y+2 zero", "year 0", "Y+1 own MovieYear", "Y-1 null", "later award, MovieYear Y"}},
      {"alien", "2000",
       {"Y+2 null", "Y+2 zero", "year 0", "Y+1 own MovieYear", "Y-1 null", "later award, MovieYear Y"}},
      {"Alien", "", all},
      {"Alien", "0", all},
      {"Alien", "20x0", all},  // not a whole number: no year
      {"Alien", "1980", {"year 0"}},
      // Nothing under the whole title: the part before the last ":" once.
      {"Alien: Resurrection", "2000",
       {"Y+2 null", "Y+2 zero", "year 0", "Y+1 own MovieYear", "Y-1 null", "later award, MovieYear Y"}},
      {"Alien: A: B", "", {}},  // "Alien: A" has no rows, and there is no second retry
      {"Alien: Director's Cut", "2000", {"cut"}},  // own rows: no retry
      {"Nothing", "", {}},
  };
  for (const Case& k : cases) {
    QStringList expected = k.expected;
    // The lists above stand in insertion order. Ignoring case matters here: "later award" has to
    // come before "Y+2 null", which a plain code comparison would turn round.
    expected.sort(Qt::CaseInsensitive);  // ordered by category within one award
    EXPECT_EQ(categories(GetMovieAwards(k.title, k.year, false)), expected) << k.title << " / " << k.year;
  }
}

// The rows go in unsorted, and each sort key has a pair that only it can order: BAFTA/Z precedes
// Oscar/A by award, A precedes B by category, Bob of 1999 precedes Amy of 2000 by year, and Amy
// precedes Zed by nominee.
TEST_F(AwardQuery, OrderAndColumns) {
  add("Alien", 2000, QVariant(), "B", "Zed", "Oscar");
  add("Alien", 2000, QVariant(), "B", "Amy", "Oscar");
  add("Alien", 1999, QVariant(), "B", "Bob", "Oscar");
  add("Alien", 2000, QVariant(), "A", "Cy", "Oscar");
  add("Alien", 2000, QVariant(), "Z", "Dee", "BAFTA");
  Recordset rs = GetMovieAwards("Alien", "2000", false);
  QStringList rows;
  for (; !rs.eof(); rs.moveNext())
    rows << rs.text("Award") + "/" + rs.text("Category") + "/" + rs.text("Year") + "/" + rs.text("Nominee");
  EXPECT_EQ(rows, QStringList({"BAFTA/Z/2000/Dee", "Oscar/A/2000/Cy", "Oscar/B/1999/Bob", "Oscar/B/2000/Amy",
                               "Oscar/B/2000/Zed"}));
  Recordset one = GetMovieAwards("Alien", "", false);
  for (const char* col : {"Award", "Year", "Category", "MovieTitle", "Won", "Nominee", "MovieYear"})
    EXPECT_GE(one.fieldIndex(col), 0) << col;
}

// The episode title is the quoted text at the start of Nominee. "100 Lost" and "AxB" are decoys:
// as LIKE patterns, "100% Lost" and "A_B" would find them too. The last row has a matching episode
// under another series title and must stay out.
TEST_F(AwardQuery, EpisodeFormSearchesNominee) {
  add("Lost", 2005, QVariant(), "Writing", "\"Pilot: Part 1\": J. Abrams, D. Lindelof");
  add("Lost", 2005, QVariant(), "Directing", "\"Walkabout\": J. Bender");
  add("Lost", 2005, QVariant(), "Editing", "\"100% Lost\": M. Editor");
  add("Lost", 2005, QVariant(), "Sound", "\"100 Lost\": S. Mixer");
  add("Lost", 2005, QVariant(), "Music", "\"A_B\": C. Composer");
  add("Lost", 2005, QVariant(), "Casting", "\"AxB\": D. Caster");
  add("Lost: Missing Pieces", 2005, QVariant(), "Other", "\"Pilot: Part 1\": X");

  struct Case { const char* series; const char* episode; QStringList expected; };
  const Case cases[] = {
      {"Lost", "Pilot: Part 1", {"Writing"}},
      {"Lost", "pilot: part 1", {"Writing"}},
      {"Lost", "walkabout", {"Directing"}},
      {"Lost", "100% Lost", {"Editing"}},  // "%" only matches itself
      {"Lost", "A_B", {"Music"}},          // so does "_"
      {"Lost", "Nothing", {}},
      {"Lost: Unknown", "Walkabout", {}},  // the episode form never retries
  };
  for (const Case& k : cases)
    EXPECT_EQ(categories(GetMovieAwards(k.series, k.episode, true)), k.expected) << k.episode;
}

TEST(AwardQueryNoDatabase, Throws) {
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  // EXPECT_THROW lets the test run on after a failure, so the database taken away above is put
  // back in either case.
  EXPECT_THROW(GetMovieAwards("Alien", "", false), DbError);
  CurrentDatabase = std::move(old);
}
