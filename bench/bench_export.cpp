// The collection exports on a large collection: bench_import's 10,000 titles
// with 60 credits each (600,000 credit rows) and the usual sections,
// imported once into a new database. Measures the DVD Profiler 3.x export
// ("All") against a baseline that stream-writes the same XML from tokens
// held in memory with the same writer and no database, and the StoreIt text
// export, and the DVD Profiler 2.x export against its own baseline: the same
// lines held in memory written by the same line writer.
//
// The exports render their profiles on worker threads ("workers" says how
// many; none under `taskset -c N` with one core): the time is wall time, and
// the exporting thread's own CPU time is what the CPU column shows.
//
// With TRV_BENCH_DIR set the files are written to that folder and kept, so
// the outputs of two builds can be compared byte for byte.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <variant>
#include <vector>

#include "core/Globals.h"
#include "core/XMLEntities.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "export/ParallelExport.h"
#include "export/Profiler2Export.h"
#include "export/Profiler3Export.h"
#include "export/StoreItExport.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "ProfilerCollectionFile.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString folderPath() {
  static const QString kept = qEnvironmentVariable("TRV_BENCH_DIR");
  return kept.isEmpty() ? folder().path() : kept;
}
QString path(const char* name) { return folderPath() + "/" + name; }

ScriptedPrompts& answers() {
  static ScriptedPrompts p;
  return p;
}

void setUp() {
  if (CurrentDatabase) return;
  bench::WriteBenchCollection(path("collection.xml"));
  setPrompts(&answers());
  TempDataFolder = folderPath() + "/tmp/";
  SettingsFile = path("Settings.ini");
  UserDataFolder = folderPath() + "/";
  DecimalSeparator = QStringLiteral(".");
  // A kept folder's database is used again when asked (TRV_BENCH_REUSE=1).
  if (qEnvironmentVariableIntValue("TRV_BENCH_REUSE") && QFileInfo::exists(path("bench.mdb"))) {
    CurrentDatabase = Database::open(path("bench.mdb"));
    LoadCrewMapping();
    return;
  }
  QFile::remove(path("bench.mdb"));
  CurrentDatabase = Database::create(path("bench.mdb"));
  CreateSchema(*CurrentDatabase);
  LoadCrewMapping();
  IsProfiler3Database = false;
  ImportProfilerData(path("collection.xml"));
}

void BM_Profiler3Export(benchmark::State& state) {
  setUp();
  for (auto _ : state)
    if (!ExportProfiler3Database(path("profiler3.xml"), QStringLiteral("All"))) state.SkipWithError("export failed");
  state.counters["profiles"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toLongLong());
  state.counters["credits"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM CastCrew").toLongLong());
  state.counters["file_MB"] = double(QFileInfo(path("profiler3.xml")).size()) / 1e6;
  state.counters["workers"] = ExportWorkerCount(*CurrentDatabase, 10000);
}
BENCHMARK(BM_Profiler3Export)->Unit(benchmark::kSecond)->Iterations(1);

// One token of the document: an element with its attributes, a text, or an end.
struct Start {
  QString name;
  QXmlStreamAttributes attributes;
};
struct Text {
  QString text;
};
struct End {};
using Token = std::variant<Start, Text, End>;

void BM_Profiler3Baseline(benchmark::State& state) {
  setUp();
  if (!QFileInfo::exists(path("profiler3.xml")) &&
      !ExportProfiler3Database(path("profiler3.xml"), QStringLiteral("All"))) {
    state.SkipWithError("export failed");
    return;
  }
  std::vector<Token> tokens;
  {
    QFile f(path("profiler3.xml"));
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&f);
    while (!r.atEnd()) {
      switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
          tokens.push_back(Start{r.name().toString(), r.attributes()});
          break;
        case QXmlStreamReader::Characters:
          if (!r.isWhitespace()) tokens.push_back(Text{r.text().toString()});
          break;
        case QXmlStreamReader::EndElement:
          tokens.push_back(End{});
          break;
        default:
          break;
      }
    }
  }
  for (auto _ : state) {
    QSaveFile out(path("baseline.xml"));
    out.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    for (const Token& t : tokens) {
      if (const auto* s = std::get_if<Start>(&t)) {
        w.writeStartElement(s->name);
        w.writeAttributes(s->attributes);
      } else if (const auto* x = std::get_if<Text>(&t)) {
        w.writeCharacters(x->text);
      } else {
        w.writeEndElement();
      }
    }
    w.writeEndDocument();
    out.commit();
  }
  state.counters["file_MB"] = double(QFileInfo(path("baseline.xml")).size()) / 1e6;
}
BENCHMARK(BM_Profiler3Baseline)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Profiler2Export(benchmark::State& state) {
  setUp();
  for (auto _ : state)
    if (!ExportProfilerDatabase(path("profiler2.xml"), QStringLiteral("All"))) state.SkipWithError("export failed");
  state.counters["file_MB"] = double(QFileInfo(path("profiler2.xml")).size()) / 1e6;
  state.counters["workers"] = ExportWorkerCount(*CurrentDatabase, 10000);
}
BENCHMARK(BM_Profiler2Export)->Unit(benchmark::kSecond)->Iterations(1);

