// The collection import of a large DVD Profiler 3.x file: 10,000 titles with
// 60 credits each, first into a new database, then the same file again
// (every profile unchanged), and the file with namespaces declared on its
// root and used in every title (3 declarations, as serializers write them;
// 1,000, the most a file may have in scope; 3, one of them with a name of a
// megabyte); and the file over its stored titles with every title changed,
// plain and with every element prefixed. Reports the peak memory of the
// process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <functional>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "ProfilerCollectionFile.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}
QString collectionPath() { return folder().path() + "/collection.xml"; }
QString databasePath() { return folder().path() + "/bench.mdb"; }

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

ScriptedPrompts& answers() {
  static ScriptedPrompts p;
  return p;
}

void setUp() {
  bench::WriteBenchCollection(collectionPath());
  setPrompts(&answers());
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = folder().path() + "/Settings.ini";
  UserDataFolder = folder().path() + "/";
  if (!CurrentDatabase) {
    QFile::remove(databasePath());
    CurrentDatabase = Database::create(databasePath());
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    IsProfiler3Database = false;
  }
}

// The bare cost of the same work, measured in the same run: one streaming
// pass over the file with one prepared insert per title and per credit into a
// two-table database, committed every 500 titles. The import aims at twice this.
void BM_BaselineParseInsert(benchmark::State& state) {
  setUp();
  qlonglong credits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString path = folder().path() + "/baseline.mdb";
    QFile::remove(path);
    auto db = Database::create(path);
    db->executeChecked("CREATE TABLE Titles (ID TEXT NOT NULL PRIMARY KEY, Title TEXT, Overview TEXT) STRICT");
    db->executeChecked("CREATE TABLE Credits (ProfileID TEXT NOT NULL, Position INTEGER NOT NULL, FirstName TEXT, "
                       "LastName TEXT, Role TEXT, PRIMARY KEY (ProfileID, Position)) STRICT");
    state.ResumeTiming();
    QFile f(collectionPath());
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&f);
    const QString insertTitle = QStringLiteral("INSERT INTO Titles (ID, Title, Overview) VALUES (?, ?, ?)");
    const QString insertCredit =
        QStringLiteral("INSERT INTO Credits (ProfileID, Position, FirstName, LastName, Role) VALUES (?, ?, ?, ?, ?)");
    QString id, title, overview;
    int position = 0, titles = 0, depth = 0;
    db->begin();
    while (!r.atEnd()) {
      if (r.readNext() != QXmlStreamReader::StartElement) {
        if (r.isEndElement() && --depth == 1) {
          db->executeChecked(insertTitle, {id, title, overview});
          if (++titles % 500 == 0) {
            db->commit();
            db->begin();
          }
        }
        continue;
      }
      const auto name = r.name();
      if (++depth == 2) {
        position = 0;
      } else if (depth == 3 && name == QLatin1String("ID")) {
        id = r.readElementText();
        --depth;
      } else if (depth == 3 && name == QLatin1String("Title")) {
        title = r.readElementText();
        --depth;
      } else if (depth == 3 && name == QLatin1String("Overview")) {
        overview = r.readElementText();
        --depth;
      } else if (name == QLatin1String("Actor") || name == QLatin1String("Credit")) {
        const auto a = r.attributes();
        db->executeChecked(insertCredit, {id, ++position, a.value(QLatin1String("FirstName")).toString(),
                                          a.value(QLatin1String("LastName")).toString(),
                                          a.value(name == QLatin1String("Actor") ? QLatin1String("Role")
                                                                                 : QLatin1String("CreditSubtype"))
                                              .toString()});
        ++credits;
      }
    }
    db->commit();
  }
  state.counters["credits"] = double(credits);
}
BENCHMARK(BM_BaselineParseInsert)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportNewDatabase(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase.reset();
    setUp();
    state.ResumeTiming();
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
  }
  state.counters["profiles"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toLongLong());
  state.counters["credits"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM CastCrew").toLongLong());
  state.counters["file_MB"] = double(QFileInfo(collectionPath()).size()) / 1e6;
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportNewDatabase)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportUnchanged(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    if (!ImportProfilerData(collectionPath())) state.SkipWithError("import failed");
  }
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportUnchanged)->Unit(benchmark::kSecond)->Iterations(1);

