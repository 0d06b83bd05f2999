#pragma once
// An in-memory collection as CurrentDatabase, a private user data folder
// (settings, temporary folder, skins), scripted prompts and recorded audit
// calls, with a few records for the profile window's tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "support/TestSupport.h"

struct ProfileWindowTest : ::testing::Test {
  TempUserData user{0};
  std::unique_ptr<Database> old;
  ScriptedPrompts prompts;
  ScriptedPrompts::Scope scope{prompts};
  QStringList audits;  // "kind id comment"
  AuditHook oldAudit;

  void SetUp() override {
    auto db = Database::openMemory();
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
    UseUserDefinedStrings = false;
    TraceStrings = false;
    AutoLockEvents = false;
    LoanDueDays = 14;
    CurrentID.clear();
    CurrentIDIsEpisode = false;
    ProfileWindowOpen = false;
    oldAudit = SetAuditHook([this](const QString& kind, const QString& id, const QString& comment) {
      audits << kind + ' ' + id + ' ' + comment;
    });
  }
  void TearDown() override {
    SetAuditHook(oldAudit);
    CurrentDatabase = std::move(old);
    CurrentID.clear();
    CurrentIDIsEpisode = false;
    ProfileWindowOpen = false;
    AutoLockEvents = false;
  }
  Database& db() { return *CurrentDatabase; }
  void sql(const QString& s, const DbParams& p = {}) { db().executeChecked(s, p); }
  QString one(const QString& s, const DbParams& p = {}) { return db().scalar(s, p).toString(); }
  int count(const QString& s, const DbParams& p = {}) { return db().scalar(s, p).toInt(); }
  QStringList messages() const {
    QStringList out;
    for (const PromptRequest& r : prompts.asked)
      if (r.kind == PromptRequest::Message) out << r.title + ": " + r.text;
    return out;
  }

  void addProfile(const QString& id, const QString& title) {
    sql("INSERT INTO Profiles (ProfileID, Title, Medium, MD5) VALUES (?, ?, 'DVD', 'abc')", {id, title});
  }
  void addUsers() {
    sql("INSERT INTO Users (UserID, IsActive) VALUES ('Ann', NULL), ('Bob', 1), ('Carl', 0)");
  }
  void addEpisode(const QString& id = "Key_S101") {
    sql("INSERT OR IGNORE INTO TVSeries (SeriesID, OriginalTitle, Title) VALUES ('Key_S', 'Show', 'Show')");
    sql("INSERT INTO Episodes (EpisodeID, EpisodeNo, EpisodeTitle, Season, SeriesID, Overview) "
        "VALUES (?, '01', 'Pilot', '1', 'Key_S', 'Episode text')", {id});
  }
  // A skin folder with the given file (none for an empty name).
  void addSkin(const QString& name, const QString& file, const QByteArray& text = "<html>$DPTITLE</html>") {
    const QString folder = UserDataFolder + "Skins/" + name;
    QDir().mkpath(folder);
    if (!file.isEmpty()) writeBytes(folder + "/" + file, text);
  }
};
