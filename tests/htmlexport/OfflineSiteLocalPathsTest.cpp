// The offline site names no folder of the user's machine: the skin tags that
// give folders resolve to the site's own folders, on profile and episode pages.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QUrl>

#include "HTMLExportFixture.h"
#include "core/Files.h"
#include "core/Progress.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "skins/SkinParser.h"

namespace {

struct QuietProgress : ProgressReporter {
  void AddInfo(const QString&, const QString&) override {}
  void AddSubInfo(const QString&) override {}
};

// Every way a folder can be written on a page: the path, and its file URL.
QStringList folderForms(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  return {clean, QString::fromUtf8(QUrl::fromLocalFile(clean).toEncoded()), QUrl::fromLocalFile(clean).toString()};
}

}  // namespace

TEST(HTMLOfflineSite, NoPageNamesAFolderOfTheUsersMachine) {
  HTMLExportCollection c;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope(prompts);
  QuietProgress progress;
  setProgress(&progress);
  const QString oldProgram = ProgramFolder, oldHeadshots = HeadshotFolder;
  ProgramFolder = FindProgramFolder();
  HeadshotFolder = c.user.path() + "Headshots/";
  QDir().mkpath(HeadshotFolder);

  const QString tags =
      "<img src=\"<DP NAME=\"PROGRAM_LOCATION\"/>html/logo.png\">"
      "<img src=\"<DP NAME=\"HEADSHOT_PATH\"/>x.jpg\"><img src=\"<DP NAME=\"COVER_PATH\"/>1f.jpg\">"
      "<div><DP NAME=\"NOTES\"/></div><div><DP NAME=\"OVERVIEW\"/></div>";
  c.skin("Paths", "<html><body>" + tags + "<TRV NAME=\"EPISODES\"/></body></html>");
  c.skin("EpisodePaths", "<html><body>" + tags + "</body></html>");
  c.profile("Key_1", "Series");
  const QString notes = "<img src=\"../Images/a.jpg\"> see ../ and <a href=\"..\\Images\\b.jpg\">b</a>";
  c.exec("UPDATE Profiles SET Notes = ?, Overview = ? WHERE ProfileID = 'Key_1'", {notes, notes});
  c.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID, Notes) "
         "VALUES ('E1', '1', 'Pilot', '1', 'S1', ?)",
         {notes});
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'E1')");

  QStringList local;
  for (const QString& folder : {QDir::homePath(), UserDataFolder, ProgramFolder, CoverFolder, HeadshotFolder})
    local << folderForms(folder);

  HTMLExportOptions options;
  options.skin = "Paths";
  options.skinEpisode = "EpisodePaths";
  options.generateEpisodeHTML = true;
  options.generateCrosslinks = true;
  options.colTypes = {{"Owned", true}};
  for (const int source : {HTMLExportOptions::CopyLocalCovers, HTMLExportOptions::CatalogueThumbnails}) {
    SCOPED_TRACE(source);
    QDir(c.exportFolder()).removeRecursively();
    QDir().mkpath(c.exportFolder());
    options.coverSource = source;
    ASSERT_TRUE(CreateOfflineHTML(c.exportFolder(), "Paths", options))
        << (prompts.asked.empty() ? std::string() : prompts.asked.back().text.toStdString());
    const QString episode = ReadUTF8File(c.exportFolder() + "Episodes/E1.html");
    ASSERT_FALSE(episode.isEmpty());
    // Each tag is the site's own folder, relative to the page.
    for (const QString& page : {ReadUTF8File(c.exportFolder() + "Profiles/1.html"), episode}) {
      EXPECT_TRUE(page.contains("<img src=\"../html/logo.png\">")) << page.toStdString();
      EXPECT_TRUE(page.contains("<img src=\"../Headshots/x.jpg\">")) << page.toStdString();
      EXPECT_TRUE(page.contains(source == HTMLExportOptions::CopyLocalCovers
                                    ? "<img src=\"../Covers/1f.jpg\">"
                                    : "<img src=\"https://www.invelos.com/mpimages/")) << page.toStdString();
      EXPECT_TRUE(page.contains("<img src=\"../Images/a.jpg\"> see ../ and <a href=\"..\\Images\\b.jpg\">b</a>"))
          << page.toStdString();
    }
    int files = 0;
    for (QDirIterator it(c.exportFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString file = it.next();
      const QString text = QString::fromUtf8(readBytes(file));
      ++files;
      for (const QString& folder : local)
        EXPECT_FALSE(text.contains(folder, Qt::CaseInsensitive)) << file.toStdString() << " names " << folder.toStdString();
    }
    EXPECT_GT(files, 3);
  }

  // The web pane keeps its local addresses.
  Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM Profiles WHERE ProfileID = 'Key_1'");
  const QString pane = ParseSkin(tags, rs, false, QString(), false);
  EXPECT_TRUE(pane.contains(PathToFileURL(ProgramFolder.endsWith('/') ? ProgramFolder : ProgramFolder + "/")))
      << pane.toStdString();
  EXPECT_TRUE(pane.contains(PathToFileURL(HeadshotFolder) + "x.jpg")) << pane.toStdString();
  EXPECT_TRUE(pane.contains(PathToFileURL(CoverFolder) + "1f.jpg")) << pane.toStdString();
  EXPECT_TRUE(pane.contains(PathToFileURL(UserDataFolder.endsWith('/') ? UserDataFolder : UserDataFolder + "/") +
                            "Images/a.jpg"))
      << pane.toStdString();

  setProgress(nullptr);
  ProgramFolder = oldProgram;
  HeadshotFolder = oldHeadshots;
}
