#pragma once
// The profiles of a whole-collection export rendered on worker threads. Each
// worker opens its own read-only connection to the database file and turns
// runs of profiles into the bytes the sequential export would write for
// them; the exporting thread takes the runs in order, writes the bytes, and
// keeps the progress window, the stop and the errors as before.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <any>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Db.h"

// One rendered run of profiles: its bytes, and for each profile where its
// bytes end and its title (for the progress window). A worker's error stops
// the run at the profile it happened on: the profiles before it are there,
// the error is raised again when the exporting thread reaches it.
struct RenderedChunk {
  QByteArray bytes;
  struct Profile {
    qsizetype end = 0;
    QString title;
    // What a format hands back besides the bytes, read by its own loop (the
    // offline site's page with what its rendering reported).
    std::any extra;
  };
  std::vector<Profile> profiles;
  std::exception_ptr error;
};

// Renders one run (the IDs in export order) with a worker's connection into
// the chunk. Made once on each worker, on its thread.
using ChunkRenderer = std::function<void(Database& db, const QStringList& ids, RenderedChunk& out)>;
using ChunkRendererFactory = std::function<ChunkRenderer(Database& db)>;

// How many workers an export of `profiles` rows from db uses: none (render
// on the exporting thread) for a database without a file, with an open
// transaction (its rows are not yet visible to other connections), or for a
// run too small to share, or on one core. Otherwise one per core, at most four.
int ExportWorkerCount(const Database& db, int profiles);
// For tests: the workers and the run length to use (0: the computed ones).
inline int ExportWorkersOverride = 0;
inline int ExportChunkOverride = 0;

class ParallelProfileRenderer {
 public:
  ParallelProfileRenderer(const QString& databaseFile, QStringList ids, ChunkRendererFactory factory, int workers);
  ~ParallelProfileRenderer();
  ParallelProfileRenderer(const ParallelProfileRenderer&) = delete;
  ParallelProfileRenderer& operator=(const ParallelProfileRenderer&) = delete;

  // The next run in export order, waiting for it; nullopt after the last.
  std::optional<RenderedChunk> next();
  // Ends the workers after the runs they are rendering (also done on destruction).
  void stop();
  // The IDs of each run (the last may have fewer).
  int chunkSize() const { return chunkSize_; }

 private:
  void work();

  const QString file_;
  const QStringList ids_;
  const ChunkRendererFactory factory_;
  int chunkSize_ = 32;
  int chunks_ = 0;
  int workerCount_ = 1;
  std::mutex lock_;
  std::condition_variable changed_;
  int claimed_ = 0;   // runs handed to workers
  int taken_ = 0;     // runs the exporting thread took
  bool stopping_ = false;
  std::map<int, RenderedChunk> done_;
  std::vector<std::thread> workers_;
};

// The profile rows of ids, each read with "SELECT * FROM Profiles WHERE
// ProfileID = ?" from db; an ID no longer there is skipped.
void ForEachProfileRow(Database& db, const QStringList& ids, const std::function<void(const Recordset&)>& row);

// Renders each profile row of ids with write, which adds its bytes to bytes;
// out receives them from `from` on, with each profile's end and title. An
// error ends the run at the last whole profile and is kept in out.
void RenderProfiles(Database& db, const QStringList& ids, RenderedChunk& out, const QByteArray& bytes, qsizetype from,
                    const std::function<void(const Recordset&)>& write);

// An XML run: a writer set up as the export's document writer and placed
// inside the root element, so each profile's bytes are those the document
// writer would write for it after another profile.
void RenderXmlChunk(Database& db, const QStringList& ids, RenderedChunk& out,
                    const std::function<void(QXmlStreamWriter&, const Recordset&)>& writeRow);
// Writes the runs in order, profile by profile: its title named in the
// progress window, its bytes given to write, the run's item done. True when
// the user stopped the run; a worker's error is raised where its profile
// comes.
bool WriteRenderedRuns(ParallelProfileRenderer& renderer, class ExportRun& run,
                       const std::function<void(QByteArrayView)>& write);
// The IDs of the profiles the query selects, in its order (its first column).
QStringList ProfileIdsOf(Database& db, const QString& sql, const DbParams& params);
