// The rules by which an import finds its episodes among the stored ones, each
// with what keeps a pair apart, on small series written as text.
#include <gtest/gtest.h>

#include <type_traits>

#include "tvdata/EpisodeMatching.h"

namespace {

// "id|kept|season/number|title|cast names, comma-separated|locks" for a row,
// "id|source[,further IDs]|season/number|title|cast" for an episode of the
// file (the further IDs a collection's own file carries); a title
// or cast of "-" is one the file does not give; "title~original" gives the
// original title too (a row's is empty unless given). Locks: t title, o
// original title, c cast, n number, s season.
EpisodeParts partsFrom(const QString& titles, const QString& cast) {
  EpisodeParts p;
  const QString title = titles.section('~', 0, 0);
  if (title != "-") p.title = title.toCaseFolded();
  if (titles.contains('~')) p.original = titles.section('~', 1).toCaseFolded();
  if (cast != "-") p.cast = cast.isEmpty() ? QStringList() : cast.toCaseFolded().split(',');
  return p;
}

// A row or an episode from its line; other is the row's kept ID or the
// episode's source ID.
template <class Episode>
std::vector<Episode> parsedLines(const std::vector<const char*>& lines, QString Episode::*other) {
  std::vector<Episode> list;
  for (const char* line : lines) {
    const QStringList f = QString(line).split('|');
    Episode e;
    e.id = f[0];
    e.*other = f[1].section(',', 0, 0);
    if constexpr (std::is_same_v<Episode, FileEpisode>) e.moreIds = f[1].section(',', 1).split(',', Qt::SkipEmptyParts);
    e.season = f[2].section('/', 0, 0);
    e.number = f[2].section('/', 1);
    e.parts = partsFrom(f[3], f[4]);
    if constexpr (std::is_same_v<Episode, StoredEpisode>) {
      if (!e.parts.original) e.parts.original = QString();
      e.titleLocked = f.value(5).contains('t');
      e.originalLocked = f.value(5).contains('o');
      e.castLocked = f.value(5).contains('c');
      e.numberLocked = f.value(5).contains('n');
      e.seasonLocked = f.value(5).contains('s');
    }
    list.push_back(e);
  }
  return list;
}

// The row each episode found, by the row's ID ("new" for none), joined by ";".
QString matchText(const std::vector<const char*>& rows, const std::vector<const char*>& file) {
  const std::vector<StoredEpisode> stored = parsedLines(rows, &StoredEpisode::keptId);
  std::vector<FileEpisode> episodes = parsedLines(file, &FileEpisode::sourceId);
  ClearSharedEpisodeIds(episodes);
  QStringList found;
  for (const qsizetype r : MatchEpisodes("Key_S", stored, episodes))
    found << (r < 0 ? QString("new") : stored[size_t(r)].id);
  return found.join(';');
}

// The row each episode found, for rows that keep a record of what their
// source said of them, each written as
// "id|the source's IDs, comma-separated|season/number|title|cast|flags|kept":
// flags b (the source never gave the row's own ID: this collection built it)
// and l (a record "Delete all TV data" left, no row); kept is the ID an
// earlier build kept for a file ("SourceEpisodeID").
QString matchTextWithRecords(const std::vector<const char*>& rowLines, const std::vector<const char*>& file) {
  std::vector<StoredEpisode> rows;
  for (const char* line : rowLines) {
    const QStringList f = QString(line).split('|');
    StoredEpisode row;
    row.id = f[0];
    row.recorded = true;
    for (const QString& id : f[1].split(',', Qt::SkipEmptyParts))
      if (id.compare(row.id, Qt::CaseInsensitive) != 0) row.sourceIds << id;
    row.season = f[2].section('/', 0, 0);
    row.number = f[2].section('/', 1);
    row.parts = partsFrom(f[3], f[4]);
    row.parts.original = QString();
    row.idBuiltHere = f.value(5).contains('b');
    row.left = f.value(5).contains('l');
    row.keptId = f.value(6);
    rows.push_back(row);
  }
  std::vector<FileEpisode> episodes = parsedLines(file, &FileEpisode::sourceId);
  ClearSharedEpisodeIds(episodes);
  QStringList found;
  for (const qsizetype r : MatchEpisodes("Key_S", rows, episodes))
    found << (r < 0 ? QString("new") : rows[size_t(r)].id);
  return found.join(';');
}

}  // namespace

