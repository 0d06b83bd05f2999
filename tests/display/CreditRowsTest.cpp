// The rows of a credit pass, without widgets.
#include <gtest/gtest.h>

#include "database/CrewMapping.h"
#include "display/CreditRows.h"

namespace {
// Each letter in flags sets one boolean: c uncredited, v voice, o credit only, r regular. Their
// order does not matter, and fields without a letter are false.
CreditInput cast(const QString& name, const QString& role, const QString& pos, const QString& flags = QString()) {
  CreditInput c;
  c.isCast = true;
  c.name = name;
  c.role = role;
  c.position = pos;
  c.birthYear = "0";
  c.isUncredited = flags.contains('c');
  c.isVoice = flags.contains('v');
  c.isCreditOnly = flags.contains('o');
  c.isRegular = flags.contains('r');
  return c;
}
// Built on cast with position "1", then switched to crew, so the flag letters mean the same in
// both helpers.
CreditInput crew(const QString& name, const QString& role, const QString& flags = QString()) {
  CreditInput c = cast(name, role, "1", flags);
  c.isCast = false;
  return c;
}
}  // namespace

// Ann's role equals the caption of the open group, so her role text is empty, while Bob's "Singer"
// stays. [DivEnd] closes the group, so Cy is not indented. The indent goes into the text alone:
// the tag of "  Ann" is still "Ann".
TEST(CreditRows, WorkedExample) {
  CreditRowBuilder b(false);
  struct Expect { const char* text; const char* tag; const char* role; const char* flags; CreditDisplayRow::Kind kind; };
  std::vector<CreditDisplayRow> rows;
  for (const CreditInput& c : {cast("Band", "[DivGroup]", "1"), cast("Ann", "Band", "2"), cast("Bob", "Singer", "3", "c"),
                               cast("", "[DivEnd]", "4"), cast("Cy", "", "5", "v")})
    for (auto& r : b.Add(c)) rows.push_back(r);
  using K = CreditDisplayRow::Kind;
  const Expect expected[] = {{"Band", "[DivGroup]", "", "", K::Divider}, {"  Ann", "Ann", "", "", K::Person},
                             {"  Bob", "Bob", "Singer (uncredited)", "c", K::Person}, {"", "[DivEnd]", "", "", K::Divider},
                             {"Cy", "Cy", "(voice)", "v", K::Person}};
  // Has to stop the test on a mismatch, because the loop indexes both sequences by the same count.
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].row.text, expected[i].text) << i;
    EXPECT_EQ(rows[i].row.tag, expected[i].tag) << i;
    EXPECT_EQ(rows[i].row.roleText, expected[i].role) << i;
    EXPECT_EQ(rows[i].row.flagsTag, expected[i].flags) << i;
    EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
  }
  // The role tag carries the birth year, which cast set to "0".
  EXPECT_EQ(rows[1].row.roleTag, "0");
  // A later captioned divider gets a spacer; so does the first one of an appending pass.
  auto later = b.Add(cast("Crew", "[Divider]", "6"));
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].kind, K::Spacer);
  EXPECT_EQ(later[1].row.text, "Crew");
  // With these starting values the builder counts as already filled, so the same "Band" divider
  // that gave one row above now gives a spacer and itself.
  CreditRowBuilder appending(false, 3, 0);
  EXPECT_EQ(appending.Add(cast("Band", "[DivGroup]", "1")).size(), 2u);
}

// Positions are three characters wide, so 1234 loses its first digit. The flag r survives only in
// a builder made with true, and a crew row ignores the voice flag in both its role text and its
// flags.
TEST(CreditRows, PositionsFlagsAndCrew) {
  EXPECT_EQ(PositionText("7"), "  7");
  EXPECT_EQ(PositionText("42"), " 42");
  EXPECT_EQ(PositionText("1234"), "234");
  CreditRowBuilder tv(true);
  auto regular = tv.Add(cast("Dan", "Doc", "1", "cr"));
  EXPECT_EQ(regular[0].row.flagsTag, "cr");
  EXPECT_TRUE(regular[0].regular);
  CreditRowBuilder profile(false);
  EXPECT_EQ(profile.Add(cast("Dan", "Doc", "1", "cr"))[0].row.flagsTag, "c");
  auto voiceCrew = profile.Add(crew("Eve", "Director", "v"));
  EXPECT_EQ(voiceCrew[0].row.roleText, "Director");
  EXPECT_EQ(voiceCrew[0].row.flagsTag, "");
  // The suffixes are added one after the other, voice before credit only.
  EXPECT_EQ(profile.Add(cast("Flo", "Maid", "2", "vo"))[0].row.roleText, "Maid (voice) (credit only)");
}

// A mapped role puts the person under its category with the role in brackets. An unmapped one has
// an empty category and the role in front, and disappears when the second argument is true.
TEST(CreditRows, TreePlacements) {
  ParseCrewMapping("Producer=Production|Executive Producer=Production|Director=Direction");
  CreditRowBuilder b(false);
  using K = CrewTreePlacement::Kind;
  const CrewTreePlacement director = b.Place(crew("Ann Lee", "Director"), false);
  EXPECT_EQ(director.kind, K::Person);
  EXPECT_EQ(director.category, "Direction");
  EXPECT_EQ(director.text, "Ann Lee (Director)");
  // The tag joins name and birth year with a bar, so two people of one name can be told apart.
  EXPECT_EQ(director.tag, "Ann Lee|0");
  const CrewTreePlacement caterer = b.Place(crew("Ann Lee", "Caterer"), false);
  EXPECT_EQ(caterer.kind, K::Person);
  EXPECT_EQ(caterer.category, "");
  EXPECT_EQ(caterer.text, "Caterer: Ann Lee");
  EXPECT_EQ(b.Place(crew("Ann Lee", "Caterer"), true).kind, K::None);
  for (const char* role : {"[DivGroup]", "[DivEnd]", "[DivTeam]"}) EXPECT_EQ(b.Place(crew("x", role), false).kind, K::None);
  EXPECT_EQ(b.Place(crew("Unit 2", "[Divider]"), false).kind, K::Section);
  // An episode divider opens a section even without a caption, unlike the group, end and team rows
  // above.
  EXPECT_EQ(b.Place(crew("", "[DivEpisode]"), false).kind, K::Section);
  // A cast row gets no place in the crew tree, even though its role Director is mapped.
  EXPECT_EQ(b.Place(cast("Ann", "Director", "1"), false).kind, K::None);
  CrewCategories.clear();
}
