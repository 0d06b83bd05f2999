// A collection file whose one title holds tens of megabytes of text (or a
// comment, CDATA section or processing instruction as large) among ordinary
// titles, one whose elements hold very many attributes, and one whose
// document type declares thousands of attribute defaults: the import's time
// (or the time to refuse the file) grows with the file's size, not with its
// square. Each file is imported into a new database.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

// What the title of megabytes MB in the middle of the file is made of: text,
// or a comment, a CDATA section or a processing instruction of that size
// (each a single piece of markup, which the parser reads whole).
enum class Piece { Text, Comment, CData, Pi };

QString hugePiece(Piece kind, int megabytes) {
  const QString body(qsizetype(megabytes) << 20, QLatin1Char('x'));
  switch (kind) {
    case Piece::Text: return body;
    case Piece::Comment: return QStringLiteral("Title 51<!--") + body + QStringLiteral("-->");
    case Piece::CData: return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
    case Piece::Pi: return QStringLiteral("Title 51<?note ") + body + QStringLiteral("?>");
  }
  return body;
}

// A file of 100 ordinary titles with one of megabytes MB in the middle; a
// comment or processing instruction stands once more before the first title,
// where the reader that decides the file's form reads it.
QString writeFile(Piece kind, int megabytes) {
  const QString path = folder().path() + QStringLiteral("/huge%1-%2.xml").arg(int(kind)).arg(megabytes);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Collection>\r\n");
  if (kind == Piece::Comment || kind == Piece::Pi) {
    QString before = hugePiece(kind, megabytes);
    before.remove(0, 8);  // "Title 51"
    f.write(before.toUtf8() + "\r\n");
  }
  for (int i = 1; i <= 50; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write(dvd(51, hugePiece(kind, megabytes)).toUtf8());
  for (int i = 52; i <= 101; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write("</Collection>\r\n");
  return path;
}

// Answers, temporary files and settings inside the benchmark's folder.
void useBenchFolder() {
  static ScriptedPrompts answers;
  setPrompts(&answers);
  TempDataFolder = folder().path() + "/tmp/";
  SettingsFile = folder().path() + "/Settings.ini";
  UserDataFolder = folder().path() + "/";
}

// A new empty collection at db, opened as the current one.
void emptyCollection(const QString& db) {
  CurrentDatabase.reset();
  QFile::remove(db);
  CurrentDatabase = Database::create(db);
  CreateSchema(*CurrentDatabase);
  LoadCrewMapping();
  IsProfiler3Database = false;
}

// Text, a comment, a CDATA section or a processing instruction of 1, 8 and
// 40 MB: each is imported in a time that grows with its size, not with its
// square, and the markup takes about as long as the same size of text.
void BM_ImportHugeTitle(benchmark::State& state) {
  useBenchFolder();
  const auto kind = Piece(state.range(0));
  const int megabytes = int(state.range(1));
  const QString file = writeFile(kind, megabytes);
  for (auto _ : state) {
    state.PauseTiming();
    emptyCollection(folder().path() + QStringLiteral("/huge%1-%2.mdb").arg(int(kind)).arg(megabytes));
    state.ResumeTiming();
    if (!ImportProfilerData(file)) state.SkipWithError("import failed");
  }
  CurrentDatabase.reset();
}
BENCHMARK(BM_ImportHugeTitle)
    ->ArgNames({"piece", "MB"})
    ->ArgsProduct({{int(Piece::Text), int(Piece::Comment), int(Piece::CData), int(Piece::Pi)}, {1, 8, 40}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A file of 100 ordinary titles with, in the middle, count elements of
// attributes attributes each ("<Genres a0="" a1="" …/>").
QString writeAttributeFile(int count, int attributes) {
  const QString path = folder().path() + QStringLiteral("/attributes%1x%2.xml").arg(count).arg(attributes);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  QByteArray tag = "    <Genres";
  for (int i = 0; i < attributes; ++i) tag += " a" + QByteArray::number(i) + "=\"\"";
  tag += "/>\r\n";
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Collection>\r\n");
  for (int i = 1; i <= 50; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  for (int i = 0; i < count; ++i) {
    QByteArray element = dvd(1000 + i, QStringLiteral("Attributes %1").arg(i)).toUtf8();
    element.insert(element.lastIndexOf("  </DVD>"), tag);
    f.write(element);
  }
  for (int i = 52; i <= 101; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write("</Collection>\r\n");
  return path;
}

// One element of 25,000 / 50,000 / 200,000 attributes (a parser checks each
// against all before it: minutes without a limit) is refused unparsed; 200
// elements of 1,000 attributes each, the most an element may hold, are
// imported. Both grow with the file's size, not with its square.
void BM_ImportManyAttributes(benchmark::State& state) {
  useBenchFolder();
  const int count = int(state.range(0));
  const int attributes = int(state.range(1));
  const QString file = writeAttributeFile(count, attributes);
  const bool refused = attributes > 1000;
  for (auto _ : state) {
    state.PauseTiming();
    emptyCollection(folder().path() + QStringLiteral("/attributes%1x%2.mdb").arg(count).arg(attributes));
    state.ResumeTiming();
    if (ImportProfilerData(file) == refused) state.SkipWithError(refused ? "not refused" : "import failed");
  }
  CurrentDatabase.reset();
}
BENCHMARK(BM_ImportManyAttributes)
    ->Args({1, 25'000})
    ->Args({1, 50'000})
    ->Args({1, 200'000})
    ->Args({200, 1'000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// A file of 160 titles whose document type declares defaults defaults for
// the attributes of "DVD" ("<!ATTLIST DVD a0 CDATA "1" a1 CDATA "1" …>"). A
// parser checks each default against the others and applies them all to every
// element (minutes for 20,000, hours for 200,000); the pre-scan refuses the
// file before the parser sees it, in a time that grows with its size alone.
QString writeDefaultsFile(int defaults) {
  const QString path = folder().path() + QStringLiteral("/defaults%1.xml").arg(defaults);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  QByteArray doctype = "<!DOCTYPE Collection [<!ATTLIST DVD";
  for (int i = 0; i < defaults; ++i) doctype += " a" + QByteArray::number(i) + " CDATA \"1\"";
  doctype += ">]>\r\n";
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + doctype + "<Collection>\r\n");
  for (int i = 1; i <= 160; ++i) f.write(dvd(i, QStringLiteral("Title %1").arg(i)).toUtf8());
  f.write("</Collection>\r\n");
  return path;
}

void BM_RefuseDocumentTypeDefaults(benchmark::State& state) {
  useBenchFolder();
  const int defaults = int(state.range(0));
  const QString file = writeDefaultsFile(defaults);
  for (auto _ : state) {
    state.PauseTiming();
    emptyCollection(folder().path() + QStringLiteral("/defaults%1.mdb").arg(defaults));
    state.ResumeTiming();
    if (ImportProfilerData(file)) state.SkipWithError("not refused");
  }
  state.counters["bytes"] = double(QFileInfo(file).size());
  CurrentDatabase.reset();
}
BENCHMARK(BM_RefuseDocumentTypeDefaults)
    ->Arg(2'000)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Core);
}
