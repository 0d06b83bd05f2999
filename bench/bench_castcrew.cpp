// Credits shown or exported look their people up in the cross-link table one
// by one: the common-name lookup on a large Alias table, one cast document of a
// long list, and the serialiser and parser of such a document.
#include <benchmark/benchmark.h>

#include "core/Globals.h"
#include "core/Name.h"
#include "core/XMLBasic.h"
#include "database/CastCrewXML.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"

namespace {

// A database with 200,000 cross-links, made once.
void openAliasDatabase() {
  if (CurrentDatabase) return;
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  LoadCrewMapping();
  Transaction t(*CurrentDatabase);
  for (int i = 0; i < 200000; ++i)
    CurrentDatabase->execute("INSERT INTO Alias (AliasName, CommonName, BirthYear, Comment) VALUES (?, ?, ?, '')",
                             {QStringLiteral("Alias %1").arg(i), QStringLiteral("Person %1").arg(i / 4), 1900 + i % 100});
  t.commit();
}

std::vector<CreditRecord> longCast() {
  std::vector<CreditRecord> rows;
  for (int i = 0; i < 300; ++i)
    rows.push_back({QStringLiteral("Alias %1").arg(i * 97), QStringLiteral("Role %1").arg(i),
                    QString::number(1900 + (i * 97) % 100), i % 7 == 0, i % 11 == 0, false, false});
  return rows;
}

void BM_GetCommonName(benchmark::State& state) {
  openAliasDatabase();
  int i = 0;
  for (auto _ : state) {
    const int n = (i++ * 7919) % 200000;
    benchmark::DoNotOptimize(GetCommonName(QStringLiteral("Alias %1").arg(n), state.range(0) ? 1900 + n % 100 : 0));
  }
}
BENCHMARK(BM_GetCommonName)->Arg(0)->Arg(1);

void BM_CastDocument(benchmark::State& state) {
  openAliasDatabase();
  IsProfiler3Database = state.range(0) != 0;
  const auto rows = longCast();
  for (auto _ : state) benchmark::DoNotOptimize(GetCastXML(rows, QStringLiteral("Title"), false));
  state.SetItemsProcessed(state.iterations() * int64_t(rows.size()));
  IsProfiler3Database = false;
}
BENCHMARK(BM_CastDocument)->Arg(0)->Arg(1);

void BM_ParseCastDocument(benchmark::State& state) {
  openAliasDatabase();
  IsProfiler3Database = true;
  const QString xml = GetCastXML(longCast(), QStringLiteral("Title"), false);
  IsProfiler3Database = false;
  for (auto _ : state) benchmark::DoNotOptimize(XMLParse(xml));
  state.SetBytesProcessed(state.iterations() * xml.size() * 2);
}
BENCHMARK(BM_ParseCastDocument);

}  // namespace

BENCHMARK_MAIN();
