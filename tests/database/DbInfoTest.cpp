/*
 * Checks the named settings kept in the DbInfo table and the crew role mapping stored there as one
 * text. Most tests build a fresh in-memory schema in the global CurrentDatabase, which the read
 * and write functions use without being handed a database. The mapping tests follow the text from
 * its DbInfo row through the parser into the global CrewCategories table, and from there to the
 * category lookup. That table outlives the fixture, so a test loads or parses its own mapping
 * before it looks at the result.
 */
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/DbInfo.h"
#include "database/Schema.h"
#include "support/TestSupport.h"

namespace {
// Makes CurrentDatabase a fresh in-memory collection for one test.
struct DbInfoCollection {
  DbInfoCollection() {
    CurrentDatabase = Database::openMemory();
    // Besides the tables this leaves a Schema row holding 90, which the first test reads back.
    CreateSchema(*CurrentDatabase);
  }
  ~DbInfoCollection() { CurrentDatabase.reset(); }
};
}  // namespace

TEST(DbInfo, ReadAndWriteEdgeCases) {
  TempUserData user;
  DbInfoCollection c;
  EXPECT_EQ(ReadDbInfo("schema", "x"), "90");  // names compare without case
  EXPECT_EQ(ReadDbInfo("NoSuchSetting", "dflt"), "dflt");

  const QString quoted = "O'Brien's \"list\"";
  EXPECT_TRUE(WriteDbInfo("It's", quoted, "a 'comment'"));
  EXPECT_EQ(ReadDbInfo("IT'S", ""), quoted);
  // 14 characters 400 times make 5600, far beyond the 255 that limit a comment; the value must
  // come back uncut.
  const QString longValue = QString("Role=Category|").repeated(400);
  EXPECT_TRUE(WriteDbInfo("Long", longValue, ""));
  EXPECT_EQ(ReadDbInfo("Long", ""), longValue);

  // Replacing keeps one row under the name; an empty value removes the row.
  EXPECT_TRUE(WriteDbInfo("long", "short", ""));
  // The column compares without case, so this count would be 2 if "long" had been added beside
  // "Long" instead of replacing it.
  EXPECT_EQ(CurrentDatabase->scalar("SELECT count(*) FROM DbInfo WHERE InfoName = 'LONG'").toInt(), 1);
  EXPECT_TRUE(WriteDbInfo("Long", "", ""));
  EXPECT_EQ(CurrentDatabase->scalar("SELECT count(*) FROM DbInfo WHERE InfoName = 'Long'").toInt(), 0);
  EXPECT_EQ(ReadDbInfo("Long", "gone"), "gone");

  // A Null value reads as "".
  CurrentDatabase->executeChecked("INSERT INTO DbInfo (InfoName) VALUES ('Nothing')");
  EXPECT_EQ(ReadDbInfo("Nothing", "dflt"), "");
}

TEST(DbInfo, FailedWriteKeepsTheOldValue) {
  DbInfoCollection c;
  ASSERT_TRUE(WriteDbInfo("Owner", "ann", "who"));
  // A comment longer than 255 characters fails the insert: the old row must stay.
  EXPECT_THROW(WriteDbInfo("Owner", "bob", QString(300, 'c')), DbError);
  EXPECT_EQ(ReadDbInfo("Owner", ""), "ann");
  // Depth 0 after the throw shows that no transaction was left open to swallow later writes.
  EXPECT_EQ(CurrentDatabase->transactionDepth(), 0);
}

TEST(DbInfo, NoDatabaseOrNoTableGivesTheDefault) {
  TempUserData user;
  CurrentDatabase.reset();
  EXPECT_EQ(ReadDbInfo("Schema", "default"), "default");
  // Taken after the read above, so the comparison below covers the write alone.
  const QString before = user.readTrace();
  EXPECT_FALSE(WriteDbInfo("Schema", "90", ""));
  EXPECT_EQ(user.readTrace(), before);  // no trace line, nothing done

  CurrentDatabase = Database::openMemory();  // a database without DbInfo
  EXPECT_EQ(ReadDbInfo("Schema", "default"), "default");
  EXPECT_TRUE(user.readTrace().contains("ReadDbInfo(Schema): ")) << "the failed read is traced";
  CurrentDatabase.reset();
}

