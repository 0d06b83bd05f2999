// The awards tag, the box-set, parent and episode tags (both modes, with the
// export's episode pages), the viewing, loan and event tags, discs, the review
// bars and the notes' links.
#include <gtest/gtest.h>

#include "core/DateText.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "skins/SkinFixture.h"
#include "skins/SkinRecordTags.h"
#include "support/TestSupport.h"

namespace {

// Builds the link expected around a nominee's name. Spaces are the one thing encoded here, so
// names passed in must need no other encoding: "Ann Lee" gives actorid=Ann%20Lee|0. The part after
// "|" is the birth year, 0 when the tag knows none.
QString personLink(const QString& name) {
  return "<A HREF=\"blank.html?actorid=" + QString(name).replace(" ", "%20") + "|0\">" + name + "</A>";
}

// Stands in as the main window for as long as it lives, so a test can flip the title choices
// between two renders. The destructor takes the registration back; otherwise the next test would
// ask a dead object.
struct TitleChoices : NullMainWindow {
  bool original = false, custom = false;
  TitleChoices() { setMainWindow(this); }
  ~TitleChoices() override { setMainWindow(nullptr); }
  bool UseOriginalTitle() const override { return original; }
  bool UseCustomTitle() const override { return custom; }
};

// ---- awards ----

struct AwardCollection : SkinCollection {
  AwardCollection() {
    // With OriginalTitle empty, the awards have to be found through Title. ProdYear 2000 sets the
    // range of years: the rows of 1999 and 2002 appear in the expected output, those of 1998 and
    // 2003 do not.
    exec("UPDATE Profiles SET OriginalTitle = '', ProdYear = 2000 WHERE ProfileID = 'Key_1'");
    // Key_2 has no title to search with. Key_3's title, read as a LIKE pattern, would also match
    // "50 Off", which is why the awards below hold a row for each of the two.
    exec("INSERT INTO Profiles (ProfileID, Title, OriginalTitle) VALUES ('Key_2', '', ''), ('Key_3', '50%_Off', '')");
    exec("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES "
         "('Oscar', 1999, 'Actor', 'Contempt', 1, 'John Smith'), "
         "('Oscar', 2002, 'Song', 'Contempt', 0, '\"Blue Moon\": Ann Lee, Bo Ray'), "
         "('Bafta', 2000, 'Actress', 'Contempt', 0, 'Ann Lee (Camille), Al (1962)'), "
         "('Oscar', 1998, 'Too early', 'Contempt', 0, 'X'), ('Oscar', 2003, 'Too late', 'Contempt', 0, 'X'), "
         "('Emmy', 2001, 'Writing', 'Show', 1, '\"Pilot (orig)\": Cy Dee'), ('Emmy', 2001, 'Music', 'Show', 0, 'Other: Di'), "
         "('Prize', 2001, 'Any', '50%_Off', 0, ''), ('Prize', 2001, 'Any', '50 Off', 0, '')");
  }
};

// The expected rows are ordered by award name and then year, so Bafta 2000 comes before Oscar 1999
// although it is later. A nominee text such as "Blue Moon": Ann Lee, Bo Ray is split at the comma,
// and the song's name is repeated before each person.
TEST(SkinAwards, Rows) {
  AwardCollection c;
  const QString row1 = "Bafta - 2000 - Actress - <NOBR></NOBR> - " + personLink("Ann Lee") + " (Camille), " + personLink("Al") + " (1962)";
  const QString row2 = "Oscar - 1999 - Actor - <NOBR>X</NOBR> - " + personLink("John Smith");
  const QString song = "&quot;Blue Moon&quot;: ";
  const QString row3 = "Oscar - 2002 - Song - <NOBR></NOBR> - " + song + personLink("Ann Lee") + ", " + song + personLink("Bo Ray");
  struct Case { const char* attrs; QString value; };
  // The NameAwardOnce case shows how the dividers share the work: "##" stands between two awards,
  // "|" between two rows of one award, and the second Oscar row starts directly with 2002. In the
  // GetAwardList case each award is named once, and the odd ShowYear value does no harm.
  const Case cases[] = {
      {" ColorNames=\"NO\"", row1 + "<br/>" + row2 + "<br/>" + row3},
      {" GetAwardList=\"YES\" Divider=\", \" ShowYear=\"maybe\"", "Bafta, Oscar"},
      {" ShowOnlyAward=\"oscar\" ColorNames=\"NO\" ShowNominees=\"NO\" Divider=\"|\"",
       "Oscar - 1999 - Actor - <NOBR>X</NOBR> - |Oscar - 2002 - Song - <NOBR></NOBR> - "},
      {" NameAwardOnce=\"YES\" NameOnlyOnceDivider=\"##\" ShowNominees=\"NO\" ShowCategory=\"NO\" Divider=\"|\" "
       "SubDivider2=\"/\" IfWon=\"won\" IfNotWon=\"lost\"",
       "Bafta - 2000/<NOBR>lost</NOBR> - ##Oscar - 1999/<NOBR>won</NOBR> - |2002/<NOBR>lost</NOBR> - "},
      {" ShowAwardName=\"NO\" ShowOnlyAward=\"Bafta\" SubDivider1=\"1\" SubDivider2=\"2\" SubDivider3=\"3\" "
       "ColorNames=\"NO\" NomineesDivider=\" + \"",
       "20001Actress2<NOBR></NOBR>3" + personLink("Ann Lee") + " (Camille) + " + personLink("Al") + " (1962)"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(c.render(QString("<DP NAME=\"AWARDS\"") + k.attrs + ">"), k.value) << k.attrs;
  // Without ColorNames="NO" each word of a name gets its own colour markup. The cases above that
  // show nominees turn this off so that the links can be compared as plain text.
  EXPECT_TRUE(c.render("<DP NAME=\"AWARDS\" ShowOnlyAward=\"Bafta\">").contains("<FONT COLOR='#000080'>Ann</FONT>"));
  // No title at all gives "", even with IfNoAwards; a title without awards gives IfNoAwards.
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" IfNoAwards=\"none\">", "Key_2"), "");
  c.exec("UPDATE Profiles SET Title = 'Untitled' WHERE ProfileID = 'Key_2'");
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" IfNoAwards=\"none\">", "Key_2"), "none");
  // Wildcards in a title match only themselves.
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" GetAwardList=\"YES\">", "Key_3"), "Prize");
  // GetAwardList names an award once however many rows match, so it could hide a wrong match.
  // Listing the rows settles it: if "50 Off" matched too, a second Prize row would follow.
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" ShowNominees=\"NO\">", "Key_3"), "Prize - 2001 - Any - <NOBR></NOBR> - ");
  // An episode: the series' awards whose nominee text names the episode.
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" ColorNames=\"NO\">", "E1", true),
            "Emmy - 2001 - Writing - <NOBR>X</NOBR> - &quot;Pilot (orig)&quot;: " + personLink("Cy Dee"));
  // The episode's title is looked for as text: "_" matches only itself.
  c.exec("UPDATE Episodes SET EpisodeOriginalTitle = 'P_lot (orig)'");
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\" IfNoAwards=\"none\">", "E1", true), "none");
  // An episode whose series is gone: the failure shows and the tag is "".
  c.exec("PRAGMA foreign_keys = OFF");
  c.exec("UPDATE Episodes SET SeriesID = 'gone'");
  TempUserData user;
  ScriptedPrompts prompts;
  // The scripted prompts must be in place before the render, because the failure is reported
  // through a prompt and the test reads it back from there.
  ScriptedPrompts::Scope scope(prompts);
  EXPECT_EQ(c.render("<DP NAME=\"AWARDS\">", "E1", true), "");
  // An ASSERT, because the next line reads the first element and must not run on an empty list.
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].title, "AWARDS");
}

