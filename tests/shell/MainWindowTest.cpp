// The main window: the six panels at their shares, bars that stay where the
// user drags them, the shutdown's keys in the three window states, the
// database menus and the caption pass over the menu table.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QClipboard>
#include <QLayout>
#include <QToolBar>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "shell/MenuCaptions.h"
#include "shell/ShellWidgets.h"
#include "shell/SplitPanel.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"
#include "ShellTestSupport.h"

namespace {
// A settings file of its own and a window of 17000 x 11000 twips.
struct Window {
  QTemporaryDir dir;
  BareMainWindow w;
  explicit Window(const QByteArray& settings = QByteArray()) {
    SettingsFile = dir.path() + "/Settings.ini";
    QFile f(SettingsFile);
    f.open(QIODevice::WriteOnly);
    f.write(settings);
    f.close();
    w.shutdownOnClose = false;
    w.resize(PixelsFromTwips(17000), PixelsFromTwips(11000));
    w.move(20, 30);
    IsLoading = false;
    EndProgram() = [](int) {};
  }
  SplitPanel* split(int n) const {
    const auto& u = w.ui();
    SplitPanel* p[] = {u.Split1, u.Split2, u.Split3, u.Split4, u.Split5, u.Split6};
    return p[n - 1];
  }
};

TEST(MainWindowLayout, FirstShowAppliesDefaultShares) {
  Window win;
  win.w.show();
  const double shares[] = {0.45, 0.55, 0.4, 0.5, 0.5, 0.3};
  for (int n = 1; n <= 6; ++n) {
    SplitPanel* p = win.split(n);
    const double extent = p->Horizontal() ? HeightTwips(p) : WidthTwips(p);
    // The display pane takes more where its tabs' captions need it.
    if (n == 3) EXPECT_GE(p->Position(), shares[n - 1] * extent - 1) << "Split" << n;
    else EXPECT_NEAR(p->Position(), shares[n - 1] * extent, 1) << "Split" << n;
    EXPECT_GT(extent, 1000) << "Split" << n;
  }
  EXPECT_GE(win.w.ui().tabMain->width(), win.w.ui().tabMain->bar()->sizeHint().width());
  // Split1 fills the window below the menu bar (the toolbar is hidden by default).
  EXPECT_EQ(win.w.ui().Split1->width(), win.w.width());
  EXPECT_TRUE(win.w.ui().toolMain->isHidden());
}

TEST(MainWindowLayout, StoredPositionsApplyOnceAndDraggedBarsStay) {
  Window win("[Splitter]\r\nSplitter1=7000\r\nSplitter2=abc\r\nSplitter4=1500\r\n");
  win.w.show();
  EXPECT_EQ(win.split(1)->Position(), 7000);
  EXPECT_NEAR(win.split(2)->Position(), 0.55 * WidthTwips(win.split(2)), 1);  // unreadable: default share
  EXPECT_EQ(win.split(4)->Position(), 1500);
  // The user moves the first bar; repaints, hiding and showing and a resize keep it.
  win.split(1)->setPosition(5000);
  win.w.repaint();
  win.w.hide();
  win.w.show();
  win.w.resize(win.w.width() + 60, win.w.height() + 40);
  QApplication::processEvents();
  EXPECT_EQ(win.split(1)->Position(), 5000);
  EXPECT_EQ(win.w.SavedSplit1Position, 7000);
}

TEST(MainWindowLayout, SplitsThatSquashAPaneAreResetAtStartAndNeverStored) {
  // Left by an interrupted run: a profile pane 705 twips wide, appearances 450 twips high.
  Window win("[Splitter]\r\nSplitter3=705\r\nSplitter5=450\r\n");
  win.w.show();
  const double shares[] = {0.45, 0.55, 0.4, 0.5, 0.5, 0.3};
  for (int n : {3, 5}) {
    SplitPanel* p = win.split(n);
    if (n == 3) EXPECT_GE(p->Position(), shares[n - 1] * p->extent() - 1) << "Split" << n;  // its tabs may need more
    else EXPECT_NEAR(p->Position(), shares[n - 1] * p->extent(), 1) << "Split" << n;
  }
  EXPECT_GT(win.w.ui().tabMain->width(), PixelsFromTwips(3000));
  // The user drags the profile pane's bar almost to its left edge and exits:
  // the stored value is the sound one of this start, not the squashing one.
  win.split(3)->setPosition(6000);
  CloseTrovalan(win.w);
  ASSERT_EQ(GetINIString("Splitter", "Splitter3", "", SettingsFile), "6000");
  EXPECT_NE(GetINIString("Splitter", "Splitter5", "", SettingsFile), "450");
  QWidget* bar = win.split(3)->bar();
  const QPoint start(bar->width() / 2, 5);
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  const QPointF to(start.x() - bar->x() + PixelsFromTwips(600), 5);
  QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 5));
  ASSERT_LT(win.split(3)->Position(), 1000);
  CloseTrovalan(win.w);
  EXPECT_EQ(GetINIString("Splitter", "Splitter3", "", SettingsFile), "6000");
}

