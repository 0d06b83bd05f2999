// The TRV_HEADER_VARS block: golden texts, the include switches, the element
// values, and the block run in a JavaScript engine with hostile data.
#include <gtest/gtest.h>

#include <QJSEngine>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "database/CrewMapping.h"
#include "skins/SkinFixture.h"
#include "skins/SkinScript.h"
#include "skins/SkinTRVHeaderVars.h"
#include "support/TestSupport.h"

namespace {

// As with the HEADER_VARS helper, attrs must be empty or begin with a space, and a failure shows
// as an empty string. The options in o matter for export mode.
QString trvVars(const QString& attrs, const QString& id = "Key_1", bool episode = false, bool exportMode = false,
                const SkinExportOptions& o = SkinExportOptions()) {
  return GetTRVHeaderVars("<TRV NAME=\"TRV_HEADER_VARS\"" + attrs + ">", id, episode, exportMode, o);
}


// Switches on every optional list. The leading space separates it from the NAME attribute it is
// pasted behind.
const char* kAll =
    " IncludeAwards=\"yes\" IncludeAudio=\"yes\" IncludeAdditionalInfo=\"yes\" IncludeLinks=\"yes\" "
    "IncludeEvents=\"yes\" IncludeCast=\"yes\" IncludeCrew=\"yes\" IncludeFeatures=\"yes\"";

// The rich fixture plus awards, infos, a link and an event with a comment.
void fillTrvData(SkinCollection& c) {
  // Has to come first: the updates below change rows that the rich fixture creates, and an UPDATE
  // that finds no row does nothing without an error.
  FillRichProfile(c);
  c.exec("UPDATE Profiles SET OriginalSortTitle = 'Mepris, Le', CustomTitle = 'Mine', CustomSortTitle = 'Mine' "
         "WHERE ProfileID = 'Key_1'");
  // Award rows carry no ProfileID. Two are stored, yet the profile's block lists only the Oscar
  // for its own film, as the scalar test shows with an array of length 1.
  c.exec("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES "
         "('Oscar', 1963, 'Actress', 'Le Mépris', 1, 'Brigitte Bardot'), "
         "('Emmy', 2002, 'Writing', 'Show', 0, 'Pilot (orig): Ann Lee')");
  c.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
         "('Key_1', 'Trivia', 'Line 1' || char(13) || char(10) || 'Line 2', 'Text'), "
         "('Key_1', 'IMDb', 'https://example.org/title', 'Link'), ('E1', 'Guest', 'Ann', 'Text')");
  c.exec("UPDATE Events SET Comment = 'said \"wow\"' WHERE EventID = 2");
  // This event and the crew row below belong to episode E1, so the episode's lists have content of
  // their own.
  c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
         "(4, 'E1', 'Bob', 'Watched', '2010-04-05 14:07:09')");
  c.exec("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsCast) VALUES "
         "('Cy Dee', 'Writer', 1, 'E1', NULL, 0)");
}

// One golden text for a profile and one for an episode, both with every list included. The text is
// compared whole, with no line taken out first, so it must not contain anything that changes
// between runs or machines.
TEST(SkinTRVHeaderVars, GoldenProfileAndEpisode) {
  SkinCollection c;
  FixedFolders folders;
  fillTrvData(c);
  LoadCrewMapping();
  HighlightHeadshots = false;
  expectGolden(trvVars(kAll), "trv_header_vars_profile.txt");
  expectGolden(trvVars(kAll, "E1", true), "trv_header_vars_episode.txt");
}