// ---- box sets, parents, episodes ----

struct FamilyCollection : SkinCollection {
  // One box set with three children whose titles sort differently depending on the column used,
  // and two episodes. E1 is on two profiles and Key_E#2 on one, so the parent tag can be tried
  // with several parents, with one, and, once a link is deleted, with none.
  FamilyCollection() {
    exec("INSERT INTO Profiles (ProfileID, Title, SortTitle, CustomTitle, UPC) VALUES "
         "('Key_B', 'Box', '', '', ''), ('Key_C1', 'Zeta', '', 'Alpha', '012345678905'), "
         "('Key_C2', 'Beta', '', '', ''), ('Key_C3', 'Gamma', 'Aardvark', '', '')");
    exec("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_B', 'Key_C1'), ('Key_B', 'Key_C2'), ('Key_B', 'Key_C3')");
    // The leading zero matters: the number shows as "1." before a title but stays "01" when it
    // stands alone.
    exec("UPDATE Episodes SET EpisodeNo = '01', EpisodeOriginalTitle = 'Pilote' WHERE EpisodeID = 'E1'");
    // The "#" in the ID would start a fragment in an address, so links must encode it. The air
    // date 1899-12-30 is the zero of OLE dates and counts as no date.
    exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, Airdate, SeriesID) VALUES "
         "('Key_E#2', '02', 'Second', '1', '1899-12-30 00:00:00', 'S1')");
    exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1'), ('Key_1', 'Key_E#2'), ('Key_B', 'E1')");
  }
};

