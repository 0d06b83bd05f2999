// The TV data window as the File-menu commands open it over the real main
// window: its lists per mode, the ticks, "Delete all TV data" and closing.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include "TVDataFixture.h"
#include "database/DbInfo.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ShellWidgets.h"
#include "support/LayoutCheck.h"
#include "tvdata/TVDataController.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/frmUpdateTVData.h"

namespace {

struct TVDataWindowTest : TVDataMainWindowTest {
  static QStringList column(const frmUpdateTVData* w, int c) {
    QStringList out;
    for (int i = 0; i < w->listSeries()->topLevelItemCount(); ++i) out << w->listSeries()->topLevelItem(i)->text(c);
    return out;
  }
  static QStringList tickedTexts(const frmUpdateTVData* w) {
    QStringList out;
    for (int i = 0; i < w->listSeries()->topLevelItemCount(); ++i)
      if (w->listSeries()->topLevelItem(i)->checkState(0) == Qt::Checked) out << w->listSeries()->topLevelItem(i)->text(0);
    return out;
  }
  void addSeries() {
    sql("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle, SortTitle, OriginalSortTitle) VALUES "
        "('S1', 'Zebra', 'Aardvark', 'Zebra', 'Aardvark'), ('S2', 'Beta', 'Omega', 'Beta', 'Omega')");
  }
};

const QByteArray kSeriesFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TRVTVCollection>\r\n"
    "  <Series><Title>Zeta</Title><SortTitle>Zeta</SortTitle><OriginalTitle>Alpha Original</OriginalTitle></Series>\r\n"
    "  <Series><OriginalTitle>Only Original</OriginalTitle><OriginalSortTitle>Middle</OriginalSortTitle></Series>\r\n"
    "  <Series><Title>Beta</Title></Series>\r\n"
    "</TRVTVCollection>\r\n";

}  // namespace

