// The credit editor's rows without a window: the operations on positions and
// the rules of the save.
#include <gtest/gtest.h>

#include "CastCrewEditorFixture.h"
#include "editors/CastCrewEditing.h"

namespace {

// Sets dividerTag from the role's prefix, so "[Divider]" and "[DivGroup]" give a tagged row, while
// a translated caption such as "[Gruppe]" gives an untagged one that the save has to recognise by
// its text. The default year is "0", the text of an unknown birth year.
CreditRow row(const QString& name, const QString& role = QString(), const QString& year = "0") {
  CreditRow r;
  r.name = name;
  r.role = role;
  r.birthYear = year;
  r.dividerTag = role.startsWith("[Div");
  return r;
}

// Fills the list before selecting, because the index refers to the rows just set. Pass -1 for no
// selection.
CreditList listOf(const QStringList& names, int selected) {
  CreditList l;
  std::vector<CreditRow> rows;
  for (const QString& n : names) rows.push_back(row(n));
  l.setRows(rows);
  l.select(selected);
  return l;
}

QStringList namesOf(const CreditList& l) {
  QStringList out;
  for (const CreditRow& r : l.rows()) out << r.name;
  return out;
}

}  // namespace

// Each case runs one operation on a fresh list and checks both the names and the selected index,
// since a right order with a stale selection would send the next operation to the wrong row.
TEST(CreditList, AddRemoveAndMoveKeepTheOrderShown) {
  struct Case {
    const char* what;
    QStringList names;
    // Zero-based index, with -1 for none; selectedAfter uses the same scale.
    int selected;
    std::function<void(CreditList&)> op;
    QStringList expected;
    int selectedAfter;
  };
  const auto add = [](CreditList& l) { l.addNew(row("new")); };
  // The selection follows the row acted on: adding after index 2 selects the new row at 3, and
  // moving index 2 up selects 1. After a removal the index stays, so it points at the next row;
  // past the end it steps back from 2 to 1, and an emptied list gives -1. In the lone-empty-row
  // case the name "x" of the passed row is not taken over, as the existing row becomes the
  // divider.
  const std::vector<Case> cases = {
      {"add after the 3rd of 5", {"a", "b", "c", "d", "e"}, 2, add, {"a", "b", "c", "new", "d", "e"}, 3},
      {"add with none selected appends", {"a", "b", "c"}, -1, add, {"a", "b", "c", "new"}, 3},
      {"add to an empty list", {}, -1, add, {"new"}, 0},
      {"remove a middle row", {"a", "b", "c"}, 1, [](CreditList& l) { l.remove(); }, {"a", "c"}, 1},
      {"remove the last row", {"a", "b", "c"}, 2, [](CreditList& l) { l.remove(); }, {"a", "b"}, 1},
      {"remove the only row", {"a"}, 0, [](CreditList& l) { l.remove(); }, {}, -1},
      {"remove without selection", {"a", "b"}, -1, [](CreditList& l) { EXPECT_FALSE(l.remove()); }, {"a", "b"}, -1},
      {"up on the first row", {"a", "b"}, 0, [](CreditList& l) { EXPECT_FALSE(l.moveUp()); }, {"a", "b"}, 0},
      {"down on the last row", {"a", "b"}, 1, [](CreditList& l) { EXPECT_FALSE(l.moveDown()); }, {"a", "b"}, 1},
      {"up", {"a", "b", "c"}, 2, [](CreditList& l) { l.moveUp(); }, {"a", "c", "b"}, 1},
      {"down", {"a", "b", "c"}, 0, [](CreditList& l) { l.moveDown(); }, {"b", "a", "c"}, 1},
      {"divider on the lone empty row", {""}, -1, [](CreditList& l) { l.addDivider(row("x"), "[Divider]"); },
       {""}, 0},
      {"divider after the selected row", {"a", "b"}, 0,
       [](CreditList& l) { l.addDivider(row(""), "[Divider]"); }, {"a", "", "b"}, 1},
  };
  for (const Case& c : cases) {
    CreditList l = listOf(c.names, c.selected);
    c.op(l);
    EXPECT_EQ(namesOf(l), c.expected) << c.what;
    EXPECT_EQ(l.selected(), c.selectedAfter) << c.what;
  }
}

