#include <QApplication>

#include "shell/Startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trovalan"));
  return RunTrovalan(app);
}
