// The main window closed or switched while a long job runs (an import, an
// export, a command file started from the menu): by its close box, which
// reaches the window through the job's own event pump as a window manager's
// close does, or by File > "Exit" and File > "Switch Database..." chosen in
// the menu with the mouse and keys. (Pressed by a screen reader, over the
// accessibility bus from a process of its own: ScreenReaderTest.cpp.) The job
// stops as its Stop stops it, the window waits until it has ended, and only
// then closes and ends the program (or switches); what the job committed stays
// and the collection file is whole.
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include "MainWindowFixture.h"
#include "commands/CommandFile.h"
#include "core/LongJob.h"
#include "database/frmSwitchDatabase.h"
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

QString withoutAccessKey(QString text) { return text.remove(QLatin1Char('&')); }

// Chooses the menu item of path as a user does: a click opens the menu of
// the menu bar, Down moves to each item, Right opens a submenu and Return
// chooses the item. The item's command runs once the event loop next runs.
void chooseByKeys(frmMain& window, const QStringList& path) {
  QMenuBar* bar = window.menuBar();
  QAction* top = nullptr;
  for (QAction* a : bar->actions())
    if (withoutAccessKey(a->text()) == path.first()) top = a;
  ASSERT_TRUE(top && top->menu()) << path.first().toStdString();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
  QMenu* menu = top->menu();
  ASSERT_TRUE(menu->isVisible()) << "the click opened no menu";
  for (qsizetype i = 1; i < path.size(); ++i) {
    for (int moves = 0; moves < 30 && !(menu->activeAction() && withoutAccessKey(menu->activeAction()->text()) == path[i]);
         ++moves)
      QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction()) << path[i].toStdString();
    ASSERT_EQ(withoutAccessKey(menu->activeAction()->text()), path[i]);
    if (i + 1 == path.size()) {
      QTest::keyClick(menu, Qt::Key_Return);
      EXPECT_FALSE(menu->isVisible()) << "the choice closes the menu";
    } else {
      QMenu* sub = menu->activeAction()->menu();
      ASSERT_TRUE(sub) << path[i].toStdString();
      QTest::keyClick(menu, Qt::Key_Right);
      ASSERT_TRUE(sub->isVisible());
      menu = sub;
    }
  }
}

// How the user ends the program (or switches) while the job runs.
enum class Way { CloseBox, ExitByKeys, SwitchByKeys };

struct JobCase {
  const char* name;
  // Starts the job through the menu as a user does; it runs until it ends.
  std::function<void(MainWindowTest&)> run;
  // The file the job writes ("" none): a stopped export leaves the earlier
  // file as it was.
  const char* target;
  Way way;
  // The job reports to the progress window: the user acts as the third
  // profile goes by; otherwise while the job waits (a command file's shell
  // command).
  bool byProgress = true;
};

}  // namespace