TEST_F(TVDataWindowTest, OnlineTVUpdateListsThePoolWhileTheMainWindowWaits) {
  server.set("/tv/_List.txt",
             "Revision: 12\r\nabc|Series ABC|12\r\ndef.7z|Series DEF|11\r\nghi|<b>Series GHI</b>\r\n");
  aimPool("URLTVUpdate", "/tv");
  WriteDbInfo("LastTVUpdate", "11");
  frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isEnabled());
  EXPECT_FALSE(main->isEnabled());
  EXPECT_EQ(w->windowTitle(), "Online Update Selected TV Series");
  EXPECT_TRUE(w->cbClearTVSeries()->isVisible());
  EXPECT_FALSE(w->chkIncludeAllInfo()->isVisible());
  EXPECT_EQ(w->listSeries()->headerItem()->text(0), "Series Name");
  EXPECT_EQ(column(w, 0), (QStringList{"Series ABC", "Series DEF", "<b>Series GHI</b>"}));
  EXPECT_EQ(tickedTexts(w), QStringList{"Series ABC"});
  EXPECT_TRUE(w->listSeries()->selectedItems().isEmpty());
  QTreeWidgetItem* abc = w->listSeries()->topLevelItem(0);
  EXPECT_EQ(abc->data(0, frmUpdateTVData::TagRole).toString(), server.url("/tv/abc.xml"));
  EXPECT_EQ(abc->data(0, frmUpdateTVData::KeyRole).toString(), "Key_abc");
  EXPECT_EQ(w->Revision, 12);
  EXPECT_EQ(w->ServerURL, server.url("/tv/"));
  EXPECT_EQ(w->TVUpdateURL, server.url("/tv/"));
  EXPECT_EQ(w->labelInfo()->text(), "Series data which has been changed since your last update are pre-selected");
  // A field that looks like markup is shown as written.
  QTextDocument tip;
  tip.setHtml(w->listSeries()->topLevelItem(2)->toolTip(0));
  EXPECT_EQ(tip.toPlainText().trimmed(), "<b>Series GHI</b>");
  // The first column takes nine tenths of the list, the sort column none.
  EXPECT_NEAR(w->listSeries()->columnWidth(0), w->listSeries()->viewport()->width() * 0.9, 2);
  EXPECT_EQ(w->listSeries()->columnWidth(1), 0);

  QTest::mouseClick(w->cbCancel(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(main->tvData().tvDataWindow() && main->tvData().tvDataWindow()->isVisible());
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(TVDataWindowTest, EmptyOrFailedPoolListsCloseTheWindowAtOnce) {
  aimPool("URLTVUpdate", "/tv");
  server.set("/tv/_List.txt", "Revision: 12\r\n");
  EXPECT_FALSE(openByMenu("mUpdateTVInternet"));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(main->isEnabled());

  server.remove("/tv/_List.txt");
  EXPECT_FALSE(openByMenu("mUpdateTVInternet"));
  EXPECT_EQ(messages(), QStringList{"Error connecting to or downloading from \r\n" + server.url("/tv/")});
  EXPECT_TRUE(main->isEnabled());

  aimPool("URLDataUpdate", "/data");
  EXPECT_FALSE(openByMenu("mOnlineUpdateData"));
  EXPECT_EQ(messages().size(), 2);
  EXPECT_TRUE(main->isEnabled());
}

// A pool that answers slowly: the user sees that the list is being fetched,
// can stop it, and is told when the server stays silent too long.
TEST_F(TVDataWindowTest, ASlowPoolShowsABusyWindowThatCancelsAndTimesOut) {
  aimPool("URLTVUpdate", "/tv");
  server.set("/tv/_List.txt", "Revision: 1\r\nabc|Series ABC|1\r\n", 200, 60000);
  bool busyShown = false;
  server.onRequest(int(server.requests().size()) + 2, [&](const TestHttpServer::Request& r) {
    EXPECT_EQ(r.path, "/tv/_List.txt");
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() != "PoolBusy" || !top->isVisible()) continue;
      busyShown = true;
      auto* cancel = top->findChild<QPushButton*>("cbCancel");
      ASSERT_TRUE(cancel && cancel->isVisible());
      QTest::mouseClick(cancel, Qt::LeftButton);
    }
  });
  EXPECT_FALSE(openByMenu("mUpdateTVInternet"));
  EXPECT_TRUE(busyShown);
  EXPECT_TRUE(messages().isEmpty());  // the user stopped it: nothing to tell
  EXPECT_TRUE(main->isEnabled());
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->objectName() == "PoolBusy" && top->isVisible());

  // Left alone, the fetch is given up after the time the message names.
  const int before = PoolTimeoutMs;
  PoolTimeoutMs = 2000;
  server.set("/tv/_List.txt", "Revision: 1\r\nabc|Series ABC|1\r\n", 200, 10000);
  EXPECT_FALSE(openByMenu("mUpdateTVInternet"));
  PoolTimeoutMs = before;
  EXPECT_EQ(messages(), QStringList{"Error connecting to or downloading from \r\n" + server.url("/tv/") +
                                    "\r\nThe server did not answer within 2 seconds."});
  EXPECT_EQ(prompts.asked.back().title, "Error getting list");
  EXPECT_TRUE(main->isEnabled());
}

