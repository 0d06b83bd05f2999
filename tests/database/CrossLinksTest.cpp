/*
 * Runs the alias-linking functions against a fresh in-memory database and checks what each call
 * leaves behind: rows of the Alias table, messages asked, trace lines and progress sub lines. The
 * functions work on the global CurrentDatabase, so the fixture installs it before each test and
 * drops it afterwards. A test usually plants its starting rows with link(), calls AddAliasLink or
 * AddNameVariants, then compares whole lists, so that an extra row or message fails as surely as a
 * missing one. NameVariant needs no database and is checked from a plain table.
 */
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "database/CrossLinks.h"
#include "database/Schema.h"
#include "platform/Prompts.h"
#include "support/IconPrompts.h"
#include "support/TestSupport.h"

// Readable failure output for texts.

namespace {

// Keeps the sub lines in call order, so a test can compare the whole list and notice a line too
// many.
struct OpenProgress : ProgressReporter {
  QStringList sub;
  void AddSubInfo(const QString& text) override { sub << text; }
  bool IsVisible() const override { return true; }
};

class CrossLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's members are constructed before SetUp runs, so the trace folder and the
    // scripted prompts are already in place when the schema is made.
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  void TearDown() override { CurrentDatabase.reset(); }

  // Writes the row directly, past all the checks of AddAliasLink, so a test can start from any
  // state. Mind the order: the alias comes first here, while AddAliasLink takes the common name
  // first.
  void link(const QString& alias, const QString& common, int year = 0) {
    CurrentDatabase->executeChecked(
        "INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES (?, ?, ?, '')", {alias, common, year});
  }
  // Every row as "alias>common@year", ordered.
  QStringList rows() {
    QStringList out;
    Recordset rs = CurrentDatabase->openRecordset(
        "SELECT AliasName, CommonName, BirthYear, Comment FROM Alias ORDER BY AliasName, BirthYear");
    for (; !rs.eof(); rs.moveNext()) {
      // A row with a comment reads "J. Smith>John Smith@0#IMDB"; without one, the "#" part is left
      // off. Year 0 stands in rows that were linked without a birth year.
      QString r = rs.text("AliasName") + ">" + rs.text("CommonName") + "@" + rs.text("BirthYear");
      if (!rs.text("Comment").isEmpty()) r += "#" + rs.text("Comment");
      out << r;
    }
    return out;
  }
  // The level-16 lines of the trace log, without their level prefix.
  QStringList traceLines() {
    QStringList out;
    // The first ten characters of a line are taken as the level prefix; a change of the log's line
    // format has to be followed here.
    for (const QString& l : ud.readTrace().split("\n", Qt::SkipEmptyParts)) out << l.mid(10).trimmed();
    return out;
  }

  // The order of these members matters: scope refers to prompts, so prompts must be constructed
  // before it and destroyed after it.
  TempUserData ud{16};
  IconPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
};

TEST_F(CrossLinks, NothingForEmptyOrEqualNames) {
  // The calls are not silent, so a message for any of these inputs would show up in prompts.asked.
  AddAliasLink("John Smith", "John Smith", 0, false, "");
  AddAliasLink("", "J. Smith", 0, false, "");
  AddAliasLink("John Smith", "", 0, false, "");
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(traceLines().isEmpty());
}

TEST_F(CrossLinks, NewLinkAndRepeatedLink) {
  OpenProgress progressWindow;
  setProgress(&progressWindow);
  AddAliasLink("John Smith", "J. Smith", 0, false, "IMDB");
  AddAliasLink("John Smith", "J. Smith", 0, false, "IMDB");  // exists already: nothing
  // The reporter is a local of this test, so it has to be unregistered before it goes out of
  // scope.
  setProgress(nullptr);
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@0#IMDB"}));
  EXPECT_EQ(progressWindow.sub, QStringList({"John Smith <- J. Smith"}));
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(traceLines().isEmpty());
}

