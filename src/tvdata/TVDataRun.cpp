/*
 * Carries out the jobs of the TV data window: series updates and imports, downloads of data files,
 * and XML exports of chosen profiles. Both series runs share runSeriesItems, which hands each
 * ticked row to a callback and turns the results into a TVRunEnd; the data update has a loop of
 * its own. Downloads go into a ScratchFolder that lives as long as the handling of one item. The
 * global ProgressAborted carries the user's Stop through downloads, parsing and imports, so a run
 * resets it first and checks it between items. A completed update or import stores its revision or
 * time in the database; a stopped one does not.
 */
#include "tvdata/TVDataRun.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/LongJob.h"
#include "core/MainWindowHooks.h"
#include "core/Progress.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "core/ValueHelpers.h"
#include "core/XMLBasic.h"
#include "database/DatabaseFiles.h"
#include "database/DbInfo.h"
#include "exchange/AliasFiles.h"
#include "exchange/AwardFiles.h"
#include "exchange/ExchangeSupport.h"
#include "exchange/SideFiles.h"
#include "export/ExportRun.h"
#include "export/Profiler3Export.h"
#include "export/TrovalanCollection.h"
#include "platform/Download.h"
#include "platform/Prompts.h"
#include "tvdata/DataPool.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/TVSeriesFile.h"

namespace {

// A new empty folder below the temporary folder for one download, removed
// with everything in it (links not followed) when the object goes.
class ScratchFolder {
 public:
  // An empty path_ is the sign of failure: the problem is logged here, and callers test path()
  // before they download.
  ScratchFolder() {
    QString parent = TempDataFolder.isEmpty() ? QDir::tempPath() : TempDataFolder;
    if (!parent.endsWith(u'/')) parent += u'/';
    // A failure here is logged but not final: the attempt to make the download folder below
    // decides whether the parent is usable.
    try {
      CreateFolderPath(parent);
    } catch (const FileError& e) {
      TraceLog(QStringLiteral("TV data: ") + e.message(), TraceLevel::Error);
    }
    TemporaryFolder dir(parent + QStringLiteral("download-XXXXXX"));
    if (!dir.isValid()) {
      TraceLog(QStringLiteral("TV data: no download folder in ") + parent + QStringLiteral(": ") + dir.errorString(),
               TraceLevel::Error);
      return;
    }
    // From here on the folder is this object's to remove: dir ends with the constructor, while
    // path_ has to stay valid until the destructor.
    dir.keep();
    path_ = dir.path() + u'/';
  }
  ~ScratchFolder() {
    if (!path_.isEmpty()) RemoveFolderTree(path_);
  }
  // A copy would hold the same path and remove the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // "" when the folder could not be made.
  const QString& path() const { return path_; }

 private:
  QString path_;
};

// Downloads url into file: http and https only, at most limit bytes; closing
// the progress window stops it, a silent server is given up.
DownloadEnd fetch(const QString& url, const QString& file, qint64 limit) {
  return FetchFromPool(url, file, limit, [] { return ProgressAborted; });
}

// The URL path's last segment, decoded.
QString urlFileName(const QString& url) { return QUrl(url).fileName(); }

// False when the series was not imported (named in the progress window as
// failed, unless the progress window's Stop ended it: it stays as it was).
bool importSeries(const XmlNode& series, bool localised) {
  // Set through the pointer by ImportTVSeries or from the exception's text in the catch block;
  // both end in the same line of the progress window.
  QString reason;
  bool ok = false;
  try {
    ok = ImportTVSeries(series, localised, &reason);
  } catch (const std::exception& e) {
    // The collection refused a write: the run stops here, said once by its caller.
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && CollectionRefusedWrite(*db)) throw;
    reason = QString::fromUtf8(e.what());
    TraceLog(QStringLiteral("ImportTVSeries: ") + reason, TraceLevel::Error);
  }
  if (ok) return true;
  // Checked after ok: a series that finished just as Stop was pressed still counts as imported,
  // while one cut short is neither named nor marked as failed.
  if (ProgressAborted) return false;
  const QString title = XMLGetChildText(&series, QStringLiteral("OriginalTitle"));
  progress().AddInfo(tr_("Series not imported:") + u' ' + (title.isEmpty() ? QString() : title + QStringLiteral(" - ")) +
                         reason,
                     QString());
  progress().ItemFailed();
  return false;
}

