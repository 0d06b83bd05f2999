// The main window as the program builds it: the real progress window is the
// reporter of long operations, the File menu switches databases and reaches
// the database dump and its restore.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QApplication>
#include <QProgressBar>
#include <QTreeWidget>

#include "commands/FileMenuCommands.h"
#include "core/Globals.h"
#include "core/Progress.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "database/frmSwitchDatabase.h"
#include "exchange/DatabaseDump.h"
#include "import/ImportExport.h"
#include "import/ImportFixture.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "shell/frmProgress.h"
#include "tvdata/frmUpdateTVData.h"
#include "support/TestSupport.h"
#include "core/Trace.h"

namespace {

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTrovalanWindow();
    window = startupServices().makeMainWindow();
    window->shutdownOnClose = false;
    setPrompts(&answers);
    DatabaseFolder = user.path();
    ProgressAborted = false;
    ShowProgressDetails = true;
    DecimalSeparator = QStringLiteral(".");
  }
  void TearDown() override {
    CloseCurrentDatabase();
    setPrompts(nullptr);
    window.reset();
    ProgressAborted = false;
  }
  // A new collection database in the database folder, opened as the program opens one.
  void openNew(const QString& name) {
    ASSERT_TRUE(CreateDatabase(user.file(name + ".mdb")));
    ASSERT_TRUE(CurrentDatabase);
  }
  QString collection(int profiles) {
    QString dvds;
    for (int i = 1; i <= profiles; ++i) dvds += Dvd3(QStringLiteral("10%1").arg(i), QStringLiteral("Film %1").arg(i));
    const QString path = user.file("collection.xml");
    writeBytes(path, ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n").toUtf8());
    return path;
  }
  qlonglong profiles() {
    return CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Profiles"), {}, 0).toLongLong();
  }
  QStringList steps() const {
    QStringList out;
    QTreeWidget* tree = window->progressWindow()->treeDetails();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
  }

  TempUserData user;
  ScriptedPrompts answers;
  std::unique_ptr<frmMain> window;
};

TEST_F(ProgramWindowTest, TheRealProgressWindowReportsTheImport) {
  frmProgress* shown = window->progressWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(&progress(), static_cast<ProgressReporter*>(shown));
  openNew("films");
  QString error;
  ASSERT_TRUE(ImportProfilerDataCommand(collection(3), error)) << error.toStdString();
  EXPECT_EQ(profiles(), 3);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->progress()->maximum(), 3);
  EXPECT_EQ(shown->progress()->value(), 3);
  const QStringList s = steps();
  EXPECT_TRUE(s.contains("Film 2"));
  EXPECT_EQ(s.last(), "Finished!");
  EXPECT_TRUE(window->isEnabled());
  // A closed window is still the one the next operation shows.
  shown->close();
  EXPECT_EQ(&progress(), static_cast<ProgressReporter*>(shown));
}

TEST_F(ProgramWindowTest, ClosingTheProgressWindowStopsTheImportAfterTheCurrentProfile) {
  openNew("films");
  frmProgress* shown = window->progressWindow();
  bool windowDisabledMeanwhile = false;
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [&](int done) {
    // The panes and every command wait; Exit and Switch Database stay (they stop the job).
    windowDisabledMeanwhile = windowDisabledMeanwhile ||
                              (!window->centralWidget()->isEnabled() && !window->menuItem("mEdit")->isEnabled() &&
                               window->menuItem("mSwitchDatabase")->isEnabled());
    if (done == 3) shown->close();  // as the user's click on the close box
  });
  QString error;
  EXPECT_FALSE(ImportProfilerDataCommand(collection(10), error));
  EXPECT_EQ(profiles(), 3);
  EXPECT_TRUE(windowDisabledMeanwhile);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(shown->isVisible());
  // The progress window was a window of its own: disabling the main window
  // left it usable.
  EXPECT_TRUE(shown->isEnabled());
}