// The 2.x file read back into its lines: an element opened, closed, or one
// line with its value (entities and the references the writer makes decoded). The baseline writes them again
// through the same line writer calls, escaping included.
QString decode2(const QString& value) {
  static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
  QString out;
  qsizetype from = 0;
  for (auto it = reference.globalMatch(value); it.hasNext();) {
    const auto m = it.next();
    const uint cp = m.captured(1).toUInt();
    if (cp < 256) continue;  // the entity table's own
    out += value.mid(from, m.capturedStart() - from);
    const char32_t c = cp;
    out += QString::fromUcs4(&c, 1);
    from = m.capturedEnd();
  }
  out += value.mid(from);
  return XMLDecodeEntities(out);
}

struct Line2 {
  enum Kind { Open, Close, Element } kind;
  int level;
  QString name, value;
};

void BM_Profiler2Baseline(benchmark::State& state) {
  setUp();
  if (!QFileInfo::exists(path("profiler2.xml")) &&
      !ExportProfilerDatabase(path("profiler2.xml"), QStringLiteral("All"))) {
    state.SkipWithError("export failed");
    return;
  }
  std::vector<Line2> lines;
  QStringList head;
  {
    QFile f(path("profiler2.xml"));
    f.open(QIODevice::ReadOnly);
    static const QRegularExpression element(QStringLiteral("^( *)<(\\w+)>(.*)</\\2>$"));
    static const QRegularExpression open(QStringLiteral("^( *)<(\\w+)>$"));
    static const QRegularExpression close(QStringLiteral("^( *)</(\\w+)>$"));
    for (const QByteArray& bytes : f.readAll().split('\n')) {
      const QString l = QString::fromLatin1(bytes.chopped(bytes.endsWith('\r')));
      if (l.isEmpty()) continue;
      if (const auto m = element.match(l); m.hasMatch())
        lines.push_back({Line2::Element, int(m.capturedLength(1) / 2), m.captured(2), decode2(m.captured(3))});
      else if (const auto o = open.match(l); o.hasMatch())
        lines.push_back({Line2::Open, int(o.capturedLength(1) / 2), o.captured(2), QString()});
      else if (const auto c = close.match(l); c.hasMatch())
        lines.push_back({Line2::Close, int(c.capturedLength(1) / 2), c.captured(2), QString()});
      else
        head << l;
    }
  }
  for (auto _ : state) {
    QSaveFile out(path("baseline2.xml"));
    out.open(QIODevice::WriteOnly);
    {
      ProfilerLineWriter w(out);
      for (const QString& l : head) w.line(l);
      for (const Line2& l : lines) {
        if (l.kind == Line2::Open) w.open(l.name, l.level);
        else if (l.kind == Line2::Close) w.close(l.name, l.level);
        else w.WriteXMLElementLine(l.name, l.value, l.level);
      }
    }
    out.commit();
  }
  state.counters["file_MB"] = double(QFileInfo(path("baseline2.xml")).size()) / 1e6;
}
BENCHMARK(BM_Profiler2Baseline)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StoreIt(benchmark::State& state) {
  setUp();
  for (auto _ : state)
    if (!ExportStoreIt(path("storeit.txt"))) state.SkipWithError("export failed");
  state.counters["file_MB"] = double(QFileInfo(path("storeit.txt")).size()) / 1e6;
}
BENCHMARK(BM_StoreIt)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
