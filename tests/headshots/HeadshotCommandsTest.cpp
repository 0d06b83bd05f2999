// The headshot picture of the assembled main window: presses, double clicks,
// the popup's commands and drops.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "HeadshotFixture.h"
#include "core/INIFile.h"
#include "display/CreditCommands.h"
#include "display/ProfileDisplay.h"
#include "headshots/HeadshotCommands.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ListUtilities.h"
#include "shell/ShellWidgets.h"

namespace {

struct HeadshotPicture : HeadshotTest {
  std::unique_ptr<TrovalanWindow> window;
  void SetUp() override {
    HeadshotTest::SetUp();
    window = std::make_unique<TrovalanWindow>();
    window->shutdownOnClose = false;
    window->resize(1200, 800);
    window->show();
  }
  void TearDown() override {
    window.reset();
    HeadshotTest::TearDown();
  }
  QLabel* picture() { return window->ui().picActor; }
  // Selects a credit in the cast list (or the crew list) and shows the person.
  void choose(const QString& name, const QString& year = "0", bool cast = true) {
    QTreeWidget* list = cast ? window->ui().ListCast : window->ui().ListCrew;
    list->clear();
    auto* row = new QTreeWidgetItem(list, {name, ""});
    row->setData(0, NodeTagRole, name);
    row->setData(1, NodeTagRole, year);
    list->setCurrentItem(row);
    row->setSelected(true);
    window->display().Commands().UpdateCastInfo(name, cast, year);
  }
  QString shownFile() const { return CurrentHeadshotFile.mid(folder.size()); }
  void press() { QTest::mousePress(picture(), Qt::LeftButton, {}, QPoint(5, 5)); }
  // A double click as the window system delivers it: press, release, double click, release.
  void doubleClick() {
    QTest::mouseClick(picture(), Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), picture()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture(), &dbl);
    QTest::mouseRelease(picture(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  void drop(QMimeData* data) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture(), &event);
    QCoreApplication::processEvents();
    delete data;
  }
};

TEST_F(HeadshotPicture, PressesCycleThroughTheAlternatives) {
  put("Ann Lee.jpg", 1);
  put("Ann Lee_1.jpg", 2);
  put("Ann Lee_2.jpg", 3);
  choose("Ann Lee");
  EXPECT_EQ(shownFile(), "Ann Lee.jpg");
  QStringList seen;
  for (int i = 0; i < 4; ++i) {
    press();
    seen << shownFile();
  }
  EXPECT_EQ(seen, QStringList({"Ann Lee_1.jpg", "Ann Lee_2.jpg", "Ann Lee.jpg", "Ann Lee_1.jpg"}));
  // A double click on a shown image advances twice: the press and the double click.
  doubleClick();
  EXPECT_EQ(shownFile(), "Ann Lee.jpg");
  EXPECT_TRUE(prompts.opened.empty());
}

TEST_F(HeadshotPicture, ADoubleClickWithoutAnImageSearchesTheWeb) {
  choose(QString::fromUtf8("Zoë O'Hara & Co"));
  ASSERT_TRUE(picture()->pixmap().isNull());
  doubleClick();
  ASSERT_EQ(prompts.opened.size(), 1u);
  EXPECT_EQ(prompts.opened[0], "https://www.google.com/images?q=Zo%C3%AB+O%27Hara+%26+Co");

  // The search host is a setting; only http and https open.
  WriteINIString("Main", "URLImageSearch", "http://search.test/", SettingsFile);
  window->menuItem("mSearchForHeadshot")->trigger();
  EXPECT_EQ(prompts.opened.back(), "http://search.test/images?q=Zo%C3%AB+O%27Hara+%26+Co");
  WriteINIString("Main", "URLImageSearch", "javascript:alert(1)", SettingsFile);
  window->menuItem("mSearchForHeadshot")->trigger();
  EXPECT_EQ(prompts.opened.size(), 2u);
}

TEST_F(HeadshotPicture, SetAsPrimarySwapsTheShownAlternative) {
  put("Ann Lee.jpg", 1);
  put("Ann Lee_1.jpg", 2);
  put("Ann Lee_2.jpg", 3);
  choose("Ann Lee");
  window->menuItem("mSetHeadshotAsPrimary")->trigger();  // the primary is shown: nothing
  EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(1));
  press();
  press();
  ASSERT_EQ(shownFile(), "Ann Lee_2.jpg");
  window->menuItem("mSetHeadshotAsPrimary")->trigger();
  EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(3));
  EXPECT_EQ(readBytes(folder + "Ann Lee_2.jpg"), pictureBytes(1));
  EXPECT_EQ(readBytes(folder + "Ann Lee_1.jpg"), pictureBytes(2));
  EXPECT_EQ(shownFile(), "Ann Lee.jpg");
  EXPECT_EQ(AlternateHeadshotIndex, 0);
  EXPECT_TRUE(messages().isEmpty());

  // The alternative vanished behind the window's back: told, nothing changes.
  press();
  ASSERT_EQ(shownFile(), "Ann Lee_1.jpg");
  QFile::remove(folder + "Ann Lee_1.jpg");
  window->menuItem("mSetHeadshotAsPrimary")->trigger();
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(readBytes(folder + "Ann Lee.jpg"), pictureBytes(3));
}

