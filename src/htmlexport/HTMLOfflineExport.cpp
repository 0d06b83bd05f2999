// The whole offline export: the run in its steps, from the filter and the
// templates over the fixed files, the pages of every group and the cross-link
// data to the collection lists, the removal of old files and the list of the
// files written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>

#include "core/Files.h"
#include "core/Globals.h"
#include "core/LongJob.h"
#include "core/StoppableStatements.h"
#include "core/Name.h"
#include "core/Progress.h"
#include "core/SQLHelpers.h"
#include "core/Trace.h"
#include "core/Translate.h"
#include "database/TitleRules.h"
#include "export/ExportRun.h"
#include "export/ParallelExport.h"
#include "htmlexport/HTMLCrosslinks.h"
#include "htmlexport/HTMLExportRun.h"
#include "htmlexport/HTMLExportSite.h"
#include "htmlexport/HTMLParallelPages.h"
#include "platform/Db.h"
#include "platform/Prompts.h"
#include "skins/SkinFiles.h"
#include "skins/SkinParser.h"
#include "skins/SkinRender.h"

namespace {

// Told in a message box, or, for a command-file line, handed to the line's
// report (ExportMessageCapture).
void exclamation(const QString& text, const QString& title = QStringLiteral("Trovalan")) {
  ExportMessage(text, title);
}

// A failure outside the page loop: traced, told once with the paths it concerns.
void reportFailure(const QString& what, const QStringList& paths) {
  const QString text = what + kCrLf + paths.join(kCrLf);
  TraceLog(QStringLiteral("CreateOfflineHTML: ") + text, TraceLevel::Error);
  exclamation(text, QStringLiteral("CreateOfflineHTML"));
}

double secondsSinceMidnight() { return QTime::currentTime().msecsSinceStartOfDay() / 1000.0; }

// The profile IDs the saved query selects, or nullopt when the run ends (the
// query is empty, a prompt was cancelled, it was stopped, or it failed:
// "Error in Filter").
std::optional<QSet<QString>> readFilter(const QString& name) {
  Recordset saved = CurrentDb().openRecordset(QStringLiteral("SELECT SQLStatement FROM SQLQueries WHERE Name = ?"),
                                              {name});
  const QString statement = saved.eof() ? QString() : saved.text(QStringLiteral("SQLStatement"));
  if (statement.trimmed().isEmpty()) return std::nullopt;
  try {
    const BoundSQL bound = ReplaceSQLVariables(NormalizeSQLBooleans(statement));
    if (bound.cancelled || bound.sql.trimmed().isEmpty()) return std::nullopt;
    // A filter that runs long shows the progress window, and its Stop, Exit
    // and Switch Database end it (the export then does not start).
    StoppableStatements stoppable(CurrentDb(), tr_("Filter") + QStringLiteral(": ") + name);
    // A saved query runs read-only: one that writes is refused.
    Recordset rows = CurrentDb().openReadOnly(bound.sql, bound.params);
    const int column = rows.fieldIndex(QStringLiteral("ProfileID"));
    if (column < 0) throw DbError(QStringLiteral("The filter has no column ProfileID."));
    QSet<QString> ids;
    for (; !rows.eof(); rows.moveNext()) ids.insert(rows.value(column).toString());
    return ids;
  } catch (const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->isInterrupted()) {
      TraceLog(QStringLiteral("CreateOfflineHTML: the filter was stopped; nothing was exported"), TraceLevel::Error);
      return std::nullopt;
    }
    TraceLog(QStringLiteral("CreateOfflineHTML: Error in Filter: ") + FailureDescription(e), TraceLevel::Error);
    exclamation(tr_("Error in Filter"));
    return std::nullopt;
  }
}

// A skin's "Skin.html" is found whatever the letter case of its name.
bool skinFileExists(const QString& skinName) {
  const QString folder = SkinFolder(skinName);
  return !folder.isEmpty() && !FindFileNoCase(folder, QStringLiteral("Skin.html")).isEmpty();
}

