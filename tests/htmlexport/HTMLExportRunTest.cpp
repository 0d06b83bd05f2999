// The export's templates and pages: template preparation, page files written
// only when changed, cover references and copies, box-set lists, episode
// pages, and group names as script identifiers.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "HTMLExportFixture.h"
#include "core/Files.h"
#include "htmlexport/HTMLExportRun.h"
#include "skins/CollectionMarkup.h"
#include "skins/SkinImage.h"

namespace {

using Kind = HTMLExportRun::TemplateKind;

// Cross links and episode pages start switched off, so that a page holds just what its skin gives;
// a test turns them on in options before it creates its run.
struct RunFixture : HTMLExportCollection {
  HTMLExportOptions options;
  RunFixture() {
    options.generateCrosslinks = false;
    options.generateEpisodeHTML = false;
  }
  // A page of the site, after the sheet that places the skin's links above
  // the collection's texts, which every page starts with.
  QString page(const QString& name) {
    const QString page = ReadUTF8File(exportFolder() + name), sheet = SkinLinksAboveTexts(QString());
    EXPECT_TRUE(page.startsWith(sheet)) << name.toStdString();
    // A skin of a few words and tags is written as the body of a page.
    static const QString start = "<html><head></head><body>", end = "</body></html>";
    const QString written = page.mid(sheet.size());
    if (written.startsWith(start) && written.endsWith(end))
      return written.mid(start.size(), written.size() - start.size() - end.size());
    return written;
  }
  // Renders the profile through a new run whose default template is the skin's.
  void render(HTMLExportRun& run, const QString& id, int cover = HTMLExportOptions::CopyLocalCovers) {
    Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM Profiles WHERE ProfileID = ?", {id});
    // A failed ASSERT leaves just this helper; the calling test goes on to its next statement.
    ASSERT_FALSE(rs.eof()) << id.toStdString();
    run.CreateHTMLProfile(rs, cover, false);
  }
};

// The marker $DPIMAGES. becomes ../Images/, as profile pages lie one folder below the site's root.
// The script goes after a head tag written all in small or all in capital letters; the mixed-case
// one and the one with an attribute stay as they are.
TEST(HTMLExportTemplates, ImagesPointIntoTheSiteAndCrossLinksFollowOnlyPlainHeadTags) {
  RunFixture c;
  c.skin("Heads", "<head><HEAD><Head><head id=x><img src=\"$DPIMAGES.a.png\"><img src=\"$DPIMAGES.b.png\">");
  const QString script = "\r\n<script type=\"text/javascript\" src=\"../common/0.js\"></script>\r\n";
  for (const bool crosslinks : {false, true}) {
    SCOPED_TRACE(crosslinks);
    c.options.generateCrosslinks = crosslinks;
    HTMLExportRun run(c.exportFolder(), "Heads", c.options);
    ASSERT_TRUE(run.AddSkinTemplate(Kind::Profiles, "Heads"));
    const QString s = crosslinks ? script : QString();
    EXPECT_EQ(run.skinTemplate(Kind::Profiles),
              "<head>" + s + "<HEAD>" + s + "<Head><head id=x><img src=\"../Images/a.png\"><img src=\"../Images/b.png\">");
  }
}

TEST(HTMLExportTemplates, SkinFoldersMergeIntoTheSiteWithoutFollowingLinks) {
  RunFixture c;
  c.skin("One", "1");
  c.skin("Two", "2");
  QDir().mkpath(c.skinFolder("One") + "Images");
  QDir().mkpath(c.skinFolder("Two") + "Images");
  QDir().mkpath(c.skinFolder("Two") + "css/deep");
  QDir().mkpath(c.user.path() + "private");
  writeBytes(c.user.path() + "private/secret.txt", "secret");
  writeBytes(c.skinFolder("One") + "Images/same.png", "one");
  writeBytes(c.skinFolder("One") + "Images/only-one.png", "one");
  writeBytes(c.skinFolder("Two") + "Images/same.png", "two");
  writeBytes(c.skinFolder("Two") + "css/deep/s.css", "css");
  // One link leads to a file and the next to a folder, both outside the skin. Neither may reach
  // the site, or the export would publish files from elsewhere on the machine.
  QFile::link(c.user.path() + "private/secret.txt", c.skinFolder("Two") + "Images/secret.txt");
  QFile::link(c.user.path() + "private", c.skinFolder("Two") + "private");

  HTMLExportRun run(c.exportFolder(), "One", c.options);
  // AddSkinTemplate reads the template and also copies the skin's folder into the site, so the
  // order of the calls decides which of two files with the same name remains: Two comes second,
  // and its same.png replaces the one from One.
  ASSERT_TRUE(run.AddSkinTemplate(Kind::Profiles, "One"));
  ASSERT_TRUE(run.AddSkinTemplate(Kind::Medium, "Two", "DVD"));
  EXPECT_EQ(readBytes(c.exportFolder() + "Images/same.png"), "two");  // the later skin's file
  EXPECT_EQ(readBytes(c.exportFolder() + "Images/only-one.png"), "one");
  EXPECT_EQ(readBytes(c.exportFolder() + "css/deep/s.css"), "css");
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "Images/secret.txt"));
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "private"));
  EXPECT_EQ(run.skinTemplate(Kind::Medium, "DVD"), "2");
  EXPECT_EQ(run.skinTemplate(Kind::Profiles), "1");
}

