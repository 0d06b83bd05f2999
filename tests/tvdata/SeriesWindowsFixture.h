/*
 * Gives each test the real main window over a new database file in a temporary user folder, with
 * scripted answers in place of dialogs. The window is built first and the database created after
 * it; the helpers then reach that database through the global CurrentDatabase, so they work only
 * between SetUp and TearDown. Rows are written with plain SQL, past the program's own windows.
 */
#pragma once
// The program's main window on a new collection with TV series, for the
// series editor and the episode assignment window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "core/Globals.h"
#include "database/DatabaseFiles.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"

struct SeriesWindowsTest : ::testing::Test {
  TempUserData user;
  ScriptedPrompts answers;
  std::unique_ptr<frmMain> window;

  void SetUp() override {
    InstallTrovalanWindow();
    window = startupServices().makeMainWindow();
    window->shutdownOnClose = false;
    setPrompts(&answers);
    DatabaseFolder = user.path();
    ASSERT_TRUE(CreateDatabase(user.file("tv.mdb")));
  }
  void TearDown() override {
    // Other windows close while the database and the scripted prompts are still in place, in case
    // closing one needs them.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != window.get() && w->isVisible()) w->close();
    QApplication::processEvents();
    CloseCurrentDatabase();
    setPrompts(nullptr);
    window.reset();
    UseUserDefinedStrings = false;
  }
  // The cast relies on SetUp calling InstallTrovalanWindow before it has the window made.
  TrovalanWindow& main() { return static_cast<TrovalanWindow&>(*window); }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  qlonglong count(const QString& sqlText, const DbParams& p = {}) {
    return db().scalar(sqlText, p, 0).toLongLong();
  }
  void series(const QString& id, const QString& title, const QString& original = QString()) {
    sql("INSERT INTO TVSeries (SeriesID, OriginalTitle, Title, SortTitle) VALUES (?, ?, ?, ?)",
        {id, original.isEmpty() ? title : original, title, title});
  }
  void episode(const QString& id, const QString& seriesId, const QString& season, const QString& no,
               const QString& title) {
    sql("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo, EpisodeTitle) VALUES (?, ?, ?, ?, ?)",
        {id, seriesId, season, no, title});
  }
  void trigger(const char* item) {
    QAction* a = window->menuItem(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    // A disabled action ignores trigger(), so the item is enabled first whatever the window's
    // state.
    a->setEnabled(true);
    a->trigger();
  }
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : answers.asked)
      if (r.kind == PromptRequest::Message) out << r.title + ": " + r.text;
    return out;
  }
};