TEST_F(MainWindowTest, ClosingTheMainWindowDuringAJobStopsItAndClosesOnceItEnded) {
  const QString films = CurrentDatabase->path();
  const int total = 60;
  writeBytes(user.file("collection.xml"), collectionOf(total).toUtf8());
  // A command file whose first line waits for a program; the second would
  // write a file.
  writeBytes(user.file("commands.txt"),
             ("shellcommand sleep 1\r\nshellcommand touch " + user.file("second line ran") + "\r\n").toUtf8());
  const auto importByKeys = [](MainWindowTest& t) {
    t.prompts.answer(t.user.file("collection.xml"));
    chooseByKeys(*t.window, {"File", "Import", "DVD Profiler Collection File..."});
    // The import runs from the event loop, after the menu's key press.
    EXPECT_FALSE(LongJobRunning());
    QCoreApplication::processEvents();
  };
  const JobCase cases[] = {
      {"import, close box", importByKeys, "", Way::CloseBox},
      {"export, close box",
       [](MainWindowTest& t) {
         // The export goes through the TV data window, every profile ticked.
         t.window->menuItem(QStringLiteral("mExportProfiler3Collection"))->trigger();
         auto* chooser = qobject_cast<frmUpdateTVData*>(shownWindow("frmUpdateTVData"));
         ASSERT_NE(chooser, nullptr);
         t.prompts.answer(t.user.file("export.xml"));
         chooser->cbUpdate()->click();
       },
       "export.xml", Way::CloseBox},
      {"import by keys, File > Exit by keys", importByKeys, "", Way::ExitByKeys},
      {"import by keys, File > Switch Database by keys", importByKeys, "", Way::SwitchByKeys},
      {"command file waiting for a program, File > Exit by keys",
       [](MainWindowTest& t) {
         t.prompts.answer(t.user.file("commands.txt"));
         chooseByKeys(*t.window, {"File", "Run Command File..."});
         QCoreApplication::processEvents();
       },
       "", Way::ExitByKeys, false},
  };
  menuServices().importProfilerData = [] { ImportProfilerDataFromMenu(); };
  menuServices().runCommandFile = [](QWidget* owner) { RunCommandFileFromMenu(owner); };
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
    if (c.name == std::string("export, close box")) {
      // The collection to export: the first import of the table, whole.
      QString error;
      ASSERT_TRUE(ImportProfilerDataCommand(user.file("collection.xml"), error)) << error.toStdString();
      window->progressWindow()->close();
    }
    if (*c.target) {
      writeBytes(user.file(c.target), "the old file");
    }
    sql("DELETE FROM Profiles WHERE ProfileID NOT IN (SELECT ProfileID FROM Profiles LIMIT ?)",
        {c.name == std::string("export, close box") ? total : 0});
    const qlonglong before = one("SELECT COUNT(*) FROM Profiles").toLongLong();
    window->shutdownOnClose = true;
    window->show();
    ended = 0;
    int actsDuringJob = 0;
    bool acted = false;
    const auto act = [&] {
      if (acted || !LongJobRunning()) return;
      acted = true;
      switch (c.way) {
        case Way::CloseBox:
          // The window system's close arrives with the job's next pump of events.
          QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
          break;
        case Way::ExitByKeys: chooseByKeys(*window, {"File", "Exit"}); break;
        case Way::SwitchByKeys: chooseByKeys(*window, {"File", "Switch Database..."}); break;
      }
      QCoreApplication::processEvents();
      // The close or switch stopped the job and left the window open meanwhile.
      if (LongJobRunning() && window->isVisible() && ProgressAborted && !shownWindow("frmSwitchDatabase"))
        ++actsDuringJob;
    };
    frmProgress* shown = window->progressWindow();
    QTimer waiting;
    if (c.byProgress) {
      QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [&](int done) {
        if (done == 3) act();
      });
    } else {
      waiting.setInterval(100);
      QObject::connect(&waiting, &QTimer::timeout, act);
      waiting.start();
    }
    c.run(*this);
    waiting.stop();
    QObject::disconnect(shown->progress(), nullptr, shown, nullptr);
    EXPECT_TRUE(acted);
    EXPECT_EQ(actsDuringJob, 1) << "the close did not wait for the job";
    if (c.way == Way::SwitchByKeys) {
      // The chooser opens (and lets go of the collection) once the job has ended.
      ASSERT_TRUE(waitFor([&] { return shownWindow("frmSwitchDatabase") != nullptr; }, 5000))
          << "no chooser after the job";
      EXPECT_FALSE(LongJobRunning());
      EXPECT_EQ(ended, 0);
      EXPECT_TRUE(window->isVisible());
      shownWindow("frmSwitchDatabase")->close();
      if (!CurrentDatabase) {
        ASSERT_TRUE(OpenDatabase(films));
      }
    } else {
      ASSERT_TRUE(waitFor([&] { return ended > 0; }, 5000)) << "the program did not end after the job";
      EXPECT_EQ(ended, 1);
      EXPECT_FALSE(jobRanAtEnd);
      EXPECT_FALSE(window->isVisible());
      EXPECT_FALSE(CurrentDatabase) << "the shutdown closes the collection";
      EXPECT_FALSE(shownWindow("frmUpdateTVData"));
      ASSERT_TRUE(OpenDatabase(films));
    }
    // The stopped job kept what it had committed, no more, and the file is whole.
    EXPECT_EQ(one("PRAGMA integrity_check"), "ok");
    const qlonglong after = one("SELECT COUNT(*) FROM Profiles").toLongLong();
    if (std::string(c.name).rfind("import", 0) == 0) {
      EXPECT_GE(after, 3);
      EXPECT_LT(after, total);
    } else {
      EXPECT_EQ(after, before);
    }
    if (*c.target) {
      EXPECT_EQ(readBytes(user.file(c.target)), "the old file");
    }
    // A command file stops after the line that ran: the next one never runs.
    EXPECT_FALSE(QFileInfo::exists(user.file("second line ran")));
    window->shutdownOnClose = false;
    ForgetQuitRequest();
  }
  EndProgram() = [](int code) { QCoreApplication::exit(code); };
}
