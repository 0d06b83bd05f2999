#include "support/OtherInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <iostream>
#include <string>

#include "platform/Db.h"

namespace {
const char kHoldVariable[] = "TRV_HOLD_DATABASE";
}

OtherInstance::OtherInstance(const QString& path, const QString& holdingTest) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kHoldVariable, path);
  proc_.setProcessEnvironment(env);
  proc_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + holdingTest});
  if (!proc_.waitForStarted(10000)) return;
  // The child's start may take long on a busy machine (more so built with
  // the sanitizers): its output is gathered, for up to a minute, until it
  // says that it holds the database.
  QByteArray said;
  QElapsedTimer waited;
  waited.start();
  while (!said.contains("holding") && proc_.state() == QProcess::Running && waited.elapsed() < 60000) {
    proc_.waitForReadyRead(1000);
    said += proc_.readAllStandardOutput();
  }
  holding_ = said.contains("holding");
}

OtherInstance::~OtherInstance() {
  if (proc_.state() != QProcess::NotRunning) {
    proc_.closeWriteChannel();
    proc_.waitForFinished(10000);
  }
}

void OtherInstance::crash() {
  proc_.kill();
  proc_.waitForFinished(10000);
}

bool HoldDatabaseIfAsked() {
  const QString held = qEnvironmentVariable(kHoldVariable);
  if (held.isEmpty()) return false;
  auto db = Database::open(held);
  std::cout << "holding" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return true;
}