// Checks the block as text: which parts the switches add, which scalars follow, how program and
// export mode differ, and when the block fails.
TEST(SkinTRVHeaderVars, SwitchesAndScalars) {
  SkinCollection c;
  FixedFolders folders;
  fillTrvData(c);
  LoadCrewMapping();
  // No attributes: the award constructor and array, the scalars, nothing else.
  const QString none = trvVars("");
  const QStringList lines = none.split("\r\n");
  EXPECT_EQ(lines.first(), "\tfunction TRV_AwardEntry(awardName, awardYear, awardCategory, movieTitle, hasWon, nomineesEntry)");
  EXPECT_TRUE(none.contains("\t}\r\n\tvar TRV_Awards = new Array(1);\r\n\tTRV_Awards[0] = new TRV_AwardEntry("
                            "\"Oscar\", 1963, \"Actress\", \"Le\\u0020Mépris\", true, \"Brigitte\\u0020Bardot\");\r\n\r\n"
                            "\tvar TRV_MediaType = \"DVD\\u002FVHS\";\r\n"));
  EXPECT_TRUE(none.endsWith("\tvar TRV_UseCustomTitle = false;\r\n\r\n"));
  // One constructor, for awards, and ten variables: the award array and nine scalars. A scalar
  // added to the block changes the second number.
  EXPECT_EQ(lines.filter("function ").size(), 1);
  EXPECT_EQ(lines.filter("var ").size(), 10);
  // yes and True include, no leaves out; a list without rows is still declared.
  EXPECT_EQ(trvVars(" IncludeCast=\"yes\""), trvVars(" IncludeCast=\"True\""));
  // A profile with a title and nothing else. Awards are switched off, so the block has to open
  // with the link constructor and an array of length 0.
  c.exec("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_2', 'Empty')");
  EXPECT_TRUE(trvVars(" IncludeAwards=\"no\" IncludeLinks=\"1\"", "Key_2")
                  .startsWith("\tfunction TRV_Link(linkName, linkURL)\r\n\t{\r\n\t\tthis.linkName = linkName;\r\n"
                              "\t\tthis.linkURL = linkURL;\r\n\t}\r\n\tvar TRV_Links = new Array(0);\r\n\r\n"));
  // Program-mode and export-mode scalars.
  struct Choices : NullMainWindow {
    // Registers itself as the main window for the rest of the test and withdraws in the
    // destructor, so the program isn't left with a pointer to a dead local object.
    Choices() { setMainWindow(this); }
    ~Choices() override { setMainWindow(nullptr); }
    bool UseOriginalTitle() const override { return true; }
  } choices;
  // This text was built before the window above existed, which is why it still says false; the
  // call after it asks again and gets true.
  EXPECT_TRUE(none.contains("\tvar TRV_IsEpisode = false;\r\n\tvar TRV_ProgramPathHeadshots = \"file\\u003A\\u002F\\u002F\\u002Fhome\\u002Fann\\u002FHeadshots\\u002F\";\r\n"
                            "\tvar TRV_ExportedHTML = false;\r\n\tvar TRV_UseOriginalTitle = false;\r\n"));
  EXPECT_TRUE(trvVars("").contains("\tvar TRV_UseOriginalTitle = true;\r\n"));
  // In export mode the title choices come from these options and not from the main window:
  // UseOriginalTitle stays false here although the window still answers true.
  SkinExportOptions o;
  o.useCustomTitle = true;
  EXPECT_TRUE(trvVars("", "Key_1", false, true, o)
                  .endsWith("\tvar TRV_ProgramPathHeadshots = \"../Headshots/\";\r\n\tvar TRV_ExportedHTML = true;\r\n"
                            "\tvar TRV_UseOriginalTitle = false;\r\n\tvar TRV_UseCustomTitle = true;\r\n\r\n"));
  // Failures: a switch that is no Boolean, a profile that does not exist; an
  // episode that does not exist fails only when its awards are asked for.
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  EXPECT_EQ(trvVars(" IncludeCast=\"maybe\""), "");
  EXPECT_EQ(trvVars("", "Key_9"), "");
  EXPECT_EQ(trvVars("", "E9", true), "");
  // With awards left out an unknown episode still gives a block, with empty lists and an empty
  // media type.
  EXPECT_TRUE(trvVars(" IncludeAwards=\"NO\" IncludeCast=\"YES\"", "E9", true)
                  .contains("\tvar TRV_CastEntries = new Array(0);\r\n\r\n\tvar TRV_MediaType = \"\";"));
  // Called directly, the function asks the user nothing on failure; it only leaves its message in
  // the trace.
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_TRUE(user.readTrace().contains("GetTRVHeaderVars: Type mismatch"));
}