TEST(SkinFamily, BoxSetAndParents) {
  FamilyCollection c;
  TitleChoices choices;
  // The link form inside the program, which keeps the whole ID with its "Key_". The exported form
  // differs and is written out in full where it is expected.
  auto entry = [](const QString& id, const QString& name) {
    return "<NOBR><A HREF=\"blank.html?profileid=" + id + "\">" + name + "</A></NOBR>";
  };
  const QString tag = "<DP NAME=\"BOXSETCONTENTS\">";
  // SortTitle goes before Title in the ordering: Gamma sorts as Aardvark and so comes first, then
  // Beta, then Zeta. The name shown is still the title.
  EXPECT_EQ(c.render(tag, "Key_B"), entry("Key_C3", "Gamma") + ", " + entry("Key_C2", "Beta") + ", " + entry("Key_C1", "Zeta"));
  choices.custom = true;
  // With custom titles on, Zeta becomes Alpha in both text and order, so it moves ahead of Beta:
  // Aardvark, Alpha, Beta. The UPC 012345678905 is grouped as 0-12345-67890-5, and a child without
  // one keeps empty brackets.
  EXPECT_EQ(c.render("<DP NAME=\"BOXSETCONTENTS\" Divider=\"|\" ShowUPCs=\"YES\">", "Key_B"),
            entry("Key_C3", "Gamma ()") + "|" + entry("Key_C1", "Alpha (0-12345-67890-5)") + "|" + entry("Key_C2", "Beta ()"));
  choices.custom = false;
  // A profile without box set rows and an episode both give an empty text.
  EXPECT_EQ(c.render(tag, "Key_1"), "");
  EXPECT_EQ(c.render(tag, "E1", true), "");
  // Covers: a child without cover file leaves its NOBR pair empty.
  EXPECT_EQ(c.render("<DP NAME=\"BOXSETCONTENTS\" ShowCovers=\"YES\" ShowUPCs=\"YES\">", "Key_B"),
            "<NOBR></NOBR>, <NOBR></NOBR>, <NOBR></NOBR>");
  // Export links drop "Key_".
  EXPECT_EQ(c.render("<DP NAME=\"BOXSETCONTENTS\" Divider=\"|\">", "Key_B", false, true),
            "<NOBR><A HREF=\"../Profiles/C3.html\">Gamma</A></NOBR>|<NOBR><A HREF=\"../Profiles/C2.html\">Beta</A></NOBR>|"
            "<NOBR><A HREF=\"../Profiles/C1.html\">Zeta</A></NOBR>");
  // Parents: the box set of a child, the disc profiles of an episode.
  EXPECT_EQ(c.render("<DP NAME=\"PARENT\">", "Key_C2"), entry("Key_B", "Box"));
  EXPECT_EQ(c.render("<DP NAME=\"PARENT\">", "Key_1"), "");
  // The order of several parents is left open, so both sides are compared sorted. The expected
  // list is already in sorted order, since the entries first differ in the ID, where Key_1 comes
  // before Key_B.
  QStringList parents = c.render("<DP NAME=\"PARENT\" Divider=\"|\">", "E1", true).split("|");
  parents.sort();
  EXPECT_EQ(parents, QStringList({entry("Key_1", "Contempt"), entry("Key_B", "Box")}));
  EXPECT_EQ(c.render("<DP NAME=\"PARENT\">", "Key_E#2", true), entry("Key_1", "Contempt"));
  EXPECT_EQ(c.render("<DP NAME=\"PARENT\">", "Key_C2", false, true), "<NOBR><A HREF=\"../Profiles/B.html\">Box</A></NOBR>");
  c.exec("DELETE FROM Profile2Episodes WHERE EpisodeID = 'Key_E#2'");
  EXPECT_EQ(c.render("<DP NAME=\"PARENT\">", "Key_E#2", true), "");
}

