// The tools that remove or rename headshots, on folders that hold links: a
// link to a file of the same folder, a link to a file elsewhere, a link that
// leads nowhere and a plain duplicate. A link and the file it leads to are one
// picture; no tool removes either because of the other, a rename moves a link
// as a link, and no picture's last bytes ever go.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "HeadshotFixture.h"
#include "core/INIFile.h"
#include "headshots/HeadshotTools.h"
#include "headshots/HeadshotUpdate.h"
#include "headshots/WizardWork.h"
#include "headshots/frmCompare.h"
#include "headshots/frmComparerTools.h"
#include "headshots/frmManageHeadshots.h"
#include "support/FolderState.h"

namespace {

struct ToolLinks : HeadshotTest {
  QString walk, away;  // the wizard's source folder and a folder elsewhere, with "/"
  void SetUp() override {
    HeadshotTest::SetUp();
    walk = user.path() + "walk/";
    away = user.path() + "away/";
    QDir().mkpath(walk);
    QDir().mkpath(away);
  }
  // An entry "name|kind|argument": "file|seed" a picture; "link|target" a
  // link to target as written (relative to the link's folder); "away|seed" a
  // link to a picture of that seed in the folder elsewhere; "gone" a link to
  // a file that is not there (a drive not mounted).
  void make(const QString& dir, const QString& spec) {
    const QStringList f = spec.split('|');
    const QString path = dir + f[0];
    if (f[1] == "file") {
      ASSERT_TRUE(writeBytes(path, pictureBytes(f[2].toInt())));
    } else if (f[1] == "link") {
      ASSERT_TRUE(QFile::link(f[2], path)) << spec.toStdString();
    } else if (f[1] == "away") {
      ASSERT_TRUE(writeBytes(away + f[0], pictureBytes(f[2].toInt())));
      ASSERT_TRUE(QFile::link(away + f[0], path));
    } else {
      ASSERT_TRUE(QFile::link(user.path() + "unmounted/" + f[0], path));
    }
  }
  // The checksums of every plain file of the folders: the bytes each picture has.
  QSet<QString> pictures() const {
    QSet<QString> out;
    for (const QString& d : {walk, folder, away})
      for (const QString& state : FolderState(d))
        if (state.startsWith("file ")) out.insert(state);
    return out;
  }
};

TEST_F(ToolLinks, NoToolRemovesOrBreaksAPictureBehindALink) {
  alias("Phil Linson", "Phillip Linson");
  alias("Jo Ray", "Joe Ray");
  alias("Kim Li", "Kimberly Li");
  alias("Lu Po", "Lucas Po");
  struct Case {
    const char* tool;
    QStringList entries;  // in the folder the tool walks; "H:" in the headshot folder
    QStringList after;    // "name" kept as it was, "new<old" moved; every other entry is gone
    int kept;             // lines of the summary
  } cases[] = {
      {"duplicates",
       {"Mick Hulse.jpg|link|Mick Hulse_1.jpg", "Mick Hulse_1.jpg|file|1",  // same folder
        "Ann.jpg|file|2", "Ann_1.jpg|away|2",                                // elsewhere
        "Bo.jpg|file|3", "Bo_1.jpg|gone", "Bo_2.jpg|file|3",                 // leads nowhere, then a duplicate
        "Cy.jpg|file|4", "Cy_1.jpg|file|4", "Cy_2.jpg|file|5",               // a duplicate, the gap closed
        "Dee.jpg|file|6", "Dee_1.jpg|file|6", "Dee_2.jpg|file|7", "Dee Too.jpg|link|Dee_2.jpg"},
       {"Mick Hulse.jpg", "Mick Hulse_1.jpg", "Ann.jpg", "Ann_1.jpg", "Bo.jpg", "Bo_1.jpg", "Cy.jpg", "Cy_1.jpg<Cy_2.jpg",
        "Dee.jpg", "Dee_2.jpg", "Dee Too.jpg"},
       2},
      {"trailing",
       {"Joan Whitney.jpg|link|Joan Whitney  .jpg", "Joan Whitney  .jpg|file|1",
        "Ed.jpg|file|2", "Ed .jpg|away|2",
        "Fay.jpg|gone", "Fay .jpg|file|3",
        "Gil.jpg|file|4", "Gil .jpg|file|4",
        "Hal .jpg|away|5", "Ida .jpg|gone"},
       {"Joan Whitney.jpg", "Joan Whitney  .jpg", "Ed.jpg", "Ed .jpg", "Fay.jpg", "Fay_1.jpg<Fay .jpg", "Gil.jpg",
        "Hal.jpg<Hal .jpg", "Ida.jpg<Ida .jpg"},
       2},
      {"aliases",
       {"Phillip Linson.jpg|link|Phil Linson.jpg", "Phil Linson.jpg|file|1",
        "Jo Ray.jpg|away|2", "Joe Ray.jpg|file|2",
        "Kimberly Li.jpg|gone", "Kim Li.jpg|file|3",
        "Lucas Po.jpg|file|4", "Lu Po.jpg|file|4"},
       {"Phillip Linson.jpg", "Phil Linson.jpg", "Jo Ray.jpg", "Joe Ray.jpg", "Kimberly Li.jpg",
        "Kimberly Li_1.jpg<Kim Li.jpg", "Lucas Po.jpg"},
       2},
      {"alternatives",
       {"Nia.jpg|link|Nia2.jpg", "Nia2.jpg|file|1",
        "Oz_1.jpg|file|2", "Oz2.jpg|away|2",
        "Pam_1.jpg|gone", "Pam2.jpg|file|3",
        "Quy_1.jpg|file|4", "Quy2.jpg|file|4",
        "Rae3.jpg|away|5"},
       {"Nia.jpg", "Nia2.jpg", "Oz_1.jpg", "Oz2.jpg", "Pam_1.jpg", "Pam_2.jpg<Pam2.jpg", "Quy_1.jpg", "Rae_1.jpg<Rae3.jpg"},
       2},
      {"identical",
       {"Rex.jpg|link|Rex_2.jpg", "Rex_2.jpg|file|1", "H:Rex.jpg|file|1",
        "Sam.jpg|away|2", "H:Sam.jpg|file|2",
        "Tia.jpg|file|3", "H:Tia.jpg|gone",
        "Uma.jpg|file|4", "H:Uma.jpg|file|4",
        "Vic.jpg|file|5", "H:Vic.jpg|link|../walk/Vic.jpg",
        "Wes.jpg|file|6", "H:Wes.jpg|away|6",
        // a headshot that leads here under the same name, and a plain copy beside it
        "Xen.jpg|file|7", "H:Xen.jpg|link|../walk/Xen.jpg", "H:Xen_1.jpg|file|7"},
       {"Rex.jpg", "Rex_2.jpg", "H:Rex.jpg", "Sam.jpg", "H:Sam.jpg", "Tia.jpg", "H:Tia.jpg", "H:Uma.jpg", "Vic.jpg",
        "H:Vic.jpg", "Wes.jpg", "H:Wes.jpg", "Xen.jpg", "H:Xen.jpg", "H:Xen_1.jpg"},
       6},
  };
  for (const Case& c : cases) {
    const QString tool = c.tool;
    SCOPED_TRACE(c.tool);
    for (const QString& d : {walk, folder, away}) {
      QDir(d).removeRecursively();
      QDir().mkpath(d);
    }
    // Remove Duplicates and Rename Aliases of the folder manager walk the
    // headshot folder; the wizard's tools walk its source folder.
    const QString dir = tool == "duplicates" || tool == "aliases" ? folder : walk;
    for (const QString& e : c.entries) {
      if (e.startsWith("H:"))
        make(folder, e.mid(2));
      else
        make(dir, e);
    }
    const auto whole = [&] {
      QMap<QString, QString> out = FolderState(dir);
      if (dir != folder)
        for (auto [name, state] : FolderState(folder).asKeyValueRange()) out.insert("H:" + name, state);
      return out;
    };
    const QMap<QString, QString> before = whole(), awayBefore = FolderState(away);
    const QSet<QString> picturesBefore = pictures();
    QStringList kept;
    if (tool == "duplicates") kept = RemoveDuplicateHeadshots(dir).kept;
    if (tool == "trailing") kept = RemoveTrailingSpaces(dir).kept;
    if (tool == "aliases") kept = RenameAlias(dir).kept;
    if (tool == "alternatives") kept = RenameAlternatives(dir).kept;
    if (tool == "identical") kept = RemoveIdenticalImages(dir, SourceImages(dir)).kept;

    QMap<QString, QString> expected;
    for (const QString& a : c.after) {
      const QString now = a.section('<', 0, 0), was = a.contains('<') ? a.section('<', 1) : now;
      expected.insert(now, before.value(was));
    }
    const QMap<QString, QString> after = whole();
    EXPECT_EQ(after, expected) << FolderStateChanges(expected, after).toStdString();
    EXPECT_EQ(FolderState(away), awayBefore);
    // Every picture's bytes are still somewhere.
    EXPECT_TRUE(pictures().contains(picturesBefore));
    EXPECT_EQ(kept.size(), c.kept) << kept.join('\n').toStdString();
  }
}

// The summary of the folder manager's tools names each file kept because of
// a link and why.
TEST_F(ToolLinks, TheManagerTellsWhichFilesALinkKept) {
  make(folder, "Mick Hulse.jpg|link|Mick Hulse_1.jpg");
  make(folder, "Mick Hulse_1.jpg|file|1");
  make(folder, "Ann.jpg|file|2");
  make(folder, "Ann_1.jpg|away|2");
  make(folder, "Joan Whitney.jpg|link|Joan Whitney  .jpg");
  make(folder, "Joan Whitney  .jpg|file|3");
  const QMap<QString, QString> before = FolderState(folder);
  frmManageHeadshots w;
  w.show();
  QTest::mouseClick(w.cbRemoveDuplicates(), Qt::LeftButton);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_EQ(prompts.asked[0].title, "Links kept");
  EXPECT_EQ(messages()[0], "2 images were kept because of links:\r\n"
                           "Ann_1.jpg: holds the same picture as \"Ann.jpg\", but one of them is a link; both are kept.\r\n"
                           "Mick Hulse_1.jpg: the link \"Mick Hulse.jpg\" leads to this file; it stays as it is.");
  prompts.asked.clear();
  QTest::mouseClick(w.cbRemoveTrailingSpaces(), Qt::LeftButton);
  EXPECT_EQ(messages(), QStringList({"1 image was kept because of a link:\r\n"
                                     "Joan Whitney  .jpg: the link \"Joan Whitney.jpg\" leads to this file; it stays as it is."}));
  EXPECT_EQ(FolderState(folder), before);
  EXPECT_EQ(w.FileListImages()->count(), 6);
}

// A name that a link holds, also one that leads nowhere, is taken: the online
// update, Copy Where None Exists and Copy as Alternative never write over it.
TEST_F(ToolLinks, ANameALinkHoldsIsTaken) {
  make(folder, "Dangling Headshot.jpg|gone");
  make(folder, "Elsewhere Headshot.jpg|away|1");
  make(folder, "Dangling Two_1.jpg|gone");
  writeBytes(walk + "Dangling Headshot.jpg", pictureBytes(5));
  writeBytes(walk + "Elsewhere Headshot_2.jpg", pictureBytes(6));
  writeBytes(walk + "Dangling Two.jpg", pictureBytes(7));
  writeBytes(walk + "New One.jpg", pictureBytes(8));
  const QMap<QString, QString> linksBefore = FolderState(folder), awayBefore = FolderState(away);
  const auto linksKept = [&](const char* when) {
    const QMap<QString, QString> now = FolderState(folder);
    for (const QString& name : linksBefore.keys()) EXPECT_EQ(now.value(name), linksBefore.value(name)) << when << " " << name.toStdString();
    EXPECT_EQ(FolderState(away), awayBefore) << when;
  };

  // The update skips both names and says so.
  server.set("/pool/_List.txt", "Dangling Headshot.jpg\r\nElsewhere Headshot.jpg\r\nFresh.jpg\r\n");
  server.set("/pool/Dangling%20Headshot.jpg", pictureBytes(2));
  server.set("/pool/Elsewhere%20Headshot.jpg", pictureBytes(3));
  server.set("/pool/Fresh.jpg", pictureBytes(4));
  CheckForNewHeadshots();
  linksKept("update");
  EXPECT_EQ(readBytes(folder + "Fresh.jpg"), pictureBytes(4));
  EXPECT_FALSE(paths().contains("/pool/Dangling%20Headshot.jpg"));
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].endsWith("Fetched: 1, failed: 0, skipped: 2\r\n\r\n"
                                     "2 listed images were skipped; links hold their names:\r\n"
                                     "Dangling Headshot.jpg\r\nElsewhere Headshot.jpg"))
      << messages()[0].toStdString();
  QFile::remove(folder + "Fresh.jpg");

  // Copy Where None Exists skips the names links hold, each a line.
  WizardFolders f{walk.chopped(1), QString(), false};
  const auto copy = [&](const QString& target, const QString& entry) { return CopyAlternative(f, target, entry); };
  prompts.asked.clear();
  CopyAllImages(SourceImages(walk), true, copy, nullptr);
  linksKept("copy where none exists");
  EXPECT_EQ(readBytes(folder + "New One.jpg"), pictureBytes(8));
  EXPECT_EQ(readBytes(folder + "Dangling Two.jpg"), pictureBytes(7));
  EXPECT_EQ(messages(), QStringList({"Finished copying images\r\n\r\n"
                                     "2 images were not copied; links hold their names:\r\n"
                                     "Dangling Headshot.jpg: " + folder + "Dangling Headshot.jpg\r\n"
                                     "Elsewhere Headshot_2.jpg: " + folder + "Elsewhere Headshot.jpg"}));

  // Copy as Alternative: the name a link holds is not free, nor the
  // alternative a dangling link holds; the copy takes the next number.
  EXPECT_EQ(CopyAlternative(f, "Dangling Headshot.jpg", "Dangling Headshot.jpg"), 1);
  EXPECT_EQ(readBytes(folder + "Dangling Headshot_1.jpg"), pictureBytes(5));
  EXPECT_EQ(CopyAlternative(f, "Dangling Two.jpg", "Dangling Two.jpg"), 2);
  EXPECT_EQ(readBytes(folder + "Dangling Two_2.jpg"), pictureBytes(7));
  linksKept("copy as alternative");
}

}  // namespace
