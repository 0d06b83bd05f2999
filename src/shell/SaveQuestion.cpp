#include "shell/SaveQuestion.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
#include <algorithm>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Translate.h"
#include "platform/Db.h"

MsgResult AskToSaveChanges(QWidget* owner) {
  QString title = tr_("Save Changes?");
  // Exit and a switch ask one window after another: each question names its window.
  if (ClosingEveryWindow() && owner && !owner->window()->windowTitle().isEmpty())
    title += QStringLiteral(" - ") + owner->window()->windowTitle();
  return prompts().message(tr_("There are unsaved changes! Save now?"), MsgButtons::YesNoCancel, MsgIcon::Question,
                           title, std::nullopt, owner);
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
constexpr char kFollowsDatabase[] = "trovalanFollowsDatabase";
bool closingEveryWindow = false;

// A window the user sees and can close: not a popup, tool tip or the desktop.
bool isClosableWindow(const QWidget* w) {
  if (!w->isWindow() || !w->isVisible()) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen: return false;
    default: return true;
  }
}
}  // namespace

void MarkAsksBeforeClosing(QWidget* window) {
  if (window) window->setProperty(kAsksBeforeClosing, true);
}

void MarkFollowsDatabase(QWidget* window) {
  if (window) window->setProperty(kFollowsDatabase, true);
}

bool ClosingEveryWindow() { return closingEveryWindow; }

bool MayDropChangesOnClose(QWidget* window, bool changed, const std::function<bool()>& save) {
  if (!closingEveryWindow || !changed) return true;
  switch (AskToSaveChanges(window)) {
    case MsgResult::Yes: return save();
    case MsgResult::No: return true;
    default: return false;
  }
}

namespace {
bool closeWindowsBut(QWidget* kept, bool keepFollowers) {
  struct Flag {
    bool old = closingEveryWindow;
    Flag() { closingEveryWindow = true; }
    ~Flag() { closingEveryWindow = old; }
  } flag;
  QSet<QWidget*> tried;
  for (;;) {
    QList<QWidget*> open;
    // The progress window belongs to the operation it reports: that one ends
    // it (its close would stop the operation as the user's Stop does).
    const auto* progressWindow = dynamic_cast<QWidget*>(defaultProgress());
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != kept && w != progressWindow && isClosableWindow(w) &&
          !(keepFollowers && w->property(kFollowsDatabase).toBool()))
        open << w;
    if (open.isEmpty()) return true;
    // Windows that ask about their changes come first: a Cancel there leaves
    // the others as they were.
    std::stable_partition(open.begin(), open.end(),
                          [](QWidget* w) { return w->property(kAsksBeforeClosing).toBool(); });
    // A window that waits for one it opened is asked after it: the profile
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
}  // namespace

bool CloseWindowsThatAsk(QWidget* ending) { return closeWindowsBut(ending, false); }

bool CloseWindowsForSwitch(QWidget* main) { return closeWindowsBut(main, true); }

bool LetGoOfCollection(QWidget* main, QString* error) {
  if (LongJobHoldsCollection()) {
    if (error) *error = tr_("The collection cannot change while this runs:") + QLatin1Char(' ') + RunningJobName();
    return false;
  }
  if (main && !CloseWindowsForSwitch(main)) {
    if (error) *error = tr_("A window kept the open collection.");
    return false;
  }
  if (CurrentDatabase) mainWindow().SaveDatabaseSettings();
  return true;
}