void setProfileLabel(int value, int max) {
  progress().SetLabel(tr_("Profile") + QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ') + tr_("of") +
                      QLatin1Char(' ') + QString::number(max));
}

// Whether the run may start: the folder, the filter (read into filter) and
// the default skin. Told to the user when it may not.
bool offlineSiteCanStart(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options,
                         std::optional<QSet<QString>>& filter) {
  if (exportFolder.isEmpty() || !QFileInfo(exportFolder).isDir()) {
    reportFailure(tr_("Export Path does not exist!"), {exportFolder});
    return false;
  }
  // The filter: the IDs of the saved query's rows.
  if (!options.filter.isEmpty()) {
    try {
      filter = readFilter(options.filter);
    } catch (const std::exception& e) {
      reportFailure(FailureDescription(e), {});
      return false;
    }
    if (!filter) return false;
  }
  if (skinName.trimmed().isEmpty()) {
    exclamation(tr_("No skin given!"), tr_("Skin.html missing"));
    return false;
  }
  if (!skinFileExists(skinName)) {
    exclamation(tr_("Skin") + QLatin1Char(' ') + skinName + QLatin1Char(' ') + tr_("does not exist!"),
                tr_("Skin.html missing"));
    return false;
  }
  return true;
}

// One run of the offline export in its steps. A step that returns false
// has ended the run (told the user, or been stopped); a file that could not
// be written makes the run a failed one, though it carries on with the rest.
class OfflineSiteExport {
 public:
  OfflineSiteExport(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options,
                    std::optional<QSet<QString>> filter)
      : skinName_(skinName),
        options_(options),
        filter_(std::move(filter)),
        run_(exportFolder, skinName, options),
        folder_(run_.ExportFolder()),
        progressRun_(tr_("Creating HTML Export...")),
        htmlFolder_(HTMLProgramFolder()),
        sortExpr_(HTMLSortExpression(options.useCustomTitle, !options.useTitle)),
        orderBy_(HTMLOrderClause(options.sortBySortTitle)) {
    run_.setProgress(&progressRun_);
  }
  // The workers end before the run's state they read goes.
  ~OfflineSiteExport() { endWorkers(); }
  OfflineSiteExport(const OfflineSiteExport&) = delete;
  OfflineSiteExport& operator=(const OfflineSiteExport&) = delete;

  bool run() {
    // One run at a time writes into a site: a second one into the same
    // folder (from this program or another) is refused while this one runs.
    lock_ = std::make_unique<FolderLock>(folder_, kSiteLock);
    if (lock_->taken()) {
      reportFailure(tr_("Another export is writing into this folder. Start this one again once it has ended:"),
                    {folder_});
      return false;
    }
    progress().AddInfo(tr_("Preparing HTML Export"));
    try {
      if (!addTemplates() || !readCollectionTypes()) return false;
      start_ = secondsSinceMidnight();
      TraceLog(QStringLiteral("Start CreateOfflineHTML at ") + QString::number(qint64(start_)), TraceLevel::Enter);
      if (!makeFolders()) return false;
      earlierFiles_ = ReadSiteFileList(folder_);
      writing_ = true;
      readGroups();
      startPageWorkers();
      if (!startCrosslinks()) {
        writeFileList();
        return false;
      }
      copyFixedFiles();
      const bool pagesWritten = writePages();
      // Every page the run needs is written: the workers rendering ahead
      // (and copying the pictures of pages that will not come) end here.
      endPageWorkers();
      if (!pagesWritten || !writeCrosslinks()) {
        writeFileList();
        return false;
      }
      writeLists();
    } catch (const std::exception& e) {
      reportFailure(FailureDescription(e), {folder_});
      writeFileList();
      return false;
    }
    return end();
  }

