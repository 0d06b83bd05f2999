#pragma once
// What long operations report to the progress window. The shell's frmProgress
// implements it; without a window (tests, early start-up) reports go nowhere
// and ProgressAborted is whatever the caller set.
#include <QString>

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void Show(const QString& /*caption*/, bool /*details*/) {}
  virtual void SetCaption(const QString& /*caption*/) {}
  virtual void AddInfo(const QString& /*text*/, const QString& /*key*/ = QString()) {}
  virtual void AddSubInfo(const QString& /*text*/) {}
  virtual void ItemDone() {}
  // Marks the current step as failed: it says so and is never ticked as done.
  virtual void ItemFailed() {}
  virtual void SubItemDone() {}
  virtual void SetMax(int /*max*/) {}
  virtual void SetValue(int /*value*/) {}
  virtual int Value() const { return 0; }
  virtual void SetLabel(const QString& /*text*/) {}
  // Lets pending window events through (at most every 50 ms).
  virtual void Pump() {}
  // Adds "Finished!" and closes the window when "Close Window When Finished" is ticked.
  virtual void UnloadForm() {}
  virtual bool IsVisible() const { return false; }
  // Closes the window without "Finished!" (an operation that ended early).
  virtual void Close() {}
};

// The reporter installed last (setProgress), else the program's own progress
// window (setDefaultProgress, which the main window installs for its whole
// life), else one that reports nowhere.
ProgressReporter& progress();
void setProgress(ProgressReporter* p);
void setDefaultProgress(ProgressReporter* p);
ProgressReporter* defaultProgress();