TEST(CreditList, DividerTakesTheLoneRowOnlyWhenItIsEmpty) {
  CreditList l = listOf({""}, 0);
  // Changes the row inside the list through the returned reference. The role alone makes the row
  // count as filled, although its name is still empty.
  l.row(0).role = "Cop";  // a role: the row is not empty
  l.addDivider(row(""), "[Divider]");
  ASSERT_EQ(l.count(), 2);
  EXPECT_EQ(l.rows()[0].role, "Cop");
  // The row passed in had an empty role and no tag, so both the tag and the caption come from
  // addDivider.
  EXPECT_TRUE(l.rows()[1].dividerTag);
  EXPECT_EQ(l.rows()[1].role, "[Divider]");
}

// With the padding, comparing the texts gives numeric order: "    2" sorts before "   10", whereas
// "2" would sort after "10".
TEST(CreditList, PositionTextIsRightAlignedInFiveCharacters) {
  EXPECT_EQ(PositionText(1), "    1");
  EXPECT_EQ(PositionText(12345), "12345");
}

TEST_F(CastCrewEditorTest, SaveRulesAgainstTheStoredRows) {
  // Needed together with the Translation rows below for the cases that turn "Regisseur" back into
  // "Director" and "[Gruppe]" into "[DivGroup]".
  UseUserDefinedStrings = true;
  exec("INSERT INTO Translation (OriginalString, UserString) VALUES ('Director', 'Regisseur'), "
       "('Lead', 'Hauptrolle'), ('[DivGroup]', '[Gruppe]')");
  struct Case {
    const char* what;
    bool isCast;
    std::vector<CreditRow> rows;
    QStringList expected;
  };
  // Expected rows read position:name|role|year. In the first case "Extra" at position 2 has no
  // name and is dropped, yet the divider stays at 3 and Bob at 4. In the fifth, "[Gruppe]" has to
  // be recognised as a group divider for Bob's empty role to become "Grp".
  const std::vector<Case> cases = {
      {"nameless credit dropped, its position kept; divider without caption stored; birth years",
       true,
       {row("Ann", "Lead", "19875"), row("", "Extra"), row("", "[Divider]", "."), row("Bob", "Cop", "")},
       {"1:Ann|Lead|1987", "3:|[Divider]|0", "4:Bob|Cop|0"}},
      {"group captions fill empty cast roles until a divider of another kind",
       true,
       {row(" Band ", "[DivGroup]"), row("Ann"), row("Bob", "Drums"), row("", "[DivEnd]"), row("Cy")},
       {"1:Band|[DivGroup]|0", "2:Ann|Band|0", "3:Bob|Drums|0", "4:|[DivEnd]|0", "5:Cy||0"}},
      {"a new group replaces the open one", true,
       {row("A", "[DivGroup]"), row("B", "[DivGroup]"), row("Cy")},
       {"1:A|[DivGroup]|0", "2:B|[DivGroup]|0", "3:Cy|B|0"}},
      {"crew lists have no groups", false, {row("Unit", "[DivGroup]"), row("Ann")},
       {"1:Unit|[DivGroup]|0", "2:Ann||0"}},
      {"translated crew roles and divider kinds stored untranslated, cast roles as typed",
       true, {row("Ann", "Hauptrolle"), row("Grp", "[Gruppe]"), row("Bob")},
       {"1:Ann|Hauptrolle|0", "2:Grp|[DivGroup]|0", "3:Bob|Grp|0"}},
      {"crew role turned back", false, {row("Ann", "Regisseur"), row("  ", "Writer")},
       {"1:Ann|Director|0", "2:|Writer|0"}},
  };
  // All cases save to the same profile, so each expected list also shows that nothing is left from
  // an earlier case of the same kind.
  for (const Case& c : cases) {
    QString error;
    ASSERT_TRUE(SaveCreditRows("P1", false, c.isCast, c.rows, error)) << c.what << error.toStdString();
    EXPECT_EQ(stored("P1", false, c.isCast), c.expected) << c.what;
  }
}

