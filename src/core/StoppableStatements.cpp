#include "core/StoppableStatements.h"

#include <QApplication>
#include <QWindow>
#include <QWidget>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "platform/Db.h"

namespace {

// The window the last statement gave the keyboard back to, until the system
// has made it active. A statement that shows its progress window meanwhile
// (the page read that follows a slow count, say) finds no active window yet:
// the keyboard goes back there at its end too.
QPointer<QWidget>& keyboardOnItsWay() {
  static QPointer<QWidget> window;
  return window;
}

void giveKeyboardBack(QWidget* window) {
  keyboardOnItsWay() = window;
  static bool watching = false;
  if (!watching) {
    watching = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* now) {
      if (now) keyboardOnItsWay() = nullptr;
    });
  }
  window->activateWindow();
}

}  // namespace

StoppableStatements::StoppableStatements(Database& db, const QString& caption, int showAfterMs)
    : job_(caption), db_(db), caption_(caption), showAfterMs_(showAfterMs) {
  timer_.start();
  db_.setInterruptCheck([this] { return check(); });
}

StoppableStatements::~StoppableStatements() {
  db_.setInterruptCheck({});
  if (shown_) {
    progress().Close();
    for (const QPointer<QWidget>& w : disabled_) {
      if (w) SetWindowEnabled(w, true);
    }
    // A control loses the focus while its window is disabled: it has it back.
    for (const QPointer<QWidget>& f : focused_) {
      if (f && f->isVisible() && f->isEnabled() && f->window()->focusWidget() != f) f->setFocus(Qt::OtherFocusReason);
    }
    // The keyboard goes back to the window the user was in: the progress
    // window took it, and on its close the system may give it to none.
    if (keyboardStayed_ && active_ && active_->isVisible() && active_->isEnabled()) giveKeyboardBack(active_);
  }
  if (stopped_) TraceLog(QStringLiteral("%1: stopped by the user").arg(caption_), TraceLevel::Error);
  // Closing the window (by the user or above) must not stop what runs next.
  if (shown_) ResetProgressAborted();
}

bool StoppableStatements::check() {
  if (stopped_) return true;
  if (!shown_) {
    if (timer_.elapsed() < showAfterMs_) return false;
    shown_ = true;
    ResetProgressAborted();
    // Nothing else may use the database while the statement is halfway:
    // every window but the progress window waits.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
      active_ = QApplication::activeWindow();
      if (!active_ && keyboardOnItsWay() && keyboardOnItsWay()->isVisible()) active_ = keyboardOnItsWay();
      // (Disabling a window may disable the windows it owns.)
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->focusWidget()) focused_.push_back(w->focusWidget());
      }
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isEnabled()) {
          SetWindowEnabled(w, false);
          disabled_.push_back(w);
        }
      }
    }
    progress().Show(caption_, false);
    // The progress window takes the keyboard from the window that waits
    // now (a disabled window takes no key), so that Esc stops the statement
    // wherever the user was: in the window that started it, or scrolling a
    // list whose rows it reads.
    if (auto* shown = dynamic_cast<QWidget*>(&progress()); shown && shown->isVisible()) {
      shown->raise();
      shown->activateWindow();
      shownWindow_ = shown;
      keyboardStayed_ = active_ != nullptr;
    }
  }
  progress().Pump();
  if (shownWindow_ && shownWindow_->isVisible()) {
    const QWidget* active = QApplication::activeWindow();
    keyboardStayed_ = active && (active == shownWindow_ || active == active_);
  }
  stopped_ = ProgressAborted;
  return stopped_;
}
