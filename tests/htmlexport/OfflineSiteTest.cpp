// The whole offline export: the site's tree and fixed files, the group lists
// (golden files), filters, the ways a run ends early, the person cross-link
// data and the command-file keyword.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

#include "HTMLExportFixture.h"
#include "core/Files.h"
#include "core/Progress.h"
#include "htmlexport/HTMLExportRun.h"
#include "htmlexport/HTMLExportSite.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "commands/CommandFile.h"
#include "skins/CollectionMarkup.h"
#include "core/LongJob.h"
#include "support/QueryWatchdog.h"
#include <QTemporaryDir>
#include <QDateTime>
#include <QMap>
#include <QScopeGuard>
#include <iostream>
#include <chrono>
#include <QElapsedTimer>
#include <functional>

namespace {

// Reports the steps and stops the run once the step named stopAt begins.
struct StepProgress : ProgressReporter {
  QStringList steps;
  QString stopAt;
  std::function<void(const QString&)> onStep;  // called as each step begins
  std::function<void()> onShow;                // called as the window shows
  void Show(const QString&, bool) override {
    if (onShow) onShow();
  }
  void AddInfo(const QString& text, const QString&) override {
    steps << text;
    if (onStep) onStep(text);
    if (!stopAt.isEmpty() && text == stopAt) ProgressAborted = true;
  }
  void AddSubInfo(const QString& text) override { steps << "  " + text; }
};

// The main window's editing menus, locked while an export runs.
struct LockingWindow : ViewMenuWindow {
  int locked = 0;
  void EnableExport(bool busy) override { locked += busy ? 1 : -1; }
};

// Ten profiles of three collection types on two media and none, a box set
// holding a box set, credits under several forms of one name, a filter.
struct SiteFixture : HTMLExportCollection {
  HTMLExportOptions options;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  StepProgress steps;
  LockingWindow menus;
  QString oldProgram = ProgramFolder;

  SiteFixture() {
    ProgramFolder = FindProgramFolder();
    setMainWindow(&menus);
    setProgress(&steps);
    skin("Plain", "<html><head><title><DP NAME=\"TITLE\"/></title></head>\r\n<body><DP NAME=\"TITLE\"/></body></html>");
    options.skin = "Plain";
    options.generateEpisodeHTML = false;
    options.generateCrosslinks = true;
    options.coverSource = HTMLExportOptions::LinkLocalFiles;
    options.colTypes = {{"Owned", true}, {"Ordered", true}, {"Wishlist", true}, {"Borrowed", false}};
    row("Key_1", "Alpha", "Owned", "DVD", 3);
    row("Key_2", "Cat & Mouse <2>", "Owned", "HD DVD", 1);
    row("Key_3", "O'Hara", "Ordered", "DVD", {});
    row("Key_4", "Box Set", "Owned", "DVD", 5);
    row("Key_5", "Inner Box", "Wishlist", "HD DVD", {});
    row("Key_6", "Deep Child", "Borrowed", {}, {});
    row("Key_7", "Sibling", "Owned", "DVD", 7);
    row("Key_8", "Zulu", "Wishlist", "HD DVD", 2);
    row("Key_9", "Nomad", "Ordered", {}, 9);
    row("Key_10", "Echo", "Owned", "DVD", 10);
    exec("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_4', 'Key_5'), ('Key_5', 'Key_6'), ('Key_4', 'Key_7')");
    exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Not Nomad', "
         "'SELECT p.ProfileID FROM Profiles p WHERE p.Title <> ''Nomad'' AND p.Title <> ''Sibling''')");
  }
  ~SiteFixture() {
    EXPECT_EQ(menus.locked, 0) << "a run left the main window locked";
    setMainWindow(&window);
    setProgress(nullptr);
    ProgramFolder = oldProgram;
    ProgressAborted = false;
  }
  void row(const QString& id, const QString& title, const QVariant& type, const QVariant& medium,
           const QVariant& colNo) {
    exec("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType, Medium, ColNo) VALUES (?, ?, ?, ?, ?, ?)",
         {id, title, title, type, medium, colNo});
  }
  void credit(const QString& id, const QString& name, int position, bool cast = true, const QString& role = "") {
    exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
         {name, role, id, position, cast ? 1 : 0});
  }
  bool run() { return CreateOfflineHTML(exportFolder(), "Plain", options); }
  QString site(const QString& name) { return ReadUTF8File(exportFolder() + name); }
  QString ansi(const QString& name) { return ReadTextFile(exportFolder() + name); }
  QStringList files(const QString& folder) {
    return QDir(exportFolder() + folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  QStringList messages() const {
    QStringList m;
    for (const PromptRequest& r : prompts.asked) m << r.text;
    return m;
  }
};

// A golden text of tests/fixtures/htmlexport; with TRV_UPDATE_GOLDEN set the
// text made now replaces it (look at the difference before committing).
QString golden(const QString& name, const QString& made) {
  const QString path = fixturePath("htmlexport/" + name);
  if (qEnvironmentVariableIsSet("TRV_UPDATE_GOLDEN")) WriteTextFile(path, made);
  return ReadTextFile(path);
}

}  // namespace

TEST(HTMLOfflineSite, AnEmptyFolderGetsTheWholeSite) {
  SiteFixture c;
  c.options.filter = "Not Nomad";
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();

  for (const char* folder : {"Images", "Profiles", "Covers", "common", "Headshots", "crosslink"})
    EXPECT_TRUE(QFileInfo(c.exportFolder() + folder).isDir()) << folder;
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "Episodes"));
  // The fixed files, unchanged: the 63 of the site and the sort arrows' blank picture.
  ASSERT_EQ(HTMLFixedFiles().size(), 64u);
  for (const HTMLFixedFile& f : HTMLFixedFiles()) {
    const QByteArray source = readBytes(HTMLProgramFolder() + f.source);
    EXPECT_FALSE(source.isEmpty()) << f.source.toStdString();
    EXPECT_EQ(readBytes(c.exportFolder() + f.target), source) << f.target.toStdString();
  }
  // The generated files: no placeholder left, the golden texts.
  const QRegularExpression placeholder("%[A-Za-z]+%");
  for (const char* name : {"list.html", "index2.html", "start.html", "iphone.html"}) {
    EXPECT_TRUE(readBytes(c.exportFolder() + name).startsWith("\xEF\xBB\xBF")) << name;
    EXPECT_FALSE(c.site(name).contains(placeholder)) << name;
  }
  for (const char* name : {"common/0.js", "common/1.js"}) {
    EXPECT_FALSE(readBytes(c.exportFolder() + name).startsWith("\xEF\xBB\xBF")) << name;
    EXPECT_FALSE(c.ansi(name).contains(placeholder)) << name;
  }
  EXPECT_EQ(c.site("list.html"), golden("list.html", c.site("list.html")));
  // The Reset link is a picture alone: the picture's text names it.
  EXPECT_TRUE(c.site("list.html").contains(
      QRegularExpression("<a [^>]*id=\"resetbutton\"[^>]*><img [^>]*alt=\"Reset\"[^>]*></a>")));
  EXPECT_EQ(c.ansi("common/0.js"), golden("0.js", c.ansi("common/0.js")));
  EXPECT_EQ(c.ansi("common/1.js"), golden("1.js", c.ansi("common/1.js")));
  EXPECT_EQ(c.site("index2.html"), golden("index2.html", c.site("index2.html")));
  EXPECT_EQ(c.site("iphone.html"), golden("iphone.html", c.site("iphone.html")));
  EXPECT_TRUE(c.site("start.html").contains(QRegularExpression("Last Update: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d<")));

  // Pages: the filter leaves out Nomad; Sibling, a box set's child outside
  // the filter, and Deep Child, of a type not exported, get theirs.
  EXPECT_EQ(c.files("Profiles"), QStringList({"1.html", "10.html", "2.html", "3.html", "4.html", "5.html", "6.html",
                                              "7.html", "8.html"}));
  // The steps the progress window shows: the cross-link data after the pages.
  EXPECT_EQ(c.steps.steps.mid(0, 2), QStringList({"Preparing HTML Export", "Copy General Files"}));
  EXPECT_TRUE(c.steps.steps.contains("  Deep Child"));
  EXPECT_GT(c.steps.steps.indexOf("Create Crosslink Files"), c.steps.steps.indexOf("  Deep Child"));
  EXPECT_EQ(c.steps.steps.last(), "Generate list");
}

