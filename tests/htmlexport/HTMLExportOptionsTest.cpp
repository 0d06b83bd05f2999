// The export options as stored per database: defaults, round trip, the
// lists the window offers, and stored values the export never writes.
#include <gtest/gtest.h>

#include "HTMLExportFixture.h"
#include "htmlexport/HTMLExportOptions.h"

namespace {

using ColType = HTMLExportOptions::ColType;
using MediumSkin = HTMLExportOptions::MediumSkin;

// Two defaults come from the window instead of being fixed: useTitle is the opposite of
// window.original, and appendEdition equals window.description. The loop runs with both switches
// off and then on, so these two expectations turn over while the others stay the same.
TEST(HTMLExportOptions, MissingRowsTakeTheirDefaults) {
  HTMLExportCollection c;
  c.skin("Classic", "<html></html>");
  CurrentSkin = "Classic";
  for (const bool viewChoice : {false, true}) {
    SCOPED_TRACE(viewChoice);
    c.window.original = viewChoice;
    c.window.description = viewChoice;
    const HTMLExportOptions o = LoadHTMLExportOptions();
    EXPECT_EQ(o.exportPath, "");
    EXPECT_TRUE(o.sortBySortTitle);
    EXPECT_EQ(o.skin, "Classic");
    EXPECT_TRUE(o.useCollectionType);
    EXPECT_EQ(o.coverSource, HTMLExportOptions::CopyLocalCovers);
    EXPECT_EQ(o.skinEpisode, "Classic");  // follows the default skin
    EXPECT_TRUE(o.generateEpisodeHTML);
    EXPECT_EQ(o.useTitle, !viewChoice);   // View > "Use Original Title"
    EXPECT_FALSE(o.useCustomTitle);
    EXPECT_EQ(o.appendEdition, viewChoice);  // View > "Show Description"
    EXPECT_TRUE(o.generateCrosslinks);
    EXPECT_TRUE(o.colTypes.empty());  // "Owned" is dropped: no profile has it
    EXPECT_TRUE(o.media.empty());
    EXPECT_EQ(o.filter, "");
  }
}

// Every key: the text saved for a changed option, which loads back; then
// empty values remove their rows.
TEST(HTMLExportOptions, SavedValuesLoadBackAndEmptyOnesRemoveTheRow) {
  // A stored skin or filter loads back only while it is among the offered ones, and the type and
  // medium lists are built from the profiles. The skins, the profiles and the query therefore have
  // to exist before the first load.
  HTMLExportCollection c;
  c.skin("Plain", "<html></html>");
  c.skin("Fancy", "<html></html>");
  c.profile("Key_1", "A", "Owned", "DVD");
  c.profile("Key_2", "B", "Wishlist", "Blu-ray");
  c.exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Mine', 'SELECT p.ProfileID FROM Profiles p')");
  HTMLExportOptions o = LoadHTMLExportOptions();
  o.exportPath = "/srv/site/";
  o.sortBySortTitle = false;
  o.skin = "Plain";
  o.useCollectionType = false;
  o.coverSource = HTMLExportOptions::CatalogueThumbnails;
  o.skinEpisode = "Fancy";
  o.generateEpisodeHTML = false;
  o.useTitle = false;
  o.useCustomTitle = true;
  o.appendEdition = true;
  o.generateCrosslinks = false;
  // One list fills two rows. HTML_ColTypesOrder takes the names in list order, here
  // Wishlist|Owned, and HTML_ExcludedColTypes takes those whose flag is false, here Owned.
  o.colTypes = {{"Wishlist", true}, {"Owned", false}};
  // A medium without a skin is left out of the row, so just DVD=Fancy is stored. Blu-ray still
  // loads back with an empty skin, because the profile Key_2 has that medium.
  o.media = {{"Blu-ray", ""}, {"DVD", "Fancy"}};
  o.filter = "Mine";
  SaveHTMLExportOptions(o);

  const std::pair<const char*, const char*> rows[] = {
      {"HTML_ExportPath", "/srv/site/"},       {"HTML_SortByTitle", "0"},       {"HTML_Skin", "Plain"},
      {"HTML_UseCollectionType", "0"},         {"HTML_CoverSource", "2"},       {"HTML_SkinEpisode", "Fancy"},
      {"HTML_GenerateEpisodeHTML", "0"},       {"HTML_UseTitle", "0"},          {"HTML_UseCustomTitle", "1"},
      {"HTML_AppendEdition", "1"},             {"HTML_GenerateCrosslinks", "0"}, {"HTML_ExcludedColTypes", "Owned"},
      {"HTML_ColTypesOrder", "Wishlist|Owned"}, {"HTML_Filter", "Mine"},         {"HTML_MediaSkins", "DVD=Fancy"},
  };
  for (const auto& [key, text] : rows) EXPECT_EQ(c.stored(key), text) << key;

  HTMLExportOptions back = LoadHTMLExportOptions();
  EXPECT_EQ(back.exportPath, o.exportPath);
  EXPECT_EQ(back.sortBySortTitle, false);
  EXPECT_EQ(back.skin, "Plain");
  EXPECT_EQ(back.useCollectionType, false);
  EXPECT_EQ(back.coverSource, HTMLExportOptions::CatalogueThumbnails);
  EXPECT_EQ(back.skinEpisode, "Fancy");
  EXPECT_EQ(back.generateEpisodeHTML, false);
  EXPECT_EQ(back.useTitle, false);
  EXPECT_EQ(back.useCustomTitle, true);
  EXPECT_EQ(back.appendEdition, true);
  EXPECT_EQ(back.generateCrosslinks, false);
  EXPECT_EQ(back.colTypes, o.colTypes);
  EXPECT_EQ(back.media, (std::vector<MediumSkin>{{"Blu-ray", ""}, {"DVD", "Fancy"}}));
  EXPECT_EQ(back.filter, "Mine");

  back.exportPath.clear();
  back.skin.clear();
  back.skinEpisode.clear();
  back.filter.clear();
  // The list is not empty here, but no entry names a skin, so there is no pair to write and the
  // row has to go.
  back.media = {{"Blu-ray", ""}, {"DVD", ""}};
  back.colTypes.clear();
  SaveHTMLExportOptions(back);
  for (const char* key : {"HTML_ExportPath", "HTML_Skin", "HTML_SkinEpisode", "HTML_Filter", "HTML_MediaSkins",
                          "HTML_ExcludedColTypes", "HTML_ColTypesOrder"})
    EXPECT_EQ(c.stored(key), "<none>") << key;
}

// Stored names come first, in their stored order, and types the row does not mention follow.
// Owned|Gone|Wishlist gives Owned and Wishlist, drops Gone because no profile has it, then adds
// the empty type and Ordered. A type missing from the row starts out included.
TEST(HTMLExportOptions, CollectionTypesFollowTheStoredOrderAndTheDatabase) {
  HTMLExportCollection c;
  c.profile("Key_1", "A", "Owned");
  c.profile("Key_2", "B", "Ordered");
  c.profile("Key_3", "C", "Wishlist");
  c.profile("Key_4", "D", QVariant());  // NULL and "" make one entry
  c.profile("Key_5", "E", "");
  c.store("HTML_ColTypesOrder", "Owned|Gone|Wishlist");
  EXPECT_EQ(LoadHTMLExportOptions().colTypes,
            (std::vector<ColType>{{"Owned", true}, {"Wishlist", true}, {"", true}, {"Ordered", true}}));
  // Exclusion changes the flag and not the place: Ordered stays last and turns false. Gone matches
  // no type in the database and adds no entry.
  c.store("HTML_ExcludedColTypes", "Ordered|Gone");
  EXPECT_EQ(LoadHTMLExportOptions().colTypes,
            (std::vector<ColType>{{"Owned", true}, {"Wishlist", true}, {"", true}, {"Ordered", false}}));
  EXPECT_EQ(LoadHTMLExportOptions().includedColTypes(), (QStringList{"Owned", "Wishlist", ""}));
}

TEST(HTMLExportOptions, MediaShowTheirStoredSkinsAlsoOfGoneSkins) {
  HTMLExportCollection c;
  c.skin("Plain", "<html></html>");
  c.profile("Key_1", "A", "Owned", "DVD");
  c.profile("Key_2", "B", "Owned", "Blu-ray");
  c.profile("Key_3", "C", "Owned", "HD DVD");
  // Unlike an empty collection type, a medium that is NULL or empty gets no entry.
  c.profile("Key_4", "D", "Owned", QVariant());
  c.profile("Key_5", "E", "Owned", "");
  // "dvd" is another medium's name; the last pair of a medium wins.
  c.store("HTML_MediaSkins", "DVD=Old|Blu-ray=Gone|dvd=Other|DVD=Plain");
  const HTMLExportOptions o = LoadHTMLExportOptions();
  EXPECT_EQ(o.media, (std::vector<MediumSkin>{{"Blu-ray", "Gone"}, {"DVD", "Plain"}, {"HD DVD", ""}}));
  // Saving writes the row anew from the list, so pairs that did not make it into the list are
  // lost: DVD=Old was replaced, and dvd=Other matches no medium. Blu-ray=Gone stays although no
  // such skin exists.
  SaveHTMLExportOptions(o);
  EXPECT_EQ(c.stored("HTML_MediaSkins"), "Blu-ray=Gone|DVD=Plain");
}

// Values the export never writes: the default applies and the trace says so.
TEST(HTMLExportOptions, ForeignStoredValuesFallBackToTheirDefaults) {
  HTMLExportCollection c;
  c.profile("Key_1", "A", "Owned", "DVD");
  struct Case {
    const char* key;
    const char* text;
    std::function<bool(const HTMLExportOptions&)> check;
    bool traced;
  };
  // Some odd texts are still read and leave no trace: the spaces around 2 are ignored, 7 becomes
  // 3, and False is accepted with its capital letter. The others, such as two, maybe, 2x or a
  // medium without an equals sign, take the default and are traced.
  const Case cases[] = {
      {"HTML_CoverSource", "two", [](auto& o) { return o.coverSource == 1; }, true},
      {"HTML_CoverSource", " 2 ", [](auto& o) { return o.coverSource == 2; }, false},
      {"HTML_CoverSource", "7", [](auto& o) { return o.coverSource == 3; }, false},
      {"HTML_SortByTitle", "maybe", [](auto& o) { return o.sortBySortTitle; }, true},
      {"HTML_SortByTitle", "False", [](auto& o) { return !o.sortBySortTitle; }, false},
      {"HTML_GenerateCrosslinks", "2x", [](auto& o) { return o.generateCrosslinks; }, true},
      {"HTML_MediaSkins", "DVD", [](auto& o) { return o.media.at(0).skin.isEmpty(); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.key) + " = " + k.text);
    QFile::remove(c.user.file("Debug.log"));
    c.store(k.key, k.text);
    EXPECT_TRUE(k.check(LoadHTMLExportOptions()));
    EXPECT_EQ(c.user.readTrace().contains(QString("%1 = \"%2\"").arg(k.key, k.text)), k.traced);
    // A row left behind would be read again by the next load, and its complaint could land in the
    // next case's trace.
    c.exec("DELETE FROM DbInfo WHERE InfoName = ?", {QString(k.key)});
  }
}

TEST(HTMLExportOptions, OfferedSkinsAndFiltersSelectOnlyExactEntries) {
  HTMLExportCollection c;
  c.skin("Plain", "<html></html>");
  // A query is offered if it selects p.ProfileID, letter case aside, before its FROM. All does not
  // name the column, Late has it just in the WHERE clause and NoFrom lacks a FROM, so Ids remains.
  c.exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES "
         "('All', 'SELECT * FROM Profiles p'), ('Ids', 'select P.PROFILEID from Profiles p'), "
         "('Late', 'SELECT Title FROM Profiles p WHERE p.ProfileID > 1'), ('NoFrom', 'SELECT p.ProfileID')");
  c.store("HTML_Skin", "plain");  // letter case counts
  c.store("HTML_Filter", "All");
  const HTMLExportOptions o = LoadHTMLExportOptions();
  EXPECT_EQ(o.skinNames, QStringList{"Plain"});
  EXPECT_EQ(o.skin, "");
  EXPECT_EQ(o.skinEpisode, "");
  EXPECT_EQ(o.filterNames, QStringList{"Ids"});
  EXPECT_EQ(o.filter, "");
}

// The episode tag is found here as Episodes, with a further attribute beside it. A folder without
// a Skin.html and a name that is a path both give false.
TEST(HTMLExportOptions, SkinsWithAnEpisodeListOfferEpisodePages) {
  HTMLExportCollection c;
  c.skin("Series", "<html><TRV NAME=\"Episodes\" Divider=\"BREAK\"/></html>");
  c.skin("Film", "<html><DP NAME=\"TITLE\"/></html>");
  QDir().mkpath(c.skinFolder("Empty"));
  EXPECT_TRUE(SkinHasEpisodes("Series"));
  EXPECT_FALSE(SkinHasEpisodes("Film"));
  EXPECT_FALSE(SkinHasEpisodes("Empty"));
  EXPECT_FALSE(SkinHasEpisodes("../Series"));
}

}  // namespace
