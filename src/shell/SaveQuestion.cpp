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
    QList<QWidget*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->property(kAsksBeforeClosing).toBool()) open << w;
    if (open.isEmpty()) return true;
    // An editor that waits for one it opened is asked after it: the profile
    // editor after its credit editor (it is disabled meanwhile) and after its
    // disc or box-set editor (which it owns).
    const auto owns = [](QWidget* owner, QWidget* w) {
      for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == owner) return true;
      return false;
    };
    const auto waits = [&](QWidget* w) {
      if (!w->isEnabled()) return true;
      return std::any_of(open.begin(), open.end(), [&](QWidget* o) { return o != w && owns(w, o); });
    };
    const auto first = std::find_if(open.begin(), open.end(), [&](QWidget* w) { return !waits(w); });
    QPointer<QWidget> w = first != open.end() ? *first : open.first();
    // A window that was asked once and is still shown was kept open.
    if (tried.contains(w.data())) return false;
    tried.insert(w.data());
    if (!w->close() || (w && w->isVisible())) return false;
  }
}
