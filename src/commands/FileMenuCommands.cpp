/*
 * Carries out the import and export commands of the File menu and locks menu items while an export
 * runs. A command checks the database, asks its questions, gets a file name from AskFileFor and
 * passes it to the exchange function; some imports then refresh the main window. Exports need an
 * open database and imports a writable one, and the first check comes before any dialog, so the
 * user is not asked questions for nothing. SetExportLock switches the menu items and keeps what it
 * turned off in the File menu in a property of the window.
 */
#include "commands/FileMenuCommands.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

#include "commands/EditorOpeners.h"
#include "commands/FileDialogs.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/MainWindowHooks.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "exchange/DatabaseDump.h"
#include "exchange/ExchangeSupport.h"
#include "exchange/SideFiles.h"
#include "export/Profiler2Export.h"
#include "export/StoreItExport.h"
#include "platform/Prompts.h"
#include "shell/frmMain.h"
#include "shell/frmSQLUserInput.h"

namespace {

void importFinished() {
  prompts().message(tr_("Import finished."), MsgButtons::OK, MsgIcon::Information, tr_("Done"), std::nullopt,
                    mainWindow().widget());
}

// The dialog of item, after the open-database check; "" when either ends the command.
QString askFile(const char* item) {
  if (!ExchangeDatabaseOpen()) return QString();
  return AskFileFor(QLatin1String(item));
}

// The dialog of an import, after the check that the collection takes writes:
// a read-only one refuses the import once, before any file is asked for.
QString askImportFile(const char* item) {
  if (!ExchangeDatabaseWritable()) return QString();
  return AskFileFor(QLatin1String(item));
}

}  // namespace

void ImportAdditionalInfosCommand() {
  const QString file = askImportFile("mImportAdditionalInfos");
  if (file.isEmpty()) return;
  if (ImportAdditionalInfos(file)) importFinished();
}

void ImportStringsCommand() {
  const QString file = askImportFile("mImportStrings");
  // Cancel has to leave here, before the captions are touched.
  if (file.isEmpty()) return;
  // The captions go back to their design texts under the old translations
  // first, so that the new ones find their keys.
  mainWindow().TranslateMainWindow(false);
  ImportStringsFromFile(file);
  // Runs whatever the import did, because the window shows its design texts at this point and
  // would otherwise keep them.
  mainWindow().TranslateMainWindow(true);
  mainWindow().LoadTabs();
}

void ImportSQLCommand() {
  // askImportFile makes this check too, but only after the question; without this line the user of
  // a read-only collection would first be asked about overwriting.
  if (!ExchangeDatabaseWritable()) return;
  if (prompts().message(tr_("Existing queries with the same name will be overwritten! Continue?"), MsgButtons::YesNo,
                        MsgIcon::Information, tr_("Start import?"), std::nullopt,
                        mainWindow().widget()) != MsgResult::Yes)
    return;
  const QString file = askImportFile("mImportSQL");
  if (file.isEmpty()) return;
  ImportSQLFromFile(file);
  mainWindow().UpdateFilters();
}

void ImportIMDbLinksCommand() {
  const QString file = askImportFile("mImportIMDbLinks");
  if (file.isEmpty()) return;
  if (ImportIMDbLinks(file)) importFinished();
}

// Only the scheme, host and port of the setting are kept: one with the path "/title/" gives the
// same host with "/interfaces#plain". A bare host name gives "", because QUrl then finds no
// scheme.
QString IMDbDataPageUrl(const QString& imdbAddress) {
  const QUrl setting(imdbAddress.trimmed());
  const QString scheme = setting.scheme().toLower();
  if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || setting.host().isEmpty())
    return QString();
  QUrl page;
  page.setScheme(scheme);
  page.setHost(setting.host());
  // QUrl reports -1 when the address names no port.
  if (setting.port() != -1) page.setPort(setting.port());
  page.setPath(QStringLiteral("/interfaces"));
  page.setFragment(QStringLiteral("plain"));
  return page.toString();
}

void ImportIMDbDataCommand() {
  if (!ExchangeDatabaseWritable()) return;
  QString list;
  for (const char* name : {"trivia", "goofs", "plot", "mpaa-ratings-reasons", "aka-titles", "alternate-versions",
                           "crazy-credits", "movie-links", "quotes", "soundtracks", "taglines", "aka-names"})
    list += QStringLiteral("\r\n") + QString::fromLatin1(name) + QStringLiteral(".list(.gz)");
  const QString text = tr_("With this you can import some of the data provided by IMDb as plain text files") +
                       QStringLiteral("\r\n") + tr_("Supported are the following files:") + list +
                       QStringLiteral("\r\n\r\n") + tr_("Go to their download page now?");
  const MsgResult answer = prompts().message(text, MsgButtons::YesNoCancel, MsgIcon::None, tr_("Import IMDb Data"),
                                             std::nullopt, mainWindow().widget());
  // Yes and No both go on to the file dialog; Yes only opens the page first.
  if (answer == MsgResult::Cancel) return;
  if (answer == MsgResult::Yes) {
    const QString setting = GetINIString(QStringLiteral("Main"), QStringLiteral("URLIMDb"),
                                         QStringLiteral("https://www.imdb.com/title/"), SettingsFile);
    const QString page = IMDbDataPageUrl(setting);
    // An unusable setting is only logged, so the import can still go on with a file the user
    // already has.
    if (page.isEmpty()) TraceLog(QStringLiteral("ImportIMDbData: not a web address: ") + setting, TraceLevel::Error);
    else prompts().openUrl(page);
  }
  // AskFileFor is called directly because the write check was already made at the start.
  const QString file = AskFileFor(QStringLiteral("mImportIMDbData"));
  if (file.isEmpty()) return;
  if (!mainWindow().ImportIMDbData(file)) SayNotAvailableYet(QStringLiteral("IMDb Data..."));
}

