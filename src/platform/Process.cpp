/*
 * Runs an outside program to its end and sorts the outcome into finished, crashed, failed to start
 * or stopped. A command line is first split into words and then takes the same path as a ready
 * argument list. The wait is either a local event loop, which a caller's condition can cut short,
 * or a plain blocking wait without that condition. Both leave the same process object behind, from
 * which the result is read.
 */
#include "platform/Process.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
QString describe(QProcess& p, const QString& program) {
  switch (p.error()) {
    case QProcess::FailedToStart:
      return QStringLiteral("The program \"%1\" could not be started: %2").arg(program, p.errorString());
    case QProcess::Crashed:
      return QStringLiteral("The program \"%1\" ended abnormally: %2").arg(program, p.errorString());
    default:
      return QStringLiteral("The program \"%1\" failed: %2").arg(program, p.errorString());
  }
}
}  // namespace

ProcessResult RunAndWait(const QString& program, const QStringList& arguments, const ProcessOptions& options) {
  ProcessResult result;
  if (program.isEmpty()) {
    result.error = QStringLiteral("No program given.");
    return result;
  }

  QProcess p;
  p.setProgram(program);
  p.setArguments(arguments);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(options.captureOutput ? QProcess::MergedChannels : QProcess::ForwardedChannels);
  if (!options.workingDirectory.isEmpty()) p.setWorkingDirectory(options.workingDirectory);
  if (!options.environment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& v : options.environment) {
      const qsizetype eq = v.indexOf(u'=');
      // Splits at the first "=", so "A=b=c" sets A to "b=c"; an entry without "=" or with nothing
      // before it is skipped.
      if (eq > 0) env.insert(v.left(eq), v.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
  }

  // Without an application object there is no event loop to wait in.
  const bool useLoop = options.pumpEvents && QCoreApplication::instance() != nullptr;
  bool stopped = false;
  if (useLoop) {
    QEventLoop loop;
    bool done = false;
    // The loop is the context object of these handlers, so they are disconnected when it is
    // destroyed and the later kill() cannot reach locals that are gone.
    QObject::connect(&p, &QProcess::finished, &loop, [&] { done = true; loop.quit(); });
    QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
      if (e == QProcess::FailedToStart) { done = true; loop.quit(); }
    });
    QTimer watch;
    if (options.stopWhen) {
      QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (done || !options.stopWhen()) return;
        stopped = true;
        loop.quit();
      });
      watch.start(100);
    }
    if (!options.stopWhen || !options.stopWhen()) {
      p.start();
      // A failed start may be signalled inside start(), and a quit() before exec() has no effect;
      // without this test the loop would wait forever.
      if (!done) loop.exec();
    } else {
      stopped = true;
    }
  } else {
    p.start();
    if (p.waitForStarted(-1)) p.waitForFinished(-1);
  }

  // Settled before the exit status is read, since a killed program would count as crashed there.
  // Output captured so far is not returned.
  if (stopped) {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(-1);
    }
    result.status = ProcessResult::Stopped;
    result.error = QStringLiteral("The program \"%1\" was stopped.").arg(program);
    return result;
  }
  if (options.captureOutput) result.output = p.readAll();
  // Quitting the application ends the local loop too and can leave the program running; it is then
  // killed below.
  if (p.error() == QProcess::FailedToStart || p.state() != QProcess::NotRunning) {
    result.status = ProcessResult::FailedToStart;
    result.error = describe(p, program);
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(-1);
    }
    return result;
  }
  if (p.exitStatus() == QProcess::CrashExit) {
    result.status = ProcessResult::Crashed;
    result.error = describe(p, program);
    return result;
  }
  result.status = ProcessResult::Finished;
  result.exitCode = p.exitCode();
  return result;
}

ProcessResult ShellAndWait(const QString& commandLine, int /*windowStyle*/, bool pumpEvents) {
  QStringList words = QProcess::splitCommand(commandLine);
  if (words.isEmpty()) {
    ProcessResult r;
    r.error = QStringLiteral("No program given.");
    return r;
  }
  const QString program = words.takeFirst();
  ProcessOptions o;
  o.pumpEvents = pumpEvents;
  return RunAndWait(program, words, o);
}

QString FindProgram(const QString& name) { return QStandardPaths::findExecutable(name); }
