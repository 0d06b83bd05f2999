/*
 * Routes calls to the installed main window, or to a static NullMainWindow while none is set, so
 * callers of mainWindow() need no null check.
 */
#include "core/MainWindowHooks.h"

#include <QWidget>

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

void SetWindowEnabled(QWidget* w, bool enabled) {
  if (w == mainWindow().widget())
    mainWindow().SetEnabled(enabled);
  else
    w->setEnabled(enabled);
}