TEST_F(CastCrewEditorTest, SaveReplacesOnlyTheEditedKindAndMarksTheProfile) {
  cast("Ann", "Lead", 1);
  cast("Carl", "Director", 1, "P1", false);
  // An old fixed date makes the later check on LastEdited independent of the clock.
  exec("UPDATE Profiles SET LastEdited = '1899-12-30 00:00:00'");
  QString error;
  CreditRow voiced = row("Zed", "Hero", "1970");
  // Lowercase on purpose: "x" counts as set just like "X", and is stored as the U flag.
  voiced.uncredited = "x";
  voiced.voice = "X";
  voiced.creditOnly = "X";
  voiced.regular = "X";
  // The third argument is false, so this saves crew: Carl is replaced by Zed while the cast row of
  // Ann stays.
  ASSERT_TRUE(SaveCreditRows("P1", false, false, {voiced}, error));
  EXPECT_EQ(stored("P1", false, true), QStringList{"1:Ann|Lead|0"});
  // Crew carries neither voice nor credit-only; a profile has no regulars.
  EXPECT_EQ(stored("P1", false, false), QStringList{"1:Zed|Hero|1970|U"});
  EXPECT_EQ(CurrentDatabase->scalar("SELECT MD5 FROM Profiles").toString(), "");
  EXPECT_NE(CurrentDatabase->scalar("SELECT LastEdited FROM Profiles").toString(), "1899-12-30 00:00:00");
  EXPECT_EQ(audit, QStringList{"AuditProfile P1 Edit Credits"});

  // An episode keeps every flag of a cast credit; an empty list removes the kind.
  tvCredit("E1", "Old", "Cop", 1);
  ASSERT_TRUE(SaveCreditRows("E1", true, true, {voiced}, error));
  EXPECT_EQ(stored("E1", true, true), QStringList{"1:Zed|Hero|1970|UVRC"});
  ASSERT_TRUE(SaveCreditRows("E1", true, true, {}, error));
  EXPECT_TRUE(stored("E1", true, true).isEmpty());
  // mid(1) skips the entry of the profile save above. Emptying the list is audited like any other
  // save. The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(audit.mid(1), (QStringList{"AuditEpisodeProfiles E1 Edit Episode Credits",
                                       "AuditEpisodeProfiles E1 Edit Episode Credits"}));
}

TEST_F(CastCrewEditorTest, NameVariantsAreRegisteredForCreditsNotForDividers) {
  QString error;
  ASSERT_TRUE(SaveCreditRows("P1", false, true, {row("J.R. Band", "[Divider]"), row("J.R. Smith", "Cop", "1950")},
                             error));
  QStringList aliases;
  for (Recordset rs = CurrentDatabase->openRecordset("SELECT AliasName, CommonName, BirthYear FROM Alias");
       !rs.eof(); rs.moveNext())
    aliases << rs.text("AliasName") + ">" + rs.text("CommonName") + "|" + rs.text("BirthYear");
  // A single entry proves both halves: the credit is registered under its spaced form with its
  // birth year, and the divider "J.R. Band" leaves no alias.
  EXPECT_EQ(aliases, QStringList{"J.R. Smith>J. R. Smith|1950"});
}

