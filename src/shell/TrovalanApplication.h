#pragma once
// The program's application object: Qt's, with one safety net. An event
// handler (a click, a key, a timer of any window) that raises does not end
// the program: the exception stops that handler, is traced and shown once,
// and the event loop goes on. It also makes every window and popup readable
// by a screen reader (shell/Accessibility.h).
#include <QApplication>

class TrovalanApplication : public QApplication {
 public:
  TrovalanApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
