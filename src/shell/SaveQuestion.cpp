#include "shell/SaveQuestion.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <algorithm>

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

namespace {
constexpr char kAsksBeforeClosing[] = "trovalanAsksBeforeClosing";
}

void MarkAsksBeforeClosing(QWidget* window) {
  if (window) window->setProperty(kAsksBeforeClosing, true);
}

bool CloseWindowsThatAsk() {
  QSet<QWidget*> tried;
  for (;;) {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->property(kAsksBeforeClosing).toBool()) open << w;
    if (open.isEmpty()) return true;
    // An editor that waits for the one it opened (the profile editor for its
    // credit editor) is asked after it.
    std::stable_partition(open.begin(), open.end(), [](const QPointer<QWidget>& w) { return w->isEnabled(); });
    QPointer<QWidget> w = open.first();
    // A window that was asked once and is still shown was kept open.
    if (tried.contains(w.data())) return false;
    tried.insert(w.data());
    if (!w->close() || (w && w->isVisible())) return false;
  }
}
