#include "shell/SaveQuestion.h"

#include <QDialog>

#include "core/Translate.h"

MsgResult AskToSaveChanges(QWidget* owner) {
  return prompts().message(tr_("There are unsaved changes! Save now?"), MsgButtons::YesNoCancel, MsgIcon::Question,
                           tr_("Save Changes?"), std::nullopt, owner);
}

bool MayCloseOverChanges(QDialog* dialog, bool changed, const std::function<bool()>& save) {
  if (!changed) return true;
  switch (AskToSaveChanges(dialog)) {
    case MsgResult::Yes:
      if (save()) dialog->accept();
      return false;
    case MsgResult::No: return true;
    default: return false;
  }
}
