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
