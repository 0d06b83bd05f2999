// The text-only skin tags, one table per group of tags.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "skins/SkinFixture.h"
#include "skins/SkinTextTags.h"
#include "support/StoredOrder.h"
#include "support/TestSupport.h"

namespace {

// One skin text and the exact output expected for it, both as UTF-8 literals.
struct Case {
  const char* skin;
  const char* value;
};

// Renders each skin for one profile and compares the results as UTF-8 strings, so blanks and
// letter case count. The id and the episode flag hold for the whole call, so rows for another
// profile need a call of their own. EXPECT_EQ lets the remaining rows run after a mismatch, and
// the code after the call still runs too.
void expectAll(SkinCollection& c, std::initializer_list<Case> cases, const QString& id = "Key_1", bool episode = false) {
  for (const Case& k : cases)
    EXPECT_EQ(c.render(QString::fromUtf8(k.skin), id, episode).toStdString(), std::string(k.value)) << k.skin;
}

TEST(SkinTextTags, Titles) {
  SkinCollection c;
  // Key_2 has only its original title and sort title filled, to show which tags fall back unasked.
  // TITLE turns to the original title by default, whereas CUSTOM_TITLE stays blank until
  // UseOriginalTitleIfBlank="YES". Attribute values work in lower case too, as the "no" row shows.
  c.exec("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, CustomTitle, SortTitle) "
         "VALUES ('Key_2', '', 'Le Mépris', '', 'Mepris')");
  // Key_3 is the opposite case: the original title is blank as well, so a custom title that asks
  // for it goes on to Title. UseTitleIfBlank="NO" cuts that second step and leaves nothing.
  c.exec("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, CustomTitle, Description, OriginalSortTitle) "
         "VALUES ('Key_3', 'Plain & Simple', '', '', '', 'Orig sort')");
  expectAll(c, {
      {"<DP NAME=\"TITLE\"/>", "Le Mépris"},
      {"<DP NAME=\"TITLE\" UseOriginalTitleIfBlank=\"NO\"/>", ""},
      {"<DP NAME=\"ORIGINAL_TITLE\"/>", "Le Mépris"},
      {"<DP NAME=\"CUSTOM_TITLE\"/>", ""},
      {"<DP NAME=\"CUSTOM_TITLE\" UseOriginalTitleIfBlank=\"YES\"/>", "Le Mépris"},
      {"<DP NAME=\"ORIGINAL_SORTTITLE\"/>", "Mepris"},
      {"<DP NAME=\"ORIGINAL_SORTTITLE\" UseSortTitleIfBlank=\"no\"/>", ""},
  }, "Key_2");
  // The description follows the title after ": ". With ShowTitle="NO" the separator goes as well,
  // and for Key_3 below, whose description is empty, no separator is left behind.
  expectAll(c, {
      {"<DP NAME=\"TITLE\" ShowDesc=\"YES\"/>", "Contempt: Special Edition"},
      {"<DP NAME=\"TITLE\" ShowDesc=\"YES\" ShowTitle=\"NO\"/>", "Special Edition"},
      {"<DP NAME=\"ORIGINAL_TITLE\" ShowDesc=\"Yes\"/>", "Le Mépris: Special Edition"},
      {"<DP NAME=\"CUSTOM_TITLE\"/>", "Contempt"},
  });
  expectAll(c, {
      {"<DP NAME=\"TITLE\" ShowDesc=\"YES\"/>", "Plain &amp; Simple"},  // values are HTML-escaped
      {"<DP NAME=\"ORIGINAL_TITLE\"/>", "Plain &amp; Simple"},
      {"<DP NAME=\"ORIGINAL_TITLE\" UseTitleIfBlank=\"no\"/>", ""},
      {"<DP NAME=\"CUSTOM_TITLE\" UseOriginalTitleIfBlank=\"YES\"/>", "Plain &amp; Simple"},
      {"<DP NAME=\"CUSTOM_TITLE\" UseOriginalTitleIfBlank=\"YES\" UseTitleIfBlank=\"NO\"/>", ""},
      {"<DP NAME=\"ORIGINAL_SORTTITLE\"/>", "Orig sort"},
  }, "Key_3");
}

TEST(SkinTextTags, Lists) {
  SkinCollection c;
  // Drama is inserted before Comedy so that a list sorted by name would fail.
  c.exec("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_1', 'Comedy')");
  c.exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Trailer')");
  c.exec("INSERT INTO Translation (OriginalString, UserString) VALUES ('Trailer', 'Bande-annonce')");
  // Every list reads in its stored order; a child tag stored before its parent.
  c.exec("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Kids', 'Favourites/Kids'), "
         "('Key_1', 'Favourites', 'Favourites'), ('Key_1', 'Watched', 'Watched'), ('Key_1', 'Action', 'Action'), "
         "('Key_1', 'Action Comedy', 'Action Comedy')");
  // STUDIOS takes the rows of type Studio and those with an empty type; Media Company rows go to
  // the other tags. With ShowType="YES" an empty type adds no brackets, so Rome Films stays as it
  // is while Alpha becomes "Alpha (Studio)".
  c.exec("INSERT INTO Studios (ProfileID, Studio, Type) VALUES ('Key_1', 'Zeta', 'Media Company'), "
         "('Key_1', 'Beta', 'Media Company'), ('Key_1', 'Rome Films', ''), ('Key_1', 'Alpha', 'Studio')");
  // Translated values need this switch and Translate="YES" on the tag: with the switch on, plain
  // FEATURES still shows Trailer. Divider="BREAK" is a keyword that becomes <br/>, while other
  // dividers are written as given.
  UseUserDefinedStrings = true;
  expectAll(c, {
      {"<DP NAME=\"GENRES\"/>", "Drama, Comedy"},
      {"<DP NAME=\"GENRES\" Divider=\"BREAK\"/>", "Drama<br/>Comedy"},
      {"<DP NAME=\"SUBTITLES\"/>", ""},
      {"<DP NAME=\"FEATURES\" Translate=\"YES\"/>", "Bande-annonce"},
      {"<DP NAME=\"FEATURES\"/>", "Trailer"},
      {"<DP NAME=\"TAGS\"/>",
       "<NOBR>Kids</NOBR>, <NOBR>Favourites</NOBR>, <NOBR>Watched</NOBR>, <NOBR>Action</NOBR>, "
       "<NOBR>Action Comedy</NOBR>"},
      // Action is no parent of Action Comedy; Favourites is dropped in either form, stored after its child.
      {"<DP NAME=\"TAGS\" RemoveParents=\"YES\"/>",
       "<NOBR>Kids</NOBR>, <NOBR>Watched</NOBR>, <NOBR>Action</NOBR>, <NOBR>Action Comedy</NOBR>"},
      {"<DP NAME=\"TAGS\" RemoveParents=\"YES\" UseFullName=\"YES\" Divider=\"|\"/>",
       "<NOBR>Favourites/Kids</NOBR>|<NOBR>Watched</NOBR>|<NOBR>Action</NOBR>|<NOBR>Action Comedy</NOBR>"},
      {"<DP NAME=\"STUDIOS\"/>", "<NOBR>Rome Films</NOBR>, <NOBR>Alpha</NOBR>"},
      {"<DP NAME=\"STUDIOS\" ShowType=\"YES\"/>", "<NOBR>Rome Films</NOBR>, <NOBR>Alpha (Studio)</NOBR>"},
      {"<DP NAME=\"MEDIA_COMPANIES\" ShowType=\"YES\"/>",
       "<NOBR>Zeta (Media Company)</NOBR>, <NOBR>Beta (Media Company)</NOBR>"},
      {"<DP NAME=\"DISTRIBUTOR\"/>", "Zeta"},  // the first stored
      {"<DP NAME=\"MEDIA_PUBLISHER\"/>", "Zeta"},
  });
  // The switch is a global that outlives the test, so it is put back here for the tests that
  // follow.
  UseUserDefinedStrings = false;
  // Rome Films and Alpha are still stored, so the empty results show that the distributor is not
  // taken from the studios.
  c.exec("DELETE FROM Studios WHERE Type = 'Media Company'");
  expectAll(c, {{"<DP NAME=\"DISTRIBUTOR\"/>", ""}, {"<DP NAME=\"MEDIA_COMPANIES\"/>", ""}});
}

// A title whose every list is stored in reverse alphabetical order shows
// each list tag in that order.
TEST(SkinTextTags, EveryListShowsInItsStoredOrder) {
  SkinCollection c;
  FillStoredOrder(c.db());
  const StoredLists& e = ExpectedStoredLists();
  // Wraps every value by joining on the closing and opening tags together: A and B give
  // <NOBR>A</NOBR>, <NOBR>B</NOBR>. An empty list would still give one empty pair, so this suits
  // only lists that have values.
  const auto nobr = [](const QStringList& values) {
    return "<NOBR>" + values.join("</NOBR>, <NOBR>") + "</NOBR>";
  };
  // The expected side is a QString because it is put together at run time, so expectAll's literal
  // table does not fit. Regions are joined with a bare comma, unlike the other lists.
  const std::pair<const char*, QString> cases[] = {
      {"<DP NAME=\"GENRES\"/>", e.at("Genres").join(", ")},
      {"<DP NAME=\"SUBTITLES\"/>", e.at("Subtitles").join(", ")},
      {"<DP NAME=\"FEATURES\"/>", e.at("Features").join(", ")},
      {"<DP NAME=\"STUDIOS\"/>", nobr(e.at("Studios"))},
      {"<DP NAME=\"MEDIA_COMPANIES\"/>", nobr(e.at("MediaCompanies"))},
      {"<DP NAME=\"TAGS\" UseFullName=\"YES\"/>", nobr(e.at("Tags"))},
      {"<DP NAME=\"REGIONS\"/>", e.at("Regions").join(",")},
      {"<DP NAME=\"REGION\"/>", "1"},
  };
  for (const auto& [skin, shown] : cases) EXPECT_EQ(c.render(skin, StoredOrderId()), shown) << skin;
}

TEST(SkinTextTags, Fields) {
  SkinCollection c;
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 4), ('Key_1', 2)");
  // The stored symbol is "?", yet both prices below are expected with "€", so the output is not
  // simply this column copied.
  c.exec("INSERT INTO Currencies (CurrencyID, CurrencySymbol) VALUES ('EUR', '?')");
  c.exec("INSERT INTO SRPInfo (ProfileID, SRPValue, CurrencyID) VALUES ('Key_1', 14.99, 'EUR')");
  c.exec("INSERT INTO Locks (ProfileID, LockName) VALUES ('Key_1', 'title'), ('Key_1', 'AudioFormats')");
  c.exec("INSERT INTO Retailers (Name) VALUES ('Shop')");
  c.exec("INSERT INTO PurchaseInfo (ProfileID, Price, CurrencyID, PurchaseDate, PurchasePlace) "
         "VALUES ('Key_1', 9.5, 'EUR', '2011-04-02 00:00:00', 'Shop')");
  // Disc 2 is a flipper with single layers and disc 1 is dual-layered. A mix-up of the two would
  // therefore show in both SIDES and LAYERS.
  c.exec("INSERT INTO Discs (ProfileID, DiscNo, DualSided, DualLayered, Flipper) VALUES ('Key_1', 2, 0, 0, 1), "
         "('Key_1', 1, 0, 1, 0)");
  // The 125 minutes show as 2:05, that is 2 * 60 + 5, and HoursOnly wins when MinsOnly is set as
  // well. A year has two digits unless YearDigits says 4; the number 3 yields nothing, but a word
  // such as "four" falls back to two digits. Prices are not padded to two decimals, so 9.5 stays
  // "€9.5".
  expectAll(c, {
      {"<DP NAME=\"RATING\"/>", "R"},
      {"<DP NAME=\"RATING\" ShowDetails=\"YES\"/>", "R for violence"},
      {"<DP NAME=\"UPC\"/>", "0-12345-67890-5"},
      {"<DP NAME=\"UPC\" Formatted=\"NO\"/>", "1"},
      {"<DP NAME=\"RUNTIME\"/>", "2:05"},
      {"<DP NAME=\"RUNTIME\" TotalInMins=\"YES\"/>", "125"},
      {"<DP NAME=\"RUNTIME\" HoursOnly=\"YES\"/>", "2"},
      {"<DP NAME=\"RUNTIME\" MinsOnly=\"YES\"/>", "5"},
      {"<DP NAME=\"RUNTIME\" HoursOnly=\"YES\" MinsOnly=\"YES\"/>", "2"},
      {"<DP NAME=\"RELDATE\"/>", "3/5/2010"},
      {"<DP NAME=\"RELDATE\" YearOnly=\"YES\"/>", "10"},
      {"<DP NAME=\"RELDATE\" YearOnly=\"YES\" YearDigits=\"4\"/>", "2010"},
      {"<DP NAME=\"RELDATE\" YearOnly=\"YES\" YearDigits=\"3\"/>", ""},
      {"<DP NAME=\"RELDATE\" YearOnly=\"YES\" YearDigits=\"four\"/>", "10"},
      {"<DP NAME=\"RELDATE\" DateFormat=\"d mmmm yyyy\"/>", "5 March 2010"},
      {"<DP NAME=\"REGIONS\"/>", "4,2"},  // as stored; the single region is the lowest
      {"<DP NAME=\"REGION\"/>", "2"},
      {"<DP NAME=\"REGIONS\" Prefix=\"Region \"/>", "Region 4,2"},
      {"<DP NAME=\"SRP\"/>", "€14.99"},
      {"<DP NAME=\"PURCHPRICE\"/>", "€9.5"},
      {"<DP NAME=\"PURCHDATE\" Prefix=\"on \"/>", "on 4/2/2011"},
      {"<DP NAME=\"PURCHPLACE\" Prefix=\"at \"/>", "at Shop"},
      {"<DP NAME=\"OWNERSHIP\"/>", "Owned"},
      {"<DP NAME=\"STATUS\" IfOwned=\"Mine\"/>", "Mine"},
      {"<DP NAME=\"LOCK_TITLE\"/>", "Locked"},
      {"<DP NAME=\"LOCK_AUDIOTRACKS\"/>", "Locked"},  // the older name of the audio lock counts
      {"<DP NAME=\"LOCK_CAST\"/>", ""},
      {"<DP NAME=\"LOCK_CAST\" IfNotSet=\"open\"/>", "open"},
      // The last disc (disc 2, stored before disc 1) decides.
      {"<DP NAME=\"SIDES\"/>", "Flipper"},
      {"<DP NAME=\"LAYERS\"/>", "Single-Layered"},
  });
  // The medium decides how regions are written: on Blu-ray, 2 and 1 become B and A. 1899-12-30 is
  // day zero of the OLE date format and stands for no date, so RELDATE shows its Blank text. A
  // NULL runtime counts as 0 minutes.
  c.exec("UPDATE Profiles SET Medium = 'Blu-ray Disc', Runtime = NULL, Released = '1899-12-30 00:00:00', "
         "ColType = 'WishList'");
  c.exec("DELETE FROM Regions WHERE Region = 4");
  // Region 1 is added after the remaining 2, so stored order gives "B,A" and not "A,B".
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 1)");
  // With the date gone the prefix must go too; otherwise the tag would show a lone "on ".
  c.exec("UPDATE PurchaseInfo SET PurchaseDate = '1899-12-30 00:00:00'");
  // Disc 1 is now the last disc, so its dual layer decides LAYERS.
  c.exec("DELETE FROM Discs WHERE DiscNo = 2");
  expectAll(c, {
      {"<DP NAME=\"REGIONS\"/>", "B,A"},
      {"<DP NAME=\"RUNTIME\"/>", "0:00"},
      {"<DP NAME=\"RELDATE\" Blank=\"unknown\"/>", "unknown"},
      {"<DP NAME=\"OWNERSHIP\"/>", "Wishlist"},
      {"<DP NAME=\"PURCHDATE\" Prefix=\"on \"/>", ""},
      {"<DP NAME=\"SIDES\"/>", "Single-Sided"},
      {"<DP NAME=\"LAYERS\"/>", "Double-Layered"},
  });
  // A title without region rows reads "Region 0". A NoRegion text replaces that whole, and Prefix
  // is not put in front of it.
  c.exec("DELETE FROM Regions");
  c.exec("DELETE FROM Discs");
  c.exec("UPDATE Profiles SET ColType = 'Rented'");
  c.exec("INSERT INTO Translation (OriginalString, UserString) VALUES ('Rented', 'Geliehen')");
  UseUserDefinedStrings = true;
  expectAll(c, {
      {"<DP NAME=\"REGIONS\"/>", "Region 0"},
      {"<DP NAME=\"REGIONS\" Prefix=\"Region \" NoRegion=\"none\"/>", "none"},
      {"<DP NAME=\"SIDES\"/>", ""},
      {"<DP NAME=\"OWNERSHIP\"/>", "Rented"},
      {"<DP NAME=\"OWNERSHIP\" Translate=\"YES\"/>", "Geliehen"},
  });
  UseUserDefinedStrings = false;
  // A stored region 0 gives the same text as no row at all, even though the medium is still
  // Blu-ray from the update above.
  c.exec("INSERT INTO Regions (ProfileID, Region) VALUES ('Key_1', 0)");
  expectAll(c, {{"<DP NAME=\"REGIONS\"/>", "Region 0"}});
}

