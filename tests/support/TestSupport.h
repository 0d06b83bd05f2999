#pragma once
// Helpers shared by the tests.
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "core/Globals.h"

// Test failures show texts in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A full disk for this process: while the object lives (or until release()),
// a write that makes a file larger than bytes fails (EFBIG; the signal that
// would end the process is ignored meanwhile). active() tells whether the
// limit was set.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit() { release(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }
  void release();

 private:
  bool active_ = false;
  unsigned long long savedCurrent_ = 0, savedMax_ = 0;
  void (*savedHandler_)(int) = nullptr;
};

// A private folder that becomes the user data folder (with trace on) for the
// lifetime of the object; it restores the previous values afterwards.
class TempUserData {
 public:
  explicit TempUserData(quint32 debugLevel = 0xFFFF);
  ~TempUserData();
  QString path() const { return dir_.path() + "/"; }
  QString file(const QString& name) const { return dir_.path() + "/" + name; }
  QString readTrace() const;
 private:
  QTemporaryDir dir_;
  QString oldUser_, oldTemp_, oldSettings_;
  quint32 oldDebug_;
};

// Reads a whole file as bytes ("" when missing).
QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
// The folder of shared test fixtures (tests/fixtures).
QString fixturePath(const QString& name);
// A path inside the source tree ("tests/skins/golden/x.html" and the like).
QString sourcePath(const QString& relative);

// Runs check as a user who is not root (root may write every file, so a
// read-only file is only read-only for others): in a child process that takes
// the "nobody" user when the tests run as root, else right here. Returns the
// check's result (100 and up: the child could not run it).
int RunUnprivileged(const std::function<int()>& check);
// Makes the collection at path, and the collection folder, read-only for
// every user but leaves the folders above it passable and the settings file
// writable, so that a check under RunUnprivileged opens it for browsing.
void MakeCollectionReadOnlyForOthers(const QString& path);

// Qt keeps a quit request (QCoreApplication::exit) made while no main loop
// runs: every event loop started after it (a wait for an outside program, a
// modal window) returns at once. A test whose code asks to quit calls this
// when done, so that the tests after it run as in a fresh program.
void ForgetQuitRequest();

// Lets the event loop run until ready() holds or ms milliseconds have passed;
// whether it holds (for what the web engine does in its own time).
template <class F>
bool waitFor(F ready, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!ready() && t.elapsed() < ms) QTest::qWait(20);
  return ready();
}

// What value() gives once it equals expected, or the last it gave when ms
// milliseconds have passed (waitFor): for comparing what the web engine loads,
// renders or runs in its own time after an action.
template <class F, class T>
auto waitForValue(F value, const T& expected, int ms = 15000) {
  auto last = value();
  waitFor([&] { return (last = value()) == expected; }, ms);
  return last;
}
// EXPECT_EQ for such a value: waits until it holds, then compares (and
// shows) the last value.
#define EXPECT_EQ_SOON(value, expected) EXPECT_EQ(waitForValue([&] { return (value); }, (expected)), (expected))
