#include <QApplication>

#include "commands/CommandFile.h"
#include "commands/FileMenuCommands.h"
#include "database/SchemaUpgrade.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/DatabaseDump.h"
#include "exchange/SideFiles.h"
#include "import/ImportExport.h"
#include "shell/Startup.h"
#include "shell/frmMain.h"
#include "browser/frmSQLQuery.h"
#include "mainwin/TrovalanWindow.h"
#include "shell/ClipboardExport.h"
#include "shell/frmBrowseFolder.h"
#include "shell/frmListView.h"
#include "shell/TrovalanApplication.h"
// ---- includes: export ----
#include "export/ExportRun.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "export/SVNAuditTrace.h"
#include "export/StoreItExport.h"
#include "export/TrovalanCollection.h"
// ---- end of includes: export ----
// ---- includes: html export ----
#include "htmlexport/HTMLExportRun.h"
// ---- end of includes: html export ----
// ---- includes: season credit files ----
#include "tvdata/SeasonCreditFiles.h"
// ---- end of includes: season credit files ----

int main(int argc, char** argv) {
  PrepareWebEngineEnvironment();  // before the application object: the web engine reads it at start
  // An event handler that raises stops there, not the program.
  TrovalanApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trovalan"));
  // Operations of the libraries above the interpreter's own.
  RegisterCommand(QStringLiteral("importprofilerdatabase"), ImportProfilerDataCommand);
  // The start runs a command file named on the command line through the
  // interpreter, which lives above the shell.
  startupServices().runCommandFile = [](const QString& file) { RunCommandFile(file); };
  menuServices().runCommandFile = [](QWidget* owner) { RunCommandFileFromMenu(owner); };
  menuServices().importProfilerData = [] { ImportProfilerDataFromMenu(); };
  menuServices().exportDatabaseTables = [] { ExportDatabaseTablesCommand(); };
  menuServices().importDatabaseTables = [] { ImportDatabaseTablesCommand(); };
  InstallTrovalanWindow();
  // Databases of an older schema are upgraded as they open.
  InstallSchemaUpgrade();
  // ---- registrations: export ----
  // An export line fails when its file was not written: the command file
  // reports what the export said, once, with the line.
  RegisterCommand(QStringLiteral("exporttrovalancollection"), [](const QString& file, QString& error) {
    return RunExportLine([&] { return ExportTrovalanCollection(file); }, error);
  });
  RegisterCommand(QStringLiteral("exporttrovalancollectionfiles"), [](const QString& folder, QString& error) {
    return RunExportLine([&] { return ExportTrovalanCollectionFiles(folder); }, error);
  });
  RegisterCommand(QStringLiteral("exportprofiler2database"), [](const QString& file, QString& error) {
    return RunExportLine([&] { return ExportProfilerDatabase(file, QStringLiteral("All")); }, error);
  });
  RegisterCommand(QStringLiteral("exportprofiler3database"), [](const QString& file, QString& error) {
    return RunExportLine([&] { return ExportProfiler3Database(file, QStringLiteral("All")); }, error);
  });
  RegisterCommand(QStringLiteral("exportstoreit"), [](const QString& file, QString& error) {
    return RunExportLine([&] { return ExportStoreIt(file); }, error);
  });
  // The audit trail serves the record operations' audit doors.
  InstallSVNAuditTrace();
  // ---- registrations: people and exchange ----
  RegisterCommand(QStringLiteral("importawardfile"),
                  [](const QString& file, QString& error) { return ImportAwardFileByString(file, &error); });
  RegisterCommand(QStringLiteral("exportawardsfile"),
                  [](const QString& file, QString& error) { return ExportAward(QString(), file, &error); });
  RegisterCommand(QStringLiteral("exportallawards"),
                  [](const QString&, QString& error) { return ExportAllAwards(&error); });
  RegisterCommand(QStringLiteral("exportaliastofile"),
                  [](const QString& file, QString& error) { return ExportAliasToFile(file, &error); });
  RegisterCommand(QStringLiteral("importaliasfromfile"),
                  [](const QString& file, QString& error) { return ImportAliasFromFile(file, true, &error); });
  RegisterCommand(QStringLiteral("exportsqltofile"),
                  [](const QString& file, QString& error) { return ExportSQLToFile(file, &error); });
  RegisterCommand(QStringLiteral("importsqlfromfile"),
                  [](const QString& file, QString& error) { return ImportSQLFromFile(file, &error); });
  RegisterCommand(QStringLiteral("importtranslationfromfile"),
                  [](const QString& file, QString& error) { return ImportStringsFromFile(file, &error); });
  RegisterCommand(QStringLiteral("exporttranslationtofile"),
                  [](const QString& file, QString& error) { return ExportStringsToFile(file, &error); });
  RegisterCommand(QStringLiteral("exportadditionalinfos"),
                  [](const QString& file, QString& error) { return ExportAdditionalInfos(file, QString(), &error); });
  RegisterCommand(QStringLiteral("importadditionalinfos"),
                  [](const QString& file, QString& error) { return ImportAdditionalInfos(file, &error); });
  // ---- registrations: html export ----
  // The offline web site with the saved options; a run that failed anywhere
  // fails the line, which tells what the export said.
  RegisterCommand(QStringLiteral("createhtmlcollection"), CreateHTMLCollectionLine);
  // ---- registrations: season credit files ----
  // The export tells the user of its own failures (a message titled with its name).
  RegisterCommand(QStringLiteral("exporttvasprofiler3data"), [](const QString& folder, QString&) {
    ExportTVasProfiler3Data(folder, false);
    return true;
  });
  RegisterCommand(QStringLiteral("exporttvasprofiler3dataseparated"), [](const QString& folder, QString&) {
    ExportTVasProfiler3Data(folder, true);
    return true;
  });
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
