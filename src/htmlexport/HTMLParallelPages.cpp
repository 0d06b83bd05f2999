/*
 * Renders profile pages on worker threads and hands them to the exporting thread in a fixed order.
 * HTMLExportPageOrder lists the IDs, HTMLPageSource passes them to a ParallelProfileRenderer whose
 * chunks are filled through WorkerPages, and take() returns the pages one by one. Progress lines
 * and episode pages are recorded as events of the page, and ReplayRenderedPage plays them back on
 * the caller's thread. The workers share one const HTMLExportRun, so whatever they call on it must
 * stand concurrent use. Results are matched to IDs by position, so an ID keeps its slot even when
 * nothing was rendered for it.
 */
#include "htmlexport/HTMLParallelPages.h"

#include <algorithm>
#include <memory>

#include "core/Globals.h"
#include "core/ThreadProgress.h"
#include "core/Trace.h"
#include "htmlexport/HTMLExportRun.h"
#include "platform/Db.h"
#include "skins/SkinParser.h"

namespace {

// Keeps the progress lines a worker's rendering reports for its page.
class PageRecorder : public ProgressReporter {
 public:
  // Points into the page being rendered; render() sets it anew for each page before the recorder
  // is put in place.
  std::vector<HTMLPageEvent>* events = nullptr;
  void AddInfo(const QString& text, const QString& key) override {
    events->push_back({HTMLPageEvent::Kind::Info, text, QByteArray(), key, QString(), false});
  }
  void AddSubInfo(const QString& text) override {
    events->push_back({HTMLPageEvent::Kind::SubInfo, text, QByteArray(), QString(), QString(), false});
  }
};

// One worker's rendering: the run's skin options with the episode pages kept
// for the exporting thread instead of written.
class WorkerPages {
 public:
  WorkerPages(const HTMLExportRun& run, QString rowSql, int coverSource)
      : run_(run), options_(run.skinOptions()), rowSql_(std::move(rowSql)), coverSource_(coverSource) {
    // The callback holds this object's address, which is why copying is deleted below: a copy's
    // options would still call into the original.
    options_.writeEpisodePage = [this](const QString& episodeId) { renderEpisode(episodeId); };
  }
  WorkerPages(const WorkerPages&) = delete;
  WorkerPages& operator=(const WorkerPages&) = delete;

  // The page of the profile, or nullopt when its row is no longer there.
  std::optional<HTMLRenderedPage> render(Database& db, const QString& id) {
    HTMLRenderedPage page;
    page.id = id;
    recorder_.events = &page.events;
    ThreadProgressScope reports(&recorder_);
    // A failure is stored in the page instead of leaving the worker, so the events recorded before
    // it survive and the exporting thread can raise it when the page's turn comes.
    try {
      Recordset row = db.openRecordset(rowSql_, {id});
      if (row.eof()) return std::nullopt;
      page.bytes = HTMLExportRun::pageBytes(run_.renderPage(row, coverSource_, false, options_));
      const std::optional<QString> name = HTMLExportRun::pageNameOf(id);
      page.unchanged = name && run_.pageUnchanged(QStringLiteral("Profiles/"), *name, page.bytes);
    } catch (...) {
      page.error = std::current_exception();
    }
    return page;
  }

 private:
  // As HTMLExportRun writes an episode's page, kept as an event of the page
  // being rendered; the exporting thread writes each episode once.
  void renderEpisode(const QString& episodeId) {
    Recordset row = OpenSkinRecord(episodeId, true);
    if (row.eof()) return;
    const QString id = row.text(QStringLiteral("EpisodeID"));
    const QByteArray bytes = HTMLExportRun::pageBytes(run_.renderPage(row, coverSource_, true, options_));
    const std::optional<QString> name = HTMLExportRun::pageNameOf(id);
    if (!name) {
      TraceLog(QStringLiteral("CreateHTMLProfile: no page for the ID \"") + id + QStringLiteral("\""),
               TraceLevel::Error);
      return;
    }
    // Checked after the rendering, so progress lines reported meanwhile stay recorded even when
    // the run takes no episode pages.
    if (!run_.episodePages()) return;
    recorder_.events->push_back({HTMLPageEvent::Kind::Episode, QString(), bytes, episodeId, *name,
                                 run_.pageUnchanged(QStringLiteral("Episodes/"), *name, bytes)});
  }

  const HTMLExportRun& run_;
  SkinExportOptions options_;
  PageRecorder recorder_;
  const QString rowSql_;
  const int coverSource_;
};

}  // namespace