TEST(SkinFamily, Episodes) {
  FamilyCollection c;
  const QString first = "<A HREF=\"blank.html?episodeid=E1\">1. Pilot</A>";
  // A title brings the number as "1. " before it, and the "#" of the second ID arrives as %23.
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\">"),
            "<NOBR>" + first + "</NOBR><br/><NOBR><A HREF=\"blank.html?episodeid=Key_E%232\">2. Second</A></NOBR>");
  // An export without episode pages has nothing to link to, so the entries are plain text.
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\" ShowTitle=\"NO\" Divider=\"|\">", "Key_1", false, true),
            "<NOBR>01</NOBR>|<NOBR>02</NOBR>");
  // Each episode falls back on its own: the second has no original title and shows its normal one,
  // and its zero air date leaves out the brackets altogether.
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\" ShowEpNumber=\"NO\" UseOriginalTitle=\"YES\" ShowAirDate=\"YES\" Divider=\"|\">",
                     "Key_1", false, true),
            "<NOBR>Pilote (" + GeneralDateText(QDateTime(QDate(2001, 9, 10), QTime(0, 0))) + ")</NOBR>|<NOBR>Second</NOBR>");
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\">", "Key_C1"), "");
  // Export with episode pages: each personLink below ../Episodes/, and each page
  // written right after its progress line.
  RecordingProgress progress;
  SkinExportOptions o;
  o.episodePages = true;
  // Renders a page from inside the render of the profile's list, with the same options. The
  // EPISODES tag in that inner template yields nothing for an episode, which keeps the pages from
  // calling for more pages without end. The progress object must outlive these options, as the
  // callback holds a reference to it.
  o.writeEpisodePage = [&](const QString& id) {
    progress.lines << "page " + id;
    Recordset rs = OpenSkinRecord(id, true);
    progress.lines << ParseSkin("<DP NAME=\"EPISODES\">[<DP NAME=\"TITLE\">]", rs, true, QString(), true, o);
  };
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\" Divider=\"|\">", "Key_1", false, true, o),
            "<NOBR><A HREF='../Episodes/E1.html'>1. Pilot</A></NOBR>|"
            "<NOBR><A HREF='../Episodes/E%232.html'>2. Second</A></NOBR>");
  // The one list holds progress lines and page texts, so it proves the order: an episode is
  // announced, written, and then the next one starts. The callback gets the full ID, while the
  // link has dropped "Key_".
  EXPECT_EQ(progress.lines,
            QStringList({"Episode Pilot", "page E1", SkinPageOfBody("[Pilot]"), "Episode Second", "page Key_E#2",
                         SkinPageOfBody("[Second]")}));
}