 private:
  // The page templates: the default skin's, the episode skin's and the
  // media's own.
  bool addTemplates() {
    TraceLog(QStringLiteral("Before AddSkinTemplate"), TraceLevel::Info);
    run_.AddSkinTemplate(HTMLExportRun::TemplateKind::Profiles, skinName_);
    if (options_.generateEpisodeHTML) {
      if (options_.skinEpisode.isEmpty()) {
        exclamation(tr_("No episode skin given!"), tr_("No Episode Skin"));
        return false;
      }
      if (!skinFileExists(options_.skinEpisode)) {
        exclamation(tr_("Episode Skin") + QLatin1Char(' ') + options_.skinEpisode + QLatin1Char(' ') +
                        tr_("does not exist!"),
                    tr_("Skin.html missing"));
        return false;
      }
      run_.AddSkinTemplate(HTMLExportRun::TemplateKind::Episodes, options_.skinEpisode);
    }
    TraceLog(QStringLiteral("After AddSkinTemplate"), TraceLevel::Info);
    for (const HTMLExportOptions::MediumSkin& m : options_.media)
      if (!m.skin.isEmpty()) run_.AddSkinTemplate(HTMLExportRun::TemplateKind::Medium, m.skin, m.medium);
    return true;
  }

  // The ticked collection types as the clause of the run's queries.
  bool readCollectionTypes() {
    types_ = options_.includedColTypes();
    if (types_.isEmpty()) {
      exclamation(tr_("No collection type is ticked for the export!"), tr_("HTML Collection Export"));
      return false;
    }
    QStringList marks;
    for (const QString& type : types_) {
      marks << QStringLiteral("?");
      typeParams_.push_back(type);
    }
    typeClause_ = QStringLiteral(" IFNULL(p.ColType, '') IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(") ");
    return true;
  }

  // The site's folders; existing ones and their files stay.
  bool makeFolders() {
    QStringList folders = {QStringLiteral("Images"), QStringLiteral("Profiles"), QStringLiteral("Covers")};
    if (run_.episodePages()) folders << QStringLiteral("Episodes");
    folders << QStringLiteral("common") << QStringLiteral("Headshots") << QStringLiteral("crosslink");
    for (const QString& sub : folders) {
      try {
        CreateFolderPath(folder_ + sub);
      } catch (const FileError& e) {
        reportFailure(e.message(), {folder_ + sub});
        return false;
      }
    }
    return true;
  }

  // The groups (collection types or media) and the number of profiles the
  // bar counts.
  void readGroups() {
    std::vector<std::pair<QString, QString>> groupList;
    if (options_.useCollectionType) {
      for (const QString& type : types_) groupList.emplace_back(type, Translate(type));
    } else {
      Recordset media = CurrentDb().openRecordset(
          QStringLiteral("SELECT DISTINCT IFNULL(p.Medium, '') AS Medium FROM Profiles p WHERE") + typeClause_ +
              QStringLiteral("AND") + notChild() + QStringLiteral("ORDER BY 1"),
          typeParams_);
      for (; !media.eof(); media.moveNext())
        groupList.emplace_back(media.text(QStringLiteral("Medium")), media.text(QStringLiteral("Medium")));
    }
    lists_.emplace(!options_.useCollectionType, groupList, options_.sortBySortTitle);
    max_ = int(CurrentDb()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM Profiles p WHERE") + typeClause_, typeParams_, 0)
                   .toLongLong());
  }

  static QString notChild() {
    return QStringLiteral(
        " p.ProfileID NOT IN (SELECT b.ChildID FROM BoxSet b INNER JOIN Profiles c ON c.ProfileID = b.ChildID) ");
  }

  bool passesFilter(const QString& id) const { return !filter_ || filter_->contains(id); }

  // The profiles of group n, top-level ones in list order.
  Recordset groupRows(int n) const {
    const HTMLListGroup& group = lists_->groups()[size_t(n)];
    QString sql = QStringLiteral("SELECT ") + sortExpr_ + QStringLiteral(", p.* FROM Profiles p WHERE") + notChild();
    DbParams params{group.value};
    if (options_.useCollectionType) {
      sql += QStringLiteral("AND IFNULL(p.ColType, '') = ? ");
    } else {
      sql += QStringLiteral("AND IFNULL(p.Medium, '') = ? AND") + typeClause_;
      params.insert(params.end(), typeParams_.begin(), typeParams_.end());
    }
    sql += QStringLiteral("ORDER BY ") + orderBy_;
    return CurrentDb().openRecordset(sql, params);
  }