// The window's own Cancel is there for a screen reader while the list loads,
// before the window is shown. Pressing it ends the loading at once and
// quietly; nothing runs on the window once it is gone.
TEST_F(TVDataWindowTest, ClosingTheWindowWhileItsListLoadsEndsTheLoadingQuietly) {
  const int before = PoolTimeoutMs;
  PoolTimeoutMs = 4000;  // the silent server; the window's Cancel must end the wait long before
  struct Restore {
    int ms;
    ~Restore() { PoolTimeoutMs = ms; }
  } restore{before};
  for (const char* item : {"mUpdateTVInternet", "mOnlineUpdateData"}) {
    prompts.asked.clear();
    aimPool("URLTVUpdate", "/tv");
    aimPool("URLDataUpdate", "/data");
    server.set("/tv/_List.txt", "Revision: 1\r\nabc|Series ABC|1\r\n", 200, 60000);
    server.set("/data/_List.txt", "Revision: 1\r\nalias.7z|Alias|Aliases|1\r\n", 200, 60000);
    QPointer<frmUpdateTVData> loading;
    bool pressed = false;
    server.onRequest(int(server.requests().size()) + 2, [&](const TestHttpServer::Request& r) {
      EXPECT_TRUE(r.path.endsWith("/_List.txt")) << r.path.constData();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<frmUpdateTVData*>(top)) loading = w;
      ASSERT_TRUE(loading);
      EXPECT_FALSE(loading->isVisible());
      // As a screen reader presses it.
      QAccessibleInterface* button = QAccessible::queryAccessibleInterface(loading->cbCancel());
      ASSERT_TRUE(button && button->actionInterface());
      button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      pressed = true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(openByMenu(item)) << item;
    EXPECT_TRUE(pressed) << item;
    EXPECT_LT(clock.elapsed(), PoolTimeoutMs) << item;  // not waited out
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_TRUE(main->isEnabled()) << item;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(loading) << item;  // closed and deleted
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_FALSE(top->objectName() == "PoolBusy" && top->isVisible()) << item;
    // The next opening works as usual.
    server.set("/tv/_List.txt", "Revision: 1\r\nabc|Series ABC|1\r\n");
    server.set("/data/_List.txt", "Revision: 1\r\nalias.7z|Alias|Aliases|1\r\n");
    frmUpdateTVData* w = openByMenu(item);
    ASSERT_TRUE(w) << item;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->listSeries()->topLevelItemCount(), 1);
    w->close();
    QApplication::processEvents();
  }
}

TEST_F(TVDataWindowTest, OtherDataListsTheDataPool) {
  server.set("/data/_List.txt", "Revision: 3\r\nnew.zip|Program|Version 99.0.0\r\nalias.7z|Alias|Aliases|2\r\n");
  aimPool("URLDataUpdate", "/data");
  WriteDbInfo("LastDataUpdate", "3");
  frmUpdateTVData* w = openByMenu("mOnlineUpdateData");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Online Update Selected Data");
  EXPECT_FALSE(w->cbClearTVSeries()->isVisible());
  EXPECT_EQ(w->listSeries()->headerItem()->text(0), "Data File");
  EXPECT_EQ(column(w, 0), (QStringList{"Program: Version 99.0.0", "Alias: Aliases"}));
  EXPECT_EQ(tickedTexts(w), QStringList{"Program: Version 99.0.0"});
  EXPECT_EQ(w->listSeries()->topLevelItem(1)->data(0, frmUpdateTVData::KeyRole).toString(),
            server.url("/data/alias.7z"));
  EXPECT_EQ(w->DataUpdateURL, server.url("/data/"));
  EXPECT_EQ(messages(), QStringList{"New program version is available!"});
}