TEST(HTMLOfflineSite, GroupsFollowTheTypeListOrTheDatabasesMedia) {
  SiteFixture c;
  c.options.colTypes = {{"Wishlist", true}, {"Owned", true}, {"Ordered", false}};
  ASSERT_TRUE(c.run());
  const QString byType = c.site("list.html");
  EXPECT_TRUE(byType.contains("<li onclick='changetab(0)'>Wishlist</li><li onclick='changetab(1)'>Owned</li></ul>"));
  EXPECT_FALSE(byType.contains("O&#39;Hara"));  // Ordered is not exported

  c.options.useCollectionType = false;
  c.options.colTypes = {{"Owned", true}, {"Ordered", true}, {"Wishlist", true}};
  ASSERT_TRUE(c.run());
  const QString list = c.site("list.html");
  // Media in the database's order, NULL first; "HD DVD" keeps its case only in the panel's id.
  EXPECT_TRUE(list.contains("<li onclick='changetab(0)'>Unsorted</li><li onclick='changetab(1)'>DVD</li>"
                            "<li onclick='changetab(2)'>HD DVD</li>"));
  EXPECT_TRUE(list.contains("<table id='hddvdlist' style='display: none;'>"));
  EXPECT_TRUE(c.ansi("common/1.js").contains("hddvd = new SortableTable(document.getElementById('hddvdlist')"));
  const QString small = c.site("iphone.html");
  EXPECT_TRUE(small.contains("<li><a href='#HDDVD'>HD DVD</a></li>"));
  EXPECT_TRUE(small.contains("<ul id='HDDVD' title='HD DVD'>"));
  // Profiles without a medium: a panel that the menu reaches.
  EXPECT_TRUE(small.contains("<li><a href='#Unsorted'>Unsorted</a></li>"));
  EXPECT_TRUE(small.contains("<ul id='Unsorted' title='Unsorted'>\r\n<li><a href='./Profiles/9.html'>Nomad</a></li>"));
  EXPECT_TRUE(list.contains("<table id='unsortedlist'"));
}

TEST(HTMLOfflineSite, GroupIdentifiersStayUniqueAndClearOfTheScriptsNames) {
  HTMLCollectionLists lists(true, {{"Blu-ray", "Blu-ray"}, {"Bluray", "Bluray"}, {"location", "location"}, {"", ""}});
  ASSERT_EQ(lists.groups().size(), 4u);
  EXPECT_EQ(lists.groups()[0].id, "bluray");
  EXPECT_EQ(lists.groups()[1].id, "bluray_2");
  EXPECT_EQ(lists.groups()[2].id, "location_2");
  EXPECT_EQ(lists.groups()[3].id, "unsorted");
  EXPECT_EQ(lists.groups()[3].panel, "Unsorted");
}

TEST(HTMLOfflineSite, FiltersDecideThePagesAndBadOnesEndTheRun) {
  struct Case {
    const char* sql;
    bool completes;
    QStringList pages;
  };
  const Case cases[] = {
      {"SELECT ProfileID FROM Profiles WHERE Title = 'nobody'", true, {}},
      {"SELECT Title FROM Profiles", false, {}},
      {"DELETE FROM Profiles", false, {}},
      {"SELECT ProfileID FROM Profiles WHERE ProfileID = 'Key_4'", true,
       {"4.html", "5.html", "6.html", "7.html"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sql);
    SiteFixture c;
    c.exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('F', ?)", {QString(k.sql)});
    c.options.filter = "F";
    EXPECT_EQ(c.run(), k.completes);
    EXPECT_EQ(c.files("Profiles"), k.pages);
    EXPECT_EQ(QFileInfo::exists(c.exportFolder() + "list.html"), k.completes);
    EXPECT_EQ(c.messages(), k.completes ? QStringList() : QStringList{"Error in Filter"});
    EXPECT_EQ(c.stored("HTML_Filter"), "<none>");
    Recordset n = CurrentDatabase->openRecordset("SELECT COUNT(*) AS n FROM Profiles");
    EXPECT_EQ(n.integer("n"), 10);
    if (k.completes) {
      // The groups and their empty tables are still there.
      EXPECT_TRUE(c.site("list.html").contains("<table id='orderedlist' style='display: none;'>"));
    }
  }
}

TEST(HTMLOfflineSite, AFilterThatNeverEndsStopsOnStopExitAndSwitch) {
  // Stop sets the stop of the progress window; Exit and Switch Database stop every running job.
  for (const bool allJobs : {false, true}) {
    SCOPED_TRACE(allJobs ? "Exit or Switch Database" : "Stop");
    SiteFixture c;
    c.exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Endless', 'WITH RECURSIVE n(i) AS (SELECT 1 UNION "
           "ALL SELECT i + 1 FROM n) SELECT p.ProfileID FROM Profiles p, n WHERE n.i < 0')");
    c.options.filter = "Endless";
    bool shown = false;
    c.steps.onShow = [&] {
      shown = true;
      if (allJobs) StopLongJobs();
      else ProgressAborted = true;
    };
    QElapsedTimer timer;
    timer.start();
    {
      QueryWatchdog watchdog(CurrentDatabase->handle(), std::chrono::seconds(30));
      EXPECT_FALSE(c.run());
    }
    EXPECT_LT(timer.elapsed(), 20'000);
    EXPECT_TRUE(shown);
    // Nothing was exported, and nothing is asked of the user after the stop.
    EXPECT_EQ(c.files("Profiles"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "list.html"));
    EXPECT_EQ(c.messages(), QStringList());
    EXPECT_FALSE(LongJobRunning());
  }
}

TEST(HTMLOfflineSite, RunsEndingEarlyLeaveTheFolderAsItWas) {
  {
    SiteFixture c;
    EXPECT_FALSE(CreateOfflineHTML(c.exportFolder(), "Gone", c.options));
    EXPECT_EQ(c.messages(), QStringList{"Skin Gone does not exist!"});
    EXPECT_TRUE(QDir(c.exportFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  }
  {
    SiteFixture c;
    c.options.generateEpisodeHTML = true;
    c.skin("Episodes", "<DP NAME=\"EPISODES\"/>");
    EXPECT_FALSE(CreateOfflineHTML(c.exportFolder(), "Episodes", c.options));
    EXPECT_EQ(c.messages(), QStringList{"No episode skin given!"});
  }
  {
    // Stopped while the cross-links are made (after the pages): no lists, and
    // an earlier export's cross-link data is kept whole. A whole run then
    // replaces it: of the old files only the lower-case ".js" ones go.
    SiteFixture c;
    c.credit("Key_1", "Ann Lee", 1);
    QDir().mkpath(c.exportFolder() + "crosslink/sub.js");
    for (const char* name : {"a.js", "b.JS", "c.txt"}) writeBytes(c.exportFolder() + "crosslink/" + name, "old");
    c.steps.stopAt = "Create Crosslink Files";
    EXPECT_FALSE(c.run());
    EXPECT_EQ(c.files("crosslink"), QStringList({"a.js", "b.JS", "c.txt"}));
    EXPECT_EQ(readBytes(c.exportFolder() + "crosslink/a.js"), "old");
    EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "list.html"));
    EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "start.html"));

    c.steps.stopAt.clear();
    ProgressAborted = false;
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.files("crosslink"), QStringList({"b.JS", "c.txt", "people-an.js"}));
    EXPECT_TRUE(QFileInfo(c.exportFolder() + "crosslink/sub.js").isDir());
  }
}

