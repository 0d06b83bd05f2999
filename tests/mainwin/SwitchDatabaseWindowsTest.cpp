// File > "Switch Database..." while other windows are open: the profile
// window shows the new collection's lists (and no record of the old one), the
// windows on the old collection's data close first, asking about their
// changes while that collection is still open.
#include <QDateEdit>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowFixture.h"
#include "commands/CommandFile.h"
#include "database/frmSwitchDatabase.h"
#include "profilewin/frmProfile.h"
#include "shell/ShellWidgets.h"

namespace {
QStringList listTexts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}
}  // namespace

TEST_F(MainWindowTest, AfterASwitchTheProfileWindowShowsTheNewCollectionAndTheOthersClose) {
  const QString films = CurrentDatabase->path();
  CloseCurrentDatabase();
  openNew("empty");
  sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType) VALUES ('Key_2', 'Alien', 'Alien', 'Owned')");
  CloseCurrentDatabase();
  ASSERT_TRUE(OpenDatabase(films));
  sql("INSERT INTO Users (UserID, IsActive) VALUES ('Ann', 1)");
  sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ColType) VALUES ('Key_1', 'Heat', 'Heat', 'Owned')");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_1', 'Crime', 'Crime')");
  sql("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee, MovieYear) "
      "VALUES ('Oscar', 2005, 'Best Picture', 'Heat', 1, 'X', 1995)");
  main().GetMovieNames();
  ReportList* list = window->ui().listSeries;
  ASSERT_EQ(list->topLevelItemCount(), 1);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_TRUE(press({"View", "Profile Information"}));
  QPointer<frmProfile> info = qobject_cast<frmProfile*>(shownWindow("frmProfile"));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(listTexts(info->listUsers), QStringList{"Ann"});
  info->listUsers->setCurrentRow(0);
  QTest::keyClick(info->listUsers, Qt::Key_Space);
  ASSERT_EQ(info->listUsers->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(info->treeTags->topLevelItemCount(), 1);
  EXPECT_EQ(info->windowTitle(), "Profile Information - Heat");
  // The award editor holds a change: it is asked about before the collection goes.
  ASSERT_TRUE(press({"Edit", "Awards..."}));
  QPointer<QWidget> awards = shownWindow("frmAwardBrowser");
  ASSERT_NE(awards, nullptr);
  QTreeWidget* tree = awards->findChild<QTreeWidget*>();
  tree->setCurrentItem(tree->topLevelItem(0));
  QTest::keyClick(tree, Qt::Key_F2);
  QTest::keyClicks(tree->viewport()->findChild<QLineEdit*>(), "Best Film");
  ASSERT_TRUE(press({"Tools", "SQL Queries..."}));
  QPointer<QWidget> queries = shownWindow("frmSQLQuery");
  ASSERT_NE(queries, nullptr);

  // Cancel at the question keeps the collection and every window.
  prompts.button(MsgResult::Cancel);
  ASSERT_TRUE(press({"File", "Switch Database..."}));
  EXPECT_EQ(messages(), QStringList{"Current changes are not saved. Save now?"});
  EXPECT_EQ(window->findChild<frmSwitchDatabase*>(), nullptr);
  EXPECT_EQ(CurrentDatabase->path(), films);
  EXPECT_TRUE(awards && awards->isVisible());

  prompts.asked.clear();
  prompts.button(MsgResult::Yes);
  ASSERT_TRUE(press({"File", "Switch Database..."}));
  EXPECT_EQ(messages(), QStringList{"Current changes are not saved. Save now?"});
  auto* chooser = window->findChild<frmSwitchDatabase*>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_FALSE(awards && awards->isVisible());
  EXPECT_FALSE(queries && queries->isVisible());
  auto* files = chooser->findChild<QTreeWidget*>(QStringLiteral("listdb"));
  for (int i = 0; i < files->topLevelItemCount(); ++i)
    if (files->topLevelItem(i)->text(0) == "empty") files->setCurrentItem(files->topLevelItem(i));
  chooser->OpenSelectedDatabase();
  ASSERT_TRUE(CurrentDatabase);
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).fileName(), "empty.mdb");

  ASSERT_TRUE(info && info->isVisible());
  EXPECT_TRUE(listTexts(info->listUsers).isEmpty());
  EXPECT_EQ(info->treeTags->topLevelItemCount(), 0);
  // The window follows the title the main window selected in the new
  // collection, as it does at start.
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(0), "Alien");
  EXPECT_EQ(info->windowTitle(), "Profile Information - Alien");
  EXPECT_TRUE(info->recordShown());

  // The award editor's change went to the collection it was made in, and the
  // window's ticked users went there too.
  CloseCurrentDatabase();
  ASSERT_TRUE(OpenDatabase(films));
  EXPECT_EQ(one("SELECT Category FROM Awards"), "Best Film");
  EXPECT_EQ(one("SELECT InfoValue FROM DbInfo WHERE InfoName = 'SelectedUsers'"), "Ann");
  // Back on the first collection, the window lists its users again.
  EXPECT_EQ(listTexts(info->listUsers), QStringList{"Ann"});
}

// A command file's opendatabase, run from the File menu as a screen reader
// reaches it while the modal Users editor is open: the collection changes as
// by Switch Database, so the editor on the old collection's users closes
// first and nothing is left editing a closed collection.
TEST_F(MainWindowTest, ACommandFilesOpenDatabaseClosesTheEditorsOfTheOldCollection) {
  const QString films = CurrentDatabase->path();
  sql("INSERT INTO Users (UserID, IsActive) VALUES ('Ann', 1)");
  CloseCurrentDatabase();
  openNew("other");
  const QString other = CurrentDatabase->path();
  CloseCurrentDatabase();
  ASSERT_TRUE(OpenDatabase(films));
  const QString commands = user.file("commands.txt");
  writeBytes(commands, ("opendatabase " + other + "\r\n").toUtf8());
  menuServices().runCommandFile = [](QWidget* owner) { RunCommandFileFromMenu(owner); };
  QPointer<QWidget> editor;
  whileShown(
      "frmEditMultiUse", [&] { ASSERT_TRUE(press({"Edit", "Users..."})); },
      [&](QWidget* w) {
        editor = w;
        prompts.answer(commands);
        ASSERT_TRUE(press({"File", "Run Command File..."}));
        EXPECT_FALSE(editor && editor->isVisible()) << "the editor stayed on the closed collection";
        ASSERT_TRUE(CurrentDatabase);
        EXPECT_EQ(CurrentDatabase->path(), other);
      });
  menuServices().runCommandFile = nullptr;
  EXPECT_EQ(CurrentDatabase->path(), other);
  EXPECT_FALSE(shownWindow("frmEditMultiUse"));
}
