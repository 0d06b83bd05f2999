#include "people/AwardCommands.h"

#include <QFileInfo>

#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "exchange/AwardFiles.h"
#include "exchange/ExchangeSupport.h"
#include "platform/Prompts.h"
#include "shell/frmSQLUserInput.h"

namespace {

// The main window disabled and the progress run open for the life of the object.
class ImportRun {
 public:
  ImportRun() : job_(QStringLiteral("ImportAwardFiles")) {
    progress().Show(tr_("Processing Award Files..."), ShowProgressDetails);
    mainWindow().SetEnabled(false);
    progress().Pump();
  }
  ~ImportRun() {
    progress().UnloadForm();
    mainWindow().SetEnabled(true);
  }
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

 private:
  LongJob job_;
};

// Reads one file; false with the reason when it failed.
bool importOne(const QString& file, const QString& title, QString& reason) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QLatin1String("txt") || suffix == QLatin1String("csv")) {
    progress().AddInfo(file, QString());
    if (ImportAwardFile(file)) return true;
    reason = tr_("Award file has caused an error");
    return false;
  }
  if (suffix != QLatin1String("xml")) return true;  // counted, not read
  // A file that is no XML, or XML of another kind, is refused with its reason
  // and the line to blame, as the single award import refuses it.
  LoadedXml loaded = LoadSideFileXml(file);
  if (!SideFileHasRoot(loaded, QStringLiteral("Awards"))) {
    const QString message = SideFileRefusalText(tr_("Invalid award file!"), loaded);
    prompts().message(message, MsgButtons::OK, MsgIcon::Exclamation, title, std::nullopt, mainWindow().widget());
    reason = tr_("Invalid award file!");
    return false;
  }
  // The reader shows its own failures.
  if (ImportAwardXMLFile(*loaded.doc->root)) return true;
  reason = tr_("Invalid award file!");
  return false;
}

}  // namespace

int ImportAwardFiles(const QStringList& files) {
  TraceLog(QStringLiteral("ImportAwardFiles(") + files.join(QStringLiteral(", ")) + u')', TraceLevel::Enter);
  if (files.isEmpty()) return 0;
  // Refused once for all the files, before any is read.
  if (!ExchangeDatabaseWritable()) return static_cast<int>(files.size());
  int failed = 0;
  ImportRun run;
  const int count = static_cast<int>(files.size());
  const QString of = QStringLiteral("/") + QString::number(count);
  progress().SetMax(count);
  progress().SetValue(0);
  progress().SetLabel(QStringLiteral("0") + of);
  progress().Pump();
  int done = 0;
  for (const QString& file : files) {
    // The message title: the path when one file was chosen, else the name alone.
    const QString title = count == 1 ? file : QFileInfo(file).fileName();
    QString reason;
    bool ok = false;
    try {
      ok = importOne(file, title, reason);
    } catch (const std::exception& e) {
      reason = QString::fromUtf8(e.what());
    }
    if (!ok) {
      ++failed;
      TraceLog(QStringLiteral("ImportAwardFiles: ") + file + QStringLiteral(": ") + reason, TraceLevel::Error);
      progress().AddInfo(tr_("Not imported:") + u' ' + file + QStringLiteral(" (") + reason + u')', QString());
    }
    ++done;
    progress().SetValue(done);
    progress().SetLabel(QString::number(done) + of);
    progress().Pump();
    if (ProgressAborted) break;
  }
  return failed;
}

void ImportAwardFilesCommand() {
  if (!ExchangeDatabaseWritable()) return;
  const QStringList files = prompts().openFiles(tr_("Please select the Award files for import"), QString(),
                                                tr_("Award File(s)") + QStringLiteral(" (*.txt *.csv *.xml)"),
                                                mainWindow().widget());
  if (files.isEmpty()) return;
  ImportAwardFiles(files);
}

void ExportAwardCommand() {
  if (!ExchangeDatabaseOpen()) return;
  const QString award = InputComboQuery(tr_("Select award which you want to export:"), tr_("Select Award"),
                                        QStringLiteral("SELECT DISTINCT Award FROM Awards ORDER BY Award"));
  if (award.isNull()) return;  // Cancel
  ExportAward(award.trimmed(), QString());
}
