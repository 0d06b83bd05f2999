// Running an outside program and waiting for it while the event loop goes on.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/Process.h"
#include "support/TestSupport.h"

TEST(Process, ShellAndWaitReturnsExitCodeWhileTimersRun) {
  int ticks = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();

  const ProcessResult r = ShellAndWait("sh -c \"sleep 0.3; exit 3\"", 2, true);
  EXPECT_EQ(r.status, ProcessResult::Finished);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_FALSE(r.succeeded());
  EXPECT_GE(ticks, 5);

  EXPECT_TRUE(ShellAndWait("true").succeeded());
}

TEST(Process, FailuresAreNotExitCodeZero) {
  const ProcessResult missing = ShellAndWait("/nonexistent/program --flag");
  EXPECT_EQ(missing.status, ProcessResult::FailedToStart);
  EXPECT_FALSE(missing.finished());
  EXPECT_FALSE(missing.succeeded());
  EXPECT_TRUE(missing.error.contains("/nonexistent/program")) << missing.error.toStdString();

  const ProcessResult empty = ShellAndWait("   ");
  EXPECT_EQ(empty.status, ProcessResult::FailedToStart);
  EXPECT_FALSE(empty.error.isEmpty());

  const ProcessResult crashed = ShellAndWait("sh -c \"kill -KILL $$\"");
  EXPECT_EQ(crashed.status, ProcessResult::Crashed);
  EXPECT_FALSE(crashed.succeeded());
}

TEST(Process, CommandLineIsSplitIntoWordsWithoutAShell) {
  QTemporaryDir dir;
  const QString script = dir.path() + "/args.sh";
  const QString out = dir.path() + "/args.txt";
  writeBytes(script, "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\"; done > \"$TRV_ARGS_OUT\"\n");
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("TRV_ARGS_OUT", out.toLocal8Bit());
  qputenv("TRV_SECRET", "expanded");

  const ProcessResult r =
      ShellAndWait(script + " \"two words\" * $TRV_SECRET a|b;c `id` >x \"it's\"", 2, true);
  ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
  EXPECT_EQ(QString::fromUtf8(readBytes(out)).toStdString(), "two words\n*\n$TRV_SECRET\na|b;c\n`id`\n>x\nit's\n");
  EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
}

TEST(Process, RunAndWaitCapturesOutputAndGivesNoInput) {
  ProcessOptions o;
  o.captureOutput = true;
  // A program that waits for an answer on standard input reads end-of-file at once.
  const ProcessResult r = RunAndWait("sh", {"-c", "read answer; echo \"got[$answer]\"; echo err >&2"}, o);
  ASSERT_TRUE(r.succeeded());
  EXPECT_TRUE(r.output.contains("got[]"));
  EXPECT_TRUE(r.output.contains("err"));

  o.pumpEvents = false;
  EXPECT_EQ(RunAndWait("sh", {"-c", "exit 4"}, o).exitCode, 4);
}
