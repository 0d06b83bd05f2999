#pragma once
// A progress reporter of one thread's own: while a scope is alive, progress()
// on its thread answers with the scope's reporter. A worker thread keeps what
// its work reports (the progress window belongs to the user-interface
// thread) and hands it back. Scopes nest.
#include "core/Progress.h"

class ThreadProgressScope {
 public:
  explicit ThreadProgressScope(ProgressReporter* reporter);
  ~ThreadProgressScope();
  ThreadProgressScope(const ThreadProgressScope&) = delete;
  ThreadProgressScope& operator=(const ThreadProgressScope&) = delete;

 private:
  ProgressReporter* previous_;
};