TEST_F(TVDataWindowTest, SeriesCollectionFileListsItsSeriesByTitleRules) {
  writeBytes(user.file("series.xml"), kSeriesFile);
  prompts.answer(user.file("series.xml"));
  frmUpdateTVData* w = openByMenu("mImportTVCollection");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Import Selected TV Series");
  EXPECT_EQ(w->cbUpdate()->text(), "Import");
  EXPECT_EQ(prompts.asked.back().text, "Please select the TV Series collection file");
  // Sorted by sort title; the series without a title lists its original title.
  EXPECT_EQ(column(w, 0), (QStringList{"Beta", "Only Original", "Zeta"}));
  EXPECT_EQ(column(w, 1), (QStringList{"Beta", "Middle", "Zeta"}));
  EXPECT_EQ(tickedTexts(w).size(), 3);
  // Tags are positions in the file.
  EXPECT_EQ(w->listSeries()->topLevelItem(0)->data(0, frmUpdateTVData::TagRole).toString(), "2");
  ASSERT_TRUE(w->SeriesDocument);
  EXPECT_EQ(w->SeriesDocument->root->name(), "TRVTVCollection");
  w->close();
  QApplication::processEvents();
  EXPECT_TRUE(main->isEnabled());

  // "Use Original Title" lists the original titles; a packed file lists the same.
  main->menuItem("mUseOriginalTitle")->setChecked(true);
  if (SevenZipProgram().isEmpty()) GTEST_SKIP() << "7za is not installed";
  ASSERT_TRUE(pack(user.file("series.xml"), user.file("series.7z")));
  // A stale file of the member's name in the temporary folder is not what is read.
  writeBytes(TempDataFolder + "series.xml", "<TRVTVCollection><Series><Title>Stale</Title></Series></TRVTVCollection>");
  prompts.answer(user.file("series.7z"));
  w = openByMenu("mImportTVCollection");
  ASSERT_TRUE(w);
  EXPECT_EQ(column(w, 0), (QStringList{"Alpha Original", "Beta", "Only Original"}));
}

TEST_F(TVDataWindowTest, SeriesCollectionFileFailuresCloseTheWindow) {
  struct Case {
    const char* name;
    QByteArray content;  // null: the file does not exist
    const char* message; // "" none
  };
  const std::vector<Case> cases = {
      {"", QByteArray(), ""},  // Cancel
      {"missing.xml", QByteArray(), "Entered file does not exist"},
      {"alias.xml", "<?xml version=\"1.0\"?>\r\n<Aliases>\r\n</Aliases>\r\n", "Invalid TV Series collection data"},
      {"broken.xml", "<TRVTVCollection>\r\n<Series>\r\n</TRVTVCollection>\r\n", "Invalid TV Series collection data"},
      {"dtd.xml", "<!DOCTYPE TRVTVCollection [<!ENTITY x \"y\">]>\r\n<TRVTVCollection/>", "Invalid TV Series collection data"},
  };
  for (const Case& c : cases) {
    prompts.asked.clear();
    const QString path = *c.name ? user.file(c.name) : QString();
    if (!c.content.isNull()) writeBytes(path, c.content);
    if (path.isEmpty()) prompts.cancel();
    else prompts.answer(path);
    EXPECT_FALSE(openByMenu("mImportTVCollection")) << c.name;
    EXPECT_TRUE(main->isEnabled()) << c.name;
    const QStringList m = messages();
    if (!*c.message) {
      EXPECT_TRUE(m.isEmpty()) << c.name;
      continue;
    }
    ASSERT_EQ(m.size(), 1) << c.name;
    EXPECT_TRUE(m[0].startsWith(c.message)) << m[0].toStdString();
  }
  // An archive that cannot be unpacked gives its reason, and no line it does not have.
  prompts.asked.clear();
  writeBytes(user.file("bogus.7z"), "this is no archive");
  prompts.answer(user.file("bogus.7z"));
  EXPECT_FALSE(openByMenu("mImportTVCollection"));
  ASSERT_EQ(messages().size(), 1);
  const QStringList lines = messages()[0].split("\r\n");
  EXPECT_EQ(lines.value(0), "Invalid TV Series collection data");
  EXPECT_EQ(lines.size(), 2) << messages()[0].toStdString();
  EXPECT_FALSE(lines.value(1).trimmed().isEmpty());
  EXPECT_FALSE(messages()[0].contains("Line 0"));
  // The wrong root names itself and its line.
  prompts.asked.clear();
  prompts.answer(user.file("alias.xml"));
  openByMenu("mImportTVCollection");
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].contains("\"Aliases\"")) << messages()[0].toStdString();
  EXPECT_TRUE(messages()[0].endsWith("Line 2")) << messages()[0].toStdString();
}

