// One profile rendered through a skin that uses every tag, in program mode
// without a browser: a profile of 300 credits (dividers, aliases, headshots),
// awards, events and discs, in a generated collection of 10,000 profiles,
// 500,000 credit rows and 20,000 cross-links. Both script blocks carry the
// cast and crew; CAST and CREW show common names and headshots.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "database/CrewMapping.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "skins/SkinDispatch.h"
#include "skins/SkinParser.h"
#include "BenchMain.h"

namespace {

// Null until build() has run; build() uses it as its mark that everything is in place.
QTemporaryDir* scratch = nullptr;
QString skin;

// Sets up the global folders, the database and the skin's text that the rendering reads. The early
// return matters for more than time: the skin is built by appending, so a second run would double
// it.
void build() {
  if (scratch) return;
  scratch = new QTemporaryDir;
  const QString root = scratch->path() + "/";
  UserDataFolder = root;
  TempDataFolder = root + "temp/";
  CoverFolder = root + "covers/";
  HeadshotFolder = root + "headshots/";
  // The headshot files are written further down, and opening a file for writing does not create
  // its folder.
  for (const QString& f : {TempDataFolder, CoverFolder, HeadshotFolder}) QDir().mkpath(f);
  CurrentDatabase = Database::openMemory();
  Database& db = *CurrentDatabase;
  CreateSchema(db);
  LoadCrewMapping();
  HighlightHeadshots = true;
  const QStringList roles = {"Director", "Writer", "Producer", "Composer", "Editor", "Grip", "Key Grip"};
  Transaction t(db);
  for (int p = 0; p < 10000; ++p)
    db.execute("INSERT INTO Profiles (ProfileID, Title, OriginalTitle, SortTitle, ProdYear, Medium) VALUES (?, ?, ?, ?, ?, 'DVD')",
               {QStringLiteral("Key_%1").arg(p), QStringLiteral("Title %1").arg(p), QStringLiteral("Original %1").arg(p),
                QStringLiteral("Title %1").arg(p), 1950 + p % 70});
  // Alias a belongs to Person a * 3, born in 1900 + a % 100. The credits and the headshot file
  // names below repeat this arithmetic, so the three places must change together.
  for (int a = 0; a < 20000; ++a)
    db.execute("INSERT INTO Alias (AliasName, CommonName, BirthYear) VALUES (?, ?, ?)",
               {QStringLiteral("Alias %1").arg(a), QStringLiteral("Person %1").arg(a * 3), 1900 + a % 100});
  // Profile Key_0 is the one rendered: 180 cast and 120 crew rows.
  for (int i = 0; i < 300; ++i) {
    const bool cast = i < 180;
    // Positions start again for the crew: row 179 is cast position 179, row 180 is crew position
    // 0. Both are stored one higher.
    const int pos = cast ? i : i - 180;
    QString name, role;
    int year = 0;
    // Every 25th position is a divider: 0, 50, 100 and 150 open a group, 25, 75, 125 and 175 are
    // plain ones. That makes 8 among the cast and 5 among the crew, leaving 287 people.
    if (pos % 25 == 0) {
      name = QStringLiteral("Part %1").arg(pos / 25);
      role = pos % 50 == 0 ? QStringLiteral("[DivGroup]") : QStringLiteral("[Div]");
    } else {
      // Every third row is credited under an alias and carries its birth year. Row 9 gives a =
      // 477: "Alias 477", born 1977, whose common name is "Person 1431". Row 1 is simply "Person
      // 8" with year 0.
      const int a = i * 53 % 20000;
      const bool alias = i % 3 == 0;
      name = alias ? QStringLiteral("Alias %1").arg(a) : QStringLiteral("Person %1").arg(i * 7 + 1);
      year = alias ? 1900 + a % 100 : 0;
      role = cast ? QStringLiteral("Role %1").arg(i) : roles[i % roles.size()];
    }
    db.execute("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear, IsVoice) VALUES ('Key_0', ?, ?, ?, ?, ?, ?)",
               {name, role, pos + 1, cast ? 1 : 0, year, i % 9 == 0 ? 1 : 0});
    if (i % 4 == 1) {
      // Year 0 means no alias, since alias years start at 1900. An alias gets its picture under
      // the common name and year, as row 9 does with "Person 1431(1977).jpg"; row 1 gets "Person
      // 8.jpg".
      const QString file = HeadshotFolder + (year ? QStringLiteral("Person %1(%2).jpg").arg(i * 53 % 20000 * 3).arg(year)
                                                  : name + QStringLiteral(".jpg"));
      QFile f(file);
      if (f.open(QIODevice::WriteOnly)) f.write("jpg");
    }
  }
  // Starts at 300 because Key_0 already has that many rows, for 500,000 in total. The ids run over
  // Key_1 to Key_9999 only, so Key_0 gains nothing here. Rows 300 and 10299 both go to Key_301, at
  // positions 1 and 2.
  for (int r = 300; r < 500000; ++r)
    db.execute("INSERT INTO CastCrew (ProfileID, Name, Role, Position, IsCast, BirthYear) VALUES (?, ?, ?, ?, ?, 0)",
               {QStringLiteral("Key_%1").arg(1 + r % 9999), QStringLiteral("Person %1").arg(r % 60000),
                QStringLiteral("Role"), r / 9999 + 1, r % 3 ? 1 : 0});
  // Year and title repeat the ProdYear and OriginalTitle of Key_0. The nominees follow the name
  // formulas of the credits: award 1 names "Person 8", who is credit row 1, and award 3 names
  // "Alias 159", who is credit row 3.
  for (int a = 0; a < 40; ++a)
    db.execute("INSERT INTO Awards (Award, Year, Category, MovieTitle, Won, Nominee) VALUES (?, 1950, ?, 'Original 0', ?, ?)",
               {QStringLiteral("Award %1").arg(a % 5), QStringLiteral("Category %1").arg(a), a % 2,
                QStringLiteral("Person %1, Alias %2 (Role)").arg(a * 7 + 1).arg(a * 53)});
  db.execute("INSERT INTO Users (UserID) VALUES ('Ann'), ('Bob')");
  // Months and days are padded to two digits, and days stop at 28 so that each date exists: event
  // 29 falls on 2010-06-02.
  for (int e = 0; e < 30; ++e)
    db.execute("INSERT INTO Events (EventID, ProfileID, UserID, EventType, EventTimeStamp) VALUES (?, 'Key_0', ?, ?, ?)",
               {e + 1, e % 2 ? "Ann" : "Bob", e % 3 ? "Watched" : "Borrowed",
                QStringLiteral("2010-%1-%2 20:00:00").arg(1 + e % 12, 2, 10, QLatin1Char('0')).arg(1 + e % 28, 2, 10, QLatin1Char('0'))});
  for (int d = 1; d <= 4; ++d)
    db.execute("INSERT INTO Discs (ProfileID, DiscNo, Description, DiscIDSideA, DualLayered) VALUES ('Key_0', ?, ?, ?, 1)",
               {d, QStringLiteral("Disc %1").arg(d), QStringLiteral("ID%1").arg(d)});
  db.execute("INSERT INTO Reviews (ProfileID, Film, Video, Audio, Extras) VALUES ('Key_0', 9, 7, 5, 3)");
  db.execute("INSERT INTO LoanInfo (ProfileID, UserID, LoanedDue) VALUES ('Key_0', 'Ann', '2030-01-01 00:00:00')");
  t.commit();

  // Every tag of the dispatch table once; the people tags with every feature.
  for (const SkinTagRow& row : SkinDispatchTable())
    for (const QString& name : row.names) skin += "<p><DP NAME=\"" + name + "\"></p>\n";
  skin += "<script><DP NAME=\"HEADER_VARS\" IncludeCast=\"YES\" IncludeCrew=\"YES\"></script>\n"
          "<script><TRV NAME=\"TRV_HEADER_VARS\" IncludeCast=\"YES\" IncludeCrew=\"YES\" IncludeEvents=\"YES\" "
          "IncludeAudio=\"YES\" IncludeAdditionalInfo=\"YES\" IncludeLinks=\"YES\" IncludeFeatures=\"YES\"></script>\n"
          "<DP NAME=\"CAST\" ShowRoles=\"YES\" AsCredited=\"NO\" ShowHeadshot=\"YES\" ColorNames=\"YES\" ShowBirthYears=\"YES\">\n"
          "<DP NAME=\"CREW\" ShowRoles=\"YES\" UseCommonName=\"YES\" ShowHeadshot=\"YES\">\n"
          "<DP NAME=\"AWARDS\" ShowHeadshot=\"YES\">\n";
}

// The record is opened anew in each pass, so its query is part of the time. The page's length is
// reported as page_chars: times of two runs compare well only where it is the same.
void BM_RenderProfile(benchmark::State& state) {
  build();
  qsizetype size = 0;
  for (auto _ : state) {
    Recordset rs = OpenSkinRecord(QStringLiteral("Key_0"), false);
    const QString page = ParseSkin(skin, rs, false, QString(), false);
    size = page.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["page_chars"] = double(size);
}
// Without a fixed iteration count the library may call the function several times to find one, and
// build() then does its work only on the first call.
BENCHMARK(BM_RenderProfile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, BenchApp::Widgets);
}
