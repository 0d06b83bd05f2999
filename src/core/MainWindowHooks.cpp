#include "core/MainWindowHooks.h"

namespace {
MainWindowHooks*& installed() {
  static MainWindowHooks* w = nullptr;
  return w;
}
}  // namespace

MainWindowHooks& mainWindow() {
  static MainWindowHooks none;
  return installed() ? *installed() : none;
}

void setMainWindow(MainWindowHooks* w) { installed() = w; }
