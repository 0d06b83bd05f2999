// The offline site names no folder of the user's machine: the skin tags that
// give folders, covers and other pictures resolve to the site's own folders,
// on profile and episode pages alike, and every picture they show is copied
// into the site; the starter skin publishes no folder either.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "HTMLExportFixture.h"
#include "core/Files.h"
#include "core/Progress.h"
#include "export/ParallelExport.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "skins/SkinFiles.h"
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


// A page with its numeric character references read back (values in text
// and plain attributes keep their punctuation as references).
QString withReferencesRead(QString text) {
  static const QRegularExpression reference("&#([0-9]+);");
  QString out;
  qsizetype last = 0;
  for (auto m = reference.globalMatch(text); m.hasNext();) {
    const auto r = m.next();
    out += text.mid(last, r.capturedStart() - last) + QChar(r.captured(1).toInt());
    last = r.capturedEnd();
  }
  return out + text.mid(last);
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

  // The starter skin as Select Skin... makes it, and a skin with every tag
  // that names a folder, a cover or another picture, for profiles and episodes.
  ASSERT_TRUE(CreateNewSkin("Starter"));
  const QString tags =
      "<img src=\"<DP NAME=\"PROGRAM_LOCATION\"/>html/logo.png\">"
      "<img title=\"<DP NAME=\"HEADSHOT_PATH\"/>x.jpg\"><img title=\"<DP NAME=\"COVER_PATH\"/>1f.jpg\">"
      "<div><DP NAME=\"NOTES\"/></div><div><DP NAME=\"OVERVIEW\"/></div>";
  const QString pictures =
      "<DP NAME=\"IMAGE\"/><DP NAME=\"IMAGE\" Face=\"BACK\"/><DP NAME=\"IMAGE\" Face=\"SPINE\"/>"
      "<TRV NAME=\"PARENT\" ShowCover=\"YES\"/><DP NAME=\"BOXSETCONTENTS\" ShowCovers=\"YES\"/>"
      "<DP NAME=\"HEADSHOT_DISPLAY\" CreditName=\"Ann Lee\"/><DP NAME=\"CAST\" ShowHeadshots=\"YES\"/>"
      "<script><DP NAME=\"HEADER_VARS\"/><TRV NAME=\"TRV_HEADER_VARS\" IncludeCast=\"YES\"/></script>";
  c.skin("Paths", "<html><body>" + tags + pictures + "<TRV NAME=\"EPISODES\"/></body></html>");
  c.skin("EpisodePaths", "<html><body>" + tags + pictures + "</body></html>");
  // A box set of a series and a disc made here; the series' episode is also
  // on a disc that is not exported.
  c.profile("Key_1", "Series");
  c.profile("Key_2", "Box");
  c.profile("Key_3", "Other disc", "Wishlist");
  c.profile("TRV7", "Made here");
  c.exec("INSERT INTO BoxSet (BoxSetID, ChildID) VALUES ('Key_2', 'Key_1'), ('Key_2', 'TRV7')");
  const QString notes = "<img src=\"../Images/a.jpg\"> see ../ and <a href=\"..\\Images\\b.jpg\">b</a>";
  c.exec("UPDATE Profiles SET Notes = ?, Overview = ? WHERE ProfileID = 'Key_1'", {notes, notes});
  c.exec("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('S1', 'Show', 'Show')");
  c.exec("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID, Notes) "
         "VALUES ('S1E1', '1', 'Pilot', '1', 'S1', ?)",
         {notes});
  c.exec("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('Key_1', 'S1E1'), ('Key_3', 'S1E1')");
  c.exec("INSERT INTO TVCastCrew (Name, Role, Position, EpisodeID, BirthYear, IsCast) VALUES ('Ann Lee', 'Host', 1, 'S1E1', 0, 1)");
  c.exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, BirthYear, IsCast) VALUES ('Ann Lee', 'Host', 'Key_1', 1, 0, 1)");
  for (const char* cover : {"1f", "1b", "1s", "2f", "3f", "TRV7f", "S1E1f", "S1E1b"})
    ASSERT_TRUE(writeBytes(CoverFolder + cover + ".jpg", QByteArray("jpg ") + cover));
  ASSERT_TRUE(writeBytes(HeadshotFolder + "Ann Lee.jpg", "headshot"));
  // The pages are rendered on this thread from the collection in memory, and
  // on worker threads from the collection in a file.
  const QString file = c.user.file("Collection.db");
  c.exec("VACUUM INTO ?", {file});
  std::unique_ptr<Database> inMemory = std::move(CurrentDatabase);

  QStringList local;
  for (const QString& folder : {QDir::homePath(), UserDataFolder, ProgramFolder, CoverFolder, HeadshotFolder})
    local << folderForms(folder);
  // The site's addresses of pictures ("../Covers/...", "../Headshots/...").
  static const QRegularExpression pictureAddress(R"((?:SRC|HREF)=["']?\.\./((?:Covers|Headshots)/[^"' >]+))",
                                                 QRegularExpression::CaseInsensitiveOption);

  HTMLExportOptions options;
  options.skinEpisode = "EpisodePaths";
  options.generateEpisodeHTML = true;
  options.generateCrosslinks = true;
  options.colTypes = {{"Owned", true}};
  for (const char* skin : {"Paths", "Starter"})
    for (const int source : {HTMLExportOptions::CopyLocalCovers, HTMLExportOptions::CatalogueThumbnails})
      for (const int workers : {0, 2}) {
        SCOPED_TRACE(testing::Message() << skin << ", cover source " << source << ", workers " << workers);
        CurrentDatabase = workers ? Database::open(file) : std::move(inMemory);
        ExportWorkersOverride = workers;
        ExportChunkOverride = 1;
        QDir(c.exportFolder()).removeRecursively();
        QDir().mkpath(c.exportFolder());
        options.skin = skin;
        options.coverSource = source;
        ASSERT_TRUE(CreateOfflineHTML(c.exportFolder(), skin, options))
            << (prompts.asked.empty() ? std::string() : prompts.asked.back().text.toStdString());
        int files = 0;
        for (QDirIterator it(c.exportFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
          const QString path = it.next();
          const QString text = withReferencesRead(QString::fromUtf8(readBytes(path)));
          ++files;
          for (const QString& folder : local)
            EXPECT_FALSE(text.contains(folder, Qt::CaseInsensitive)) << path.toStdString() << " names " << folder.toStdString();
          // Every picture a page shows is in the site.
          for (auto m = pictureAddress.globalMatch(text); m.hasNext();) {
            const QString address = QUrl::fromPercentEncoding(m.next().captured(1).toUtf8());
            EXPECT_TRUE(QFileInfo::exists(c.exportFolder() + address)) << path.toStdString() << " shows " << address.toStdString();
          }
        }
        EXPECT_GT(files, 3);
        if (workers) {
          CurrentDatabase.reset();
        } else {
          inMemory = std::move(CurrentDatabase);
          CurrentDatabase = nullptr;
        }
        if (QString(skin) == "Starter") continue;
        const QString profile = ReadUTF8File(c.exportFolder() + "Profiles/1.html");
        const QString box = ReadUTF8File(c.exportFolder() + "Profiles/2.html");
        const QString episode = ReadUTF8File(c.exportFolder() + "Episodes/S1E1.html");
        ASSERT_FALSE(episode.isEmpty());
        // Each folder tag is the site's own folder, relative to the page; the
        // collection's notes keep their relative addresses.
        for (const QString& page : {profile, episode}) {
          EXPECT_TRUE(page.contains("<img src=\"../html/logo.png\">")) << page.toStdString();
          EXPECT_TRUE(page.contains("<img title=\"&#46;&#46;&#47;Headshots&#47;x.jpg\">")) << page.toStdString();
          EXPECT_TRUE(page.contains(
              "<img src=../Images/a.jpg> see &#46;&#46;&#47; and <a data-collection-text href=..\\Images\\b.jpg>b</a>"))
              << page.toStdString();
        }
        // The episode's own covers, front and back, are the site's; its discs'
        // covers are the catalogue's thumbnails or the site's copies, also of
        // the disc whose page is not exported.
        for (const char* cover : {"S1E1f.jpg", "S1E1b.jpg"}) {
          EXPECT_TRUE(episode.contains(QString("<IMG SRC=\"../Covers/") + cover)) << episode.toStdString();
          EXPECT_EQ(readBytes(c.exportFolder() + "Covers/" + cover), readBytes(CoverFolder + cover));
        }
        for (const char* disc : {"1", "3"}) {
          const QString cover = QString(disc) + "f.jpg";
          EXPECT_TRUE(episode.contains("<IMG SRC=\"" +
                                       (source == HTMLExportOptions::CopyLocalCovers
                                            ? "../Covers/" + cover
                                            : "https://www.invelos.com/mpimages/" + QString(disc) + "/" + cover)))
              << episode.toStdString();
        }
        EXPECT_TRUE(episode.contains("<IMG SRC='../Headshots/Ann%20Lee.jpg'")) << episode.toStdString();
        // The box set's cover on its disc's page; the discs' covers on the box
        // set's page, the one made here from the site's copy.
        EXPECT_TRUE(profile.contains("<A HREF=\"../Profiles/2.html\"><IMG SRC=")) << profile.toStdString();
        EXPECT_TRUE(box.contains("<A HREF=\"../Profiles/TRV7.html\"><IMG SRC=\"../Covers/TRV7f.jpg\""))
            << box.toStdString();
      }
  ExportWorkersOverride = 0;
  ExportChunkOverride = 0;
  CurrentDatabase = std::move(inMemory);

  // The web pane keeps its local addresses.
  Recordset rs = CurrentDatabase->openRecordset("SELECT * FROM Profiles WHERE ProfileID = 'Key_1'");
  const QString pane = withReferencesRead(ParseSkin(tags, rs, false, QString(), false));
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
