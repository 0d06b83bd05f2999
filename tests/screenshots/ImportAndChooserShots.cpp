// Pictures of the running program's progress window after an import and of
// the database chooser opened from the File menu, for looking at by hand
// (the whole screen: under a real display such as xvfb-run).
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "import/ImportExport.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "shell/frmProgress.h"
#include "ShotFolder.h"
#include "support/TestSupport.h"

TEST(Screenshot, ImportProgressAndTheDatabaseChooser) {
  const QString out = shotFolder();
  if (out.isEmpty()) return;
  TempUserData user;
  ScriptedPrompts answers;
  ScriptedPrompts::Scope scope(answers);
  DatabaseFolder = user.path();
  InstallTrovalanWindow();
  auto w = startupServices().makeMainWindow();
  w->shutdownOnClose = false;
  ASSERT_TRUE(CreateDatabase(user.file("Films.mdb")));
  ASSERT_TRUE(CreateDatabase(user.file("Series.mdb")));
  w->resize(1000, 700);
  w->show();
  QString dvds;
  for (int i = 1; i <= 40; ++i)
    dvds += QStringLiteral("<DVD><ID>%1</ID><MediaTypes><DVD>True</DVD></MediaTypes><UPC>%1</UPC><Title>Film %1</Title>"
                           "</DVD>\r\n")
                .arg(i);
  const QString file = user.file("collection.xml");
  writeBytes(file, ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Collection>\r\n" + dvds + "</Collection>\r\n").toUtf8());
  QString error;
  ASSERT_TRUE(ImportProfilerDataCommand(file, error));
  QTest::qWait(300);
  QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/import-progress.png", "PNG");
  w->progressWindow()->close();
  w->menuItem(QStringLiteral("mSwitchDatabase"))->trigger();
  QTest::qWait(300);
  QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/switch-database.png", "PNG");
  CloseCurrentDatabase();
}
