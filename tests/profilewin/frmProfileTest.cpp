// The profile window as the running main window opens it: the menu items,
// the toolbar button, following the main window, closing, tabs, layout and
// the skin preview.
#include "ProfileWindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "core/INIFile.h"
#include "database/DbInfo.h"
#include "mainwin/TrovalanWindow.h"
#include "profilewin/PagePane.h"
#include "profilewin/ProfileWindowController.h"
#include "profilewin/frmProfile.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"
#include "skins/SkinWebView.h"
#include "support/LayoutCheck.h"

namespace {

// Owns one main window for the length of a test and registers it through setMainWindow. The
// helpers drive it by triggering its menu actions, so the profile window comes up the way the
// program opens it rather than being constructed by the test.
struct Main {
  std::unique_ptr<TrovalanWindow> w = std::make_unique<TrovalanWindow>();
  Main() {
    w->shutdownOnClose = false;
    setMainWindow(w.get());
    w->show();
  }
  // Members are destroyed after this body runs, so the registration is cleared while the window
  // still exists. The other order would leave the global pointing at a deleted window during
  // teardown.
  ~Main() { setMainWindow(nullptr); }
  // Asks the controller anew on each call. The result is null when no profile window is open, and
  // a pointer taken earlier must not be used after a close; fetch it again, as the closing test
  // does.
  frmProfile* window() const { return w->profileWindow().window(); }
  // The key goes into column 0 under NodeKeyRole, apart from the visible text. The list takes
  // ownership of the row, so the returned pointer is good only until the list is cleared or
  // destroyed.
  QTreeWidgetItem* addRow(QTreeWidget* list, const QString& text, const QString& key) const {
    auto* row = new QTreeWidgetItem(QStringList{text});
    row->setData(0, NodeKeyRole, key);
    list->addTopLevelItem(row);
    return row;
  }
  // The ASSERT leaves only this helper, not the test that called it, which is why callers check
  // window() with an ASSERT of their own before using it. The events are processed afterwards so
  // that queued work of the action is done before the checks.
  void run(const char* item) const {
    QAction* a = w->menuItem(QLatin1String(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
    QApplication::processEvents();
  }
  QToolButton* infoButton() const { return w->ui().toolMain->findChild<QToolButton*>("ProfileInfo"); }
  // Closing only schedules the deletion, and processEvents does not carry out such a deferred
  // delete here, so it is sent explicitly. Without that, window() could still be tested against a
  // window that is about to go. With no window open the call closes nothing.
  void closeWindow() const {
    QPointer<frmProfile> f = window();
    if (f) f->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Returns the texts in list order, whatever order they were ticked in. A partially checked item
// does not count.
QStringList ticked(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
  return out;
}

// The iterator walks the tree depth first, so nested tags are found too. It returns the full name
// stored under NodeTagRole, such as "Genre/Horror", not the text shown on the node.
QStringList tickedTags(QTreeWidget* tree) {
  QStringList out;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->checkState(0) == Qt::Checked) out << (*it)->data(0, NodeTagRole).toString();
  return out;
}

}  // namespace

// Follows one window through opening, following, reopening and closing. The pointer f is kept
// across the steps on purpose: reopening must reuse the same object, or the ticks and the tree
// state would be lost.
TEST_F(ProfileWindowTest, OpensOnTheSelectionAndOpeningAgainKeepsItsState) {
  addProfile("Key_12", "Heat");
  addProfile("Key_13", "Ronin");
  addUsers();
  // The slash makes a path: "Genre/Horror" becomes a node Genre with a child, while "Mood" stands
  // at the top level. That gives the two top-level nodes counted further down.
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_12', 'Horror', 'Genre/Horror'), "
      "('Key_13', 'Mood', 'Mood')");
  Main m;
  QTreeWidget* list = m.w->ui().listSeries;
  list->clear();
  // The row key carries more than the id: from "Key_12|3" the window is expected to show "Key_12",
  // the part before the bar.
  QTreeWidgetItem* heat = m.addRow(list, "Heat", "Key_12|3");
  list->setCurrentItem(heat);

  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->parentWidget(), m.w.get());
  EXPECT_EQ(f->windowTitle(), "Profile Information - Heat");
  EXPECT_EQ(f->shownId(), "Key_12");
  EXPECT_TRUE(ProfileWindowOpen);
  EXPECT_TRUE(m.infoButton()->isChecked());
  // Only the leaf is ticked. Were the parent node Genre ticked as well, the list would hold two
  // entries.
  EXPECT_EQ(tickedTags(f->treeTags), QStringList({"Genre/Horror"}));
  QTreeWidgetItem* genre = f->treeTags->topLevelItem(0);
  ASSERT_NE(genre, nullptr);
  EXPECT_EQ(genre->data(0, NodeKeyRole).toString(), "tGenre");
  EXPECT_TRUE(genre->isExpanded());