TEST(MainWindowLayout, PanesHoldTheirControls) {
  Window win;
  win.w.show();
  const auto& u = win.w.ui();
  // The collection list sits in the tab strip's client area; the filter takes 800 twips off it in movies mode.
  win.w.menuItem("mShowFilter")->setChecked(true);
  win.w.mainLayout().ResizeCollectionPane();
  const int client = u.tabColList->clientArea().height();
  EXPECT_NEAR(HeightTwips(u.listSeries), TwipsFromPixels(client) - 800, 15);
  win.w.menuItem("mShowFilter")->setChecked(false);
  win.w.mainLayout().ResizeCollectionPane();
  EXPECT_NEAR(HeightTwips(u.listSeries), TwipsFromPixels(client) - 300, 15);
  // The three display panes fill the frame over the tab strip's client area; one is shown.
  EXPECT_EQ(u.Frame3_1->geometry(), u.tabMain->clientArea());
  EXPECT_EQ(u.Details->size(), u.Frame3_1->size());
  EXPECT_TRUE(u.Split4->isVisible());
  EXPECT_FALSE(u.Details->isVisible());
  for (const char* name : {"listSeries", "listEpisodes", "ListCast", "ListCrew", "treeCrew", "listAppearences",
                           "treeAwards", "labelAwards", "listSeasons", "picActor", "picCover", "comboFilter",
                           "labelFilterCount", "tabColList", "tabMain", "Frame1_1", "Frame4_1", "Frame4_2",
                           "FrameCrew", "FrameAwards", "toolMain", "MoveBack", "MoveForward", "WebSkin"})
    EXPECT_NE(win.w.findChild<QWidget*>(name), nullptr) << name;
}

// The keys the shutdown writes, by window state (0 normal, 1 minimized, 2 maximized).
QStringList expectedShutdownKeys(int state) {
  QStringList k{"Main/LastDatabase", "Main/URLHeadshots", "Settings/TraceTranslateableStringsToFile",
                "GridLines/ListCollection", "GridLines/ListEpisodes", "GridLines/ListCast", "GridLines/ListCrew",
                "GridLines/ListAppearances", "Window/WindowState"};
  if (state == 0) k << "Window/Height" << "Window/Width" << "Window/Top" << "Window/Left";
  if (state != 1)
    for (int n = 1; n <= 6; ++n) k << QString("Splitter/Splitter%1").arg(n);
  return k;
}

TEST(Shutdown, WritesExactlyTheKeysOfEachWindowState) {
  struct Case {
    Qt::WindowState state;
    int code;
  };
  for (const Case c : {Case{Qt::WindowNoState, 0}, Case{Qt::WindowMinimized, 1}, Case{Qt::WindowMaximized, 2}}) {
    SCOPED_TRACE(c.code);
    Window win;
    ASSERT_TRUE(CreateTempDataFolder());
    const QString temp = TempDataFolder;
    QFile scratch(temp + "HTMLTempNotes.html");
    scratch.open(QIODevice::WriteOnly);
    scratch.close();
    CurrentDatabaseFile = "/data/Films.mdb";
    win.w.show();
    win.split(3)->setPosition(4321);
    win.w.setWindowState(c.state);
    CloseTrovalan(win.w);
    EXPECT_EQ(SettingsKeys(SettingsFile), expectedShutdownKeys(c.code));
    EXPECT_EQ(GetINIString("Window", "WindowState", "", SettingsFile), QString::number(c.code));
    EXPECT_EQ(GetINIString("Main", "LastDatabase", "", SettingsFile), "/data/Films.mdb");
    if (c.code != 1) {
      EXPECT_EQ(GetINIString("Splitter", "Splitter3", "", SettingsFile), "4321");
    }
    if (c.code == 0) {
      EXPECT_EQ(GetINIString("Window", "Width", "", SettingsFile), QString::number(WidthTwips(&win.w)));
      EXPECT_EQ(GetINIString("Window", "Left", "", SettingsFile), QString::number(TwipsFromPixels(win.w.x())));
    }
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(ProgramEndRequested());
  }
}

