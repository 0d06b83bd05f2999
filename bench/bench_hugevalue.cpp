// A collection file whose one title holds tens of megabytes of text among
// ordinary titles: the import's time grows with the value's size, not with
// its square. Each size is imported into a new database.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "import/ImportExport.h"
#include "platform/Prompts.h"
#include "BenchMain.h"

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString dvd(int id, const QString& title) {
  return QStringLiteral("  <DVD>\r\n    <ID>%1</ID>\r\n    <MediaTypes><DVD>True</DVD></MediaTypes>\r\n"
                        "    <UPC>012236115007</UPC>\r\n    <Title>%2</Title>\r\n  </DVD>\r\n")
      .arg(id)
      .arg(title);
}

// A file of 100 ordinary titles with one of megabytes MB in the middle.
QString writeFile(int megabytes) {
  const QString path = folder().path() + QStringLiteral("/huge%1.xml").arg(megabytes);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Collection>\r\n");
  for (int i = 1; i <= 50; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write(dvd(51, QString(qsizetype(megabytes) << 20, QLatin1Char('x'))).toUtf8());
  for (int i = 52; i <= 101; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write("</Collection>\r\n");
  return path;
}

void BM_ImportHugeTitle(benchmark::State& state) {
  static ScriptedPrompts answers;
  setPrompts(&answers);
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = folder().path() + "/Settings.ini";
  UserDataFolder = folder().path() + "/";
  const int megabytes = int(state.range(0));
  const QString file = writeFile(megabytes);
  for (auto _ : state) {
    state.PauseTiming();
    const QString db = folder().path() + QStringLiteral("/huge%1.mdb").arg(megabytes);
    CurrentDatabase.reset();
    QFile::remove(db);
    CurrentDatabase = Database::create(db);
    CreateSchema(*CurrentDatabase);
    LoadCrewMapping();
    IsProfiler3Database = false;
    state.ResumeTiming();
    if (!ImportProfilerData(file)) state.SkipWithError("import failed");
  }
  CurrentDatabase.reset();
}
BENCHMARK(BM_ImportHugeTitle)->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