TEST(HTMLExportPages, APageIsWrittenOnceAndLeftAloneWhileItsTextStaysTheSame) {
  RunFixture c;
  c.skin("Plain", "<html><DP NAME=\"TITLE\"/></html>");
  c.profile("Key_123", "Film");
  {
    HTMLExportRun run(c.exportFolder(), "Plain", c.options);
    run.AddSkinTemplate(Kind::Profiles, "Plain");
    c.render(run, "Key_123");
  }
  const QString file = c.exportFolder() + "Profiles/123.html";
  // The file starts with the UTF-8 byte order mark, then the sheet; the skin's bare html element
  // has gained a head and a body around the title.
  EXPECT_EQ(readBytes(file), "\xEF\xBB\xBF" + SkinLinksAboveTexts("<html><head></head><body>Film</body></html>").toUtf8());
  EXPECT_TRUE(c.user.readTrace().contains("Update HTML Profile 123"));

  // The file is dated three days back because the times are compared in whole seconds: a rewrite
  // within the same second as the first would otherwise go unseen.
  const QDateTime old = QDateTime::currentDateTime().addDays(-3);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
  }
  QFile::remove(c.user.file("Debug.log"));
  {
    HTMLExportRun run(c.exportFolder(), "Plain", c.options);
    run.AddSkinTemplate(Kind::Profiles, "Plain");
    c.render(run, "Key_123");
  }
  EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
  EXPECT_FALSE(c.user.readTrace().contains("Update HTML Profile"));
}

// The medium is matched letter for letter: Key_1 with DVD gets the Disc template, Key_2 with dvd
// the default one. A medium whose template could not be added, here VHS, also falls back to the
// default.
TEST(HTMLExportPages, AMediumsTemplateServesOnlyThatMediumAsStored) {
  RunFixture c;
  c.skin("Plain", "plain <DP NAME=\"TITLE\"/>");
  c.skin("Disc", "disc <DP NAME=\"TITLE\"/>");
  c.skin("Broken", "");
  QFile::remove(c.skinFolder("Broken") + "Skin.html");
  c.profile("Key_1", "Upper", "Owned", "DVD");
  c.profile("Key_2", "Lower", "Owned", "dvd");
  c.profile("Key_3", "Clash", "Owned", "TRVProfiles");
  c.profile("Key_4", "Lost", "Owned", "VHS");
  HTMLExportRun run(c.exportFolder(), "Plain", c.options);
  run.AddSkinTemplate(Kind::Profiles, "Plain");
  EXPECT_TRUE(run.AddSkinTemplate(Kind::Medium, "Disc", "DVD"));
  EXPECT_TRUE(run.AddSkinTemplate(Kind::Medium, "Disc", "TRVProfiles"));
  EXPECT_FALSE(run.AddSkinTemplate(Kind::Medium, "Broken", "VHS"));
  for (const char* id : {"Key_1", "Key_2", "Key_3", "Key_4"}) c.render(run, id);
  EXPECT_EQ(c.page("Profiles/1.html"), "disc Upper");
  EXPECT_EQ(c.page("Profiles/2.html"), "plain Lower");
  EXPECT_EQ(c.page("Profiles/3.html"), "disc Clash");  // the default template is still its own
  EXPECT_EQ(c.page("Profiles/4.html"), "plain Lost");
  EXPECT_TRUE(c.user.readTrace().contains("\"Broken\" has no readable Skin.html"));
}

