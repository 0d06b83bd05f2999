#include "shell/Startup.h"

#include <QApplication>
#include <QLabel>

#include "core/Trace.h"

int RunTrovalan(QApplication& app) {
  InstallTraceSink();
  QLabel w(QStringLiteral("Trovalan"));
  w.show();
  return app.exec();
}
