#pragma once
// Running an outside program and waiting for its end. Programs are always
// started from a program path and an argument list, never through a shell.
// While the program runs, a local event loop lets window events and timers
// through (no polling), so the windows stay responsive.
#include <QString>
#include <QStringList>
#include <functional>

struct ProcessResult {
  // Stopped: stopWhen held while the program ran, and it was ended.
  enum Status { Finished, FailedToStart, Crashed, Stopped };
  Status status = FailedToStart;
  int exitCode = -1;   // valid when status is Finished
  QString error;       // a description when the program did not finish normally
  QByteArray output;   // standard output and error together, when captured

  bool finished() const { return status == Finished; }
  // Finished with exit code 0.
  bool succeeded() const { return status == Finished && exitCode == 0; }
};

struct ProcessOptions {
  // Let pending window events and timers through while waiting.
  bool pumpEvents = true;
  // Keep standard output and error in ProcessResult::output; otherwise they
  // go to the program's own standard output and error.
  bool captureOutput = false;
  QString workingDirectory;
  // Variables ("NAME=value") set for the program on top of the inherited ones.
  QStringList environment;
  // Asked every tenth of a second while the program runs (with pumpEvents):
  // when it holds, the program is killed and the result is Stopped.
  std::function<bool()> stopWhen;
};

// Starts program with arguments and waits for its end. Standard input is
// empty, so a program that asks a question reads end-of-file instead of waiting.
ProcessResult RunAndWait(const QString& program, const QStringList& arguments,
                         const ProcessOptions& options = {});

// Splits a command line into program and arguments as a shell splits words
// (double quotes group, a doubled quote inside quotes is a quote), without
// globbing, pipes, redirection or variables, and runs it as RunAndWait does.
// The window style is kept for callers' sake; there is no window to style here.
// An empty command line fails to start.
ProcessResult ShellAndWait(const QString& commandLine, int windowStyle = 0, bool pumpEvents = true);

// The full path of an executable found on PATH, "" when there is none.
QString FindProgram(const QString& name);