TEST_F(TVDataWindowTest, ExportModesListTheDatabase) {
  addSeries();
  WriteDbInfo("ExportTV_AllInfos", "1");
  frmUpdateTVData* w = openByMenu("mExportTVSeries");
  ASSERT_TRUE(w);
  EXPECT_FALSE(main->isEnabled());
  EXPECT_EQ(w->windowTitle(), "Export Selected TV Series");
  EXPECT_EQ(w->cbUpdate()->text(), "Export");
  EXPECT_EQ(column(w, 0), (QStringList{"Beta", "Zebra"}));
  EXPECT_TRUE(tickedTexts(w).isEmpty());
  EXPECT_EQ(w->listSeries()->topLevelItem(0)->data(0, frmUpdateTVData::TagRole).toString(), "S2");
  EXPECT_TRUE(w->chkIncludeAllInfo()->isVisible());
  EXPECT_TRUE(w->chkIncludeAllInfo()->isChecked());
  w->close();
  QApplication::processEvents();

  // "Use Original Title" is followed, "Use Custom Title" is not (series have none).
  main->menuItem("mUseOriginalTitle")->setChecked(true);
  WriteDbInfo("ExportTV_AllInfos", "0");
  w = openByMenu("mExportTVSeries");
  ASSERT_TRUE(w);
  EXPECT_EQ(column(w, 0), (QStringList{"Aardvark", "Omega"}));
  EXPECT_FALSE(w->chkIncludeAllInfo()->isChecked());
  w->close();
  QApplication::processEvents();

  // Modes 5 and 6: every profile ticked, with its year. An empty database keeps the window open.
  main->menuItem("mUseOriginalTitle")->setChecked(false);
  for (int mode : {TVDataMode::ExportProfiler3, TVDataMode::ExportTrovalan}) {
    frmUpdateTVData* empty = OpenTVDataWindow(mode);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->listSeries()->topLevelItemCount(), 0);
    delete empty;
  }
  EXPECT_TRUE(main->isEnabled());
  sql("INSERT INTO Profiles (ProfileID, Title, SortTitle, ProdYear) VALUES ('P1', 'The Film', 'Film, The', 1999), "
      "('P2', 'Another', 'Another', 2004)");
  for (int mode : {TVDataMode::ExportProfiler3, TVDataMode::ExportTrovalan}) {
    w = OpenTVDataWindow(mode);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Export Selected Profiles");
    EXPECT_EQ(w->listSeries()->headerItem()->text(0), "Title");
    EXPECT_EQ(column(w, 0), (QStringList{"Another (2004)", "The Film (1999)"}));
    EXPECT_EQ(tickedTexts(w).size(), 2);
    EXPECT_EQ(w->listSeries()->topLevelItem(1)->data(0, frmUpdateTVData::TagRole).toString(), "P1");
    delete w;
  }
  // Without a database the window says so instead of failing.
  CurrentDatabase.reset();
  w = OpenTVDataWindow(TVDataMode::ExportTVFile);
  ASSERT_TRUE(w);
  EXPECT_EQ(messages().value(0), "No open database!");
  delete w;
  EXPECT_TRUE(main->isEnabled());
}

TEST_F(TVDataWindowTest, EveryControlShowsWholeAndApartAtTheDefaultAndSmallestSize) {
  addSeries();
  server.set("/tv/_List.txt", "Revision: 2\r\nabc|Series ABC|2\r\n");
  aimPool("URLTVUpdate", "/tv");
  // The online update shows "Delete all TV data", the series export the check box.
  for (const char* item : {"mUpdateTVInternet", "mExportTVSeries"}) {
    frmUpdateTVData* w = openByMenu(item);
    ASSERT_TRUE(w) << item;
    EXPECT_EQ(LayoutFaultsAtDefaultAndSmallest(w).join("\n").toStdString(), "") << item;
    w->close();
    QApplication::processEvents();
  }
}

