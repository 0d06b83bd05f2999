/*
 * Exercises the numbering, adding and removing of episodes and series, with scripted prompts in
 * place of a user. The numbering tests need no database; the AddRemove fixture opens an in-memory
 * one for each test and puts it in the global CurrentDatabase. Some commands are handed that
 * database, while the removals take only ids, so the global must be set before they run. Answers
 * are queued before a command is called, and what it asked is read from the prompts afterwards.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "commands/AddRemoveCommands.h"
#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

namespace {

// Stored episode numbers as text, and the number that should follow them.
struct NumberCase {
  QStringList rows;
  const char* expected;
};

TEST(NextEpisodeNumber, HighestStoredNumberCountsOnAsANumber) {
  // The highest number plus one is padded to at least two digits: " 07" gives "08", while " 99"
  // grows to "100". In "12+13" the 13 is the highest, hence "14". No rows at all start the count
  // at "01".
  const NumberCase cases[] = {
      {{}, "01"},
      {{" 07"}, "08"},
      {{" 01", "  9"}, "10"},
      {{" 99"}, "100"},
      {{"123"}, "124"},
      {{"100", "98", "99"}, "101"},  // as text "100" would come first
      {{"7", "12+13"}, "14"},        // every part of a double episode counts
      {{"05", "Pilot"}, "06"},       // a name after the numbers does not stop the count
  };
  for (const NumberCase& c : cases) {
    // New prompts for each case, so the check that nothing was asked sees this case alone.
    ScriptedPrompts p;
    ScriptedPrompts::Scope scope(p);
    // The result is optional; the fallback text makes an empty one show up as a readable mismatch.
    EXPECT_EQ(NextEpisodeNumber(c.rows).value_or("<ended>"), QString::fromUtf8(c.expected)) << c.rows.join(',').toStdString();
    EXPECT_TRUE(p.asked.empty());
  }
}

// With only "Pilot" stored there is nothing to count on from, so the user is asked. A typed "3" is
// padded to "03", "123" and "Special" are taken as they are, and a cancelled or empty answer
// yields no number.
TEST(NextEpisodeNumber, NoNumberStoredAsksAndChecksTheSeason) {
  struct Case {
    QStringList rows;
    std::optional<QString> answer;  // nullopt: Cancel
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {{"Pilot"}, "3", "03"},
      {{"Pilot"}, "Pilot", std::nullopt},  // carried already
      {{"Pilot"}, "Special", "Special"},
      {{"Pilot"}, "123", "123"},
      {{"Pilot"}, std::nullopt, std::nullopt},
      {{"Pilot"}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedPrompts p;
    ScriptedPrompts::Scope scope(p);
    if (c.answer) {
      p.answer(*c.answer);
    } else {
      p.cancel();
    }
    EXPECT_EQ(NextEpisodeNumber(c.rows), c.expected);
    ASSERT_FALSE(p.asked.empty());
    EXPECT_EQ(p.asked.front().defaultValue, "Pilot");
    // An optional without a value equals no string, so the cancelled case is not taken for a
    // refusal.
    const bool refused = c.answer == QString("Pilot");
    // A refused answer leaves two entries, the question and then the message; every other case
    // leaves just the question.
    EXPECT_EQ(p.asked.size(), refused ? 2u : 1u);
    if (refused) {
      EXPECT_EQ(p.asked.back().text, "Episode number already exists!");
    }
  }
}

// GoogleTest builds a new fixture for each test, so no rows carry over. The member user_ exists
// before SetUp runs and outlives TearDown, so it is there for as long as the database is open.
class AddRemove : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  void TearDown() override { CurrentDatabase.reset(); }
  Database& db() { return *CurrentDatabase; }
  qlonglong count(const QString& sql) { return db().scalar(sql, {}, 0).toLongLong(); }
  // Gives each episode exactly one credit and one profile link, so the counts in those tables
  // should fall in step with the episodes.
  void episode(const QString& id, const QString& series, const QString& season) {
    db().executeChecked("INSERT INTO Episodes (EpisodeID, EpisodeNo, Season, SeriesID) VALUES (?, '01', ?, ?)",
                        {id, season, series});
    db().executeChecked("INSERT INTO TVCastCrew (Name, Position, EpisodeID, IsCast) VALUES ('A', 1, ?, 1)", {id});
    db().executeChecked("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', ?)", {id});
  }
  TempUserData user_;
};

// Two generators with the same seed give the same sequence. The probe foretells the first two ids,
// the first is stored as taken, and the draw must therefore arrive at the second. This holds only
// while the probe draws with the same bound and type as DrawProfileId.
TEST_F(AddRemove, DrawSkipsTakenIds) {
  QRandomGenerator probe(42);
  const QString first = "TRV" + QString::number(probe.bounded(quint64(1) << 31));
  const QString second = "TRV" + QString::number(probe.bounded(quint64(1) << 31));
  db().executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES (?, 'x')", {first});
  QRandomGenerator random(42);
  EXPECT_EQ(DrawProfileId(db(), random), second);
  // Drawing an id stores nothing; the one row is the profile inserted above.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profiles"), 1);
}

TEST_F(AddRemove, BlankEpisodeRowAndRefusedDuplicate) {
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  // The id is series, season and number run together: Key_7, 2 and 01.
  EXPECT_EQ(AddBlankEpisodeRow(db(), "Key_7", "2", "01"), QString("Key_7201"));
  // In SQL, joining with NULL gives NULL, so the title is wrapped in IFNULL; the closing dash
  // shows that it was left NULL.
  EXPECT_EQ(db().scalar("SELECT Airdate || '|' || Season || '|' || SeriesID || '|' || EpisodeNo || '|' || "
                        "IFNULL(EpisodeTitle, '-') FROM Episodes")
                .toString(),
            "1899-12-30 00:00:00|2|Key_7|01|-");
  EXPECT_EQ(AddBlankEpisodeRow(db(), "Key_7", "2", "01"), std::nullopt);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].text, "Episode number already exists!");
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 1);

  // A refusal of the database is told in the program's words; its own go to the trace.
  db().executeChecked("CREATE TRIGGER refuse BEFORE INSERT ON Episodes BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
  // The number 02 is still free, so this call gets past the duplicate check and meets the trigger
  // instead.
  EXPECT_EQ(AddBlankEpisodeRow(db(), "Key_7", "2", "02"), std::nullopt);
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].title, "Error updating");
  EXPECT_EQ(p.asked[1].text, "The new episode could not be stored.");
  EXPECT_TRUE(user_.readTrace().contains("disk says no"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 1);
}

TEST_F(AddRemove, SeasonAndSeriesTakeEpisodesCreditsAndLinks) {
  // The apostrophe in the season would break a statement that pasted the value in unescaped.
  episode("S1O'1", "S1", "O'Neil");
  episode("S1201", "S1", "2");
  episode("S2101", "S2", "1");
  db().executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'a', 'a'), ('S2', 'b', 'b')");
  db().executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('S1', 'Title'), ('S2', 'Title')");

  // Three episodes become two, S1201 and S2101, each with its credit; the series row stays even
  // though a season is gone.
  ASSERT_TRUE(RemoveSeasonEpisodes("S1", "O'Neil"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVCastCrew"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 2);

  // Only S2 is left in each table, with one row apiece, including its lock.
  ASSERT_TRUE(RemoveWholeSeries("S1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes WHERE SeriesID = 'S1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVCastCrew"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Profile2Episodes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 1);
}

TEST_F(AddRemove, FailingSeriesRemovalRollsBack) {
  episode("S1101", "S1", "1");
  db().executeChecked("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'a', 'a')");
  // A trigger stands in for a statement that fails half way.
  db().executeChecked("CREATE TRIGGER nolocks BEFORE DELETE ON Locks BEGIN SELECT RAISE(ABORT, 'locked'); END");
  // SQLite fires the trigger for each deleted row, so without this lock the removal would meet no
  // error.
  db().executeChecked("INSERT INTO Locks (ProfileID, LockName) VALUES ('S1', 'Title')");
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  EXPECT_FALSE(RemoveWholeSeries("S1"));
  // Every count back at 1 shows that nothing of the failed removal was kept.
  EXPECT_EQ(count("SELECT COUNT(*) FROM Episodes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVCastCrew"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TVSeries"), 1);
  ASSERT_EQ(p.asked.size(), 1u);
  // Here the message itself carries the database's words, unlike the refused insert, where they go
  // to the trace.
  EXPECT_TRUE(p.asked[0].text.contains("locked"));
}

}  // namespace
