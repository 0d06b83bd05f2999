#include "shell/TrovalanApplication.h"

#include <QEvent>
#include <QThread>
#include <QWidget>
#include <exception>

#include "core/GuardedOperation.h"
#include "core/LongJob.h"
#include "shell/Accessibility.h"

namespace {
// The window the event was for, as the user knows it.
QString describe(QObject* receiver) {
  if (auto* w = qobject_cast<QWidget*>(receiver))
    if (QWidget* top = w->window(); top && !top->windowTitle().isEmpty()) return top->windowTitle();
  return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("Trovalan");
}
}  // namespace

TrovalanApplication::TrovalanApplication(int& argc, char** argv) : QApplication(argc, argv) { InstallAccessibility(); }

bool TrovalanApplication::notify(QObject* receiver, QEvent* event) {
  // Counted on the user-interface thread (workers deliver their own events)
  // so that what waits for the running jobs can tell an event of the event
  // loop itself from one let through by a handler that still runs.
  struct Depth {
    const bool counted = QThread::currentThread() == QCoreApplication::instance()->thread();
    Depth() {
      if (counted) ++EventDeliveryDepth();
    }
    ~Depth() {
      if (counted) --EventDeliveryDepth();
    }
  } depth;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportStoppedOperation(describe(receiver), QString::fromUtf8(e.what()));
  } catch (...) {
    ReportStoppedOperation(describe(receiver), QString());
  }
  return true;  // handled: it stopped
}
