#include "core/Progress.h"

namespace {
ProgressReporter*& installed() {
  static ProgressReporter* p = nullptr;
  return p;
}
}  // namespace

ProgressReporter& progress() {
  static ProgressReporter none;
  return installed() ? *installed() : none;
}

void setProgress(ProgressReporter* p) { installed() = p; }