TEST(DbInfo, FlagsReadInEveryStoredForm) {
  DbInfoCollection c;
  const std::pair<const char*, bool> cases[] = {
      {"True", true}, {"true", true}, {"1", true}, {"-1", true}, {"Yes", true},
      {"False", false}, {"0", false}, {"No", false}, {"no", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    WriteDbInfo("Flag", text, "");
    // The default passed is the opposite of the expected answer, so a text that is not recognised
    // fails its case: "Yes" is read with the default false and must still give true.
    EXPECT_EQ(ReadDbInfoBool("Flag", !expected), expected);
  }
  // A text that is neither yes nor no gives the caller's default, hence the check with both.
  WriteDbInfo("Flag", "maybe", "");
  EXPECT_TRUE(ReadDbInfoBool("Flag", true));
  EXPECT_FALSE(ReadDbInfoBool("Flag", false));
  EXPECT_TRUE(ReadDbInfoBool("Missing", true));
}

TEST(CrewMapping, LoadWritesTheBuiltInTextOnceAndParsesIt) {
  DbInfoCollection c;
  LoadCrewMapping();
  const QString text = ReadDbInfo("CrewMapping", "");
  EXPECT_TRUE(text.startsWith("Director=Direction|Original Material By=Writing|"));
  EXPECT_TRUE(text.endsWith("Visual Effects Supervisor=Art|Visual Effects=Art"));
  // 54 separators part 55 entries, the size the parsed table must have below.
  EXPECT_EQ(text.count('|'), 54);
  EXPECT_EQ(CurrentDatabase->scalar("SELECT Comment FROM DbInfo WHERE InfoName = 'CrewMapping'").toString(),
            "Crew role mapping table for crew tree");
  EXPECT_EQ(CrewCategories.size(), 55);
  EXPECT_EQ(CrewCategories.items().front().first, "Director");
  EXPECT_EQ(CrewCategories.items().back().first, "Visual Effects");
  EXPECT_EQ(DefaultCrewCategories.size(), 28);
  EXPECT_EQ(DefaultCrewCategories.categories(),
            QStringList({"Direction", "Writing", "Production", "Cinematography", "Film Editing", "Music", "Sound", "Art"}));

  // A stored mapping is used as it is.
  WriteDbInfo("CrewMapping", "Grip=Art", "Crew role mapping table for crew tree");
  LoadCrewMapping();
  // One entry, not 56: loading again replaces the table and does not add to it.
  EXPECT_EQ(CrewCategories.size(), 1);
  EXPECT_EQ(ReadDbInfo("CrewMapping", ""), "Grip=Art");
}

TEST(CrewMapping, ParseTable) {
  struct Case { const char* text; const char* expected; };  // expected: role>category pairs joined by ";"
  // The first entry for a role wins, but roles that differ in case are separate. Text after a
  // second "=" is dropped, so "A=B=C" gives A>B. An empty category is kept ("A="), an empty role
  // is not ("=Art").
  const Case cases[] = {
      {"", ""},
      {"Director=Direction|Director=Writing", "Director>Direction"},
      {"Director=Direction|director=Writing", "Director>Direction;director>Writing"},
      {" Grip = Art ", "Grip>Art"},
      {"A=B=C", "A>B"},
      {"A=", "A>"},
      // Malformed entries are skipped; the rest still counts.
      {"A=B||C=D", "A>B;C>D"},
      {"|A=B|", "A>B"},
      {"A=B|Stunts|C=D", "A>B;C>D"},
      {"=Art|A=B", "A>B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each parse must start from an empty table, or roles of the earlier cases would turn up in
    // got.
    ParseCrewMapping(c.text);
    QStringList got;
    for (const auto& [role, category] : CrewCategories.items()) got << role + ">" + category;
    EXPECT_EQ(got.join(';'), QString(c.expected));
  }
}

TEST(CrewMapping, GetCrewCategory) {
  DbInfoCollection c;
  LoadCrewMapping();
  // The lookup minds case: "director" misses the mapped "Director" and falls to "Other".
  const std::pair<const char*, const char*> cases[] = {
      {"Director", "Direction"},       {"Story Editor", "Writing"},   {"Line Producer", "Production"},
      {"Cinematographer", "Cinematography"}, {"Supervising Film Editor", "Film Editing"},
      {"Music Editor", "Music"},       {"Foley Editor", "Sound"},     {"Set Decorator", "Art"},
      {"Stunt Coordinator", "Other"},  {"director", "Other"},
  };
  for (const auto& [role, category] : cases) EXPECT_EQ(GetCrewCategory(role), category) << role;

  // A mapped category is passed on only when it is spelled exactly like a built-in one; otherwise
  // the lookup answers "Other".
  ParseCrewMapping("Stunts=Stunt Work|Painter=art|Grip=Art");
  EXPECT_EQ(GetCrewCategory("Stunts"), "Other");  // the user's own category
  EXPECT_EQ(GetCrewCategory("Painter"), "Other");  // a built-in name in another case
  EXPECT_EQ(GetCrewCategory("Grip"), "Art");
  EXPECT_EQ(GetCrewCategory("Director"), "Other");  // no longer mapped
  // The parsed table still holds the user's category, although the lookup above does not return
  // it.
  EXPECT_TRUE(CrewCategories.categories().contains("Stunt Work"));
}
