// The offline site beside the program's own picture folders: a site whose
// "Covers/" or "Headshots/" is the cover or headshot folder itself (the site
// made in their parent folder, or the site's folders linked to them) must
// never lose a picture, whatever the runs before it listed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "HTMLExportFixture.h"
#include "core/Files.h"
#include "core/Progress.h"
#include "htmlexport/HTMLExportRun.h"
#include "htmlexport/HTMLExportSite.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "support/FolderState.h"

namespace {

struct OwnFoldersSite : HTMLExportCollection {
  HTMLExportOptions options;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  QString oldProgram = ProgramFolder, oldHeadshots = HeadshotFolder;

  OwnFoldersSite() {
    ProgramFolder = FindProgramFolder();
    HeadshotFolder = user.path() + "Headshots/";
    QDir().mkpath(HeadshotFolder);
    skin("Plain", "<html><head><title><DP NAME=\"TITLE\"/></title></head><body><DP NAME=\"TITLE\"/>"
                  "<DP NAME=\"CAST\" ShowHeadshot=\"YES\"/></body></html>");
    options.skin = "Plain";
    options.generateEpisodeHTML = false;
    options.generateCrosslinks = false;
    options.coverSource = HTMLExportOptions::CopyLocalCovers;
    options.colTypes = {{"Owned", true}, {"Ordered", true}, {"Wishlist", true}, {"Borrowed", false}};
    for (const char* n : {"1", "2", "3"}) {
      profile(QString("Key_") + n, QString("Title ") + n);
      writeBytes(CoverFolder + n + "f.jpg", QByteArray("front ") + n);
      writeBytes(CoverFolder + n + "b.jpg", QByteArray("back ") + n);
    }
    for (const auto& [id, name] : {std::pair{"Key_1", "Ann One"}, {"Key_2", "Bea Two"}, {"Key_3", "Cy Three"}}) {
      exec("INSERT INTO CastCrew (Name, Role, ProfileID, Position, IsCast, BirthYear) VALUES (?, '', ?, 1, 1, 0)",
           {QString(name), QString(id)});
      writeBytes(HeadshotFolder + name + ".jpg", QByteArray("face of ") + name);
    }
  }
  ~OwnFoldersSite() {
    ProgramFolder = oldProgram;
    HeadshotFolder = oldHeadshots;
    ProgressAborted = false;
  }
  QStringList messages() const {
    QStringList m;
    for (const PromptRequest& r : prompts.asked) m << r.text;
    return m;
  }
};

}  // namespace