namespace {

// The pages the site's cross-link data names, as paths below the site, read
// as the site's script reads them: a profile's page name, or "Episodes/" and
// an episode's.
QStringList crosslinkPages(const QString& site) {
  QStringList pages;
  static const QRegularExpression entries("'[^']*':\\[([^\\]]*)\\]"), refs("\"([^\"]*)\"");
  for (const QString& file : QDir(site + "crosslink").entryList({"*.js"}, QDir::Files)) {
    const QString text = ReadUTF8File(site + "crosslink/" + file);
    const QString data = text.section("}], {", 0, 0);
    for (auto e = entries.globalMatch(data); e.hasNext();)
      for (auto r = refs.globalMatch(e.next().captured(1)); r.hasNext();) {
        const QString ref = r.next().captured(1);
        pages << (ref.startsWith("Episodes/") ? ref : "Profiles/" + ref) + ".html";
      }
  }
  return pages;
}

}  // namespace

TEST(HTMLOfflineSite, CrossLinksListEveryPersonOnceUnderTheKeyThePagesUse) {
  SiteFixture c;
  c.exec("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES ('Bob Smith', 'Robert Smith', 0)");
  c.credit("Key_1", "Bob Smith", 1);
  c.credit("Key_2", "Robert Smith", 1);
  c.credit("Key_3", "Ann Lee", 1);
  c.credit("Key_8", "ann lee", 1);
  c.credit("Key_9", "O'Brien", 1);          // Nomad: outside the filter
  c.credit("Key_10", "Dan Dir", 1);
  c.credit("Key_10", "Dan Dir", 2, false, "Director");
  c.credit("Key_10", "Group", 3, true, "[DivGroup]");
  c.options.filter = "Not Nomad";
  ASSERT_TRUE(c.run());
  // O'Brien is credited on Nomad only, which has no page: no entry, no file.
  EXPECT_EQ(c.files("crosslink"), QStringList({"people-an.js", "people-da.js", "people-ro.js"}));
  // Each file names its pages' titles as the list shows them.
  EXPECT_EQ(c.site("crosslink/people-ro.js"),
            "TRV_crosslinkData([{'robert_smith':[\"1\", \"2\"]}], {\"1\":\"Alpha\", \"2\":\"Cat & Mouse \\x3C2>\"});");
  EXPECT_EQ(c.site("crosslink/people-an.js"),
            "TRV_crosslinkData([{'ann_lee':[\"3\", \"8\"]}], {\"3\":\"O\\'Hara\", \"8\":\"Zulu\"});");
  EXPECT_EQ(c.site("crosslink/people-da.js"), "TRV_crosslinkData([{'dan_dir':[\"10\", \"10\"]}], {\"10\":\"Echo\"});");
  EXPECT_TRUE(readBytes(c.exportFolder() + "crosslink/people-ro.js").startsWith("\xEF\xBB\xBF"));

  // A narrower filter on the same site: the data names only the pages of
  // this run, every one of them there, and the file of people left without
  // a page goes with the pages.
  c.exec("INSERT INTO SQLQueries (Name, SQLStatement) VALUES ('Alpha and Echo', "
         "'SELECT p.ProfileID FROM Profiles p WHERE p.Title IN (''Alpha'', ''Echo'')')");
  c.options.filter = "Alpha and Echo";
  ASSERT_TRUE(c.run());
  EXPECT_EQ(c.files("crosslink"), QStringList({"people-da.js", "people-ro.js"}));
  EXPECT_EQ(c.site("crosslink/people-ro.js"), "TRV_crosslinkData([{'robert_smith':[\"1\"]}], {\"1\":\"Alpha\"});");
  const QStringList named = crosslinkPages(c.exportFolder());
  EXPECT_EQ(named, QStringList({"Profiles/10.html", "Profiles/10.html", "Profiles/1.html"}));
  for (const QString& page : named) EXPECT_TRUE(QFileInfo(c.exportFolder() + page).isFile()) << page.toStdString();

  // Off: a second run leaves no data file behind.
  c.options.generateCrosslinks = false;
  ASSERT_TRUE(c.run());
  EXPECT_TRUE(c.files("crosslink").isEmpty());
}

