#pragma once
// Small things the record editors' windows share: the position a window
// keeps in "Settings.ini", and whether the main window colours its lists.
#include <QString>

class QWidget;

// Applies Left, Top, Width and Height (twips) of the section; a key that is
// missing or not a number keeps the window's present value.
void RestoreWindowPlace(QWidget* window, const QString& section);
// Writes the four keys, only while the window is in its normal state.
void StoreWindowPlace(const QWidget* window, const QString& section);
// The main window's View item "Color collection list" is ticked.
bool ColorListTicked();
