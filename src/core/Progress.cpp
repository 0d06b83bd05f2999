#include "core/Progress.h"

namespace {
ProgressReporter*& installedReporter() {
  static ProgressReporter* p = nullptr;
  return p;
}
ProgressReporter*& fallback() {
  static ProgressReporter* p = nullptr;
  return p;
}
}  // namespace

ProgressReporter& progress() {
  static ProgressReporter none;
  if (installedReporter()) return *installedReporter();
  return fallback() ? *fallback() : none;
}

void setProgress(ProgressReporter* p) { installedReporter() = p; }
void setDefaultProgress(ProgressReporter* p) { fallback() = p; }
ProgressReporter* defaultProgress() { return fallback(); }