// The episode tag lists a profile's episodes in number order, a name such as
// "Pilot" after the numbers (the offline site's pages use it too).
TEST(SkinFamily, EpisodesGoInNumberOrder) {
  FamilyCollection c;
  // Inserted out of order on purpose. Compared as text, "10" and "11" would come before "3";
  // compared as numbers they follow it.
  for (const char* no : {"10", "Pilot", "3", "11"}) {
    c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, Airdate, SeriesID) VALUES "
           "(?, ?, 'x', '1', '1899-12-30 00:00:00', 'S1')", {QString("N") + no, QString(no)});
    c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', ?)", {QString("N") + no});
  }
  EXPECT_EQ(c.render("<DP NAME=\"EPISODES\" ShowTitle=\"NO\" Divider=\"|\">", "Key_1", false, true),
            "<NOBR>01</NOBR>|<NOBR>02</NOBR>|<NOBR>3</NOBR>|<NOBR>10</NOBR>|<NOBR>11</NOBR>|<NOBR>Pilot</NOBR>");
}

// ---- viewing, loans, events ----

TEST(SkinHistory, WatchesAndLoans) {
  SkinCollection c;
  // With no viewing recorded both tags are empty and just the template's own "|" is left.
  EXPECT_EQ(c.render("<DP NAME=\"LAST_WATCHED_BY\">|<DP NAME=\"LAST_WATCHED_ON\">"), "|");
  FillRichProfile(c);
  const QDateTime newer(QDate(2013, 6, 7), QTime(21, 30));
  // Person and time have to come from the same viewing, so both are checked in one render.
  EXPECT_EQ(c.render("<DP NAME=\"LAST_WATCHED_BY\">|<DP NAME=\"LAST_WATCHED_ON\">"), "Carl|" + GeneralDateText(newer));
  // The loan of Key_1 fell due in 2020 and was never returned.
  const QString due = GeneralDateText(QDateTime(QDate(2020, 5, 6), QTime(0, 0)));
  struct Case { const char* tag; QString value; };
  // IfLoaned replaces the borrower's name, and IfOverdue replaces the date once the due day has
  // passed. IfNotLoaned has no effect while the loan is open.
  const Case cases[] = {
      {"<DP NAME=\"LOANEDTO\" IfNotLoaned=\"home\">", "Bob"},
      {"<DP NAME=\"LOANEDTO\" IfLoaned=\"away\">", "away"},
      {"<DP NAME=\"LOANDUE\">", due},
      {"<DP NAME=\"LOANDUE\" IfOverdue=\"LATE\">", "LATE"},
  };
  for (const Case& k : cases) EXPECT_EQ(c.render(k.tag), k.value) << k.tag;
  // A due date this far ahead is not overdue on any clock the test may run under, so the date
  // itself is shown and IfOverdue is ignored.
  c.exec("UPDATE LoanInfo SET LoanedDue = '2999-01-01 00:00:00'");
  EXPECT_EQ(c.render("<DP NAME=\"LOANDUE\" IfOverdue=\"LATE\">"), GeneralDateText(QDateTime(QDate(2999, 1, 1), QTime(0, 0))));
  // An episode has no loans; a profile not on loan.
  EXPECT_EQ(c.render("<DP NAME=\"LOANEDTO\" IfNotLoaned=\"home\">|<DP NAME=\"LOANDUE\">", "E1", true), "|");
  // With no loan left, IfNotLoaned speaks for the profile, whereas the episode above gave nothing
  // even with that attribute set. An overdue text needs a loan to be overdue.
  c.exec("DELETE FROM LoanInfo");
  EXPECT_EQ(c.render("<DP NAME=\"LOANEDTO\" IfNotLoaned=\"home\">|<DP NAME=\"LOANDUE\" IfOverdue=\"x\">"), "home|");
}