  // The main window's display of another record is followed.
  f->listUsers->item(0)->setCheckState(Qt::Checked);
  // Ann was ticked by hand just before, so this step also sets up the later check that moving
  // between records leaves the user ticks alone.
  m.w->GetProfileInfos("Key_13", false, true);
  EXPECT_EQ(f->windowTitle(), "Profile Information - Ronin");
  EXPECT_EQ(tickedTags(f->treeTags), QStringList({"Mood"}));

  // Opening again from the popup re-shows the selection in the same window, keeping ticks and tree.
  m.run("mProfileInfoContext");
  EXPECT_EQ(m.window(), f);
  EXPECT_EQ(f->windowTitle(), "Profile Information - Heat");
  EXPECT_EQ(ticked(f->listUsers), QStringList({"Ann"}));
  EXPECT_EQ(f->treeTags->topLevelItemCount(), 2);

  // The Info button closes it; the unload releases the button without a second close.
  m.infoButton()->setChecked(false);
  // The deletion is still pending after the button is released; sending it now makes the null
  // check below meaningful.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(m.window(), nullptr);
  EXPECT_FALSE(ProfileWindowOpen);
  EXPECT_FALSE(m.infoButton()->isChecked());
  // Both values are written while closing. The tab is stored counting from 1, so the first tab,
  // index 0 on the bar, is saved as "1".
  EXPECT_EQ(ReadDbInfo("SelectedUsers"), "Ann");
  EXPECT_EQ(ReadDbInfo("ProfileInfoLastTab"), "1");

  // Closed, the main window's calls reach nothing.
  m.w->ProfileWindowFollow("Key_12", false);
  m.w->ProfileWindowClear();
  EXPECT_EQ(m.window(), nullptr);
}

// An episode key has no bar part, unlike the series row in the first test. The window is opened
// once without a current row and then again with one, and f stays valid because the second opening
// reuses the window.
TEST_F(ProfileWindowTest, TVModeWithoutAnEpisodeOpensEmptyAndAnEpisodeFollows) {
  addEpisode();
  Main m;
  // Both menu items are set explicitly, so the test does not depend on one clearing the other.
  m.w->menuItem("mTVShows")->setChecked(true);
  m.w->menuItem("mMovies")->setChecked(false);
  // With no row left there is no current episode, which is what makes the window open empty.
  m.w->ui().listEpisodes->clear();
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), "Profile Information");
  EXPECT_FALSE(f->recordShown());

  QTreeWidgetItem* row = m.addRow(m.w->ui().listEpisodes, "01", "Key_S101");
  m.w->ui().listEpisodes->setCurrentItem(row);
  m.run("mProfileInformation");
  EXPECT_EQ(f->windowTitle(), "Profile Information - Pilot");
  EXPECT_TRUE(f->shownIsEpisode());
  EXPECT_EQ(f->textSRP->text(), "Suggested Retail Price:");
  EXPECT_EQ(f->listDiscs->topLevelItemCount(), 0);

  // The skin page's episode link and the list window reach it through GetEpisodeInfo.
  m.w->GetEpisodeInfo("Key_S101");
  EXPECT_EQ(f->shownId(), "Key_S101");
  m.w->ProfileWindowClear();
  EXPECT_FALSE(f->recordShown());
  EXPECT_EQ(f->windowTitle(), "Profile Information");  // no record is named any more
}

