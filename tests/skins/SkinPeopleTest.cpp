// The cast and crew tags, person links and headshots, in the web pane's
// program mode and in the HTML export's export mode.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Files.h"
#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "skins/SkinFixture.h"
#include "skins/SkinPeople.h"
#include "support/TestSupport.h"

namespace {

// A person link of program mode with the defaults.
QString link(const QString& name, const QString& year = "0") {
  return "<A HREF=\"blank.html?actorid=" + QString(name).replace(" ", "%20") + "|" + year + "\">" + name + "</A>";
}
QString nb(const QString& item) { return "<NOBREAK>" + item + "</NOBREAK>"; }

// Profile Key_2: the band example of the cast, a narrator, and a crew of a
// director, a custom role the user maps to Art and one nobody maps.
struct CreditCollection : SkinCollection {
  CreditCollection() {
    exec("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_2', 'Band'), ('Key_3', 'Voices')");
    exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsVoice, IsUncredited, IsCreditOnly, IsCast) "
         "VALUES ('Al', '', 'Key_2', 1, 0, 0, 0, 0, 1), ('Band', '[DivGroup]', 'Key_2', 2, 0, 0, 0, 0, 1), "
         "('Bo', 'Band', 'Key_2', 3, 0, 0, 0, 0, 1), ('Cy', 'Guitar', 'Key_2', 4, 0, 0, 0, 0, 1), "
         "('', '[DivEnd]', 'Key_2', 5, 0, 0, 0, 0, 1), ('Di', '', 'Key_2', 6, 0, 0, 0, 0, 1), "
         "('Ned', 'Narrator', 'Key_3', 1, 0, 1, 1, 0, 1), ('Ed', 'Host', 'Key_3', 2, 0, 0, 0, 1, 1), "
         "('Jo', 'Director', 'Key_2', 1, 0, 0, 0, 0, 0), ('Crew Two', '[Div]', 'Key_2', 2, 0, 0, 0, 0, 0), "
         "('Lu', 'Lighting Wrangler', 'Key_2', 3, 0, 0, 0, 0, 0), ('Mo', 'Grip', 'Key_2', 4, 0, 0, 0, 0, 0)");
    LoadCrewMapping();
    ParseCrewMapping("Director=Direction|Lighting Wrangler=Art");
  }
  ~CreditCollection() { CrewCategories.clear(); }
};

