#pragma once
// Another instance of the program holding a database open: this test program
// started again, running only the test holdingTest, which opens the database
// (its lock file beside it, its file locked) when HoldDatabaseIfAsked() says
// so, and holds it until its standard input closes.
#include <QProcess>
#include <QString>

class OtherInstance {
 public:
  // Waits (up to a minute on a busy machine) until the database is held.
  OtherInstance(const QString& path, const QString& holdingTest);
  // Lets go: the other process closes the database and ends.
  ~OtherInstance();
  OtherInstance(const OtherInstance&) = delete;
  OtherInstance& operator=(const OtherInstance&) = delete;
  bool holding() const { return holding_; }
  // Dies without cleaning up, as a killed instance does: its lock file stays.
  void crash();

 private:
  QProcess proc_;
  bool holding_ = false;
};

// Called first in the test that an OtherInstance names: in the process that
// OtherInstance started, opens the database, says so and holds it until the
// standard input closes, then returns true (the test has nothing else to
// do); false in any other run.
bool HoldDatabaseIfAsked();