TEST_F(ProgramWindowTest, SwitchDatabaseSavesTheViewAndOpensTheChosenOne) {
  openNew("second");
  CloseCurrentDatabase();
  openNew("first");
  const QString first = CurrentDatabase->path();
  CurrentID = QStringLiteral("Key_1");
  window->menuItem(QStringLiteral("mSwitchDatabase"))->trigger();
  auto* chooser = window->findChild<frmSwitchDatabase*>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_FALSE(CurrentDatabase);  // no database is open while the chooser is shown
  EXPECT_TRUE(CurrentID.isEmpty());
  auto* list = chooser->findChild<QTreeWidget*>(QStringLiteral("listdb"));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  for (int i = 0; i < 2; ++i)
    if (list->topLevelItem(i)->text(0) == "second") list->setCurrentItem(list->topLevelItem(i));
  chooser->OpenSelectedDatabase();
  ASSERT_TRUE(CurrentDatabase);
  EXPECT_EQ(QFileInfo(CurrentDatabase->path()).fileName(), "second.mdb");
  // The first database kept its view settings from before the switch.
  CloseCurrentDatabase();
  CurrentDatabase = Database::open(first);
  EXPECT_FALSE(ReadDbInfo("ViewTVShows", "").isEmpty());
}

TEST_F(ProgramWindowTest, FileMenuReachesTheDumpAndItsRestore) {
  openNew("films");
  QString error;
  ASSERT_TRUE(ImportProfilerDataCommand(collection(2), error));
  // As the program's main connects them; the start shows the two items
  // (they are hidden until then).
  menuServices().exportDatabaseTables = [] { ExportDatabaseTablesCommand(); };
  menuServices().importDatabaseTables = [] { ImportDatabaseTablesCommand(); };
  window->menuItem(QStringLiteral("mExportDatabaseTables"))->setVisible(true);
  window->menuItem(QStringLiteral("mImportDatabaseTables"))->setVisible(true);
  const QString dump = user.file("backup.xml");
  answers.answer(dump);
  window->menuItem(QStringLiteral("mExportDatabaseTables"))->trigger();
  ASSERT_TRUE(QFileInfo::exists(dump));
  EXPECT_TRUE(readBytes(dump).contains("TRVDatabase"));
  CurrentDatabase->execute(QStringLiteral("DELETE FROM Profiles"));
  // No at the warning changes nothing; Yes and the file restore the rows.
  answers.button(MsgResult::No);
  window->menuItem(QStringLiteral("mImportDatabaseTables"))->trigger();
  EXPECT_EQ(profiles(), 0);
  answers.button(MsgResult::Yes).answer(dump);
  window->menuItem(QStringLiteral("mImportDatabaseTables"))->trigger();
  EXPECT_EQ(profiles(), 2);
  bool warned = false;
  for (const PromptRequest& r : answers.asked) warned = warned || r.text.startsWith("The import will delete all existing data!");
  EXPECT_TRUE(warned);
}

