// Flags, UPC/EAN codes, number text, localities and the locale values.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/Globals.h"
#include "core/ValueHelpers.h"

namespace {

// The two results are separate because an unreadable value also gives false: "No" is false with ok
// set, "maybe" is false with ok cleared.
struct BoolCase {
  QVariant value;
  bool ok;
  bool expected;
};

TEST(ToBoolean, AcceptsEveryStoredForm) {
  const BoolCase cases[] = {
      {QVariant(true), true, true},       {QVariant(false), true, false},
      {QVariant(-1), true, true},         {QVariant(1), true, true},
      {QVariant(0), true, false},         {QVariant(2.5), true, true},
      {QVariant("True"), true, true},     {QVariant("False"), true, false},
      {QVariant("true"), true, true},     {QVariant("FALSE"), true, false},
      {QVariant("1"), true, true},        {QVariant("0"), true, false},
      {QVariant("-1"), true, true},       {QVariant("Yes"), true, true},
      {QVariant("No"), true, false},      {QVariant(" yes "), true, true},
      {QVariant("0.0"), true, false},     {QVariant(""), false, false},
      {QVariant("X"), false, false},      {QVariant("maybe"), false, false},
      {QVariant(), false, false},
  };
  for (const BoolCase& c : cases) {
    // Starting from the opposite of the wanted value makes the check fail if ToBoolean leaves ok
    // untouched.
    bool ok = !c.ok;
    EXPECT_EQ(ToBoolean(c.value, &ok), c.expected) << c.value.toString().toStdString();
    EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
  }
}

TEST(FlagForms, IntAndX) {
  EXPECT_EQ(BoolToInt(true), 1);
  // The result is 1 for a stored -1 too, so the sign of the old form does not carry over. Text
  // that is no flag counts as 0.
  EXPECT_EQ(BoolToInt(-1), 1);
  EXPECT_EQ(BoolToInt("True"), 1);
  EXPECT_EQ(BoolToInt("Yes"), 1);
  EXPECT_EQ(BoolToInt(false), 0);
  EXPECT_EQ(BoolToInt(0), 0);
  EXPECT_EQ(BoolToInt("False"), 0);
  EXPECT_EQ(BoolToInt("garbage"), 0);

  EXPECT_EQ(BoolToX("True"), "X");
  EXPECT_EQ(BoolToX("-1"), "X");
  EXPECT_EQ(BoolToX("False"), "");
  EXPECT_EQ(BoolToX("0"), "");

  EXPECT_TRUE(IsX("x"));
  EXPECT_TRUE(IsX("X"));
  EXPECT_FALSE(IsX("xx"));
  EXPECT_FALSE(IsX(""));
  EXPECT_EQ(XToBoolText("X"), "True");
  EXPECT_EQ(XToBoolText("x"), "True");
  EXPECT_EQ(XToBoolText(""), "False");
  // Only a single x in either case means true; the word "True" is not an X and so gives "False".
  EXPECT_EQ(XToBoolText("True"), "False");
}

TEST(UPC, FormatGroupsByLength) {
  // Dashes are taken out before grouping, so a wrongly grouped code is regrouped. Twelve digits
  // become 1-5-5-1 and thirteen 1-6-6; another length, or a character that is no digit, returns
  // the text as it came.
  const std::pair<const char*, const char*> cases[] = {
      {"036000291452", "0-36000-29145-2"},  {"0-36000-29145-2", "0-36000-29145-2"},
      {"4006381333931", "4-006381-333931"}, {"40-0638-1333931", "4-006381-333931"},
      {"0123456789", "0123456789"},         {"03600029145A", "03600029145A"},
      {"", ""},                             {"1.3456789012", "1.3456789012"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FormatUPC(in), out) << in;
}

TEST(UPC, CheckDigit) {
  // Worked for 036000291452: counted from the left, the digits in odd places before the last add
  // up to 14, times 3 is 42; those in even places give 16. The sum of 58 needs 2 to reach 60, so a
  // last digit of 3 fails. An empty text and one without digits pass, so a missing code is not
  // reported as wrong.
  const std::pair<const char*, bool> cases[] = {
      {"036000291452", true},  {"0-36000-29145-2", true}, {"036000291453", false},
      {"4006381333931", true}, {"4-006381-333931", true}, {"4006381333932", false},
      {"96385074", true},      {"96385075", false},       {"", true},
      {"not a code", true},    {"0360002914.2", false},   {"4 006381 333931", true},
  };
  for (const auto& [in, valid] : cases) EXPECT_EQ(IsValidUPC(in), valid) << in;
}

TEST(NormalizeNumber, WholeNumbersOnly) {
  // Leading zeros and a plus sign go, and "-0" loses its minus. Text that is not a whole number
  // comes back unchanged, so "1.5" is not rounded and "1e3" is not expanded.
  const std::pair<const char*, const char*> cases[] = {
      {"007", "7"},     {"05", "5"},         {"0", "0"},         {"000", "0"},     {"12", "12"},
      {"-05", "-5"},    {"+5", "5"},         {"-0", "0"},        {"99999", "99999"},
      {"0040000", "40000"}, {"1.5", "1.5"},   {"2.5", "2.5"},     {"1a", "1a"},     {"", ""},
      {"abc", "abc"},   {"1e3", "1e3"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeNumber(in), out) << in;
}

TEST(Localities, FiftyOneEntriesEvenWhenFilledTwice) {
  InitLocalities();
  // The second call must not add entries to the shared list: the size stays 51, and neither 0 nor
  // 52 becomes a key.
  InitLocalities();
  ASSERT_EQ(Localities.size(), 51);
  EXPECT_EQ(Localities.value(1), "New Zealand");
  EXPECT_EQ(Localities.value(4), "United Kingdom");
  EXPECT_EQ(Localities.value(19), "Canada (Quebec)");
  EXPECT_EQ(Localities.value(36), "Czech Republic");
  EXPECT_EQ(Localities.value(50), "Columbia");
  EXPECT_EQ(Localities.value(51), "Peru");
  EXPECT_FALSE(Localities.contains(0));
  EXPECT_FALSE(Localities.contains(52));
}

TEST(LocaleValues, LongDateWithoutWeekday) {
  // The separator after the weekday has to go with it, or the date would start with a comma.
  EXPECT_EQ(LongDatePictureWithoutWeekday("dddd, MMMM d, yyyy"), "MMMM d, yyyy");
  EXPECT_EQ(LongDatePictureWithoutWeekday("dddd, d. MMMM yyyy"), "d. MMMM yyyy");
  EXPECT_EQ(LongDatePictureWithoutWeekday("d MMMM yyyy"), "d MMMM yyyy");

  InitLongDateFormat();
  // The picture depends on the system's locale, so only the absent weekday and the presence of the
  // year are checked, not an exact text.
  EXPECT_FALSE(LongDateFormat.contains("dddd"));
  const QString shown = FormatLongDate(QDate(2024, 3, 9));
  EXPECT_TRUE(shown.contains("2024")) << shown.toStdString();

  InitDecimalSeparator();
  EXPECT_EQ(DecimalSeparator, QString(QLocale::system().decimalPoint()));
}

TEST(Arrays, SortContainsAppend) {
  QStringList list;
  // Appending to an empty list gives exactly one entry, with no blank one before it.
  AppendToArray(list, "b");
  ASSERT_EQ(list, QStringList{"b"});
  AppendToArray(list, "B");
  AppendToArray(list, QString::fromUtf8("\xC3\xA9"));
  AppendToArray(list, "a");
  // The order follows character codes, not the alphabet: B (0x42), a (0x61), b (0x62), é (0xE9).
  EXPECT_EQ(SortArray(list), (QStringList{"B", "a", "b", QString::fromUtf8("\xC3\xA9")}));
  // SortArray returns a sorted copy; the list passed in keeps its own order, with "b" first.
  EXPECT_EQ(list.first(), "b");
  EXPECT_TRUE(ArrayContains(list, "B"));
  EXPECT_FALSE(ArrayContains(list, "A"));
  EXPECT_FALSE(ArrayContains({}, "a"));
}

}  // namespace
