// The sub-editors as the running program opens them: the Edit menu's and the
// popups' items, the profile editor's buttons and the audio pane's "Edit",
// each reaching its window once; and the audio track editor itself.
#include "RecordEditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "editors/ProfileEditorController.h"
#include "editors/frmEditAudio.h"
#include "editors/frmEditBoxSet.h"
#include "editors/frmEditCrewCats.h"
#include "editors/frmEditDiscs.h"
#include "editors/frmEditMultiUse.h"
#include "editors/frmEditProfile.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {
// What one modal window was when it was closed: its class name, its title (for a frmEditMultiUse
// with its record table appended) and its parent widget. The texts are copies, so they can be
// compared after the window is gone; owner is compared as a pointer and not followed.
struct Opened {
  QString kind, title;
  QWidget* owner = nullptr;
};
// Closes the next modal window and tells what it was.
void closeNextModal(std::vector<Opened>& seen) {
  // The timer keeps a reference to seen until a modal window shows up. It has to be armed before
  // the action that opens the window, because exec() returns to the test after the close.
  OnNextModal([&seen](QWidget* w) {
    seen.push_back({w->metaObject()->className(), w->windowTitle(), w->parentWidget()});
    // Several menu items share this window class, so the table tells which records it was opened
    // on, as in "Edit Currencies Currencies".
    if (auto* multi = qobject_cast<frmEditMultiUse*>(w)) seen.back().title += " " + multi->records().table();
    w->close();
  });
}
}  // namespace

TEST_F(RecordEditorTest, MenuItemsAndButtonsOpenTheirEditorsOnce) {
  addProfile("Key_12", "Heat");
  addEpisode("Key_S101");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue) VALUES ('Key_12', 'Shelf', '3')");
  auto w = std::make_unique<TrovalanWindow>();
  w->shutdownOnClose = false;
  w->show();
  // Leaves the list with one current row whose key sits under NodeKeyRole, for the commands that
  // work on the selected record.
  const auto row = [](QTreeWidget* list, const QString& key) {
    list->clear();
    auto* item = new QTreeWidgetItem(QStringList{key});
    item->setData(0, NodeKeyRole, key);
    list->addTopLevelItem(item);
    list->setCurrentItem(item);
  };
  row(w->ui().listSeries, "Key_12|3");
  row(w->ui().listEpisodes, "Key_S101");

  std::vector<Opened> seen;
  for (const char* item : {"mEditCurrencies", "mEditRetailers", "mEditTranslation", "mEditUsers", "mEditCrewMapping",
                           "mSetAdditionalInfo", "mSetAdditionalInfoEpisode"}) {
    QAction* a = w->menuItem(QLatin1String(item));
    ASSERT_NE(a, nullptr) << item;
    closeNextModal(seen);
    a->trigger();
    QApplication::processEvents();
  }
  // An item that opens nothing leaves its closer armed, which then takes the next item's window,
  // so the count ends below seven.
  ASSERT_EQ(seen.size(), 7u);
  const QStringList expected = {"Edit Currencies Currencies", "Edit Retailers Retailers",
                                "Edit Translation Translation", "Edit Users Users",
                                "Edit Crew Category Mapping", "Edit Additional Info AdditionalInfo",
                                "Edit Additional Info AdditionalInfo"};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].title, expected[int(i)]);
    EXPECT_EQ(seen[i].owner, w.get());
  }
  EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();

  // The profile editor's Boxset... and Discs, owned by the editor.
  w->ShowProfileEditor("Key_12", false);
  frmEditProfile* editor = w->profileEditor().editor();
  ASSERT_NE(editor, nullptr);
  // seen is reused, so the indexes 0 and 1 below are the windows of the two buttons.
  seen.clear();
  closeNextModal(seen);
  QTest::mouseClick(editor->ui().cbEditBoxSet, Qt::LeftButton);
  closeNextModal(seen);
  QTest::mouseClick(editor->ui().cbEditDiscs, Qt::LeftButton);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, "frmEditBoxSet");
  EXPECT_EQ(seen[1].kind, "frmEditDiscs");
  EXPECT_EQ(seen[0].owner, editor);
  editor->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(RecordEditorTest, AudioEditorSuggestsStoredValuesTranslatedAndOnlyOKWritesTheRow) {
  sql("INSERT INTO AudioFormats (ProfileID, OrderPos, Language, Compression, Channels) VALUES "
      "('P', 1, 'English', 'DTS', '5.1'), ('Q', 1, 'German', 'Dolby Digital', '2.0'), ('Q', 2, NULL, 'DTS', '2.0')");
  sql("INSERT INTO Translation (OriginalString, UserString) VALUES ('German', 'Deutsch')");
  UseUserDefinedStrings = true;
  QTreeWidget list;
  list.setColumnCount(3);
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{"English", "DTS", "5.1"}));
  list.addTopLevelItem(new QTreeWidgetItem(QStringList{"", "", ""}));
  // The dialog edits the current row, here the empty second one.
  list.setCurrentItem(list.topLevelItem(1));
  {
    frmEditAudio d(&list, nullptr);
    QStringList languages;
    for (int i = 0; i < d.comboLanguage()->count(); ++i) languages << d.comboLanguage()->itemText(i);
    // Stored are English, German and Null. German is shown as Deutsch but stays after English;
    // sorting by the shown text would put Deutsch first.
    EXPECT_EQ(languages, QStringList({"", "English", "Deutsch"}));
    // 5.1, 2.0 and 2.0 are stored, and the repeated value is offered once.
    EXPECT_EQ(d.comboChannels()->count(), 2);
    d.comboLanguage()->setEditText("Deutsch");
    d.comboChannels()->setEditText("7.1");
    QTest::mouseClick(d.cbCancel(), Qt::LeftButton);
  }
  // Cancel drops the typed Deutsch and 7.1.
  EXPECT_EQ(list.topLevelItem(1)->text(0), "");
  frmEditAudio d(&list, nullptr);
  d.comboLanguage()->setEditText("Deutsch");
  d.comboCompression()->setEditText("DTS");
  d.comboChannels()->setEditText("7.1");
  QTest::mouseClick(d.cbOK(), Qt::LeftButton);
  EXPECT_EQ(list.topLevelItem(1)->text(0), "Deutsch");
  EXPECT_EQ(list.topLevelItem(1)->text(1), "DTS");
  EXPECT_EQ(list.topLevelItem(1)->text(2), "7.1");
  EXPECT_EQ(list.topLevelItem(0)->text(0), "English");
  // OK writes the list row and leaves the table alone: still the three rows inserted above.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM AudioFormats"), QStringList({"3"}));
}
