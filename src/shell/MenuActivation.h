#pragma once
// A menu item's command runs once the activation that chose it has returned:
// a click or a key in an open menu, or a screen reader's press. Nothing that
// runs long (an import, an export, a command file) then holds the menu or a
// screen reader's call, and the menus stay usable meanwhile: File > "Exit" and
// "Switch Database..." can stop it.
class QAction;
class QMenu;

// Triggers the item from the event loop, right after the event being
// handled, unless it is gone or disabled by then.
void TriggerAfterActivation(QAction* item);

// The menu's choices by mouse (a release on the item the press chose) and by
// keys (Return, Enter, Space where the style activates with it, an access key
// that names one item) close the menus as always and trigger their item
// through TriggerAfterActivation. Opening submenus and moving through items
// stay Qt's own.
void ChooseMenuItemsAfterActivation(QMenu* menu);
