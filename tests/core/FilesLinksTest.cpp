// Links among the files of one folder: taken names, the files a folder's
// links lead to, and moving an entry without replacing anything.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/Files.h"
#include "core/FilesLinks.h"
#include "support/FolderState.h"
#include "support/TestSupport.h"

namespace {

TEST(FilesLinks, MoveEntryMovesALinkAsALinkAndReplacesNothing) {
  QTemporaryDir tmp;
  const QString d = tmp.path() + "/";
  writeBytes(d + "file.jpg", "bytes");
  writeBytes(d + "other.jpg", "other");
  // A relative target is resolved from the folder that holds the link, so this one still leads to
  // file.jpg after a rename within the folder.
  ASSERT_TRUE(QFile::link("file.jpg", d + "near.jpg"));            // relative, same folder
  ASSERT_TRUE(QFile::link(d + "missing/x.jpg", d + "gone.jpg"));   // leads nowhere
  ASSERT_TRUE(QFile::link(d + "missing/y.jpg", d + "held.jpg"));   // leads nowhere, holds a name

  // Taken before the first call, so that the comparison at the end covers the refused moves as
  // well as the two that succeed.
  const QMap<QString, QString> before = FolderState(d);
  EXPECT_TRUE(MoveEntry(d + "near.jpg", d + "near moved.jpg"));
  EXPECT_TRUE(MoveEntry(d + "gone.jpg", d + "gone moved.jpg"));
  QString why;
  // Nothing is replaced: not a file, not a link that leads nowhere.
  EXPECT_FALSE(MoveEntry(d + "file.jpg", d + "other.jpg", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(MoveEntry(d + "other.jpg", d + "held.jpg"));
  // With no entry at the source the move fails, and the comparison below also shows that no
  // some.jpg came into being.
  EXPECT_FALSE(MoveEntry(d + "none.jpg", d + "some.jpg"));

  // take() removes the old name and hands back its recorded state, which must turn up unchanged
  // under the new name. Every other entry has to stay as it was.
  QMap<QString, QString> expected = before;
  expected.insert("near moved.jpg", expected.take("near.jpg"));
  expected.insert("gone moved.jpg", expected.take("gone.jpg"));
  EXPECT_EQ(FolderState(d), expected) << FolderStateChanges(expected, FolderState(d)).toStdString();
  EXPECT_EQ(readBytes(d + "near moved.jpg"), "bytes");
}

TEST(FilesLinks, TakenNamesAndTheFilesLinksLeadTo) {
  QTemporaryDir tmp;
  const QString d = tmp.path() + "/in/", elsewhere = tmp.path() + "/away.jpg";
  QDir().mkpath(d);
  writeBytes(d + "a.jpg", "a");
  writeBytes(d + "b.jpg", "b");
  writeBytes(elsewhere, "away");
  ASSERT_TRUE(QFile::link("a.jpg", d + "to a.jpg"));
  ASSERT_TRUE(QFile::link(elsewhere, d + "to away.jpg"));
  ASSERT_TRUE(QFile::link(d + "missing.jpg", d + "gone.jpg"));

  // gone.jpg counts as taken though its target does not exist: a check that follows links would
  // call the name free.
  for (const char* taken : {"a.jpg", "to a.jpg", "gone.jpg"}) EXPECT_TRUE(NameTaken(d + taken)) << taken;
  EXPECT_FALSE(NameTaken(d + "missing.jpg"));
  EXPECT_FALSE(NameTaken(QString()));
  EXPECT_TRUE(IsLink(d + "gone.jpg"));
  EXPECT_FALSE(IsLink(d + "a.jpg"));

  // Built once all the links are in place. linkTo() takes the path of a target and gives the bare
  // name of the link, also for a target outside the folder.
  const LinkedFiles links(d);
  EXPECT_EQ(links.linkTo(d + "a.jpg"), "to a.jpg");
  EXPECT_EQ(links.linkTo(elsewhere), "to away.jpg");
  EXPECT_EQ(links.linkTo(d + "b.jpg"), "");
  // gone.jpg does lead to this path, but no file is there, so the answer is empty, as it is for a
  // file without links.
  EXPECT_EQ(links.linkTo(d + "missing.jpg"), "");
  EXPECT_EQ(LinkedFiles().linkTo(d + "a.jpg"), "");
}

}  // namespace
