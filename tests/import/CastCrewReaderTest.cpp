// The cast and crew list readers in DVD Profiler's attribute form and the
// program's own element form.
#include "core/XMLBasic.h"
#include "database/DbInfo.h"
#include "import/CastCrewImport.h"
#include "import/ImportFixture.h"

namespace {

// A stored list entry as the tests compare it. The member order has to match the braces in rows()
// and in the expected lists, which are filled by position.
struct Row {
  QString name, role;
  // Flags are held as 0 or 1. A birthYear of 0 is expected where the list gives no year or one
  // that is not a number.
  int position, voice, uncredited, creditOnly, birthYear;
};

// read() parses a list and imports it into the test database, and rows() reads it back, so the
// tests judge what was stored and not what the reader returned.
class CastCrewReaderTest : public ImportTest {
 protected:
  // Reads the list in xml (its root element) as cast or crew of profile P1.
  void read(const QString& xml, bool cast, const QString& id = "P1", bool episode = false) {
    QString err;
    doc = XMLParse(xml, &err);
    // A failed ASSERT leaves only read(), not the calling test, which goes on to compare the rows
    // and reports further failures.
    ASSERT_TRUE(doc) << err.toStdString();
    bool own = false;
    if (cast) ImportCastList(doc->root.get(), id, episode, own);
    else ImportCrewList(doc->root.get(), id, episode, own);
  }
  // Only rows owned by P1 are returned, so a list read for another profile does not show up here.
  // Table and column names cannot be bound as SQL parameters and are therefore put into the text,
  // while IsCast is bound.
  std::vector<Row> rows(bool cast, const QString& table = "CastCrew", const QString& owner = "ProfileID") {
    std::vector<Row> out;
    Recordset rs = db().openRecordset(
        QString("SELECT Name, Role, Position, IsVoice, IsUncredited, IsCreditOnly, BirthYear FROM %1 "
                "WHERE %2 = 'P1' AND IsCast = ? ORDER BY Position").arg(table, owner),
        {cast ? 1 : 0});
    for (; !rs.eof(); rs.moveNext())
      out.push_back({rs.text("Name"), rs.text("Role"), int(rs.integer("Position")), int(rs.integer("IsVoice")),
                     int(rs.integer("IsUncredited")), int(rs.integer("IsCreditOnly")), int(rs.integer("BirthYear"))});
    return out;
  }
  // Kept as a member so that the parsed tree lives on after read() returns, until the next read()
  // replaces it.
  std::optional<XmlDocument> doc;
};

void expectRows(const std::vector<Row>& got, const std::vector<Row>& want) {
  // The sizes must agree before the loop indexes both lists. The row number in a failure message
  // counts from 0, while Position starts at 1: "row 2" is Position 3.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name) << "row " << i;
    EXPECT_EQ(got[i].role, want[i].role) << "row " << i;
    EXPECT_EQ(got[i].position, want[i].position) << "row " << i;
    EXPECT_EQ(got[i].voice, want[i].voice) << "row " << i;
    EXPECT_EQ(got[i].uncredited, want[i].uncredited) << "row " << i;
    EXPECT_EQ(got[i].creditOnly, want[i].creditOnly) << "row " << i;
    EXPECT_EQ(got[i].birthYear, want[i].birthYear) << "row " << i;
  }
}

}  // namespace

TEST_F(CastCrewReaderTest, CastInProfilerFormWithGroupsDividersAndRoleMarks) {
  // Comments and processing instructions take no position: Ann Lee is 3 and the end divider 4. The
  // empty MiddleName must not leave a double space in the name, and BirthYear "x" must give 0.
  read("<Actors>"
       "<Actor FirstName=\"Sylvester\" MiddleName=\"\" LastName=\"Stallone\" Role=\"Rambo\" BirthYear=\"1946\"/>"
       "<Divider Caption=\"Villagers\" Type=\"Group\"/>"
       "<Actor FirstName=\"Ann\" LastName=\"Lee\" Role=\"\"/>"
       "<!-- a comment in the list -->"
       "<?pi data?>"
       "<Divider Type=\"EndDiv\"/>"
       "<Actor FirstName=\"Bob\" MiddleName=\"J.\" LastName=\"Kay\" Role=\"\" BirthYear=\"x\"/>"
       "<Actor FirstName=\"Cy\" LastName=\"Dee\" Role=\"Dog (voice) (uncredited)\"/>"
       "<Actor FirstName=\"Di\" LastName=\"Eve\" Role=\"Herself (credit only)\"/>"
       "<Actor FirstName=\"Ed\" LastName=\"Fox\" Role=\"Cat (VOICE)\" Voice=\"False\" Uncredited=\"True\"/>"
       "<Divider Caption=\"Plain\"/>"
       "</Actors>",
       true);
  // An actor with an empty role inside a group takes the group's caption, as Ann Lee takes
  // "Villagers"; after the end divider Bob J. Kay keeps an empty one. Marks such as "(voice)" set
  // a flag and leave the role text. The capital "(VOICE)" sets the flag even against
  // Voice="False", but stays in the text. A divider without a Type becomes "[Divider]".
  expectRows(rows(true), {{"Sylvester Stallone", "Rambo", 1, 0, 0, 0, 1946},
                          {"Villagers", "[DivGroup]", 2, 0, 0, 0, 0},
                          {"Ann Lee", "Villagers", 3, 0, 0, 0, 0},
                          {"", "[DivEnd]", 4, 0, 0, 0, 0},
                          {"Bob J. Kay", "", 5, 0, 0, 0, 0},
                          {"Cy Dee", "Dog", 6, 1, 1, 0, 0},
                          {"Di Eve", "Herself", 7, 0, 0, 1, 0},
                          {"Ed Fox", "Cat (VOICE)", 8, 1, 1, 0, 0},
                          {"Plain", "[Divider]", 9, 0, 0, 0, 0}});
}