TEST_F(CastCrewEditorTest, FailedSaveChangesNothing) {
  cast("Ann", "Lead", 1);
  cast("Bob", "Cop", 2);
  const QStringList before = stored("P1", false, true);
  QString error;
  // Too long for the table: named before anything is written.
  const QString longName = QString(256, 'n');
  // The valid "Cy" comes first, so a check made row by row while writing would already have
  // touched the table.
  EXPECT_FALSE(SaveCreditRows("P1", false, true, {row("Cy"), row(longName)}, error));
  EXPECT_TRUE(error.contains("255")) << error.toStdString();
  EXPECT_TRUE(error.contains("nnnn"));
  EXPECT_FALSE(SaveCreditRows("P1", false, true, {row("Cy", QString(300, 'r'))}, error));
  EXPECT_TRUE(error.contains("Cy"));
  // A write refused half-way rolls the whole save back.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON CastCrew WHEN NEW.Name = 'Boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // "Cy" passes the trigger and "Boom" aborts, so the rows of Ann and Bob survive only if their
  // replacement is undone too.
  EXPECT_FALSE(SaveCreditRows("P1", false, true, {row("Cy"), row("Boom")}, error));
  EXPECT_TRUE(error.contains("refused")) << error.toStdString();
  EXPECT_EQ(stored("P1", false, true), before);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT MD5 FROM Profiles").toString(), "abc");
  EXPECT_TRUE(audit.isEmpty());
}

// A name or role counts its characters as the column does (a surrogate pair is
// one): what the import stored whole is saved again unchanged, one character
// more is refused, and the message cuts the name by whole characters.
TEST_F(CastCrewEditorTest, AnUnchangedSaveKeepsWhatTheColumnsHeldWhole) {
  // One character but two QChars, so QString::size() counts it twice.
  const QString smile = QString::fromUcs4(U"\U0001F600");
  // The role is 255 characters but 256 QChars; a limit checked with size() would refuse it.
  cast(smile.repeated(159), QString(254, 'r') + smile, 1);
  cast("Bob", smile.repeated(255), 2);
  tvCredit("E1", smile.repeated(255), "Guest", 1);
  exec("UPDATE TVCastCrew SET BirthYear = 0");  // as the editor stores an unknown year
  for (const auto& [id, isEpisode] : {std::pair{"P1", false}, std::pair{"E1", true}}) {
    // Taken before loading, so the comparison covers the whole round trip through LoadCreditRows
    // and SaveCreditRows.
    const QStringList before = stored(id, isEpisode, true);
    QString error;
    EXPECT_TRUE(SaveCreditRows(id, isEpisode, true, LoadCreditRows(id, isEpisode, true), error)) << error.toStdString();
    EXPECT_EQ(stored(id, isEpisode, true), before) << id;
  }
  QString error;
  EXPECT_FALSE(SaveCreditRows("P1", false, true, {row(smile.repeated(256))}, error));
  EXPECT_EQ(error, "This name is longer than 255 characters:\n" + smile.repeated(40) + "...");
  // The leading "r" shifts the pairs by one: 1 + 255 gives 256 characters, and the message keeps
  // "r" plus 39 smiles, 40 in all. Cutting at 40 QChars would split a surrogate pair.
  EXPECT_FALSE(SaveCreditRows("P1", false, true, {row("Cy", "r" + smile.repeated(255))}, error));
  EXPECT_EQ(error, "This role is longer than 255 characters:\nr" + smile.repeated(39) + "... (Cy)");
}

// The text is cut to four characters first and then converted, so "19875" gives 1987. What is no
// number gives 0. A fraction is rounded with halves going up: "12.5" gives 13, where truncation or
// rounding to even would give 12.
TEST(CreditBirthYear, FirstFourCharactersOfANumber) {
  const std::vector<std::pair<QString, int>> cases = {
      {"1987", 1987}, {"19875", 1987}, {"", 0}, {".", 0}, {"abc", 0}, {"0", 0}, {"1987.", 1987}, {"12.5", 13}};
  for (const auto& [text, year] : cases) EXPECT_EQ(StoredBirthYear(text), year) << text.toStdString();
}