TEST(EpisodeMatching, EachRuleAndWhatKeepsAPairApart) {
  const std::vector<const char*> four = {"Key_S11||1/1|One|Ann", "Key_S12||1/2|Two|Bob", "Key_S13||1/3|Three|Cy",
                                         "Key_S14||1/4|Four|Dee"};
  const std::vector<const char*> ownFour = {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg", "tt3||1/3|Three|Reg",
                                            "tt4||1/4|Four|Reg"};
  struct Case {
    const char* name;
    std::vector<const char*> rows;
    std::vector<const char*> file;
    const char* found;
  } cases[] = {
      // 1: an own ID names its row whatever its parts and position, or the row that keeps it.
      {"own ID, moved and retitled", ownFour, {"tt2||1/9|Else|Other"}, "tt2"},
      {"own ID kept by a row", {"Key_S12_2|tt2|1/2|Two|Reg"}, {"tt2||1/5|Two b|Reg"}, "Key_S12_2"},
      // An episode under a new own ID takes no row of another own ID, at
      // its number or anywhere, also where nothing else tells them apart.
      {"new own ID at a dropped one's number", {"tt1||1/1|One|Reg", "tt4||1/4|Four|Reg"},
       {"tt1||1/1|One|Reg", "tt5||1/4|New|Reg"}, "tt1;new"},
      {"new own ID, untitled, one cast", {"tt3||1/3||Reg", "tt4||1/4||Reg"}, {"tt3||1/3||Reg", "tt5||1/4||Reg"},
       "tt3;new"},
      // The source ID names a row as the ID does, the ID first; an own ID that
      // two episodes give names none; a row known by an own ID, its own or the
      // one it keeps, is no other own ID's episode.
      {"own ID given as the source", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg", "tt3||1/3|Three|Reg"},
       {"Key_S19|tt2|1/9|Else|Other"}, "tt2"},
      {"own ID and own source ID naming two rows", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg"}, {"tt1|tt2|1/1|One|Reg"},
       "tt1"},
      {"own ID as one episode's ID and another's source", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg"},
       {"tt1||1/1|One|Reg", "Key_S15|tt1|1/5|Five|Reg"}, "tt1;new"},
      {"own ID two episodes give, one told by its title", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg"},
       {"tt1||1/5|Five|Reg", "tt1||1/1|One|Reg"}, "new;tt1"},
      {"own source ID two episodes give, one told by its title", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg"},
       {"|tt1|1/5|Five|Reg", "|tt1|1/1|One|Reg"}, "new;tt1"},
      {"own ID kept by a row, one cast for all", {"Key_S12_2|tt2|1/2|Two|Reg", "tt3||1/3|Three|Reg"},
       {"tt2||1/5|Two b|Reg"}, "Key_S12_2"},
      {"one episode given twice, the row set apart for it", {"tt1||1/1|One|Reg", "Key_S13_2|tt1|1/3|One b|Reg"},
       {"tt1||1/1|One|Reg", "Key_S13_2|tt1|1/3|One b|Reg"}, "tt1;Key_S13_2"},
      {"new own ID at a row kept for another own ID", {"Key_S14_2|tt4|1/4|Four|Reg", "tt3||1/3|Three|Reg"},
       {"tt5||1/4|New|Reg"}, "new"},
      {"new own source ID at a dropped one's number", {"tt4||1/4|Four|Reg", "tt3||1/3|Three|Reg"},
       {"|tt5|1/4|New|Reg"}, "new"},
      // Titles or a cast that tell a row outweigh own IDs that differ (a
      // source that renamed its IDs), not where another row holds them too.
      {"own IDs renamed, told by titles and guests", {"a1||1/1|Title 1|Reg,G1", "a2||1/2|Title 2|Reg,G2"},
       {"tt9001||1/1|Title 1|Reg,G1", "tt9002||1/2|Title 2|Reg,G2"}, "a1;a2"},
      // An episode at a row's place with its titles and a cast that agrees
      // outweighs own IDs that differ, where no part alone tells.
      {"own IDs renamed, a title two rows hold, each at its place", {"a1||1/1|Same|Reg", "a2||1/2|Same|Reg"},
       {"tt9001||1/1|Same|Reg"}, "a1"},
      {"own IDs renamed, a title two rows hold, at another place", {"a1||1/1|Same|Reg", "a2||1/2|Same|Reg"},
       {"tt9001||1/3|Same|Reg"}, "new"},
      {"own IDs renamed, an untitled look-alike at its place", {"a1||1/1||Reg", "a2||1/2||Reg"},
       {"tt9001||1/1||Reg"}, "new"},
      {"own IDs renamed, a placeholder title at its place", {"a1||1/1|TBA|Reg", "a2||1/2|TBA|Reg"},
       {"tt9001||1/1|TBA|Reg"}, "new"},
      {"own IDs renamed, recurring titles and a guest per season",
       {"e11||1/1|Part One|Reg,G1", "e12||1/2|Part Two|Reg,G1", "e21||2/1|Part One|Reg,G2",
        "e22||2/2|Part Two|Reg,G2"},
       {"x-e11||1/1|Part One|Reg,G1", "x-e12||1/2|Part Two|Reg,G1", "x-e21||2/1|Part One|Reg,G2",
        "x-e22||2/2|Part Two|Reg,G2"},
       "e11;e12;e21;e22"},
      {"own IDs renamed, one title told by a cast, one at its place", {"a1||1/1|A|X", "a2||1/2|B|X,G", "a3||2/1|A|Y"},
       {"x1||1/1|A|X", "x2||1/2|B|X,G", "x3||2/1|A|Y"}, "a1;a2;a3"},
      // A title or cast that tells outweighs own IDs that differ or a place
      // that differs, never both: a file that lists another season only.
      {"another season under new own IDs, its titles told",
       {"tt1||1/1|Part One|Ann,Bob", "tt2||1/2|Part Two|Ann,Bob"},
       {"tt11||2/1|Part One|Ann,Bob", "tt12||2/2|Part Two|Ann,Bob"}, "new;new"},
      // An episode that gives IDs the row was never given differs from it
      // by IDs whatever their form, as for a row with a record.
      {"another season under built IDs, rows under own IDs",
       {"tt1||1/1|Part One|Ann,Bob", "tt2||1/2|Part Two|Ann,Bob"},
       {"Key_S21||2/1|Part One|Ann,Bob", "Key_S22||2/2|Part Two|Ann,Bob"}, "new;new"},
      {"a dropped episode's title under a new own ID in another season",
       {"tt1||1/1|Part One|Ann,Bob", "tt2||1/2|Part Two|Ann,Bob"},
       {"tt2||1/2|Part Two|Ann,Bob", "tt3||2/1|Part One|Ann,Bob"}, "tt2;new"},
      {"a cast told under a new own ID at another place", {"tt1||1/1|One|Reg,Gus", "tt2||1/2|Two|Reg"},
       {"tt9||1/5|Renamed|Reg,Gus"}, "new"},
      // Nor does it take the row at its place: its title says it is another.
      {"a title told under a new own ID, at another row's place", {"tt1||1/6|One|Reg", "Key_S15||1/5|Five|Reg"},
       {"tt9||1/5|One|Reg"}, "new"},
      {"a cast told under a new own ID, at a look-alike's place", {"tt1||1/6|X|Reg,Gus", "Key_S15||1/5|X|Reg"},
       {"tt9||1/5|X|Reg,Gus"}, "new"},
      // An own ID that several rows keep names none of them.
      {"own ID kept by two rows", {"Key_S12|tt2|1/2|Two|Reg", "Key_S13|tt2|1/3|Two b|Reg"}, {"tt2||1/5|Renamed|Reg"},
       "new"},
      {"own ID kept by two rows, the title telling one of them elsewhere",
       {"Key_S12|tt2|1/2|Two|Reg", "Key_S13|tt2|1/3|Two b|Reg"}, {"tt2||1/5|Two|Reg"}, "Key_S12"},
      {"own ID kept by two rows, one of them found by its own ID first",
       {"tt1|tt2|1/1|One|Reg", "Key_S13|tt2|1/3|Two b|Reg"}, {"tt1||1/1|One|Reg", "tt2||1/5|Renamed|Reg"}, "tt1;new"},
      {"own ID kept by two rows, one of them found by its own ID after",
       {"tt1|tt2|1/1|One|Reg", "Key_S13|tt2|1/3|Two b|Reg"}, {"tt2||1/5|Renamed|Reg", "tt1||1/1|One|Reg"}, "new;tt1"},
      // Every ID a collection's own file carries of an episode names it.
      {"an own ID carried beyond the source ID", {"tt1||1/1|One|Reg", "tt3||1/3|Three|Reg"},
       {"Key_S19|tt8,tt3|1/9|Else|Other"}, "tt3"},
      {"own ID with a built source, the row made for that by another own ID",
       {"tt5|Key_S12|1/2|Two|Reg", "tt3||1/3|Three|Reg"}, {"tt6|Key_S12|1/4|Renamed|Reg"}, "new"},
      // Titles that tell a row where the episode stands outweigh an own ID
      // that names a row of other titles elsewhere (a file whose collection
      // handed the ID's row to another episode where a text could not tell);
      // not an own ID that names a row at the episode's place.
      {"own ID at another row's place with its parts",
       {"tt1||1/1|One|Reg", "Key_S15||1/5|Five|Reg", "Key_S15_2||1/5|Mine|Reg|t"}, {"tt1||1/5|Five|Reg"}, "Key_S15"},
      {"own ID at its row's place, the title telling another row there",
       {"tt1||1/5|One|Reg", "Key_S15||1/5|Five|Reg"}, {"tt1||1/5|Five|Reg"}, "tt1"},
      {"own ID at another row's place, the title telling a row of another own ID",
       {"tt1||1/1|One|Reg", "tt5||1/5|Five|Reg"}, {"tt1||1/5|Five|Reg"}, "tt1"},
      // 3: titles or cast that tell one row, anywhere in the series, also
      // beside an ID of another collection; a text two hold tells nothing.
      {"a pilot inserted, no IDs", four,
       {"||1/1|Pilot|Pia", "||1/2|One|Ann", "||1/3|Two|Bob", "||1/4|Three|Cy", "||1/5|Four|Dee"},
       "new;Key_S11;Key_S12;Key_S13;Key_S14"},
      {"told by the cast, a guest added, retitled", four, {"||1/7|Renamed|Bob,Guest"}, "Key_S12"},
      {"a title two episodes give", four, {"||1/7|One|-", "||1/8|One|-"}, "new;new"},
      {"a cast that differs tells nothing", four, {"||1/7|Renamed|Bob2"}, "new"},
      // A text tells only where the parts agree, no locked part and no other
      // text tells another row, one episode tells the row, and no other episode
      // gives the ID the row was made for (unless their casts are apart).
      {"a title shared with a row whose cast is apart tells nothing", four, {"||1/7|One|Eve"}, "new"},
      {"told by the cast, a guest dropped, retitled", {"Key_S11||1/1|One|Ann", "Key_S12||1/2|Two|Bob,Gus"},
       {"||1/7|Renamed|Bob"}, "Key_S12"},
      {"a cast name shared, the casts not agreeing, tells nothing",
       {"Key_S11||1/1|One|Ann,Al", "Key_S12||1/2|Two|Bob,Bo"}, {"||1/7|Renamed|Bob,Eve"}, "new"},
      {"a locked title tells nothing", {"Key_S12||1/2|Mine|Reg|t", "Key_S13||1/3|Three|Reg"}, {"||1/7|Mine|Reg"},
       "new"},
      {"a title two episodes give, one told by its cast", four, {"||1/7|One|-", "||1/8|One|Bob"}, "new;Key_S12"},
      {"a title and a cast that tell two rows tell nothing", four, {"||1/7|One|Bob,Ann"}, "new"},
      {"two episodes that tell one row take it neither", four, {"||1/7|One|-", "||1/8|-|Ann"}, "new;new"},
      {"a title telling the row an own ID took", {"tt1||1/1|One|Reg", "tt2||1/2|Two|Reg"},
       {"tt1||1/1|Pilot|Reg", "||1/5|One|Reg"}, "tt1;new"},
      {"an episode found by its own ID tells nothing",
       {"tt1||1/1|One|Reg", "Key_S12||1/2|Two|Reg,Bob", "Key_S13||1/3|Three|Reg"},
       {"tt1||1/1|Two|Reg", "||1/7|Renamed|Reg,Bob"}, "tt1;Key_S12"},
      {"a title telling the row made for another episode's ID",
       {"Key_S11||1/1|One|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"}, {"Key_S12||1/4|Renamed|Reg", "||1/5|Two b|Reg"},
       "Key_S13_2;new"},
      {"a title telling the row made for another episode's ID, whose own title tells another row",
       {"Key_S11||1/1|One|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"}, {"Key_S12||1/4|One|Reg", "||1/5|Two b|Reg"},
       "Key_S11;Key_S13_2"},
      {"a title telling the row made for another episode's ID, their casts apart",
       {"Key_S11||1/1|One|Reg", "Key_S13_2|Key_S12|1/3|Two b|Ann"}, {"Key_S12||1/4|Renamed|Eve", "||1/5|Two b|Ann"},
       "new;Key_S13_2"},
      {"a placeholder under a built source ID", {"Key_S11||1/1|TBA|Reg", "Key_S13||1/3|Three|Reg"},
       {"|Key_S12_2|1/2|TBA|Reg", "Key_S13||1/3|Three|Reg"}, "new;Key_S13"},
      {"every placeholder tells nothing under a built ID",
       {"Key_S11||1/1|TBD|Reg", "Key_S12||1/2|TBC|Reg", "Key_S13||1/3|To be announced|Reg",
        "Key_S14||1/4|To be determined|Reg", "Key_S15||1/5|Five|Reg"},
       {"Key_S21_2||2/1|TBD|Reg", "Key_S22_2||2/2|tbc|Reg", "Key_S23_2||2/3|To be announced|Reg",
        "Key_S24_2||2/4|To Be Determined|Reg"}, "new;new;new;new"},
      {"told by the original title, retitled", {"Key_S11||1/1|One~Un|Reg", "Key_S12||1/2|Two~Deux|Reg"},
       {"||1/7|Renamed~Deux|Reg"}, "Key_S12"},
      {"a placeholder with a space in front", {"Key_S11||1/1| TBA|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12_2||1/2| TBA|Reg", "Key_S13||1/3|Three|Reg"}, "new;Key_S13"},
      // 2, 4 and 5: a built ID where its position agrees or no part differs, never
      // against the parts; else the row made for it.
      {"built ID in place, retitled, one cast", {"Key_S12||1/2|Two|Reg"}, {"Key_S12||1/2|Two b|Reg"}, "Key_S12"},
      {"built ID moved and retitled, one cast", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/3|Two b|Reg"}, "new"},
      {"built IDs swapped, untitled, one cast", {"Key_S12||1/2||Reg", "Key_S13||1/3||Reg"},
       {"Key_S12||1/3||Reg", "Key_S13||1/2||Reg"}, "Key_S12;Key_S13"},
      // Titles that tell a swap outweigh IDs that do not show it.
      {"titles swapped under IDs in place", {"Key_S11||1/1|One|Reg", "Key_S12||1/2|Two|Reg"},
       {"Key_S11||1/1|Two|Reg", "Key_S12||1/2|One|Reg"}, "Key_S12;Key_S11"},
      // A title that tells a row the ID of another episode places there
      // outweighs nothing where the teller's own ID places it.
      {"a title another episode had", {"Key_S12||1/2|Two|Reg", "Key_S14||1/4|TBA|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/2|TBA|Reg", "Key_S14||1/4|Four|Reg", "Key_S13||1/3|Three|Reg"}, "Key_S12;Key_S14;Key_S13"},
      {"a title, and an ID another collection built", {"Key_S11||1/1|One r3|Reg", "Key_S19||1/9|Nine|Reg"},
       {"Key_S11||1/1|Pilot|Reg", "||1/2|One r3|Reg", "Key_S19||1/9|Nine|Reg"}, "new;Key_S11;Key_S19"},
      {"built ID against the cast", {"Key_S12||1/2|Two|Bob"}, {"Key_S12||1/2|Other|Eve"}, "new"},
      {"built ID, the row made for it", {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S12||1/4|Two c|Reg"}, "Key_S13_2"},
      // A row set apart is known by the ID it keeps, not by the one built here.
      {"built here, another's ID there", {"Key_S11_2|Key_S14|1/1|Four b|Reg", "Key_S19||1/9|Nine|Reg"},
       {"Key_S11_2||1/1|Pilot|Reg", "Key_S19||1/9|Nine|Reg"}, "new;Key_S19"},
      // A placeholder title tells nothing of an episode under a built ID; of
      // one without an ID it tells the row made for it last time.
      {"a placeholder and a dropped episode's row", {"Key_S11||1/1|TBA|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12_2||1/2|TBA|Reg", "Key_S13||1/3|Three|Reg"}, "new;Key_S13"},
      {"a placeholder, no IDs", {"Key_S112||1/12|TBA|Reg", "Key_S111||1/11|Eleven|Reg"}, {"||1/11|TBA|Reg"},
       "Key_S112"},
      // A row made for an ID another episode gives is that one's, no look-alike.
      {"a row made for another's ID at the place", {"Key_S14||1/4|Four|Reg", "Key_S14_2|Key_S16|1/4|TBA|Reg"},
       {"Key_S14||1/4|TBA|Reg", "Key_S16||1/5|TBA|Reg"}, "Key_S14;Key_S14_2"},
      // An empty title says nothing, so a built ID names its row at its place
      // beside an untitled look-alike.
      {"untitled under its built ID beside a look-alike", {"Key_S12||1/2|Two|Reg", "Key_S11||1/2||Reg"},
       {"Key_S12||1/2||Reg"}, "Key_S12"},
      // The row made for the ID that the title tells, before the one that has it.
      {"the row made for it, told by its title", {"Key_S12||1/4|TBA|Reg", "Key_S13_2|Key_S12|1/3|Two and Three|Reg"},
       {"Key_S12||1/4|Two and Three|Reg"}, "Key_S13_2"},
      // A row made for the ID, its number locked elsewhere, is the one made.
      {"the row made for it, its number locked", {"Key_S13_2|Key_S14|1/1|TBA|Reg|n", "Key_S14||1/4|Four|Reg"},
       {"Key_S14||1/4|TBA|Reg"}, "Key_S13_2"},
      // A locked title is no evidence: a renumbering with a guest finds the row.
      {"locked title, renumbered, a guest", {"Key_S12||1/2|Mine|Reg|t", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/3|Two|Reg,Guest", "Key_S13||1/4|Three|Reg,Guest"}, "Key_S12;Key_S13"},
      // A look-alike (another row at the place with the episode's parts, none of
      // them locked, its place not locked) keeps a built ID from a row whose parts
      // differ or are locked. The row made for an ID is found by its place and
      // parts or its texts; the row that has the ID at the place, else one made
      // for it anywhere, else the one that has it anywhere with no part
      // differing. Where a file gives an episode twice, the one with the row's
      // parts goes first, then the one whose ID it is.
      {"built ID retitled as the look-alike at its place",
       {"Key_S15||1/5|Reunion|Reg", "Key_S15_2||1/5|Homecoming|Reg", "Key_S25||2/5|Homecoming|Reg"},
       {"Key_S15||1/5|Homecoming|Reg"}, "new"},
      {"built ID, its row's title locked, an untitled look-alike",
       {"Key_S15||1/5|Mine|Reg|t", "Key_S15_2||1/5||Reg", "Key_S16_2|Key_S15|1/6|Six b|Reg"}, {"Key_S15||1/5||Reg"},
       "Key_S16_2"},
      {"built ID with its row's parts beside a twin",
       {"Key_S15||1/5||Reg", "Key_S15_2||1/5||Reg", "Key_S16_2|Key_S15|1/6|Six b|Reg"}, {"Key_S15||1/5||Reg"},
       "Key_S15"},
      {"a look-alike whose title is locked is none", {"Key_S15||1/5|Reunion|Reg", "Key_S15_2||1/5|Homecoming|Reg|t"},
       {"Key_S15||1/5|Homecoming|Reg"}, "Key_S15"},
      {"a look-alike whose number is locked is none",
       {"Key_S15||1/5|Reunion|Reg", "Key_S15_2||1/5|Homecoming|Reg|n", "Key_S25||2/5|Homecoming|Reg"},
       {"Key_S15||1/5|Homecoming|Reg"}, "Key_S15"},
      {"ID and source built, the row made for the source beside the ID's retitled",
       {"Key_S15||1/5|Five|Reg", "Key_S15_2|Key_S16|1/5|Six b|Reg"}, {"Key_S15|Key_S16|1/5|Six b|Reg"}, "Key_S15_2"},
      {"built ID in place, the row made for it elsewhere alike",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two|Reg"}, {"Key_S12||1/2|Two|Reg"}, "Key_S12"},
      {"built ID in place, the row made for it there retitled",
       {"Key_S12||1/2|Two|Reg", "Key_S12_2|Key_S12|1/2|Two b|Reg"}, {"Key_S12||1/2|Two|Reg"}, "Key_S12"},
      {"built ID in place, the row made for it there with its title locked",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/2|Two|Reg|t"}, {"Key_S12||1/2|Two|Reg"}, "Key_S12"},
      {"built source ID in place, retitled", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12_2|Key_S12|1/2|Two b|Reg"}, "Key_S12"},
      {"built source ID moved, untitled", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12_2|Key_S12|1/5||Reg"}, "Key_S12"},
      {"built ID moved, its row untitled till now", {"Key_S12||1/2||Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/5|Two|Reg"}, "Key_S12"},
      {"built ID moved, the original title differs", {"Key_S12||1/2|~Deux|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/5|~Zwei|Reg"}, "new"},
      {"built ID retitled, its row's season locked elsewhere",
       {"Key_S12||Specials/2|Two|Reg|s", "Key_S13||1/3|Three|Reg"}, {"Key_S12||1/2|Two b|Reg"}, "Key_S12"},
      {"given twice, the one with the row's parts first", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/2|Two b|Reg", "Key_S12_2|Key_S12|1/2|Two|Reg"}, "new;Key_S12"},
      {"given twice, the ID before the source", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12_2|Key_S12|1/2|Two|Reg", "Key_S12||1/2|Two|Reg"}, "new;Key_S12"},
      {"built ID, the row made for it with a cast apart", {"Key_S12||1/2|Two|Ann", "Key_S13_2|Key_S12|1/3|Two b|Bob"},
       {"Key_S12||1/4|Renamed|Eve"}, "new"},
      {"built source ID, the row made for it under another own ID", {"tt5|Key_S12|1/2||Reg", "Key_S13||1/3|Three|Reg"},
       {"tt6|Key_S12|1/2||Reg"}, "new"},
      {"built source ID, the row made for it", {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S14_3|Key_S12|1/4|Two c|Reg"}, "Key_S13_2"},
      {"the row left behind under an ID the file set apart",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S12||1/4|Two c|Reg", "Key_S12_2|Key_S12|1/3|Two b|Reg"}, "Key_S12;Key_S13_2"},
      {"built ID moved and retitled, the row made for it with a cast apart",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg,Bob"}, {"Key_S12||1/4|Two c|Reg,Eve"}, "new"},
      {"the file set an ID apart, this collection did not", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/4|Two c|Reg", "Key_S12_2|Key_S12|1/5|Five|Reg"}, "new;new"},
      {"the row under an ID the file set apart keeps another",
       {"Key_S12|Key_S19|1/2|Nine b|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S12||1/4|Two c|Reg", "Key_S12_2|Key_S12|1/3|Two b|Reg"}, "new;Key_S13_2"},
      {"the row left behind under an ID the file set apart, its cast apart",
       {"Key_S12||1/2|Two|Reg,Ann", "Key_S13_2|Key_S12|1/3|Two b|Reg,Bob"},
       {"Key_S12||1/4|Two c|Reg,Eve", "Key_S12_2|Key_S12|1/3|Two b|Reg,Bob"}, "new;Key_S13_2"},
      {"built here, another's ID there, moved and untitled",
       {"Key_S11_2|Key_S14|1/1|Four b|Reg", "Key_S19||1/9|Nine|Reg"}, {"Key_S11_2||1/2||Reg", "Key_S19||1/9|Nine|Reg"},
       "new;Key_S19"},
      {"built ID moved, its row's original title locked", {"Key_S12||1/2|~Deux|Reg|o", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/5|~Zwei|Reg"}, "Key_S12"},
      {"the row under an ID the file set apart, taken by the one with its parts",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg,Bob"},
       {"Key_S12||1/4|Two c|Reg,Eve", "Key_S12_2|Key_S12|1/2|Two|Reg"}, "new;Key_S12"},
      // Where a row here has the built ID as its own and another keeps it
      // (set apart for it), the ID names neither by its place alone, nor
      // outweighs a title that tells the row set apart.
      {"a built ID at its place, retitled, a row set apart for it told by a title",
       {"Key_S11||1/1|One|Reg", "Key_S11_2|Key_S11|1/1|One r2|Reg"}, {"Key_S11||1/1|Pilot|Reg", "||1/2|One r2|Reg"},
       "new;Key_S11_2"},
      {"a row set apart for an ID a row has as its own, told by its title",
       {"Key_S11||1/1|One|Reg", "Key_S13_2|Key_S11|1/3|One b|Reg"}, {"Key_S11||1/1|One|Reg", "||1/5|One b|Reg"},
       "Key_S11;Key_S13_2"},
      {"an ID the file set apart, its episode on the row made for it",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S12||1/4|Two c|Reg", "Key_S15_2|Key_S12|1/5|Five|Reg"}, "Key_S13_2;new"},
      // 6: by position, for an episode no ID sets apart.
      {"twins alike pair in order", {"Key_S15||1/5||Reg", "Key_S15_2||1/5||Reg"}, {"||1/5||Reg", "||1/5||Reg"},
       "Key_S15;Key_S15_2"},
      {"a locked row fits one episode only", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|Five B|Reg"},
       {"||1/5|Five A|Reg"}, "Key_S15"},
      {"a locked row fits two", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|Five B|Reg"},
       {"||1/5|Five C|Reg", "||1/5|Five B|Reg", "||1/5|Five A|Reg"}, "new;Key_S15_2;new"},
      {"a locked row fits an episode with an ID and one without", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|B|Bob"},
       {"tt9||1/5|Five A|Reg", "||1/5|Five C|Reg"}, "new;new"},
      {"two alike locked rows fit one episode", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|My B|Reg|t"},
       {"||1/5|Five|Reg"}, "new"},
      {"lone, retitled, one cast", {"Key_S15||1/5|Episode 5|Reg"}, {"||1/5|The Fifth|Reg"}, "Key_S15"},
      {"lone, titles and casts differ", {"Key_S15||1/5|Episode 5|Ann"}, {"||1/5|The Fifth|Bob"}, "new"},
      {"lone, a new own ID over a built row", {"Key_S15||1/5|Episode 5|Reg"}, {"tt9||1/5|The Fifth|Reg"}, "Key_S15"},
      {"lone, a new built ID at a dropped one's number", {"Key_S14||1/4|Four|Reg", "Key_S19||1/9|Nine|Reg"},
       {"Key_S14_2||1/4|New|Reg", "Key_S19||1/9|Nine|Reg"}, "new;Key_S19"},
      {"lone, the row another episode's ID names", {"Key_S14||1/4|Four|Reg"},
       {"||1/4|New|Reg", "Key_S14||1/9|Renamed|Reg"}, "new;new"},
      {"twins alike, one of them the row another episode's ID names",
       {"Key_S15||1/5|Five|Reg", "Key_S15_2||1/5|Five|Reg"}, {"||1/5|Five|Reg", "Key_S15||1/9|Other|Reg"},
       "Key_S15_2;new"},
      {"alike locked rows, one of them the row another episode's ID names",
       {"Key_S15||1/5|My A~Un|Reg|t", "Key_S15_2||1/5|My A~Un|Reg|t"},
       {"||1/5|Five A~Un|Reg", "Key_S15||1/9|Other~Zwei|Reg"}, "Key_S15_2;new"},
      {"specials are not lone by number", {"Key_S0||0/|Xmas|Reg", "Key_S19||1/9|Nine|Reg"},
       {"||0/|Easter|Reg", "||1/9|Nine|Reg"}, "new;Key_S19"},
      {"the row under the joined ID, moved by the user, locked", {"Key_S11||Specials/1|Old|-|s"}, {"||1/1|New|-"},
       "Key_S11"},
      {"the row under the joined ID, moved", {"Key_S11||Specials/1|Old|-"}, {"||1/1|New|-"}, "new"},
      {"a number written with a zero", {"Key_S11||1/01|Old|-"}, {"||1/1|New|-"}, "Key_S11"},
      {"a joined ID that joins alike", {"Key_S111||11/1|Other|-"}, {"||1/11|Mine|-"}, "new"},
      // An ID two episodes give names neither.
      {"one ID for two", {"Key_S15||1/5|Five A|Ann", "Key_S15_2||1/5|Five B|Bob"},
       {"tw||1/5|Five B|Bob", "tw||1/5|Five A|Ann"}, "Key_S15_2;Key_S15"},
      // By place: casts are apart where, the regulars (names more than half the
      // rows have) left out, each has names and they share none; a locked part
      // says nothing; a row with a locked part is an episode's where each is the
      // other's only one; the lone row and the lone episode of a number pair;
      // the row under the ID built from a season and number where the user locked
      // its place is an episode's without IDs, alone at that number where no row
      // stands.
      {"its title at its place, the casts apart", {"Key_S15||1/5|Five|Ann", "Key_S16||1/6|Six|Reg"}, {"||1/5|Five|Bob"},
       "new"},
      {"casts that share only the regulars are apart", {"Key_S14||1/4|Four|Reg", "Key_S15||1/5|Five|Reg,Ann"},
       {"||1/5|Other|Reg,Bob"}, "new"},
      {"a cast of regulars only says nothing",
       {"Key_S13||1/3|Three|Reg,Joe", "Key_S14||1/4|Four|Reg,Joe", "Key_S15||1/5|Five|Reg,Ann"}, {"||1/5|Other|Joe"},
       "Key_S15"},
      {"a row's cast of regulars only says nothing",
       {"Key_S13||1/3|Three|Reg,Joe", "Key_S14||1/4|Four|Reg,Joe", "Key_S15||1/5|Five|Joe"}, {"||1/5|Other|Reg,Ann"},
       "Key_S15"},
      {"a name corrected in the cast", {"Key_S15||1/5|Five|Ann,Bob", "Key_S16||1/6|Six|Cy", "Key_S17||1/7|Seven|Dee"},
       {"||1/5|The Fifth|Ann,Bobby"}, "Key_S15"},
      // The regulars are counted over every cast, the two compared among them:
      // a name both of two casts have is a regular of them.
      {"a lone row and a lone episode sharing one name", {"Key_S15||1/5|Five|Ann,Bob"}, {"||1/5|The Fifth|Ann,Bobby"},
       "new"},
      {"rows without a cast count for no cast", {"Key_S15||1/5|Five|Ann,Bob", "Key_S16||1/6|Six|", "Key_S17||1/7|Seven|"},
       {"||1/5|The Fifth|Ann,Bobby", "||1/8|Eight|"}, "new;new"},
      {"a name two rows of five have is no regular",
       {"Key_S11||1/1|One|Ann,Bob", "Key_S12||1/2|Two|Ann,Cy", "Key_S13||1/3|Three|Dee", "Key_S14||1/4|Four|Eve",
        "Key_S15||1/5|Five|Fay"}, {"||1/1|Other|Ann,Gus"}, "Key_S11"},
      // A name more than half of the file's casts have is a regular, also
      // where no row has it yet (a guest that joins the file's episodes).
      {"a guest every episode of the file has",
       {"Key_S11||1/1|One|Reg,Vic", "Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg", "Key_S14||1/4|Four|Reg"},
       {"||1/1|TBA|Reg,Gus", "||1/2|Two|Reg,Gus", "||1/3|Three|Reg,Gus", "||1/4|Four|Reg,Gus"},
       "Key_S11;Key_S12;Key_S13;Key_S14"},
      {"a guest half the file's episodes have",
       {"Key_S11||1/1|One|Reg,Vic", "Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg", "Key_S14||1/4|Four|Reg"},
       {"||1/1|TBA|Reg,Gus", "||1/2|Two|Reg,Gus", "||1/3|Three|Reg", "||1/4|Four|Reg"},
       "new;Key_S12;Key_S13;Key_S14"},
      // But a guest of the one season a file lists is no regular of the
      // season it leaves out: a season that reuses the titles takes none of
      // the other's rows.
      {"a guest every episode of a file of another season has",
       {"Key_S11||1/1|One|Reg,Vic", "Key_S12||1/2|Two|Reg,Vic", "Key_S13||1/3|Three|Reg"},
       {"||2/1|One|Reg,Gus", "||2/2|Two|Reg,Gus"}, "new;new"},
      {"a locked cast says nothing against", {"Key_S15||1/5|Five|Ann|c"}, {"||1/5|The Fifth|Bob"}, "Key_S15"},
      {"nothing given, two rows at the number", {"Key_S15||1/5|Five A|Reg", "Key_S15_2||1/5|Five B|Reg"}, {"||1/5|-|-"},
       "new"},
      {"a locked title equal to the file's says nothing", {"Key_S15||1/5|Five|Reg|t"},
       {"||1/5|Five|Reg", "||1/5|Six|Reg"}, "new;new"},
      {"a locked row, an episode under a new built ID", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|Five B|Reg"},
       {"Key_S15_9||1/5|Five A|Reg"}, "new"},
      {"a locked row, the original title agreeing, the casts apart",
       {"Key_S15||1/5|My A~Un|Ann|t", "Key_S15_2||1/5|Five B~Deux|Bob"}, {"||1/5|Five A~Un|Cy"}, "new"},
      {"a locked row whose original title differs", {"Key_S15||1/5|Mine~Cinq|Reg|t", "Key_S15_2||1/5|Five B|Reg"},
       {"||1/5|Five A~Funf|Reg"}, "new"},
      {"an empty cast does not agree with a locked row", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|Five B|Reg"},
       {"||1/5|Five A|"}, "new"},
      {"two locked rows fit one episode", {"Key_S15||1/5|My A|Reg|t", "Key_S15_2||1/5|My B|Reg|t"},
       {"||1/5|Five A|Reg"}, "new"},
      {"lone row, two episodes at its number", {"Key_S15||1/5|Five|Reg"}, {"||1/5|Five A|Reg", "||1/5|Five B|Reg"},
       "new;new"},
      {"lone episode, two rows at its number", {"Key_S15||1/5|Five A|Reg", "Key_S15_2||1/5|Five B|Reg"},
       {"||1/5|Other|Reg"}, "new"},
      {"lone, a new built source ID at a dropped one's number", {"Key_S14||1/4|Four|Reg", "Key_S19||1/9|Nine|Reg"},
       {"|Key_S14_2|1/4|New|Reg", "Key_S19||1/9|Nine|Reg"}, "new;Key_S19"},
      {"lone, the row made for another episode's ID", {"Key_S16||1/6|Six|Reg", "Key_S14_2|Key_S16|1/4|Four b|Reg"},
       {"||1/4|Other|Reg", "Key_S16||1/6|Six|Reg"}, "new;Key_S16"},
      {"a row whose number is locked is not found where it stands",
       {"Key_S13||1/5|Three|Reg|n", "Key_S14||1/4|Four|Reg"}, {"||1/5|Five|Reg"}, "new"},
      {"the row under the joined ID, two episodes at that number", {"Key_S11||Specials/1|Old|-|s"},
       {"||1/1|New|-", "||1/1|New 2|-"}, "new;new"},
      {"the row under the joined ID, rows at that number",
       {"Key_S11||Specials/1|Old|-|s", "Key_S19||1/1|Nine|-", "Key_S18||1/1|Eight|-"}, {"||1/1|New|-"}, "new"},
      {"a special is not the row under its season's ID", {"Key_S0||Specials/|Xmas|-|s"}, {"||0/|Easter|-"}, "new"},
      {"the row under the joined ID, episodes with IDs",
       {"Key_S11||Specials/1|Old|-|s", "Key_S12||Specials/2|Old 2|-|s"}, {"tt9||1/1|New|-", "|tt8|1/2|New 2|-"},
       "new;new"},
      {"the row under the joined ID that another episode gives", {"Key_S11||Specials/1|Old|-|s"},
       {"||1/1|New|-", "Key_S11||Specials/5|Else|-"}, "new;new"},
      {"a locked row whose own place joins alike", {"Key_S111||11/1|Other|-|n"}, {"||1/11|Mine|-"}, "new"},
      {"the row under the joined ID, the casts apart", {"Key_S11||Specials/1|Old|Ann|s"}, {"||1/1|New|Bob"}, "new"},
      {"the lone row at a number, taken by the episode its cast tells", {"Key_S15||1/5|Five|Ann"},
       {"||1/7|Renamed|Ann", "||1/5|Other|-"}, "Key_S15;new"},
      {"found by its title, not by the row under the joined ID", {"Key_S11||Specials/1|Old|-|s", "Key_S12||1/2|Two|-"},
       {"||1/1|Two|-"}, "Key_S12"},
      // A row made for a built ID and known by an own ID is that ID's
      // episode where the episode gives no own ID, and where the row has no
      // own ID, also beside an own ID the episode gives: they share the built
      // one and no own IDs of both differ.
      {"built ID, the row made for it under an own ID", {"tt2|Key_S12|1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/4|Renamed|Reg"}, "tt2"},
      {"a new own ID with a built source, the row made for that source", {"Key_S12_2|Key_S12|1/2|Two|Reg",
       "Key_S13||1/3|Three|Reg"}, {"tt6|Key_S12|1/4|Renamed|Reg"}, "Key_S12_2"},
      // A row that keeps an ID is known by that one, not by its own built
      // here: a title that tells it from another place under that built ID
      // takes no row.
      {"a title telling a row elsewhere under the ID built for it here, the row keeping another",
       {"Key_S13_2|Key_S12|1/3|Two b|Reg", "Key_S14||1/4|Four|Reg"}, {"Key_S13_2||1/5|Two b|Reg"}, "new"},
      // An own ID elsewhere names its row where the title tells a row that
      // does not stand at the episode's place either.
      {"own ID elsewhere, the title telling a row at a third place", {"tt1||1/1|One|Reg", "Key_S15||1/6|Five|Reg"},
       {"tt1||1/5|Five|Reg"}, "tt1"},
      // A built ID names its row at its place where another episode's title
      // tells that row but that one's own ID places it elsewhere (rule 2: no
      // swap the IDs leave unsaid); the teller takes no row.
      {"a title another episode's built ID places elsewhere", {"Key_S12||1/2|Two|Reg", "Key_S13||1/3|Three|Reg"},
       {"Key_S12||1/2|Two b|Reg", "Key_S13||1/3|Two|Reg"}, "Key_S12;new"},
      // An episode without IDs whose title tells the row made for another
      // episode's ID, while that one's cast tells it too, stands against that
      // ID and at another place: it takes no row by its place.
      {"the row made for another episode's ID, told by both", {"Key_S13_2|Key_S12|1/3|Two|Reg,Gus",
       "Key_S15||1/5|Five|Reg"}, {"Key_S12||1/3|Two b|Reg,Gus", "||1/5|Two|Reg"}, "Key_S13_2;new"},
      // The row made for the ID that its title tells goes to it by the ID
      // where another episode at the row's place tells the row too.
      {"the row made for it, told by its title and by another's cast", {"Key_S13_2|Key_S12|1/3|Two b|Reg",
       "Key_S14_2|Key_S12|1/4|Two c|Reg,Gus"}, {"Key_S12||1/5|Two c|Reg", "||1/4|Other|Reg,Gus"}, "Key_S14_2;new"},
      // The row left behind under an ID the file set apart is no episode's
      // whose title tells another row.
      {"the row left behind under an ID the file set apart, the title telling another row",
       {"Key_S12||1/2|Two|Reg", "Key_S13_2|Key_S12|1/3|Two b|Reg", "Key_S19||1/9|Nine|Reg,Gus"},
       {"Key_S12||1/4|Nine|Reg", "Key_S12_2|Key_S12|1/3|Two b|Reg", "||1/8|-|Reg,Gus"}, "new;Key_S13_2;new"},
  };
  for (const Case& c : cases) EXPECT_EQ(matchText(c.rows, c.file).toStdString(), c.found) << c.name;
}

// A cast of thousands, and hundreds of rows with locked titles at one number
// whose guests appear in two seasons (so no name tells a row by itself).
TEST(EpisodeMatching, LargeCastsAndManyLockedRowsAtOneNumberFindTheirRows) {
  StoredEpisode big;
  big.id = "Key_S11";
  big.season = "1";
  big.number = "1";
  big.parts = {QString("one"), QString(), QStringList()};
  for (int i = 0; i < 20000; ++i) big.parts.cast->push_back(QString("name %1").arg(i));
  StoredEpisode other = big;
  other.id = "Key_S12";
  other.number = "2";
  other.parts = {QString("two"), QString(), QStringList{"another"}};
  FileEpisode renamed;
  renamed.season = "1";
  renamed.number = "7";
  renamed.parts = {QString("renamed"), std::nullopt, *big.parts.cast};
  renamed.parts.cast->push_back("a guest");
  EXPECT_EQ(MatchEpisodes("Key_S", {big, other}, {renamed}), std::vector<qsizetype>{0});

  std::vector<StoredEpisode> rows;
  std::vector<FileEpisode> file;
  for (const QString season : {"1", "2"})
    for (int i = 0; i < 300; ++i) {
      StoredEpisode row;
      row.id = QString("Key_S%1%2").arg(season).arg(i);
      row.season = season;
      row.number = "1";
      row.parts = {QString("mine %1").arg(i), QString(), QStringList{"reg", QString("guest %1").arg(i)}};
      row.titleLocked = true;
      rows.push_back(row);
      FileEpisode f;
      f.season = season;
      f.number = "1";
      f.parts = {QString("chapter %1").arg(i), std::nullopt, row.parts.cast};
      file.push_back(f);
    }
  std::vector<qsizetype> each(file.size());
  for (size_t i = 0; i < each.size(); ++i) each[i] = qsizetype(i);
  EXPECT_EQ(MatchEpisodes("Key_S", rows, file), each);
}

// Rows that keep a record of what their source said of them
// (matchTextWithRecords). Each case shows one condition of the rules for
// such rows.
TEST(EpisodeMatching, RowsComparedByWhatTheirSourceSaid) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;
    std::vector<const char*> file;
    const char* found;
  } cases[] = {
      // An ID of the built form that the source gave a row names it,
      // renumbered and retitled with one cast for all; not where the casts
      // are apart (another collection may have built it for another episode).
      {"the source's built IDs, swapped and retitled",
       {"Key_S12|Key_S12|1/2|Two|Reg", "Key_S13|Key_S13|1/3|Three|Reg"},
       {"Key_S12||1/3|Two b|Reg", "Key_S13||1/2|Three b|Reg"},
       "Key_S12;Key_S13"},
      {"the source's built ID, casts apart", {"Key_S12|Key_S12|1/2|Two|Ann"}, {"Key_S12||1/5|Other|Zed"}, "new"},
      // A title that tells a row the source gave other IDs, at another
      // place, outweighs neither: where the IDs and places say one thing and
      // the titles another, each episode arrives new, and a row another
      // episode's title tells goes to no episode by its ID alone.
      {"titles swapped under the source's built IDs", {"Key_S11|Key_S11|1/1|One|Reg", "Key_S12|Key_S12|1/2|Two|Reg"},
       {"Key_S11||1/1|Two|Reg", "Key_S12||1/2|One|Reg"}, "new;new"},
      {"a built ID a record holds beside the row's own, the title telling another row",
       {"Key_S11|Key_S11,Key_SX|1/1|One|Reg", "Key_S12|Key_S12|1/2|Two|Reg"}, {"Key_SX||1/1|Two|Reg"}, "Key_S11"},
      // (Where it is the row's own ID at the episode's place, rule 2 pairs
      // them: a title alone outweighs no ID that its place agrees with.)
      {"the source's built ID in place, the title telling another row",
       {"Key_S11|Key_S11|1/1|One|Reg", "Key_S12|Key_S12|1/2|Two|Reg"}, {"Key_S11||1/1|Two|Reg"}, "Key_S11"},
      // Nor does the source's built ID take its row where the episode stands
      // elsewhere and its titles tell another row (which IDs and a place
      // keep from it): it arrives new.
      {"the source's built ID elsewhere, the titles telling another row",
       {"Key_S11|Key_S11|1/1|One|Ann", "Key_S12|Key_S12|1/2|Two|Bob"}, {"Key_S12||1/5|One|Ann"}, "new"},
      // An episode without IDs whose title tells a row that the file names
      // by the ID its record holds, under another episode, stands against
      // that ID as well as at another place: in its season, neither takes
      // the row (in doubt, the row keeps what it holds).
      {"the source's built ID, its row told by an episode without IDs",
       {"Key_S11|Key_S11|1/1|One|Reg", "Key_S12|Key_S12|1/2|Two|Reg"}, {"Key_S11||1/1|Renamed|Reg", "||1/5|One|Reg"},
       "new;new"},
      {"the source's built ID that two records hold",
       {"Key_S12|Key_S12|1/2|Two|Reg", "Key_S13|Key_S12,Key_S13|1/3|Three|Reg"}, {"Key_S12||1/3|Three b|Reg"},
       "Key_S13"},
      // Its own ID names the row for another episode everywhere: the title
      // an episode without IDs took from that one in turn says nothing of
      // it, and its place speaks.
      {"an own ID's row told by an episode without IDs",
       {"Key_S18||1/8|Eight|Reg|b", "tt4|tt4|1/11|TBA|Reg"}, {"||1/8|TBA|Reg", "tt4||1/11|Four r4|Reg"},
       "Key_S18;tt4"},
      // An ID this collection built (the source gave the row none) names
      // nothing: another collection's file may give it to another episode.
      {"an ID built here", {"Key_S12||1/3|Three|Reg|b", "Key_S13||1/4|Four|Reg|b"}, {"Key_S13||1/5|Three A|Reg"},
       "new"},
      // An episode whose built IDs no row's record names is weighed as one
      // without IDs: at its place it is the row there (another collection
      // that imported the series without IDs built the same IDs), but not
      // one the source gave an ID (a new episode at a dropped one's number).
      {"built IDs no record names, at their places", {"Key_S11||1/1|One|Reg|b", "Key_S12||1/2|Two|Reg|b"},
       {"Key_S11||1/1|One b|Reg", "Key_S12||1/2|Two b|Reg"}, "Key_S11;Key_S12"},
      {"a built ID no record names, at a number the source gave an ID",
       {"Key_S14|Key_S14|1/4|Four|Reg", "Key_S13|Key_S13|1/3|Three|Reg"},
       {"Key_S14_2||1/4|New|Reg", "Key_S13||1/3|Three|Reg"}, "new;Key_S13"},
      // A row is known by the IDs its source gave it, not by the one an
      // earlier build kept for a file of another collection.
      {"an ID an earlier build kept", {"Key_S11_2||1/1|Pilot|Reg|b|Key_S11"}, {"tt9||1/1|Pilot|Reg"}, "Key_S11_2"},
      // An episode under an own ID is not a row the source gave another ID,
      // whatever its number; one the source gives no ID is not, by its number
      // alone, a row the source gave an ID.
      {"an own ID at a built ID's number", {"Key_S14|Key_S14|1/4|Four|Reg", "Key_S13|Key_S13|1/3|Three|Reg"},
       {"tt5||1/4|New|Reg"}, "new"},
      {"no ID at a number the source gave an ID", {"Key_S12|Key_S12|1/2|Two|Reg", "Key_S13|Key_S13|1/3|Three|Reg"},
       {"Key_S12||1/2|Two|Reg", "||1/3|New|Reg"}, "Key_S12;new"},
      // A file that gives no episode an ID says nothing of IDs: its episodes
      // find the rows the source gave IDs by place, titles and cast.
      {"a revision without IDs, retitled", {"Key_S11|tt1|1/1|One|Reg|b", "Key_S12|tt2|1/2|Two|Reg|b"},
       {"||1/1|One b|Reg", "||1/2|Two b|Reg"}, "Key_S11;Key_S12"},
      {"a file that gives one episode an ID no row has", {"Key_S11|tt1|1/1|One|Reg|b", "Key_S12|tt2|1/2|Two|Reg|b"},
       {"Key_S19||1/1|One b|Reg", "||1/2|Two b|Reg"}, "new;new"},
      {"a revision without IDs, an own ID renamed under new titles", {"tt1|tt1|1/1|One|Reg", "tt2|tt2|1/2|Two|Reg"},
       {"||1/1|One b|Reg", "tt9||1/2|Two b|Reg"}, "new;new"},
      // A record "Delete all TV data" left stands at its place only where no
      // row does, and the lone row of a number is the lone one no other
      // episode took.
      {"a left record beside a row", {"Key_S12||1/2|Two|Reg|b", "Key_S19||1/2|Nine|Reg|bl"}, {"||1/2|Two b|Reg"},
       "Key_S12"},
      {"a left record alone", {"Key_S19||1/2|Nine|Reg|bl"}, {"||1/2|Two b|Reg"}, "Key_S19"},
      {"the lone row no other took", {"Key_S11|Key_S11|1/4|TBA|Reg", "Key_S14||1/4|Four|Reg|b"},
       {"Key_S11||1/1|TBA|Reg", "||1/4|Four b|Reg"}, "Key_S11;Key_S14"},
      // An episode under a built ID beside it at the number is none a place finds.
      {"the lone episode beside one under a built ID", {"Key_S11|Key_S11|1/1|One|Reg", "Key_S14||1/4|Five one|Reg|b"},
       {"Key_S11||1/4|Four|Reg", "||1/4|Five|Reg"}, "Key_S11;Key_S14"},
      // The regulars are counted over every cast, the rows', the left
      // records' and the file's: a record left is apart from an episode that
      // shares only a guest most casts have.
      {"a left record and an episode sharing a guest", {"Key_S12||1/2|Two|Bob,Guest|bl"},
       {"||1/1|Pilot|Pia,Guest", "||1/2|One|Ann,Guest"}, "new;new"},
      {"a left record and an episode sharing a guest the pilot lacks", {"Key_S12||1/2|Two|Bob,Guest|bl"},
       {"||1/1|Pilot|Cid", "||1/2|One|Ann,Guest"}, "new;new"},
      // An ID this collection built for a row counts as that row's place:
      // where it names one row and the episode's place another, and no title
      // or cast tells, the episode is a new one.
      {"IDs built here, the numbers swapped and retitled",
       {"Key_S11||1/1|One|Ann|b", "Key_S12||1/2|Two|Ann|b", "Key_S13||1/3|Three|Ann|b", "Key_S14||1/4|Four|Ann|b"},
       {"Key_S11||1/1|One|Ann", "Key_S12||1/3|Two B|Ann", "Key_S13||1/2|Three B|Ann", "Key_S14||1/4|Four|Ann"},
       "Key_S11;new;new;Key_S14"},
      {"IDs built here, swapped and retitled again",
       {"Key_S12||1/2|Two|Ann|b", "Key_S13||1/3|Three|Ann|b", "Key_S13_2|Key_S12|1/3|Two B|Ann|b",
        "Key_S12_2|Key_S13|1/2|Three B|Ann|b"},
       {"Key_S12||1/3|Two C|Ann", "Key_S13||1/2|Three C|Ann"}, "Key_S13_2;Key_S12_2"},
      {"an ID built here, its row told to another episode, at a third row's place",
       {"Key_S15||1/5|Five|Ann|b", "Key_S16||1/6|Six|Ann|b"}, {"||1/7|Five|Ann", "Key_S15||1/6|Five B|Ann"},
       "Key_S15;new"},
      {"an ID built here at its row's place", {"Key_S12||1/2|Two|Ann|b", "Key_S13||1/3|Three|Ann|b"},
       {"Key_S12||1/2|Two B|Ann", "Key_S13||1/3|Three B|Ann"}, "Key_S12;Key_S13"},
      {"IDs built here, two seasons' look-alikes swapped",
       {"Key_S11||1/1|Part One|Ann|b", "Key_S21||2/1|Part One|Ann|b"},
       {"Key_S11||2/1|Part One|Ann", "Key_S21||1/1|Part One|Ann"}, "new;new"},
      {"an ID built here for a row of other titles, the look-alike at its place",
       {"Key_S11||1/1|Same|Ann|b", "Key_S12||1/2|Other|Ann|b", "Key_S13||1/3|Other|Ann|b"},
       {"Key_S11||1/2|Other|Ann"}, "Key_S12"},
      {"an ID built here, swapped, the titles telling", {"Key_S12||1/2|Two|Ann|b", "Key_S13||1/3|Three|Ann|b"},
       {"Key_S12||1/3|Two|Ann", "Key_S13||1/2|Three|Ann"}, "Key_S12;Key_S13"},
      // A title from another season says nothing of a row the file names by
      // the ID its record holds under another episode: that one takes its
      // row renumbered and retitled. An ID built here says no more than the
      // row's place: a title that tells, from an episode without IDs,
      // outweighs it, and the episodes under those IDs arrive new.
      {"the source's built IDs swapped and retitled, one title given to another season",
       {"Key_S12|Key_S12|1/2|Two|Reg", "Key_S14|Key_S14|1/4|Four|Reg"},
       {"Key_S12||1/4|Two r|Reg", "Key_S14||1/2|Four r|Reg", "||2/2|Two|Reg"}, "Key_S12;Key_S14;new"},
      {"IDs built here swapped and retitled, one title given to another season",
       {"Key_S12||1/2|Two|Ann|b", "Key_S14||1/4|Four|Ann|b"},
       {"Key_S12||1/4|Two r|Ann", "Key_S14||1/2|Four r|Ann", "||2/2|Two|Ann"}, "new;new;Key_S12"},
      {"an ID built here at its row's place, retitled, its title given to another season",
       {"Key_S12||1/2|Two|-|b", "Key_S13||1/3|Three|-|b"}, {"Key_S12||1/2|Two (1)|-", "||2/2|Two|-"},
       "new;Key_S12"},
      // Untitled, under the ID built here for a row its title tells elsewhere,
      // the episode has only a place: the ID's and the one it stands at name
      // two rows, and neither is it.
      {"untitled under an ID built here, the ID's row told elsewhere, another row at its place",
       {"Key_S16||1/6|Six|Reg|b", "Key_S16_2||1/6||Reg|b"}, {"||1/7|Six|Reg", "Key_S16||1/6||Reg"}, "Key_S16;new"},
      // An own ID where the source gave the row a built ID differs from it:
      // a title that tells the row at another place does not take it, and
      // the episode under the row's built ID at its place, retitled, does
      // not take a row that title tells either (another collection may have
      // built the ID the record holds).
      {"a pilot under a built ID, the first own ID under a telling title elsewhere",
       {"Key_S11|Key_S11|1/1|One|Reg", "Key_S12|Key_S12|1/2|Two|Reg"},
       {"Key_S11||1/1|Pilot|Reg", "tt1||1/2|One|Reg", "Key_S12||1/3|Two|Reg"}, "new;new;Key_S12"},
      // Another season's episode of that title says nothing of the row: the
      // source's built ID finds it, retitled at its place.
      {"the source's built ID retitled at its place, the title reused in another season",
       {"Key_S11|Key_S11|1/1|One|-", "Key_S12|Key_S12|1/2|Two|-"}, {"Key_S11||1/1|One r4|-", "Key_S21||2/1|One|-"},
       "Key_S11;new"},
      // Records of own IDs: another season's episodes under new own IDs.
      {"another season under new own IDs, recorded",
       {"tt1|tt1|1/1|Part One|Ann,Bob", "tt2|tt2|1/2|Part Two|Ann,Bob"},
       {"tt11||2/1|Part One|Ann,Bob", "tt12||2/2|Part Two|Ann,Bob"}, "new;new"},
      {"own IDs renamed, recurring titles and a guest per season, recorded",
       {"e11|e11|1/1|Part One|Reg,G1", "e12|e12|1/2|Part Two|Reg,G1", "e21|e21|2/1|Part One|Reg,G2",
        "e22|e22|2/2|Part Two|Reg,G2"},
       {"x-e11||1/1|Part One|Reg,G1", "x-e12||1/2|Part Two|Reg,G1", "x-e21||2/1|Part One|Reg,G2",
        "x-e22||2/2|Part Two|Reg,G2"},
       "e11;e12;e21;e22"},
      // A built ID that one episode of a file gives as its ID and another
      // keeps (that file's collection set the second apart for it): the
      // second's file gave it the ID, the first's collection may have built
      // it; and the row left behind under it, also where this collection
      // built it, is the first's.
      {"a built ID one episode gives and another keeps", {"Key_S12|Key_S12|1/2|Half|Reg", "Key_S13||1/3|Two|Reg|b"},
       {"Key_S12_2|Key_S12|1/2|Half a|Reg", "Key_S12||1/3|Two a|Reg"}, "Key_S12;new"},
      {"the row left behind under an ID built here, set apart as the file's",
       {"Key_S16|Key_S16_2|1/6||Reg|b", "Key_S15_2|Key_S16|1/5|TBA|Reg|b"},
       {"Key_S15_2|Key_S16|1/5|TBA|Reg", "Key_S16||1/6||Reg"}, "Key_S15_2;Key_S16"},
      // Not where the row set apart for it here went to an episode that
      // does not keep it (the two collections set two episodes apart).
      {"the row left behind under an ID built here, the row set apart for it told another",
       {"Key_S11||1/1|TBA|Reg|b", "Key_S12_2|Key_S11|1/2|One r4|Reg|b"},
       {"Key_S11||1/2|One r6|Reg", "Key_S11_3|Key_S11|1/1|TBA|Reg", "Key_S12_2||1/2|One r4|Reg"},
       "new;Key_S11;Key_S12_2"},
      // A row that titles tell an episode whose built ID names another row
      // (its titles outweigh that ID) is not the row of a built ID besides.
      {"the source's built ID, its row told by an episode another such ID names",
       {"Key_S13|Key_S13|1/4|Three|Reg", "Key_S14|Key_S14|1/5|Four|Reg"},
       {"Key_S13||1/5|Four|Reg", "Key_S14||1/6|Five|Reg"}, "Key_S14;new"},
      // A row whose record holds a built ID another episode gives (which a
      // file's collection may have built) is neither that one's nor, from
      // another place, the one's its title tells: in doubt, a new row each. A
      // row made for that ID (set apart under another) is that one's.
      {"a title telling a row whose record holds another episode's built ID", {"Key_S14|Key_S15_2|1/5|Four|Reg|b"},
       {"Key_S15_2||1/5|Three b|Reg", "||1/6|Four|Reg"}, "new;new"},
      {"a title telling the row made for another episode's built ID", {"Key_S14|Key_S15_2|1/5|Four|Reg|b|Key_S15_2"},
       {"Key_S15_2||1/5|Three b|Reg", "||1/6|Four|Reg"}, "Key_S14;new"},
      // A revision without IDs gave Three's row to Four by its place and
      // made Three a row; with the IDs back, Four's title keeps that row and
      // Three takes the row whose source never gave it an ID at its place,
      // with its title, as it would without an ID.
      {"the source's built ID back, its row told to another, a row without IDs at the place",
       {"Key_S13|Key_S13|1/3|Four and Five|Reg", "Key_S14|Key_S14|1/4|Four|Reg", "Key_S110||1/10|TBA|Reg|b"},
       {"Key_S14||1/3|Four and Five|Reg", "Key_S13||1/10|TBA|Reg"}, "Key_S13;Key_S110"},
      // Of two episodes that name one row through IDs its record holds, the
      // one keeping the other's EpisodeID goes first, also later in the file;
      // the one giving its ID as its EpisodeID before one keeping another.
      {"the keeper of a built ID after the episode that gives it", {"Key_S12|Key_S12|1/2|Half|Reg"},
       {"Key_S12||1/3|Two a|Reg", "Key_S12_2|Key_S12|1/2|Half a|Reg"}, "new;Key_S12"},
      {"the keeper of a built ID the row holds beside its EpisodeID",
       {"Key_S110_2|Key_S110,Key_S110_2|1/10|Nine (2)|Reg"},
       {"Key_S110||1/10|Ten|Reg", "Key_S110_2|Key_S110|1/10|Nine (2)|Reg"}, "new;Key_S110_2"},
      {"the record's ID as an EpisodeID before another of its IDs kept", {"Key_S12|Key_S12,Key_S19|1/2|Two|Reg"},
       {"Key_S17_2|Key_S19|1/7|Seven|Reg", "Key_S12||1/2|Two b|Reg"}, "new;Key_S12"},
      // But the one giving it goes first where its title tells the row.
      {"the keeper of a built ID, the row's title telling the one that gives it",
       {"Key_S12_2|Key_S11|1/2|One r4|Reg|b"}, {"Key_S11_3|Key_S11|1/1|TBA|Reg", "Key_S11||1/2|One r4|Reg"},
       "new;Key_S12_2"},
      // Else a row whose record holds the EpisodeIDs of two episodes is
      // neither's by them, whatever their order: its title tells it.
      {"two EpisodeIDs one record holds, the one its title tells last",
       {"Key_S12_2|Key_S11,Key_S12_2|1/2|One b|Reg", "Key_S12_3||1/2|TBA|Reg|b"},
       {"Key_S11||1/2|TBA|Reg", "Key_S12_2||1/2|One b|Reg"}, "Key_S12_3;Key_S12_2"},
      {"two EpisodeIDs one record holds, the one its title tells first",
       {"Key_S12_2|Key_S11,Key_S12_2|1/2|One b|Reg", "Key_S12_3||1/2|TBA|Reg|b"},
       {"Key_S12_2||1/2|One b|Reg", "Key_S11||1/2|TBA|Reg"}, "Key_S12_2;Key_S12_3"},
      // An episode under a built ID whose row another took takes at its place
      // the row a revision without IDs made, past one with IDs; it weighs
      // only the first row there alike by titles: its cast other, it is new.
      {"a built ID at its place past a row its source gave another ID",
       {"Key_S12|Key_S12,tt2|1/2|Two|-", "Key_S19|Key_S19|1/5|Five|-", "Key_S15||1/5|Five|-|b"},
       {"tt2||1/2|Two|-", "Key_S12||1/5|Five|-"}, "Key_S12;Key_S15"},
      {"a built ID at its place, the first row alike with another cast",
       {"Key_S12|Key_S12,tt2|1/2|Two|Reg", "Key_S15||1/5|Five|Reg,Ann,Bob|b", "Key_S15_2||1/5|Five|Reg|b"},
       {"tt2||1/2|Two|Reg", "Key_S12||1/5|Five|Reg,Ann,Bobby"}, "Key_S12;new"},
      // A built ID the episode shares with a row, beside own IDs of both
      // that differ, keeps them apart (rules 2, 4b and 5).
      {"a new own ID with a built source two records hold, at the place of the row that has it",
       {"Key_S12|Key_S12,tt2|1/2|Two|Reg", "Key_S13|Key_S13,Key_S12,tt3|1/3|Three|Reg"}, {"tt9|Key_S12|1/2|-|Reg"},
       "new"},
      {"a new own ID with a built source two records hold, elsewhere",
       {"Key_S12|Key_S12,tt2|1/2|Two|Reg", "Key_S13|Key_S13,Key_S12,tt3|1/3|Three|Reg"}, {"tt9|Key_S12|1/5|-|Reg"},
       "new"},
      {"the row left behind under an ID built here whose record holds an own ID",
       {"Key_S12|tt5|1/2|Two|Reg|b", "Key_S13_2|Key_S12|1/3|Two b|Reg"},
       {"Key_S12||1/4|Two c|Reg", "Key_S12_2|Key_S12|1/3|Two b|Reg"}, "new;Key_S13_2"},
      // An episode told elsewhere names by its ID no row for an episode
      // without IDs whose title tells that row: that one takes it.
      {"the source's built ID given by an episode told elsewhere, its row told by one without IDs",
       {"Key_S12|Key_S12|1/2|Two|Reg", "Key_S13|Key_S13|1/3|Three|Reg"}, {"Key_S12||1/5|Three|Reg", "||1/6|Two|Reg"},
       "new;Key_S12"},
      // Rule 5 as rule 2: the source's built ID elsewhere takes no row that
      // an episode without IDs, told elsewhere in its season, tells.
      {"the source's built ID elsewhere, its row told by an episode without IDs", {"Key_S12|Key_S12|1/2|Two|Reg"},
       {"Key_S12||1/5|-|Reg", "||1/7|Two|Reg"}, "new;new"},
      // An episode that keeps an ID another gives goes first only for the
      // row that holds that ID too.
      {"the keeper of an ID the row does not hold, after the episode of the row's ID",
       {"Key_S12|Key_S12,Key_S12_2|1/2|Two|Reg"},
       {"Key_S12||1/2|Two a|Reg", "Key_S12_2|Key_S19|1/2|Two b|Reg", "Key_S19||1/9|Nine|Reg"}, "Key_S12;new;new"},
      // Untitled under a new own ID, the episode takes at its place the row
      // whose source gave it no ID, past one the source gave an ID.
      {"untitled under a new own ID at its place, past a row the source gave an ID",
       {"Key_S15|Key_S15|1/5||Reg", "Key_S15_2||1/5||Reg|b"}, {"tt9||1/5||Reg"}, "Key_S15_2"},
  };
  for (const Case& c : cases) EXPECT_EQ(matchTextWithRecords(c.rows, c.file).toStdString(), c.found) << c.name;
}

// An ID that two episodes give (as a source ID or a further one, in any
// letter case) is cleared from both, its key with it; the others stay in
// their order, each beside its key.
TEST(EpisodeMatching, ASharedFurtherIdGoesFromEveryEpisodeWithItsKey) {
  std::vector<FileEpisode> file(2);
  file[0].id = "a";
  file[0].moreIds = {"X1", "Shared", "X2"};
  file[1].id = "b";
  file[1].sourceId = "sHARED";
  file[1].moreIds = {"Y"};
  ClearSharedEpisodeIds(file);
  EXPECT_EQ(file[0].moreIds, (QStringList{"X1", "X2"}));
  EXPECT_EQ(file[0].moreIdKeys, (QStringList{"x1", "x2"}));
  EXPECT_EQ(file[1].sourceId, "");
  EXPECT_EQ(file[1].sourceIdKey, "");
  EXPECT_EQ(GivenIds(file[1]), (QStringList{"b", "Y"}));
  EXPECT_EQ(GivenIdKeys(file[1]), (QStringList{"b", "y"}));
}