// Loads a record with a tag and reviews first, so that there is something to clear. An unknown id
// must then leave no tick, mark or title of the previous record behind.
TEST_F(ProfileWindowTest, AnIdWithoutARowShowsTheEmptyWindow) {
  addProfile("Key_12", "Heat");
  sql("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES ('Key_12', 'Mood', 'Mood')");
  sql("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_12', 9, 9, 9, 9)");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  f->GetProfileInfo("Key_12");
  EXPECT_EQ(f->ReviewFilm->value(), 9);
  // The bar's colour depends on its value: 9 gives the green here, and the reset to 0 below gives
  // the red. Checking both shows that the colour is renewed together with the value.
  EXPECT_EQ(f->ReviewFilm->property("barColor").value<QColor>(), QColor(0, 150, 0));
  f->GetProfileInfo("Gone");
  EXPECT_FALSE(f->recordShown());
  EXPECT_EQ(f->windowTitle(), "Profile Information");
  EXPECT_TRUE(tickedTags(f->treeTags).isEmpty());
  EXPECT_EQ(f->ReviewFilm->value(), 0);
  EXPECT_EQ(f->ReviewFilm->property("barColor").value<QColor>(), QColor(200, 0, 0));
}

TEST_F(ProfileWindowTest, ClosingStoresTabAndUsersAndThePlaceOnlyInTheNormalState) {
  addUsers();
  // These settings have to be in the database before the window opens, since it takes its ticks,
  // tab and event types from them at that point. Lists are stored as one string with bars between
  // the entries.
  WriteDbInfo("SelectedUsers", "Ann|Bob");
  WriteDbInfo("ProfileInfoLastTab", "5");
  WriteDbInfo("EventTypes", "Lent|Gift");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->currentTab(), 5);
  // The stored tab counts from 1 and the bar from 0, so a stored "5" is index 4.
  EXPECT_EQ(f->Tabs->bar()->currentIndex(), 4);
  EXPECT_TRUE(f->listEvents->isVisible());
  EXPECT_TRUE(f->frameReview->isVisible());
  EXPECT_FALSE(f->treeTags->isVisible());
  // The two stored types bring the count to five, so three entries come from elsewhere, and
  // "Gift", the last stored one, ends up at index 4.
  EXPECT_EQ(f->comboEventType->count(), 5);
  EXPECT_EQ(f->comboEventType->itemText(4), "Gift");
  EXPECT_EQ(f->comboEventType->currentText(), "Watched");
  EXPECT_EQ(ticked(f->listUsers), QStringList({"Ann", "Bob"}));
  EXPECT_EQ(f->dateEvent->date(), QDate::currentDate());

  // Tabs 6 and 7 share a rectangle and never show each other's controls.
  QTest::mouseClick(f->Tabs->bar(), Qt::LeftButton, {}, f->Tabs->bar()->tabRect(5).center());
  EXPECT_TRUE(f->listInfoNames->isVisible());
  EXPECT_FALSE(f->ListSkins->isVisible());
  EXPECT_FALSE(f->listEvents->isVisible());
  // Index 6 on the bar is tab 7, the number that currentTab() gives below and that is stored on
  // closing.
  QTest::mouseClick(f->Tabs->bar(), Qt::LeftButton, {}, f->Tabs->bar()->tabRect(6).center());
  EXPECT_TRUE(f->ListSkins->isVisible());
  EXPECT_TRUE(f->WebSkin->isVisible());
  EXPECT_FALSE(f->listInfoNames->isVisible());
  EXPECT_FALSE(f->WebInfoValue->isVisible());
  EXPECT_EQ(f->currentTab(), 7);

  // Closing while maximized must not store a place, because the maximized size would then become
  // the normal size at the next opening.
  f->showMaximized();
  QApplication::processEvents();
  f->listUsers->item(0)->setCheckState(Qt::Unchecked);
  f->listUsers->item(1)->setCheckState(Qt::Unchecked);
  m.closeWindow();
  EXPECT_EQ(ReadDbInfo("ProfileInfoLastTab"), "7");
  EXPECT_EQ(count("SELECT COUNT(*) FROM DbInfo WHERE InfoName = 'SelectedUsers'"), 0);  // no tick removes the key
  // "none" is the default passed in, so getting it back shows that no Left value was written to
  // the settings file.
  EXPECT_EQ(GetINIString("ProfileInfo", "Left", "none", SettingsFile), "none");

  // Normal state: the place is stored, and the next opening uses it.
  m.run("mProfileInformation");
  // The earlier window has been deleted, so f must be fetched again before it is used.
  f = m.window();
  ASSERT_NE(f, nullptr);
  f->showNormal();
  f->move(30, 40);
  f->resize(720, 400);  // above the smallest size the window takes
  f->listUsers->item(0)->setCheckState(Qt::Checked);
  f->listUsers->item(1)->setCheckState(Qt::Checked);
  QApplication::processEvents();
  m.closeWindow();
  EXPECT_EQ(ReadDbInfo("SelectedUsers"), "Ann|Bob");
  // The size is stored at 15 units to the pixel: 720 * 15 = 10800 for the width and 400 * 15 =
  // 6000 for the height. The reopening below converts back to 720 by 400.
  EXPECT_EQ(GetINIString("ProfileInfo", "Width", "", SettingsFile), "10800");
  EXPECT_EQ(GetINIString("ProfileInfo", "Height", "", SettingsFile), "6000");
  m.run("mProfileInformation");
  EXPECT_EQ(m.window()->size(), QSize(720, 400));
}