TEST(HTMLExportPages, KeysThatNameNoFileInsideTheFolderGetNoPage) {
  RunFixture c;
  c.skin("Plain", "<DP NAME=\"TITLE\"/>");
  // Without Key_ the first key is just two dots, which name a folder and no file, so it is refused
  // with a trace line. In the second the slash is dropped and the colon becomes a space and a
  // hyphen, which gives ab -c.html.
  c.profile("Key_..", "Dots");
  c.profile("Key_a/b:c", "Slash");
  HTMLExportRun run(c.exportFolder(), "Plain", c.options);
  run.AddSkinTemplate(Kind::Profiles, "Plain");
  c.render(run, "Key_..");
  c.render(run, "Key_a/b:c");
  EXPECT_EQ(QDir(c.exportFolder() + "Profiles").entryList(QDir::Files), QStringList{"ab -c.html"});
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "...html"));
  EXPECT_TRUE(c.user.readTrace().contains("no page for the ID \"Key_..\""));
}

// The box set's page links to its child's page under the name that page is written with.
TEST(HTMLExportPages, LinksOfTheSkinNameTheFilesThePagesGet) {
  RunFixture c;
  c.skin("Plain", "<DP NAME=\"TITLE\"/>: <DP NAME=\"BOXSETCONTENTS\"/>");
  c.profile("Key_box", "Box");
  c.profile("Key_a:b", "Child");
  c.exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_a:b', 'Key_box')");
  HTMLExportRun run(c.exportFolder(), "Plain", c.options);
  run.AddSkinTemplate(Kind::Profiles, "Plain");
  c.render(run, "Key_box");
  c.render(run, "Key_a:b");
  // The colon of a:b turns into a space and a hyphen in the file name, and the link then writes
  // that space as %20. Link and file name must follow the same rule, or the link would lead
  // nowhere.
  EXPECT_EQ(c.page("Profiles/box.html"), "Box: <NOBR><A HREF=\"../Profiles/a%20-b.html\">Child</A></NOBR>");
  EXPECT_TRUE(QFileInfo::exists(c.exportFolder() + "Profiles/a -b.html"));
}

