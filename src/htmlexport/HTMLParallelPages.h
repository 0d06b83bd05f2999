#pragma once
// The offline site's profile pages rendered on worker threads with the
// collection exports' machinery (ParallelExport): each worker reads through
// its own read-only connection, renders runs of pages into memory and keeps
// what the rendering reported (progress lines, the episode pages it asked
// for); the exporting thread takes the pages in the run's order, replays
// those reports, writes the pages and keeps the progress window, the stop
// and the failures.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "export/ParallelExport.h"

class HTMLExportRun;

// What the rendering of one page reported, in its order: a progress line
// (AddInfo or AddSubInfo), or an episode page it rendered for the run to write.
struct HTMLPageEvent {
  enum class Kind { Info, SubInfo, Episode };
  Kind kind = Kind::SubInfo;
  QString text;      // the line
  QByteArray bytes;  // the episode page's bytes (HTMLExportRun::pageBytes)
  QString key;       // AddInfo's key; the episode's ID
  QString pageName;  // the episode page's file name
  bool unchanged = false;  // the episode page's file holds the bytes already
};

// One profile page rendered on a worker.
struct HTMLRenderedPage {
  QString id;
  QByteArray bytes;  // the page as its file holds it (HTMLExportRun::pageBytes)
  bool unchanged = false;  // the page's file holds the bytes already
  std::vector<HTMLPageEvent> events;
  std::exception_ptr error;  // the rendering failed (after the events)
};

// Replays what the page's rendering reported on this thread (progress lines,
// episode pages written) and raises its failure, if any.
void ReplayRenderedPage(HTMLExportRun& run, const HTMLRenderedPage& page);

class HTMLPageSource {
 public:
  // ids: the profile pages in the order the run renders them (see
  // HTMLExportPageOrder); rowSql selects one profile's row as the run reads
  // it, with the ID bound. The run must outlive the source.
  HTMLPageSource(const HTMLExportRun& run, const QString& databaseFile, const QStringList& ids, QString rowSql,
                 int coverSource, int workers);
  HTMLPageSource(const HTMLPageSource&) = delete;
  HTMLPageSource& operator=(const HTMLPageSource&) = delete;

  // The page of id when it is among those still to come: the pages before it
  // (which the run passed over, the children of a box set whose own page
  // failed) are dropped. nullopt when it is not among them, or its worker
  // could not render it (the caller renders it itself).
  std::optional<HTMLRenderedPage> take(const QString& id);

 private:
  bool fill();

  const QStringList ids_;
  qsizetype filled_ = 0;  // ids_ handed out by the renderer so far
  QHash<QString, int> remaining_;  // ids still to come, with their counts
  std::deque<std::pair<QString, std::optional<HTMLRenderedPage>>> pending_;
  ParallelProfileRenderer renderer_;
};

// The profile pages of the run in the order it renders them: each group's
// profiles (rows(n) for group n, those passing keep) with, after each, its
// box set's children depth first as HTMLExportRun::GetBoxsetChildList takes
// them.
QStringList HTMLExportPageOrder(const HTMLExportRun& run, int groups, const std::function<Recordset(int)>& rows,
                                const std::function<bool(const QString&)>& keep, const QString& sortExpr,
                                const QString& orderBy);