TEST_F(ProfileWindowTest, EveryTabShowsItsControlsWholeAndApartAtTheDefaultAndSmallestSize) {
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  QTabBar* bar = f->Tabs->bar();
  ASSERT_EQ(bar->count(), 7);
  for (int tab = 0; tab < bar->count(); ++tab) {
    // A real click is used instead of setCurrentIndex, so the next check also fails if a tab
    // cannot be reached with the mouse.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    ASSERT_EQ(bar->currentIndex(), tab);
    // The faults are joined into one string and compared with the empty one, so a failure prints
    // each fault found, along with the caption of the tab it belongs to.
    EXPECT_EQ(LayoutFaultsAtDefaultAndSmallest(f).join("\n").toStdString(), "") << bar->tabText(tab).toStdString();
  }
  EXPECT_TRUE(ProfileWindowOpen);
}

// Separates three things that could trigger a render: clicking a skin without a record, loading a
// record on another tab, and switching to the skins tab. Only loading a record while that tab is
// current is expected to render here.
TEST_F(ProfileWindowTest, SkinPreviewRendersOnlyOnTheSkinsTab) {
  addProfile("Key_12", "Heat");
  addProfile("Key_13", "Ronin");
  addSkin("Alpha", "Skin.html");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ListSkins->topLevelItemCount(), 1);

  // Nothing shown: a skin click previews nothing and makes nothing current.
  CurrentID = "Before";
  // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
  // the tree itself. CurrentID was set to a marker beforehand to show that the click leaves it
  // untouched.
  QTest::mouseClick(f->ListSkins->viewport(), Qt::LeftButton, {},
                    f->ListSkins->visualItemRect(f->ListSkins->topLevelItem(0)).center());
  EXPECT_EQ(f->WebSkin->target(), "about:blank");
  EXPECT_EQ(CurrentID, "Before");

  f->GetProfileInfo("Key_12");  // tab 1: the preview stays blank
  EXPECT_EQ(f->WebSkin->target(), "about:blank");

  f->Tabs->bar()->setCurrentIndex(6);
  EXPECT_EQ(f->WebSkin->target(), "about:blank");  // switching tabs renders nothing by itself
  // Puts a caption in place that names neither record, so the "Ronin" found below can only have
  // come from the load that follows.
  m.w->SetCaption("Other");
  f->GetProfileInfo("Key_13");
  EXPECT_EQ(f->WebSkin->target(), TempDataFolder + "Temp.html");
  EXPECT_EQ(CurrentID, "Key_13");
  EXPECT_TRUE(m.w->windowTitle().contains("Ronin"));
  EXPECT_TRUE(QString::fromUtf8(readBytes(TempDataFolder + "Temp.html")).contains("<html>"));
}

