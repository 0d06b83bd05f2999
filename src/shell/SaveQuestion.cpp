#include "shell/SaveQuestion.h"

#include "core/Translate.h"

MsgResult AskToSaveChanges(QWidget* owner) {
  return prompts().message(tr_("There are unsaved changes! Save now?"), MsgButtons::YesNoCancel, MsgIcon::Question,
                           tr_("Save Changes?"), std::nullopt, owner);
}