TEST_F(TVDataWindowTest, TickingOneSelectedItemTicksAllSelected) {
  addSeries();
  sql("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle) VALUES ('S3', 'Gamma', 'Gamma'), ('S4', 'Delta', 'Delta')");
  frmUpdateTVData* w = openByMenu("mExportTVSeries");
  ASSERT_TRUE(w);
  QTreeWidget* list = w->listSeries();
  ASSERT_EQ(column(w, 0), (QStringList{"Beta", "Delta", "Gamma", "Zebra"}));
  list->topLevelItem(3)->setCheckState(0, Qt::Checked);  // set by the program: no check event
  for (int i : {0, 1, 2}) list->topLevelItem(i)->setSelected(true);
  list->setCurrentItem(list->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
  list->setFocus();
  // The user ticks one of them with the keyboard, then clears it with the mouse.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(tickedTexts(w), (QStringList{"Beta", "Delta", "Gamma", "Zebra"}));
  QStyleOptionViewItem opt;
  opt.initFrom(list);
  opt.rect = list->visualItemRect(list->topLevelItem(2));
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, box.center());
  EXPECT_EQ(tickedTexts(w), QStringList{"Zebra"});

  QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
  EXPECT_EQ(tickedTexts(w).size(), 4);
  QTest::mouseClick(w->cbUncheckAll(), Qt::LeftButton);
  EXPECT_TRUE(tickedTexts(w).isEmpty());
}

TEST_F(TVDataWindowTest, DeleteAllTVDataEmptiesTheSeriesTablesOnly) {
  addSeries();
  sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeTitle) VALUES ('E1', 'S1', '1', 'Pilot')");
  sql("INSERT INTO TVCastCrew (Name, Position, EpisodeID) VALUES ('Jane Doe', 1, 'E1')");
  sql("INSERT INTO Profiles (ProfileID, Title) VALUES ('P1', 'Box')");
  sql("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES ('P1', 'E1')");
  sql("INSERT INTO Locks (ProfileID, LockName) VALUES ('S1', 'Entire')");
  WriteDbInfo("LastTVUpdate", "12");
  server.set("/tv/_List.txt", "Revision: 12\r\nabc|Series ABC|12\r\n");
  aimPool("URLTVUpdate", "/tv");
  frmUpdateTVData* w = openByMenu("mUpdateTVInternet");
  ASSERT_TRUE(w);
  main->ui().listEpisodes->setColumnCount(1);
  new QTreeWidgetItem(main->ui().listEpisodes, {"Pilot"});
  main->ui().listSeasons->addItem("Season 1");

  prompts.button(MsgResult::No);
  QTest::mouseClick(w->cbClearTVSeries(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].text, "Do you really want to clear all TV data?");
  EXPECT_EQ(prompts.asked[0].title, "Clear TV data");
  EXPECT_EQ(prompts.asked[0].defaultButton, MsgResult::No);
  EXPECT_EQ(count("TVSeries"), 2);
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "12");

  prompts.button(MsgResult::Yes);
  QTest::mouseClick(w->cbClearTVSeries(), Qt::LeftButton);
  EXPECT_EQ(count("TVSeries") + count("Episodes") + count("TVCastCrew"), 0);
  EXPECT_EQ(count("Profile2Episodes"), 1);
  EXPECT_EQ(count("Locks"), 1);
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "0");
  EXPECT_EQ(main->ui().listEpisodes->topLevelItemCount(), 0);
  EXPECT_EQ(main->ui().listSeasons->count(), 0);
  // The window stays open with its list.
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->listSeries()->topLevelItemCount(), 1);
}

