#include "core/Progress.h"

namespace {
ProgressReporter*& installed() {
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
  if (installed()) return *installed();
  return fallback() ? *fallback() : none;
}

void setProgress(ProgressReporter* p) { installed() = p; }
void setDefaultProgress(ProgressReporter* p) { fallback() = p; }
ProgressReporter* defaultProgress() { return fallback(); }
