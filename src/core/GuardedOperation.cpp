/*
 * Runs a piece of work behind handlers for every exception type, so that a throw becomes a trace
 * line and a message box, and the returned flag tells the caller whether the work reached its end.
 */
#include "core/GuardedOperation.h"

#include <exception>

#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "platform/Prompts.h"

void ReportStoppedOperation(const QString& operation, const QString& reason) {
  const QString what = reason.isEmpty() ? QStringLiteral("Unknown error.") : reason;
  TraceLog(operation + QStringLiteral(": stopped: ") + what, TraceLevel::Error);
  prompts().message(Translate(QStringLiteral("The operation stopped:")) + QLatin1Char(' ') + operation +
                        QStringLiteral("\r\n") + what,
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Trovalan"), std::nullopt,
                    mainWindow().widget());
}

bool RunGuarded(const QString& operation, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ReportStoppedOperation(operation, QString::fromUtf8(e.what()));
  } catch (...) {
    // What was thrown is no std::exception and offers no text to show; the empty reason is
    // reported as "Unknown error."
    ReportStoppedOperation(operation, QString());
  }
  return false;
}