// A person credited on an episode page has an entry too, with the episodes
// (after the titles), while the episode pages are written.
TEST(HTMLOfflineSite, PeopleOfEpisodePagesHaveTheirEntry) {
  SiteFixture c;
  c.skin("Plain", "<html><DP NAME=\"TITLE\"/> <DP NAME=\"CAST\"/> <TRV NAME=\"EPISODES\"/></html>");
  c.options.generateEpisodeHTML = true;
  c.options.skinEpisode = "Plain";
  c.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Serie', 'Show')");
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES "
         "('E2', '2', 'Second', '1', 'S1'), ('E1', '1', 'Pilot', '1', 'S1'), ('E3', '10', 'Tenth', '1', 'S1')");
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1'), ('Key_1', 'E2'), "
         "('Key_1', 'E3')");
  const auto episodeCredit = [&](const char* episode, const char* name, int position) {
    c.exec("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, IsCast, BirthYear) VALUES (?, '', ?, ?, 1, 0)",
           {name, position, episode});
  };
  episodeCredit("E3", "Guest Star", 1);
  episodeCredit("E1", "Guest Star", 1);
  episodeCredit("E2", "Ann Lee", 1);
  c.credit("Key_1", "Ann Lee", 1);
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  EXPECT_EQ(c.site("crosslink/people-gu.js"),
            "TRV_crosslinkData([{'guest_star':[\"Episodes/E1\", \"Episodes/E3\"]}], "
            "{\"Episodes/E1\":\"Show: Pilot\", \"Episodes/E3\":\"Show: Tenth\"});");
  EXPECT_EQ(c.site("crosslink/people-an.js"),
            "TRV_crosslinkData([{'ann_lee':[\"1\", \"Episodes/E2\"]}], {\"1\":\"Alpha\", \"Episodes/E2\":\"Show: Second\"});");
  // The episode page links the person under that key.
  EXPECT_TRUE(c.site("Episodes/E1.html").contains("displayCrossLink('person-guest_star')"));
  for (const QString& page : crosslinkPages(c.exportFolder()))
    EXPECT_TRUE(QFileInfo(c.exportFolder() + page).isFile()) << page.toStdString();

  // Without episode pages no episode is named.
  c.options.generateEpisodeHTML = false;
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  EXPECT_EQ(c.files("crosslink"), QStringList({"people-an.js"}));
  EXPECT_EQ(c.site("crosslink/people-an.js"), "TRV_crosslinkData([{'ann_lee':[\"1\"]}], {\"1\":\"Alpha\"});");
}

// The list beside the pages shows a person's titles in the order the data
// file gives them: the lists' title order (by sort title), not the order in
// which the credits were stored.
TEST(HTMLOfflineSite, APersonsTitlesComeInTheListsTitleOrder) {
  SiteFixture c;
  c.exec("UPDATE Profiles SET SortTitle = 'Aardvark' WHERE ProfileID = 'Key_2'");
  c.exec("UPDATE Profiles SET SortTitle = '' WHERE ProfileID = 'Key_10'");  // "Echo" by its title
  for (const char* id : {"Key_8", "Key_1", "Key_10", "Key_2"}) c.credit(id, "Ann Lee", 1);
  c.credit("Key_1", "Ann Lee", 2, false, "Director");
  c.credit("Key_8", "Ann Lee", 3, false, "Writer");
  ASSERT_TRUE(c.run());
  EXPECT_TRUE(c.site("crosslink/people-an.js")
                  .startsWith("TRV_crosslinkData([{'ann_lee':[\"2\", \"1\", \"1\", \"10\", \"8\", \"8\"]}]"))
      << c.site("crosslink/people-an.js").toStdString();
}

TEST(HTMLOfflineSite, ValuesAreEscapedInTheLists) {
  SiteFixture c;
  c.exec("UPDATE Profiles SET ColNo = '<b>' WHERE ProfileID = 'Key_3'");
  ASSERT_TRUE(c.run());
  const QString list = c.site("list.html");
  EXPECT_TRUE(list.contains(">Cat &amp; Mouse &lt;2&gt;</a>"));
  EXPECT_TRUE(list.contains(">O&#39;Hara</a></td><td>&lt;b&gt;</td><td class='hide'>o&#39;hara</td>"));
  EXPECT_FALSE(list.contains("<b>"));
  EXPECT_TRUE(c.site("iphone.html").contains("<a href='./Profiles/3.html'>O&#39;Hara</a>"));
}

TEST(HTMLOfflineSite, TheCommandFileKeywordUsesTheSavedOptionsAndTheCurrentSkin) {
  SiteFixture c;
  CurrentSkin = "Plain";
  c.store("HTML_GenerateEpisodeHTML", "0");
  c.store("HTML_ExcludedColTypes", "Ordered|Wishlist|Borrowed");
  EXPECT_TRUE(CreateHTMLCollectionCommand(c.exportFolder()));
  EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();
  EXPECT_TRUE(c.site("list.html").contains("<table id='ownedlist'"));
  EXPECT_FALSE(c.site("list.html").contains("orderedlist"));

  auto db = std::move(CurrentDatabase);
  QFile::remove(c.exportFolder() + "list.html");
  EXPECT_FALSE(CreateHTMLCollectionCommand(c.exportFolder()));
  CurrentDatabase = std::move(db);
  EXPECT_EQ(c.messages(), QStringList{"No open database!"});
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "list.html"));
}

TEST(HTMLOfflineSite, FilesThatCannotBeWrittenAreReportedOnceAndTheRestStillWritten) {
  struct Case {
    const char* name;
    QStringList blocked;  // files whose places are taken by folders
    QString says;
  };
  const Case cases[] = {
      {"a fixed file and a list", {"index.html", "list.html"},
       "Cannot write 2 files in the folder %1:\r\nindex.html\r\nlist.html"},
      {"one file", {"start.html"}, "Cannot write 1 file in the folder %1:\r\nstart.html"},
      {"more than the message names",
       {"Images/reset.png", "Images/boxchild.png", "Images/twisty-open.png", "common/0.css", "common/B.png",
        "common/S.png", "list.html", "Profiles/2.html"},
       "Cannot write 8 files in the folder %1:\r\nProfiles/2.html\r\ncommon/0.css\r\nImages/reset.png\r\n"
       "Images/twisty-open.png\r\nImages/boxchild.png\r\nand 3 more (the trace log lists them all)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SiteFixture c;
    for (const QString& file : k.blocked) QDir().mkpath(c.exportFolder() + file);
    EXPECT_FALSE(c.run()) << "a run that could not write its files counts as failed";
    ASSERT_EQ(c.messages().size(), 1) << c.messages().join("\n").toStdString();
    EXPECT_EQ(c.messages()[0], k.says.arg(c.exportFolder()));
    // The rest is written, and the trace log names every file.
    EXPECT_TRUE(QFileInfo::exists(c.exportFolder() + ".htaccess"));
    for (const char* name : {"common/0.js", "common/1.js", "index2.html", "iphone.html", "Profiles/1.html"})
      EXPECT_TRUE(QFileInfo(c.exportFolder() + name).isFile() || k.blocked.contains(name)) << name;
    const QString trace = c.user.readTrace();
    for (const QString& file : k.blocked) EXPECT_TRUE(trace.contains(c.exportFolder() + file)) << file.toStdString();
  }
  {
    // A folder of the site that cannot be made ends the run before any page.
    SiteFixture c;
    writeBytes(c.exportFolder() + "crosslink", "a file");
    EXPECT_FALSE(c.run());
    ASSERT_EQ(c.messages().size(), 1);
    EXPECT_TRUE(c.messages()[0].endsWith("\r\n" + c.exportFolder() + "crosslink")) << c.messages()[0].toStdString();
    EXPECT_TRUE(c.files("Profiles").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "index.html"));
  }
}

