// The whole offline export: the run in its steps, from the filter and the
// templates over the fixed files, the pages of every group and the cross-link
// data to the collection lists.
#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSet>
#include <QTime>

#include "core/Files.h"
#include "core/Globals.h"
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
// query is empty, a prompt was cancelled, or it failed: "Error in Filter").
std::optional<QSet<QString>> readFilter(const QString& name) {
  Recordset saved = CurrentDb().openRecordset(QStringLiteral("SELECT SQLStatement FROM SQLQueries WHERE Name = ?"),
                                              {name});
  const QString statement = saved.eof() ? QString() : saved.text(QStringLiteral("SQLStatement"));
  if (statement.trimmed().isEmpty()) return std::nullopt;
  try {
    const BoundSQL bound = ReplaceSQLVariables(NormalizeSQLBooleans(statement));
    if (bound.cancelled || bound.sql.trimmed().isEmpty()) return std::nullopt;
    // A saved query runs read-only: one that writes is refused.
    Recordset rows = CurrentDb().openReadOnly(bound.sql, bound.params);
    const int column = rows.fieldIndex(QStringLiteral("ProfileID"));
    if (column < 0) throw DbError(QStringLiteral("The filter has no column ProfileID."));
    QSet<QString> ids;
    for (; !rows.eof(); rows.moveNext()) ids.insert(rows.value(column).toString());
    return ids;
  } catch (const std::exception& e) {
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

}  // namespace

bool CreateOfflineHTML(const QString& exportFolder, const QString& skinName, const HTMLExportOptions& options) {
  TraceLog(QStringLiteral("CreateOfflineHTML(") + exportFolder + QStringLiteral(", ") + skinName + QLatin1Char(')'),
           TraceLevel::Enter);
  if (exportFolder.isEmpty() || !QFileInfo(exportFolder).isDir()) {
    reportFailure(tr_("Export Path does not exist!"), {exportFolder});
    return false;
  }
  // The filter: the IDs of the saved query's rows.
  std::optional<QSet<QString>> filter;
  if (!options.filter.isEmpty()) {
    try {
      filter = readFilter(options.filter);
    } catch (const std::exception& e) {
      reportFailure(FailureDescription(e), {});
      return false;
    }
    if (!filter) return false;
  }
  // The default skin.
  if (skinName.trimmed().isEmpty()) {
    exclamation(tr_("No skin given!"), tr_("Skin.html missing"));
    return false;
  }
  if (!skinFileExists(skinName)) {
    exclamation(tr_("Skin") + QLatin1Char(' ') + skinName + QLatin1Char(' ') + tr_("does not exist!"),
                tr_("Skin.html missing"));
    return false;
  }
  // The run, the progress window.
  TraceLog(QStringLiteral("Start CreateOfflineHTML"), TraceLevel::Enter);
  HTMLExportRun run(exportFolder, skinName, options);
  const QString folder = run.ExportFolder();
  ExportRun progressRun(tr_("Creating HTML Export..."));
  run.setProgress(&progressRun);
  progress().AddInfo(tr_("Preparing HTML Export"));

  const QString htmlFolder = HTMLProgramFolder();
  const QString sortExpr = HTMLSortExpression(options.useCustomTitle, !options.useTitle);
  const QString orderBy = HTMLOrderClause(options.sortBySortTitle);
  int max = 0;
  // A file or page that could not be written (told as it happens) makes the
  // whole run a failed one, though it carries on with the rest.
  bool failed = false;
  try {
    // The templates.
    TraceLog(QStringLiteral("Before AddSkinTemplate"), TraceLevel::Info);
    run.AddSkinTemplate(HTMLExportRun::TemplateKind::Profiles, skinName);
    if (options.generateEpisodeHTML) {
      if (options.skinEpisode.isEmpty()) {
        exclamation(tr_("No episode skin given!"), tr_("No Episode Skin"));
        return false;
      }
      if (!skinFileExists(options.skinEpisode)) {
        exclamation(tr_("Episode Skin") + QLatin1Char(' ') + options.skinEpisode + QLatin1Char(' ') +
                        tr_("does not exist!"),
                    tr_("Skin.html missing"));
        return false;
      }
      run.AddSkinTemplate(HTMLExportRun::TemplateKind::Episodes, options.skinEpisode);
    }
    TraceLog(QStringLiteral("After AddSkinTemplate"), TraceLevel::Info);
    for (const HTMLExportOptions::MediumSkin& m : options.media)
      if (!m.skin.isEmpty()) run.AddSkinTemplate(HTMLExportRun::TemplateKind::Medium, m.skin, m.medium);

    // The collection types.
    const QStringList types = options.includedColTypes();
    if (types.isEmpty()) {
      exclamation(tr_("No collection type is ticked for the export!"), tr_("HTML Collection Export"));
      return false;
    }
    QStringList marks;
    DbParams typeParams;
    for (const QString& type : types) {
      marks << QStringLiteral("?");
      typeParams.push_back(type);
    }
    const QString typeClause = QStringLiteral(" IFNULL(p.ColType, '') IN (") + marks.join(QLatin1Char(',')) +
                               QStringLiteral(") ");

    // The folders.
    const double start = secondsSinceMidnight();
    TraceLog(QStringLiteral("Start CreateOfflineHTML at ") + QString::number(qint64(start)), TraceLevel::Enter);
    QStringList folders = {QStringLiteral("Images"), QStringLiteral("Profiles"), QStringLiteral("Covers")};
    if (run.episodePages()) folders << QStringLiteral("Episodes");
    folders << QStringLiteral("common") << QStringLiteral("Headshots") << QStringLiteral("crosslink");
    for (const QString& sub : folders) {
      try {
        CreateFolderPath(folder + sub);
      } catch (const FileError& e) {
        reportFailure(e.message(), {folder + sub});
        return false;
      }
    }

    // The groups (collection types or media), and their pages rendered on
    // workers from here on, while the fixed files are written.
    std::vector<std::pair<QString, QString>> groupList;
    const QString notChild =
        QStringLiteral(" p.ProfileID NOT IN (SELECT b.ChildID FROM BoxSet b INNER JOIN Profiles c ON c.ProfileID = "
                       "b.ChildID) ");
    if (options.useCollectionType) {
      for (const QString& type : types) groupList.emplace_back(type, Translate(type));
    } else {
      Recordset media = CurrentDb().openRecordset(
          QStringLiteral("SELECT DISTINCT IFNULL(p.Medium, '') AS Medium FROM Profiles p WHERE") + typeClause +
              QStringLiteral("AND") + notChild + QStringLiteral("ORDER BY 1"),
          typeParams);
      for (; !media.eof(); media.moveNext())
        groupList.emplace_back(media.text(QStringLiteral("Medium")), media.text(QStringLiteral("Medium")));
    }
    HTMLCollectionLists lists(!options.useCollectionType, groupList, options.sortBySortTitle);

    max = int(CurrentDb()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Profiles p WHERE") + typeClause, typeParams, 0)
                  .toLongLong());

    // The profiles of group n, top-level ones in list order.
    const auto groupRows = [&](int n) {
      const HTMLListGroup& group = lists.groups()[size_t(n)];
      QString sql = QStringLiteral("SELECT ") + sortExpr + QStringLiteral(", p.* FROM Profiles p WHERE") + notChild;
      DbParams params{group.value};
      if (options.useCollectionType) {
        sql += QStringLiteral("AND IFNULL(p.ColType, '') = ? ");
      } else {
        sql += QStringLiteral("AND IFNULL(p.Medium, '') = ? AND") + typeClause;
        params.insert(params.end(), typeParams.begin(), typeParams.end());
      }
      sql += QStringLiteral("ORDER BY ") + orderBy;
      return CurrentDb().openRecordset(sql, params);
    };
    // The people of every page through one read of the cross-link table.
    const CommonNameCache commonNames;
    // The pages rendered on workers, in the order the loop below takes them;
    // the loop writes them (a page no worker rendered is rendered there).
    std::unique_ptr<HTMLPageSource> pageSource;
    if (const int workers = ExportWorkerCount(*CurrentDatabase, max); workers > 0) {
      const QStringList order = HTMLExportPageOrder(
          run, int(lists.groups().size()), groupRows, [&](const QString& id) { return !filter || filter->contains(id); },
          sortExpr, orderBy);
      pageSource = std::make_unique<HTMLPageSource>(
          run, CurrentDatabase->path(), order,
          QStringLiteral("SELECT ") + sortExpr + QStringLiteral(", p.* FROM Profiles p WHERE p.ProfileID = ?"),
          options.coverSource, workers);
      run.setPageSource(pageSource.get());
    }
    // The workers end before the run's state they read goes.
    const auto detach = qScopeGuard([&] {
      run.setPageSource(nullptr);
      pageSource.reset();
    });

    // Cross-link data of an earlier export goes only once the new data is
    // ready to be written: a run stopped before keeps the site's person links.
    const QString crosslinks = folder + QStringLiteral("crosslink/");
    const auto deleteOldCrosslinks = [&] {
      if (QDir(crosslinks).isEmpty(QDir::Files | QDir::Hidden | QDir::System)) return;
      progress().AddInfo(tr_("Delete old Crosslink Files"));
      const QStringList kept = DeleteStaleCrosslinkFiles(crosslinks);
      if (!kept.isEmpty()) {
        reportFailure(tr_("Cannot delete"), kept);
        failed = true;
      }
    };

    // The cross-link data: the titles read here, the files rendered on a
    // thread of their own while the pages are written (when the pages have
    // workers), and written after the pages.
    QHash<QString, QString> crosslinkTitles;
    std::unique_ptr<CrosslinkRenderer> crosslinkRenderer;
    if (options.generateCrosslinks) {
      try {
        crosslinkTitles = CrosslinkTitles(CurrentDb(), [&options](const Recordset& row) {
          return FormatProfileTitle(row, !options.useTitle, options.useCustomTitle, options.appendEdition);
        });
        if (pageSource)
          crosslinkRenderer = std::make_unique<CrosslinkRenderer>(CurrentDatabase->path(), crosslinkTitles);
      } catch (const std::exception& e) {
        reportFailure(FailureDescription(e), {crosslinks});
        return false;
      }
    }

    // The fixed files.
    progress().AddInfo(tr_("Copy General Files"));
    const QStringList notCopied = CopyHTMLFixedFiles(htmlFolder, folder);
    if (!notCopied.isEmpty()) {
      reportFailure(tr_("Cannot write"), notCopied);
      failed = true;
    }

    // The groups and their pages.
    progressRun.setTotal(max);
    progress().SetValue(0);
    setProfileLabel(0, max);
    progress().Pump();

    for (int n = 0; n < int(lists.groups().size()); ++n) {
      if (ProgressAborted) return false;
      lists.beginGroup(n);
      Recordset rs = groupRows(n);
      for (; !rs.eof(); rs.moveNext()) {
        const QString id = rs.text(QStringLiteral("ProfileID"));
        if (filter && !filter->contains(id)) continue;
        try {
          progress().AddInfo(GetProfileTitle(rs, false, false));
          run.CreateHTMLProfile(rs, options.coverSource, false);
          if (ProgressAborted) return false;
          const QString title =
              FormatProfileTitle(rs, !options.useTitle, options.useCustomTitle, options.appendEdition);
          lists.addProfile(id, title, rs.text(QStringLiteral("ColNo")),
                           rs.text(QStringLiteral("RealSort")).toLower(),
                           [&](QString& nested, QString& smallList, QString& panels) {
                             return run.GetBoxsetChildList(nested, id, sortExpr, options.coverSource, orderBy,
                                                           smallList, panels, title);
                           });
        } catch (const std::exception& e) {
          const QString text = FailureDescription(e);
          TraceLog(QStringLiteral("CreateOfflineHTML: ") + text, TraceLevel::Error);
          exclamation(tr_("There has been a problem generating the HTML file for profile") + QLatin1Char(' ') +
                          rs.text(QStringLiteral("Title")) + kCrLf + text,
                      QStringLiteral("CreateOfflineHTML"));
          failed = true;
        }
        if (ProgressAborted) return false;
      }
      lists.endGroup();
    }

    // Profiles the filter left out still count as done.
    if (filter && progress().Value() < max) {
      progress().SetValue(max);
      setProfileLabel(max, max);
      progress().Pump();
    }

    // Cross-links.
    if (options.generateCrosslinks) {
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
        const std::optional<std::vector<CrosslinkFile>> files =
            crosslinkRenderer ? crosslinkRenderer->wait(report)
                              : RenderCrosslinkFiles(CurrentDb(), crosslinkTitles, report);
        if (!files) return false;
        deleteOldCrosslinks();
        WriteCrosslinkData(crosslinks, *files, report);
      } catch (const std::exception& e) {
        reportFailure(FailureDescription(e), {crosslinks});
        return false;
      }
      // The bar tells the pages again.
      progress().SetCaption(tr_("Creating HTML Export..."));
      progress().SetMax(max);
      progress().SetValue(pagesDone);
      setProfileLabel(pagesDone, max);
      progress().Pump();
    } else {
      deleteOldCrosslinks();
    }

    // The lists.
    progress().AddInfo(tr_("Generate list"));
    const QStringList notWritten = lists.write(htmlFolder, folder);
    if (!notWritten.isEmpty()) {
      reportFailure(tr_("Cannot write"), notWritten);
      failed = true;
    }

    // The run's end and its time go to the trace log.
    TraceLog(QStringLiteral("End CreateOfflineHTML"), TraceLevel::Exit);
    TraceLog(QStringLiteral("Elapsed time ") + QString::number(secondsSinceMidnight() - start), TraceLevel::Time);
  } catch (const std::exception& e) {
    reportFailure(FailureDescription(e), {folder});
    return false;
  }
  if (failed) return false;
  progressRun.finish();
  return true;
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