bool ignoreEpisodeError() {
  return ToBoolean(GetINIString(QStringLiteral("Settings"), QStringLiteral("IgnoreEpisodeError"),
                                QStringLiteral("False"), SettingsFile));
}

void showCounter(int done, int total) {
  progress().SetValue(done);
  progress().SetLabel(QString::number(done) + u'/' + QString::number(total));
  progress().Pump();
}

int tickedCount(const std::vector<TVRunItem>& items) {
  return int(std::count_if(items.begin(), items.end(), [](const TVRunItem& i) { return i.ticked; }));
}

// The run's last step before "Finished!": how many of its items failed (none: no step).
void tellFailedItems(int failed, int total, const char* what) {
  if (failed == 0) return;
  // The text is translated with its placeholders and filled afterwards: 2 failures among 10 ticked
  // series give "2 of 10 series".
  const QString text = tr_(what).arg(failed).arg(total);
  TraceLog(QStringLiteral("TV data run: ") + text + QStringLiteral(" failed"), TraceLevel::Error);
  progress().AddInfo(text, QString());
  progress().ItemFailed();
}

// The course of modes 1 and 2: each ticked item through process, the abort
// looked at before every row and after an item that process stopped;
// completed with the main window in TV mode and the failed items counted.
TVRunEnd runSeriesItems(const std::vector<TVRunItem>& items,
                        const std::function<TVItemEnd(const TVRunItem&)>& process) {
  const LongJob job(QStringLiteral("TV data update"));
  // A Stop left over from an earlier run would otherwise end this one before its first row.
  ResetProgressAborted();
  progress().Show(tr_("Updating selected TV data..."), ShowProgressDetails);
  const int total = tickedCount(items);
  // With nothing ticked the loop is skipped and the run still ends as Completed, so the caller
  // writes its revision or time stamp.
  if (total > 0) {
    progress().SetCaption(tr_("Updating selected TV data..."));
    progress().SetMax(total);
    progress().Pump();
    int done = 0, failed = 0;
    for (const TVRunItem& item : items) {
      if (ProgressAborted) {
        // Rows handled before the Stop may already have changed the database, so the series names
        // are refreshed although the run did not finish.
        mainWindow().UpdateSeriesNames();
        return TVRunEnd::Aborted;
      }
      if (!item.ticked) continue;
      const TVItemEnd end = process(item);
      if (end == TVItemEnd::Stopped) {
        mainWindow().UpdateSeriesNames();
        return TVRunEnd::Aborted;
      }
      // A failed item raises both counts, so the counter still ends at total/total and the
      // failures are told separately after the loop.
      if (end == TVItemEnd::Failed) ++failed;
      showCounter(++done, total);
    }
    tellFailedItems(failed, total, "%1 of %2 series");
  }
  progress().UnloadForm();
  mainWindow().ChangeMode(false);
  return TVRunEnd::Completed;
}

void tellDataFile(const QString& text, MsgIcon icon, const QString& title) {
  prompts().message(text, MsgButtons::OK, icon, title, std::nullopt, mainWindow().widget());
}

// Saves a downloaded file as name in the user data folder, replacing a file
// of that name (a link there is replaced, not followed). The path, or "" when
// it failed (told).
QString saveToUserData(const QString& source, const QString& name) {
  const QString target = QDir(UserDataFolder).filePath(name);
  const QFileInfo there(target);
  try {
    // isDir follows links, so a link to a folder has to be let through here and is removed by the
    // next line; a real folder is never replaced.
    if (there.isDir() && !there.isSymLink()) throw FileError(tr_("A folder of that name is in the way:") + u' ' + target);
    if (there.isSymLink() && !DeleteFile(target)) throw FileError(tr_("Cannot replace") + u' ' + target);
    if (!CopyFileChecked(source, target)) return QString();
  } catch (const FileError& e) {
    TraceLog(QStringLiteral("ApplyDataFile: ") + e.message(), TraceLevel::Error);
    tellDataFile(e.message(), MsgIcon::Exclamation, tr_("Download not saved"));
    return QString();
  }
  return target;
}