TEST(SkinTextTags, RuntimeThatIsNoNumberReportsAndYieldsNothing) {
  TempUserData user;
  ScriptedPrompts prompts;
  // The scope is declared after the prompts it refers to, so it is destroyed first and never
  // outlives them.
  ScriptedPrompts::Scope scope(prompts);
  // The runtime is passed in directly, so no stored profile is needed to try text in place of a
  // number.
  EXPECT_EQ(GetDPRuntime("<DP NAME=\"RUNTIME\"/>", "two hours", false), "");
  // Exactly one prompt is expected. ASSERT stops the test if there is none, because the next line
  // reads element 0.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "RUNTIME");
}

TEST(SkinTextTags, Formats) {
  SkinCollection c;
  // All four picture flags are set at once. F16X9 and LetterBox together make a single entry,
  // Anamorphic Widescreen, followed by Full Frame and Pan & Scan.
  c.exec("INSERT INTO VideoFormat (ProfileID, AspectRatio, VideoStandard, LetterBox, PanAndScan, FullFrame, F16X9) "
         "VALUES ('Key_1', '1.85', 'NTSC', 1, 1, 1, 1)");
  // French is inserted first but has OrderPos 2, and English is expected first: tracks follow
  // OrderPos, not insertion. Each name is shortened, "DD (Dolby Digital)" with "5.1 Surround"
  // giving "DD 5.1".
  c.exec("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
         "('Key_1', 2, 'French', 'AAC', ''), ('Key_1', 1, 'English', 'DD (Dolby Digital)', '5.1 Surround')");
  // Ratios="YES" adds the stored 1.85 to the widescreen entry only; 1.33:1 is part of the other
  // two in any case. A MaxList that is no number, such as "all", sets no limit. The blank after
  // AAC in the last row is part of the expected text.
  expectAll(c, {
      {"<DP NAME=\"16X9\"/>", "Anamorphic Widescreen"},
      {"<DP NAME=\"16X9\" Text=\"16:9\"/>", "16:9"},
      {"<DP NAME=\"VIDSTANDARD\"/>", "NTSC"},
      {"<DP NAME=\"VIDFORMATS\" Ratios=\"YES\"/>", "Anamorphic Widescreen 1.85, Full Frame 1.33:1, Pan & Scan 1.33:1"},
      {"<DP NAME=\"VIDFORMATS\" MaxList=\"1\"/>", "Anamorphic Widescreen"},
      {"<DP NAME=\"VIDFORMATS\" MaxList=\"all\"/>", "Anamorphic Widescreen, Full Frame 1.33:1, Pan & Scan 1.33:1"},
      {"<DP NAME=\"AUDIOTRACKS\"/>", "English: DD 5.1, French: AAC"},
      {"<DP NAME=\"AUDIOTRACKS\" Translate=\"YES\" Divider=\"|\"/>", "English: DD 5.1|French: AAC "},
  });
  c.exec("UPDATE VideoFormat SET F16X9 = 0, LetterBox = 1");
  expectAll(c, {
      {"<DP NAME=\"16X9\"/>", ""},
      {"<DP NAME=\"VIDFORMATS\"/>", "Widescreen, Full Frame 1.33:1, Pan & Scan 1.33:1"},
  });
  // A NULL LetterBox counts as not set, so the widescreen entry disappears. Both other formats are
  // expected here although MaxList is 1, whereas the widescreen entry above was shown alone.
  c.exec("UPDATE VideoFormat SET LetterBox = NULL");
  expectAll(c, {{"<DP NAME=\"VIDFORMATS\" MaxList=\"1\"/>", "Full Frame 1.33:1, Pan & Scan 1.33:1"}});
  // Without a VideoFormat row the three tags give empty text.
  c.exec("DELETE FROM VideoFormat");
  expectAll(c, {{"<DP NAME=\"16X9\"/>", ""}, {"<DP NAME=\"VIDSTANDARD\"/>", ""}, {"<DP NAME=\"VIDFORMATS\"/>", ""}});
}

