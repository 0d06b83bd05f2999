// The collection import of bench_import's 10,000 titles into a new database,
// once without and once with the audit trail on (a fresh Subversion working
// copy made with svnadmin in a temporary folder). With the audit trail the
// import writes one audit file per profile and runs two svn processes at its
// end, an add and a commit of the database folder; their times are reported
// apart from the import up to its final commit.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/AuditHooks.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "export/SVNAuditTrace.h"
#include "import/ImportExport.h"
#include "platform/Process.h"
#include "platform/Prompts.h"
#include "ProfilerCollectionFile.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString collectionPath() { return folder().path() + "/collection.xml"; }

ScriptedPrompts& answers() {
  static ScriptedPrompts p;
  return p;
}

// The seconds each svn subcommand took, and how many ran.
struct SvnTimes {
  QMap<QString, double> seconds;
  int processes = 0;
};
SvnTimes& svnTimes() {
  static SvnTimes t;
  return t;
}

void newDatabase(const QString& name) {
  bench::WriteBenchCollection(collectionPath());
  setPrompts(&answers());
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = folder().path() + "/Settings.ini";
  UserDataFolder = folder().path() + "/";
  CurrentDatabase.reset();
  const QString path = folder().path() + "/" + name + ".mdb";
  QFile::remove(path);
  CurrentDatabase = Database::create(path);
  CreateSchema(*CurrentDatabase);
  LoadCrewMapping();
  IsProfiler3Database = false;
  DatabaseName = name;
}

void BM_ImportWithoutAudit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SVNAuditEnabled = false;
    newDatabase("plain");
    state.ResumeTiming();
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportWithoutAudit)->Unit(benchmark::kSecond)->Iterations(1);

// The repository's newest revision number (-1 when svnlook fails).
int youngestRevision(const QString& repo) {
  ProcessOptions o;
  o.captureOutput = true;
  o.pumpEvents = false;
  const ProcessResult r = RunAndWait("svnlook", {"youngest", "--", repo}, o);
  return r.succeeded() ? r.output.trimmed().toInt() : -1;
}

// The import's own time (up to its final commit) is import_s: the wall time
// without the two svn processes, which svn_*_s report; revisions counts the
// repository's new revisions (one for the whole import).
void BM_ImportWithAudit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString repo = folder().path() + "/repo", wc = folder().path() + "/wc";
    ProcessOptions o;
    o.captureOutput = true;
    o.pumpEvents = false;
    if (!RunAndWait("svnadmin", {"create", "--", repo}, o).succeeded() ||
        !RunAndWait("svn", {"checkout", "--non-interactive", "file://" + repo, wc}, o).succeeded()) {
      state.SkipWithError("svnadmin or svn checkout failed");
      return;
    }
    newDatabase("audited");
    SVNExePath.clear();
    SVNAuditPath = wc;
    SVNAuditEnabled = true;
    AddDatabaseAuditFolder();
    svnTimes() = {};
    const int before = youngestRevision(repo);
    QElapsedTimer timer;
    timer.start();
    state.ResumeTiming();
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
    state.PauseTiming();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const SvnTimes& t = svnTimes();
    state.counters["import_s"] = seconds - t.seconds.value("add") - t.seconds.value("commit");
    state.counters["revisions"] = youngestRevision(repo) - before;
    int files = 0;
    for (QDirIterator it(wc + "/audited", {"*.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
      ++files;
    state.counters["audit_files"] = files;
    state.ResumeTiming();
  }
  const SvnTimes& t = svnTimes();
  state.counters["svn_processes"] = t.processes;
  state.counters["svn_add_s"] = t.seconds.value("add");
  state.counters["svn_commit_s"] = t.seconds.value("commit");
  state.counters["svn_total_s"] = t.seconds.value("add") + t.seconds.value("commit");
}
BENCHMARK(BM_ImportWithAudit)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  InstallSVNAuditTrace();
  SetSvnRunner([](const QString& program, const QStringList& arguments, const ProcessOptions& options) {
    QElapsedTimer timer;
    timer.start();
    const ProcessResult r = RunAndWait(program, arguments, options);
    svnTimes().seconds[arguments.value(0)] += timer.elapsed() / 1000.0;
    ++svnTimes().processes;
    return r;
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CurrentDatabase.reset();
  return 0;
}
