#pragma once
// What a screen reader sees of the program beyond Qt's own interfaces:
// - every top-level window built on a plain widget (the profile window, the
//   cover window, ...) is a window with its title, not an anonymous filler;
// - the tabs of every tab strip say which one is selected, and a press on a
//   tab selects it;
// - an open popup menu that belongs to no menu bar or menu (the right-click
//   popups of lists and trees) is a child of the application, so its items
//   can be read and pressed like those of the menu bar;
// - a tab strip without a name of its own reads with its holder's, the menu
//   bar as "Menu bar", and a list, tree or table without a name with the
//   title of its frame or the text of its label, and a column of a tree
//   whose header is hidden, which Qt reads too, reads with the tree's name
//   where nobody captioned it (not as "1");
// - the entries of a CheckList are ticked by the Toggle action;
// - a combo box reads its name (its own, its label's or its frame's) and
//   gives its shown text as its value, not the text alone.
// - the cells of a list whose rows open on a click (RowsOpenOnPress) open
//   their row by the Press and Toggle actions, as a click does.
// - what mouse and keys cannot reach (a window under a modal dialog, a
//   disabled element or window) takes no press, text or choice, and a long
//   job answers the reader while it runs (shell/ScreenReaderBus.h).
// The application object installs this once, before any window is made.

class QTreeWidget;

void InstallAccessibility();

// list's rows open something when clicked (its itemClicked handler): a
// screen reader's Press or Toggle on a cell of a row clicks the row, so it
// reaches the same code as the mouse. The list is read as header cells, then
// its rows' cells, in the order they are shown. Call it as the list is made.
void RowsOpenOnPress(QTreeWidget* list);
