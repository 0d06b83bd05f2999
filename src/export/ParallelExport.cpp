/*
 * Renders a collection's profiles on several threads while the exporting thread alone writes them
 * out in order. Workers claim run indexes from a shared counter, fill a RenderedChunk through
 * their own connection and put it into a map keyed by index; next() hands the runs out strictly by
 * index. One mutex guards the counters, the stop flag and that map, and one condition variable
 * wakes both sides. Errors travel inside the chunk, so WriteRenderedRuns raises them on the
 * exporting thread at their place in the order.
 */
#include "export/ParallelExport.h"

#include <QBuffer>
#include <QThread>
#include <algorithm>
#include <system_error>

#include "core/Globals.h"
#include "core/Progress.h"
#include "export/ExportRun.h"

namespace {
constexpr int kChunkProfiles = 32;
constexpr int kMaxWorkers = 4;
// How many runs the workers may have ready before the exporting thread takes them.
constexpr int kRunsAheadPerWorker = 4;
}  // namespace

int ExportWorkerCount(const Database& db, int profiles) {
  if (db.path().isEmpty() || db.inTransaction()) return 0;
  // The override skips the size and core checks below, not the test above, which holds for tests
  // too.
  if (ExportWorkersOverride > 0) return ExportWorkersOverride;
  if (profiles < 2 * kChunkProfiles) return 0;
  const int cores = QThread::idealThreadCount();  // the cores this process may use
  // The exporting thread mostly waits for the workers: one for each core.
  return cores < 2 ? 0 : std::min(cores, kMaxWorkers);
}

ParallelProfileRenderer::ParallelProfileRenderer(const QString& databaseFile, QStringList ids,
                                                 ChunkRendererFactory factory, int workers)
    : file_(databaseFile), ids_(std::move(ids)), factory_(std::move(factory)) {
  if (ExportChunkOverride > 0) chunkSize_ = ExportChunkOverride;
  else chunkSize_ = kChunkProfiles;
  // Rounds up so that a short last run counts: 65 IDs in runs of 32 give (65 + 31) / 32 = 3 runs,
  // and no IDs give none.
  chunks_ = int((ids_.size() + chunkSize_ - 1) / chunkSize_);
  workerCount_ = std::max(1, workers);
  // A worker runs as soon as it is made, so every field work() reads must be set before this loop.
  for (int i = 0; i < workerCount_; ++i) {
    // A thread the system refuses leaves the run to those that started.
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error& e) {
      if (workers_.empty())
        throw DbError(QStringLiteral("The export could not start its threads: ") + QString::fromLocal8Bit(e.what()));
      break;
    }
  }
}

ParallelProfileRenderer::~ParallelProfileRenderer() { stop(); }

void ParallelProfileRenderer::stop() {
  {
    // Setting the flag under the lock keeps a worker that has just tested it from falling asleep
    // after the notification.
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

std::optional<RenderedChunk> ParallelProfileRenderer::next() {
  std::unique_lock<std::mutex> guard(lock_);
  if (taken_ >= chunks_) return std::nullopt;
  // Later runs may be ready already, but only the one at taken_ will do, which keeps the export
  // order. After stop() that run may never come.
  changed_.wait(guard, [this] { return done_.count(taken_) > 0; });
  auto it = done_.find(taken_);
  RenderedChunk chunk = std::move(it->second);
  done_.erase(it);
  ++taken_;
  guard.unlock();
  changed_.notify_all();
  return chunk;
}

void ParallelProfileRenderer::work() {
  std::unique_ptr<Database> db;
  ChunkRenderer render;
  std::exception_ptr openError;
  try {
    db = Database::openReader(file_);
    ThreadDatabase = db.get();
    render = factory_(*db);
  } catch (...) {
    // Kept rather than thrown: leaving the thread function with an exception would end the
    // program, and each run this worker claims carries the error to next().
    openError = std::current_exception();
  }
  const int ahead = kRunsAheadPerWorker * workerCount_;
  for (;;) {
    int index = 0;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // Bounds the memory held in finished runs: with 4 workers at most 16 runs are claimed and
      // not yet taken.
      changed_.wait(guard, [&] { return stopping_ || claimed_ >= chunks_ || claimed_ - taken_ < ahead; });
      if (stopping_ || claimed_ >= chunks_) break;
      index = claimed_++;
    }
    RenderedChunk chunk;
    if (openError) {
      chunk.error = openError;
    } else {
      const QStringList ids = ids_.mid(qsizetype(index) * chunkSize_, chunkSize_);
      try {
        render(*db, ids, chunk);
      } catch (...) {
        chunk.error = std::current_exception();
      }
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      done_.emplace(index, std::move(chunk));
    }
    changed_.notify_all();
  }
  render = nullptr;  // before its connection goes
  ThreadDatabase = nullptr;
}

void ForEachProfileRow(Database& db, const QStringList& ids, const std::function<void(const Recordset&)>& row) {
  for (const QString& id : ids) {
    const Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Profiles WHERE ProfileID = ?"), {id});
    if (!rs.eof()) row(rs);
  }
}

void RenderProfiles(Database& db, const QStringList& ids, RenderedChunk& out, const QByteArray& bytes, qsizetype from,
                    const std::function<void(const Recordset&)>& write) {
  try {
    ForEachProfileRow(db, ids, [&](const Recordset& rs) {
      const QString title = rs.text(QStringLiteral("Title"));
      write(rs);
      out.profiles.push_back({bytes.size() - from, title, {}});
    });
  } catch (...) {
    out.error = std::current_exception();
  }
  // A profile that failed half-way leaves nothing.
  out.bytes = bytes.mid(from, out.profiles.empty() ? 0 : out.profiles.back().end);
}

void RenderXmlChunk(Database& db, const QStringList& ids, RenderedChunk& out,
                    const std::function<void(QXmlStreamWriter&, const Recordset&)>& writeRow) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter w(&buffer);
  SetUpDocumentWriter(w);
  // Inside a root, after a closed element: where the document writer is
  // after a profile. Only what follows is kept.
  w.writeStartElement(QStringLiteral("_"));
  w.writeStartElement(QStringLiteral("_"));
  w.writeEndElement();
  RenderProfiles(db, ids, out, bytes, bytes.size(), [&](const Recordset& rs) { writeRow(w, rs); });
}

bool WriteRenderedRuns(ParallelProfileRenderer& renderer, ExportRun& run,
                       const std::function<void(QByteArrayView)>& write) {
  while (std::optional<RenderedChunk> chunk = renderer.next()) {
    qsizetype at = 0;
    for (const RenderedChunk::Profile& p : chunk->profiles) {
      progress().AddInfo(p.title, QString());
      // Ends count from the start of the run: with ends 500 and 1200 the second profile is the 700
      // bytes from 500 on.
      write(QByteArrayView(chunk->bytes).sliced(at, p.end - at));
      at = p.end;
      if (run.itemDone()) return true;
    }
    if (chunk->error) std::rethrow_exception(chunk->error);
  }
  return false;
}

QStringList ProfileIdsOf(Database& db, const QString& sql, const DbParams& params) {
  QStringList ids;
  for (Recordset rs = db.openRecordset(sql, params); !rs.eof(); rs.moveNext()) ids << rs.value(0).toString();
  return ids;
}