TEST_F(ProfileWindowTest, ScreenReadersSeeTheWindowItsSelectedTabAndTheTagPopup) {
  addProfile("Key_12", "Heat");
  Main m;
  QTreeWidget* list = m.w->ui().listSeries;
  list->clear();
  list->setCurrentItem(m.addRow(list, "Heat", "Key_12|3"));
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Profile Information - Heat");

  // The tab the user clicks is the one reported selected.
  QTabBar* bar = f->Tabs->bar();
  QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(bar);
  // At least, not exactly: Qt's accessible tab bar can list its scroll buttons as children after
  // the tabs. The loop below therefore looks only at the first bar->count() children.
  ASSERT_GE(tabs->childCount(), bar->count());
  // Tab 1 comes first so that the selection really moves away from the tab shown at opening.
  // Ending on 0 brings the tag tree back into view, which the popup steps need.
  for (int clicked : {1, 0}) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(clicked).center());
    for (int i = 0; i < bar->count(); ++i) {
      QAccessibleInterface* tab = tabs->child(i);
      ASSERT_NE(tab, nullptr);
      EXPECT_EQ(tab->role(), QAccessible::PageTab);
      EXPECT_EQ(tab->text(QAccessible::Name), bar->tabText(i));
      EXPECT_EQ(tab->state().selected, i == clicked) << i;
      // Checks the way back as well: asking the parent for the child's index must give the index
      // it was fetched with.
      EXPECT_EQ(tabs->indexOfChild(tab), i);
    }
  }
  ASSERT_TRUE(f->treeTags->isVisible());

  // The tag popup, opened with a right click on the tag tree, is a window of the
  // application with its three items, and pressing one there runs it.
  // A right click: the press, and the context-menu event the window system sends with it.
  QWidget* tree = f->treeTags->viewport();
  QTest::mouseClick(tree, Qt::RightButton, {}, QPoint(10, 10));
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), tree->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(tree, &menuEvent);
  auto* popup = f->findChild<QMenu*>("mTagTools");
  // sendEvent has already returned while the menu is still up, so the popup must be shown without
  // blocking in an event loop of its own; otherwise the test would hang at the line that sends the
  // event.
  ASSERT_TRUE(popup && popup->isVisible());
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  QAccessibleInterface* shown = nullptr;
  // The application's accessible children are its top-level windows. The popup is recognised by
  // its object, not by its name or position.
  for (int i = 0; i < app->childCount(); ++i)
    if (app->child(i) && app->child(i)->object() == popup) shown = app->child(i);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->role(), QAccessible::PopupMenu);
  EXPECT_GE(app->indexOfChild(shown), 0);
  QStringList items;
  for (int i = 0; i < shown->childCount(); ++i) items << shown->child(i)->text(QAccessible::Name);
  EXPECT_EQ(items, QStringList({"Add Tag", "Add Child Tag", "Remove Tag"}));
  popup->hide();
  QApplication::processEvents();
  // Once hidden, the popup must drop out of the application's list, or a reader would still offer
  // a menu that is not there.
  for (int i = 0; i < app->childCount(); ++i) EXPECT_NE(app->child(i)->object(), popup);

  // Every list and tree reads with its caption; each review mark with its label and value.
  const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  struct Named { QWidget* list; const char* name; };
  // The first four belong to the profile window and the rest to the main window. The names
  // compared are the accessible ones, not object names.
  for (const Named& n : {Named{f->treeTags, "Tags"}, Named{f->listDiscs, "Discs"}, Named{f->listLocks, "Locks"},
                         Named{f->listEvents, "Events"}, Named{m.w->ui().listSeries, "Collection"},
                         Named{m.w->ui().listSeasons, "Seasons"}, Named{m.w->ui().listEpisodes, "Episodes"},
                         Named{m.w->ui().ListCast, "Cast"}, Named{m.w->ui().ListCrew, "Crew"}})
    EXPECT_EQ(name(n.list), n.name) << n.list->objectName().toStdString();
  // One mark gets a value different from the others, so a mark that reported its neighbour's value
  // would be caught.
  f->ReviewVideo->setValue(7);
  struct Mark { QProgressBar* bar; const char* name; const char* value; };
  for (const Mark& k : {Mark{f->ReviewFilm, "Film/Episode", "0"}, Mark{f->ReviewVideo, "Video", "7"},
                        Mark{f->ReviewAudio, "Audio", "0"}, Mark{f->ReviewExtras, "Extras", "0"}}) {
    QAccessibleInterface* mark = QAccessible::queryAccessibleInterface(k.bar);
    EXPECT_EQ(mark->text(QAccessible::Name), k.name);
    EXPECT_EQ(mark->text(QAccessible::Value), k.value) << k.name;
  }

  // Only shown windows are listed, and the menus list no hidden item (the popups' internal holders).
  for (int i = 0; i < app->childCount(); ++i) {
    // An accessible object that is not a widget gives null here and passes, since visibility can
    // only be asked of widgets.
    auto* w = qobject_cast<QWidget*>(app->child(i)->object());
    EXPECT_TRUE(!w || w->isVisible()) << (w ? w->objectName().toStdString() : std::string());
  }
  QStringList names;
  // A std::function captured by reference, because the walk has to call itself. It descends into
  // each child, so items of submenus are collected at any depth.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
    if (i->role() == QAccessible::MenuItem) names << i->text(QAccessible::Name);
    for (int c = 0; c < i->childCount(); ++c)
      if (QAccessibleInterface* child = i->child(c)) walk(child);
  };
  walk(QAccessible::queryAccessibleInterface(m.w->menuBar()));
  // Also guards the next check: if the walk collected nothing, the hidden names would be absent
  // for the wrong reason.
  EXPECT_TRUE(names.contains("Go to Profile..."));
  for (const char* hidden : {"ColTabTools", "LockTools", "ProfileTools"}) EXPECT_FALSE(names.contains(hidden)) << hidden;
  // The collection-type popup, held by a hidden item of the Tools menu, is read as the application's own.
  QMenu* tabPopup = m.w->menu("mColTabTools");
  ASSERT_TRUE(tabPopup);
  // popup() returns at once, unlike exec(), so the test can inspect the menu while it is showing.
  tabPopup->popup(m.w->mapToGlobal(QPoint(20, 20)));
  QApplication::processEvents();
  bool listed = false;
  for (int i = 0; i < app->childCount(); ++i) listed |= app->child(i)->object() == tabPopup;
  EXPECT_TRUE(listed);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tabPopup)->parent(), app);
  tabPopup->hide();
}

