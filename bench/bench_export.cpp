// The collection exports on a large collection: bench_import's 10,000 titles
// with 60 credits each (600,000 credit rows) and the usual sections,
// imported once into a new database. Measures the DVD Profiler 3.x export
// ("All") against a baseline that stream-writes the same XML from tokens
// held in memory with the same writer and no database, and the StoreIt text
// export.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <variant>
#include <vector>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "export/Profiler3Export.h"
#include "export/StoreItExport.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "ProfilerCollectionFile.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString path(const char* name) { return folder().path() + "/" + name; }

ScriptedPrompts& answers() {
  static ScriptedPrompts p;
  return p;
}

void setUp() {
  if (CurrentDatabase) return;
  bench::WriteBenchCollection(path("collection.xml"));
  setPrompts(&answers());
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = path("Settings.ini");
  UserDataFolder = folder().path() + "/";
  DecimalSeparator = QStringLiteral(".");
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

void BM_StoreIt(benchmark::State& state) {
  setUp();
  for (auto _ : state)
    if (!ExportStoreIt(path("storeit.txt"))) state.SkipWithError("export failed");
  state.counters["file_MB"] = double(QFileInfo(path("storeit.txt")).size()) / 1e6;
}
BENCHMARK(BM_StoreIt)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CurrentDatabase.reset();
  return 0;
}
