// The folder picker: its file-system functions and the dialog.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/Prompts.h"
#include "shell/FolderPicker.h"
#include "shell/ListUtilities.h"
#include "shell/frmBrowseFolder.h"

namespace {
struct WritableEverywhere {
  QStringList readOnly;
  WritableEverywhere() {
    SetFolderWritableCheck([this](const QString& f) { return !readOnly.contains(f); });
  }
  ~WritableEverywhere() { SetFolderWritableCheck({}); }
};
}  // namespace

TEST(FolderPicker, RootsAndSystemFolders) {
  const auto roots = FolderRoots();
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.front().path, "/");
  for (const FolderRoot& r : roots) {
    EXPECT_TRUE(r.path.endsWith('/'));
    EXPECT_TRUE(r.caption.endsWith(')')) << r.caption.toStdString();
    EXPECT_NE(r.path, "/proc/");
    EXPECT_NE(r.path, "/sys/");
  }
  if (QDir("/proc/self").exists()) {
    EXPECT_TRUE(IsSystemFolder("/proc/self/"));
  }
  EXPECT_FALSE(IsSystemFolder(QDir::tempPath() + "/"));
}

TEST(FolderPicker, NewFolderAndRefusals) {
  QTemporaryDir dir;
  const QString parent = dir.path() + "/";
  QString path, error;
  EXPECT_EQ(MakeNewFolder(parent, "a:b?", &path, &error), NewFolderResult::Created);
  EXPECT_EQ(path, parent + "a -b/");
  EXPECT_TRUE(QDir(parent + "a -b").exists());
  EXPECT_EQ(MakeNewFolder(parent, "a:b", &path, &error), NewFolderResult::Exists);
  for (const char* bad : {"", "..", ".", "??", "/"}) EXPECT_EQ(MakeNewFolder(parent, bad, &path, &error), NewFolderResult::Refused) << bad;

  WritableEverywhere w;
  w.readOnly << parent + "a -b/";
  EXPECT_EQ(FolderRefusal(parent + "a -b/"), "Selected folder is read-only. Please select another folder.");
  EXPECT_EQ(FolderRefusal(parent), "");
  if (QDir("/proc/self").exists()) {
    EXPECT_EQ(FolderRefusal("/proc/self/"), "Selected folder is a system folder. Please select another folder.");
  }
  EXPECT_EQ(WithTrailingSlash("a\\b"), "a/b/");
  EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(FolderPicker, DialogChoosesCancelsAndCreates) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("sub/inner");
  const QString sub = dir.path() + "/sub/";
  WritableEverywhere writable;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);

  frmBrowseFolder d;
  d.setCurrentFolder(dir.path() + "/sub");
  EXPECT_EQ(d.CurrentFolder(), sub);
  ASSERT_TRUE(d.treeFolders()->currentItem());
  EXPECT_EQ(d.treeFolders()->currentItem()->data(0, NodeKeyRole).toString(), sub);
  EXPECT_TRUE(d.treeFolders()->currentItem()->isExpanded());
  d.cbCancel()->click();
  EXPECT_EQ(d.CurrentFolder(), "");  // Cancel after a folder was set

  frmBrowseFolder ok;
  ok.setCurrentFolder(sub);
  ok.cbOK()->click();
  EXPECT_EQ(ok.result(), QDialog::Accepted);
  EXPECT_EQ(ok.CurrentFolder(), sub);

  // New Folder under the selected one; then the same name again.
  frmBrowseFolder n;
  n.setCurrentFolder(sub);
  p.answer("new:one");
  n.cbNewFolder()->click();
  EXPECT_TRUE(QDir(sub + "new -one").exists());
  EXPECT_EQ(n.textFolder()->text(), sub + "new -one/");
  EXPECT_EQ(n.treeFolders()->currentItem()->text(0), "new -one");
  p.asked.clear();
  n.setCurrentFolder(sub);
  p.answer("new:one");
  n.cbNewFolder()->click();
  ASSERT_EQ(p.asked.size(), 2u);
  EXPECT_EQ(p.asked[1].text, "Folder already exists!");

  // A read-only folder is refused and the dialog stays open.
  writable.readOnly << sub;
  frmBrowseFolder ro;
  ro.setCurrentFolder(sub);
  p.asked.clear();
  ro.cbOK()->click();
  EXPECT_NE(ro.result(), QDialog::Accepted);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].text, "Selected folder is read-only. Please select another folder.");
}

TEST(FolderPicker, UnreadableFolderIsReported) {
  // A folder that went away after its parent was read cannot be read either.
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("gone");
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  frmBrowseFolder d;
  d.setCurrentFolder(dir.path());
  QTreeWidgetItem* gone = d.nodeFor(dir.path() + "/gone/");
  ASSERT_TRUE(gone);
  QDir(dir.path()).rmdir("gone");
  d.GetFolders(gone);
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].title, "GetFolders");
  EXPECT_FALSE(gone->isExpanded());
}

// A typed path is read as the file system reads it: "." and ".." resolve
// (after a link, to the link target's parent); a path through a missing
// folder, or a relative one, is refused with a message and the dialog stays
// open. The folder the tree passed on the way is never the one chosen.
TEST(FolderPicker, TypedPathsAreResolvedAsTheFileSystemDoes) {
  QTemporaryDir dir;
  const QString base = QFileInfo(dir.path()).canonicalFilePath();
  for (const char* f : {"src", "Images/Headshots", "deep/inner"}) ASSERT_TRUE(QDir(base).mkpath(f));
  ASSERT_TRUE(QFile::link(base + "/deep/inner", base + "/jump"));
  WritableEverywhere writable;
  ScriptedPrompts p;
  ScriptedPrompts::Scope scope(p);
  const struct {
    QString typed, chosen;  // chosen "" for a refusal
  } cases[] = {{base + "/Images/../Images/Headshots", base + "/Images/Headshots/"},
               {base + "/src/./../src/", base + "/src/"},
               {base + "/jump/..", base + "/deep/"},
               {base + "//Images//Headshots", base + "/Images/Headshots/"},
               {base + "/src2/../src", ""},
               {"src", ""}};
  for (const auto& c : cases) {
    frmBrowseFolder d;
    d.setCurrentFolder(base + "/Images");
    p.asked.clear();
    QTest::keyClicks(d.textFolder(), c.typed);
    d.cbOK()->click();
    if (c.chosen.isEmpty()) {
      EXPECT_NE(d.result(), QDialog::Accepted) << c.typed.toStdString();
      ASSERT_EQ(p.asked.size(), 1u) << c.typed.toStdString();
      EXPECT_EQ(p.asked[0].text, "Folder not found: " + c.typed);
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted) << c.typed.toStdString();
      EXPECT_EQ(d.CurrentFolder(), c.chosen) << c.typed.toStdString();
      EXPECT_TRUE(p.asked.empty()) << c.typed.toStdString();
    }
  }
}