TEST(SkinCastCrew, Lists) {
  CreditCollection c;
  struct Case { const char* tag; QString value; };
  const QString band = nb(link("Al")) + ", " + nb("Band") + ", " + nb("* " + link("Bo")) + ", " +
                       nb("* " + link("Cy") + " as Guitar") + ", " + nb("") + ", " + nb(link("Di"));
  const Case cases[] = {
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\">", band},
      {"<DP NAME=\"ACTORS\" ShowRoles=\"YES\" ShowNoDividers=\"YES\">",
       nb(link("Al")) + ", " + nb(link("Bo") + " as Band") + ", " + nb(link("Cy") + " as Guitar") + ", " + nb(link("Di"))},
      {"<DP NAME=\"CAST\" MaxList=\"3\">",
       nb(link("Al")) + ", " + nb("Band") + ", " + nb("* " + link("Bo")) + ", " + nb("* " + link("Cy"))},
      {"<DP NAME=\"CAST\" MaxList=\"x\" ShowNoDividers=\"YES\" Divider=\"|\">",
       nb(link("Al")) + "|" + nb(link("Bo")) + "|" + nb(link("Cy")) + "|" + nb(link("Di"))},
      {"<DP NAME=\"CAST\" MaxList=\"-2\">", nb(link("Al"))},
      {"<DP NAME=\"CAST\" MaxList=\"1\" ShowRoles=\"YES\" RoleDivIfBlank=\"YES\">", nb(link("Al") + " as ")},
      {"<DP NAME=\"CAST\" MaxList=\"1\" ShowRoles=\"YES\" RoleClass=\"r\" NameClass=\"n\">",
       nb("<SPAN CLASS=\"n\">" + link("Al") + "</SPAN>")},
      {"<DP NAME=\"CAST\" ShowRoles=\"YES\" DividerClass=\"d\" MaxList=\"2\" RolesFirst=\"YES\" Divider=\"BREAK\">",
       nb(link("Al")) + "<br/>" + nb("<SPAN CLASS=\"d\">Band</SPAN>") + "<br/>" + nb("* " + link("Bo"))},
      // The crew: every row, by the built-in table, by the user's mapping.
      {"<DP NAME=\"CREW\" ShowRoles=\"YES\" RolesFirst=\"YES\">",
       nb("Director..." + link("Jo")) + ", " + nb("Crew Two") + ", " + nb("Lighting Wrangler..." + link("Lu")) + ", " +
           nb("Grip..." + link("Mo"))},
      {"<DP NAME=\"CREW\" Category=\"direction\" Prefix=\"[\" Suffix=\"]\">",
       "[" + nb(link("Jo")) + ", " + nb("Crew Two") + "]"},
      {"<DP NAME=\"CREW_OTHER\" ShowNoDividers=\"YES\">", nb(link("Lu")) + ", " + nb(link("Mo"))},
      {"<DP NAME=\"CREW\" Category=\"Other\" ShowNoDividers=\"YES\">", nb(link("Mo"))},
      {"<DP NAME=\"CREW\" Category=\"Art\" ShowNoDividers=\"YES\">", nb(link("Lu"))},
      {"<DP NAME=\"CREW_MUSIC\" Prefix=\"[\" Suffix=\"]\">", "[" + nb("Crew Two") + "]"},  // dividers of every category
      {"<DP NAME=\"DIRECTORS\" ShowNoDividers=\"YES\" MaxList=\"-1\">", nb(link("Jo"))},
  };
  for (const Case& k : cases) EXPECT_EQ(c.render(k.tag, "Key_2"), k.value) << k.tag;
  // Role notes: voice and uncredited together, credit only; RoleTypes off.
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" ShowRoles=\"YES\" Divider=\"; \">", "Key_3"),
            nb(link("Ned") + " as Narrator (voice, uncredited)") + "; " + nb(link("Ed") + " as Host (credit only)"));
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" ShowRoles=\"YES\" RoleTypes=\"NO\" MaxList=\"1\">", "Key_3"),
            nb(link("Ned") + " as Narrator"));
  // A profile without cast, and an episode's own cast.
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" Prefix=\"x\">", "Key_1"), "");
  EXPECT_EQ(c.render("<DP NAME=\"CREW\" Prefix=\"[\" Suffix=\"]\">", "Key_3"), "");
  FillRichProfile(c);
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" ShowBirthYears=\"YES\">", "E1", true), nb(link("Ann Lee", "1962").replace(">Ann Lee<", ">Ann Lee (1962)<")));
}

TEST(SkinCastCrew, FailuresKeepTheEntriesBuilt) {
  CreditCollection c;
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  EXPECT_EQ(c.render("[<DP NAME=\"CAST\" ShowRoles=\"maybe\">]", "Key_2"), "[]");
  EXPECT_EQ(c.render("[<DP NAME=\"CREW_DIRECTION\" MaxList=\"70000\">]", "Key_2"), "[]");
  EXPECT_EQ(c.render("[<DP NAME=\"CREW\" ShowHeadshot=\"x\">]", "Key_2"), "[]");
  ASSERT_EQ(prompts.asked.size(), 3u);
  EXPECT_EQ(prompts.asked[0].title, "CAST");
  EXPECT_EQ(prompts.asked[1].title, "CREW_Direction");
  EXPECT_EQ(prompts.asked[2].title, "CREW_");
  const QString trace = user.readTrace();
  EXPECT_TRUE(trace.contains("GetDPCast: Type mismatch"));
  EXPECT_TRUE(trace.contains("GetDPCrew(Direction): Overflow"));
  // In export mode a failing headshot copy (no export folder) keeps the
  // entries before it, each with its divider, and goes to the progress window.
  RecordingProgress progress;
  ScopedFolder heads(HeadshotFolder, user.path() + "Heads/");
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Cy.jpg", "jpg"));
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" ShowHeadshot=\"YES\" ShowNoDividers=\"YES\">", "Key_2", false, true),
            nb("  Al") + ", " + nb("  Bo") + ", ");
  ASSERT_EQ(progress.lines.size(), 1);
  EXPECT_TRUE(progress.lines[0].startsWith("CAST: "));
}