TEST(HTMLExportPages, CoverSourcesDecideReferencesAndCopies) {
  struct Case {
    int source;
    const char* id;
    QString reference;
    QStringList copies;
  };
  // Source 1 copies the three covers and points to the copies. Source 2 points to the catalogue,
  // in a folder named by the ID's first two characters, so 123 gives 12/123f.jpg; for the TRV5
  // profile the covers are copied as well. Source 3 copies nothing, and its empty reference means
  // that the local address stays.
  const Case cases[] = {
      {1, "Key_123", "../Covers/123f.jpg", {"123b.jpg", "123f.jpg", "123s.jpg"}},
      {2, "Key_123", kCatalogueThumbnailBase + "12/123f.jpg", {}},
      {2, "Key_TRV5", kCatalogueThumbnailBase + "TR/TRV5f.jpg", {"TRV5b.jpg", "TRV5f.jpg", "TRV5s.jpg"}},
      {3, "Key_123", "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.source) + " " + k.id);
    RunFixture c;
    QString bare = QString(k.id).mid(4);
    for (const char* letter : {"f", "b", "s"}) writeBytes(CoverFolder + bare + letter + ".jpg", "jpg");
    const QString local = PathToFileURL(CoverFolder) + bare + "f.jpg";
    c.skin("Plain", "<img src=\"" + local + "\">");
    c.profile(k.id, "Film");
    HTMLExportRun run(c.exportFolder(), "Plain", c.options);
    run.AddSkinTemplate(Kind::Profiles, "Plain");
    c.render(run, k.id, k.source);
    EXPECT_EQ(c.page("Profiles/" + bare + ".html"), "<img src=\"" + (k.reference.isEmpty() ? local : k.reference) + "\">");
    EXPECT_EQ(QDir(c.exportFolder() + "Covers").entryList(QDir::Files), k.copies);
  }
}

// Box set Key_1 holds the box set Key_2 (children Key_3, Key_4) and Key_5.
TEST(HTMLExportBoxSets, NestedBoxSetsGiveNestedListsAndTheirPanelsFirst) {
  RunFixture c;
  c.skin("Plain", "<DP NAME=\"TITLE\"/>");
  c.profile("Key_1", "Box");
  c.profile("Key_2", "Inner & Box");
  c.profile("Key_3", "Disc A");
  c.profile("Key_4", "Disc B");
  c.profile("Key_5", "Extras");
  // SQL counts characters from 1, so substr from 5 turns Key_3 into 3, the number shown in the
  // second span.
  c.exec("UPDATE Profiles SET ColNo = substr(ProfileID, 5)");
  c.exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_2', 'Key_1'), ('Key_5', 'Key_1'), "
         "('Key_3', 'Key_2'), ('Key_4', 'Key_2')");
  const QString link = "<li><a href='./Profiles/%1.html' target='profiles' onclick='return jslink(this);'>%2</a>";
  const QString cells = "<span>%1</span><span>%2</span></li>\r\n";
  // Children come in order of their sort title, Extras before Inner. A nested list stands between
  // its box set's link and that box set's cells, because the closing li tag is part of the cells.
  const QString expectedList = "L<ul>" + link.arg("5", "Extras") + cells.arg("extras", "5") +
                               link.arg("2", "Inner &amp; Box") + "<ul>" + link.arg("3", "Disc A") +
                               cells.arg("disc a", "3") + link.arg("4", "Disc B") + cells.arg("disc b", "4") +
                               "</ul>\r\n" + cells.arg("inner &amp; box", "2") + "</ul>\r\n";
  const QString expectedSmall = "S<li><a href='#1'>Box</a></li>\r\n<li><a href='#2'>Inner &amp; Box</a></li>\r\n";
  // A panel is added once the children are done, so the inner box set 2 comes before 1, whereas
  // the small list above names 1 first.
  const QString expectedPanels =
      "P<ul id='2' title='Inner &amp; Box'>\r\n"
      "<li><a href='./Profiles/3.html'>Disc A</a></li>\r\n<li><a href='./Profiles/4.html'>Disc B</a></li>\r\n"
      "</ul>\r\n"
      "<ul id='1' title='Box'>\r\n"
      "<li><a href='./Profiles/5.html'>Extras</a></li>\r\n<li><a href='#2'>Inner &amp; Box</a></li>\r\n"
      "</ul>\r\n";
  // A box set inside its own child (Key_3 holding Key_1) is passed over, not walked for ever.
  for (const bool cycle : {false, true}) {
    SCOPED_TRACE(cycle);
    // The added row makes Key_1 a child of its own grandchild. The expected texts are the same as
    // without it.
    if (cycle) c.exec("INSERT INTO BoxSet (ChildID, BoxSetID) VALUES ('Key_1', 'Key_3')");
    HTMLExportRun run(c.exportFolder(), "Plain", c.options);
    run.AddSkinTemplate(Kind::Profiles, "Plain");
    QString list = "L", small = "S", panels = "P";
    // The call appends to the three texts, so the starting letters L, S and P must survive. It
    // also writes the pages of the children at both levels; Key_1 itself gets no page from it,
    // which is why 1.html is missing below.
    ASSERT_TRUE(run.GetBoxsetChildList(list, "Key_1", "p.SortTitle AS RealSort", 1, "p.SortTitle", small, panels, "Box"));
    EXPECT_EQ(list, expectedList);
    EXPECT_EQ(small, expectedSmall);
    EXPECT_EQ(panels, expectedPanels);
    EXPECT_EQ(QDir(c.exportFolder() + "Profiles").entryList(QDir::Files),
              (QStringList{"2.html", "3.html", "4.html", "5.html"}));

    list = "L", small = "S", panels = "P";
    // Key_5 has no children, so the call returns false and leaves the three texts as they were.
    EXPECT_FALSE(run.GetBoxsetChildList(list, "Key_5", "p.SortTitle AS RealSort", 1, "p.SortTitle", small, panels, "X"));
    EXPECT_EQ(list + small + panels, "LSP");
  }
}

