/*
 * Keeps an editor window's place in the settings file between uses and reads one menu tick of the
 * main window. Places are stored in twips and converted to pixels on reading, under the same four
 * keys in both directions.
 */
#include "editors/EditorWindowPlace.h"

#include <QAction>
#include <QWidget>

#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

void RestoreWindowPlace(QWidget* window, const QString& section) {
  const auto read = [&](const char* key, int pixels) {
    return PixelsFromTwips(GetINIInt(section, QLatin1String(key), TwipsFromPixels(pixels), SettingsFile));
  };
  // Without a stored place the window keeps its own (centred on its owner).
  if (!GetINIString(section, QStringLiteral("Left"), QString(), SettingsFile).isEmpty() ||
      !GetINIString(section, QStringLiteral("Top"), QString(), SettingsFile).isEmpty())
    window->move(read("Left", window->x()), read("Top", window->y()));
  // Position and size are restored separately, and a width or height of zero or less leaves the
  // present size alone.
  const int width = read("Width", window->width());
  const int height = read("Height", window->height());
  if (width > 0 && height > 0) window->resize(width, height);
}

void StoreWindowPlace(const QWidget* window, const QString& section) {
  // In these states the geometry is not the one the window returns to, so the place stored earlier
  // is kept.
  if (window->isMinimized() || window->isMaximized() || window->isFullScreen()) return;
  const auto write = [&](const char* key, int pixels) {
    WriteINIString(section, QLatin1String(key), QString::number(TwipsFromPixels(pixels)), SettingsFile);
  };
  write("Left", window->x());
  write("Top", window->y());
  write("Width", window->width());
  write("Height", window->height());
}

bool ColorListTicked() {
  auto* w = qobject_cast<frmMain*>(mainWindow().widget());
  QAction* item = w ? w->menuItem(QStringLiteral("mcolorlist")) : nullptr;
  // Without a main window or the menu item the answer is false.
  return item && item->isChecked();
}