TEST(SkinPersonLink, ColoursYearsCommonNamesAndCrossLinks) {
  SkinCollection c;
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Johnny S', 'John Smith', 1962)");
  c.exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) VALUES "
         "('Johnny S', 'Lead', 'Key_1', 1, 1962, 1), ('John Paul Smith', 'Friend', 'Key_1', 2, 0, 1)");
  EXPECT_EQ(GetPersonLink("John Paul Smith", true, false, "30", false, "0", false, false),
            "<A HREF=\"blank.html?actorid=John%20Paul%20Smith|0\"><FONT COLOR='#000080'>John</FONT> "
            "<FONT COLOR='#800000'>Paul</FONT> <FONT COLOR='#008000'>Smith</FONT></A>");
  EXPECT_EQ(GetPersonLink("John Smith", false, false, "30", false, "1962", false, true),
            "<A HREF=\"blank.html?actorid=John%20Smith|1962\">John Smith (1962)</A>");
  EXPECT_EQ(GetPersonLink("John Smith", false, false, "30", false, "0", false, true), link("John Smith"));
  // A name holding HTML is shown as text; the link carries it encoded.
  EXPECT_EQ(GetPersonLink("<b>", false, false, "30", false, "0", false, false),
            "<A HREF=\"blank.html?actorid=%3Cb%3E|0\">&lt;b&gt;</A>");
  // AsCredited="NO" and UseCommonName show the alias by its common name.
  const QString common = nb(link("John Smith", "1962"));
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" AsCredited=\"NO\" MaxList=\"1\">"), common);
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" UseCommonName=\"YES\" MaxList=\"1\">"), common);
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" MaxList=\"1\">"), nb(link("Johnny S", "1962").replace("Johnny%20S", "Johnny%20S")));
  // Export mode: plain names, or cross-links by the common name's key, also
  // for an empty birth year.
  SkinExportOptions o;
  EXPECT_EQ(GetPersonLink("Johnny S", false, false, "30", false, "1962", true, false, o), "Johnny S");
  o.generateCrosslinks = true;
  const QString cross = "<a href=\"#\" onclick=\"displayCrossLink('person-%1'); return false;\">%2</a>";
  EXPECT_EQ(GetPersonLink("Johnny S", false, false, "30", false, "1962", true, false, o),
            cross.arg("john_smith", "Johnny S"));
  EXPECT_EQ(GetPersonLink("John Smith", false, false, "30", false, "", true, false, o), cross.arg("john_smith", "John Smith"));
  EXPECT_EQ(GetPersonLink("Dan O'Neil", false, false, "30", false, "0", true, false, o), cross.arg("dan_oneil", "Dan O&#39;Neil"));
  EXPECT_EQ(c.render("<DP NAME=\"CAST\" MaxList=\"2\" Divider=\"|\">", "Key_1", false, true, o),
            nb(cross.arg("john_smith", "Johnny S")) + "|" + nb(cross.arg("john_paul_smith", "John Paul Smith")));
}

