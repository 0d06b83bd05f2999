// Text routines on the hot paths of the imports and exports: entity encoding,
// the profile digest, "ANSI" decoding and single settings reads.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/CMD5.h"
#include "core/Globals.h"
#include "core/INIFile.h"
#include "core/UniFunctions.h"
#include "core/XMLBasic.h"
#include "core/XMLEntities.h"

namespace {

// About the size of one profile's XML in a collection file.
QString profileText(bool wide) {
  QString t;
  for (int i = 0; i < 200; ++i) {
    t += QStringLiteral("<Actor FirstName=\"Am\u00e9lie\" LastName=\"Poulain & Co\" Role=\"'Lead' <star>\"/>\r\n");
    if (wide) t += QStringLiteral("<Note>\u0141\u00f3d\u017a \u20ac</Note>\r\n");
  }
  return t;
}

void BM_XMLEncode(benchmark::State& state) {
  const QString text = profileText(false);
  for (auto _ : state) benchmark::DoNotOptimize(XMLEncode(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_XMLEncode);

void BM_XMLDecodeEntities(benchmark::State& state) {
  const QString text = XMLEncode(profileText(false));
  for (auto _ : state) benchmark::DoNotOptimize(XMLDecodeEntities(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_XMLDecodeEntities);

void BM_ProfileDigest(benchmark::State& state) {
  const QString text = profileText(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ProfileDigest(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ProfileDigest)->Arg(0)->Arg(1);

void BM_AnsiBytesToString(benchmark::State& state) {
  QByteArray bytes = StringToUTF8(profileText(true));
  bytes.append("\xE9\x80 Windows-1252 tail");
  for (auto _ : state) benchmark::DoNotOptimize(AnsiBytesToString(bytes));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_AnsiBytesToString);

void BM_GetINIString(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/Settings.ini";
  DebugLevel = 0;
  for (int s = 0; s < 20; ++s)
    for (int k = 0; k < 10; ++k)
      WriteINIString(QStringLiteral("Section%1").arg(s), QStringLiteral("Key%1").arg(k), QStringLiteral("value"), file);
  for (auto _ : state)
    benchmark::DoNotOptimize(GetINIString(QStringLiteral("Section19"), QStringLiteral("Key9"), QString(), file));
}
BENCHMARK(BM_GetINIString);

// A text broken into pieces by comments (as a hostile file may break it):
// the pieces join into one text node as they are read.
void BM_XMLParseTextBrokenByComments(benchmark::State& state) {
  QByteArray bytes = "<a>";
  for (int64_t i = 0; i < state.range(0); ++i) bytes += "xy<!---->";
  bytes += "</a>";
  for (auto _ : state) benchmark::DoNotOptimize(XMLParseBytes(bytes));
  state.counters["pieces"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_XMLParseTextBrokenByComments)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