// Runs the block and reads the entries as a skin's script would. It adds a feature with quotes, a
// closing script tag and a lone LF, and events with and without a time.
TEST(SkinTRVHeaderVars, ValuesInAScript) {
  SkinCollection c;
  fillTrvData(c);
  LoadCrewMapping();
  c.exec("INSERT INTO Features (ProfileID, Feature) VALUES ('Key_1', 'Say \"</script>\"' || char(10) || 'twice')");
  // The event without a time is expected first in the list despite its higher ID, and its
  // eventDateTime is null, so a skin has to test for that before calling a Date method.
  c.exec("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
         "(9, 'Key_1', 'Bob', 'Lost', NULL), (10, 'Key_1', 'Bob', 'Found', '2010-03-05 14:07:09')");
  HighlightHeadshots = true;
  TempUserData user;
  QString block;
  {
    // The headshot folder is redirected only while the block is built, because that is when
    // pictures are looked up. The checks afterwards work on the finished text.
    ScopedFolder heads(HeadshotFolder, user.path());
    // The picture's name joins the person's name and birth year, matching the first cast entry,
    // born 1934. The third entry has no such file, so its hasImage is false.
    ASSERT_TRUE(writeBytes(HeadshotFolder + "Brigitte Bardot(1934).jpg", "b"));
    block = trvVars(kAll);
  }
  EXPECT_FALSE(block.contains("</script>"));
  EXPECT_TRUE(block.contains(", new Date(2010,3,5,14,7,9), \"Bob\""));
  Script s(block);
  struct Case { const char* expr; const char* value; };
  // As before, some expressions prove types: the award year 1963 plus true gives 1964 only if the
  // first is a number and the second a Boolean; as strings they would read "1963true". A custom
  // crew role appears directly as creditSubtype here, unlike in HEADER_VARS, where the subtype is
  // Custom and the role has its own field.
  const Case cases[] = {
      {"TRV_CastEntries.length", "3"},
      {"TRV_CastEntries[0].name + '/' + TRV_CastEntries[0].creditedAs + '/' + TRV_CastEntries[0].birthYear", "Brigitte Bardot/Bri Bardot/1934"},
      {"TRV_CastEntries[0].hasImage + '/' + TRV_CastEntries[2].hasImage", "true/false"},
      {"TRV_CastEntries[1].name + '|' + TRV_CastEntries[1].creditedAs + '|' + TRV_CastEntries[1].birthYear", "|Main Cast|0"},
      {"TRV_CastEntries[2].voice + '/' + TRV_CastEntries[2].birthYear + '/' + TRV_CastEntries[2].creditedAs", "true/0/"},
      {"TRV_CrewEntries[0].creditType + '/' + TRV_CrewEntries[0].creditSubtype", "Direction/Director"},
      {"TRV_CrewEntries[1].creditedAs + TRV_CrewEntries[1].creditType", "Second Unit"},
      {"TRV_CrewEntries[2].creditType + '/' + TRV_CrewEntries[2].creditSubtype", "Other/Lighting Wrangler"},
      {"TRV_Awards[0].awardYear + TRV_Awards[0].hasWon", "1964"},
      {"TRV_AudioTracks[0].audioLanguage + '/' + TRV_AudioTracks[1].audioChannels", "English/Stereo"},
      {"TRV_AdditionalInfos[0].infoValue", "Line 1\r\nLine 2"},
      {"TRV_Links.length + TRV_Links[0].linkURL", "1https://example.org/title"},
      {"TRV_Events.length", "5"},
      {"TRV_Events[0].eventType + '/' + TRV_Events[0].eventDateTime", "Lost/null"},
      {"TRV_Events[1].eventDateTime.getMonth() + '/' + TRV_Events[1].eventDateTime.getHours()", "3/14"},
      {"TRV_Events[3].eventComment", "said \"wow\""},
      {"TRV_Features[4]", "Say \"</script>\"\r\ntwice"},
      {"TRV_CustomSortTitle + TRV_OriginalSortTitle", "MineMepris, Le"},
  };
  for (const Case& k : cases) EXPECT_EQ(s(k.expr), QString::fromUtf8(k.value)) << k.expr;
  // HighlightHeadshots off: no image looked for.
  HighlightHeadshots = false;
  EXPECT_TRUE(trvVars(" IncludeCast=\"yes\"").contains("new TRV_CastEntry(\"Brigitte\\u0020Bardot\", \"Camille\", false, false, "
                                                       "false, \"Bri\\u0020Bardot\", false, 1934)"));
}

