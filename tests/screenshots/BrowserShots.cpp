// Pictures of the browser's windows for checking by eye.
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "ShotFolder.h"
#include "browser/BrowserFixture.h"
#include "browser/frmFilterTags.h"
#include "browser/frmSQLQuery.h"
#include "browser/frmSettings.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/frmBrowseFolder.h"
#include "shell/frmEncryption.h"
#include "shell/frmListView.h"

// Fills a test collection, opens the real main window on it and saves a picture of each browser
// view and side window in turn. The main window stays open to the end, because the tag filter
// belongs to its browser and three of the dialogs take it as parent. The waits let the event loop
// paint before a window is grabbed. Without a target folder the run ends early, already marked as
// failed by shotFolder.
TEST(Screenshots, BrowserWindows) {
  const QString out = shotFolder();
  if (out.isEmpty()) return;
  BrowserSettings s;
  BrowserCollection c;
  c.fill();
  // The slash in FullyQualifiedName makes the tree: Action and Drama share the parent Genre, while
  // Misc has none.
  c.db().execute("INSERT INTO Tags (ProfileID, TagName, FullyQualifiedName) VALUES "
                 "('Key_1', 'Action', 'Genre/Action'), ('Key_2', 'Drama', 'Genre/Drama'), ('Key_2', 'Misc', 'Misc')");
  c.db().execute("INSERT INTO Genres (ProfileID, Genre) VALUES ('Key_1', 'Drama'), ('Key_2', 'Comedy')");
  TrovalanWindow w;
  w.shutdownOnClose = false;
  w.resize(1200, 800);
  w.LoadDatabaseSettings();
  w.show();
  QTest::qWait(300);
  w.browser().ShowMovie("Key_6", true);
  QTest::qWait(300);
  ASSERT_TRUE(w.grab().save(out + "/main.png"));
  w.browser().SpecialProfileOrder("Genre");
  QTest::qWait(200);
  ASSERT_TRUE(w.grab().save(out + "/genre.png"));
  w.browser().ChangeMode(false);
  QTest::qWait(200);
  ASSERT_TRUE(w.grab().save(out + "/tv.png"));
  // Back from the TV view, so that the later pictures of the main window show the movie list
  // again.
  w.browser().ChangeMode(true);

  frmSQLQuery* q = SQLQueryWindow(true);
  q->show();
  q->textQuery()->setPlainText("SELECT ProfileID, Title, ProdYear FROM Profiles ORDER BY Title");
  q->SendQuery();
  QTest::qWait(200);
  ASSERT_TRUE(q->grab().save(out + "/sql.png"));
  q->close();

  w.browser().ShowTagFilter();
  frmFilterTags* f = w.browser().tagFilter(false);
  // The first top-level tag needs at least two children here, since child() gives null for a
  // missing one.
  f->treeTags()->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
  QTest::qWait(200);
  ASSERT_TRUE(f->grab().save(out + "/tags.png"));
  ASSERT_TRUE(w.grab().save(out + "/tags-main.png"));
  f->close();

  frmBrowseFolder b(&w);
  b.setCurrentFolder(s.dir.path());
  b.show();
  QTest::qWait(200);
  ASSERT_TRUE(b.grab().save(out + "/folder.png"));
  b.close();

  frmListView* lv = ListViewWindow(true);
  lv->MultiList()->setHeaderLabels({"Title", "Role"});
  // The list given as parent takes ownership of the row.
  new QTreeWidgetItem(lv->MultiList(), QStringList{"Alpha", "Jane"});
  lv->Present("Jane Doe (1 entries)");
  QTest::qWait(200);
  ASSERT_TRUE(lv->grab().save(out + "/listview.png"));
  lv->close();

  frmSettings st(&w);
  st.show();
  QTest::qWait(200);
  ASSERT_TRUE(st.grab().save(out + "/settings.png"));
  st.close();

  frmEncryption pad(&w);
  pad.textField()->setPlainText("A private note.");
  pad.show();
  QTest::qWait(200);
  ASSERT_TRUE(pad.grab().save(out + "/pad.png"));
  pad.textField()->clear();
  pad.close();
}
