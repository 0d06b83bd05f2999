/*
 * Checks how a full name is split into first, middle and last name and put together again, and
 * what is built on that: the form of a credit, the common name behind an alias and the files of
 * headshots. A headshot lookup first turns the alias into the common name through the Alias table
 * and then builds file names from name, year and number. The code under test reads global state:
 * the main window, CurrentDatabase and HeadshotFolder. Each test sets up what it needs before the
 * first call and puts it back or clears it at the end, so that the next test does not depend on
 * it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "core/Globals.h"
#include "core/Name.h"
#include "core/NullMainWindow.h"
#include "database/Schema.h"
#include "support/TestSupport.h"

// Readable failure output for texts.

namespace {

TEST(Name, ParserTable) {
  struct Case {
    QString full, first, middle, last;
  };
  // The split depends on the words, not only on their number: "Lee" becomes a middle name, "Sam"
  // in the same place goes to the last name. Particles such as "de la" open the last name. Case
  // matters for one letter: "V." is an initial, "v." a particle. "THE BAND" is split although "The
  // Night Owls" stays whole.
  const Case cases[] = {
      {"", "", "", ""},
      {"Zendara", "Zendara", "", ""},
      {"The Night Owls", "The Night Owls", "", ""},
      {"Earth and the Fire", "Earth and the Fire", "", ""},
      {"A==B", "A==B", "", ""},
      {"THE BAND", "THE", "", "BAND"},
      {"Sir Alan Blackwood", "Sir Alan", "", "Blackwood"},
      {"Sir Paul", "Sir", "", "Paul"},
      {"Samuel L. Carter", "Samuel", "L.", "Carter"},
      {"J. R. R. Tollan", "J.", "R. R.", "Tollan"},
      {"Robert De Vries", "Robert", "", "De Vries"},
      {"Oscar de la Vega", "Oscar", "", "de la Vega"},
      {"Ludwig van Hoven", "Ludwig", "", "van Hoven"},
      {"Ludwig v. Hoven", "Ludwig", "", "v. Hoven"},
      {"John V. Smith", "John", "V.", "Smith"},
      {"Paul St. John", "Paul", "", "St. John"},
      {"Tommy Lee Harlan", "Tommy", "Lee", "Harlan"},
      {"John Sam Smith", "John", "", "Sam Smith"},
      {"Martin Luther Grant Jr.", "Martin", "Luther", "Grant Jr."},
      {"John Smith (I)", "John", "", "Smith (I)"},
      {"John  Smith", "John", "", "Smith"},
      {"Anna Maria de la Cruz", "Anna", "Maria", "de la Cruz"},
      {"Dr. Anna Maria Lopez III", "Dr. Anna", "Maria", "Lopez III"},
      // once a word is a middle name, every earlier one is too
      {"Jean de Maria van Dyke", "Jean", "de Maria", "van Dyke"},
      {"Juan Carlos, Marquez", "Juan", "", "Carlos, Marquez"},
      // a title first and a suffix last with one word between: it stays with the title
      {"Sir Alan Jr.", "Sir Alan", "", "Jr."},
      {"Lady Marla (voice)", "Lady Marla", "", "(voice)"},
      // words compare without case, also in capitals and beyond ASCII
      {"EARTH AND THE FIRE", "EARTH AND THE FIRE", "", ""},
      {"SIR ALAN BLACKWOOD", "SIR ALAN", "", "BLACKWOOD"},
      {"Anna Maria VAN DYKE JR.", "Anna", "Maria", "VAN DYKE JR."},
      {"Émile De La Roche", "Émile", "", "De La Roche"},
      {"Jan Ŝo Novak", "Jan", "Ŝo", "Novak"},
      {"Alexander Maximilian Theodore Bartholomew Fitzgerald Worthington The Third",
       "Alexander Maximilian Theodore Bartholomew Fitzgerald Worthington The Third", "", ""},
  };
  for (const auto& c : cases) {
    Name n;
    n.SetFullName(c.full);
    EXPECT_EQ(n.FirstName(), c.first) << c.full.toStdString();
    EXPECT_EQ(n.MiddleName(), c.middle) << c.full.toStdString();
    EXPECT_EQ(n.LastName(), c.last) << c.full.toStdString();
    EXPECT_EQ(n.FullName(), c.full);  // kept as set, not rebuilt
    // The static form gives the same three parts joined by bars, with both bars present even when
    // parts are empty: "Zendara||".
    EXPECT_EQ(Name::ParseName(c.full), c.first + "|" + c.middle + "|" + c.last);
  }
}

TEST(Name, PartsRebuildTheFullName) {
  Name n;
  n.SetBirthYear(1950);
  n.SetFullName("Old Name");
  n.Clear();
  EXPECT_EQ(n.FullName(), "");
  // Clear() empties the name but leaves the birth year.
  EXPECT_EQ(n.BirthYear(), 1950);
  n.SetFirstName("Oscar");
  n.SetMiddleName("");
  n.SetLastName("de la Vega");
  // An empty middle name adds no blank of its own, so there is one blank between first and last
  // name.
  EXPECT_EQ(n.FullName(), "Oscar de la Vega");
  n.SetMiddleName("M.");
  EXPECT_EQ(n.FullName(), "Oscar M. de la Vega");
  n.Clear();
  n.SetLastName("Smith");
  // An empty first name still leaves its blank in front, unlike an empty middle name.
  EXPECT_EQ(n.FullName(), " Smith");
  // a name holding "|" keeps its parts apart
  n.SetFullName("A|B C|D E");
  // ParseName would give "A|B|C|D|E" here, and cutting that at the bars would yield "A", "B" and
  // "C". The parts must not be taken from the joined text.
  EXPECT_EQ(n.FirstName(), "A|B");
  EXPECT_EQ(n.MiddleName(), "C|D");
  EXPECT_EQ(n.LastName(), "E");
}

// Answers the one setting that FormatCreditName depends on, and lets a test switch it between
// calls.
struct ReverseWindow : NullMainWindow {
  bool reverse = false;
  bool ReverseCreditName() const override { return reverse; }
};

TEST(Name, FormatCreditName) {
  ReverseWindow w;
  setMainWindow(&w);
  EXPECT_EQ(FormatCreditName("Samuel L. Carter"), "Samuel L. Carter");
  w.reverse = true;
  struct Case {
    QString in, out;
  };
  // The last name goes to the front, and first and middle name follow the comma. A name that the
  // parser keeps whole has no last name and gets no comma.
  const Case cases[] = {
      {"Samuel L. Carter", "Carter, Samuel L."},
      {"John Smith", "Smith, John"},
      {"Zendara", "Zendara"},
      {"The Night Owls", "The Night Owls"},
      {"", ""},
      {"Sir Alan Blackwood", "Blackwood, Sir Alan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCreditName(c.in), c.out) << c.in.toStdString();
  // The window is a local object, so the global pointer to it must be cleared before it goes out
  // of scope.
  setMainWindow(nullptr);
}

// An open collection database, for the lifetime of the object.
struct AliasDb {
  // Replaces the global database with an empty one in memory. The tables must exist before link()
  // can insert.
  AliasDb() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  // Leaves no database open for the tests that follow.
  ~AliasDb() { CurrentDatabase.reset(); }
  // The values are bound to placeholders, so a name with an apostrophe such as "O'Hara" needs no
  // escaping.
  void link(const QString& alias, const QString& common, int year) {
    CurrentDatabase->executeChecked("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES (?,?,?,'')",
                                    {alias, common, year});
  }
};

TEST(Name, GetCommonName) {
  AliasDb db;
  // The order of these two rows matters: a lookup with year 0 takes the first one, "Jack Smith".
  db.link("J. Smith", "Jack Smith", 1940);
  db.link("J. Smith", "John Smith", 1950);
  db.link("O'Hara", "Maureen O'Hara", 0);
  EXPECT_EQ(GetCommonName("J. Smith", 1950), "John Smith");
  EXPECT_EQ(GetCommonName("j. smith", 1950), "John Smith");  // the database ignores case
  EXPECT_EQ(GetCommonName("J. Smith", 1962), "J. Smith");     // no row for that year
  EXPECT_EQ(GetCommonName("J. Smith", 0), "Jack Smith");      // first row whatever the year
  EXPECT_EQ(GetCommonName("O'Hara", 0), "Maureen O'Hara");
  EXPECT_EQ(GetCommonName("Nobody", 0), "Nobody");
  db.link("ÉMILE ROCHE", "Émile Roche-Martin", 0);
  // The same answers from the database and from the table an export reads once.
  for (const bool cached : {false, true}) {
    std::optional<CommonNameCache> cache;
    // Made after the last link(), because the table is read once. It ends with each pass of the
    // loop, so the first pass asks the database and the second the cache.
    if (cached) cache.emplace();
    EXPECT_EQ(GetCommonName("j. SMITH", 1950), "John Smith") << cached;
    EXPECT_EQ(GetCommonName("émile roche", 0), "Émile Roche-Martin") << cached;
    EXPECT_EQ(GetCommonName("Emile Roche", 0), "Emile Roche") << cached;  // accents count
  }
}

TEST(Name, GetCommonNameNeedsADatabase) {
  // Closes the database itself, so the result does not hang on the test run before. The lookup
  // then throws and does not quietly return the name it was given.
  CurrentDatabase.reset();
  EXPECT_THROW(GetCommonName("X", 0), DbError);
}

TEST(Name, HeadshotFiles) {
  TempUserData ud;
  AliasDb db;
  db.link("J. Smith", "John Smith", 1950);
  const QString oldFolder = HeadshotFolder;
  HeadshotFolder = ud.path() + "Headshots/";
  QDir().mkpath(HeadshotFolder);
  // ASSERT_TRUE returns from the lambda only: a failed write is reported, but the test goes on.
  auto touch = [&](const QString& f) { ASSERT_TRUE(writeBytes(HeadshotFolder + f, "jpg")); };

  // Year 0 drops the brackets, and without a number there is no suffix.
  EXPECT_EQ(HeadshotFileName("John Smith", 1950), "John Smith(1950).jpg");
  EXPECT_EQ(HeadshotFileName("John Smith", 1950, 2), "John Smith(1950)_2.jpg");
  EXPECT_EQ(HeadshotFileName("John Smith", 0, 1), "John Smith_1.jpg");
  EXPECT_EQ(HeadshotFileName("Rock/Pop: Live", 0), "RockPop - Live.jpg");
  // The slashes and backslashes go and the dots stay, so the result is a single name inside the
  // folder and not a path out of it.
  EXPECT_EQ(HeadshotFileName("..\\..\\etc/passwd", 0), "....etcpasswd.jpg");

  const QString h = HeadshotFolder;
  // Common name with year, then the alias with year, then the common name without year. With a
  // number these three are tried with the suffix first and then again without it.
  EXPECT_EQ(HeadshotSearchOrder("J. Smith", 1950),
            QStringList({h + "John Smith(1950).jpg", h + "J. Smith(1950).jpg", h + "John Smith.jpg"}));
  EXPECT_EQ(HeadshotSearchOrder("J. Smith", 1950, 1),
            QStringList({h + "John Smith(1950)_1.jpg", h + "J. Smith(1950)_1.jpg", h + "John Smith_1.jpg",
                         h + "John Smith(1950).jpg", h + "J. Smith(1950).jpg", h + "John Smith.jpg"}));
  // No alias row and no year make the three candidates the same name, which is listed once.
  EXPECT_EQ(HeadshotSearchOrder("Zendara", 0), QStringList({h + "Zendara.jpg"}));

  // New images take the first free name of the series.
  EXPECT_EQ(NewHeadshotFile("J. Smith", 1950), h + "John Smith(1950).jpg");
  touch("John Smith(1950).jpg");
  touch("John Smith(1950)_1.jpg");
  // The series starts with the plain name, then _1. Both are taken by now, so the next free name
  // is _2.
  EXPECT_EQ(NewHeadshotFile("J. Smith", 1950), h + "John Smith(1950)_2.jpg");
  EXPECT_EQ(FindHeadshotFile("J. Smith", 1950, 1), h + "John Smith(1950)_1.jpg");
  EXPECT_EQ(FindHeadshotFile("J. Smith", 1950, 3), h + "John Smith(1950).jpg");  // falls back to the primary
  EXPECT_EQ(FindHeadshotFile("Nobody", 0), "");

  // HeadshotFileExists: "" and "0" look only for the plain file.
  EXPECT_FALSE(HeadshotFileExists("Jane Roe", ""));
  touch("Jane Roe(1970).jpg");
  // "0" means no year: the file of 1970 is there but does not count until its year is asked for.
  EXPECT_FALSE(HeadshotFileExists("Jane Roe", "0"));
  EXPECT_FALSE(HeadshotFileExists("Jane Roe", ""));
  EXPECT_TRUE(HeadshotFileExists("Jane Roe", "1970"));
  touch("Jane Roe.jpg");
  EXPECT_TRUE(HeadshotFileExists("Jane Roe", ""));
  // Finds "John Smith(1950).jpg", made further up.
  EXPECT_TRUE(HeadshotFileExists("J. Smith", "1950"));  // through the common name
  HeadshotFolder = oldFolder;
}

}  // namespace