  // The page workers stop after the pages they are rendering and are waited
  // for: what they copied into the site (covers, headshots) is in the run's
  // sets from then on, and nothing is copied behind the list of written files.
  void endPageWorkers() {
    run_.setPageSource(nullptr);
    pageSource_.reset();
  }
  void endWorkers() {
    endPageWorkers();
    crosslinkRenderer_.reset();
  }

  // The pages rendered on workers from here on, in the order writePages
  // takes them (a page no worker rendered is rendered there).
  void startPageWorkers() {
    const int workers = ExportWorkerCount(*CurrentDatabase, max_);
    if (workers <= 0) return;
    const QStringList order = HTMLExportPageOrder(
        run_, int(lists_->groups().size()), [this](int n) { return groupRows(n); },
        [this](const QString& id) { return passesFilter(id); }, sortExpr_, orderBy_);
    pageSource_ = std::make_unique<HTMLPageSource>(
        run_, CurrentDatabase->path(), order,
        QStringLiteral("SELECT ") + sortExpr_ + QStringLiteral(", p.* FROM Profiles p WHERE p.ProfileID = ?"),
        options_.coverSource, workers);
    run_.setPageSource(pageSource_.get());
  }

  // The cross-link data: the titles read here, the files rendered on a
  // thread of their own while the pages are written (when the pages have
  // workers), and written after the pages.
  bool startCrosslinks() {
    if (!options_.generateCrosslinks) return true;
    try {
      crosslinkTitles_ = CrosslinkTitles(
          CurrentDb(),
          [this](const Recordset& row) {
            return FormatProfileTitle(row, !options_.useTitle, options_.useCustomTitle, options_.appendEdition);
          },
          sortExpr_, !options_.useTitle);
      if (pageSource_) crosslinkRenderer_ = std::make_unique<CrosslinkRenderer>(CurrentDatabase->path());
    } catch (const std::exception& e) {
      reportFailure(FailureDescription(e), {crosslinkFolder()});
      return false;
    }
    return true;
  }

  QString crosslinkFolder() const { return folder_ + QStringLiteral("crosslink/"); }

  // The fixed files of the program's "html" folder; a skin's own file of
  // the same name stays.
  void copyFixedFiles() {
    progress().AddInfo(tr_("Copy General Files"));
    files_.add(CopyHTMLFixedFiles(htmlFolder_, folder_, run_.skinFiles()));
  }

  // The groups and their pages, and the list entries of the pages.
  bool writePages() {
    progressRun_.setTotal(max_);
    progress().SetValue(0);
    setProfileLabel(0, max_);
    progress().Pump();
    for (int n = 0; n < int(lists_->groups().size()); ++n) {
      if (ProgressAborted) return false;
      lists_->beginGroup(n);
      for (Recordset rs = groupRows(n); !rs.eof(); rs.moveNext()) {
        if (!passesFilter(rs.text(QStringLiteral("ProfileID")))) continue;
        if (!writeProfile(rs) || ProgressAborted) return false;
      }
      lists_->endGroup();
    }
    // Profiles the filter left out still count as done.
    if (filter_ && progress().Value() < max_) {
      progress().SetValue(max_);
      setProfileLabel(max_, max_);
      progress().Pump();
    }
    return true;
  }

