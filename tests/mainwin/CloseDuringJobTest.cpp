// The main window's close box pressed while a long job runs (an import, an
// export): the close reaches the window through the job's own event pump, as
// a window manager's close does. The job stops as its Stop stops it, the
// window waits until it has ended, and only then closes and ends the program;
// what the job committed stays and the collection file is whole.
#include <QCloseEvent>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWindow>

#include "MainWindowFixture.h"
#include "core/LongJob.h"
#include "import/ImportExport.h"
#include "import/ImportFixture.h"
#include "shell/Shutdown.h"
#include "shell/frmMain.h"
#include "shell/frmProgress.h"
#include "tvdata/frmUpdateTVData.h"

namespace {

QString collectionOf(int profiles) {
  QString dvds;
  for (int i = 1; i <= profiles; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n";
}

struct JobCase {
  const char* name;
  // Starts the job through the menu as a user does; it runs until it ends.
  std::function<void(MainWindowTest&)> run;
  // The file the job writes ("" none): a stopped export keeps the profiles
  // it wrote before the stop, in a whole document.
  const char* target;
};

}  // namespace

TEST_F(MainWindowTest, ClosingTheMainWindowDuringAJobStopsItAndClosesOnceItEnded) {
  const QString films = CurrentDatabase->path();
  const int total = 60;
  writeBytes(user.file("collection.xml"), collectionOf(total).toUtf8());
  const JobCase cases[] = {
      {"import",
       [](MainWindowTest& t) {
         t.prompts.answer(t.user.file("collection.xml"));
         ASSERT_TRUE(t.press({"File", "Import", "DVD Profiler Collection File..."}));
       },
       ""},
      {"export",
       [](MainWindowTest& t) {
         // The export goes through the TV data window, every profile ticked.
         t.window->menuItem(QStringLiteral("mExportProfiler3Collection"))->trigger();
         auto* chooser = qobject_cast<frmUpdateTVData*>(shownWindow("frmUpdateTVData"));
         ASSERT_NE(chooser, nullptr);
         t.prompts.answer(t.user.file("export.xml"));
         chooser->cbUpdate()->click();
       },
       "export.xml"},
  };
  menuServices().importProfilerData = [] { ImportProfilerDataFromMenu(); };
  int ended = 0;
  bool jobRanAtEnd = true;
  EndProgram() = [&](int) {
    ++ended;
    jobRanAtEnd = LongJobRunning();
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!CurrentDatabase) {
      ASSERT_TRUE(OpenDatabase(films));
    }
    if (c.name == std::string("export")) {
      // The collection to export: the first import of the table, whole.
      QString error;
      ASSERT_TRUE(ImportProfilerDataCommand(user.file("collection.xml"), error)) << error.toStdString();
      window->progressWindow()->close();
    }
    if (*c.target) {
      writeBytes(user.file(c.target), "the old file");
    }
    const qlonglong before = one("SELECT COUNT(*) FROM Profiles").toLongLong();
    window->shutdownOnClose = true;
    window->show();
    ended = 0;
    int closesDuringJob = 0;
    bool closeSent = false;
    frmProgress* shown = window->progressWindow();
    // The close box pressed while the third profile goes by: the window
    // system's close arrives with the job's next pump of events.
    QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [&](int done) {
      if (done != 3 || closeSent) return;
      closeSent = true;
      QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
      QCoreApplication::processEvents();
      // The close stopped the job and left the window open meanwhile.
      if (LongJobRunning() && window->isVisible() && ProgressAborted) ++closesDuringJob;
    });
    c.run(*this);
    QObject::disconnect(shown->progress(), nullptr, shown, nullptr);
    EXPECT_TRUE(closeSent);
    EXPECT_EQ(closesDuringJob, 1) << "the close did not wait for the job";
    ASSERT_TRUE(waitFor([&] { return ended > 0; }, 5000)) << "the program did not end after the job";
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(jobRanAtEnd);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(CurrentDatabase) << "the shutdown closes the collection";
    EXPECT_FALSE(shownWindow("frmUpdateTVData"));
    // The stopped job kept what it had committed, no more, and the file is whole.
    ASSERT_TRUE(OpenDatabase(films));
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    const qlonglong after = one("SELECT COUNT(*) FROM Profiles").toLongLong();
    if (c.name == std::string("import")) {
      EXPECT_GE(after, 3);
      EXPECT_LT(after, total);
    } else {
      EXPECT_EQ(after, before);
    }
    if (*c.target) {
      const QByteArray written = readBytes(user.file(c.target));
      EXPECT_GE(written.count("</MediaTypes>"), 3);
      EXPECT_LT(written.count("</MediaTypes>"), total);
      EXPECT_TRUE(written.trimmed().endsWith("</Collection>")) << written.right(200).toStdString();
    }
    window->shutdownOnClose = false;
  }
  EndProgram() = [](int code) { QCoreApplication::exit(code); };
}