TEST_F(ProfileWindowTest, InfosShowTheFirstValueAtOnceAndAClickedOne) {
  addProfile("Key_12", "Heat");
  sql("INSERT INTO AdditionalInfo (ProfileID, InfoName, InfoValue, InfoType) VALUES "
      "('Key_12', 'A', 'first value', 'Text'), ('Key_12', 'B', 'second value', 'Text')");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  // The Infos tab, index 5, is made current before the record is loaded, so the first value is
  // checked as it appears on a visible tab.
  f->Tabs->bar()->setCurrentIndex(5);
  f->GetProfileInfo("Key_12");
  ASSERT_EQ(f->listInfoNames->topLevelItemCount(), 2);
  const QString page = TempDataFolder + "HTMLTempInfoValue.html";
  EXPECT_EQ(f->WebInfoValue->target(), page);
  // The test does not assume how the names are ordered. It reads the name from the row and expects
  // the value that belongs to it, so "A" must go with "first value".
  const QString firstName = f->listInfoNames->topLevelItem(0)->text(0);
  EXPECT_TRUE(QString::fromUtf8(readBytes(page)).contains(firstName == "A" ? "first value" : "second value"));
  QTreeWidgetItem* second = f->listInfoNames->topLevelItem(1);
  QTest::mouseClick(f->listInfoNames->viewport(), Qt::LeftButton, {}, f->listInfoNames->visualItemRect(second).center());
  // The page file is the same as before and is overwritten, so finding the second row's value
  // shows that the click wrote it anew.
  EXPECT_TRUE(QString::fromUtf8(readBytes(page)).contains(second->text(0) == "A" ? "first value" : "second value"));
  EXPECT_EQ(f->Overview->target(), TempDataFolder + "HTMLTempOverview.html");
}