  // One top-level profile: its page, its box set's children and its list
  // entry. A failure is told with the profile's title and the run goes on;
  // false when the run was stopped.
  bool writeProfile(Recordset& rs) {
    const QString id = rs.text(QStringLiteral("ProfileID"));
    try {
      progress().AddInfo(GetProfileTitle(rs, false, false));
      run_.CreateHTMLProfile(rs, options_.coverSource, false);
      if (ProgressAborted) return false;
      const QString title = FormatProfileTitle(rs, !options_.useTitle, options_.useCustomTitle, options_.appendEdition);
      lists_->addProfile(id, title, rs.text(QStringLiteral("ColNo")), rs.text(QStringLiteral("RealSort")).toLower(),
                         [&](QString& nested, QString& smallList, QString& panels) {
                           return run_.GetBoxsetChildList(nested, id, sortExpr_, options_.coverSource, orderBy_,
                                                          smallList, panels, title);
                         });
    } catch (const std::exception& e) {
      const QString text = FailureDescription(e);
      TraceLog(QStringLiteral("CreateOfflineHTML: ") + text, TraceLevel::Error);
      exclamation(tr_("There has been a problem generating the HTML file for profile") + QLatin1Char(' ') +
                      rs.text(QStringLiteral("Title")) + kCrLf + text,
                  QStringLiteral("CreateOfflineHTML"));
      failed_ = true;
    }
    return true;
  }

  // In a site without the list of written files, the cross-link data of an
  // earlier export that this one does not write goes (any ".js" file of the
  // folder) once the new data is ready: a run stopped before keeps the site's
  // person links. With the list, old data goes with the other old files.
  void deleteOldCrosslinks(const std::vector<CrosslinkFile>& files) {
    if (earlierFiles_) return;
    QSet<QString> keep;
    for (const CrosslinkFile& file : files) keep.insert(file.name);
    // Only plain files of the site go: nothing through a link.
    const QStringList stale = StaleCrosslinkFiles(folder_, keep);
    if (stale.isEmpty()) return;
    progress().AddInfo(tr_("Delete old Crosslink Files"));
    const QStringList kept = RemoveSiteFiles(folder_, stale);
    files_.written += int(stale.size() - kept.size());
    notRemoved_ += kept;
  }

  // The person cross-link data files (or none, when they are off); the bar
  // counts the credit rows meanwhile and the pages again after.
  bool writeCrosslinks() {
    if (!options_.generateCrosslinks) {
      deleteOldCrosslinks({});
      return true;
    }
    const int pagesDone = progress().Value();
    progress().AddInfo(tr_("Create Crosslink Files"));
    progress().SetCaption(tr_("Creating Crosslink Files..."));
    int people = 0;
    CrosslinkProgress report;
    report.started = [&](int total) {
      people = total;
      if (total > 0) progress().SetMax(total);
      progress().SetValue(0);
      progress().SetLabel(tr_("Person") + QStringLiteral(" 0 ") + tr_("of") + QLatin1Char(' ') + QString::number(total));
      progress().Pump();
    };
    report.row = [&](int done) {
      progress().SetValue(done);
      progress().SetLabel(tr_("Person") + QLatin1Char(' ') + QString::number(done) + QLatin1Char(' ') + tr_("of") +
                          QLatin1Char(' ') + QString::number(people));
      progress().Pump();
    };
    report.file = [](const QString& file) { progress().AddSubInfo(file); };
    report.aborted = [] { return ProgressAborted; };
    try {
      const std::optional<CrosslinkCredits> credits =
          crosslinkRenderer_ ? crosslinkRenderer_->wait(report) : ReadCrosslinkCredits(CurrentDb(), report);
      if (!credits) return false;
      // The data names only the pages this run wrote: a person link leads
      // to pages that are there.
      const QSet<QString> written = run_.siteFilesOfRun();
      const std::vector<CrosslinkFile> files = MakeCrosslinkFiles(
          *credits, crosslinkTitles_, [&written](const QString& page) { return written.contains(page); });
      deleteOldCrosslinks(files);
      WriteCrosslinkData(crosslinkFolder(), files, files_, report);
      for (const CrosslinkFile& file : files)
        if (!files_.failed.contains(crosslinkFolder() + file.name))
          crosslinkFiles_.insert(QStringLiteral("crosslink/") + file.name);
    } catch (const std::exception& e) {
      reportFailure(FailureDescription(e), {crosslinkFolder()});
      return false;
    }
    // The bar tells the pages again.
    progress().SetCaption(tr_("Creating HTML Export..."));
    progress().SetMax(max_);
    progress().SetValue(pagesDone);
    setProfileLabel(pagesDone, max_);
    progress().Pump();
    return true;
  }

