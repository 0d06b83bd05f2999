// The general date text and date patterns.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/DateText.h"

namespace {

// Holds the default locale at US English for one test, so names and date order do not depend on
// the machine; the destructor sets the system locale, not whichever default was there before.
struct EnUs {
  EnUs() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~EnUs() { QLocale::setDefault(QLocale::system()); }
};

TEST(DateText, PatternTokens) {
  EnUs locale;
  const QDateTime dt(QDate(2010, 3, 5), QTime(14, 7, 9));
  struct Case { const char* pattern; const char* text; };
  // "m" means minutes after an hour and month elsewhere, and AM/PM turns 14 into 2. For 5 March
  // 2010, "y" is 31 + 28 + 5 = 64, and "w" counts from Sunday as 1, so Friday is 6.
  const Case cases[] = {
      {"dd.mm.yyyy", "05.03.2010"}, {"d mmmm yy", "5 March 10"}, {"hh:mm", "14:07"}, {"ddd", "Fri"},
      {"ww", "10"},                 {"w", "6"},                   {"dddd, mmm d", "Friday, Mar 5"},
      {"h:nn:ss AM/PM", "2:07:09 PM"}, {"hh a/p", "02 p"},        {"\"Day\" d", "Day 5"},
      {"\\d d", "d 5"},             {"m/d/yyyy", "3/5/2010"},      {"h:m", "14:7"},  {"y", "64"},
      {"DD.MM.YYYY", "05.03.2010"},
  };
  for (const Case& k : cases) EXPECT_EQ(FormatDatePattern(dt, k.pattern), QString::fromUtf8(k.text)) << k.pattern;
  // Sunday begins a week: 3 January 2010 is the first day of week 2.
  EXPECT_EQ(FormatDatePattern(QDateTime(QDate(2010, 1, 2), QTime()), "ww"), "1");
  EXPECT_EQ(FormatDatePattern(QDateTime(QDate(2010, 1, 3), QTime()), "ww"), "2");
}

TEST(DateText, GeneralDateText) {
  EnUs locale;
  EXPECT_EQ(GeneralDateText(QVariant("2010-03-05 14:07:09")), "3/5/2010 14:07:09");
  // A time of midnight is left out of the text.
  EXPECT_EQ(GeneralDateText(QVariant("2010-03-05 00:00:00")), "3/5/2010");
  // 1899-12-30 stands for no date, so only the time is shown, even at midnight.
  EXPECT_EQ(GeneralDateText(QVariant("1899-12-30 00:00:00")), "00:00:00");
  EXPECT_EQ(GeneralDateText(QVariant()), "");
  EXPECT_TRUE(IsNoDate(QVariant("1899-12-30 00:00:00")));
  EXPECT_TRUE(IsNoDate(QVariant()));
  EXPECT_FALSE(IsNoDate(QVariant("2010-03-05 00:00:00")));
}

}  // namespace
