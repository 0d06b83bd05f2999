/*
 * Connects the menu items to their commands and leaves the work to FileMenuCommands and
 * EditorOpeners. The object is a child of the window it points to, so Qt deletes it with the
 * window and window_ is not owned here.
 */
#include "commands/MainCommands.h"

#include <QAction>

#include "commands/EditorOpeners.h"
#include "commands/FileMenuCommands.h"
#include "shell/frmMain.h"

MainCommands::MainCommands(frmMain* window) : QObject(window), window_(window) {
  const std::pair<const char*, void (*)()> fileCommands[] = {
      {"mImportAdditionalInfos", ImportAdditionalInfosCommand},
      {"mImportStrings", ImportStringsCommand},
      {"mImportSQL", ImportSQLCommand},
      {"mImportIMDbLinks", ImportIMDbLinksCommand},
      {"mImportIMDbData", ImportIMDbDataCommand},
      {"mExportAdditionalInfos", ExportAdditionalInfosCommand},
      {"mExportStrings", ExportStringsCommand},
      {"mExportSQL", ExportSQLCommand},
      {"mExportIMDbLinks", ExportIMDbLinksCommand},
      {"mExportProfilerCollection", ExportProfiler2Command},
      {"mExportStoreIt", ExportStoreItCommand},
  };
  // A name for which the window has no menu item is skipped, so a frame with fewer items still
  // works.
  for (const auto& [name, command] : fileCommands)
    if (QAction* a = window->menuItem(QLatin1String(name))) connect(a, &QAction::triggered, this, command);
  // Every opener goes through its guard to the window's hook, which the
  // editor's own controller fills.
  for (const QString& name : OpenerItems())
    if (QAction* a = window->menuItem(name))
      connect(a, &QAction::triggered, this, [this, name] { RunOpener(*window_, name); });
}

// True locks the items and false frees them.
void MainCommands::EnableExport(bool busy) { SetExportLock(*window_, busy); }
