// The one order of episodes (season, then number as a number, the rest after
// by text) in its three forms, the next number a new episode gets, and the
// free ID it is stored under.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordOpsFixture.h"
#include "database/EpisodeOrder.h"
#include "platform/Collation.h"

namespace {

// Each list is shuffled and sorted every way the program sorts episodes;
// every way must give the list as written.
const std::vector<QStringList> kOrders = {
    {"1", "2", "10", "11", "Pilot"},
    {"01", "02", "10"},
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
    {"01", "1", "1a", "2", "12+13", "100", "Extra", "pilot 2", "Special"},
    {" 3", "4", "99999999999999999999", "Bonus"},
};

QStringList shuffled(QStringList l) {
  std::reverse(l.begin(), l.end());
  if (l.size() > 2) std::rotate(l.begin(), l.begin() + 1, l.end());
  return l;
}

}  // namespace

TEST(EpisodeOrder, NumbersAsNumbersThenTheRestByText) {
  MemoryCollection c;
  c.db().executeChecked("CREATE TABLE t (Season TEXT COLLATE NOCASE, EpisodeNo TEXT COLLATE NOCASE)");
  for (const QStringList& expected : kOrders) {
    const QString name = expected.join(", ");
    QStringList byCompare = shuffled(expected);
    std::stable_sort(byCompare.begin(), byCompare.end(),
                     [](const QString& a, const QString& b) { return CompareEpisodeNumbers(a, b) < 0; });
    EXPECT_EQ(byCompare, expected) << name.toStdString();

    QStringList byKey = shuffled(expected);
    std::stable_sort(byKey.begin(), byKey.end(), [](const QString& a, const QString& b) {
      return compareNoCase(EpisodeNumberKey(a), EpisodeNumberKey(b)) < 0;
    });
    EXPECT_EQ(byKey, expected) << name.toStdString();

    // The SQL form orders the numbers within a season and the seasons themselves.
    c.db().executeChecked("DELETE FROM t");
    for (const QString& n : shuffled(expected)) c.db().executeChecked("INSERT INTO t VALUES ('#', ?), (?, 'x')", {n, n});
    QStringList bySql, seasons;
    for (Recordset rs = c.db().openRecordset("SELECT * FROM t WHERE Season = '#' ORDER BY " + EpisodeOrderSql());
         !rs.eof(); rs.moveNext())
      bySql << rs.text("EpisodeNo");
    EXPECT_EQ(bySql, expected) << name.toStdString();
    for (Recordset rs = c.db().openRecordset("SELECT * FROM t WHERE EpisodeNo = 'x' ORDER BY " + EpisodeOrderSql());
         !rs.eof(); rs.moveNext())
      seasons << rs.text("Season");
    EXPECT_EQ(seasons, expected) << name.toStdString();
  }
}

TEST(EpisodeOrder, SeasonComesBeforeTheNumber) {
  EXPECT_LT(CompareEpisodes("2", "10", "10", "1"), 0);
  EXPECT_LT(CompareEpisodes("1", "Pilot", "2", "01"), 0);
  EXPECT_GT(CompareEpisodes("Specials", "1", "3", "Pilot"), 0);
  EXPECT_EQ(CompareEpisodes("1", "01", "1", "01"), 0);
}

TEST(EpisodeOrder, NextNumberFollowsTheHighestWholeNumber) {
  struct Case {
    QStringList numbers;
    std::optional<QString> next;
  };
  const std::vector<Case> cases = {
      {{}, QString("01")},
      {{"01", "02", "03", "Pilot"}, QString("04")},  // a last row that is no number changes nothing
      {{"Pilot", "1", "2", "3"}, QString("04")},
      {{"1", "2", "10", "11"}, QString("12")},
      {{"12+13", "5"}, QString("14")},
      {{"98", "99"}, QString("100")},
      {{"Pilot", "Special"}, std::nullopt},
      {{"2147483647"}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextEpisodeNumberAfter(c.numbers), c.next) << c.numbers.join(", ").toStdString();
}

TEST(EpisodeOrder, ANewEpisodeIDIsFreeAndKeepsTheUsualFormWhereItCan) {
  MemoryCollection c;
  EXPECT_EQ(FreeEpisodeID(c.db(), "SER1", "1", "101"), "SER11101");
  // Season "1" episode "101" and season "11" episode "01" would share "SER11101".
  c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES "
                        "('SER11101', 'SER1', '1', '101'), ('ser11101_2', 'SER1', '1', '1101')");
  EXPECT_EQ(FreeEpisodeID(c.db(), "SER1", "11", "01"), "SER11101_3");
  EXPECT_EQ(FreeEpisodeID(c.db(), "SER1", "11", "02"), "SER11102");
}

// Where the built ID fills the EpisodeID column, "_2" stays whole and the
// base gives way to it by whole characters: the new ID fits the column.
TEST(EpisodeOrder, ASuffixedIDFitsTheColumnAndHalvesNoCharacter) {
  const QString smile = QString::fromUcs4(U"\U0001F600");
  struct Case {
    const char* what;
    QString series, season, number, expected;
  };
  const Case cases[] = {
      {"a pair where the cut ends", "Key_" + QString(248, 'a') + smile, "1", "2",
       "Key_" + QString(248, 'a') + smile + "_2"},
      {"a pair as the last character of the column", "Key_" + QString(249, 'a'), "1", smile,
       "Key_" + QString(249, 'a') + "_2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MemoryCollection c;
    const QString base = k.series + k.season + k.number;
    ASSERT_EQ(FreeEpisodeID(c.db(), k.series, k.season, k.number), base);  // 255 characters: it fits whole
    c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) VALUES (?, ?, ?, ?)",
                          {base, k.series, k.season, k.number});
    const QString id = FreeEpisodeID(c.db(), k.series, k.season, k.number);
    EXPECT_EQ(id, k.expected);
    EXPECT_NO_THROW(c.db().executeChecked("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES (?, ?)", {id, k.series}));
  }
}