namespace {

// Every file below folder (links too) with its bytes and its time of change.
struct SiteFileState {
  QByteArray bytes;
  QDateTime modified;
  bool operator==(const SiteFileState&) const = default;
};
QMap<QString, SiteFileState> siteFiles(const QString& folder) {
  QMap<QString, SiteFileState> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.insert(path.mid(folder.size()), {readBytes(path), QFileInfo(path).lastModified()});
  }
  return files;
}

// Sets every file's time of change back a year, so that a file written again
// shows, however quickly it comes.
void ageSite(const QString& folder) {
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  const QDateTime past = QDateTime::currentDateTime().addYears(-1);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(past, QFileDevice::FileModificationTime))
        << f.fileName().toStdString();
  }
}

}  // namespace

TEST(HTMLOfflineSite, AnUnchangedSecondRunWritesNoFile) {
  SiteFixture c;
  c.credit("Key_1", "Ann Lee", 1);
  c.credit("Key_2", "Bob Smith", 1);
  // A skin with a picture folder (two pictures of it named like the site's
  // own), covers copied, episode pages.
  c.skin("Plain", "<html><head><title><DP NAME=\"TITLE\"/></title></head><body><DP NAME=\"TITLE\"/>"
                  "<TRV NAME=\"EPISODES\"/></body></html>");
  QDir().mkpath(c.skinFolder("Plain") + "Images");
  writeBytes(c.skinFolder("Plain") + "Images/logo.png", "logo");
  writeBytes(c.skinFolder("Plain") + "Images/blank.png", "the skin's blank");
  writeBytes(c.skinFolder("Plain") + "Images/twisty-open.png", "the skin's twisty");
  writeBytes(CoverFolder + "1f.jpg", "cover");
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES ('E1', '01', 'Pilot', '1', 'S1')");
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1')");
  c.options.generateEpisodeHTML = true;
  c.options.skinEpisode = "Plain";
  c.options.coverSource = HTMLExportOptions::CopyLocalCovers;
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  // The skin's pictures are not replaced by the site's.
  EXPECT_EQ(readBytes(c.exportFolder() + "Images/blank.png"), "the skin's blank");
  EXPECT_EQ(readBytes(c.exportFolder() + "Images/twisty-open.png"), "the skin's twisty");
  EXPECT_EQ(readBytes(c.exportFolder() + "Images/reset.png"), readBytes(HTMLProgramFolder() + "images/reset.png"));
  // As if the first run had been long ago.
  const QString start = c.site("start.html");
  const QRegularExpression time("Last Update: [-0-9: ]+<");
  ASSERT_TRUE(start.contains(time));
  WriteUTF8File(QString(start).replace(time, "Last Update: 2001-02-03 04:05<"), c.exportFolder() + "start.html");
  ageSite(c.exportFolder());
  const QMap<QString, SiteFileState> before = siteFiles(c.exportFolder());
  for (const char* file : {"index.html", ".htaccess", "list.html", "start.html", "common/0.js", "common/1.js",
                           "Images/blank.png", "Images/logo.png", "common/B0.png", "Covers/1f.jpg",
                           "Profiles/1.html", "Episodes/E1.html", "crosslink/people-an.js"})
    ASSERT_TRUE(before.contains(file)) << file;

  // Some minutes later, nothing changed: no file is written, not even the
  // start page's time.
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  const QMap<QString, SiteFileState> after = siteFiles(c.exportFolder());
  EXPECT_EQ(after.keys(), before.keys());
  for (auto it = before.constBegin(); it != before.constEnd(); ++it)
    EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " was written again";
  EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();
  EXPECT_TRUE(c.site("start.html").contains("Last Update: 2001-02-03 04:05<"));

  // One title changed: its page, the list, the cross-link file that names it
  // and the start page's time change, and nothing else.
  c.exec("UPDATE Profiles SET Title = 'Alpha Two' WHERE ProfileID = 'Key_1'");
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  QStringList changed;
  const QMap<QString, SiteFileState> third = siteFiles(c.exportFolder());
  for (auto it = third.constBegin(); it != third.constEnd(); ++it)
    if (!(before.value(it.key()) == it.value())) changed << it.key();
  EXPECT_EQ(changed, QStringList({"Profiles/1.html", "crosslink/people-an.js", "iphone.html", "list.html",
                                  "start.html"}));
}

// Without the right to write, an unchanged site is exported again all the
// same (as a user who is not root, whom nothing stops).
TEST(HTMLOfflineSite, AnUnchangedSiteIsExportedAgainIntoAReadOnlyFolder) {
  SiteFixture c;
  c.credit("Key_1", "Ann Lee", 1);
  ASSERT_TRUE(c.run());
  QStringList folders{c.exportFolder()};
  QDirIterator it(c.exportFolder(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) folders << it.next();
  const auto setWritable = [&](bool writable) {
    const auto write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    for (const QString& folder : folders) {
      const QFile::Permissions p = QFile::permissions(folder);
      QFile::setPermissions(folder, writable ? p | QFile::WriteOwner | QFile::WriteUser : p & ~write);
    }
  };
  // The program's html folder as a copy in the user's folder: the checkout
  // may lie in a folder that another user cannot enter.
  const QString program = c.user.path() + "program/";
  const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  const auto enterable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
  for (QDirIterator files(HTMLProgramFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       files.hasNext();) {
    const QString source = files.next();
    const QString target = program + "html/" + source.mid(HTMLProgramFolder().size());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    QFile::setPermissions(target, readable);
  }
  for (QDirIterator dirs(program, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); dirs.hasNext();)
    QFile::setPermissions(dirs.next(), enterable);
  QFile::setPermissions(program, enterable);
  ASSERT_TRUE(QFileInfo::exists(program + "html/index.html"));
  ProgramFolder = program;  // the fixture sets it back
  // The user's folder (skins, covers, the copy) and the folders above it
  // open to another user for reading.
  for (QString dir = QDir::cleanPath(c.user.path()); dir.startsWith(QDir::tempPath() + "/");
       dir = QFileInfo(dir).absolutePath())
    QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ReadOther | QFile::ExeOther);
  setWritable(false);
  const int code = RunUnprivileged([&] {
    if (writeBytes(c.exportFolder() + "Profiles/new.html", "x")) return 1;  // the folder is not read-only
    const bool ran = c.run();
    for (const QString& message : c.messages()) std::cerr << message.toStdString() << "\n";
    return !ran ? 2 : !c.messages().isEmpty() ? 3 : 0;
  });
  setWritable(true);
  EXPECT_EQ(code, 0);
}

namespace {

// Every file below folder (links and folders too) with what it holds: a
// file's bytes and permissions, a link's target, a folder's mark.
QMap<QString, QString> treeOf(const QString& folder) {
  QMap<QString, QString> tree;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    QString state;
    if (info.isSymLink()) state = "link to " + info.symLinkTarget();
    else if (info.isDir()) state = "folder";
    else state = QString::fromLatin1(readBytes(path).toHex()) + " " + QString::number(int(info.permissions()), 16);
    tree.insert(path.mid(folder.size()), state);
  }
  return tree;
}

}  // namespace

