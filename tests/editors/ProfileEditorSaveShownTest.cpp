// Saving in the running program: the main window lists and shows the record.
#include "RecordEditorFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/ProfileEditorController.h"
#include "editors/frmEditProfile.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

TEST_F(RecordEditorTest, EditProfileSaveListsTheNewTitleInTheMainWindow) {
  addProfile("Key_12", "Heat");
  auto w = std::make_unique<TrovalanWindow>();
  w->shutdownOnClose = false;
  w->show();
  w->GetMovieNames();
  QTreeWidget* list = w->ui().listSeries;
  QTreeWidgetItem* row = nullptr;
  // The key is matched as a prefix, so a row whose data carries more after the key is found too.
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->data(0, NodeKeyRole).toString().startsWith("Key_12")) row = list->topLevelItem(i);
  ASSERT_NE(row, nullptr);
  list->setCurrentItem(row);
  w->menuItem("mEditProfile")->trigger();
  QApplication::processEvents();
  // A QPointer turns null when its object is deleted, which is how the test later sees that OK
  // closed the editor and destroyed it.
  QPointer<frmEditProfile> editor = w->profileEditor().editor();
  ASSERT_NE(editor, nullptr);
  // The title typed into its value cell.
  QTreeWidget* table = editor->ui().listProfileTable;
  QTreeWidgetItem* title = nullptr;
  for (int i = 0; i < table->topLevelItemCount(); ++i)
    if (frmEditProfile::FieldOfRow(table->topLevelItem(i)) == "Title") title = table->topLevelItem(i);
  ASSERT_NE(title, nullptr);
  table->setCurrentItem(title);
  table->setFocus();
  QTest::keyClick(table, Qt::Key_F2);
  QLineEdit* edit = nullptr;
  // Item views create the cell's line edit as a child of the viewport. One that is hidden is
  // passed over.
  for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) edit = e;
  ASSERT_NE(edit, nullptr);
  edit->setText("Heat Reloaded");
  QTest::keyClick(edit, Qt::Key_Return);
  // Qt commits the cell through a queued call after Return, and handling one event may post
  // another. The title must have reached the editor before OK is clicked, hence the repeated
  // rounds.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
  QTest::mouseClick(editor->ui().cbOK, Qt::LeftButton);
  QApplication::processEvents();
  // processEvents does not carry out deleteLater, so the deferred deletions are sent explicitly.
  // Without this the QPointer below could still be set.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(editor, nullptr) << messages().join("|").toStdString();
  // The comma with nothing after it shows that saving has emptied MD5.
  EXPECT_EQ(rows("SELECT Title, MD5 FROM Profiles WHERE ProfileID = 'Key_12'"), QStringList({"Heat Reloaded,"}));
  QStringList shown;
  for (int i = 0; i < list->topLevelItemCount(); ++i) shown << list->topLevelItem(i)->text(0);
  EXPECT_TRUE(shown.join("|").contains("Heat Reloaded")) << shown.join("|").toStdString();
  EXPECT_TRUE(audit.contains("AuditProfile Key_12 Add/modify"));
}
