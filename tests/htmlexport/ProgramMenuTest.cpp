// File > Export > "Collection as HTML..." in the main window as the program
// builds it: the export window, the disabled main window, the real progress
// window during Start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "core/Globals.h"
#include "core/Progress.h"
#include "core/UniFunctions.h"
#include "database/DatabaseFiles.h"
#include "htmlexport/frmHTMLExport.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "shell/frmProgress.h"
#include "skins/CollectionMarkup.h"
#include "support/TestSupport.h"

namespace {

// Opens the export window from the main window's menu action, exports three profiles through it
// and closes it again, checking at each stage which windows are enabled. The action hands back no
// pointer, so exportWindow looks for a visible export window among the application's top-level
// widgets and gives null when there is none. The database folder, the open database and the
// current skin are program-wide, so the test sets them before the trigger and closes or clears the
// last two at its end.
frmHTMLExport* exportWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<frmHTMLExport*>(w); e && e->isVisible()) return e;
  return nullptr;
}

TEST(HTMLExportMenu, OpensTheExportWindowOverTheDisabledMainWindow) {
  TempUserData user;
  ScriptedPrompts answers;
  ScriptedPrompts::Scope scope(answers);
  InstallTrovalanWindow();
  std::unique_ptr<frmMain> window = startupServices().makeMainWindow();
  window->shutdownOnClose = false;
  window->show();
  DatabaseFolder = user.path();
  ASSERT_TRUE(CreateDatabase(user.file("films.mdb")));
  for (int i = 1; i <= 3; ++i)
    CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title, ColType, Medium) VALUES (?, ?, 'Owned', 'DVD')",
                                    {QString("Key_%1").arg(i), QString("Film %1").arg(i)});
  QDir().mkpath(user.path() + "Skins/Plain");
  WriteUTF8File("<html><DP NAME=\"TITLE\"/></html>", user.path() + "Skins/Plain/Skin.html");
  QDir().mkpath(user.path() + "site");
  CurrentSkin = "Plain";

  window->menuItem(QStringLiteral("mExportHTMLCollection"))->trigger();
  frmHTMLExport* w = exportWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(window->isEnabled());
  EXPECT_TRUE(w->isEnabled());

  frmProgress* shown = window->progressWindow();
  bool progressUsable = false;
  // The state of the progress window matters while the run is going, so it is sampled at each
  // value change; the flag ends up holding the state at the last one.
  QObject::connect(shown->progress(), &QProgressBar::valueChanged, shown,
                   [&] { progressUsable = shown->isVisible() && shown->isEnabled(); });
  w->textExportPath()->setText(user.path() + "site");
  QTest::mouseClick(w->cbStart(), Qt::LeftButton);
  EXPECT_TRUE(progressUsable);
  EXPECT_EQ(shown->progress()->maximum(), 3);
  EXPECT_EQ(shown->labelProgress()->text(), "Profile 3 of 3");
  // The page takes its name from the profile's ID: Key_2 gives 2.html, with that profile's title
  // in place of the skin's tag.
  EXPECT_EQ(ReadUTF8File(user.path() + "site/Profiles/2.html"), SkinLinksAboveTexts("<html><head></head><body>Film 2</body></html>"));
  EXPECT_FALSE(window->isEnabled());

  QTest::mouseClick(w->cbCancel(), Qt::LeftButton);
  // The test runs no event loop of its own here, so a pending deleteLater is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(exportWindow(), nullptr);
  EXPECT_TRUE(window->isEnabled());
  CloseCurrentDatabase();
  CurrentSkin.clear();
}

}  // namespace
