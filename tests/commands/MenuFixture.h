#pragma once
// The menu tests' common ground: a main window of type W (the assembled one,
// or one with a hook replaced) on a new collection "films.mdb", the prompts
// answered from a script, and rows put into its lists by hand.
#include <gtest/gtest.h>

#include <QAction>
#include <QTreeWidget>
#include <memory>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "shell/ListUtilities.h"
#include "support/TestSupport.h"

template <class W>
class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<W>();
    window->shutdownOnClose = false;
    setPrompts(&answers);
    ASSERT_TRUE(CreateDatabase(user.file("films.mdb")));
  }
  void TearDown() override {
    CloseCurrentDatabase();
    setPrompts(nullptr);
    window.reset();
    CurrentID.clear();
    CurrentIDIsEpisode = false;
    CurrentSeriesID.clear();
  }
  QAction* item(const char* name) { return window->menuItem(QLatin1String(name)); }
  void trigger(const char* name) {
    QAction* a = item(name);
    ASSERT_TRUE(a) << name;
    a->trigger();
  }
  // A row of list with its key and tag, made current and selected when select.
  QTreeWidgetItem* row(QTreeWidget* list, const QString& key, const QStringList& texts, bool select,
                       const QString& tag = QString()) {
    auto* it = new QTreeWidgetItem(list, texts);
    it->setData(0, NodeKeyRole, key);
    it->setData(0, NodeTagRole, tag);
    if (select) {
      list->setCurrentItem(it);
      it->setSelected(true);
    }
    return it;
  }
  qlonglong count(const QString& sql, const DbParams& p = {}) { return CurrentDatabase->scalar(sql, p, 0).toLongLong(); }

  TempUserData user;
  ScriptedPrompts answers;
  std::unique_ptr<W> window;
};