TEST_F(ProfileWindowTest, EventsComeOldestFirstAlsoAfterAColumnSort) {
  addProfile("Key_12", "Heat");
  addUsers();
  // The three rows are chosen so that the orders differ. By id they run Watched, Borrowed,
  // Returned; by type Borrowed, Returned, Watched; by time Returned (2023), Watched (March 2024),
  // Borrowed (June 2024).
  sql("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES "
      "(1, 'Key_12', 'Ann', 'Watched', '2024-03-05 00:00:00'), (2, 'Key_12', 'Bob', 'Borrowed', '2024-06-01 00:00:00'), "
      "(3, 'Key_12', 'Ann', 'Returned', '2023-01-02 00:00:00')");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  f->Tabs->bar()->setCurrentIndex(4);
  const auto types = [f] {
    QStringList out;
    for (int i = 0; i < f->listEvents->topLevelItemCount(); ++i) out << f->listEvents->topLevelItem(i)->text(1);
    return out;
  };
  f->GetProfileInfo("Key_12");
  const QStringList oldestFirst{"Returned", "Watched", "Borrowed"};
  EXPECT_EQ(types(), oldestFirst);
  QHeaderView* header = f->listEvents->header();
  // The header's signal is emitted directly with column 1, the same column that the helper above
  // reads, so the effect of the sort can be seen in its result.
  emit header->sectionClicked(1);  // a click on "Type"
  EXPECT_EQ(types(), QStringList({"Borrowed", "Returned", "Watched"}));
  // Shown again, also after the main window moved on and came back, the order is by time.
  f->GetProfileInfo("Key_12");
  EXPECT_EQ(types(), oldestFirst);
  m.w->ProfileWindowFollow("Key_12", false);
  EXPECT_EQ(types(), oldestFirst);
}

TEST_F(ProfileWindowTest, ASkinClickWithARecordShownRendersInThePreviewOnly) {
  addProfile("Key_12", "Heat");
  // Each skin writes its own name into the page, so the file's content tells which of them was
  // rendered last.
  addSkin("Alpha", "Skin.html", "<html>Alpha $DPTITLE</html>");
  addSkin("Beta", "Skin.html", "<html>Beta $DPTITLE</html>");
  Main m;
  m.run("mProfileInformation");
  frmProfile* f = m.window();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->ListSkins->topLevelItemCount(), 2);
  f->Tabs->bar()->setCurrentIndex(6);
  f->GetProfileInfo("Key_12");
  QTreeWidgetItem* beta = f->ListSkins->topLevelItem(1);
  QTest::mouseClick(f->ListSkins->viewport(), Qt::LeftButton, {}, f->ListSkins->visualItemRect(beta).center());
  EXPECT_EQ(f->WebSkin->target(), TempDataFolder + "Temp.html");
  // Loading the record may already have filled this file; "Beta" in it shows that the clicked skin
  // replaced whatever was there.
  EXPECT_TRUE(QString::fromUtf8(readBytes(TempDataFolder + "Temp.html")).contains("Beta"));
  EXPECT_EQ(CurrentID, "Key_12");
  // The main window's own pane was never made, let alone rendered into.
  EXPECT_TRUE(m.w->ui().WebSkin->findChildren<SkinWebView*>().isEmpty());
}