TEST(SkinHistory, Events) {
  SkinCollection c;
  c.exec("INSERT INTO Users (UserID) VALUES ('Ann'), ('Bob')");
  // The IDs do not follow the expected order, which goes by time. Events 1 and 2 share a time
  // stamp and come out as Ann before Bob, so the ID does not break the tie. Event 4 has the zero
  // date: it sorts first and shows an empty date.
  c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
         "(1, 'Key_1', 'Bob', 'Watched', '2012-01-02 20:00:00'), (2, 'Key_1', 'Ann', 'Bob''s pick', '2012-01-02 20:00:00'), "
         "(3, 'Key_1', 'Bob', 'Borrowed', '2014-01-01 10:00:00'), (4, 'Key_1', 'Ann', 'Watched', '1899-12-30 00:00:00')");
  const QString d1 = GeneralDateText(QDateTime(QDate(2012, 1, 2), QTime(20, 0)));
  const QString d2 = GeneralDateText(QDateTime(QDate(2014, 1, 1), QTime(10, 0)));
  struct Case { const char* attrs; QString value; };
  // GroupNames prints a shared date once and joins the events under it with NameDivider, so the
  // two events of 2012 become one entry. The type with an apostrophe must be found as it stands
  // and must not end a quoted text in the query. DateFormat leaves the zero date empty.
  const Case cases[] = {
      {"", ", Watched, Ann<br/>" + d1 + ", Bob&#39;s pick, Ann<br/>" + d1 + ", Watched, Bob<br/>" + d2 + ", Borrowed, Bob"},
      {" GroupNames=\"YES\" NameDivider=\": \" Divider=\" | \"",
       ": Watched, Ann | " + d1 + ": Bob&#39;s pick, Ann: Watched, Bob | " + d2 + ": Borrowed, Bob"},
      {" OnlyShowType=\"Bob's pick\" ShowType=\"NO\"", d1 + ", Ann"},
      {" OnlyShowType=\"Watched\" DateFormat=\"yyyy-mm-dd\" Divider=\";\"", ", Watched, Ann;2012-01-02, Watched, Bob"},
      {" OnlyShowType=\"Nothing\"", ""},
  };
  for (const Case& k : cases) {
    QString value = c.render(QString("<DP NAME=\"EVENTS\"") + k.attrs + ">");
    // Brings a plain apostrophe and its entity to one form, so the comparison holds whichever of
    // the two the tag writes.
    value.replace("'", "&#39;");
    EXPECT_EQ(value, k.value) << k.attrs;
  }
}

// ---- discs, review, notes ----

TEST(SkinDiscs, PartsOfEachDisc) {
  SkinCollection c;
  // Three discs with less and less filled in: the second has no side A ID and no labels, the third
  // has empty texts and NULL flags.
  c.exec("INSERT INTO Discs (ProfileID, DiscNo, Description, Location, DiscIDSideA, DiscIDSideB, LabelSideA, LabelSideB, "
         "Flipper, DualSided, DualLayered) VALUES "
         "('Key_1', 1, 'Feature', 'Shelf', 'A1', 'B1', 'Front', '', 0, 1, 1), "
         "('Key_1', 2, 'Extras', '', '', 'B2', '', '', 1, 1, 0), ('Key_1', 3, '', '', '', '', '', '', NULL, NULL, NULL)");
  struct Case { const char* attrs; QString value; };
  // Empty discs keep their place between the dividers, hence ", , " when nothing is asked for. A
  // missing side A ID keeps its comma, but an empty label is left out with its divider. Flipper
  // wins over DualSided on disc 2, and NULL flags read as single-sided and single-layered.
  const Case cases[] = {
      {"", ", , "},
      {" ShowLocations=\"YES\" Divider=\"|\"", "Shelf||"},
      {" ShowDiscIDs=\"YES\" Divider=\"|\"", "A1, B1|, B2|"},
      {" ShowSides=\"YES\" ShowLabels=\"YES\" Subdivider=\"/\" Divider=\"|\"",
       "Front/Double-Sided/Double-Layered|Flipper/Single-Layered|Single-Sided/Single-Layered"},
      {" ShowDescriptions=\"YES\" ShowSlots=\"YES\"", "Feature, Extras, "},
  };
  for (const Case& k : cases) EXPECT_EQ(c.render(QString("<DP NAME=\"DISCS\"") + k.attrs + ">"), k.value) << k.attrs;
  EXPECT_EQ(c.render("<DP NAME=\"DISCS\">", "E1", true), "");
}

