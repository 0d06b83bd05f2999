#include <QApplication>

#include "commands/CommandFile.h"
#include "database/DatabaseFiles.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trovalan"));
  // The database-file commands of command files.
  RegisterCommand(QStringLiteral("opendatabase"), CommandOpenDatabase);
  RegisterCommand(QStringLiteral("createdatabase"), CommandCreateDatabase);
  RegisterCommand(QStringLiteral("compactdatabase"), CommandCompactDatabase);
  // The start runs a command file named on the command line through the
  // interpreter, which lives above the shell.
  startupServices().runCommandFile = [](const QString& file) { RunCommandFile(file); };
  menuServices().runCommandFile = [](QWidget* owner) { RunCommandFileFromMenu(owner); };
  return RunTrovalan(app);
}
