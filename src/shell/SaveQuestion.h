#pragma once
// The question an editor asks before it closes over changes not yet stored.
#include "platform/Prompts.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// "There are unsaved changes! Save now?" titled "Save Changes?", over owner:
// Yes stores, No drops, Cancel keeps the editor open. While every window is
// closed (Exit, a switch) the title names the owner's window as well.
MsgResult AskToSaveChanges(QWidget* owner);

// For a dialog's reject(): true when it may close as asked. Without changes it
// may; with them the user is asked: Yes runs save and, when that succeeds,
// accepts the dialog; No drops the changes; Cancel keeps the dialog open.
bool MayCloseOverChanges(QDialog* dialog, bool changed, const std::function<bool()>& save);

// Marks a window whose close asks about changes not yet stored: when the
// program ends, CloseWindowsThatAsk closes such windows before the others.
void MarkAsksBeforeClosing(QWidget* window);
// Marks a window that follows a switch to another database by itself (it
// shows the new database's data): CloseWindowsForSwitch leaves it open.
void MarkFollowsDatabase(QWidget* window);
// Closes every other shown window before the program ends (File > Exit, the
// main window's close box), those the user can reach (enabled) before those
// that wait for another, windows marked by MarkAsksBeforeClosing first. Each
// closes as its own Close does, so every window that holds changes asks about
// them; a window whose Close would drop its changes asks through
// MayDropChangesOnClose meanwhile. ending (the main window) and the progress
// window are left open.
// false as soon as one stays open (Cancel, a failed save): the program must
// not end then.
bool CloseWindowsThatAsk(QWidget* ending = nullptr);
// The same before another database is opened: every window but main and those
// marked by MarkFollowsDatabase, which show records and lists of the database
// that is let go. false when one stays open: the database must stay then.
bool CloseWindowsForSwitch(QWidget* main);
// The one way every change of the open collection begins (File > "Switch
// Database...", a command file's opendatabase and createdatabase): the
// windows on the collection's records close as CloseWindowsForSwitch closes
// them, and the collection's view settings are stored. false, with the reason
// in error where one is given, while a long job runs (it works on the
// collection) or when a window stayed open: the collection must stay then.
bool LetGoOfCollection(QWidget* main, QString* error = nullptr);
// True while one of the two closes the windows.
bool ClosingEveryWindow();
// For a window whose close box (or Cancel) drops its changes on purpose: true
// when it may close now. Only while every window is closed, and only with
// changes, the user is asked: Yes runs save and lets the window close when it
// stored them, No drops them, Cancel keeps the window open.
bool MayDropChangesOnClose(QWidget* window, bool changed, const std::function<bool()>& save);
