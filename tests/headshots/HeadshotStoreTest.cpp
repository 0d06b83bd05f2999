// Storing single images in the headshot store and exchanging a primary
// headshot with an alternative.
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>

#include "HeadshotFixture.h"
#include "core/NullMainWindow.h"
#include "headshots/HeadshotStore.h"

namespace {

struct RecordingHooks : NullMainWindow {
  QStringList shown;
  void LoadHeadShot(const QString& name, bool reset, const QString& year) override {
    shown << QStringLiteral("%1|%2|%3").arg(name).arg(reset).arg(year);
  }
};

struct HeadshotStore : HeadshotTest {
  RecordingHooks hooks;
  void SetUp() override {
    HeadshotTest::SetUp();
    setMainWindow(&hooks);
  }
  void TearDown() override {
    setMainWindow(nullptr);
    HeadshotTest::TearDown();
  }
};

TEST_F(HeadshotStore, TheFirstFreeNumberFillsAGapAndIsShown) {
  put("Ann Lee.jpg", 1);
  put("Ann Lee_1.jpg", 2);
  put("Ann Lee_3.jpg", 3);
  server.set("/new.jpg", pictureBytes(7));
  EXPECT_EQ(StoreImageFile(server.url("/new.jpg"), "Ann Lee", folder), folder + "Ann Lee_2.jpg");
  EXPECT_EQ(readBytes(folder + "Ann Lee_2.jpg"), pictureBytes(7));
  EXPECT_EQ(AlternateHeadshotIndex, 2);
  EXPECT_EQ(hooks.shown, QStringList({"Ann Lee|0|"}));

  // Without the primary it becomes the primary; the folder may lack its "/".
  QFile::remove(folder + "Ann Lee.jpg");
  EXPECT_EQ(StoreImageFile(server.url("/new.jpg"), "Ann Lee", folder.chopped(1)), folder + "Ann Lee.jpg");
  EXPECT_EQ(AlternateHeadshotIndex, 0);
}

TEST_F(HeadshotStore, AnotherFolderLeavesTheIndexAndThePictureAlone) {
  const QString source = user.path() + "Source/";
  QDir().mkpath(source);
  writeBytes(source + "Ann Lee.jpg", pictureBytes(1));
  AlternateHeadshotIndex = 4;
  server.set("/new.jpg", pictureBytes(7));
  // A folder that differs in letter case only is another folder.
  for (const QString& target : {source, folder.toUpper()}) {
    QDir().mkpath(target);
    StoreImageFile(server.url("/new.jpg"), "Ann Lee", target);
    EXPECT_EQ(AlternateHeadshotIndex, 4);
  }
  EXPECT_TRUE(QFileInfo::exists(source + "Ann Lee_1.jpg"));
  EXPECT_TRUE(hooks.shown.isEmpty());
}

TEST_F(HeadshotStore, NamesSourcesAndContentsThatStoreNothing) {
  server.set("/new.jpg", pictureBytes(7));
  server.set("/page.jpg", "<html><body>An image search</body></html>");
  EXPECT_EQ(StoreImageFile(server.url("/new.jpg"), "Ann: Lee?", folder), folder + "Ann - Lee.jpg");
  EXPECT_TRUE(StoreImageFile(server.url("/page.jpg"), "Bo", folder).isEmpty());
  EXPECT_TRUE(StoreImageFile(server.url("/missing.jpg"), "Bo", folder).isEmpty());
  EXPECT_TRUE(StoreImageFile(server.url("/new.jpg"), "..", folder).isEmpty());
  EXPECT_TRUE(StoreImageFile(server.url("/new.jpg"), "", folder).isEmpty());
  EXPECT_TRUE(StoreImageFile("", "Bo", folder).isEmpty());
  EXPECT_TRUE(StoreImageFile("ftp://127.0.0.1/new.jpg", "Bo", folder).isEmpty());
  EXPECT_EQ(files(), QStringList({"Ann - Lee.jpg"}));
}

TEST_F(HeadshotStore, ALocalFileIsCopiedInAnyFormatUnderJpg) {
  const QString source = user.path() + "photo #1.png";
  writeBytes(source, pictureBytes(5, "PNG"));
  EXPECT_EQ(StoreImageFile(source, "Ann Lee", folder), folder + "Ann Lee.jpg");
  EXPECT_EQ(StoreImageFile(QUrl::fromLocalFile(source).toString(), "Ann Lee", folder), folder + "Ann Lee_1.jpg");
  EXPECT_EQ(readBytes(folder + "Ann Lee_1.jpg"), pictureBytes(5, "PNG"));
  EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(HeadshotStore, ASecondFetchWhileOneWaitsIsRefused) {
  server.set("/slow.jpg", pictureBytes(1), 200, 300);
  server.set("/new.jpg", pictureBytes(2));
  QString second = "not run";
  server.onRequest(1, [&](const TestHttpServer::Request&) { second = StoreImageFile(server.url("/new.jpg"), "Bo", folder); });
  EXPECT_EQ(StoreImageFile(server.url("/slow.jpg"), "Ann", folder), folder + "Ann.jpg");
  EXPECT_EQ(second, "");
  EXPECT_EQ(files(), QStringList({"Ann.jpg"}));
}

TEST_F(HeadshotStore, SwapExchangesContentsAndAFailureChangesNothing) {
  const QString primary = put("Ann Lee.jpg", 1), alternative = put("Ann Lee_2.jpg", 2);
  ASSERT_TRUE(SwapHeadshotFiles(primary, alternative));
  EXPECT_EQ(readBytes(primary), pictureBytes(2));
  EXPECT_EQ(readBytes(alternative), pictureBytes(1));
  EXPECT_EQ(files(), QStringList({"Ann Lee.jpg", "Ann Lee_2.jpg"}));

  // A missing file changes nothing.
  EXPECT_FALSE(SwapHeadshotFiles(primary, folder + "Ann Lee_5.jpg"));
  EXPECT_FALSE(SwapHeadshotFiles(folder + "Bo.jpg", alternative));
  // A scratch name that cannot be made free (a folder with a file in it) stops before the first rename.
  QDir().mkpath(folder + "TemporaryImage.tmp/x");
  EXPECT_FALSE(SwapHeadshotFiles(primary, alternative));
  EXPECT_EQ(readBytes(primary), pictureBytes(2));
  EXPECT_EQ(readBytes(alternative), pictureBytes(1));
}

// A rename of the swap that fails undoes the renames before it: both files
// keep their contents and no scratch file is left.
TEST_F(HeadshotStore, AFailedRenameInTheSwapIsUndone) {
  const QString primary = put("Ann Lee.jpg", 1), alternative = put("Ann Lee_2.jpg", 2);
  struct Reset {
    ~Reset() { SwapRenameOverride = nullptr; }
  } reset;
  for (const int failing : {1, 2, 3}) {
    int call = 0;
    SwapRenameOverride = [&](const QString& from, const QString& to) {
      return ++call != failing && QFile::rename(from, to);
    };
    EXPECT_FALSE(SwapHeadshotFiles(primary, alternative)) << failing;
    EXPECT_EQ(readBytes(primary), pictureBytes(1)) << failing;
    EXPECT_EQ(readBytes(alternative), pictureBytes(2)) << failing;
    EXPECT_EQ(files(), QStringList({"Ann Lee.jpg", "Ann Lee_2.jpg"})) << failing;
  }
}

TEST(HeadshotNames, PrimaryOfAnAlternative) {
  EXPECT_EQ(PrimaryHeadshotOf("/h/Ann Lee_2.jpg", 2), "/h/Ann Lee.jpg");
  EXPECT_EQ(PrimaryHeadshotOf("/h/Ann_Lee(1970)_12.jpg", 12), "/h/Ann_Lee(1970).jpg");
  EXPECT_EQ(PrimaryHeadshotOf("/h/Ann Lee_2.jpg", 3), "");
  EXPECT_EQ(PrimaryHeadshotOf("/h/Ann Lee.jpg", 0), "");
}


// "Download Headshot from URL..." given a local file, as a path or a
// "file://" address: a picture, or a link to one, is stored; a pipe named
// ".jpg" (which would stop the program in its open until something writes),
// a link to something that is no regular file (a pipe of the test's own, in
// place of a device that never ends: the test links no device of the machine)
// and a folder are refused with the plain message of the shared readers and
// leave the headshot folder as it was. The picture checks refuse them alike.
TEST_F(HeadshotStore, OnlyARegularFileIsFetchedAsAPicture) {
  const QString from = user.path() + "from/";
  QDir().mkpath(from);
  writeBytes(from + "picture.jpg", pictureBytes(7));
  ASSERT_TRUE(QFile::link(from + "picture.jpg", from + "link.jpg"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(from + "pipe.jpg").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(from + "pipe.jpg", from + "linked.jpg"));
  QDir().mkpath(from + "folder.jpg");
  const struct {
    const char* name;
    bool stored;
  } cases[] = {{"picture.jpg", true}, {"link.jpg", true}, {"linked.jpg", false}, {"pipe.jpg", false},
               {"folder.jpg", false}};
  for (const auto& c : cases) {
    const QString path = from + c.name;
    EXPECT_EQ(IsPictureFile(path), c.stored) << c.name;
    for (const QString& source : {path, QUrl::fromLocalFile(path).toString()}) {
      SCOPED_TRACE(source.toStdString());
      for (const QString& name : files()) QFile::remove(folder + name);
      const QMap<QString, QString> before = folderSnapshot(folder);
      QString error;
      const QString stored = StoreImageFile(source, "Ann Lee", folder, &error);
      if (c.stored) {
        EXPECT_EQ(stored, folder + "Ann Lee.jpg");
        EXPECT_EQ(readBytes(stored), pictureBytes(7));
        continue;
      }
      EXPECT_TRUE(stored.isEmpty());
      EXPECT_EQ(error, "This is not a regular file but a folder, a device or a pipe; it is not read: " + path);
      EXPECT_EQ(folderSnapshot(folder), before);
    }
  }
}

}  // namespace
