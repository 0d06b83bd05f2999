// The profile window's web panes in a real web engine: text pages run no
// script and hand a clicked web link to the default browser; the preview
// renders the shown record through the chosen skin.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "core/Globals.h"
#include "database/Schema.h"
#include "platform/Prompts.h"
#include "profilewin/PagePane.h"
#include "profilewin/frmProfile.h"
#include "skins/SkinFiles.h"
#include "shell/ShellWidgets.h"
#include "support/TestSupport.h"

extern bool SkinWebDisplayAvailable;

namespace {

struct ProfileWeb {
  TempUserData user{0};
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  std::unique_ptr<Database> old = std::move(CurrentDatabase);
  std::unique_ptr<frmProfile> f;
  ProfileWeb() {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    CurrentDatabase->executeChecked(
        "INSERT INTO Profiles (ProfileID, Title, Overview, Notes) VALUES ('Key_1', 'Contempt', "
        "'<a href=''https://example.org/'' target=''_blank'' style=''font-size:32px''>site</a><br>"
        "<script>document.title = ''ran''</script>', 'plain')");
    QDir().mkpath(SkinsFolder() + "Plain");
    writeBytes(SkinsFolder() + "Plain/Skin.html", "<html><body><p id='t'><DP NAME=\"TITLE\"/></p></body></html>");
    f = std::make_unique<frmProfile>(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->resize(800, 600);
    f->show();
  }
  ~ProfileWeb() {
    f.reset();
    CurrentDatabase = std::move(old);
  }
  // The page's text once the file has been loaded and shows something: the
  // view takes the new address before the load begins, so the address alone
  // does not say the page is there.
  QString loaded(PagePane* pane, const QString& file) {
    QString text;
    bool asked = false;
    waitFor([&] {
      if (!pane->view() || !pane->view()->url().toLocalFile().endsWith(file) || pane->view()->page()->isLoading())
        return false;
      if (!text.isEmpty()) return true;
      if (!asked) {
        asked = true;
        pane->view()->page()->toPlainText([&text, &asked](const QString& t) {
          text = t;
          asked = false;
        });
      }
      return false;
    });
    // Let a last pending answer arrive before the captured locals go.
    waitFor([&] { return !asked; }, 2000);
    return text;
  }
};

#define NEED_DISPLAY() \
  if (!SkinWebDisplayAvailable) GTEST_SKIP() << "no display"

TEST(ProfileWindowWeb, TextPagesRunNoScriptAndOpenWebLinksOutside) {
  NEED_DISPLAY();
  ProfileWeb w;
  w.f->Tabs->bar()->setCurrentIndex(1);
  w.f->GetProfileInfo("Key_1");
  ASSERT_TRUE(w.loaded(w.f->Overview, "HTMLTempOverview.html").contains("site"));
  QWebEngineView* view = w.f->Overview->view();
  // Loaded, the document stands as its parse left it (read by the program's
  // own script world, which runs where page scripts do not): no script gave
  // it a title, and the engine heard of none.
  QVariant state;
  bool answered = false;
  view->page()->runJavaScript("[document.readyState, document.title]", QWebEngineScript::ApplicationWorld,
                              [&](const QVariant& v) {
                                state = v;
                                answered = true;
                              });
  ASSERT_TRUE(waitFor([&] { return answered; }));
  EXPECT_EQ(state.toStringList(), (QStringList{"complete", ""}));
  EXPECT_NE(view->page()->title(), "ran");
  // A click on the link (target "_blank") opens it in the default browser; the pane stays.
  QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(30, 28));
  ASSERT_TRUE(waitFor([&] { return !w.prompts.opened.empty(); }));
  EXPECT_EQ(w.prompts.opened.front(), "https://example.org/");
  EXPECT_TRUE(view->url().toLocalFile().endsWith("HTMLTempOverview.html"));
  EXPECT_FALSE(TextPageUrlAllowed(QUrl::fromLocalFile(UserDataFolder + "Settings.ini")));
  EXPECT_TRUE(TextPageUrlAllowed(QUrl::fromLocalFile(TempDataFolder + "HTMLTempNotes.html")));
}

TEST(ProfileWindowWeb, PreviewRendersTheShownRecordThroughTheChosenSkin) {
  NEED_DISPLAY();
  ProfileWeb w;
  w.f->Tabs->bar()->setCurrentIndex(6);
  w.f->GetProfileInfo("Key_1");
  EXPECT_TRUE(w.loaded(w.f->WebSkin, "Temp.html").contains("Contempt"));
  EXPECT_EQ(CurrentID, "Key_1");
  if (!qEnvironmentVariableIsEmpty("TRV_SHOT")) {
    w.f->grab().save(qEnvironmentVariable("TRV_SHOT") + "/profile-skins.png");
    w.f->Tabs->bar()->setCurrentIndex(0);
    QTest::qWait(200);
    w.f->grab().save(qEnvironmentVariable("TRV_SHOT") + "/profile-main.png");
  }
}

}  // namespace
