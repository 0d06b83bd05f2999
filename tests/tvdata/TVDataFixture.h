#pragma once
// An open collection as CurrentDatabase, scripted prompts, a private user
// data folder with its "Settings.ini", and a pool on an in-process HTTP
// server for the TV data tests.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <memory>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "database/Schema.h"
#include "mainwin/TrovalanWindow.h"
#include "platform/Prompts.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"
#include "tvdata/TVDataController.h"
#include "tvdata/frmUpdateTVData.h"

// Each episode row with its note, discs and credits (cast before crew, each in
// its order), in the order of the IDs: one line per episode, for comparing a
// whole series before and after.
inline const QString kEpisodeRowsSql = QStringLiteral(
    "SELECT group_concat(row, '\n') FROM (SELECT e.EpisodeID || '=' || e.Season || '/' || e.EpisodeNo "
    "|| ' [' || e.EpisodeTitle || '] ' || COALESCE(e.Notes, '-') || ' | ' || COALESCE((SELECT "
    "group_concat(ProfileID) FROM Profile2Episodes d WHERE d.EpisodeID = e.EpisodeID), '-') || ' | ' || "
    "COALESCE((SELECT group_concat(Name) FROM (SELECT Name FROM TVCastCrew t WHERE t.EpisodeID = e.EpisodeID "
    "ORDER BY IsCast DESC, Position)), '-') AS row "
    "FROM Episodes e ORDER BY e.EpisodeID)");

struct TVDataTest : ::testing::Test {
  TempUserData user;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  TestHttpServer server;

  void SetUp() override {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
  }
  void TearDown() override { CurrentDatabase.reset(); }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  qlonglong count(const QString& table) {
    return db().scalar("SELECT COUNT(*) FROM " + table, {}, 0).toLongLong();
  }
  // Aims a pool's setting ("URLTVUpdate", "URLDataUpdate") at a folder of the server.
  void aimPool(const char* key, const QString& folder) {
    WriteINIString("Main", QString::fromLatin1(key), server.url(folder), SettingsFile);
  }
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.text;
    return out;
  }
  QStringList paths() const {
    QStringList out;
    for (const QByteArray& p : server.requestedPaths()) out << QString::fromUtf8(p);
    return out;
  }
  // Packs source into archive with the real 7-Zip program.
  static bool pack(const QString& source, const QString& archive) {
    QProcess p;
    p.start(SevenZipProgram(), {"a", "-y", "--", archive, source});
    p.waitForFinished();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
};

// The same with the assembled main window shown, as the TV data window and
// its runs need it.
struct TVDataMainWindowTest : TVDataTest {
  std::unique_ptr<TrovalanWindow> main;
  void SetUp() override {
    TVDataTest::SetUp();
    main = std::make_unique<TrovalanWindow>();
    main->shutdownOnClose = false;
    main->show();
  }
  void TearDown() override {
    main.reset();
    TVDataTest::TearDown();
  }
  // Opens the TV data window through its File-menu item, as a user does; the
  // open window, or nullptr when none stayed open.
  frmUpdateTVData* openByMenu(const char* item) {
    QAction* a = main->menuItem(QLatin1String(item));
    EXPECT_TRUE(a) << item;
    if (!a) return nullptr;
    a->trigger();
    QApplication::processEvents();
    return main->tvData().tvDataWindow();
  }
};
