/*
 * Shows the open and save dialogs of the File menu from one table. AskFileFor finds the item's
 * row, translates its texts and starts in UserDataFolder; a save row goes to ChooseExportFile with
 * its filters as pairs and a default extension, an open row to prompts().openFile with its filters
 * as one string. The table holds English texts and they are translated on each call, so the static
 * rows do not depend on a language.
 */
#include "commands/FileDialogs.h"

#include <QStringList>

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/Translate.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Prompts.h"

// The rows are built on the first call and do not change afterwards, so the pointers that
// FileDialogFor returns stay valid. In the save rows a proposed name without an extension goes
// with the default extension "7z", which matches the first filter; a name that has its own
// extension leaves the default empty.
const std::vector<FileDialogSpec>& FileDialogTable() {
  static const std::vector<FileDialogSpec> table = {
      // Save dialogs; the exports with a packed form offer it first.
      {"mExportAdditionalInfos", true,
       {{"Compressed Additional Infos File", "*.7z"}, {"Additional Infos File", "*.xml"}},
       "TRV_AdditionalInfos", "7z", "Please enter the name for the Additional Infos Export file"},
      {"mExportDatabaseTables", true,
       {{"Compressed Database Export File", "*.7z"}, {"Database Export File", "*.xml"}},
       "TRV_DatabaseTables", "7z", "Please enter the name for the Database Export file for export"},
      {"mExportIMDbLinks", true, {{"Compressed IMDb File", "*.7z"}, {"IMDb File", "*.txt"}}, "IMDbLinks", "7z",
       "Please enter the name for the IMDb-Links file for export"},
      {"mExportProfilerCollection", true, {{"DVD Profiler Collection File", "*.xml"}}, "collection.xml", "",
       "Please enter the name for the DVD Profile Collection File"},
      {"mExportStoreIt", true, {{"StoreIt Text File", "*.txt"}}, "TRVStoreIt.txt", "",
       "Please enter the name for the StoreIt text file"},
      {"mExportSQL", true, {{"Compressed SQL File", "*.7z"}, {"SQL File", "*.xml"}}, "sqlqueries", "7z",
       "Please enter the name for the SQL file for export"},
      {"mExportStrings", true,
       {{"Compressed Language File", "*.7z"}, {"Language XML File", "*.xml"}, {"Language File", "*.txt"}},
       "language", "7z", "Please enter the name for the Language file for export"},
      // Open dialogs.
      {"mImportAdditionalInfos", false, {{"Additional Infos File", "*.xml;*.7z"}}, "", "",
       "Please select the Additional Info file for import"},
      {"mImportDatabaseTables", false, {{"Database Table File", "*.xml;*.7z"}}, "", "",
       "Please select your Database Table File"},
      {"mImportIMDbLinks", false, {{"IMDb File", "*.txt;*.7z"}}, "IMDbLinks", "",
       "Please select the IMDb-Links file for import"},
      {"mImportIMDbData", false, {{"IMDb Data File", "*.list;*.gz"}}, "", "",
       "Please select the IMDb file for import"},
      {"mImportSQL", false, {{"SQL File", "*.xml;*.7z"}}, "sqlqueries.xml", "", "Please select the SQL file for import"},
      {"mImportStrings", false, {{"Language File", "*.txt;*.xml;*.7z"}}, "language.txt", "",
       "Please select the Language file for import"},
  };
  return table;
}

const FileDialogSpec* FileDialogFor(const QString& item) {
  for (const FileDialogSpec& spec : FileDialogTable())
    if (item == QLatin1String(spec.item)) return &spec;
  return nullptr;
}

namespace {
// The table separates patterns by ";", but Qt's filters want spaces, so "*.xml;*.7z" becomes
// "*.xml *.7z".
std::vector<std::pair<QString, QString>> shownFilters(const FileDialogSpec& spec) {
  std::vector<std::pair<QString, QString>> out;
  for (const auto& [description, patterns] : spec.filters)
    out.emplace_back(Translate(QString::fromUtf8(description)),
                     QString::fromLatin1(patterns).split(u';', Qt::SkipEmptyParts).join(u' '));
  return out;
}
}  // namespace

QString FileDialogFilter(const FileDialogSpec& spec) {
  QStringList parts;
  for (const auto& [description, patterns] : shownFilters(spec))
    parts << description + QStringLiteral(" (") + patterns + u')';
  // Qt separates whole filters by ";;", so mExportSQL gives "Compressed SQL File (*.7z);;SQL File
  // (*.xml)" in English.
  return parts.join(QStringLiteral(";;"));
}

QString AskFileFor(const QString& item) {
  const FileDialogSpec* spec = FileDialogFor(item);
  if (!spec) return QString();
  const QString title = Translate(QString::fromUtf8(spec->title));
  // Folder and name are joined as they are, so UserDataFolder has to end with a separator; a row
  // without a name starts with the folder alone.
  const QString start = UserDataFolder + QString::fromUtf8(spec->fileName);
  if (spec->save) return ChooseExportFile(title, start, shownFilters(*spec), QString::fromLatin1(spec->defaultExt));
  return prompts().openFile(title, start, FileDialogFilter(*spec), mainWindow().widget());
}