TEST(SkinReview, BarsAndNotes) {
  SkinCollection c;
  EXPECT_EQ(c.render("<DP NAME=\"REVIEW\">"), "");
  c.exec("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_1', 9, 2, 2, 0)");
  // The numbers follow one rule. A rating n gives (n + 1) / 2 units: 9 gives five, 2 gives one and
  // a half, 0 gives none. A unit is a twentieth of the width, here 5, and a cell is one less: 4
  // for a whole, 1.5 for a half. Eight units use 40, which leaves 60 for the last cell. The double
  // space in one cell is part of the exact text.
  const QString bars =
      "<TABLE CELLPADDING=0 CELLSPACING=0 WIDTH=100 HEIGHT=20 BORDER=1 BGCOLOR=\"\"><TR>" +
      QString("<TD WIDTH=4 BGCOLOR=\"#0080FF\"></TD>").repeated(5) +
      "<TD WIDTH=4 BGCOLOR=\"#00FF80\"></TD><TD WIDTH=1.5 BGCOLOR=\"#00FF80\"></TD>"
      "<TD WIDTH=4 BGCOLOR=\"#FF8080\"></TD><TD WIDTH=1.5  BGCOLOR=\"#FF8080\"></TD>"
      "<TD WIDTH=60></TD></TR></TABLE>";
  EXPECT_EQ(c.render("<DP NAME=\"REVIEW\">"), bars);
  // Widths keep "." under a decimal comma; a Width that is no number counts as 100.
  const QString old = DecimalSeparator;
  DecimalSeparator = ",";
  EXPECT_EQ(c.render("<DP NAME=\"REVIEW\" Width=\"wide\">"), bars);
  DecimalSeparator = old;
  // At 200 a unit is 10, so a whole cell is 9, a half is 4 and the rest is 200 - 80 = 120. Height
  // goes into the table as given, even when it is no number.
  const QString wide = c.render("<DP NAME=\"REVIEW\" Width=\"200\" Height=\"x\" BGColor=\"#000\">");
  EXPECT_TRUE(wide.startsWith("<TABLE CELLPADDING=0 CELLSPACING=0 WIDTH=200 HEIGHT=x BORDER=1 BGCOLOR=\"#000\"><TR><TD WIDTH=9 "
                              "BGCOLOR=\"#0080FF\"></TD>"));
  EXPECT_TRUE(wide.endsWith("<TD WIDTH=4  BGCOLOR=\"#FF8080\"></TD><TD WIDTH=120></TD></TR></TABLE>"));
  // A review whose ratings are all zero or NULL still draws its empty table; just a missing review
  // row gives an empty text.
  c.exec("UPDATE Reviews SET Film = 0, Video = 0, Audio = 0, Extras = NULL");
  EXPECT_EQ(c.render("<DP NAME=\"REVIEW\">"),
            "<TABLE CELLPADDING=0 CELLSPACING=0 WIDTH=100 HEIGHT=20 BORDER=1 BGCOLOR=\"\"><TR><TD WIDTH=100></TD></TR></TABLE>");
  // Notes reach the user data folder.
  FixedFolders folders;
  // Both kinds of slash after ".." lead to the user data folder. The quotes around the address are
  // dropped, so a space in it has to become &#32; or it would end the attribute. The line break
  // turns into <br/>, and ".." without a slash stays as text.
  c.exec("UPDATE Profiles SET Notes = '<img src=\"..\\a.jpg\"> <img src=\"../b c.jpg\">' || char(13) || char(10) || '..x'");
  EXPECT_EQ(c.render("<DP NAME=\"NOTES\">"),
            "<img src=file:///home/ann/Trovalan/a.jpg> <img src=file:///home/ann/Trovalan/b&#32;c.jpg><br/>..x");
}

}  // namespace
