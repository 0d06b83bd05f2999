#include <QApplication>

#include "commands/CommandFile.h"
#include "import/ImportExport.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "browser/frmSQLQuery.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ClipboardExport.h"
#include "shell/frmBrowseFolder.h"
#include "shell/frmListView.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trovalan"));
  // Operations of the libraries above the interpreter's own.
  RegisterCommand(QStringLiteral("importprofilerdatabase"), ImportProfilerDataCommand);
  // The start runs a command file named on the command line through the
  // interpreter, which lives above the shell.
  startupServices().runCommandFile = [](const QString& file) { RunCommandFile(file); };
  menuServices().runCommandFile = [](QWidget* owner) { RunCommandFileFromMenu(owner); };
  menuServices().importProfilerData = [] { ImportProfilerDataFromMenu(); };
  InstallTrovalanWindow();
  // ---- registrations: export ----
  // ---- registrations: people and exchange ----
  // ---- registrations: skins ----
  // ---- registrations: browser and display ----
  // The list window's Ctrl+C and "Copy to clipboard".
  listViewActions().copyList = [](QTreeWidget* list) { CopyListViewToClipboard(list); };
  // Folder choices show the program's own folder picker.
  InstallFolderPicker();
  // Printing asks through the print dialog.
  InstallPrinterDialog();
  // ---- end of registrations ----
  return RunTrovalan(app);
}
