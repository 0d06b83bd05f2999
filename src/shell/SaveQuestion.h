#pragma once
// The question an editor asks before it closes over changes not yet stored.
#include "platform/Prompts.h"

class QWidget;

// "There are unsaved changes! Save now?" titled "Save Changes?", over owner:
// Yes stores, No drops, Cancel keeps the editor open.
MsgResult AskToSaveChanges(QWidget* owner);
