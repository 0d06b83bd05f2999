/*
 * Finds the reporter anew for each progress() call: the calling thread's own, then the installed
 * one, then the default, then one that does nothing.
 */
#include "core/Progress.h"

#include "core/ThreadProgress.h"

namespace {
ProgressReporter*& installedReporter() {
  static ProgressReporter* p = nullptr;
  return p;
}
ProgressReporter*& fallback() {
  static ProgressReporter* p = nullptr;
  return p;
}
thread_local ProgressReporter* threadReporter = nullptr;
}  // namespace

ProgressReporter& progress() {
  static ProgressReporter none;
  if (threadReporter) return *threadReporter;
  if (installedReporter()) return *installedReporter();
  return fallback() ? *fallback() : none;
}

void setProgress(ProgressReporter* p) { installedReporter() = p; }
void setDefaultProgress(ProgressReporter* p) { fallback() = p; }
ProgressReporter* defaultProgress() { return fallback(); }

// Scopes nest: each keeps the pointer it replaces and its destructor restores it, so they must end
// in reverse order on the same thread.
ThreadProgressScope::ThreadProgressScope(ProgressReporter* reporter) : previous_(threadReporter) {
  threadReporter = reporter;
}
ThreadProgressScope::~ThreadProgressScope() { threadReporter = previous_; }