TEST_F(ProgramWindowTest, SwitchingTheDatabaseUnderAMenuExportStopsOnlyTheExport) {
  openNew("second");
  CloseCurrentDatabase();
  openNew("films");
  QString error;
  ASSERT_TRUE(ImportProfilerDataCommand(collection(8), error)) << error.toStdString();
  answers.asked.clear();
  const QString target = user.file("Collection.xml");
  writeBytes(target, "the old file");
  // The user picks File > "Switch Database..." while the third profile goes by.
  frmProgress* shown = window->progressWindow();
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown, [&](int done) {
    if (done == 3) window->menuItem(QStringLiteral("mSwitchDatabase"))->trigger();
  });
  // The export goes through the TV data window, every profile ticked.
  const auto exportAll = [&] {
    window->menuItem(QStringLiteral("mExportProfiler3Collection"))->trigger();
    frmUpdateTVData* chooser = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* shownList = qobject_cast<frmUpdateTVData*>(top); shownList && shownList->isVisible()) chooser = shownList;
    ASSERT_TRUE(chooser);
    answers.answer(target);
    chooser->cbUpdate()->click();
    QApplication::processEvents();
  };
  // The switch stops the export as its own Stop does (the collection is not
  // taken from under it): the earlier file keeps its bytes, and the progress
  // window, not a message, says so.
  exportAll();

  EXPECT_EQ(readBytes(target), "the old file");
  for (const PromptRequest& r : answers.asked)
    EXPECT_NE(r.kind, PromptRequest::Message) << r.text.toStdString();
  EXPECT_TRUE(user.readTrace().contains("Stopping the running job")) << user.readTrace().toStdString();
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), "The export was stopped");
  EXPECT_TRUE(window->isEnabled());
  // Once the export has ended, the switch goes on: the chooser opens the other
  // database and the next export runs.
  ASSERT_TRUE(waitFor([&] { return window->findChild<frmSwitchDatabase*>() != nullptr; }, 5000));
  auto* chooser = window->findChild<frmSwitchDatabase*>();
  ASSERT_NE(chooser, nullptr);
  auto* list = chooser->findChild<QTreeWidget*>(QStringLiteral("listdb"));
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == "films") list->setCurrentItem(list->topLevelItem(i));
  chooser->OpenSelectedDatabase();
  ASSERT_TRUE(CurrentDatabase);
  QObject::disconnect(shown->progress(), nullptr, shown, nullptr);
  // The finished export's progress window closes by itself, and with it the TV data window.
  WriteDbInfo(QStringLiteral("ProgressWindowAutoClose"), QStringLiteral("1"));
  exportAll();
  EXPECT_EQ(readBytes(target).count("</MediaTypes>"), 8);
}

// A window's handler that raises, reached through the event loop as a click
// is: the program's application object stops that handler and goes on.
TEST(ProgramSafetyNet, AnEventHandlerThatRaisesStopsOnlyItself) {
  TempUserData user;
  ScriptedPrompts answers;
  ScriptedPrompts::Scope scope(answers);
  struct Raising : QWidget {
    int events = 0;
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) {
        ++events;
        throw DbError(QStringLiteral("The database of this recordset is closed"));
      }
      return QWidget::event(e);
    }
  } widget;
  widget.setWindowTitle(QStringLiteral("Films"));
  QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(widget.events, 2);
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_EQ(answers.asked[0].text, "The operation stopped: Films\r\nThe database of this recordset is closed");
  EXPECT_TRUE(user.readTrace().contains("Films: stopped: The database of this recordset is closed"));
}

}  // namespace

namespace {

// Whether anything listens to a signal of an object. QObject keeps the
// question protected; a member pointer taken in a class of its own reaches it
// on any object.
struct SignalProbe : QObject {
  static bool connected(const QObject* o, const QMetaMethod& signal) {
    return (o->*(&SignalProbe::isSignalConnected))(signal);
  }
};

// Every command of the menu bar and the popups does something when clicked:
// an item nobody connected would look built and do nothing.
TEST_F(ProgramWindowTest, EveryMenuCommandIsConnected) {
  const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
  const QMetaMethod toggled = QMetaMethod::fromSignal(&QAction::toggled);
  QStringList silent, seen;
  for (QAction* a : window->findChildren<QAction*>()) {
    if (a->isSeparator() || a->menu() || !a->objectName().startsWith(u'm')) continue;
    seen << a->objectName();
    if (!SignalProbe::connected(a, triggered) && !SignalProbe::connected(a, toggled)) silent << a->objectName();
  }
  silent.sort();
  EXPECT_EQ(silent, QStringList{});
  // The walk reached the menus themselves.
  EXPECT_TRUE(seen.contains("mEditProfile") && seen.contains("mAddSeason") && seen.contains("mImportIMDbData"));
}

}  // namespace