TEST(HTMLOfflineSite, ASiteInTheProgramsOwnPictureFoldersLosesNoPicture) {
  struct Case {
    const char* name;
    std::function<QString(OwnFoldersSite&)> site;  // makes the export folder
  };
  const Case cases[] = {
      {"the site made in the folder that holds the cover and headshot folders",
       [](OwnFoldersSite& c) { return c.user.path(); }},
      {"the site's folders linked to the cover and headshot folders",
       [](OwnFoldersSite& c) {
         const QString site = c.exportFolder();
         QFile::link(c.user.path() + "Covers", site + "Covers");
         QFile::link(c.user.path() + "Headshots", site + "Headshots");
         return site;
       }},
      {"the site's pictures linked one by one to the originals",
       [](OwnFoldersSite& c) {
         const QString site = c.exportFolder();
         QDir().mkpath(site + "Covers");
         QDir().mkpath(site + "Headshots");
         for (const char* n : {"1", "2", "3"})
           for (const char* side : {"f", "b"})
             QFile::link(CoverFolder + n + side + ".jpg", site + "Covers/" + n + side + ".jpg");
         for (const char* name : {"Ann One", "Bea Two", "Cy Three"})
           QFile::link(HeadshotFolder + name + ".jpg", site + "Headshots/" + name + ".jpg");
         return site;
       }},
      {"the site's pictures hard links of the originals",
       [](OwnFoldersSite& c) {
         const QString site = c.exportFolder();
         QDir().mkpath(site + "Covers");
         QDir().mkpath(site + "Headshots");
         for (const char* n : {"1", "2", "3"})
           for (const char* side : {"f", "b"}) {
             const QString name = QString(n) + side + ".jpg";
             ::link(QFile::encodeName(CoverFolder + name).constData(),
                    QFile::encodeName(site + "Covers/" + name).constData());
           }
         for (const QString name : {"Ann One.jpg", "Bea Two.jpg", "Cy Three.jpg"})
           ::link(QFile::encodeName(HeadshotFolder + name).constData(),
                  QFile::encodeName(site + "Headshots/" + name).constData());
         return site;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    OwnFoldersSite c;
    const QString site = k.site(c);
    const auto covers = FolderState(CoverFolder), headshots = FolderState(HeadshotFolder);
    ASSERT_EQ(covers.size(), 6);
    ASSERT_EQ(headshots.size(), 3);
    ASSERT_TRUE(CreateOfflineHTML(site, "Plain", c.options)) << c.messages().join("\n").toStdString();
    EXPECT_EQ(FolderStateChanges(covers, FolderState(CoverFolder)), "");
    EXPECT_EQ(FolderStateChanges(headshots, FolderState(HeadshotFolder)), "");
    // No copy was made, so none is listed.
    const QByteArray list = readBytes(site + kSiteFileList);
    EXPECT_FALSE(list.contains("Covers/")) << list.toStdString();
    EXPECT_FALSE(list.contains("Headshots/")) << list.toStdString();

    // A list an older run left names the pictures; the next run exports
    // fewer profiles (a filtered or another collection).
    writeBytes(site + kSiteFileList, list + "Covers/2f.jpg\nCovers/2b.jpg\nCovers/3f.jpg\nHeadshots/Bea Two.jpg\n");
    c.exec("UPDATE Profiles SET ColType = 'Borrowed' WHERE ProfileID IN ('Key_2', 'Key_3')");
    ASSERT_TRUE(CreateOfflineHTML(site, "Plain", c.options)) << c.messages().join("\n").toStdString();
    EXPECT_EQ(FolderStateChanges(covers, FolderState(CoverFolder)), "");
    EXPECT_EQ(FolderStateChanges(headshots, FolderState(HeadshotFolder)), "");
    EXPECT_FALSE(QFileInfo::exists(site + "Profiles/2.html"));
    EXPECT_TRUE(c.messages().isEmpty()) << c.messages().join("\n").toStdString();
  }
}

namespace {

// What is found at a path of the site before a run, and what each of the
// run's operations must then leave there.
enum class Target { Regular, LinkInside, LinkOutside, LinkToPipe, Pipe, Folder, LinkedParent, CopySource };
const char* targetName(Target t) {
  switch (t) {
    case Target::Regular: return "a regular file";
    case Target::LinkInside: return "a link to a file inside the site";
    case Target::LinkOutside: return "a link to a file outside";
    case Target::LinkToPipe: return "a link to a pipe outside";
    case Target::Pipe: return "a pipe";
    case Target::Folder: return "a folder";
    case Target::LinkedParent: return "a linked parent folder";
    case Target::CopySource: return "the copy's source itself";
  }
  return "";
}

struct TargetsSite : OwnFoldersSite {
  QString site() const { return exportFolder(); }
  QString outside() const { return user.path() + "outside/"; }

  TargetsSite() {
    QDir().mkpath(outside() + "parent");
    writeBytes(outside() + "outside.txt", "outside");
    // What a link leads to that is no regular file: a pipe of the test's
    // own, never a device of the machine.
    ::mkfifo(QFile::encodeName(outside() + "pipe").constData(), 0600);
    writeBytes(site() + "inside.txt", "inside");
    options.generateCrosslinks = false;
  }
  // Puts target at relative (below the site); source: the file a copy there
  // comes from, for CopySource.
  void arrange(Target t, const QString& relative, const QString& source) {
    const QString path = site() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (t) {
      case Target::Regular: writeBytes(path, "old"); break;
      case Target::LinkInside: QFile::link(site() + "inside.txt", path); break;
      case Target::LinkOutside: QFile::link(outside() + "outside.txt", path); break;
      case Target::LinkToPipe: QFile::link(outside() + "pipe", path); break;
      case Target::Pipe: ::mkfifo(QFile::encodeName(path).constData(), 0600); break;
      case Target::Folder:
        QDir().mkpath(path);
        writeBytes(path + "/kept.txt", "kept");
        break;
      case Target::LinkedParent: {
        const QString parent = QFileInfo(path).absolutePath();
        QDir(parent).removeRecursively();
        writeBytes(outside() + "parent/" + QFileInfo(path).fileName(), "old");
        QFile::link(outside() + "parent", parent);
        break;
      }
      case Target::CopySource:
        QFile::remove(path);
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(path).constData());
        break;
    }
  }
};

}  // namespace

// One table: each kind of target at the path of each operation of a run (a
// profile page, the list of written files, a cover and a headshot copy, an
// old page to remove), with what must be there after, and a checksum of
// every other folder before and after.
TEST(HTMLOfflineSite, EveryKindOfTargetIsReplacedKeptOrLeftAsItsKindAllows) {
  enum class Op { Page, List, Cover, Headshot, Stale };
  const std::vector<std::pair<Op, QString>> ops = {{Op::Page, "Profiles/1.html"},
                                                   {Op::List, ".trovalan-files"},
                                                   {Op::Cover, "Covers/1f.jpg"},
                                                   {Op::Headshot, "Headshots/Ann One.jpg"},
                                                   {Op::Stale, "Profiles/8.html"}};
  const Target targets[] = {Target::Regular, Target::LinkInside, Target::LinkOutside, Target::LinkToPipe,
                            Target::Pipe,    Target::Folder,     Target::LinkedParent, Target::CopySource};
  for (const auto& [op, relative] : ops)
    for (const Target t : targets) {
      const bool copy = op == Op::Cover || op == Op::Headshot;
      if (t == Target::CopySource && !copy) continue;  // only a copy has a source
      if (t == Target::LinkedParent && op == Op::List) continue;  // the list lies in the site's own folder
      SCOPED_TRACE(relative.toStdString() + ": " + targetName(t));
      TargetsSite c;
      c.options.coverSource = HTMLExportOptions::CopyLocalCovers;
      const QString source =
          op == Op::Cover ? CoverFolder + "1f.jpg" : op == Op::Headshot ? HeadshotFolder + "Ann One.jpg" : QString();
      if (op == Op::Stale) {
        // An earlier run of every profile listed page 8; this one no longer writes it.
        c.profile("Key_8", "Title 8");
        ASSERT_TRUE(CreateOfflineHTML(c.site(), "Plain", c.options));
        c.exec("DELETE FROM Profiles WHERE ProfileID = 'Key_8'");
        QFile::remove(c.site() + relative);
      }
      c.arrange(t, relative, source);
      const auto outsideBefore = FolderState(c.outside());
      const auto coversBefore = FolderState(CoverFolder), headshotsBefore = FolderState(HeadshotFolder);
      const auto siteBefore = FolderState(c.site());
      const bool completed = CreateOfflineHTML(c.site(), "Plain", c.options);
      const QString path = c.site() + relative;
      const auto siteAfter = FolderState(c.site());

      // What lies outside the site, the originals and the pipe stay as they were.
      EXPECT_EQ(FolderStateChanges(coversBefore, FolderState(CoverFolder)), "");
      EXPECT_EQ(FolderStateChanges(headshotsBefore, FolderState(HeadshotFolder)), "");
      EXPECT_EQ(readBytes(c.site() + "inside.txt"), "inside");
      EXPECT_EQ(FolderState(c.outside()).value("pipe"), "pipe");
      if (t != Target::LinkedParent) {
        EXPECT_EQ(FolderStateChanges(outsideBefore, FolderState(c.outside())), "");
      }

      const QString messages = c.messages().join("\n");
      switch (t) {
        case Target::Regular:
        case Target::LinkInside:
        case Target::LinkOutside:
        case Target::LinkToPipe:
          EXPECT_TRUE(completed) << messages.toStdString();
          if (op == Op::Stale) {
            // Only a plain file of the site goes; a link stays as the user left it.
            EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), t != Target::Regular);
            if (t != Target::Regular) {
              EXPECT_EQ(siteAfter.value(relative), siteBefore.value(relative));
            }
          } else {
            // A link is replaced by the file itself.
            EXPECT_TRUE(IsPlainFile(path));
            if (copy) {
              EXPECT_EQ(readBytes(path), readBytes(source));
            } else {
              EXPECT_NE(readBytes(path), "old");
            }
          }
          break;
        case Target::Pipe:
        case Target::Folder:
          // Never replaced, never removed; a write says so, naming the file.
          EXPECT_EQ(siteAfter.value(relative), siteBefore.value(relative));
          if (t == Target::Folder) {
            EXPECT_EQ(readBytes(path + "/kept.txt"), "kept");
          }
          if (op != Op::Stale) {
            EXPECT_FALSE(completed);
            EXPECT_TRUE(messages.contains(QFileInfo(relative).fileName())) << messages.toStdString();
          } else {
            EXPECT_TRUE(completed) << messages.toStdString();
          }
          break;
        case Target::LinkedParent:
          EXPECT_TRUE(completed) << messages.toStdString();
          EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isSymLink());
          // Nothing is removed through the folder link; what is written goes
          // into the folder the user linked.
          if (op == Op::Stale) {
            EXPECT_EQ(readBytes(c.outside() + "parent/8.html"), "old");
          } else if (copy) {
            EXPECT_EQ(readBytes(path), readBytes(source));
          }
          break;
        case Target::CopySource:
          // No copy onto itself: nothing written, nothing listed.
          EXPECT_TRUE(completed) << messages.toStdString();
          EXPECT_TRUE(SameFile(path, source));
          EXPECT_FALSE(readBytes(c.site() + kSiteFileList).contains(relative.toUtf8()));
          break;
      }
    }
}

