#pragma once
// Long jobs (imports, exports, a restore, downloads, queries that run long)
// run on the user-interface thread and let window events through while they
// work. Whatever would take away what a job works on or reports to (ending
// the program, opening another collection) must not run meanwhile: it stops
// the job as the job's own Stop does (ProgressAborted, as the progress
// window's close sets it) and goes on only once the job has ended.
#include <QString>
#include <functional>

class QObject;

// Marks a long job for its lifetime. Jobs nest (a command file's import).
// A job whose steps may themselves change the open collection (a command
// file's "opendatabase" line) holds it only while a step runs: between its
// steps the collection may change as a step asks.
class LongJob {
 public:
  explicit LongJob(const QString& name, bool stepsMayChangeCollection = false);
  ~LongJob();
  LongJob(const LongJob&) = delete;
  LongJob& operator=(const LongJob&) = delete;

 private:
  bool stepsMayChangeCollection_;
};

bool LongJobRunning();
// Whether a running job works on the open collection, so that nothing may
// change it now: any job but those whose steps may change it.
bool LongJobHoldsCollection();
// Whether the running jobs were asked to stop (StopLongJobs): a job of
// steps ends after the step that runs.
bool LongJobsStopRequested();
// The name of the outermost running job, "" when none runs.
QString RunningJobName();
// Stops every running job as its own Stop does: ProgressAborted is set, and
// it stays set (a job that starts its next step cannot clear it) until the
// last job has ended.
void StopLongJobs();
// What a job sets at its start, or a step of it, in place of
// ProgressAborted = false: false, unless the running jobs were asked to stop.
void ResetProgressAborted();

// Runs then once no long job runs and the event that runs it comes straight
// from the program's event loop, so that no handler waits beneath it (a job's
// last message, a window's handler that let events through). The wait ends
// without running then when context is destroyed first.
void AfterLongJobs(QObject* context, std::function<void()> then);

// For what may not run beside a long job (a close, a switch): when a job
// runs, stops it and runs again once every job has ended (once, however often
// this is asked meanwhile: waiting marks the pending run) and returns true;
// false when no job runs and the caller goes on.
bool StopLongJobsAndRetry(QObject* context, bool& waiting, std::function<void()> again);

// Whether something waits for the running jobs to end (AfterLongJobs: a
// close, a switch): a window that would wait on for the user after its job
// (for its progress window to be closed) must not hold that up.
bool SomethingWaitsForLongJobs();

// Calls changed whenever the first job starts or the last one ends (a
// window that lets only what stops a job be chosen meanwhile), until context
// is destroyed.
void OnLongJobsStartOrEnd(QObject* context, std::function<void()> changed);

// How deeply the deliveries of events are nested on the user-interface
// thread; the application object counts them (0 where none does).
int& EventDeliveryDepth();
