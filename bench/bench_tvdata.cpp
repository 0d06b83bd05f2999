// The TV data window on a large collection: the export list of 10,000
// profiles (read, titled, sorted, shown with ticks), a pool list of 5,000
// series parsed against a stored revision, and the import of one series of
// many episodes (each episode finds its stored row by season and number, also
// when the file leaves out half of them and retitles the rest, or gives them
// IDs the collection does not know), of an episode with a cast of thousands,
// and of thousands of episodes with locked titles at one number, each
// imported once more; of an episode whose record holds very many IDs; of a
// collection's own file of many episodes, each with a record of many IDs,
// imported twice; and
// "Delete all TV data" over many episodes whose records it keeps.
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "core/Progress.h"
#include "core/Globals.h"
#include "core/XMLBasic.h"
#include "database/Schema.h"
#include "exchange/ExchangeSupport.h"
#include "tvdata/TVSeriesFile.h"
#include "tvdata/DataPool.h"
#include "tvdata/TVDataController.h"
#include "tvdata/TVDataLists.h"
#include "tvdata/frmUpdateTVData.h"

namespace {
constexpr int kProfiles = 10000;
constexpr int kSeries = 5000;

void makeCollection() {
  if (CurrentDatabase) return;
  CurrentDatabase = Database::openMemory();
  CreateSchema(*CurrentDatabase);
  Transaction t(*CurrentDatabase);
  for (int i = 0; i < kProfiles; ++i)
    CurrentDatabase->execute(
        "INSERT INTO Profiles (ProfileID, Title, SortTitle, OriginalTitle, ProdYear) VALUES (?, ?, ?, ?, ?)",
        {QStringLiteral("Key_%1").arg(100000 + i), QStringLiteral("Film %1 of the collection").arg((i * 7919) % kProfiles),
         QStringLiteral("Film %1").arg((i * 7919) % kProfiles, 5, 10, QChar('0')),
         i % 4 ? QVariant() : QVariant(QStringLiteral("Original %1").arg(i)), 1950 + i % 70});
  t.commit();
}

void BM_ProfileExportList(benchmark::State& state) {
  makeCollection();
  int rows = 0;
  for (auto _ : state) {
    frmUpdateTVData* w = OpenTVDataWindow(TVDataMode::ExportTrovalan);
    if (!w) {
      state.SkipWithError("window not opened");
      break;
    }
    rows = w->listSeries()->topLevelItemCount();
    delete w;
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ProfileExportList)->Unit(benchmark::kMillisecond);

void BM_ParseTVPoolList(benchmark::State& state) {
  QStringList lines{QStringLiteral("Revision: 9000")};
  for (int i = 0; i < kSeries; ++i)
    lines << QStringLiteral("series%1|Series number %1|%2").arg(i).arg(8000 + i % 2000);
  size_t items = 0;
  for (auto _ : state) {
    const PoolList list = ParsePoolList(PoolKind::TV, lines, QStringLiteral("http://pool.test/tv/"), 8999, AppVersion);
    items = list.items.size();
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ParseTVPoolList)->Unit(benchmark::kMillisecond);
// One series element of episodes episodes in one season, each with an
// original title (read whatever the language, where a title is read only
// in the collection's) and a cast member; numbering 1 gives every episode the number "1", 2 none (each still
// arrives as an episode of its own), 0 each its own; ids 1 gives each the ID
// a collection writes for it ("Key_B11", "Key_B11_2" ... when they share the
// number), 2 one of another source that no collection stored ("Other-7"), 0
// none; retitled 1 leaves out every second episode and gives the others a
// new title (each is then known by its cast alone), 2 gives every episode a
// new title (an ID a collection writes then names its row by the cast), 3
// moves every episode one number up under the ID its first number built and
// gives it a new title, 4 the same with another new title; oneCast gives
// every episode the same cast member.
XmlDocument seriesOf(int episodes, int numbering, int ids, int retitled = 0, bool oneCast = false) {
  QString xml = QStringLiteral("<Series><SeriesID>B</SeriesID><OriginalTitle>Bench</OriginalTitle><Seasons><Season>"
                               "<SeasonName>1</SeasonName><Episodes>");
  const bool sameNumber = numbering != 0;
  for (int i = 1; i <= episodes; ++i) {
    if (retitled == 1 && i % 2 == 0) continue;
    const QString first = numbering == 2 ? QString() : QString::number(sameNumber ? 1 : i);
    const QString number =
        numbering == 2 ? QString() : QString::number(sameNumber ? 1 : retitled >= 3 ? i + 1 : i);
    const QString suffix = sameNumber && i > 1 ? QStringLiteral("_%1").arg(i) : QString();
    const QString id = ids == 1   ? QStringLiteral("<EpisodeID>Key_B1") + first + suffix + QStringLiteral("</EpisodeID>")
                       : ids == 2 ? QStringLiteral("<EpisodeID>Other-%1</EpisodeID>").arg(i)
                                  : QString();
    xml += QStringLiteral("<Episode>%1<EpisodeNumber>%2</EpisodeNumber><OriginalTitle>Episode %3%4</OriginalTitle>"
                          "<Cast><CastMember><Name>Actor %5</Name><Role>Role</Role></CastMember></Cast></Episode>")
               .arg(id, number)
               .arg(i)
               .arg(retitled == 4 ? QStringLiteral(" retitled again")
                    : retitled   ? QStringLiteral(" retitled")
                                 : QString(),
                    oneCast ? QStringLiteral("Regular") : QString::number(i));
  }
  xml += QStringLiteral("</Episodes></Season></Seasons></Series>");
  return std::move(*XMLParse(xml));
}

// Arguments: episodes, their numbering (as seriesOf), their IDs (as seriesOf;
// 2 gives them to the second file only, over rows stored without), and how
// the second file retitles them (as seriesOf's retitled; 3 gives both files
// one cast for all: each episode's ID then names another row than the one
// under its number, the cast tells none apart, and each arrives anew; 4 is 3
// and then a third file that retitles them again, each found on the row the
// second file made for its ID). Each round imports the series into a new
// database and then the second file (the same one, unless told) over it.
void BM_ImportTVSeries(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const int numbering = static_cast<int>(state.range(1)), ids = static_cast<int>(state.range(2));
  const int retitled = static_cast<int>(state.range(3));
  const bool oneCast = retitled >= 3;
  const XmlDocument doc = seriesOf(episodes, numbering, ids == 1 ? 1 : 0, 0, oneCast);
  const bool second = retitled != 0 || ids == 2;
  const XmlDocument again =
      second ? seriesOf(episodes, numbering, ids, std::min(retitled, 3), oneCast) : XmlDocument();
  const XmlDocument third = retitled == 4 ? seriesOf(episodes, numbering, ids, 4, oneCast) : XmlDocument();
  qlonglong stored = 0;
  for (auto _ : state) {
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    QString reason;
    if (!ImportTVSeries(*doc.root, false, &reason) ||
        !ImportTVSeries(*(second ? again : doc).root, false, &reason) ||
        (retitled == 4 && !ImportTVSeries(*third.root, false, &reason))) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    stored = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Episodes"), {}, 0).toLongLong();
  }
  CurrentDatabase.reset();
  state.counters["episodes"] = static_cast<double>(stored);
}
BENCHMARK(BM_ImportTVSeries)
    ->Args({10000, 0, 0, 0})
    ->Args({100000, 0, 0, 0})
    ->Args({10000, 0, 1, 0})
    ->Args({100000, 0, 1, 0})
    ->Args({10000, 1, 0, 0})
    ->Args({100000, 1, 0, 0})
    ->Args({10000, 1, 1, 0})
    ->Args({100000, 1, 1, 0})
    ->Args({10000, 1, 0, 1})
    ->Args({100000, 1, 0, 1})
    ->Args({10000, 2, 0, 0})
    ->Args({100000, 2, 0, 0})
    ->Args({10000, 2, 0, 1})
    ->Args({100000, 2, 0, 1})
    ->Args({10000, 1, 2, 0})
    ->Args({100000, 1, 2, 0})
    ->Args({10000, 2, 2, 0})
    ->Args({100000, 2, 2, 0})
    ->Args({10000, 0, 1, 2})
    ->Args({100000, 0, 1, 2})
    ->Args({10000, 1, 1, 2})
    ->Args({100000, 1, 1, 2})
    ->Args({10000, 0, 1, 3})
    ->Args({100000, 0, 1, 3})
    ->Args({10000, 0, 1, 4})
    ->Args({100000, 0, 1, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Ten episodes numbered 1 to 10 without IDs, each with three regulars and a
// guest of its own; the first with castSize names in all (the rest guests of
// its own). grouped puts the first episode's guests in a cast group whose
// caption is their role, written as the program writes them (no role of
// their own).
XmlDocument seriesWithCast(int castSize, bool grouped) {
  QString xml = QStringLiteral("<Series><SeriesID>C</SeriesID><OriginalTitle>Cast</OriginalTitle><Seasons><Season>"
                               "<SeasonName>1</SeasonName><Episodes>");
  auto member = [](const QString& name, const QString& role) {
    return QStringLiteral("<CastMember><Name>") + name + QStringLiteral("</Name>") +
           (role.isNull() ? QString() : QStringLiteral("<Role>") + role + QStringLiteral("</Role>")) +
           QStringLiteral("</CastMember>");
  };
  for (int i = 1; i <= 10; ++i) {
    xml += QStringLiteral("<Episode><EpisodeNumber>%1</EpisodeNumber><OriginalTitle>Episode %1</OriginalTitle><Cast>")
               .arg(i);
    for (const char* regular : {"Regular A", "Regular B", "Regular C"})
      xml += member(QLatin1String(regular), QStringLiteral("Lead"));
    if (i == 1 && grouped) xml += member(QStringLiteral("Guests"), QStringLiteral("[DivGroup]"));
    const int guests = i == 1 ? castSize - 3 : 1;
    const QString role = grouped && i == 1 ? QString() : QStringLiteral("Guest");
    for (int g = 0; g < guests; ++g) xml += member(QStringLiteral("Guest %1-%2").arg(i).arg(g), role);
    xml += QStringLiteral("</Cast></Episode>");
  }
  xml += QStringLiteral("</Episodes></Season></Seasons></Series>");
  return std::move(*XMLParse(xml));
}

// The longest time between two looks at Stop (Pump) while it is installed.
struct LooksAtStop : ProgressReporter {
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  LooksAtStop() {
    clock.start();
    setProgress(this);
  }
  ~LooksAtStop() override { setProgress(nullptr); }
  void Pump() override {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
  }
};
// Imports the series into a new database each iteration and, after what the
// user does between (untimed), times its import once more over it (or that
// of again, where given), with the longest time without a look at Stop. The
// value countSql gives after the last iteration.
qlonglong timeImportAgain(benchmark::State& state, const XmlDocument& doc, const QString& countSql,
                          const std::function<void()>& between = {}, const XmlDocument* again = nullptr) {
  qlonglong count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    QString reason;
    const bool first = ImportTVSeries(*doc.root, false, &reason);
    if (first && between) between();
    state.ResumeTiming();
    LooksAtStop looks;
    if (!first || !ImportTVSeries(*(again ? again : &doc)->root, false, &reason)) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    looks.Pump();
    state.counters["ms_without_a_look_at_Stop"] = static_cast<double>(looks.longest);
    count = CurrentDatabase->scalar(countSql, {}, 0).toLongLong();
  }
  CurrentDatabase.reset();
  return count;
}

// Arguments: the first episode's cast size, and whether its guests stand in
// a group without roles of their own (seriesWithCast). The series is
// imported into a new database, and the time is that of importing it once
// more over it (each episode found by its cast and titles).
void BM_ImportTVSeriesLargeCast(benchmark::State& state) {
  const XmlDocument doc = seriesWithCast(static_cast<int>(state.range(0)), state.range(1) != 0);
  const qlonglong credits = timeImportAgain(state, doc, QStringLiteral("SELECT COUNT(*) FROM TVCastCrew"));
  state.counters["credits"] = static_cast<double>(credits);
}
BENCHMARK(BM_ImportTVSeriesLargeCast)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// episodes episodes at one place (season 1, number 1), all titled "X", the
// i-th with the cast {Actor i, Actor i+1}: no title and no name tells one
// episode, each is alike only with its own row (rule 6a). The series is
// imported into a new database (untimed), then the time is that of a file
// that lists them in reverse order: form 0 as they were, 1 with a guest
// joining every cast (each cast then holds its row's), 2 without IDs over
// rows stored under own IDs the file renamed (each "r-<i>" the first time,
// "s-<i>" the second: alike at its place outweighs an own ID that differs).
XmlDocument alikeAtOnePlace(int episodes, bool reversed, bool guest, const QString& idPrefix) {
  QString xml = QStringLiteral("<Series><SeriesID>A</SeriesID><OriginalTitle>Alike</OriginalTitle><Seasons><Season>"
                               "<SeasonName>1</SeasonName><Episodes>");
  for (int k = 1; k <= episodes; ++k) {
    const int i = reversed ? episodes + 1 - k : k;
    xml += QStringLiteral("<Episode>%1<EpisodeNumber>1</EpisodeNumber><OriginalTitle>X</OriginalTitle><Cast>"
                          "<CastMember><Name>Actor %2</Name></CastMember><CastMember><Name>Actor %3</Name>"
                          "</CastMember>%4</Cast></Episode>")
               .arg(idPrefix.isEmpty() ? QString() : QStringLiteral("<EpisodeID>%1-%2</EpisodeID>").arg(idPrefix).arg(i))
               .arg(i)
               .arg(i + 1)
               .arg(guest ? QStringLiteral("<CastMember><Name>Guest</Name></CastMember>") : QString());
  }
  xml += QStringLiteral("</Episodes></Season></Seasons></Series>");
  return std::move(*XMLParse(xml));
}
void BM_ImportTVSeriesAlikeAtOnePlace(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0)), form = static_cast<int>(state.range(1));
  const XmlDocument first = alikeAtOnePlace(episodes, false, false, form == 2 ? QStringLiteral("r") : QString());
  const XmlDocument reversed = alikeAtOnePlace(episodes, true, form == 1, form == 2 ? QStringLiteral("s") : QString());
  const qlonglong stored =
      timeImportAgain(state, first, QStringLiteral("SELECT COUNT(*) FROM Episodes"), {}, &reversed);
  state.counters["episodes"] = static_cast<double>(stored);
}
BENCHMARK(BM_ImportTVSeriesAlikeAtOnePlace)
    ->Args({10000, 0})
    ->Args({40000, 0})
    ->Args({10000, 1})
    ->Args({40000, 1})
    ->Args({10000, 2})
    ->Args({20000, 2})
    ->Args({40000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Two seasons of perEpisodes episodes each, every one numbered "1", without
// IDs or cast; episode i of each season titled "Chapter i" (in the file's
// language, the collection's), original title as well, so no title is the
// series' only one. The series is imported into a new database, the user
// locks every episode's title, and the time is that of importing it once
// more over it (each found at its season and number by its original title,
// rule 6b).
void BM_ImportTVSeriesLockedAtOneNumber(benchmark::State& state) {
  const int perSeason = static_cast<int>(state.range(0));
  const QString language = LocalLanguage;
  LocalLanguage = QStringLiteral("en-US");
  QString xml = QStringLiteral("<Series><SeriesID>L</SeriesID><LanguageID>en-US</LanguageID><OriginalTitle>Locked"
                               "</OriginalTitle><Seasons>");
  for (int season = 1; season <= 2; ++season) {
    xml += QStringLiteral("<Season><SeasonName>%1</SeasonName><Episodes>").arg(season);
    for (int i = 1; i <= perSeason; ++i)
      xml += QStringLiteral("<Episode><EpisodeNumber>1</EpisodeNumber><Title>Chapter %1</Title>"
                            "<OriginalTitle>Chapter %1</OriginalTitle></Episode>")
                 .arg(i);
    xml += QStringLiteral("</Episodes></Season>");
  }
  xml += QStringLiteral("</Seasons></Series>");
  const XmlDocument doc = std::move(*XMLParse(xml));
  const qlonglong stored = timeImportAgain(state, doc, QStringLiteral("SELECT COUNT(*) FROM Episodes"), [] {
    CurrentDatabase->execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) SELECT EpisodeID, 'Title' FROM "
                                            "Episodes"));
  });
  LocalLanguage = language;
  state.counters["episodes"] = static_cast<double>(stored);
}
BENCHMARK(BM_ImportTVSeriesLockedAtOneNumber)
    ->Arg(4000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The collection's own file of one series whose one episode carries a record
// (what its source said of it) of ids IDs, as a hostile file might; the time
// is that of reading the file (as the TV data window reads it) and importing
// the series into a new database.
void BM_ImportTVSeriesRecordOfManyIds(benchmark::State& state) {
  const int ids = static_cast<int>(state.range(0));
  QByteArray file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TRVTVCollection><Series><SeriesID>Key_R</SeriesID>"
                    "<OriginalTitle>Records</OriginalTitle><Seasons><Season><SeasonName>1</SeasonName><Episodes>"
                    "<Episode><EpisodeID>tt0</EpisodeID><EpisodeNumber>1</EpisodeNumber><OriginalTitle>One"
                    "</OriginalTitle><SourceRecord>";
  file.reserve(ids * 32);
  for (int i = 0; i < ids; ++i) file += "<SourceID>tt" + QByteArray::number(i) + "</SourceID>";
  file += "<SourceSeason>1</SourceSeason><SourceNumber>1</SourceNumber></SourceRecord></Episode></Episodes></Season>"
          "</Seasons></Series></TRVTVCollection>\r\n";
  const QString path = UserDataFolder + QStringLiteral("records.xml");
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
    state.SkipWithError("file not written");
    return;
  }
  out.close();
  qlonglong stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    state.ResumeTiming();
    const LoadedXml loaded = LoadSideFileXml(path);
    QString reason = loaded.reason;
    if (!loaded.doc ||
        !ImportTVSeries(*loaded.doc->root->childElements(QStringLiteral("Series")).front(), false, &reason)) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    stored = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Episodes"), {}, 0).toLongLong();
  }
  CurrentDatabase.reset();
  QFile::remove(path);
  state.counters["episodes"] = static_cast<double>(stored);
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_ImportTVSeriesRecordOfManyIds)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The collection's own file of one series of episodes episodes in seasons of
// 1,000, each under its own ID and carrying a record (what its source said
// of it) of ids IDs: imported into a new database and then once more over it
// (each episode found by its IDs). Timed: both imports, with the longest
// time without a look at Stop over both.
XmlDocument recordedSeries(int episodes, int ids) {
  QString xml = QStringLiteral("<Series><SeriesID>Key_M</SeriesID><OriginalTitle>Many IDs</OriginalTitle><Seasons>");
  for (int i = 0; i < episodes; ++i) {
    const int season = i / 1000 + 1, number = i % 1000 + 1;
    if (number == 1) xml += QStringLiteral("<Season><SeasonName>%1</SeasonName><Episodes>").arg(season);
    xml += QStringLiteral("<Episode><EpisodeID>tt%1</EpisodeID><EpisodeNumber>%2</EpisodeNumber><OriginalTitle>"
                          "Episode %1</OriginalTitle><SourceRecord>")
               .arg(i)
               .arg(number);
    for (int k = 0; k < ids; ++k)
      xml += k == 0 ? QStringLiteral("<SourceID>tt%1</SourceID>").arg(i)
                    : QStringLiteral("<SourceID>Src%1-ID%2</SourceID>").arg(k).arg(i);
    xml += QStringLiteral("<SourceSeason>%1</SourceSeason><SourceNumber>%2</SourceNumber><SourceOriginalTitle>"
                          "Episode %3</SourceOriginalTitle></SourceRecord><Cast><CastMember><Name>Actor %3</Name>"
                          "</CastMember></Cast></Episode>")
               .arg(season)
               .arg(number)
               .arg(i);
    if (number == 1000 || i == episodes - 1) xml += QStringLiteral("</Episodes></Season>");
  }
  xml += QStringLiteral("</Seasons></Series>");
  return std::move(*XMLParse(xml));
}
void BM_ImportTVSeriesRecordedTwice(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0)), ids = static_cast<int>(state.range(1));
  const XmlDocument doc = recordedSeries(episodes, ids);
  qlonglong stored = 0;
  qint64 longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    state.ResumeTiming();
    LooksAtStop looks;
    QString reason;
    if (!ImportTVSeries(*doc.root, false, &reason) || !ImportTVSeries(*doc.root, false, &reason)) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    looks.Pump();
    longest = std::max(longest, looks.longest);
    stored = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Episodes"), {}, 0).toLongLong();
  }
  CurrentDatabase.reset();
  state.counters["episodes"] = static_cast<double>(stored);
  state.counters["ms_without_a_look_at_Stop"] = static_cast<double>(longest);
  // Both imports' episodes per second of the time measured.
  state.counters["episodes_per_s"] =
      benchmark::Counter(2.0 * static_cast<double>(stored), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportTVSeriesRecordedTwice)
    ->Args({10000, 64})
    ->Args({25000, 64})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A series of episodes episodes under built IDs ("Key_B11" ...), then a file
