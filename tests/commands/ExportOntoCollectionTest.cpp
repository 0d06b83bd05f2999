// The File menu's exports aimed at the open collection (by its path, a link
// or a hard link), through the items and windows the user presses, the file
// dialogs answered and every question answered Yes: each says so once, asks
// nothing, writes nothing, and the collection goes on as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>

#include "core/Globals.h"
#include "core/Progress.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "import/ImportExport.h"
#include "import/ImportFixture.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "tvdata/frmUpdateTVData.h"
#include "support/TestSupport.h"
#include "MenuFixture.h"

#include <unistd.h>

namespace {

const QString kRefusal = "This is a file of the open collection (its database, journal or lock file); it is not written:";

class ExportOntoCollectionTest : public MenuWindowTest<TrovalanWindow> {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    ProgressAborted = false;
    QString dvds;
    for (int i = 1; i <= 3; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
    writeBytes(user.file("collection.xml"),
               ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n").toUtf8());
    QString error;
    ASSERT_TRUE(ImportProfilerDataCommand(user.file("collection.xml"), error)) << error.toStdString();
    progress().Close();  // as the user closes the import's window
    ASSERT_TRUE(QFile::link(films(), user.file("link.mdb")));
    ASSERT_EQ(::link(QFile::encodeName(films()).constData(), QFile::encodeName(user.file("hard.mdb")).constData()), 0);
    // A name typed without extension that the dialog completes to a link to it.
    ASSERT_TRUE(QFile::link(films(), user.file("typed.7z")));
  }
  QString films() const { return user.file("films.mdb"); }
  // The menu item pressed; an item that opens the export window has its
  // Export button pressed there, as the user does.
  void runExport(const char* item) {
    trigger(item);
    if (QString(item) == "mExportProfilerCollection" || QString(item) == "mExportStoreIt") return;
    frmUpdateTVData* chooser = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shown = qobject_cast<frmUpdateTVData*>(top); shown && shown->isVisible()) chooser = shown;
    ASSERT_TRUE(chooser) << item;
    chooser->cbUpdate()->click();
    QApplication::processEvents();
  }
  bool exportWindowShown() const {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<frmUpdateTVData*>(top) && top->isVisible()) return true;
    return false;
  }
};

TEST_F(ExportOntoCollectionTest, FileMenuExportsSayItOnceAskNothingAndKeepTheCollection) {
  const char* const items[] = {"mExportProfilerCollection", "mExportProfiler3Collection", "mExportTrovalanCollection",
                               "mExportStoreIt"};
  const struct {
    const char* name;
    QString answer;  // what the user chose in the file dialog
  } targets[] = {
      {"its own path", films()},
      {"a link to it", user.file("link.mdb")},
      {"a hard link to it", user.file("hard.mdb")},
      {"a name that becomes a link to it", user.file("typed")},
  };
  for (const char* item : items) {
    for (const auto& t : targets) {
      // The packed form is offered where the dialog completes a name.
      if (t.answer.endsWith("typed") && (QString(item) == "mExportProfilerCollection" || QString(item) == "mExportStoreIt"))
        continue;
      SCOPED_TRACE(std::string(item) + " onto " + t.name);
      const QByteArray before = readBytes(films());
      answers.asked.clear();
      answers.script.clear();
      // Yes to every question, as a hurried user answers.
      answers.answer(t.answer).button(MsgResult::Yes).answer("All").button(MsgResult::Yes);
      runExport(item);
      EXPECT_FALSE(exportWindowShown());  // the refusal ends the export as Cancel does
      ASSERT_FALSE(answers.asked.empty());
      EXPECT_EQ(answers.asked.front().kind, PromptRequest::SaveFile);
      ASSERT_EQ(answers.asked.size(), 2u) << answers.asked.back().text.toStdString();
      EXPECT_EQ(answers.asked.back().kind, PromptRequest::Message);
      EXPECT_EQ(answers.asked.back().buttons, MsgButtons::OK);
      EXPECT_TRUE(answers.asked.back().text.contains(kRefusal)) << answers.asked.back().text.toStdString();
      EXPECT_TRUE(readBytes(films()) == before) << "the collection file changed";
      EXPECT_TRUE(QFileInfo(user.file("link.mdb")).isSymLink() && QFileInfo(user.file("typed.7z")).isSymLink());
      // The collection takes a change and reads it back.
      WriteDbInfo("Checked", t.name);
      EXPECT_EQ(ReadDbInfo("Checked", ""), t.name);
      EXPECT_EQ(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toInt(), 3);
    }
  }
  // The next export, to a file of the user's, runs; its window closes once
  // it has finished.
  WriteDbInfo("ProgressWindowAutoClose", "1");
  answers.script.clear();
  answers.answer(user.file("out.xml")).button(MsgResult::Yes);
  runExport("mExportProfiler3Collection");
  EXPECT_EQ(readBytes(user.file("out.xml")).count("</MediaTypes>"), 3);
}

}  // namespace
