/*
 * Keeps a stack of running jobs and one shared stop flag, and holds callbacks back until the jobs
 * are over. LongJob objects push and pop names; a 20 ms timer polls until the stack is empty and
 * event delivery is no longer nested, then runs the waiting callbacks once. The state is plain
 * statics without locks, so all of it belongs to one thread.
 */
#include "core/LongJob.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "core/Globals.h"
#include "core/Trace.h"

namespace {
QStringList& runningJobs() {
  static QStringList jobs;
  return jobs;
}
bool stopRequested = false;
// The running jobs that hold the open collection for their whole run.
int holdingJobs = 0;

// The guarded pointer turns null when context is destroyed, which drops the callback without any
// unregistering.
struct Waiting {
  QPointer<QObject> context;
  std::function<void()> then;
};
std::vector<Waiting>& waiting() {
  static std::vector<Waiting> w;
  return w;
}

// The event loop is back at its own level: no job runs and the timer's event
// is the only one being delivered.
bool mayRunWaiting() { return runningJobs().isEmpty() && EventDeliveryDepth() <= 1; }

void runWaiting();

std::vector<Waiting>& startOrEndWatchers() {
  static std::vector<Waiting> w;
  return w;
}

void tellStartOrEnd() {
  auto& watchers = startOrEndWatchers();
  watchers.erase(std::remove_if(watchers.begin(), watchers.end(), [](const Waiting& w) { return !w.context; }),
                 watchers.end());
  // A copy: a watcher may add another.
  const std::vector<Waiting> now = watchers;
  // context is tested again here because an earlier callback may have destroyed a later one's
  // object.
  for (const Waiting& w : now)
    if (w.context) w.then();
}

QTimer* waitTimer() {
  static QPointer<QTimer> timer;
  if (!timer && QCoreApplication::instance()) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, &runWaiting);
  }
  return timer;
}

void runWaiting() {
  if (!mayRunWaiting()) return;
  std::vector<Waiting> due;
  // Emptying the list and stopping the timer first lets a callback call AfterLongJobs again: it
  // fills a fresh list and restarts the timer.
  due.swap(waiting());
  if (QTimer* t = waitTimer()) t->stop();
  for (Waiting& w : due)
    if (w.context) w.then();
}
}  // namespace

int& EventDeliveryDepth() {
  static int depth = 0;
  return depth;
}

LongJob::LongJob(const QString& name, bool stepsMayChangeCollection)
    : stepsMayChangeCollection_(stepsMayChangeCollection) {
  runningJobs().append(name);
  if (!stepsMayChangeCollection_) ++holdingJobs;
  if (runningJobs().size() == 1) tellStartOrEnd();
}

LongJob::~LongJob() {
  // Relies on jobs ending in the reverse order of their start, as nested scopes do.
  runningJobs().removeLast();
  if (!stepsMayChangeCollection_) --holdingJobs;
  if (runningJobs().isEmpty()) {
    stopRequested = false;
    tellStartOrEnd();
  }
}

bool LongJobRunning() { return !runningJobs().isEmpty(); }

bool LongJobHoldsCollection() { return holdingJobs > 0; }

bool LongJobsStopRequested() { return stopRequested && !runningJobs().isEmpty(); }

QString RunningJobName() { return runningJobs().isEmpty() ? QString() : runningJobs().first(); }

void StopLongJobs() {
  if (runningJobs().isEmpty()) return;
  if (!stopRequested) TraceLog(QStringLiteral("Stopping the running job: ") + RunningJobName(), TraceLevel::Info);
  stopRequested = true;
  // Set on repeated calls too; only the trace line is limited to the first.
  ProgressAborted = true;
}

void ResetProgressAborted() { ProgressAborted = stopRequested || TerminationSignal != 0; }

void OnLongJobsStartOrEnd(QObject* context, std::function<void()> changed) {
  startOrEndWatchers().push_back({context, std::move(changed)});
}

void AfterLongJobs(QObject* context, std::function<void()> then) {
  waiting().push_back({context, std::move(then)});
  if (QTimer* t = waitTimer(); t && !t->isActive()) t->start();
}

bool SomethingWaitsForLongJobs() {
  for (const Waiting& w : waiting())
    if (w.context) return true;
  return false;
}

bool StopLongJobsAndRetry(QObject* context, bool& waiting, std::function<void()> again) {
  if (!LongJobRunning()) return false;
  StopLongJobs();
  if (!waiting) {
    waiting = true;
    // The flag is captured by reference, so it must live as long as context. It is cleared before
    // again runs, so that again may wait anew.
    AfterLongJobs(context, [&waiting, again = std::move(again)] {
      waiting = false;
      again();
    });
  }
  return true;
}
