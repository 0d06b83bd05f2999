#pragma once
// Lets the user stop a statement that runs long (a saved query used as a
// filter that never ends, say): while a StoppableStatements lives, a
// statement of db that runs longer than a moment shows the progress window,
// keeps the program's windows painted (the main window disabled meanwhile),
// and closing the progress window interrupts it. The interrupted statement
// raises a DbError whose isInterrupted() is true. When it ends, each window
// has its keyboard focus back where it was, and the window that had the
// keyboard before the progress window took it has it again.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <vector>

#include "core/LongJob.h"



class Database;

class StoppableStatements {
 public:
  StoppableStatements(Database& db, const QString& caption, int showAfterMs = 700);
  ~StoppableStatements();
  StoppableStatements(const StoppableStatements&) = delete;
  StoppableStatements& operator=(const StoppableStatements&) = delete;

  // True once the user closed the progress window.
  bool stopped() const { return stopped_; }

 private:
  bool check();

  LongJob job_;
  Database& db_;
  QString caption_;
  int showAfterMs_;
  QElapsedTimer timer_;
  bool shown_ = false;
  bool stopped_ = false;
  std::vector<QPointer<QWidget>> disabled_;
  std::vector<QPointer<QWidget>> focused_;  // each window's focus when the statement disabled them
  QPointer<QWidget> active_;  // the active window when the progress window showed
  QPointer<QWidget> shownWindow_;
  // Whether the keyboard was, when last seen, in the progress window or in
  // active_ (not in another window the user went to meanwhile).
  bool keyboardStayed_ = false;
};