TEST(SkinTextTags, OtherTagsAndDispatcherValues) {
  SkinCollection c;
  // Link is stored second but listed first when no InfoName is given, so this tag does not follow
  // stored order. The \r\n in the value is one line break and becomes a single <br/>.
  c.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_1', 'Rating', 'Good\r\nVery'), "
         "('Key_1', 'Link', 'a < b')");
  // Entries are split at "|" and the category is the part after "=". Writing occurs twice but is
  // listed once, at its first place; "Broken" has no "=" and is left out, as is the empty piece
  // after the last bar.
  c.exec("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('CrewMapping', "
         "'Director=Direction|Original Material By=Writing|Screenwriter=Writing|Producer=Production|Broken|')");
  c.exec("INSERT INTO DbInfo (InfoName, InfoValue) VALUES ('Owner', 'Ann')");
  c.exec("INSERT INTO Translation (OriginalString, UserString) VALUES ('Keep Case', 'Amaray'), ('Hello', 'Hallo')");
  DatabaseName = "My Films";
  UseUserDefinedStrings = true;
  // Escaping differs by tag: ADDITIONAL_INFO turns "<" into &lt;, while OVERVIEW lets its <i>
  // markup through. TRANSLATION without an Original has nothing to look up and stays empty.
  expectAll(c, {
      {"<DP NAME=\"ADDITIONAL_INFO\" InfoName=\"Rating\"/>", "Good<br/>Very"},
      {"<DP NAME=\"ADDITIONAL_INFO\" InfoName=\"Missing\"/>", ""},
      {"<DP NAME=\"ADDITIONAL_INFO\"/>", "<b>Link</b><br/>a &lt; b<br/><b>Rating</b><br/>Good<br/>Very"},
      {"<DP NAME=\"CREW_CATEGORIES\"/>", "Direction,Writing,Production"},
      {"<DP NAME=\"COLLNUM\"/>", "12"},
      {"<DP NAME=\"CASETYPE\"/>", "Keep Case"},
      {"<DP NAME=\"CASETYPE\" Translate=\"YES\"/>", "Amaray"},
      {"<DP NAME=\"PRODYEAR\"/>", "1963"},
      {"<DP NAME=\"MEDIA_TYPE\"/>", "DVD"},
      {"<DP NAME=\"EASTEREGGS\"/>", "Egg 1<br/>Egg 2"},
      {"<DP NAME=\"OVERVIEW\"/>", "An <i>overview</i>"},
      {"<DP NAME=\"NOTES\"/>", "Line 1<br/>Line 2"},
      {"<DP NAME=\"DB_NAME\"/>", "My Films"},
      {"<DP NAME=\"DB_OWNER\"/>", "Ann"},
      {"<DP NAME=\"TRANSLATION\" Original=\"Hello\"/>", "Hallo"},
      {"<DP NAME=\"TRANSLATION\"/>", ""},
  });
  UseUserDefinedStrings = false;
  c.exec("DELETE FROM DbInfo WHERE InfoName = 'CrewMapping'");
  // This renders episode E1, so the additional info rows still stored for Key_1 must not appear.
  expectAll(c, {{"<DP NAME=\"CREW_CATEGORIES\"/>", ""}, {"<DP NAME=\"ADDITIONAL_INFO\"/>", ""}}, "E1", true);
  // The folder depends on where the tests run, so only the shape is checked: a file URL that ends
  // in a slash, ready for a file name to be appended.
  const QString location = c.render("<DP NAME=\"PROGRAM_LOCATION\"/>");
  EXPECT_TRUE(location.startsWith("file:///") && location.endsWith("/")) << location.toStdString();
  // Set before the lookups because Spanish is expected to return this very value, whereas German
  // gives a fixed name.
  LocalLanguage = "es-ES";
  EXPECT_EQ(ProgramLanguageFor(QLocale::Portuguese), "Protuguese");
  EXPECT_EQ(ProgramLanguageFor(QLocale::German), "German");
  EXPECT_EQ(ProgramLanguageFor(QLocale::Spanish), "es-ES");
}

}  // namespace