TEST(Shutdown, RemovesTheTemporaryFolderWithoutFollowingLinks) {
  Window win;
  QTemporaryDir outside;
  QFile keep(outside.path() + "/keep.txt");
  keep.open(QIODevice::WriteOnly);
  keep.write("x");
  keep.close();
  ASSERT_TRUE(CreateTempDataFolder());
  const QString temp = TempDataFolder;
  QDir().mkpath(temp + "sub");
  QFile::link(outside.path(), temp + "sub/link");
  CloseTrovalan(win.w);
  EXPECT_FALSE(QFileInfo::exists(temp));
  EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep.txt"));
}

TEST(Shutdown, WhileLoadingNothingIsWritten) {
  Window win;
  IsLoading = true;
  CloseTrovalan(win.w);
  EXPECT_TRUE(SettingsKeys(SettingsFile).isEmpty());
  IsLoading = false;
}

TEST(Shutdown, StoresTheFirstBarWithoutTheWebPaneShift) {
  Window win("[Splitter]\r\nSplitter1=7000\r\n");
  win.w.menuItem("mSkinEnable")->setChecked(true);
  win.w.show();
  EXPECT_LT(win.split(1)->Position(), 7000 - 1000);  // moved left by the season pane's width
  EXPECT_EQ(win.w.SavedSplit1Position, 7000);
  Form_Unload(win.w);
  EXPECT_EQ(GetINIString("Splitter", "Splitter1", "", SettingsFile), "7000");
}

TEST(MainWindow, InstallsItselfAndLocksTheDatabaseMenus) {
  Window win;
  setMainWindow(&win.w);
  mainWindow().EnableDBMenues(false);
  for (const char* m : {"mEdit", "mTools", "mSettings", "mUpdate", "mImport", "mExport", "mView"})
    EXPECT_FALSE(win.w.menuItem(m)->isEnabled()) << m;
  EXPECT_TRUE(win.w.menuItem("mFile")->isEnabled());
  mainWindow().EnableDBMenues(true);
  EXPECT_TRUE(win.w.menuItem("mView")->isEnabled());
  // Exactly one mode is checked; movies at first.
  EXPECT_FALSE(mainWindow().IsTVMode());
  EXPECT_TRUE(win.w.menuItem("mMovies")->isChecked());
  EXPECT_EQ(mainWindow().widget(), &win.w);
  setMainWindow(nullptr);
}

// A menu item chosen with the mouse, with Return or by a screen reader's
// press runs its command once that event has been handled, not inside it (a
// long job holds no menu and no screen reader's call); the menu closes as
// always, and a checkable item flips once.
TEST(MainWindow, AChosenMenuItemRunsAfterTheEventThatChoseIt) {
  Window win;
  win.w.show();
  QMenu* file = win.w.menu("mFile");
  QMenu* exports = win.w.menu("mExport");
  QMenu* view = win.w.menu("mView");
  QAction* item = win.w.menuItem("mExportStoreIt");
  QAction* checkable = win.w.menuItem("mShowDescription");
  ASSERT_TRUE(file && exports && view && item && checkable && checkable->isCheckable());
  int ran = 0, flips = 0;
  QObject::connect(item, &QAction::triggered, [&] { ++ran; });
  QObject::connect(checkable, &QAction::toggled, [&] { ++flips; });
  const bool wasChecked = checkable->isChecked();
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"mouse",
       [&] {
         exports->popup(win.w.mapToGlobal(QPoint(10, 10)));
         QTest::mouseClick(exports, Qt::LeftButton, {}, exports->actionGeometry(item).center());
       }},
      {"Return",
       [&] {
         exports->popup(win.w.mapToGlobal(QPoint(10, 10)));
         exports->setActiveAction(item);
         QTest::keyClick(exports, Qt::Key_Return);
       }},
      {"screen reader",
       [&] {
         QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(exports);
         for (int i = 0; menu && i < menu->childCount(); ++i)
           if (QAccessibleInterface* child = menu->child(i); child && child->object() == item)
             child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
       }},
  };
  for (const auto& [name, choose] : ways) {
    SCOPED_TRACE(name);
    ran = 0;
    choose();
    EXPECT_EQ(ran, 0) << "the command ran inside the event";
    EXPECT_FALSE(exports->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
  }
  view->popup(win.w.mapToGlobal(QPoint(10, 10)));
  view->setActiveAction(checkable);
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(checkable->isChecked(), wasChecked);
  QCoreApplication::processEvents();
  EXPECT_NE(checkable->isChecked(), wasChecked);
  EXPECT_EQ(flips, 1);
}