TEST(SkinHeadshot, ProgramAndExportForms) {
  SkinCollection c;
  TempUserData user;
  ScopedFolder heads(HeadshotFolder, user.path() + "Head shots/");
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Johnny S', 'John Smith', 1962)");
  ASSERT_TRUE(writeBytes(HeadshotFolder + "John Smith(1962).jpg", "js"));
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Dan O'Neil.jpg", "dan"));
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Ann #1 100%.jpg", "ann"));
  // Program mode: the file's URL; no file gives "".
  const QString js = "<IMG SRC='" + PathToFileURL(HeadshotFolder + "John Smith(1962).jpg") + "' WIDTH=30>";
  EXPECT_TRUE(js.contains("Head%20shots/John%20Smith(1962).jpg"));
  EXPECT_EQ(GetHeadshotImageTag("Johnny S", "30", 1962, false), js);
  EXPECT_EQ(GetHeadshotImageTag("John Smith", "30", 0, false), "");
  EXPECT_EQ(GetPersonLink("Johnny S", false, true, "30", false, "1962", false, false), js + "  " + link("Johnny S", "1962"));
  EXPECT_EQ(GetPersonLink("Johnny S", false, true, "30", true, "1962", false, false), link("Johnny S", "1962") + " " + js);
  EXPECT_EQ(GetPersonLink("Nobody", false, true, "30", false, "0", false, false), "  " + link("Nobody"));
  // HEADSHOT_DISPLAY reads its three attributes; a birth year that is no
  // number ends the page.
  EXPECT_EQ(c.render("<DP NAME=\"HEADSHOT_DISPLAY\" CreditName=\"Johnny S\" BirthYear=\"1962\">"),
            QString(js).replace("WIDTH=30", "WIDTH=80"));
  EXPECT_EQ(c.render("<DP NAME=\"HEADSHOT_DISPLAY\">"), "");
  // A headshot stored without the birth year (as the headshot tools store
  // one) shows as it does in the credits pane.
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Ann L', 'Ann Lee', 1956)");
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Ann Lee.jpg", "al"));
  EXPECT_EQ(c.render("<DP NAME=\"HEADSHOT_DISPLAY\" CreditName=\"Ann L\" BirthYear=\"1956\">"),
            "<IMG SRC='" + PathToFileURL(HeadshotFolder + "Ann Lee.jpg") + "' WIDTH=80>");
  EXPECT_THROW(c.render("<DP NAME=\"HEADSHOT_DISPLAY\" BirthYear=\"nineteen\">"), SkinTagError);
  // Export mode: below ../Headshots/ with the file name fully encoded, the
  // file copied under its own name, once per export run.
  SkinExportOptions o;
  o.exportFolder = user.path() + "Site";
  const QString site = o.exportFolder + "/Headshots/";
  EXPECT_EQ(GetHeadshotImageTag("Dan O'Neil", "30", 0, true, o), "<IMG SRC='../Headshots/Dan%20O%27Neil.jpg' WIDTH=30>");
  EXPECT_EQ(GetHeadshotImageTag("Ann #1 100%", "30", 0, true, o), "<IMG SRC='../Headshots/Ann%20%231%20100%25.jpg' WIDTH=30>");
  EXPECT_EQ(readBytes(site + "Dan O'Neil.jpg"), "dan");
  EXPECT_EQ(readBytes(site + "Ann #1 100%.jpg"), "ann");
  QFile::remove(site + "Dan O'Neil.jpg");
  GetHeadshotImageTag("Dan O'Neil", "30", 0, true, o);
  EXPECT_FALSE(QFile::exists(site + "Dan O'Neil.jpg"));  // already copied in this run
  ASSERT_TRUE(writeBytes(site + "Dan O'Neil.jpg", "old"));
  SkinExportOptions nextRun = o;
  nextRun.copiedHeadshots = std::make_shared<QSet<QString>>();
  GetHeadshotImageTag("Dan O'Neil", "30", 0, true, nextRun);
  EXPECT_EQ(readBytes(site + "Dan O'Neil.jpg"), "dan");  // a new run copies again, over the old file
  // A copy that holds the headshot's bytes already is not written again.
  QFile copy(site + "Dan O'Neil.jpg");
  const QDateTime past = QDateTime::currentDateTime().addYears(-1);
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite) && copy.setFileTime(past, QFileDevice::FileModificationTime));
  copy.close();
  SkinExportOptions thirdRun = o;
  thirdRun.copiedHeadshots = std::make_shared<QSet<QString>>();
  GetHeadshotImageTag("Dan O'Neil", "30", 0, true, thirdRun);
  EXPECT_EQ(QFileInfo(site + "Dan O'Neil.jpg").lastModified(), past);
  // No file: "" and nothing copied; the link option keeps the local file.
  EXPECT_EQ(GetHeadshotImageTag("Nobody", "30", 0, true, o), "");
  EXPECT_EQ(QDir(site).entryList(QDir::Files).size(), 2);
  SkinExportOptions local;
  local.cover = SkinExportOptions::CoverSource::LinkLocal;
  EXPECT_EQ(GetHeadshotImageTag("Johnny S", "30", 1962, true, local), js);
}

}  // namespace
