#include "core/MainWindowHooks.h"

#include "core/NullMainWindow.h"

namespace {
MainWindowHooks*& installed() {
  static MainWindowHooks* w = nullptr;
  return w;
}
}  // namespace

MainWindowHooks& mainWindow() {
  static NullMainWindow none;
  return installed() ? *installed() : none;
}

void setMainWindow(MainWindowHooks* w) { installed() = w; }