// Disc profiles Key_1 and Key_2 both hold the episode E1.
TEST(HTMLExportPages, AnEpisodeOfSeveralDiscsIsWrittenOncePerRun) {
  RunFixture c;
  c.skin("Series", "profile <DP NAME=\"TITLE\"/>: <TRV NAME=\"EPISODES\" ShowEpNumber=\"NO\"/>");
  c.skin("Episode", "episode <DP NAME=\"TITLE\"/>");
  c.profile("Key_1", "Disc 1");
  c.profile("Key_2", "Disc 2");
  c.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID) VALUES ('E1', '1', 'Pilot', '1', 'S1')");
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1'), ('Key_2', 'E1')");
  c.options.generateEpisodeHTML = true;
  HTMLExportRun run(c.exportFolder(), "Series", c.options);
  ASSERT_TRUE(run.episodePages());
  run.AddSkinTemplate(Kind::Profiles, "Series");
  run.AddSkinTemplate(Kind::Episodes, "Episode");
  // Rendering the profile is enough to write the page of its episode too, with the template added
  // for episodes and not the profile's own.
  c.render(run, "Key_1");
  EXPECT_EQ(c.page("Profiles/1.html"), "profile Disc 1: <NOBR><A HREF='../Episodes/E1.html'>Pilot</A></NOBR>");
  EXPECT_EQ(c.page("Episodes/E1.html"), "episode Pilot");
  // The file is altered between the two profiles. A comparison with the file would find a
  // difference and write it again, so the text survives because the run remembers which episodes
  // it has written.
  writeBytes(c.exportFolder() + "Episodes/E1.html", "changed meanwhile");
  c.render(run, "Key_2");
  EXPECT_EQ(readBytes(c.exportFolder() + "Episodes/E1.html"), "changed meanwhile");

  // Without episode pages the list names the episodes and no page is written.
  QDir(c.exportFolder() + "Episodes").removeRecursively();
  c.options.generateEpisodeHTML = false;
  HTMLExportRun plain(c.exportFolder(), "Series", c.options);
  plain.AddSkinTemplate(Kind::Profiles, "Series");
  c.render(plain, "Key_1");
  EXPECT_EQ(c.page("Profiles/1.html"), "profile Disc 1: <NOBR>Pilot</NOBR>");
  EXPECT_FALSE(QFileInfo::exists(c.exportFolder() + "Episodes"));
}

// Spaces, quotes and the signs - & ? / + are dropped, while a dot or an accented letter turns into
// an underscore. A script identifier may not begin with a digit, so 4k uhd gains an underscore in
// front. The two bytes of the accented letter are one character once decoded, so caf gets a single
// underscore.
TEST(HTMLExport, GroupNamesBecomeScriptIdentifiers) {
  const std::pair<const char*, const char*> cases[] = {
      {"sci-fi & fantasy", "scififantasy"}, {"new releases", "newreleases"}, {"a.b", "a_b"},
      {"4k uhd", "_4kuhd"},                 {"what?/+'\"", "what"},          {"$ok_1", "$ok_1"},
      {"caf\xC3\xA9", "caf_"},              {"", ""},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(MakeJSIdentifier(QString::fromUtf8(text)), QString::fromUtf8(id)) << text;
}

}  // namespace
