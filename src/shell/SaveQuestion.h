#pragma once
// The question an editor asks before it closes over changes not yet stored.
#include "platform/Prompts.h"

#include <functional>

class QDialog;
class QWidget;

// "There are unsaved changes! Save now?" titled "Save Changes?", over owner:
// Yes stores, No drops, Cancel keeps the editor open.
MsgResult AskToSaveChanges(QWidget* owner);

// For a dialog's reject(): true when it may close as asked. Without changes it
// may; with them the user is asked: Yes runs save and, when that succeeds,
// accepts the dialog; No drops the changes; Cancel keeps the dialog open.
bool MayCloseOverChanges(QDialog* dialog, bool changed, const std::function<bool()>& save);

// Marks a window whose close asks about changes not yet stored: before the
// program ends, CloseWindowsThatAsk closes it (and so asks).
void MarkAsksBeforeClosing(QWidget* window);
// Closes every shown window marked by MarkAsksBeforeClosing, those the user
// can reach (enabled) before those that wait for another; each asks as its own
// Close does. false as soon as one stays open (Cancel, a failed save): the
// program must not end then.
bool CloseWindowsThatAsk();