TEST_F(HeadshotPicture, DropsStoreForTheSelectedPersonsCommonName) {
  alias("Ann L.", "Ann Lee");
  server.set("/pics/face.jpg", pictureBytes(4));
  choose("Ann L.");
  auto* address = new QMimeData;
  address->setText(server.url("/pics/face.jpg"));
  drop(address);
  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg"}));
  EXPECT_EQ(shownFile(), "Ann Lee.jpg");
  EXPECT_FALSE(picture()->pixmap().isNull());

  const QString local = user.path() + "face.png";
  writeBytes(local, pictureBytes(6, "PNG"));
  auto* file = new QMimeData;
  file->setUrls({QUrl::fromLocalFile(local)});
  drop(file);
  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg", "Ann Lee_1.jpg"}));
  EXPECT_EQ(readBytes(folder + "Ann Lee_1.jpg"), pictureBytes(6, "PNG"));
  EXPECT_TRUE(QFileInfo::exists(local));
  EXPECT_EQ(AlternateHeadshotIndex, 1);

  // No selected credit: nothing.
  window->ui().ListCast->clearSelection();
  auto* again = new QMimeData;
  again->setText(server.url("/pics/face.jpg"));
  drop(again);
  EXPECT_EQ(files().size(), 2);
}

TEST_F(HeadshotPicture, DownloadFromAnAddressAsksForIt) {
  server.set("/face.jpg", pictureBytes(4));
  choose("Ann Lee", "1970", false);
  prompts.cancel();
  window->menuItem("mDownloadHeadshotFromURL")->trigger();
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].kind, PromptRequest::InputText);
  EXPECT_EQ(prompts.asked[0].text, "Enter URL of new headshot for Ann Lee");
  EXPECT_EQ(prompts.asked[0].title, "Ann Lee");
  EXPECT_TRUE(files().isEmpty());

  prompts.answer(server.url("/face.jpg"));
  window->menuItem("mDownloadHeadshotFromURL")->trigger();
  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg"}));  // stored without the birth year
  EXPECT_EQ(shownFile(), "Ann Lee.jpg");
}

// "Download Headshot from URL..." and a drop that store nothing say why: an
// address that answers 404 or 500 or with a page, a file that is gone.
TEST_F(HeadshotPicture, ADownloadOrDropThatStoresNothingSaysWhy) {
  server.set("/error.jpg", "oops", 500);
  server.set("/page.jpg", "<html><body>Not here</body></html>");
  choose("Ann Lee");
  for (const QString& source : {server.url("/none.jpg"), server.url("/error.jpg"), server.url("/page.jpg"),
                                user.path() + "gone.jpg"}) {
    prompts.asked.clear();
    prompts.answer(source);
    window->menuItem("mDownloadHeadshotFromURL")->trigger();
    EXPECT_EQ(messages().size(), 1) << source.toStdString();
    prompts.asked.clear();
    auto* address = new QMimeData;
    address->setText(source);
    drop(address);
    EXPECT_EQ(messages().size(), 1) << source.toStdString();
  }
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(HeadshotPicture, TheActiveCreditListNamesThePerson) {
  choose("Ann Lee", "1970", true);
  EXPECT_EQ(window->GetCreditNameFromActiveList(), "Ann Lee|1970");
  choose("Bo Vuzu", "0", false);
  EXPECT_EQ(window->GetCreditNameFromActiveList(), "Bo Vuzu|0");
  // The crew tree while View > crew tree is ticked: a person node's tag.
  window->menuItem("mCrewTreeView")->setChecked(true);
  QTreeWidget* tree = window->ui().treeCrew;
  tree->clear();
  auto* category = new QTreeWidgetItem(tree, {"Direction"});
  auto* person = new QTreeWidgetItem(category, {"Cy Dee"});
  person->setData(0, NodeTagRole, "Cy Dee|1950");
  tree->setCurrentItem(person);
  EXPECT_EQ(window->GetCreditNameFromActiveList(), "Cy Dee|1950");
  tree->setCurrentItem(category);
  EXPECT_EQ(window->GetCreditNameFromActiveList(), "|");
}

TEST_F(HeadshotPicture, TheRightButtonOpensThePopup) {
  QMenu* menu = window->menu("mHeadshotTools");
  ASSERT_NE(menu, nullptr);
  QTest::mouseRelease(picture(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(menu->isVisible());
  menu->close();
}

}  // namespace