  // The files of the site this run wrote, among those the list keeps.
  QSet<QString> filesOfRun() const { return run_.siteFilesOfRun() + crosslinkFiles_; }

  // The collection lists and their scripts. The start page's time changes
  // only with the site: a page, a file or an old file to remove.
  void writeLists() {
    progress().AddInfo(tr_("Generate list"));
    if (earlierFiles_) staleFiles_ = StaleSiteFiles(folder_, *earlierFiles_, filesOfRun());
    const bool changed = files_.written > 0 || run_.files().written > 0 || !staleFiles_.isEmpty();
    files_.add(lists_->write(htmlFolder_, folder_, changed));
  }

  // The files an earlier run wrote and this one did not (the list names
  // them), removed once the whole site is written.
  void removeStaleFiles() {
    QStringList paths;
    for (const QString& file : staleFiles_) paths << folder_ + file;
    const QStringList kept = RemoveSiteFiles(folder_, staleFiles_);
    for (const QString& path : paths)
      if (!kept.contains(path)) TraceLog(QStringLiteral("CreateOfflineHTML: old file removed: ") + path, TraceLevel::Info);
    notRemoved_ += kept;
    const int removed = int(paths.size() - kept.size());
    if (removed > 0) progress().AddInfo(tr_("Old files removed:") + QLatin1Char(' ') + QString::number(removed));
  }

  // The list of the files the export wrote, kept for the next run: this
  // run's, and those of the earlier list that are still there (a run that
  // failed or was stopped removes none). Written last, once every worker has
  // ended, when it changed; a stopped run lists what it wrote too (the
  // pictures its workers copied for pages it did not write among them), so a
  // later whole run removes it once it no longer writes it.
  void writeFileList() {
    if (!writing_) return;
    endWorkers();
    const QSet<QString> ofRun = filesOfRun();
    QStringList files(ofRun.begin(), ofRun.end());
    // The earlier files not written again stay listed while they are there.
    if (earlierFiles_) files += StaleSiteFiles(folder_, *earlierFiles_, ofRun);
    // In a site without a list, the cross-link data this run did not write
    // (a whole run removed it before; a stopped one did not) is the
    // export's own: listed, the next whole run removes it.
    if (!earlierFiles_) {
      QSet<QString> keep;
      for (const QString& file : crosslinkFiles_) keep.insert(file.mid(QStringLiteral("crosslink/").size()));
      files += StaleCrosslinkFiles(folder_, keep);
    }
    WriteSiteFile(folder_ + kSiteFileList, SiteFileListBytes(files), files_);
  }

  // A path of the site as the message names it: below the export folder.
  QString shownPath(const QString& path) const {
    return path.startsWith(folder_) ? path.mid(folder_.size()) : path;
  }

  // One message for every file the run could not write or remove: how many,
  // the first few and the folder; the whole list goes to the trace log.
  void reportFiles(const QStringList& notWritten) {
    constexpr int shown = 5;
    QString text;
    const auto part = [&](const QString& what, const QStringList& paths) {
      if (paths.isEmpty()) return;
      TraceLog(QStringLiteral("CreateOfflineHTML: ") + what + QLatin1Char(' ') + QString::number(paths.size()) +
                   QStringLiteral(" files in ") + folder_ + QLatin1Char(':') + kCrLf + paths.join(kCrLf),
               TraceLevel::Error);
      if (!text.isEmpty()) text += kCrLf + kCrLf;
      text += what + QLatin1Char(' ') + QString::number(paths.size()) + QLatin1Char(' ') +
              (paths.size() == 1 ? tr_("file in the folder") : tr_("files in the folder")) + QLatin1Char(' ') +
              folder_ + QLatin1Char(':');
      for (qsizetype i = 0; i < paths.size() && i < shown; ++i) text += kCrLf + shownPath(paths[i]);
      if (paths.size() > shown)
        text += kCrLf + tr_("and") + QLatin1Char(' ') + QString::number(paths.size() - shown) + QLatin1Char(' ') +
                tr_("more (the trace log lists them all)");
    };
    part(tr_("Cannot write"), notWritten);
    part(tr_("Cannot delete"), notRemoved_);
    exclamation(text, QStringLiteral("CreateOfflineHTML"));
  }