TEST(SkinTRVHeaderVars, LinksReachASkinOnlyAsWebOrPageAddresses) {
  SkinCollection c;
  struct Case { const char* address; const char* given; };
  // Web addresses in either letter case and relative page paths pass unchanged. Other schemes,
  // absolute paths, network shares and addresses starting with two slashes become empty. The entry
  // with a leading space and a tab inside the scheme is there because browsers ignore both, so
  // comparing only the start of the text would not recognise it.
  const Case cases[] = {
      {"https://example.org/a?b=1", "https://example.org/a?b=1"},
      {"HTTP://x.org/", "HTTP://x.org/"},
      {"Cast.html#top", "Cast.html#top"},
      {"../Images/a.jpg", "../Images/a.jpg"},
      {"javascript:pwn()", ""},
      {" JaVa\tScript:pwn()", ""},
      {"data:text/html,<script>pwn()</script>", ""},
      {"vbscript:msgbox(1)", ""},
      {"file:///etc/passwd", ""},
      {"/etc/passwd", ""},
      {"\\\\server\\share", ""},
      {"//evil.example/x", ""},
  };
  // The address is stored as the name as well as the value, so the checks can tell that only the
  // value is emptied while the name is shown as entered.
  for (const Case& k : cases)
    c.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES ('Key_1', ?, ?, 'Link')",
           {QString::fromUtf8(k.address), QString::fromUtf8(k.address)});
  // Only links are addresses: any other info keeps its text.
  c.exec("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
         "('Key_1', 'Note', 'javascript:pwn()', 'Text')");
  Script s(trvVars(" IncludeAwards=\"no\" IncludeLinks=\"yes\" IncludeAdditionalInfo=\"yes\""));
  const int n = int(std::size(cases));
  // An address that is refused keeps its entry, so the count still equals the table's. The loop
  // needs this, since it pairs entry i with case i.
  ASSERT_EQ(s("TRV_Links.length"), QString::number(n));
  for (int i = 0; i < n; ++i) {
    const QString at = QString::number(i);
    EXPECT_EQ(s("TRV_Links[" + at + "].linkURL"), QString::fromUtf8(cases[i].given)) << cases[i].address;
    EXPECT_EQ(s("TRV_Links[" + at + "].linkName"), QString::fromUtf8(cases[i].address));
    // The additional infos contain the links too, ahead of the note, and the same rule applies to
    // their values there.
    EXPECT_EQ(s("TRV_AdditionalInfos[" + at + "].infoValue"), QString::fromUtf8(cases[i].given)) << cases[i].address;
  }
  // The note was inserted last and so sits right behind the n links. It isn't of type Link, so its
  // text stays although it looks like a script address.
  EXPECT_EQ(s("TRV_AdditionalInfos[" + QString::number(n) + "].infoValue"), "javascript:pwn()");
}

}  // namespace
