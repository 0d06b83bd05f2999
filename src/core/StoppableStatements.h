#pragma once
// Lets the user stop a statement that runs long (a saved query used as a
// filter that never ends, say): while a StoppableStatements lives, a
// statement of db that runs longer than a moment shows the progress window,
// keeps the program's windows painted (the main window disabled meanwhile),
// and closing the progress window interrupts it. The interrupted statement
// raises a DbError whose isInterrupted() is true.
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
};