TEST_F(CastCrewReaderTest, CreditedAsNamesTheRowAndBecomesAnAlias) {
  read("<Actors><Actor FirstName=\"Robert\" LastName=\"Smith\" CreditedAs=\"Bob Smith\" BirthYear=\"1950\" "
       "Role=\"Cop\"/></Actors>",
       true);
  expectRows(rows(true), {{"Bob Smith", "Cop", 1, 0, 0, 0, 1950}});
  // The alias runs from the credited form to the real name and carries the birth year, hence the
  // lookup by both.
  EXPECT_EQ(q("SELECT CommonName FROM Alias WHERE AliasName = 'Bob Smith' AND BirthYear = 1950"), "Robert Smith");
}

// Names compare without case: a credited form that differs from the name only
// in letter case names the row but links nothing (the link would be refused
// when the alias file is read back).
TEST_F(CastCrewReaderTest, CreditedAsInAnotherLetterCaseLinksNothing) {
  // The second actor differs in the case of an accented letter, so a comparison that folds only
  // ASCII letters would wrongly create a link.
  read("<Actors><Actor FirstName=\"BUD\" LastName=\"the dog\" CreditedAs=\"Bud the Dog\" Role=\"Dog\"/>"
       "<Actor FirstName=\"\u00C9MILE\" LastName=\"Zola\" CreditedAs=\"\u00E9mile zola\" Role=\"\"/></Actors>",
       true);
  expectRows(rows(true), {{"Bud the Dog", "Dog", 1, 0, 0, 0, 0}, {"\u00E9mile zola", "", 2, 0, 0, 0, 0}});
  EXPECT_EQ(n("SELECT COUNT(*) FROM Alias"), 0);
}

TEST_F(CastCrewReaderTest, CrewInProfilerFormSplitsOtherAndExtendsTheMapping) {
  // Taken before the import, so that what the import appends can be told from what was already
  // there.
  const QString before = ReadDbInfo("CrewMapping");
  // Under type "Other" a subtype of the form "category: role" is split, so "Stunts: Stunt
  // Coordinator" gives role "Stunt Coordinator" in category "Stunts". A filled CustomRole replaces
  // the subtype, while an empty one leaves "Art Director" standing.
  read("<Credits>"
       "<Credit FirstName=\"Ted\" LastName=\"Kotcheff\" CreditType=\"Direction\" CreditSubtype=\"Director\"/>"
       "<Credit FirstName=\"Al\" LastName=\"Bo\" CreditType=\"Other\" CreditSubtype=\"Stunts: Stunt Coordinator\"/>"
       "<Credit FirstName=\"Cy\" LastName=\"Do\" CreditType=\"Sound\" CreditSubtype=\"Foley\" CustomRole=\"Foley Walker\"/>"
       "<Credit FirstName=\"Di\" LastName=\"Ex\" CreditType=\"Art\" CreditSubtype=\"Art Director\" CustomRole=\"\"/>"
       "<Credit FirstName=\"Ed\" LastName=\"Fy\" CreditType=\"Writing\" CreditSubtype=\"Writer (uncredited)\" "
       "BirthYear=\"1930\"/>"
       "<!-- skipped -->"
       "<Divider Caption=\"Second Unit\" Type=\"Team\"/>"
       "<Credit FirstName=\"Fo\" LastName=\"Gy\" CreditType=\"Other\" CreditSubtype=\"Other\"/>"
       "</Credits>",
       false);
  expectRows(rows(false), {{"Ted Kotcheff", "Director", 1, 0, 0, 0, 0},
                           {"Al Bo", "Stunt Coordinator", 2, 0, 0, 0, 0},
                           {"Cy Do", "Foley Walker", 3, 0, 0, 0, 0},
                           {"Di Ex", "Art Director", 4, 0, 0, 0, 0},
                           {"Ed Fy", "Writer", 5, 0, 1, 0, 1930},
                           {"Second Unit", "[DivTeam]", 6, 0, 0, 0, 0},
                           {"Fo Gy", "Other", 7, 0, 0, 0, 0}});
  const QString after = ReadDbInfo("CrewMapping");
  // Existing entries must stay unchanged and in place; new ones are only added at the end, each as
  // a bar, the role, an equals sign and its category.
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_TRUE(after.contains("|Stunt Coordinator=Stunts"));
  EXPECT_TRUE(after.contains("|Foley Walker=Sound"));
  // The credit with "Other" as both type and subtype is stored as a row but must not enter the
  // mapping.
  EXPECT_FALSE(after.contains("=Other"));
  // The categories held in memory have to follow the stored mapping within the same run.
  EXPECT_TRUE(CrewCategories.contains("Stunt Coordinator"));
  // A role met again is not appended twice.
  read("<Credits><Credit FirstName=\"X\" LastName=\"Y\" CreditType=\"Stunts\" CreditSubtype=\"Stunt Coordinator\"/>"
       "</Credits>",
       false, "P2");
  EXPECT_EQ(ReadDbInfo("CrewMapping").count("Stunt Coordinator="), 1);
}