// The export removes only what it wrote itself into the folder in an earlier
// run (pages, their covers and headshots, cross-link data) and no longer
// writes; the user's own files stay, whatever their form or name.
TEST(HTMLOfflineSite, AnExportRemovesOnlyFilesItWroteItself) {
  SiteFixture c;
  const QString oldHeadshots = HeadshotFolder;
  const auto restore = qScopeGuard([&] { HeadshotFolder = oldHeadshots; });
  HeadshotFolder = c.user.path() + "Headshots/";
  QDir().mkpath(HeadshotFolder);
  for (const char* name : {"Ann Lee", "Zed Zorn", "Otto Nomad"})
    writeBytes(HeadshotFolder + name + ".jpg", QByteArray("face of ") + name);
  c.skin("Plain", "<html><head><title><DP NAME=\"TITLE\"/></title></head><body><DP NAME=\"TITLE\"/>"
                  "<DP NAME=\"CAST\" ShowHeadshot=\"YES\"/><TRV NAME=\"EPISODES\"/></body></html>");
  c.options.generateEpisodeHTML = true;
  c.options.skinEpisode = "Plain";
  c.options.coverSource = HTMLExportOptions::CopyLocalCovers;
  for (const char* page : {"1", "8", "9"}) writeBytes(CoverFolder + page + "f.jpg", QByteArray("cover ") + page);
  c.credit("Key_1", "Ann Lee", 1);
  c.credit("Key_8", "Zed Zorn", 1);
  c.credit("Key_9", "Otto Nomad", 1);
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES "
         "('E8', '01', 'Eight', '1', 'S1'), ('E9', '02', 'Nine', '1', 'S1')");
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_8', 'E8'), ('Key_9', 'E9')");
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  // What the run wrote for Zulu (8) and Nomad (9), and for Alpha, which stays.
  const QStringList ofZulu = {"Profiles/8.html", "Episodes/E8.html", "Covers/8f.jpg", "Headshots/Zed Zorn.jpg",
                              "crosslink/people-ze.js"};
  const QStringList ofNomad = {"Profiles/9.html", "Episodes/E9.html", "Covers/9f.jpg", "Headshots/Otto Nomad.jpg",
                               "crosslink/people-ot.js"};
  const QStringList ofAlpha = {"Profiles/1.html", "Covers/1f.jpg", "Headshots/Ann Lee.jpg", "crosslink/people-an.js"};
  for (const QString& file : ofZulu + ofNomad + ofAlpha)
    ASSERT_TRUE(QFileInfo(c.exportFolder() + file).isFile()) << file.toStdString();

  // The user's own files beside them: pages in all but origin (with a
  // byte-order mark, names the export could make), other names and forms, a
  // read-only file, a link, folders.
  const QByteArray mark = "\xEF\xBB\xBF";
  const std::vector<std::pair<QString, QByteArray>> mine = {
      {"Profiles/my-notes.html", mark + "<html>notes</html>"},
      {"Profiles/A1.HTML.html", mark + "<html>a1</html>"},
      {"Profiles/11.html", mark + "<html>like a page</html>"},
      {"Profiles/plain.html", "<html>no mark</html>"},
      {"Profiles/old.HTML", mark + "<html>old</html>"},
      {"Profiles/read-only.html", mark + "<html>read-only</html>"},
      {"Profiles/sub/inner.html", mark + "<html>inner</html>"},
      {"Episodes/mylist.html", mark + "<html>my episodes</html>"},
      {"Episodes/E77.html", mark + "<html>like an episode</html>"},
      {"crosslink/people-zz.js", mark + "TRV_crosslinkData([{}], {});"},
      {"crosslink/mine.js", "var mine;"},
      {"Covers/77f.jpg", "my cover"},
      {"Headshots/Someone.jpg", "my face"},
      {"notes.html", mark + "<html>beside the site</html>"},
      {"mine.js", "var mine;"},
  };
  for (const auto& [file, bytes] : mine) {
    QDir().mkpath(QFileInfo(c.exportFolder() + file).absolutePath());
    ASSERT_TRUE(writeBytes(c.exportFolder() + file, bytes)) << file.toStdString();
  }
  QFile::setPermissions(c.exportFolder() + "Profiles/read-only.html", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  writeBytes(c.user.path() + "outside.html", mark + "<html>outside</html>");
  QFile::link(c.user.path() + "outside.html", c.exportFolder() + "Profiles/link.html");
  QFile::link(c.user.path() + "outside.html", c.exportFolder() + "crosslink/link.js");
  QDir().mkpath(c.exportFolder() + "Profiles/12.html");
  QStringList ownPaths = {"Profiles/link.html", "crosslink/link.js", "Profiles/12.html", "Profiles/sub"};
  for (const auto& entry : mine) ownPaths << entry.first;
  const QMap<QString, QString> before = treeOf(c.exportFolder());
  const auto usersUnchanged = [&] {
    const QMap<QString, QString> now = treeOf(c.exportFolder());
    for (const QString& path : ownPaths) {
      ASSERT_TRUE(before.contains(path)) << path.toStdString();
      EXPECT_EQ(now.value(path, "gone"), before.value(path)) << path.toStdString();
    }
    EXPECT_EQ(readBytes(c.user.path() + "outside.html"), mark + "<html>outside</html>");
  };

  // Two more runs, each with fewer titles.
  const auto gone = [&](const QStringList& files) {
    for (const QString& file : files) EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + file)) << file.toStdString();
  };
  const auto there = [&](const QStringList& files) {
    for (const QString& file : files) EXPECT_TRUE(QFileInfo(c.exportFolder() + file).isFile()) << file.toStdString();
  };
  c.exec("DELETE FROM Profiles WHERE ProfileID = 'Key_8'");
  c.exec("DELETE FROM CastCrew WHERE ProfileID = 'Key_8'");
  c.steps.steps.clear();
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  usersUnchanged();
  gone(ofZulu);
  there(ofNomad + ofAlpha);
  EXPECT_TRUE(c.steps.steps.contains("Old files removed: 5")) << c.steps.steps.join("|").toStdString();

  c.exec("DELETE FROM Profiles WHERE ProfileID = 'Key_9'");
  c.exec("DELETE FROM CastCrew WHERE ProfileID = 'Key_9'");
  c.steps.steps.clear();
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  usersUnchanged();
  gone(ofNomad);
  there(ofAlpha);
  EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();
  QFile::setPermissions(c.exportFolder() + "Profiles/read-only.html", QFile::ReadOwner | QFile::WriteOwner);
}