  // The end of a run that reached it unstopped: the old files go when the
  // whole site was written, the list of written files is kept, the files that
  // could not be written or removed are told once, and the run's end and time
  // go to the trace log; the progress window finishes only a run that wrote
  // the whole site.
  bool end() {
    if (ProgressAborted) {
      writeFileList();
      return false;
    }
    if (!failed_ && run_.files().failed.isEmpty() && files_.failed.isEmpty() && notRemoved_.isEmpty() &&
        run_.skinOptions().notReplaced->isEmpty())
      removeStaleFiles();
    writeFileList();
    const QStringList notWritten = run_.files().failed + files_.failed + *run_.skinOptions().notReplaced;
    if (!notWritten.isEmpty() || !notRemoved_.isEmpty()) {
      reportFiles(notWritten);
      failed_ = true;
    }
    TraceLog(QStringLiteral("End CreateOfflineHTML"), TraceLevel::Exit);
    TraceLog(QStringLiteral("Elapsed time ") + QString::number(secondsSinceMidnight() - start_), TraceLevel::Time);
    if (failed_) return false;
    progressRun_.finish();
    return true;
  }

  const QString skinName_;
  const HTMLExportOptions& options_;
  const std::optional<QSet<QString>> filter_;
  HTMLExportRun run_;
  const QString folder_;
  ExportRun progressRun_;
  const QString htmlFolder_, sortExpr_, orderBy_;
  QStringList types_;
  QString typeClause_;
  DbParams typeParams_;
  std::optional<HTMLCollectionLists> lists_;
  int max_ = 0;
  double start_ = 0;
  bool failed_ = false;
  // The people of every page through one read of the cross-link table; the
  // workers below use it.
  const CommonNameCache commonNames_;
  CrosslinkPageTitles crosslinkTitles_;
  // The files of the site (beside the run's pages) written or not, the old
  // files that could not be removed, and the old files found before the lists.
  SiteFilesWritten files_;
  QStringList notRemoved_, staleFiles_;
  // The earlier run's list of written files (none in a site without it), and
  // whether this run has begun to write.
  std::optional<QStringList> earlierFiles_;
  bool writing_ = false;
  QSet<QString> crosslinkFiles_;  // the cross-link data files written
  std::unique_ptr<HTMLPageSource> pageSource_;
  std::unique_ptr<CrosslinkRenderer> crosslinkRenderer_;
  std::unique_ptr<FolderLock> lock_;  // held in the site for the run
};

}  // namespace

bool CreateOfflineHTML(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options) {
  const LongJob job(QStringLiteral("CreateOfflineHTML"));
  TraceLog(QStringLiteral("CreateOfflineHTML(") + exportFolder + QStringLiteral(", ") + skinName + QLatin1Char(')'),
           TraceLevel::Enter);
  std::optional<QSet<QString>> filter;
  if (!offlineSiteCanStart(exportFolder, skinName, options, filter)) return false;
  TraceLog(QStringLiteral("Start CreateOfflineHTML"), TraceLevel::Enter);
  OfflineSiteExport site(exportFolder, skinName, options, std::move(filter));
  return site.run();
}

bool CreateHTMLCollectionCommand(const QString& folder) {
  if (!CurrentDatabase) {
    exclamation(tr_("No open database!"));
    return false;
  }
  HTMLExportOptions options;
  try {
    options = LoadHTMLExportOptions();
  } catch (const std::exception& e) {
    reportFailure(FailureDescription(e), {});
    return false;
  }
  return CreateOfflineHTML(folder, CurrentSkin, options);
}

bool CreateHTMLCollectionLine(const QString& folder, QString& error) {
  return RunExportLine([&folder] { return CreateHTMLCollectionCommand(folder); }, error);
}