// The bench file written again as name, each line changed by change; once.
// Written a line at a time, so that the peak memory is the import's.
QString rewrittenPath(const QString& name, const std::function<void(QByteArray& line)>& change) {
  const QString path = folder().path() + QLatin1Char('/') + name;
  if (QFileInfo::exists(path)) return path;
  QFile in(collectionPath());
  in.open(QIODevice::ReadOnly);
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  while (!in.atEnd()) {
    QByteArray line = in.readLine();
    change(line);
    out.write(line);
  }
  return path;
}

// The bench file with namespace declarations on its root: "xsi", "xsd", "x"
// and as many more as make the count, "x" with a name of at least nameLength
// characters. Every title uses "xsi" and "x".
QString rootNamespacesPath(int declarations, int nameLength) {
  QByteArray root = "<Collection xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:x=\"urn:example:bench" +
                    QByteArray(nameLength, 'x') + "\"";
  for (int i = 3; i < declarations; ++i)
    root += " xmlns:n" + QByteArray::number(i) + "=\"urn:example:n" + QByteArray::number(i) + "\"";
  root += '>';
  return rewrittenPath(QStringLiteral("namespaces%1-%2.xml").arg(declarations).arg(nameLength), [&](QByteArray& line) {
    if (line.startsWith("<Collection>")) line.replace("<Collection>", root);
    line.replace("<OriginalTitle/>", "<OriginalTitle xsi:nil=\"true\"/>");
    if (line == "  <DVD>\r\n") line = "  <DVD x:source=\"bench\">\r\n";
  });
}

void BM_ImportNewDatabaseRootNamespaces(benchmark::State& state) {
  setUp();
  const QString path = rootNamespacesPath(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase.reset();
    setUp();
    state.ResumeTiming();
    if (!ImportProfilerData(path)) state.SkipWithError("import failed");
  }
  state.counters["profiles"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toLongLong());
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportNewDatabaseRootNamespaces)
    ->Args({3, 0})
    ->Args({1000, 0})
    ->Args({3, 1 << 20})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The bench file with every title's overview changed (changed) and every
// element named with the prefix "dp" the root declares (prefixed).
QString variantPath(bool prefixed, bool changed) {
  static const QRegularExpression tag("<(/?)([A-Za-z])");
  return rewrittenPath(QStringLiteral("variant-%1-%2.xml").arg(prefixed).arg(changed), [&](QByteArray& line) {
    if (changed) line.replace("<Overview>A long", "<Overview>A changed long");
    if (prefixed && !line.startsWith("<?") && !line.startsWith("<!")) {
      line = QString::fromLatin1(line).replace(tag, "<\\1dp:\\2").toLatin1();
      line.replace("<dp:Collection>", "<dp:Collection xmlns:dp=\"urn:example:dp\">");
    }
  });
}

// A file imported over its own titles stored before, each of them changed
// (so that each is read again from its text and written): the plain file
// (0) and the one with every element prefixed (1).
void BM_ImportEveryTitleChanged(benchmark::State& state) {
  const bool prefixed = state.range(0) != 0;
  setUp();
  const QString before = variantPath(prefixed, false);
  const QString after = variantPath(prefixed, true);
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase.reset();
    setUp();
    if (!ImportProfilerData(before)) state.SkipWithError("first import failed");
    state.counters["stored"] = double(CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles").toLongLong());
    state.counters["first_peak_MB"] = double(peakKb()) / 1024.0;
    state.ResumeTiming();
    if (!ImportProfilerData(after)) state.SkipWithError("import failed");
  }
  state.counters["changed"] = double(
      CurrentDatabase->scalar("SELECT COUNT(*) FROM Profiles WHERE Overview LIKE 'A changed%'").toLongLong());
  state.counters["peak_MB"] = double(peakKb()) / 1024.0;
}
BENCHMARK(BM_ImportEveryTitleChanged)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