void ExportAdditionalInfosCommand() {
  // The info names come from a query, so the database must be open before the name is asked for,
  // not just before the file dialog.
  if (!ExchangeDatabaseOpen()) return;
  const QString infoName =
      InputComboQuery(tr_("Please select InfoName to export. Leave empty to export all."), tr_("Select Additional Info"),
                      QStringLiteral("SELECT DISTINCT InfoName FROM AdditionalInfo ORDER BY InfoName"),
                      mainWindow().widget());
  // Null means Cancel, while an empty name that is not null means all infos. Testing isEmpty here
  // would make it impossible to export all of them.
  if (infoName.isNull()) return;
  const QString file = askFile("mExportAdditionalInfos");
  if (file.isEmpty()) return;
  ExportAdditionalInfos(file, infoName);
}

void ExportStringsCommand() {
  const QString file = askFile("mExportStrings");
  if (!file.isEmpty()) ExportStringsToFile(file);
}

void ExportSQLCommand() {
  const QString file = askFile("mExportSQL");
  if (!file.isEmpty()) ExportSQLToFile(file);
}

void ExportIMDbLinksCommand() {
  const QString file = askFile("mExportIMDbLinks");
  if (!file.isEmpty()) ExportIMDbLinks(file);
}

void ExportProfiler2Command() {
  const QString file = askFile("mExportProfilerCollection");
  if (!file.isEmpty()) ExportProfilerDatabase(file, QString());
}

void ExportStoreItCommand() {
  const QString file = askFile("mExportStoreIt");
  if (!file.isEmpty()) ExportStoreIt(file);
}

void ExportDatabaseTablesCommand() {
  const QString file = askFile("mExportDatabaseTables");
  if (!file.isEmpty()) ExportTablesToChosenFile(file);
}

void ImportDatabaseTablesCommand() {
  if (!ExchangeDatabaseWritable()) return;
  const MsgResult answer = prompts().message(
      tr_("The import will delete all existing data!") + QStringLiteral("\r\n") + tr_("Continue?"),
      MsgButtons::YesNoCancel, MsgIcon::Exclamation, tr_("Warning"), std::nullopt, mainWindow().widget());
  // No and Cancel both end here, before a file is asked for.
  if (answer != MsgResult::Yes) return;
  ImportTablesFromChosenFile(AskFileFor(QStringLiteral("mImportDatabaseTables")));
}

const QStringList& ExportLockedItems() {
  static const QStringList items = {
      "mEdit",           "mImportDatabaseTables", "mExportDatabaseTables", "mEditCrossLinks",
      "mAssignEps",    "mEditAliasCast",  "mEditAliasCrew",        "mAssignEpisodes",       "mEditProfileContext",
      "mRemoveProfile", "mSetIMDb",       "mEditSeries",           "mAddSeries",            "mRemoveSeries",
      "mAddSeason",    "mRemoveSeason",   "mSetIMDbLinkEpisode",   "mEditEpisode",          "mNewEpisode",
      "mEditSeriesMain", "mSetAdditionalInfo", "mSetAdditionalInfoEpisode"};
  return items;
}

// The File menu under the export lock: every item but "Exit" and "Switch
// Database..." is off, so the menu still opens and either of them stops the
// export as the close box does. The items turned off here are remembered on
// the window and only they come back on.
static void LockFileMenuForExport(frmMain& w, bool busy) {
  static const char* const kLockedHere = "trvExportLockedFileItems";
  QAction* file = w.menuItem(QStringLiteral("mFile"));
  if (!file || !file->menu()) return;
  if (busy) {
    // A repeated lock must keep the first list. By then the items are off, so the loop would skip
    // them and store an empty list, and the unlock would turn nothing back on.
    if (w.property(kLockedHere).isValid()) return;
    QStringList off;
    for (QAction* a : file->menu()->actions()) {
      const QString name = a->objectName();
      if (a->isSeparator() || name == QLatin1String("mExit") || name == QLatin1String("mSwitchDatabase")) continue;
      // Items that were already off are not recorded, so the unlock leaves them off: of three
      // items with one off, two are disabled and remembered.
      if (!a->isEnabled()) continue;
      a->setEnabled(false);
      off << name;
    }
    // Stored even when the list is empty, since the presence of the property is what marks the
    // lock as held.
    w.setProperty(kLockedHere, off);
    return;
  }
  const QVariant off = w.property(kLockedHere);
  if (!off.isValid()) return;
  // Setting an invalid QVariant removes the dynamic property and so ends the lock; a further
  // unlock returns above without touching the File menu.
  w.setProperty(kLockedHere, QVariant());
  for (QAction* a : file->menu()->actions())
    if (!a->objectName().isEmpty() && off.toStringList().contains(a->objectName())) a->setEnabled(true);
}

void SetExportLock(frmMain& w, bool busy) {
  TraceLog(QStringLiteral("EnableExport(%1)").arg(busy ? QStringLiteral("True") : QStringLiteral("False")), 2);
  LockFileMenuForExport(w, busy);
  for (const QString& name : ExportLockedItems()) {
    QAction* item = w.menuItem(name);
    if (!item) continue;
    // Without a database the Edit menu stays off, as the database menus do.
    const bool databaseMenu = name == QLatin1String("mEdit");
    // With busy false and no database, "mEdit" stays off while the other names come on; with busy
    // true all of them go off.
    item->setEnabled(!busy && (!databaseMenu || CurrentDatabase));
  }
  w.ProfileWindowEnableTags(!busy);
}