// A stopped run lists what it wrote, so a later whole run removes what it no
// longer writes; it removes nothing itself.
TEST(HTMLOfflineSite, AStoppedRunListsWhatItWroteAndRemovesNothing) {
  struct StopAtPage : ProgressReporter {
    int pages = 0;
    void AddInfo(const QString& text, const QString&) override {
      if (text.startsWith("Title ") && ++pages == 2) ProgressAborted = true;
    }
  } stopper;
  OwnFoldersSite c;
  setProgress(&stopper);
  const auto restore = qScopeGuard([] { setProgress(nullptr); });
  const QString site = c.exportFolder();
  // An earlier whole run of profile 9 only.
  c.profile("Key_9", "Title 9");
  c.exec("UPDATE Profiles SET ColType = 'Borrowed' WHERE ProfileID <> 'Key_9'");
  ASSERT_TRUE(CreateOfflineHTML(site, "Plain", c.options));
  ASSERT_TRUE(QFileInfo::exists(site + "Profiles/9.html"));
  // Another collection's run, stopped after its first page.
  stopper.pages = 0;
  c.exec("UPDATE Profiles SET ColType = CASE WHEN ProfileID = 'Key_9' THEN 'Borrowed' ELSE 'Owned' END");
  EXPECT_FALSE(CreateOfflineHTML(site, "Plain", c.options));
  ProgressAborted = false;
  EXPECT_TRUE(QFileInfo::exists(site + "Profiles/9.html")) << "a stopped run removes nothing";
  const QByteArray list = readBytes(site + kSiteFileList);
  EXPECT_TRUE(list.contains("Profiles/1.html")) << list.toStdString();
  EXPECT_TRUE(list.contains("Covers/1f.jpg")) << list.toStdString();
  EXPECT_TRUE(list.contains("Headshots/Ann One.jpg")) << list.toStdString();
  EXPECT_TRUE(list.contains("Profiles/9.html")) << list.toStdString();
  // A whole run of profile 9 alone again removes what the stopped run wrote.
  c.exec("UPDATE Profiles SET ColType = CASE WHEN ProfileID = 'Key_9' THEN 'Owned' ELSE 'Borrowed' END");
  setProgress(nullptr);
  ASSERT_TRUE(CreateOfflineHTML(site, "Plain", c.options)) << c.messages().join("\n").toStdString();
  for (const char* gone : {"Profiles/1.html", "Covers/1f.jpg", "Headshots/Ann One.jpg"})
    EXPECT_FALSE(QFileInfo::exists(site + gone)) << gone;
  EXPECT_TRUE(QFileInfo::exists(site + "Profiles/9.html"));
}

// Two runs into one folder: the second is refused while the first holds the
// site's lock, and the lock goes with the run.
TEST(HTMLOfflineSite, ASecondRunIntoTheSameFolderIsRefusedWhileTheFirstRuns) {
  OwnFoldersSite c;
  const QString site = c.exportFolder();
  {
    FolderLock first(site, kSiteLock);
    ASSERT_TRUE(first.held());
    EXPECT_FALSE(FolderLock(site, kSiteLock).held());
    EXPECT_FALSE(CreateOfflineHTML(site, "Plain", c.options));
    ASSERT_EQ(c.messages().size(), 1);
    EXPECT_TRUE(c.messages().first().startsWith("Another export is writing into this folder"))
        << c.messages().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(site + "Profiles")) << "the refused run wrote nothing";
  }
  EXPECT_FALSE(QFileInfo::exists(site + kSiteLock));
  c.prompts.asked.clear();
  EXPECT_TRUE(CreateOfflineHTML(site, "Plain", c.options)) << c.messages().join("\n").toStdString();
  EXPECT_FALSE(QFileInfo::exists(site + kSiteLock)) << "the lock goes with the run";
  EXPECT_TRUE(FolderLock(site, kSiteLock).held());
}