// A side-file reader that raises stops only its own file; the run goes on
// with the next one.
void runReader(const QString& name, const std::function<void()>& read) {
  // The exception ends here, so ApplyDataFile goes on and returns Done: a reader that raised is
  // told in its own message, not in the count of failed files.
  try {
    read();
  } catch (const std::exception& e) {
    const QString why = QString::fromUtf8(e.what());
    TraceLog(name + QStringLiteral(": ") + why, TraceLevel::Error);
    tellDataFile(why, MsgIcon::Exclamation, name);
  }
}

}  // namespace

// Works in three stages: download into the scratch folder, parse, import by root element. A
// "TRVTVCollection" root has its Series children imported one by one, a "Series" root is itself
// imported as localised data, and another or missing root is reported as invalid.
TVItemEnd GetSeriesDataFromInternet(const QString& url, const QString& tvUpdateUrl) {
  TraceLog(QStringLiteral("GetSeriesDataFromInternet(") + url + u')', TraceLevel::Enter);
  const QString fileName = urlFileName(url);
  progress().AddInfo(tr_("Downloading File") + u' ' + fileName, QString());
  ScratchFolder scratch;
  // A packed series file keeps the URL's base name: its member is named by it.
  const bool packed = LowerSuffix(fileName) == QLatin1String("7z");
  const std::optional<QString> base = CleanFileNameChecked(QFileInfo(fileName).completeBaseName());
  const QString target =
      scratch.path() + (packed ? base.value_or(QStringLiteral("temp")) + QStringLiteral(".7z") : QStringLiteral("temp.xml"));
  // Without a scratch folder nothing is fetched, and the item takes the same failure path as a
  // broken download.
  const DownloadEnd end = scratch.path().isEmpty() ? DownloadEnd::Failed : fetch(url, target, kMaxSideFileBytes);
  // Stop is sorted out before the failure branch, as it gets no error message and no failed mark.
  if (end == DownloadEnd::Stopped) return TVItemEnd::Stopped;
  if (end != DownloadEnd::Completed) {
    progress().ItemFailed();
    ErrorConnecting(QStringLiteral("Error getting ") + url, tvUpdateUrl, FetchFailureReason(end));
    progress().Pump();
    return TVItemEnd::Failed;
  }
  LoadedXml loaded;
  // A long file answers Stop while it is read.
  const auto stopped = [] {
    // Pump has to come before the flag is read: it gives the click on Stop a chance to be handled
    // while the file is being parsed.
    progress().Pump();
    return ProgressAborted;
  };
  if (packed) {
    const UnpackedSideFile unpacked(target, QStringLiteral(".xml"));
    if (unpacked.member().isEmpty() || !base) loaded.reason = unpacked.reason();
    else loaded = LoadSideFileXml(unpacked.member(), stopped);
  } else {
    loaded = LoadSideFileXml(target, stopped);
  }
  if (loaded.stopped) return TVItemEnd::Stopped;
  // Stays empty when nothing could be loaded, which leads to the last branch below together with
  // unknown roots.
  const QString root = loaded.doc ? loaded.doc->root->name() : QString();
  bool imported = true;
  if (root == QLatin1String("TRVTVCollection")) {
    for (const XmlNode* series : loaded.doc->root->childElements(QStringLiteral("Series"))) {
      if (ProgressAborted) return TVItemEnd::Stopped;
      // importSeries stands before && so that it runs for each series; with imported first, one
      // failure would skip the rest. If the second of three fails, the third is still imported and
      // the item ends as Failed.
      imported = importSeries(*series, false) && imported;
    }
  } else if (root == QLatin1String("Series")) {
    imported = importSeries(*loaded.doc->root, true);
  } else {
    imported = false;
    progress().ItemFailed();
    if (loaded.doc) {
      // Well formed, but neither form of a series file.
      loaded.reason = tr_("The file's root element is") + QStringLiteral(" \"") + root + QStringLiteral("\", ") +
                      tr_("not") + QStringLiteral(" \"TRVTVCollection\" ") + tr_("or") + QStringLiteral(" \"Series\".");
      // 0 makes XmlProblemText leave the line out: for a packed file the number would count lines
      // of the unpacked member, not of the file the message names.
      loaded.line = packed ? 0 : loaded.rootLine;
    }
    TraceLog(QStringLiteral("GetSeriesDataFromInternet: not valid: ") + url + QStringLiteral(": ") + loaded.reason,
             TraceLevel::Error);
    QString text = tr_("The file") + u' ' + url + kCrLf + u' ' + tr_("is not valid!");
    if (const QString problem = XmlProblemText(loaded); !problem.isEmpty()) text += kCrLf + problem;
    // The setting silences the message box alone: the item is logged, marked and returned as
    // failed either way.
    if (!ignoreEpisodeError()) tellDataFile(text, MsgIcon::Exclamation, tr_("Invalid Cast/Crew File"));
  }
  // Lets in a Stop pressed during the import; the item then ends as Stopped even if it was
  // imported, and no further row is started.
  progress().Pump();
  if (ProgressAborted) return TVItemEnd::Stopped;
  return imported ? TVItemEnd::Done : TVItemEnd::Failed;
}