// of as many new episodes (numbers after theirs, a cast apart) each giving a
// stored row's ID as the ID it keeps ("SourceEpisodeID"): each arrives as a
// new row, and whether it may keep that ID is asked once per episode.
void BM_ImportTVSeriesKeepingStoredIds(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  const XmlDocument first = seriesOf(episodes, 0, 1);
  QString xml = QStringLiteral("<Series><SeriesID>B</SeriesID><OriginalTitle>Bench</OriginalTitle><Seasons><Season>"
                               "<SeasonName>1</SeasonName><Episodes>");
  for (int i = 1; i <= episodes; ++i)
    xml += QStringLiteral("<Episode><EpisodeID>Other-%1</EpisodeID><SourceEpisodeID>Key_B1%1</SourceEpisodeID>"
                          "<EpisodeNumber>%2</EpisodeNumber><OriginalTitle>New %1</OriginalTitle><Cast><CastMember>"
                          "<Name>Stranger %1</Name><Role>Role</Role></CastMember></Cast></Episode>")
               .arg(i)
               .arg(episodes + i);
  xml += QStringLiteral("</Episodes></Season></Seasons></Series>");
  const XmlDocument second = std::move(*XMLParse(xml));
  qlonglong stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    QString reason;
    if (!ImportTVSeries(*first.root, false, &reason)) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    state.ResumeTiming();
    if (!ImportTVSeries(*second.root, false, &reason)) {
      state.SkipWithError(reason.toStdString().c_str());
      break;
    }
    stored = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM Episodes"), {}, 0).toLongLong();
  }
  CurrentDatabase.reset();
  state.counters["episodes"] = static_cast<double>(stored);
}
BENCHMARK(BM_ImportTVSeriesKeepingStoredIds)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// "Delete all TV data" over a series of episodes episodes, each with its
// record and a disc and a lock under its ID (so every record stays); the
// series' list of kept records already holds every second one of them (from
// an earlier delete).
void BM_ClearAllTVDataKeepingRecords(benchmark::State& state) {
  const int episodes = static_cast<int>(state.range(0));
  qlonglong kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentDatabase = Database::openMemory();
    CreateSchema(*CurrentDatabase);
    {
      Transaction t(*CurrentDatabase);
      QHash<QString, QStringList> earlier;
      for (int i = 0; i < episodes; ++i) {
        const QString series = QStringLiteral("Key_S");
        const QString id = QStringLiteral("tt%1").arg(i);
        CurrentDatabase->execute(QStringLiteral("INSERT INTO Episodes (EpisodeID, SeriesID, Season, EpisodeNo) "
                                                "VALUES (?, ?, '1', ?)"),
                                 {id, series, QString::number(i)});
        CurrentDatabase->execute(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, "
                                                "'SourceRecord', ?)"),
                                 {id, QStringLiteral("{\"series\":\"%1\",\"ids\":[\"%2\"],\"season\":\"1\","
                                                     "\"number\":\"%3\",\"title\":\"Episode %3\"}")
                                          .arg(series, id)
                                          .arg(i)});
        CurrentDatabase->execute(QStringLiteral("INSERT INTO Profile2Episodes (ProfileID, EpisodeID) VALUES (?, ?)"),
                                 {QStringLiteral("Disc %1").arg(i), id});
        CurrentDatabase->execute(QStringLiteral("INSERT INTO Locks (ProfileID, LockName) VALUES (?, 'Title')"), {id});
        if (i % 2 == 0) earlier[series] << QStringLiteral("\"") + id + QStringLiteral("\"");
      }
      for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        CurrentDatabase->execute(QStringLiteral("INSERT INTO MetaInfo (ProfileID, InfoName, InfoValue) VALUES (?, "
                                                "'LeftEpisodeRecords', ?)"),
                                 {it.key(), QStringLiteral("[") + it.value().join(u',') + QStringLiteral("]")});
      t.commit();
    }
    state.ResumeTiming();
    ClearAllTVData();
    kept = CurrentDatabase->scalar(QStringLiteral("SELECT COUNT(*) FROM MetaInfo WHERE InfoName = 'SourceRecord'"), {},
                                   0)
               .toLongLong();
  }
  CurrentDatabase.reset();
  state.counters["records"] = static_cast<double>(kept);
}
BENCHMARK(BM_ClearAllTVDataKeepingRecords)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir home;
  UserDataFolder = home.path() + "/";
  TempDataFolder = UserDataFolder + "tmp/";
  SettingsFile = UserDataFolder + "Settings.ini";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  CurrentDatabase.reset();
  return 0;
}
