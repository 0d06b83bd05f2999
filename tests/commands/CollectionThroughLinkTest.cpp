// Whether a collection can be written is judged where its file is: opened
// through a link, a collection opens, and takes or refuses an import, as it
// does by its own path, wherever the link lies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "database/DatabaseFiles.h"
#include "import/ImportExport.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestSupport.h"

namespace {

struct CollectionThroughLink : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  NullMainWindow window;
  std::unique_ptr<Database> old;
  void SetUp() override {
    setMainWindow(&window);
    old = std::move(CurrentDatabase);
  }
  void TearDown() override {
    CloseCurrentDatabase();
    CurrentDatabase = std::move(old);
    setMainWindow(nullptr);
  }
};

// What the user meets: whether the collection opened and how (read-only or
// not), what the import said, whether it took the profile.
struct Answer {
  bool opened = false, readOnly = false, imported = false;
  QStringList said;
  int profiles = -1;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
  return os << "opened " << a.opened << ", read-only " << a.readOnly << ", imported " << a.imported << ", profiles "
            << a.profiles << ", said: " << a.said.join(" | ").toStdString();
}

TEST_F(CollectionThroughLink, OpensAndImportsAsByItsOwnPath) {
  const QString writable = user.file("writable"), locked = user.file("locked");
  ASSERT_TRUE(QDir().mkpath(writable) && QDir().mkpath(locked));
  const QString collection = user.file("collection.xml");
  ASSERT_TRUE(writeBytes(collection, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n<DVD><ID>1</ID>"
                                     "<MediaTypes><DVD>True</DVD><HDDVD>False</HDDVD><BluRay>False</BluRay></MediaTypes>"
                                     "<UPC>012236115007</UPC><Title>A</Title></DVD>\r\n</Collection>\r\n"));
  // A collection in each folder, and a link to each from the other folder.
  const QString free = writable + "/Free.mdb", kept = locked + "/Kept.mdb";
  for (const QString& path : {free, kept}) {
    ASSERT_TRUE(CreateDatabase(path));
    CloseCurrentDatabase();
  }
  const QString linkToFree = locked + "/Free link.mdb", linkToKept = writable + "/Kept link.mdb";
  ASSERT_TRUE(QFile::link(free, linkToFree) && QFile::link(kept, linkToKept));
  const QByteArray freeBytes = readBytes(free);

  const ReadOnlyFolder readOnly(locked);
  if (!readOnly.ok) GTEST_SKIP() << "no folder can be made read-only here";
  const auto answer = [&](const QString& path) {
    // Each import meets the collection as it was made.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(free).canonicalFilePath()) writeBytes(free, freeBytes);
    Answer a;
    a.opened = OpenDatabase(path);
    if (a.opened) {
      a.readOnly = CurrentDatabase->isReadOnly();
      prompts.asked.clear();
      a.imported = ImportProfilerData(collection);
      for (const PromptRequest& r : prompts.asked) a.said << r.text;
      a.profiles = CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toInt();
    }
    CloseCurrentDatabase();
    prompts.asked.clear();
    return a;
  };
  const QString refused = "The collection database is read-only: it can be browsed, but changes cannot be saved.";
  const struct {
    const char* name;
    QString direct, link;
    bool writable;  // the folder of the file decides
  } cases[] = {
      {"a collection in a writable folder, its link in a read-only folder", free, linkToFree, true},
      {"a collection in a read-only folder, its link in a writable folder", kept, linkToKept, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer direct = answer(c.direct);
    ASSERT_TRUE(direct.opened) << direct;
    EXPECT_EQ(direct.readOnly, !c.writable) << direct;
    EXPECT_EQ(direct.imported, c.writable) << direct;
    EXPECT_EQ(direct.profiles, c.writable ? 1 : 0) << direct;
    if (!c.writable) {
      EXPECT_EQ(direct.said, QStringList{refused});
    }
    EXPECT_EQ(answer(c.link), direct);
  }
  EXPECT_TRUE(QFileInfo(linkToFree).isSymLink() && QFileInfo(linkToKept).isSymLink());
  EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"Free link.mdb", "Kept.mdb"}));
}

}  // namespace
