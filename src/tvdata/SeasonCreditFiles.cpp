#include "tvdata/SeasonCreditFiles.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/UniFunctions.h"
#include "core/XMLBasic.h"
#include "database/CastCrewXML.h"
#include "export/ExportRun.h"
#include "platform/Db.h"
#include "platform/Prompts.h"

namespace {
const QString kOperation = QStringLiteral("ExportTVasProfiler3Data");

void showSeason(int written, int total) {
  progress().SetValue(written);
  progress().SetLabel(Translate(QStringLiteral("TV Season")) + u' ' + QString::number(written) + u' ' +
                      Translate(QStringLiteral("of")) + u' ' + QString::number(total));
  progress().Pump();
}

// The series' folder below base: its ID without "Key_", cleaned; nullopt
// when that leaves no name of a folder inside base.
std::optional<QString> seriesFolderOf(const QString& base, const QString& seriesId) {
  const std::optional<QString> name = CleanFileNameChecked(QString(seriesId).remove(QStringLiteral("Key_")));
  if (!name) return std::nullopt;
  return base + *name;
}

void writeSeasonFile(const QString& path, const QString& seriesId, const QString& season, bool isCast,
                     bool separated, bool keepCreditedNames) {
  XmlDocument doc;
  doc.root = GetSeasonCreditsXML(seriesId, season, true, isCast, separated, keepCreditedNames);
  // A folder the program fills: a link of the file's name is replaced, not
  // written through.
  if (QString why; !ReplaceFileBytes(path, XMLSerialize(doc).toUtf8(), LinkAtTarget::Replace, true, &why))
    throw std::runtime_error(WriteFailureText(path, Translate(QStringLiteral("The file could not be written:")) +
                                                        u' ' + path + QStringLiteral("\r\n") + why)
                                 .toStdString());
}

// A season or series left out: a line in the progress window, marked as not
// done, and in the trace.
void tellSkipped(QStringList& skipped, const QString& why) {
  const QString line = Translate(QStringLiteral("Skipped:")) + u' ' + why;
  skipped << line;
  progress().AddInfo(line, QString());
  progress().ItemFailed();
  TraceLog(kOperation + QStringLiteral(": ") + line, TraceLevel::Error);
}
}  // namespace

bool ExportTVasProfiler3Data(const QString& folder, bool separated) {
  const LongJob job(QStringLiteral("ExportTVasProfiler3Data"));
  TraceLog(kOperation + u'(' + folder + u')', TraceLevel::Enter);
  if (!CurrentDatabase) {
    prompts().message(QStringLiteral("No open database!"), MsgButtons::OK, MsgIcon::Exclamation);
    return false;
  }
  try {
    if (folder.trimmed().isEmpty()) throw std::runtime_error(Translate(QStringLiteral("No folder was given.")).toStdString());
    const QString base = QDir::fromNativeSeparators(folder).endsWith(u'/') ? QDir::fromNativeSeparators(folder)
                                                                           : QDir::fromNativeSeparators(folder) + u'/';
    CreateFolderPath(base);
    ExportRun run(Translate(QStringLiteral("Exporting TV data for DVD Profiler 3...")));
    Database& db = *CurrentDatabase;
    const int total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT SeriesID, Season FROM Episodes)"),
                                {}, 0)
                          .toInt();
    run.setTotal(total);
    showSeason(0, total);
    // Read once: pressing Ctrl later changes nothing in this run.
    const bool keepCreditedNames = prompts().ctrlHeld();
    Recordset seasons =
        db.openRecordset(QStringLiteral("SELECT SeriesID, Season FROM Episodes GROUP BY SeriesID, Season"));
    int done = 0;
    QStringList skipped;
    QString unusableSeries;  // the series last told as giving no folder name
    for (; !seasons.eof(); seasons.moveNext()) {
      const QString seriesId = seasons.text(QStringLiteral("SeriesID"));
      const QString season = seasons.text(QStringLiteral("Season"));
      // A season or a series that gives no file name is left out, and said
      // so; every other one is written.
      const std::optional<QString> folderPath = seriesFolderOf(base, seriesId);
      QString why;
      std::optional<QString> cast, crew;
      if (!folderPath) {
        if (seriesId != unusableSeries)
          tellSkipped(skipped, QStringLiteral("The series \"%1\" gives no usable folder name.").arg(seriesId));
        unusableSeries = seriesId;
      } else if (!(cast = SeasonCreditsFilePath(*folderPath, season, true, &why)) ||
                 !(crew = SeasonCreditsFilePath(*folderPath, season, false, &why))) {
        tellSkipped(skipped, why + QStringLiteral(" (") + seriesId + u')');
      } else {
        CreateFolderPath(*folderPath);
        writeSeasonFile(*cast, seriesId, season, true, separated, keepCreditedNames);
        writeSeasonFile(*crew, seriesId, season, false, separated, keepCreditedNames);
      }
      showSeason(++done, total);
      // Each season's files are whole; those of the seasons after the stop
      // were not written.
      if (ProgressAborted) {
        ReportStoppedFilesExport(run, kOperation, base, done, total, Translate(QStringLiteral("seasons")));
        return false;
      }
    }
    if (!skipped.isEmpty()) {
      prompts().message(skipped.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
                            Translate(QStringLiteral("Every other season was written.")),
                        MsgButtons::OK, MsgIcon::Exclamation, kOperation);
      return false;
    }
    return true;
  } catch (const DbError& e) {
    TraceLog(kOperation + QStringLiteral(": ") + e.message(), TraceLevel::Error);
    prompts().message(e.message(), MsgButtons::OK, MsgIcon::Exclamation, kOperation);
  } catch (const std::exception& e) {
    const QString why = QString::fromUtf8(e.what());
    TraceLog(kOperation + QStringLiteral(": ") + why, TraceLevel::Error);
    prompts().message(why, MsgButtons::OK, MsgIcon::Exclamation, kOperation);
  }
  return false;
}
