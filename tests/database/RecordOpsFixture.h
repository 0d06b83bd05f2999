/*
 * Each type here replaces a program-wide object or hook in its constructor and restores or clears
 * it in its destructor, so a test sets up its surroundings just by declaring the types as locals
 * or fixture members. Code under test then reaches the in-memory database through CurrentDatabase,
 * while the window and the audit recorder collect their calls in order for later checks.
 */
#pragma once
// Shared pieces of the record-operation tests: an in-memory collection that
// becomes CurrentDatabase, a main window that records what it was asked, and
// an audit hook that records every call.
#include <QStringList>
#include <vector>

#include "core/Globals.h"
#include "core/NullMainWindow.h"
#include "database/AuditHooks.h"
#include "database/Schema.h"
#include "platform/Db.h"

struct MemoryCollection {
  std::unique_ptr<Database> old;
  MemoryCollection() {
    auto db = Database::openMemory();
    // The schema is built before the swap, so if CreateSchema throws, CurrentDatabase still holds
    // the previous database.
    CreateSchema(*db);
    old = std::move(CurrentDatabase);
    CurrentDatabase = std::move(db);
  }
  ~MemoryCollection() { CurrentDatabase = std::move(old); }
  Database& db() { return *CurrentDatabase; }
  qlonglong count(const QString& sql, const DbParams& p = {}) { return db().scalar(sql, p, 0).toLongLong(); }
};

struct RecordingMainWindow : NullMainWindow {
  bool original = false, custom = false, description = false, tvMode = false;
  QStringList calls;
  QString caption;
  RecordingMainWindow() { setMainWindow(this); }
  ~RecordingMainWindow() override { setMainWindow(nullptr); }
  bool UseOriginalTitle() const override { return original; }
  bool UseCustomTitle() const override { return custom; }
  bool ShowDescription() const override { return description; }
  bool IsTVMode() const override { return tvMode; }
  void SetCaption(const QString& c) override { caption = c; calls << "SetCaption"; }
  void SetEnabled(bool e) override { calls << (e ? "SetEnabled(true)" : "SetEnabled(false)"); }
  void EnableExport(bool b) override { calls << (b ? "EnableExport(true)" : "EnableExport(false)"); }
  void GetMovieNames() override { calls << "GetMovieNames"; }
  void ReloadColTypeTabs() override { calls << "ReloadColTypeTabs"; }
  void UpdateSeriesNames() override { calls << "UpdateSeriesNames"; }
};

struct AuditRecorder {
  struct Call { QString kind, id, comment; };
  std::vector<Call> calls;
  std::function<void(const Call&)> onCall;
  AuditRecorder() {
    SetAuditHook([this](const QString& k, const QString& i, const QString& c) {
      calls.push_back({k, i, c});
      // The call is stored first, and onCall runs while the audited operation is still under way,
      // so a test can inspect the database at exactly that moment.
      if (onCall) onCall(calls.back());
    });
  }
  ~AuditRecorder() { SetAuditHook({}); }
};