// The alias table counts a surrogate pair as one character: names that fill
// its columns with pairs are linked; one character more links nothing, and
// the trace names it cut by whole characters.
TEST_F(CrossLinks, NamesAreMeasuredAsTheColumnsCountThem) {
  const QString s = QString::fromUcs4(U"\U0001F600");
  // The fixture starts at level 16; here the message must come through with the level set to
  // Error.
  DebugLevel = TraceLevel::Error;
  // Each name is one letter and 254 pairs: 255 characters, but 509 UTF-16 units, so a check on
  // QString::size() would refuse it. The next call's common name has 256 characters.
  AddAliasLink("C" + s.repeated(254), "A" + s.repeated(254), 0, true, "");
  AddAliasLink("D" + s.repeated(255), "B", 0, true, "");
  EXPECT_EQ(rows(), QStringList({"A" + s.repeated(254) + ">C" + s.repeated(254) + "@0"}));
  // The quoted name is cut to 80 characters, "D" and 79 pairs. A cut at 80 UTF-16 units would
  // split the fortieth pair.
  EXPECT_TRUE(ud.readTrace().contains("AddAliasLink: a name longer than 255 characters is not linked: \"D" +
                                      s.repeated(79) + "\" <- \"B\""))
      << ud.readTrace().toStdString();
}

TEST_F(CrossLinks, DuplicateIsRefusedWithMessageAndTrace) {
  link("J. Smith", "John Smith");
  // The alias already leads to another common name for the same birth year. The existing link
  // wins, and the row stays as it was.
  AddAliasLink("Jon Smith", "J. Smith", 0, false, "");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text,
            "Duplicate Link Entry!\r\nJ. Smith already linked to John Smith! Link to Jon Smith not imported!");
  EXPECT_EQ(prompts.asked[0].buttons, MsgButtons::OK);
  EXPECT_EQ(prompts.asked[0].title, "");
  EXPECT_EQ(prompts.icons[0], MsgIcon::None);
  // silent: the same refusal without a message, the trace line either way
  AddAliasLink("Jon Smith", "J. Smith", 0, true, "");
  EXPECT_EQ(prompts.asked.size(), 1u);
  const QString line = "Invalid Link Entry: Alias J. Smith is already linked to CommonName John Smith. "
                       "Link to Jon Smith not imported";
  EXPECT_EQ(traceLines(), QStringList({line, line}));
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@0"}));
}

TEST_F(CrossLinks, CommonNameCompareIsExact) {
  // The database finds "john smith" without case; the program's comparison is exact.
  link("J. Smith", "john smith");
  AddAliasLink("John Smith", "J. Smith", 0, true, "");
  EXPECT_EQ(rows(), QStringList({"J. Smith>john smith@0"}));
  ASSERT_EQ(traceLines().size(), 1);
  // The trace quotes the stored spelling. Had the names counted as equal, the call would have been
  // a repeated link and left no trace.
  EXPECT_TRUE(traceLines()[0].contains("already linked to CommonName john smith"));
}

TEST_F(CrossLinks, CommonNameThatIsAnAliasIsReplaced) {
  link("Johnny Smith", "John Smith");
  OpenProgress progressWindow;
  setProgress(&progressWindow);
  // The requested common name is itself an alias of John Smith. Linking to it would make a chain,
  // so the new alias goes to the end of it, John Smith.
  AddAliasLink("Johnny Smith", "J. Smith", 0, false, "");
  setProgress(nullptr);
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@0", "Johnny Smith>John Smith@0"}));
  // The progress line still shows the names as requested, not the common name that was used
  // instead.
  EXPECT_EQ(progressWindow.sub, QStringList({"Johnny Smith <- J. Smith"}));
  EXPECT_EQ(traceLines(),
            QStringList({"Invalid Link Entry: CommonName Johnny Smith is already used as an AliasName for John Smith "
                         "and cannot be imported as CommonName for J. Smith. Linked Alias J. Smith to CommonName "
                         "John Smith instead."}));
}

TEST_F(CrossLinks, AliasInUseIsRefusedWhenTheCommonNameIsAnAlias) {
  link("Johnny Smith", "John Smith");
  link("Jack", "Jack Smith");
  // "Jack Smith" is in use as a common name, "Jack" as an alias
  AddAliasLink("Johnny Smith", "Jack Smith", 0, false, "");
  // Both calls are refused and traced, but only the first one, which is not silent, asks a
  // message.
  AddAliasLink("Johnny Smith", "Jack", 0, true, "");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text,
            "Invalid Link Entry!\r\nJohnny Smith is already used as an AliasName\r\n"
            "Therefore it cannot be used as a common name. Link from Jack Smith not imported!");
  EXPECT_EQ(prompts.asked[0].title, "Invalid Link Entry");
  EXPECT_EQ(prompts.icons[0], MsgIcon::Exclamation);
  EXPECT_EQ(traceLines(),
            QStringList({"Invalid Link Entry: CommonName Johnny Smith is already used as an AliasName for John Smith "
                         "and cannot be imported as CommonName for Jack Smith",
                         "Invalid Link Entry: CommonName Johnny Smith is already used as an AliasName for John Smith "
                         "and cannot be imported as CommonName for Jack"}));
  EXPECT_EQ(rows(), QStringList({"Jack>Jack Smith@0", "Johnny Smith>John Smith@0"}));
}