TEST_F(TVDataTest, DeleteAllTVDataIsOneUnit) {
  sql("INSERT INTO TVSeries (SeriesID, Title, OriginalTitle) VALUES ('S1', 'A', 'A')");
  sql("INSERT INTO Episodes (EpisodeID, SeriesID) VALUES ('E1', 'S1')");
  WriteDbInfo("LastTVUpdate", "5");
  // A failure on the last table undoes the first ones.
  sql("CREATE TRIGGER refuse BEFORE DELETE ON TVSeries BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(ClearAllTVData(), DbError);
  EXPECT_EQ(count("Episodes"), 1);
  EXPECT_EQ(ReadDbInfo("LastTVUpdate"), "5");
}

namespace {
// Scripted answers whose save dialog lets the test act while it is "open".
struct DialogOpenPrompts : ScriptedPrompts {
  std::function<void()> whileOpen;
  QString saveFile(const QString& title, const QString& fileName, const QString& filter, QWidget* owner) override {
    if (whileOpen) whileOpen();
    return ScriptedPrompts::saveFile(title, fileName, filter, owner);
  }
};
}  // namespace

// A button of the series export window pressed (as a screen reader presses
// it) while the window's save dialog is open does no harm: the window waits
// for the dialog; closed meanwhile, it gets no file and writes none.
TEST_F(TVDataWindowTest, ButtonsPressedWhileTheSaveDialogIsOpenDoNoHarm) {
  addSeries();
  // The finished run's progress window closes by itself, and with it the window.
  WriteDbInfo("ProgressWindowAutoClose", "1");
  const auto pressButton = [](QPushButton* b) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  };
  struct Case {
    const char* what;
    std::function<void(frmUpdateTVData*)> act;
    bool written;
  };
  const Case cases[] = {
      {"Cancel", [&](frmUpdateTVData* w) { pressButton(w->cbCancel()); }, true},
      {"Export", [&](frmUpdateTVData* w) { pressButton(w->cbUpdate()); }, true},
      {"Check All", [&](frmUpdateTVData* w) { pressButton(w->cbCheckAll()); }, true},
      {"Uncheck All", [&](frmUpdateTVData* w) { pressButton(w->cbUncheckAll()); }, true},
      {"close box", [](frmUpdateTVData* w) { w->close(); }, false},
  };
  DialogOpenPrompts dialog;
  setPrompts(&dialog);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = user.file(QStringLiteral("series.xml"));
    QFile::remove(file);
    QPointer<frmUpdateTVData> w = openByMenu("mExportTVSeries");
    ASSERT_TRUE(w);
    QTest::mouseClick(w->cbCheckAll(), Qt::LeftButton);
    int asked = 0;
    dialog.whileOpen = [&] {
      ++asked;
      ASSERT_TRUE(w);
      c.act(w);
      QApplication::processEvents();
    };
    dialog.answer(file);
    QTest::mouseClick(w->cbUpdate(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QFileInfo::exists(file), c.written);
    if (c.written) {
      EXPECT_EQ(readBytes(file).count("<SeriesID>"), 2) << readBytes(file).left(400).toStdString();
    }
    if (w) {
      w->close();
      QApplication::processEvents();
    }
    dialog.script.clear();
  }
  setPrompts(&prompts);
  EXPECT_TRUE(main->isEnabled());
}

// Export with no series ticked (as the window opens) says so before it asks
// for a file, and writes nothing.
TEST_F(TVDataWindowTest, ExportWithNothingTickedSaysSoBeforeAskingForAFile) {
  addSeries();
  frmUpdateTVData* w = openByMenu("mExportTVSeries");
  ASSERT_TRUE(w);
  ASSERT_TRUE(tickedTexts(w).isEmpty());
  QTest::mouseClick(w->cbUpdate(), Qt::LeftButton);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::Message);
  EXPECT_EQ(prompts.asked[0].text, "No TV series is ticked: tick the series to export.");
  EXPECT_TRUE(w->isVisible());
  w->close();
  QApplication::processEvents();
}
