#pragma once
// Small routines for lists, trees, combo boxes and the set of open windows.
#include <QColor>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTreeWidget;
class QWidget;

// Tree nodes carry their key and tag in these item data roles (column 0).
constexpr int NodeKeyRole = 0x0100;      // Qt::UserRole
constexpr int NodeTagRole = 0x0100 + 1;  // Qt::UserRole + 1

// Opens every node, visiting nodes from the last added to the first (children
// before their parent). With prune and byResult, removes nodes without
// children tagged "Nominated", "Won" or "Lost"; with prune alone, removes
// nodes without children whose key is not empty.
void PruneAwardTree(QTreeWidget* tree, bool prune, bool byResult);

// The text colour of even rows (the second, fourth ...).
inline QColor EvenRowColor() { return QColor(128, 128, 255); }
// Odd rows in the window-text colour, even rows in EvenRowColor; with keepBold
// a bold row keeps its own colours.
void ColorListRows(QTreeWidget* list, bool keepBold);
// Stops the list from sorting itself as rows are added, keeping its header
// clickable (QTreeView::setSortingEnabled(false) makes it dead): the list's
// own header handler sorts on a click.
void StopAutoSort(QTreeWidget* list);
// Removes every row and every column.
void ClearListView(QTreeWidget* list);
// The records the list's rows name, each once: a record listed in two
// groups ("ID|1", "ID|7") counts once, header rows (no key) not at all.
int ListedRecordCount(const QTreeWidget* list);

// Completes the typed text of combo from the first list entry that begins with
// it (letter case ignored) and selects the completed part. Does nothing while
// the user deletes (Backspace or Delete was the key typed).
void AutoCompleteCombo(QComboBox* combo, bool deleting = false);
// Makes combo complete its text as the user types (AutoCompleteCombo on
// every edit) and select its whole text when it takes the focus.
void InstallComboAutoComplete(QComboBox* combo);
// Selects the entry equal to text (letter case counts); otherwise nothing.
void SelectComboText(QComboBox* combo, const QString& text);
// Puts text into an editable combo box with its start in view (a long name
// is read from its beginning, not from its end).
void SetComboTextFromStart(QComboBox* combo, const QString& text);

// Makes form exclusive (disable: every other enabled window is disabled and
// remembered) or ends that (the remembered windows are enabled again).
void DisableOtherForms(QWidget* form, bool disable);
// Moves the entry at index one place up or down, with its text and item data.
void MoveListItem(QListWidget* list, int index, bool up);
// Returns when the window that is active at the call has closed, letting
// window events through with 100 ms pauses meanwhile.
void WaitForActiveFormClose();
// Ends an edit the user has open in a cell of view: with keep as leaving the
// cell does (its text goes to the item, and so to the view's handlers), else
// as Esc does. true when one was open.
bool EndOpenEdit(QAbstractItemView* view, bool keep);
// The line edit open in a cell of view with text the user typed (not yet
// handed to the item), or nullptr.
const QLineEdit* TypedCellEdit(const QAbstractItemView* view);
