// The skin editor's preview in a real web engine: the unsaved text is what
// the preview renders, on the record the main window shows, with the skin's
// images; nothing is saved by it and closing still asks.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QWebEnginePage>

#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/frmMain.h"
#include "skins/SkinFiles.h"
#include "skins/SkinWebView.h"
#include "skins/frmEditSkin.h"
#include "skinweb/PageLoads.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

struct Fixture {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  QString oldSkin = CurrentSkin, oldId = CurrentID;
  bool oldEpisode = CurrentIDIsEpisode;
  BareMainWindow w;
  Fixture() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    CurrentDatabase->executeChecked("INSERT INTO Profiles (ProfileID, Title) VALUES ('Key_1', 'Contempt')");
    w.shutdownOnClose = false;
    w.setGeometry(100, 100, 1150, 800);
    w.show();
  }
  ~Fixture() {
    CurrentDatabase = std::move(old);
    CurrentSkin = oldSkin;
    CurrentID = oldId;
    CurrentIDIsEpisode = oldEpisode;
  }
  QVariant run(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& v) {
      result = v;
      done = true;
    });
    waitFor([&] { return done; });
    return result;
  }
};

#define NEED_DISPLAY() \
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display"

TEST(SkinEditorPreview, ShowsTheUnsavedTextOnTheShownRecordAndClosingStillAsks) {
  NEED_DISPLAY();
  Fixture f;
  const QString folder = SkinsFolder() + "A/";
  QDir().mkpath(folder + "Images");
  const QByteArray saved = "<p id='t'><DP NAME=\"TITLE\"/></p>";
  writeBytes(folder + "Skin.html", saved);
  QImage dot(3, 2, QImage::Format_RGB32);
  dot.fill(Qt::red);
  ASSERT_TRUE(dot.save(folder + "Images/dot.png"));
  CurrentSkin = "A";
  CurrentID = "Key_1";
  CurrentIDIsEpisode = false;

  frmEditSkin editor(&f.w);
  editor.show();
  ASSERT_EQ(editor.CurrentSkinFolder(), folder);
  QTextCursor end(editor.textSkin()->document());
  end.movePosition(QTextCursor::End);
  editor.textSkin()->setTextCursor(end);
  QTest::keyClicks(editor.textSkin(), "<b id='w'>Unsaved</b><img id='i' src=\"$DPIMAGES.dot.png\"/>");
  ASSERT_TRUE(editor.TextChanged());

  QTabBar* tabs = editor.tabSkin()->tabBar();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  const QPoint place = editor.mapToGlobal(QPoint(0, 0));  // centred on the main window by Qt
  ASSERT_NE(place, QPoint(0, 0));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(editor.WebSkin());
  EXPECT_TRUE(waitFor([&] { return editor.WebSkin()->isVisible(); }));
  QWebEnginePage* page = editor.WebSkin()->page();
  const QString script =
      "(function(){ var w = document.getElementById('w'), t = document.getElementById('t'),"
      " i = document.getElementById('i');"
      " return [w ? w.textContent : '', t ? t.textContent : '', i && i.complete ? i.naturalWidth : -1]; })()";
  QVariantList shown;
  ASSERT_TRUE(waitFor([&] {
    shown = f.run(page, script).toList();
    return shown.size() == 3 && shown[0].toString() == "Unsaved" && shown[2].toInt() >= 0;
  })) << page->url().toString().toStdString();
  // Once the preview shows, the browser has not moved the window.
  EXPECT_EQ(editor.mapToGlobal(QPoint(0, 0)), place);
  EXPECT_FALSE(editor.textSkin()->isVisible());
  EXPECT_EQ(shown[1].toString(), "Contempt");  // the main window's record
  EXPECT_EQ(shown[2].toInt(), 3);               // the skin's own image
  EXPECT_EQ(readBytes(folder + "Skin.html"), saved);
  EXPECT_TRUE(editor.TextChanged());

  // The preview keeps the web pane's guard: a page script cannot leave.
  const std::optional<PageLoadEnd> left =
      NextLoadEnd(page, [&] { f.run(page, "location.href = 'http://example.invalid/'"); });
  ASSERT_TRUE(left);
  EXPECT_EQ(left->url, QUrl("http://example.invalid/"));
  EXPECT_EQ(left->status, QWebEngineLoadingInfo::LoadStoppedStatus);
  EXPECT_TRUE(page->url().toLocalFile().endsWith("Temp.html")) << page->url().toString().toStdString();

  // Back on the text, then closing: the edits are still asked about.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  EXPECT_TRUE(editor.textSkin()->isVisible());
  f.prompts.button(MsgResult::No);
  editor.close();
  EXPECT_FALSE(editor.isVisible());
  ASSERT_EQ(f.prompts.asked.size(), 1u);
  EXPECT_EQ(f.prompts.asked.at(0).text, "There are unsaved changes! Save now?");
  EXPECT_EQ(readBytes(folder + "Skin.html"), saved);
}

}  // namespace