TEST_F(CrossLinks, AliasThatIsACommonNameIsLinkedInReverse) {
  link("J. Smith", "John Smith");
  // John Smith is already a common name and cannot become an alias too, so the link is turned
  // round: Jack Smith becomes the alias. The comment "file" goes into the reversed row.
  AddAliasLink("Jack Smith", "John Smith", 0, false, "file");
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@0", "Jack Smith>John Smith@0#file"}));
  EXPECT_EQ(traceLines(), QStringList({"Invalid Link Entry: Alias John Smith is already used as a CommonName. "
                                       "Imported Jack Smith as Alias for John Smith instead"}));
}

TEST_F(CrossLinks, ReverseLinkTakesTheAliasesOfTheRequestedCommonName) {
  link("J. Smith", "John Smith");
  link("Jacky", "Jack Smith");
  link("Jacky", "Jack Jones", 1960);  // another person: stays
  // Jack Smith turns into an alias, so Jacky, linked to him at year 0, has to move on to John
  // Smith; otherwise Jack Smith would be alias and common name at once.
  AddAliasLink("Jack Smith", "John Smith", 0, true, "");
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@0", "Jack Smith>John Smith@0", "Jacky>John Smith@0",
                                 "Jacky>Jack Jones@1960"}));
}

TEST_F(CrossLinks, BirthYearsAreIndependent) {
  AddAliasLink("John Smith", "J. Smith", 1950, false, "");
  // The same alias with another year is no duplicate: the birth year is part of what identifies a
  // link.
  AddAliasLink("Jim Smith", "J. Smith", 1962, false, "");
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(rows(), QStringList({"J. Smith>John Smith@1950", "J. Smith>Jim Smith@1962"}));
}

// Titles are matched without regard to case, and a suffix keeps the case it was written in: "SR"
// becomes "SR.". In "Dr. J.R. Smith Jr" the title and the suffix are both changed, while the
// initials stay unspaced, unlike in plain "J.R. Smith".
TEST(NameVariants, Table) {
  struct Case {
    QString in, out;
  };
  const Case cases[] = {
      {"J.R. Smith", "J. R. Smith"},
      {"J.R.R. Tollan", "J.R.R. Tollan"},  // the second initial has no blank after it
      {"j.r. smith", "j. r. smith"},
      {"John Smith Jr", "John Smith, Jr."},
      {"John Smith, Jr.", "John Smith, Jr."},
      {"JOHN SMITH SR", "JOHN SMITH, SR."},
      {"John Smith jr.", "John Smith, jr."},
      {"Sir Alan Blackwood", "Alan Blackwood"},
      {"Dr. Sir John", "Sir John"},  // only the first match counts
      {"mrs Doubtfire", "Doubtfire"},
      // anchored at the start: a title word at the end of a longer word is none
      {"Tamsir Ali", "Tamsir Ali"},
      {"Ali Mr. Smith", "Ali Mr. Smith"},
      {"Sirius Black", "Sirius Black"},
      {"Dr. J.R. Smith Jr", "J.R. Smith, Jr."},
      {"Madonna", "Madonna"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameVariant(c.in), c.out) << c.in.toStdString();
}

TEST_F(CrossLinks, NameVariantsAreLinkedSilentlyOnce) {
  // The full name becomes the alias and its variant the common name. The two names below come back
  // from NameVariant unchanged, so there is nothing to link.
  AddNameVariants("Dr. J.R. Smith Jr", 1950);
  AddNameVariants("Tamsir Ali", 0);
  AddNameVariants("Madonna", 0);
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(rows(), QStringList({"Dr. J.R. Smith Jr>J.R. Smith, Jr.@1950"}));
}

}  // namespace
