// The texts of single values, without widgets.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "display/DisplayText.h"

// Hours wrap after a day: 1500 minutes are 25 hours and read 01:00. Fractions are cut, not
// rounded, so "90.7" gives 90. A Null leaves the label bare, while an empty or unreadable text
// counts as 0 minutes.
TEST(DisplayText, RuntimeTexts) {
  struct Case { QVariant value; const char* text; } cases[] = {
      {95, "Runtime: 95min (01:35)"},       {1500, "Runtime: 1500min (01:00)"}, {125, "Runtime: 125min (02:05)"},
      {QVariant(), "Runtime:"},             {"", "Runtime: 0min (00:00)"},      {"abc", "Runtime: 0min (00:00)"},
      {"90.7", "Runtime: 90min (01:30)"},   {0, "Runtime: 0min (00:00)"},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeText(c.value), c.text) << c.value.toString().toStdString();
}

// Values outside the known priorities, Null and text give an empty name, and the full text then
// keeps its label with the space after it.
TEST(DisplayText, WishListPriorities) {
  struct Case { QVariant value; const char* name; } cases[] = {
      {1, "Vague interest"}, {3, "Want it"}, {5, "Need it"}, {0, ""}, {9, ""}, {QVariant(), ""}, {"x", ""}};
  for (const auto& c : cases) EXPECT_EQ(WishListPriorityName(c.value), c.name);
  EXPECT_EQ(WishListPriorityText(3), "Wishlist Priority: Want it");
  EXPECT_EQ(WishListPriorityText(0), "Wishlist Priority: ");
}

// The letters A, B, C depend on the exact spelling "Blu-ray Disc". With a capital R the digits
// stay, although that spelling does have a media icon.
TEST(DisplayText, RegionsAndMediaKeys) {
  EXPECT_EQ(RegionsText({"1", "2", "3"}, "Blu-ray Disc"), "Regions: A, B, C");
  EXPECT_EQ(RegionsText({"1", "2", "3"}, "Blu-Ray Disc"), "Regions: 1, 2, 3");
  EXPECT_EQ(RegionsText({"2", "4"}, "DVD"), "Regions: 2, 4");
  EXPECT_EQ(RegionsText({}, "DVD"), "Regions: n/a");
  struct Case { const char* medium; const char* key; } cases[] = {
      {"DVD", "DVD"},       {"Blu-Ray Disc", "BluRay"}, {"compact disc digital video", "VCD"},
      {"HD-DVD/DVD", "HDDVD"}, {"Tape", "CC"},        {" dvd", ""}, {"Betamax", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(MediaIconKey(c.medium), c.key) << c.medium;
  EXPECT_EQ(MediaIconKeys().size(), 21);
}

// Numbers are padded to five characters, so they sort properly as text, and longer ones are not
// cut. The day 1899-12-30 is the zero of OLE dates and is shown as no date.
TEST(DisplayText, CollectionNumberCellAndDates) {
  EXPECT_EQ(CollectionNumberCell("7"), "    7");
  EXPECT_EQ(CollectionNumberCell("12345"), "12345");
  EXPECT_EQ(CollectionNumberCell("123456"), "123456");
  EXPECT_EQ(DisplayDate("1899-12-30 00:00:00"), "");
  EXPECT_EQ(DisplayDate(QVariant()), "");
  EXPECT_FALSE(DisplayDate("2001-05-04 00:00:00").isEmpty());
}

// The first digit is dropped only when Ctrl and the third argument are both true, for 13 digits
// and 12 alike; the suffix ".2" stays. The ids Key_M12345 and TRV998877 have no address. Spaces
// and "&" are encoded, so "&" cannot begin another query parameter.
TEST(DisplayText, UpcAddresses) {
  const QString path = "/Forums.aspx?task=contributionnotes&type=DVD&ProfileUPC=";
  struct Case { const char* id; bool ctrl; bool p3; QString address; } cases[] = {
      {"Key_1234567890123.2", true, true, CatalogueOlderSite() + path + "234567890123.2"},
      {"Key_123456789012.2", true, true, CatalogueOlderSite() + path + "23456789012.2"},
      {"Key_1234567890123.2", false, true, CatalogueCurrentSite() + path + "1234567890123.2"},
      {"Key_1234567890123.2", true, false, CatalogueOlderSite() + path + "1234567890123.2"},
      {"Key_M12345", false, true, ""},
      {"TRV998877", false, true, ""},
      {"Key_1 2&3", false, true, CatalogueCurrentSite() + path + "1%202%263"},
  };
  for (const auto& c : cases) EXPECT_EQ(UpcClickAddress(c.id, c.ctrl, c.p3), c.address) << c.id;
  // Hyphens and the words "Disc ID:" are removed before the number goes into the address:
  // "0123-45Disc ID:6" becomes 0123456.
  EXPECT_EQ(UpcLinkAddress("Key_0123-45Disc ID:6", true), CatalogueCurrentSite() + path + "0123456");
  EXPECT_EQ(ImdbAddress("https://www.imdb.com/title/", "tt01 2"), "https://www.imdb.com/title/tt01%202");
  EXPECT_TRUE(IsWebAddress("https://x.org/a"));
  EXPECT_FALSE(IsWebAddress("file:///etc/passwd"));
  EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
}
