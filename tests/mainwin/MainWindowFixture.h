#pragma once
// The main window as the program builds it, on a collection database made in
// a private user folder, with scripted prompts; and the way a screen reader
// presses a menu item (its accessibility action).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

struct MainWindowTest : ::testing::Test {
  TempUserData user{0};
  ScriptedPrompts prompts;
  std::unique_ptr<frmMain> window;

  void SetUp() override {
    setPrompts(&prompts);
    DatabaseFolder = user.path();
    InstallTrovalanWindow();
    window = startupServices().makeMainWindow();
    window->shutdownOnClose = false;
    openNew("films");
    // A size at which every pane has room for the clicks of the tests.
    window->resize(1200, 800);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != window.get() && w->isVisible() && w->isWindow()) {
        prompts.script.clear();
        for (int i = 0; i < 3; ++i) prompts.button(MsgResult::No);
        w->close();
      }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    CloseCurrentDatabase();
    setPrompts(nullptr);
  }
  // A new collection database in the database folder, opened as the program opens one.
  void openNew(const QString& name) {
    ASSERT_TRUE(CreateDatabase(user.file(name + ".mdb")));
    ASSERT_TRUE(CurrentDatabase);
  }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  QString one(const QString& s, const DbParams& p = {}) { return db().scalar(s, p).toString(); }
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  TrovalanWindow& main() { return static_cast<TrovalanWindow&>(*window); }

  // The accessible element of the menu bar's path ("File", "Export", "Collection as HTML...").
  QAccessibleInterface* menuEntry(const QStringList& path) {
    QAccessibleInterface* at = QAccessible::queryAccessibleInterface(window->menuBar());
    for (const QString& name : path) {
      QAccessibleInterface* found = nullptr;
      for (int i = 0; at && i < at->childCount() && !found; ++i) {
        QAccessibleInterface* child = at->child(i);
        if (child && child->text(QAccessible::Name) == name) found = child;
      }
      if (!found) return nullptr;
      // An item that opens a menu holds that menu as its one child.
      at = found->childCount() == 1 && path.last() != name ? found->child(0) : found;
    }
    return at;
  }
  // Presses the menu item as a screen reader does, and lets the event loop
  // run the command the press left for it; false when there is no such item.
  bool press(const QStringList& path) {
    QAccessibleInterface* item = menuEntry(path);
    if (!item || !item->actionInterface()) return false;
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::sendPostedEvents(item->object(), QEvent::MetaCall);
    return true;
  }
  // The shown top-level window of that object name, nullptr when none.
  static QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
  }
  // Runs act on the window of that name once it is shown, whether it runs
  // modally (act runs inside its exec()) or not; open shows it.
  void whileShown(const QString& name, const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
    bool done = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* w = shownWindow(name);
      if (!w || done) return;
      done = true;
      timer.stop();
      act(w);
    });
    timer.start();
    open();
    EXPECT_TRUE(waitFor([&] { return done; }, 5000)) << name.toStdString() << " was not shown";
    timer.stop();
  }
};
