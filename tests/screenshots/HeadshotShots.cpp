// Pictures of the headshot windows for the developer to look at (the whole
// screen, so the popups show: under a real display such as xvfb-run).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "ShotFolder.h"
#include "headshots/HeadshotFixture.h"
#include "core/INIFile.h"
#include "headshots/frmComparerTools.h"
#include "headshots/frmCompare.h"
#include "headshots/frmManageHeadshots.h"
#include <QListWidget>
#include "display/CreditCommands.h"
#include "display/ProfileDisplay.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {

// Adds a picture folder and a whole-screen grab to the headshot fixture, whose folder and user
// data the tests fill with generated pictures. Each test writes its files first, then opens the
// windows and works them with simulated mouse events, so that popups and separate tool windows
// land in the same picture. Without a picture folder SetUp skips before the base fixture is
// prepared, and the test body does not run.
struct HeadshotShots : HeadshotTest {
  QString out;
  void SetUp() override {
    out = shotFolder();
    if (out.isEmpty()) GTEST_SKIP();
    HeadshotTest::SetUp();
  }
  void screen(const QString& name) {
    QTest::qWait(400);
    // Window id 0 stands for the whole screen, which also catches menus that are not part of any
    // grabbed widget.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/" + name, "PNG"));
  }
};

TEST_F(HeadshotShots, ThePictureAndItsPopup) {
  writeBytes(folder + "Ann Lee.jpg", pictureBytes(3, "JPG", 120, 160));
  TrovalanWindow w;
  w.shutdownOnClose = false;
  w.resize(1200, 800);
  w.show();
  QTreeWidget* cast = w.ui().ListCast;
  auto* row = new QTreeWidgetItem(cast, {"Ann Lee", "Herself"});
  // The row carries the same name and "0" that UpdateCastInfo is given below.
  row->setData(0, NodeTagRole, "Ann Lee");
  row->setData(1, NodeTagRole, "0");
  cast->setCurrentItem(row);
  w.display().Commands().UpdateCastInfo("Ann Lee", true, "0");
  QLabel* picture = w.ui().picActor;
  QTest::qWait(200);
  QTest::mouseRelease(picture, Qt::RightButton, {}, QPoint(10, 10));
  screen("popup.png");
  // The popup is still open after the picture and is closed here before its window is destroyed.
  if (QMenu* m = w.menu("mHeadshotTools")) m->close();
}

TEST_F(HeadshotShots, TheWizardItsDropBoxTheToolsAndTheManager) {
  const QString source = user.path() + "new";
  QDir().mkpath(source);
  // Ann Lee has two pictures in the headshot folder and a third in the source folder; Bo Vuzu has
  // one in the source folder only.
  writeBytes(folder + "Ann Lee.jpg", pictureBytes(3, "JPG", 120, 160));
  writeBytes(folder + "Ann Lee_1.jpg", pictureBytes(5, "JPG", 100, 150));
  writeBytes(source + "/Ann Lee_new.jpg", pictureBytes(7, "JPG", 200, 260));
  writeBytes(source + "/Bo Vuzu.jpg", pictureBytes(9, "JPG", 90, 120));
  // Has to be stored before the wizard opens, so that it can start in the source folder.
  WriteINIString("HeadhotWizard", "LastFolder", source, SettingsFile);
  frmCompare* w = ShowHeadshotWizard(nullptr);
  w->move(20, 20);
  QListWidget* list = w->FileListImages();
  // The item's rectangle is in viewport coordinates, so the click goes to the viewport and not to
  // the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  QTest::mouseClick(w->cbDropBox(), Qt::LeftButton);
  // Moved clear of the wizard, since one grab shows both windows.
  w->dropBox()->move(1000, 40);
  screen("wizard.png");
  QTest::mouseClick(w->cbMore(), Qt::LeftButton);
  ComparerToolsWindow()->move(600, 500);
  screen("tools.png");
  ComparerToolsWindow()->close();
  w->close();
  frmManageHeadshots* m = ShowManageHeadshots(nullptr);
  m->move(20, 20);
  QListWidget* files = m->FileListImages();
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
  screen("manager.png");
  m->close();
}

}  // namespace
