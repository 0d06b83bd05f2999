#pragma once
// A progress window that keeps what a run reports and stops the run as the
// user does: by the window's Stop (ProgressAborted), or by File > "Switch
// Database..." or "Exit", which stop every running job and wait for its end.
// A test double derived from it decides when, and calls stopNow().
#include <QStringList>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"

struct UserStopProgress : ProgressReporter {
  bool bySwitch = false;
  bool stopped = false, closed = false, unloaded = false, failed = false;
  QStringList infos;
  explicit UserStopProgress(bool bySwitchToo = false) : bySwitch(bySwitchToo) { setProgress(this); }
  ~UserStopProgress() override {
    setProgress(nullptr);
    ProgressAborted = false;
  }
  void stopNow() {
    stopped = true;
    if (bySwitch) StopLongJobs();
    else ProgressAborted = true;
  }
  void AddInfo(const QString& t, const QString&) override { infos << t; }
  void ItemFailed() override { failed = true; }
  void Close() override { closed = true; }
  void UnloadForm() override { unloaded = true; }
};