TVRunEnd RunOnlineTVUpdate(const std::vector<TVRunItem>& items, const QString& tvUpdateUrl, qint64 revision) {
  TraceLog(QStringLiteral("RunOnlineTVUpdate()"), TraceLevel::Enter);
  const TVRunEnd end =
      runSeriesItems(items, [&](const TVRunItem& item) { return GetSeriesDataFromInternet(item.tag, tvUpdateUrl); });
  // Failed items do not hold the revision back; a stopped run leaves the stored number as it was.
  if (end == TVRunEnd::Completed)
    WriteDbInfo(QStringLiteral("LastTVUpdate"), QString::number(revision),
                QStringLiteral("Last downloaded online TV update revision"));
  return end;
}

TVRunEnd RunSeriesFileImport(const std::vector<TVRunItem>& items, const XmlNode& collection) {
  TraceLog(QStringLiteral("RunSeriesFileImport()"), TraceLevel::Enter);
  // The same elements in the same order as SeriesFileItems numbered them: tag "4" is the fifth
  // Series element, wherever sorting put its row.
  const std::vector<XmlNode*> series = collection.childElements(QStringLiteral("Series"));
  const TVRunEnd end = runSeriesItems(items, [&](const TVRunItem& item) {
    bool ok = false;
    const int position = item.tag.toInt(&ok);
    // A tag that is no number or lies outside the list is passed over and ends as Done: with 3
    // series, "2" is the last valid one. importSeries returns false for Stop and for failure
    // alike, so ProgressAborted tells them apart.
    if (ok && position >= 0 && position < int(series.size()) && !importSeries(*series[size_t(position)], false))
      return ProgressAborted ? TVItemEnd::Stopped : TVItemEnd::Failed;
    return TVItemEnd::Done;
  });
  if (end == TVRunEnd::Completed) {
    // TVRunClock, when set, supplies the time in place of the system clock.
    const QDateTime now = TVRunClock ? TVRunClock() : QDateTime::currentDateTime();
    WriteDbInfo(QStringLiteral("TVTimeStamp"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                QStringLiteral("Last offline TV update"));
  }
  return end;
}

std::optional<QString> UserDataFileName(const QString& url) {
  // Cleaned before the comparison, so the reserved names are matched against the name that would
  // really be written. Case is ignored there, so "settings.INI" is refused as well.
  const std::optional<QString> name = CleanFileNameChecked(urlFileName(url));
  if (!name) return std::nullopt;
  // The program's own files and folders in the user data folder.
  for (const char* own : {"Settings.ini", "Debug.log", "DownloadedHeadshots.log", "Skins", "Images"})
    if (name->compare(QLatin1String(own), Qt::CaseInsensitive) == 0) return std::nullopt;
  return name;
}

std::optional<QString> ProgramUpdateFileName(const QString& itemText) {
  // The text is "Program: Version " and the version.
  static const QRegularExpression version(QStringLiteral("^[0-9]{1,9}\\.[0-9]{1,9}\\.[0-9]{1,9}$"));
  // The prefix "Program: Version " has 17 characters, so "Program: Version 3.10.2" leaves "3.10.2"
  // and gives "Trovalan_3.10.2.zip". A shorter text leaves nothing and is refused by the pattern,
  // as is "3.10", which lacks its third number.
  const QString v = itemText.mid(17);
  if (!version.match(v).hasMatch()) return std::nullopt;
  return QStringLiteral("Trovalan_") + v + QStringLiteral(".zip");
}

// Fetches the file at item.key and hands it to the reader or saving step that item.tag selects;
// item.text serves for messages and for the program's version. The file has to be read or copied
// before the return, since the scratch folder goes then. Failed stands for the download alone.
TVItemEnd ApplyDataFile(const TVRunItem& item, const QString& dataUpdateUrl) {
  const QString fileName = urlFileName(item.key);
  progress().AddInfo(QStringLiteral("Downloading File ") + fileName, QString());
  ScratchFolder scratch;
  // Saved under its own name, cleaned: the readers go by its extension.
  const std::optional<QString> name = CleanFileNameChecked(fileName);
  if (!name) TraceLog(QStringLiteral("ApplyDataFile: no file name in ") + item.key, TraceLevel::Error);
  const QString file = scratch.path() + name.value_or(QString());
  // The condition covers both tests: with no usable name or no folder, fetch is not called, so it
  // never receives a bare folder path as its target.
  const DownloadEnd end =
      !name || scratch.path().isEmpty() ? DownloadEnd::Failed : fetch(item.key, file, DownloadMaxBytes);
  if (end == DownloadEnd::Stopped) return TVItemEnd::Stopped;
  if (end != DownloadEnd::Completed) {
    progress().ItemFailed();
    ErrorConnecting(QStringLiteral("Error getting ") + item.key, dataUpdateUrl, FetchFailureReason(end));
    progress().Pump();
    return TVItemEnd::Failed;
  }
  const QString& kind = item.tag;
  if (kind == QLatin1String("Alias")) {
    progress().AddInfo(QStringLiteral("Import Alias File"), QString());
    runReader(QStringLiteral("ImportAliasFromFile"), [&] { ImportAliasFromFile(file, false); });
  } else if (kind == QLatin1String("Language")) {
    progress().AddInfo(QStringLiteral("Import Language File"), QString());
    // The captions go back to their design texts under the old translations
    // first, so that the new ones find their keys.
    mainWindow().TranslateMainWindow(false);
    runReader(QStringLiteral("ImportStringsFromFile"), [&] { ImportStringsFromFile(file); });
  } else if (kind == QLatin1String("Infos")) {
    progress().AddInfo(QStringLiteral("Import Additional Infos"), QString());
    runReader(QStringLiteral("ImportAdditionalInfos"), [&] { ImportAdditionalInfos(file); });
  } else if (kind == QLatin1String("Award")) {
    runReader(QStringLiteral("ImportAwardFileByString"), [&] { ImportAwardFileByString(file); });
  } else if (kind == QLatin1String("SQL Queries")) {
    progress().AddInfo(QStringLiteral("Import SQL Queries"), QString());
    runReader(QStringLiteral("ImportSQLFromFile"), [&] { ImportSQLFromFile(file); });
    // runReader lets no std::exception out, so the filters are refreshed even after an import that
    // broke off partway.
    mainWindow().UpdateFilters();
  } else if (kind == QLatin1String("IMDb")) {
    progress().AddInfo(QStringLiteral("Import IMDb Links"), QString());
    runReader(QStringLiteral("ImportIMDbLinks"), [&] { ImportIMDbLinks(file); });
  } else if (kind == QLatin1String("Program")) {
    // The saved name is built from the version in the listed text, not from the URL, and an
    // unexpected text is refused before anything is written to the user data folder.
    const std::optional<QString> target = ProgramUpdateFileName(item.text);
    if (!target) {
      TraceLog(QStringLiteral("ApplyDataFile: no program version in ") + item.text, TraceLevel::Error);
      tellDataFile(tr_("The program version is not valid:") + u' ' + item.text, MsgIcon::Exclamation,
                   tr_("Program Update"));
    } else if (const QString saved = saveToUserData(file, *target); !saved.isEmpty()) {
      tellDataFile(tr_("New program version has been downloaded. To use it, unzip the archive") + kCrLf + saved,
                   MsgIcon::Information, tr_("Program Update"));
    }
  } else if (kind == QLatin1String("Tool") || kind == QLatin1String("Skin")) {
    // Here the URL names the file, so UserDataFileName must first rule out the program's own
    // files, which saveToUserData would otherwise replace.
    const std::optional<QString> target = UserDataFileName(item.key);
    if (!target) {
      TraceLog(QStringLiteral("ApplyDataFile: refused file name for the user data folder: ") + fileName,
               TraceLevel::Error);
      tellDataFile(tr_("The file cannot be saved under this name:") + u' ' + fileName, MsgIcon::Exclamation,
                   tr_("Download not saved"));
    } else if (const QString saved = saveToUserData(file, *target); !saved.isEmpty()) {
      QString text = item.text + u' ' + tr_("downloaded to") + kCrLf + saved;
      if (kind == QLatin1String("Skin")) text += kCrLf + tr_("Unzip skin in folder .\\Skins");
      tellDataFile(text, MsgIcon::Information, tr_("Download completed"));
    }
  }
  // Any other kind: fetched and deleted again, as every file is with its folder.
  return TVItemEnd::Done;
}

TVRunEnd RunDataUpdate(const std::vector<TVRunItem>& items, const QString& dataUpdateUrl, qint64 revision) {
  const LongJob job(QStringLiteral("Data update"));
  TraceLog(QStringLiteral("RunDataUpdate()"), TraceLevel::Enter);
  ResetProgressAborted();
  progress().Show(tr_("Updating selected data..."), ShowProgressDetails);
  const int total = tickedCount(items);
  const auto languages = std::count_if(items.begin(), items.end(), [](const TVRunItem& i) {
    return i.ticked && i.tag == QLatin1String("Language");
  });
  // Checked before the loop, so a refused run has downloaded nothing and stored no revision.
  if (languages > 1) {
    tellDataFile(tr_("You have selected more than one language file!") + kCrLf + tr_("You can only use one at a time."),
                 MsgIcon::Exclamation, tr_("Multiple language files selected"));
    progress().Close();
    return TVRunEnd::Refused;
  }
  if (total > 0) {
    progress().SetCaption(tr_("Updating selected data..."));
    progress().SetMax(total);
    showCounter(0, total);
    int done = 0, failed = 0;
    for (const TVRunItem& item : items) {
      // Leaves before the revision is written, so LastDataUpdate keeps its earlier value; files
      // already read in stay imported.
      if (ProgressAborted) return TVRunEnd::Aborted;
      if (!item.ticked) continue;
      const TVItemEnd end = ApplyDataFile(item, dataUpdateUrl);
      if (end == TVItemEnd::Stopped) return TVRunEnd::Aborted;
      if (end == TVItemEnd::Failed) ++failed;
      showCounter(++done, total);
    }
    tellFailedItems(failed, total, "%1 of %2 files");
  }
  progress().UnloadForm();
  WriteDbInfo(QStringLiteral("LastDataUpdate"), QString::number(revision),
              QStringLiteral("Last downloaded data update revision"));
  if (languages == 1) {
    // With translation already on there is no question, and the code below applies the strings
    // straight away.
    if (!UseUserDefinedStrings) {
      // Switched on while asking, so the question comes in the new language.
      UseUserDefinedStrings = true;
      UseUserDefinedStrings =
          prompts().message(tr_("You have downloaded a new language file. Enable translation now?"), MsgButtons::YesNo,
                            MsgIcon::Question, tr_("Language file updated"), std::nullopt,
                            mainWindow().widget()) == MsgResult::Yes;
    }
    // ApplyDataFile sets the captions back to their design texts before it reads a language file,
    // so this call is needed even when the setting itself did not change.
    mainWindow().TranslateMainWindow(UseUserDefinedStrings);
    mainWindow().LoadTabs();
    WriteDbInfo(QStringLiteral("UseUserDefinedStrings"), QString::number(BoolToInt(UseUserDefinedStrings)), QString());
  }
  return TVRunEnd::Completed;
}

namespace {
// Ends a local event loop when the watched window hides.
class HideWatcher : public QObject {
 public:
  // watched is null when the progress reporter is no QWidget; then no event arrives and the timer
  // in WaitWhileProgressShown ends the wait.
  HideWatcher(QObject* watched, QEventLoop& loop) : loop_(loop) {
    if (watched) watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_.quit();
    // The base call returns false, so the window still gets the event: this filter listens and
    // swallows nothing.
    return QObject::eventFilter(watched, e);
  }

 private:
  // Held by reference, so the loop has to outlive the watcher; WaitWhileProgressShown declares it
  // first for that reason.
  QEventLoop& loop_;
};
}  // namespace

void WaitWhileProgressShown() {
  // A close or a switch that stopped the run goes on at once: the progress
  // window keeps the word for whatever comes next.
  if (!progress().IsVisible() || SomethingWaitsForLongJobs()) return;
  QEventLoop loop;
  // The program's progress window says when it hides; any other reporter is
  // looked at every 100 ms.
  const HideWatcher watcher(dynamic_cast<QWidget*>(&progress()), loop);
  QTimer look;
  // Covers what a Hide event cannot tell: something that waits for long jobs to end, and a
  // reporter that is no widget.
  QObject::connect(&look, &QTimer::timeout, &loop, [&loop] {
    if (!progress().IsVisible() || SomethingWaitsForLongJobs()) loop.quit();
  });
  look.start(100);
  loop.exec();
}

QString ChooseTVRunFile(int mode) {
  struct Dialog {
    const char *packed, *plain, *name, *title;
  };
  // Each case fills it before use and the default leaves the function, so a new case must set all
  // four texts.
  Dialog d;
  switch (mode) {
    case TVDataMode::ExportTVFile:
      d = {"Compressed TV Series Collection File", "TV Series Collection File", "TRVTVCollection",
           "Please enter the name for the TV Series Collection File"};
      break;
    case TVDataMode::ExportProfiler3:
      d = {"Compressed DVD Profiler Collection File", "DVD Profiler Collection File", "collection",
           "Please enter the name for the DVD Profile Collection File"};
      break;
    case TVDataMode::ExportTrovalan:
      d = {"Compressed Trovalan Collection File", "Trovalan Collection File", "TRVCollection",
           "Please enter the name for the Trovalan Collection File"};
      break;
    default:
      return QString();
  }
  // The table holds untranslated keys; the title and the filter names are translated here, while
  // the suggested file name is passed on as it is.
  return ChooseExportFile(tr_(d.title), QString::fromLatin1(d.name),
                          {{tr_(d.packed), QStringLiteral("*.7z")}, {tr_(d.plain), QStringLiteral("*.xml")}},
                          QStringLiteral("7z"));
}

bool ExportChosenProfiles(const QString& file, const std::vector<TVRunItem>& items, int mode) {
  QStringList ticked;
  for (const TVRunItem& i : items)
    if (i.ticked) ticked << i.tag;
  // Comparing counts is enough, as ticked is drawn from items: 5 of 5 takes the whole-collection
  // export, 4 of 5 the export by ID. An empty list gives 0 of 0 and counts as whole.
  if (ticked.size() == qsizetype(items.size())) {
    // Every row ticked: the whole collection. The user chose already, so the
    // 3.x export asks for no collection types.
    return mode == TVDataMode::ExportProfiler3 ? ExportProfiler3Database(file, QStringLiteral("All"))
                                               : ExportTrovalanCollection(file);
  }
  return ExportSingleProfiles(file, ticked, mode);
}

// Describes the export and leaves the work to RunXmlCollectionExport: the mode picks caption,
// comment, root element and row writer, and profileIds names the profiles.
bool ExportSingleProfiles(const QString& file, const QStringList& profileIds, int mode) {
  TraceLog(QStringLiteral("ExportSingleProfiles(%1, %2, %3)").arg(file).arg(profileIds.size()).arg(mode),
           TraceLevel::Enter);
  if (!CurrentDatabase) {
    ExportMessage(QStringLiteral("No open database!"));
    return false;
  }
  // Decides each format choice below; a mode other than ExportProfiler3 is written in the Trovalan
  // form.
  const bool dvd = mode == TVDataMode::ExportProfiler3;
  XmlCollectionExport job;
  job.operation = QStringLiteral("ExportSingleProfiles");
  job.file = file;
  job.caption = dvd ? tr_("Exporting DVD Profiler Collection...") : tr_("Exporting Trovalan Collection...");
  // ExportedBanner() without its "<!--" and "-->".
  const QString exported = ExportedBanner().mid(4).chopped(3);
  job.comments = {QStringLiteral(" Trovalan Version ") + AppVersion +
                      (dvd ? QStringLiteral(" DVD Profiler Collection Export ") : QStringLiteral(" Trovalan Collection Export ")),
                  exported};
  job.root = dvd ? QStringLiteral("Collection") : QStringLiteral("TRVCollection");
  job.declaration = false;
  job.profileIds = profileIds;
  if (dvd) job.writeRow = [](QXmlStreamWriter& w, const Recordset& rs) { ExportSingleProfiler3Data(w, rs); };
  else job.writeRow = [](QXmlStreamWriter& w, const Recordset& rs) { ExportSingleTrovalanCollection(w, rs, true); };
  return RunXmlCollectionExport(job);
}