// Old files go only at the end of a whole run, and only those an earlier
// run's list names: a site without that list (made before it was kept, or by
// another program) loses none of its pages, only the cross-link data files.
TEST(HTMLOfflineSite, OldFilesGoOnlyAtTheEndOfAWholeRunThatKnowsThem) {
  struct Case {
    const char* name;
    std::function<void(SiteFixture&)> arrange;  // before the second run
    bool completes;
    bool removesPages;
    bool removesData;
  };
  const Case cases[] = {
      {"a whole run", [](SiteFixture&) {}, true, true, true},
      {"a run that could not write a file",
       [](SiteFixture& c) {
         QFile::remove(c.exportFolder() + "start.html");
         QDir().mkpath(c.exportFolder() + "start.html");
       },
       false, false, false},
      {"a stopped run", [](SiteFixture& c) { c.steps.stopAt = "Generate list"; }, false, false, false},
      {"a site without the list of written files",
       [](SiteFixture& c) { ASSERT_TRUE(QFile::remove(c.exportFolder() + ".trovalan-files")); }, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SiteFixture c;
    c.credit("Key_8", "Ann Lee", 1);
    c.credit("Key_10", "Zed Zorn", 1);
    ASSERT_TRUE(c.run());
    for (const char* file : {"Profiles/8.html", "Profiles/10.html", "crosslink/people-an.js", "crosslink/people-ze.js"})
      ASSERT_TRUE(QFileInfo::exists(c.exportFolder() + file)) << file;

    // Fewer profiles: Zulu and Echo are gone from the collection.
    c.exec("DELETE FROM CastCrew");
    c.exec("DELETE FROM Profiles WHERE ProfileID IN ('Key_8', 'Key_10')");
    c.steps.steps.clear();
    k.arrange(c);
    EXPECT_EQ(c.run(), k.completes);
    for (const char* file : {"Profiles/8.html", "Profiles/10.html"})
      EXPECT_EQ(QFileInfo::exists(c.exportFolder() + file), !k.removesPages) << file;
    for (const char* file : {"crosslink/people-an.js", "crosslink/people-ze.js"})
      EXPECT_EQ(QFileInfo::exists(c.exportFolder() + file), !k.removesData) << file;
    EXPECT_EQ(c.steps.steps.contains("Old files removed: 4"), k.removesPages) << c.steps.steps.join("|").toStdString();
    EXPECT_EQ(c.files("Profiles").filter(QRegularExpression("^\\d+\\.html$")),
              k.removesPages ? QStringList({"1.html", "2.html", "3.html", "4.html", "5.html", "6.html", "7.html",
                                            "9.html"})
                             : QStringList({"1.html", "10.html", "2.html", "3.html", "4.html", "5.html", "6.html",
                                            "7.html", "8.html", "9.html"}));
  }
}

// The list of written files lies in the site, where anyone may change it: an
// entry removes nothing but a plain file directly in one of the folders the
// export writes files into, and a file of that name that is not the list of
// this program is no list at all.
TEST(HTMLOfflineSite, AListNamingOtherFilesRemovesNoneOfThem) {
  SiteFixture c;
  ASSERT_TRUE(c.run());
  const QString list = c.exportFolder() + ".trovalan-files";
  const QByteArray head = readBytes(list).split('\n').first();
  ASSERT_TRUE(head.startsWith("Trovalan site files")) << head.toStdString();
  // Files outside those folders, or not plain files in them.
  QDir().mkpath(c.exportFolder() + "Profiles/sub");
  QDir().mkpath(c.exportFolder() + "Profiles/folder.html");
  const QStringList others = {"../outside.txt", "index.html", "Images/reset.png", "Profiles/sub/x.html",
                              "common/0.css", "profiles/../index2.html"};
  writeBytes(c.user.path() + "outside.txt", "outside");
  writeBytes(c.exportFolder() + "Profiles/sub/x.html", "mine");
  QFile::link(c.user.path() + "outside.txt", c.exportFolder() + "Covers/link.jpg");
  QByteArray entries;
  for (const QString& path : others) entries += path.toUtf8() + '\n';
  entries += QByteArray("/") + QDir::cleanPath(c.user.path() + "outside.txt").toUtf8() + '\n';
  entries += "Profiles/%2E%2E/index.html\nProfiles/sub%2Fx.html\nProfiles/folder.html\nCovers/link.jpg\n"
             "Profiles/%2E%2E\nProfiles/\n";
  struct Case {
    const char* name;
    QByteArray list;
    bool removesPages;  // the pages the list names, which the run does not write
  };
  const Case cases[] = {
      {"entries naming other files", head + '\n' + entries + "Profiles/8.html\n", true},
      {"a file of another program", "Site files\nProfiles/8.html\n" + entries, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(c.run());
    ASSERT_TRUE(QFileInfo::exists(c.exportFolder() + "Profiles/8.html"));
    writeBytes(list, k.list);
    c.exec("UPDATE Profiles SET ColType = 'Borrowed' WHERE ProfileID = 'Key_8'");  // no longer exported
    EXPECT_TRUE(c.run()) << c.messages().join("\n").toStdString();
    c.exec("UPDATE Profiles SET ColType = 'Wishlist' WHERE ProfileID = 'Key_8'");
    EXPECT_EQ(QFileInfo::exists(c.exportFolder() + "Profiles/8.html"), !k.removesPages);
    EXPECT_EQ(readBytes(c.user.path() + "outside.txt"), "outside");
    EXPECT_EQ(readBytes(c.exportFolder() + "Profiles/sub/x.html"), "mine");
    EXPECT_TRUE(QFileInfo(c.exportFolder() + "Covers/link.jpg").isSymLink());
    EXPECT_TRUE(QFileInfo(c.exportFolder() + "Profiles/folder.html").isDir());
    for (const char* file : {"index.html", "index2.html", "Images/reset.png", "common/0.css"})
      EXPECT_TRUE(QFileInfo::exists(c.exportFolder() + file)) << file;
    // The list the run leaves names only its own files again.
    EXPECT_FALSE(readBytes(list).contains("index")) << readBytes(list).toStdString();
  }
}

TEST(HTMLOfflineSite, PublishedPagesNameNoLocalFolderAndAnUnchangedRerunRewritesNone) {
  SiteFixture c;
  // The program's own starter skin sets the skin variables in its head.
  c.skin("Plain", "<html><head><script><DP NAME=\"HEADER_VARS\" Language=\"JavaScript\" Comments=\"True\" "
                  "IncludeCast=\"True\" IncludeCrew=\"True\"></script></head><body><DP NAME=\"TITLE\"/></body></html>");
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  const QStringList pages = c.files("Profiles");
  ASSERT_FALSE(pages.isEmpty());
  QStringList local = {TempDataFolder, UserDataFolder, ProgramFolder, CoverFolder};
  for (QString& folder : local) folder = QDir::cleanPath(folder);
  for (const QString& page : pages) {
    const QString text = c.site("Profiles/" + page);
    EXPECT_TRUE(text.contains("DP_ProgramPathTemp")) << page.toStdString();
    for (const QString& folder : local)
      EXPECT_FALSE(text.contains(folder)) << page.toStdString() << " names " << folder.toStdString();
  }

  // The next start has another temporary folder: the same collection
  // exported again leaves every page as it was.
  QTemporaryDir otherTemp;
  const QString oldTemp = TempDataFolder;
  TempDataFolder = otherTemp.path() + "/";
  const QString traceBefore = c.user.readTrace();
  ASSERT_TRUE(traceBefore.contains("Update HTML Profile 1"));  // the first run wrote them
  ASSERT_TRUE(c.run());
  TempDataFolder = oldTemp;
  const QString rerun = c.user.readTrace().mid(traceBefore.size());
  EXPECT_FALSE(rerun.contains("Update HTML Profile")) << rerun.toStdString();
}

// The run knows its page files from one listing of the folder; a page file
// that appears after it (another program, a second ID giving the same name)
// is replaced with the page, not taken for new and not left as it was.
TEST(HTMLOfflineSite, APageFileThatAppearsDuringTheRunIsReplaced) {
  SiteFixture c;
  ASSERT_TRUE(c.run());
  const QByteArray zulu = readBytes(c.exportFolder() + "Profiles/8.html");
  QDir(c.exportFolder() + "Profiles").removeRecursively();
  c.steps.onStep = [&](const QString& step) {
    if (step == "Box Set") writeBytes(c.exportFolder() + "Profiles/8.html", "written meanwhile");
  };
  ASSERT_TRUE(c.run()) << c.messages().join("\n").toStdString();
  EXPECT_EQ(readBytes(c.exportFolder() + "Profiles/8.html"), zulu);
  EXPECT_TRUE(c.messages().isEmpty());
}

TEST(HTMLOfflineSite, ASkinFileNamedInAnyLetterCaseIsFound) {
  SiteFixture c;
  QDir().mkpath(c.skinFolder("Lower"));
  WriteUTF8File("<html><DP NAME=\"TITLE\"/><TRV NAME=\"EPISODES\"/></html>", c.skinFolder("Lower") + "skin.html");
  c.options.generateEpisodeHTML = true;
  c.options.skinEpisode = "Lower";
  EXPECT_TRUE(SkinHasEpisodes("Lower"));
  ASSERT_TRUE(CreateOfflineHTML(c.exportFolder(), "Lower", c.options)) << c.messages().join("\n").toStdString();
  EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();
  EXPECT_EQ(c.site("Profiles/1.html"), SkinLinksAboveTexts("<html><head></head><body>Alpha</body></html>"));
}

TEST(HTMLOfflineSite, TheIndexSendsAPhoneToTheSmallScreenList) {
  SiteFixture c;
  ASSERT_TRUE(c.run());
  // A phone's browser lays a page out at its own width only when the page
  // asks for it; else at a desktop's width, which the index takes for one.
  const QString index = c.site("index.html");
  EXPECT_TRUE(index.contains(QRegularExpression("<meta name=\"viewport\" content=\"width=device-width[^\"]*\">")))
      << index.toStdString();
  EXPECT_LT(index.indexOf("name=\"viewport\""), index.indexOf("window.location.replace"));
}

// A command-file line counts as done only when the whole site was written;
// its report says what went wrong and names the line.
TEST(HTMLOfflineSite, ACommandFileLineReportsARunThatFailedOrCouldNotStart) {
  struct Case {
    const char* name;
    std::function<void(SiteFixture&)> arrange;
    QString says;
  };
  const Case cases[] = {
      {"a list that cannot be written",
       [](SiteFixture& c) { QDir().mkpath(c.exportFolder() + "list.html"); }, "Cannot write"},
      {"no collection type ticked",
       [](SiteFixture& c) { c.store("HTML_ExcludedColTypes", "Owned|Ordered|Wishlist|Borrowed"); },
       "No collection type is ticked for the export!"},
      {"no skin set", [](SiteFixture&) { CurrentSkin.clear(); }, "No skin given!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SiteFixture c;
    CurrentSkin = "Plain";
    RegisterCommand("createhtmlcollection", CreateHTMLCollectionLine);
    k.arrange(c);
    CallCommand("createhtmlcollection " + c.exportFolder());
    ASSERT_EQ(c.messages().size(), 1) << c.messages().join("\n").toStdString();
    EXPECT_TRUE(c.messages()[0].contains(k.says)) << c.messages()[0].toStdString();
    EXPECT_TRUE(c.messages()[0].endsWith("\r\ncreatehtmlcollection " + c.exportFolder())) << c.messages()[0].toStdString();
    RegisterCommand("createhtmlcollection", nullptr);
  }
}

// The export reads the site's list of its files, the start page and every
// file it compares or copies only when they are regular files: a pipe named
// ".trovalan-files" or "index.html" (which would stop the run in its open,
// past any stop), a link to a pipe, a folder. (No link to a device here: the
// run writes these names, and a device is not the test's to risk.) Such a list counts as no
// list, so nothing is removed on its word; such a source is not copied (the
// user is told); such a target is never taken for one that holds the bytes
// already. The run ends.
TEST(HTMLOfflineSite, ListsPagesAndSourcesThatAreNoRegularFilesAreNeverRead) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
  } targets[] = {
      {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
      {"a link to a pipe",
       [](const QString& p) {
         return ::mkfifo(QFile::encodeName(p + ".fifo").constData(), 0600) == 0 && QFile::link(p + ".fifo", p);
       }},
      {"a folder", [](const QString& p) { return QDir().mkpath(p); }},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.what);
    SiteFixture c;
    const QString list = c.exportFolder() + ".trovalan-files", index = c.exportFolder() + "index.html";
    ASSERT_TRUE(t.make(list));
    ASSERT_TRUE(t.make(index));
    QDir().mkpath(c.exportFolder() + "Profiles");
    ASSERT_TRUE(writeBytes(c.exportFolder() + "Profiles/mine.html", "the user's own page"));
    EXPECT_FALSE(ReadSiteFileList(c.exportFolder()).has_value());
    EXPECT_FALSE(SiteFileHolds(index, ""));
    SiteFilesWritten copied;
    const QString target = c.exportFolder() + "copy.html";
    CopySiteFile(index, target, copied);
    EXPECT_EQ(copied.written, 0);
    EXPECT_FALSE(QFileInfo::exists(target));
    c.run();  // returns: nothing waits on a pipe
    EXPECT_EQ(readBytes(c.exportFolder() + "Profiles/mine.html"), "the user's own page");
    EXPECT_TRUE(QFileInfo(c.exportFolder() + "Profiles/1.html").isFile());
  }
}