// Disabled, the window lets no command start; while a long job runs it keeps
// File > "Exit" and "Switch Database..." usable (they stop the job), and
// every item gets back its own state when the job or the lock ends.
TEST(MainWindow, ADisabledWindowKeepsExitAndSwitchDatabaseWhileAJobRuns) {
  Window win;
  win.w.show();
  const auto usable = [&](const char* name) { return win.w.menuItem(name)->isEnabled(); };
  win.w.menuItem("mExportStoreIt")->setEnabled(false);  // off before: off after the lock
  win.w.SetEnabled(false);
  EXPECT_FALSE(win.w.isEnabled());
  {
    const LongJob job("Import");
    EXPECT_TRUE(win.w.isEnabled());
    EXPECT_FALSE(win.w.centralWidget()->isEnabled());
    for (const char* name : {"mFile", "mExit", "mSwitchDatabase"}) EXPECT_TRUE(usable(name)) << name;
    for (const char* name : {"mImport", "mCommandFile", "mEdit", "mView", "mAbout", "mShowDescription"})
      EXPECT_FALSE(usable(name)) << name;
    // An item turned on meanwhile waits for the end of the lock.
    win.w.menuItem("mExportStoreIt")->setEnabled(true);
    win.w.menuItem("mExportStoreIt")->setEnabled(false);
    win.w.EnableDBMenues(true);
    EXPECT_FALSE(usable("mEdit"));
  }
  // The job ended: the window is disabled as it was asked.
  EXPECT_FALSE(win.w.isEnabled());
  win.w.SetEnabled(true);
  EXPECT_TRUE(win.w.isEnabled());
  EXPECT_TRUE(win.w.centralWidget()->isEnabled());
  EXPECT_FALSE(usable("mExportStoreIt"));
  EXPECT_TRUE(usable("mCommandFile"));
  EXPECT_TRUE(usable("mShowDescription"));
  // Disabled inside a running job: locked at once, and enabled as asked.
  {
    const LongJob job("Import");
    win.w.SetEnabled(false);
    EXPECT_TRUE(usable("mExit"));
    EXPECT_FALSE(usable("mCommandFile"));
    EXPECT_FALSE(win.w.centralWidget()->isEnabled());
    win.w.SetEnabled(true);
    EXPECT_TRUE(usable("mCommandFile"));
    EXPECT_TRUE(win.w.centralWidget()->isEnabled());
  }
  EXPECT_TRUE(win.w.isEnabled());
  EXPECT_FALSE(usable("mExportStoreIt"));
}

TEST(MainWindow, MenuTreeFollowsTheTable) {
  Window win;
  int items = 0, passed = 0;
  for (const auto& e : MainMenuTable()) {
    if (!*e.name) continue;
    ++items;
    if (e.flags & MenuFlag::Passed) ++passed;
    QAction* a = win.w.menuItem(e.name);
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
    if (*e.parent) {
      QMenu* parent = win.w.menu(e.parent);
      ASSERT_NE(parent, nullptr) << e.parent;
      EXPECT_TRUE(parent->actions().contains(a)) << e.name;
    }
  }
  EXPECT_EQ(passed, 171);
  EXPECT_NE(win.w.menu("mProfileTools"), nullptr);  // popup menus for the lists
  // A screen reader reads a popup by its name, not by its holder's internal caption.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(win.w.menu("mProfileTools"))->text(QAccessible::Name), "Profile Tools");
  EXPECT_FALSE(win.w.menuItem("mProfileTools")->isVisible());
  EXPECT_GT(items, passed);
}