void ReplayRenderedPage(HTMLExportRun& run, const HTMLRenderedPage& page) {
  for (const HTMLPageEvent& e : page.events) {
    switch (e.kind) {
      case HTMLPageEvent::Kind::Info: progress().AddInfo(e.text, e.key); break;
      case HTMLPageEvent::Kind::SubInfo: progress().AddSubInfo(e.text); break;
      case HTMLPageEvent::Kind::Episode:
        // A page that cannot be written is told as the episode list tells it.
        try {
          run.writeRenderedEpisode(e.key, e.pageName, e.bytes, e.unchanged);
        } catch (const std::exception& failure) {
          ReportTagFailure(QStringLiteral("EPISODES"), QStringLiteral("GetTRVEpisodes"), FailureDescription(failure),
                           true);
        }
        break;
    }
  }
  // Raised last, so that everything reported before the failure has been shown and written first.
  if (page.error) std::rethrow_exception(page.error);
}

HTMLPageSource::HTMLPageSource(const HTMLExportRun& run, const QString& databaseFile, const QStringList& ids,
                               QString rowSql, int coverSource, int workers)
    : ids_(ids),
      renderer_(
          databaseFile, ids,
          [&run, rowSql = std::move(rowSql), coverSource](Database&) -> ChunkRenderer {
            // The shared_ptr keeps the returned lambda copyable although WorkerPages is not, and
            // keeps the object alive as long as the lambda.
            auto pages = std::make_shared<WorkerPages>(run, rowSql, coverSource);
            return [pages](Database& db, const QStringList& chunk, RenderedChunk& out) {
              for (const QString& id : chunk) {
                RenderedChunk::Profile p;
                if (std::optional<HTMLRenderedPage> page = pages->render(db, id)) p.extra = std::move(*page);
                // Pushed even when the row was gone: fill() pairs profiles with IDs by index, and
                // a skipped entry would shift the pages after it.
                out.profiles.push_back(std::move(p));
              }
            };
          },
          workers) {
  for (const QString& id : ids_) ++remaining_[id];
}

bool HTMLPageSource::fill() {
  std::optional<RenderedChunk> chunk = renderer_.next();
  if (!chunk) return false;
  // Taken from the chunk size, not from what came back, so a failed chunk still uses up its IDs.
  // With 10 IDs and chunks of 4 the counts are 4, 4 and 2.
  const qsizetype count = std::min<qsizetype>(renderer_.chunkSize(), ids_.size() - filled_);
  if (chunk->error) {
    // A worker that could not start (its connection, say) leaves its pages
    // to the exporting thread.
    try {
      std::rethrow_exception(chunk->error);
    } catch (const std::exception& e) {
      TraceLog(QStringLiteral("CreateOfflineHTML: pages rendered on the exporting thread: ") + FailureDescription(e),
               TraceLevel::Error);
    } catch (...) {
    }
  }
  for (qsizetype i = 0; i < count; ++i) {
    std::optional<HTMLRenderedPage> page;
    if (i < qsizetype(chunk->profiles.size()) && chunk->profiles[size_t(i)].extra.has_value())
      page = std::any_cast<HTMLRenderedPage>(std::move(chunk->profiles[size_t(i)].extra));
    pending_.emplace_back(ids_.at(filled_ + i), std::move(page));
  }
  filled_ += count;
  return true;
}

std::optional<HTMLRenderedPage> HTMLPageSource::take(const QString& id) {
  // Without this test an unknown ID would drain the whole queue in the search for it.
  if (!remaining_.contains(id)) return std::nullopt;
  for (;;) {
    if (pending_.empty() && !fill()) return std::nullopt;
    if (pending_.empty()) continue;
    auto [pageId, page] = std::move(pending_.front());
    pending_.pop_front();
    // Dropped pages are counted down too. For the IDs A, B, A, a second take(A) drops B and
    // returns the last A; take(B) then gives nullopt at once.
    if (--remaining_[pageId] == 0) remaining_.remove(pageId);
    if (pageId == id) return std::move(page);
  }
}

// A box set A with children B and C, where B is itself a box set holding D, gives A, B, D, C. Only
// the groups' own profiles pass through keep, and an ID reached twice is listed twice. The order
// has to match the run's, since take() drops the pages it skips.
QStringList HTMLExportPageOrder(const HTMLExportRun& run, int groups, const std::function<Recordset(int)>& rows,
                                const std::function<bool(const QString&)>& keep, const QString& sortExpr,
                                const QString& orderBy) {
  QStringList order;
  std::function<void(QStringList&)> children = [&](QStringList& path) {
    if (!run.isBoxSet(path.last())) return;
    for (Recordset rs = run.boxSetChildren(path.last(), path, sortExpr, orderBy); !rs.eof(); rs.moveNext()) {
      const QString child = rs.text(QStringLiteral("ProfileID"));
      order << child;
      path.append(child);
      children(path);
      path.removeLast();
    }
  };
  for (int n = 0; n < groups; ++n) {
    for (Recordset rs = rows(n); !rs.eof(); rs.moveNext()) {
      const QString id = rs.text(QStringLiteral("ProfileID"));
      if (!keep(id)) continue;
      order << id;
      QStringList path{id};
      children(path);
    }
  }
  return order;
}
