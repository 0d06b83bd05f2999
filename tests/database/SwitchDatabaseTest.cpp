/*
 * Runs the database selection window against real files in a folder supplied by the test
 * environment, covering listing, renaming, owner change, creation, deletion, compacting, OK and
 * Cancel. Prompts are answered in advance through the environment, because the command under test
 * consumes the answer while it runs. The window and the tests share the global CurrentDatabase:
 * the window closes it when it appears, and a successful OK, New or Cancel leaves a database open
 * there. Tests that prepare a file through CurrentDatabase therefore do so before constructing the
 * window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "database/DatabaseFilesFixture.h"
#include "database/frmSwitchDatabase.h"

using dbfiles_test::Env;

namespace {
// Flattens the first four columns of each row, so one comparison covers content and order, for
// example "Beta|Maria|90|0 MB". A blank column still leaves its separator.
QStringList rows(QTreeWidget* list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList cols;
    for (int c = 0; c < 4; ++c) cols << list->topLevelItem(i)->text(c);
    out << cols.join('|');
  }
  return out;
}

// The old selection is cleared first, so a text without a match leaves nothing selected. The
// comparison is exact, including upper and lower case.
void select(QTreeWidget* list, const QString& text) {
  list->clearSelection();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text) list->topLevelItem(i)->setSelected(true);
}
}  // namespace

TEST(SwitchDatabase, ListsDatabasesWithOwnerSchemaAndSize) {
  Env env;
  env.makeDatabase("alpha.mdb");
  const QString upper = env.makeDatabase("Beta.MDB");
  // WriteDbInfo is given no database, so the file has to be the current one while the owner is
  // written; it is closed again before alpha is opened.
  CurrentDatabase = Database::open(upper);
  WriteDbInfo("Owner", "Maria", "Collection Owner");
  CurrentDatabase.reset();
  // At 3145733 bytes the file is just over 3 MB and is shown as "3 MB". It is listed for its
  // extension alone, with owner and schema blank, while notes.txt does not appear.
  writeBytes(env.db("junk.mdb"), QByteArray(3 * 1024 * 1024 + 5, 'j'));  // not a database
  writeBytes(env.db("notes.txt"), "x");

  // The database open when the window appears is closed and listed selected.
  ASSERT_TRUE(OpenDatabase(env.db("alpha.mdb")));
  // The constructor both closes the open database and fills the list, so the checks below need no
  // show().
  frmSwitchDatabase window;
  EXPECT_FALSE(CurrentDatabase);
  EXPECT_EQ(window.windowTitle(), "Select Database");
  auto* list = window.findChild<QTreeWidget*>("listdb");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->headerItem()->text(0), "Database Name");
  // The extension is dropped whatever its case. Beta stands before alpha, as in an order by
  // character code, where capitals come before small letters.
  EXPECT_EQ(rows(list), QStringList({"Beta|Maria|90|0 MB", "alpha|filmfan|90|0 MB", "junk|||3 MB"}));
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems()[0]->text(0), "alpha");
  // isVisibleTo asks whether the button would show along with its window; isVisible would be false
  // here for every child, as the window is not shown yet.
  EXPECT_FALSE(window.findChild<QPushButton*>("cbExit")->isVisibleTo(&window));
  for (const char* name : {"textDatabasePath", "cbSelectPath", "cbOK", "cbCancel", "cbNew", "cbDeleteDatabase",
                           "cbCompactDb", "mListContext", "mRenameDatabase", "mChangeDBOwner"})
    EXPECT_TRUE(window.findChild<QObject*>(name)) << name;

  // Cancel makes the previous database open again.
  window.show();
  // click() runs the handler before it returns, so the results can be checked at once.
  window.findChild<QPushButton*>("cbCancel")->click();
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(CurrentDatabase);
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).fileName(), "alpha.mdb");
  // Closed by hand so that the second window starts with no previous database.
  CurrentDatabase.reset();

  // Without an open database the Exit button shows; another folder is listed on Enter.
  frmSwitchDatabase second;
  EXPECT_TRUE(second.findChild<QPushButton*>("cbExit")->isVisibleTo(&second));
  auto* path = second.findChild<QLineEdit*>("textDatabasePath");
  QDir().mkpath(env.user.path() + "empty");
  // The trailing slash is typed on purpose: the stored folder comes back without it.
  path->setText(env.user.path() + "empty/");
  second.textDatabasePath_Enter();
  EXPECT_EQ(DatabaseFolder, env.user.path() + "empty");
  EXPECT_EQ(second.findChild<QTreeWidget*>("listdb")->topLevelItemCount(), 0);
  // Nothing selected: the commands do nothing.
  env.prompts.asked.clear();
  second.cbDeleteDatabase_Click();
  second.mRenameDatabase_Click();
  second.mChangeDBOwner_Click();
  second.cbOK_Click();
  // The record was cleared just before, so an empty one proves that none of the four commands
  // prompted or showed a message.
  EXPECT_TRUE(env.prompts.asked.empty());
  path->setText(env.user.path() + "nowhere");
  second.textDatabasePath_Enter();
  EXPECT_EQ(env.lastMessage(), "Folder does not exist!");
  // After a refused folder the text box goes back to the folder still in use.
  EXPECT_EQ(path->text(), DatabaseFolder);
}

TEST(SwitchDatabase, NewRenameOwnerAndOpen) {
  Env env;
  env.makeDatabase("alpha.mdb");
  env.makeDatabase("beta.mdb");
  frmSwitchDatabase window;
  window.show();
  auto* list = window.findChild<QTreeWidget*>("listdb");

  // Rename: the same name in other letters does nothing; another entry's name is refused.
  select(list, "alpha");
  env.prompts.answer("ALPHA");
  window.mRenameDatabase_Click();
  // One entry means only the name prompt came up and no message followed it.
  EXPECT_EQ(env.prompts.asked.size(), 1u);
  // "Beta" differs from the existing "beta" only in case and must still count as taken.
  env.prompts.answer("Beta");
  window.mRenameDatabase_Click();
  EXPECT_EQ(env.lastMessage(), "Database with name 'Beta' does already exist!");
  // A colon is not allowed in Windows file names; ": " becomes " - " in both the entry and the
  // file name.
  env.prompts.answer("gamma: the sequel");
  window.mRenameDatabase_Click();
  EXPECT_EQ(list->selectedItems()[0]->text(0), "gamma - the sequel");
  EXPECT_TRUE(QFileInfo::exists(env.db("gamma - the sequel.mdb")));
  EXPECT_FALSE(QFileInfo::exists(env.db("alpha.mdb")));

  // Change owner: stored and shown; the file is closed again.
  env.prompts.answer("Maria");
  // Works on the renamed entry, which has to stay selected after the rename.
  window.mChangeDBOwner_Click();
  EXPECT_EQ(env.prompts.asked.back().defaultValue, "filmfan");
  EXPECT_EQ(list->selectedItems()[0]->text(1), "Maria");
  EXPECT_FALSE(CurrentDatabase);
  // Read back from the file itself, since the list could show the new owner without it being
  // stored.
  CurrentDatabase = Database::open(env.db("gamma - the sequel.mdb"));
  EXPECT_EQ(ReadDbInfo("Owner", ""), "Maria");
  CurrentDatabase.reset();

  // OK on an entry that cannot be opened: the window stays.
  writeBytes(env.db("broken.mdb"), "no database");
  // The broken file was written after the window filled its list, so the folder has to be read
  // again before the entry can be selected.
  window.ListDatabases();
  select(list, "broken");
  window.findChild<QPushButton*>("cbOK")->click();
  EXPECT_TRUE(env.lastMessage().contains("not a Trovalan collection database"));
  EXPECT_TRUE(window.isVisible());

  // New: the window closes with the new database open.
  env.window.calls.clear();
  env.prompts.answer("fresh");
  window.findChild<QPushButton*>("cbNew")->click();
  EXPECT_FALSE(window.isVisible());
  ASSERT_TRUE(CurrentDatabase);
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).fileName(), "fresh.mdb");
  EXPECT_EQ(window.reopenPath(), env.db("fresh.mdb"));
  EXPECT_TRUE(env.window.calls.contains("EnableDBMenues 1"));
}

TEST(SwitchDatabase, DeletingThePreviousDatabaseKeepsTheWindowOnCancel) {
  Env env;
  const QString previous = env.makeDatabase("previous.mdb");
  env.makeDatabase("other.mdb");
  ASSERT_TRUE(OpenDatabase(previous));
  // Drops whatever was recorded during setup, so the later comparison sees the deletion alone.
  env.audit.clear();
  frmSwitchDatabase window;
  window.show();
  auto* list = window.findChild<QTreeWidget*>("listdb");

  // No answers Yes: nothing happens.
  select(list, "previous");
  env.prompts.button(MsgResult::No);
  window.cbDeleteDatabase_Click();
  EXPECT_TRUE(QFileInfo::exists(previous));
  EXPECT_EQ(env.prompts.asked.back().text, "Do you really want to delete database previous?");
  EXPECT_EQ(env.prompts.asked.back().title, "Delete database?");

  env.prompts.button(MsgResult::Yes);
  window.cbDeleteDatabase_Click();
  EXPECT_FALSE(QFileInfo::exists(previous));
  EXPECT_EQ(rows(list).size(), 1);
  // The audit folder goes by the database name without its extension.
  EXPECT_EQ(env.audit, QStringList({"DeleteDatabaseAuditFolder previous"}));

  // Cancel would normally reopen the previous database. With its file deleted there is nothing to
  // go back to, so the window stays open.
  window.findChild<QPushButton*>("cbCancel")->click();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(env.lastMessage(), "Previous database doesn't exist anymore!");
  EXPECT_EQ(env.prompts.asked.back().title, "Database missing");
  window.close();  // the close box likewise
  EXPECT_TRUE(window.isVisible());

  // Opening another database closes the window.
  select(list, "other");
  window.cbOK_Click();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).fileName(), "other.mdb");
}

TEST(SwitchDatabase, FailedDeleteKeepsTheEntryAndTheAuditFolder) {
  Env env;
  const QString path = env.makeDatabase("gone.mdb");
  frmSwitchDatabase window;
  auto* list = window.findChild<QTreeWidget*>("listdb");
  select(list, "gone");
  // The entry was listed while the file existed, so the deletion is confirmed and then fails on
  // the missing file.
  QFile::remove(path);  // taken away behind the window's back
  env.prompts.button(MsgResult::Yes);
  window.cbDeleteDatabase_Click();
  EXPECT_EQ(env.prompts.asked.back().title, "Could not delete database!");
  EXPECT_EQ(list->topLevelItemCount(), 1);
  // The audit folder is removed only after the file is gone, so a failed deletion must leave no
  // such call.
  EXPECT_TRUE(env.audit.isEmpty());
  EXPECT_TRUE(env.user.readTrace().contains("cbDeleteDatabase: "));
}

TEST(SwitchDatabase, CompactUpdatesTheSize) {
  Env env;
  const QString path = env.makeDatabase("big.mdb");
  CurrentDatabase = Database::open(path);
  {
    // The inner block ends the transaction before the rows are deleted. The 1500 values of 1500
    // characters come to about 2.25 million characters, enough to lift the size above "0 MB".
    Transaction tx(*CurrentDatabase);
    for (int i = 0; i < 1500; ++i)
      CurrentDatabase->executeChecked("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, 'x', ?)",
                                      {QString("P%1").arg(i), QString(1500, 'y')});
    tx.commit();
  }
  CurrentDatabase->executeChecked("DELETE FROM MetaInfo");
  CurrentDatabase.reset();
  frmSwitchDatabase window;
  auto* list = window.findChild<QTreeWidget*>("listdb");
  select(list, "big");
  // Deleting the rows does not shrink the file by itself, which gives compacting something to
  // reclaim.
  EXPECT_NE(list->selectedItems()[0]->text(3), "0 MB");
  window.findChild<QPushButton*>("cbCompactDb")->click();
  EXPECT_EQ(list->selectedItems()[0]->text(3), "0 MB");
}