// A translation table: every design caption to "<caption>", and back.
CaptionTranslator bracketTranslator(int* calls) {
  return [calls](const QString& text, bool reverse) -> QString {
    ++*calls;
    if (!reverse) return "<" + text + ">";
    if (text.startsWith('<') && text.endsWith('>')) return text.mid(1, text.size() - 2);
    return text;
  };
}

TEST(Captions, EveryCaptionForwardAndBack) {
  Window win;
  int calls = 0;
  TranslateMainWindow(&win.w, false, bracketTranslator(&calls));
  EXPECT_EQ(calls, 206);  // menu items, pane captions and the names of lists, tab strips and popups
  for (const auto& e : MainMenuTable()) {
    if (!*e.name) continue;
    const QString design = QString::fromUtf8(e.caption);
    const QString shown = win.w.menuItem(e.name)->text();
    EXPECT_EQ(shown, (e.flags & MenuFlag::Passed) ? "<" + design + ">" : design) << e.name;
  }
  EXPECT_EQ(win.w.findChild<QGroupBox*>("frameAudio")->title(), "<Audio Formats>");
  EXPECT_EQ(win.w.findChild<QAbstractButton*>("cPanScan")->text(), "<Pan && Scan>");
  EXPECT_EQ(win.w.findChild<QLineEdit*>("textTitle")->text(), "<Title>");
  EXPECT_EQ(win.w.ui().listSeries->accessibleName(), "<Collection>");  // the name a screen reader reads
  EXPECT_EQ(win.w.menu("mProfileTools")->accessibleName(), "<Profile Tools>");
  TranslateMainWindow(&win.w, true, bracketTranslator(&calls));
  for (const auto& e : MainMenuTable()) {
    if (!*e.name) continue;
    EXPECT_EQ(win.w.menuItem(e.name)->text(), QString::fromUtf8(e.caption)) << e.name;
  }
  for (const auto& p : MainPaneCaptions()) {
    QWidget* w = win.w.findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr) << p.name;
    QString text;
    if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    else if (auto* l = qobject_cast<QLineEdit*>(w)) text = l->text();
    else text = w->accessibleName();
    EXPECT_EQ(text, QString::fromLatin1(p.design)) << p.name;
  }
}

TEST(Captions, TheShownRecordsTitlesAreNeverTranslated) {
  Window win;
  auto* title = win.w.findChild<QLineEdit*>("textTitle");
  auto* original = win.w.findChild<QLineEdit*>("textOriginalTitle");
  title->setText("Casablanca");
  original->setText("<Casablanca>");  // looks like a translation, still a record's title
  QStringList seen;
  const CaptionTranslator t = [&](const QString& text, bool reverse) {
    if (!reverse) seen << text;
    return reverse ? text.mid(1, text.size() - 2) : "<" + text + ">";
  };
  TranslateMainWindow(&win.w, false, t);
  EXPECT_EQ(title->text(), "Casablanca");
  TranslateMainWindow(&win.w, true, t);
  EXPECT_EQ(original->text(), "<Casablanca>");
  EXPECT_FALSE(seen.contains("Casablanca"));  // never looked up forward, so never recorded
}
}  // namespace

namespace {
TEST(MainWindow, CtrlOneCopiesTheCoverTagAndCtrlShiftOneDoesNot) {
  Window win;
  win.w.GetBBCodeImage = [] { return QStringLiteral("[img]front.jpg[/img]"); };
  win.w.show();
  win.w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&win.w));
  QApplication::clipboard()->setText("before");
  QTest::keyClick(&win.w, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  QTest::keyClick(win.w.ui().listSeries, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "[img]front.jpg[/img]");
}

TEST(MainWindowLayout, ShownToolbarPushesTheFirstPanelDown) {
  Window win;
  win.w.show();
  const int top = win.w.ui().Split1->y();
  win.w.ui().toolMain->show();
  QApplication::processEvents();
  win.w.layout()->activate();
  EXPECT_EQ(win.w.ui().Split1->y(), top + win.w.ui().toolMain->height());
  EXPECT_EQ(win.w.ui().Split1->height(), win.w.centralWidget()->height());
}
}  // namespace
