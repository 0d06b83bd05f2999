// A text's length against a Text(n) column, counted as the database counts
// it (a surrogate pair is one character), and the cut to a column that never
// halves a pair.
#include <gtest/gtest.h>

#include "RecordOpsFixture.h"
#include "database/FieldText.h"

TEST(FieldText, LengthIsCountedAndCutInWholeCharactersAsTheDatabaseCounts) {
  const QString s = QString::fromUcs4(U"\U0001F600");
  struct Case {
    const char* what;
    QString text;
    int size;
    bool tooLong;
    QString cut;
  };
  const Case cases[] = {
      {"pairs that fill the column", s.repeated(3), 3, false, s.repeated(3)},
      {"one pair more than the column", s.repeated(4), 3, true, s.repeated(3)},
      {"a pair as the last character that fits", "ab" + s, 3, false, "ab" + s},
      {"a pair as the first character too many", "abc" + s, 3, true, "abc"},
      {"a pair that the cut would halve in UTF-16 units", "a" + s + "bc", 3, true, "a" + s + "b"},
      {"letters", "abcd", 3, true, "abc"},
      {"no limit", s.repeated(300), 0, false, s.repeated(300)},
  };
  MemoryCollection c;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(TextTooLong(k.text, k.size), k.tooLong);
    EXPECT_EQ(TextCutTo(k.text, k.size), k.cut);
    EXPECT_EQ(TextLength(k.text), c.db().scalar("SELECT length(?)", {k.text}).toLongLong());
    if (k.size > 0) {
      EXPECT_EQ(TextTooLong(k.text, k.size), c.db().scalar("SELECT length(?) > ?", {k.text, k.size}).toBool());
    }
  }
}
