// The skin editor's tag catalogue: the tags in their families, what inserting
// them writes, the attributes with their defaults, and where an attribute and
// its selected value go.
#include <gtest/gtest.h>

#include "skins/SkinTagCatalogue.h"

namespace {
QStringList attributeNames(const QString& tag) {
  QStringList names;
  for (const auto& a : SkinCatalogueAttributes(tag)) names << a.name;
  return names;
}
}  // namespace

TEST(SkinTagCatalogue, NinetySevenTagsInTwoFamilies) {
  const auto& tags = SkinCatalogueTags();
  ASSERT_EQ(tags.size(), 97);
  int own = 0;
  for (const auto& t : tags) own += t.own ? 1 : 0;
  EXPECT_EQ(own, 20);
  EXPECT_EQ(tags.first().name, "16X9");
  EXPECT_EQ(tags.last().name, "TRANSLATION");
  const struct {
    int index;
    const char* insertion;
  } cases[] = {
      {74, "<DP NAME=\"TITLE\">"},
      {16, "<TRV NAME=\"CUSTOM_TITLE\">"},  // this program's tag among the DP ones
      {78, "<TRV NAME=\"ADDITIONAL_INFO\">"},
      {77, "<DP NAME=\"VIDSTANDARD\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(SkinTagInsertion(tags.at(c.index)), QString(c.insertion)) << c.index;
}

TEST(SkinTagCatalogue, AttributesWithTheirDefaults) {
  EXPECT_EQ(attributeNames("TITLE"), (QStringList{"ShowTitle", "ShowDesc", "UseOriginalTitleIfBlank"}));
  const auto title = SkinCatalogueAttributes("TITLE");
  EXPECT_EQ(SkinAttributeInsertion(title.at(0)), "ShowTitle=\"YES\"");
  EXPECT_EQ(SkinAttributeInsertion(SkinCatalogueAttributes("CAST").at(3)), "RoleDivider=\" as \"");
  EXPECT_EQ(SkinAttributeInsertion(SkinCatalogueAttributes("IMAGE").at(2)), "Height=\"\"");
  EXPECT_EQ(SkinAttributeInsertion(SkinCatalogueAttributes("HEADER_VARS").at(1)), "Comments=\"True\"");
  EXPECT_EQ(SkinAttributeInsertion(SkinCatalogueAttributes("TRV_HEADER_VARS").at(0)), "IncludeAwards=\"TRUE\"");
  EXPECT_EQ(attributeNames("CREW").last(), "Category");
  EXPECT_EQ(attributeNames("CREW").size(), 19);
  EXPECT_EQ(attributeNames("CREW_ART"), attributeNames("CREW").mid(0, 18));
  EXPECT_EQ(attributeNames("CAST").size(), 18);
  EXPECT_EQ(attributeNames("AWARDS").size(), 21);
  // Reached only from tags typed by hand.
  EXPECT_EQ(attributeNames("DIRECTORS"), attributeNames("CREW_ART"));
  EXPECT_EQ(attributeNames("AWARDS_LIST"), QStringList{"Divider"});
  // The lookup is exact.
  EXPECT_TRUE(attributeNames("title").isEmpty());
  int locks = 0;
  for (const auto& t : SkinCatalogueTags())
    if (t.name.startsWith("LOCK_")) {
      ++locks;
      EXPECT_EQ(attributeNames(t.name), (QStringList{"IfSet", "IfNotSet"})) << t.name.toStdString();
    }
  EXPECT_EQ(locks, 21);
  for (const char* bare : {"CASETYPE", "NOTES", "OVERVIEW", "SRP", "SKIN_NAME", "DB_SCHEMA", "PROGRAM_BUILD"})
    EXPECT_TRUE(attributeNames(bare).isEmpty()) << bare;
}

TEST(SkinTagCatalogue, AnAttributeGoesAfterTheNameWithItsValueSelected) {
  const QString tag = "<DP NAME=\"TITLE\">";
  SkinTextEdit e = InsertSkinAttribute(tag, 16, "ShowDesc=\"NO\"");
  EXPECT_EQ(e.text, "<DP NAME=\"TITLE\" ShowDesc=\"NO\">");
  EXPECT_EQ(e.text.mid(e.selectionStart, e.selectionLength), "NO");
  // The next one goes to the same place, in front of the first.
  e = InsertSkinAttribute(e.text, 16, "ShowTitle=\"YES\"");
  EXPECT_EQ(e.text, "<DP NAME=\"TITLE\" ShowTitle=\"YES\" ShowDesc=\"NO\">");
  EXPECT_EQ(e.text.mid(e.selectionStart, e.selectionLength), "YES");
  // An empty value leaves the caret between its quotes.
  e = InsertSkinAttribute("<DP NAME=\"IMAGE\">", 16, "Height=\"\"");
  EXPECT_EQ(e.selectionLength, 0);
  EXPECT_EQ(e.text.mid(e.selectionStart - 8, 9), "Height=\"\"");
  // Without a tag around the caret the position is 0: the very start.
  e = InsertSkinAttribute("<p>", 0, "Divider=\", \"");
  EXPECT_EQ(e.text, " Divider=\", \"<p>");
  EXPECT_EQ(e.text.mid(e.selectionStart, e.selectionLength), ", ");
}