TEST_F(CastCrewReaderTest, OwnFormWithGroupsAndFlags) {
  // Names come either as FirstName and LastName or as one Name, and flags as "True", "false" or
  // "-1". Kid One has an empty Role element and takes the group's name, whereas Kid Two has no
  // Role element and stays without one. The entry holding only an unknown element gives no row.
  read("<TRVCast>"
       "<CastMember><FirstName>Ann</FirstName><LastName>Lee</LastName><Role>Mum</Role><BirthYear>1960</BirthYear>"
       "<IsVoice>True</IsVoice><IsCreditOnly>false</IsCreditOnly></CastMember>"
       "<CastMember><Name>Family</Name><Role>[DivGroup]</Role></CastMember>"
       "<CastMember><Name>Kid One</Name><Role></Role><IsUncredited>-1</IsUncredited></CastMember>"
       "<CastMember><Name>Kid Two</Name></CastMember>"
       "<CastMember><Role>[DivEnd]</Role></CastMember>"
       "<CastMember><Name>After</Name><Role></Role></CastMember>"
       "<CastMember><Unknown>x</Unknown></CastMember>"
       "</TRVCast>",
       true);
  expectRows(rows(true), {{"Ann Lee", "Mum", 1, 1, 0, 0, 1960},
                          {"Family", "[DivGroup]", 2, 0, 0, 0, 0},
                          {"Kid One", "Family", 3, 0, 1, 0, 0},
                          {"Kid Two", "", 4, 0, 0, 0, 0},
                          {"", "[DivEnd]", 5, 0, 0, 0, 0},
                          {"After", "", 6, 0, 0, 0, 0}});
  // A crew member's role is read from CreditSubtype, a divider's from Role. Cast and crew share
  // one table and differ by IsCast, so a reader that cleared all rows of P1 would lose the cast
  // stored above.
  read("<TRVCrew><CrewMember><Name>Jo Di</Name><CreditSubtype>Director</CreditSubtype><IsUncredited>True"
       "</IsUncredited></CrewMember><CrewMember><Name>Unit</Name><Role>[DivTeam]</Role></CrewMember></TRVCrew>",
       false);
  expectRows(rows(false), {{"Jo Di", "Director", 1, 0, 1, 0, 0}, {"Unit", "[DivTeam]", 2, 0, 0, 0, 0}});
  // Reading the crew left the cast alone.
  EXPECT_EQ(rows(true).size(), 6u);
}

TEST_F(CastCrewReaderTest, EpisodesGetRegularFlagsAndAMissingListClears) {
  read("<Cast><CastMember><Name>Reg</Name><Role>Lead</Role><IsRegular>True</IsRegular></CastMember></Cast>", true,
       "P1", true);
  // The name and the flag are joined into one value: "Reg" followed by 1.
  EXPECT_EQ(q("SELECT Name || IsRegular FROM TVCastCrew WHERE EpisodeID = 'P1'"), "Reg1");
  bool own = false;
  // A null list means that the profile has none, and the rows stored earlier must go.
  ImportCastList(nullptr, "P1", true, own);
  EXPECT_EQ(n("SELECT COUNT(*) FROM TVCastCrew"), 0);
  // Both lists are stored for P1 first, so that clearing the crew can be seen to spare the cast.
  read("<Actors><Actor FirstName=\"A\" LastName=\"B\"/></Actors>", true);
  read("<Credits><Credit FirstName=\"C\" LastName=\"D\" CreditType=\"Direction\" CreditSubtype=\"Director\"/>"
       "</Credits>", false);
  ImportCrewList(nullptr, "P1", false, own);
  EXPECT_EQ(rows(false).size(), 0u);
  EXPECT_EQ(rows(true).size(), 1u);
}
